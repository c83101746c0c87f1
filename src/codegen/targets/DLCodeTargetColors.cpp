/*
 * Turns library colours into source text for Objective-C and Swift on macOS and iOS: names,
 * literals, derivations, component reads, declarations, blends and fill or stroke calls. The flags
 * swift and iOS in the syntax argument choose the form, while the visitor passed in supplies the
 * names, so a target's own naming still applies. Building text also has side effects: naming a
 * colour or reading a component can mark on the code object what must be declared. On iOS a
 * component read is therefore tied to colorDeclaration, whose variable and array names have to
 * match those the reads produce.
 */
#include "codegen/targets/DLCodeTargetColors.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeObjectiveC.h"
#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/library/DLColor.h"
#include "model/library/DLVariable.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <QStringBuilder>

namespace codegen {

// Names a colour for drawing code by trying, in order, the variable, the missing-colour
// placeholder, an item made by an expression, a system colour and finally the colour's own
// identifier. Only the last step marks the colour as needing a declaration here, so the order also
// decides what gets declared.
QString colorUsageExpression(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, DLCodeProcedural& code, const ColorSyntax& syntax)
{
    // A variable wins even when the colour is null, so this test has to precede the null check.
    if (variable) {
        return visitorOf<DLCodeProcedural_Variable>(*variable, code).usageExpressionOfVariable(*variable, code);
    }
    // The returned text is an identifier that needs a definition, so the request must go with it.
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    // The test is for a null string, not an empty one: null means that no expression makes this
    // colour.
    if (const QString made = code.usageOfItemMadeByExpression(*color); !made.isNull())
        return made;
    if (const auto system = visitor.systemColorMostCompatibleWithColor(color, syntax.operatingSystem, code)) {
        QString name = system->identifier();
        // Swift drops the "Color" every system colour's name ends with.
        if (syntax.swift && name.endsWith(QLatin1String("Color")))
            name.chop(5);
        // With the class name NSColor, the identifier redColor gives NSColor.red in Swift and
        // NSColor.redColor in Objective-C.
        return QLatin1String(syntax.className) % QLatin1Char('.') % name;
    }
    // Marked before the usage is examined, so local and style-class colours are both recorded.
    code.setColorNeedsDeclaration(*color);
    if (color->usage() == DLLibraryItem::UsageStyleClass)
        return code.looksmithMember(color->identifier());
    return color->identifier();
}

QString colorLiteral(const platform::Color& color, DLCodeProcedural& code, const ColorSyntax& syntax)
{
    // The Swift iOS form alone goes through alwaysFloat3; a change to number formatting has to
    // consider both formatters.
    const auto number = [&](double value) {
        return syntax.swift && syntax.iOS ? code.alwaysFloat3(value) : code.prettyFloat3(value);
    };
    // RGB and grey colours are written as stored; others (CMYK, patterns)
    // in sRGB, the space the targets' component constructors assume.
    const bool stored = color.numberOfComponents() <= 4 && !color.isPattern();
    // For a stored colour this stays a default value that is never read, which spares the
    // conversion. Alpha comes from the original colour in both cases.
    const platform::RGBA converted = stored ? platform::RGBA{} : color.srgbComponents();
    const QString r = number(stored ? color.redComponent() : converted.red),
                  g = number(stored ? color.greenComponent() : converted.green),
                  b = number(stored ? color.blueComponent() : converted.blue),
                  a = number(color.alphaComponent());
    if (syntax.swift)
        return QStringLiteral("%1(red: %2, green: %3, blue: %4, alpha: %5)")
            .arg(QLatin1String(syntax.className), r, g, b, a);
    return QStringLiteral("[%1 colorWithRed: %2 green: %3 blue: %4 alpha: %5]")
        .arg(QLatin1String(syntax.className), r, g, b, a);
}

} // namespace codegen

