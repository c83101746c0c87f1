// The JavaScript text of colours, gradients, shadows, fonts and images.

#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

// Builds the JavaScript source text for a drawing's library items and returns it as strings to the
// visitor layers of the header. Using a colour or shadow yields a name, a property or a literal
// and tells the generator when a declaration is needed; the declaration functions write the value
// under the same identifier. The generator passed as `code` is the shared state: it keeps the
// indentation, the registered identifiers and the requests for script helpers. A function that
// writes the name of a helper such as blendedColor therefore also has to request it.
DL_DEFINE_CODE_TARGET_VISITORS(DLCodeCanvasJavaScript)

QString canvasJavaScriptColorLiteral(const platform::Color& color, DLCodeProcedural& code)
{
    // Clamping comes before scaling, so a component out of range still gives a valid byte: 0.5 *
    // 255 = 127.5 rounds to 128, 1.2 is cut to 1 and gives 255, and -0.1 gives 0.
    const auto byte = [](double component) {
        return QString::number(qint64(std::lround(std::clamp(component, 0.0, 1.0) * 255)));
    };
    // The single quotes belong to the result, so it can stand as a value in a script. One arg call
    // fills all four markers together, so text already put in is not searched for markers again.
    return QStringLiteral("'rgba(%1, %2, %3, %4)'")
        .arg(byte(color.redComponent()), byte(color.greenComponent()), byte(color.blueComponent()),
             code.prettyFloat2(std::clamp(color.alphaComponent(), 0.0, 1.0)));
}

namespace codegen::javascript {

namespace {

// Statements pass through here to get the generator's line layout. The callers join the results
// without a separator of their own, so a statement added directly would run into its neighbours.
QString jsLine(const QString& text, const DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(text, code);
}

// The variable's own visitor decides the form of its name, so a colour or shadow bound to a
// variable is written as that variable is everywhere else in the target.
QString jsVariableUsage(const DLVariable& variable, DLCodeProcedural& code)
{
    return visitorOf<DLCodeProcedural_Variable>(variable, code).usageExpressionOfVariable(variable, code);
}

// A null colour has no visitor of its own, so the caller's visitor answers for it and goes on to
// write the missing-colour name.
DLCodeProcedural_Color& jsColorVisitor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                       DLCodeProcedural_Color& fallback)
{
    return color ? visitorOf<DLCodeProcedural_Color>(*color, code, fallback) : fallback;
}

// This is the form in which a style-class colour is read. colorDeclaration stores the value under
// the identifier with a leading underscore, so the two forms differ on purpose.
QString styleClassMember(const DLLibraryItem& item, const DLCodeProcedural& code)
{
    return code.looksmithMember(item.identifier());
}

// The CSS names of the system colours the canvas knows by value.
QString systemColorLiteral(const QString& name)
{
    // The greys are rounded shares of 255: 128 is one half, 170 two thirds and 85 one third. These
    // literals carry no alpha, so only opaque colours belong in the table.
    static const std::array<std::pair<const char*, const char*>, 8> literals = {{
        {"blackColor", "'rgb(0, 0, 0)'"},
        {"whiteColor", "'rgb(255, 255, 255)'"},
        {"grayColor", "'rgb(128, 128, 128)'"},
        {"lightGrayColor", "'rgb(170, 170, 170)'"},
        {"darkGrayColor", "'rgb(85, 85, 85)'"},
        {"redColor", "'rgb(255, 0, 0)'"},
        {"greenColor", "'rgb(0, 255, 0)'"},
        {"blueColor", "'rgb(0, 0, 255)'"},
    }};
    for (const auto& [system, literal] : literals)
        if (name == QLatin1String(system))
            return QLatin1String(literal);
    // A null string means the name is not in the table; colorUsage then writes the colour out from
    // its components.
    return QString();
}

// Target code 8: what the system-colour match is asked for.
constexpr qint64 kJsTarget = 8;

} // namespace

// The result is null for a generator of another class, so callers test it before asking for a
// helper or a switch.
DLCodeCanvasJavaScript* javaScriptGenerator(DLCodeProcedural& code)
{
    return dynamic_cast<DLCodeCanvasJavaScript*>(&code);
}

bool isResolutionIndependent(DLCodeProcedural& code)
{
    const auto* js = javaScriptGenerator(code);
    return js && js->isResolutionIndependent();
}

// The old value is read before the new one is set; otherwise the destructor would put back the new
// value. With another kind of generator both steps are skipped.
RectAsObjectSwitch::RectAsObjectSwitch(DLCodeProcedural& code, bool value) : m_js(javaScriptGenerator(code))
{
    if (m_js) {
        m_previous = m_js->generateRectAsObject();
        m_js->setGenerateRectAsObject(value);
    }
}

