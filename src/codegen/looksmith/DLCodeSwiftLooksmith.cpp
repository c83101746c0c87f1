/*
 * Writes a style class as one Swift source file, with no separate header. The class body comes
 * first and the extensions that support it follow. Shared colours, gradients and shadows become
 * members of a private Cache struct, their values written by the last per-canvas generator, and
 * the class getters read them from there; library images sit in the same struct but are loaded on
 * first use. Writing text also records identifiers and raises the need flags, so the order of the
 * steps matters. Type names that differ between the macOS and iOS targets come from words().
 */
#include "codegen/looksmith/DLCodeSwiftLooksmith.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/looksmith/DLCodeIOSSwiftLooksmith.h"
#include "codegen/looksmith/DLCodeOSXSwiftLooksmith.h"
#include "codegen/targets/DLCodeTargetGradient.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "model/document/DLCanvas.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

DL_DEFINE_CLASS(DLCodeSwiftLooksmith)

namespace {

// Converts byte by byte as Latin-1, so the fixed texts passed here have to stay within that set; a
// UTF-8 literal with other characters would come out garbled.
QString swiftWord(const char* text) { return QString::fromLatin1(text); }

// The Swift gradient visitors write a gradient's creating expression.
QString swiftGradientExpression(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code)
{
    if (auto* visitor = dynamic_cast<DLCodeSwiftGradientExpressions*>(code.codeGenClassOfObject(*gradient)))
        return visitor->expressionOfGradient(gradient, code);
    // Reached when the visitor registered for the gradient is not a Swift one. The marker goes
    // into the generated text in place of a value, so the failure shows in the output rather than
    // stopping the generation.
    return QStringLiteral("!GradientExpressionCodeGenError!");
}

} // namespace

QString DLCodeSwiftLooksmith::implementationFileName() const { return identifier() + QStringLiteral(".swift"); }

// The result has a single entry, file name to text. Building it is not a pure read:
// implementationCode records identifiers and raises need flags on this object as it goes.
platform::ValueDictionary DLCodeSwiftLooksmith::sourceCodeResources()
{
    platform::ValueDictionary resources;
    resources.insert(implementationFileName(), implementationCode());
    return resources;
}

QString DLCodeSwiftLooksmith::objcDynamicPrefix() const
{
    // The trailing space is part of the prefix, since the getters put it directly before "public".
    // With support off the prefix is empty and the line starts at "public".
    return shouldSupportFlickstage() ? QStringLiteral("@objc dynamic ") : QString();
}

// Gives the qualified form used inside getters: a canvas identified as star yields
// Cache.imageOfStar. The declaration inside the struct has to use the bare imageMethodNameOfCanvas
// name, or the two will not match.
QString DLCodeSwiftLooksmith::cacheMemberOfCanvas(const DLCanvas& canvas)
{
    return QStringLiteral("Cache.") + imageMethodNameOfCanvas(canvas);
}

// ---------------------------------------------------------------- cache and getters

