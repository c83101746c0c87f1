#pragma once
// Turns the bytes of a PDF string operand into text. With a CMap (a font's
// "ToUnicode" stream) the bytes are read as codes of one fixed width and
// each code is replaced by the text the CMap gives it; without one, the
// bytes are decoded in the font's string encoding.
//
// The CMap reader understands what ToUnicode maps use: one code-space range
// (the code width is the number of bytes the high code's value needs),
// character mappings (bfchar), range mappings (bfrange) with one destination
// or an array of them, and a used CMap given as a stream. A section without
// its end keyword runs to the end of the text; a destination that is no
// whole UTF-16BE text (an odd number of bytes, or none) is skipped; a used
// CMap given by name (a predefined one) is ignored. Problems are logged
// through the PDF import log and reading goes on.
//
// A CMap is outside input: the codes of one range entry, the codes of one
// map and the chain of used CMaps are bounded (DLImportLimits); past a bound
// the map keeps what it read so far and `isTruncated` says so.
//
// Immutable after creation; may be shared between text states.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

class DLPDFStream;
struct DLImportLimits;

// String encodings by the platform's numbers.
namespace DLPDFStringEncoding {
constexpr std::uint32_t MacRoman = 0;
constexpr std::uint32_t WindowsLatin1 = 0x0500;
constexpr std::uint32_t UTF16BE = 0x10000100;
constexpr std::uint32_t Invalid = 0xFFFFFFFFu;
// The bytes in the encoding; an invalid or unknown encoding decodes as Latin-1.
QString decode(const QByteArray& bytes, std::uint32_t encoding);
// "Mac OS Roman", "Windows Latin 1", "UTF-16BE"; a null string for others.
QString name(std::uint32_t encoding);
} // namespace DLPDFStringEncoding

class DLPDFUnicodeMap {
public:
    using Map = QHash<std::uint64_t, QString>;

    // Mac OS Roman, no CMap.
    static std::shared_ptr<DLPDFUnicodeMap> unicodeMap();
    // Parses the CMap stream (none: no CMap) at once.
    static std::shared_ptr<DLPDFUnicodeMap> unicodeMapWithEncoding(std::uint32_t encoding,
                                                                   const std::shared_ptr<DLPDFStream>& cmap);
    // The same from the CMap's text (no used CMap can be followed).
    static std::shared_ptr<DLPDFUnicodeMap> unicodeMapWithEncoding(std::uint32_t encoding, const QString& cmapText);

    DLPDFUnicodeMap() = default;
    DLPDFUnicodeMap(std::uint32_t encoding, const std::shared_ptr<DLPDFStream>& cmap);
    DLPDFUnicodeMap(std::uint32_t encoding, const QString& cmapText);

    std::uint32_t encoding() const { return m_encoding; }
    // None without a CMap, or when the CMap had no text or no code-space range.
    const std::optional<Map>& map() const { return m_map; }
    // The CMap's text as read from its stream.
    const std::optional<QString>& source() const { return m_source; }
    // The byte width of one code; 0 when no code-space range was read.
    int characterSize() const { return m_characterSize; }
    // Whether reading stopped at a bound of DLImportLimits.
    bool isTruncated() const { return m_truncated; }

    // None gives none, empty bytes the empty text. Without a map (or a code
    // width of 0) the bytes are decoded in the encoding; a map without
    // entries gives none; otherwise the texts of the codes, in order (codes
    // without an entry add nothing, trailing bytes short of a code are ignored).
    std::optional<QString> stringFromData(const std::optional<QByteArray>& data) const;
    std::optional<QString> stringFromData(const std::optional<QByteArray>& data, std::uint32_t encoding) const;

    // "[invalid encoding]", or the encoding's name and " encoding".
    QString description() const;

    // ---- Parsing steps ------------------------------------------------------
    // The low code and the code width of the first code-space range; none
    // when the section holds no hex string. One hex string gives width 0.
    static std::optional<std::pair<std::uint64_t, int>> codeSpaceRangeFromCMapContents(const QString& text);
    // Hex strings of a section body in order: the index, the bytes, and
    // whether the string is inside brackets.
    static void enumerateHexesInString(QStringView text,
                                       const std::function<void(int index, const QByteArray& bytes, bool inArray)>& block);
    // Two hex digits per byte; spaces are left out, an odd last digit is dropped.
    static QByteArray dataFromHex(QStringView hex);
    // 1, 2 or 4 bytes big-endian; 8 or more: the first 8; other sizes 0.
    static std::uint64_t integerAtAddress(const char* bytes, int size);
    // The text between the first `first` and the first `second` after it; none
    // when either is missing.
    static std::optional<QString> substringFromString(const QString& text, const QString& first, const QString& second);

private:
    struct Reader;
    void parse(const std::shared_ptr<DLPDFStream>& cmap, const QString* text);

    std::uint32_t m_encoding = DLPDFStringEncoding::MacRoman;
    std::optional<Map> m_map;
    std::optional<QString> m_source;
    int m_characterSize = 0;
    bool m_truncated = false;
};
