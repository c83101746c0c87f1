/*
 * Writes a canvas drawing as JavaScript: a script holding one drawing function, and a web page
 * that calls it. Generation runs in a fixed order: the page's arguments, then the script, then the
 * page text, because each step leaves requested helpers or resources that the next one reads. The
 * expression methods return small pieces of JavaScript, and many also request the helper function
 * or context declaration their text depends on. Two flags decide whether points and rectangles are
 * written as makePoint and makeRect objects or as bare number lists. Results gather in
 * m_resources, keyed by file name.
 */
#include "codegen/targets/DLCodeCanvasJavaScript.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/looksmith/DLCodeCanvasJavaScriptLooksmith.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLCodeCanvasJavaScript)

// Named, not anonymous: unity batches share one anonymous namespace.
namespace canvasjs {

// Value types of variables whose arguments a caller builds with a helper.
constexpr int kPointType = 9;
constexpr int kRectType = 10;
constexpr int kSizeType = 11;

// Turns a rectangle expression into the four separate arguments that a context method takes.
// "makeRect(a, b, c, d)" is unwrapped to "a, b, c, d", and a plain name such as "frame" becomes
// "frame.x, frame.y, frame.w, frame.h".
QString rectAsList(const QString& rect)
{
    const QString opening = QStringLiteral("makeRect(");
    if (rect.startsWith(opening) && rect.endsWith(QLatin1Char(')'))) {
        // Only when the call's own parenthesis closes at the end.
        int depth = 0;
        // An ending ")" alone proves nothing: "makeRect(1, 2, 3, 4).x + f(5)" also starts and ends
        // the right way, but its first parenthesis closes midway, and cutting both ends off would
        // leave broken code.
        bool closesAtEnd = true;
        // Starts on the opening parenthesis itself, the last character of the prefix, so that
        // depth is 1 before the first argument is read and returns to 0 at its partner.
        for (qsizetype i = opening.size() - 1; i < rect.size(); ++i) {
            if (rect[i] == QLatin1Char('('))
                ++depth;
            else if (rect[i] == QLatin1Char(')') && --depth == 0 && i != rect.size() - 1)
                closesAtEnd = false;
        }
        if (closesAtEnd)
            return rect.mid(opening.size(), rect.size() - opening.size() - 1);
    }
    // Without a comma the text is taken as one expression for a rectangle object, whose fields are
    // spelled out. It is repeated four times, so it should be a name or something cheap and free
    // of side effects.
    if (!rect.contains(QLatin1Char(',')))
        return QStringLiteral("%1.x, %1.y, %1.w, %1.h").arg(rect);
    // Text with a comma that is not a single makeRect call is taken to be a list already and
    // passes through unchanged.
    return rect;
}

} // namespace canvasjs

// Builds a ready generator for one canvas. A resolutionBehavior of 1 selects the
// resolution-independent form and every other value the plain one; the infrastructure is switched
// on so that the script carries its own helpers.
std::shared_ptr<DLCodeCanvasJavaScript> DLCodeCanvasJavaScript::codeForCanvas(
    const std::shared_ptr<DLCanvas>& canvas, const Selection& selection, const std::shared_ptr<DLLibrary>& library,
    qint64 resolutionBehavior, const QString& looksmithIdentifier)
{
    auto code = std::make_shared<DLCodeCanvasJavaScript>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    code->setIsResolutionIndependent(resolutionBehavior == 1);
    code->setShouldGenerateInfrastructure(true);
    return code;
}