QString DLCodeSwiftLooksmith::cacheDeclarations()
{
    const Words& w = words();
    DLCodeProcedural* writer = initializingCode();
    QStringList members;
    QStringList names;
    // Keeps each declaration line together with the identifier it introduces; the lines go into
    // the struct and the names into the identifier set further down.
    const auto member = [&](const QString& name, const QString& line) {
        members << line;
        names << name;
    };
    // The shared items' values need a writer; a document without any canvas
    // has none (and no drawing code that could use them).
    if (writer) {
        // Swift evaluates a static let once, on first access, so each value expression runs a
        // single time however often its getter is called.
        for (const auto& color : globalColors())
            member(color->identifier(),
                   QStringLiteral("static let %1: %2 = %3")
                       .arg(color->identifier(), swiftWord(w.colorType),
                            visitorOf<DLCodeProcedural_Color>(*color, *writer).expressionOfColor(color, *writer)));
        for (const auto& gradient : globalGradients())
            member(gradient->identifier(), QStringLiteral("static let %1: %2 = %3")
                                               .arg(gradient->identifier(), swiftWord(w.gradientType),
                                                    swiftGradientExpression(gradient, *writer)));
        for (const auto& shadow : globalShadows())
            member(shadow->identifier(), QStringLiteral("static let %1: NSShadow = %2")
                                             .arg(shadow->identifier(),
                                                  codegen::swiftShadowConstructor(*shadow, *writer, *w.flavor)));
    }
    const auto images = globalImages();
    // Images are optional variables, not constants: they start as nil and the image getter fills
    // them. Their declarations hold no value expression, so they need no writer and appear even
    // when the document has no canvas.
    for (const auto& image : images)
        member(image->identifier(), QStringLiteral("static var %1: %2?").arg(image->identifier(), swiftWord(w.imageType)));
    const QStringList extra = extraCacheMembers();

    QString out;
    // With nothing to cache, no struct is written, the name Cache is not taken and the result is
    // empty.
    if (!members.isEmpty() || !extra.isEmpty()) {
        addIdentifier(QStringLiteral("Cache"));
        appendLine(out, QStringLiteral("private struct Cache {"));
        indent();
        for (const QString& line : members)
            appendLine(out, line);
        // Sets the library images apart from the extra members that follow. The test is on the
        // images alone, so the blank line also appears when there are no extra members.
        if (!images.empty())
            out += QLatin1Char('\n');
        for (const QString& line : extra)
            appendLine(out, line);
        dedent();
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    }
    addIdentifiers(names);
    // The constructor of a shared shadow is the shadow extension's.
    if (!globalShadows().empty())
        setNeedsShadowCategory();
    // Read after the value expressions above have been written, because writing them can raise a
    // need on the generator. Checking earlier could leave out an extension that the cached values
    // call.
    if (writer) {
        if (writer->needsShadowCategory())
            setNeedsShadowCategory();
        if (writer->needsColorCategory())
            setNeedsColorCategory();
        if (writer->needsColorBlendCategory())
            setNeedsColorBlendCategory();
    }
    return out;
}

QString DLCodeSwiftLooksmith::declarationOfColorGetter(const DLColor& color)
{
    if (!initializingCode())
        return QString();  // not cached either: nothing to answer from
    addIdentifier(color.identifier());
    // For a colour named accent with the live preview supported, this gives "@objc dynamic public
    // class var accent: <type> { return Cache.accent }". Both %2 places take the same identifier,
    // which has to equal the member name written by cacheDeclarations.
    return QStringLiteral("%1public class var %2: %3 { return Cache.%2 }")
        .arg(objcDynamicPrefix(), color.identifier(), swiftWord(words().colorType));
}

QString DLCodeSwiftLooksmith::declarationOfGradientGetter(const DLGradient& gradient)
{
    if (!initializingCode())
        return QString();  // not cached either: nothing to answer from
    addIdentifier(gradient.identifier());
    return QStringLiteral("%1public class var %2: %3 { return Cache.%2 }")
        .arg(objcDynamicPrefix(), gradient.identifier(), swiftWord(words().gradientType));
}

QString DLCodeSwiftLooksmith::declarationOfShadowGetter(const DLShadow& shadow)
{
    if (!initializingCode())
        return QString();  // not cached either: nothing to answer from
    addIdentifier(shadow.identifier());
    // NSShadow has the same name on macOS and iOS, so unlike the colour and gradient types it is
    // not looked up in words().
    return QStringLiteral("%1public class var %2: NSShadow { return Cache.%2 }")
        .arg(objcDynamicPrefix(), shadow.identifier());
}

