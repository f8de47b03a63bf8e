/*
 * Turns an unknown table into a bill by a mapping the user sets. The bytes become preview rows in
 * the chosen encoding, one row is taken as the header, and its cells fill the column boxes.
 * Control runs one way: LoadPreview calls ChooseHeader, which calls FillColumns and then
 * SetColumns, directly for the remembered header or through GuessColumns for another one. On "确定",
 * accept builds the mapping back from the boxes, reads the bill with it and closes the dialog only
 * if entries came out.
 */
#include "ui/table_mapping_dialog.h"

#include "common/core/errors.h"
#include "common/core/text.h"
#include "exchange/table_cells.h"
#include "exchange/table_reader.h"
#include "exchange/table_rows.h"
#include "platform/widgets/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A header further down than this cannot be picked, since ChooseHeader takes only rows of the
// preview.
constexpr qsizetype kPreviewRows = 50;
const QString kNoColumn = QStringLiteral("（无）");

// The header names that tell a column's meaning, in the order they are tried.
const QStringList kDateNames{QStringLiteral("交易日期"), QStringLiteral("记账日期"),
                             QStringLiteral("日期"), QStringLiteral("交易时间"),
                             QStringLiteral("时间")};
// Both names also end the date list, for tables whose only date stands in a time column;
// GuessColumns then keeps the search for the time off that column.
const QStringList kTimeNames{QStringLiteral("交易时间"), QStringLiteral("时间")};
const QStringList kAmountNames{QStringLiteral("交易金额"), QStringLiteral("金额"),
                               QStringLiteral("发生额")};
const QStringList kIncomeNames{QStringLiteral("收入"), QStringLiteral("存入"),
                               QStringLiteral("贷方")};
const QStringList kExpenseNames{QStringLiteral("支出"), QStringLiteral("支取"),
                                QStringLiteral("借方")};
const QStringList kCounterpartyNames{QStringLiteral("对方"), QStringLiteral("商户")};
const QStringList kRemarkNames{QStringLiteral("摘要"), QStringLiteral("备注"),
                               QStringLiteral("用途"), QStringLiteral("说明")};

QComboBox* NewCombo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

void Choose(QComboBox* combo, qsizetype column) {
    // The qlonglong matches the type FillColumns stored. Column -1 finds the "（无）" entry, and so
    // in effect does a column the header lacks: findData gives -1, and max turns it into entry 0,
    // which is "（无）".
    const int at = combo->findData(qlonglong(column));
    combo->setCurrentIndex(std::max(at, 0));
}

qsizetype ChosenColumn(const QComboBox* combo) {
    // An empty box gives 0 here, which would read as the first column, so the boxes must have been
    // filled; Refusal checks header_ before it asks for the mapping.
    return qsizetype(combo->currentData().toLongLong());
}

// The encoding the bytes tell, none when they are no text.
std::optional<BillEncoding> DetectedEncoding(const QByteArray& bytes) {
    // The problem is asked for first, so the reader is built only on bytes that passed as text.
    if (!BillTextProblem(bytes, std::nullopt).isEmpty()) return std::nullopt;
    return BillTextReader(bytes).Encoding();
}

QString DetectedText(const QByteArray& bytes) {
    const std::optional<BillEncoding> encoding = DetectedEncoding(bytes);
    if (!encoding) return BillTextProblem(bytes, std::nullopt);
    const bool mark = bytes.startsWith("\xEF\xBB\xBF");
    return QStringLiteral("检测为 %1%2")
        .arg(EncodingName(*encoding), mark ? QStringLiteral("（带 BOM）") : QString());
}

QLabel* NewLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

