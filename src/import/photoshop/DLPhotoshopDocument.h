#pragma once
// A Photoshop document as read: the header values, the path resources, the
// layers in file order (bottom-most first) with their records, channels,
// masks, names and additional layer information, and the patterns of the
// document's "Patt" block as images. Only version 1 RGB documents of 8, 16
// or 32 bits per channel are read (channels of every depth become 8-bit
// samples; the layers of deep documents come from their "Lr16" or "Lr32"
// block). The merged composite image at the end of the file is read only
// for a deep document without layers (the image codecs read the 8-bit one).
//
// A malformed structure logs a short message and ends the read with
// isValid() false; what was read before stays. Outside input is bounded by
// DLImportLimits: every document, layer, mask and pattern rectangle at most
// maximumImageSide pixels a side, all decoded planes together at most
// maximumDecodedPlaneBytes; past either the read fails the same way. A read
// past the end of the data throws DLDataError out of the constructor (the
// importer's guarded block reports it); so does a document with layers
// that ends before its composite image does (which is not decoded).

#include "import/photoshop/DLPhotoshopLayer.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class DLData;

class DLPhotoshopDocument {
public:
    // Reads the data at once; test isRGB() and isValid() afterwards.
    explicit DLPhotoshopDocument(const QByteArray& data);

    bool isValid() const { return m_isValid; }
    // The data begins with the Photoshop signature "8BPS".
    bool hasSignature() const { return m_hasSignature; }
    // The header's version (1; 2 for large documents, which are not read); 0
    // before it was read.
    int version() const { return m_version; }
    // The header's colour mode is 3; false until the mode has been read.
    bool isRGB() const { return m_isRGB; }
    // The header's bits per channel; 8 until it has been read.
    int depth() const { return m_depth; }
    // "number_channels", "height", "width", "depth", "color_mode" and, when
    // the document has a layer section, "layer count".
    const platform::ValueDictionary& properties() const { return m_properties; }
    const std::vector<std::shared_ptr<DLPhotoshopLayer>>& layers() const { return m_layers; }
    const std::vector<std::shared_ptr<DLPhotoshopLayer>>& getLayers() const { return m_layers; }
    // Path resources by name ("Nameless path" for a path without one).
    const std::map<QString, platform::BezierPath>& paths() const { return m_paths; }
    // Pattern identifier → image.
    const std::map<QString, std::shared_ptr<platform::Image>>& patterns() const { return m_patterns; }
    // The merged image of a 16- or 32-bit document without layers, opaque,
    // its samples made 8-bit as the layers' are; none for other documents
    // and when it could not be read (cut short, damaged, an unknown
    // compression, past maximumPixelCount or the decoding budget: logged).
    std::shared_ptr<platform::Image> compositeImage() const { return m_composite; }
    // Hands the composite image over; the document keeps none after.
    std::shared_ptr<platform::Image> takeCompositeImage() { return std::move(m_composite); }
    // Layer channels whose pixels were left out because their compression
    // is not one the reader knows (each also logged "unimplemented
    // compression"), in file order.
    struct UnreadChannel {
        QString layerName;
        QString channelName;
        unsigned compression = 0;
    };
    const std::vector<UnreadChannel>& unreadChannels() const { return m_unreadChannels; }

    // ("width", "height") of the header; zero before it was read.
    platform::Size size() const;

    static DLPhotoshopDimensions readDimensionsFrom(DLData& data);
    static DLPhotoshopBlendRange readBlendDataFrom(DLData& data);
    platform::BezierPath readPathFrom(DLData& data, std::uint64_t length) const;
    // Reads one block of additional layer information whose key was just
    // read: its length and data, kept in the layer under the key. False,
    // reading nothing, for a key it does not know.
    bool readAdditionalLayerInformationForKey(const QString& key, DLPhotoshopLayer& layer, DLData& data);

private:
    bool readFromData(const QByteArray& bytes);
    bool readImageResources(DLData& data);
    // The layer and mask information up to `sectionEnd`.
    bool readLayerSection(DLData& data, std::uint64_t sectionEnd);
    bool readLayerInfo(DLData& data);
    bool readLayerRecord(DLData& data);
    bool readChannelData(DLData& data);
    bool readPatterns(DLData& data, std::uint64_t end);
    // Reads the composite image at the reader's position into m_composite;
    // a read past the end throws DLDataError.
    void readCompositeImage(DLData& data);
    // Checks, without decoding, that the composite image at the reader's
    // position is there whole (raw or run-length); throws DLDataError when
    // the data ends before it does.
    void requireCompositeImage(DLData& data);
    bool withinSideLimit(const DLPhotoshopDimensions& rect, const char* what) const;
    bool spendPlaneBytes(std::uint64_t bytes);
    // Gives back what was spent on `spent` stored bytes beyond the `kept` ones.
    void returnPlaneBytes(std::uint64_t spent, qsizetype kept);
    // Of the header's depth; 0 before it was read or when unknown.
    int sampleBytes() const;

    bool m_isValid = false;
    bool m_hasSignature = false;
    std::uint16_t m_version = 0;
    bool m_isRGB = false;
    platform::ValueDictionary m_properties;
    std::vector<std::shared_ptr<DLPhotoshopLayer>> m_layers;
    std::map<QString, platform::BezierPath> m_paths;
    std::map<QString, std::shared_ptr<platform::Image>> m_patterns;
    std::shared_ptr<platform::Image> m_composite;
    std::vector<UnreadChannel> m_unreadChannels;
    std::uint64_t m_planeBytes = 0;
    std::uint16_t m_depth = 8;
};
