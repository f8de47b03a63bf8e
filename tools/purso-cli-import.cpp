// A bill file into the ledger, planned and stored as the data page's
// "导入账单" does; every source category gets the item the import dialog
// proposes unless --map names another.
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "exchange/remembered_tables.h"
#include "tools/purso-cli.h"

#include <QFileInfo>

namespace {

// Lays the user's --map choices over the mapping DefaultMapping proposes, then either prints the
// outcome or passes it to RunImport. Each choice travels as a ChosenItem pair, split from its
// option text before the ledger is opened. The plan exists only once the bill has been read, so a
// choice naming an absent category is refused later, but still before RunImport is reached.
// Preview and import take the same plan and mapping.
struct ChosenItem {
    QString Category;
    QString Item;
};

// Splits at the first equals sign, so "a=b=c" gives category "a" and item "b=c". Neither side is
// trimmed.
QList<ChosenItem> MapOptions(const QStringList& values) {
    QList<ChosenItem> chosen;
    for (const QString& value : values) {
        const qsizetype equals = value.indexOf(u'=');
        // indexOf gives -1 without an equals sign and 0 when the category is empty; the second
        // test catches an empty item, as in "餐饮=".
        if (equals <= 0 || equals == value.size() - 1)
            throw UsageError(QStringLiteral("--map 应写成 类别=项目，不能是“%1”").arg(value));
        chosen.append({value.left(equals), value.mid(equals + 1)});
    }
    return chosen;
}

// An item the user names is the catalogue's item of that name (letter case
// ignored, as the catalogue compares), else a new one.
ImportMapping Chosen(const ImportCategory& category, const QString& item) {
    for (const QString& existing : category.Items)
        if (existing.compare(item, Qt::CaseInsensitive) == 0)
            return {category.Type, category.Category, existing, false};
    return {category.Type, category.Category, item, true};
}

// Entry i of the mapping belongs to entry i of plan.Categories, so DefaultMapping's order must be
// kept. When a category is given twice, the later --map replaces the earlier one.
QList<ImportMapping> Mapping(const ImportPlan& plan, const QList<ChosenItem>& chosen) {
    QList<ImportMapping> mapping = DefaultMapping(plan);
    for (const ChosenItem& choice : chosen) {
        bool found = false;
        // The search goes on after a match, so a category name listed under both types gets the
        // chosen item in each.
        for (qsizetype i = 0; i < plan.Categories.size(); ++i)
            if (plan.Categories[i].Category == choice.Category) {
                mapping[i] = Chosen(plan.Categories[i], choice.Item);
                found = true;
            }
        if (!found)
            throw UsageError(QStringLiteral("账单中没有要导入的类别“%1”").arg(choice.Category));
    }
    return mapping;
}

void PrintPreview(const ImportPlan& plan, const QList<ImportMapping>& mapping) {
    PrintOut(PlanCountsText(plan));
    for (const ImportMapping& map : mapping)
        PrintOut(QStringLiteral("%1：%2 → %3%4")
                     .arg(map.Type, map.Category,
                          map.Item.isEmpty() ? QStringLiteral("按规则") : map.Item,
                          map.Create ? QStringLiteral("（新建项目）") : QString()));
}

} // namespace

int RunImportCommand(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli import 文件 [--dry-run] [--map 类别=项目 ...]"),
        QStringLiteral(
            "从支付宝、微信支付的账单、本程序导出的 csv、xlsx，或在窗口中按“通用表格”设置过的"
            "银行、信用卡表格导入收支记录，与数据管理的"
            "“导入账单”相同：已导入过的记录和账本中已有的记录跳过，导入前先备份账本。账单中的每个类"
            "别"
            "记到导入窗口默认给出的项目（同名的已有项目，否则新建），--map 可另行指定。"),
        QStringLiteral(
            "  purso-cli import 支付宝账单.csv --dry-run\n"
            "  purso-cli import 微信支付账单.xlsx --map 餐饮美食=餐饮 --map 交通出行=交通"));
    parser.AddPositional(QStringLiteral("文件"), QStringLiteral("账单文件（.csv 或 .xlsx）。"));
    parser.Add(QCommandLineOption(QStringLiteral("dry-run"),
                                  QStringLiteral("只显示将导入什么，不写入账本。")));
    parser.Add(ValueOption(QStringLiteral("map"),
                           QStringLiteral("把账单的类别记到指定的收支项目；可多次给出。"),
                           QStringLiteral("类别=项目")));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString path = QFileInfo(parser.Positionals(1).constFirst()).absoluteFilePath();
    // Read before the session opens, so a malformed --map ends the command without touching the
    // ledger.
    const QList<ChosenItem> chosen = MapOptions(parser.Values(QStringLiteral("map")));
    const bool dryRun = parser.IsSet(QStringLiteral("dry-run"));

    const LedgerSession session(programDir, dryRun ? LedgerAccess::Read : LedgerAccess::Write);
    const QString name = QFileInfo(path).fileName();
    std::optional<KnownBill> bill = ReadKnownOrRemembered(ReadBillFile(path), name);
    if (!bill) throw EConvertError(MapInWindowText(name));
    if (bill->Table)
        PrintOut(QStringLiteral("已按上次的设置读取“%1”。").arg(bill->Table->Mapping.Name));
    // bill->Read is moved from here and must not be used afterwards.
    const ImportPlan plan = PlanImport(std::move(bill->Read));
    const QList<ImportMapping> mapping = Mapping(plan, chosen);
    if (dryRun) {
        PrintPreview(plan, mapping);
        return kExitDone;
    }
    PrintOut(RunImport(plan, mapping));
    return kExitDone;
}