// bytes is kept by reference, not copied: the caller's array must live as long as the dialog,
// since a change of encoding and accept both read it again.
TTableMappingDialog::TTableMappingDialog(const QByteArray& bytes, const QString& fileName,
                                         const std::optional<MappedTable>& start, QWidget* parent)
    : QDialog(parent), bytes_(bytes), fileName_(fileName), workbook_(LooksLikeWorkbook(bytes)),
      start_(start) {
    setWindowTitle(QStringLiteral("通用表格"));
    setSizeGripEnabled(true);
    resize(860, 640);
    const QString notice =
        start ? QStringLiteral("更改“%1”的设置：点选表头所在的行，再选择各列的含义。")
                    .arg(start->Mapping.Name)
              : QStringLiteral("无法识别的账单文件：%1。可以按“通用表格”读取：点选表头所在的行，"
                               "再选择各列的含义。设置会记在账本中，以后同样表头的表格自动读取。")
                    .arg(fileName);
    headerLabel_ = NewLabel({}, QStringLiteral("HeaderRowLabel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewLabel(notice, QStringLiteral("TableNoticeLabel"), this));
    layout->addLayout(MakeFileForm());
    layout->addWidget(headerLabel_);
    layout->addWidget(MakePreview(), 1);
    layout->addWidget(MakeColumnsArea());
    layout->addWidget(MakeButtons());
    // Connected only now, so that choosing the first encoding in MakeFileForm does not start
    // LoadPreview before the preview and the column boxes exist. The first load is therefore
    // called by hand, as the last step.
    connect(encoding_, &QComboBox::currentIndexChanged, this, [this] { LoadPreview(); });
    LoadPreview();
}

// The table's name and, for a CSV, its encoding: the remembered one when
// changing a mapping, else the one the bytes tell.
QFormLayout* TTableMappingDialog::MakeFileForm() {
    // completeBaseName cuts off only the last suffix: "card.2024.csv" is offered as "card.2024".
    name_ = new QLineEdit(start_ ? start_->Mapping.Name : QFileInfo(fileName_).completeBaseName(),
                          this);
    name_->setObjectName(QStringLiteral("TableNameEdit"));
    encoding_ = NewCombo(QStringLiteral("EncodingCombo"), this);
    encoding_->addItem(EncodingName(BillEncoding::Utf8), int(BillEncoding::Utf8));
    encoding_->addItem(EncodingName(BillEncoding::Gb18030), int(BillEncoding::Gb18030));
    encoding_->setEnabled(!workbook_);
    const std::optional<BillEncoding> chosen =
        start_ && start_->Mapping.Encoding ? start_->Mapping.Encoding : DetectedEncoding(bytes_);
    // The index follows the order in which the two items were added. When no encoding was detected
    // the comparison is false and UTF-8 is shown.
    encoding_->setCurrentIndex(chosen == BillEncoding::Gb18030 ? 1 : 0);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(encoding_);
    encodingRow->addWidget(
        NewLabel(workbook_ ? QStringLiteral("工作簿不需要选择编码") : DetectedText(bytes_),
                 QStringLiteral("DetectedEncodingLabel"), this),
        1);
    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel(QStringLiteral("表格名称："), this);
    nameLabel->setBuddy(name_);
    form->addRow(nameLabel, name_);
    auto* encodingLabel = new QLabel(QStringLiteral("编码："), this);
    encodingLabel->setBuddy(encoding_);
    form->addRow(encodingLabel, encodingRow);
    return form;
}

// The first rows; a click on one makes it the header.
QTableWidget* TTableMappingDialog::MakePreview() {
    preview_ = new QTableWidget(this);
    preview_->setObjectName(QStringLiteral("TablePreview"));
    preview_->setAccessibleName(QStringLiteral("表格的前几行"));
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->setSelectionMode(QAbstractItemView::SingleSelection);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the preview for the next control instead of walking through its cells.
    preview_->setTabKeyNavigation(false);
    // Only the first argument of the signal, the new current row, is taken. It comes for the arrow
    // keys as for the mouse, and is -1 when no cell is current, which ChooseHeader ignores.
    connect(preview_, &QTableWidget::currentCellChanged, this,
            [this](int row) { ChooseHeader(row); });
    return preview_;
}

QDialogButtonBox* TTableMappingDialog::MakeButtons() {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

QWidget* TTableMappingDialog::MakeColumnsArea() {
    auto* box = new QGroupBox(QStringLiteral("各列的含义"), this);
    date_ = NewCombo(QStringLiteral("DateColumnCombo"), box);
    dateFormat_ = NewCombo(QStringLiteral("DateFormatCombo"), box);
    dateFormat_->addItems(TableDateFormats());
    time_ = NewCombo(QStringLiteral("TimeColumnCombo"), box);
    amountKind_ = NewCombo(QStringLiteral("AmountKindCombo"), box);
    // The order matters: index 0 is tested as "one signed column" in ShowAmountKind,
    // CurrentMapping and Refusal, and SetColumns sets it by number.
    amountKind_->addItems(
        {QStringLiteral("一列金额（正负区分收支）"), QStringLiteral("收入、支出各一列")});
    amount_ = NewCombo(QStringLiteral("AmountColumnCombo"), box);
    negative_ = NewCombo(QStringLiteral("NegativeCombo"), box);
    for (const NegativeAmount negative :
         {NegativeAmount::Expense, NegativeAmount::Income, NegativeAmount::Refund})
        negative_->addItem(NegativeAmountText(negative), int(negative));
    income_ = NewCombo(QStringLiteral("IncomeColumnCombo"), box);
    expense_ = NewCombo(QStringLiteral("ExpenseColumnCombo"), box);
    counterparty_ = NewCombo(QStringLiteral("CounterpartyColumnCombo"), box);
    remark_ = NewCombo(QStringLiteral("RemarkColumnCombo"), box);
    // Connected after all the boxes are made: adding the first items already changes the index,
    // and ShowAmountKind would then reach for income_ and expense_ while they are still null.
    connect(amountKind_, &QComboBox::currentIndexChanged, this, [this] { ShowAmountKind(); });

    auto* form = new QFormLayout(box);
    const auto add = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, box);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    add(QStringLiteral("日期列："), date_);
    add(QStringLiteral("日期格式："), dateFormat_);
    add(QStringLiteral("时间列："), time_);
    add(QStringLiteral("金额："), amountKind_);
    add(QStringLiteral("金额列："), amount_);
    add(QStringLiteral("负数金额记为："), negative_);
    add(QStringLiteral("收入列："), income_);
    add(QStringLiteral("支出列："), expense_);
    add(QStringLiteral("交易对方列："), counterparty_);
    add(QStringLiteral("备注列："), remark_);
    return box;
}

std::optional<BillEncoding> TTableMappingDialog::ChosenEncoding() const {
    // The box is disabled for a workbook, and its value must not slip into the mapping.
    if (workbook_) return std::nullopt;
    return BillEncoding(encoding_->currentData().toInt());
}

// The first rows in the chosen encoding; the header is the remembered
// one's row when changing a mapping, else the first of the fullest rows.
void TTableMappingDialog::LoadPreview() {
    try {
        rows_ = FirstTableRows(bytes_, ChosenEncoding(), kPreviewRows);
    } catch (const EConvertError& error) {
        // With no rows the code below empties the preview and leaves both candidates at -1, so
        // ChooseHeader returns at once and the error text stays in the label.
        rows_.clear();
        headerLabel_->setText(error.Message());
    }
    qsizetype widest = 0;
    for (const SheetRow& row : rows_)
        widest = std::max(widest, qsizetype(row.Texts().size()));
    // Clearing and resizing can move the current cell, which would call ChooseHeader on a
    // half-filled preview. The blocker holds to the end of the method.
    const QSignalBlocker quiet(preview_);
    preview_->clear();
    preview_->setRowCount(int(rows_.size()));
    preview_->setColumnCount(int(widest));
    int fullest = -1;
    int remembered = -1;
    qsizetype mostCells = 0;
    for (int r = 0; r < rows_.size(); ++r) {
        const QStringList cells = rows_[r].Texts();
        qsizetype given = 0;
        for (int c = 0; c < cells.size(); ++c) {
            preview_->setItem(r, c, new QTableWidgetItem(Trim(cells[c])));
            given += Trim(cells[c]).isEmpty() ? 0 : 1;
        }
        // The side header shows the row's Line, the number the header label names too, not its
        // place in the preview.
        preview_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(rows_[r].Line)));
        // Strictly more, so the earlier of two equally full rows stays: rows with 1, 6 and 6
        // filled cells give row 1, the header under a title line. If every cell is blank, fullest
        // stays -1.
        if (given > mostCells) {
            mostCells = given;
            fullest = r;
        }
        if (start_ && remembered < 0 && HeaderSignature(cells) == start_->Signature) remembered = r;
    }
    // Without this reset ChooseHeader would return early when the same row is found again after a
    // change of encoding, and the column boxes would keep the texts of the old encoding.
    header_ = -1;
    ChooseHeader(remembered >= 0 ? remembered : fullest);
}

