/*
 * Builds one JavaScript file for a whole set of canvases, and an HTML page that shows it in use.
 * Each canvas gets its own generator, while a shared generator writes colours, gradients, shadows,
 * variables and the helper functions. Writing any of these can raise a "needs" flag for a helper,
 * so implementationCode() produces the section texts first, merges the flags, and only then writes
 * the helpers and the lists that depend on them. The script wraps its functions in an anonymous
 * function and publishes them as members of one object named by identifier(). The example page is
 * made after the script, because it reuses the generators the script leaves behind.
 */
#include "codegen/looksmith/DLCodeCanvasJavaScriptLooksmith.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"

#include <QRegularExpression>
#include <QSet>

#include <type_traits>

DL_DEFINE_CLASS(DLCodeCanvasJavaScriptLooksmith)

namespace {

// One indentation step, for text that is joined to indentString() by hand instead of going through
// appendLine().
const QString kJsLevel = QStringLiteral("    ");

// The per-canvas generator's flag of each helper, in the order of the
// style class's Helper enumeration.
struct JsHelperFlag {
    // The getter is read when needs are merged, and the setter is used when the merged set is
    // handed to the shared generator.
    bool (DLCodeCanvasJavaScript::*needs)() const;
    void (DLCodeCanvasJavaScript::*setNeeds)(bool);
};

// Pastes the helper's name into both accessors: Oval gives needsOvalFunction and
// setNeedsOvalFunction.
#define DL_JS_LOOKSMITH_FLAG(Name) {&DLCodeCanvasJavaScript::needs##Name##Function, &DLCodeCanvasJavaScript::setNeeds##Name##Function}
// The index is shared with m_needs and the Helper values, so a new helper must take the same place
// here as in the enumeration. A missing entry would still compile, but would leave null member
// pointers at the end that mergeNeedsOf() then calls through.
const JsHelperFlag kJsHelperFlags[DLCodeCanvasJavaScriptLooksmith::HelperCount] = {
    DL_JS_LOOKSMITH_FLAG(Oval),           DL_JS_LOOKSMITH_FLAG(Arc),
    DL_JS_LOOKSMITH_FLAG(RoundedRect),    DL_JS_LOOKSMITH_FLAG(Inset),
    DL_JS_LOOKSMITH_FLAG(MakeRect),       DL_JS_LOOKSMITH_FLAG(EqualPoints),
    DL_JS_LOOKSMITH_FLAG(EqualRects),     DL_JS_LOOKSMITH_FLAG(EqualSizes),
    DL_JS_LOOKSMITH_FLAG(MakeColor),      DL_JS_LOOKSMITH_FLAG(MakeGradient),
    DL_JS_LOOKSMITH_FLAG(MakeShadow),     DL_JS_LOOKSMITH_FLAG(MakePoint),
    DL_JS_LOOKSMITH_FLAG(MakeSize),       DL_JS_LOOKSMITH_FLAG(HSVAFromRGBA),
    DL_JS_LOOKSMITH_FLAG(RGBAFromHSVA),   DL_JS_LOOKSMITH_FLAG(MakeHSVAColor),
    DL_JS_LOOKSMITH_FLAG(BlendedColor),   DL_JS_LOOKSMITH_FLAG(ColorWithOpacity),
    DL_JS_LOOKSMITH_FLAG(ColorWithHue),   DL_JS_LOOKSMITH_FLAG(ColorWithSaturation),
    DL_JS_LOOKSMITH_FLAG(ColorWithBrightness), DL_JS_LOOKSMITH_FLAG(ColorWithHighlight),
    DL_JS_LOOKSMITH_FLAG(ColorWithShadow), DL_JS_LOOKSMITH_FLAG(RGBAComponents),
    DL_JS_LOOKSMITH_FLAG(HSLAComponents),
};
#undef DL_JS_LOOKSMITH_FLAG

// The bit is a mask, not a bit number. In this generator 1 selects canvases documented as drawing
// methods and 2 those that get an image function.
bool jsHasUsageBit(const DLCanvas& canvas, quint64 bit) { return (quint64(canvas.usage()) & bit) != 0; }


// Point values of shared variables and page arguments are objects, as the
// drawing functions take them; the generator's forms come back afterwards.
class JsObjectForms {
public:
    // The current settings are saved before both are switched on, so guards may nest and each puts
    // back what it found. The guard has to be a named local that lives until the expression text
    // has been made.
    explicit JsObjectForms(DLCodeCanvasJavaScript& code)
        : m_code(code), m_points(code.generatePointAsObject()), m_rects(code.generateRectAsObject())
    {
        code.setGeneratePointAsObject(true);
        code.setGenerateRectAsObject(true);
    }
    ~JsObjectForms()
    {
        m_code.setGeneratePointAsObject(m_points);
        m_code.setGenerateRectAsObject(m_rects);
    }
    // A copy would restore the settings a second time, possibly after other code had changed them.
    JsObjectForms(const JsObjectForms&) = delete;
    JsObjectForms& operator=(const JsObjectForms&) = delete;

private:
    DLCodeCanvasJavaScript& m_code;
    bool m_points;
    bool m_rects;
};

// The calls of helpers in code outside the script's function go through
// the object, which publishes them; text inside string literals stays.
QString publishedHelperCalls(const QString& code, const QString& object)
{
    // The look-behind leaves longer names such as "remakeRect(" alone, and also calls that already
    // go through an object, such as "Kit.makeRect(". The names are those that
    // publicUtilityMethodsDeclarations() can publish, so the two lists must change together.
    static const QRegularExpression helperCall(
        QStringLiteral("(?<![\\w.$])(makeRect|makePoint|makeSize|makeColor|makeGradient|makeShadow)\\("));
    QString out;
    qsizetype start = 0;
    while (start < code.size()) {
        // Up to the next literal, then the literal itself (escapes kept).
        qsizetype quote = code.indexOf(QLatin1Char('\''), start);
        // With no further literal, the rest of the code counts as plain text and the loop ends
        // after it.
        if (quote < 0)
            quote = code.size();
        QString plain = code.mid(start, quote - start);
        plain.replace(helperCall, object + QStringLiteral(".\\1("));
        out += plain;
        if (quote >= code.size())
            break;
        qsizetype end = quote + 1;
        // A backslash skips the character after it, so the quote in 'it\'s' does not close the
        // literal. If the literal is unterminated, end may pass the size; mid() clamps the length
        // and the outer loop stops.
        while (end < code.size() && code[end] != QLatin1Char('\'')) {
            if (code[end] == QLatin1Char('\\'))
                ++end;
            ++end;
        }
        out += code.mid(quote, end + 1 - quote);
        start = end + 1;
    }
    return out;
}

} // namespace

