/*
 * Holds the Objective-C syntax shared by the macOS and iOS generators: expressions, statements and
 * the header and braces of the drawing method. Whatever differs by platform comes from the table
 * that a subclass returns from platformSyntax(), whose patterns are filled with expressions
 * already in text form. Hooks whose text names the variable "context" first call requestContext(),
 * so asking for the text also changes the generator. The method's prefix and suffix work as a
 * pair, one indenting and the other undoing it.
 */
#include "codegen/targets/DLCodeObjectiveC.h"

#include "model/document/DLCanvas.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"

DL_DEFINE_CLASS(DLCodeObjectiveC)

namespace {

// One line of text: each line break (CR LF counts once) becomes a blank.
QString withLineBreaksAsBlanks(QString text)
{
    // The pair has to be replaced before the single characters, or "a\r\nb" would end up with two
    // blanks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakCharacter : {QChar(u'\n'), QChar(u'\r'), QChar(u'\x0b'), QChar(u'\x0c'), QChar(u'\x85'),
                                       QChar(u'\x2028'), QChar(u'\x2029')})
        text.replace(breakCharacter, QLatin1Char(' '));
    return text;
}

QString withoutTrailingBlanksAndLineFeeds(QString text)
{
    // Only blanks and line feeds are removed, and an empty text is returned as it is. A type
    // written "NSColor* " becomes "NSColor*", so that it sits tightly inside the parentheses of a
    // method header.
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// ---------------------------------------------------------------- helpers

QString DLCodeObjectiveC::declare(const QString& identifier, const QString& type, const QString& value) const
{
    // The hooks that return declarations are const, but declaring a variable works on the
    // generator itself, so the call goes through mutableSelf().
    return mutableSelf().declarationOfVariableWithIdentifier(identifier, type, value);
}

// ---------------------------------------------------------------- expressions

namespace {

QString fill(const char* pattern, const QString& a)
{
    // The pattern function takes pointers to its arguments. A temporary passed as a lives until
    // the caller's full expression ends, which is long enough for this call.
    return DLCodeProcedural::filledPattern(pattern, {&a});
}

} // namespace

QString DLCodeObjectiveC::pointFromExpressionX(const QString& x, const QString& y) const
{
    // The table is looked up through the subclass, so the same call suits each platform. On macOS,
    // "1" and "h" give "NSMakePoint(1, h)".
    return filledPattern(platformSyntax().point, {&x, &y});
}

QString DLCodeObjectiveC::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return filledPattern(platformSyntax().size, {&x, &y});
}

QString DLCodeObjectiveC::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                               const QString& height) const
{
    return filledPattern(platformSyntax().rect, {&x, &y, &width, &height});
}

QString DLCodeObjectiveC::boundsFromExpression(const QString& expression) const
{
    return fill(platformSyntax().bounds, expression);
}

QString DLCodeObjectiveC::minXFromExpression(const QString& expression) const
{
    // The edge and middle accessors take the text of a rectangle and place it inside the
    // platform's pattern, so on macOS "frame" gives "NSMinX(frame)".
    return fill(platformSyntax().minX, expression);
}

QString DLCodeObjectiveC::minYFromExpression(const QString& expression) const
{
    return fill(platformSyntax().minY, expression);
}

QString DLCodeObjectiveC::maxXFromExpression(const QString& expression) const
{
    return fill(platformSyntax().maxX, expression);
}

QString DLCodeObjectiveC::maxYFromExpression(const QString& expression) const
{
    return fill(platformSyntax().maxY, expression);
}

QString DLCodeObjectiveC::midXFromExpression(const QString& expression) const
{
    return fill(platformSyntax().midX, expression);
}

QString DLCodeObjectiveC::midYFromExpression(const QString& expression) const
{
    return fill(platformSyntax().midY, expression);
}

QString DLCodeObjectiveC::widthFromExpression(const QString& expression) const
{
    // This is for the text of a size; a rectangle needs widthRectAccessorFromExpression. The text
    // is not put in parentheses, so it must be a name, call or member access: "a + b" would apply
    // ".width" to b alone.
    return expression + QStringLiteral(".width");
}

QString DLCodeObjectiveC::heightFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".height");
}

QString DLCodeObjectiveC::maxFromExpression1(const QString& expression1, const QString& expression2) const
{
    // Both values go into one arg call, which fills the markers in a single pass. With two chained
    // calls, a "%2" inside the first expression, as in "n %2", would be taken for a marker.
    return QStringLiteral("MAX(%1, %2)").arg(expression1, expression2);
}