void DLCodeCanvasJavaScript::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                            const std::shared_ptr<DLLibrary>& library,
                                            const QString& looksmithIdentifier)
{
    // The visitors are registered before the base class sets itself up, so that its initialisation
    // and everything after it can find this language's visitors.
    registerCodeVisitorsOfDLCodeCanvasJavaScript();
    DLCodeProcedural::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeCanvasJavaScript::allIdentifierSuffixes()
{
    // Registers the visitors itself instead of relying on initWithCanvas, since the suffixes are
    // looked up by this class's family name and may be asked for before a generator was
    // initialised.
    registerCodeVisitorsOfDLCodeCanvasJavaScript();
    return identifierSuffixesOfFamily(staticClassInfo().name());
}

// ---------------------------------------------------------------- output

void DLCodeCanvasJavaScript::generate()
{
    // The canvas element's y axis points down whichever way the canvas
    // counts: the code is written as for a flipped canvas, from the origin.
    const DLCanvas::FlippedForCode downwards(canvas());
    // From here on rectangles are written as makeRect objects. pageArguments saves this setting
    // and puts it back, so it still holds when the script is written.
    setGenerateRectAsObject(true);
    requestCGContext();
    // The page's arguments first, so that the helpers their expressions
    // request reach the library; the page's text after the script, so that
    // it preloads the images the script draws (without them loaded, the
    // browser draws no image).
    const QStringList arguments = pageArguments();
    const QString script = sourceJavaScript();
    const QString html = pageWithArguments(arguments);
    // Both files go in before the style class's resources are added, because addLooksmithScript
    // leaves keys that are already present alone.
    m_resources.insert(platform::Value(QStringLiteral("index.html")), platform::Value(html));
    m_resources.insert(platform::Value(QStringLiteral("canvas.js")), platform::Value(script));
    if (pageLoadsLooksmith() && !isPartOfLooksmith())
        addLooksmithScript();
}

// Decides both whether the page gets a script tag for the style class and whether generate
// considers adding that script. An empty identifier would give no file name to load, so it counts
// as no style class.
bool DLCodeCanvasJavaScript::pageLoadsLooksmith() const
{
    return refersToLooksmith() && !looksmithIdentifier().isEmpty();
}

void DLCodeCanvasJavaScript::addLooksmithScript()
{
    // The page loads the style class's script, which defines what the
    // drawing reaches through it (shared items, the drawing functions its
    // symbols call): it is written with the page, not left to the style
    // class's own export.
    const auto document = canvas() ? canvas()->document() : nullptr;
    // The project's names and desks come from the document; without one the style class cannot be
    // built and nothing is added.
    if (!document)
        return;
    // The resolution setting is turned back into the number codeForCanvas reads, 1 or 0, so the
    // style class's script handles the canvas the same way as this drawing.
    const auto looksmith = DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
        looksmithIdentifier(), document->projectName(), document->authorName(), document->companyName(),
        document->desks(), library(), m_isResolutionIndependent ? 1 : 0);
    looksmith->generate();
    const QString examplePage = looksmith->exampleUsageFileName();
    // Copies what the style class generated, except its example page, since this generator writes
    // a page of its own. A key already present wins, which keeps index.html and canvas.js from
    // being replaced.
    for (const auto& [key, value] : looksmith->resources().entries())
        if (key.toString() != examplePage && !m_resources.contains(key))
            m_resources.insert(key, value);
}

QString DLCodeCanvasJavaScript::sourceJavaScript()
{
    // The main resource must be generated before infrastructure() is asked for, because writing
    // the drawing is what requests the helpers. The helpers are then placed ahead of the drawing
    // code.
    generateMainResource();
    const QString main = m_resources.value(platform::Value(mainResource())).toString();
    return shouldGenerateInfrastructure() ? infrastructure() + main : main;
}

// Lists the images among the resources as hidden one-pixel img elements. It sees just what
// m_resources holds at the time of the call, so the script has to be generated first; with no
// images it returns an empty string and the page gets no extra div.
QString DLCodeCanvasJavaScript::imagePreload() const
{
    QStringList images;
    for (const auto& entry : m_resources.entries()) {
        const QString name = entry.first.toString();
        // Images are told apart by the ending of the resource name, and the comparison is
        // case-sensitive: "a.png" is listed, "a.PNG" is not.
        if (name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".jpg")) ||
            name.endsWith(QLatin1String(".gif")))
            images << name;
    }
    if (images.isEmpty())
        return QString();
    const QString deeper = indentString() + QStringLiteral("    ");
    QString text = indentString() + QStringLiteral("<div style=\"display: none\">\n");
    for (const QString& image : images)
        text += deeper + QStringLiteral("<img src=\"%1\" width=\"1\" height=\"1\" alt=\"Preload of %1\" />\n").arg(image);
    return text + indentString() + QStringLiteral("</div>\n");
}

