/*
 * Gives desks and documents their archive round trip, their description and their lookups by
 * identifier or name, and reads a whole document out of archive bytes. Encoding and decoding are
 * tied together only by key strings, so each pair of methods must spell its keys alike. Reading
 * from bytes starts in unarchiveQuillboxFromData, which opens an unarchiver and passes it to
 * decodeQuillbox; the document's initWithCoder then pulls in its fields and nested lists through
 * the qbarchive helpers. Lookups by name first turn the name into an identifier and then share the
 * identifier search.
 */
#include "Quillbox/QBDocument.h"

#include "foundation/StringAdditions.h"

#include "platform/KeyedArchiver.h"

using platform::Value;

DL_DEFINE_CLASS(QBDesk)
DL_DEFINE_CLASS(QBDocument)

namespace {

// A null string becomes a default Value, while an empty but non-null string stays a string, so a
// description can tell unset from blank.
Value text(const QString& s) { return s.isNull() ? Value() : Value(s); }

// Keeps no list apart from an empty list: none gives a default Value, an empty vector gives an
// array Value without elements.
template <class T>
Value optionalValues(const std::optional<std::vector<std::shared_ptr<T>>>& objects)
{
    if (!objects)
        return {};
    platform::ValueArray out;
    for (const auto& o : *objects)
        out.push_back(Value(o));
    return Value(std::move(out));
}

} // namespace

// ---- desk ----------------------------------------------------------------------

QBDescription QBDesk::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    d.appendLabel(QStringLiteral("Name"), text(m_name));
    // A desk holds a plain vector, so it is wrapped in an optional to fit the helper; this copies
    // the pointers, not the canvases. The final true is passed only with the last label of a
    // description.
    d.appendLabel(QStringLiteral("Canvases"), optionalValues(std::optional<QBCanvasArray>(m_canvases)), true);
    return d;
}

void QBDesk::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    qbarchive::encodeString(coder, m_name, QStringLiteral("name"));
    qbarchive::encodeArray(coder, std::optional<QBCanvasArray>(m_canvases), QStringLiteral("canvases"));
}

void QBDesk::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = qbarchive::decodeString(coder, QStringLiteral("name"));
    // The member cannot hold none, so a list that decodes as none becomes an empty one here,
    // unlike the document's own lists.
    m_canvases = qbarchive::decodeArray<QBCanvas>(coder, QStringLiteral("canvases")).value_or(QBCanvasArray());
}

// ---- document ----------------------------------------------------------------

void QBDocument::init()
{
    // These assignments make the optionals hold empty lists. Without them the lists would stay
    // none, which is how they start in the class.
    m_desks = QBDeskArray();
    m_colors = QBItemArray();
    m_gradients = QBItemArray();
    m_shadows = QBItemArray();
    m_images = QBItemArray();
}

QBItemPtr QBDocument::itemForIdentifier(const QString& identifier) const
{
    // Iterating over addresses avoids copying the lists, and their order settles duplicates: if a
    // colour and an image share an identifier, the colour is returned.
    for (const auto* list : {&m_colors, &m_gradients, &m_shadows, &m_images}) {
        // The first dereference reaches the optional and the second, in the loop below, its
        // vector. A list that is none is skipped, so the search still reaches the later ones. The
        // items themselves must be non-null.
        if (!*list)
            continue;
        for (const QBItemPtr& item : **list)
            if (item->identifier() == identifier)
                return item;
    }
    return nullptr;
}

QBItemPtr QBDocument::itemForName(const QString& name) const
{
    // Names that convert to the same identifier find the same item.
    return itemForIdentifier(foundation::identifierString(name));
}

QBCanvasPtr QBDocument::canvasForIdentifier(const QString& identifier) const
{
    // Without desks there is nothing to search, and dereferencing an optional that is none would
    // be undefined.
    if (!m_desks)
        return nullptr;
    for (const QBDeskPtr& desk : *m_desks)
        for (const QBCanvasPtr& canvas : desk->canvases())
            if (canvas->identifier() == identifier)
                return canvas;
    return nullptr;
}

QBCanvasPtr QBDocument::canvasForName(const QString& name) const
{
    return canvasForIdentifier(foundation::identifierString(name));
}

QString QBDocument::looksmithIdentifier() const
{
    // The capital is applied last, to the first character of the finished identifier rather than
    // of the raw name.
    return foundation::stringWithCapitalizedFirstChar(foundation::identifierString(m_looksmithName));
}

