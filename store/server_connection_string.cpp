/*
 * Translates between connection settings and the two texts that describe a server: the provider's
 * connection string, which is written, and a PostgreSQL conninfo, which is read. Both functions
 * walk a table pairing an item's name with its settings field, so a new setting needs a row in
 * each table.
 */
#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "platform/db/pg_ledger.h"
#include "store/connection_settings.h"

QString ServerConnectionString(const ConnectionSettings& settings) {
    const std::pair<const char*, const QString*> items[] = {
        {"Host", &settings.Host},
        {"Port", &settings.Port},
        {"Database", &settings.Database},
        {"User ID", &settings.User},
        {"Password", &settings.Password},
        {"Service", &settings.Service},
        {"SslMode", &settings.SslMode},
        {"SslRootCert", &settings.SslRootCert},
        {"Connect Timeout", &settings.ConnectTimeout}};
    QString text = QStringLiteral("Provider=") + ServerProviderName();
    // An unset item is left out altogether: with an empty Port the text has no ";Port=" part.
    for (const auto& [key, value] : items)
        if (!value->isEmpty())
            text += u';' + QString::fromLatin1(key) + u'=' + ConnectionStringValue(*value);
    // The ledger's own password is written even when empty, between quotes, and is separate from
    // the server login's Password above.
    return text + QStringLiteral(";Jet OLEDB:Database Password =\"%1\"")
                      .arg(ConnectionStringQuotedText(settings.DatabasePassword));
}

ConnectionSettings ServerSettingsFromConninfo(const QString& conninfo) {
    const std::pair<const char*, QString ConnectionSettings::*> fields[] = {
        {"Host", &ConnectionSettings::Host},
        {"Port", &ConnectionSettings::Port},
        {"Database", &ConnectionSettings::Database},
        {"User ID", &ConnectionSettings::User},
        {"Password", &ConnectionSettings::Password},
        {"Service", &ConnectionSettings::Service},
        {"SslMode", &ConnectionSettings::SslMode},
        {"SslRootCert", &ConnectionSettings::SslRootCert},
        {"Connect Timeout", &ConnectionSettings::ConnectTimeout}};
    ConnectionSettings settings;
    settings.Engine = QStringLiteral("postgresql");
    // Names are matched exactly, including case. A key without a row in the table is dropped, and
    // of a repeated key the last value stays. DatabasePassword has no row, so the caller must fill
    // it in.
    for (const auto& [key, value] : ParsePgConninfo(conninfo))
        for (const auto& [name, field] : fields)
            if (key == QLatin1StringView(name)) settings.*field = value;
    return settings;
}
