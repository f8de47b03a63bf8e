#pragma once
// A query's Jet text as SQLite runs it, with its parameter names. The program
// runs a handful of texts again and again, so each is worked out once.
#include <QString>
#include <QStringList>

struct ParsedStatement {
    QString Sqlite;             // TranslateJetSql of the text
    QStringList ParameterNames; // ParameterNames of the text
};

ParsedStatement ParseStatement(const QString& jet);
