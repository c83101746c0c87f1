#pragma once
// Pasteboards: named sets of typed data that copy and paste and drag and drop
// carry. A type is a name; the private types of the application are free
// text ("Norvane Drawlume 3 Pasteboard Type") and travel through Qt as MIME
// types "application/x-drawlume-…" (mimeTypeForPasteboardType). A few
// standard types map to the MIME types other programs read.
//
// Data is kept as bytes per type; values that only make sense inside the
// process (a colour, an array of identifiers) go in as a Value beside them
// and are copied with the pasteboard but not exported as MIME data.
//
// The general pasteboard follows the system clipboard when a GUI
// application object exists: writing replaces the clipboard's contents,
// reading picks up what another program put there.
//
// Main thread only.

#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QMimeData;

namespace platform {

namespace PasteboardType {
// Plain text (UTF-8 on the wire).
inline const QString string = QStringLiteral("string");
// A colour (an in-process value; bytes written under it go out as Qt's colour MIME type).
inline const QString color = QStringLiteral("color");
// Local file URLs, one per line.
inline const QString fileURL = QStringLiteral("file URL");
inline const QString png = QStringLiteral("png");
inline const QString tiff = QStringLiteral("tiff");
} // namespace PasteboardType

// The MIME type that carries a pasteboard type through Qt: the standard
// types their usual MIME types, every other type "application/x-drawlume-"
// and the name in lower case with runs of other characters made one "-".
QString mimeTypeForPasteboardType(const QString& type);
// The pasteboard type of a MIME type, or an empty string when it carries
// none (a private MIME type maps back only through `knownTypes`, because the
// lower-casing loses the original spelling).
QString pasteboardTypeForMimeType(const QString& mimeType, const QStringList& knownTypes = {});

class Pasteboard {
public:
    // A private pasteboard, not connected to the clipboard.
    Pasteboard() = default;
    explicit Pasteboard(const QString& name) : m_name(name) {}
    Pasteboard(const Pasteboard&) = default;
    Pasteboard& operator=(const Pasteboard&) = default;

    // The pasteboard of copy and paste (follows the clipboard, see above).
    static Pasteboard& general();

    const QString& name() const { return m_name; }

    // Empties the pasteboard; every change raises the change count.
    void clearContents();
    // Platform style: clears and declares the types about to be written.
    void declareTypes(const QStringList& types);
    void addTypes(const QStringList& types);
    // Types in the order they were declared or written.
    QStringList types() const;
    bool hasType(const QString& type) const;
    // The first of `types` that the pasteboard offers, or an empty string.
    QString availableTypeFromArray(const QStringList& types) const;

    // Writing adds the type when it was not declared. Returns true.
    bool setData(const QByteArray& data, const QString& type);
    bool setString(const QString& string, const QString& type = PasteboardType::string);
    // An in-process value (colour, array, dictionary...).
    bool setPropertyList(const Value& value, const QString& type);

    // Null/empty when the type is absent.
    QByteArray dataForType(const QString& type) const;
    QString stringForType(const QString& type = PasteboardType::string) const;
    Value propertyListForType(const QString& type) const;

    // File paths of the file-URL type.
    QStringList filePaths() const;
    void setFilePaths(const QStringList& paths);

    int changeCount() const { return m_changeCount; }

    // Conversion to and from Qt's MIME containers. In-process values are not
    // exported.
    QMimeData* toMimeData() const;
    // `knownTypes` names the private types whose MIME spelling should map
    // back to the original name; other private MIME types are kept under
    // their MIME name.
    void readMimeData(const QMimeData& mime, const QStringList& knownTypes = {});

private:
    struct Entry {
        QByteArray data;
        Value value;
        bool hasData = false;
    };
    void touch();
    Entry& entry(const QString& type);
    // General pasteboard: picks up clipboard changes made by others; pushes ours.
    void pullFromClipboard() const;
    void pushToClipboard();

    QString m_name;
    QStringList m_order;
    std::map<QString, Entry> m_entries;
    int m_changeCount = 0;
    bool m_isGeneral = false;
    mutable const QMimeData* m_ownClipboardData = nullptr;
};

} // namespace platform
