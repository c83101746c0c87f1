/*
 * Checks how the Photoshop document reader turns single tagged blocks of a layer into entries of
 * the layer's additionalInformation. Each test builds a block's bytes, passes them through
 * readPSDBlock, and then inspects the stored values, the layer's state or the captured log. The
 * byte builders in the anonymous namespace lay out whole effect records, so a test can damage one
 * byte or cut the block at a known place. Blocks that depend on each other are read into one
 * shared layer, in the order the test gives.
 */
#include "import/DLData.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopDocument.h"

#include "platform/ArchivedObjects.h"

#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using psdwriter::Bytes;
using psdwriter::TaggedBlock;

namespace {

// Outcome of one read. The layer is shared with the caller when one was passed in, so a later read
// into the same layer also changes what an earlier result shows.
struct PSDBlockResult {
    std::shared_ptr<DLPhotoshopLayer> layer;
    // Holds what was logged during the read itself, because the capture starts only after the
    // document has been built.
    QStringList log;
    bool handled = false;
    // True when the reader stopped exactly behind the block's data. A reader that leaves this
    // position would take the following block's key from the wrong bytes.
    bool atBlockEnd = false;
};

// Runs the block reader on one tagged block (key, length, data) of a
// document of 20 × 10 pixels, as the layer reader calls it after the key.
PSDBlockResult readPSDBlock(const QByteArray& key, const QByteArray& blockData, std::shared_ptr<DLPhotoshopLayer> layer = {})
{
    psdwriter::Document header;
    header.width = 20;
    header.height = 10;
    header.layerSection = false;
    DLPhotoshopDocument document(psdwriter::writeDocument(header));
    Bytes bytes;
    // The block is its 32-bit length, its data and then four bytes of a following block. Thanks to
    // that tail, a reader that runs slightly past the data still finds bytes, and the mistake
    // shows in the position instead of as a failed read.
    bytes.u32(std::uint32_t(blockData.size())).raw(blockData).ascii("next");
    DLData data(bytes.data);
    PSDBlockResult result;
    result.layer = layer ? layer : DLPhotoshopLayer::layerWithDocumentSize(document.size());
    testsupport::LogCapture log;
    result.handled = document.readAdditionalLayerInformationForKey(QString::fromLatin1(key), *result.layer, data);
    result.log = log.lines;
    // The 4 is the length field: a block with 12 data bytes must leave the position at 16, just
    // before "next".
    result.atBlockEnd = data.position() == std::uint64_t(4 + blockData.size());
    return result;
}

// The key looked up may differ from the key of the block that was read, as some blocks store their
// result under another name.
platform::Value psdBlockInformation(const PSDBlockResult& r, const char* key)
{
    return r.layer->additionalInformation.value(QString::fromLatin1(key));
}

// Effect records with fields that pass their tests.
void psdShadowRecord(Bytes& b, std::uint32_t size)
{
    // The size field doesn't count itself. Behind it come 20 bytes of numbers, 10 of colour, 8 of
    // blend mode and 3 single bytes, which makes 41; the second colour adds 10 more for 51. Any
    // other size would disagree with the bytes written.
    b.u32(size).u32(2).i32(5).i32(75).i32(120).i32(4);
    b.u16(0).u16(0xFFFF).u16(0).u16(0).u16(0); // colour
    b.ascii("8BIMmul ").u8(1).u8(1).u8(1);
    if (size == 51)
        b.u16(0).u16(0).u16(0).u16(0xFFFF).u16(0);
}

// The size must fit the other arguments, since nothing here computes it: 32 for version 0, 42 for
// an outer glow of version 2, and 43 for an inner one, which has an extra byte before its second
// colour.
void psdGlowRecord(Bytes& b, std::uint32_t size, std::uint32_t version, bool inner)
{
    b.u32(size).u32(version).i32(3).i32(50);
    b.u16(0).zeros(8).ascii("8BIMscrn").u8(1).u8(1);
    if (version == 2) {
        if (inner)
            b.u8(0);
        b.u16(0).zeros(8);
    }
}

void psdBevelRecord(Bytes& b)
{
    // The 58 covers 16 bytes of numbers, two blend modes of 8, two colours of 10 and six single
    // bytes.
    b.u32(58).u32(0).i32(120).i32(1).i32(2).ascii("8BIMscrn").ascii("8BIMmul ");
    b.u16(0).zeros(8).u16(0).zeros(8).u8(1).u8(1).u8(1).u8(1).u8(1).u8(0);
}

QByteArray psdEffectsBlock(std::uint16_t count, std::uint32_t sofiSize)
{
    Bytes b;
    // The common record comes first and counts towards the total, so six means this one plus five
    // effects. Its visibility byte lands at offset 20 and the first effect's signature at offset
    // 23; the tests that damage single bytes rely on these offsets.
    b.u16(0).u16(count).ascii("8BIMcmnS").u32(7).u32(0).u8(1).u16(0);
    b.ascii("8BIMdsdw");
    psdShadowRecord(b, 51);
    b.ascii("8BIMisdw");
    psdShadowRecord(b, 41);
    b.ascii("8BIMoglw");
    psdGlowRecord(b, 42, 2, false);
    b.ascii("8BIMiglw");
    psdGlowRecord(b, 32, 0, true);
    b.ascii("8BIMbevl");
    psdBevelRecord(b);
    // The seventh record always carries 34 bytes after its size field, whatever sofiSize says, so
    // a caller can declare a size that the reader must refuse.
    if (count == 7) {
        b.ascii("8BIMsofi").u32(sofiSize).u32(2).ascii("8BIMnorm").u16(0).zeros(8).u8(255).u8(1).u16(0).zeros(8);
    }
    return b.data;
}

} // namespace

