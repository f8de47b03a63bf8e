#pragma once
// "导入账单": what an import will do, shown before anything is stored. The
// rows to import, each with its own item box and the reason for its item, a
// box for every source category that sets the rows not set by hand, the rows
// left out with their reasons, and the counts; "导入" accepts, "取消" rejects.
#include "exchange/bill_import.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class ImportRowsModel;

class TImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit TImportDialog(const ImportPlan& plan, QWidget* parent = nullptr);
    ~TImportDialog() override;

    // What exec() returns when the user asks to change a table's mapping.
    static constexpr int kChangeTable = 2;
    // For a table read by a mapping ("通用表格"): "已按上次的设置读取“NAME”。"
    // when a remembered one read it (name not empty), and "更改表格设置…".
    void OfferTableChange(const QString& rememberedName);

    // The item chosen for every category, in the plan's order ("" where the
    // rows keep their items by the rules).
    QList<ImportMapping> Mapping() const;
    // The rows set by hand, and, while "记住为规则" is checked, a rule on the
    // counterparty of every row whose item the user chose.
    ImportOverrides Overrides() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeMappingArea();
    QWidget* MakeSkippedArea();

    const ImportPlan& plan_;
    QList<QComboBox*> combos_;
    ImportRowsModel* rows_ = nullptr;
    QCheckBox* learn_ = nullptr;
};

// The text of the choice that makes a new item: "新建项目“NAME”".
QString NewItemChoiceText(const QString& name);
