// The hooks of the procedural base: values every target shares unless it
// says otherwise, error markers where each target must give its own syntax,
// and the abstract operations.

#include "codegen/DLCodeProcedural.h"

#include "expressions/DLLimit.h"
#include "model/document/DLCanvas.h"
#include "platform/Assert.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberFormat.h"

#include <QStringBuilder>

#include <cmath>

namespace {

// What a hook answers when a target has not given its own syntax.
using codegen::marker;

// Ends the hooks that have no usable default. Being noreturn, it lets functions that return a
// QString finish with this call and no return statement.
[[noreturn]] void overrideInSubclass()
{
    throw platform::PreconditionFailure(QStringLiteral("Override in subclass."));
}

} // namespace

// Without a canvas the answer is false, so callers need no null test of their own.
bool DLCodeProcedural::isFlipped() const
{
    return m_canvas && m_canvas->isFlipped();
}

// The prefix and suffix decide the spacing around the star: a blank prefix and an empty suffix
// turn Foo into "Foo *".
QString DLCodeProcedural::pointerTypeFromType(const QString& type) const
{
    // One allocation: every drawn path declares its variable with this.
    return type % starPrefix() % QLatin1Char('*') % starSuffix();
}

// The indentation goes between statements, not before the first, and no line feed follows the
// last: the caller supplies both. An empty list gives an empty string.
QString DLCodeProcedural::joinStatements(const QStringList& statements) const
{
    return statements.join(QLatin1Char('\n') + indentString());
}

// Writes the rounding of expression minus constant as floor(expression - constant + 0.5). The
// expression is inserted without parentheses, so it must bind at least as tightly as a
// subtraction.
QString DLCodeProcedural::roundedWithFloorFunction(const QString& expression, const QString& constant,
                                                   const QString& floorFunction) const
{
    const auto floorOf = [&floorFunction](const QString& argument) {
        return floorFunction + QLatin1Char('(') + argument + QLatin1Char(')');
    };
    // The constant may be a number or the text of an expression. Only a finite number can be
    // folded with the 0.5. Other text stays in the output, in parentheses so that a sum such as a
    // + b is subtracted as a whole.
    bool isNumber = false;
    const double c = platform::parseDouble(constant, &isNumber);
    if (!isNumber || !std::isfinite(c))
        return floorOf(QStringLiteral("%1 - (%2) + 0.5").arg(expression, constant));
    // floor(e - c + 0.5) with the two constants folded into one.
    const double k = c - 0.5;
    // An offset within a thousandth of zero is left out: a constant of 0.5 gives k = 0 and plainly
    // floor(e).
    if (std::fabs(k) < 0.001)
        return floorOf(expression);
    // The sign is moved into the operator, so that no "- -" is written: a constant of 0.2 gives k
    // = -0.3 and adds 0.3.
    if (k < 0)
        return floorOf(QStringLiteral("%1 + %2").arg(expression, prettyFloat2(-k)));
    // A constant of 2 gives k = 1.5, hence floor(e - 1.5): for e = 5 that is floor(3.5) = 3, the
    // same as 5 - 2.
    return floorOf(QStringLiteral("%1 - %2").arg(expression, prettyFloat2(k)));
}

// Builds the statements that map the canvas onto a target frame. The callback receives the canvas
// rectangle as text and returns the text of the frame's value. The graphics state saved here is
// left open, so the code that follows the drawing has to restore it.
QString DLCodeProcedural::resizingPreambleWithResizedFrame(
    const std::function<QString(const QString& canvasRect)>& resizedFrameValue)
{
    if (!shouldGenerateResizingMethod())
        return QString();
    const double canvasWidth = canvas() ? canvas()->width() : 0;
    const double canvasHeight = canvas() ? canvas()->height() : 0;
    const QString resized = resizedFrameIdentifier();
    const QString canvasRect = rectFromExpressionsX(QStringLiteral("0"), QStringLiteral("0"),
                                                    prettyFloat2(canvasWidth), prettyFloat2(canvasHeight));
    // Scales are quotients of text, worked out when the generated code runs: a canvas 200 wide in
    // a frame 100 wide is scaled by 0.5.
    const QString scaleX = QStringLiteral("%1 / %2").arg(widthRectAccessorFromExpression(resized),
                                                          prettyFloat2(canvasWidth));
    const QString scaleY = QStringLiteral("%1 / %2").arg(heightRectAccessorFromExpression(resized),
                                                          prettyFloat2(canvasHeight));
    // The order matters. The state is saved before it is changed, and the frame variable is
    // declared before the accessors read it. Translating before scaling keeps the frame's origin
    // in unscaled units: with x = 30 and a scale of 2 the canvas starts at 30, where the reverse
    // order would put it at 60.
    QStringList statements = {
        QStringLiteral("//// Resize to Target Frame"),
        saveGraphicsState(),
        declarationOfVariableWithIdentifier(resized, rectType(), resizedFrameValue(canvasRect)),
        translateContextByX(xRectAccessorFromExpression(resized), yRectAccessorFromExpression(resized)),
        scaleContextByX(scaleX, scaleY),
    };
    // The smaller of the two scales becomes one shared factor: 2 across and 0.5 down give 0.5. It
    // comes after the frame's declaration because both quotients read that variable.
    if (needsResizingScale())
        statements.append(
            declarationOfVariableWithIdentifier(resizedScaleIdentifier(), floatType(), minFromExpression1(scaleX, scaleY)));
    return joinStatements(statements);
}

