// The additional layer information: the tagged blocks after a layer record
// whose keys this reader knows, each kept in the layer under its key.
#include "import/DLData.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A block whose structure this reader does not support; caught where the
// block is read.
struct DLPhotoshopParseFailure {
    // Logged as the second line of a failure, after the fixed name below. It is thrown from
    // expectEffect alone and caught in the "lrFX" branch, so it ends the effects block and not the
    // layer.
    QString reason;
};

const QString kPhotoshopParseFailureName = QStringLiteral("Parse exception Unsupported data");

// Numbers that are not finite would reach the model and generated code.
double finiteLayerNumber(double value)
{
    // NaN and both infinities become 0, while every finite value passes unchanged. The reference
    // point of "fxrp" and the matrix and warp bounds of "TySh" go through here.
    return std::isfinite(value) ? value : 0.0;
}

QString layerKey(DLData& data)
{
    // A read that yields no string gives an empty key instead of a failure, so callers comparing
    // it with known keys simply find no match.
    return data.readStringOfLength(4).value_or(QString());
}

// Ends the reading of the whole effects block when a check fails. The reason must be Latin-1 text,
// and is turned into a string only on failure.
void expectEffect(bool condition, const char* reason)
{
    if (!condition)
        throw DLPhotoshopParseFailure{QString::fromLatin1(reason)};
}

platform::Value readEffectColor(DLData& data)
{
    // A colour takes ten bytes, as the record sizes show: a "dsdw" record of 51 bytes is one of 41
    // with a single colour added.
    return std::make_shared<platform::ColorObject>(data.readColor());
}

QString effectBlendMode(DLData& data)
{
    // The signature test also moves the reader past its four characters, so the key read next is
    // the blend mode itself. Signature and key together take eight bytes.
    expectEffect(data.isSignature("8BIM"), "Wrong blending signature");
    return layerKey(data);
}

bool effectFlag(DLData& data)
{
    return data.readUnsignedChar() != 0;
}