// The restore also happens on an early return. Nested switches unwind in reverse order, so each
// puts back what the one around it had set.
RectAsObjectSwitch::~RectAsObjectSwitch()
{
    if (m_js)
        m_js->setGenerateRectAsObject(m_previous);
}

// ---------------------------------------------------------------- colours

QString colorUsage(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                   DLCodeProcedural& code)
{
    // A variable wins over the colour, even over a null one, and the colour is then not marked for
    // declaration.
    if (variable)
        return jsVariableUsage(*variable, code);
    if (!color) {
        // The request goes with the name: the script now refers to missingColor, and the generator
        // has to know that.
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    // Only a null string means that no expression makes this colour, hence isNull and not isEmpty.
    if (const QString made = code.usageOfItemMadeByExpression(*color); !made.isNull())
        return made;
    if (color->isDerived() || !color->isSystem()) {
        // Reached by derived colours, even those flagged as system ones, and by colours that are
        // not system colours. They are used by name, so the mark comes before either form of the
        // name is returned; without it the script could refer to a name that was not noted for
        // declaration.
        code.setColorNeedsDeclaration(*color);
        if (color->usage() == DLLibraryItem::UsageStyleClass)
            return styleClassMember(*color, code);
        return color->identifier();
    }
    // Plain system colours need no declaration: their value is written in place, from the table if
    // the name is known there and from the components if not.
    if (const QString literal = systemColorLiteral(color->name()); !literal.isEmpty())
        return literal;
    return visitor.colorExpressionOfNSColor(color->nsColor(), code);
}

QString colorUsageForDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                 const DLVariable* variable, DLCodeProcedural& code)
{
    // A style-class colour is given as its property at once, ahead of any variable and without the
    // declaration mark that colorUsage sets. Everything else takes the ordinary route.
    if (color && !color->isSystem() && color->usage() == DLLibraryItem::UsageStyleClass)
        return styleClassMember(*color, code);
    return jsColorVisitor(color, code, visitor).usageExpressionOfColor(color, variable, code);
}

QString colorBlend(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, double fraction,
                   const std::shared_ptr<DLColor>& other, DLCodeProcedural& code)
{
    // The line built below calls blendedColor, so the helper is requested before its name is
    // written.
    if (auto* js = javaScriptGenerator(code))
        js->requestBlendedColorFunction();
    // Each colour is asked through its own visitor and without a variable, so both appear under
    // their own names or literals and are marked for declaration where they need one.
    const QString a = jsColorVisitor(color, code, visitor).usageExpressionOfColor(color, nullptr, code);
    const QString b = jsColorVisitor(other, code, visitor).usageExpressionOfColor(other, nullptr, code);
    return QStringLiteral("blendedColor(%1, %2, %3)").arg(a, b, code.prettyFloat2(fraction));
}

// Follows the parents from the item itself. If C derives from B and B from the parameter A, the
// third step finds A and the answer is true. A null item, or one that is not a colour, gives
// false.
bool isTransitiveParametricColor(const std::shared_ptr<DLLibraryItem>& item)
{
    // Walked as a loop: a damaged file may hold a cycle of parents, which
    // must not recurse without end.
    std::vector<const DLLibraryItem*> seen;
    for (auto color = std::dynamic_pointer_cast<DLColor>(item); color && !color->isNull();
         color = std::dynamic_pointer_cast<DLColor>(color->parentColor())) {
        if (color->usage() == DLLibraryItem::UsageParameter)
            return true;
        // Meeting a colour twice means the chain is a cycle without a parameter, since each colour
        // on it was tested before being stored. For A, B, A the third step stops here.
        if (std::find(seen.begin(), seen.end(), color.get()) != seen.end())
            return false;
        seen.push_back(color.get());
    }
    return false;
}