// Writes one argument for each parameter, in the order of parameters(), which is also the order in
// which the drawing function's header names them. The page's call is positional, so the two must
// keep the same order.
QStringList DLCodeCanvasJavaScript::pageArguments()
{
    // The drawing function takes each point and rectangle as one object.
    const bool points = m_generatePointAsObject;
    const bool rects = m_generateRectAsObject;
    m_generatePointAsObject = true;
    m_generateRectAsObject = true;
    QStringList arguments;
    for (const platform::ObjectPtr& parameter : parameters())
        arguments << pageArgumentOfParameter(parameter);
    // The flags go back to their earlier values, since the drawing code written afterwards depends
    // on them: with points as lists, pointFromExpressionX gives "3, 4" instead of "makePoint(3,
    // 4)".
    m_generatePointAsObject = points;
    m_generateRectAsObject = rects;
    return arguments;
}

// Gives the JavaScript text the page passes for one parameter. The text must stand on its own,
// because the page has none of the drawing function's locals in scope.
QString DLCodeCanvasJavaScript::pageArgumentOfParameter(const platform::ObjectPtr& parameter)
{
    if (const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter)) {
        // A frame whose place or size is bound is written in the drawing
        // function over its locals (other parameters, variables), which the
        // page does not have: it passes the rectangle the frame has now.
        const DLFrameRectPlan plan = DLFrameRectPlanOf(frame.get());
        // One bound part is enough: a frame with a fixed place but a width taken from a variable
        // already needs its present values written out.
        const bool bound = plan.x.source != DLFrameRectPart::Source::Value ||
                           plan.y.source != DLFrameRectPart::Source::Value ||
                           plan.width.source != DLFrameRectPart::Source::Value ||
                           plan.height.source != DLFrameRectPart::Source::Value;
        // An unbound frame gets the same expression that declarationOfCGContext uses as its
        // default, so passing it and omitting it draw at the same place.
        if (!bound)
            return visitorOf<DLCodeProcedural_RectangularGraphic>(*frame, *this).frameRectOfGraphic(frame, *this);
        // The plan's own position is used unless the frame needs a transformation; then the origin
        // comes from the rectangle computed for its graphics, while width and height still come
        // from the plan.
        platform::Point origin{plan.x.value, plan.y.value};
        if (plan.needsTransformation)
            origin = DLFrameRectForGraphicsOfFrame(*frame).origin;
        return rectFromExpressionsX(prettyFloat2(origin.x), prettyFloat2(origin.y), prettyFloat2(plan.width.value),
                                    prettyFloat2(plan.height.value));
    }
    if (const auto color = std::dynamic_pointer_cast<DLColor>(parameter))
        return visitorOf<DLCodeProcedural_Color>(*color, *this).colorExpressionOfColor(color, *this);
    // The comment marks the spot for whoever edits the page; null follows it so that the call
    // stays valid JavaScript and later arguments keep their positions.
    if (std::dynamic_pointer_cast<DLImage>(parameter))
        return QStringLiteral("/* Provide Image object here */ null");
    // A variable whose expression names a colour, for example, is passed as that colour's
    // expression. Items that are variables themselves are not followed, nor is the parameter
    // itself, so the recursion goes at most one step and cannot loop.
    if (const auto variable = std::dynamic_pointer_cast<DLVariable>(parameter)) {
        // An expression naming a library item: the page runs outside the
        // drawing function, where the item's local name is not declared,
        // so it passes the item's value.
        if (variable->kind() == DLVariable::KindExpression)
            if (const auto item = variable->value().objectAs<DLLibraryItem>(); item && item != parameter)
                if (!std::dynamic_pointer_cast<DLVariable>(item))
                    return pageArgumentOfParameter(item);
        return visitorOf<DLCodeProcedural_Variable>(*variable, *this).valueExpressionOfVariable(*variable, *this);
    }
    // Gradients and shadows: the page passes none, and the drawing code
    // falls back as for an omitted argument.
    return QStringLiteral("undefined");
}

// Writes the page alone. Its preload list covers the images that m_resources holds at that moment,
// so it is complete once the script has been generated.
QString DLCodeCanvasJavaScript::sourceHTML()
{
    return pageWithArguments(pageArguments());
}

