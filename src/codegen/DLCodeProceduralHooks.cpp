// The hooks of the procedural base: values every target shares unless it
// says otherwise, error markers where each target must give its own syntax,
// and the abstract operations.

#include "codegen/DLCodeProcedural.h"

#include "app/DLCanvas.h"
#include "platform/Assert.h"

namespace {

// What a hook answers when a target has not given its own syntax.
using codegen::marker;

[[noreturn]] void overrideInSubclass()
{
    throw platform::PreconditionFailure(QStringLiteral("Override in subclass."));
}

} // namespace

bool DLCodeProcedural::isFlipped() const
{
    return m_canvas && m_canvas->isFlipped();
}

QString DLCodeProcedural::pointerTypeFromType(const QString& type) const
{
    return type + starPrefix() + QLatin1Char('*') + starSuffix();
}

QString DLCodeProcedural::rectWithZeroOriginFromRectExpression(const QString& expression) const
{
    return rectFromExpressionsX(QStringLiteral("0"), QStringLiteral("0"), widthRectAccessorFromExpression(expression),
                                heightRectAccessorFromExpression(expression));
}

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
    return marker("PointCodeGenError");
}

QString DLCodeProcedural::sizeFromExpressionX(const QString&, const QString&) const
{
    return marker("SizeCodeGenError");
}

QString DLCodeProcedural::rectFromExpressionsX(const QString&, const QString&, const QString&, const QString&) const
{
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
    return marker("MinCodeGenError");
}

QString DLCodeProcedural::floorFromExpression(const QString&) const
{
    return marker("floorCodeGenError");
}

QString DLCodeProcedural::ceilFromExpression(const QString&) const
{
    return marker("ceilCodeGenError");
}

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

QString DLCodeProcedural::restoreGraphicsState() const
{
    return marker("graphicsStateGenError");
}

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

QString DLCodeProcedural::resizingSuffix() const
{
    return marker("ResizingSuffixCodeGenError");
}