// Collects the words a target's visitors may append to identifiers, by creating one visitor per
// kind and uniting their answers with a few fixed words. The set removes duplicates, such as the
// Rect that several visitors name.
QSet<QString> DLCodeProcedural::identifierSuffixesOfFamily(const QString& generatorClass)
{
    QSet<QString> suffixes;
    // A visitor whose suffixes are to be found here needs its kind in this list, since no other
    // kinds are asked.
    for (const char* kind : {"Color", "Gradient", "Shadow", "Image", "Variable", "PathGraphic", "RectangularGraphic",
                             "Graphic", "Rectangle", "Bezier", "Oval", "RoundedRectangle", "Frame", "Group"}) {
        // The class name is joined from generator and kind: DLCodeProcedural and Oval give
        // DLCodeProcedural_Oval. Renaming a visitor class therefore breaks this lookup without a
        // compile error.
        const auto visitor = std::dynamic_pointer_cast<DLCodeVisitor>(platform::ClassRegistry::shared().createInstance(
            generatorClass + QLatin1Char('_') + QLatin1String(kind)));
        // A null instance, or one that is no code visitor, adds nothing and raises no error.
        if (visitor)
            suffixes.unite(visitor->allIdentifierSuffixes());
    }
    // Words the visitors append besides the procedural sets: the text and
    // corner variables of path graphics and the fonts of their shadows.
    for (const char* word : {"TextHeight", "TextRect", "TextContent", "CornerRadius", "ShadowFontAttributes",
                             "InnerShadowFontAttributes"})
        suffixes.insert(QLatin1String(word));
    return suffixes;
}

// Keeps the size and moves the origin to 0, 0. The expression is handed to two accessors and may
// appear twice in the output, so it should be free of side effects.
QString DLCodeProcedural::rectWithZeroOriginFromRectExpression(const QString& expression) const
{
    return rectFromExpressionsX(QStringLiteral("0"), QStringLiteral("0"), widthRectAccessorFromExpression(expression),
                                heightRectAccessorFromExpression(expression));
}

// This hook and the next two throw instead of answering with a marker, so a target that uses them
// must override them.
QString DLCodeProcedural::commentWithContent(const QString&) const
{
    overrideInSubclass();
}

QString DLCodeProcedural::warningWithMessage(const QString&) const
{
    overrideInSubclass();
}

QString DLCodeProcedural::usageExpressionForResizingBehaviorStretch() const
{
    overrideInSubclass();
}

// ---- error markers

QString DLCodeProcedural::pointFromExpressionX(const QString&, const QString&) const
{
    // Unlike the throwing hooks above, this one and the marker hooks below return text, so
    // generation goes on and the marker lands in the output where the syntax was needed.
    return marker("PointCodeGenError");
}

QString DLCodeProcedural::sizeFromExpressionX(const QString&, const QString&) const
{
    return marker("SizeCodeGenError");
}

QString DLCodeProcedural::rectFromExpressionsX(const QString&, const QString&, const QString&, const QString&) const
{
    // An override receives x, y, width and height in that order, not two corners: the resizing
    // preamble passes 0, 0 and the canvas size.
    return marker("RectFromExpressionsCodeGenError");
}

QString DLCodeProcedural::boundsFromExpression(const QString&) const
{
    return marker("BoundsCodeGenError");
}

QString DLCodeProcedural::widthFromExpression(const QString&) const
{
    return marker("WidthCodeGenError");
}

