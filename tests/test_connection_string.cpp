// The connection string the program builds, and how the provider reads one.
#include "app/connect.h"
#include "common/core/errors.h"
#include "platform/db/connection_string.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QtTest>

// Makes the struct known to Qt's meta-type system so that a data table can carry it as a column.
// The macro has to stand outside the class, ahead of the first use as a column type.
Q_DECLARE_METATYPE(ConnectionSettings)

class TestConnectionString : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs each test slot with the slot of the same name plus "_data", runs that one
    // first to fill the table, then runs the test once per row. Rename both or the test loses its
    // rows.
    void builtExactlyForTheProgramDirectory_data();
    void builtExactlyForTheProgramDirectory();
    void builtStringReadsBack_data();
    void builtStringReadsBack();
    void parse_data();
    void parse();
    void refusesAMalformedQuotedValue_data();
    void refusesAMalformedQuotedValue();
};

void TestConnectionString::builtExactlyForTheProgramDirectory_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::addColumn<QString>("expected");
    // The first row spells these defaults out in its expected text, so a change to the fixture's
    // values has to be carried over there.
    const ConnectionSettings defaults = LedgerFixture::DefaultSettings();
    // Blanks inside a path call for no quotes, so both paths stand bare here, while the database
    // password is quoted even when it is plain digits.
    QTest::newRow("blanks and Chinese")
        << QStringLiteral("/home/用户 一/我的 账本/") << defaults
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=846203;User ID=aa;"
                          "Data Source=/home/用户 一/我的 账本/Data/db.data;"
                          "Persist Security Info=False;"
                          "Jet OLEDB:System database=/home/用户 一/我的 账本/Purso.ini;"
                          "Jet OLEDB:Database Password =\"5073482\"");
    // A "%1" in a path or a password must not be filled by a later value.
    QTest::newRow("percent signs stay")
        << QStringLiteral("/opt/a%1b%5/")
        << ConnectionSettings{QStringLiteral("u%3"), QStringLiteral("p%2"), QStringLiteral("%1")}
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=p%2;User ID=u%3;"
                          "Data Source=/opt/a%1b%5/Data/db.data;Persist Security Info=False;"
                          "Jet OLEDB:System database=/opt/a%1b%5/Purso.ini;"
                          "Jet OLEDB:Database Password =\"%1\"");
    // Blanks at the ends, ";" and '"' are quoted, a '"' doubled inside.
    QTest::newRow("values that need quotes")
        << QStringLiteral("/opt/a;b \"c\"/")
        << ConnectionSettings{QStringLiteral("u;"), QStringLiteral(" p w "), QStringLiteral("x\"y")}
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\" p w \";User ID=\"u;\";"
                          "Data Source=\"/opt/a;b \"\"c\"\"/Data/db.data\";"
                          "Persist Security Info=False;"
                          "Jet OLEDB:System database=\"/opt/a;b \"\"c\"\"/Purso.ini\";"
                          "Jet OLEDB:Database Password =\"x\"\"y\"");
}

void TestConnectionString::builtExactlyForTheProgramDirectory() {
    QFETCH(QString, dir);
    QFETCH(ConnectionSettings, settings);
    QFETCH(QString, expected);
    // Comparing the whole text pins the order of the items, the quoting and the blank before the
    // last equals sign, not just the values.
    QCOMPARE(BuildConnectionString(dir, settings), expected);
}