namespace codegen {

namespace {

// One bit per component, so a value can name a single component or, combined with others, form the
// mask that colorDeclaration tests. Red and blue together, for example, are 1 + 4 = 5.
enum : qint64 { kRed = 1, kGreen = 2, kBlue = 4, kAlpha = 8, kHue = 16, kSaturation = 32, kBrightness = 64 };
// The groups are 7 for RGB and 112 for HSB. Alpha belongs to neither, so a mask of 8 alone
// declares no component variables.
constexpr qint64 kRGBBits = kRed | kGreen | kBlue;
constexpr qint64 kHSBBits = kHue | kSaturation | kBrightness;

// Gives null when there is no parent colour; callers pass that null on instead of dereferencing
// it.
std::shared_ptr<DLColor> parentOf(const DLColor& color)
{
    return std::dynamic_pointer_cast<DLColor>(color.parentColor());
}

// A null colour gets the fallback visitor, which lets callers ask for its name or components and
// receive whatever that visitor answers for null.
DLCodeProcedural_Color& colorVisitor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                     DLCodeProcedural_Color& fallback)
{
    return color ? visitorOf<DLCodeProcedural_Color>(*color, code, fallback) : fallback;
}

using codegen::targetlines::lineOf;

// The colour derived by highlight, shadow, saturation, hue or brightness
// from the parent's components, as the iOS targets write it (Objective-C
// always, Swift without the colour extension). The components are read
// only where used: reading one asks for its declaration.
QString componentWiseDerivation(DLCodeProcedural_Color& visitor, const DLColor& color,
                                const std::shared_ptr<DLColor>& parent, DLCodeProcedural& code,
                                const ColorSyntax& syntax)
{
    auto& parentVisitor = colorVisitor(parent, code, visitor);
    const auto component = [&](qint64 bit) { return parentVisitor.expressionForComponent(bit, parent, code); };
    // Alpha is asked for in the space of the other components because Objective-C reads it from
    // that space's array. Asking for HSBA alpha in an RGB derivation would call for a second
    // array.
    const auto alphaIn = [&](const char* space) {
        return parentVisitor.expressionForAlphaComponentInColorSpace(QLatin1String(space), parent, code);
    };
    const double amount = color.operationAmount();
    const QString a3 = code.prettyFloat3(amount);
    const QString k = code.prettyFloat3(1 - amount);
    const QString className = QLatin1String(syntax.className);
    // Lifting moves a component towards 1, plain scaling towards 0. With amount 0.25, k is 0.75
    // and a component of 0.4 becomes 0.4 * 0.75 + 0.25 = 0.55 when lifted, or 0.3 when not.
    const auto scaled = [&](const QString& c, bool lift) {
        return lift ? QStringLiteral("(%1 * %2 + %3)").arg(c, k, a3) : QStringLiteral("(%1 * %2)").arg(c, k);
    };
    const auto rgba = [&](bool highlight) {
        // Separate locals fix the order in which components are requested; as arguments of one
        // call, their evaluation order would be unspecified.
        const QString r = scaled(component(kRed), highlight);
        const QString g = scaled(component(kGreen), highlight);
        const QString b = scaled(component(kBlue), highlight);
        // Alpha is lifted for shadows too, so an opaque parent stays opaque: 1 * 0.75 + 0.25 = 1.
        // A parent alpha of 0.5 becomes 0.625.
        const QString a = scaled(alphaIn("RGBA"), true);
        return syntax.swift ? QStringLiteral("%1(red: %2, green: %3, blue: %4, alpha: %5)").arg(className, r, g, b, a)
                            : QStringLiteral("[%1 colorWithRed: %2 green: %3 blue: %4 alpha: %5]")
                                  .arg(className, r, g, b, a);
    };
    const auto hsba = [&](const QString& h, const QString& s, const QString& v, const QString& a) {
        return syntax.swift
            ? QStringLiteral("%1(hue: %2, saturation: %3, brightness: %4, alpha: %5)").arg(className, h, s, v, a)
            : QStringLiteral("[%1 colorWithHue: %2 saturation: %3 brightness: %4 alpha: %5]")
                  .arg(className, h, s, v, a);
    };
    // Operation 2, the alpha change, has no case here because the caller handles it first. Unknown
    // codes give a null string, which the caller turns into a marker.
    switch (color.operation()) {
    case 0: return rgba(true);
    case 1: return rgba(false);
    // In cases 3 to 5 the amount replaces one component outright instead of scaling it, and the
    // parent's value for that component is never requested. An amount of 0.8 here is the new
    // saturation itself.
    case 3: {
        const QString h = component(kHue);
        const QString v = component(kBrightness);
        return hsba(h, a3, v, alphaIn("HSBA"));
    }
    case 4: {
        const QString s = component(kSaturation);
        const QString v = component(kBrightness);
        return hsba(a3, s, v, alphaIn("HSBA"));
    }
    case 5: {
        const QString h = component(kHue);
        const QString s = component(kSaturation);
        return hsba(h, s, a3, alphaIn("HSBA"));
    }
    default: return QString();
    }
}

// Operation codes are 0 highlight, 1 shadow, 2 alpha, 3 saturation, 4 hue, 5 brightness and 6 the
// parent unchanged. macOS uses the colour class's own methods and component properties; iOS uses
// the extension methods when Swift asks for them, and otherwise arithmetic on components.
QString derivedColorExpression(DLCodeProcedural_Color& visitor, const DLColor& color, DLCodeProcedural& code,
                               const ColorSyntax& syntax)
{
    const auto parent = parentOf(color);
    auto& parentVisitor = colorVisitor(parent, code, visitor);
    // macOS derives from the parent as declarations name it, iOS as drawing
    // code names it.
    const QString p = syntax.iOS ? parentVisitor.usageExpressionOfColor(parent, nullptr, code)
                                 : parentVisitor.usageExpressionForDeclarationOfColor(parent, nullptr, code);
    // The parent has already been named at this point, so any marks left by naming it exist even
    // for operations whose text reads only its components.
    const double amount = color.operationAmount();
    const QString a3 = code.prettyFloat3(amount);
    // Used only by the direct iOS alpha forms; the other operations that write the amount use the
    // prettyFloat3 text.
    const QString a2 = code.prettyFloat2(amount);
    const int operation = color.operation();
    if (operation == 6)
        return p;

    if (!syntax.iOS) {
        // Each flag says that the amount takes the place of that component; the others are read
        // from the parent. Operation 5 passes only the brightness flag, so hue, saturation and
        // alpha carry over.
        const auto hsba = [&](bool hue, bool saturation, bool brightness) {
            auto& pv = parentVisitor;
            const QString h = hue ? a3 : pv.expressionForComponent(kHue, parent, code);
            const QString s = saturation ? a3 : pv.expressionForComponent(kSaturation, parent, code);
            const QString v = brightness ? a3 : pv.expressionForComponent(kBrightness, parent, code);
            const QString a = pv.expressionForAlphaComponentInColorSpace(QStringLiteral("HSBA"), parent, code);
            return syntax.swift
                ? QStringLiteral("NSColor(hue: %1, saturation: %2, brightness: %3, alpha: %4)").arg(h, s, v, a)
                : QStringLiteral("[NSColor colorWithHue: %1 saturation: %2 brightness: %3 alpha: %4]").arg(h, s, v, a);
        };
        switch (operation) {
        case 0:
            // AppKit's highlight and shadow methods return optionals in Swift, so the text unwraps
            // them to yield a plain NSColor that further expressions can use.
            return syntax.swift ? QStringLiteral("%1.highlight(withLevel: %2)!").arg(p, a3)
                                : QStringLiteral("[%1 highlightWithLevel: %2]").arg(p, a3);
        case 1:
            return syntax.swift ? QStringLiteral("%1.shadow(withLevel: %2)!").arg(p, a3)
                                : QStringLiteral("[%1 shadowWithLevel: %2]").arg(p, a3);
        case 2:
            return syntax.swift ? QStringLiteral("%1.withAlphaComponent(%2)").arg(p, a3)
                                : QStringLiteral("[%1 colorWithAlphaComponent: %2]").arg(p, a3);
        case 3: return hsba(false, true, false);
        case 4: return hsba(true, false, false);
        case 5: return hsba(false, false, true);
        default: return marker("DerivedColorOperationCodeGenError");
        }
    }

    if (syntax.swift && code.needsColorCategory()) {
        // Indexed by the operation code, so the order of entries must follow the codes: operation
        // 3 with parent p gives p.withSaturation(...). Placeholder 1 is prepended below.
        static const char* const methods[] = {"highlight(withLevel: %2)", "shadow(withLevel: %2)", "withAlpha(%2)",
                                              "withSaturation(%2)", "withHue(%2)", "withBrightness(%2)"};
        // Guards the table index; code 6 has already returned above.
        if (operation < 0 || operation > 5)
            return marker("DerivedColorOperationCodeGenError");
        return QStringLiteral("%1.").append(QLatin1String(methods[operation])).arg(p, a3);
    }
    // Has to come before the component-wise path, which has no case for operation 2 and would end
    // in the error marker.
    if (operation == 2)
        return syntax.swift ? QStringLiteral("%1.withAlphaComponent(%2)").arg(p, a2)
                            : QStringLiteral("[%1 colorWithAlphaComponent: %2]").arg(p, a2);
    const QString derived = componentWiseDerivation(visitor, color, parent, code, syntax);
    return derived.isEmpty() ? marker("DerivedColorOperationCodeGenError") : derived;
}

} // namespace

