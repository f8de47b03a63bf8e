// The shared ledger on a PostgreSQL server on loopback (one the suite starts
// itself with scripts/pg-test-server.sh), each figure beside a raw libpq
// reference in the same run: listing a month and a year, the voucher number,
// posting, the migration of a file ledger onto the server beside a COPY
// of the same rows in one transaction, and a text search to its first screen
// and totals beside the same two statements sent by libpq.
#include "app/connect.h"
#include "app/ledger_migration.h"
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "platform/db/pg_dialect.h"
#include "store/dm.h"
#include "store/entry_filter_sql.h"
#include "store/ledger.h"
#include "ui/FMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <string>
#include <vector>

namespace {

const QString kDataDir = QStringLiteral(PURSO_BENCH_DATA_DIR);

// The path is given to the script as its second argument and read back by AdminConninfo, so both
// have to take it from here.
QString ServerState() {
    return kDataDir + QStringLiteral("/pg-bench-server");
}

// Waits for the script to end. Any result but 0, which includes a script that could not be started
// or that crashed, ends the program, so a caller that gets control back knows the action
// succeeded.
void ServerScript(const QString& action) {
    const QString script = QStringLiteral(PURSO_BENCH_SOURCE_DIR "/scripts/pg-test-server.sh");
    if (QProcess::execute(script, {action, ServerState()}) != 0)
        qFatal("pg-test-server.sh %s failed", qPrintable(action));
}

// The server's libpq connection string (its administrator, over the socket).
const QString& AdminConninfo() {
    // The initializer runs once, on the first call, so the server is started only when something
    // first needs it. Later calls return the same string.
    static const QString conninfo = [] {
        QDir().mkpath(kDataDir);
        // Clears away a server that an earlier run left behind, as one ended by qFatal does: that
        // aborts without running the exit handlers. Because ServerScript is fatal on failure,
        // "stop" must also succeed when nothing is running.
        ServerScript(QStringLiteral("stop"));
        ServerScript(QStringLiteral("start"));
        // Registered only after the start has succeeded. The handler still needs kDataDir, which
        // was constructed before this registration and is therefore destroyed after the handler
        // has run.
        std::atexit([] { ServerScript(QStringLiteral("stop")); });
        QFile file(ServerState());
        file.open(QIODevice::ReadOnly);
        // Trimmed because a line end in the file would otherwise become part of the connection
        // string.
        return QString::fromUtf8(file.readAll()).trimmed();
    }();
    return conninfo;
}

// Works on a copy of the administrator's string, which must contain "dbname=postgres" literally;
// without it the string comes back unchanged. For bench_10000 that part becomes
// "dbname=bench_10000", and for postgres it stays as it was.
QString ConninfoOf(const QString& database) {
    QString conninfo = AdminConninfo();
    return conninfo.replace(QStringLiteral("dbname=postgres"),
                            QStringLiteral("dbname=") + database);
}

// One deleter serves both handle types: the overload is chosen by the pointer, so a connection is
// finished and a result cleared.
struct PgFree {
    void operator()(PGconn* conn) const { PQfinish(conn); }
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgConn = std::unique_ptr<PGconn, PgFree>;
using PgRes = std::unique_ptr<PGresult, PgFree>;

// PQconnectdb hands back an object even when connecting fails, so the status has to be asked for.
// A caller always receives an open connection, because a failure ends the program.
PgConn Connect(const QString& database) {
    PgConn conn(PQconnectdb(ConninfoOf(database).toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK) qFatal("%s", PQerrorMessage(conn.get()));
    return conn;
}

// Accepts statements with and without rows and drops the rows. COPY FROM STDIN answers with a
// status of its own that would be fatal here, so RawMigration sends that one with PQexec itself.
void Exec(PGconn* conn, const char* sql) {
    PgRes result(PQexec(conn, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        qFatal("%s: %s", sql, PQerrorMessage(conn));
}

// A fresh database of that name, and the folder of a ledger on it made from
// the file ledger of that size by the migration (timed when asked).
BenchLedger MigratedLedger(int entries, const QString& name, double* seconds = nullptr) {
    const BenchLedger file = EnsureBenchLedger(entries);
    // The drop and the create go through the postgres database, as a database can't be dropped by
    // a session connected to it.
    PgConn admin = Connect(QStringLiteral("postgres"));
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    // The name is not quoted, so it must be a plain lower-case identifier such as bench_10000; the
    // server would fold capitals, and ConninfoOf would then ask for another name.
    Exec(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8());
    Exec(admin.get(), QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8());
    // Starts as a copy of the file ledger's description, so the first and last day carry over and
    // the same ranges and day offsets fit the ledger on the server. The file path is cleared
    // because there is no file behind it.
    BenchLedger ledger = file;
    ledger.ProgramDir = kDataDir + u'/' + name + u'/';
    ledger.DatabasePath.clear();
    // A folder left by an earlier migration of that name is removed together with the database it
    // described.
    QDir(ledger.ProgramDir).removeRecursively();
    ConnectionSettings target = ServerSettingsFromConninfo(ConninfoOf(name));
    // The password is taken from the file ledger's saved settings and replaces whatever the
    // connection string gave for this field.
    target.DatabasePassword =
        LoadConnectionSettings(file.ProgramDir + ConnectionSettingsFileName()).DatabasePassword;
    // Only the migration itself is timed. Dropping and creating the database, removing the folder
    // and the vacuum below stay outside.
    QElapsedTimer timer;
    timer.start();
    MigrateProgramFolder(file.ProgramDir, ledger.ProgramDir, target);
    if (seconds) *seconds = double(timer.nsecsElapsed()) * 1e-9;
    // Settled before anything is measured on it: the server's own vacuum of
    // a million fresh rows would otherwise run beside whichever side is first.
    Exec(Connect(name).get(), "VACUUM ANALYZE");
    return ledger;
}

// Migrates each size once per process, into bench_10000 for 10,000 entries. The lookup comes first
// because the arguments of emplace are evaluated even when the key exists, which would drop and
// rebuild the database. References into a std::map stay valid as others are added, so callers may
// keep the result.
const BenchLedger& ServerLedger(int entries) {
    static std::map<int, BenchLedger> ledgers;
    auto it = ledgers.find(entries);
    if (it == ledgers.end())
        it = ledgers
                 .emplace(entries, MigratedLedger(entries, QStringLiteral("bench_%1").arg(entries)))
                 .first;
    return it->second;
}

// Reconnects only when the size changes or the connection has been closed. After 10,000, a second
// call for 10,000 leaves the connection alone, and a call for 100,000 opens the other ledger. The
// variable knows only what this function connected, so code that points DM at a different ledger
// must close it afterwards.
const BenchLedger& UseServerLedger(int entries) {
    static int connected = -1;
    const BenchLedger& ledger = ServerLedger(entries);
    if (connected != entries || !DM->ADOConnection1.Connected()) {
        ConnectBenchLedger(ledger);
        connected = entries;
    }
    return ledger;
}

using RangeOf = DayRange (*)(const BenchLedger&);

void OursListing(benchmark::State& state, int entries, RangeOf rangeOf) {
    ListInTheQueryGrid(state, rangeOf(UseServerLedger(entries)));
}

// The same statement and the six columns the grid shows, read and summed.
void RawListing(benchmark::State& state, int entries, RangeOf rangeOf) {
    // ServerLedger makes sure the database exists but leaves DM's connection as it is; this side
    // reads through a libpq connection of its own, opened before the loop.
    const DayRange range = rangeOf(ServerLedger(entries));
    PgConn conn = Connect(QStringLiteral("bench_%1").arg(entries));
    const std::string sql = RangeSelect(range);
    int rows = 0;
    for (auto _ : state) {
        // PQexec returns once the whole result is held on the client, so the loop below reads
        // memory only. Values arrive as text, hence the strtod for the amount.
        PgRes result(PQexec(conn.get(), sql.c_str()));
        double income = 0, expense = 0;
        std::size_t bytes = 0;
        rows = PQntuples(result.get());
        for (int r = 0; r < rows; ++r) {
            // Result column 1 is skipped, as in the file listing. PQgetvalue gives an empty string
            // for a null, so strlen always has a string to read.
            bytes += std::strlen(PQgetvalue(result.get(), r, 0));
            bytes += std::strlen(PQgetvalue(result.get(), r, 2));
            const bool isIncome = std::strcmp(PQgetvalue(result.get(), r, 3), "收入") == 0;
            bytes += std::strlen(PQgetvalue(result.get(), r, 4));
            const double amount = std::strtod(PQgetvalue(result.get(), r, 5), nullptr);
            bytes += std::strlen(PQgetvalue(result.get(), r, 6));
            (isIncome ? income : expense) += amount;
        }
        benchmark::DoNotOptimize(income + expense + double(bytes));
    }
    state.counters["rows"] = rows;
}

// The calls made in one iteration of the voucher cases. PerCall divides by it, so the two must
// stay in step.
constexpr int kDays = 1000;

// The seed is fixed, so both sides ask for the same prefixes and days in the same order. The
// multiplication wraps modulo 2 to the 64th, which unsigned arithmetic defines. The upper bits
// make the choices, as the low bits of such a generator repeat in short cycles. A day may come up
// more than once.
std::vector<std::pair<QString, TDateTime>> RandomDays(const BenchLedger& ledger) {
    std::vector<std::pair<QString, TDateTime>> days;
    quint64 x = 7;
    // Counts both ends: with 364 days between first and last the span is 365, and the offsets run
    // from 0 to 364.
    const quint64 span = quint64(ledger.LastDay - ledger.FirstDay) + 1;
    for (int i = 0; i < kDays; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        days.emplace_back((x >> 62) % 2 ? QStringLiteral("SR") : QStringLiteral("ZC"),
                          ledger.FirstDay + double((x >> 20) % span));
    }
    return days;
}

// The rate is the value times the iterations over the time, and the inversion turns it into time
// per call. If an iteration takes 0.5 s, 1000 * 1e-6 / 0.5 is 0.002, and inverted that is 500
// microseconds per call.
void PerCall(benchmark::State& state) {
    state.counters["per_call_us"] =
        benchmark::Counter(double(kDays) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void OursVoucher(benchmark::State& state, int entries) {
    const auto days = RandomDays(UseServerLedger(entries));
    for (auto _ : state)
        for (const auto& [prefix, day] : days)
            benchmark::DoNotOptimize(NewDH(prefix, day));
    PerCall(state);
}

// The day's highest number by a range query on the index on (substr(DH,1,8),
// DH); or, for the layer's own cost, by the statement NewDH runs, which reads
// every entry of the day.
constexpr const char* kHighestOfDay = "select DH from Base_SZ where substr(DH,1,8)=$1 "
                                      "order by DH desc limit 1";
// Has no limit, so all the day's rows are sent although one is used. RawVoucher takes DH from
// column 0 of either statement, so DH must be the first column of Base_SZ here.
constexpr const char* kWholeDay = "select * from Base_SZ where substr(dh,1,8)=$1 "
                                  "order by dh desc";

// The keys are put together before the loop, so only the queries and the numbering are timed. A
// key is a two-letter prefix and six date digits, the eight characters that substr(DH,1,8) is
// compared with. Numbers are worked out but not stored, so every iteration asks the same
// questions.
void RawVoucher(benchmark::State& state, int entries, const char* sql) {
    const auto days = RandomDays(ServerLedger(entries));
    std::vector<std::string> keys;
    for (const auto& [prefix, day] : days)
        keys.push_back((prefix + FormatYYMMDD(day)).toStdString());
    PgConn conn = Connect(QStringLiteral("bench_%1").arg(entries));
    // Prepared once on this connection, so an iteration pays for execution and not for parsing.
    // The parameter's type is left to the server.
    PgRes prepared(PQprepare(conn.get(), "highest", sql, 1, nullptr));
    for (auto _ : state)
        for (const std::string& key : keys) {
            const char* values[] = {key.c_str()};
            PgRes result(PQexecPrepared(conn.get(), "highest", 1, values, nullptr, nullptr, 0));
            // Stands when the day has no entry yet.
            std::string next = key + "001";
            if (PQntuples(result.get()) >= 1) {
                // Skips the eight characters of the key and reads the running number behind them.
                const int last = std::atoi(PQgetvalue(result.get(), 0, 0) + 8);
                // Adding 1000 and dropping the first digit pads to three places: 41 gives 1042 and
                // so "042". At 999 the sum would be 2000 and wrap to "000", so an empty string is
                // given in its place.
                next =
                    last >= 999 ? std::string() : key + std::to_string(1000 + last + 1).substr(1);
            }
            benchmark::DoNotOptimize(next);
        }
    PerCall(state);
}

// The n-th posted entry, on a day of its own after the ledger's last; a
// letter of each side's own keeps their numbers apart.
TSZItem NthEntry(const BenchLedger& ledger, const char* prefix, long n) {
    // The division is between integers, so kEntriesPerDay entries in a row share a day. Were it
    // 30, n = 65 would fall three days after LastDay, as entry 5 of that day.
    const TDateTime day = ledger.LastDay + 1 + double(n / kEntriesPerDay);
    const GeneratedEntry generated = GenerateEntry(quint64(n), int(n % kEntriesPerDay));
    TSZItem item;
    // n goes in whole rather than as a number within the day. It never repeats for one side and
    // size, which keeps DH unique behind a prefix and date of fixed length.
    item.DH = QString::fromLatin1(prefix) + FormatYYMMDD(day) + QString::number(n);
    item.ZTName = QStringLiteral("A");
    item.InDate = day;
    item.SZType = generated.Income ? QStringLiteral("收入") : QStringLiteral("支出");
    item.SZItem = generated.Item;
    item.JE = generated.Amount;
    item.Remark = generated.Remark;
    return item;
}

// Each side numbers on from where its last run stopped: the benchmark runs a
// body several times over, and a number stored twice would measure the
// server's refusal in place of a save.
long& NextEntryOf(const char* side, int entries) {
    // A pair seen for the first time starts at 0. That can't collide with an earlier run's
    // entries, since ServerLedger builds its database anew in each process. The reference stays
    // valid as other pairs are added.
    static std::map<std::pair<std::string, int>, long> next;
    return next[{side, entries}];
}

void OursPosting(benchmark::State& state, int entries) {
    const BenchLedger& ledger = UseServerLedger(entries);
    // A reference, so the count advanced in the loop is kept for the next run. The ledger's
    // LastDay doesn't move as entries are posted, and entry n therefore gets the same day whenever
    // it is made.
    long& n = NextEntryOf("P", entries);
    for (auto _ : state)
        SaveSZ(NthEntry(ledger, "P", n++));
}

// For statements that return no rows; a result with rows has another status and would end the
// program.
void ExecPrepared(PGconn* conn, const char* name, int count, const char* const* values) {
    PgRes result(PQexecPrepared(conn, name, count, values, nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) qFatal("%s", PQerrorMessage(conn));
}

void RawPosting(benchmark::State& state, int entries) {
    const BenchLedger& ledger = ServerLedger(entries);
    PgConn conn = Connect(QStringLiteral("bench_%1").arg(entries));
    // Both statements are prepared before the loop and belong to this connection, so each entry
    // costs four exchanges: begin, insert, move and commit.
    PgRes insert(PQprepare(conn.get(), "insert",
                           "insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                           "values($1,$2,$3,$4,$5,$6,$7)",
                           7, nullptr));
    PgRes move(PQprepare(conn.get(), "move", "update Base_ZT set JE=JE+$1", 1, nullptr));
    long& n = NextEntryOf("R", entries);
    for (auto _ : state) {
        const TSZItem item = NthEntry(ledger, "R", n++);
        // Owns the bytes that values points into, so it has to live until the insert has been
        // sent. Seventeen significant digits bring a double back exactly from its text.
        const QByteArray texts[] = {
            item.DH.toUtf8(),     item.ZTName.toUtf8(), FormatYMD(item.InDate).toUtf8(),
            item.SZType.toUtf8(), item.SZItem.toUtf8(), QByteArray::number(item.JE, 'g', 17),
            item.Remark.toUtf8()};
        const char* values[7];
        for (int i = 0; i < 7; ++i)
            values[i] = texts[i].constData();
        // One update serves both directions: an expense of 12.5 is sent as -12.5 and lowers the
        // balance, while income goes in as it is.
        const double signedAmount = item.SZType == QStringLiteral("支出") ? -item.JE : item.JE;
        const QByteArray amount = QByteArray::number(signedAmount, 'g', 17);
        const char* moveValues[] = {amount.constData()};
        // The insert and the balance move stand or fall together. ExecPrepared ends the program on
        // a failure, and the server then rolls back the open transaction.
        Exec(conn.get(), "BEGIN");
        ExecPrepared(conn.get(), "insert", 7, values);
        ExecPrepared(conn.get(), "move", 1, moveValues);
        Exec(conn.get(), "COMMIT");
    }
}

// Every iteration drops and rebuilds a database of its own, apart from the bench_ ones that the
// other cases share. The time reported is the one MigratedLedger took around the migration alone.
void OursMigration(benchmark::State& state, int entries) {
    for (auto _ : state) {
        double seconds = 0;
        MigratedLedger(entries, QStringLiteral("bench_migrate_%1").arg(entries), &seconds);
        state.SetIterationTime(seconds);
    }
}

// COPY text format: a backslash, tab, line feed and carriage return escaped.
void AppendCopyText(QByteArray& line, const char* text) {
    // Appends to what the line already holds. A bare tab would start a new field and a bare line
    // feed a new row, so a tab between a and b is sent as a backslash and a t. Going byte by byte
    // suits UTF-8, where these four bytes never occur inside a longer character.
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += *c;
        }
    }
}

// The same rows read from the file and sent with COPY into the delivered ledger's table.
void RawMigration(benchmark::State& state, int entries) {
    const BenchLedger file = EnsureBenchLedger(entries);
    for (auto _ : state) {
        // Serves only to get the tables in place, so the smallest copy will do whatever the size
        // measured. Its entries are deleted before the clock starts.
        MigratedLedger(10000, QStringLiteral("bench_copy_%1").arg(entries));
        PgConn conn = Connect(QStringLiteral("bench_copy_%1").arg(entries));
        Exec(conn.get(), "delete from Base_SZ");
        // The clock also covers opening and reading the SQLite file, since the migration this is
        // compared with starts from the file too.
        const auto started = std::chrono::steady_clock::now();
        RawDatabase db(file.DatabasePath, SQLITE_OPEN_READONLY);
        RawStatement rows(db.get(), "select DH,ZTName,InDate,SZType,SZItem,JE,Remark from "
                                    "Base_SZ order by DH");
        Exec(conn.get(), "BEGIN");
        PgRes copy(PQexec(conn.get(), "COPY Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                                      "FROM STDIN"));
        QByteArray line;
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            line.clear();
            for (int c = 0; c < 7; ++c) {
                // A tab goes between fields, so the first has none before it.
                if (c > 0) line += '\t';
                // Column 5 is the amount. Its text has nothing that COPY would need escaped, so it
                // is appended directly.
                if (c == 5)
                    line += QByteArray::number(sqlite3_column_double(rows.get(), c), 'g', 17);
                else
                    AppendCopyText(
                        line, reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), c)));
            }
            line += '\n';
            PQputCopyData(conn.get(), line.constData(), int(line.size()));
        }
        // The null message ends the copy normally; a text there would make it fail. PQgetResult
        // then waits until the server has taken in all the rows, so the time covers storing them
        // and not just sending them.
        PQputCopyEnd(conn.get(), nullptr);
        PgRes done(PQgetResult(conn.get()));
        Exec(conn.get(), "COMMIT");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}

// A statement of the search as the layer sends it: the server's text and
// the parameters' values in the order of its markers.
struct SpelledStatement {
    // The first value belongs to $1, the second to $2 and so on.
    std::string Sql;
    std::vector<std::string> Values;
};

// Goes through the markers first and looks up each one's value, because the statement's own
// parameter order need not match. With markers b, a and parameters a = 1, b = 2 the values become
// "2", "1". A name listed twice gets its value twice, and a parameter without a marker is left
// out.
SpelledStatement Spelled(const purso::EntryStatement& statement) {
    const PgStatementText text = TranslateForServer(statement.Sql);
    SpelledStatement spelled{text.Sql.toStdString(), {}};
    for (const QString& name : text.ParameterNames)
        for (const auto& [parameter, value] : statement.Parameters)
            if (parameter.compare(name, Qt::CaseInsensitive) == 0)
                spelled.Values.push_back(value.toString().toStdString());
    return spelled;
}

// Every field's length is added up so that all of the result is read; the sum has no other
// meaning. The pointers lead into the statement's own strings, which must stay unchanged during
// the call.
double RunSpelled(PGconn* conn, const SpelledStatement& statement) {
    std::vector<const char*> values;
    for (const std::string& value : statement.Values)
        values.push_back(value.c_str());
    // Types are left to the server, and lengths aren't needed because the values go as terminated
    // text. The final 0 asks for text back, which strlen relies on.
    PgRes result(PQexecParams(conn, statement.Sql.c_str(), int(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) qFatal("%s", PQerrorMessage(conn));
    double seen = 0;
    for (int r = 0; r < PQntuples(result.get()); ++r)
        for (int c = 0; c < PQnfields(result.get()); ++c)
            seen += double(std::strlen(PQgetvalue(result.get(), r, c)));
    return seen;
}

const QString kSearchText = QStringLiteral("电费");

void OursSearch(benchmark::State& state, int entries) {
    UseServerLedger(entries);
    SearchToFirstScreen(state, kSearchText);
}

void RawSearch(benchmark::State& state, int entries) {
    // Called for its effect: the database has to exist before the connection below is opened.
    ServerLedger(entries);
    PgConn conn = Connect(QStringLiteral("bench_%1").arg(entries));
    purso::EntryFilter filter;
    filter.Text = kSearchText;
    // Both statements are built and translated before the loop, so this side is timed on sending
    // them and reading the answers. The first stops at kSearchScreen rows, while the totals cover
    // every entry that matches.
    const SpelledStatement screen = Spelled(
        purso::SelectEntriesSql(filter, {}, purso::EntryEngine::Server,
                                purso::RowColumns(purso::EntryEngine::Server), kSearchScreen));
    const SpelledStatement totals =
        Spelled(purso::AggregateSql(filter, purso::EntryEngine::Server));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunSpelled(conn.get(), screen) + RunSpelled(conn.get(), totals));
}

void RegisterAll() {
    for (int entries : LedgerSizes()) {
        const std::string size = SizeLabel(entries);
        RegisterCase("server listing", "month@" + size,
                     {{"ours", [=](benchmark::State& s) { OursListing(s, entries, LastMonth); }},
                      {"ref", [=](benchmark::State& s) { RawListing(s, entries, LastMonth); }}});
        RegisterCase("server listing", "year@" + size,
                     {{"ours", [=](benchmark::State& s) { OursListing(s, entries, LastYear); }},
                      {"ref", [=](benchmark::State& s) { RawListing(s, entries, LastYear); }}});
        // "ref" asks for the highest number only, while "same" fetches the whole day, so the gap
        // between them is the price of the statement and the rest lies in the layer above.
        RegisterCase("server voucher", "1000days@" + size,
                     {{"ours", [=](benchmark::State& s) { OursVoucher(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawVoucher(s, entries, kHighestOfDay); }},
                      {"same", [=](benchmark::State& s) { RawVoucher(s, entries, kWholeDay); }}});
        RegisterCase("server posting", "entry@" + size,
                     {{"ours", [=](benchmark::State& s) { OursPosting(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawPosting(s, entries); }}});
        RegisterCase("server search", "电费@" + size,
                     {{"ours", [=](benchmark::State& s) { OursSearch(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawSearch(s, entries); }}});
        // The true goes with bodies that report their own time through SetIterationTime, as both
        // of these do to keep the preparation of their databases out of the figure.
        RegisterCase("server migration", "rows@" + size,
                     {{"ours", [=](benchmark::State& s) { OursMigration(s, entries); }, true},
                      {"ref", [=](benchmark::State& s) { RawMigration(s, entries); }, true}},
                     1);
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