QString colorValue(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, DLCodeProcedural& code)
{
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    const auto parent = std::dynamic_pointer_cast<DLColor>(color->parentColor());
    // The test starts at the parent, because the colour's own usage does not matter for its value.
    // If a parent is known only at run time, the derivation cannot be worked out now and becomes a
    // call on the parent's name.
    if (color->isDerived() && isTransitiveParametricColor(parent)) {
        const QString p = jsColorVisitor(parent, code, visitor).usageExpressionOfColor(parent, nullptr, code);
        auto* js = javaScriptGenerator(code);
        // Pairs the function name with the request for it, so that a case below cannot write a
        // call without asking for its helper. The amount has up to three decimals here, one more
        // than the colour alpha gets.
        const auto call = [&](const char* function, void (DLCodeCanvasJavaScript::*request)()) {
            if (js)
                (js->*request)();
            return QStringLiteral("%1(%2, %3)")
                .arg(QLatin1String(function), p, code.prettyFloat3(color->operationAmount()));
        };
        switch (color->operation()) {
        case 0: return call("colorWithHighlight", &DLCodeCanvasJavaScript::requestColorWithHighlightFunction);
        case 1: return call("colorWithShadow", &DLCodeCanvasJavaScript::requestColorWithShadowFunction);
        case 2: return call("colorWithOpacity", &DLCodeCanvasJavaScript::requestColorWithOpacityFunction);
        case 3: return call("colorWithSaturation", &DLCodeCanvasJavaScript::requestColorWithSaturationFunction);
        case 4: return call("colorWithHue", &DLCodeCanvasJavaScript::requestColorWithHueFunction);
        case 5: return call("colorWithBrightness", &DLCodeCanvasJavaScript::requestColorWithBrightnessFunction);
        // An operation without a helper leaves the parent's value unchanged.
        default: return p;
        }
    }
    // A fixed value: a base colour, or a derivation of constants resolved.
    if (visitor.systemColorMostCompatibleWithColor(color, kJsTarget, code))
        return visitor.usageExpressionOfColor(color, nullptr, code);
    return visitor.colorExpressionOfColor(color, code);
}

QString colorDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                         DLCodeProcedural& code)
{
    if (!color)
        return QString();
    const qint64 usage = color->usage();
    // Only two usages give a statement: a local colour becomes a var, and a style-class colour is
    // stored in the script object while the cache is being generated. For other usages, such as a
    // parameter whose value comes from the caller, the result is empty.
    if (usage == DLLibraryItem::UsageLocal)
        return jsLine(code.declarationOfVariableWithIdentifier(color->identifier(), QStringLiteral("var"),
                                                               visitor.expressionOfColor(color, code)),
                      code);
    if (usage == DLLibraryItem::UsageStyleClass && code.isGeneratingLooksmithCache())
        return jsLine(QStringLiteral("%1.%2 = %3;")
                          .arg(code.looksmithIdentifier(), QLatin1Char('_') + color->identifier(),
                               visitor.expressionOfColor(color, code)),
                      code);
    return QString();
}

QString colorSetFillOrStroke(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, bool fill, DLCodeProcedural& code)
{
    // The line works on `context`, so the generator is told that the function needs one.
    code.requestCGContext();
    const QString name = jsColorVisitor(color, code, visitor).usageExpressionOfColor(color, variable, code);
    return jsLine((fill ? QStringLiteral("context.fillStyle = %1;") : QStringLiteral("context.strokeStyle = %1;"))
                      .arg(name),
                  code);
}

// ---------------------------------------------------------------- gradients

QString gradientFunctionBody(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code)
{
    QStringList colors;
    std::vector<double> locations;
    // Without a gradient both lists stay empty and the function merely returns `g` unchanged,
    // which is still valid script.
    if (gradient) {
        visitor.getGradientColors(&colors, &locations, gradient, code);
        code.registerIdentifier(gradient->identifier());
    }
    QString text = QStringLiteral("(g) {\n");
    code.indent();
    // Colours and locations are two parallel lists. Taking the shorter length keeps both indexes
    // in range: three colours with two locations give two stops.
    const qsizetype stops = std::min(colors.size(), qsizetype(locations.size()));
    for (qsizetype i = 0; i < stops; ++i)
        text += jsLine(QStringLiteral("g.addColorStop(%1, %2);").arg(code.prettyFloat2(locations[size_t(i)]), colors[i]),
                       code);
    text += jsLine(QStringLiteral("return g;"), code);
    // The level goes back before the closing brace is written, so the brace lines up with the
    // function and the caller's indentation is left as it was.
    code.dedent();
    return text + code.indentString() + QLatin1Char('}');
}

QString gradientDeclarations(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code)
{
    if (!gradient)
        return QString();
    code.registerIdentifier(gradient->identifier());
    // The body starts at the parameter list, so the keyword and name go directly in front of it.
    // As the body restores the indentation it changes, the order in which these operands are
    // evaluated does not affect the result.
    return code.indentString() + QStringLiteral("function ") + gradient->identifier()
        + gradientFunctionBody(visitor, gradient, code) + QLatin1Char('\n');
}

// ---------------------------------------------------------------- shadows

