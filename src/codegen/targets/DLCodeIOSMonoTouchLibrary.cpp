// The C# text of colours, gradients, shadows, fonts and images, and the
// expression spellings of the C# variable visitor.

#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "codegen/targets/DLCodeTargetVariable.h"
#include "codegen/targets/DLCodeIOSMonoTouchVisitors.h"

#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <QStringBuilder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace codegen::csharp {

namespace {

// Each component has a bit of its own, so a set of components travels as one integer: red and
// alpha together are 1 + 8 = 9.
enum : qint64 { kCsRed = 1, kCsGreen = 2, kCsBlue = 4, kCsAlpha = 8, kCsHue = 16, kCsSaturation = 32, kCsBrightness = 64 };
// Each mask stands for one component array. Alpha is in neither, because both arrays hold it;
// colorValue asks for alpha only beside components of the same space, and those decide which array
// is declared.
constexpr qint64 kCsRGBBits = kCsRed | kCsGreen | kCsBlue;
constexpr qint64 kCsHSBBits = kCsHue | kCsSaturation | kCsBrightness;
// Target code 4: the system colours are matched as iOS colours.
constexpr qint64 kCsTarget = 4;

// An empty statement gives no line at all, not an indented blank one. The indentation is read at
// the moment of the call, so text built between indent() and dedent() lands one level deeper.
QString csLine(const QString& text, const DLCodeProcedural& code)
{
    // One text for the line: the indentation, the statement and the line feed.
    return text.isEmpty() ? QString() : QString(code.indentString() % text % QLatin1Char('\n'));
}

// A blank line needs its own constant because csLine turns an empty text into nothing.
const QString kCsEmptyLine = QStringLiteral("\n");

// Spells a shared item as a member of the style class: with the class name "Styles" and the
// identifier "skyBlue" the result is "Styles.SkyBlue".
QString styleClassMember(const DLLibraryItem& item, const DLCodeProcedural& code)
{
    const QString& looksmith = code.looksmithIdentifier();
    const QString identifier = item.identifier();
    // Every use of a shared item names it. Identifiers hold only ASCII
    // letters, digits and underscores, so every non-empty one is written into
    // one text of the final size and capitalised there; the empty one (a name
    // with none of those characters) and, should identifiers ever widen, one
    // starting past ASCII go through the full Unicode case mapping.
    if (identifier.isEmpty() || identifier.front().unicode() >= 0x80)
        return looksmith + QLatin1Char('.') + foundation::stringWithCapitalizedFirstChar(identifier);
    // The buffer starts uninitialised, so the copies below must fill exactly this size: for
    // "Styles" and "skyBlue" that is 6 + 1 + 7 = 14 characters.
    QString member(looksmith.size() + 1 + identifier.size(), Qt::Uninitialized);
    QChar* out = std::copy(looksmith.cbegin(), looksmith.cend(), member.data());
    *out++ = QLatin1Char('.');
    out = std::copy(identifier.cbegin(), identifier.cend(), out);
    // The identifier starts right after the class name and the dot. A digit, an underscore or a
    // capital in this place stays as it is.
    QChar& first = member[looksmith.size() + 1];
    if (first >= QLatin1Char('a') && first <= QLatin1Char('z'))
        first = QChar(first.unicode() - u'a' + u'A');
    return member;
}

// A colour is written by its own visitor. A null colour has none, so the fallback takes it and can
// still write the missing colour.
DLCodeProcedural_Color& csColorVisitor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                       DLCodeProcedural_Color& fallback)
{
    return color ? visitorOf<DLCodeProcedural_Color>(*color, code, fallback) : fallback;
}

// The variable's own visitor spells it, so the item functions below need not know whether it is a
// parameter, a shared member or a function.
QString variableUsage(const DLVariable& variable, DLCodeProcedural& code)
{
    return visitorOf<DLCodeProcedural_Variable>(variable, code).usageExpressionOfVariable(variable, code);
}

// Gives null when the generator is of another class, so callers must test the result before
// reading C# settings such as the iOS version.
const DLCodeIOSMonoTouch* csGenerator(const DLCodeProcedural& code)
{
    return dynamic_cast<const DLCodeIOSMonoTouch*>(&code);
}

} // namespace

// ---------------------------------------------------------------- colours

