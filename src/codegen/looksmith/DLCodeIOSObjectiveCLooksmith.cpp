/*
 * Generates the UIKit-specific Objective-C text of a style class: the getter that renders a canvas
 * into a UIImage, the category that blends two colours, and the table of UIKit spellings for the
 * shared Objective-C generator. The factory sets up the generator, and codeForCanvas passes its
 * settings on to the code of a canvas. The image getter builds on that canvas code for its header,
 * number formatting and transforms, and draws by emitting a call to the drawing method.
 * Identifiers and the indentation level are kept in the generator across calls, so each method
 * registers the names it writes and restores the indent it changes.
 */
#include "codegen/looksmith/DLCodeIOSObjectiveCLooksmith.h"

#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"

DL_DEFINE_CLASS(DLCodeIOSObjectiveCLooksmith)

std::shared_ptr<DLCodeIOSObjectiveCLooksmith> DLCodeIOSObjectiveCLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
    qint64 memoryManagement, qint64 iosVersion)
{
    auto code = std::make_shared<DLCodeIOSObjectiveCLooksmith>();
    code->initWithIdentifier(identifier, projectName, authorName, companyName, desks, library,
                             DLDocument::TargetIOSObjectiveC);
    // Both settings must be in place before codeForCanvas runs, because it reads them on each
    // call.
    code->setIosVersion(iosVersion);
    code->setMemoryManagement(memoryManagement);
    return code;
}

DLCodeProceduralPtr DLCodeIOSObjectiveCLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    return styleClassCodeForCanvas(canvas, DLDocument::TargetIOSObjectiveC, memoryManagement(), m_iosVersion, 120, 40);
}

// Emits one class method that draws the canvas in an image context and returns the result, or
// empty text when the canvas has no drawing code.
QString DLCodeIOSObjectiveCLooksmith::declarationOfGeneratedImageGetter(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    const QString name = imageMethodNameOfCanvas(canvas);
    const QString cache = QLatin1Char('_') + name;
    // Without parameters the drawing has no arguments to vary by, so one image can be kept. With
    // parameters the image depends on the arguments and is drawn on each call.
    const bool cached = code->parameters().empty();

    QString out = code->drawingMethodHeaderWithPrefix(name, code->pointerTypeFromType(QStringLiteral("UIImage")), true,
                                                      QString(), true);
    addIdentifiersOf(*code);
    addIdentifier(name);
    appendLine(out, QStringLiteral("{"));
    // Balanced by the dedent before the closing brace; a return added in between would shift all
    // text generated later.
    indent();
    if (cached) {
        appendLine(out, QStringLiteral("if (%1)").arg(cache));
        appendLine(out, 1, QStringLiteral("return %1;").arg(cache));
        out += QLatin1Char('\n');
    }
    const platform::Rect control = canvas.controlRectInRootGroupSpace();
    const QString size = canvas.hasSymbolFrame() ? QStringLiteral("imageSize")
                                                 : code->sizeFromExpressionX(code->prettyFloat2(control.size.width),
                                                                             code->prettyFloat2(control.size.height));
    // NO keeps the background transparent, and scale 0 takes the scale of the device's screen.
    appendLine(out, QStringLiteral("UIGraphicsBeginImageContextWithOptions(%1, NO, 0);").arg(size));
    const platform::Point origin = canvas.originConsideringFlipness();
    // An origin at or very near zero needs no shift, so the context variable is left out along
    // with the translation.
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0})) {
        appendLine(out, code->declarationOfCGContext());
        appendLine(out, code->translateContextByX(code->prettyFloat2(origin.x), code->prettyFloat2(origin.y)));
    }
    appendLine(out, codeForCallingDrawingMethodOfCanvas(canvas));

    QString image = QStringLiteral("UIGraphicsGetImageFromCurrentImageContext()");
    // From here the image expression is wrapped from the inside out: cap insets first, then
    // rendering mode, then retain. Retain has to stay outermost, since it must own the final image
    // and not an intermediate one.
    if (canvas.scissorsMode() != 0) {
        const QString insets = canvas.hasZeroCaps()
            ? QStringLiteral("UIEdgeInsetsZero")
            : QStringLiteral("UIEdgeInsetsMake(%1, %2, %3, %4)")
                  .arg(code->prettyFloat2(canvas.capTopEffectivePosition()),
                       code->prettyFloat2(canvas.capLeftEffectivePosition()),
                       code->prettyFloat2(canvas.capBottomEffectivePosition()),
                       code->prettyFloat2(canvas.capRightEffectivePosition()));
        const QString mode = canvas.resizingMode() != 0 ? QStringLiteral("UIImageResizingModeStretch")
                                                        : QStringLiteral("UIImageResizingModeTile");
        image = QStringLiteral("[%1 resizableImageWithCapInsets: %2 resizingMode: %3]").arg(image, insets, mode);
    }
    // Mode 0 adds nothing, 2 gives a template image, and other values keep the original colours.
    if (canvas.imageRenderingMode() != 0)
        image = QStringLiteral("[%1 imageWithRenderingMode: %2]")
                    .arg(image, canvas.imageRenderingMode() == 2 ? QStringLiteral("UIImageRenderingModeAlwaysTemplate")
                                                                 : QStringLiteral("UIImageRenderingModeAlwaysOriginal"));
    // Kept for the life of the process, so owned under manual counting.
    if (cached && releasesManually())
        image = QStringLiteral("[%1 retain]").arg(image);
    // For a canvas method named "icon" this writes "_icon = ...;" when cached and "UIImage* icon =
    // ...;" otherwise. It must precede the end of the context, after which the drawn image can no
    // longer be fetched.
    appendLine(out, QStringLiteral("%1 = %2;").arg(cached ? cache : QStringLiteral("UIImage* ") + name, image));
    appendLine(out, QStringLiteral("UIGraphicsEndImageContext();"));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("return %1;").arg(cached ? cache : name));
    dedent();
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    return out;
}

