/*
 * Supplies the Cocoa side of the Swift style class: the drawing code's settings for a canvas, the
 * loading of library images, the cache members and the image getters. The base class calls these
 * overrides while it writes the single Swift file. A canvas without parameters stores its image in
 * an optional cache member declared by extraCacheMembers(), which the getter fills on first use;
 * other canvases build a new NSImage on each call. The Swift version decides the form in which
 * images are named.
 */
#include "codegen/looksmith/DLCodeOSXSwiftLooksmith.h"

#include "codegen/targets/DLCodeTargetRectangularGraphic.h"
#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLImage.h"

DL_DEFINE_CLASS(DLCodeOSXSwiftLooksmith)

std::shared_ptr<DLCodeOSXSwiftLooksmith> DLCodeOSXSwiftLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library, qint64 osxVersion,
    qint64 swiftVersion)
{
    auto code = std::make_shared<DLCodeOSXSwiftLooksmith>();
    // The versions are set after this call and before the generator runs, since image loading
    // reads the Swift version while the file is written.
    code->initWithIdentifier(identifier, projectName, authorName, companyName, desks, library,
                             DLDocument::TargetOSXSwift);
    code->setOsxVersion(osxVersion);
    code->setSwiftVersion(swiftVersion);
    return code;
}

DLCodeProceduralPtr DLCodeOSXSwiftLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // The constant 1 sits where the Objective-C generator for macOS passes its memory management;
    // Swift offers no such choice.
    return styleClassCodeForCanvas(canvas, DLDocument::TargetOSXSwift, 1, 100, m_osxVersion, swiftVersion());
}

QString DLCodeOSXSwiftLooksmith::imageLoadingStatement(const DLImage& image) const
{
    const QString id = image.identifier();
    const QString file = QLatin1Char('"') + id + QLatin1Char('.') + image.extension() + QLatin1Char('"');
    // For an image "photo" with extension "png", version 40 gives Cache.photo = NSImage(named:
    // NSImage.Name("photo.png"))! and version 30 gives Cache.photo = NSImage(named: "photo.png")!.
    // The forced unwrapping stops the generated program if the image isn't found.
    return swiftVersion() >= 40 ? QStringLiteral("Cache.%1 = NSImage(named: NSImage.Name(%2))!").arg(id, file)
                                : QStringLiteral("Cache.%1 = NSImage(named: %2)!").arg(id, file);
}

QStringList DLCodeOSXSwiftLooksmith::extraCacheMembers()
{
    QStringList members;
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString name = imageMethodNameOfCanvas(*canvas);
        // Optional, because the member is nil until the getter has run once. The canvases listed
        // here have to cover those whose getter stores its image, or the generated code would
        // assign to an undeclared member.
        members << QStringLiteral("static var %1: NSImage?").arg(name);
        addIdentifier(name);
    }
    return members;
}

QString DLCodeOSXSwiftLooksmith::declarationOfGeneratedImageGetter(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    const bool cached = code->parameters().empty();
    const QString member = cacheMemberOfCanvas(canvas);
    // The opening leaves the brace open and the indentation one level in: the method below has one
    // indent() but two dedent() calls, and the second one closes what was begun here.
    QString out = openingOfGeneratedImageGetter(canvas, *code, cached);
    addIdentifier(QStringLiteral("dstRect"));
    const QString size = canvas.hasSymbolFrame()
        ? QStringLiteral("imageSize")
        : code->sizeFromExpressionX(code->prettyFloat2(canvas.width()), code->prettyFloat2(canvas.height()));
    // The handler is a trailing closure that ignores the rectangle it is given. For a cached,
    // unflipped canvas the line reads as the cache member, "= NSImage(size: ..., flipped: false) {
    // _ in".
    appendLine(out, QStringLiteral("%1 NSImage(size: %2, flipped: %3) { _ in ")
                        .arg(cached ? member + QStringLiteral(" =") : QStringLiteral("return"), size,
                             canvas.isFlipped() ? QStringLiteral("true") : QStringLiteral("false")));
    indent();
    const platform::Point origin = canvas.originConsideringFlipness();
    // Moves the canvas origin to the image's 0, 0. An origin of 10, 20 adds a context declaration
    // and a translation; one near zero adds neither.
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0})) {
        appendLine(out, code->declarationOfCGContext());
        appendLine(out, code->translateContextByX(code->prettyFloat2(origin.x), code->prettyFloat2(origin.y)));
    }
    appendLine(out, callOfDrawingMethodForImage(canvas, *code));
    appendLine(out, QStringLiteral("return true"));
    dedent();
    appendLine(out, QStringLiteral("}"));
    if (cached) {
        out += QLatin1Char('\n');
        // The member is optional but was assigned just above from an initializer that cannot fail,
        // so unwrapping it here cannot meet nil.
        appendLine(out, QStringLiteral("return %1!").arg(member));
    }
    dedent();
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    return out;
}

const DLCodeSwiftLooksmith::Words& DLCodeOSXSwiftLooksmith::words() const
{
    // Positional, in the order of the fields of Words. The last entry stores an address, so the
    // flavour object has to live as long as this static table.
    static const Words macOS = {
        "import Cocoa", "NSColor", "NSGradient", "NSImage", "NSRect", "NSSize", "NSColor!", &codegen::kOSXSwiftFlavor,
    };
    return macOS;
}