// Writes a getter that loads on demand. Unlike the one-line getters, the result spans several
// lines and ends with its own line feed, and every line after the first already carries its
// indentation.
QString DLCodeSwiftLooksmith::declarationOfImageGetter(const DLImage& image)
{
    const QString id = image.identifier();
    addIdentifier(id);
    // The first line takes the indentation the caller writes before it.
    QString out = QStringLiteral("%1public class var %2: %3 {\n").arg(objcDynamicPrefix(), id, swiftWord(words().imageType));
    indent();
    appendLine(out, QStringLiteral("if Cache.%1 == nil {").arg(id));
    // This statement has to assign the cache member: the generated getter unwraps it by force just
    // afterwards, and a member that is still nil would stop the running program there.
    appendLine(out, 1, imageLoadingStatement(image));
    appendLine(out, QStringLiteral("}"));
    appendLine(out, QStringLiteral("return Cache.%1!").arg(id));
    dedent();
    appendLine(out, QStringLiteral("}"));
    return out;
}

QString DLCodeSwiftLooksmith::declarationOfVariableGetter(const DLVariable& variable)
{
    DLCodeProcedural* code = initializingCode();
    if (!code)
        return QString();
    // Type and value are both written by the initialising generator. The value goes straight into
    // the getter and not into Cache, so the generated code evaluates it on every access.
    auto& visitor = visitorOf<DLCodeProcedural_Variable>(variable, *code);
    const QString type = visitor.typeExpressionOfVariable(variable, *code).trimmed();
    const QString value = visitor.valueExpressionOfVariable(variable, *code);
    // Merged only after both expressions are written, so that identifiers the generator registered
    // while writing them are included.
    addIdentifiersOf(*code);
    addIdentifier(variable.identifier());
    // The four-argument form of arg substitutes in one pass, so a percent sign followed by a digit
    // inside the value expression is left alone. Chained single calls could replace it by mistake.
    return QStringLiteral("%1public class var %2: %3 { return %4 }")
        .arg(objcDynamicPrefix(), variable.identifier(), type, value);
}

// ---------------------------------------------------------------- generated images

QString DLCodeSwiftLooksmith::openingOfGeneratedImageGetter(DLCanvas& canvas, DLCodeProcedural& code, bool cached)
{
    const QString name = imageMethodNameOfCanvas(canvas);
    const QString member = cacheMemberOfCanvas(canvas);
    QString out;
    if (cached) {
        appendLine(out,
                   QStringLiteral("%1public class var %2: %3 {").arg(objcDynamicPrefix(), name, swiftWord(words().imageType)));
        indent();
        // Early return for later calls: the code that follows in the body runs only while the
        // member is still nil, so that code is where the image has to be drawn and stored.
        appendLine(out, QStringLiteral("if %1 != nil {").arg(member));
        appendLine(out, 1, QStringLiteral("return %1!").arg(member));
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    } else {
        // The generator writes this header because it knows the drawing method's parameters; a
        // property could not take them.
        appendLine(out, code.drawingMethodHeaderWithPrefix(name, swiftWord(words().imageType), true, QString(), true) +
                            QStringLiteral(" {"));
        indent();
    }
    addIdentifiersOf(code);
    addIdentifier(name);
    return out;
}

QString DLCodeSwiftLooksmith::callOfDrawingMethodForImage(DLCanvas& canvas, DLCodeProcedural& code)
{
    // The generator's own indentation places its methods inside the class;
    // the call goes where this class puts it.
    code.dedent();
    const QString call = codeForCallingDrawingMethodOfCanvas(canvas);
    // Undoes the dedent above. The generator is shared, and without this step any text it writes
    // later would sit one level too far left.
    code.indent();
    return call;
}

// ---------------------------------------------------------------- support code