TEST(PhotoshopAdditionalInformation, SmallValues)
{
    struct Case {
        const char* key;
        QByteArray data;
        std::function<void(const platform::Value&)> check;
    };
    // Opacity is scaled from a byte, so 128 becomes 128 / 255, about 0.502. The layer id is read
    // as signed, so FFFFFFFE gives -2, and a nonzero byte such as 2 counts as true. An infinite
    // reference point coordinate is stored as 0 while its finite neighbour is kept.
    const Case cases[] = {
        {"iOpa", QByteArray(1, char(255)), [](const platform::Value& v) { EXPECT_EQ(v.toDouble(), 1.0); }},
        {"iOpa", QByteArray(1, char(128)), [](const platform::Value& v) { EXPECT_NEAR(v.toDouble(), 0.502, 1e-3); }},
        {"lnsr", "rend", [](const platform::Value& v) { EXPECT_EQ(v.toString(), QStringLiteral("rend")); }},
        {"lyid", QByteArray::fromHex("FFFFFFFE"), [](const platform::Value& v) { EXPECT_EQ(v.toInteger(), -2); }},
        {"lclr", QByteArray::fromHex("00000003"), [](const platform::Value& v) { EXPECT_EQ(v.toInteger(), 3); }},
        {"knko", QByteArray(1, char(2)), [](const platform::Value& v) { EXPECT_EQ(v.type(), platform::Value::Type::Bool); EXPECT_TRUE(v.toBool()); }},
        {"clbl", QByteArray(4, '\0'), [](const platform::Value& v) { EXPECT_FALSE(v.toBool()); }},
        {"shmd", QByteArray(12, 'x'), [](const platform::Value& v) { EXPECT_EQ(v.type(), platform::Value::Type::String); }},
        {"lyvr", QByteArray::fromHex("00000046"), [](const platform::Value& v) { EXPECT_EQ(v.toInteger(), 70); }},
        {"fxrp", Bytes().f64(1.5).f64(-2).data,
         [](const platform::Value& v) { EXPECT_EQ(v.toArray(), (platform::ValueArray{1.5, -2.0})); }},
        {"fxrp", Bytes().f64(std::numeric_limits<double>::infinity()).f64(2).data,
         [](const platform::Value& v) { EXPECT_EQ(v.toArray(), (platform::ValueArray{0.0, 2.0})); }},
    };
    for (const Case& c : cases) {
        const PSDBlockResult r = readPSDBlock(c.key, c.data);
        EXPECT_TRUE(r.handled) << c.key;
        EXPECT_TRUE(r.atBlockEnd) << c.key;
        c.check(psdBlockInformation(r, c.key));
    }
}