void TTableMappingDialog::ChooseHeader(int previewRow) {
    // Choosing the current header again must not refill the boxes, which would throw away what the
    // user has set in them.
    if (previewRow < 0 || previewRow >= rows_.size() || previewRow == header_) return;
    header_ = previewRow;
    {
        // LoadPreview comes here without a click, so the row is marked by hand, quietly, as the
        // move would otherwise report the same row back.
        const QSignalBlocker quiet(preview_);
        preview_->setCurrentCell(previewRow, 0);
    }
    headerLabel_->setText(
        QStringLiteral("表头：第 %1 行（在下表中点选表头所在的行）").arg(rows_[previewRow].Line));
    FillColumns();
    // Remembered column numbers mean something only under the same header; under another one they
    // are guessed anew. FillColumns has to run first, because SetColumns looks the columns up
    // among the entries.
    if (start_ && HeaderSignature(rows_[previewRow].Texts()) == start_->Signature)
        SetColumns(start_->Mapping);
    else
        GuessColumns();
}

void TTableMappingDialog::FillColumns() {
    const QStringList header = rows_[header_].Texts();
    for (QComboBox* combo : {date_, time_, amount_, income_, expense_, counterparty_, remark_}) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(kNoColumn, qlonglong(-1));
        // The label counts from 1 and the data from 0: the entry "第 3 列" carries 2.
        for (qsizetype c = 0; c < header.size(); ++c)
            combo->addItem(QStringLiteral("第 %1 列：%2").arg(c + 1).arg(Trim(header[c])),
                           qlonglong(c));
    }
}

