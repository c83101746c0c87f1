/*
 * Writes the Objective-C code that the macOS and iOS style classes have in common: public method
 * declarations, the short form of resizing drawing methods, library image getters, and the helpers
 * for shadows, colour blending and resizing. Whatever differs between AppKit and UIKit comes from
 * the table returned by words(). The needs...() flags decide which helpers appear, and the header
 * and the implementation test the same flags so that declarations and definitions match. The
 * installer at the end connects both targets to the registry.
 */
#include "codegen/looksmith/DLCodeObjectiveCLooksmith.h"

#include "codegen/looksmith/DLCodeIOSObjectiveCLooksmith.h"
#include "codegen/looksmith/DLCodeOSXObjectiveCLooksmith.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLImage.h"

DL_DEFINE_CLASS(DLCodeObjectiveCLooksmith)

namespace {

// The word tables hold plain C strings, read here as Latin-1; other characters would come out
// wrong.
QString word(const char* text) { return QString::fromLatin1(text); }

// The identifiers of the generator's parameters, in order.
QStringList parameterIdentifiers(const DLCodeProcedural& code)
{
    QStringList out;
    for (const auto& parameter : code.parameters()) {
        // A parameter that is neither a graphic nor a library item is passed over, so the list can
        // be shorter than parameters().
        if (const auto graphic = std::dynamic_pointer_cast<DLGraphic>(parameter))
            out << graphic->identifier();
        else if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter))
            out << item->identifier();
    }
    return out;
}

// The generator's header with the resizing form switched off for the call.
QString shortHeader(DLCodeProcedural& code, const QString& name, const QString& suffix)
{
    // The generator object belongs to the canvas and is used again for the full method, so the
    // flag must be put back. Left off, the full header would lose its resizing form too.
    const bool resizing = code.shouldGenerateResizingMethod();
    code.setShouldGenerateResizingMethod(false);
    const QString header = code.drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), true, suffix, false);
    code.setShouldGenerateResizingMethod(resizing);
    return header;
}

} // namespace

QString DLCodeObjectiveCLooksmith::frameworkImport() { return word(words().framework); }

QString DLCodeObjectiveCLooksmith::publicDrawingMethodDeclarations()
{
    QString out;
    for (const auto& canvas : canvasesUsedAsDrawingMethods()) {
        DLCodeProcedural* code = codeOfCanvas(*canvas);
        // Tests the lowest bit of the usage: a canvas with usage 3 is declared, one with usage 2
        // is not.
        if (!code || !(canvas->usage() & 1))
            continue;
        const QString name = drawingMethodNameOfCanvas(*canvas);
        // A resizing canvas gets two declarations under one name: the short one without frame and
        // behaviour, then the full one below.
        if (code->shouldGenerateResizingMethod()) {
            out += shortHeader(*code, name, headerMethodDeclarationSuffix());
            addIdentifiersOf(*code);
        }
        out += code->drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), true, headerMethodDeclarationSuffix(),
                                                   false);
    }
    return out;
}

// The short method holds no drawing code of its own. It calls the full method with the canvas's
// own size as the frame and the target's default behaviour.
QString DLCodeObjectiveCLooksmith::declarationOfSimplifiedResizingDrawingMethodOfCanvas(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    const QString name = drawingMethodNameOfCanvas(canvas);
    addIdentifier(name);
    QString out = shortHeader(*code, name, QString());
    appendLine(out, QStringLiteral("{"));
    indent();
    const QStringList parameters = parameterIdentifiers(*code);
    // Names and expressions are paired by position, so both lists must grow in the same order.
    // With the class Kit, a 100 by 50 canvas and a parameter tint on macOS, the call passes the
    // rectangle 0, 0, 100, 50 as frame, KitResizingBehaviorAspectFit as resizing and tint as tint.
    QStringList names{QStringLiteral("frame"), QStringLiteral("resizing")};
    names += parameters;
    QStringList expressions{
        code->rectFromExpressionsX(QStringLiteral("0"), QStringLiteral("0"), code->prettyFloat2(canvas.width()),
                                   code->prettyFloat2(canvas.height())),
        identifier() + QStringLiteral("ResizingBehavior") + word(words().shortBehavior)};
    expressions += parameters;
    // No line end is added here; the call text has to bring its own, or the closing brace would
    // land on the same line.
    out += indentString() + code->codeForCallingMethodOnTarget(identifier(), name, names, expressions);
    dedent();
    appendLine(out, QStringLiteral("}"));
    return out;
}

