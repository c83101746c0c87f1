#include "codegen/targets/DLCodeOSXObjectiveC.h"

#include "codegen/targets/DLCodeIOSObjectiveC.h"
#include "codegen/targets/DLCodeObjectiveCVisitors.h"

DL_DEFINE_CLASS(DLCodeOSXObjectiveC)

std::shared_ptr<DLCodeOSXObjectiveC> DLCodeOSXObjectiveC::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                        const Selection& selection,
                                                                        const std::shared_ptr<DLLibrary>& library,
                                                                        qint64 memoryManagement, qint64 osxVersion,
                                                                        const QString& looksmithIdentifier)
{
    auto code = std::make_shared<DLCodeOSXObjectiveC>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    code->setMemoryManagement(memoryManagement);
    code->setOsxVersion(osxVersion);
    return code;
}

void DLCodeOSXObjectiveC::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                         const std::shared_ptr<DLLibrary>& library,
                                         const QString& looksmithIdentifier)
{
    registerCodeVisitorsOfDLCodeOSXObjectiveC();
    DLCodeObjectiveC::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeOSXObjectiveC::allIdentifierSuffixes()
{
    registerCodeVisitorsOfDLCodeOSXObjectiveC();
    return identifierSuffixesOfFamily(staticClassInfo().name());
}

QString DLCodeOSXObjectiveC::pointFromExpressionX(const QString& x, const QString& y) const
{
    return QStringLiteral("NSMakePoint(%1, %2)").arg(x, y);
}

QString DLCodeOSXObjectiveC::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return QStringLiteral("NSMakeSize(%1, %2)").arg(x, y);
}

QString DLCodeOSXObjectiveC::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                                  const QString& height) const
{
    return QStringLiteral("NSMakeRect(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString DLCodeOSXObjectiveC::boundsFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".bounds");
}

QString DLCodeOSXObjectiveC::minXFromExpression(const QString& expression) const
{
    return QStringLiteral("NSMinX(%1)").arg(expression);
}

QString DLCodeOSXObjectiveC::minYFromExpression(const QString& expression) const
{
    return QStringLiteral("NSMinY(%1)").arg(expression);
}

QString DLCodeOSXObjectiveC::maxXFromExpression(const QString& expression) const
{
    return QStringLiteral("NSMaxX(%1)").arg(expression);
}

QString DLCodeOSXObjectiveC::maxYFromExpression(const QString& expression) const
{
    return QStringLiteral("NSMaxY(%1)").arg(expression);
}

QString DLCodeOSXObjectiveC::midXFromExpression(const QString& expression) const
{
    return QStringLiteral("NSMidX(%1)").arg(expression);
}

QString DLCodeOSXObjectiveC::midYFromExpression(const QString& expression) const
{
    return QStringLiteral("NSMidY(%1)").arg(expression);
}

QString DLCodeOSXObjectiveC::declarationOfCGContext() const
{
    // The graphics port gave way to the CGContext property in 10.10.
    return declare(QStringLiteral("context"), QStringLiteral("CGContextRef"),
                   m_osxVersion >= 100 ? QStringLiteral("NSGraphicsContext.currentContext.CGContext")
                                       : QStringLiteral("(CGContextRef)NSGraphicsContext.currentContext.graphicsPort"));
}

QString DLCodeOSXObjectiveC::declarationOfUserSpaceOffset() const
{
    requestContext();
    return declare(QStringLiteral("userSpaceOffset"), QStringLiteral("NSPoint"),
                   QStringLiteral("CGContextConvertPointToUserSpace(context, NSZeroPoint)"));
}

QString DLCodeOSXObjectiveC::declarationOfMissingColor() const
{
    return declare(QStringLiteral("missingColor"), colorType(), QStringLiteral("NSColor.redColor"));
}

QString DLCodeOSXObjectiveC::declarationOfMissingGradient() const
{
    return declare(QStringLiteral("missingGradient"), gradientType(),
                   QStringLiteral("[[NSGradient alloc] initWithStartingColor: NSColor.blackColor endingColor: "
                                  "NSColor.redColor]"));
}

QString DLCodeOSXObjectiveC::declarationOfMissingShadow() const
{
    return joinStatements({
        declare(QStringLiteral("missingShadow"), shadowType(), QStringLiteral("[[NSShadow alloc] init]")),
        QStringLiteral("missingShadow.shadowColor = NSColor.redColor;"),
        QStringLiteral("missingShadow.shadowOffset = %1;")
            .arg(sizeFromExpressionX(QStringLiteral("5"), QStringLiteral("5"))),
        QStringLiteral("missingShadow.shadowBlurRadius = 5;"),
    });
}

QString DLCodeOSXObjectiveC::declarationOfMissingImage() const
{
    return declare(QStringLiteral("missingImage"), imageType(),
                   QStringLiteral("[NSImage imageNamed: @\"missingImage\"]"));
}

QString DLCodeOSXObjectiveC::declarationOfIsRetinaConstant() const
{
    return declare(QStringLiteral("isRetina"), boolType(),
                   QStringLiteral("NSScreen.mainScreen.backingScaleFactor > 1"));
}

QString DLCodeOSXObjectiveC::cleanUpOfMissingGradient() const
{
    return usesAutomaticReferenceCounting() ? QString()
                                            : indentString() + QStringLiteral("[missingGradient release];\n");
}

QString DLCodeOSXObjectiveC::cleanUpOfMissingShadow() const
{
    return usesAutomaticReferenceCounting() ? QString()
                                            : indentString() + QStringLiteral("[missingShadow release];\n");
}

QString DLCodeOSXObjectiveC::saveGraphicsState() const
{
    return QStringLiteral("[NSGraphicsContext saveGraphicsState];");
}

QString DLCodeOSXObjectiveC::restoreGraphicsState() const
{
    return QStringLiteral("[NSGraphicsContext restoreGraphicsState];");
}

QString DLCodeOSXObjectiveC::codeForDrawingImage(const QString& image, const QString& rect) const
{
    requestContext();
    return QStringLiteral("CGContextDrawImage(context, %1, [%2 CGImageForProposedRect: nil context: nil hints: nil]);")
        .arg(rect, image);
}

void installObjectiveCTargetFactories(DLCodeTargetFactories& factories)
{
    factories.osxObjectiveC = [](const auto& canvas, const auto& selection, const auto& library,
                                 qint64 memoryManagement, qint64 osxVersion, const QString& looksmithIdentifier) {
        return std::shared_ptr<DLCode>(DLCodeOSXObjectiveC::codeForCanvas(canvas, selection, library, memoryManagement,
                                                                          osxVersion, looksmithIdentifier));
    };
    factories.iosObjectiveC = [](const auto& canvas, const auto& selection, const auto& library,
                                 qint64 memoryManagement, qint64 iosVersion, const QString& looksmithIdentifier) {
        return std::shared_ptr<DLCode>(DLCodeIOSObjectiveC::codeForCanvas(canvas, selection, library, memoryManagement,
                                                                          iosVersion, looksmithIdentifier));
    };
}
