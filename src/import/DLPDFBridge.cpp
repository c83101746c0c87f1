/*
 * Walks the parser's objects recursively and builds plain values from them. Scalars convert at
 * once, while arrays, dictionaries and streams pass through checks for sharing, cycles, depth and
 * total count before their contents are walked. Each public bridging call starts a walk of its
 * own, so sharing and the count limit last for that call. Inside the walk an empty optional means
 * "nothing to store", which is kept apart from a null Value standing for PDF null.
 */
#include "import/DLPDFBridge.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"
#include "platform/ClassRegistry.h"
#include "platform/StackSpace.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

DL_DEFINE_CLASS(DLPDFDate)

bool DLPDFDate::isEqual(const platform::Object& other) const
{
    auto* date = dynamic_cast<const DLPDFDate*>(&other);
    return date && date->m_date == m_date;
}

// Two dates naming the same instant in different time zones compare equal in Qt, so the hash uses
// the instant and not the written form.
std::size_t DLPDFDate::hash() const
{
    return std::hash<qint64>()(m_date.toMSecsSinceEpoch());
}

QString DLPDFASCIIString(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return {};
    }
    return QString::fromLatin1(bytes);
}

namespace {

// One walk: the objects on the way down (to end cycles), the indirect objects
// finished (to share them) and the values made (to bound the walk).
struct BridgeWalk {
    // Holds identities just while their contents are being walked; two siblings may therefore
    // refer to the same object without looking like a cycle.
    std::unordered_set<std::uint64_t> onPath;
    std::unordered_map<std::uint64_t, platform::Value> finished;
    int depth = 0;
    // Counts the arrays, dictionaries and streams built; scalars return before the count, and
    // shared objects are answered from finished without adding to it.
    std::int64_t values = 0;
    std::int64_t maximumValues = DLImportLimits::current().maximumObjectEntries;
    bool reportedBound = false;

    std::optional<platform::Value> bridge(const platform::PDFObject& object);
    platform::ValueArray array(const platform::PDFObject& object);
    platform::ValueDictionary dictionary(const platform::PDFObject& object);
    void entry(const QByteArray& key, const platform::PDFObject& object, platform::ValueDictionary& target);
};

// Gives an empty optional for an object that cannot be bridged, a cycle or a limit reached.
// Callers decide what that means: array() logs and skips it, entry() drops the key.
std::optional<platform::Value> BridgeWalk::bridge(const platform::PDFObject& object)
{
    using Type = platform::PDFObject::Type;
    const Type type = object.type();
    switch (type) {
    case Type::None:
        return std::nullopt;
    case Type::Null:
        return platform::Value();
    case Type::Boolean:
        return platform::Value(object.boolValue());
    case Type::Integer:
        return platform::Value(qint64(object.integerValue()));
    case Type::Real:
        return platform::Value(object.numberValue());
    case Type::Name:
        return platform::Value(QString::fromUtf8(object.name()));
    case Type::String: {
        const QByteArray bytes = object.stringBytes();
        // A string that starts like a date but does not parse as one falls through and stays data,
        // so its bytes are not lost.
        if (bytes.startsWith("D:")) {
            const QDateTime date = platform::PDFDocument::dateFromString(bytes);
            if (date.isValid())
                return platform::Value(std::make_shared<DLPDFDate>(date));
        }
        return platform::Value(bytes);
    }
    case Type::Array:
    case Type::Dictionary:
    case Type::Stream:
        break;
    case Type::Other:
        DLPDFLogImportError(QStringLiteral("Cannot bridge object of unknown type."));
        return std::nullopt;
    }

    const std::uint64_t identity = object.identity();
    // Identity 0 marks an object that cannot be recognised again: it is neither shared nor checked
    // for cycles, and depth and count alone bound it.
    if (identity != 0) {
        if (auto done = finished.find(identity); done != finished.end())
            return done->second;
        if (onPath.count(identity))
            return std::nullopt;
    }
    // Tested before depth is raised, so with the limit of 32 the containers at depths 0 to 31 are
    // built and one at depth 32 reads as none. The stack test can stop the walk earlier.
    if (depth >= kDLPDFBridgeMaximumDepth || !platform::stackHasRoom())
        return std::nullopt;
    if (++values > maximumValues) {
        // Logged once for the walk, since an oversized file would otherwise repeat the message for
        // each object left out.
        if (!reportedBound)
            DLPDFLogImportError(QStringLiteral("Objects past %1 in one dictionary are left out.").arg(maximumValues));
        reportedBound = true;
        return std::nullopt;
    }

    if (identity != 0)
        onPath.insert(identity);
    ++depth;
    platform::Value value;
    if (type == Type::Array)
        value = platform::Value(array(object));
    else if (type == Type::Dictionary)
        value = platform::Value(dictionary(object));
    else
        value = platform::Value(DLPDFStream::streamWithUnderlying(object, dictionary(object)));
    --depth;
    // The identity leaves the path and enters finished together, once the value is complete;
    // storing it earlier would share a half-built container.
    if (identity != 0) {
        onPath.erase(identity);
        finished.emplace(identity, value);
    }
    return value;
}

platform::ValueArray BridgeWalk::array(const platform::PDFObject& object)
{
    platform::ValueArray out;
    const int n = object.count();
    // The count comes from the file, so at most 4096 places are reserved ahead; longer arrays grow
    // as elements really arrive.
    out.reserve(size_t(std::min<std::int64_t>(n, 4096)));
    for (int i = 0; i < n; ++i) {
        std::optional<platform::Value> element = bridge(object.at(i));
        if (!element) {
            DLPDFLogImportError(QStringLiteral("Failed to get object from array."));
            continue;
        }
        out.push_back(std::move(*element));
    }
    return out;
}

platform::ValueDictionary BridgeWalk::dictionary(const platform::PDFObject& object)
{
    platform::ValueDictionary out;
    for (const auto& [key, value] : object.entries())
        entry(key, value, out);
    return out;
}

// The skipped keys are tested before bridging, so the walk never enters them. Null values are
// dropped too, which makes a null entry read like an absent one.
void BridgeWalk::entry(const QByteArray& key, const platform::PDFObject& object, platform::ValueDictionary& target)
{
    if (key == "Parent" || key == "Annots")
        return;
    std::optional<platform::Value> value = bridge(object);
    if (value && !value->isNull())
        target.insert(platform::Value(QString::fromUtf8(key)), *value);
}

} // namespace

platform::Value DLPDFBridgeObject(const platform::PDFObject& object)
{
    BridgeWalk walk;
    return walk.bridge(object).value_or(platform::Value());
}

platform::ValueArray DLPDFBridgeArray(const platform::PDFObject& array)
{
    BridgeWalk walk;
    return walk.array(array);
}

platform::ValueDictionary DLPDFBridgeDictionary(const platform::PDFObject& dictionary)
{
    BridgeWalk walk;
    // The dictionary itself is on the way down, so an entry leading back to it ends.
    const std::uint64_t identity = dictionary.identity();
    if (identity != 0)
        walk.onPath.insert(identity);
    return walk.dictionary(dictionary);
}

// Serves callers that go through entries themselves. Each call has a new walk, so objects are not
// shared between two entries bridged this way.
void DLPDFBridgeDictionaryFunction(const QByteArray& key, const platform::PDFObject& object,
                                   platform::ValueDictionary* target)
{
    DL_PRECONDITION(!key.isEmpty());
    DL_PRECONDITION(!object.isNone());
    DL_PRECONDITION(target);
    BridgeWalk walk;
    walk.entry(key, object, *target);
}
