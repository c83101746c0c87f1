#pragma once
// A small writer of Photoshop documents (version 1, RGB; 8 bits, or deeper
// with the samples a test gives and the layers in an "Lr16"/"Lr32" block) for tests,
// fuzz seeds and benchmarks: every PSD fixture is made here, none is
// downloaded. It writes what a reader meets: the header, colour mode data,
// image resources, layer records with masks, blending ranges, names and
// tagged blocks, raw or run-length channels, document-level blocks ("Patt")
// and a raw composite image; action descriptors for tagged blocks; and
// fields a test wants wrong, through the overrides.
//
// Header-only, so test programs, benchmarks and fuzz targets share it
// without a library of their own.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace psdwriter {

// Big-endian fields appended to a byte string.
class Bytes {
public:
    QByteArray data;

    Bytes& u8(unsigned v) { data.append(char(v & 0xFF)); return *this; }
    Bytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Bytes& i16(int v) { return u16(std::uint16_t(std::int16_t(v))); }
    Bytes& i32(std::int32_t v) { return u32(std::uint32_t(v)); }
    Bytes& f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(std::uint32_t(bits >> 32)).u32(std::uint32_t(bits));
    }
    Bytes& ascii(const char* text) { data.append(text); return *this; }
    Bytes& raw(const QByteArray& bytes) { data.append(bytes); return *this; }
    Bytes& zeros(int count) { data.append(QByteArray(count, '\0')); return *this; }
    // A count of UTF-16 units, then the units; with a final zero unit when asked.
    Bytes& unicode(const QString& text, bool terminator = true)
    {
        u32(std::uint32_t(text.size() + (terminator ? 1 : 0)));
        for (QChar c : text)
            u16(c.unicode());
        if (terminator)
            u16(0);
        return *this;
    }
    // A length byte and the text, padded so both take a multiple of `multiple` bytes.
    Bytes& pascal(const QByteArray& text, int multiple)
    {
        const qsizetype start = data.size();
        u8(unsigned(text.size())).raw(text);
        while (multiple > 1 && (data.size() - start) % multiple != 0)
            u8(0);
        return *this;
    }
    // A descriptor key or class identifier: length 0 for four characters.
    Bytes& identifier(const QByteArray& key)
    {
        if (key.size() == 4)
            return u32(0).raw(key);
        return u32(std::uint32_t(key.size())).raw(key);
    }
    // A 32-bit length field written later with `endLength`.
    qsizetype beginLength() { const qsizetype at = data.size(); u32(0); return at; }
    void endLength(qsizetype at, int padTo = 1)
    {
        while (padTo > 1 && (data.size() - at - 4) % padTo != 0)
            u8(0);
        const std::uint32_t length = std::uint32_t(data.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((length >> (24 - 8 * i)) & 0xFF);
    }
};

// ---- action descriptors ----

struct Descriptor;

// One typed item: its type code and the payload after it.
struct Item {
    QByteArray type;
    std::function<void(Bytes&)> payload;
};

struct Descriptor {
    QString name;
    QByteArray classID = "null";
    std::vector<std::pair<QByteArray, Item>> items;

    Descriptor& add(const QByteArray& key, Item item)
    {
        items.emplace_back(key, std::move(item));
        return *this;
    }
    void write(Bytes& out) const
    {
        out.unicode(name).identifier(classID).u32(std::uint32_t(items.size()));
        for (const auto& [key, item] : items) {
            out.identifier(key).raw(item.type);
            if (item.payload)
                item.payload(out);
        }
    }
    QByteArray bytes() const
    {
        Bytes out;
        write(out);
        return out.data;
    }
};

