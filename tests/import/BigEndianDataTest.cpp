/*
 * Exercises the big-endian reader DLData on hand-made bytes: numbers, strings, signatures,
 * colours, data blocks and path records. Several tests are tables whose rows pair input bytes with
 * a lambda calling one read method, and a loop runs each row on a new DLData. The reader keeps a
 * position that its reads move, so the tests check where a read ends as well as what it returns.
 * Malformed but readable input must give a fallback result, while input that is too short must
 * throw DLDataError.
 */
#include "import/DLData.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a row may contain a space, as
// "0072 0000" does.
QByteArray bigEndianHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

} // namespace

TEST(BigEndianData, Numbers)
{
    struct Case {
        const char* what;
        const char* bytes;
        std::function<double(DLData&)> read;
        double expected;
        const char* log; // a line the read logs, or none
    };
    // Fixed-point rows are a signed 32-bit value divided by 2^24: 00800000 is 8388608 / 16777216 =
    // 0.5, and F0800000 is -260046848 / 16777216 = -15.5. By the same rule 20000000 would be 32,
    // which the reader refuses: it logs and returns 0.
    const Case cases[] = {
        {"unsigned char", "FF", [](DLData& d) { return d.readUnsignedChar(); }, 255, nullptr},
        {"signed char", "FF", [](DLData& d) { return d.readSignedChar(); }, -1, nullptr},
        {"unsigned short", "0001", [](DLData& d) { return d.readUnsignedShort(); }, 1, nullptr},
        {"signed short", "FFFE", [](DLData& d) { return d.readSignedShort(); }, -2, nullptr},
        {"unsigned int", "FFFFFFFE", [](DLData& d) { return d.readUnsignedInt(); }, 4294967294.0, nullptr},
        {"signed int", "FFFFFFFE", [](DLData& d) { return d.readSignedInt(); }, -2, nullptr},
        {"fixed point one half", "00800000", [](DLData& d) { return d.readFixedPointNumber(); }, 0.5, nullptr},
        {"fixed point negative", "F0800000", [](DLData& d) { return d.readFixedPointNumber(); }, -15.5, nullptr},
        {"fixed point fine fraction", "01000001", [](DLData& d) { return d.readFixedPointNumber(); },
         1 + 1 / 16777216.0, nullptr},
        {"fixed point out of range", "20000000", [](DLData& d) { return d.readFixedPointNumber(); }, 0,
         "wrong point coordinate"},
        {"float", "3F800000", [](DLData& d) { return d.readFloat(); }, 1.0, nullptr},
        {"double", "C004000000000000", [](DLData& d) { return d.readDouble(); }, -2.5, nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = bigEndianHex(c.bytes);
        DLData data(bytes);
        testsupport::LogCapture log;
        EXPECT_EQ(c.read(data), c.expected) << c.what;
        // The refused coordinate, too, must use up its four bytes, so that the field after it
        // would still be read from the right place.
        EXPECT_EQ(data.position(), std::uint64_t(bytes.size())) << c.what;
        if (c.log)
            EXPECT_TRUE(log.lines.contains(QString::fromLatin1(c.log))) << c.what;
        else
            EXPECT_TRUE(log.lines.isEmpty()) << c.what;
    }
}

TEST(BigEndianData, Strings)
{
    struct Case {
        const char* what;
        const char* bytes;
        std::function<std::optional<QString>(DLData&)> read;
        // An absent value and an empty string are different results: a Unicode count of 0 gives
        // nullopt, a count of 1 holding just the terminator gives an empty QString.
        std::optional<QString> expected;
        std::uint64_t consumed;
    };
    const auto pascal2 = [](DLData& d) { return d.readPascalString(); };
    const auto pascal4 = [](DLData& d) { return d.readPascalStringWithPaddingMultipleOf(4); };
    const auto unicode = [](DLData& d) { return d.readUnicodeString(); };
    const auto preceded = [](DLData& d) { return d.readStringWithPrecedingLength(); };
    // Pascal padding counts the length byte: 1 + 5 letters = 6 bytes, rounded up to 8 for a
    // multiple of 4. A Unicode count is in 16-bit units and includes a terminator if there is one,
    // so count 4 takes 4 + 4 * 2 = 12 bytes and yields three letters.
    const Case cases[] = {
        {"Pascal length 4 padded to 6", "04414243440000", pascal2, QStringLiteral("ABCD"), 6},
        {"Pascal length 3 needs no padding", "034142430000", pascal2, QStringLiteral("ABC"), 4},
        {"Pascal empty padded to 2", "0000", pascal2, std::nullopt, 2},
        {"Pascal empty padded to 4", "0000000000", pascal4, std::nullopt, 4},
        {"Pascal length 5 padded to 8", "054142434445000000", pascal4, QStringLiteral("ABCDE"), 8},
        {"Pascal text that is not UTF-8", "02FFFE", pascal2, std::nullopt, 4},
        {"Pascal text cut at a zero byte", "03410042", pascal2, QStringLiteral("A"), 4},
        {"Unicode count 0", "00000000", unicode, std::nullopt, 4},
        {"Unicode count 1 of a terminator", "000000010000", unicode, QString(), 6},
        {"Unicode three letters and a terminator", "00000004004C00790072 0000", unicode, QStringLiteral("Lyr"),
         12},
        {"Unicode without terminator", "0000000200E9002E", unicode, QStringLiteral("é."), 8},
        {"Unicode surrogate pair", "00000002D83DDE00", unicode, QString::fromUtf8("\xF0\x9F\x98\x80"), 8},
        {"preceding length", "00000003616263", preceded, QStringLiteral("abc"), 7},
        {"preceding length 0 means four", "00000000436C7220", preceded, QStringLiteral("Clr "), 8},
        {"long key", "0000000B66696C6C456E61626C6564", preceded, QStringLiteral("fillEnabled"), 15},
    };
    for (const Case& c : cases) {
        QByteArray bytes = bigEndianHex(c.bytes);
        // With bytes following the string, a read that takes too much ends at a wrong position
        // instead of running into the end of the data.
        bytes.append("tail");
        DLData data(bytes);
        const std::optional<QString> text = c.read(data);
        EXPECT_EQ(text.has_value(), c.expected.has_value()) << c.what;
        if (text && c.expected)
            EXPECT_EQ(*text, *c.expected) << c.what;
        EXPECT_EQ(data.position(), c.consumed) << c.what;
    }
}

TEST(BigEndianData, StringOfLengthZeroReadsNothing)
{
    DLData data(QByteArray("abc"));
    EXPECT_FALSE(data.readStringOfLength(0).has_value());
    EXPECT_EQ(data.position(), 0u);
}

TEST(BigEndianData, Signatures)
{
    DLData data(QByteArray("8BIMlrFX"));
    // isAnyFromSignatures moves on by four bytes only on a match, so a caller can try another list
    // at the same place; isSignature consumes its four bytes either way, and going back takes
    // setPosition.
    EXPECT_FALSE(data.isAnyFromSignatures({"8B64", "8BPS"}));
    EXPECT_EQ(data.position(), 0u) << "no match leaves the position";
    EXPECT_TRUE(data.isAnyFromSignatures({"8B64", "8BIM"}));
    EXPECT_EQ(data.position(), 4u);
    EXPECT_FALSE(data.isSignature("lfx2"));
    EXPECT_EQ(data.position(), 8u) << "a mismatch still advances";
    data.setPosition(4);
    EXPECT_TRUE(data.isSignature("lrFX"));
    // Two bytes remain from position 6. isAnyFromSignatures answers false here, while isSignature
    // on too few bytes throws, as the row with "8BI" below expects.
    data.setPosition(6);
    EXPECT_FALSE(data.isAnyFromSignatures({"FXzz"})) << "a signature longer than the bytes left does not match";
    EXPECT_EQ(data.position(), 6u);
}

TEST(BigEndianData, ColorAndData)
{
    // Two bytes of colour space, then four 16-bit components, 10 bytes in all. 7FFF is 32767 /
    // 65535, about 0.499992, hence the tolerance for blue. The fourth component is 0 and yet alpha
    // must be 1, so it is not an alpha value.
    DLData rgb(bigEndianHex("0000FFFF00007FFF0000"));
    const platform::RGBA c = rgb.readColor().srgbComponents();
    EXPECT_DOUBLE_EQ(c.red, 1.0);
    EXPECT_DOUBLE_EQ(c.green, 0.0);
    EXPECT_NEAR(c.blue, 0.5, 1e-4);
    EXPECT_DOUBLE_EQ(c.alpha, 1.0);
    EXPECT_EQ(rgb.position(), 10u);

    testsupport::LogCapture log;
    // With colour space 2 the read stops after those two bytes and returns opaque black, leaving
    // the eight component bytes unread.
    DLData other(bigEndianHex("0002FFFF00007FFF0000"));
    const platform::RGBA black = other.readColor().srgbComponents();
    EXPECT_EQ(black, (platform::RGBA{0, 0, 0, 1}));
    EXPECT_EQ(other.position(), 2u);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("color space isn't RGB")));

    DLData bytes(QByteArray("abcdef"));
    bytes.setPosition(1);
    EXPECT_EQ(bytes.readDataOfLength(3), QByteArray("bcd"));
    EXPECT_EQ(bytes.readDataOfLength(0), QByteArray());
    EXPECT_EQ(bytes.position(), 4u);
}