// While the style class's cache is being written, its colours go by bare identifier; elsewhere
// they are reached as members of the style class. System colours and all other usages take the
// visitor's ordinary drawing name.
QString swiftColorNameInDeclarations(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                     const DLVariable* variable, DLCodeProcedural& code)
{
    if (color && !color->isSystem() && color->usage() == DLLibraryItem::UsageStyleClass) {
        if (code.isGeneratingLooksmithCache())
            return color->identifier();
        return code.looksmithMember(color->identifier());
    }
    return visitor.usageExpressionOfColor(color, variable, code);
}

// Gives the text that produces a colour's value, as opposed to its name, except where a system
// colour or the missing-colour placeholder already serves as that value.
QString colorCreatingExpression(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                DLCodeProcedural& code, const ColorSyntax& syntax)
{
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    if (!color->isDerived()) {
        // The lookup only decides the branch; the visitor then names the colour, passing no
        // variable.
        if (visitor.systemColorMostCompatibleWithColor(color, syntax.operatingSystem, code))
            return visitor.usageExpressionOfColor(color, nullptr, code);
        return visitor.colorExpressionOfColor(color, code);
    }
    // Derived colours skip the system lookup, so the text keeps its link to the parent even if the
    // resulting value equals a system colour.
    return derivedColorExpression(visitor, *color, code, syntax);
}