std::shared_ptr<DLCodeCanvasJavaScriptLooksmith> DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
    qint64 resolutionBehavior)
{
    // Construction takes two steps: the object is made empty and then initialised. The resolution
    // behaviour has to be set before canvases are generated, since codeForCanvas() passes it on to
    // every one of them.
    auto code = std::make_shared<DLCodeCanvasJavaScriptLooksmith>();
    code->initWithIdentifier(identifier, projectName, authorName, companyName, desks, library,
                             DLDocument::TargetJavaScript);
    code->setResolutionBehavior(resolutionBehavior);
    return code;
}

// The selection holds every graphic that is not hidden, so the canvas is generated as a whole. The
// result is null when the generator made is not a procedural one, and generateDrawingMethods()
// then skips the canvas.
DLCodeProceduralPtr DLCodeCanvasJavaScriptLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLCode::Selection selection;
    for (const auto& graphic : canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    return std::dynamic_pointer_cast<DLCodeProcedural>(DLCode::codeForCanvas(
        canvas, selection, library(), DLDocument::TargetJavaScript, 1, 100, 120, 40, m_resolutionBehavior,
        identifier()));
}

// exampleUsageCode() writes this name into its script tag on its own, from the identifier and
// ".js". Both places must change together or the page will not find the script.
QString DLCodeCanvasJavaScriptLooksmith::implementationFileName() const { return identifier() + QStringLiteral(".js"); }

QString DLCodeCanvasJavaScriptLooksmith::exampleUsageFileName() const
{
    return identifier() + QStringLiteral(".html");
}

platform::ValueDictionary DLCodeCanvasJavaScriptLooksmith::sourceCodeResources()
{
    // The script first: the page reads the generators it leaves.
    const QString script = implementationCode();
    const QString page = exampleUsageCode();
    platform::ValueDictionary resources;
    resources.insert(implementationFileName(), script);
    resources.insert(exampleUsageFileName(), page);
    return resources;
}

// Null when the canvas has no generator or one of another class, so callers test the result before
// using it.
DLCodeCanvasJavaScript* DLCodeCanvasJavaScriptLooksmith::javaScriptCodeOfCanvas(const DLCanvas& canvas) const
{
    return dynamic_cast<DLCodeCanvasJavaScript*>(codeOfCanvas(canvas));
}

// The generator for items that belong to no single canvas. Getters raise its need flags as they
// write values, which is why implementationCode() merges it together with the canvases. Callers
// answer an empty string when it is null.
DLCodeCanvasJavaScript* DLCodeCanvasJavaScriptLooksmith::sharedCode() const
{
    return dynamic_cast<DLCodeCanvasJavaScript*>(initializingCode());
}

// Flags are only raised here, never lowered, so repeated calls build the union of what all the
// generators need, whatever their order.
void DLCodeCanvasJavaScriptLooksmith::mergeNeedsOf(const DLCodeCanvasJavaScript& code)
{
    for (size_t i = 0; i < HelperCount; ++i)
        if ((code.*kJsHelperFlags[i].needs)())
            m_needs[i] = true;
    if (code.needsResizingInfrastructure())
        setNeedsResizingInfrastructure();
}

// ---------------------------------------------------------------- per-canvas code