inline Item doubleItem(double v) { return {"doub", [v](Bytes& o) { o.f64(v); }}; }
inline Item unitFloatItem(const QByteArray& unit, double v) { return {"UntF", [=](Bytes& o) { o.raw(unit).f64(v); }}; }
inline Item textItem(const QString& text) { return {"TEXT", [=](Bytes& o) { o.unicode(text); }}; }
inline Item enumItem(const QByteArray& type, const QByteArray& value)
{
    return {"enum", [=](Bytes& o) { o.identifier(type).identifier(value); }};
}
inline Item longItem(std::int32_t v) { return {"long", [v](Bytes& o) { o.i32(v); }}; }
inline Item boolItem(unsigned byte) { return {"bool", [byte](Bytes& o) { o.u8(byte); }}; }
inline Item descriptorItem(Descriptor d) { return {"Objc", [d](Bytes& o) { d.write(o); }}; }
inline Item listItem(std::vector<Item> items)
{
    return {"VlLs", [items](Bytes& o) {
                o.u32(std::uint32_t(items.size()));
                for (const Item& item : items) {
                    o.raw(item.type);
                    if (item.payload)
                        item.payload(o);
                }
            }};
}
inline Item rawItem(const QByteArray& type, const QByteArray& payload = {})
{
    return {type, [payload](Bytes& o) { o.raw(payload); }};
}

// An "RGBC" colour descriptor of components 0…255.
inline Descriptor rgbColor(double red, double green, double blue)
{
    Descriptor d;
    d.classID = "RGBC";
    d.add("Rd  ", doubleItem(red)).add("Grn ", doubleItem(green)).add("Bl  ", doubleItem(blue));
    return d;
}

// ---- pixels ----

// PackBits rows with their 16-bit byte counts first (the layout of a
// run-length channel after its compression code).
inline QByteArray packBitsRows(const QByteArray& samples, int width, int height)
{
    QByteArray counts, rows;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(samples.constData()) + qsizetype(y) * width;
        QByteArray packed;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                packed.append(char(1 - run)).append(char(row[x]));
                x += run;
                continue;
            }
            int literal = 1;
            while (x + literal < width && literal < 128
                   && !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1]))
                ++literal;
            packed.append(char(literal - 1)).append(reinterpret_cast<const char*>(row + x), literal);
            x += literal;
        }
        counts.append(char((packed.size() >> 8) & 0xFF)).append(char(packed.size() & 0xFF));
        rows.append(packed);
    }
    return counts + rows;
}

// ---- documents ----

struct Channel {
    std::int16_t id = 0;
    QByteArray samples;          // width × height bytes of the layer (or of the mask for -2)
    unsigned compression = 1;    // 0 raw, 1 run-length; others written as given, with `samples` as data
    std::optional<QByteArray> data; // the channel's bytes after the compression code, as given
};

struct Mask {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    unsigned defaultColor = 0;
    unsigned flags = 0;
    int size = 20; // 20 or 36 (with the real mask fields); other sizes write zeros
    std::int32_t realTop = 0, realLeft = 0, realBottom = 0, realRight = 0;
};

struct TaggedBlock {
    QByteArray key;
    QByteArray data;
    QByteArray signature = "8BIM";
};

struct Layer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    QByteArray blendModeKey = "norm";
    unsigned opacity = 255;
    unsigned clipping = 0;
    unsigned flags = 0;
    std::optional<Mask> mask;
    bool blendingRanges = true; // the grey range and one pair per channel
    QByteArray name = "Layer";
    std::vector<TaggedBlock> blocks;
    QByteArray signature = "8BIM";

    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Resource {
    std::uint16_t id = 0;
    QByteArray name;
    QByteArray data;
};

struct Document {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    unsigned channels = 3;
    unsigned version = 1;
    unsigned depth = 8;
    unsigned colorMode = 3;
    QByteArray colorModeData;
    std::vector<Resource> resources;
    bool layerSection = true;
    bool negativeLayerCount = false;
    std::vector<Layer> layers;
    // "Lr16" or "Lr32": the layers go into a document-level block of that
    // key, the layer info part left empty, as documents of 16 and 32 bits
    // per channel keep them. Empty: in the layer info part.
    QByteArray deepLayersKey;
    std::vector<TaggedBlock> documentBlocks;
    // The composite image: `channels` planes of width × height samples as
    // stored at `depth` (white when empty), raw (0) or run-length (1).
    std::vector<QByteArray> compositePlanes;
    unsigned compositeCompression = 0;
};

