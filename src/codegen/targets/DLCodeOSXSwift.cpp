/*
 * Supplies the AppKit side of Swift code generation and fills the registry entries for both Swift
 * targets. A factory call leads to codeForCanvas, which initialises a generator and then sets its
 * system and language versions. The declaration hooks return source text, and several ask for the
 * Swift version at that moment because AppKit's Swift names changed between versions 3 and 4. They
 * must therefore run after the version has been set.
 */
#include "codegen/targets/DLCodeOSXSwift.h"

#include "codegen/targets/DLCodeIOSSwift.h"
#include "codegen/targets/DLCodeSwiftVisitors.h"

DL_DEFINE_CLASS(DLCodeOSXSwift)

std::shared_ptr<DLCodeOSXSwift> DLCodeOSXSwift::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                              const Selection& selection,
                                                              const std::shared_ptr<DLLibrary>& library,
                                                              const QString& looksmithIdentifier, qint64 osxVersion,
                                                              qint64 swiftVersion)
{
    auto code = std::make_shared<DLCodeOSXSwift>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    // Both versions are set after initialisation, so initWithCanvas must not run anything that
    // depends on them; m_osxVersion is still 0 at that stage.
    code->setOsxVersion(osxVersion);
    code->setSwiftVersion(swiftVersion);
    return code;
}

void DLCodeOSXSwift::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                    const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier)
{
    // Registration comes before the base set-up so that the family is in place by then. It is
    // repeated for each generator and by allIdentifierSuffixes.
    registerCodeVisitorsOfDLCodeOSXSwift();
    DLCodeSwift::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeOSXSwift::allIdentifierSuffixes()
{
    registerCodeVisitorsOfDLCodeOSXSwift();
    return identifierSuffixesOfFamily(staticClassInfo().name());
}

QString DLCodeOSXSwift::declarationOfCGContext() const
{
    // Swift 4 made the current context a property.
    return declare(QStringLiteral("context"), QStringLiteral("let"),
                   isSwift4OrLater() ? QStringLiteral("NSGraphicsContext.current!.cgContext")
                                     : QStringLiteral("NSGraphicsContext.current()!.cgContext"));
}

QString DLCodeOSXSwift::declarationOfMissingColor() const
{
    return declare(QStringLiteral("missingColor"), QStringLiteral("let"), QStringLiteral("NSColor.red"));
}

QString DLCodeOSXSwift::declarationOfMissingGradient() const
{
    // This NSGradient initializer can fail, so its result is unwrapped to give later code a plain
    // gradient instead of an optional.
    return declare(QStringLiteral("missingGradient"), QStringLiteral("let"),
                   QStringLiteral("NSGradient(starting: NSColor.black, ending: NSColor.red)!"));
}

QString DLCodeOSXSwift::declarationOfMissingShadow() const
{
    // The shadow starts empty and is then filled in. A "let" is enough because NSShadow is a
    // class: its properties can change while the constant keeps naming the same object. The offset
    // comes out as "NSSize(width: 5, height: 5)".
    return joinStatements({
        declare(QStringLiteral("missingShadow"), QStringLiteral("let"), QStringLiteral("NSShadow()")),
        QStringLiteral("missingShadow.shadowColor = NSColor.red"),
        QStringLiteral("missingShadow.shadowOffset = ") + sizeFromExpressionX(QStringLiteral("5"), QStringLiteral("5")),
        QStringLiteral("missingShadow.shadowBlurRadius = 5"),
    });
}

QString DLCodeOSXSwift::declarationOfMissingImage() const
{
    // Swift 4 names images with NSImage.Name.
    return declare(QStringLiteral("missingImage"), imageType(),
                   isSwift4OrLater() ? QStringLiteral("NSImage(named: NSImage.Name(\"missingImage\"))!")
                                     : QStringLiteral("NSImage(named: \"missingImage\")!"));
}

QString DLCodeOSXSwift::declarationOfIsRetinaConstant() const
{
    // The main screen is optional (none without a display); Swift 4 made it
    // a property.
    return declare(QStringLiteral("isRetina"), boolType(),
                   isSwift4OrLater() ? QStringLiteral("(NSScreen.main?.backingScaleFactor ?? 1) > 1")
                                     : QStringLiteral("(NSScreen.main()?.backingScaleFactor ?? 1) > 1"));
}

const DLCodeSwift::PlatformSyntax& DLCodeOSXSwift::platformSyntax() const
{
    // Entries match the fields by position. In the image pattern %1 is the image and %2 the
    // rectangle, the reverse of the Objective-C table. NSImage has no direct cgImage property, so
    // the pattern asks for one through a call whose optional result is unwrapped.
    static const PlatformSyntax syntax = {
        "NSPoint(x: %1, y: %2)", "NSSize(width: %1, height: %2)", "NSRect(x: %1, y: %2, width: %3, height: %4)",
        "%1.bounds", "NSRect", "NSPoint", "NSSize", "NSFont", "NSColor", "NSGradient", "NSImage", "NSPoint.zero",
        "context.draw(%1.cgImage(forProposedRect: nil, context: nil, hints: nil)!, in: %2)",
        "NSGraphicsContext.saveGraphicsState()", "NSGraphicsContext.restoreGraphicsState()",
        // AppKit keeps the graphics state without the context variable.
        false,
    };
    return syntax;
}

void installSwiftTargetFactories(DLCodeTargetFactories& factories)
{
    // The identifier comes before the two versions here, while the Objective-C factories take it
    // last. The versions are both integers, so exchanging them would go unnoticed by the compiler.
    factories.osxSwift = [](const auto& canvas, const auto& selection, const auto& library,
                            const QString& looksmithIdentifier, qint64 osxVersion, qint64 swiftVersion) {
        return std::shared_ptr<DLCode>(
            DLCodeOSXSwift::codeForCanvas(canvas, selection, library, looksmithIdentifier, osxVersion, swiftVersion));
    };
    factories.iosSwift = [](const auto& canvas, const auto& selection, const auto& library,
                            const QString& looksmithIdentifier, qint64 iosVersion, qint64 swiftVersion) {
        return std::shared_ptr<DLCode>(
            DLCodeIOSSwift::codeForCanvas(canvas, selection, library, looksmithIdentifier, iosVersion, swiftVersion));
    };
}
