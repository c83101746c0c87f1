/*
 * Fills in the colours, gradients and shadows of the palette and defines the DLLooksmith accessors
 * that read them. make() writes literal colours and colours derived from them into one local
 * object, then builds the gradients from those fields and finally the shadows. shared() runs
 * make() once and keeps the result, and the accessors return references into that object.
 * Statement order matters in make(): a derived colour or gradient reads fields of the same object,
 * so its sources must be assigned first.
 */
#include "artwork/DLLooksmithPalette.h"

#include "artwork/DLLooksmith.h"
#include "foundation/ColorAdditions.h"

using platform::Color;
using platform::Gradient;
using platform::Shadow;
using platform::Size;

namespace {

Color paletteRGB(double red, double green, double blue, double alpha = 1)
{
    return Color::colorWithRed(red, green, blue, alpha);
}

// The derivations below only fail for pattern colours, which the palette
// never holds; the base is kept should one ever fail.
Color paletteHighlight(const Color& base, double level)
{
    return base.highlightWithLevel(level).value_or(base);
}

Color paletteShadow(const Color& base, double level)
{
    return base.shadowWithLevel(level).value_or(base);
}

// Three stops: `top` at 0, the half-way mix at `middle`, `bottom` at 1.
Gradient paletteRamp(const Color& top, double middle, const Color& bottom)
{
    // The mix need not sit in the middle of the ramp: with `middle` at 0.43, half of the colour
    // change is done in the first 43% of the length and the other half is spread over the
    // remaining 57%.
    return Gradient({top, DLHalfwayColor(top, bottom), bottom}, {0, middle, 1});
}

} // namespace

Color DLHalfwayColor(const Color& a, const Color& b)
{
    return a.blendedColorWithFraction(0.5, b).value_or(a);
}