void TTableMappingDialog::GuessColumns() {
    const QStringList header = rows_[header_].Texts();
    // The names are the outer loop, so their order beats the order of the columns: the header "时间,
    // 交易日期" gives date column 1, because "交易日期" is tried before "时间". A header cell need only
    // contain the name.
    const auto find = [&](const QStringList& names, qsizetype besides = -1) {
        for (const QString& name : names)
            for (qsizetype c = 0; c < header.size(); ++c)
                if (c != besides && Trim(header[c]).contains(name)) return c;
        return qsizetype(-1);
    };
    TableMapping guess;
    guess.DateColumn = find(kDateNames);
    // The date must be found first. If "交易时间" is the only such column, the date takes it and the
    // time stays at -1 instead of naming the same column twice.
    guess.TimeColumn = find(kTimeNames, guess.DateColumn);
    guess.AmountColumn = find(kAmountNames);
    guess.IncomeColumn = find(kIncomeNames);
    guess.ExpenseColumn = find(kExpenseNames);
    // Amount names also match inside longer ones: "收入金额, 支出金额" gives amount 0, income 0 and
    // expense 1. With both of the latter found, the single amount column is dropped.
    if (guess.IncomeColumn >= 0 && guess.ExpenseColumn >= 0) guess.AmountColumn = -1;
    guess.CounterpartyColumn = find(kCounterpartyNames);
    guess.RemarkColumn = find(kRemarkNames);
    // The first format that reads the first row under the header.
    if (header_ + 1 < rows_.size() && guess.DateColumn >= 0) {
        const QString first = Trim(rows_[header_ + 1].Cell(guess.DateColumn));
        for (const QString& format : TableDateFormats())
            if (TableDateReader(format).Read(first)) {
                guess.DateFormat = format;
                break;
            }
    }
    SetColumns(guess);
}

