/*
 * Builds the Swift text of a drawing as strings: expressions, statements, and the head and end of
 * the drawing method. Expression methods paste operand texts into a pattern or put a member access
 * after them, and take the forms that differ by platform from platformSyntax(). Many statement
 * methods also record what their text relies on, such as the drawing context or a registered
 * identifier, and const methods reach that state through mutableSelf(). areaPrefix() opens the
 * method and indents, so areaSuffix() has to follow it to bring the indentation back.
 * customDeclarations() reads a flag, so it has to run after the expressions that need the floor
 * helper have been built.
 */
#include "codegen/targets/DLCodeSwift.h"

#include "model/document/DLCanvas.h"
#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/targets/DLCodeSwiftVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <algorithm>

DL_DEFINE_CLASS(DLCodeSwift)

namespace {

// Fills a pattern with one operand in a single pass, so a percent sign and digit inside the
// operand itself are not taken for another place to fill.
QString argFilled(const char* pattern, const QString& a)
{
    return QString::fromLatin1(pattern).arg(a);
}

} // namespace

// ---------------------------------------------------------------- helpers

QString DLCodeSwift::declare(const QString& identifier, const QString& type, const QString& value) const
{
    // Declaring registers the identifier, which changes the generator, so this wrapper lets const
    // methods such as declarationOfUserSpaceOffset() do it.
    return mutableSelf().declarationOfVariableWithIdentifier(identifier, type, value);
}

QString DLCodeSwift::typeExpressionForVariableType(int type)
{
    // The type names live in the class registered for DLVariable. If that class is not the Swift
    // one the cast gives null, and a marker text stands in the output where the type would be.
    const auto* types =
        dynamic_cast<const DLCodeSwiftVariableTypes*>(codeGenClassOfModelClassNamed(QStringLiteral("DLVariable")));
    return types ? types->typeExpressionForVariableType(type) : codegen::marker("typeExpressionSwiftCodeGenError");
}

// ---------------------------------------------------------------- expressions

QString DLCodeSwift::pointFromExpressionX(const QString& x, const QString& y) const
{
    // Operands are passed by address and in the order of the pattern's places, here x and then y.
    return filledPattern(platformSyntax().point, {&x, &y});
}

QString DLCodeSwift::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return filledPattern(platformSyntax().size, {&x, &y});
}

QString DLCodeSwift::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                          const QString& height) const
{
    return filledPattern(platformSyntax().rect, {&x, &y, &width, &height});
}

QString DLCodeSwift::boundsFromExpression(const QString& expression) const
{
    return argFilled(platformSyntax().bounds, expression);
}

QString DLCodeSwift::rectWithZeroOriginFromRectExpression(const QString& expression) const
{
    // Keeps the size and drops the position: "frame" becomes "CGRect(origin: .zero, size:
    // frame.size)".
    return QStringLiteral("CGRect(origin: .zero, size: %1)").arg(sizeRectAccessorFromExpression(expression));
}

QString DLCodeSwift::widthFromExpression(const QString& expression) const
{
    // The accessor binds to the last term of the operand: "a + b" would become "a + b.width".
    // Callers therefore pass a name, a call or a parenthesised text; the same holds for the other
    // accessor methods.
    return expression + QStringLiteral(".width");
}

QString DLCodeSwift::heightFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".height");
}

QString DLCodeSwift::minXFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".minX");
}

QString DLCodeSwift::minYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".minY");
}

QString DLCodeSwift::maxXFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".maxX");
}

QString DLCodeSwift::maxYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".maxY");
}

QString DLCodeSwift::midXFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".midX");
}

QString DLCodeSwift::midYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".midY");
}

QString DLCodeSwift::maxFromExpression1(const QString& expression1, const QString& expression2) const
{
    // Both operands go in with one arg() call. Chained calls would search the text of the first
    // operand for places as well.
    return QStringLiteral("max(%1, %2)").arg(expression1, expression2);
}

