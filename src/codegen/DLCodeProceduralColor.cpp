// The procedural visitors of library colours, gradients, shadows, images
// and fonts: the behaviour every drawing-API target shares (component
// names, the gradient's stop sequence, how code names a library item and
// which declarations that requests) and error markers where only a target
// can write the code.

#include "codegen/DLCodeProceduralVisitors.h"

#include "codegen/DLCodeProcedural.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <cmath>

using codegen::marker;

namespace {

// The identifier of the stand-in colour the targets declare on request.
const QString kMissingColor = QStringLiteral("missingColor");

// A variable's expression from its own visitor.
QString usageOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    // The variable goes in twice: first to pick the visitor, then as the argument to describe. The
    // image and gradient methods below call this before they look at the item itself.
    return visitorOf<DLCodeProcedural_Variable>(variable, code).usageExpressionOfVariable(variable, code);
}

// "<style class>.<identifier>" for a style-class member, else the identifier.
QString itemName(const DLLibraryItem& item, const DLCodeProcedural& code)
{
    if (item.usage() == DLLibraryItem::UsageStyleClass)
        return code.looksmithMember(item.identifier());
    return item.identifier();
}

} // namespace

// ---------------------------------------------------------------- colours

std::shared_ptr<DLColor> DLCodeProcedural_Color::systemColorMostCompatibleWithColor(
    const std::shared_ptr<DLColor>& color, qint64 operatingSystem, DLCodeProcedural& code)
{
    // Only a plain system colour has a counterpart on another system. Null, derived and custom
    // colours give null, so a caller has to be ready for an empty result.
    if (!color || color->isDerived() || !color->isSystem())
        return nullptr;
    // The iOS targets pass their generator code.
    const qint64 system = operatingSystem == 4 || operatingSystem == 128 ? 2 : operatingSystem;
    // The colour's own library is asked first and the library of the running generation second.
    // With neither there is nothing to search, and the result is null again.
    auto library = color->library();
    if (!library)
        library = code.library();
    if (!library)
        return nullptr;
    return library->systemColorMostCompatibleWithSystemColor(*color, int(system));
}

// The fallback puts a marker into the generated text instead of failing, so generation carries on
// and the gap shows up in the output.
QString DLCodeProcedural_Color::usageExpressionOfColor(const std::shared_ptr<DLColor>&, const DLVariable*,
                                                       DLCodeProcedural&)
{
    return marker("UsageExpressionCodeGenError");
}

QString DLCodeProcedural_Color::usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>&, double,
                                                                          const std::shared_ptr<DLColor>&,
                                                                          DLCodeProcedural&)
{
    return marker("UsageExpressionOfColorBlendedWithFractionOfColorCodeGenError");
}

QString DLCodeProcedural_Color::usageExpressionForDeclarationOfColor(const std::shared_ptr<DLColor>& color,
                                                                     const DLVariable* variable,
                                                                     DLCodeProcedural& code)
{
    if (!color) {
        // The request has to go with the name: without it the generated code would mention an
        // identifier that nobody declares.
        code.requestMissingColor();
        return kMissingColor;
    }
    // System colours are kept out of this branch even when their usage is style class, and reach
    // their visitor below.
    if (!color->isSystem() && color->usage() == DLLibraryItem::UsageStyleClass) {
        // While the style class's cache is being written, the member is named with a leading
        // underscore and no class prefix: the identifier accent becomes _accent. At other times
        // the qualified member name is used.
        if (code.isGeneratingLooksmithCache())
            return QLatin1Char('_') + color->identifier();
        return code.looksmithMember(color->identifier());
    }
    return visitorOf(*color, code, *this).usageExpressionOfColor(color, variable, code);
}

// A null item fails the cast as well and takes the general library-item path, so the colour's
// visitor gets a non-null colour from here. No variable is known at this point, hence the nullptr.
QString DLCodeProcedural_Color::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                             DLCodeProcedural& code)
{
    const auto color = std::dynamic_pointer_cast<DLColor>(item);
    if (!color)
        return DLCodeProcedural_LibraryItem::usageExpressionOfLibraryItem(item, code);
    return visitorOf(*color, code, *this).usageExpressionOfColor(color, nullptr, code);
}

