#pragma once
// One channel of a Photoshop layer: its identifier, lengths and 8-bit
// samples row by row, loaded raw or decoded from run-length (PackBits) rows
// or from zlib streams.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class DLData;

// A layer's or channel's blending range: black and white points of source or destination.
struct DLPhotoshopBlendRange {
    std::uint64_t black1 = 0;
    std::uint64_t black2 = 0;
    std::uint64_t white1 = 0;
    std::uint64_t white2 = 0;
    friend bool operator==(const DLPhotoshopBlendRange&, const DLPhotoshopBlendRange&) = default;
};

class DLPhotoshopChannel {
public:
    // 0 red, 1 green, 2 blue, -1 transparency, -2 user layer mask, -3 real user layer mask.
    static std::shared_ptr<DLPhotoshopChannel> channelWithID(std::int64_t channelID, std::uint64_t length);

    std::uint64_t length() const { return m_length; }
    void setLength(std::uint64_t length) { m_length = length; }
    std::uint64_t compression() const { return m_compression; }
    void setCompression(std::uint64_t compression) { m_compression = compression; }
    std::int64_t channelID() const { return m_channelID; }
    void setChannelID(std::int64_t channelID) { m_channelID = channelID; }
    // The samples; none until loaded.
    bool hasRawData() const { return m_hasRawData; }
    const QByteArray& rawData() const { return m_rawData; }
    DLPhotoshopBlendRange blendingSource;
    DLPhotoshopBlendRange blendingDestination;

    void loadFromRawData(const QByteArray& bytes);
    // Decodes `height` run-length rows from the reader, which stands at the
    // rows' 16-bit byte counts, and leaves the reader after the last row.
    // The output index runs on from row to row; only the first height ×
    // width bytes are kept (a negative extent counts as 0). Sides beyond
    // the import limits and reads past the data throw DLDataError.
    void loadFromRLEData(DLData& data, std::int64_t height, std::int64_t width);
    // Inflates `height` rows of `width` bytes from a zlib stream (the
    // "ZIP" compressions), then, with `predicted`, undoes the horizontal
    // prediction (each byte stored as its difference to the one before it in
    // the row). Inflating stops at height × width bytes; a stream that ends
    // early leaves the rest 0. False, and nothing loaded, when the stream
    // gives no byte at all (damaged) or a side passes the import limits.
    bool loadFromZipData(const QByteArray& compressed, std::int64_t height, std::int64_t width, bool predicted);

    // "red channel", "green channel", "blue channel", "transparency mask",
    // "user supplied layer mask", "real user supplied layer mask", or
    // "undefined channel name".
    QString channelIDName() const;

private:
    std::uint64_t m_length = 0;
    std::uint64_t m_compression = 0;
    std::int64_t m_channelID = 0;
    QByteArray m_rawData;
    bool m_hasRawData = false;
};

// PackBits with per-row byte counts: decodes `height` rows from `data`
// into `output` (height × width bytes, zero-filled where the runs leave
// it). Shared by layer and pattern channels.
void DLPhotoshopDecodeRunLengthRows(DLData& data, std::int64_t height, std::int64_t width, QByteArray& output);