TEST(BigEndianData, ReadsPastTheEndThrowWithoutReading)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::uint64_t position;
        std::function<void(DLData&)> read;
    };
    // The huge lengths test the bounds arithmetic: FFFFFFFF units are 8589934590 bytes, more than
    // 32 bits hold, and position 1 plus the largest 64-bit length wraps round to 0, so a check
    // that adds the two would let it pass.
    const Case cases[] = {
        {"short of one byte", QByteArray(1, 'x'), 0, [](DLData& d) { d.readUnsignedShort(); }},
        {"int at the end", QByteArray(4, 'x'), 2, [](DLData& d) { d.readSignedInt(); }},
        {"position past the end", QByteArray(4, 'x'), 9, [](DLData& d) { d.readUnsignedChar(); }},
        {"double", QByteArray(7, 'x'), 0, [](DLData& d) { d.readDouble(); }},
        {"signature", QByteArray("8BI"), 0, [](DLData& d) { d.isSignature("8BIM"); }},
        {"string longer than the data", QByteArray(3, 'x'), 0, [](DLData& d) { d.readStringOfLength(4); }},
        {"huge Unicode count", bigEndianHex("FFFFFFFF0041"), 0, [](DLData& d) { d.readUnicodeString(); }},
        {"huge preceding length", bigEndianHex("7FFFFFFF41"), 0, [](DLData& d) { d.readStringWithPrecedingLength(); }},
        {"Pascal text cut", bigEndianHex("0541"), 0, [](DLData& d) { d.readPascalString(); }},
        {"data of huge length", QByteArray(3, 'x'), 1,
         [](DLData& d) { d.readDataOfLength(std::numeric_limits<std::uint64_t>::max()); }},
        {"colour cut", bigEndianHex("0000FFFF"), 0, [](DLData& d) { d.readColor(); }},
        {"path cut", bigEndianHex("0006"), 0, [](DLData& d) { d.readPathWithSize({10, 10}, 26); }},
    };
    for (const Case& c : cases) {
        // A copy of exactly the bytes, so AddressSanitizer sees any read past them.
        DLData data(QByteArray(c.bytes.constData(), c.bytes.size()));
        // Setting a position past the end must be accepted, since this call stands outside
        // EXPECT_THROW; the read that follows has to throw.
        data.setPosition(c.position);
        EXPECT_THROW(c.read(data), DLDataError) << c.what;
    }
}

