#include "exchange/xlsx_reader.h"

#include "common/core/errors.h"
#include "exchange/zip_archive.h"

#include <QXmlStreamReader>

namespace {

[[noreturn]] void Fail(const QString& reason) {
    throw EConvertError(QStringLiteral("工作簿无法读取：%1").arg(reason));
}

QByteArray ReadPart(const ZipArchive& zip, const QString& name) {
    try {
        return zip.Read(name);
    } catch (const EConvertError& error) {
        Fail(error.Message());
    }
}

void CheckXml(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError()) Fail(QStringLiteral("“%1”：%2").arg(part, xml.errorString()));
}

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

WorkbookParts FindParts(const ZipArchive& zip) {
    QString firstSheetId;
    QXmlStreamReader workbook(ReadPart(zip, QStringLiteral("xl/workbook.xml")));
    while (firstSheetId.isEmpty() && NextStart(workbook))
        if (workbook.name() == u"sheet")
            for (const QXmlStreamAttribute& a : workbook.attributes())
                if (a.name() == u"id") firstSheetId = a.value().toString();
    CheckXml(workbook, QStringLiteral("xl/workbook.xml"));
    if (firstSheetId.isEmpty()) Fail(QStringLiteral("工作簿没有工作表"));

    WorkbookParts parts;
    QXmlStreamReader rels(ReadPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (NextStart(rels)) {
        if (rels.name() != u"Relationship") continue;
        const QXmlStreamAttributes a = rels.attributes();
        const QString target = PartName(a.value(QLatin1String("Target")).toString());
        if (a.value(QLatin1String("Id")) == firstSheetId) parts.FirstSheet = target;
        if (a.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
            parts.SharedStrings = target;
    }
    CheckXml(rels, QStringLiteral("xl/_rels/workbook.xml.rels"));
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

QStringList ReadSharedStrings(const ZipArchive& zip, const QString& part) {
    QStringList strings;
    if (part.isEmpty()) return strings;
    QXmlStreamReader xml(ReadPart(zip, part));
    while (NextStart(xml))
        if (xml.name() == u"si") strings.append(StringItemText(xml));
    CheckXml(xml, part);
    return strings;
}

// "BC12" -> 54 (0-based column of the cell reference's letters).
int ColumnOf(QStringView reference) {
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z') break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

class SheetReader {
public:
    SheetReader(const QByteArray& xml, const QStringList& shared) : xml_(xml), shared_(shared) {}

    SheetRows Rows(const QString& part) {
        SheetRows rows;
        while (NextStart(xml_))
            if (xml_.name() == u"row") rows.append(ReadRow(rows.size()));
        CheckXml(xml_, part);
        return rows;
    }

private:
    SheetRow ReadRow(qsizetype index) {
        SheetRow row;
        const QStringView number = xml_.attributes().value(QLatin1String("r"));
        row.Line = number.isEmpty() ? index + 1 : number.toLongLong();
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"c") {
                xml_.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml_.attributes();
            const qsizetype column = a.hasAttribute(QLatin1String("r"))
                                         ? ColumnOf(a.value(QLatin1String("r")))
                                         : row.Cells.size();
            const QString type = a.value(QLatin1String("t")).toString();
            const QString value = CellValue(type);
            if (column < 0) continue;
            while (row.Cells.size() <= column)
                row.Cells.append(QString());
            row.Cells[column] = value;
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
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= shared_.size())
            Fail(QStringLiteral("共享字符串编号“%1”不存在").arg(value));
        return shared_[index];
    }

    QXmlStreamReader xml_;
    const QStringList& shared_;
};

} // namespace

SheetRows ReadXlsxFirstSheet(const QByteArray& bytes) {
    const ZipArchive zip(bytes);
    const WorkbookParts parts = FindParts(zip);
    const QStringList shared = ReadSharedStrings(zip, parts.SharedStrings);
    return SheetReader(ReadPart(zip, parts.FirstSheet), shared).Rows(parts.FirstSheet);
}
