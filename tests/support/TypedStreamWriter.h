#pragma once
// A small writer of non-keyed typed stream archives for tests and fuzz
// seeds: the header, groups of typed values, objects with their classes,
// shared strings and back-references written as the archive lays them out.
// Type strings and classes already written are referred to by number, as an
// archiver does, so fixtures exercise the reader's tables.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace typedstreamtest {

class TypedStreamWriter {
public:
    explicit TypedStreamWriter(bool bigEndian = false) : m_bigEndian(bigEndian)
    {
        m_bytes.append(char(4));
        m_bytes.append(char(11));
        m_bytes.append(bigEndian ? "typedstream" : "streamtyped");
        integer(1000);
    }

    // An integer in the archive's compact form.
    TypedStreamWriter& integer(std::int64_t value)
    {
        if (value >= -110 && value <= 127) {
            m_bytes.append(char(std::int8_t(value)));
        } else if (value >= INT16_MIN && value <= INT16_MAX) {
            m_bytes.append(char(0x81));
            fixed(std::uint64_t(std::uint16_t(value)), 2);
        } else {
            m_bytes.append(char(0x82));
            fixed(std::uint64_t(std::uint32_t(value)), 4);
        }
        return *this;
    }
    // A float: whole numbers in the integer form, others after the real tag.
    TypedStreamWriter& real(float value)
    {
        if (value == float(std::int64_t(value)) && value >= -110 && value <= 127)
            return integer(std::int64_t(value));
        m_bytes.append(char(0x83));
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        fixed(bits, 4);
        return *this;
    }
    // The type string of the next group.
    TypedStreamWriter& types(const QByteArray& typeString)
    {
        sharedString(typeString);
        return *this;
    }
    // An object: the new-object tag and its class chain (nearest first; the
    // part already written becomes a reference). Its groups follow; end()
    // closes it.
    TypedStreamWriter& beginObject(const QStringList& classChain)
    {
        m_bytes.append(char(0x84));
        ++m_entries;
        classReference(classChain);
        return *this;
    }
    TypedStreamWriter& end()
    {
        m_bytes.append(char(0x86));
        return *this;
    }
    TypedStreamWriter& nil()
    {
        m_bytes.append(char(0x85));
        return *this;
    }
    // A reference to the object or class of the given number (0 the first).
    TypedStreamWriter& reference(int number) { return integer(std::int64_t(number) - 110); }
    // A string object: group "@", NSString with its UTF-8 bytes in a "+" group.
    TypedStreamWriter& stringObject(const QString& text)
    {
        types("@").beginObject({QStringLiteral("NSString"), QStringLiteral("NSObject")});
        const QByteArray utf8 = text.toUtf8();
        types("+").integer(utf8.size());
        m_bytes.append(utf8);
        return end();
    }
    TypedStreamWriter& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    int objectCount() const { return m_entries; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    void fixed(std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = m_bigEndian ? 8 * (width - 1 - i) : 8 * i;
            m_bytes.append(char((value >> shift) & 0xff));
        }
    }
    void sharedString(const QByteArray& text)
    {
        const auto known = m_strings.find(text);
        if (known != m_strings.end()) {
            integer(std::int64_t(known->second) - 110);
            return;
        }
        m_bytes.append(char(0x84));
        integer(text.size());
        m_bytes.append(text);
        m_strings.emplace(text, int(m_strings.size()));
    }
    void classReference(const QStringList& chain)
    {
        if (chain.isEmpty()) {
            m_bytes.append(char(0x85));
            return;
        }
        const auto known = m_classes.find(chain.front());
        if (known != m_classes.end()) {
            integer(std::int64_t(known->second) - 110);
            return;
        }
        m_bytes.append(char(0x84));
        sharedString(chain.front().toLatin1());
        integer(0); // class version
        m_classes.emplace(chain.front(), m_entries++);
        classReference(chain.mid(1));
    }

    bool m_bigEndian;
    QByteArray m_bytes;
    std::map<QByteArray, int> m_strings;
    std::map<QString, int> m_classes;
    int m_entries = 0; // objects and classes share one numbering
};

// A colour's group: the colour object with its model number and components.
inline void writeColor(TypedStreamWriter& writer, int model, const std::vector<float>& components)
{
    writer.types("@").beginObject({QStringLiteral("NSColor"), QStringLiteral("NSObject")});
    writer.types("c").raw(QByteArray(1, char(model)));
    QByteArray floats(qsizetype(components.size()), 'f');
    writer.types(floats);
    for (float component : components)
        writer.real(component);
    writer.end();
}

struct ListedColor {
    QString key;
    int model; // 1 RGB, 3 grey, 5 CMYK
    std::vector<float> components; // with alpha last
};

// A colour list archive: the list object with its entry count, then each
// key and colour.
inline QByteArray colorListArchive(std::initializer_list<ListedColor> colors, bool bigEndian = false)
{
    TypedStreamWriter writer(bigEndian);
    writer.types("@").beginObject({QStringLiteral("NSColorList"), QStringLiteral("NSObject")});
    writer.types("i").integer(std::int64_t(colors.size()));
    for (const ListedColor& color : colors) {
        writer.stringObject(color.key);
        writeColor(writer, color.model, color.components);
    }
    writer.end();
    return writer.bytes();
}

} // namespace typedstreamtest