// One effect record of an "lrFX" block, checked as it is read.
platform::ValueDictionary readEffectRecord(DLData& data, const QString& kind)
{
    platform::ValueDictionary record;
    // Reads and checks the two numbers that open each record. The size counts everything after
    // itself, the version included. It is compared with the known layouts but never used to skip,
    // so the fields read afterwards must add up to it exactly, or the next record's signature will
    // not be found.
    const auto sizeAndVersion = [&](std::initializer_list<std::uint32_t> sizes, const char* sizeReason,
                                    std::initializer_list<std::uint32_t> versions, const char* versionReason) {
        const std::uint32_t size = data.readUnsignedInt();
        expectEffect(std::find(sizes.begin(), sizes.end(), size) != sizes.end(), sizeReason);
        record.insert(QStringLiteral("size"), qint64(size));
        const std::uint32_t version = data.readUnsignedInt();
        expectEffect(std::find(versions.begin(), versions.end(), version) != versions.end(), versionReason);
        record.insert(QStringLiteral("version"), qint64(version));
        return std::pair{size, version};
    };
    const auto integer = [&](const char* key) { record.insert(QString::fromLatin1(key), qint64(data.readSignedInt())); };
    const auto color = [&](const char* key) { record.insert(QString::fromLatin1(key), readEffectColor(data)); };
    const auto blend = [&](const char* key) { record.insert(QString::fromLatin1(key), effectBlendMode(data)); };
    const auto flag = [&](const char* key) { record.insert(QString::fromLatin1(key), effectFlag(data)); };

    // Both shadows share one layout and differ only in the reasons they report. The short form is
    // 4 bytes of version, 16 for four integers, 10 of colour, 8 of blend mode and 3 flags, 41 in
    // all.
    if (kind == QLatin1String("dsdw") || kind == QLatin1String("isdw")) {
        const bool drop = kind == QLatin1String("dsdw");
        const auto [size, version] =
            sizeAndVersion({41, 51}, drop ? "Wrong size of dsdw section" : "Wrong size of isdw section", {0, 2},
                           drop ? "Wrong version of dsdw section" : "Wrong version of isdw section");
        (void)version;
        integer("blurValue");
        integer("intensity");
        integer("angle");
        integer("distance");
        color("color");
        blend("blendModeKey");
        flag("isEnabled");
        flag("isAngleInAllEffects");
        flag("isOpacityAsAPercent");
        // Here the size decides whether the extra colour follows; the glow and bevel records go by
        // their version instead.
        if (size == 51)
            color("nativeColor");
    } else if (kind == QLatin1String("oglw")) {
        const auto [size, version] =
            sizeAndVersion({32, 42}, "Wrong size of oglw section", {0, 2}, "Wrong version of oglw section");
        (void)size;
        integer("blurValue");
        integer("intensity");
        color("color");
        blend("blendModeKey");
        flag("isEnabled");
        flag("isOpacityAsAPercent");
        if (version == 2)
            color("nativeColor");
    } else if (kind == QLatin1String("iglw")) {
        const auto [size, version] =
            sizeAndVersion({32, 43}, "Wrong size of iglw section", {0, 2}, "Wrong version of iglw section");
        (void)size;
        integer("blurValue");
        integer("intensity");
        color("color");
        blend("blendModeKey");
        flag("isEnabled");
        flag("isOpacityAsAPercent");
        // The longer inner glow has a flag before its colour, which is why it takes 43 bytes where
        // the outer glow takes 42: 32 + 1 + 10.
        if (version == 2) {
            flag("isInverted");
            color("nativeColor");
        }
    } else if (kind == QLatin1String("bevl")) {
        const auto [size, version] =
            sizeAndVersion({58, 78}, "Wrong size of bevl section", {0, 2}, "Wrong version of bevl section");
        (void)size;
        integer("angle");
        integer("strength");
        integer("blurValue");
        blend("highlighBlendModeKey");
        blend("shadowBlendModeKey");
        color("highlightColor");
        color("shadowColor");
        record.insert(QStringLiteral("bevelStyle"), qint64(data.readUnsignedChar()));
        flag("isHighlightOpacityAsAPercent");
        flag("isShadowOpacityAsAPercent");
        flag("isEnabled");
        flag("isAngleInAllEffects");
        flag("upOrDown");
        // Two more colours of ten bytes each bring the record from 58 to 78 bytes.
        if (version == 2) {
            color("realHighlightColor");
            color("realShadowColor");
        }
    } else { // sofi
        // Reached for every kind not named above, so a new kind needs its own branch before this
        // one. The single layout is 4 + 8 + 10 + 1 + 1 + 10 = 34 bytes.
        sizeAndVersion({34}, "Wrong size of sofi section", {2}, "Wrong version of sofi section");
        blend("blendModeKey");
        color("colorSpace");
        record.insert(QStringLiteral("opacity"), qint64(data.readUnsignedChar()));
        flag("isEnabled");
        color("nativeColorSpace");
    }
    // Reached only when every check passed; a throw discards the partly filled record.
    return record;
}

// The effects block, filling `effects` as far as it gets.
void readEffectsLayer(DLData& data, platform::ValueDictionary& effects)
{
    expectEffect(data.readUnsignedShort() == 0, "Version is not equal 0.");
    const std::uint16_t count = data.readUnsignedShort();
    // The count includes the common state record read next: that one and the five effects of the
    // loop make 6, and a "sofi" record makes 7.
    expectEffect(count == 6 || count == 7, "Effects count is not 6 nor 7.");
    expectEffect(data.isSignature("8BIMcmnS"), "Wrong signature");
    // The 7 bytes are the version (4), the visibility flag (1) and a final short (2), each checked
    // below.
    expectEffect(data.readUnsignedInt() == 7, "Wrong size");
    expectEffect(data.readUnsignedInt() == 0, "Wrong version");
    expectEffect(data.readUnsignedChar() == 1, "Wrong visibility flag");
    expectEffect(data.readUnsignedShort() == 0, "Should be 0");
    // The records are accepted in this order only. Each is inserted after it has been read whole,
    // so a failure in "oglw" leaves "dsdw" and "isdw" in the dictionary and nothing of "oglw".
    for (const char* kind : {"dsdw", "isdw", "oglw", "iglw", "bevl"}) {
        expectEffect(data.isSignature(std::string("8BIM") + kind), "Wrong signature");
        effects.insert(QString::fromLatin1(kind), readEffectRecord(data, QString::fromLatin1(kind)));
    }
    if (count == 7) {
        expectEffect(data.isSignature("8BIMsofi"), "Wrong signature sofi");
        effects.insert(QStringLiteral("sofi"), readEffectRecord(data, QStringLiteral("sofi")));
    }
}

