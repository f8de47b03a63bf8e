#pragma once
// Translates the Jet SQL the ledger code writes into SQLite's, outside quoted
// literals only: "mid(" runs as "substr(", a "#yyyy-MM-dd#" literal as the text
// 'yyyy-MM-dd'. ":name" markers are kept; ParameterNames lists them in order.
#include <QString>
#include <QStringList>
#include <functional>

// How an engine spells what Jet writes its own way: a date literal's prefix
// before the quoted date (none for SQLite's text dates, "DATE " for a server's
// date type) and a ":name" marker (kept as it is when Marker is empty).
struct JetSpelling {
    QString DatePrefix;
    std::function<QString(const QString& name)> Marker;
};
QString TranslateJet(const QString& jet, const JetSpelling& spelling);

// SQLite's text; a trailing "for update" is dropped (SQLite locks the file).
QString TranslateJetSql(const QString& jet);
QStringList ParameterNames(const QString& jet); // each name once, first spelling kept