// Component codes are single bits, and exactly one must be set. A combination such as 1 | 2 = 3
// matches no case and returns the bad-component text.
QString DLCodeProcedural_Color::componentName(qint64 component)
{
    switch (component) {
    case 1: return QStringLiteral("red");
    case 2: return QStringLiteral("green");
    case 4: return QStringLiteral("blue");
    case 8: return QStringLiteral("alpha");
    case 16: return QStringLiteral("hue");
    case 32: return QStringLiteral("saturation");
    case 64: return QStringLiteral("brightness");
    default: return QStringLiteral("!BadComponent!");
    }
}

// Position of the component within its own colour space. Green and saturation both give 1, blue
// and brightness both give 2, so the index means something only together with the space. Red, hue
// and unknown codes all fall to 0.
qint64 DLCodeProcedural_Color::componentIndex(qint64 component)
{
    switch (component) {
    case 2:
    case 32: return 1;
    case 4:
    case 64: return 2;
    case 8: return 3;
    default: return 0;
    }
}

// Tests for the red, green and blue bits: 4 & 7 is 4 and gives RGBA, while 16 & 7 is 0 and gives
// HSBA. Alpha, 8 & 7 = 0, also ends up as HSBA, so code that needs alpha from a given space has to
// name that space itself.
QString DLCodeProcedural_Color::colorSpaceStringForComponent(qint64 component)
{
    return (component & (1 | 2 | 4)) != 0 ? QStringLiteral("RGBA") : QStringLiteral("HSBA");
}

QString DLCodeProcedural_Color::expressionForComponentAlphaPreferringColorSpace(qint64, const QString&,
                                                                                const std::shared_ptr<DLColor>&,
                                                                                DLCodeProcedural&)
{
    return marker("Code Generation Error");
}

// Passes RGBA as the preferred space for whatever component is asked, hue included. With no colour
// to choose a visitor by, this visitor answers itself and receives the null colour as an argument.
QString DLCodeProcedural_Color::expressionForComponent(qint64 component, const std::shared_ptr<DLColor>& color,
                                                       DLCodeProcedural& code)
{
    auto& visitor = color ? visitorOf(*color, code, *this) : *this;
    return visitor.expressionForComponentAlphaPreferringColorSpace(component, QStringLiteral("RGBA"), color, code);
}

// The component is fixed at 8, alpha, and the caller's colour space is handed through unchanged.
QString DLCodeProcedural_Color::expressionForAlphaComponentInColorSpace(const QString& colorSpace,
                                                                        const std::shared_ptr<DLColor>& color,
                                                                        DLCodeProcedural& code)
{
    auto& visitor = color ? visitorOf(*color, code, *this) : *this;
    return visitor.expressionForComponentAlphaPreferringColorSpace(8, colorSpace, color, code);
}

// Takes a bare platform colour, so there is no library item to choose a visitor by. Whoever calls
// it must already hold the right visitor, as colorExpressionOfColor does.
QString DLCodeProcedural_Color::colorExpressionOfNSColor(const platform::Color&, DLCodeProcedural&)
{
    return marker("ColorExpressionCodeGenerationError");
}

QString DLCodeProcedural_Color::colorExpressionOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code)
{
    // A null colour is written as a default-constructed platform colour by this visitor.
    if (!color)
        return colorExpressionOfNSColor(platform::Color(), code);
    return visitorOf(*color, code, *this).colorExpressionOfNSColor(color->nsColor(), code);
}

QString DLCodeProcedural_Color::expressionOfColor(const std::shared_ptr<DLColor>&, DLCodeProcedural&)
{
    return marker("ExpressionOfColorCodeGenError");
}

QString DLCodeProcedural_Color::setFillOfColor(const std::shared_ptr<DLColor>&, const DLVariable*, DLCodeProcedural&)
{
    return marker("SetFillColorCodeGenError");
}

QString DLCodeProcedural_Color::setStrokeOfColor(const std::shared_ptr<DLColor>&, const DLVariable*,
                                                 DLCodeProcedural&)
{
    return marker("SetStrokeColorCodeGenError");
}

QString DLCodeProcedural_Color::declarationOfColor(const std::shared_ptr<DLColor>&, DLCodeProcedural&, qint64)
{
    return marker("ColorDeclarationCodeGenError");
}