QString DLCodeSwiftLooksmith::shadowCategoryCode()
{
    const Words& w = words();
    // These names come from fixed text and not from the document, so no generator has recorded
    // them; they are added here to make the identifier set cover the whole file.
    for (const char* reserved : {"init", "color", "offset", "blurRadius"})
        addIdentifier(swiftWord(reserved));
    QString out;
    appendLine(out, QStringLiteral("private extension NSShadow {"));
    appendLine(out, 1,
               QStringLiteral("convenience init(color: %1, offset: %2, blurRadius: CGFloat) {")
                   .arg(swiftWord(w.shadowColorType), swiftWord(w.sizeType)));
    appendLine(out, 2, QStringLiteral("self.init()"));
    appendLine(out, 2, QStringLiteral("self.shadowColor = color"));
    appendLine(out, 2, QStringLiteral("self.shadowOffset = offset"));
    appendLine(out, 2, QStringLiteral("self.shadowBlurRadius = blurRadius"));
    appendLine(out, 1, QStringLiteral("}"));
    appendLine(out, QStringLiteral("}"));
    return out;
}

QString DLCodeSwiftLooksmith::resizingInfrastructureCode()
{
    const Words& w = words();
    const QString rect = swiftWord(w.rectType);
    for (const char* reserved : {"ResizingBehavior", "rect", "target", "scales", "result", "apply"})
        addIdentifier(swiftWord(reserved));
    QString out;
    if (shouldSupportFlickstage()) {
        // Objective-C has no nested types, so the enum is exposed under a name joined with the
        // style class: for an identifier Kit it is KitResizingBehavior. An enum marked @objc also
        // needs an integer raw type, hence the Int on the next line.
        appendLine(out, QStringLiteral("@objc(%1ResizingBehavior)").arg(identifier()));
        appendLine(out, QStringLiteral("public enum ResizingBehavior: Int {"));
    } else {
        appendLine(out, QStringLiteral("public enum ResizingBehavior {"));
    }
    appendLine(out, 1,
               QStringLiteral("case aspectFit /// The content is proportionally resized to fit into the target "
                              "rectangle."));
    appendLine(out, 1,
               QStringLiteral("case aspectFill /// The content is proportionally resized to completely fill the "
                              "target rectangle."));
    appendLine(out, 1, QStringLiteral("case stretch /// The content is stretched to match the entire target rectangle."));
    appendLine(out, 1,
               QStringLiteral("case center /// The content is centered in the target rectangle, but it is NOT "
                              "resized."));
    out += QLatin1Char('\n');
    appendLine(out, 1, QStringLiteral("public func apply(rect: %1, target: %1) -> %1 {").arg(rect));
    // An all-zero target means "keep the content's own frame". Without this exit the scales would
    // be 0, and every case but center would shrink the content to nothing.
    appendLine(out, 2, QStringLiteral("if rect == target || target == %1.zero {").arg(rect));
    appendLine(out, 3, QStringLiteral("return rect"));
    appendLine(out, 2, QStringLiteral("}"));
    out += QLatin1Char('\n');
    appendLine(out, 2, QStringLiteral("var scales = %1.zero").arg(swiftWord(w.sizeType)));
    // A side of no extent has no ratio to the target: it takes the other
    // side's, and stays at the target's origin with no size.
    appendLines(out, {
        {2, "if rect.width != 0 {"},  {3, "scales.width = abs(target.width / rect.width)"},  {2, "}"},
        {2, "if rect.height != 0 {"}, {3, "scales.height = abs(target.height / rect.height)"}, {2, "}"},
        {2, "if rect.width == 0 {"},  {3, "scales.width = scales.height"},  {2, "}"},
        {2, "if rect.height == 0 {"}, {3, "scales.height = scales.width"},  {2, "}"},
    });
    out += QLatin1Char('\n');
    appendLine(out, 2, QStringLiteral("switch self {"));
    const auto caseOf = [&](const char* label, std::initializer_list<const char*> body) {
        appendLine(out, 3, swiftWord(label));
        for (const char* line : body)
            appendLine(out, 4, swiftWord(line));
    };
    // The second line reads the width the first has just changed, so their order matters. For a
    // 100 by 50 rect and a 200 by 200 target the scales start as 2 and 4: aspectFit uses 2 and
    // gives 200 by 100, aspectFill uses 4 and gives 400 by 200, stretch keeps both, and center
    // stays at 100 by 50.
    caseOf("case .aspectFit:", {"scales.width = min(scales.width, scales.height)", "scales.height = scales.width"});
    caseOf("case .aspectFill:", {"scales.width = max(scales.width, scales.height)", "scales.height = scales.width"});
    caseOf("case .stretch:", {"break"});
    caseOf("case .center:", {"scales.width = 1", "scales.height = 1"});
    appendLine(out, 2, QStringLiteral("}"));
    out += QLatin1Char('\n');
    // Standardizing makes the size non-negative, and the scales are absolute values, so the result
    // never has a negative side. The size is scaled before the origin is set because the centring
    // below uses the final size.
    for (const char* line :
         {"var result = rect.standardized", "result.size.width *= scales.width", "result.size.height *= scales.height",
          "result.origin.x = target.minX", "result.origin.y = target.minY"})
        appendLine(out, 2, swiftWord(line));
    // Centres each side that has an extent. Continuing the 200 by 200 example, aspectFit moves
    // down by (200 - 100) / 2 = 50, and aspectFill moves left by 100, since (200 - 400) / 2 is
    // -100, so the overflow is equal on both sides.
    appendLines(out, {
        {2, "if rect.width != 0 {"},  {3, "result.origin.x += (target.width - result.width) / 2"},  {2, "}"},
        {2, "if rect.height != 0 {"}, {3, "result.origin.y += (target.height - result.height) / 2"}, {2, "}"},
        {2, "return result"},
    });
    appendLine(out, 1, QStringLiteral("}"));
    appendLine(out, QStringLiteral("}"));
    return out;
}

