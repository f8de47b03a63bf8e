#pragma once
// Texts that many rows share (a bill's types and categories, the items and
// rules of a plan), each kept once and named by its number.
#include <QHash>
#include <QString>
#include <QStringList>

class SharedTexts {
public:
    // The text's number, given it the first time.
    quint32 Index(const QString& text) {
        const auto found = indexOf_.constFind(text);
        if (found != indexOf_.cend()) return *found;
        const auto index = quint32(texts_.size());
        texts_.append(text);
        indexOf_.insert(text, index);
        return index;
    }
    const QString& operator[](quint32 index) const { return texts_[qsizetype(index)]; }

private:
    QStringList texts_;
    QHash<QString, quint32> indexOf_;
};