// ---------------------------------------------------------------- gradients

void DLCodeProcedural_Gradient::getGradientColors(QStringList* colors, std::vector<double>* locations,
                                                  const std::shared_ptr<DLGradient>& gradient,
                                                  DLCodeProcedural& code)
{
    // Both lists are emptied before any check, so a rejected gradient leaves them empty rather
    // than holding old entries. Neither pointer is tested for null.
    colors->clear();
    locations->clear();
    if (!gradient)
        return;
    const auto stops = gradient->sortedMainColors();
    const auto& midpoints = gradient->linearitySteps();
    // There must be one step between each pair of neighbouring stops: 3 stops need 2 steps. An
    // empty stop list fails the first test, since the right side is at least 1, and a single stop
    // is turned away by the second.
    if (stops.size() != midpoints.size() + 1 || stops.size() == 1)
        return;

    auto& colorVisitor = proceduralVisitor<DLCodeProcedural_Color>();
    const auto usage = [&](const std::shared_ptr<DLColor>& color) {
        if (!color) {
            code.requestMissingColor();
            return kMissingColor;
        }
        return visitorOf(*color, code, colorVisitor).usageExpressionOfColor(color, nullptr, code);
    };
    // Each pass handles the pair i, i + 1 and appends to both lists together, which keeps them
    // equally long. Stops at 0, 0.5 and 1 with steps at 0.5 and 0.3 give four entries: 0, then
    // 0.5, the blend, and 1.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const auto& stop = stops[i];
        const auto& next = stops[i + 1];
        // Of several stops at 0 only the last is drawn.
        if (std::abs(next->location()) < 0.001) {
            // When even the last stop sits at 0, no later pass would write it, so it is added here
            // and becomes the only entry. For stops at 0, 0 and 1 the first pair is skipped and
            // the second writes both ends.
            if (i + 2 == stops.size()) {
                colors->append(usage(next->color()));
                locations->push_back(next->location());
            }
            continue;
        }
        colors->append(usage(stop->color()));
        locations->push_back(stop->location());
        // A step in the middle is an ordinary even ramp and needs no extra stop. Otherwise, as
        // with 0.3, a half-and-half blend of the two colours is inserted at the place the gradient
        // works out for step i.
        if (std::abs(midpoints[i]->location() - 0.5) >= 0.001) {
            // The first colour of the pair decides the visitor; the second is only an argument and
            // may be null.
            auto& visitor = stop->color() ? visitorOf(*stop->color(), code, colorVisitor) : colorVisitor;
            colors->append(visitor.usageExpressionOfColorBlendedWithFraction(stop->color(), 0.5, next->color(), code));
            locations->push_back(gradient->gradientLocationForLinearityStepWithIndex(i));
        }
        // Only the last pair writes its end stop. Earlier ends are written by the next pass as its
        // start, and adding them here would duplicate them.
        if (i + 2 == stops.size()) {
            colors->append(usage(next->color()));
            locations->push_back(next->location());
        }
    }
}

QString DLCodeProcedural_Gradient::usageExpressionOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                             const DLVariable* variable, DLCodeProcedural& code)
{
    if (variable)
        return usageOfVariable(*variable, code);
    if (!gradient) {
        code.requestMissingGradient();
        return QStringLiteral("missingGradient");
    }
    // The test is for a null string, not an empty one: null means that no expression makes this
    // gradient.
    if (const QString made = code.usageOfItemMadeByExpression(*gradient); !made.isNull())
        return made;
    // Recording the gradient is what ties the name returned next to a declaration.
    code.setGradientNeedsDeclaration(gradient);
    return itemName(*gradient, code);
}

QString DLCodeProcedural_Gradient::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                DLCodeProcedural& code)
{
    const auto gradient = std::dynamic_pointer_cast<DLGradient>(item);
    if (!gradient)
        return DLCodeProcedural_LibraryItem::usageExpressionOfLibraryItem(item, code);
    // Goes through the gradient's own visitor, so a specialised version of the usage method is
    // honoured even when the call started on this one.
    return visitorOf(*gradient, code, *this).usageExpressionOfGradient(gradient, nullptr, code);
}