QString DLCodeProcedural::heightFromExpression(const QString&) const
{
    return marker("HeightCodeGenError");
}

QString DLCodeProcedural::minXFromExpression(const QString&) const
{
    return marker("MinXCodeGenError");
}

QString DLCodeProcedural::minYFromExpression(const QString&) const
{
    return marker("MinYCodeGenError");
}

QString DLCodeProcedural::maxXFromExpression(const QString&) const
{
    return marker("MaxXCodeGenError");
}

QString DLCodeProcedural::maxYFromExpression(const QString&) const
{
    return marker("MaxYCodeGenError");
}

QString DLCodeProcedural::midXFromExpression(const QString&) const
{
    return marker("MidXCodeGenError");
}

QString DLCodeProcedural::midYFromExpression(const QString&) const
{
    return marker("MidYCodeGenError");
}

QString DLCodeProcedural::maxFromExpression1(const QString&, const QString&) const
{
    return marker("MaxCodeGenError");
}

QString DLCodeProcedural::minFromExpression1(const QString&, const QString&) const
{
    // Both the resizing scale and the upper bound in limitedExpression are written with this hook.
    return marker("MinCodeGenError");
}

QString DLCodeProcedural::isFiniteFromExpression(const QString&) const
{
    // Empty is a meaningful answer here, not an error: it tells limitedExpression that the target
    // has no finiteness test, and the expression then stays unlimited.
    return QString();
}

// Wraps an expression so that the generated code keeps its value within an interval. With 0 to 1,
// a value of -3 gives 0, 0.4 stays, 5 gives 1 and a NaN gives 0.
QString DLCodeProcedural::limitedExpression(const QString& expression, const DLLimit* limit) const
{
    const auto* interval = dynamic_cast<const DLLimitInterval*>(limit);
    // A null limit fails the cast and leaves the expression as it is, as does a limit of another
    // kind. So does an interval without a finite minimum, even if it has a maximum, because the
    // minimum is the fallback value.
    if (!interval || !std::isfinite(interval->min()) || std::isnan(interval->max()))
        return expression;
    const QString finite = isFiniteFromExpression(expression);
    // This test also governs the bounded case below, although the finiteness text itself is not
    // used there.
    if (finite.isEmpty())
        return expression;
    const QString low = fullPrettyFloat(interval->min());
    // Unbounded above: an infinity is no finite number either way, and
    // takes the minimum, as a NaN does.
    if (std::isinf(interval->max()))
        return QStringLiteral("(%1 ? %2 : %3)").arg(finite, maxFromExpression1(low, expression), low);
    // A NaN fails the comparison and takes the minimum; an infinity is
    // clamped to the nearer end.
    return QStringLiteral("((%1) > %2 ? %3 : %2)")
        .arg(expression, low, minFromExpression1(expression, fullPrettyFloat(interval->max())));
}

QString DLCodeProcedural::floorFromExpression(const QString&) const
{
    return marker("floorCodeGenError");
}

QString DLCodeProcedural::ceilFromExpression(const QString&) const
{
    return marker("ceilCodeGenError");
}

// An override can pass its arguments on to roundedWithFloorFunction together with the name of the
// target's floor function.
QString DLCodeProcedural::rounded(const QString&, const QString&) const
{
    return marker("RoundedMinusConstantCodeGenError");
}

QString DLCodeProcedural::sanitizedStringExpressionForString(const QString&) const
{
    return marker("SanitizedStringExpressionForStringCodeGenError");
}

QString DLCodeProcedural::boolExpressionForBool(bool) const
{
    return marker("BoolExpressionForBoolCodeGenError");
}

