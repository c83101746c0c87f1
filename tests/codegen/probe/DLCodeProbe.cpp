#include "DLCodeProbe.h"

DL_DEFINE_CLASS(DLCodeProbe)

namespace {

QString call(const char* function, std::initializer_list<QString> arguments)
{
    return QLatin1String(function) + QLatin1Char('(') + QStringList(arguments).join(QStringLiteral(", "))
        + QLatin1Char(')');
}

} // namespace

void DLCodeProbe::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                 const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier)
{
    registerProbeCodeVisitors();
    DLCodeProcedural::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QString DLCodeProbe::pointFromExpressionX(const QString& x, const QString& y) const
{
    return call("DLPointMake", {x, y});
}

QString DLCodeProbe::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return call("DLSizeMake", {x, y});
}

QString DLCodeProbe::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                          const QString& height) const
{
    return call("DLRectMake", {x, y, width, height});
}

QString DLCodeProbe::boundsFromExpression(const QString& e) const
{
    return call("DLPathGetBounds", {e});
}

QString DLCodeProbe::widthFromExpression(const QString& e) const
{
    return call("DLRectGetWidth", {e});
}

QString DLCodeProbe::heightFromExpression(const QString& e) const
{
    return call("DLRectGetHeight", {e});
}

QString DLCodeProbe::minXFromExpression(const QString& e) const
{
    return call("DLRectGetMinX", {e});
}

QString DLCodeProbe::minYFromExpression(const QString& e) const
{
    return call("DLRectGetMinY", {e});
}

QString DLCodeProbe::maxXFromExpression(const QString& e) const
{
    return call("DLRectGetMaxX", {e});
}

QString DLCodeProbe::maxYFromExpression(const QString& e) const
{
    return call("DLRectGetMaxY", {e});
}

QString DLCodeProbe::midXFromExpression(const QString& e) const
{
    return call("DLRectGetMidX", {e});
}

QString DLCodeProbe::midYFromExpression(const QString& e) const
{
    return call("DLRectGetMidY", {e});
}

QString DLCodeProbe::maxFromExpression1(const QString& a, const QString& b) const
{
    return call("fmax", {a, b});
}

QString DLCodeProbe::minFromExpression1(const QString& a, const QString& b) const
{
    return call("fmin", {a, b});
}

QString DLCodeProbe::floorFromExpression(const QString& e) const
{
    return call("floor", {e});
}

QString DLCodeProbe::ceilFromExpression(const QString& e) const
{
    return call("ceil", {e});
}

QString DLCodeProbe::rounded(const QString& e, const QString& constant) const
{
    return QStringLiteral("(floor((%1) - (%2) + 0.5))").arg(e, constant);
}

QString DLCodeProbe::sanitizedStringExpressionForString(const QString& string) const
{
    // A C literal of the UTF-8 bytes: quotes, backslashes and question marks
    // (trigraphs) escaped, everything outside printable ASCII as octal.
    QString literal = QStringLiteral("\"");
    for (const char c : string.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\' || byte == '?') {
            literal += QLatin1Char('\\');
            literal += QLatin1Char(char(byte));
        } else if (byte >= 0x20 && byte < 0x7f) {
            literal += QLatin1Char(char(byte));
        } else {
            literal += QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
        }
    }
    return literal + QLatin1Char('"');
}

QString DLCodeProbe::boolExpressionForBool(bool value) const
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString DLCodeProbe::widthRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".size.width");
}

QString DLCodeProbe::heightRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".size.height");
}

QString DLCodeProbe::xRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".origin.x");
}

QString DLCodeProbe::yRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".origin.y");
}

QString DLCodeProbe::originRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".origin");
}

QString DLCodeProbe::sizeRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".size");
}

QString DLCodeProbe::lengthStringAccessorFromExpression(const QString& e) const
{
    return QStringLiteral("(double)strlen(%1)").arg(e);
}