QString colorUsage(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                   DLCodeProcedural& code)
{
    // The order of the tests decides the spelling: a variable replaces the colour, even a null
    // one; then come the missing colour, a colour made by an expression, a system colour, and last
    // a colour that needs its own declaration.
    if (variable)
        return variableUsage(*variable, code);
    // Asking for the missing colour gets its declaration into the method; without the request the
    // returned name would stand for nothing in the C# text.
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    // The test is for a null string, not an empty one: null means that no expression makes this
    // colour and the search goes on.
    if (const QString made = code.usageOfItemMadeByExpression(*color); !made.isNull())
        return made;
    if (const auto system = visitor.systemColorMostCompatibleWithColor(color, kCsTarget, code)) {
        // With operating system 3, "redColor" loses its last five characters and becomes
        // "UIColor.Red". The size test keeps a name of five characters or fewer from being cut
        // down to nothing.
        QString name = system->identifier();
        // A colour of both platforms is named without its "Color" ending.
        if (system->operatingSystem() == 3 && name.size() > 5)
            name.chop(5);
        return QStringLiteral("UIColor.") + foundation::stringWithCapitalizedFirstChar(name);
    }
    // Reached only when nothing above has named the colour, so variables, expressions and system
    // colours register no declaration here. Local and shared colours both do.
    code.setColorNeedsDeclaration(*color);
    if (color->usage() == DLLibraryItem::UsageStyleClass)
        return styleClassMember(*color, code);
    return color->identifier();
}

// Names a colour as the source of its own component arrays. While the style class's cache is
// written the code stands inside the class, so the capitalised member name is enough; elsewhere
// the class name goes before it. A shared colour returns from here without being registered again.
QString colorUsageForDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                 const DLVariable* variable, DLCodeProcedural& code)
{
    if (color && !color->isSystem() && color->usage() == DLLibraryItem::UsageStyleClass) {
        if (code.isGeneratingLooksmithCache())
            return foundation::stringWithCapitalizedFirstChar(color->identifier());
        return styleClassMember(*color, code);
    }
    return colorUsage(visitor, color, variable, code);
}

// Writes a call such as "BlendedColor(a, 0.5f, b)", where the fraction stands between the two
// colours. The request at the start is what asks for the helper that the call needs.
QString colorBlend(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, double fraction,
                   const std::shared_ptr<DLColor>& other, DLCodeProcedural& code)
{
    code.requestColorBlendCategory();
    // Naming a colour may register a declaration. Two statements fix the order, first colour
    // before second, which C++ does not promise for the arguments of one call.
    const QString a = csColorVisitor(color, code, visitor).usageExpressionOfColor(color, nullptr, code);
    const QString b = csColorVisitor(other, code, visitor).usageExpressionOfColor(other, nullptr, code);
    // The helper is the style class's: code outside the class names it through the class.
    const QString helper = code.isPartOfLooksmith() || code.looksmithIdentifier().isEmpty()
        ? QStringLiteral("BlendedColor")
        : code.looksmithMember(QStringLiteral("BlendedColor"));
    // The four texts go in through one arg call, so a percent sign inside one of them is not taken
    // for a placeholder, as it could be in a chain of calls.
    return QStringLiteral("%1(%2, %3, %4)").arg(helper, a, code.prettyFloat2(fraction), b);
}

QString colorLiteral(const platform::Color& color, DLCodeProcedural& code)
{
    // RGB and grey colours are written as stored; others in sRGB.
    const bool stored = color.numberOfComponents() <= 4 && !color.isPattern();
    // For a colour written as stored this is an unused default: the three tests below then read
    // the colour itself. Alpha comes from the colour in both cases.
    const platform::RGBA converted = stored ? platform::RGBA{} : color.srgbComponents();
    return QStringLiteral("UIColor.FromRGBA(%1, %2, %3, %4)")
        .arg(code.alwaysFloat3(stored ? color.redComponent() : converted.red),
             code.alwaysFloat3(stored ? color.greenComponent() : converted.green),
             code.alwaysFloat3(stored ? color.blueComponent() : converted.blue),
             code.alwaysFloat3(color.alphaComponent()));
}

// Spells one component as an element of the colour's array, in the form "skyBlueRGBA[1]". The
// index must agree with the order in which colorDeclaration has the array filled: the three
// components of the space first, alpha last.
QString colorComponent(qint64 component, const QString& alphaColorSpace, const std::shared_ptr<DLColor>& color,
                       DLCodeProcedural& code)
{
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    // This records which components are used; colorDeclaration later gets such a set and writes
    // the arrays that the set calls for.
    code.setColorNeedsComponentDeclaration(*color, component);
    // Red or hue belongs to one space, but alpha is in both arrays, so for alpha the caller has to
    // say which array it is using.
    const QString space =
        component == kCsAlpha ? alphaColorSpace : DLCodeProcedural_Color::colorSpaceStringForComponent(component);
    // The index goes in through a second arg call. That is sound because identifiers hold letters,
    // digits and underscores, so the first call brings in no new placeholder.
    return QStringLiteral("%1%2[%3]").arg(color->identifier(), space).arg(DLCodeProcedural_Color::componentIndex(component));
}

