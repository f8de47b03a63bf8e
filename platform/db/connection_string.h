#pragma once
// Connection strings by the usual rules: key=value items joined by ";", keys
// trimmed and matched without regard to case, a plain value trimmed. A value in
// double quotes is taken as it stands between them, a doubled '"' standing for
// one: only so can a value hold ";", '"' or blanks at its ends, and whatever a
// quoted value holds, it never adds an item.
#include <QString>
#include <QStringList>
#include <vector>

class ConnectionStringItems {
public:
    // A quoted value left open, or followed by more than blanks before the
    // next ";", throws EDatabaseError naming the key (never the value).
    static ConnectionStringItems Parse(const QString& text);
    // The value of the key, or an empty text when the key is absent.
    QString Value(const QString& key) const;
    bool Has(const QString& key) const;
    // The keys in the order of their items, each as often as it appears.
    QStringList Keys() const;

private:
    std::vector<std::pair<QString, QString>> items_;
};

// The value as it goes after "key=": as it is when it reads back the same
// plain, else in double quotes with every '"' doubled.
QString ConnectionStringValue(const QString& value);
// The text between the double quotes of a value that is always quoted: the
// value with every '"' doubled.
QString ConnectionStringQuotedText(const QString& value);
