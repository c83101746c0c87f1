/*
 * Converts trees to property-list values and back, renders those values as XML or JSON text, and
 * writes debugging output into the Desktop folder. Both text forms start from DGTree::serialized,
 * so they share its "#type" entries and its "#null" and "#meta::" strings. DGTree::plistTo hands
 * DGWriteDesktopFile a producer, which runs only after the folder, name and target have passed
 * their checks, so a refused name costs no serialisation. The chosen Desktop folder is shared by
 * the whole process and guarded by a mutex.
 */
#include "rulegraft/core/DGSerialization.h"

#include "rulegraft/core/DGContainers.h"

#include "platform/NumberFormat.h"
#include "platform/PropertyListXML.h"
#include "platform/StackSpace.h"
#include "platform/Value.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <cmath>
#include <mutex>

namespace {

// One key for both directions: dgSerialize writes it and dgDeserialize looks it up and skips it,
// so the two cannot drift apart.
const QString& dgTypeEntry()
{
    static const QString key = QStringLiteral("#type");
    return key;
}

// Leaves are answered straight from the switch; sequences and nodes recurse, one C++ frame per
// level. A null Value means "nothing to write", and the caller one level up leaves that entry out.
platform::Value dgSerialize(const DGTree* tree)
{
    using platform::Value;
    switch (tree->kind()) {
    case DGTreeClass::Kind::Null:
        return Value(QStringLiteral("#null"));
    case DGTreeClass::Kind::Number:
        return Value(tree->real());
    case DGTreeClass::Kind::Boolean:
        return Value(tree->boolean());
    case DGTreeClass::Kind::String:
        return Value(tree->asString()->text());
    case DGTreeClass::Kind::Data:
        return Value(tree->asData()->bytes());
    case DGTreeClass::Kind::Meta: {
        const DGTreeClass* represented = tree->asMeta()->representedClass();
        return Value(QStringLiteral("#meta::") + (represented ? represented->name() : QStringLiteral("(null)")));
    }
    default:
        break;
    }
    // Only containers get here, so a leaf is still written when the stack is nearly used up. The
    // cut costs just this subtree: the containers above it are completed without it.
    if (!platform::stackHasRoom()) {
        DGLogAssertionFailure(u"DGTree::serialized", QStringLiteral("The tree is too deep to serialise; cut off here."));
        return Value();
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        platform::ValueArray array;
        array.reserve(static_cast<const DGSequence*>(tree)->count());
        for (const DGTree* element : *static_cast<const DGSequence*>(tree)) {
            Value value = dgSerialize(element);
            // A dropped element leaves no gap, so later ones move up: if the second of three
            // elements is cut off, the array holds the first and third at indexes 0 and 1.
            if (!value.isNull())
                array.push_back(std::move(value));
        }
        return Value(std::move(array));
    }
    // Null for a tree that is neither a leaf handled above, a sequence nor a node; such a tree has
    // no serialised form.
    const DGNode* node = tree->asNode();
    if (!node)
        return Value();
    platform::ValueDictionary dictionary;
    // One more than the children, for the "#type" entry.
    dictionary.reserve(qsizetype(node->count()) + 1);
    // Written before the children so that it comes first. A node without a type gets an empty
    // string, so the entry is there for untyped nodes too.
    dictionary.append(dgTypeEntry(), Value(node->type().isNull() ? QStringLiteral("") : node->type()));
    for (const DGNode::Pair& pair : *node) {
        Value value = dgSerialize(pair.child);
        // A child under "#type" takes the type's place.
        if (!value.isNull())
            dictionary.insert(pair.key.string(), value);
    }
    return Value(std::move(dictionary));
}

// The inverse walk, choosing the tree by the value's type. Null is the answer for a type with no
// tree form and for a container met when the stack is short.
DGTreeRef dgDeserialize(const platform::Value& value)
{
    using T = platform::Value::Type;
    switch (value.type()) {
    case T::Dictionary: {
        if (!platform::stackHasRoom()) {
            DGLogAssertionFailure(u"DGTree::deserialize", QStringLiteral("The value is too deep; cut off here."));
            return nullptr;
        }
        const platform::ValueDictionary& dictionary = value.toDictionary();
        // Looked up by key rather than taken from the first entry, so the type is found wherever
        // the dictionary holds it.
        const DGTreeClass* nodeClass = DGNode_classForType(dictionary.value(dgTypeEntry()).toString());
        const auto& entries = dictionary.entries();
        // The count includes the "#type" entry, for which the callback returns without setting a
        // key or child.
        return DGNode::createWithCount(nodeClass, entries.size(), [&](std::size_t i, DGKey& key, DGTreeRef& child) {
            const QString name = entries[i].first.toString();
            if (name == dgTypeEntry())
                return;
            key = DGKey(name);
            child = dgDeserialize(entries[i].second);
        });
    }
    case T::Array: {
        if (!platform::stackHasRoom()) {
            DGLogAssertionFailure(u"DGTree::deserialize", QStringLiteral("The value is too deep; cut off here."));
            return nullptr;
        }
        const platform::ValueArray& array = value.toArray();
        return DGSequence::createWithCount(array.size(), [&](std::size_t i) { return dgDeserialize(array[i]); });
    }
    case T::String: {
        const QString text = value.toString();
        if (text.startsWith(QLatin1String("#null")))
            return DGNullTree();
        if (text.startsWith(QLatin1String("#meta"))) {
            // For "#meta::DGNode" the last "::" is at 5, so the name starts at 7 and is "DGNode".
            // Without a separator the lookup gets a null name.
            const qsizetype separator = text.lastIndexOf(QLatin1String("::"));
            const QString name = separator >= 0 ? text.mid(separator + 2) : QString();
            return DGMetaTree(DGTreeClass::named(name));
        }
        return DGString::createWithString(text);
    }
    case T::Bool:
        return DGBooleanWithBool(value.toBool());
    // Both become a number leaf through DGNumber::createWithReal, which rounds to its 1e-12 grid:
    // 0.1 comes back as 0.09999999999999999. The number's attributes are not part of the value and
    // return as defaults.
    case T::Integer:
    case T::Real:
        return DGNumberWithReal(value.toDouble());
    case T::Data:
        return DGData::createWithData(value.toData());
    default:
        return nullptr;
    }
}

// ---- JSON ------------------------------------------------------------------------
// Written here rather than through QJsonDocument, whose objects sort their
// keys: the node's pairs keep their order, "#type" first.

void dgJsonString(QString& out, const QString& text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

// Appends to `out` as it goes, so after a false answer `out` holds a partial text that the caller
// must throw away. One value that cannot be written fails the whole document, unlike dgSerialize,
// which leaves a subtree out.
bool dgJsonValue(QString& out, const platform::Value& value, int depth)
{
    using T = platform::Value::Type;
    if (!platform::stackHasRoom())
        return false;
    // The opening bracket continues the caller's line, so only the entries and the closing bracket
    // are indented. An array under a top-level key is called with depth 1: its elements get 8
    // spaces and its "]" gets 4.
    const QString indent(depth * 4, u' ');
    const QString inner((depth + 1) * 4, u' ');
    switch (value.type()) {
    case T::Bool:
        out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    case T::Integer:
        out += QString::number(value.toInteger());
        return true;
    case T::Real: {
        const double real = value.toDouble();
        // JSON has no notation for infinities or NaN.
        if (!std::isfinite(real))
            return false;
        out += platform::formatRoundTrip(real);
        return true;
    }
    case T::String:
        dgJsonString(out, value.toString());
        return true;
    case T::Array: {
        const platform::ValueArray& array = value.toArray();
        if (array.empty()) {
            out += QStringLiteral("[]");
            return true;
        }
        out += QStringLiteral("[\n");
        for (std::size_t i = 0; i < array.size(); ++i) {
            out += inner;
            if (!dgJsonValue(out, array[i], depth + 1))
                return false;
            // No comma after the last element: with two, i = 0 gives 1 < 2 and a comma, i = 1
            // gives 2 < 2 and only the line break.
            out += i + 1 < array.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += indent + u']';
        return true;
    }
    case T::Dictionary: {
        const auto& entries = value.toDictionary().entries();
        if (entries.empty()) {
            out += QStringLiteral("{}");
            return true;
        }
        out += QStringLiteral("{\n");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out += inner;
            dgJsonString(out, entries[i].first.toString());
            out += QStringLiteral(": ");
            if (!dgJsonValue(out, entries[i].second, depth + 1))
                return false;
            out += i + 1 < entries.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += indent + u'}';
        return true;
    }
    // A null value ends here too, so a root that dgSerialize could not represent gives no JSON.
    default:
        return false; // data has no JSON form
    }
}

// `mutex` guards `folder`; hold it for every read and write. An unset `folder` means the user's
// own desktop location applies.
struct DGDesktopSetting {
    std::mutex mutex;
    std::optional<QString> folder;
};

// Built on first use, which the language makes safe when several threads arrive at once.
DGDesktopSetting& dgDesktopSetting()
{
    static DGDesktopSetting setting;
    return setting;
}

} // namespace

platform::Value DGTree::serialized() const { return dgSerialize(this); }

DGTreeRef DGTree::deserialize(const platform::Value& value) { return dgDeserialize(value); }

std::optional<QString> DGTree::plist() const
{
    const std::optional<QByteArray> bytes = platform::writeXMLPropertyList(serialized());
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

// None when the tree holds a data leaf or a number that is not finite, or when the stack runs
// short while writing; the partial text is dropped here.
std::optional<QString> DGTree::json() const
{
    QString out;
    if (!dgJsonValue(out, serialized(), 0))
        return std::nullopt;
    out += u'\n';
    return out;
}

QString DGTree::plistTo(const QString& name) const
{
    // Capturing `this` is sound because the producer is called before DGWriteDesktopFile returns
    // and is not kept.
    return DGWriteDesktopFile(name, QStringLiteral("plist"), [this](QString* error) -> std::optional<QByteArray> {
        const platform::Value value = serialized();
        if (value.isNull()) {
            *error = QStringLiteral("Failed: Could not obtain serializable representation.");
            return std::nullopt;
        }
        if (!platform::isValidPropertyList(value)) {
            *error = QStringLiteral("Failed: Not valid Property List");
            return std::nullopt;
        }
        std::optional<QByteArray> bytes = platform::writeXMLPropertyList(value);
        if (!bytes)
            *error = QStringLiteral("Failed: Cound not serialize to Property List.");
        return bytes;
    });
}

std::optional<QString> DGDesktopFolder()
{
    DGDesktopSetting& setting = dgDesktopSetting();
    {
        // The inner scope drops the lock before the file system is asked, and the folder is copied
        // out while the lock is still held.
        std::lock_guard lock(setting.mutex);
        if (setting.folder)
            return setting.folder;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

void DGSetDesktopFolder(const std::optional<QString>& folder)
{
    DGDesktopSetting& setting = dgDesktopSetting();
    std::lock_guard lock(setting.mutex);
    setting.folder = folder;
}

QString DGWriteDesktopFile(const QString& name, const QString& extension, const DGDesktopFileProducer& producer)
{
    const std::optional<QString> desktop = DGDesktopFolder();
    // A folder given to DGSetDesktopFolder is stored and returned unchecked, so whether it is a
    // directory is tested here.
    if (!desktop || !QFileInfo(*desktop).isDir())
        return QStringLiteral("Failed: Could not find your Desktop.");
    const QString fileName = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : name;
    const QString fileExtension = extension.isEmpty() ? QStringLiteral("data") : extension;
    // The name names a file in the Desktop folder, never a path elsewhere.
    if (fileName.contains(u'/') || fileExtension.contains(u'/') || fileName == QLatin1String("..")
        || fileName == QLatin1String("."))
        return QStringLiteral("Failed: Could not write data to path: ") + fileName;
    const QString target = QDir(*desktop).filePath(fileName + u'.' + fileExtension);
    // For messages only; the file is opened through `target`. With home "/home/u",
    // "/home/u/Desktop/a.plist" shows as "~/Desktop/a.plist", while "/home/u2/a.plist" stays whole
    // because the prefix must end at a slash.
    QString display = target;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/")
        && (display == home || display.startsWith(home + u'/')))
        display = u'~' + display.mid(home.size());
    // exists() follows links and answers false for a dangling one, so links are tested separately.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return QStringLiteral("Failed: File already exists: ") + display;
    std::optional<QByteArray> bytes;
    QString error;
    if (producer)
        bytes = producer(&error);
    // An error text wins even if the producer also gave bytes.
    if (!error.isEmpty())
        return error;
    // Reached with no producer, or one that gave neither bytes nor an error. An empty byte array
    // counts as data and makes an empty file.
    if (!bytes)
        return QStringLiteral("Failed: No data provided.");
    // QSaveFile writes to a temporary file and puts it under the target name only in commit().
    // Leaving after a failed open or a short write discards it, so no half-written file appears.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return QStringLiteral("Failed: Could not write data to path: ") + display;
    return display;
}