// Gives the C# expression that creates the colour. A base colour becomes a system colour's name or
// a literal; a derived one is calculated in C# from its parent, so it follows the parent's value.
QString colorValue(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, DLCodeProcedural& code)
{
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    if (!color->isDerived()) {
        if (visitor.systemColorMostCompatibleWithColor(color, kCsTarget, code))
            return visitor.usageExpressionOfColor(color, nullptr, code);
        return visitor.colorExpressionOfColor(color, code);
    }
    const auto parent = std::dynamic_pointer_cast<DLColor>(color->parentColor());
    auto& parentVisitor = csColorVisitor(parent, code, visitor);
    // The parent is named for every operation, even where only its components appear in the
    // result: naming it can register its declaration, and the component arrays are read from the
    // parent.
    const QString p = parentVisitor.usageExpressionOfColor(parent, nullptr, code);
    const double amount = color->operationAmount();
    const QString a = code.prettyFloat3(amount);
    // The complement is worked out here, so the C# text holds two plain constants: an amount of
    // 0.25 gives 0.25 and 0.75.
    const QString k = code.prettyFloat3(1 - amount);
    const auto component = [&](qint64 bit) { return parentVisitor.expressionForComponent(bit, parent, code); };
    // The space is passed along so that alpha comes from the same array as the other components of
    // the result, and a second array is not needed just for alpha.
    const auto alphaIn = [&](const char* space) {
        return parentVisitor.expressionForAlphaComponentInColorSpace(QLatin1String(space), parent, code);
    };
    switch (color->operation()) {
    case 0:
    case 1: {
        const bool highlight = color->operation() == 0;
        // Lifting moves a component towards 1, plain scaling towards 0. With amount 0.25, a
        // component of 0.4 becomes 0.4 * 0.75 + 0.25 = 0.55 when lifted and 0.4 * 0.75 = 0.3 when
        // not.
        const auto scaled = [&](const QString& c, bool lift) {
            return lift ? QStringLiteral("(%1 * %2 + %3)").arg(c, k, a) : QStringLiteral("(%1 * %2)").arg(c, k);
        };
        // The components are spelled in separate statements because each spelling may register an
        // array with the generator, and this keeps that order fixed.
        const QString r = scaled(component(kCsRed), highlight);
        const QString g = scaled(component(kCsGreen), highlight);
        const QString b = scaled(component(kCsBlue), highlight);
        // Alpha is lifted for both operations, also where the colour components go towards 0. An
        // opaque parent therefore stays opaque: 1 * 0.75 + 0.25 = 1.
        const QString alpha = scaled(alphaIn("RGBA"), true);
        return QStringLiteral("UIColor.FromRGBA(%1, %2, %3, %4)").arg(r, g, b, alpha);
    }
    // The amount replaces the parent's alpha and is not multiplied with it: a parent with alpha
    // 0.5 and an amount of 0.8 gives 0.8.
    case 2: return QStringLiteral("%1.ColorWithAlpha(%2)").arg(p, code.prettyFloat2(amount));
    // Operations 3, 4 and 5 put the amount in the place of saturation, hue and brightness in turn,
    // and take the other two components and alpha from the parent.
    case 3: {
        const QString h = component(kCsHue);
        const QString v = component(kCsBrightness);
        return QStringLiteral("UIColor.FromHSBA(%1, %2, %3, %4)").arg(h, a, v, alphaIn("HSBA"));
    }
    case 4: {
        const QString s = component(kCsSaturation);
        const QString v = component(kCsBrightness);
        return QStringLiteral("UIColor.FromHSBA(%1, %2, %3, %4)").arg(a, s, v, alphaIn("HSBA"));
    }
    case 5: {
        const QString h = component(kCsHue);
        const QString s = component(kCsSaturation);
        return QStringLiteral("UIColor.FromHSBA(%1, %2, %3, %4)").arg(h, s, a, alphaIn("HSBA"));
    }
    case 6: return p;
    default: return QString();
    }
}

// Writes up to three parts: the colour itself, then its RGBA array, then its HSBA array. The order
// matters, as the arrays are filled from the colour declared or assigned before them.
QString colorDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                         DLCodeProcedural& code, qint64 components)
{
    if (!color)
        return QString();
    QString text;
    const QString identifier = color->identifier();
    const qint64 usage = color->usage();
    // A local colour gets a variable. A shared one is assigned to its member only while the style
    // class's cache is written; elsewhere the member is taken as given and only the arrays follow.
    if (usage == DLLibraryItem::UsageLocal) {
        text += csLine(code.declarationOfVariableWithIdentifier(identifier, code.colorType(),
                                                                visitor.expressionOfColor(color, code)),
                       code);
    } else if (usage == DLLibraryItem::UsageStyleClass && code.isGeneratingLooksmithCache()) {
        text += csLine(QStringLiteral("%1 = %2;").arg(foundation::stringWithCapitalizedFirstChar(identifier),
                                                      visitor.expressionOfColor(color, code)),
                       code);
    }
    const QString source = visitor.usageExpressionForDeclarationOfColor(color, nullptr, code);
    // Declares one array of four numbers and has the colour fill it through out arguments, which
    // need the array to exist first. For "skyBlue" and "RGBA" the array is "skyBlueRGBA". Its name
    // has to match the one colorComponent writes.
    const auto group = [&](const char* space, const char* getter) {
        const QString array = identifier + QLatin1String(space);
        text += csLine(code.declarationOfVariableWithIdentifier(array, code.floatType(), QStringLiteral("new nfloat[4]")),
                       code);
        text += csLine(QString::fromLatin1(getter).arg(source, array), code);
        text += kCsEmptyLine;
    };
    // One component is enough to declare the whole array of its space. A set of 9, red and alpha,
    // gives 9 & 7 = 1 and so the RGBA array, while 9 & 112 = 0 leaves the HSBA array out.
    if (components & kCsRGBBits)
        group("RGBA", "%1.GetRGBA(out %2[0], out %2[1], out %2[2], out %2[3]);");
    if (components & kCsHSBBits)
        group("HSBA", "%1.GetHSBA(out %2[0], out %2[1], out %2[2], out %2[3]);");
    return text;
}