QString DLCodeCanvasJavaScript::pageWithArguments(const QStringList& arguments)
{
    // The first argument is an element id, not an element; the script's opening statement looks it
    // up. It has to match the id of the canvas element written further down.
    QString call = drawingFunctionName() + QStringLiteral("('mainCanvas'");
    for (const QString& argument : arguments)
        call += QStringLiteral(", ") + argument;
    call += QStringLiteral(");");
    // A text value holding "</script>" would end the inline script and run
    // what follows as markup; "<\/" means the same inside a string literal.
    call.replace(QStringLiteral("</"), QStringLiteral("<\\/"));

    const QString level1 = QStringLiteral("    ");
    const QString level2 = level1 + level1;
    const QString level3 = level2 + level1;
    // Without a canvas the element gets a size of zero, and the page text is still complete.
    const QString width = prettyFloat2(canvas() ? canvas()->width() : 0);
    const QString height = prettyFloat2(canvas() ? canvas()->height() : 0);
    QString text;
    text += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n");
    text += level1 + QStringLiteral("<meta charset=\"utf-8\">\n");
    // The script sits beside the page under the name it is written as. A
    // drawing that reaches the style class (its shared items, the drawing
    // functions its symbols call) needs the style class's script, which its
    // own export writes beside the page as "<style class>.js", loaded first.
    if (pageLoadsLooksmith())
        text += level1 + QStringLiteral("<script type=\"text/javascript\" src=\"%1.js\"></script>\n")
                             .arg(foundation::stringBySanitizingHtmlEntities(looksmithIdentifier()));
    text += level1 + QStringLiteral("<script type=\"text/javascript\" src=\"%1\"></script>\n").arg(mainResource());
    text += level1 + QStringLiteral("<script>\n");
    // The browser fires load after the images in the body have arrived, so the call runs once the
    // preloaded images can be drawn.
    text += level2 + QStringLiteral("window.onload = function() {\n");
    text += level3 + call + QLatin1Char('\n');
    text += level2 + QStringLiteral("};\n");
    text += level1 + QStringLiteral("</script>\n");
    text += QStringLiteral("</head>\n<body style=\"margin: 0px;\">\n");
    text += level1 + QStringLiteral("<canvas id=\"mainCanvas\" width=\"%1\" height=\"%2\"></canvas>\n").arg(width, height);
    // imagePreload takes its indentation from the generator's current level, unlike the fixed
    // spaces used for the rest of the page, so the level is raised for this call and put back at
    // once.
    indent();
    text += imagePreload();
    dedent();
    text += QStringLiteral("</body>\n</html>\n");
    return text;
}

// ---------------------------------------------------------------- expressions

QString DLCodeCanvasJavaScript::pointFromExpressionX(const QString& x, const QString& y) const
{
    if (!m_generatePointAsObject)
        return QStringLiteral("%1, %2").arg(x, y);
    // Writing the call obliges the script to define the helper. The expression methods are const,
    // so the request goes through mutableSelf().
    mutableSelf().requestMakePointFunction();
    return QStringLiteral("makePoint(%1, %2)").arg(x, y);
}

QString DLCodeCanvasJavaScript::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return QStringLiteral("makeSize(%1, %2)").arg(x, y);
}

// Gives "1, 2, 3, 4" or "makeRect(1, 2, 3, 4)" for the same input, depending on the rectangle
// flag. All four values are substituted in one step, so a "%2" inside one of them is not taken for
// a placeholder.
QString DLCodeCanvasJavaScript::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                                     const QString& height) const
{
    const QString list = QStringLiteral("%1, %2, %3, %4").arg(x, y, width, height);
    if (!m_generateRectAsObject)
        return list;
    mutableSelf().requestMakeRectFunction();
    return QStringLiteral("makeRect(%1)").arg(list);
}

// For "frame" this gives "makeRect(0, 0, frame.w, frame.h)" with rectangles as objects, and the
// bare list otherwise. The expression is written twice, so it is evaluated twice.
QString DLCodeCanvasJavaScript::rectWithZeroOriginFromRectExpression(const QString& expression) const
{
    return rectFromExpressionsX(QStringLiteral("0"), QStringLiteral("0"), widthRectAccessorFromExpression(expression),
                                heightRectAccessorFromExpression(expression));
}

QString DLCodeCanvasJavaScript::usageExpressionForRectWithIdentifier(const QString& identifier) const
{
    // With rectangles as objects the name can be handed on as it is; otherwise its fields are
    // spelled out to match the bare lists that rectFromExpressionsX writes.
    if (m_generateRectAsObject)
        return identifier;
    return QStringLiteral("%1.x, %1.y, %1.w, %1.h").arg(identifier);
}

QString DLCodeCanvasJavaScript::boundsFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Bounds");
}

