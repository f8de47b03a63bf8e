#include "exchange/xlsx_reader.h"

#include "common/core/errors.h"
#include "exchange/zip_archive.h"

#include <QXmlStreamReader>
#include <memory>

namespace {

// The shared strings a workbook may bring: far more than a statement of a
// million rows holds, far less than would crowd out the rows themselves.
constexpr qsizetype kLargestSharedText = 64LL * 1024 * 1024; // UTF-16 units
constexpr qsizetype kMostSharedStrings = 16LL * 1024 * 1024;

[[noreturn]] void Fail(const QString& reason) {
    throw EConvertError(QStringLiteral("工作簿无法读取：%1").arg(reason));
}

// A part as a stream of XML; the part's own failure (damage, a bound) is
// told before what the parser makes of the stream it cut short.
class PartReader {
public:
    PartReader(ZipArchive& zip, const QString& part) : part_(part), device_(Open(zip, part)) {
        xml.setDevice(device_.get());
    }
    void Check() const {
        if (const QString failure = ZipArchive::Failure(*device_); !failure.isEmpty())
            Fail(failure);
        if (xml.hasError()) Fail(QStringLiteral("“%1”：%2").arg(part_, xml.errorString()));
    }
    const QString& Part() const { return part_; }

    QXmlStreamReader xml;

private:
    static std::unique_ptr<QIODevice> Open(ZipArchive& zip, const QString& part) {
        try {
            return zip.Open(part);
        } catch (const EConvertError& error) {
            Fail(error.Message());
        }
    }
    QString part_;
    std::unique_ptr<QIODevice> device_;
};

// The next start element anywhere below; false at the document's end.
// (readNextStartElement stays within one element and fails past the root.)
bool NextStart(QXmlStreamReader& xml) {
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) return true;
    return false;
}

// A relationship target is relative to xl/ unless it starts with "/".
QString PartName(const QString& target) {
    return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
}

struct WorkbookParts {
    QString FirstSheet;
    QString SharedStrings;
};

WorkbookParts FindParts(ZipArchive& zip) {
    QString firstSheetId;
    PartReader workbook(zip, QStringLiteral("xl/workbook.xml"));
    while (firstSheetId.isEmpty() && NextStart(workbook.xml))
        if (workbook.xml.name() == u"sheet")
            for (const QXmlStreamAttribute& a : workbook.xml.attributes())
                if (a.name() == u"id") firstSheetId = a.value().toString();
    workbook.Check();
    if (firstSheetId.isEmpty()) Fail(QStringLiteral("工作簿没有工作表"));

    WorkbookParts parts;
    PartReader rels(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    while (NextStart(rels.xml)) {
        if (rels.xml.name() != u"Relationship") continue;
        const QXmlStreamAttributes a = rels.xml.attributes();
        const QString target = PartName(a.value(QLatin1String("Target")).toString());
        if (a.value(QLatin1String("Id")) == firstSheetId) parts.FirstSheet = target;
        if (a.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
            parts.SharedStrings = target;
    }
    rels.Check();
    if (parts.FirstSheet.isEmpty()) Fail(QStringLiteral("找不到第一个工作表"));
    return parts;
}

// The text of an <si> or <is> element: its <t> runs joined (rich text
// splits one string into several runs); phonetic runs are left out.
QString StringItemText(QXmlStreamReader& xml) {
    QString text;
    const QString end = xml.name().toString();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == end) break;
        if (xml.isStartElement() && xml.name() == u"rPh")
            xml.skipCurrentElement();
        else if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
    }
    return text;
}

