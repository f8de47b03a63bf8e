#pragma once
// The keys of a selection's entries, in its order, held compactly: a ledger
// file's rowids (its voucher numbers may repeat in files of old), or the
// server's voucher numbers (unique there), each "SR"/"ZC" and nine digits
// packed into one integer.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class TADOQuery;
class TField;

namespace purso {

class EntryKeys {
public:
    enum class Kind { RowId, VoucherNumber };
    explicit EntryKeys(Kind kind) : kind_(kind) {}

    void Append(const TField& key);
    int Count() const { return int(keys_.size()); }
    // The key at index as the key column reads as text.
    QString Text(int index) const;
    // Binds the key at index to the parameter name of query.
    void Bind(TADOQuery& query, const QString& name, int index) const;
    // The first index of the entry of that voucher number, or -1; query is
    // free for looking up the number's rowids.
    int IndexOf(TADOQuery& query, const QString& dh) const;

private:
    qint64 Packed(const QString& dh) const;
    QString Unpacked(qint64 key) const;

    Kind kind_;
    std::vector<qint64> keys_;
    QStringList odd_; // voucher numbers of another form, by index
};

} // namespace purso
