// Corrections on the shared ledger while other machines save and correct:
// the balance stays the sum of the entries, whatever the interleaving.
#include "common/core/errors.h"
#include "store/entry_edit.h"
#include "store/ledger.h"
#include "tests/fixtures/server_ledger.h"

#include <QMap>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The balance and the entries' signed sum, as the server holds them; amounts
// in quarters of a yuan add up exactly.
double HeldBalance(const ServerLedger& ledger) {
    return ledger.Scalar(QStringLiteral("select JE from Base_ZT")).toDouble();
}
double EntriesSum(const ServerLedger& ledger) {
    return ledger
        .Scalar(QStringLiteral("select coalesce(sum(case when SZType='收入' then JE else -JE end),"
                               "0) from Base_SZ"))
        .toDouble();
}

} // namespace

class TestServerEdit : public QObject {
    Q_OBJECT

private slots:
    void editsBesideSavesAndOtherEdits();
};

// A poster saves entries in a process of its own; this process corrects each
// one it has saved (its amount, every third its type, which renumbers it),
// and purso-cli corrects the same entries from further processes at the
// same moments, so that edits of one row wait on each other.
void TestServerEdit::editsBesideSavesAndOtherEdits() {
    ServerLedger ledger;
    ledger.Open();
    QProcess poster;
    poster.start(Tool(QStringLiteral("server_poster")),
                 {ledger.ProgramDir(), QStringLiteral("300"), QStringLiteral("0"),
                  QStringLiteral("5"), QStringLiteral("2")});
    QVERIFY(poster.waitForStarted());
    std::vector<std::unique_ptr<QProcess>> others;
    QString pending;
    int edits = 0;
    const auto editLine = [&](const QString& line) {
        const QStringList parts = line.split(u' ');
        if (parts.size() != 2) return;
        const QString& dh = parts[0];
        // A process of its own for every tenth: each one opens the ledger anew.
        if (edits % 10 == 0) {
            others.push_back(std::make_unique<QProcess>());
            others.back()->start(Tool(QStringLiteral("purso-cli")),
                                 {QStringLiteral("--dir"), ledger.ProgramDir(),
                                  QStringLiteral("edit"), dh, QStringLiteral("--amount"),
                                  QString::number(edits % 40 + 0.75)});
        }
        // Only this process renumbers: every entry it corrects is there.
        const TSZItem entry = purso::StoredEntry(dh);
        const bool swap = edits % 3 == 0;
        const QString type = !swap                                    ? entry.SZType
                             : entry.SZType == QStringLiteral("收入") ? QStringLiteral("支出")
                                                                      : QStringLiteral("收入");
        purso::EditSZ(dh, {type, entry.InDate, entry.SZItem, entry.JE + 0.25, entry.Remark});
        ++edits;
    };
    while (poster.state() != QProcess::NotRunning || poster.bytesAvailable() > 0) {
        poster.waitForReadyRead(200);
        pending += QString::fromUtf8(poster.readAllStandardOutput());
        qsizetype end;
        while ((end = pending.indexOf(u'\n')) >= 0) {
            editLine(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    QCOMPARE(poster.exitCode(), 0);
    for (auto& other : others) {
        QVERIFY(other->waitForFinished(60000));
        const QString err = QString::fromUtf8(other->readAllStandardError());
        QVERIFY2(other->exitCode() == 0 ||
                     err.contains(QStringLiteral("该记录已被删除，无法修改。")),
                 qPrintable(err));
    }
    QCOMPARE(edits, 300);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 300);
    QCOMPARE(HeldBalance(ledger), EntriesSum(ledger));
    QCOMPARE(GetYE(), EntriesSum(ledger));
}

QTEST_GUILESS_MAIN(TestServerEdit)
#include "test_server_edit.moc"
