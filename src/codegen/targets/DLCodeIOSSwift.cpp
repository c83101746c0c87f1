/*
 * Supplies the UIKit side of Swift code generation: a factory builds and configures a generator,
 * and overrides of the base class's hooks return the declarations and syntax patterns that differ
 * by platform. The hooks produce source text and draw nothing themselves. Visitors are registered
 * before the base is initialised, and the version numbers are set after it.
 */
#include "codegen/targets/DLCodeIOSSwift.h"

#include "codegen/targets/DLCodeSwiftVisitors.h"

DL_DEFINE_CLASS(DLCodeIOSSwift)

std::shared_ptr<DLCodeIOSSwift> DLCodeIOSSwift::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                              const Selection& selection,
                                                              const std::shared_ptr<DLLibrary>& library,
                                                              const QString& looksmithIdentifier, qint64 iosVersion,
                                                              qint64 swiftVersion)
{
    auto code = std::make_shared<DLCodeIOSSwift>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    // Code that runs inside initWithCanvas still sees m_iosVersion at 0, because the versions are
    // set only afterwards.
    code->setIosVersion(iosVersion);
    code->setSwiftVersion(swiftVersion);
    return code;
}

void DLCodeIOSSwift::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                    const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier)
{
    registerCodeVisitorsOfDLCodeIOSSwift();
    DLCodeSwift::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeIOSSwift::allIdentifierSuffixes()
{
    // A static call can come before there is a generator, so the visitors are registered here too.
    registerCodeVisitorsOfDLCodeIOSSwift();
    QSet<QString> suffixes = {QStringLiteral("Targets")};
    return suffixes.unite(identifierSuffixesOfFamily(staticClassInfo().name()));
}

QString DLCodeIOSSwift::alwaysFloat2(double value) const
{
    QString text = DLCodeSwift::alwaysFloat2(value);
    // Exactly one character goes, so this relies on the base's suffix being one character long:
    // 0.5 ends up as "0.50".
    text.chop(1);
    return text;
}

QString DLCodeIOSSwift::alwaysFloat3(double value) const
{
    QString text = DLCodeSwift::alwaysFloat3(value);
    text.chop(1);
    return text;
}

QString DLCodeIOSSwift::declarationOfCGContext() const
{
    return declare(QStringLiteral("context"), QStringLiteral("let"), QStringLiteral("UIGraphicsGetCurrentContext()!"));
}

QString DLCodeIOSSwift::declarationOfCGColorSpace() const
{
    return declare(QStringLiteral("colorSpace"), QStringLiteral("let"), QStringLiteral("CGColorSpaceCreateDeviceRGB()"));
}

QString DLCodeIOSSwift::declarationOfMissingColor() const
{
    return declare(QStringLiteral("missingColor"), colorType(), QStringLiteral("UIColor.red"));
}

QString DLCodeIOSSwift::declarationOfMissingGradient() const
{
    // The label colorsSpace is spelled as Core Graphics declares it. The initializer can fail,
    // hence the closing "!".
    return declare(QStringLiteral("missingGradient"), gradientType(),
                   QStringLiteral("CGGradient(colorsSpace: nil, colors: [UIColor.black.cgColor, UIColor.red.cgColor] "
                                  "as CFArray, locations: nil)!"));
}

QString DLCodeIOSSwift::declarationOfMissingShadow() const
{
    // UIKit's NSShadow has no initializer taking colour, offset and blur, so the text below
    // depends on the category requested here.
    mutableSelf().requestNSShadowCategory();
    return declare(QStringLiteral("missingShadow"), shadowType(),
                   QStringLiteral("NSShadow(color: UIColor.red, offset: %1, blurRadius: 10)")
                       .arg(sizeFromExpressionX(QStringLiteral("5"), QStringLiteral("5"))));
}

QString DLCodeIOSSwift::declarationOfMissingImage() const
{
    return declare(QStringLiteral("missingImage"), imageType(), QStringLiteral("UIImage(named: \"missingImage\")!"));
}

QString DLCodeIOSSwift::declarationOfIsRetinaConstant() const
{
    // The main screen is a property in every Swift version.
    return declare(QStringLiteral("isRetina"), boolType(), QStringLiteral("UIScreen.main.scale > 1"));
}

const DLCodeSwift::PlatformSyntax& DLCodeIOSSwift::platformSyntax() const
{
    // Entries match the fields by position, so two swapped strings would still compile.
    // boundingBoxOfPath leaves out control points, which UIBezierPath's own bounds would include.
    // In the image pattern %1 is the image and %2 the rectangle.
    static const PlatformSyntax syntax = {
        "CGPoint(x: %1, y: %2)", "CGSize(width: %1, height: %2)", "CGRect(x: %1, y: %2, width: %3, height: %4)",
        "%1.cgPath.boundingBoxOfPath", "CGRect", "CGPoint", "CGSize", "UIFont", "UIColor", "CGGradient", "UIImage",
        "CGPoint.zero", "context.draw(%1.cgImage!, in: %2)", "context.saveGState()", "context.restoreGState()",
        // The graphics state is the context's.
        true,
    };
    return syntax;
}
