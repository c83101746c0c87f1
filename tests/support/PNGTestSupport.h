#pragma once
// Hand-made PNG data shared by the tests: the chunk checksum, and a header
// that declares a size whose pixels are never stored.

#include <QByteArray>
#include <QtEndian>

namespace testsupport {

// The CRC-32 a PNG chunk ends with, over its type and data.
inline quint32 pngChunkCRC(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// The PNG signature, a header chunk declaring the size (8-bit RGBA) and the
// start of a data chunk, and nothing else: the size is readable, the pixels
// are not.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray ihdr("IHDR");
    char size[8];
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    ihdr.append(size, 8);
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char length[4];
    qToBigEndian(quint32(13), length);
    png.append(length, 4);
    png.append(ihdr);
    char crc[4];
    qToBigEndian(pngChunkCRC(ihdr), crc);
    png.append(crc, 4);
    qToBigEndian(quint32(100000), length);
    png.append(length, 4);
    png.append("IDAT");
    return png;
}

} // namespace testsupport
