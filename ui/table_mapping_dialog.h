#pragma once
// "通用表格": a table that no known layout reads, mapped by the user. The
// first rows are shown; the user picks the header row among them, the
// encoding (the detected one chosen first), the date column and its format,
// a time column, the amount (one signed column, or an income and an expense
// column) and how a negative amount counts, the counterparty and the
// remark. "确定" reads the whole table with the mapping: one that reads no
// row keeps the dialog open and says why, naming the line.
#include "exchange/bill.h"
#include "exchange/remembered_tables.h"
#include "exchange/sheet_rows.h"

#include <QByteArray>
#include <QDialog>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

class TTableMappingDialog : public QDialog {
    Q_OBJECT
public:
    // start: the mapping to change, shown as set; none for a table met the first time.
    TTableMappingDialog(const QByteArray& bytes, const QString& fileName,
                        const std::optional<MappedTable>& start, QWidget* parent = nullptr);

    // After "确定": the mapping with its header's signature, and the bill it read.
    const MappedTable& Table() const { return table_; }
    Bill TakeBill() { return std::move(bill_); }

    void accept() override;

private:
    QFormLayout* MakeFileForm();
    QTableWidget* MakePreview();
    QWidget* MakeColumnsArea();
    QDialogButtonBox* MakeButtons();
    void LoadPreview();
    void ChooseHeader(int previewRow);
    void FillColumns();
    void GuessColumns();
    void SetColumns(const TableMapping& mapping);
    void ShowAmountKind();
    TableMapping CurrentMapping() const;
    QString Refusal() const;
    std::optional<BillEncoding> ChosenEncoding() const;

    const QByteArray& bytes_;
    const QString fileName_;
    const bool workbook_;
    std::optional<MappedTable> start_;
    SheetRows rows_;
    int header_ = -1; // among rows_

    QLineEdit* name_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QLabel* headerLabel_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QComboBox* date_ = nullptr;
    QComboBox* dateFormat_ = nullptr;
    QComboBox* time_ = nullptr;
    QComboBox* amountKind_ = nullptr;
    QComboBox* amount_ = nullptr;
    QComboBox* negative_ = nullptr;
    QComboBox* income_ = nullptr;
    QComboBox* expense_ = nullptr;
    QComboBox* counterparty_ = nullptr;
    QComboBox* remark_ = nullptr;

    MappedTable table_;
    Bill bill_;
};