QString DLCodeProcedural_Gradient::declarationsOfGradient(const std::shared_ptr<DLGradient>&, DLCodeProcedural&)
{
    return marker("DeclarationsOfGradientCodeGenError");
}

QString DLCodeProcedural_Gradient::cleanUpOfGradient(const std::shared_ptr<DLGradient>&, DLCodeProcedural&)
{
    return marker("CleanUpGradientCodeGenError");
}

// ---------------------------------------------------------------- shadows

QString DLCodeProcedural_Shadow::declarationsOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural&)
{
    return marker("ShadowDeclarationsCodeGenError");
}

QString DLCodeProcedural_Shadow::usagePrefixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural&)
{
    return marker("UsagePrefixShadowCodeGenError");
}

QString DLCodeProcedural_Shadow::setShadow(const std::shared_ptr<DLShadow>&, const DLVariable*, DLCodeProcedural&)
{
    return marker("ShadowSetInFillCodeGenError");
}

QString DLCodeProcedural_Shadow::usageSuffixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural&)
{
    return marker("UsageSuffixShadowCodeGenError");
}

QString DLCodeProcedural_Shadow::cleanUpOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural&)
{
    return marker("ShadowCleanUpCodeGenError");
}

QString DLCodeProcedural_Shadow::usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>&,
                                                                      const DLVariable*,
                                                                      const std::shared_ptr<DLGraphic>&,
                                                                      DLCodeProcedural&)
{
    return marker("UsageAsInnerShadowCodeGenError");
}

// Separate from the graphic version above, so that a shadow inside text can be written differently
// from one inside a shape.
QString DLCodeProcedural_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(const std::shared_ptr<DLShadow>&,
                                                                            const DLVariable*,
                                                                            const std::shared_ptr<DLGraphic>&,
                                                                            DLCodeProcedural&)
{
    return marker("UsageAsInnerShadowForTextCodeGenError");
}

QString DLCodeProcedural_Shadow::usageExpressionOfShadow(const std::shared_ptr<DLShadow>&, const DLVariable*,
                                                         DLCodeProcedural&)
{
    return marker("UsageExpressionOfShadowCodeGenError");
}

QString DLCodeProcedural_Shadow::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                              DLCodeProcedural& code)
{
    // The cast turns away null and items of other kinds alike, and both continue on the general
    // path.
    const auto shadow = std::dynamic_pointer_cast<DLShadow>(item);
    if (!shadow)
        return DLCodeProcedural_LibraryItem::usageExpressionOfLibraryItem(item, code);
    return visitorOf(*shadow, code, *this).usageExpressionOfShadow(shadow, nullptr, code);
}

// ---------------------------------------------------------------- images

QString DLCodeProcedural_Image::usageExpressionOfImage(const std::shared_ptr<DLImage>& image,
                                                       const DLVariable* variable, DLCodeProcedural& code)
{
    // Same order as for gradients, but without the step for items made by an expression: an
    // existing image without a variable is always recorded for declaration.
    if (variable)
        return usageOfVariable(*variable, code);
    if (!image) {
        code.requestMissingImage();
        return QStringLiteral("missingImage");
    }
    code.setImageNeedsDeclaration(image);
    return itemName(*image, code);
}

QString DLCodeProcedural_Image::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                             DLCodeProcedural& code)
{
    const auto image = std::dynamic_pointer_cast<DLImage>(item);
    if (!image)
        return DLCodeProcedural_LibraryItem::usageExpressionOfLibraryItem(item, code);
    return visitorOf(*image, code, *this).usageExpressionOfImage(image, nullptr, code);
}

QString DLCodeProcedural_Image::declarationOfImage(const std::shared_ptr<DLImage>&, DLCodeProcedural&)
{
    return marker("DeclarationsOfImageCodeGenError");
}

// ---------------------------------------------------------------- fonts

QString DLCodeProcedural_Font::stringForSizeExpression(const QString&, const DLFont&, DLCodeProcedural&)
{
    // The size arrives as code text, not as a number, and the font by reference, so a missing font
    // has to be dealt with before the call.
    return marker("StringForSizeOfFontCodeGenError");
}

QString DLCodeProcedural_Font::usageExpressionForSizeExpression(const QString&, const DLFont&, DLCodeProcedural&)
{
    return marker("UsageExpressionForFontSizeCodeGenError");
}