void TTableMappingDialog::SetColumns(const TableMapping& mapping) {
    Choose(date_, mapping.DateColumn);
    // findText gives -1 for a format the list lacks, and max turns that into the first entry.
    dateFormat_->setCurrentIndex(std::max(0, int(dateFormat_->findText(mapping.DateFormat))));
    Choose(time_, mapping.TimeColumn);
    // Without an income column the one-column kind is shown even if no amount was found, so a
    // header that told nothing starts there with the amount at "（无）".
    amountKind_->setCurrentIndex(mapping.SignedAmount() || mapping.IncomeColumn < 0 ? 0 : 1);
    Choose(amount_, mapping.AmountColumn);
    negative_->setCurrentIndex(std::max(0, negative_->findData(int(mapping.Negative))));
    Choose(income_, mapping.IncomeColumn);
    Choose(expense_, mapping.ExpenseColumn);
    Choose(counterparty_, mapping.CounterpartyColumn);
    Choose(remark_, mapping.RemarkColumn);
    // Called by hand because setting an index that is already current emits no signal, and on the
    // first load the boxes would all stay enabled.
    ShowAmountKind();
}

void TTableMappingDialog::ShowAmountKind() {
    const bool signedAmount = amountKind_->currentIndex() == 0;
    // The boxes of the other kind are disabled but keep their choice, so switching back loses
    // nothing.
    amount_->setEnabled(signedAmount);
    negative_->setEnabled(signedAmount);
    income_->setEnabled(!signedAmount);
    expense_->setEnabled(!signedAmount);
}

TableMapping TTableMappingDialog::CurrentMapping() const {
    TableMapping mapping;
    mapping.Name = Trim(name_->text());
    mapping.Encoding = ChosenEncoding();
    mapping.DateColumn = ChosenColumn(date_);
    mapping.DateFormat = dateFormat_->currentText();
    mapping.TimeColumn = ChosenColumn(time_);
    // Only the columns of the chosen kind are copied; the others keep the defaults of
    // TableMapping, even when a disabled box still names a column.
    if (amountKind_->currentIndex() == 0) {
        mapping.AmountColumn = ChosenColumn(amount_);
        mapping.Negative = NegativeAmount(negative_->currentData().toInt());
    } else {
        mapping.IncomeColumn = ChosenColumn(income_);
        mapping.ExpenseColumn = ChosenColumn(expense_);
    }
    mapping.CounterpartyColumn = ChosenColumn(counterparty_);
    mapping.RemarkColumn = ChosenColumn(remark_);
    return mapping;
}

// Why the choices cannot read the table, or "".
QString TTableMappingDialog::Refusal() const {
    // This test has to come first, since the next one uses header_ as an index into rows_.
    if (header_ < 0) return QStringLiteral("请在表中点选表头所在的行");
    if (HeaderSignature(rows_[header_].Texts()).isEmpty())
        return QStringLiteral("所选的表头行是空的");
    const TableMapping mapping = CurrentMapping();
    if (mapping.Name.isEmpty()) return QStringLiteral("请填写表格名称");
    // Asked before Problem(), which gets the mapping alone and not the kind picked in amountKind_.
    if (amountKind_->currentIndex() == 0 && mapping.AmountColumn < 0)
        return QStringLiteral("请选择金额列");
    return mapping.Problem();
}

void TTableMappingDialog::accept() {
    // Every failure in this method returns without QDialog::accept, so the dialog stays open with
    // the choices as they were.
    if (const QString problem = Refusal(); !problem.isEmpty()) return ShowMessage(problem);
    const MappedTable table{CurrentMapping(), HeaderSignature(rows_[header_].Texts())};
    try {
        bill_ = ReadTableBill(bytes_, fileName_, table.Mapping, table.Signature);
    } catch (const EConvertError& error) {
        return ShowMessage(error.Message());
    }
    // A bill without entries is refused even though nothing was thrown; the first unreadable line,
    // if there is one, gives the reason.
    if (bill_.Entries.isEmpty()) {
        return ShowMessage(bill_.Unreadable.isEmpty()
                               ? QStringLiteral("按此设置读不出任何记录：表头下没有金额不为 0 的行")
                               : QStringLiteral("按此设置读不出任何记录：") +
                                     bill_.Unreadable.first());
    }
    // Set only once the read gave entries, so that after acceptance Table() and TakeBill() belong
    // to the same mapping.
    table_ = table;
    QDialog::accept();
}