QString DLCodeCanvasJavaScript::widthFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".w");
}

QString DLCodeCanvasJavaScript::heightFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".h");
}

QString DLCodeCanvasJavaScript::minXFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".x");
}

QString DLCodeCanvasJavaScript::minYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".y");
}

QString DLCodeCanvasJavaScript::maxXFromExpression(const QString& expression) const
{
    return QStringLiteral("%1.x + %1.w").arg(expression);
}

QString DLCodeCanvasJavaScript::maxYFromExpression(const QString& expression) const
{
    return QStringLiteral("%1.y + %1.h").arg(expression);
}

QString DLCodeCanvasJavaScript::midXFromExpression(const QString& expression) const
{
    return QStringLiteral("%1.x + %1.w/2").arg(expression);
}

QString DLCodeCanvasJavaScript::midYFromExpression(const QString& expression) const
{
    return QStringLiteral("%1.y + %1.h/2").arg(expression);
}

QString DLCodeCanvasJavaScript::maxFromExpression1(const QString& expression1, const QString& expression2) const
{
    return QStringLiteral("Math.max(%1, %2)").arg(expression1, expression2);
}

QString DLCodeCanvasJavaScript::minFromExpression1(const QString& expression1, const QString& expression2) const
{
    return QStringLiteral("Math.min(%1, %2)").arg(expression1, expression2);
}

QString DLCodeCanvasJavaScript::isFiniteFromExpression(const QString& expression) const
{
    return QStringLiteral("isFinite(%1)").arg(expression);
}

QString DLCodeCanvasJavaScript::floorFromExpression(const QString& expression) const
{
    return QStringLiteral("Math.floor(%1)").arg(expression);
}

QString DLCodeCanvasJavaScript::ceilFromExpression(const QString& expression) const
{
    return QStringLiteral("Math.ceil(%1)").arg(expression);
}

QString DLCodeCanvasJavaScript::widthRectAccessorFromExpression(const QString& expression) const
{
    // Sizes and rectangles use the same field names, w and h, so the rectangle accessors can share
    // the plain ones. A renamed field would also have to change in rectAsList and in the
    // makePoint, makeSize and max and mid expressions.
    return widthFromExpression(expression);
}

QString DLCodeCanvasJavaScript::heightRectAccessorFromExpression(const QString& expression) const
{
    return heightFromExpression(expression);
}

QString DLCodeCanvasJavaScript::xRectAccessorFromExpression(const QString& expression) const
{
    return minXFromExpression(expression);
}

QString DLCodeCanvasJavaScript::yRectAccessorFromExpression(const QString& expression) const
{
    return minYFromExpression(expression);
}

QString DLCodeCanvasJavaScript::originRectAccessorFromExpression(const QString& expression) const
{
    mutableSelf().requestMakePointFunction();
    return QStringLiteral("makePoint(%1.x, %1.y)").arg(expression);
}

QString DLCodeCanvasJavaScript::sizeRectAccessorFromExpression(const QString& expression) const
{
    mutableSelf().requestMakeSizeFunction();
    return QStringLiteral("makeSize(%1.w, %1.h)").arg(expression);
}

QString DLCodeCanvasJavaScript::lengthStringAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".length");
}

QString DLCodeCanvasJavaScript::rounded(const QString& expression, const QString& constant) const
{
    return roundedWithFloorFunction(expression, constant, QStringLiteral("Math.floor"));
}

QString DLCodeCanvasJavaScript::sanitizedStringExpressionForString(const QString& string) const
{
    return foundation::sanitizedLiteralStringForJavaScript(string);
}

QString DLCodeCanvasJavaScript::boolExpressionForBool(bool value) const
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString DLCodeCanvasJavaScript::commentWithContent(const QString& content) const
{
    // A JavaScript "//" comment ends at the line break, so text spread over several lines would
    // run on as code; it goes through singleLineCommentText first.
    return QStringLiteral("// ") + singleLineCommentText(content);
}

QString DLCodeCanvasJavaScript::warningWithMessage(const QString& message) const
{
    return QStringLiteral("//WARNING: ") + singleLineCommentText(message);
}

QString DLCodeCanvasJavaScript::usageExpressionForResizingBehaviorStretch() const
{
    return QStringLiteral("'stretch'");
}

// ---------------------------------------------------------------- statements