// The written line sets the current UIKit fill or stroke colour, so it has to stand before the
// call that fills or strokes the path.
QString colorSetFillOrStroke(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, bool fill, DLCodeProcedural& code)
{
    // Joined into the line at once: every filled or stroked graphic writes one.
    const QString name = visitor.usageExpressionOfColor(color, variable, code);
    return code.indentString() % name % (fill ? QLatin1String(".SetFill();") : QLatin1String(".SetStroke();"))
        % QLatin1Char('\n');
}

// ---------------------------------------------------------------- gradients

QString gradientUsage(const std::shared_ptr<DLGradient>& gradient, const DLVariable* variable, DLCodeProcedural& code)
{
    // The same order of tests as for colours, without the step for system colours: variable,
    // missing gradient, gradient made by an expression, then one with its own declaration.
    if (variable)
        return variableUsage(*variable, code);
    if (!gradient) {
        code.requestMissingGradient();
        return QStringLiteral("missingGradient");
    }
    if (const QString made = code.usageOfItemMadeByExpression(*gradient); !made.isNull())
        return made;
    // The gradient is registered before its name is chosen, so a local and a shared gradient both
    // get their text from gradientDeclarations.
    code.setGradientNeedsDeclaration(gradient);
    if (gradient->usage() == DLLibraryItem::UsageStyleClass)
        return styleClassMember(*gradient, code);
    return gradient->identifier();
}

// Writes three statements, the colour array, the location array and the gradient. The two arrays
// must come first because the gradient's constructor takes them by name.
QString gradientDeclarations(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code)
{
    if (!gradient)
        return QString();
    QStringList colors;
    std::vector<double> locations;
    visitor.getGradientColors(&colors, &locations, gradient, code);
    // The constructor below uses the C# variable "colorSpace", so its declaration has to be asked
    // for here.
    code.requestCGColorSpace();
    QStringList colorTexts;
    // The visitor gives UIColor expressions, while a Core Graphics gradient takes CGColor values,
    // hence the suffix on each of them.
    for (const QString& color : colors)
        colorTexts << color + QStringLiteral(".CGColor");
    QStringList locationTexts;
    for (double location : locations)
        locationTexts << code.prettyFloat2(location);
    const QString identifier = gradient->identifier();
    const QString colorsName = identifier + QStringLiteral("Colors");
    const QString locationsName = identifier + QStringLiteral("Locations");
    QString text;
    text += csLine(code.declarationOfVariableWithIdentifier(
                       colorsName, QStringLiteral("CGColor[]"),
                       QStringLiteral("new CGColor[] { %1 }").arg(colorTexts.join(QStringLiteral(", ")))),
                   code);
    text += csLine(code.declarationOfVariableWithIdentifier(
                       locationsName, QStringLiteral("nfloat[]"),
                       QStringLiteral("new nfloat[] { %1 }").arg(locationTexts.join(QStringLiteral(", ")))),
                   code);
    // Core Graphics pairs the colours and locations by position, so the two lists must keep the
    // same order and length.
    const QString value = QStringLiteral("new CGGradient(colorSpace, %1, %2)").arg(colorsName, locationsName);
    // A local gradient becomes a new variable; with any other usage the value is assigned to the
    // capitalised member. Usage alone decides here, whereas colorDeclaration also asks whether the
    // cache is being written.
    if (gradient->usage() == DLLibraryItem::UsageLocal)
        text += csLine(code.declarationOfVariableWithIdentifier(identifier, code.gradientType(), value), code);
    else
        text += csLine(QStringLiteral("%1 = %2;").arg(foundation::stringWithCapitalizedFirstChar(identifier), value),
                       code);
    return text;
}

// ---------------------------------------------------------------- shadows