void TestConnectionString::builtStringReadsBack_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<ConnectionSettings>("settings");
    const ConnectionSettings defaults = LedgerFixture::DefaultSettings();
    QTest::newRow("blanks and Chinese") << QStringLiteral("/home/用户 一/我的 账本/") << defaults;
    // Parse trims a plain value, so these settings survive only if they are written in quotes. The
    // blanks in the directory end up inside the path, since a slash and a file name follow them.
    QTest::newRow("blanks at the ends")
        << QStringLiteral("/home/u/ 账本 /")
        << ConnectionSettings{QStringLiteral(" aa "), QStringLiteral("  846203"),
                              QStringLiteral("5073482\t ")};
    // Written bare, a semicolon would end its item, and the password ";" would read back empty.
    QTest::newRow("semicolons") << QStringLiteral("/home/u/a;b/")
                                << ConnectionSettings{QStringLiteral("a;a"), QStringLiteral(";"),
                                                      QStringLiteral(";;")};
    // The password here is two quote characters: doubled and enclosed they become six, which must
    // read back as two.
    QTest::newRow("quotes") << QStringLiteral("/home/u/\"账本\"/")
                            << ConnectionSettings{QStringLiteral("\"aa"), QStringLiteral("\"\""),
                                                  QStringLiteral("\"")};
    // Only the first equals sign of an item parts key from value, so the last setting must come
    // back whole and not as a Data Source.
    QTest::newRow("equals signs") << QStringLiteral("/home/u/a=b/")
                                  << ConnectionSettings{QStringLiteral("a=a"), QStringLiteral("="),
                                                        QStringLiteral("Data Source=x")};
    // What a crafted settings file puts in a password: it must stay the password.
    QTest::newRow("a password that would add items")
        << QStringLiteral("/home/u/账本/")
        << ConnectionSettings{QStringLiteral("aa"),
                              QStringLiteral("p\";Data Source=/elsewhere/db.data;x=\""),
                              QStringLiteral("…\";Data Source=/elsewhere/db.data;x=\"")};
}

void TestConnectionString::builtStringReadsBack() {
    QFETCH(QString, dir);
    QFETCH(ConnectionSettings, settings);
    const auto items = ConnectionStringItems::Parse(BuildConnectionString(dir, settings));
    QCOMPARE(items.Value(QStringLiteral("Provider")), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    // The key is in lower case on purpose, since lookup ignores case.
    QCOMPARE(items.Value(QStringLiteral("password")), settings.Password);
    QCOMPARE(items.Value(QStringLiteral("User ID")), settings.UserID);
    // The directory is joined to the file name with no separator added, so every "dir" in the
    // table has to end in a slash.
    QCOMPARE(items.Value(QStringLiteral("Data Source")), dir + QStringLiteral("Data/db.data"));
    QCOMPARE(items.Value(QStringLiteral("Jet OLEDB:System database")),
             dir + QStringLiteral("Purso.ini"));
    // The builder writes a blank before this item's equals sign; the lookup works without it
    // because Parse trims keys.
    QCOMPARE(items.Value(QStringLiteral("Jet OLEDB:Database Password")), settings.DatabasePassword);
    QCOMPARE(items.Value(QStringLiteral("Persist Security Info")), QStringLiteral("False"));
    // "x" is the key the crafted passwords try to add. In Password, a smuggled Data Source would
    // come before the real one, and the later item wins, so the Data Source check alone could miss
    // it.
    QVERIFY(!items.Has(QStringLiteral("x")));
}

void TestConnectionString::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    // Value gives an empty string both for an absent key and for an empty item; only this column
    // tells the two apart.
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("A=1;B=2") << QStringLiteral("B") << true
                           << QStringLiteral("2");
    QTest::newRow("key any case") << QStringLiteral("User ID=aa") << QStringLiteral("user id")
                                  << true << QStringLiteral("aa");
    QTest::newRow("key trimmed") << QStringLiteral(" Data Source =x")
                                 << QStringLiteral("Data Source") << true << QStringLiteral("x");
    QTest::newRow("quoted value") << QStringLiteral("P =\"a b\"") << QStringLiteral("P") << true
                                  << QStringLiteral("a b");
    QTest::newRow("semicolon in quotes")
        << QStringLiteral("P=\"a;b\";Q=1") << QStringLiteral("P") << true << QStringLiteral("a;b");
    QTest::newRow("doubled quote")
        << QStringLiteral("P=\"a\"\"b\"") << QStringLiteral("P") << true << QStringLiteral("a\"b");
    QTest::newRow("equals in value")
        << QStringLiteral("S=/a=b/c") << QStringLiteral("S") << true << QStringLiteral("/a=b/c");
    QTest::newRow("empty value") << QStringLiteral("Password=;U=aa") << QStringLiteral("Password")
                                 << true << QString();
    QTest::newRow("absent") << QStringLiteral("A=1") << QStringLiteral("B") << false << QString();
    // Text without an equals sign is dropped without an error, unlike a malformed quoted value,
    // which throws.
    QTest::newRow("item without equals ignored")
        << QStringLiteral("junk;A=1") << QStringLiteral("junk") << false << QString();
    // Only the outer blanks go; the one between "a" and "b" stays.
    QTest::newRow("plain value trimmed")
        << QStringLiteral("P=  a b  ;Q=1") << QStringLiteral("P") << true << QStringLiteral("a b");
    QTest::newRow("blanks kept in quotes")
        << QStringLiteral("P=\"  a  \";Q=1") << QStringLiteral("P") << true
        << QStringLiteral("  a  ");
    QTest::newRow("blanks around the quotes")
        << QStringLiteral("P = \"a\" ;Q=1") << QStringLiteral("P") << true << QStringLiteral("a");
    // After "a" the two quotes stand for one literal quote, so the value is still open at the
    // first semicolon. The quote after "b" closes it, and Q starts a new item.
    QTest::newRow("item after a quoted semicolon")
        << QStringLiteral("P=\"a\"\";b\";Q=1") << QStringLiteral("Q") << true
        << QStringLiteral("1");
    QTest::newRow("doubled quote then semicolon")
        << QStringLiteral("P=\"a\"\";b\";Q=1") << QStringLiteral("P") << true
        << QStringLiteral("a\";b");
    // Of the three quotes after "x=", the first two are a literal quote and the third closes P, so
    // "/elsewhere" is part of P's value and the only Data Source is "/own".
    QTest::newRow("quoted text that looks like items")
        << QStringLiteral("P=\"x\"\";Data Source=/elsewhere;x=\"\"\";Data Source=/own")
        << QStringLiteral("Data Source") << true << QStringLiteral("/own");
    QTest::newRow("empty quoted value")
        << QStringLiteral("P=\"\";Q=1") << QStringLiteral("P") << true << QString();
    // The outer two quotes enclose and the inner two give one quote, whereas the row above, with
    // just the enclosing pair, gives an empty value.
    QTest::newRow("only a doubled quote")
        << QStringLiteral("P=\"\"\"\"") << QStringLiteral("P") << true << QStringLiteral("\"");
    // A quote opens a quoted value only at its start. Here it is an ordinary character, so the
    // semicolon after "b" still ends P.
    QTest::newRow("quote inside a plain value")
        << QStringLiteral("P=a\"b;Q=1") << QStringLiteral("Q") << true << QStringLiteral("1");
    // The keys differ only in case and so count as the same one, and the second value replaces the
    // first.
    QTest::newRow("later item wins")
        << QStringLiteral("A=1;a=2") << QStringLiteral("A") << true << QStringLiteral("2");
}