namespace {

// A path record: a selector and 24 bytes.
QByteArray bigEndianPathRecord(std::uint16_t selector, const QByteArray& body = {})
{
    QByteArray record;
    record.append(char(selector >> 8)).append(char(selector & 0xFF));
    record.append(body);
    record.append(QByteArray(24 - body.size(), '\0'));
    return record;
}

// Selector 0 starts a closed subpath and 3 an open one; the number of knots to follow sits in the
// first two body bytes, high byte first.
QByteArray bigEndianSubpathRecord(std::uint16_t selector, std::uint16_t knots)
{
    return bigEndianPathRecord(selector, QByteArray().append(char(knots >> 8)).append(char(knots & 0xFF)));
}

// A knot whose three points are all (x, y), as fractions 0 or 1.
QByteArray bigEndianKnotRecord(int x, int y)
{
    // Vertical comes before horizontal, each as a fixed-point number whose top byte is the integer
    // part: char(1) and three zeros make 01000000, which reads as 1.0. Three points of 8 bytes
    // fill the 24-byte body exactly.
    QByteArray point;
    point.append(char(y)).append(3, '\0').append(char(x)).append(3, '\0');
    return bigEndianPathRecord(1, point + point + point);
}

} // namespace

TEST(BigEndianData, UnitSquarePathSpansTheSize)
{
    const QByteArray resource = bigEndianPathRecord(6) + bigEndianSubpathRecord(0, 4) + bigEndianKnotRecord(0, 0) + bigEndianKnotRecord(1, 0)
                                + bigEndianKnotRecord(1, 1) + bigEndianKnotRecord(0, 1);
    DLData data(resource);
    testsupport::LogCapture log;
    const BezierPath path = data.readPathWithSize({200, 100}, std::uint64_t(resource.size()));
    EXPECT_TRUE(log.lines.isEmpty());
    // One MoveTo, four curves, the last leading back to the first knot, and a ClosePath make 6. A
    // different count ends the test, because the lines below index into the path.
    ASSERT_EQ(path.elementCount(), 6);
    EXPECT_EQ(path.elementAtIndex(0), PathElementType::MoveTo);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(path.elementAtIndex(i), PathElementType::CurveTo);
    EXPECT_EQ(path.elementAtIndex(5), PathElementType::ClosePath);
    const platform::Rect bounds = path.bounds();
    EXPECT_EQ(bounds, (platform::Rect{0, 0, 200, 100}));
    Point points[3];
    path.elementAtIndex(0, points);
    EXPECT_EQ(points[0], (Point{0, 100})) << "vertical fractions count downwards";
    EXPECT_EQ(data.position(), std::uint64_t(resource.size()));
}