QString DLCodeCanvasJavaScript::saveGraphicsState() const
{
    // The statement uses the local "context", so its declaration is requested along with it. The
    // scale, translate and restore statements do the same.
    mutableSelf().requestCGContext();
    return QStringLiteral("context.save();");
}

QString DLCodeCanvasJavaScript::restoreGraphicsState() const
{
    mutableSelf().requestCGContext();
    return QStringLiteral("context.restore();");
}

QString DLCodeCanvasJavaScript::scaleContextByX(const QString& x, const QString& y) const
{
    mutableSelf().requestCGContext();
    return QStringLiteral("context.scale(%1, %2);").arg(x, y);
}

QString DLCodeCanvasJavaScript::translateContextByX(const QString& x, const QString& y) const
{
    mutableSelf().requestCGContext();
    return QStringLiteral("context.translate(%1, %2);").arg(x, y);
}

QString DLCodeCanvasJavaScript::codeForDrawingImage(const QString& image, const QString& rect) const
{
    // The browser's drawImage takes the position and size as four separate numbers, not as an
    // object, so a makeRect expression is unwrapped first.
    return QStringLiteral("context.drawImage(%1, %2);").arg(image, canvasjs::rectAsList(rect));
}

QString DLCodeCanvasJavaScript::codeForWidthOfImage(const QString& image) const
{
    return image + QStringLiteral(".width");
}

QString DLCodeCanvasJavaScript::codeForHeightOfImage(const QString& image) const
{
    return image + QStringLiteral(".height");
}

QString DLCodeCanvasJavaScript::codeForPathAddClip(const QString&) const
{
    // The path is the context's current path.
    return QStringLiteral("context.clip();");
}

// ---------------------------------------------------------------- declarations

QString DLCodeCanvasJavaScript::canvasResolutionStatement() const
{
    return m_isResolutionIndependent
        ? QStringLiteral("canvas = initializeCanvas(typeof canvas === 'string' ? document.getElementById(canvas) : "
                         "canvas);")
        : QStringLiteral("canvas = typeof canvas === 'string' ? document.getElementById(canvas) : canvas;");
}

// Writes the opening statements of the drawing function. Their order matters: "canvas" must be
// resolved to an element before getContext is called on it.
QString DLCodeCanvasJavaScript::declarationOfCGContext() const
{
    DLCodeCanvasJavaScript& self = mutableSelf();
    // The statements refer to the browser's window and document, so both names are registered with
    // the generator's identifiers.
    self.registerIdentifier(QStringLiteral("window"));
    self.registerIdentifier(QStringLiteral("document"));
    QStringList statements = {canvasResolutionStatement()};
    // An omitted frame argument draws at the designed place.
    for (const platform::ObjectPtr& parameter : parameters()) {
        const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter);
        if (!frame)
            continue;
        const QString designed =
            visitorOf<DLCodeProcedural_RectangularGraphic>(*frame, self).frameRectOfGraphic(frame, self);
        // The test is for undefined, so a left-out argument gets the designed rectangle, while an
        // explicit null is kept as passed.
        statements << QStringLiteral("%1 = %1 === undefined ? %2 : %1;").arg(frame->identifier(), designed);
    }
    statements << QStringLiteral("var context = canvas.getContext('2d');");
    // The ratio is read from a property of the canvas, and just in the form that passed the canvas
    // through initializeCanvas.
    if (m_isResolutionIndependent)
        statements << QStringLiteral("var pixelRatio = canvas.drawlumePixelRatio;");
    // The first statement carries no indentation of its own; the caller places it, and the
    // following ones are lined up here.
    return statements.join(QLatin1Char('\n') + indentString());
}

QString DLCodeCanvasJavaScript::declarationOfIsRetinaConstant() const
{
    return QStringLiteral("var isRetina = window.devicePixelRatio >= 2;");
}

QString DLCodeCanvasJavaScript::declarationOfMissingColor() const
{
    return QStringLiteral("var missingColor = 'rgba(255, 0, 0, 1)';");
}

QString DLCodeCanvasJavaScript::declarationOfMissingGradient() const
{
    mutableSelf().registerIdentifier(QStringLiteral("missingGradient"));
    const QString deeper = indentString() + QStringLiteral("    ");
    return QStringLiteral("function missingGradient(g) {\n") + deeper +
        QStringLiteral("g.addColorStop(0, 'rgba(0, 0, 0, 1)');\n") + deeper +
        QStringLiteral("g.addColorStop(1, 'rgba(255, 0, 0, 1)');\n") + deeper + QStringLiteral("return g;\n") +
        indentString() + QStringLiteral("}");
}