QString DLCodeObjectiveCLooksmith::declarationOfImageGetter(const DLImage& image)
{
    const QString id = image.identifier();
    const QString file = QLatin1Char('"') + id + QLatin1Char('.') + image.extension() + QLatin1Char('"');
    const QString imageClass = word(words().imageClass);
    // imageNamed: returns an object the caller doesn't own, so under manual memory management the
    // static variable needs its own reference.
    const QString loaded = releasesManually()
        ? QStringLiteral("[[%1 imageNamed: @%2] retain]").arg(imageClass, file)
        : QStringLiteral("[%1 imageNamed: @%2]").arg(imageClass, file);
    // The getter loads on first use and stores the result in one expression. For "photo" with
    // extension "png" on macOS it is: + (NSImage*)photo { return _photo ?: (_photo = [NSImage
    // imageNamed: @"photo.png"]); }. If loading gives nil, the variable stays nil and the next
    // call tries again.
    return QStringLiteral("+ (%1*)%2 { return _%2 ?: (_%2 = %3); }").arg(imageClass, id, loaded);
}

// Returns the helper declarations for the header, or an empty string when no helper is needed. The
// flags are read as they stand, so the drawing code that raises them has to be generated first.
QString DLCodeObjectiveCLooksmith::classHeaderCode()
{
    const Words& w = words();
    const QString id = identifier();
    const QString color = word(w.colorClass);
    QString out;
    if (needsShadowCategory()) {
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("@interface NSShadow (%1Additions)").arg(id));
        out += QLatin1Char('\n');
        // Only the class method is declared; the initializer it calls stays inside the
        // implementation.
        appendLine(out, QStringLiteral("+ (instancetype)shadowWithColor: (%1*)color offset: (%2)offset blurRadius: "
                                       "(CGFloat)blurRadius;")
                            .arg(color, word(w.sizeType)));
        out += QLatin1Char('\n');
        // The same flag guards the method body in shadowCategoryCode(). Testing it in one place
        // alone would leave a declaration without a definition, or the reverse.
        if (w.shadowSetMethod) {
            appendLine(out, QStringLiteral("- (void)set;"));
            out += QLatin1Char('\n');
        }
        appendLine(out, QStringLiteral("@end"));
        if (w.spaceAfterShadowInterface)
            out += QStringLiteral("\n\n");
    }
    // The blending code can be empty even when the flag is set. Without the second test the header
    // would promise a category that implementationCode() leaves out.
    if (needsColorBlendCategory() && !colorBlendCategoryCode().isEmpty()) {
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("@interface %1 (%2Additions)").arg(color, id));
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("- (%1*)blendedColorWithFraction: (CGFloat)fraction ofColor: (%1*)color;")
                            .arg(color));
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("@end"));
        out += QStringLiteral("\n\n");
    }
    if (needsResizingInfrastructure()) {
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("typedef enum : NSInteger"));
        appendLine(out, QStringLiteral("{"));
        // The constants are numbered by position: AspectFit 0, AspectFill 1, Stretch 2, Center 3.
        // A new behaviour put between them would change the values of those after it.
        appendLine(out, 1,
                   QStringLiteral("%1ResizingBehaviorAspectFit, //!< The content is proportionally resized to fit "
                                  "into the target rectangle.")
                       .arg(id));
        appendLine(out, 1,
                   QStringLiteral("%1ResizingBehaviorAspectFill, //!< The content is proportionally resized to "
                                  "completely fill the target rectangle.")
                       .arg(id));
        appendLine(out, 1,
                   QStringLiteral("%1ResizingBehaviorStretch, //!< The content is stretched to match the entire "
                                  "target rectangle.")
                       .arg(id));
        appendLine(out, 1,
                   QStringLiteral("%1ResizingBehaviorCenter, //!< The content is centered in the target rectangle, "
                                  "but it is NOT resized.")
                       .arg(id));
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("} %1ResizingBehavior;").arg(id));
        out += QLatin1Char('\n');
        // This prototype must agree with the definition written by resizingImplementationCode(),
        // including the order of rect and target.
        appendLine(out, QStringLiteral("extern %1 %2ResizingBehaviorApply(%2ResizingBehavior behavior, %1 rect, %1 "
                                       "target);")
                            .arg(word(w.rectType), id));
        out += QStringLiteral("\n\n");
    }
    return out;
}

