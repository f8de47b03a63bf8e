#pragma once
// Connection strings: key=value items joined by ";", keys trimmed and matched
// without regard to case, values optionally in double quotes.
#include <QString>
#include <vector>

class ConnectionStringItems {
public:
    static ConnectionStringItems Parse(const QString& text);
    // The value of the key, or an empty text when the key is absent.
    QString Value(const QString& key) const;
    bool Has(const QString& key) const;

private:
    std::vector<std::pair<QString, QString>> items_;
};