TEST(PhotoshopAdditionalInformation, SectionDividers)
{
    struct Case {
        const char* what;
        QByteArray key;
        QByteArray data;
        bool hasBlendKey;
    };
    // A blend mode key is expected only from a block of exactly 12 bytes whose signature is 8BIM.
    // The wrong signature and the 16-byte form still yield the type and still end at the block's
    // end.
    const Case cases[] = {
        {"length 4", "lsct", QByteArray::fromHex("00000001"), false},
        {"length 12 with 8BIM", "lsct", QByteArray::fromHex("00000003") + "8BIMpass", true},
        {"length 12 without 8BIM", "lsdk", QByteArray::fromHex("00000003") + "XXXXpass", false},
        {"length 16", "lsct", QByteArray::fromHex("00000001") + "8BIMnorm" + QByteArray(4, '\0'), false},
    };
    for (const Case& c : cases) {
        const PSDBlockResult r = readPSDBlock(c.key, c.data);
        const platform::ValueDictionary divider = psdBlockInformation(r, c.key.constData()).toDictionary();
        // The type is a big-endian 32-bit number, so for these small values its last byte, at
        // index 3, is the whole value.
        EXPECT_EQ(divider.value(QStringLiteral("type")).toInteger(), std::uint8_t(c.data[3])) << c.what;
        EXPECT_EQ(divider.contains(QStringLiteral("blendModeKey")), c.hasBlendKey) << c.what;
        if (c.hasBlendKey)
            EXPECT_EQ(divider.value(QStringLiteral("blendModeKey")).toString(), QStringLiteral("pass")) << c.what;
        EXPECT_TRUE(r.atBlockEnd) << c.what;
    }
}