void DLCodeCanvasJavaScriptLooksmith::generateDrawingMethods()
{
    // The list is completed locally and then handed over in one move. It keeps the order of the
    // desks and of the canvases within each desk; null entries and canvases without procedural
    // code are left out.
    Generators generators;
    for (const auto& desk : desks()) {
        if (!desk)
            continue;
        for (const auto& canvas : desk->canvases()) {
            if (!canvas)
                continue;
            const DLCodeProceduralPtr code = codeForCanvas(canvas);
            if (!code)
                continue;
            code->setIsPartOfLooksmith(true);
            // The helpers are written once for the whole script by infrastructureDeclarations(),
            // so a single canvas must not bring its own. Like the other settings here, this has to
            // be made before generate().
            if (auto* js = dynamic_cast<DLCodeCanvasJavaScript*>(code.get()))
                js->setShouldGenerateInfrastructure(false);
            code->setShouldGenerateResizingMethod(shouldGenerateResizingMethodForCanvas(*canvas));
            // Raises the generator to the depth of the method bodies before its text is made. The
            // matching dedent below matters later: the image functions and the example page indent
            // the same generator again and count on it being back at its starting level.
            for (int i = 0; i < defaultMethodIndent(); ++i)
                code->indent();
            code->generate();
            for (int i = 0; i < defaultMethodIndent(); ++i)
                code->dedent();
            generators.emplace_back(canvas, code);
        }
    }
    setGenerators(std::move(generators));
}

// ---------------------------------------------------------------- shared items

QString DLCodeCanvasJavaScriptLooksmith::declarationOfColorGetter(const DLColor& color)
{
    DLCodeCanvasJavaScript* code = sharedCode();
    if (!code)
        return QString();
    addIdentifier(color.identifier());
    // The visitor takes a shared pointer to a non-const item, while the caller has only a const
    // reference; the cast bridges the two. The item must already be owned by a shared pointer.
    const auto shared = std::static_pointer_cast<DLColor>(const_cast<DLColor&>(color).shared_from_this());
    const QString value = visitorOf<DLCodeProcedural_Color>(color, *code).expressionOfColor(shared, *code);
    // All three arguments go in with one arg() call, which replaces the markers in a single pass.
    // A "%1" that happens to stand inside the value is therefore left as it is.
    return QStringLiteral("%1.%2 = %3;").arg(identifier(), color.identifier(), value);
}

// "Id.<identifier> = <function>;" and a line feed: a gradient or shadow
// written by the shared generator as a function whose lines continue at the
// object's level.
template <class Visitor, class Item>
QString DLCodeCanvasJavaScriptLooksmith::functionMemberOf(const Item& item)
{
    // The null test comes before indent(), so the early return cannot leave the shared generator
    // one level too deep.
    DLCodeCanvasJavaScript* code = sharedCode();
    if (!code)
        return QString();
    addIdentifier(item.identifier());
    const auto shared = std::static_pointer_cast<Item>(const_cast<Item&>(item).shared_from_this());
    code->indent();
    QString value;
    // The choice is made at compile time, because each visitor is asked for a different method.
    // Any item type other than DLGradient takes the shadow branch.
    if constexpr (std::is_same_v<Item, DLGradient>)
        value = visitorOf<Visitor>(item, *code).expressionOfGradient(shared, *code);
    else
        value = visitorOf<Visitor>(item, *code).expressionOfShadow(shared, *code);
    code->dedent();
    return QStringLiteral("%1.%2 = %3;\n").arg(identifier(), item.identifier(), value);
}

QString DLCodeCanvasJavaScriptLooksmith::declarationOfGradientGetter(const DLGradient& gradient)
{
    return functionMemberOf<DLCodeCanvasJavaScript_Gradient>(gradient);
}

QString DLCodeCanvasJavaScriptLooksmith::declarationOfShadowGetter(const DLShadow& shadow)
{
    return functionMemberOf<DLCodeCanvasJavaScript_Shadow>(shadow);
}

QString DLCodeCanvasJavaScriptLooksmith::declarationOfImageGetter(const DLImage& image)
{
    const QString name = image.identifier();
    addIdentifier(name);
    // The template below adds no quotes of its own, so this must be a complete JavaScript literal.
    const QString file = foundation::sanitizedLiteralStringForJavaScript(DLCode::urlForImage(image, 1, true));
    // The image becomes a local variable of the script's function first and is then published as a
    // member under the same name. Unlike the other getters, this one does not use the shared
    // generator.
    QString out = QStringLiteral("var %1 = new Image();\n").arg(name);
    appendLine(out, QStringLiteral("%1.src = %2;").arg(name, file));
    appendLine(out, QStringLiteral("%1.%2 = %3;").arg(identifier(), name, name));
    return out;
}

QString DLCodeCanvasJavaScriptLooksmith::declarationOfVariableGetter(const DLVariable& variable)
{
    DLCodeCanvasJavaScript* code = sharedCode();
    if (!code)
        return QString();
    addIdentifier(variable.identifier());
    const JsObjectForms forms(*code);
    // Must run while the guard above is alive, so that points and rectangles inside the value come
    // out as objects.
    const QString value = visitorOf<DLCodeProcedural_Variable>(variable, *code).valueExpressionOfVariable(variable, *code);
    return QStringLiteral("%1.%2 = %3;").arg(identifier(), variable.identifier(), value);
}

