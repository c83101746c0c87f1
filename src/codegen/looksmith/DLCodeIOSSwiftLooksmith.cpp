/*
 * Writes the iOS parts of a Swift style class: image loading, cache members, getters that render a
 * canvas into a UIImage, outlet collections that pass these images on, and a private UIColor
 * extension. The factory stores the iOS and Swift versions, which codeForCanvas later hands to the
 * generator of a canvas. The parts meet only in the generated text: the outlet accessors read and
 * write the members that extraCacheMembers declares and call the image getters by name, so all of
 * them must take their names from the same helpers.
 */
#include "codegen/looksmith/DLCodeIOSSwiftLooksmith.h"

#include "codegen/targets/DLCodeTargetRectangularGraphic.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLImage.h"

DL_DEFINE_CLASS(DLCodeIOSSwiftLooksmith)

std::shared_ptr<DLCodeIOSSwiftLooksmith> DLCodeIOSSwiftLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library, qint64 iosVersion,
    qint64 swiftVersion)
{
    auto code = std::make_shared<DLCodeIOSSwiftLooksmith>();
    code->initWithIdentifier(identifier, projectName, authorName, companyName, desks, library,
                             DLDocument::TargetIOSSwift);
    // The versions are not part of the shared initialisation and are set afterwards. codeForCanvas
    // reads them at the time of its call, so they have to be in place before the first canvas
    // generator is requested.
    code->setIosVersion(iosVersion);
    code->setSwiftVersion(swiftVersion);
    return code;
}

DLCodeProceduralPtr DLCodeIOSSwiftLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    return styleClassCodeForCanvas(canvas, DLDocument::TargetIOSSwift, 1, m_iosVersion, 120, swiftVersion());
}

// An image with the identifier photo and the extension png gives: Cache.photo = UIImage(named:
// "photo.png")!. The forced unwrap stops the generated app if its bundle lacks that file.
QString DLCodeIOSSwiftLooksmith::imageLoadingStatement(const DLImage& image) const
{
    const QString id = image.identifier();
    return QStringLiteral("Cache.%1 = UIImage(named: \"%1.%2\")!").arg(id, image.extension());
}

// Declares two optionals for each canvas: the rendered image and the array of its outlet targets.
// They are optional because both start out empty, the targets until the outlet is assigned.
QStringList DLCodeIOSSwiftLooksmith::extraCacheMembers()
{
    QStringList members;
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString name = imageMethodNameOfCanvas(*canvas);
        const QString targets = imageTargetsNameOfCanvas(*canvas);
        members << QStringLiteral("static var %1: UIImage?").arg(name)
                << QStringLiteral("static var %1: [AnyObject]?").arg(targets);
        addIdentifier(name);
        addIdentifier(targets);
    }
    return members;
}

// Writes a getter that opens an image context, draws the canvas, takes the image and closes the
// context. The image expression is built up as a string, each step wrapping the previous one, and
// is written out once at the end. A canvas without a generator gives an empty string.
QString DLCodeIOSSwiftLooksmith::declarationOfGeneratedImageGetter(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    // Only a drawing without parameters can be kept, since with parameters the picture may differ
    // from call to call. The flag decides both where the image is stored and what the getter
    // returns.
    const bool cached = code->parameters().empty();
    const QString name = imageMethodNameOfCanvas(canvas);
    const QString member = cacheMemberOfCanvas(canvas);
    // The opening leaves a brace and one indentation level open, which the dedent and the brace at
    // the end of this method close.
    QString out = openingOfGeneratedImageGetter(canvas, *code, cached);
    // The whole canvas, not only its control rectangle.
    const QString size = canvas.hasSymbolFrame()
        ? QStringLiteral("imageSize")
        : code->sizeFromExpressionX(code->prettyFloat2(canvas.width()), code->prettyFloat2(canvas.height()));
    // False keeps the context transparent, and the scale 0 stands for the scale of the device's
    // main screen.
    appendLine(out, QStringLiteral("UIGraphicsBeginImageContextWithOptions(%1, false, 0)").arg(size));
    const platform::Point origin = canvas.originConsideringFlipness();
    // An origin of (0, 0), within the tolerance of the comparison, needs neither the context
    // variable nor the translation. Otherwise both are written before the drawing call, as a
    // translation affects only what is drawn after it.
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0})) {
        appendLine(out, code->declarationOfCGContext());
        appendLine(out, code->translateContextByX(code->prettyFloat2(origin.x), code->prettyFloat2(origin.y)));
    }
    appendLine(out, callOfDrawingMethodForImage(canvas, *code));

    QString image = QStringLiteral("UIGraphicsGetImageFromCurrentImageContext()!");
    // Without caps and in stretch mode the plain image stretches as it is;
    // otherwise it tiles or keeps its caps.
    if (!(canvas.scissorsMode() == 0 && canvas.resizingMode() != 0)) {
        const QString insets = canvas.hasZeroCaps()
            ? QStringLiteral("UIEdgeInsets.zero")
            : QStringLiteral("UIEdgeInsets(top: %1, left: %2, bottom: %3, right: %4)")
                  .arg(code->prettyFloat2(canvas.capTopEffectivePosition()),
                       code->prettyFloat2(canvas.capLeftEffectivePosition()),
                       code->prettyFloat2(canvas.capBottomEffectivePosition()),
                       code->prettyFloat2(canvas.capRightEffectivePosition()));
        // Resizing mode 0 tiles and any other value stretches. A canvas with mode 0 and no caps
        // thus gets ".resizableImage(withCapInsets: UIEdgeInsets.zero, resizingMode: .tile)".
        image = QStringLiteral("%1.resizableImage(withCapInsets: %2, resizingMode: %3)")
                    .arg(image, insets,
                         canvas.resizingMode() != 0 ? QStringLiteral(".stretch") : QStringLiteral(".tile"));
    }
    // Mode 0 adds nothing and leaves the choice to UIKit, 2 makes a template image, and any other
    // value keeps the original colours. The call is appended last so that it applies to the
    // resizable image.
    if (canvas.imageRenderingMode() != 0)
        image = QStringLiteral("%1.withRenderingMode(%2)")
                    .arg(image, canvas.imageRenderingMode() == 2 ? QStringLiteral(".alwaysTemplate")
                                                                 : QStringLiteral(".alwaysOriginal"));
    // The image must be taken while the context is still open: after UIGraphicsEndImageContext the
    // current context is gone, and the forced unwrap would fail.
    appendLine(out, QStringLiteral("%1 = %2").arg(cached ? member : QStringLiteral("let ") + name, image));
    appendLine(out, QStringLiteral("UIGraphicsEndImageContext()"));
    out += QLatin1Char('\n');
    // The cache member is an optional that was assigned just above, hence the unwrap; the local
    // constant is returned as it is.
    appendLine(out, cached ? QStringLiteral("return %1!").arg(member) : QStringLiteral("return %1").arg(name));
    dedent();
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    return out;
}

