#pragma once
// Translates the Jet SQL the ledger code writes into an engine's, outside
// quoted literals only, as the engine's dialect object (sql_dialect.h) spells
// it: "mid(", a "#yyyy-MM-dd#" literal, each ":name" marker and a trailing
// "for update". ParameterNames lists the markers' names in order.
#include "platform/db/sql_dialect.h"

#include <QString>
#include <QStringList>

QString TranslateJet(const QString& jet, const SqlDialect& dialect);

// SQLite's text: a trailing "for update" goes (SQLite locks the file).
QString TranslateJetSql(const QString& jet);
QStringList ParameterNames(const QString& jet); // each name once, first spelling kept