QString DLCodeObjectiveCLooksmith::shadowCategoryCode()
{
    const Words& w = words();
    const QString color = word(w.colorClass);
    const QString size = word(w.sizeType);
    // Records names for the class's identifier list. It goes beyond the names written below:
    // dealloc and _color, for instance, don't appear in the generated category.
    for (const char* reserved :
         {"dealloc", "color", "offset", "blurRadius", "shadowWithColor", "initWithColor", "set", "shadow", "_color"})
        addIdentifier(word(reserved));
    if (!w.shadowSetMethod)
        addIdentifier(QStringLiteral("setOpaque"));
    QString out;
    appendLine(out, QStringLiteral("@implementation NSShadow (%1Additions)").arg(identifier()));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("- (instancetype)initWithColor: (%1*)color offset: (%2)offset blurRadius: "
                                   "(CGFloat)blurRadius")
                        .arg(color, size));
    appendLine(out, QStringLiteral("{"));
    appendLine(out, 1, QStringLiteral("self = [self init];"));
    // The test of self comes from the word table, since its wording can differ by target; on macOS
    // it is "if (self)".
    appendLine(out, 1, word(w.selfTest));
    appendLine(out, 1, QStringLiteral("{"));
    appendLine(out, 2, QStringLiteral("self.shadowColor = color;"));
    appendLine(out, 2, QStringLiteral("self.shadowOffset = offset;"));
    appendLine(out, 2, QStringLiteral("self.shadowBlurRadius = blurRadius;"));
    appendLine(out, 1, QStringLiteral("}"));
    appendLine(out, 1, QStringLiteral("return self;"));
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("+ (instancetype)shadowWithColor: (%1*)color offset: (%2)offset blurRadius: "
                                   "(CGFloat)blurRadius")
                        .arg(color, size));
    appendLine(out, QStringLiteral("{"));
    // The caller of a shadowWith... method doesn't own the result. Under manual memory management
    // the alloc is therefore balanced by an autorelease; with automatic counting such a call would
    // not compile.
    appendLine(out, 1,
               releasesManually()
                   ? QStringLiteral("return [[[self alloc] initWithColor: color offset: offset blurRadius: blurRadius] "
                                    "autorelease];")
                   : QStringLiteral("return [[self alloc] initWithColor: color offset: offset blurRadius: blurRadius];"));
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    if (w.shadowSetMethod) {
        appendLine(out, QStringLiteral("- (void)set"));
        appendLine(out, QStringLiteral("{"));
        // Calls UIGraphicsGetCurrentContext(), a UIKit function, so the flag suits only targets
        // that import UIKit. NSShadow has no set method there, whereas AppKit brings one.
        appendLine(out, 1,
                   QStringLiteral("CGContextSetShadowWithColor(UIGraphicsGetCurrentContext(), self.shadowOffset, "
                                  "self.shadowBlurRadius, [self.shadowColor CGColor]);"));
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    }
    appendLine(out, QStringLiteral("@end"));
    return out;
}

