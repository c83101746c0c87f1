// The typed stream reader: tags, integers in the stream's byte order, shared
// strings and the table of objects and classes that later tags refer to.

#include "import/DLTypedStream.h"

#include "import/DLImportLimits.h"

#include <cstring>
#include <optional>

namespace {

// Tag bytes. A byte below 0x80 or from 0x92 on is a one-byte integer; 0x81
// and 0x82 announce 16- and 32-bit integers, 0x83 a floating-point number.
// Where a reference may stand, an integer counted from 0x92 (as a signed
// byte) is the number of an earlier string, object or class.
constexpr std::uint8_t kTagInt16 = 0x81;
constexpr std::uint8_t kTagInt32 = 0x82;
constexpr std::uint8_t kTagReal = 0x83;
constexpr std::uint8_t kTagNew = 0x84;
constexpr std::uint8_t kTagNil = 0x85;
constexpr std::uint8_t kTagEndOfObject = 0x86;
constexpr std::int64_t kFirstReference = -110; // 0x92 as a signed byte

const char kSignatureLittle[] = "streamtyped";
const char kSignatureBig[] = "typedstream";
constexpr int kSignatureLength = 11;

// Works on two separately numbered tables: one of shared strings, and one in which objects and
// classes are numbered together. A reference has meaning only if each new item was added in the
// order it appeared, so a read that is skipped or moved shifts later references.
class Reader {
public:
    Reader(const QByteArray& bytes, DLTypedStream& stream)
        : m_data(bytes), m_stream(stream), m_limits(DLImportLimits::current())
    {
    }

    // Byte 0 is the version, byte 1 the signature's length, then the signature itself. The
    // signature settles the byte order, so it has to be read before any integer wider than one
    // byte.
    void readHeader()
    {
        const std::uint8_t version = m_data.readUnsignedChar();
        if (version != 3 && version != 4)
            throw DLDataError("Unknown typed stream version.");
        if (m_data.readUnsignedChar() != kSignatureLength)
            throw DLDataError("No typed stream signature.");
        const std::uint8_t* signature = m_data.take(kSignatureLength);
        if (std::memcmp(signature, kSignatureBig, kSignatureLength) == 0)
            m_stream.isBigEndian = true;
        else if (std::memcmp(signature, kSignatureLittle, kSignatureLength) != 0)
            throw DLDataError("No typed stream signature.");
        // The value is dropped, but its bytes must be consumed for the first group to start in the
        // right place. It may take the 0x81 form, which already depends on isBigEndian.
        readInteger(m_data.readUnsignedChar()); // the system version
    }

    void readTopLevel()
    {
        while (!m_data.isAtEnd())
            readGroup(m_stream.values, 0);
    }

private:
    struct Entry {
        bool isClass = false;
        int object = -1;        // for objects
        QStringList classChain; // for classes
    };

    // Gathers the most significant byte first, whichever end the stream starts from. The bytes 01
    // 02 give 0x0102 in a big-endian stream; in a little-endian one, index 1 is taken first and
    // they give 0x0201.
    std::uint64_t readUnsigned(int width)
    {
        const std::uint8_t* bytes = m_data.take(std::uint64_t(width));
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const int index = m_stream.isBigEndian ? i : width - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return value;
    }

    // An integer whose first byte is `head`.
    std::int64_t readInteger(std::uint8_t head)
    {
        // The narrowing cast restores the sign: the two-byte pattern 0xFF00 becomes -256, not
        // 65280.
        if (head == kTagInt16)
            return std::int16_t(readUnsigned(2));
        if (head == kTagInt32)
            return std::int32_t(readUnsigned(4));
        // 0x81 and 0x82 were handled above, so this refuses the remaining tags. From 0x92 on, the
        // byte is its own signed value: 0x92 is -110 and 0xFF is -1.
        if (head >= 0x80 && head < 0x92)
            throw DLDataError("A tag stands where an integer belongs.");
        return std::int8_t(head);
    }

    double readReal(char type)
    {
        // A real may also be written in the integer form, so any head other than the real tag goes
        // to readInteger. After the tag, the type character sets the width: four bytes for 'f',
        // eight for 'd'.
        const std::uint8_t head = m_data.readUnsignedChar();
        if (head != kTagReal)
            return double(readInteger(head));
        if (type == 'f') {
            const auto bits = std::uint32_t(readUnsigned(4));
            float value;
            std::memcpy(&value, &bits, 4);
            return value;
        }
        const std::uint64_t bits = readUnsigned(8);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }

    // A length (in the integer form) and that many bytes; none for nil.
    std::optional<QByteArray> readUnsharedString(std::uint8_t head)
    {
        if (head == kTagNil)
            return std::nullopt;
        // Nil and a length of zero stay distinct: the first gives no value, the second an empty
        // byte array. The length is compared with the bytes left before anything is copied.
        const std::int64_t length = readInteger(head);
        if (length < 0 || std::uint64_t(length) > m_data.bytesLeft())
            throw DLDataError("A string is longer than the data left.");
        const std::uint8_t* bytes = m_data.take(std::uint64_t(length));
        return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length));
    }

    std::int64_t referenceIndex(std::uint8_t head, std::size_t tableSize)
    {
        // The head 0x92 reads as -110 and gives index 0; 0x95 gives 3. Numbers past 109 continue
        // through 0x00 (index 110) and then the wider integer forms.
        const std::int64_t index = readInteger(head) - kFirstReference;
        if (index < 0 || std::uint64_t(index) >= tableSize)
            throw DLDataError("A reference to nothing.");
        return index;
    }

    // Type strings and class names: new, nil or an earlier one.
    std::optional<QByteArray> readSharedString()
    {
        const std::uint8_t head = m_data.readUnsignedChar();
        if (head == kTagNil)
            return std::nullopt;
        if (head == kTagNew) {
            std::optional<QByteArray> text = readUnsharedString(m_data.readUnsignedChar());
            if (!text)
                throw DLDataError("A new shared string without text.");
            // Strings count towards the same limit as objects and classes. The string is stored
            // only once its text has been read, and takes the next number in the string table.
            countEntry();
            m_sharedStrings.push_back(*text);
            return text;
        }
        return m_sharedStrings[std::size_t(referenceIndex(head, m_sharedStrings.size()))];
    }

    void countEntry()
    {
        // Reaching the limit exactly is still allowed; the next entry throws.
        if (++m_entryCount > m_limits.maximumObjectEntries)
            throw DLDataError("The archive holds more objects than the import limit.");
    }

    // readClass and readObject call this before reading anything, which bounds their recursion and
    // so the call stack.
    void enter(int depth) const
    {
        if (depth > m_limits.maximumNestingDepth)
            throw DLDataError("The archive nests deeper than the import limit.");
    }

    // A class with its superclasses, nearest first; empty for nil.
    QStringList readClass(int depth)
    {
        enter(depth);
        const std::uint8_t head = m_data.readUnsignedChar();
        if (head == kTagNil)
            return {};
        if (head != kTagNew) {
            const Entry& entry = m_entries[std::size_t(referenceIndex(head, m_entries.size()))];
            if (!entry.isClass)
                throw DLDataError("An object stands where a class belongs.");
            return entry.classChain;
        }
        const std::optional<QByteArray> name = readSharedString();
        if (!name || name->isEmpty())
            throw DLDataError("A class without a name.");
        readInteger(m_data.readUnsignedChar()); // the class version
        countEntry();
        // The class takes its number before its superclass is read, as in the stream. For a first
        // object of class B derived from A, the entries are object 0, B 1, A 2. The slot is filled
        // later through its index, because the recursive call can grow m_entries and move its
        // elements.
        const std::size_t index = m_entries.size();
        m_entries.push_back(Entry{true, -1, {}});
        QStringList chain{QString::fromLatin1(*name)};
        chain += readClass(depth + 1);
        m_entries[index].classChain = chain;
        return chain;
    }

    DLTypedStreamValue readObject(int depth)
    {
        enter(depth);
        DLTypedStreamValue value;
        // readGroup assigns this result over its own value, type included, so the type character
        // has to be set here too.
        value.type = '@';
        const std::uint8_t head = m_data.readUnsignedChar();
        if (head == kTagNil)
            return value;
        value.kind = DLTypedStreamValue::Kind::Object;
        if (head != kTagNew) {
            const Entry& entry = m_entries[std::size_t(referenceIndex(head, m_entries.size()))];
            if (entry.isClass)
                throw DLDataError("A class stands where an object belongs.");
            value.object = entry.object;
            return value;
        }
        // The object is numbered before its class and contents, so that its
        // contents may refer back to it.
        countEntry();
        // This index into the stream's objects differs from the reference number, since classes
        // take numbers as well. If the first object brings two new classes, the second object is
        // index 1 but entry 3; Entry::object links the two.
        const int object = int(m_stream.objects.size());
        m_stream.objects.emplace_back();
        m_entries.push_back(Entry{false, object, {}});
        value.object = object;
        QStringList chain = readClass(depth + 1);
        if (chain.isEmpty())
            throw DLDataError("An object without a class.");
        // Looked up by index again because reading the class or contents may enlarge the vectors;
        // a reference kept from emplace_back could dangle.
        m_stream.objects[std::size_t(object)].classChain = std::move(chain);
        std::vector<DLTypedStreamValue> contents;
        for (;;) {
            if (m_data.bytesLeft() == 0)
                throw DLDataError("An object without its end.");
            // The byte is only looked at, because unless it is the end tag it is the head of the
            // next group's type string, which readGroup must read itself.
            if (std::uint8_t(m_data.data()[qsizetype(m_data.position())]) == kTagEndOfObject) {
                m_data.skip(1);
                break;
            }
            readGroup(contents, depth + 1);
        }
        m_stream.objects[std::size_t(object)].values = std::move(contents);
        return value;
    }

    void readGroup(std::vector<DLTypedStreamValue>& into, int depth)
    {
        // Held as a copy: an object inside the group can add shared strings and reallocate their
        // table while the loop below is still walking these characters.
        const std::optional<QByteArray> types = readSharedString();
        if (!types || types->isEmpty())
            throw DLDataError("A group without types.");
        for (const char type : *types) {
            DLTypedStreamValue value;
            value.type = type;
            switch (type) {
            // The two char types are single raw bytes without tags. Sending them through
            // readInteger would take a value such as 0x81 for the start of a longer integer.
            case 'c':
                value.kind = DLTypedStreamValue::Kind::Integer;
                value.integer = m_data.readSignedChar();
                break;
            case 'C':
                value.kind = DLTypedStreamValue::Kind::Integer;
                value.integer = m_data.readUnsignedChar();
                break;
            case 's':
            case 'S':
            case 'i':
            case 'I':
            case 'l':
            case 'L':
            case 'q':
            case 'Q':
                value.kind = DLTypedStreamValue::Kind::Integer;
                // The head byte, not the type character, decides how many bytes follow, so these
                // types can share one path.
                value.integer = readInteger(m_data.readUnsignedChar());
                break;
            case 'f':
            case 'd':
                value.kind = DLTypedStreamValue::Kind::Real;
                value.real = readReal(type);
                break;
            case '+': {
                std::optional<QByteArray> bytes = readUnsharedString(m_data.readUnsignedChar());
                value.kind = bytes ? DLTypedStreamValue::Kind::Bytes : DLTypedStreamValue::Kind::Nil;
                value.bytes = bytes.value_or(QByteArray());
                break;
            }
            case '@':
                value = readObject(depth);
                break;
            default:
                throw DLDataError("A type the archive reader does not know.");
            }
            into.push_back(std::move(value));
        }
    }

    DLData m_data;
    DLTypedStream& m_stream;
    const DLImportLimits& m_limits;
    std::vector<QByteArray> m_sharedStrings;
    std::vector<Entry> m_entries;
    // Counts shared strings and entries together: two strings, one object and two classes make
    // five.
    std::int64_t m_entryCount = 0;
};

} // namespace

bool DLTypedStream::hasSignature(const QByteArray& bytes)
{
    // Needs 13 bytes: version, length and eleven signature characters. The version is not
    // examined, so a match here does not promise that read() will succeed.
    if (bytes.size() < 2 + kSignatureLength || std::uint8_t(bytes[1]) != kSignatureLength)
        return false;
    const QByteArray signature = bytes.mid(2, kSignatureLength);
    return signature == kSignatureLittle || signature == kSignatureBig;
}

DLTypedStream DLTypedStream::read(const QByteArray& bytes)
{
    DLTypedStream stream;
    Reader reader(bytes, stream);
    reader.readHeader();
    reader.readTopLevel();
    return stream;
}

// Null for a value that is not an object or whose index is out of range. The pointer leads into
// the objects vector, so it lasts only while that vector is unchanged and the stream exists.
const DLTypedStreamObject* DLTypedStream::objectOf(const DLTypedStreamValue& value) const
{
    if (value.kind != DLTypedStreamValue::Kind::Object || value.object < 0 || std::size_t(value.object) >= objects.size())
        return nullptr;
    return &objects[std::size_t(value.object)];
}
