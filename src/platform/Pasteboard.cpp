/*
 * Keeps typed entries in memory and, for the shared general instance alone, mirrors them to the
 * system clipboard. Writes go through entry(), which keeps the type order and the map in step,
 * then touch(), which raises the count and pushes everything held. Reads that return types or
 * contents pull first, so foreign clipboard data replaces the entries before the answer is given.
 * m_ownClipboardData remembers which clipboard object the entries already reflect, which stops a
 * push from being read back as a foreign change.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace platform {

namespace {

struct StandardType {
    const QString& type;
    const char* mime;
};

const StandardType* standardTypes(int* count)
{
    static const StandardType table[] = {
        {PasteboardType::string, "text/plain"},
        {PasteboardType::color, "application/x-color"},
        {PasteboardType::fileURL, "text/uri-list"},
        {PasteboardType::png, "image/png"},
        {PasteboardType::tiff, "image/tiff"},
    };
    *count = int(std::size(table));
    return table;
}

const QString privatePrefix = QStringLiteral("application/x-drawlume-");

} // namespace

// Standard types win; any other name is reduced to a slug. "My Type (2)" becomes "my-type-2": the
// space and bracket together give one "-", and the "-" left by the closing bracket is chopped.
// Accented letters count as separators too, and a name without a usable character ends as
// "unnamed".
QString mimeTypeForPasteboardType(const QString& type)
{
    int count = 0;
    const StandardType* table = standardTypes(&count);
    for (int i = 0; i < count; ++i) {
        if (table[i].type == type)
            return QString::fromLatin1(table[i].mime);
    }
    // Lower-case letters and digits; every run of anything else one "-".
    QString slug;
    for (const QChar c : type.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(u'-'))
            slug += u'-';
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    if (slug.isEmpty())
        slug = QStringLiteral("unnamed");
    return privatePrefix + slug;
}

QString pasteboardTypeForMimeType(const QString& mimeType, const QStringList& knownTypes)
{
    int count = 0;
    const StandardType* table = standardTypes(&count);
    for (int i = 0; i < count; ++i) {
        if (mimeType == QLatin1String(table[i].mime))
            return table[i].type;
    }
    if (mimeType == QLatin1String("text/plain;charset=utf-8"))
        return PasteboardType::string;
    // The slug cannot be reversed, so each known name is converted forward and compared; the first
    // match wins.
    for (const QString& known : knownTypes) {
        if (mimeTypeForPasteboardType(known) == mimeType)
            return known;
    }
    return mimeType.startsWith(privatePrefix) ? mimeType : QString();
}

// MARK: Pasteboard

Pasteboard& Pasteboard::general()
{
    // Allocated once and never deleted, so the returned reference stays valid until the process
    // ends.
    static Pasteboard* board = [] {
        auto* b = new Pasteboard(QStringLiteral("general"));
        b->m_isGeneral = true;
        return b;
    }();
    return *board;
}

void Pasteboard::touch()
{
    ++m_changeCount;
    if (m_isGeneral)
        pushToClipboard();
}

// Every type enters here, so m_order lists it once and has a matching map entry, which the at() in
// toMimeData relies on.
Pasteboard::Entry& Pasteboard::entry(const QString& type)
{
    if (!m_entries.count(type))
        m_order.append(type);
    return m_entries[type];
}

void Pasteboard::clearContents()
{
    m_order.clear();
    m_entries.clear();
    touch();
}

void Pasteboard::declareTypes(const QStringList& types)
{
    m_order.clear();
    m_entries.clear();
    // For the general pasteboard this already pushes a container without data. The clipboard then
    // holds our own object, so a later read does not pull and wipe the declared types.
    addTypes(types);
}

void Pasteboard::addTypes(const QStringList& types)
{
    for (const QString& type : types)
        entry(type);
    touch();
}

QStringList Pasteboard::types() const
{
    pullFromClipboard();
    return m_order;
}

bool Pasteboard::hasType(const QString& type) const
{
    pullFromClipboard();
    return m_entries.count(type) != 0;
}

QString Pasteboard::availableTypeFromArray(const QStringList& types) const
{
    // The caller's order decides the preference, not the order on the pasteboard.
    for (const QString& type : types) {
        if (hasType(type))
            return type;
    }
    return QString();
}

// Adds to the entries already held without pulling first, so a fresh copy starts with
// clearContents or declareTypes. A value stored under the same type stays beside the bytes.
bool Pasteboard::setData(const QByteArray& data, const QString& type)
{
    Entry& e = entry(type);
    e.data = data;
    e.hasData = true;
    touch();
    return true;
}

bool Pasteboard::setString(const QString& string, const QString& type)
{
    return setData(string.toUtf8(), type);
}

bool Pasteboard::setPropertyList(const Value& value, const QString& type)
{
    entry(type).value = value;
    touch();
    return true;
}

QByteArray Pasteboard::dataForType(const QString& type) const
{
    pullFromClipboard();
    const auto it = m_entries.find(type);
    return it == m_entries.end() ? QByteArray() : it->second.data;
}

QString Pasteboard::stringForType(const QString& type) const
{
    pullFromClipboard();
    const auto it = m_entries.find(type);
    if (it == m_entries.end() || !it->second.hasData)
        return QString();
    return QString::fromUtf8(it->second.data);
}

Value Pasteboard::propertyListForType(const QString& type) const
{
    pullFromClipboard();
    const auto it = m_entries.find(type);
    return it == m_entries.end() ? Value() : it->second.value;
}

QStringList Pasteboard::filePaths() const
{
    QStringList paths;
    for (const QString& line : stringForType(PasteboardType::fileURL).split(u'\n', Qt::SkipEmptyParts)) {
        // Trimming removes the "\r" of lists with CRLF line ends. Lines that are not local file
        // URLs, such as web addresses, are skipped.
        const QUrl url(line.trimmed());
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void Pasteboard::setFilePaths(const QStringList& paths)
{
    QStringList lines;
    for (const QString& path : paths)
        lines.append(QUrl::fromLocalFile(path).toString());
    setString(lines.join(u'\n') + u'\n', PasteboardType::fileURL);
}

// The caller owns the result. Types that were only declared, or hold just a value, are left out.
QMimeData* Pasteboard::toMimeData() const
{
    auto* mime = new QMimeData();
    for (const QString& type : m_order) {
        const Entry& e = m_entries.at(type);
        if (e.hasData)
            mime->setData(mimeTypeForPasteboardType(type), e.data);
    }
    return mime;
}

void Pasteboard::readMimeData(const QMimeData& mime, const QStringList& knownTypes)
{
    m_order.clear();
    m_entries.clear();
    for (const QString& format : mime.formats()) {
        const QString type = pasteboardTypeForMimeType(format, knownTypes);
        // Several MIME types can map to one type, as both plain text spellings do; the first in
        // the format list is kept.
        if (type.isEmpty() || m_entries.count(type))
            continue;
        Entry& e = entry(type);
        e.data = mime.data(format);
        e.hasData = true;
    }
    // Counts directly instead of calling touch(), which would push the data just read back to the
    // clipboard.
    ++m_changeCount;
}

void Pasteboard::pullFromClipboard() const
{
    if (!m_isGeneral || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QMimeData* current = QGuiApplication::clipboard()->mimeData();
    if (!current || current == m_ownClipboardData)
        return;
    // Another program (or Qt itself) replaced the clipboard: take its data.
    auto* self = const_cast<Pasteboard*>(this);
    // No known types are passed, so private types arrive under their MIME names.
    self->readMimeData(*current);
    m_ownClipboardData = current;
}

void Pasteboard::pushToClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QMimeData* mime = toMimeData();
    // Recorded before the clipboard takes ownership, so a change handler running inside
    // setMimeData sees our own data. Otherwise its read would reload the entries and lose the
    // in-process values.
    m_ownClipboardData = mime;
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace platform