QString DLCodeObjectiveC::minFromExpression1(const QString& expression1, const QString& expression2) const
{
    return QStringLiteral("MIN(%1, %2)").arg(expression1, expression2);
}

QString DLCodeObjectiveC::isFiniteFromExpression(const QString& expression) const
{
    // isfinite needs a floating-point argument, so the cast also allows integer expressions. The
    // inner parentheses make it cover the whole text: "w / 2" becomes "isfinite((CGFloat)(w /
    // 2))".
    return QStringLiteral("isfinite((CGFloat)(%1))").arg(expression);
}

QString DLCodeObjectiveC::floorFromExpression(const QString& expression) const
{
    return QStringLiteral("floor(%1)").arg(expression);
}

QString DLCodeObjectiveC::ceilFromExpression(const QString& expression) const
{
    return QStringLiteral("ceil(%1)").arg(expression);
}

QString DLCodeObjectiveC::widthRectAccessorFromExpression(const QString& expression) const
{
    // A rectangle keeps its width inside its size member, so "frame" becomes "frame.size.width".
    // As with the plain accessors, the text must bind tighter than the dot.
    return expression + QStringLiteral(".size.width");
}

QString DLCodeObjectiveC::heightRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".size.height");
}

QString DLCodeObjectiveC::xRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".origin.x");
}

QString DLCodeObjectiveC::yRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".origin.y");
}

QString DLCodeObjectiveC::originRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".origin");
}

QString DLCodeObjectiveC::sizeRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".size");
}

QString DLCodeObjectiveC::lengthStringAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".length");
}

QString DLCodeObjectiveC::rounded(const QString& expression, const QString& constant) const
{
    return roundedWithFloorFunction(expression, constant, QStringLiteral("floor"));
}

QString DLCodeObjectiveC::sanitizedStringExpressionForString(const QString& string) const
{
    return foundation::sanitizedLiteralStringForObjectiveC(string);
}

QString DLCodeObjectiveC::boolExpressionForBool(bool value) const
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString DLCodeObjectiveC::commentWithContent(const QString& content) const
{
    // A line comment ends at the first line break, so a break left in the content would turn the
    // rest of it into code.
    return QStringLiteral("// ") + withLineBreaksAsBlanks(content);
}

QString DLCodeObjectiveC::warningWithMessage(const QString& message) const
{
    return QStringLiteral("#warning ") + withLineBreaksAsBlanks(message);
}

QString DLCodeObjectiveC::usageExpressionForResizingBehaviorStretch() const
{
    // The name must agree with the enumeration type written by drawingMethodHeaderWithPrefix: the
    // identifier "Kit" gives "KitResizingBehaviorStretch" here and "KitResizingBehavior" there.
    return looksmithIdentifier() + QStringLiteral("ResizingBehaviorStretch");
}

// ---------------------------------------------------------------- statements

QString DLCodeObjectiveC::declarationOfCGAffineTransform() const
{
    // The value below names the variable "context", so that variable has to be requested or the
    // generated code would use it undeclared.
    requestContext();
    return declare(QStringLiteral("affineTransform"), QStringLiteral("CGAffineTransform"),
                   QStringLiteral("CGContextGetCTM(context)"));
}

QString DLCodeObjectiveC::declarationOfUserSpaceOffset() const
{
    requestContext();
    // Converting the zero point gives the place of the device's origin in user coordinates, so the
    // result depends on the transform in force where this declaration stands.
    return declare(QStringLiteral("userSpaceOffset"), pointType(),
                   fill("CGContextConvertPointToUserSpace(context, %1)", QLatin1String(platformSyntax().zeroPoint)));
}

QString DLCodeObjectiveC::declarationOfMissingColor() const
{
    return declare(QStringLiteral("missingColor"), colorType(), fill("%1.redColor", QLatin1String(platformSyntax().colorClass)));
}

QString DLCodeObjectiveC::declarationOfMissingImage() const
{
    return declare(QStringLiteral("missingImage"), imageType(),
                   fill("[%1 imageNamed: @\"missingImage\"]", QLatin1String(platformSyntax().imageClass)));
}

QString DLCodeObjectiveC::declarationOfIsRetinaConstant() const
{
    return declare(QStringLiteral("isRetina"), boolType(), QLatin1String(platformSyntax().isRetina));
}