QString shadowUsage(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable, DLCodeProcedural& code)
{
    // A variable takes precedence over the shadow, so the shadow may be null when one is given.
    if (variable)
        return variableUsage(*variable, code);
    if (!shadow) {
        code.requestMissingShadow();
        return QStringLiteral("missingShadow");
    }
    if (const QString made = code.usageOfItemMadeByExpression(*shadow); !made.isNull())
        return made;
    // Needed for both usages: a local shadow is declared in the method, a shared one is assigned
    // to its member, and shadowDeclarations writes either.
    code.setShadowNeedsDeclaration(shadow);
    if (shadow->usage() == DLLibraryItem::UsageStyleClass)
        return styleClassMember(*shadow, code);
    return shadow->identifier();
}

QString shadowDeclarations(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
{
    if (!shadow)
        return QString();
    const auto color = std::dynamic_pointer_cast<DLColor>(shadow->color());
    // This visitor serves twice, as the fallback that names a null colour and for the system
    // colour test below, so it must exist even when the shadow has no colour.
    auto& colorVisitor = color ? visitorOf<DLCodeProcedural_Color>(*color, code)
                               : proceduralVisitor<DLCodeProcedural_Color>();
    QString c = csColorVisitor(color, code, colorVisitor).usageExpressionOfColor(color, nullptr, code);
    // An opacity within 0.001 of 1 changes nothing visible, so the colour is then written without
    // an alpha call.
    if (std::abs(shadow->opacity() - 1) >= 0.001) {
        const QString opacity = code.prettyFloat2(shadow->opacity());
        const bool system = color && colorVisitor.systemColorMostCompatibleWithColor(color, kCsTarget, code);
        // Opacity is multiplied with the colour's own alpha, read when the C# code runs: alpha 0.8
        // and opacity 0.5 give 0.4. For a system colour the opacity simply becomes the alpha.
        c = system ? QStringLiteral("%1.ColorWithAlpha(%2)").arg(c, opacity)
                   : QStringLiteral("%1.ColorWithAlpha(%1.CGColor.Alpha * %2)").arg(c, opacity);
    }
    // The sign of the vertical offset is turned, since y grows downwards in UIKit: a stored offset
    // of 3 is written as -3.
    const QString o = code.sizeFromExpressionX(code.prettyFloat2(shadow->xOffset()), code.prettyFloat2(-shadow->yOffset()));
    const QString r = code.prettyFloat2(shadow->blurRadius());
    const QString object =
        QStringLiteral("new NSShadow { ShadowColor = %1, ShadowOffset = %2, ShadowBlurRadius = %3 }").arg(c, o, r);
    const QString identifier = shadow->identifier();
    // A shared shadow is assigned to its member in a single statement, and this comes before the
    // test that chooses between the two local forms.
    if (shadow->usage() == DLLibraryItem::UsageStyleClass)
        return csLine(QStringLiteral("%1 = %2;").arg(foundation::stringWithCapitalizedFirstChar(identifier), object),
                      code);
    // Both local forms set the same three properties. This one does it in an object initialiser,
    // the other creates an empty shadow and then sets them one by one.
    if (code.needsShadowCategory())
        return csLine(code.declarationOfVariableWithIdentifier(identifier, code.shadowType(), object), code);
    QString text = csLine(code.declarationOfVariableWithIdentifier(identifier, code.shadowType(), QStringLiteral("new NSShadow()")),
                          code);
    text += csLine(QStringLiteral("%1.ShadowColor = %2;").arg(identifier, c), code);
    text += csLine(QStringLiteral("%1.ShadowOffset = %2;").arg(identifier, o), code);
    text += csLine(QStringLiteral("%1.ShadowBlurRadius = %2;").arg(identifier, r), code);
    return text;
}

// A shadow stays in force until the graphics state is restored, so a line written with true needs
// a later one written with false around the same drawing.
QString shadowStateLine(bool save, DLCodeProcedural& code)
{
    return csLine(save ? code.saveGraphicsState() : code.restoreGraphicsState(), code);
}

namespace {

// Both members are C# expressions, not numbers: the offset is a size and the blur a single number,
// ready to stand as arguments of SetShadow.
struct CsOffsetAndBlur {
    QString offset;
    QString blur;
};

// The offset and blur a shadow is set with, scaled in a resizing method.
CsOffsetAndBlur csOffsetAndBlur(const QString& x, DLCodeProcedural& code)
{
    const QString offset = x + QStringLiteral(".ShadowOffset");
    if (!code.shouldGenerateResizingMethod())
        return {offset, x + QStringLiteral(".ShadowBlurRadius")};
    // Core Graphics does not apply the context's scale to shadows, so a resizing method must scale
    // them itself. At a scale of 0.5, an offset of (2, 4) with blur 6 becomes (1, 2) with blur 3.
    const QString k = code.resizedScaleIdentifier();
    return {code.sizeFromExpressionX(QStringLiteral("%1 * %2").arg(code.widthFromExpression(offset), k),
                                     QStringLiteral("%1 * %2").arg(code.heightFromExpression(offset), k)),
            QStringLiteral("%1.ShadowBlurRadius * %2").arg(x, k)};
}

QString csShadowName(DLCodeProcedural_Shadow& fallback, const std::shared_ptr<DLShadow>& shadow,
                     const DLVariable* variable, DLCodeProcedural& code)
{
    // The shadow is registered even when a variable is going to name it, because this happens
    // before the visitor looks at the variable.
    if (shadow)
        code.setShadowNeedsDeclaration(shadow);
    auto& visitor = shadow ? visitorOf<DLCodeProcedural_Shadow>(*shadow, code, fallback) : fallback;
    return visitor.usageExpressionOfShadow(shadow, variable, code);
}

} // namespace

QString shadowSet(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                  const DLVariable* variable, DLCodeProcedural& code)
{
    const QString x = csShadowName(visitor, shadow, variable, code);
    // The lines below draw through the C# variable "context", so its declaration is requested
    // first.
    code.requestCGContext();
    if (!code.shouldGenerateResizingMethod())
        return csLine(QStringLiteral("context.SetShadow(%1.ShadowOffset, %1.ShadowBlurRadius, %1.ShadowColor.CGColor);")
                          .arg(x),
                      code);
    // In a resizing method the offset and blur are long products, so the call is spread over four
    // lines. The arguments carry four extra spaces of their own, as the generator's indentation
    // level does not change.
    const CsOffsetAndBlur ob = csOffsetAndBlur(x, code);
    QString text = csLine(QStringLiteral("context.SetShadow("), code);
    text += csLine(QStringLiteral("    %1,").arg(ob.offset), code);
    text += csLine(QStringLiteral("    %1,").arg(ob.blur), code);
    text += csLine(QStringLiteral("    %1.ShadowColor.CGColor);").arg(x), code);
    return text;
}

// Builds the shadow from two nested transparency layers. The inner one holds the shape, which is
// combined with its own shadow so that only the part the shadow leaves uncovered remains; the
// outer one applies the shadow colour's alpha to that result once.
QString innerShadow(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                    const DLVariable* variable, const std::shared_ptr<DLGraphic>& graphic, bool forText,
                    DLCodeProcedural& code)
{
    // A graphic that is not a path graphic, or a null one, has no inner shadow and gives no text.
    const auto p = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
    if (!p)
        return QString();
    const QString x = csShadowName(visitor, shadow, variable, code);
    code.requestCGContext();
    const QString identifier = p->identifier();
    const QString path = identifier + QStringLiteral("Path");
    const QString k = x + QStringLiteral(".ShadowColor.CGColor");
    const CsOffsetAndBlur ob = csOffsetAndBlur(x, code);
    // Insets below 0.001 in both directions count as none; one larger inset is enough for the
    // inset rectangle to be used.
    const bool inset = !(std::abs(p->textInsetHorizontal()) < 0.001 && std::abs(p->textInsetVertical()) < 0.001);

    QString text = kCsEmptyLine;
    // The name stays on the comment's line.
    text += csLine(QStringLiteral("////// %1 %2")
                       .arg(DLCodeProcedural::singleLineCommentText(p->name()),
                            forText ? QStringLiteral("Text Inner Shadow") : QStringLiteral("Inner Shadow")),
                   code);
    // Clip, alpha, shadow and blend mode are all changed below, and the restore at the end undoes
    // them together, so nothing may return between the two.
    text += csLine(code.saveGraphicsState(), code);
    // The clip keeps the shadow within the text's area or the path's bounds. The names ending in
    // "Inset", "Rect" and "Path" are not declared by this function, so they must already stand in
    // the method.
    if (forText)
        text += csLine(QStringLiteral("context.ClipToRect(%1);")
                           .arg(identifier + (inset ? QStringLiteral("Inset") : QStringLiteral("Rect"))),
                       code);
    else
        text += csLine(QStringLiteral("context.ClipToRect(%1.Bounds);").arg(path), code);
    // Replaces a shadow that is still set, so that the outer layer does not cast it when it is
    // drawn.
    text += csLine(QStringLiteral("context.SetShadow(%1, 0);")
                       .arg(code.sizeFromExpressionX(QStringLiteral("0"), QStringLiteral("0"))),
                   code);
    // Alpha has to be set before the outer layer begins, since a layer is drawn with the state in
    // force at its start. The colour used inside is made opaque, so a shadow with alpha 0.5 is
    // faded once and not twice.
    text += csLine(QStringLiteral("context.SetAlpha(%1.Alpha);").arg(k), code);
    text += csLine(QStringLiteral("context.BeginTransparencyLayer();"), code);
    text += csLine(QStringLiteral("{"), code);
    code.indent();
    // Declared inside the braces, so several inner shadows in one method can each use the name
    // without a clash in C#.
    text += csLine(code.declarationOfHelperVariableWithIdentifier(QStringLiteral("opaqueShadow"), QStringLiteral("CGColor"),
                                                                  QStringLiteral("new CGColor(%1, 1.0f)").arg(k)),
                   code);
    // Shadow and blend mode must be set before the inner layer begins: they apply to that layer as
    // a whole when it ends, and inside it both start afresh.
    text += csLine(QStringLiteral("context.SetShadow(%1, %2, opaqueShadow);").arg(ob.offset, ob.blur), code);
    // Source-out keeps the fill only where the shape's own shadow does not cover it. With an
    // offset of (0, 3) and no blur, that is a band three points deep along the top edge.
    text += csLine(QStringLiteral("context.SetBlendMode(CGBlendMode.SourceOut);"), code);
    text += csLine(QStringLiteral("context.BeginTransparencyLayer();"), code);
    text += kCsEmptyLine;
    // The fill itself becomes the visible shadow, so it takes the opaque shadow colour and not the
    // shape's own.
    text += csLine(QStringLiteral("context.SetFillColor(opaqueShadow);"), code);
    if (!forText) {
        text += csLine(QStringLiteral("%1.Fill();").arg(path), code);
    } else {
        text += kCsEmptyLine;
        auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code);
        QString rect;
        // With a vertical alignment other than 0 the text is drawn in a rectangle named by a
        // variable that must already be declared. With 0 the frame itself is used, less the
        // insets.
        if (p->verticalAlignment() != 0) {
            rect = identifier + QStringLiteral("TextRect");
        } else {
            rect = own.usageExpressionForFrameRectOfGraphic(graphic, code);
            // Inflating by a negative amount shrinks the rectangle on both sides: a horizontal
            // inset of 8 turns a width of 100 into 84.
            if (inset)
                rect = QStringLiteral("CGRect.Inflate(%1, %2, %3)")
                           .arg(rect, code.prettyFloat2(-p->textInsetHorizontal()),
                                code.prettyFloat2(-p->textInsetVertical()));
        }
        text += csLine(QStringLiteral("new NSString(%1).DrawString(%2, %3);")
                           .arg(own.usageExpressionForTextOfGraphic(graphic, code), rect,
                                identifier + QStringLiteral("FontAttributes")),
                       code);
    }
    text += kCsEmptyLine;
    // Ending the inner layer is the step that draws the shape with its shadow in source-out mode;
    // the second end, after the brace, draws the result with the shadow's alpha.
    text += csLine(QStringLiteral("context.EndTransparencyLayer();"), code);
    // Must come before the closing brace is written and match the indent above, or the brace and
    // the rest of the method would stand one level too deep.
    code.dedent();
    text += csLine(QStringLiteral("}"), code);
    text += csLine(QStringLiteral("context.EndTransparencyLayer();"), code);
    text += csLine(code.restoreGraphicsState(), code);
    text += kCsEmptyLine;
    return text;
}