// The workbook's shared strings in one block of text, each string its end
// in it: a QString apiece would cost several times the text.
class SharedStrings {
public:
    void Read(ZipArchive& zip, const QString& part) {
        if (part.isEmpty()) return;
        PartReader reader(zip, part);
        while (NextStart(reader.xml))
            if (reader.xml.name() == u"si") Append(StringItemText(reader.xml));
        reader.Check();
    }
    qsizetype Size() const { return ends_.size(); }
    QString At(qsizetype index) const {
        const qsizetype start = index == 0 ? 0 : qsizetype(ends_[index - 1]);
        return text_.mid(start, qsizetype(ends_[index]) - start);
    }

private:
    void Append(const QString& text) {
        if (text_.size() + text.size() > kLargestSharedText || ends_.size() >= kMostSharedStrings)
            Fail(QStringLiteral("共享字符串过多，不像是账单"));
        // Grown by a quarter at a time: doubling would leave up to half of
        // the largest table's block unused.
        if (text_.capacity() < text_.size() + text.size())
            text_.reserve(text_.size() + std::max(text_.size() / 4, text.size() + 4096));
        text_ += text;
        ends_.append(quint32(text_.size()));
    }
    QString text_;
    QList<quint32> ends_; // the text is at most kLargestSharedText long
};

[[noreturn]] void OutOfSheet(QStringView reference) {
    Fail(QStringLiteral("单元格“%1”超出工作表的范围（最大为 XFD1048576）").arg(reference));
}

// "BC12" -> 54 (0-based column of the cell reference's letters); -1 when it
// has none. A reference past column XFD or row 1048576 is refused.
qsizetype ColumnOf(QStringView reference) {
    qsizetype column = 0;
    qsizetype letters = 0;
    for (; letters < reference.size(); ++letters) {
        const QChar c = reference[letters];
        if (c < u'A' || c > u'Z') break;
        if (letters == 3) OutOfSheet(reference);
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    if (column > kSheetColumns) OutOfSheet(reference);
    bool ok = false;
    const qint64 row = reference.mid(letters).toLongLong(&ok);
    if (ok && row > kSheetRows) OutOfSheet(reference);
    return column - 1;
}

class SheetReader {
public:
    SheetReader(ZipArchive& zip, const QString& part, const SharedStrings& shared)
        : reader_(zip, part), xml_(reader_.xml), shared_(shared) {}

    void Rows(const SheetRowSink& sink) {
        qsizetype count = 0;
        while (NextStart(xml_))
            if (xml_.name() == u"row" && !sink(ReadRow(count++))) return;
        reader_.Check();
    }

private:
    SheetRow ReadRow(qsizetype index) {
        SheetRow row;
        const QStringView number = xml_.attributes().value(QLatin1String("r"));
        row.Line = number.isEmpty() ? index + 1 : number.toLongLong();
        if (row.Line > kSheetRows || index >= kSheetRows)
            Fail(QStringLiteral("工作表超过 %1 行").arg(kSheetRows));
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"c") {
                xml_.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml_.attributes();
            const qsizetype column = a.hasAttribute(QLatin1String("r"))
                                         ? ColumnOf(a.value(QLatin1String("r")))
                                         : (row.Cells.isEmpty() ? 0 : row.Cells.last().Column + 1);
            if (column >= kSheetColumns)
                Fail(QStringLiteral("第 %1 行的单元格超过 %2 列").arg(row.Line).arg(kSheetColumns));
            const QString type = a.value(QLatin1String("t")).toString();
            QString value = CellValue(type);
            if (column >= 0) row.Set(column, std::move(value));
        }
        return row;
    }

    QString CellValue(const QString& type) {
        QString value;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"is")
                value = StringItemText(xml_);
            else if (xml_.name() == u"v")
                value = xml_.readElementText();
            else
                xml_.skipCurrentElement();
        }
        if (type != u"s") return value;
        bool ok = false;
        const qsizetype index = value.toLongLong(&ok);
        if (!ok || index < 0 || index >= shared_.Size())
            Fail(QStringLiteral("共享字符串编号“%1”不存在").arg(value));
        return shared_.At(index);
    }

    PartReader reader_;
    QXmlStreamReader& xml_;
    const SharedStrings& shared_;
};

} // namespace

void ReadXlsxFirstSheet(const QByteArray& bytes, const SheetRowSink& sink) {
    ZipArchive zip(bytes);
    const WorkbookParts parts = FindParts(zip);
    SharedStrings shared;
    shared.Read(zip, parts.SharedStrings);
    SheetReader(zip, parts.FirstSheet, shared).Rows(sink);
}