QString DLCodeProbe::saveGraphicsState() const
{
    return QStringLiteral("DLSaveGState(context);");
}

QString DLCodeProbe::restoreGraphicsState() const
{
    return QStringLiteral("DLRestoreGState(context);");
}

QString DLCodeProbe::scaleContextByX(const QString& x, const QString& y) const
{
    return call("DLScaleCTM", {QStringLiteral("context"), x, y}) + QLatin1Char(';');
}

QString DLCodeProbe::translateContextByX(const QString& x, const QString& y) const
{
    return call("DLTranslateCTM", {QStringLiteral("context"), x, y}) + QLatin1Char(';');
}

QString DLCodeProbe::codeForDrawingImage(const QString& image, const QString& rect) const
{
    return call("DLImageDrawInRect", {image, rect}) + QLatin1Char(';');
}

QString DLCodeProbe::codeForWidthOfImage(const QString& image) const
{
    return call("DLImageGetWidth", {image});
}

QString DLCodeProbe::codeForHeightOfImage(const QString& image) const
{
    return call("DLImageGetHeight", {image});
}

QString DLCodeProbe::codeForPathAddClip(const QString& path) const
{
    return call("DLPathAddClip", {path}) + QLatin1Char(';');
}

QString DLCodeProbe::declarationOfMissingColor() const
{
    return QStringLiteral("DLColor* missingColor = DLMissingColor();");
}

QString DLCodeProbe::declarationOfMissingGradient() const
{
    return QStringLiteral("DLGradient* missingGradient = DLMissingGradient();");
}

QString DLCodeProbe::declarationOfMissingShadow() const
{
    return QStringLiteral("DLShadow* missingShadow = DLMissingShadow();");
}

QString DLCodeProbe::declarationOfMissingImage() const
{
    return QStringLiteral("DLImage* missingImage = DLMissingImage();");
}

QString DLCodeProbe::declarationOfIsRetinaConstant() const
{
    return QStringLiteral("const bool isRetina = DLIsRetina();");
}

QString DLCodeProbe::declarationOfCGColorSpace() const
{
    return QStringLiteral("DLColorSpace* colorSpace = DLColorSpaceCreateDeviceRGB();");
}

QString DLCodeProbe::declarationOfCGContext() const
{
    return QStringLiteral("DLContext* context = DLCurrentContext();");
}

QString DLCodeProbe::declarationOfCGAffineTransform() const
{
    return QStringLiteral("DLAffineTransform transform = DLAffineTransformIdentity();");
}

QString DLCodeProbe::declarationOfUserSpaceOffset() const
{
    return QStringLiteral("DLSize userSpaceOffset = DLUserSpaceOffset(context);");
}

QString DLCodeProbe::cleanUpOfMissingGradient() const
{
    return indentString() + QStringLiteral("DLGradientRelease(missingGradient);\n");
}

QString DLCodeProbe::cleanUpOfMissingShadow() const
{
    return indentString() + QStringLiteral("DLShadowRelease(missingShadow);\n");
}

QString DLCodeProbe::CGColorSpaceCleanup() const
{
    return indentString() + QStringLiteral("DLColorSpaceRelease(colorSpace);\n");
}

QString DLCodeProbe::commentWithContent(const QString& content) const
{
    return QStringLiteral("// ") + content;
}

QString DLCodeProbe::warningWithMessage(const QString& message) const
{
    return QStringLiteral("//WARNING: ") + message;
}

QString DLCodeProbe::usageExpressionForResizingBehaviorStretch() const
{
    return QStringLiteral("DLResizingBehaviorStretch");
}

void DLCodeProbe::generate()
{
    indent();
    DLCodeProcedural::generate();
    dedent();
}

QString DLCodeProbe::resizingPrefix() const
{
    return needsResizingInfrastructure() ? QStringLiteral("// resizing begins") : QString();
}

QString DLCodeProbe::resizingSuffix() const
{
    return needsResizingInfrastructure() ? QStringLiteral("// resizing ends") : QString();
}