// ---------------------------------------------------------------- fonts

QString fontSize(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code)
{
    // The named sizes are members of UIFont, so a font of another system keeps its size
    // expression.
    if (font.operatingSystem() != DLFont::IOS)
        return sizeExpression;
    static const std::pair<double, const char*> sizes[] = {
        {17, "LabelFontSize"}, {18, "ButtonFontSize"}, {12, "SmallSystemFontSize"}, {14, "SystemFontSize"}};
    // The size arrives as text and may be a variable, so texts are compared, with the table's
    // number written by the same formatter. The text for 12 becomes "UIFont.SmallSystemFontSize";
    // an expression that matches no entry is returned unchanged.
    for (const auto& [size, name] : sizes)
        if (sizeExpression == code.prettyFloat2(size))
            return QStringLiteral("UIFont.") + QLatin1String(name);
    return sizeExpression;
}

QString fontUsage(DLCodeProcedural_Font& visitor, const QString& sizeExpression, const DLFont& font,
                  DLCodeProcedural& code)
{
    const QString size = visitor.stringForSizeExpression(sizeExpression, font, code);
    if (!font.isSystemFont()) {
        // Through the literal sanitiser: a quote, backslash or brace in the
        // name cannot end or break the literal.
        return QStringLiteral("UIFont.FromName(%1, %2)").arg(code.sanitizedStringExpressionForString(font.fontName()), size);
    }
    // System fonts that have a weight constant of their own. The semibold and italic ones are not
    // listed, so they go on to the constructors at the end whatever the iOS version is.
    static const std::pair<const char*, const char*> weights[] = {
        {"ultraLightSystemFont", "UltraLight"}, {"thinSystemFont", "Thin"},   {"lightSystemFont", "Light"},
        {"mediumSystemFont", "Medium"},         {"boldSystemFont", "Bold"},   {"heavySystemFont", "Heavy"},
        {"blackSystemFont", "Black"},
    };
    const QString systemName = font.systemName();
    for (const auto& [name, weight] : weights) {
        if (systemName != QLatin1String(name))
            continue;
        const QString w = QLatin1String(weight);
        const auto* generator = csGenerator(code);
        // The version is major × 10 + minor, so 82 is iOS 8.2, the first with weights for system
        // fonts. A generator that is not the C# one counts as older.
        if (generator && generator->iosVersion() >= 82)
            return QStringLiteral("UIFont.SystemFontOfSize(%1, UIFontWeight.%2)").arg(size, w);
        code.addWarningWithMessage(
            w == QLatin1String("Bold")
                ? QStringLiteral("Bold system font is supported since iOS 8.2, use Semibold for older versions")
                : QStringLiteral("%1 system font is supported since iOS 8.2").arg(w),
            {}, true);
        // Leaves the loop and not the function: after the warning the font is still written, by
        // one of the older constructors.
        break;
    }
    // Without weights there are three choices. Heavy, black, bold and semibold become the bold
    // system font, italic its own, and thin, light or medium fall back to the regular one.
    QString constructor = QStringLiteral("SystemFont");
    for (const char* bold : {"semiboldSystemFont", "boldSystemFont", "heavySystemFont", "blackSystemFont"})
        if (systemName == QLatin1String(bold))
            constructor = QStringLiteral("BoldSystemFont");
    if (systemName == QLatin1String("italicSystemFont"))
        constructor = QStringLiteral("ItalicSystemFont");
    // The constructor's name is completed here, so "BoldSystemFont" gives a call of
    // "UIFont.BoldSystemFontOfSize".
    return QStringLiteral("UIFont.%1OfSize(%2)").arg(constructor, size);
}