TEST(PhotoshopAdditionalInformation, FillsStrokesAndVectorMasks)
{
    psdwriter::Descriptor color;
    color.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(255, 0, 0)));
    const PSDBlockResult solid = readPSDBlock("SoCo", psdwriter::descriptorBlock("SoCo", color).data);
    ASSERT_TRUE(psdBlockInformation(solid, "SoCo").objectAs<DLPhotoshopDescriptor>());
    EXPECT_TRUE(solid.layer->isFilledByColor());

    // A block of stroke content names its fill kind in its first four bytes. For a known kind the
    // same descriptor object appears under both "vscg" and the fill's own key; for an unknown kind
    // it's stored under "vscg" alone and the kind is logged.
    for (const char* fillKey : {"GdFl", "Xyz "}) {
        Bytes b;
        b.ascii(fillKey).u32(16);
        color.write(b);
        const PSDBlockResult r = readPSDBlock("vscg", b.data);
        const auto stored = psdBlockInformation(r, "vscg").objectAs<DLPhotoshopDescriptor>();
        ASSERT_TRUE(stored) << fillKey;
        // Wrapping the pointer in a QByteArray compares the characters; comparing the bare
        // pointers would compare addresses.
        const bool isFill = QByteArray(fillKey) == "GdFl";
        EXPECT_EQ(psdBlockInformation(r, fillKey).objectAs<DLPhotoshopDescriptor>(), isFill ? stored : nullptr) << fillKey;
        EXPECT_EQ(r.log.filter(QStringLiteral("Xyz ")).isEmpty(), isFill) << fillKey;
    }

    psdwriter::Descriptor noFill;
    noFill.add("fillEnabled", psdwriter::boolItem(0));
    auto layer = DLPhotoshopLayer::layerWithDocumentSize({20, 10});
    // These three reads share one layer and their order matters. The first shows that fill stays
    // enabled when the descriptor doesn't mention it. The gradient must then be present before
    // fill is switched off, or the false from isFilledByGradient would prove nothing about the
    // switch.
    readPSDBlock("vstk", psdwriter::descriptorBlock("vstk", psdwriter::Descriptor()).data, layer);
    EXPECT_TRUE(layer->isFillEnabled) << "without fillEnabled";
    readPSDBlock("GdFl", psdwriter::descriptorBlock("GdFl", color).data, layer);
    const PSDBlockResult stroke = readPSDBlock("vstk", psdwriter::descriptorBlock("vstk", noFill).data, layer);
    EXPECT_FALSE(layer->isFillEnabled);
    EXPECT_FALSE(layer->isFilledByGradient());
    EXPECT_FALSE(layer->isFilledByRaster());

    Bytes mask;
    // After version and flags come three path records of 26 bytes, each a 16-bit selector and 24
    // bytes of content. The second announces a closed subpath of one knot, and the third is that
    // knot, with six equal coordinates so that its three points coincide.
    mask.u32(3).u32(1).u16(6).zeros(24).u16(0).u16(1).zeros(22).u16(1);
    for (int i = 0; i < 6; ++i)
        mask.u32(0x00800000);
    const PSDBlockResult vsms = readPSDBlock("vsms", mask.data);
    // A "vsms" block is filed under "vmsk", so code looking for a vector mask has one key to
    // check. Nonzero flags are logged but don't stop the path from being read.
    EXPECT_FALSE(vsms.layer->additionalInformation.contains(QStringLiteral("vsms")));
    const platform::ValueDictionary vmsk = psdBlockInformation(vsms, "vmsk").toDictionary();
    EXPECT_EQ(vmsk.value(QStringLiteral("version")).toInteger(), 3);
    EXPECT_EQ(vmsk.value(QStringLiteral("flags")).toInteger(), 1);
    EXPECT_TRUE(vsms.log.contains(QStringLiteral("FLAGS in vmsk ISN'T ZERO")));
    const auto path = vmsk.value(QStringLiteral("path")).objectAs<platform::BezierPathObject>();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->bezierPath().elementCount(), 3) << "one closed knot: move, curve, close";
    EXPECT_TRUE(vsms.layer->containsVectorMask());
}