QString DLCodeCanvasJavaScript::declarationOfMissingShadow() const
{
    mutableSelf().registerIdentifier(QStringLiteral("missingShadow"));
    const QString deeper = indentString() + QStringLiteral("    ");
    return QStringLiteral("function missingShadow(g) {\n") + deeper + QStringLiteral("context.shadowOffsetX = 5;\n") +
        deeper + QStringLiteral("context.shadowOffsetY = 5;\n") + deeper + QStringLiteral("context.shadowBlur = 10;\n") +
        deeper + QStringLiteral("context.shadowColor = 'rgba(255, 0, 0, 1)';\n") + indentString() +
        QStringLiteral("}");
}

QString DLCodeCanvasJavaScript::declarationOfMissingImage() const
{
    mutableSelf().registerIdentifier(QStringLiteral("missingImage"));
    return QStringLiteral("var missingImage = new Image();\n") + indentString() +
        QStringLiteral("missingImage.src = 'images/missingImage.png';");
}

QString DLCodeCanvasJavaScript::declarationOfCGColorSpace() const
{
    return QStringLiteral("!CanvasJSCGColorSpaceCodeGenError!");
}

// Where the canvas's origin sits in the element, measured from the top left corner with y
// downwards. resizingPrefix and resizingSuffix both use it to decide whether the drawing has to be
// moved.
platform::Point DLCodeCanvasJavaScript::originInElement() const
{
    if (!canvas())
        return {};
    const platform::Point origin = canvas()->origin();
    // Turns the height around: with a height of 100, an origin of (10, 30) lands at (10, 70), and
    // an origin of (0, 100) lands at (0, 0), which needs no move.
    const platform::Point placed{origin.x, canvas()->height() - origin.y};
    // A value that is not finite would end up as unusable text in the translate call, so it counts
    // as no move.
    if (!std::isfinite(placed.x) || !std::isfinite(placed.y))
        return {};
    return placed;
}

QString DLCodeCanvasJavaScript::resizingPrefix() const
{
    // The coordinates count from the canvas's origin: the drawing is moved
    // to where the origin sits in the element (inside the resized frame).
    const platform::Point origin = originInElement();
    const bool moved = !DLPointNearlyEqual(origin, platform::Point{0, 0});
    const QString move = moved ? translateContextByX(prettyFloat2(origin.x), prettyFloat2(origin.y)) : QString();
    // Without resizing, the move needs its own save, since no preamble comes before it. With
    // neither a move nor resizing nothing is written, and resizingSuffix then writes no restore.
    if (!shouldGenerateResizingMethod())
        return moved ? saveGraphicsState() + QLatin1Char('\n') + indentString() + move : QString();
    const QString preamble = mutableSelf().resizingPreambleWithResizedFrame([this](const QString& canvasRect) {
            return QStringLiteral("applyResizingBehavior(%1, %2, %3)")
                .arg(resizingIdentifier(), canvasRect, resizingFrameIdentifier());
        });
    // The move follows the preamble because canvas transformations build on one another: the
    // offset is then counted, and scaled, within the resized frame.
    return moved ? preamble + QLatin1Char('\n') + indentString() + move : preamble;
}

QString DLCodeCanvasJavaScript::resizingSuffix() const
{
    // Must test the same conditions as resizingPrefix. If the two differed, a save would lack its
    // restore, or a restore would undo a state saved by the caller.
    if (!shouldGenerateResizingMethod() && DLPointNearlyEqual(originInElement(), platform::Point{0, 0}))
        return QString();
    return restoreGraphicsState();
}

// ---------------------------------------------------------------- the drawing function

QString DLCodeCanvasJavaScript::drawingFunctionName() const
{
    // An identifier "button" gives "drawButton". The header and the page's call both take the name
    // from here, so they agree.
    return QStringLiteral("draw") + foundation::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier()
                                                                                        : QString());
}

