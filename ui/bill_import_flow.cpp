/*
 * Reads a bill's bytes once, then goes between the import dialog and the mapping dialog until the
 * user imports or cancels. Each pass moves the rows out of the bill to make its plan, so another
 * pass needs a new bill, which AskMapping builds from the same bytes. Every way out but the import
 * itself returns an empty string.
 */
#include "ui/bill_import_flow.h"

#include "common/core/errors.h"
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "exchange/remembered_tables.h"
#include "exchange/table_rows.h"
#include "platform/widgets/dialogs.h"
#include "ui/import_dialog.h"
#include "ui/table_mapping_dialog.h"

#include <QFileInfo>

namespace {

// The mapping the user sets in the "通用表格" dialog, with the bill it reads;
// none when cancelled.
std::optional<KnownBill> AskMapping(const QByteArray& bytes, const QString& name,
                                    const std::optional<MappedTable>& start, QWidget* parent) {
    TTableMappingDialog dialog(bytes, name, start, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return KnownBill{dialog.TakeBill(), dialog.Table()};
}

} // namespace

QString ImportBillFile(const QString& path, QWidget* parent) {
    const QString name = QFileInfo(path).fileName();
    QByteArray bytes;
    std::optional<KnownBill> bill;
    bool remembered = false;
    try {
        bytes = ReadBillFile(path);
        bill = ReadKnownOrRemembered(bytes, name);
        remembered = bill && bill->Table;
    } catch (const EConvertError& error) {
        // A file we cannot read changes nothing: the user is told and may pick another.
        ShowMessage(error.Message());
        return {};
    }
    // A workbook goes on to the mapping dialog even though its bytes do not pass as text.
    if (!bill && !BillTextProblem(bytes, std::nullopt).isEmpty() && !LooksLikeWorkbook(bytes)) {
        ShowMessage(UnrecognisedBillText(name)); // no text to map
        return {};
    }
    if (!bill) bill = AskMapping(bytes, name, std::nullopt, parent);
    while (bill) {
        // A copy, since bill is overwritten when the table is changed, while this mapping is what
        // the next dialog starts from.
        const std::optional<MappedTable> table = bill->Table;
        const ImportPlan plan = PlanImport(std::move(bill->Read));
        TImportDialog dialog(plan, parent);
        if (table) dialog.OfferTableChange(remembered ? table->Mapping.Name : QString());
        const int answer = dialog.exec();
        if (answer == TImportDialog::kChangeTable) {
            bill = AskMapping(bytes, name, table, parent);
            // From here the mapping is the user's own, so its name is no longer offered.
            // Cancelling the mapping leaves bill empty, which ends the loop.
            remembered = false;
            continue;
        }
        if (answer != QDialog::Accepted) return {};
        QString done = RunImport(plan, dialog.Mapping(), dialog.Overrides());
        if (table) RememberTable(*table);
        return done;
    }
    return {};
}