QString DLCodeSwift::minFromExpression1(const QString& expression1, const QString& expression2) const
{
    return QStringLiteral("min(%1, %2)").arg(expression1, expression2);
}

QString DLCodeSwift::isFiniteFromExpression(const QString& expression) const
{
    // The conversion to CGFloat lets the test work on operands of other numeric types, such as an
    // Int, which has no isFinite.
    return QStringLiteral("CGFloat(%1).isFinite").arg(expression);
}

QString DLCodeSwift::floorFromExpression(const QString& expression) const
{
    return argFilled("floor(%1)", expression);
}

QString DLCodeSwift::ceilFromExpression(const QString& expression) const
{
    return argFilled("ceil(%1)", expression);
}

QString DLCodeSwift::widthRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".width");
}

QString DLCodeSwift::heightRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".height");
}

QString DLCodeSwift::xRectAccessorFromExpression(const QString& expression) const
{
    // Uses minX and not origin.x, which differ for a rectangle of negative width: with x 10 and
    // width -4, minX is 6. The y accessor follows the same rule with minY.
    return expression + QStringLiteral(".minX");
}

QString DLCodeSwift::yRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".minY");
}

QString DLCodeSwift::originRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".origin");
}

QString DLCodeSwift::sizeRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".size");
}

QString DLCodeSwift::lengthStringAccessorFromExpression(const QString& expression) const
{
    // The count is an Int, and Swift does not convert numbers implicitly, so it is wrapped to be
    // usable in CGFloat arithmetic.
    return argFilled("CGFloat(%1.characters.count)", expression);
}

QString DLCodeSwift::rounded(const QString& expression, const QString& constant) const
{
    // The returned text calls fastFloor, so the helper has to be requested here; otherwise
    // customDeclarations() could leave it out and the generated code would call an undeclared
    // function.
    mutableSelf().requestFloorFunction();
    return roundedWithFloorFunction(expression, constant, QStringLiteral("fastFloor"));
}

QString DLCodeSwift::sanitizedStringExpressionForString(const QString& string) const
{
    return foundation::sanitizedLiteralStringForSwift(string);
}

QString DLCodeSwift::boolExpressionForBool(bool value) const
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString DLCodeSwift::commentWithContent(const QString& content) const
{
    // A // comment ends at the first line break, and whatever followed would be read as code, so
    // the content goes through singleLineCommentText() first.
    return QStringLiteral("// ") + singleLineCommentText(content);
}

QString DLCodeSwift::warningWithMessage(const QString& message) const
{
    return QStringLiteral("//WARNING: ") + singleLineCommentText(message);
}

QString DLCodeSwift::usageExpressionForResizingBehaviorStretch() const
{
    // The leading dot leaves the type to be inferred, so this text fits only where a
    // ResizingBehavior is expected, such as an argument.
    return QStringLiteral(".stretch");
}

// ---------------------------------------------------------------- statements

QString DLCodeSwift::declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                         const QString& arraySuffix, const QString& valueExpression,
                                                         bool helper)
{
    // Helper names are recorded apart from ordinary ones, but either way the name is registered
    // before the text is built.
    if (helper)
        registerHelperIdentifier(identifier);
    else
        registerIdentifier(identifier);
    // The type argument doubles as the keyword. "let" gives "let x = 5", "var" gives "var x = 5",
    // and a real type such as "CGFloat" gives "let x: CGFloat = 5".
    QString keyword = QStringLiteral("let");
    QString annotation = QStringLiteral(" ");
    if (type == QLatin1String("var")) {
        keyword = type;
    } else if (type != QLatin1String("let")) {
        annotation = QStringLiteral(": ") + type;
        // A type that already ends in a blank gets no second one before the equals sign.
        if (!annotation.endsWith(QLatin1Char(' ')))
            annotation += QLatin1Char(' ');
    }
    // The array suffix follows the blank of the annotation and is inserted as given, so a suffix
    // that needs a blank before the equals sign has to bring it.
    const QString declaration = keyword + QLatin1Char(' ') + identifier + annotation + arraySuffix;
    // Without a value the result is a bare declaration, "let x: CGFloat", with the trailing blank
    // removed.
    if (valueExpression.isEmpty())
        return declaration.trimmed();
    return declaration + QStringLiteral("= ") + valueExpression;
}