DLLooksmithPalette DLLooksmithPalette::make()
{
    // Nothing checks that each listed name is assigned below: one that is forgotten still compiles
    // and keeps its default-constructed value.
    DLLooksmithPalette p;
    p.borderColor = paletteRGB(0.726, 0.726, 0.726);
    p.separatorColor = paletteRGB(0.675, 0.675, 0.675);
    p.backgroundGradientBottom = paletteRGB(0.158, 0.159, 0.159);
    p.backgroundGradientTop = paletteRGB(0.266, 0.266, 0.266);
    p.staticTextColor = paletteRGB(0.306, 0.306, 0.306);
    p.lighterStaticTextColor = paletteHighlight(p.staticTextColor, 0.5);
    // A grey has hue and saturation 0, so this is a grey of the new brightness.
    p.buttonSymbolColor = Color::colorWithHue(p.staticTextColor.hueComponent(),
                                              p.staticTextColor.saturationComponent(), 0.348,
                                              p.staticTextColor.alphaComponent());
    p.inspectorButtonGradientColor1 = paletteRGB(1, 1, 1);
    p.inspectorButtonGradientColor2 = paletteRGB(0.935, 0.935, 0.935);
    p.darkerSeparatorColor = paletteRGB(0.107, 0.107, 0.107);
    p.stripeBaseColor = paletteRGB(0.147, 0.146, 0.146);
    p.toolbarGradientColor = paletteHighlight(p.stripeBaseColor, 0);
    // Same base and level as toolbarGradientColor, so the two are equal until one of the calls is
    // changed.
    p.toolbarGradientColor2 = paletteHighlight(p.stripeBaseColor, 0);
    p.centerHeaderToolbarGradientColor1 = paletteHighlight(p.stripeBaseColor, 0.04);
    p.centerHeaderToolbarGradientColor = paletteHighlight(p.stripeBaseColor, 0.04);
    p.connectionColor = paletteRGB(0.545, 0.3, 0.725);
    p.darkHighlightOverlay = paletteRGB(0, 0, 0, 0.158);
    p.tableSelectionColorTop = paletteRGB(0.411, 0.693, 0.982);
    // Raises the saturation to 0.935; the top colour's own is (0.982 - 0.411) / 0.982, about 0.58.
    p.tableSelectionColorBottom = foundation::colorWithSaturationComponent(p.tableSelectionColorTop, 0.935);
    p.textFieldBackgroundColor = paletteRGB(1, 1, 1);
    p.invalidColor = paletteRGB(0.845, 0.409, 0.392);
    p.inspectorBoxBottomColor = paletteRGB(0.93, 0.93, 0.93);
    p.lightSeparatorColor = paletteRGB(0.757, 0.757, 0.757);
    p.tabTitleColor = paletteRGB(1, 1, 1, 0.83);
    p.tbAccNormalColor = paletteRGB(0.543, 0.545, 0.543);
    // This and tbAccHighlight both start from tbAccNormalColor, at 0.2 and 0.3; neither builds on
    // the other.
    p.tbAccOver = paletteShadow(p.tbAccNormalColor, 0.2);
    p.tbAccHighlight = paletteShadow(p.tbAccNormalColor, 0.3);
    p.tbNormalColor = paletteRGB(0.736, 0.768, 0.793);
    p.colorGrT = paletteHighlight(p.tbNormalColor, 0.5);
    // Second step of a chain: tbNormalColor gives colorGrT, which gives silverItem, so a change to
    // the first moves both others.
    p.silverItem = paletteHighlight(p.colorGrT, 0.8);
    p.tableTextColorSelected = paletteRGB(1, 1, 1);
    p.thumbnailFrame = paletteRGB(0.572, 0.572, 0.572);
    p.displayColorOff = paletteRGB(0.162, 0.162, 0.162);
    p.disconnectedColor = paletteRGB(0.753, 0.753, 0.753);
    p.connectedColor = paletteRGB(0, 0.857, 0.214);
    p.highlightBlueColor = paletteRGB(0.141, 0.63, 1);
    p.curGrC2 = paletteRGB(0.092, 0.092, 0.092);
    p.curGrC1 = paletteRGB(0.361, 0.361, 0.361);
    p.stripeBaseColor2 = paletteRGB(0.148, 0.163, 0.173);
    p.toolbarGradientColor3 = paletteHighlight(p.stripeBaseColor2, 0.1);
    p.backgroundGradientTop2 = paletteHighlight(p.stripeBaseColor2, 0);
    p.backgroundGradientBottom2 = paletteShadow(p.stripeBaseColor2, 0.2);
    p.greenItem = paletteRGB(0.237, 0.845, 0.234);
    p.secondaryGreenItem = paletteRGB(0.148, 0.745, 0.344);
    p.blueItem = paletteRGB(0.277, 0.818, 0.988);
    p.secondaryBlueItem = paletteRGB(0.49, 0.688, 0.982);
    p.yellowItem = paletteRGB(0.889, 0.753, 0.207);
    p.secondaryYellowItem = paletteRGB(0.888, 0.62, 0.208);
    p.whiteItem = paletteRGB(0.982, 0.982, 0.986);
    p.secondaryWhiteItem = paletteRGB(0.821, 0.825, 0.825);
    p.strokeMenu = paletteRGB(0.452, 0.452, 0.452);

    p.backgroundGradient = paletteRamp(p.backgroundGradientTop, 0.5, p.backgroundGradientBottom);
    // The middle stop is the mix of 1 and 0.935, which is 0.9675, placed at 0.43.
    p.inspectorButtonGradient = paletteRamp(p.inspectorButtonGradientColor1, 0.43, p.inspectorButtonGradientColor2);
    // Both colours are stripeBaseColor highlighted by 0.04, so the gradient runs between two equal
    // colours and shows as a flat fill.
    p.centerStripeGradient = Gradient(p.centerHeaderToolbarGradientColor, p.centerHeaderToolbarGradientColor1);
    p.tableSelectionGradient = Gradient(p.tableSelectionColorTop, p.tableSelectionColorBottom);
    // Starts at the lighter grey, 0.361, and ends at 0.092, although curGrC2 is assigned first
    // above.
    p.cursorGradient = Gradient(p.curGrC1, p.curGrC2);
    p.backgroundGradient2 = paletteRamp(p.backgroundGradientTop2, 0.5, p.backgroundGradientBottom2);

    // The shadows use literal colours only, so editing a palette colour leaves them as they are.
    p.windowHighlight = Shadow(paletteRGB(1, 1, 1, 0.2), Size{0, -1}, 0);
    p.toolbarTextShadow = Shadow(paletteRGB(0, 0, 0, 0.36), Size{0, 1}, 0);
    p.headerTextShadow = Shadow(paletteRGB(1, 1, 1, 0.6), Size{0, -1}, 0);
    p.exportIconShadow = Shadow(paletteRGB(0, 0, 0, 0.51), Size{0, -1}, 1.5);
    p.cursorIconShadow = Shadow(paletteRGB(0, 0, 0, 0.65), Size{0, 0}, 2);
    return p;
}

const DLLooksmithPalette& DLLooksmithPalette::shared()
{
    // Built once and never destroyed: drawings may still read it while the
    // process shuts down.
    static const DLLooksmithPalette* const palette = new DLLooksmithPalette(make());
    return *palette;
}

// Defines one accessor per listed name: borderColor becomes DLLooksmith::borderColor(), returning
// the palette field of that name. The name must therefore also be declared in DLLooksmith.
#define DL_LOOKSMITH_ACCESSOR_COLOR(name)                                                                              \
    const Color& DLLooksmith::name() { return DLLooksmithPalette::shared().name; }
#define DL_LOOKSMITH_ACCESSOR_GRADIENT(name)                                                                           \
    const Gradient& DLLooksmith::name() { return DLLooksmithPalette::shared().name; }
#define DL_LOOKSMITH_ACCESSOR_SHADOW(name)                                                                             \
    const Shadow& DLLooksmith::name() { return DLLooksmithPalette::shared().name; }
DL_LOOKSMITH_COLORS(DL_LOOKSMITH_ACCESSOR_COLOR)
DL_LOOKSMITH_GRADIENTS(DL_LOOKSMITH_ACCESSOR_GRADIENT)
DL_LOOKSMITH_SHADOWS(DL_LOOKSMITH_ACCESSOR_SHADOW)
#undef DL_LOOKSMITH_ACCESSOR_COLOR
#undef DL_LOOKSMITH_ACCESSOR_GRADIENT
#undef DL_LOOKSMITH_ACCESSOR_SHADOW

const Color& DLLooksmith::tableTextColor()
{
    // Written by hand because the lists hold no such name; changing staticTextColor changes table
    // text too.
    return DLLooksmithPalette::shared().staticTextColor;
}
