/*
 * Turns the bytes of PDF text into Unicode, through a CMap when one was read and through a plain
 * byte encoding otherwise. Construction parses once: parse() follows the chain of used CMaps and
 * reads their sections, then its own text, into one Reader. The code-space range sets how many
 * bytes make a code, and stringFromData() cuts its input by that width and looks each piece up.
 * Keys and lookups both go through integerAtAddress(), so they agree on how bytes become a number.
 * Limits on codes, range length and chain depth stop reading early and set a truncated flag.
 */
#include "import/DLPDFUnicodeMap.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFStream.h"

#include <QSet>
#include <QStringDecoder>

#include <bit>
#include <vector>

// ---- Encodings -------------------------------------------------------------------

QString DLPDFStringEncoding::decode(const QByteArray& bytes, std::uint32_t encoding)
{
    const char* converter = nullptr;
    switch (encoding) {
    case MacRoman:
        converter = "macintosh";
        break;
    case WindowsLatin1:
        converter = "windows-1252";
        break;
    case UTF16BE: {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes);
    }
    default:
        return QString::fromLatin1(bytes);
    }
    // Qt reaches these through ICU; without it the bytes read as Latin-1,
    // which agrees with both on the ASCII range.
    QStringDecoder decoder(converter, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QString DLPDFStringEncoding::name(std::uint32_t encoding)
{
    switch (encoding) {
    case MacRoman:
        return QStringLiteral("Mac OS Roman");
    case WindowsLatin1:
        return QStringLiteral("Windows Latin 1");
    case UTF16BE:
        return QStringLiteral("UTF-16BE");
    default:
        return {};
    }
}

// ---- Creation --------------------------------------------------------------------

std::shared_ptr<DLPDFUnicodeMap> DLPDFUnicodeMap::unicodeMap()
{
    return std::make_shared<DLPDFUnicodeMap>();
}

std::shared_ptr<DLPDFUnicodeMap> DLPDFUnicodeMap::unicodeMapWithEncoding(std::uint32_t encoding,
                                                                         const std::shared_ptr<DLPDFStream>& cmap)
{
    return std::make_shared<DLPDFUnicodeMap>(encoding, cmap);
}

std::shared_ptr<DLPDFUnicodeMap> DLPDFUnicodeMap::unicodeMapWithEncoding(std::uint32_t encoding, const QString& cmapText)
{
    return std::make_shared<DLPDFUnicodeMap>(encoding, cmapText);
}

DLPDFUnicodeMap::DLPDFUnicodeMap(std::uint32_t encoding, const std::shared_ptr<DLPDFStream>& cmap)
    : m_encoding(encoding)
{
    if (cmap)
        parse(cmap, nullptr);
}

DLPDFUnicodeMap::DLPDFUnicodeMap(std::uint32_t encoding, const QString& cmapText) : m_encoding(encoding)
{
    parse(nullptr, &cmapText);
}

// ---- Parsing helpers ----------------------------------------------------------------

namespace {

bool cmapIsHexDigitOrSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == ' ';
}

int cmapHexValue(char16_t u)
{
    // The caller must have filtered the character: whatever is not 0-9 or a-f is taken for A-F, so
    // a space has to be skipped beforehand.
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return u - 'A' + 10;
}

// The hex strings of a section body; the block answers false to stop.
template <class Block>
void cmapForEachHex(QStringView text, Block&& block)
{
    // Passes each string's running index, its bytes and whether it stands inside brackets. In <01>
    // <02> [<0041> <0042>] the first two are outside and the last two inside.
    const qsizetype n = text.size();
    qsizetype pos = 0;
    int depth = 0;
    int index = 0;
    while (pos < n) {
        qsizetype lt = text.indexOf(QLatin1Char('<'), pos);
        const qsizetype end = lt < 0 ? n : lt;
        bool opens = false;
        bool closes = false;
        for (qsizetype i = pos; i < end; ++i) {
            const char16_t u = text[i].unicode();
            opens |= u == '[';
            closes |= u == ']';
        }
        // Brackets are looked for only between hex strings. A gap holding both kinds leaves the
        // depth as it was; wrong nesting is logged and reading goes on.
        if (opens != closes) {
            depth += opens ? 1 : -1;
            if (depth >= 2 || depth < 0)
                DLPDFLogImportError(QStringLiteral("CMap character range contains nested brackets."));
        }
        if (lt < 0)
            return;
        pos = lt + 1;
        while (pos < n && text[pos].isSpace())
            ++pos;
        const qsizetype start = pos;
        while (pos < n && cmapIsHexDigitOrSpace(text[pos]))
            ++pos;
        // A < without digits behind it, as in << or <>, yields no call and uses up no index.
        if (pos > start) {
            if (!block(index, DLPDFUnicodeMap::dataFromHex(text.mid(start, pos - start)), depth != 0))
                return;
            ++index;
        }
    }
}

// The code width the high code's value needs.
int cmapBytesForCode(std::uint64_t high)
{
    // Rounds the bit count up to whole bytes: 0x7F needs 7 bits and gives 1, 0x100 needs 9 and
    // gives 2, 0xFFFF gives 2. Zero gives 0, which stringFromData() treats as no usable width.
    return (int(std::bit_width(high)) + 7) / 8;
}

// UTF-16BE bytes as text; none when they are no whole UTF-16 text.
std::optional<QString> cmapTextFromUTF16BE(const char* bytes, qsizetype size)
{
    if (size <= 0 || size % 2 != 0)
        return std::nullopt;
    QString text(size / 2, Qt::Uninitialized);
    QChar* out = text.data();
    // High byte first: 00 41 becomes U+0041. Without the casts a byte of 0x80 or more could be
    // negative and spoil the other half.
    for (qsizetype i = 0; i < size / 2; ++i)
        out[i] = QChar(char16_t((static_cast<unsigned char>(bytes[2 * i]) << 8) | static_cast<unsigned char>(bytes[2 * i + 1])));
    return text;
}

} // namespace