inline void writeTaggedBlock(Bytes& out, const TaggedBlock& block)
{
    out.raw(block.signature).raw(block.key);
    const qsizetype at = out.beginLength();
    out.raw(block.data);
    out.endLength(at, 2);
}

// A channel's bytes after its compression code.
inline QByteArray channelData(const Channel& channel, int width, int height)
{
    if (channel.data)
        return *channel.data;
    if (channel.compression == 1)
        return packBitsRows(channel.samples, width, height);
    return channel.samples;
}

// The layer count, the layer records and the channels' data.
inline void writeLayerInfo(Bytes& out, const Document& doc)
{
    const int count = int(doc.layers.size());
    out.i16(doc.negativeLayerCount ? -count : count);
    std::vector<std::vector<QByteArray>> data;
    for (const Layer& layer : doc.layers) {
        std::vector<QByteArray> channels;
        out.i32(layer.top).i32(layer.left).i32(layer.bottom).i32(layer.right).u16(unsigned(layer.channels.size()));
        for (const Channel& channel : layer.channels) {
            const bool isMask = channel.id == -2 && layer.mask;
            const int w = isMask ? layer.mask->right - layer.mask->left : layer.width();
            const int h = isMask ? layer.mask->bottom - layer.mask->top : layer.height();
            channels.push_back(channelData(channel, w, h));
            out.i16(channel.id).u32(std::uint32_t(channels.back().size() + 2));
        }
        data.push_back(channels);
        out.raw(layer.signature).raw(layer.blendModeKey).u8(layer.opacity).u8(layer.clipping).u8(layer.flags).u8(0);
        const qsizetype extraAt = out.beginLength();
        if (!layer.mask) {
            out.u32(0);
        } else {
            const Mask& m = *layer.mask;
            out.u32(std::uint32_t(m.size));
            if (m.size == 20) {
                out.i32(m.top).i32(m.left).i32(m.bottom).i32(m.right).u8(m.defaultColor).u8(m.flags).u16(0);
            } else if (m.size == 36) {
                out.i32(m.top).i32(m.left).i32(m.bottom).i32(m.right).u8(m.defaultColor).u8(m.flags);
                out.u8(m.flags).u8(m.defaultColor).i32(m.realTop).i32(m.realLeft).i32(m.realBottom).i32(m.realRight);
            } else {
                out.zeros(m.size);
            }
        }
        const qsizetype rangesAt = out.beginLength();
        if (layer.blendingRanges)
            for (size_t i = 0; i <= layer.channels.size(); ++i)
                out.u32(0x0000FFFF).u32(0x0000FFFF);
        out.endLength(rangesAt);
        out.pascal(layer.name, 4);
        for (const TaggedBlock& block : layer.blocks)
            writeTaggedBlock(out, block);
        out.endLength(extraAt);
    }
    for (size_t i = 0; i < doc.layers.size(); ++i)
        for (size_t c = 0; c < doc.layers[i].channels.size(); ++c)
            out.u16(doc.layers[i].channels[c].compression).raw(data[i][c]);
}

