#pragma once
// The server settings' names as the connection string has them, beside the
// names libpq gives them, in the settings' order: the session connects by
// them, and a libpq connection string is read back into settings by them.
namespace purso {

struct PgKey {
    const char* Item;
    const char* Libpq;
};
inline constexpr PgKey kPgKeys[] = {{"Host", "host"},
                                    {"Port", "port"},
                                    {"Database", "dbname"},
                                    {"User ID", "user"},
                                    {"Password", "password"},
                                    {"Service", "service"},
                                    {"SslMode", "sslmode"},
                                    {"SslRootCert", "sslrootcert"},
                                    {"Connect Timeout", "connect_timeout"}};

} // namespace purso