QString DLCodeObjectiveC::saveGraphicsState() const
{
    // Where the platform saves its state through a class method, as on macOS, no context is
    // requested and the generated code is spared an otherwise unused variable.
    if (platformSyntax().graphicsStateUsesContext)
        requestContext();
    return QLatin1String(platformSyntax().saveState);
}

QString DLCodeObjectiveC::restoreGraphicsState() const
{
    // The test mirrors the one in saveGraphicsState. The texts of the two must be emitted in
    // pairs, since each restore takes back the latest save.
    if (platformSyntax().graphicsStateUsesContext)
        requestContext();
    return QLatin1String(platformSyntax().restoreState);
}

QString DLCodeObjectiveC::codeForDrawingImage(const QString& image, const QString& rect) const
{
    requestContext();
    // The rectangle fills %1 and the image %2, following the argument order of CGContextDrawImage.
    // A platform's pattern has to number its markers the same way.
    return filledPattern(platformSyntax().drawImage, {&rect, &image});
}

QString DLCodeObjectiveC::scaleContextByX(const QString& x, const QString& y) const
{
    requestContext();
    // Scaling and translating both add to the current transform, so the order in which a caller
    // emits them matters: a translation after a scale of 2 moves twice as far.
    return QStringLiteral("CGContextScaleCTM(context, %1, %2);").arg(x, y);
}

QString DLCodeObjectiveC::translateContextByX(const QString& x, const QString& y) const
{
    requestContext();
    return QStringLiteral("CGContextTranslateCTM(context, %1, %2);").arg(x, y);
}

QString DLCodeObjectiveC::codeForWidthOfImage(const QString& image) const
{
    return image + QStringLiteral(".size.width");
}

QString DLCodeObjectiveC::codeForHeightOfImage(const QString& image) const
{
    return image + QStringLiteral(".size.height");
}

QString DLCodeObjectiveC::codeForPathAddClip(const QString& path) const
{
    // The path clips the current context by itself, so no context variable is requested. The new
    // clip is intersected with the old one and goes away only when the graphics state is restored.
    return QStringLiteral("[%1 addClip];").arg(path);
}

QString DLCodeObjectiveC::resizingPrefix() const
{
    // The behaviour's functions take the style-class name as written, like
    // its enumeration.
    return mutableSelf().resizingPreambleWithResizedFrame([this](const QString& canvasRect) {
        return QStringLiteral("%1ResizingBehaviorApply(%2, %3, %4)")
            .arg(looksmithIdentifier(), resizingIdentifier(), canvasRect, resizingFrameIdentifier());
    });
}

QString DLCodeObjectiveC::resizingSuffix() const
{
    // The condition is the one that adds the frame and resizing arguments to the drawing method.
    // It has to give the same answer for prefix and suffix, or the restore would lack its partner.
    return shouldGenerateResizingMethod() ? restoreGraphicsState() : QString();
}

// ---------------------------------------------------------------- the drawing method

bool DLCodeObjectiveC::shouldGenerateMethod() const
{
    // Parameters and functions of global variables need a method around the drawing code. Without
    // them, and unless a method is forced, areaPrefix and areaSuffix return nothing and the
    // statements stand alone.
    return !parameters().empty() || !globalVariableFunctions().empty() || alwaysShouldGenerateMethod();
}