inline QByteArray writeDocument(const Document& doc)
{
    Bytes out;
    out.ascii("8BPS").u16(doc.version).zeros(6).u16(doc.channels).u32(doc.height).u32(doc.width).u16(doc.depth)
        .u16(doc.colorMode);
    out.u32(std::uint32_t(doc.colorModeData.size())).raw(doc.colorModeData);

    const qsizetype resourcesAt = out.beginLength();
    for (const Resource& r : doc.resources) {
        out.ascii("8BIM").u16(r.id).pascal(r.name, 2).u32(std::uint32_t(r.data.size())).raw(r.data);
        if (r.data.size() % 2)
            out.u8(0);
    }
    out.endLength(resourcesAt);

    if (!doc.layerSection) {
        out.u32(0);
    } else {
        const qsizetype sectionAt = out.beginLength();
        const qsizetype infoAt = out.beginLength();
        if (doc.deepLayersKey.isEmpty())
            writeLayerInfo(out, doc);
        out.endLength(infoAt, 2);
        out.u32(0); // global layer mask
        if (!doc.deepLayersKey.isEmpty()) {
            Bytes layers;
            writeLayerInfo(layers, doc);
            writeTaggedBlock(out, {doc.deepLayersKey, layers.data});
        }
        for (const TaggedBlock& block : doc.documentBlocks)
            writeTaggedBlock(out, block);
        out.endLength(sectionAt);
    }

    // The composite image, white unless given (1.0 in 32-bit documents).
    std::vector<QByteArray> planes = doc.compositePlanes;
    const int sampleBytes = doc.depth == 16 ? 2 : doc.depth == 32 ? 4 : 1;
    const qsizetype planeSize = qsizetype(doc.width) * doc.height;
    if (planes.empty()) {
        const QByteArray white = sampleBytes == 4 ? QByteArray::fromHex("3F800000") : QByteArray(sampleBytes, char(0xFF));
        planes.assign(doc.channels, white.repeated(planeSize));
    }
    out.u16(doc.compositeCompression);
    if (doc.compositeCompression == 1) {
        // Rows of deep samples are packed as bytes, twice or four times as many.
        QByteArray counts, rows;
        for (const QByteArray& plane : planes) {
            const QByteArray packed = packBitsRows(plane, int(doc.width) * sampleBytes, int(doc.height));
            counts.append(packed.left(2 * qsizetype(doc.height)));
            rows.append(packed.mid(2 * qsizetype(doc.height)));
        }
        out.raw(counts).raw(rows);
    } else {
        for (const QByteArray& plane : planes)
            out.raw(plane);
    }
    return out.data;
}

// ---- tagged block contents ----

// "luni": the Unicode layer name.
inline TaggedBlock unicodeNameBlock(const QString& name)
{
    Bytes b;
    b.unicode(name);
    return {"luni", b.data};
}

// "lsct": a section divider of the given type (1 open folder, 2 closed, 3 bounding marker).
inline TaggedBlock sectionDividerBlock(std::uint32_t type, const QByteArray& key = "lsct")
{
    Bytes b;
    b.u32(type);
    return {key, b.data};
}

// A block holding a 32-bit descriptor version and a descriptor ("SoCo", "GdFl", "PtFl", "vstk", …).
inline TaggedBlock descriptorBlock(const QByteArray& key, const Descriptor& descriptor, std::uint32_t version = 16)
{
    Bytes b;
    b.u32(version);
    descriptor.write(b);
    return {key, b.data};
}

// One "Patt" pattern record of RGB (3) or RGBA (4) raw channels of `depth`
// bits (the planes as stored).
inline QByteArray patternRecord(const QByteArray& identifier, int width, int height, const std::vector<QByteArray>& planes,
                                unsigned version = 1, unsigned depth = 8)
{
    Bytes p;
    const qsizetype at = p.beginLength();
    p.u32(version).u32(3).i16(height).i16(width).unicode(QStringLiteral("pattern"));
    p.u8(unsigned(identifier.size())).raw(identifier);
    p.u32(3); // virtual memory array list version
    const qsizetype listAt = p.beginLength();
    p.i32(0).i32(0).i32(height).i32(width).u32(24);
    for (const QByteArray& plane : planes) {
        p.u32(1); // written
        p.u32(std::uint32_t(23 + plane.size())).u32(depth).i32(0).i32(0).i32(height).i32(width).u16(depth).u8(0).raw(plane);
    }
    p.endLength(listAt);
    p.endLength(at);
    return p.data;
}

// ---- gradients ----

struct GradientColorStop {
    int location = 0;  // 0…4096
    int midpoint = 50; // percent
    std::optional<Descriptor> color; // the "Clr " descriptor; none writes a foreground-colour stop
};

struct GradientTransparencyStop {
    int location = 0;
    int midpoint = 50;
    double opacity = 100; // percent
};

// A gradient fill or overlay descriptor ("GdFl" block content). A missing
// optional item is left out of the descriptor.
struct Gradient {
    QByteArray style = "Lnr ";
    std::optional<double> angle = 0;
    std::optional<double> scale;  // percent
    std::optional<bool> aligned;
    std::optional<bool> reversed;
    std::optional<std::pair<double, double>> offset; // Hrzn, Vrtc in percent
    std::optional<QString> name = QStringLiteral("Custom");
    std::optional<std::vector<GradientColorStop>> colors;
    std::optional<std::vector<GradientTransparencyStop>> transparencies;