// ---------------------------------------------------------------- the file

QString DLCodeSwiftLooksmith::implementationCode()
{
    QString out = licenseHeaderForFile(implementationFileName());
    out += QStringLiteral("\n\n\n");
    appendLine(out, swiftWord(words().framework));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("public class %1 : NSObject {").arg(identifier()));
    indent();
    out += QLatin1Char('\n');
    appendSlashedClassBodySections(out);
    // Checked after the sections are written, since writing them can raise the flag, and before
    // the dedent, so the enum ends up nested in the class at its indentation.
    if (needsResizingInfrastructure())
        out += QStringLiteral("\n\n\n") + resizingInfrastructureCode();
    dedent();
    appendLine(out, QStringLiteral("}"));
    // The flags are final once the class body is written.
    if (needsColorCategory() || needsColorBlendCategory()) {
        // One text serves both colour needs. A target may return nothing here, and then the
        // separating blank lines are left out too.
        const QString colors = colorCategoryCode();
        if (!colors.isEmpty())
            out += QStringLiteral("\n\n\n") + colors;
    }
    // Swift accepts extensions only at file scope, so this follows the closing brace of the class.
    // Being private to the file does not hide it from the Cache struct above, which lies in the
    // same file.
    if (needsShadowCategory())
        out += QStringLiteral("\n\n\n") + shadowCategoryCode();
    return out;
}

// Registers one factory per target: key 64 makes the macOS generator and passes the macOS version,
// key 128 makes the iOS generator and passes the iOS version. The lambdas capture nothing; each
// takes all it needs from the request.
void installSwiftLooksmithGenerators(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry)
{
    registry.set(64, [](const DLCodeLooksmith::Request& r) -> std::shared_ptr<DLCode> {
        return DLCodeOSXSwiftLooksmith::looksmithCodeWithIdentifier(r.identifier, r.projectName, r.authorName,
                                                                    r.companyName, r.desks, r.library,
                                                                    r.settings.osxVersion, r.settings.swiftVersion);
    });
    registry.set(128, [](const DLCodeLooksmith::Request& r) -> std::shared_ptr<DLCode> {
        return DLCodeIOSSwiftLooksmith::looksmithCodeWithIdentifier(r.identifier, r.projectName, r.authorName,
                                                                    r.companyName, r.desks, r.library,
                                                                    r.settings.iosVersion, r.settings.swiftVersion);
    });
}