QString DLCodeCanvasJavaScriptLooksmith::variablesDeclarations()
{
    // A member is set once, so the members its value names come first.
    const auto variables = globalVariables();
    // Only global variables are in this map. Anything else a variable uses is not found in it and
    // plays no part in the ordering.
    QHash<platform::ObjectKey, std::shared_ptr<DLVariable>> byKey;
    for (const auto& variable : variables)
        byKey.insert(variable->key(), variable);
    QSet<platform::ObjectKey> written;
    QSet<platform::ObjectKey> visiting;
    QString out;
    // Iterative depth-first walk; a cycle (which the language refuses) ends
    // where it closes.
    for (const auto& root : variables) {
        // The flag tells the two visits of a variable apart: false means its dependencies are
        // still to be pushed, true means they are done and it can be written. If a uses b, the
        // stack goes (a, false), then (a, true) with (b, false) above it, so b is written before
        // a.
        std::vector<std::pair<std::shared_ptr<DLVariable>, bool>> stack{{root, false}};
        while (!stack.empty()) {
            // The entry is copied out before the pop, since the pop destroys it and later pushes
            // may move the stack's storage.
            auto [variable, expanded] = stack.back();
            stack.pop_back();
            const platform::ObjectKey key = variable->key();
            // A variable used by several others can be on the stack more than once, and a root may
            // already have been written as a dependency. Either way its line appears once.
            if (written.contains(key))
                continue;
            if (expanded) {
                visiting.remove(key);
                written.insert(key);
                appendLine(out, declarationOfVariableGetter(*variable));
                continue;
            }
            if (visiting.contains(key))
                continue;
            visiting.insert(key);
            stack.push_back({variable, true});
            for (const auto& used : variable->usedLibraryItems()) {
                const auto it = used ? byKey.constFind(used->key()) : byKey.constEnd();
                // A variable that is still being visited is not pushed again. With a using b and b
                // using a, the walk writes b, then a, and ends.
                if (it != byKey.constEnd() && !written.contains(it.key()) && !visiting.contains(it.key()))
                    stack.push_back({it.value(), false});
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- image functions

QStringList DLCodeCanvasJavaScriptLooksmith::imageFunctionParameterNames(DLCanvas& canvas, DLCodeCanvasJavaScript& code)
{
    const auto symbolFrame = canvas.hasSymbolFrame() ? canvas.symbolFrameParameter() : nullptr;
    QStringList names;
    for (const auto& parameter : code.parameters()) {
        QString name = identifierOfParameter(parameter);
        // The parameter is recognised by its identifier. An image function takes a size in place
        // of the symbol's frame, so callers need makeSize to build the argument; the request makes
        // sure the helper is written and published. The documentation repeats this renaming and
        // must stay in step with it.
        if (symbolFrame && name == symbolFrame->identifier()) {
            code.requestMakeSizeFunction();
            name = QStringLiteral("imageSize");
        }
        addIdentifier(name);
        names << name;
    }
    return names;
}

// Writes a function that creates a canvas element, sizes it, calls the canvas's drawing function
// on it and returns the element. The text is empty when the canvas has no JavaScript generator.
QString DLCodeCanvasJavaScriptLooksmith::declarationOfGeneratedImageGetter(DLCanvas& canvas)
{
    DLCodeCanvasJavaScript* code = javaScriptCodeOfCanvas(canvas);
    if (!code)
        return QString();
    const QString name = imageMethodNameOfCanvas(canvas);
    addIdentifier(name);
    const bool independent = code->isResolutionIndependent();
    QString head = QStringLiteral("function %1(").arg(name) + (independent ? QStringLiteral("pixelRatio") : QString());
    const QStringList names = imageFunctionParameterNames(canvas, *code);
    // The first name goes without a comma only if "pixelRatio" does not precede it: the names
    // imageSize and tint give "(pixelRatio, imageSize, tint)" or "(imageSize, tint)".
    for (qsizetype i = 0; i < names.size(); ++i)
        head += (i == 0 && !independent ? QString() : QStringLiteral(", ")) + names[i];
    head += QStringLiteral(") {");

    // Written at the object's level (one deeper than this class's).
    QString out;
    appendLine(out, 0, head);
    appendLine(out, 1, QStringLiteral("var canvas = document.createElement('canvas');"));
    // The element holds the image's pixels: at a pixel ratio, that many
    // per point, so that the scaled drawing fills it and no more.
    const QString scale = independent ? QStringLiteral(" * pixelRatio") : QString();
    // A symbol is sized by the caller's argument when the script runs, any other canvas by its own
    // size, written into the script as numbers.
    if (canvas.hasSymbolFrame()) {
        appendLine(out, 1, QStringLiteral("canvas.width = imageSize.w%1;").arg(scale));
        appendLine(out, 1, QStringLiteral("canvas.height = imageSize.h%1;").arg(scale));
    } else {
        appendLine(out, 1, QStringLiteral("canvas.width = %1%2;").arg(code->prettyFloat2(canvas.width()), scale));
        appendLine(out, 1, QStringLiteral("canvas.height = %1%2;").arg(code->prettyFloat2(canvas.height()), scale));
    }
    if (independent) {
        // The style brings the element back to its size in points. A width of 100 at a ratio of 2
        // gives 200 pixels in the bitmap and "100px" on the page.
        appendLine(out, 1, QStringLiteral("canvas.style.width = canvas.width/pixelRatio + 'px';"));
        appendLine(out, 1, QStringLiteral("canvas.style.height = canvas.height/pixelRatio + 'px';"));
        appendLine(out, 1, QStringLiteral("canvas.drawlumePixelRatio = pixelRatio;"));
    }
    appendLine(out, 1, QStringLiteral("var context = canvas.getContext('2d');"));
    // Has to follow the width and height lines, because setting either of them resets the context
    // and its transform.
    if (independent)
        appendLine(out, 1, QStringLiteral("context.scale(pixelRatio, pixelRatio);"));
    const platform::Point origin = canvas.originConsideringFlipness();
    // A canvas whose origin is at zero, within rounding, needs no translation. Otherwise the
    // offset is written in points, which is right because the scale is already in force at this
    // place in the script.
    if (!DLPointNearlyEqual(DLPoint(origin), DLPoint(0, 0))) {
        // The generator's lines continue at this level.
        code->indent();
        code->indent();
        // The context declaration is placed before the translation, which works on that context.
        const QString context = code->declarationOfCGContext();
        const QString translation =
            code->translateContextByX(code->prettyFloat2(origin.x), code->prettyFloat2(origin.y));
        code->dedent();
        code->dedent();
        appendLine(out, 1, context);
        appendLine(out, 1, translation);
    }
    const QString call = codeForCallingDrawingMethodOfCanvas(canvas);
    // Nothing is added after the call, unlike with appendLine(), so the call text has to bring its
    // own line feed. When it is empty, the function returns the element without drawing.
    if (!call.isEmpty())
        out += indentString() + kJsLevel + call;
    appendLine(out, 1, QStringLiteral("return canvas;"));
    appendLine(out, 0, QStringLiteral("}"));
    out += QLatin1Char('\n');
    return out;
}

// ---------------------------------------------------------------- publishing

QString DLCodeCanvasJavaScriptLooksmith::publicDrawingMethodsDeclarations()
{
    // Image functions and symbols call drawing functions through the
    // object, so every drawing function is set on it; the documentation
    // lists only those of drawing canvases.
    QString out;
    for (const auto& canvas : canvasesUsedAsDrawingMethods()) {
        const QString name = drawingMethodNameOfCanvas(*canvas);
        appendLine(out, QStringLiteral("%1.%2 = %3;").arg(identifier(), name, name));
    }
    return out;
}

QString DLCodeCanvasJavaScriptLooksmith::publicGeneratedImagesDeclarations()
{
    QString out;
    // The filter has to select the canvases for which an image function was written; publishing a
    // name that was never declared would stop the script with an error when it loads.
    for (const auto& canvas : canvasesUsedAsDrawingMethods())
        if (jsHasUsageBit(*canvas, 2)) {
            const QString name = imageMethodNameOfCanvas(*canvas);
            appendLine(out, QStringLiteral("%1.%2 = %3;").arg(identifier(), name, name));
        }
    return out;
}

QString DLCodeCanvasJavaScriptLooksmith::publicUtilityMethodsDeclarations()
{
    QString out;
    // clearCanvas is published whatever the needs are, and so has no entry in the table below.
    appendLine(out, QStringLiteral("%1.clearCanvas = clearCanvas;").arg(identifier()));
    const std::pair<Helper, const char*> utilities[] = {
        {MakeGradient, "makeGradient"}, {MakeShadow, "makeShadow"}, {MakeColor, "makeColor"},
        {MakeRect, "makeRect"},         {MakeSize, "makeSize"},     {MakePoint, "makePoint"},
    };
    // Helpers that are not needed are skipped: assigning a function that the script does not
    // define would throw as the script loads. The needs must already be merged when this runs. The
    // marker %2 is used twice, for the member and for the function.
    for (const auto& [helper, name] : utilities)
        if (needsHelper(helper))
            appendLine(out, QStringLiteral("%1.%2 = %2;").arg(identifier(), QLatin1String(name)));
    return out;
}

QString DLCodeCanvasJavaScriptLooksmith::infrastructureDeclarations()
{
    DLCodeCanvasJavaScript* code = sharedCode();
    if (!code)
        return QString();
    // This overwrites the shared generator's flags with the merged set, and lowers those not in
    // it. Its own needs must therefore have been merged before, or helpers that the getters asked
    // for would be lost.
    for (size_t i = 0; i < HelperCount; ++i)
        (code->*kJsHelperFlags[i].setNeeds)(m_needs[i]);
    code->setNeedsResizingInfrastructure(needsResizingInfrastructure());
    // The helpers stand inside the script's wrapping function, one level deep. The names they
    // declare are recorded afterwards, when the text exists.
    code->indent();
    const QString text = code->infrastructure();
    code->dedent();
    addIdentifiersOf(*code);
    return text;
}

// ---------------------------------------------------------------- documentation

QString DLCodeCanvasJavaScriptLooksmith::publicInterfaceDocumentation()
{
    QString out;
    appendLine(out, QStringLiteral("//// APIs you can use in your code:"));
    const auto drawing = canvasesUsedAsDrawingMethods();
    bool listedDrawing = false;
    bool listedResizing = false;
    for (const auto& canvas : drawing) {
        DLCodeCanvasJavaScript* code = javaScriptCodeOfCanvas(*canvas);
        if (!code || !jsHasUsageBit(*canvas, 1))
            continue;
        if (!listedDrawing) {
            appendLine(out, QStringLiteral("//"));
            appendLine(out, QStringLiteral("// Available methods for drawing into <canvas> elements:"));
        }
        listedDrawing = true;
        // The first argument is the target element or its id; the canvas's own parameters follow
        // in the order of the generator.
        QStringList names{QStringLiteral("canvas")};
        for (const auto& parameter : code->parameters())
            names << identifierOfParameter(parameter);
        // The two resizing arguments come last and carry a "*", which the note further down
        // explains. That note is written only if at least one listed canvas has them.
        if (code->shouldGenerateResizingMethod()) {
            names << code->resizingFrameIdentifier() + QLatin1Char('*') << code->resizingIdentifier() + QLatin1Char('*');
            listedResizing = true;
        }
        appendLine(out, QStringLiteral("//    %1.%2(%3)")
                            .arg(identifier(), drawingMethodNameOfCanvas(*canvas), names.join(QStringLiteral(", "))));
    }
    bool listedImages = false;
    for (const auto& canvas : drawing) {
        DLCodeCanvasJavaScript* code = javaScriptCodeOfCanvas(*canvas);
        if (!code || !jsHasUsageBit(*canvas, 2))
            continue;
        if (!listedImages) {
            appendLine(out, QStringLiteral("//"));
            appendLine(out, QStringLiteral("// Available methods that return generated images:"));
        }
        listedImages = true;
        QStringList names;
        if (code->isResolutionIndependent())
            names << QStringLiteral("pixelRatio");
        // The same renaming as in imageFunctionParameterNames(), so that the documented call
        // matches the signature. No helper is requested here, since the needs have already been
        // merged and written.
        const auto symbolFrame = canvas->hasSymbolFrame() ? canvas->symbolFrameParameter() : nullptr;
        for (const auto& parameter : code->parameters()) {
            const QString name = identifierOfParameter(parameter);
            names << (symbolFrame && name == symbolFrame->identifier() ? QStringLiteral("imageSize") : name);
        }
        appendLine(out, QStringLiteral("//    %1.%2(%3)")
                            .arg(identifier(), imageMethodNameOfCanvas(*canvas), names.join(QStringLiteral(", "))));
    }
    if (listedDrawing) {
        appendLine(out, QStringLiteral("//"));
        appendLine(out, QStringLiteral("// NOTE: 'canvas' parameter can be either a <canvas> element object, or the id "
                                       "of a <canvas> element in your document."));
    }
    if (listedResizing) {
        for (const char* line : {
                 "//",
                 "// NOTE: Parameters marked with the '*' symbol are optional",
                 "//",
                 "// NOTE: Possible arguments for 'resizing' parameter in drawing methods are:",
                 "//   'aspectfit': The content is proportionally resized to fit into the target rectangle.",
                 "//   'aspectfill': The content is proportionally resized to completely fill the target rectangle.",
                 "//   'stretch': The content is stretched to match the entire target rectangle.",
                 "//   'center': The content is centered in the target rectangle, but it is NOT resized.",
             })
            appendLine(out, QString::fromUtf8(line));
    }
    // Writes a blank comment line, the title and one member per line, or nothing at all for an
    // empty list.
    const auto listItems = [&](const char* title, const QStringList& names) {
        if (names.isEmpty())
            return;
        appendLine(out, QStringLiteral("//"));
        appendLine(out, QString::fromUtf8(title));
        for (const QString& name : names)
            appendLine(out, QStringLiteral("//    %1.%2").arg(identifier(), name));
    };
    const auto identifiersOf = [](const auto& items) {
        QStringList names;
        for (const auto& item : items)
            names << item->identifier();
        return names;
    };
    listItems("// Available Colors:", identifiersOf(globalColors()));
    listItems("// Available Gradients:", identifiersOf(globalGradients()));
    listItems("// Available Shadows:", identifiersOf(globalShadows()));
    listItems("// Available Images:", identifiersOf(globalImages()));
    listItems("// Available Variables:", identifiersOf(globalVariables()));
    if (needsHelper(MakeGradient) || needsHelper(MakeShadow) || needsHelper(MakeRect) || needsHelper(MakeSize) ||
        needsHelper(MakePoint)) {
        appendLine(out, QStringLiteral("//"));
        appendLine(out, QStringLiteral("// Available Utilities:"));
        appendLine(out, QStringLiteral("//    %1.clearCanvas(canvas)").arg(identifier()));
        const std::pair<Helper, const char*> utilities[] = {
            {MakeColor, "//    %1.makeColor(r, g, b, a)  // Arguments should be from interval 0..1"},
            {MakeGradient, "//    %1.makeGradient(colors, locations)"},
            {MakeShadow, "//    %1.makeShadow(color, offsetX, offsetY, blurRadius)"},
            {MakeRect, "//    %1.makeRect(x, y, width, height)"},
            {MakeSize, "//    %1.makeSize(width, height)"},
            {MakePoint, "//    %1.makePoint(x, y)"},
        };
        // Only helpers that the script contains are listed, by the same test that
        // publicUtilityMethodsDeclarations() uses to publish them.
        for (const auto& [helper, line] : utilities)
            if (needsHelper(helper))
                appendLine(out, QString::fromUtf8(line).arg(identifier()));
    }
    out += QLatin1Char('\n');
    return out;
}

// ---------------------------------------------------------------- the script

QString DLCodeCanvasJavaScriptLooksmith::implementationCode()
{
    // The section texts below belong inside the script's function and are made one level deep. The
    // level is dropped again before the documentation, which stands at the top level, and raised
    // once more for the section titles.
    indent();
    const QString colors = colorsDeclarations();
    const QString gradients = gradientsDeclarations();
    const QString shadows = shadowsDeclarations();
    const QString images = imagesDeclarations();
    const QString variables = variablesDeclarations();
    const QString drawing = drawingMethodsDeclarations();
    // Must come before the merge, since an image function of a symbol canvas asks its generator
    // for makeSize.
    const QString generatedImages = generatedImagesDeclarations();

    // The helpers the drawing canvases ask for, and those the getters asked
    // the shared generator for (it need not draw anything itself).
    for (const auto& canvas : canvasesUsedAsDrawingMethods())
        if (const DLCodeCanvasJavaScript* code = javaScriptCodeOfCanvas(*canvas))
            mergeNeedsOf(*code);
    if (const DLCodeCanvasJavaScript* shared = sharedCode())
        mergeNeedsOf(*shared);

    // From here on the set of needs is complete: this writes the helpers, and the utilities and
    // documentation below list the ones that were chosen.
    const QString infrastructure = infrastructureDeclarations();
    const QString publicDrawing = publicDrawingMethodsDeclarations();
    const QString publicImages = publicGeneratedImagesDeclarations();
    const QString publicUtilities = publicUtilityMethodsDeclarations();
    dedent();
    const QString documentation = publicInterfaceDocumentation();

    QString out = licenseHeaderForFile(implementationFileName());
    out += QStringLiteral("\n\n\n");
    out += documentation;
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("//// Create Looksmith Object"));
    // The object is declared outside the wrapping function so that the page can reach it.
    // Everything declared inside, such as helpers and image variables, stays private until it is
    // assigned to a member.
    appendLine(out, QStringLiteral("var %1 = {};").arg(identifier()));
    appendLine(out, QStringLiteral("(function() {"));
    indent();
    out += QLatin1Char('\n');

    // The table holds pointers to the local texts to avoid copying them. Empty sections are
    // skipped together with their titles.
    const std::pair<const char*, const QString*> sections[] = {
        {"//// Drawing Methods\n", &drawing},
        {"//// Generated Images\n", &generatedImages},
        {"//// Infrastructure\n", &infrastructure},
    };
    for (const auto& [title, text] : sections) {
        if (text->isEmpty())
            continue;
        appendLine(out, QString::fromUtf8(title));
        out += *text;
        endSection(out);
    }
    appendLine(out, QStringLiteral("//// Public Interface"));
    out += QLatin1Char('\n');
    // These assignments run as the script loads, in this order. Colours, gradients, shadows and
    // images come before the variables, so a variable's value that refers to one of those members
    // finds it already set.
    const std::pair<const char*, const QString*> publicSections[] = {
        {"// Colors", &colors},
        {"// Gradients", &gradients},
        {"// Shadows", &shadows},
        {"// Images", &images},
        {"// Variables", &variables},
        {"// Drawing Methods", &publicDrawing},
        {"// Generated Images", &publicImages},
        {"// Utilities", &publicUtilities},
    };
    for (const auto& [title, text] : publicSections) {
        if (text->isEmpty())
            continue;
        appendLine(out, QString::fromUtf8(title));
        out += *text;
        endSection(out);
    }
    dedent();
    appendLine(out, QStringLiteral("})();"));
    return out;
}

// ---------------------------------------------------------------- the example page

QString DLCodeCanvasJavaScriptLooksmith::exampleUsageCode()
{
    const auto drawing = canvasesUsedAsDrawingMethods();
    const std::shared_ptr<DLCanvas> canvas = drawing.empty() ? nullptr : drawing.front();
    DLCodeCanvasJavaScript* code = canvas ? javaScriptCodeOfCanvas(*canvas) : nullptr;

    QString call;
    if (code) {
        // The frames' rectangles counted downwards, as the drawing counts them.
        const DLCanvas::FlippedForCode downwards(canvas);
        const JsObjectForms forms(*code);
        QString arguments;
        // The parameter is a copy on purpose: it may be replaced by a library item below without
        // changing the generator's own list.
        for (auto parameter : code->parameters()) {
            QString argument;
            // An expression naming a library item passes the item's value:
            // the page cannot see the item's local name.
            if (const auto variable = std::dynamic_pointer_cast<DLVariable>(parameter);
                variable && variable->kind() == DLVariable::KindExpression)
                if (const auto item = variable->value().objectAs<DLLibraryItem>();
                    item && !std::dynamic_pointer_cast<DLVariable>(item))
                    parameter = item;
            // The first type that matches decides how the argument is written. A variable that was
            // replaced by its library item above takes that item's branch here; for example, one
            // that names a colour passes the colour's expression.
            if (const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter))
                argument = visitorOf<DLCodeProcedural_RectangularGraphic>(*frame, *code).frameRectOfGraphic(frame, *code);
            else if (const auto color = std::dynamic_pointer_cast<DLColor>(parameter))
                argument = visitorOf<DLCodeProcedural_Color>(*color, *code).colorExpressionOfColor(color, *code);
            else if (const auto gradient = std::dynamic_pointer_cast<DLGradient>(parameter))
                argument = visitorOf<DLCodeCanvasJavaScript_Gradient>(*gradient, *code).expressionOfGradient(gradient, *code);
            else if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(parameter))
                argument = visitorOf<DLCodeCanvasJavaScript_Shadow>(*shadow, *code).expressionOfShadow(shadow, *code);
            else if (std::dynamic_pointer_cast<DLImage>(parameter))
                argument = QStringLiteral("/* Provide Image object here */ null");
            else if (const auto variable = std::dynamic_pointer_cast<DLVariable>(parameter))
                argument = visitorOf<DLCodeProcedural_Variable>(*variable, *code).valueExpressionOfVariable(*variable, *code);
            // Multi-line values (gradient and shadow functions) stay one line.
            arguments += QStringLiteral(", ") + argument.split(QLatin1Char('\n')).replaceInStrings(
                             QRegularExpression(QStringLiteral("^\\s+")), QString()).join(QLatin1Char(' '));
        }
        // The helpers live inside the script's function: the page reaches
        // the published ones through the object.
        arguments = publishedHelperCalls(arguments, identifier());
        // Every argument brings its own leading comma, so a canvas without parameters gives a call
        // with 'mainCanvas' alone. That id has to match the canvas element written in the body.
        call = QStringLiteral("%1.%2('mainCanvas'%3);").arg(identifier(), drawingMethodNameOfCanvas(*canvas), arguments);
        // A text value holding "</script>" would end the inline script.
        call.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    }

    QString out;
    appendLine(out, QStringLiteral("<!DOCTYPE html>"));
    appendLine(out, QStringLiteral("<html>"));
    appendLine(out, QStringLiteral("<head>"));
    appendLine(out, 1, QStringLiteral("<meta charset=\"utf-8\">"));
    appendLine(out, 1, QStringLiteral("<script type=\"text/javascript\" src=\"%1.js\"></script>").arg(identifier()));
    appendLine(out, 1, QStringLiteral("<script>"));
    if (code) {
        // The inline script stands in the head, before the canvas element has been parsed. Waiting
        // for the load event makes sure that the element can be found by its id.
        appendLine(out, 2, QStringLiteral("window.onload = function() {"));
        appendLine(out, 3, call);
        appendLine(out, 2, QStringLiteral("};"));
    }
    appendLine(out, 1, QStringLiteral("</script>"));
    appendLine(out, QStringLiteral("</head>"));
    appendLine(out, QStringLiteral("<body style=\"margin: 0px;\">"));
    if (code) {
        // The element has the canvas's own size, so the example is drawn at its natural scale.
        appendLine(out, 1, QStringLiteral("<canvas id=\"mainCanvas\" width=\"%1\" height=\"%2\"></canvas>")
                               .arg(code->prettyFloat2(canvas->width()), code->prettyFloat2(canvas->height())));
        // The preload text comes from the generator with its own line structure, so the generator
        // is moved to the body's level for it and then back.
        code->indent();
        out += code->imagePreload();
        code->dedent();
    }
    appendLine(out, QStringLiteral("</body>"));
    appendLine(out, QStringLiteral("</html>"));
    return out;
}

void installCanvasJavaScriptLooksmithGenerator(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry)
{
    // Connects the JavaScript target with this class: each request is unpacked into the factory
    // call, and the result is returned as the base type the registry expects.
    registry.set(DLDocument::TargetJavaScript, [](const DLCodeLooksmith::Request& r) -> std::shared_ptr<DLCode> {
        return DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(r.identifier, r.projectName, r.authorName,
                                                                            r.companyName, r.desks, r.library,
                                                                            r.settings.resolutionBehavior);
    });
}