// Builds one header line at the current indentation, registering the names it uses on the way. The
// first argument is joined to the prefix and later ones get labels of their own: "drawIcon" with
// the colours fill and edge gives "- (void)drawIconWithFill: (NSColor*)fill edge: (NSColor*)edge".
// An image method never takes the resizing arguments.
QString DLCodeObjectiveC::drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                                        const QString& suffix, bool forImage)
{
    const QString returnType = withoutTrailingBlanksAndLineFeeds(type);
    const QChar sign = classMethod ? QLatin1Char('+') : QLatin1Char('-');
    const auto line = [this](const QString& text) { return indentString() + text + QLatin1Char('\n'); };

    // With neither parameters nor resizing arguments the selector is the bare prefix, so nothing
    // is joined to it.
    if (parameters().empty() && (forImage || !shouldGenerateResizingMethod())) {
        registerIdentifier(prefix);
        // The sign fills %1 first, and the second arg call then fills the remaining markers
        // together, so percent signs in the names are left alone.
        return line(QStringLiteral("%1 (%2)%3%4").arg(sign).arg(returnType, prefix, suffix));
    }

    QString text = QStringLiteral("%1 (%2)").arg(sign).arg(returnType);
    bool first = true;
    if (!forImage && shouldGenerateResizingMethod()) {
        registerIdentifier(resizingFrameIdentifier());
        registerIdentifier(resizingIdentifier());
        registerHelperIdentifier(QStringLiteral("resizing"));
        // The header is about to name the resizing enumeration, so the code that defines it has to
        // be requested as well.
        requestResizingInfrastructure();
        const QString selectorPart = prefix + QStringLiteral("WithFrame");
        registerIdentifier(selectorPart);
        // The resizing type is the style class's enumeration, named with the
        // style-class identifier as written.
        text += QStringLiteral("%1: (%2)%3 resizing: (%4ResizingBehavior)%5")
                    .arg(selectorPart, rectType(), resizingFrameIdentifier(), looksmithIdentifier(),
                         resizingIdentifier());
        // The selector has already begun with "WithFrame", so even the first parameter in the loop
        // must be written as a further label.
        first = false;
    }

    const QString symbolFrame = symbolFrameParameterIdentifier();
    for (const platform::ObjectPtr& parameter : parameters()) {
        QString identifier;
        QString parameterType;
        if (const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter)) {
            identifier = frame->identifier();
            parameterType = rectType();
        } else if (const auto variable = std::dynamic_pointer_cast<DLVariable>(parameter)) {
            identifier = variable->identifier();
            parameterType =
                visitorOf<DLCodeProcedural_Variable>(*variable, *this).typeExpressionOfType(variable->type(), *this);
        } else if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter)) {
            // Colours, gradients, shadows and images passed in are typed as a
            // variable of their kind; leaving them out wrote a header without
            // its selector, and a body naming undeclared parameters.
            identifier = item->identifier();
            // The target's own variable visitor is preferred, so that types come out in its
            // spelling. If none of that kind is found, the general procedural visitor is used.
            auto* variables =
                dynamic_cast<DLCodeProcedural_Variable*>(codeGenClassOfModelClassNamed(QStringLiteral("DLVariable")));
            parameterType = (variables ? *variables : proceduralVisitor<DLCodeProcedural_Variable>())
                                .typeExpressionOfType(item->type(), *this);
        } else {
            // A parameter of another kind has no type expression here and is left out of the
            // header.
            continue;
        }
        QString label = identifier;
        QString name = identifier;
        // An image method takes a size in place of the symbol's frame. As first parameter of
        // "imageOfIcon" it gives "imageOfIconWithSize: (NSSize)imageSize" on macOS; label and name
        // differ only in this case. The check for an empty identifier keeps an unnamed parameter
        // from matching when the canvas has no symbol frame.
        if (forImage && !symbolFrame.isEmpty() && identifier == symbolFrame) {
            label = QStringLiteral("size");
            name = QStringLiteral("imageSize");
            parameterType = sizeType();
        }
        registerIdentifier(name);
        if (first) {
            const QString selectorPart = prefix + QStringLiteral("With") + foundation::stringWithCapitalizedFirstChar(label);
            registerIdentifier(selectorPart);
            text += selectorPart;
            first = false;
        } else {
            text += QLatin1Char(' ') + label;
        }
        text += QStringLiteral(": (%1)%2").arg(withoutTrailingBlanksAndLineFeeds(parameterType), name);
    }
    return line(text + suffix);
}

QString DLCodeObjectiveC::areaPrefix() const
{
    if (!shouldGenerateMethod())
        return QString();
    DLCodeObjectiveC& self = mutableSelf();
    const QString name = QStringLiteral("draw")
        + foundation::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier() : QString());
    // The header and opening brace are written at the outer level, and only then does the
    // indentation grow for the body. Without a canvas the method is simply called "draw"; a canvas
    // named "icon" gives "drawIcon".
    QString text = self.drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), shouldGenerateClassMethod(),
                                                      QString(), false);
    text += indentString() + QStringLiteral("{\n");
    self.indent();
    return text;
}

QString DLCodeObjectiveC::areaSuffix() const
{
    if (!shouldGenerateMethod())
        return QString();
    // The indentation shrinks before the brace is written, which lines it up with the one from
    // areaPrefix. Both methods test shouldGenerateMethod(), so its answer must not change between
    // them or the levels would no longer balance.
    mutableSelf().dedent();
    return indentString() + QStringLiteral("}\n");
}

QString DLCodeObjectiveC::symbolFrameParameterIdentifier() const
{
    if (!canvas())
        return QString();
    const auto frame = canvas()->symbolFrameParameter();
    // An empty result stands for both a missing canvas and a canvas without such a frame.
    return frame ? frame->identifier() : QString();
}