void logParseFailure(const QString& reason)
{
    platform::logLine(kPhotoshopParseFailureName);
    platform::logLine(reason);
}

} // namespace

// Returns false for an unknown key before reading anything, so the block's length is still ahead
// of the reader and the caller has to deal with it. True means the reader stands at the end of the
// block. A DLDataError outside the "lrFX" and "SoLd" checks is not caught here and goes to the
// caller.
bool DLPhotoshopDocument::readAdditionalLayerInformationForKey(const QString& key, DLPhotoshopLayer& layer,
                                                               DLData& data)
{
    // Each key listed here has a branch below. One added without a branch would be skipped
    // silently and still reported as read.
    static const QStringList known = {"SoCo", "PtFl", "GdFl", "luni", "iOpa", "lnsr", "lyid", "clbl", "infx",
                                      "knko", "lspf", "lclr", "shmd", "fxrp", "vmsk", "vsms", "TySh", "lfx2",
                                      "lyvr", "lsct", "lsdk", "lrFX", "SoLd", "vscg", "vstk"};
    if (!known.contains(key)) {
        platform::logLine(QStringLiteral("unhandled additional layer information: %1").arg(key));
        return false;
    }
    const std::uint32_t length = data.readUnsignedInt();
    // Fixed before the contents are read, so a branch may stop early, and the path branch can work
    // out how many bytes remain.
    const std::uint64_t end = data.position() + length;
    platform::ValueDictionary& info = layer.additionalInformation;
    const auto is = [&](const char* k) { return key == QLatin1String(k); };

    if (is("SoCo") || is("PtFl") || is("GdFl")) {
        data.readUnsignedInt(); // descriptor version
        info.insert(key, DLPhotoshopDescriptor::descriptorFromData(data));
    } else if (is("luni")) {
        // An empty name leaves the layer's own.
        const std::optional<QString> name = data.readUnicodeString();
        if (name && !name->isEmpty()) {
            info.insert(key, *name);
            // The Unicode name replaces the name the layer had until now.
            layer.name = *name;
        }
    } else if (is("iOpa")) {
        // Maps 0…255 to 0…1: 255 gives 1 and 51 gives 0.2, at float precision.
        info.insert(key, double(float(data.readUnsignedChar()) / 255.0f));
    } else if (is("lnsr")) {
        info.insert(key, layerKey(data));
    } else if (is("lyid") || is("lspf") || is("lclr")) {
        info.insert(key, qint64(data.readSignedInt()));
    } else if (is("clbl") || is("infx") || is("knko")) {
        info.insert(key, data.readUnsignedChar() != 0);
    } else if (is("shmd")) {
        // Only the presence of the block is recorded; its contents are passed over at the end.
        info.insert(key, QString());
    } else if (is("fxrp")) {
        const double x = finiteLayerNumber(data.readDouble());
        const double y = finiteLayerNumber(data.readDouble());
        info.insert(key, platform::ValueArray{x, y});
    } else if (is("vmsk") || is("vsms")) {
        platform::ValueDictionary mask;
        mask.insert(QStringLiteral("version"), qint64(data.readUnsignedInt()));
        const std::uint32_t flags = data.readUnsignedInt();
        if (flags != 0)
            platform::logLine(QStringLiteral("FLAGS in vmsk ISN'T ZERO"));
        mask.insert(QStringLiteral("flags"), qint64(flags));
        // Version and flags have used 8 bytes, so a block of 60 leaves 52 for the path. For a
        // block shorter than 8 the unsigned subtraction would wrap to a huge length; the test
        // gives 0 instead.
        const std::uint64_t rest = end > data.position() ? end - data.position() : 0;
        mask.insert(QStringLiteral("path"), std::make_shared<platform::BezierPathObject>(readPathFrom(data, rest)));
        // Both keys are stored under "vmsk", so a lookup of "vsms" finds nothing from here.
        info.insert(QStringLiteral("vmsk"), mask);
    } else if (is("TySh")) {
        platform::ValueDictionary text;
        text.insert(QStringLiteral("version"), qint64(data.readUnsignedShort()));
        for (const char* k : {"xx", "xy", "yx", "yy", "tx", "ty"})
            text.insert(QString::fromLatin1(k), finiteLayerNumber(data.readDouble()));
        text.insert(QStringLiteral("textVersion"), qint64(data.readUnsignedShort()));
        // The warp data lies behind the text descriptor and can be reached only after reading it,
        // hence the nesting. With another descriptor version, the matrix and text version are
        // still kept.
        if (data.readUnsignedInt() == 16) {
            text.insert(QStringLiteral("textData"), DLPhotoshopDescriptor::descriptorFromData(data));
            text.insert(QStringLiteral("warpVersion"), qint64(data.readUnsignedShort()));
            if (data.readUnsignedInt() == 16) {
                text.insert(QStringLiteral("warpData"), DLPhotoshopDescriptor::descriptorFromData(data));
                for (const char* k : {"left", "top", "right", "bottom"})
                    text.insert(QString::fromLatin1(k), finiteLayerNumber(data.readDouble()));
            }
        }
        info.insert(key, text);
    } else if (is("lfx2")) {
        // Both versions are read before either is judged. Unless they are 0 and 16, an "lfx2"
        // entry the layer already had is removed too.
        const std::uint32_t effectsVersion = data.readUnsignedInt();
        const std::uint32_t descriptorVersion = data.readUnsignedInt();
        if (effectsVersion == 0 && descriptorVersion == 16)
            info.insert(key, DLPhotoshopDescriptor::descriptorFromData(data));
        else
            info.remove(key);
    } else if (is("lyvr")) {
        info.insert(key, qint64(data.readUnsignedInt()));
    } else if (is("lsct") || is("lsdk")) {
        platform::ValueDictionary divider;
        divider.insert(QStringLiteral("type"), qint64(data.readUnsignedInt()));
        // Twelve bytes are the type, the signature and the blend mode key, four each. The length
        // is tested first, so a block holding just the type is not read past its end.
        if (length == 12 && data.isSignature("8BIM"))
            divider.insert(QStringLiteral("blendModeKey"), layerKey(data));
        info.insert(key, divider);
    } else if (is("lrFX")) {
        // Declared outside the try, so the effects read before a failure are still stored below.
        platform::ValueDictionary effects;
        try {
            readEffectsLayer(data, effects);
        } catch (const DLPhotoshopParseFailure& failure) {
            logParseFailure(failure.reason);
        } catch (const DLDataError& error) {
            logParseFailure(QString::fromStdString(error.what()));
        }
        info.insert(key, effects);
    } else if (is("SoLd")) {
        // The checks run in file order and stop at the first failure. The descriptor is read after
        // the try, so an error inside it is not turned into a logged failure here.
        std::optional<QString> failure;
        try {
            if (!data.isSignature("soLD"))
                failure = QStringLiteral("Wrong signature");
            else if (data.readUnsignedInt() != 4)
                failure = QStringLiteral("Wrong version");
            else if (data.readUnsignedInt() != 16)
                failure = QStringLiteral("Wrong descriptor version");
        } catch (const DLDataError& error) {
            failure = QString::fromStdString(error.what());
        }
        if (failure) {
            logParseFailure(*failure);
            // The entry is then a string and not a descriptor, so code using this key must check
            // which it holds.
            info.insert(key, QString());
        } else {
            info.insert(key, DLPhotoshopDescriptor::descriptorFromData(data));
        }
    } else if (is("vscg")) {
        const QString fillKey = layerKey(data);
        if (data.readUnsignedInt() == 16) {
            // Stored under the block's key and, for the three known fills, under the fill's own
            // key as well, so the layer looks the same as one with a plain fill block.
            auto descriptor = DLPhotoshopDescriptor::descriptorFromData(data);
            info.insert(key, descriptor);
            if (fillKey == QLatin1String("SoCo") || fillKey == QLatin1String("PtFl") || fillKey == QLatin1String("GdFl"))
                info.insert(fillKey, descriptor);
            else
                platform::logLine(QStringLiteral("vector stroke content with fill key %1").arg(fillKey));
        }
    } else if (is("vstk")) {
        if (data.readUnsignedInt() == 16) {
            auto descriptor = DLPhotoshopDescriptor::descriptorFromData(data);
            info.insert(key, descriptor);
            // Without this item the layer keeps the setting it had.
            if (auto fillEnabled = descriptor->item(QStringLiteral("fillEnabled")))
                layer.isFillEnabled = fillEnabled->booleanValue();
        }
    }
    // Brings the reader to the block's end whether the branch read too little, such as one byte of
    // a four-byte flag block, or too much, so the next block starts in the right place.
    data.setPosition(end);
    return true;
}