// Writes one computed outlet property for each image canvas. It has no storage of its own: reading
// returns the array held in Cache, and assigning stores the new array there and then sends the
// generated image to each target.
QString DLCodeIOSSwiftLooksmith::customizationInfrastructureDeclarations()
{
    QString out;
    // Both modifiers carry their trailing space, so the declaration line comes out evenly spaced
    // with or without them.
    const QString prefix = shouldSupportFlickstage() ? QStringLiteral("@objc ") : QString();
    const QString dynamic = shouldSupportFlickstage() ? QStringLiteral("dynamic ") : QString();
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = imageTargetsNameOfCanvas(*canvas);
        for (const QString& reserved : {QStringLiteral("target"), QStringLiteral("newValue"), targets})
            addIdentifier(reserved);
        appendLine(out, QStringLiteral("%1@IBOutlet %2var %3: [AnyObject]! {").arg(prefix, dynamic, targets));
        appendLine(out, 1, QStringLiteral("get { return Cache.%1 }").arg(targets));
        appendLine(out, 1, QStringLiteral("set {"));
        appendLine(out, 2, QStringLiteral("Cache.%1 = newValue").arg(targets));
        appendLine(out, 2, QStringLiteral("for target: AnyObject in newValue {"));
        // The selector is built from a string because the targets are plain AnyObject values, and
        // "let _ =" discards the result that perform returns.
        appendLine(out, 3,
                   QStringLiteral("let _ = target.perform(NSSelectorFromString(\"%1\"), with: %2.%3)")
                       .arg(imageCustomizationSelectorOfCanvas(*canvas), identifier(), imageMethodNameOfCanvas(*canvas)));
        appendLine(out, 2, QStringLiteral("}"));
        appendLine(out, 1, QStringLiteral("}"));
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    }
    return out;
}