QString DLCodeSwift::declarationOfCGAffineTransform() const
{
    // The value reads "context", so the context is requested before the text that names it is
    // handed out. The other methods that write "context" follow the same rule.
    requestContext();
    return declare(QStringLiteral("affineTransform"), QStringLiteral("let"), QStringLiteral("context.ctm"));
}

QString DLCodeSwift::declarationOfUserSpaceOffset() const
{
    requestContext();
    return declare(QStringLiteral("userSpaceOffset"), QStringLiteral("let"),
                   argFilled("context.convertToUserSpace(%1)", QLatin1String(platformSyntax().zeroPoint)));
}

QString DLCodeSwift::customDeclarations() const
{
    // The flag is read at the time of the call: a rounding requested later would not add the
    // helper to text already returned.
    if (!m_needsFloorFunction)
        return QString();
    mutableSelf().registerIdentifier(QStringLiteral("fastFloor"));
    // Unlike the statement methods, this returns whole lines, with indentation and line ends
    // included.
    return indentString()
        + QStringLiteral("// This non-generic function dramatically improves compilation times of complex "
                         "expressions.\n")
        + indentString() + QStringLiteral("func fastFloor(_ x: CGFloat) -> CGFloat { return floor(x) }\n");
}

QString DLCodeSwift::saveGraphicsState() const
{
    // The context is requested only if the platform's save text uses it, so the output does not
    // declare a context for this statement without need.
    if (platformSyntax().graphicsStateUsesContext)
        requestContext();
    return QLatin1String(platformSyntax().saveState);
}

QString DLCodeSwift::restoreGraphicsState() const
{
    // Tests the same platform setting as the save, so both halves of the pair agree on whether
    // they need the context.
    if (platformSyntax().graphicsStateUsesContext)
        requestContext();
    return QLatin1String(platformSyntax().restoreState);
}

QString DLCodeSwift::scaleContextByX(const QString& x, const QString& y) const
{
    requestContext();
    return QStringLiteral("context.scaleBy(x: %1, y: %2)").arg(x, y);
}

QString DLCodeSwift::translateContextByX(const QString& x, const QString& y) const
{
    requestContext();
    return QStringLiteral("context.translateBy(x: %1, y: %2)").arg(x, y);
}

QString DLCodeSwift::codeForDrawingImage(const QString& image, const QString& rect) const
{
    requestContext();
    return filledPattern(platformSyntax().drawImage, {&image, &rect});
}

QString DLCodeSwift::codeForWidthOfImage(const QString& image) const
{
    return image + QStringLiteral(".size.width");
}

QString DLCodeSwift::codeForHeightOfImage(const QString& image) const
{
    return image + QStringLiteral(".size.height");
}

QString DLCodeSwift::codeForPathAddClip(const QString& path) const
{
    return argFilled("%1.addClip()", path);
}

QString DLCodeSwift::resizingPrefix() const
{
    // The callback receives the canvas rectangle as text and returns the call that fits it to the
    // target, for example "resizing.apply(rect: ..., target: frame)". The two identifiers are
    // those the method header declares as parameters, so a renamed one stays consistent.
    return mutableSelf().resizingPreambleWithResizedFrame([this](const QString& canvasRect) {
        return QStringLiteral("%1.apply(rect: %2, target: %3)")
            .arg(resizingIdentifier(), canvasRect, resizingFrameIdentifier());
    });
}

QString DLCodeSwift::resizingSuffix() const
{
    // Depends on the condition that also gives the header its frame and resizing parameters; for a
    // method without resizing there is nothing to restore.
    return shouldGenerateResizingMethod() ? restoreGraphicsState() : QString();
}

// ---------------------------------------------------------------- the drawing method