QByteArray DLPDFUnicodeMap::dataFromHex(QStringView hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    // Holds the first digit of a pair, -1 when none waits. 0041 gives the bytes 00 41; a last
    // digit without a partner is dropped, so a single digit gives no bytes at all.
    int pending = -1;
    for (QChar c : hex) {
        if (c == QLatin1Char(' '))
            continue;
        const int value = cmapHexValue(c.unicode());
        if (pending < 0) {
            pending = value;
        } else {
            out.append(char((pending << 4) | value));
            pending = -1;
        }
    }
    return out;
}

void DLPDFUnicodeMap::enumerateHexesInString(
    QStringView text, const std::function<void(int index, const QByteArray& bytes, bool inArray)>& block)
{
    cmapForEachHex(text, [&](int index, const QByteArray& bytes, bool inArray) {
        block(index, bytes, inArray);
        return true;
    });
}

std::uint64_t DLPDFUnicodeMap::integerAtAddress(const char* bytes, int size)
{
    // Big-endian: 01 02 gives 0x0102, or 258. Widths 1, 2 and 4 are read whole and from 8 up the
    // first eight bytes; other sizes read nothing and give 0.
    int count = 0;
    if (size == 1 || size == 2 || size == 4)
        count = size;
    else if (size >= 8)
        count = 8;
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::optional<QString> DLPDFUnicodeMap::substringFromString(const QString& text, const QString& first,
                                                            const QString& second)
{
    const qsizetype start = text.indexOf(first);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(second, start + first.size());
    if (end < 0)
        return std::nullopt;
    return text.mid(start + first.size(), end - start - first.size());
}

std::optional<std::pair<std::uint64_t, int>> DLPDFUnicodeMap::codeSpaceRangeFromCMapContents(const QString& text)
{
    const std::optional<QString> section =
        substringFromString(text, QStringLiteral("begincodespacerange"), QStringLiteral("endcodespacerange"));
    if (!section)
        return std::nullopt;
    std::optional<std::uint64_t> low;
    std::optional<std::uint64_t> high;
    // Only the first section's first two strings count; answering false at index 1 ends the walk
    // there.
    cmapForEachHex(*section, [&](int index, const QByteArray& bytes, bool) {
        const std::uint64_t value = integerAtAddress(bytes.constData(), int(bytes.size()));
        if (index == 0)
            low = value;
        else
            high = value;
        return index == 0;
    });
    if (!low)
        return std::nullopt;
    return std::make_pair(*low, high ? cmapBytesForCode(*high) : 0);
}

// ---- Parsing a CMap ------------------------------------------------------------------

struct DLPDFUnicodeMap::Reader {
    // One Reader serves the whole chain, so the map, the code count and the truncated flag carry
    // on from one CMap to the next.
    const DLImportLimits& limits;
    Map map;
    std::int64_t codes = 0;
    bool truncated = false;
    std::unordered_set<std::uint64_t> visited;

    explicit Reader(const DLImportLimits& l) : limits(l) {}

    bool add(std::uint64_t code, const char* bytes, qsizetype size)
    {
        if (codes >= limits.maximumCMapCodes) {
            truncated = true;
            return false;
        }
        // Counted before the destination is checked, so entries with unusable text also use up the
        // allowance and the work stays bounded.
        ++codes;
        if (std::optional<QString> text = cmapTextFromUTF16BE(bytes, size))
            map.insert(code, *text);
        return true;
    }

    bool readCharacters(QStringView body)
    {
        QSet<std::uint64_t> sources;
        std::optional<std::uint64_t> source;
        bool going = true;
        cmapForEachHex(body, [&](int index, const QByteArray& bytes, bool) {
            // Even strings are sources and odd ones destinations, so source is set whenever it is
            // read below: <01> <0041> maps 1 to A. An unpaired last source adds nothing.
            if (index % 2 == 0) {
                source = integerAtAddress(bytes.constData(), int(bytes.size()));
                return true;
            }
            if (sources.contains(*source))
                DLPDFLogImportError(QStringLiteral("CMap contains duplicated source code-point: %1").arg(*source));
            sources.insert(*source);
            going = add(*source, bytes.constData(), bytes.size());
            return going;
        });
        return going;
    }

    bool readRanges(QStringView body)
    {
        // Three strings make an entry, the third either one destination or the start of an array.
        // <0003> <0005> <0041> maps 3, 4 and 5 to A, B and C; <01> <02> [<0041> <0061>] maps 1 to
        // A and 2 to a.
        enum class State { Low, High, Destination, Array };
        State state = State::Low;
        std::uint64_t low = 0;
        std::uint64_t count = 0;
        std::uint64_t element = 0;
        bool going = true;
        cmapForEachHex(body, [&](int, const QByteArray& bytes, bool inArray) {
            const std::uint64_t value = integerAtAddress(bytes.constData(), int(bytes.size()));
            // The array's end shows only in the next string lying outside brackets; that string is
            // the low code of a new entry, however many elements came before.
            if (state == State::Array && !inArray)
                state = State::Low;
            switch (state) {
            case State::Low:
                low = value;
                state = State::High;
                return true;
            case State::High:
                if (value < low) {
                    DLPDFLogImportError(QStringLiteral("CMap contains decreasing range of characters."));
                    // Count 0 lets the destination still be consumed, so the following entry
                    // starts in the right state.
                    count = 0;
                } else if (value - low >= std::uint64_t(limits.maximumCMapRangeCodes)) {
                    // The comparison comes before adding 1, so a full 64-bit span cannot wrap the
                    // count to 0. With a limit of 100, codes 0 to 99 pass and 0 to 100 stop the
                    // reading altogether.
                    truncated = true;
                    going = false;
                    return false;
                } else {
                    count = value - low + 1;
                }
                state = State::Destination;
                return true;
            case State::Destination:
                if (inArray) {
                    element = 0;
                    state = State::Array;
                    // Leaves the switch instead of returning, because this string is already the
                    // array's first element and is stored below.
                    break;
                }
                state = State::Low;
                // A destination of a single digit decodes to no bytes, and back() needs at least
                // one.
                if (bytes.isEmpty())
                    return true;
                {
                    QByteArray destination = bytes;
                    const unsigned char last = static_cast<unsigned char>(bytes.back());
                    // Only the last byte moves, taken modulo 256 with no carry into the byte
                    // before: 00FE over three codes gives 00FE, 00FF and 0000.
                    for (std::uint64_t i = 0; i < count; ++i) {
                        destination.back() = char((last + i) & 0xFF);
                        if (!add(low + i, destination.constData(), destination.size())) {
                            going = false;
                            return false;
                        }
                    }
                }
                return true;
            case State::Array:
                break;
            }
            // An element of a destination array: the next code of the entry.
            if (element < count && !add(low + element, bytes.constData(), bytes.size())) {
                going = false;
                return false;
            }
            // Elements beyond the range's count are passed over, and codes without an element get
            // no entry from this range.
            ++element;
            return true;
        });
        return going;
    }

    // The entries of the text's sections; false when a bound stopped reading.
    bool readSections(const QString& text)
    {
        static const QString beginChar = QStringLiteral("beginbfchar");
        static const QString endChar = QStringLiteral("endbfchar");
        static const QString beginRange = QStringLiteral("beginbfrange");
        static const QString endRange = QStringLiteral("endbfrange");
        const QStringView view(text);
        qsizetype pos = 0;
        // Where each begin keyword comes next; a keyword not found is not
        // searched for again (a search per section would make reading quadratic).
        qsizetype chars = -2;
        qsizetype ranges = -2;
        while (pos < text.size()) {
            // -2 means not searched yet and -1 none left. A position still at or past pos stays
            // good, so a keyword is searched for again only after reading has passed it.
            if (chars != -1 && chars < pos)
                chars = text.indexOf(beginChar, pos);
            if (ranges != -1 && ranges < pos)
                ranges = text.indexOf(beginRange, pos);
            if (chars < 0 && ranges < 0)
                break;
            const bool isChars = chars >= 0 && (ranges < 0 || chars < ranges);
            const qsizetype bodyStart = isChars ? chars + beginChar.size() : ranges + beginRange.size();
            const QString& endKeyword = isChars ? endChar : endRange;
            const qsizetype end = text.indexOf(endKeyword, bodyStart);
            const qsizetype bodyEnd = end < 0 ? text.size() : end;
            const QStringView body = view.mid(bodyStart, bodyEnd - bodyStart);
            if (!(isChars ? readCharacters(body) : readRanges(body)))
                return false;
            pos = end < 0 ? text.size() : end + endKeyword.size();
        }
        return true;
    }
};

namespace {

std::optional<QString> cmapTextOfStream(const DLPDFStream& stream)
{
    const std::optional<QByteArray> data = stream.data();
    if (!data || stream.isJPEG())
        return std::nullopt;
    return QString::fromLatin1(*data);
}

} // namespace

void DLPDFUnicodeMap::parse(const std::shared_ptr<DLPDFStream>& cmap, const QString* givenText)
{
    Reader reader(DLImportLimits::current());
    // Used CMaps first, outermost last; the chain is bounded and a CMap met
    // twice ends it.
    std::vector<std::shared_ptr<DLPDFStream>> chain;
    if (cmap) {
        // The CMap itself counts as visited, so one that names itself as used ends the chain at
        // once.
        reader.visited.insert(cmap->underlying().identity());
        std::shared_ptr<DLPDFStream> used =
            cmap->dictionary().value(QStringLiteral("UseCMap")).objectAs<DLPDFStream>();
        while (used) {
            if (!reader.visited.insert(used->underlying().identity()).second)
                break;
            if (int(chain.size()) >= reader.limits.maximumCMapChainDepth) {
                reader.truncated = true;
                break;
            }
            chain.push_back(used);
            used = used->dictionary().value(QStringLiteral("UseCMap")).objectAs<DLPDFStream>();
        }
    }
    bool going = true;
    // For A using B using C the chain holds B, C and is read as C, B, with A's own text last, so
    // the nearer CMap's entries are inserted after those it builds on.
    for (auto it = chain.rbegin(); going && it != chain.rend(); ++it) {
        if (std::optional<QString> text = cmapTextOfStream(**it))
            going = reader.readSections(*text);
    }

    // Either a text or a CMap must be given, since cmap is dereferenced when there is no text.
    std::optional<QString> text = givenText ? std::optional<QString>(*givenText) : cmapTextOfStream(*cmap);
    // Stored already here because the two returns below would otherwise lose a truncation met in
    // the chain.
    m_truncated = reader.truncated;
    if (!text)
        return;
    m_source = text;
    const std::optional<std::pair<std::uint64_t, int>> codeSpace = codeSpaceRangeFromCMapContents(*text);
    if (!codeSpace) {
        DLPDFLogImportError(QStringLiteral("Failed to load CMap, code-space range was not found"));
        // m_map is left unset, even if used CMaps gave entries, so decoding falls back to the
        // encoding.
        return;
    }
    m_characterSize = codeSpace->second;
    if (going)
        reader.readSections(*text);
    m_truncated = reader.truncated;
    m_map = std::move(reader.map);
}

// ---- Decoding ------------------------------------------------------------------------

std::optional<QString> DLPDFUnicodeMap::stringFromData(const std::optional<QByteArray>& data) const
{
    return stringFromData(data, m_encoding);
}

std::optional<QString> DLPDFUnicodeMap::stringFromData(const std::optional<QByteArray>& data,
                                                       std::uint32_t encoding) const
{
    if (!data)
        return std::nullopt;
    if (data->isEmpty())
        return QString();
    if (!m_map || m_characterSize == 0)
        return DLPDFStringEncoding::decode(*data, encoding);
    // A CMap that was read but has no entries gives no text instead of falling back to the
    // encoding.
    if (m_map->isEmpty())
        return std::nullopt;
    QString out;
    const qsizetype size = m_characterSize;
    const char* bytes = data->constData();
    // At width 2 five bytes make two codes and the fifth is ignored. Codes missing from the map
    // add nothing to the text.
    for (qsizetype at = 0; at + size <= data->size(); at += size) {
        const auto found = m_map->constFind(integerAtAddress(bytes + at, int(size)));
        if (found != m_map->cend())
            out += *found;
    }
    return out;
}

QString DLPDFUnicodeMap::description() const
{
    const QString name = DLPDFStringEncoding::name(m_encoding);
    if (m_encoding == DLPDFStringEncoding::Invalid || name.isNull())
        return QStringLiteral("[invalid encoding]");
    return name + QStringLiteral(" encoding");
}