// On macOS a component is a property of the colour and needs no variable. iOS text refers to
// variables that colorDeclaration writes, so the read must be recorded.
QString colorComponentExpression(DLCodeProcedural_Color& visitor, qint64 component, const QString& alphaColorSpace,
                                 const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                 const ColorSyntax& syntax)
{
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    if (!syntax.iOS) {
        return QStringLiteral("%1.%2Component")
            .arg(visitor.usageExpressionForDeclarationOfColor(color, nullptr, code),
                 DLCodeProcedural_Color::componentName(component));
    }
    // Without this mark the names returned below could refer to variables that no declaration
    // introduces.
    code.setColorNeedsComponentDeclaration(*color, component);
    const QString identifier = color->identifier();
    if (!syntax.swift) {
        // Only alpha needs the caller's choice of space, since it sits in both arrays; the other
        // components each imply one. Green of a colour named tint reads tintRGBA[1], the slot
        // getRed fills.
        const QString space =
            component == kAlpha ? alphaColorSpace : DLCodeProcedural_Color::colorSpaceStringForComponent(component);
        return QStringLiteral("%1%2[%3]")
            .arg(identifier, space)
            .arg(DLCodeProcedural_Color::componentIndex(component));
    }
    // These suffixes must stay equal to those given to the group helper in colorDeclaration: tint
    // yields tintRedComponent in both places.
    switch (component) {
    case kRed: return identifier + QStringLiteral("RedComponent");
    case kGreen: return identifier + QStringLiteral("GreenComponent");
    case kBlue: return identifier + QStringLiteral("BlueComponent");
    case kHue: return identifier + QStringLiteral("HueComponent");
    case kSaturation: return identifier + QStringLiteral("SaturationComponent");
    case kBrightness: return identifier + QStringLiteral("BrightnessComponent");
    // Through the colour's name, so a style-class or system colour, which
    // has no local of its identifier, is read where it lives.
    case kAlpha:
        // The Swift getters are called with nil for alpha, so no variable holds it.
        return visitor.usageExpressionForDeclarationOfColor(color, nullptr, code) + QStringLiteral(".cgColor.alpha");
    default: return marker("ExpressionComponentSwiftError");
    }
}