bool DLCodeSwift::shouldGenerateMethod() const
{
    // areaPrefix() and areaSuffix() both ask this, so the answer must not change between the two
    // calls, or a brace and an indentation level would be left unbalanced.
    return !parameters().empty() || !globalVariableFunctions().empty() || alwaysShouldGenerateMethod();
}

QString DLCodeSwift::drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                                   const QString&, bool forImage)
{
    // An instance method gets no access modifier. The "@objc dynamic" form makes class methods
    // dispatch through the Objective-C runtime.
    const QString keyword = !classMethod               ? QStringLiteral("func ")
                            : shouldSupportFlickstage() ? QStringLiteral("@objc dynamic public class func ")
                                                        : QStringLiteral("public class func ");
    // Swift needs no arrow for Void, so the return part is then empty.
    const QString returnPart = type == QLatin1String("Void") ? QString() : QStringLiteral(" -> ") + type;
    registerIdentifier(prefix);
    if (parameters().empty() && !shouldGenerateResizingMethod())
        return keyword + prefix + QStringLiteral("()") + returnPart;

    const auto rectOfPrettyFloats = [this](const platform::Rect& rect) {
        return rectFromExpressionsX(prettyFloat2(rect.origin.x), prettyFloat2(rect.origin.y),
                                    prettyFloat2(rect.size.width), prettyFloat2(rect.size.height));
    };
    QString text = keyword;
    bool first = true;
    // Image methods skip the frame and resizing parameters even when resizing methods are
    // generated.
    if (!forImage && shouldGenerateResizingMethod()) {
        requestResizingInfrastructure();
        registerIdentifier(resizingFrameIdentifier());
        registerIdentifier(resizingIdentifier());
        registerHelperIdentifier(QStringLiteral("resizing"));
        // Without a canvas the default frame is an empty rectangle at the origin.
        const platform::Rect canvasRect(0, 0, canvas() ? canvas()->width() : 0, canvas() ? canvas()->height() : 0);
        // The argument label is always "frame"; a different parameter name
        // follows it.
        const QString frameLabel = resizingFrameIdentifier() == QLatin1String("frame")
            ? resizingFrameIdentifier()
            : QStringLiteral("frame ") + resizingFrameIdentifier();
        // Opens the parenthesis that the last return closes. An identifier "frame2" gives "frame
        // frame2: ...", so callers keep writing "frame:".
        text += QStringLiteral("%1(%2: %3 = %4").arg(prefix, frameLabel, rectType(), rectOfPrettyFloats(canvasRect));
        text += resizingIdentifier() == QLatin1String("resizing")
            ? QStringLiteral(", resizing: ResizingBehavior = .aspectFit")
            : QStringLiteral(", resizing %1: ResizingBehavior = .aspectFit").arg(resizingIdentifier());
        // Marks the parenthesis as open, so the parameters below are joined with commas.
        first = false;
    }

    const QString symbolFrame = symbolFrameParameterIdentifier();
    for (const platform::ObjectPtr& parameter : parameters()) {
        QString name;
        QString parameterType;
        QString defaultValue;
        // The order of the casts selects the case: frames first, then library items. Other objects
        // are skipped before anything is registered or written.
        if (const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter)) {
            name = frame->identifier();
            parameterType = rectType();
            // The frame where the drawing has it, in the root group's space
            // (a symbol's call passes its frame there too), not the canvas's:
            // the two differ by the origin and, when flipped, in direction.
            platform::Rect rect = frame->rectInCanvasSpace();
            if (canvas() && canvas()->rootGroup()) {
                rect = canvas()->rootGroup()->shapeFromCanvasTransform().transformRect(rect);
                // Flipping negates y, which turns the far edge into the origin: y 10 with height
                // 20 becomes -(10 + 20) = -30, and the height stays positive.
                if (canvas()->isFlipped())
                    rect.origin.y = -(rect.origin.y + rect.size.height);
            }
            defaultValue = rectOfPrettyFloats(rect);
            // An image method takes the symbol's frame as a size. The name is replaced before it
            // is registered below, and the default uses the frame's own width and height, not the
            // transformed rectangle.
            if (forImage && !symbolFrame.isEmpty() && name == symbolFrame) {
                name = QStringLiteral("imageSize");
                parameterType = sizeType();
                defaultValue = sizeFromExpressionX(prettyFloat2(frame->width()), prettyFloat2(frame->height()));
            }
        } else if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter)) {
            name = item->identifier();
            parameterType = typeExpressionForVariableType(item->type());
            // An item that is neither a colour nor a variable keeps an empty default.
            if (const auto color = std::dynamic_pointer_cast<DLColor>(item)) {
                // The family's colour visitor writes the literal of the colour's value.
                defaultValue = visitorOf<DLCodeProcedural_Color>(*color, *this).colorExpressionOfColor(color, *this);
            } else if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
                defaultValue =
                    visitorOf<DLCodeProcedural_Variable>(*variable, *this).valueExpressionOfVariable(*variable, *this);
            }
        } else {
            continue;
        }
        registerIdentifier(name);
        if (first) {
            const QString opening = QStringLiteral("%1(%2: %3").arg(prefix, name, parameterType);
            // For the first parameter the whole opening, such as "drawIcon(count: CGFloat", is
            // registered as one string, next to the bare method name and the parameter name.
            registerIdentifier(opening);
            text += opening;
            first = false;
        } else {
            text += QStringLiteral(", %1: %2").arg(name, parameterType);
        }
        // A parameter without a default value is left for the caller to supply.
        if (!defaultValue.isEmpty())
            text += QStringLiteral(" = ") + defaultValue;
    }
    return text + QLatin1Char(')') + returnPart;
}

