#pragma once
// Translates the Jet SQL the ledger code writes into SQLite's, outside quoted
// literals only: "mid(" runs as "substr(", a "#yyyy-MM-dd#" literal as the text
// 'yyyy-MM-dd'. ":name" markers are kept; ParameterNames lists them in order.
#include <QString>
#include <QStringList>

QString TranslateJetSql(const QString& jet);
QStringList ParameterNames(const QString& jet); // each name once, first spelling kept