TEST(BigEndianData, MalformedPathRecordsAreLoggedAndSkipped)
{
    struct Case {
        const char* what;
        QByteArray resource;
        int elements;
        // Null means that the row makes no claim about the log, unlike in the Numbers test, where
        // null demands silence.
        const char* log;
    };
    // A subpath enters the path only when all its announced knots have arrived: 3 announced and 2
    // given yields 0 elements. An open subpath with two knots gives a MoveTo and a CurveTo, hence
    // the 2 in the other rows.
    const Case cases[] = {
        {"first record not the fill rule", bigEndianPathRecord(8) + bigEndianSubpathRecord(3, 2) + bigEndianKnotRecord(0, 0) + bigEndianKnotRecord(1, 1),
         2, "error, first path data type should be 6"},
        {"knot outside a subpath", bigEndianPathRecord(6) + bigEndianKnotRecord(0, 0), 0, "error, got knot, but there is no subpath"},
        {"subpath abandoned for a new one",
         bigEndianPathRecord(6) + bigEndianSubpathRecord(3, 3) + bigEndianKnotRecord(0, 0) + bigEndianSubpathRecord(3, 2) + bigEndianKnotRecord(0, 0)
             + bigEndianKnotRecord(1, 1),
         2, "error, starting new subpath while in another subpath"},
        {"knots missing before the end", bigEndianPathRecord(6) + bigEndianSubpathRecord(0, 3) + bigEndianKnotRecord(0, 0) + bigEndianKnotRecord(1, 1), 0,
         nullptr},
        {"other records skipped", bigEndianPathRecord(6) + bigEndianPathRecord(7) + bigEndianPathRecord(8) + bigEndianSubpathRecord(3, 2)
                                      + bigEndianKnotRecord(0, 0) + bigEndianKnotRecord(1, 1),
         2, nullptr},
    };
    for (const Case& c : cases) {
        DLData data(c.resource);
        testsupport::LogCapture log;
        const BezierPath path = data.readPathWithSize({10, 10}, std::uint64_t(c.resource.size()));
        EXPECT_EQ(path.elementCount(), c.elements) << c.what;
        if (c.log)
            EXPECT_TRUE(log.lines.contains(QString::fromLatin1(c.log))) << c.what << ": " << log.lines.join('|').toStdString();
    }
}