TEST(PhotoshopAdditionalInformation, TextAndEffectDescriptors)
{
    const auto textBlock = [](std::uint32_t textDescriptorVersion) {
        Bytes b;
        b.u16(1);
        // Six transform values, of which the last, 20, is the one checked as "ty". The four
        // doubles at the end of the block are the bounds, so "bottom" is 4.
        for (double v : {1.0, 0.0, 0.0, 1.0, 10.0, 20.0})
            b.f64(v);
        b.u16(50).u32(textDescriptorVersion);
        psdwriter::Descriptor text;
        text.add("Txt ", psdwriter::textItem(QStringLiteral("Hi")));
        text.write(b);
        b.u16(1).u32(16);
        psdwriter::Descriptor().write(b);
        for (double v : {1.0, 2.0, 3.0, 4.0})
            b.f64(v);
        return b.data;
    };
    const PSDBlockResult full = readPSDBlock("TySh", textBlock(16));
    const platform::ValueDictionary text = psdBlockInformation(full, "TySh").toDictionary();
    EXPECT_EQ(text.count(), 15);
    EXPECT_EQ(text.value(QStringLiteral("ty")).toDouble(), 20);
    EXPECT_EQ(text.value(QStringLiteral("bottom")).toDouble(), 4);
    EXPECT_EQ(text.value(QStringLiteral("textData")).objectAs<DLPhotoshopDescriptor>()->item(QStringLiteral("Txt "))->textValue(),
              QStringLiteral("Hi"));
    EXPECT_TRUE(full.layer->isTextLayer());
    // An unsupported descriptor version ends the parse, yet the values read before it stay stored
    // and the rest of the block is skipped.
    const PSDBlockResult version17 = readPSDBlock("TySh", textBlock(17));
    EXPECT_EQ(psdBlockInformation(version17, "TySh").toDictionary().count(), 8) << "version, six transform values, text version";
    EXPECT_TRUE(version17.atBlockEnd);

    // Each tuple gives the effects version, the descriptor version and whether an entry should
    // remain; only 0 with 16 is accepted.
    for (auto [effectsVersion, descriptorVersion, kept] : {std::tuple{0u, 16u, true}, std::tuple{1u, 16u, false}, std::tuple{0u, 17u, false}}) {
        Bytes b;
        b.u32(effectsVersion).u32(descriptorVersion);
        psdwriter::Descriptor().write(b);
        auto layer = DLPhotoshopLayer::layerWithDocumentSize({20, 10});
        // The entry placed beforehand makes a refusal visible: an unsupported version must remove
        // what was stored under the key, not merely leave it alone.
        layer->additionalInformation.insert(QStringLiteral("lfx2"), QStringLiteral("earlier"));
        const PSDBlockResult r = readPSDBlock("lfx2", b.data, layer);
        EXPECT_EQ(r.layer->additionalInformation.contains(QStringLiteral("lfx2")), kept);
        EXPECT_TRUE(r.atBlockEnd);
    }
}

TEST(PhotoshopAdditionalInformation, EffectsLayer)
{
    struct Case {
        const char* what;
        QByteArray data;
        QStringList keys;
        const char* reason; // the logged failure, or none
    };
    const QStringList five = {"dsdw", "isdw", "oglw", "iglw", "bevl"};
    // Offset 20 is the visibility byte of the common record, and offset 25 is the "I" in the 8BIM
    // of the first shadow. Both failures come before any effect is complete, so no keys are
    // expected.
    QByteArray badVisibility = psdEffectsBlock(6, 0);
    badVisibility[20] = 0;
    QByteArray badShadowSignature = psdEffectsBlock(6, 0);
    badShadowSignature[25] = 'X';
    // Effects finished before a failure are kept. Cutting at 120 bytes leaves the drop shadow
    // whole, as it ends at offset 86, but breaks the inner shadow inside its colour, which starts
    // at 118. A wrong size in the seventh record likewise leaves the five before it.
    const Case cases[] = {
        {"count 6", psdEffectsBlock(6, 0), five, nullptr},
        {"count 7", psdEffectsBlock(7, 34), five + QStringList{"sofi"}, nullptr},
        {"sofi of size 30", psdEffectsBlock(7, 30), five, "Wrong size of sofi section"},
        {"count 5", QByteArray::fromHex("00000005"), {}, "Effects count is not 6 nor 7."},
        {"version 1", QByteArray::fromHex("00010006"), {}, "Version is not equal 0."},
        {"visibility", badVisibility, {}, "Wrong visibility flag"},
        {"record signature", badShadowSignature, {}, "Wrong signature"},
        {"cut", psdEffectsBlock(6, 0).left(120), {"dsdw"}, "A read of"},
    };
    for (const Case& c : cases) {
        const PSDBlockResult r = readPSDBlock("lrFX", c.data);
        EXPECT_TRUE(r.handled) << c.what;
        EXPECT_TRUE(r.atBlockEnd) << c.what;
        const platform::ValueDictionary effects = psdBlockInformation(r, "lrFX").toDictionary();
        QStringList keys;
        for (const auto& [key, value] : effects.entries())
            keys << key.toString();
        EXPECT_EQ(keys, c.keys) << c.what;
        if (c.reason) {
            ASSERT_GE(r.log.size(), 2) << c.what;
            // The reason is looked up as the line right after the exception message, and only its
            // beginning is compared, since the text of a failed read continues with details.
            const qsizetype at = r.log.indexOf(QStringLiteral("Parse exception Unsupported data"));
            ASSERT_GE(at, 0) << c.what;
            EXPECT_TRUE(r.log.value(at + 1).startsWith(QString::fromLatin1(c.reason))) << c.what << ": " << r.log.join('|').toStdString();
        } else {
            EXPECT_TRUE(r.log.isEmpty()) << c.what << ": " << r.log.join('|').toStdString();
        }
    }
    const platform::ValueDictionary effects = psdBlockInformation(readPSDBlock("lrFX", psdEffectsBlock(6, 0)), "lrFX").toDictionary();
    const platform::ValueDictionary drop = effects.value(QStringLiteral("dsdw")).toDictionary();
    EXPECT_EQ(drop.value(QStringLiteral("angle")).toInteger(), 120);
    EXPECT_EQ(drop.value(QStringLiteral("blendModeKey")).toString(), QStringLiteral("mul "));
    EXPECT_TRUE(drop.contains(QStringLiteral("nativeColor")));
    const auto shadowColor = drop.value(QStringLiteral("color")).objectAs<platform::ColorObject>();
    ASSERT_TRUE(shadowColor && shadowColor->color());
    // The record's first colour is red and its second has a different component set, so this also
    // shows that "color" comes from the first.
    EXPECT_EQ(shadowColor->color()->srgbComponents(), (platform::RGBA{1, 0, 0, 1}));
    // The second colour exists only in the longer forms: the shadow of 51 bytes and the glow of
    // version 2 have it, the shadow of 41 bytes and the glow of version 0 don't.
    EXPECT_FALSE(effects.value(QStringLiteral("isdw")).toDictionary().contains(QStringLiteral("nativeColor")));
    EXPECT_TRUE(effects.value(QStringLiteral("oglw")).toDictionary().contains(QStringLiteral("nativeColor")));
    EXPECT_FALSE(effects.value(QStringLiteral("iglw")).toDictionary().contains(QStringLiteral("nativeColor")));
}

