/*
 * Supplies the AppKit side of Objective-C code generation and fills the registry entries for both
 * Objective-C targets. A factory call leads to codeForCanvas, which initialises a generator and
 * then gives it the memory management mode and system version. The hooks later read those options
 * to choose between variants of the generated text. Substitutes created with alloc in a
 * declaration hook have a matching clean-up hook, so the two must change together.
 */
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
    // The options follow initialisation, so nothing run by initWithCanvas can depend on them;
    // m_osxVersion is still 0 there.
    code->setMemoryManagement(memoryManagement);
    code->setOsxVersion(osxVersion);
    return code;
}

void DLCodeOSXObjectiveC::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                         const std::shared_ptr<DLLibrary>& library,
                                         const QString& looksmithIdentifier)
{
    // The visitor family is registered before the base set-up runs. The same call is made for each
    // generator and from allIdentifierSuffixes, so it has to tolerate being repeated.
    registerCodeVisitorsOfDLCodeOSXObjectiveC();
    DLCodeObjectiveC::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeOSXObjectiveC::allIdentifierSuffixes()
{
    registerCodeVisitorsOfDLCodeOSXObjectiveC();
    // The class name is the key to the visitor family, so renaming the class without its visitors
    // would lose the suffixes.
    return identifierSuffixesOfFamily(staticClassInfo().name());
}

QString DLCodeOSXObjectiveC::declarationOfCGContext() const
{
    // The graphics port gave way to the CGContext property in 10.10.
    return declare(QStringLiteral("context"), QStringLiteral("CGContextRef"),
                   m_osxVersion >= 100 ? QStringLiteral("NSGraphicsContext.currentContext.CGContext")
                                       : QStringLiteral("(CGContextRef)NSGraphicsContext.currentContext.graphicsPort"));
}

QString DLCodeOSXObjectiveC::declarationOfMissingGradient() const
{
    return declare(QStringLiteral("missingGradient"), gradientType(),
                   QStringLiteral("[[NSGradient alloc] initWithStartingColor: NSColor.blackColor endingColor: "
                                  "NSColor.redColor]"));
}

QString DLCodeOSXObjectiveC::declarationOfMissingShadow() const
{
    // NSShadow is configured through properties, so one substitute takes four statements, and the
    // declaration has to come first. The offset comes out as "NSMakeSize(5, 5)".
    return joinStatements({
        declare(QStringLiteral("missingShadow"), shadowType(), QStringLiteral("[[NSShadow alloc] init]")),
        QStringLiteral("missingShadow.shadowColor = NSColor.redColor;"),
        QStringLiteral("missingShadow.shadowOffset = %1;")
            .arg(sizeFromExpressionX(QStringLiteral("5"), QStringLiteral("5"))),
        QStringLiteral("missingShadow.shadowBlurRadius = 5;"),
    });
}

QString DLCodeOSXObjectiveC::cleanUpOfMissingGradient() const
{
    // The gradient was made with alloc, so the generated code owns it and must release it under
    // manual memory management. The missing colour and image come from class methods that return
    // unowned objects and need no release.
    return usesAutomaticReferenceCounting() ? QString()
                                            : indentString() + QStringLiteral("[missingGradient release];\n");
}

QString DLCodeOSXObjectiveC::cleanUpOfMissingShadow() const
{
    return usesAutomaticReferenceCounting() ? QString()
                                            : indentString() + QStringLiteral("[missingShadow release];\n");
}

const DLCodeObjectiveC::PlatformSyntax& DLCodeOSXObjectiveC::platformSyntax() const
{
    // Entries match the fields by position, and most are plain strings, so a swapped pair compiles
    // and shows up only in the generated code. The table is built on the first call and lives
    // until the program ends, which keeps the returned reference valid.
    static const PlatformSyntax syntax = {
        "NSMakePoint(%1, %2)", "NSMakeSize(%1, %2)", "NSMakeRect(%1, %2, %3, %4)", "%1.bounds", "NSMinX(%1)",
        "NSMinY(%1)", "NSMaxX(%1)", "NSMaxY(%1)", "NSMidX(%1)", "NSMidY(%1)", "NSRect", "NSPoint", "NSSize", "NSFont",
        "NSColor", "NSImage", "NSZeroPoint", "NSScreen.mainScreen.backingScaleFactor > 1",
        "CGContextDrawImage(context, %1, [%2 CGImageForProposedRect: NULL context: nil hints: nil]);",
        "[NSGraphicsContext saveGraphicsState];", "[NSGraphicsContext restoreGraphicsState];",
        // AppKit keeps the graphics state without the context variable.
        false,
    };
    return syntax;
}

void installObjectiveCTargetFactories(DLCodeTargetFactories& factories)
{
    // Memory management and version are neighbouring integers of the same type. Swapping them here
    // or in codeForCanvas would compile without complaint, so the order must agree in both places.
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
