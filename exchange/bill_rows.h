#pragma once
// The rows of a bill, kept compact: a fixed record a row (day, amount, line,
// and the type and category as numbers into the few texts the rows share)
// and every other text of the row one after another in a single pool of
// UTF-16 units. A 100k-row bill then takes a few bytes more than its texts,
// where a row of strings took a handle and a heap block for each of them.
// A row is made whole (a BillEntry) only when it is asked for.
#include "exchange/shared_texts.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

struct BillEntry;

// A row's texts in the pool, in this order: the remark last, so that it can
// shrink in place without moving the others.
enum class BillRowText { Key, Voucher, Counterparty, Goods, Remark };

class BillRows {
public:
    class const_iterator {
    public:
        const_iterator(const BillRows& rows, qsizetype at) : rows_(&rows), at_(at) {}
        BillEntry operator*() const;
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const BillRows* rows_;
        qsizetype at_;
    };

    void append(const BillEntry& entry);
    void reserve(qsizetype rows) { rows_.reserve(std::size_t(rows)); }
    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    BillEntry operator[](qsizetype row) const;
    BillEntry last() const;
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }
    // Puts entry in the row's place.
    void Set(qsizetype row, const BillEntry& entry);

    qsizetype Line(qsizetype row) const { return rows_[std::size_t(row)].Line; }
    QDate Day(qsizetype row) const { return QDate::fromJulianDay(rows_[std::size_t(row)].Day); }
    double Amount(qsizetype row) const { return rows_[std::size_t(row)].Amount; }
    const QString& Type(qsizetype row) const { return shared_[rows_[std::size_t(row)].Type]; }
    const QString& Category(qsizetype row) const {
        return shared_[rows_[std::size_t(row)].Category];
    }
    // The text without a copy: it reads the pool, so it holds only until the
    // rows next change.
    QString Text(qsizetype row, BillRowText text) const;
    // A remark no longer than the one it stands for (one with stray
    // control characters taken out), written in its place.
    void ShrinkRemark(qsizetype row, const QString& remark);
    // Keeps the rows whose keep is set, in their order, and gives back the
    // room of the others.
    void KeepOnly(const std::vector<bool>& keep);

private:
    static constexpr std::size_t kTexts = 5;
    struct Packed {
        double Amount;
        qint64 Line;
        qint64 Day; // the Julian day
        quint32 Begin;
        std::array<quint32, kTexts> Length;
        quint32 Type;
        quint32 Category;
    };
    Packed Pack(const BillEntry& entry);
    quint32 Offset(const Packed& row, BillRowText text) const;

    std::vector<Packed> rows_;
    std::vector<char16_t> pool_;
    SharedTexts shared_; // the types and categories
};
