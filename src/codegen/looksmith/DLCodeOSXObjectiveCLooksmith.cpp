/*
 * Writes the AppKit-specific parts of the Objective-C style class: the drawing code's settings for
 * a canvas, the image getters and the table of type names. The base class assembles the files and
 * asks for these parts through virtual methods. A getter wraps a call of the canvas's drawing
 * method in an NSImage drawing handler, and keeps the image in a static variable when the canvas
 * has no parameters. The versions and memory management have to be set before the generator runs.
 */
#include "codegen/looksmith/DLCodeOSXObjectiveCLooksmith.h"

#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"

DL_DEFINE_CLASS(DLCodeOSXObjectiveCLooksmith)

std::shared_ptr<DLCodeOSXObjectiveCLooksmith> DLCodeOSXObjectiveCLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
    qint64 memoryManagement, qint64 osxVersion)
{
    auto code = std::make_shared<DLCodeOSXObjectiveCLooksmith>();
    // The initializer takes no version or memory management, so both are set right after it; the
    // caller starts the run.
    code->initWithIdentifier(identifier, projectName, authorName, companyName, desks, library,
                             DLDocument::TargetOSXObjectiveC);
    code->setOsxVersion(osxVersion);
    code->setMemoryManagement(memoryManagement);
    return code;
}

DLCodeProceduralPtr DLCodeOSXObjectiveCLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // Memory management and the macOS version come from this generator; 100 and 40 are constants
    // here, whatever the request held.
    return styleClassCodeForCanvas(canvas, DLDocument::TargetOSXObjectiveC, memoryManagement(), 100, m_osxVersion, 40);
}

QString DLCodeOSXObjectiveCLooksmith::declarationOfGeneratedImageGetter(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    const QString name = imageMethodNameOfCanvas(canvas);
    const QString cache = QLatin1Char('_') + name;
    // An image with parameters depends on its arguments, so one stored copy would be wrong for the
    // next call. Without parameters the first image serves later calls as well.
    const bool cached = code->parameters().empty();
    // imageWithSize: hands back an object the caller doesn't own. Under manual memory management
    // the stored image needs a retain to outlive the autorelease pool; an image returned directly
    // needs none.
    const bool retained = cached && releasesManually();

    QString out = code->drawingMethodHeaderWithPrefix(name, code->pointerTypeFromType(QStringLiteral("NSImage")), true,
                                                      QString(), true);
    addIdentifiersOf(*code);
    addIdentifier(name);
    appendLine(out, QStringLiteral("{"));
    indent();
    if (cached) {
        appendLine(out, QStringLiteral("if (%1)").arg(cache));
        appendLine(out, 1, QStringLiteral("return %1;").arg(cache));
        out += QLatin1Char('\n');
    }
    addIdentifier(QStringLiteral("dstRect"));
    const QString size = canvas.hasSymbolFrame()
        ? QStringLiteral("imageSize")
        : code->sizeFromExpressionX(code->prettyFloat2(canvas.width()), code->prettyFloat2(canvas.height()));
    // For a parameterless canvas whose method name is imageOfIcon, this line begins "_imageOfIcon
    // = [[NSImage imageWithSize:" with manual memory management, and "_imageOfIcon = [NSImage
    // imageWithSize:" without. With parameters it begins "return [NSImage imageWithSize:".
    appendLine(out, QStringLiteral("%1 %2[NSImage imageWithSize: %3 flipped: %4 drawingHandler: ^(__unused NSRect "
                                   "dstRect)")
                        .arg(cached ? cache + QStringLiteral(" =") : QStringLiteral("return"),
                             retained ? QStringLiteral("[") : QString(), size,
                             canvas.isFlipped() ? QStringLiteral("YES") : QStringLiteral("NO")));
    appendLine(out, QStringLiteral("{"));
    indent();
    // The drawing method works in canvas coordinates while the image begins at 0, 0, so the
    // context is moved by the origin first. For an origin near zero both lines are left out, and
    // no unused context variable is written.
    const platform::Point origin = canvas.originConsideringFlipness();
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0})) {
        appendLine(out, code->declarationOfCGContext());
        appendLine(out, code->translateContextByX(code->prettyFloat2(origin.x), code->prettyFloat2(origin.y)));
    }
    appendLine(out, codeForCallingDrawingMethodOfCanvas(canvas));
    // AppKit runs the handler when the image is drawn and takes its result as success; NO would
    // report a failed drawing.
    appendLine(out, QStringLiteral("return YES;"));
    dedent();
    // Closes the outer bracket that the opening line writes under the same condition; the two must
    // change together.
    appendLine(out, QStringLiteral("}]%1;").arg(retained ? QStringLiteral(" retain]") : QString()));
    if (cached) {
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("return %1;").arg(cache));
    }
    dedent();
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    return out;
}

const DLCodeObjectiveCLooksmith::Words& DLCodeOSXObjectiveCLooksmith::words() const
{
    // The entries are matched to the fields of Words by position. Both flags are false: AppKit's
    // NSShadow already has a set method, so none is generated, and no extra blank lines follow the
    // shadow interface.
    static const Words macOS = {
        "#import <Cocoa/Cocoa.h>", "NSImage", "NSColor", "NSRect", "NSSize", "NSZeroRect", "NSZeroSize",
        "NSEqualRects", "AspectFit", "if (self)", false, false,
    };
    return macOS;
}