// Returns complete lines: first the colour itself where this method has to declare or assign it,
// then, on iOS, the component variables chosen by the mask. A null colour gives an empty string.
QString colorDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                         DLCodeProcedural& code, qint64 components, const ColorSyntax& syntax)
{
    if (!color)
        return QString();
    const bool styleClass = color->usage() == DLLibraryItem::UsageStyleClass;
    // A parameter colour is the method's own: only the components a derived
    // colour reads of it are declared.
    const bool parameter = color->usage() == DLLibraryItem::UsageParameter;
    const QString identifier = color->identifier();
    QString text;
    if (!syntax.swift) {
        const QString name = styleClass ? QLatin1Char('_') + identifier : identifier;
        // Parameters get no line here because the method already receives them, and style-class
        // colours are only assigned, under their underscored name, while the cache is being
        // written.
        if (!styleClass && !parameter) {
            text += lineOf(code.declarationOfVariableWithIdentifier(
                               name, code.pointerTypeFromType(QLatin1String(syntax.className)),
                               visitor.expressionOfColor(color, code)),
                           code);
        } else if (styleClass && code.isGeneratingLooksmithCache()) {
            const auto* objectiveC = dynamic_cast<const DLCodeObjectiveC*>(&code);
            const QString value = visitor.expressionOfColor(color, code);
            // Without automatic reference counting the colour is retained, because the
            // constructors return autoreleased objects and the cached variable outlives the pool.
            // Code that is not a DLCodeObjectiveC also takes the retain form.
            text += lineOf(objectiveC && objectiveC->usesAutomaticReferenceCounting()
                               ? QStringLiteral("%1 = %2;").arg(name, value)
                               : QStringLiteral("%1 = [%2 retain];").arg(name, value),
                           code);
        }
        // macOS reads components as properties of the colour, so nothing more is declared.
        if (!syntax.iOS)
            return text;
        const QString source = visitor.usageExpressionForDeclarationOfColor(color, nullptr, code);
        // The array is declared before the getter because the getter fills its four slots by
        // address, with alpha last. A blank line closes each group.
        const auto group = [&](const char* space, const char* getter) {
            const QString array = identifier + QLatin1String(space);
            text += lineOf(code.declarationOfArrayVariableWithIdentifier(array, QStringLiteral("CGFloat"), 4, QString()),
                           code);
            text += lineOf(QString::fromLatin1(getter).arg(source, array), code);
            text += QLatin1Char('\n');
        };
        // One bit is enough to bring the whole group, since a single getter delivers all its
        // components. A mask with bits from both groups writes both arrays.
        if (components & kRGBBits)
            group("RGBA", "[%1 getRed: &%2[0] green: &%2[1] blue: &%2[2] alpha: &%2[3]];");
        if (components & kHSBBits)
            group("HSBA", "[%1 getHue: &%2[0] saturation: &%2[1] brightness: &%2[2] alpha: &%2[3]];");
        return text;
    }

    // Inside the cache this returns at once, leaving out the component variables as well; outside
    // it, a style-class colour writes no line of its own but still reaches the component groups.
    if (styleClass) {
        // The style class's cache declares the colour itself.
        if (code.isGeneratingLooksmithCache())
            return QString();
    } else if (!parameter) {
        text += lineOf(
            code.declarationOfVariableWithIdentifier(identifier, QStringLiteral("let"), visitor.expressionOfColor(color, code)),
            code);
    }
    if (!syntax.iOS)
        return text;
    // The components a derived colour reads, of a local or a style-class
    // colour alike, read from the colour where it lives.
    const QString source = visitor.usageExpressionForDeclarationOfColor(color, nullptr, code);
    // Declares three variables and then the getter that overwrites them, so the value 1 is only a
    // start value: Swift demands an initialised var before it can be passed with an ampersand.
    const auto group = [&](const char* first, const char* second, const char* third, const char* getter) {
        const QString names[] = {identifier + QLatin1String(first), identifier + QLatin1String(second),
                                 identifier + QLatin1String(third)};
        for (const QString& name : names) {
            // The declaration is spelled out here instead of going through the declaration hook,
            // so the name is registered by hand.
            code.registerIdentifier(name);
            text += lineOf(QStringLiteral("var %1: CGFloat = 1").arg(name), code);
        }
        text += lineOf(QString::fromLatin1(getter).arg(source, names[0], names[1], names[2]), code);
        text += QLatin1Char('\n');
    };
    // For a colour named tint, the getter line becomes tint.getRed(&tintRedComponent, green:
    // &tintGreenComponent, blue: &tintBlueComponent, alpha: nil).
    if (components & kRGBBits)
        group("RedComponent", "GreenComponent", "BlueComponent",
              "%1.getRed(&%2, green: &%3, blue: &%4, alpha: nil)");
    if (components & kHSBBits)
        group("HueComponent", "SaturationComponent", "BrightnessComponent",
              "%1.getHue(&%2, saturation: &%3, brightness: &%4, alpha: nil)");
    return text;
}