// The resizing preamble and rectWithZeroOriginFromRectExpression are composed from these
// accessors, so a target that lacks one gets a marker inside an otherwise complete statement.
QString DLCodeProcedural::widthRectAccessorFromExpression(const QString&) const
{
    return marker("WidthAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::heightRectAccessorFromExpression(const QString&) const
{
    return marker("HeightAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::xRectAccessorFromExpression(const QString&) const
{
    return marker("XAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::yRectAccessorFromExpression(const QString&) const
{
    return marker("YAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::originRectAccessorFromExpression(const QString&) const
{
    return marker("OriginAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::sizeRectAccessorFromExpression(const QString&) const
{
    return marker("SizeAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::lengthStringAccessorFromExpression(const QString&) const
{
    return marker("LengthStringAccessorFromExpressionCodeGenError");
}

QString DLCodeProcedural::saveGraphicsState() const
{
    return marker("graphicsStateGenError");
}

// The marker is the same as that of saveGraphicsState, so the output alone does not tell which of
// the two is lacking.
QString DLCodeProcedural::restoreGraphicsState() const
{
    return marker("graphicsStateGenError");
}

// The arguments can be quotients, as in the resizing preamble, so an override that places them in
// a larger expression has to put them in parentheses.
QString DLCodeProcedural::scaleContextByX(const QString&, const QString&) const
{
    return marker("scaleContextCodeGenError");
}

QString DLCodeProcedural::translateContextByX(const QString&, const QString&) const
{
    return marker("translateContextCodeGenError");
}

QString DLCodeProcedural::codeForDrawingImage(const QString&, const QString&) const
{
    return marker("drawImageGenError");
}

QString DLCodeProcedural::codeForWidthOfImage(const QString&) const
{
    return marker("codeForWidthOfImageError");
}

QString DLCodeProcedural::codeForHeightOfImage(const QString&) const
{
    return marker("codeForHeightOfImageError");
}

QString DLCodeProcedural::codeForPathAddClip(const QString&) const
{
    return marker("CodeForPathAddClipCodeGenError");
}

// The resizing preamble declares its scale variable with this type and its frame variable with
// rectType.
QString DLCodeProcedural::floatType() const
{
    return marker("FloatTypeCodeGenError");
}

QString DLCodeProcedural::rectType() const
{
    return marker("RectTypeCodeGenError");
}

QString DLCodeProcedural::sizeType() const
{
    return marker("SizeTypeCodeGenError");
}

QString DLCodeProcedural::boolType() const
{
    return marker("BoolTypeCodeGenError");
}

QString DLCodeProcedural::colorType() const
{
    return marker("ColorTypeCodeGenError");
}

QString DLCodeProcedural::gradientType() const
{
    return marker("GradientTypeCodeGenError");
}

QString DLCodeProcedural::shadowType() const
{
    return marker("ShadowTypeCodeGenError");
}

QString DLCodeProcedural::imageType() const
{
    return marker("imageTypeCodeGenError");
}

QString DLCodeProcedural::fontType() const
{
    return marker("FontTypeCodeGenError");
}

QString DLCodeProcedural::stringType() const
{
    return marker("StringTypeCodeGenError");
}

QString DLCodeProcedural::pointType() const
{
    return marker("PointTypeCodeGenError");
}

QString DLCodeProcedural::declarationOfMissingColor() const
{
    return marker("DeclarationOfMissingColorCodeGenError");
}

QString DLCodeProcedural::declarationOfMissingGradient() const
{
    return marker("DeclarationOfMissingGradientCodeGenError");
}

QString DLCodeProcedural::declarationOfMissingShadow() const
{
    return marker("DeclarationOfMissingShadowCodeGenError");
}

QString DLCodeProcedural::declarationOfMissingImage() const
{
    return marker("DeclarationOfMissingImageCodeGenError");
}

// The group walk writes its conditions with the literal name isRetina, so an override has to
// declare exactly that name.
QString DLCodeProcedural::declarationOfIsRetinaConstant() const
{
    return marker("DeclarationOfIsRetinaConstantCodeGenError");
}

QString DLCodeProcedural::declarationOfCGColorSpace() const
{
    return marker("CGColorSpaceDeclarationCodeGenError");
}

QString DLCodeProcedural::declarationOfCGContext() const
{
    return marker("CGContextDeclarationCodeGenError");
}

QString DLCodeProcedural::declarationOfCGAffineTransform() const
{
    return marker("CGAffineTransformDeclarationCodeGenError");
}

QString DLCodeProcedural::declarationOfUserSpaceOffset() const
{
    return marker("UserSpaceOffsetDeclarationCodeGenError");
}

QString DLCodeProcedural::cleanUpOfMissingGradient() const
{
    return marker("CleanUpOfMissingGradientCodeGenError");
}

QString DLCodeProcedural::cleanUpOfMissingShadow() const
{
    return marker("CleanUpOfMissingShadowCodeGenError");
}

QString DLCodeProcedural::resizingPrefix() const
{
    return marker("ResizingPrefixCodeGenError");
}

// If the prefix opens with the resizing preamble, the suffix has to restore the saved state under
// the same shouldGenerateResizingMethod condition, or saves and restores no longer match.
QString DLCodeProcedural::resizingSuffix() const
{
    return marker("ResizingSuffixCodeGenError");
}
