#pragma once
// One channel of a Photoshop layer: its identifier, lengths and 8-bit
// samples row by row, loaded raw or decoded from run-length (PackBits) rows
// or from zlib streams. Documents of 16 and 32 bits per channel store wider
// samples (big-endian integers, big-endian floats); every loader takes the
// document's depth and keeps 8-bit samples whatever it was.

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

    // `depth` is the document's bits per channel: 8, 16 or 32 (see
    // DLPhotoshopNarrowSamples); a channel of any other depth is left
    // without samples (callers refuse such documents before).
    //
    // Samples as stored, whole samples only (a final partial one is dropped).
    void loadFromRawData(QByteArray bytes, int depth = 8);
    // Decodes `height` run-length rows from the reader, which stands at the
    // rows' 16-bit byte counts, and leaves the reader after the last row.
    // The output index runs on from row to row; only the first height ×
    // width samples are kept (a negative extent counts as 0). Sides beyond
    // the import limits and reads past the data throw DLDataError.
    void loadFromRLEData(DLData& data, std::int64_t height, std::int64_t width, int depth = 8);
    // Inflates `height` rows of `width` samples from a zlib stream (the
    // "ZIP" compressions), then, with `predicted`, undoes the horizontal
    // prediction: 8-bit samples are stored as their difference to the one
    // before them in the row, 16-bit samples likewise as 16-bit words; a
    // 32-bit row is first split into byte planes (all first bytes, then all
    // second bytes …) and the byte difference runs over the whole row.
    // Inflating stops at the rows' size; a stream that ends early leaves the
    // rest 0. False, and nothing loaded, when the stream gives no byte at all
    // (damaged), a side passes the import limits or the depth is unknown.
    bool loadFromZipData(const QByteArray& compressed, std::int64_t height, std::int64_t width, bool predicted,
                         int depth = 8);
    // Red, green or blue: samples of light rather than of coverage.
    bool isColorChannel() const { return m_channelID >= 0 && m_channelID <= 2; }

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

// PackBits with per-row byte counts: decodes `height` rows of `width`
// samples of `depth` bits (8, 16 or 32) from `data` into `output` (the
// samples as stored, height × width × depth / 8 bytes, zero-filled where
// the runs leave it). Shared by layer and pattern channels.
void DLPhotoshopDecodeRunLengthRows(DLData& data, std::int64_t height, std::int64_t width, QByteArray& output,
                                    int depth = 8);
// The same with the byte counts kept apart from the rows (the composite
// image stores the counts of all its channels before all their rows):
// `counts` holds `height` 16-bit counts the caller has checked are there,
// and the reader stands at the first row.
void DLPhotoshopDecodeRunLengthRows(DLData& data, const std::uint8_t* counts, std::int64_t height,
                                    std::int64_t width, QByteArray& output, int depth);

// 8, 16 and 32 bits per channel are read; 1 only occurs in bitmap
// documents, which are not RGB.
bool DLPhotoshopIsSupportedDepth(std::int64_t depth);
// Bytes per sample of a supported depth, else 0.
int DLPhotoshopBytesPerSample(std::int64_t depth);
// Turns samples as stored at `depth` bits into 8-bit samples, in place
// (whole samples only). 16-bit values are scaled with rounding; 32-bit
// floats are clamped to 0…1 and, for colour (`linearLight`), encoded with
// the sRGB curve before the scaling. Unknown depths leave nothing.
void DLPhotoshopNarrowSamples(QByteArray& samples, std::int64_t depth, bool linearLight);
