// Blend-mode keys and the wrapper groups of converted Photoshop layers.

#include "import/photoshop/DLPhotoshopGraphicWrapping.h"

#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"

#include <array>
#include <utility>

namespace {

// A row ties both spellings of one mode to the model's code. The spaces that pad a key to four
// characters are part of it, as keys are compared in full: "mul" would not match "mul ".
struct PhotoshopBlendKeys {
    const char* layerKey;
    const char* descriptorEnumerator;
    qint32 code;
};

// Layer keys are tried before descriptor enumerators, so a spelling that
// is both (like "Scrn") resolves the same either way.
constexpr std::array<PhotoshopBlendKeys, 16> kPhotoshopBlendKeys{{
    {"norm", "Nrml", 0},  {"dark", "Drkn", 4},  {"lite", "Lghn", 5},  {"hue ", "H   ", 12},
    {"sat ", "Strt", 13}, {"colr", "Clr ", 14}, {"lum ", "Lmns", 15}, {"mul ", "Mltp", 1},
    {"scrn", "Scrn", 2},  {"over", "Ovrl", 3},  {"hLit", "HrdL", 9},  {"sLit", "SftL", 8},
    {"diff", "Dfrn", 10}, {"smud", "Xclu", 11}, {"div ", "CDdg", 6},  {"idiv", "CBrn", 7},
}};

// Modes the model has no counterpart for: drawn as normal, without a word.
constexpr std::array<const char*, 23> kPhotoshopSilentBlendKeys{
    "diss",         "Dslv",         "lbrn",          "lddg",       "vLit",        "lLit",
    "pLit",         "hMix",         "pass",          "dkCl",       "lgCl",        "fsub",
    "fdiv",         "linearBurn",   "darkerColor",   "linearDodge", "lighterColor", "vividLight",
    "linearLight",  "pinLight",     "hardMix",       "blendSubtraction", "blendDivide"};

// The graphic must not be null, since its canvas is read at once; the callers here test that
// first.
std::shared_ptr<DLGroup> photoshopWrapperGroupAround(const std::shared_ptr<DLGraphic>& graphic)
{
    auto group = DLGroup::groupWithCanvas(graphic->canvas());
    group->addGraphic(graphic);
    return group;
}

} // namespace

// Case matters in the comparisons: "scrn" is found in the first pass and "Scrn" in the second,
// both giving 2.
qint32 DLBlendModeByPhotoshopBlendMode(const QString& key)
{
    for (const auto& entry : kPhotoshopBlendKeys)
        if (key == QLatin1String(entry.layerKey))
            return entry.code;
    for (const auto& entry : kPhotoshopBlendKeys)
        if (key == QLatin1String(entry.descriptorEnumerator))
            return entry.code;
    // These give the same 0 as an unknown key; the list only keeps them out of the log.
    for (const char* silent : kPhotoshopSilentBlendKeys)
        if (key == QLatin1String(silent))
            return 0;
    platform::logLine(QStringLiteral("unknown blend mode: %1").arg(key.isNull() ? QStringLiteral("(null)") : key));
    return 0;
}

std::shared_ptr<DLGraphic> DLAddGraphicToGroupOrCreateGroup(const std::shared_ptr<DLGraphic>& receiver,
                                                            const std::shared_ptr<DLGraphic>& graphic)
{
    if (!graphic || !receiver)
        return receiver;
    if (auto group = std::dynamic_pointer_cast<DLGroup>(receiver)) {
        group->addGraphic(graphic);
        return group;
    }
    const auto canvas = receiver->canvas();
    // A receiver without a document keeps its name, as there is nothing to check it against.
    if (const auto document = receiver->document())
        receiver->setName(document->firstAvailableNameForProposedName(receiver->name(), QStringLiteral("Graphic"),
                                                                       canvas.get()));
    // The receiver goes into the group first, so it lies below the added graphic.
    auto group = photoshopWrapperGroupAround(receiver);
    group->addGraphic(graphic);
    return group;
}

std::shared_ptr<DLGraphic> DLGraphicBySettingPhotoshopBlendMode(const std::shared_ptr<DLGraphic>& receiver,
                                                                const QString& key)
{
    // The key is looked up before the receiver is tested, so an unknown key is logged even with no
    // receiver. Code 0 covers normal as well as modes that cannot be drawn, and a group that
    // already has a mode then keeps it.
    const qint32 code = DLBlendModeByPhotoshopBlendMode(key);
    if (code == 0 || !receiver)
        return receiver;
    if (auto group = std::dynamic_pointer_cast<DLGroup>(receiver)) {
        group->setBlendMode(code);
        return group;
    }
    auto group = photoshopWrapperGroupAround(receiver);
    group->setBlendMode(code);
    return group;
}

// Callers must go on with the answered graphic, which may be a new group. If a blend mode has
// already made that group, the alpha goes to the same one: "mul " and then 0.5 on a plain graphic
// end in a single group with code 1 and alpha 0.5.
std::shared_ptr<DLGraphic> DLGraphicBySettingAlpha(const std::shared_ptr<DLGraphic>& receiver, double alpha)
{
    if (!receiver || DLNearlyEqual(alpha, 1.0))
        return receiver;
    if (auto group = std::dynamic_pointer_cast<DLGroup>(receiver)) {
        group->setAlpha(alpha);
        return group;
    }
    auto group = photoshopWrapperGroupAround(receiver);
    group->setAlpha(alpha);
    return group;
}