QString colorBlend(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, double fraction,
                   const std::shared_ptr<DLColor>& other, DLCodeProcedural& code, const ColorSyntax& syntax)
{
    // UIKit has no blending method of this name, so the iOS text depends on this request; it is
    // made for macOS as well.
    code.requestColorBlendCategory();
    // Each colour is named by its own visitor, and a null one by the visitor passed in. A fraction
    // of 0.3 means 30 percent of the second colour, so the two must not be swapped.
    const QString a = colorVisitor(color, code, visitor).usageExpressionOfColor(color, nullptr, code);
    const QString b = colorVisitor(other, code, visitor).usageExpressionOfColor(other, nullptr, code);
    const QString f = code.prettyFloat2(fraction);
    if (!syntax.swift)
        return QStringLiteral("[%1 blendedColorWithFraction: %2 ofColor: %3]").arg(a, f, b);
    // AppKit's method returns an optional and is unwrapped; the iOS form is written without
    // unwrapping.
    return QString::fromLatin1(syntax.iOS ? "%1.blended(withFraction: %2, of: %3)" : "%1.blended(withFraction: %2, of: %3)!")
        .arg(a, f, b);
}

// Unlike the expression helpers, this returns a whole line with indentation and line feed, so
// callers add neither: tint.setFill() in Swift, [tint setFill]; in Objective-C.
QString colorSetFillOrStroke(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, bool fill, DLCodeProcedural& code, const ColorSyntax& syntax)
{
    // A line for every filled or stroked path: built in one allocation.
    const QString name = visitor.usageExpressionOfColor(color, variable, code);
    if (syntax.swift)
        return code.indentString() % name % (fill ? QLatin1String(".setFill()\n") : QLatin1String(".setStroke()\n"));
    return code.indentString() % QLatin1Char('[') % name
        % (fill ? QLatin1String(" setFill];\n") : QLatin1String(" setStroke];\n"));
}

} // namespace codegen