// Opens the drawing function. The text is put together before the level is raised, so the header
// stays at the outer level and the body sits one deeper; areaSuffix lowers it again before writing
// the closing brace.
QString DLCodeCanvasJavaScript::areaPrefix() const
{
    DLCodeCanvasJavaScript& self = mutableSelf();
    self.registerIdentifier(QStringLiteral("canvas"));
    const QString header =
        self.drawingMethodHeaderWithPrefix(drawingFunctionName(), QString(), false, QString(), false);
    const QString text = indentString() + header + curlyLeft() + QLatin1Char('\n');
    self.indent();
    return text;
}

QString DLCodeCanvasJavaScript::areaSuffix() const
{
    mutableSelf().dedent();
    return indentString() + QStringLiteral("}\n");
}

// Writes "function <prefix>(canvas, ...)" and registers each name it uses. It also requests the
// helpers a caller needs to build the arguments, even if the drawing code itself does not use
// them.
QString DLCodeCanvasJavaScript::drawingMethodHeaderWithPrefix(const QString& prefix, const QString&, bool,
                                                              const QString&, bool forImage)
{
    registerIdentifier(prefix);
    QStringList names = {QStringLiteral("canvas")};
    for (const platform::ObjectPtr& parameter : parameters()) {
        QString name;
        if (const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter)) {
            name = frame->identifier();
        } else if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter)) {
            name = item->identifier();
            if (std::dynamic_pointer_cast<DLGradient>(item))
                requestMakeGradientFunction();
            else if (std::dynamic_pointer_cast<DLShadow>(item))
                requestMakeShadowFunction();
            else if (std::dynamic_pointer_cast<DLColor>(item))
                requestMakeColorFunction();
            else if (std::dynamic_pointer_cast<DLVariable>(item)) {
                // Just points, sizes and rectangles have a helper here; for other types the caller
                // passes a plain value and nothing is requested.
                switch (item->type()) {
                case canvasjs::kPointType: requestMakePointFunction(); break;
                case canvasjs::kSizeType: requestMakeSizeFunction(); break;
                case canvasjs::kRectType: requestMakeRectFunction(); break;
                default: break;
                }
            }
        } else {
            continue;
        }
        registerIdentifier(name);
        names << name;
    }
    // The resizing parameters come last so that a call can leave them out, as the page's call
    // does. A header written for an image has none.
    if (shouldGenerateResizingMethod() && !forImage) {
        requestResizingInfrastructure();
        registerIdentifier(resizingFrameIdentifier());
        registerIdentifier(resizingIdentifier());
        registerHelperIdentifier(resizingIdentifier());
        // The caller passes the target frame as a rectangle object, so the helper has to exist
        // even if the drawing itself has no other use for it.
        requestMakeRectFunction();
        names << resizingFrameIdentifier() << resizingIdentifier();
    }
    return QStringLiteral("function %1(%2)").arg(prefix, names.join(QStringLiteral(", ")));
}

// Writes a call to another drawing function, such as "Kit.drawButton(canvas, frame, true);" for
// the target "Kit". JavaScript arguments are positional, so the parameter names are registered but
// do not appear in the text.
QString DLCodeCanvasJavaScript::codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                                             const QStringList& parameterNames,
                                                             const QStringList& parameterExpressions)
{
    DL_SOFT_ASSERT(parameterNames.size() == parameterExpressions.size(),
                   QStringLiteral("Parameter names should have matching number of parameter expressions"));
    registerIdentifier(prefix);
    QString text = indentString() + QStringLiteral("%1.%2(canvas").arg(target, prefix);
    // If the two lists differ in length, the surplus entries are dropped, so that neither list is
    // read past its end.
    const qsizetype count = std::min(parameterNames.size(), parameterExpressions.size());
    for (qsizetype i = 0; i < count; ++i) {
        registerIdentifier(parameterNames[i]);
        text += QStringLiteral(", ") + parameterExpressions[i];
    }
    return text + QStringLiteral(");\n");
}

// Fills the canvas JavaScript slot of the factory table, so that code holding the table can create
// this generator as a plain DLCode without naming its class.
void installCanvasJavaScriptTargetFactories(DLCodeTargetFactories& factories)
{
    factories.canvasJavaScript = [](const auto& canvas, const auto& selection, const auto& library,
                                    qint64 resolutionBehavior, const QString& looksmithIdentifier) {
        return std::shared_ptr<DLCode>(DLCodeCanvasJavaScript::codeForCanvas(canvas, selection, library,
                                                                             resolutionBehavior, looksmithIdentifier));
    };
}