// ---------------------------------------------------------------- images

QString imageUsage(const std::shared_ptr<DLImage>& image, const DLVariable* variable, DLCodeProcedural& code)
{
    // An image is named like a gradient or shadow: a variable first, then the missing image, an
    // image made by an expression, and last the image's own declaration.
    if (variable)
        return variableUsage(*variable, code);
    if (!image) {
        code.requestMissingImage();
        return QStringLiteral("missingImage");
    }
    if (const QString made = code.usageOfItemMadeByExpression(*image); !made.isNull())
        return made;
    code.setImageNeedsDeclaration(image);
    // A member of the style class, named as its other members are.
    if (image->usage() == DLLibraryItem::UsageStyleClass)
        return styleClassMember(*image, code);
    return image->identifier();
}

QString imageDeclaration(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code)
{
    if (!image)
        return QString();
    // The file name goes through the literal sanitiser.
    const QString name =
        code.sanitizedStringExpressionForString(image->identifier() + QLatin1Char('.') + image->extension());
    // The bundle is searched by identifier and extension, so an image with the identifier "icon"
    // and the extension "png" is loaded as "icon.png", and its resource must carry that name.
    return csLine(code.declarationOfVariableWithIdentifier(image->identifier(), code.imageType(),
                                                           QStringLiteral("UIImage.FromBundle(%1)").arg(name)),
                  code);
}