QString DLCodeSwift::symbolFrameParameterIdentifier() const
{
    if (!canvas())
        return QString();
    // An empty text means that there is no symbol frame; the header tests for it before comparing
    // names.
    const auto frame = canvas()->symbolFrameParameter();
    return frame ? frame->identifier() : QString();
}

QString DLCodeSwift::areaPrefix() const
{
    if (!shouldGenerateMethod())
        return QString();
    DLCodeSwift& self = mutableSelf();
    // An identifier "icon" gives the method name "drawIcon".
    const QString name = QStringLiteral("draw")
        + foundation::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier() : QString());
    const QString header = self.drawingMethodHeaderWithPrefix(name, QStringLiteral("Void"),
                                                              shouldGenerateClassMethod(), QString(), false);
    // The indentation is read before indent() is called, so the header stays at the outer level
    // and the body moves one level in.
    const QString text = indentString() + header + curlyLeft() + QLatin1Char('\n');
    self.indent();
    return text;
}

QString DLCodeSwift::areaSuffix() const
{
    if (!shouldGenerateMethod())
        return QString();
    // Dedenting comes first, so the closing brace lines up with the header.
    mutableSelf().dedent();
    return indentString() + QStringLiteral("}\n");
}

QString DLCodeSwift::codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                                  const QStringList& parameterNames,
                                                  const QStringList& parameterExpressions)
{
    DL_SOFT_ASSERT(parameterNames.size() == parameterExpressions.size(),
                   QStringLiteral("Parameter names should have matching number of parameter expressions"));
    registerIdentifier(prefix);
    QStringList arguments;
    // If the lists differ in length the surplus is dropped: three names with two expressions write
    // two arguments, and no index runs past either list.
    const qsizetype count = std::min(parameterNames.size(), parameterExpressions.size());
    for (qsizetype i = 0; i < count; ++i) {
        registerIdentifier(parameterNames[i]);
        arguments << parameterNames[i] + QStringLiteral(": ") + parameterExpressions[i];
    }
    // Returns a complete line, such as "Kit.drawIcon(size: 5)", with indentation and line end;
    // without arguments the parentheses stay empty.
    return indentString() + target + QLatin1Char('.') + prefix + QLatin1Char('(')
        + arguments.join(QStringLiteral(", ")) + QStringLiteral(")\n");
}