QString DLCodeIOSObjectiveCLooksmith::colorBlendCategoryCode()
{
    // These are the names used in the text below; a variable added there belongs in this list too.
    for (const char* reserved : {"blendedColorWithFraction", "ofColor", "r", "g", "b", "a", "r1", "g1", "b1", "a1",
                                 "r2", "g2", "b2", "a2", "fraction", "color1", "color2"})
        addIdentifier(QString::fromLatin1(reserved));
    QString out;
    appendLine(out, QStringLiteral("@implementation UIColor (%1Additions)").arg(identifier()));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("- (UIColor*)blendedColorWithFraction: (CGFloat)fraction ofColor: (UIColor*)color2"));
    appendLine(out, QStringLiteral("{"));
    appendLine(out, 1, QStringLiteral("UIColor* color1 = self;"));
    out += QLatin1Char('\n');
    appendLine(out, 1, QStringLiteral("CGFloat r1 = 0, g1 = 0, b1 = 0, a1 = 0;"));
    appendLine(out, 1, QStringLiteral("CGFloat r2 = 0, g2 = 0, b2 = 0, a2 = 0;"));
    out += QStringLiteral("\n\n");
    appendLine(out, 1, QStringLiteral("[color1 getRed: &r1 green: &g1 blue: &b1 alpha: &a1];"));
    appendLine(out, 1, QStringLiteral("[color2 getRed: &r2 green: &g2 blue: &b2 alpha: &a2];"));
    out += QLatin1Char('\n');
    // For "r" this yields "CGFloat r = r1 * (1 - fraction) + r2 * fraction;". With r1 = 0.2, r2 =
    // 0.6 and fraction = 0.25 the result is 0.15 + 0.15 = 0.3, so fraction 0 gives the receiver
    // and 1 gives color2. The pieces are concatenated because a "%1" directly followed by the
    // digit 1 would be read by arg as marker 11.
    for (const char* name : {"r", "g", "b", "a"}) {
        const QString c = QString::fromLatin1(name);
        appendLine(out, 1,
                   QStringLiteral("CGFloat ") + c + QStringLiteral(" = ") + c + QStringLiteral("1 * (1 - fraction) + ") +
                       c + QStringLiteral("2 * fraction;"));
    }
    out += QLatin1Char('\n');
    appendLine(out, 1, QStringLiteral("return [UIColor colorWithRed: r green: g blue: b alpha: a];"));
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("@end"));
    return out;
}

const DLCodeObjectiveCLooksmith::Words& DLCodeIOSObjectiveCLooksmith::words() const
{
    // Filled by position, so the entries must follow the field order of Words. Being static, the
    // table outlives the call and the returned reference stays valid.
    static const Words iOS = {
        "#import <UIKit/UIKit.h>", "UIImage", "UIColor", "CGRect", "CGSize", "CGRectZero", "CGSizeZero",
        "CGRectEqualToRect", "Stretch", "if (self != nil)", true, true,
    };
    return iOS;
}