// ---------------------------------------------------------------- expressions

QString variableConstant(const QString& constant, DLCodeProcedural& code)
{
    // The namespace has to be written out: this function hides the outer one of the same name, and
    // an unqualified call would find only the version with two parameters. The last argument is
    // the C# spelling of pi.
    return codegen::variableConstant(constant, code, QStringLiteral("NMath.PI"));
}

// For types 2 to 11 the result is a plain comparison such as "a != b", without parentheses around
// it or its operands. Any other type gives a marker text in place of an expression.
QString variableEquality(const QString& left, const QString& right, int type, bool negate)
{
    // C# compares strings, points, sizes and rectangles by value with "==".
    if (type < 2 || type > 11)
        return codegen::marker("FunctionExpressionForFunctionIdentifierCodeGenError");
    return left + (negate ? QStringLiteral(" != ") : QStringLiteral(" == ")) + right;
}

QString variableUsageExpression(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code)
{
    // The class name in the call switches off virtual dispatch. A virtual call could lead through
    // an override back to this function and never end.
    if (variable.kind() == DLVariable::KindFunction)
        return visitor.DLCodeProcedural_Variable::usageExpressionOfVariable(variable, code);
    // A local variable or parameter is in scope where it is used, so its bare identifier is
    // enough; a shared one must be reached through the style class.
    switch (variable.usage()) {
    case DLLibraryItem::UsageLocal:
    case DLLibraryItem::UsageParameter: return variable.identifier();
    case DLLibraryItem::UsageStyleClass: return styleClassMember(variable, code);
    default: return codegen::marker("UsageExpressionOfVariableCodMonoTouchGenError");
    }
}

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, where .NET's default would give 2 and -2.
// The cast to long drops the decimal part from the text, and the parentheses around it make
// ToString act on the whole number and not on the rounded float.
QString variableConcatenationWithNumber(const QString& string, const QString& number)
{
    // The number rounded to a whole one, as the other targets write it.
    return QStringLiteral("%1 + ((long)NMath.Round(%2, MidpointRounding.AwayFromZero)).ToString()").arg(string, number);
}

} // namespace codegen::csharp
