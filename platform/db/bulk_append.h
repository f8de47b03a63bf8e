#pragma once
// Many rows appended to one table inside the caller's transaction, without a
// statement per row on the wire: one COPY stream on the shared ledger server,
// one compiled insert run again for each row on SQLite. For copying a whole
// ledger; the ledger's everyday statements go through TADOQuery.
#include "platform/db/ado.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>

class TBulkAppend {
public:
    // Columns in the order each row gives its values.
    TBulkAppend(TADOConnection& connection, const QString& table, const QStringList& columns);
    ~TBulkAppend();
    TBulkAppend(const TBulkAppend&) = delete;
    TBulkAppend& operator=(const TBulkAppend&) = delete;

    // The row's next value: text as UTF-8, a number, or none.
    void AddText(std::string_view utf8);
    void AddNumber(double value);
    void AddNull();
    // Ends the row; every column must have had its value.
    void EndRow();
    // Sends what is left and tells the first failure (EDuplicateKey for a
    // repeated unique key); a failure ends the caller's transaction's work.
    // Without Finish, nothing sent is kept on the server.
    void Finish();

    class Sink; // the engine's half

private:
    std::unique_ptr<Sink> sink_;
};
