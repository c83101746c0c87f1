#pragma once
// Small PDF files written in tests: objects numbered from 1 (object 1 is the
// catalogue) with a correct cross-reference table, and streams with their
// lengths. For the fixtures kept as files, see tests/fixtures/pdf/.

#include <QByteArray>
#include <QList>

#include <zlib.h>

namespace testsupport {

inline QByteArray pdfStream(const QByteArray& dictionaryEntries, const QByteArray& data)
{
    return "<< " + dictionaryEntries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

inline QByteArray pdfFile(const QList<QByteArray>& objects, const QByteArray& trailerEntries = {})
{
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerEntries + ">>\n";
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A one-page file whose page (object 3) has the given entries besides its
// type and parent; further objects start at number 4.
inline QByteArray pdfWithPage(const QByteArray& pageEntries, const QList<QByteArray>& moreObjects = {},
                              const QByteArray& trailerEntries = {})
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R " + pageEntries + " >>"};
    objects += moreObjects;
    return pdfFile(objects, trailerEntries);
}

inline QByteArray zlibCompressed(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

} // namespace testsupport