// Writes the extension's braces in any case and fills it according to two independent flags, so
// with neither set the result is an empty extension. The names getRed and getHue are registered
// either way.
QString DLCodeIOSSwiftLooksmith::colorCategoryCode()
{
    for (const char* reserved : {"getRed", "getHue"})
        addIdentifier(QString::fromLatin1(reserved));
    QString out;
    appendLine(out, QStringLiteral("private extension UIColor {"));
    if (needsColorCategory()) {
        // Each row holds the four varying lines of one method. The declaration must come before
        // the read, because Swift lets only initialised variables be passed with "&". Where a
        // method replaces a component, the read passes nil for it, as its old value is not needed.
        const struct {
            const char* header;
            const char* declaration;
            const char* read;
            const char* result;
        } methods[] = {
            {"func withHue(_ newHue: CGFloat) -> UIColor {",
             "var saturation: CGFloat = 1, brightness: CGFloat = 1, alpha: CGFloat = 1",
             "self.getHue(nil, saturation: &saturation, brightness: &brightness, alpha: &alpha)",
             "return UIColor(hue: newHue, saturation: saturation, brightness: brightness, alpha: alpha)"},
            {"func withSaturation(_ newSaturation: CGFloat) -> UIColor {",
             "var hue: CGFloat = 1, brightness: CGFloat = 1, alpha: CGFloat = 1",
             "self.getHue(&hue, saturation: nil, brightness: &brightness, alpha: &alpha)",
             "return UIColor(hue: hue, saturation: newSaturation, brightness: brightness, alpha: alpha)"},
            {"func withBrightness(_ newBrightness: CGFloat) -> UIColor {",
             "var hue: CGFloat = 1, saturation: CGFloat = 1, alpha: CGFloat = 1",
             "self.getHue(&hue, saturation: &saturation, brightness: nil, alpha: &alpha)",
             "return UIColor(hue: hue, saturation: saturation, brightness: newBrightness, alpha: alpha)"},
            {"func withAlpha(_ newAlpha: CGFloat) -> UIColor {",
             "var hue: CGFloat = 1, saturation: CGFloat = 1, brightness: CGFloat = 1",
             "self.getHue(&hue, saturation: &saturation, brightness: &brightness, alpha: nil)",
             "return UIColor(hue: hue, saturation: saturation, brightness: brightness, alpha: newAlpha)"},
            {"func highlight(withLevel highlight: CGFloat) -> UIColor {",
             "var red: CGFloat = 1, green: CGFloat = 1, blue: CGFloat = 1, alpha: CGFloat = 1",
             "self.getRed(&red, green: &green, blue: &blue, alpha: &alpha)",
             "return UIColor(red: red * (1-highlight) + highlight, green: green * (1-highlight) + highlight, blue: "
             "blue * (1-highlight) + highlight, alpha: alpha * (1-highlight) + highlight)"},
            {"func shadow(withLevel shadow: CGFloat) -> UIColor {",
             "var red: CGFloat = 1, green: CGFloat = 1, blue: CGFloat = 1, alpha: CGFloat = 1",
             "self.getRed(&red, green: &green, blue: &blue, alpha: &alpha)",
             "return UIColor(red: red * (1-shadow), green: green * (1-shadow), blue: blue * (1-shadow), alpha: alpha "
             "* (1-shadow) + shadow)"},
        };
        // The last two rows mix towards white and black and raise alpha too. A red of 0.2
        // highlighted by 0.5 becomes 0.2 * 0.5 + 0.5 = 0.6; a red of 0.8 shadowed by 0.25 becomes
        // 0.6, and an alpha of 0.4 becomes 0.55.
        for (const auto& method : methods) {
            appendLine(out, 1, QString::fromLatin1(method.header));
            for (const char* line : {method.declaration, method.read, method.result})
                appendLine(out, 2, QString::fromLatin1(line));
            appendLine(out, 1, QStringLiteral("}"));
        }
    }
    // Mixes the two colours component by component: fraction 0 gives the receiver and 1 the other
    // colour. Reds of 0.2 and 1.0 with a fraction of 0.25 give 0.15 + 0.25 = 0.4.
    if (needsColorBlendCategory()) {
        appendLine(out, 1,
                   QStringLiteral("func blended(withFraction fraction: CGFloat, of color: UIColor) -> UIColor {"));
        appendLine(out, 2, QStringLiteral("var r1: CGFloat = 1, g1: CGFloat = 1, b1: CGFloat = 1, a1: CGFloat = 1"));
        appendLine(out, 2, QStringLiteral("var r2: CGFloat = 1, g2: CGFloat = 1, b2: CGFloat = 1, a2: CGFloat = 1"));
        out += QLatin1Char('\n');
        appendLine(out, 2, QStringLiteral("self.getRed(&r1, green: &g1, blue: &b1, alpha: &a1)"));
        appendLine(out, 2, QStringLiteral("color.getRed(&r2, green: &g2, blue: &b2, alpha: &a2)"));
        out += QLatin1Char('\n');
        appendLine(out, 2, QStringLiteral("return UIColor(red: r1 * (1 - fraction) + r2 * fraction,"));
        appendLine(out, 3, QStringLiteral("green: g1 * (1 - fraction) + g2 * fraction,"));
        appendLine(out, 3, QStringLiteral("blue: b1 * (1 - fraction) + b2 * fraction,"));
        appendLine(out, 3, QStringLiteral("alpha: a1 * (1 - fraction) + a2 * fraction);"));
        appendLine(out, 1, QStringLiteral("}"));
    }
    appendLine(out, QStringLiteral("}"));
    return out;
}

const DLCodeSwiftLooksmith::Words& DLCodeIOSSwiftLooksmith::words() const
{
    // The values are matched to the fields of Words by position, so they must follow the order of
    // its declaration. Being static, the table is built once and the returned reference stays
    // valid after the call.
    static const Words iOS = {
        "import UIKit", "UIColor", "CGGradient", "UIImage", "CGRect", "CGSize", "AnyObject!", &codegen::kIOSSwiftFlavor,
    };
    return iOS;
}