TEST(PhotoshopAdditionalInformation, PlacedLayerAndUnknownKeys)
{
    Bytes good;
    good.ascii("soLD").u32(4).u32(16);
    psdwriter::Descriptor().write(good);
    const PSDBlockResult placed = readPSDBlock("SoLd", good.data);
    EXPECT_TRUE(psdBlockInformation(placed, "SoLd").objectAs<DLPhotoshopDescriptor>());

    // In turn: a wrong signature, version 5 instead of 4, a descriptor version one byte short, and
    // a block that ends inside the signature. In each case a string takes the descriptor's place
    // and the position still reaches the block's end.
    for (const QByteArray& bad : {QByteArray("soLX") + QByteArray::fromHex("0000000400000010"),
                                  QByteArray("soLD") + QByteArray::fromHex("0000000500000010"),
                                  QByteArray("soLD") + QByteArray::fromHex("00000004000000"),
                                  QByteArray("so")}) {
        const PSDBlockResult r = readPSDBlock("SoLd", bad);
        EXPECT_EQ(psdBlockInformation(r, "SoLd").type(), platform::Value::Type::String);
        EXPECT_TRUE(r.log.contains(QStringLiteral("Parse exception Unsupported data")));
        EXPECT_TRUE(r.atBlockEnd);
    }

    // A key the reader doesn't know is reported through the return value and logged exactly once,
    // so the caller can tell it from a known block whose data failed to parse, which still counts
    // as handled in the effects test.
    const PSDBlockResult unknown = readPSDBlock("Lr16", QByteArray(4, '\0'));
    EXPECT_FALSE(unknown.handled);
    EXPECT_EQ(unknown.log.filter(QStringLiteral("Lr16")).size(), 1);
}
