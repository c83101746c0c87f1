#include "codegen/targets/DLCodeIOSObjectiveC.h"

#include "codegen/targets/DLCodeObjectiveCVisitors.h"

DL_DEFINE_CLASS(DLCodeIOSObjectiveC)

std::shared_ptr<DLCodeIOSObjectiveC> DLCodeIOSObjectiveC::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                        const Selection& selection,
                                                                        const std::shared_ptr<DLLibrary>& library,
                                                                        qint64 memoryManagement, qint64 iosVersion,
                                                                        const QString& looksmithIdentifier)
{
    auto code = std::make_shared<DLCodeIOSObjectiveC>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    code->setMemoryManagement(memoryManagement);
    code->setIosVersion(iosVersion);
    return code;
}

void DLCodeIOSObjectiveC::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                         const std::shared_ptr<DLLibrary>& library,
                                         const QString& looksmithIdentifier)
{
    registerCodeVisitorsOfDLCodeIOSObjectiveC();
    DLCodeObjectiveC::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeIOSObjectiveC::allIdentifierSuffixes()
{
    registerCodeVisitorsOfDLCodeIOSObjectiveC();
    QSet<QString> suffixes = {QStringLiteral("Targets")};
    return suffixes.unite(identifierSuffixesOfFamily(staticClassInfo().name()));
}

QString DLCodeIOSObjectiveC::pointFromExpressionX(const QString& x, const QString& y) const
{
    return QStringLiteral("CGPointMake(%1, %2)").arg(x, y);
}

QString DLCodeIOSObjectiveC::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return QStringLiteral("CGSizeMake(%1, %2)").arg(x, y);
}

QString DLCodeIOSObjectiveC::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                                  const QString& height) const
{
    return QStringLiteral("CGRectMake(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString DLCodeIOSObjectiveC::boundsFromExpression(const QString& expression) const
{
    return QStringLiteral("CGPathGetPathBoundingBox(%1.CGPath)").arg(expression);
}

QString DLCodeIOSObjectiveC::minXFromExpression(const QString& expression) const
{
    return QStringLiteral("CGRectGetMinX(%1)").arg(expression);
}

QString DLCodeIOSObjectiveC::minYFromExpression(const QString& expression) const
{
    return QStringLiteral("CGRectGetMinY(%1)").arg(expression);
}

QString DLCodeIOSObjectiveC::maxXFromExpression(const QString& expression) const
{
    return QStringLiteral("CGRectGetMaxX(%1)").arg(expression);
}

QString DLCodeIOSObjectiveC::maxYFromExpression(const QString& expression) const
{
    return QStringLiteral("CGRectGetMaxY(%1)").arg(expression);
}

QString DLCodeIOSObjectiveC::midXFromExpression(const QString& expression) const
{
    return QStringLiteral("CGRectGetMidX(%1)").arg(expression);
}

QString DLCodeIOSObjectiveC::midYFromExpression(const QString& expression) const
{
    return QStringLiteral("CGRectGetMidY(%1)").arg(expression);
}

QString DLCodeIOSObjectiveC::declarationOfCGContext() const
{
    return declare(QStringLiteral("context"), QStringLiteral("CGContextRef"), QStringLiteral("UIGraphicsGetCurrentContext()"));
}

QString DLCodeIOSObjectiveC::declarationOfUserSpaceOffset() const
{
    const QString declaration = declare(QStringLiteral("userSpaceOffset"), QStringLiteral("CGPoint"),
                                        QStringLiteral("CGContextConvertPointToUserSpace(context, CGPointZero)"));
    requestContext();
    return declaration;
}

QString DLCodeIOSObjectiveC::declarationOfMissingColor() const
{
    return declare(QStringLiteral("missingColor"), colorType(), QStringLiteral("UIColor.redColor"));
}

QString DLCodeIOSObjectiveC::declarationOfMissingGradient() const
{
    const QString bridge = usesAutomaticReferenceCounting() ? QStringLiteral("__bridge ") : QString();
    return declare(QStringLiteral("missingGradient"), gradientType(),
                   QStringLiteral("CGGradientCreateWithColors(NULL, (%1CFArrayRef)@[(id)UIColor.blackColor.CGColor, "
                                  "(id)UIColor.redColor.CGColor], NULL)")
                       .arg(bridge));
}

QString DLCodeIOSObjectiveC::declarationOfMissingShadow() const
{
    mutableSelf().requestNSShadowCategory();
    return declare(QStringLiteral("missingShadow"), shadowType(),
                   QStringLiteral("[NSShadow shadowWithColor: UIColor.redColor offset: %1 blurRadius: 10]")
                       .arg(sizeFromExpressionX(QStringLiteral("5"), QStringLiteral("5"))));
}

QString DLCodeIOSObjectiveC::declarationOfMissingImage() const
{
    return declare(QStringLiteral("missingImage"), imageType(),
                   QStringLiteral("[UIImage imageNamed: @\"missingImage\"]"));
}

QString DLCodeIOSObjectiveC::declarationOfIsRetinaConstant() const
{
    return declare(QStringLiteral("isRetina"), boolType(), QStringLiteral("UIScreen.mainScreen.scale > 1"));
}

QString DLCodeIOSObjectiveC::cleanUpOfMissingGradient() const
{
    return QStringLiteral("CGGradientRelease(missingGradient);\n");
}

QString DLCodeIOSObjectiveC::declarationOfCGColorSpace() const
{
    return declare(QStringLiteral("colorSpace"), QStringLiteral("CGColorSpaceRef"),
                   QStringLiteral("CGColorSpaceCreateDeviceRGB()"));
}

QString DLCodeIOSObjectiveC::CGColorSpaceCleanup() const
{
    return indentString() + QStringLiteral("CGColorSpaceRelease(colorSpace);\n");
}

QString DLCodeIOSObjectiveC::saveGraphicsState() const
{
    requestContext();
    return QStringLiteral("CGContextSaveGState(context);");
}

QString DLCodeIOSObjectiveC::restoreGraphicsState() const
{
    requestContext();
    return QStringLiteral("CGContextRestoreGState(context);");
}

QString DLCodeIOSObjectiveC::codeForDrawingImage(const QString& image, const QString& rect) const
{
    requestContext();
    return QStringLiteral("CGContextDrawImage(context, %1, %2.CGImage);").arg(rect, image);
}