    Descriptor descriptor() const
    {
        Descriptor grad;
        grad.classID = "Grdn";
        if (name)
            grad.add("Nm  ", textItem(*name));
        grad.add("GrdF", enumItem("GrdF", "CstS")).add("Intr", doubleItem(4096));
        if (colors) {
            std::vector<Item> items;
            for (const GradientColorStop& stop : *colors) {
                Descriptor d;
                d.classID = "Clrt";
                if (stop.color)
                    d.add("Clr ", descriptorItem(*stop.color)).add("Type", enumItem("Clry", "UsrS"));
                else
                    d.add("Type", enumItem("Clry", "FrgC"));
                d.add("Lctn", longItem(stop.location)).add("Mdpn", longItem(stop.midpoint));
                items.push_back(descriptorItem(d));
            }
            grad.add("Clrs", listItem(items));
        }
        if (transparencies) {
            std::vector<Item> items;
            for (const GradientTransparencyStop& stop : *transparencies) {
                Descriptor d;
                d.classID = "TrnS";
                d.add("Opct", unitFloatItem("#Prc", stop.opacity))
                    .add("Lctn", longItem(stop.location))
                    .add("Mdpn", longItem(stop.midpoint));
                items.push_back(descriptorItem(d));
            }
            grad.add("Trns", listItem(items));
        }
        Descriptor d;
        if (angle)
            d.add("Angl", unitFloatItem("#Ang", *angle));
        d.add("Type", enumItem("GrdT", style));
        if (reversed)
            d.add("Rvrs", boolItem(*reversed ? 1 : 0));
        if (scale)
            d.add("Scl ", unitFloatItem("#Prc", *scale));
        if (aligned)
            d.add("Algn", boolItem(*aligned ? 1 : 0));
        if (offset) {
            Descriptor o;
            o.classID = "Pnt ";
            o.add("Hrzn", unitFloatItem("#Prc", offset->first)).add("Vrtc", unitFloatItem("#Prc", offset->second));
            d.add("Ofst", descriptorItem(o));
        }
        d.add("Grad", descriptorItem(grad));
        return d;
    }
};

// ---- effects, strokes and text ----

// "lfx2": the object-based effects (effects version 0, descriptor version 16).
inline TaggedBlock effectsBlock(const Descriptor& effects)
{
    Bytes b;
    b.u32(0).u32(16);
    effects.write(b);
    return {"lfx2", b.data};
}

// "fxrp": the reference point of the layer's effects.
inline TaggedBlock referencePointBlock(double x, double y)
{
    Bytes b;
    b.f64(x).f64(y);
    return {"fxrp", b.data};
}

// "TySh": a type tool block holding the text ("Txt ") and the text engine
// data ("EngineData", raw), an empty warp and the text bounds.
inline TaggedBlock typeToolBlock(const QString& text, const QByteArray& engineData)
{
    Descriptor textData;
    textData.classID = "TxLr";
    textData.add("Txt ", textItem(text));
    textData.add("EngineData", {"tdta", [engineData](Bytes& o) { o.u32(std::uint32_t(engineData.size())).raw(engineData); }});
    Descriptor warp;
    warp.classID = "warp";
    warp.add("warpStyle", enumItem("warpStyle", "warpNone"));
    Bytes b;
    b.u16(1);
    for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0})
        b.f64(v);
    b.u16(50).u32(16);
    textData.write(b);
    b.u16(1).u32(16);
    warp.write(b);
    b.zeros(32); // left, top, right, bottom
    return {"TySh", b.data};
}

// Text engine data as Photoshop writes its strings: "(", the byte-order
// mark FE FF, the text in UTF-16 big-endian, ")".
inline QByteArray engineDataString(const QString& text)
{
    QByteArray out = QByteArray("(") + char(0xFE) + char(0xFF);
    for (QChar c : text)
        out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    out.append(')');
    return out;
}

} // namespace psdwriter