QString shadowFunctionBody(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
{
    const bool independent = isResolutionIndependent(code);
    // Canvas shadow offsets and blur ignore the current transform, so scaling the context for a
    // dense screen would not enlarge them. The factor is written into each value instead, as in
    // `3*pixelRatio`, and the parameter list below gains pixelRatio to match.
    const QString scaled = independent ? QStringLiteral("*pixelRatio") : QString();
    const platform::Shadow platformShadow = shadow ? shadow->nsShadow() : platform::Shadow();
    if (shadow)
        code.registerIdentifier(shadow->identifier());
    QString text = independent ? QStringLiteral("(context, pixelRatio) {\n") : QStringLiteral("(context) {\n");
    code.indent();
    // Whole pixels: the canvas's y axis points down.
    const platform::Size offset = platformShadow.shadowOffset();
    // Offsets are rounded, and the height changes sign: an offset of (2.6, -4.2) gives 3 for X and
    // 4 for Y. The blur below is not rounded.
    text += jsLine(QStringLiteral("context.shadowOffsetX = %1%2;").arg(code.prettyFloat2(std::round(offset.width)), scaled),
                   code);
    text += jsLine(
        QStringLiteral("context.shadowOffsetY = %1%2;").arg(code.prettyFloat2(std::round(-offset.height)), scaled), code);
    text += jsLine(
        QStringLiteral("context.shadowBlur = %1%2;").arg(code.prettyFloat2(platformShadow.shadowBlurRadius()), scaled),
        code);
    QString color;
    const auto own = shadow ? std::dynamic_pointer_cast<DLColor>(shadow->color()) : nullptr;
    // At full opacity, within 0.001, the shadow refers to its colour by name and so follows a
    // colour whose value is set at run time. At 0.5 the name would lose the opacity, so a literal
    // is written.
    if (shadow && own && std::abs(shadow->opacity() - 1) < 0.001) {
        color = visitorOf<DLCodeProcedural_Color>(*own, code).usageExpressionOfColor(own, nullptr, code);
    } else {
        // The platform shadow's colour carries the opacity.
        color = canvasJavaScriptColorLiteral(platformShadow.shadowColor().value_or(platform::Color()), code);
    }
    text += jsLine(QStringLiteral("context.shadowColor = %1;").arg(color), code);
    code.dedent();
    return text + code.indentString() + QLatin1Char('}');
}

QString shadowDeclarations(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
{
    if (!shadow)
        return QString();
    return code.indentString() + QStringLiteral("function ") + shadow->identifier() + shadowFunctionBody(shadow, code)
        + QLatin1Char('\n');
}

QString shadowStateLine(bool save, DLCodeProcedural& code)
{
    // Shadow settings stay on the context until they are changed, so a save has to be matched by a
    // restore or later drawing would carry the shadow too.
    return jsLine(save ? code.saveGraphicsState() : code.restoreGraphicsState(), code);
}

namespace {

QString jsShadowName(DLCodeProcedural_Shadow& fallback, const std::shared_ptr<DLShadow>& shadow,
                     const DLVariable* variable, DLCodeProcedural& code)
{
    // The mark is set where the name is taken, so both drop shadows and inner shadows have their
    // function declared.
    if (shadow)
        code.setShadowNeedsDeclaration(shadow);
    auto& visitor = shadow ? visitorOf<DLCodeProcedural_Shadow>(*shadow, code, fallback) : fallback;
    return visitor.usageExpressionOfShadow(shadow, variable, code);
}

// The shadow function's call, and in a resizing function the shadow scaled
// with the drawing.
QString jsApplyShadow(const QString& name, DLCodeProcedural& code)
{
    const bool independent = isResolutionIndependent(code);
    code.requestCGContext();
    QString text = jsLine(QStringLiteral("%1(context%2);").arg(name, independent ? QStringLiteral(", pixelRatio")
                                                                                  : QString()),
                          code);
    // The shadow function sets values for the design size and ignores the transform, so the
    // scaling follows the call. With a scale of 2, a blur of 5 becomes 10. Before the call it
    // would be overwritten.
    if (code.shouldGenerateResizingMethod()) {
        const QString k = code.resizedScaleIdentifier();
        text += jsLine(QStringLiteral("context.shadowOffsetX *= %1;").arg(k), code);
        text += jsLine(QStringLiteral("context.shadowOffsetY *= %1;").arg(k), code);
        text += jsLine(QStringLiteral("context.shadowBlur *= %1;").arg(k), code);
    }
    return text;
}

} // namespace

QString shadowSet(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                  const DLVariable* variable, DLCodeProcedural& code)
{
    return jsApplyShadow(jsShadowName(visitor, shadow, variable, code), code);
}

QString innerShadow(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                    const DLVariable* variable, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    // The graphic's outline must already be the context's current path: the clip uses it, and the
    // frame is added to it as a second subpath.
    const QString name = jsShadowName(visitor, shadow, variable, code);
    QString text(QLatin1Char('\n'));
    // The name is free text inside a `//` comment, where a line break would turn the rest of it
    // into code, so it is converted first.
    text += jsLine(QStringLiteral("////// %1 Inner Shadow")
                       .arg(DLCodeProcedural::singleLineCommentText(graphic ? graphic->name() : QString())),
                   code);
    // A canvas clip can only be undone by restoring a saved state, so the save comes before the
    // clip. The restore at the end also removes the shadow and the fill colour.
    text += jsLine(code.saveGraphicsState(), code);
    text += jsLine(clipStatement(graphic.get()), code);
    // A frame far around everything: filled even-odd with the outline, it
    // paints only outside the graphic, and the shadow of that falls inside.
    text += jsLine(QStringLiteral("context.moveTo(-10000, -10000);"), code);
    text += jsLine(QStringLiteral("context.lineTo(-10000, 10000);"), code);
    text += jsLine(QStringLiteral("context.lineTo(10001, 10000);"), code);
    text += jsLine(QStringLiteral("context.lineTo(10000, -10000);"), code);
    text += jsLine(QStringLiteral("context.closePath();"), code);
    text += jsApplyShadow(name, code);
    // The grey itself falls outside the clip. It has to be opaque, because the canvas multiplies
    // the shadow by the alpha of what casts it.
    text += jsLine(QStringLiteral("context.fillStyle = 'grey';"), code);
    text += jsLine(QStringLiteral("context.fill('evenodd');"), code);
    text += jsLine(code.restoreGraphicsState(), code);
    return text;
}

// ---------------------------------------------------------------- fonts

QString fontUsage(const QString& sizeExpression, const DLFont& font, DLCodeProcedural&)
{
    QString stack;
    QString style;
    QString weight;
    font.getWebFontStack(&stack, &style, &weight);
    // The spaces are added only to parts that exist, so the string follows the CSS order of style,
    // weight, size and family without stray gaps.
    if (!style.isEmpty())
        style += QLatin1Char(' ');
    if (!weight.isEmpty())
        weight += QLatin1Char(' ');
    // A plain number with "." as the separator and at most two decimals, in
    // every locale.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
    // The family names come from document files and may hold anything: the
    // literals are escaped as every JavaScript string is.
    if (number.match(sizeExpression).hasMatch())
        return foundation::sanitizedLiteralStringForJavaScript(style + weight + sizeExpression + QStringLiteral("px ")
                                                               + stack);
    return QStringLiteral("%1 + %2 + %3")
        .arg(foundation::sanitizedLiteralStringForJavaScript(style + weight), sizeExpression,
             foundation::sanitizedLiteralStringForJavaScript(QStringLiteral("px ") + stack));
}

// ---------------------------------------------------------------- images

QString imageDeclaration(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code)
{
    if (!image)
        return QString();
    // The image is registered as a resource along with its declaration, since the script loads it
    // by URL.
    code.addToResourcesImage(image);
    const QString identifier = image->identifier();
    QString text = jsLine(code.declarationOfVariableWithIdentifier(identifier, QStringLiteral("var"),
                                                                   QStringLiteral("new Image()")),
                          code);
    const QString url1x = foundation::sanitizedLiteralStringForJavaScript(DLCode::urlForImage(*image, 1, true));
    // Both conditions are needed: a 2x file must exist and the script must handle pixel density.
    // Otherwise the 1x file is loaded and its own size applies. For a 40 by 30 image the 2x file
    // has 80 by 60 pixels, and the width and height written below stay 40 and 30.
    if (image->hasImageWithScale(2) && isResolutionIndependent(code)) {
        const QString url2x = foundation::sanitizedLiteralStringForJavaScript(DLCode::urlForImage(*image, 2, true));
        text += jsLine(QStringLiteral("%1.src = window.devicePixelRatio >= 2 ? %2 : %3;").arg(identifier, url2x, url1x),
                       code);
        // The 2x file has twice the pixels: the image keeps its size in
        // points as its width and height, which a drawing reads instead of
        // the file's (a pattern scales by their ratio).
        const platform::Size size = image->size();
        text += jsLine(QStringLiteral("%1.width = %2;").arg(identifier, code.prettyFloat2(size.width)), code);
        text += jsLine(QStringLiteral("%1.height = %2;").arg(identifier, code.prettyFloat2(size.height)), code);
    } else {
        text += jsLine(QStringLiteral("%1.src = %2;").arg(identifier, url1x), code);
    }
    return text;
}

} // namespace codegen::javascript