QBDescription QBDocument::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    // A null UUID is shown as a default Value instead of a row of zeros; any other is written in
    // upper case without braces.
    d.appendLabel(QStringLiteral("ID"), m_uuid.isNull() ? Value() : Value(m_uuid.toString(QUuid::WithoutBraces).toUpper()));
    d.appendLabel(QStringLiteral("File"), text(m_fileName));
    d.appendLabel(QStringLiteral("Version"), Value(m_documentVersion));
    d.appendLabel(QStringLiteral("App"), text(m_appName));
    d.appendLabel(QStringLiteral("App Version"), Value(m_appVersion));
    d.appendLabel(QStringLiteral("Looksmith"), text(m_looksmithName));
    d.appendLabel(QStringLiteral("Project"), text(m_projectName));
    d.appendLabel(QStringLiteral("Author"), text(m_authorName));
    d.appendLabel(QStringLiteral("Company"), text(m_companyName));
    d.appendLabel(QStringLiteral("Desks"), optionalValues(m_desks));
    d.appendLabel(QStringLiteral("Colors"), optionalValues(m_colors));
    d.appendLabel(QStringLiteral("Gradients"), optionalValues(m_gradients));
    d.appendLabel(QStringLiteral("Shadows"), optionalValues(m_shadows));
    d.appendLabel(QStringLiteral("Images"), optionalValues(m_images), true);
    return d;
}

void QBDocument::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    using namespace qbarchive;
    // The order of these calls does not matter to the reader, since each value has its own key. A
    // key changed here but not in initWithCoder would no longer be found on reading.
    qbarchive::encodeUUID(coder, m_uuid, QStringLiteral("UUID"));
    encodeString(coder, m_fileName, QStringLiteral("fileName"));
    encodeInteger(coder, m_documentVersion, QStringLiteral("documentVersion"));
    encodeString(coder, m_appName, QStringLiteral("appName"));
    encodeInteger(coder, m_appVersion, QStringLiteral("appVersion"));
    encodeString(coder, m_looksmithName, QStringLiteral("looksmithName"));
    encodeString(coder, m_projectName, QStringLiteral("projectName"));
    encodeString(coder, m_authorName, QStringLiteral("authorName"));
    encodeString(coder, m_companyName, QStringLiteral("companyName"));
    // The lists are passed as optionals, so the helper can see the difference between none and
    // empty.
    encodeArray(coder, m_desks, QStringLiteral("desks"));
    encodeArray(coder, m_colors, QStringLiteral("colors"));
    encodeArray(coder, m_gradients, QStringLiteral("gradients"));
    encodeArray(coder, m_shadows, QStringLiteral("shadows"));
    encodeArray(coder, m_images, QStringLiteral("images"));
}

void QBDocument::initWithCoder(platform::KeyedUnarchiver& coder)
{
    using namespace qbarchive;
    m_uuid = qbarchive::decodeUUID(coder, QStringLiteral("UUID"));
    m_fileName = decodeString(coder, QStringLiteral("fileName"));
    m_documentVersion = decodeInteger(coder, QStringLiteral("documentVersion"));
    m_appName = decodeString(coder, QStringLiteral("appName"));
    m_appVersion = decodeInteger(coder, QStringLiteral("appVersion"));
    m_looksmithName = decodeString(coder, QStringLiteral("looksmithName"));
    m_projectName = decodeString(coder, QStringLiteral("projectName"));
    m_authorName = decodeString(coder, QStringLiteral("authorName"));
    m_companyName = decodeString(coder, QStringLiteral("companyName"));
    // There is no value_or fallback here, so a list missing from the archive replaces the empty
    // one from init with none.
    m_desks = decodeArray<QBDesk>(coder, QStringLiteral("desks"));
    m_colors = decodeArray<QBItem>(coder, QStringLiteral("colors"));
    m_gradients = decodeArray<QBItem>(coder, QStringLiteral("gradients"));
    m_shadows = decodeArray<QBItem>(coder, QStringLiteral("shadows"));
    m_images = decodeArray<QBItem>(coder, QStringLiteral("images"));
}

QBDocumentPtr decodeQuillbox(platform::KeyedUnarchiver& coder)
{
    // Testing for the key first makes an archive without a document a plain null result, before
    // any decoding is tried.
    if (!coder.containsValueForKey(QStringLiteral("quillbox")))
        return nullptr;
    auto document = qbarchive::decodeValue(coder, QStringLiteral("quillbox")).objectAs<QBDocument>();
    // The error state is read after decoding, so a failure recorded while reading nested objects
    // discards the whole document instead of returning a partly filled one.
    return coder.hasError() ? nullptr : document;
}

QBDocumentPtr unarchiveQuillboxFromData(const QByteArray& data)
{
    platform::KeyedUnarchiver coder(data);
    if (coder.hasError())
        return nullptr;
    QBDocumentPtr document = decodeQuillbox(coder);
    // This must follow the last read from the unarchiver. The document is held by its own shared
    // pointer and outlives the local coder.
    coder.finishDecoding();
    return document;
}