void TestConnectionString::parse() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(bool, has);
    QFETCH(QString, value);
    const auto items = ConnectionStringItems::Parse(text);
    QCOMPARE(items.Has(key), has);
    // QCOMPARE treats a null and an empty QString as equal, so the rows with QString() do not fix
    // which of them Value returns.
    QCOMPARE(items.Value(key), value);
}

// Read some other way, these would hand a password's tail to another key.
void TestConnectionString::refusesAMalformedQuotedValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // With no closing quote the value would run to the end of the text and swallow the Data Source
    // item.
    QTest::newRow("quote left open")
        << QStringLiteral("User ID=aa;Password=\"secret;Data Source=/x")
        << QStringLiteral("连接字符串中“Password”项的引号没有闭合");
    // Blanks may follow a closing quote, as a row of the parse table shows, but other text before
    // the semicolon is refused.
    QTest::newRow("text after the closing quote")
        << QStringLiteral("Password=\"secret\"tail;Data Source=/x")
        << QStringLiteral("连接字符串中“Password”项的引号后还有多余的字符");
}

void TestConnectionString::refusesAMalformedQuotedValue() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    try {
        ConnectionStringItems::Parse(text);
        // Reached only if Parse returns normally; without it a call that throws nothing would pass
        // the test.
        QFAIL("a malformed quoted value was read");
    } catch (const EDatabaseError& e) {
        // The message is compared whole, including the key it names, so rewording it means
        // changing the table too.
        QCOMPARE(e.Message(), reason);
    }
}

// Supplies main(). As the Q_OBJECT class is declared in a source file, its moc output has to be
// included here, after the class.
QTEST_MAIN(TestConnectionString)
#include "test_connection_string.moc"