// Writes the C function that fits rect into target: it works out a scale for each side, lets the
// behaviour adjust the scales, then sizes and centres the result. The comments below follow a rect
// of 100 by 50 and a target of 200 by 200 at 0, 0.
QString DLCodeObjectiveCLooksmith::resizingImplementationCode()
{
    const Words& w = words();
    const QString id = identifier();
    const QString rect = word(w.rectType);
    const QString equal = word(w.equalRects);
    for (const char* reserved : {"behavior", "rect", "target", "scales", "result"})
        addIdentifier(word(reserved));
    addIdentifier(id + QStringLiteral("ResizingBehaviorApply"));
    QString out;
    appendLine(out, QStringLiteral("%1 %2ResizingBehaviorApply(%2ResizingBehavior behavior, %1 rect, %1 target)")
                        .arg(rect, id));
    appendLine(out, QStringLiteral("{"));
    // Nothing is resized when both rectangles are equal, or when the target is the zero rectangle;
    // rect then comes back unchanged.
    appendLine(out, 1, QStringLiteral("if (%1(rect, target) || %1(target, %2))").arg(equal, word(w.zeroRect)));
    appendLine(out, 2, QStringLiteral("return rect;"));
    out += QLatin1Char('\n');
    // Starting from zero matters for a rect without any extent: no ratio is computed, and both
    // scales stay 0. A rect of 0 by 50 in a target 100 high gets a height scale of 2, which the
    // width then takes over. The 100 by 50 example gets scales of 2 and 4.
    appendLine(out, 1, QStringLiteral("%1 scales = %2;").arg(word(w.sizeType), word(w.zeroSize)));
    // A side of no extent has no ratio to the target: it takes the other
    // side's, and stays at the target's origin with no size.
    appendLines(out, {
        {1, "if (rect.size.width != 0)"},  {2, "scales.width = ABS(target.size.width / rect.size.width);"},
        {1, "if (rect.size.height != 0)"}, {2, "scales.height = ABS(target.size.height / rect.size.height);"},
        {1, "if (rect.size.width == 0)"},  {2, "scales.width = scales.height;"},
        {1, "if (rect.size.height == 0)"}, {2, "scales.height = scales.width;"},
    });
    out += QLatin1Char('\n');
    appendLine(out, 1, QStringLiteral("switch (behavior)"));
    appendLine(out, 1, QStringLiteral("{"));
    // Writes one case whose body needs braces, with the body lines one level deeper than the
    // braces. Each body has to bring its own break, or the generated switch would run on into the
    // next case.
    const auto braced = [&](const char* behavior, std::initializer_list<const char*> body) {
        appendLine(out, 2, QStringLiteral("case %1ResizingBehavior%2:").arg(id, word(behavior)));
        appendLine(out, 2, QStringLiteral("{"));
        for (const char* line : body)
            appendLine(out, 3, word(line));
        appendLine(out, 2, QStringLiteral("}"));
    };
    // The width scale is settled first and then copied, so both sides end up equal and the
    // proportions hold. In the example the smaller scale, 2, gives 200 by 100.
    braced("AspectFit", {"scales.width = MIN(scales.width, scales.height);", "scales.height = scales.width;", "break;"});
    // Taking the larger scale, 4, gives 400 by 200: the target is covered and the width sticks out
    // by 100 on either side.
    braced("AspectFill", {"scales.width = MAX(scales.width, scales.height);", "scales.height = scales.width;", "break;"});
    // Keeps the two scales as computed, 2 and 4, so the result is the full 200 by 200 and the
    // proportions change.
    appendLine(out, 2, QStringLiteral("case %1ResizingBehaviorStretch:").arg(id));
    appendLine(out, 3, QStringLiteral("break;"));
    // Scales of 1 keep the size of 100 by 50, which the centring below places at 50, 75.
    braced("Center", {"scales.width = 1;", "scales.height = 1;", "break;"});
    appendLine(out, 1, QStringLiteral("}"));
    out += QLatin1Char('\n');
    // Turns a negative width or height into a positive one. The scales were taken as absolute
    // values, so the products below stay positive as well.
    appendLine(out, 1, QStringLiteral("%1 result = CGRectStandardize(rect);").arg(rect));
    appendLine(out, 1, QStringLiteral("result.size.width *= scales.width;"));
    appendLine(out, 1, QStringLiteral("result.size.height *= scales.height;"));
    appendLine(out, 1, QStringLiteral("result.origin.x = target.origin.x;"));
    // Asks the original rect, not the result. A rect of width 0 in a target at x 10 with width 200
    // stays at x 10 instead of moving to the middle at 110.
    appendLine(out, 1, QStringLiteral("if (rect.size.width != 0)"));
    // Half the space left over goes before the content. When the content is larger the difference
    // is negative: the filled width of 400 in 200 gives an x of -100.
    appendLine(out, 2, QStringLiteral("result.origin.x += (target.size.width - result.size.width) / 2;"));
    appendLine(out, 1, QStringLiteral("result.origin.y = target.origin.y;"));
    appendLine(out, 1, QStringLiteral("if (rect.size.height != 0)"));
    // The same for the height: the fitted 200 by 100 example ends up at y 50.
    appendLine(out, 2, QStringLiteral("result.origin.y += (target.size.height - result.size.height) / 2;"));
    appendLine(out, 1, QStringLiteral("return result;"));
    appendLine(out, QStringLiteral("}"));
    return out;
}

QString DLCodeObjectiveCLooksmith::implementationCode()
{
    // Has to run before the tests below, because writing the class's own code is what settles
    // which helpers it needs. The helpers then follow in the order in which the header declares
    // them.
    QString out = DLCodeProceduralLooksmith::implementationCode();
    // The flags are final once the class's own file is written.
    if (needsShadowCategory())
        out += QStringLiteral("\n\n\n") + shadowCategoryCode();
    // Built once and kept, as both the test for empty text and the output need it. An empty result
    // adds no blank lines either.
    if (needsColorBlendCategory()) {
        const QString blending = colorBlendCategoryCode();
        if (!blending.isEmpty())
            out += QStringLiteral("\n\n\n") + blending;
    }
    if (needsResizingInfrastructure())
        out += QStringLiteral("\n\n\n") + resizingImplementationCode();
    return out;
}

void installObjectiveCLooksmithGenerators(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry)
{
    // Key 1 is the macOS target. The factory hands on memory management and the macOS version; the
    // remaining settings of the request are not used by this generator.
    registry.set(1, [](const DLCodeLooksmith::Request& r) -> std::shared_ptr<DLCode> {
        return DLCodeOSXObjectiveCLooksmith::looksmithCodeWithIdentifier(
            r.identifier, r.projectName, r.authorName, r.companyName, r.desks, r.library,
            r.settings.memoryManagement, r.settings.osxVersion);
    });
    // Key 2 is the iOS target, which takes the iOS version in place of the macOS one. Like the
    // factory above it returns a generator not yet run, since the entry point calls generate().
    registry.set(2, [](const DLCodeLooksmith::Request& r) -> std::shared_ptr<DLCode> {
        return DLCodeIOSObjectiveCLooksmith::looksmithCodeWithIdentifier(
            r.identifier, r.projectName, r.authorName, r.companyName, r.desks, r.library,
            r.settings.memoryManagement, r.settings.iosVersion);
    });
}
