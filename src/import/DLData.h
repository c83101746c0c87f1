#pragma once
// A forward reader of big-endian fields over a block of bytes. Binary files
// of other applications (colour swatches, Photoshop documents) store their
// numbers big-endian; each read decodes one field at the position and moves
// past it.
//
// The bytes come from outside, so every read checks the bytes left before
// it touches them and throws DLDataError when they do not suffice; lengths
// and counts read from the data are checked the same way before anything is
// allocated for them. The importer's guarded block turns the error into a
// failed import; nothing is read past the end.

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

// A read that does not fit in the data, or a structure the reader refuses
// (nesting too deep, a size beyond the import limits).
class DLDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DLData {
public:
    DLData() = default;
    explicit DLData(QByteArray data) : m_data(std::move(data)) {}

    const QByteArray& data() const { return m_data; }
    std::uint64_t length() const { return std::uint64_t(m_data.size()); }
    // The next byte to read, counted from 0. It may be set anywhere (also
    // past the end: the next read then fails).
    std::uint64_t position() const { return m_position; }
    void setPosition(std::uint64_t position) { m_position = position; }
    // Bytes from the position to the end; 0 when the position is past it.
    std::uint64_t bytesLeft() const { return m_position < length() ? length() - m_position : 0; }
    bool isAtEnd() const { return m_position >= length(); }

    // Throws DLDataError unless `count` bytes remain at the position.
    void require(std::uint64_t count) const;
    // The next `count` bytes, checked, and the position moved past them.
    const std::uint8_t* take(std::uint64_t count);
    // Moves forward without reading (a skip past the end fails the next read).
    void skip(std::uint64_t count) { m_position += count; }

    // Reads as many bytes as the signature has and compares them; the
    // position moves past them whether or not they match.
    bool isSignature(std::string_view signature);
    // The first signature whose bytes are next, moving past it; false, with
    // the position unchanged, when none is.
    bool isAnyFromSignatures(std::initializer_list<std::string_view> signatures);

    std::uint8_t readUnsignedChar();
    std::int8_t readSignedChar();
    std::uint16_t readUnsignedShort();
    std::int16_t readSignedShort();
    std::uint32_t readUnsignedInt();
    std::int32_t readSignedInt();
    // The path coordinate: a signed fixed-point number with 8 integer and 24
    // fraction bits, valid for integer parts from -16 to 15.
    double readFixedPointNumber();
    double readFloat();
    double readDouble();

    // The bytes as UTF-8 up to the first zero byte; none for a length of 0
    // or bytes that are not UTF-8. The position moves past all n bytes.
    std::optional<QString> readStringOfLength(std::uint64_t length);
    // A length byte and that many bytes of text, padded so that the length
    // byte and the text take a multiple of `multiple` bytes.
    std::optional<QString> readPascalStringWithPaddingMultipleOf(int multiple);
    std::optional<QString> readPascalString() { return readPascalStringWithPaddingMultipleOf(2); }
    // A 32-bit count of UTF-16 code units, then the units. None for a count
    // of 0; a final zero unit ends the text and is not part of it.
    std::optional<QString> readUnicodeString();
    // A 32-bit length, then that many bytes of text; a length of 0 means 4
    // (the four-character keys of descriptors).
    std::optional<QString> readStringWithPrecedingLength();
    // A 16-bit colour space; space 0 (RGB) is followed by three 16-bit
    // components and two unused bytes. Any other space is logged and reads
    // as opaque black after its two bytes.
    platform::Color readColor();
    QByteArray readDataOfLength(std::uint64_t length);

    // A path resource: 26-byte records from the position up to `length`
    // bytes further on (rounded up to even), points as fractions of `size`
    // with the vertical axis pointing down.
    platform::BezierPath readPathWithSize(platform::Size size, std::uint64_t length);

private:
    QByteArray m_data;
    std::uint64_t m_position = 0;
};
