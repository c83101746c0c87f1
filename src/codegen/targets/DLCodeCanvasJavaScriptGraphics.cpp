// The JavaScript text of graphics: transforms, compositing, canvas layers,
// the outlines of rectangles and ovals, clips by frames and symbols, and the
// call that draws a symbol through its canvas's drawing function.

#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace codegen::javascript {

namespace {

// Turns one bare statement into a line of output, so that the functions below can join their
// results without thinking about indentation or line ends.
QString gLine(const QString& text, const DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(text, code);
}

// A generator of another kind yields the point (0, 0). With that, layerSetUp writes no translation
// and drawBackLine draws at the origin.
platform::Point originInElement(DLCodeProcedural& code)
{
    const auto* js = javaScriptGenerator(code);
    return js ? js->originInElement() : platform::Point{};
}


// The canvas and context a layer function draws into, the size of the
// drawing function's own canvas.
QString layerSetUp(DLCodeProcedural& code)
{
    // The statements go inside a function nested in the drawing function. Its local "canvas" and
    // "context" hide the outer variables of the same names, so the drawing code that follows
    // reaches the layer without being written differently, while pixelRatio is still read from the
    // surrounding scope.
    const bool independent = isResolutionIndependent(code);
    QString text = gLine(code.declarationOfVariableWithIdentifier(QStringLiteral("canvas"), QStringLiteral("var"),
                                                                  QStringLiteral("document.createElement('canvas')")),
                         code);
    // The size must be set before any transform is written: assigning a canvas's width or height
    // clears it and resets its context, which would lose the scale and translation below.
    text += gLine(QStringLiteral("canvas.width = width;"), code);
    text += gLine(QStringLiteral("canvas.height = height;"), code);
    // Width and height arrive in device pixels, so the style size divides by the ratio. A 200
    // pixel wide layer at ratio 2 is 100 units wide.
    if (independent) {
        text += gLine(QStringLiteral("canvas.style.width = canvas.width/pixelRatio + 'px';"), code);
        text += gLine(QStringLiteral("canvas.style.height = canvas.height/pixelRatio + 'px';"), code);
        text += gLine(QStringLiteral("canvas.drawlumePixelRatio = pixelRatio;"), code);
    }
    text += gLine(code.declarationOfVariableWithIdentifier(QStringLiteral("context"), QStringLiteral("var"),
                                                           QStringLiteral("%1.getContext('2d')")
                                                               .arg(QStringLiteral("canvas"))),
                  code);
    text += QLatin1Char('\n');
    if (independent)
        text += gLine(QStringLiteral("context.scale(pixelRatio, pixelRatio);"), code);
    // The drawing counts from the canvas's origin: the layer holds the
    // element's area with the origin where it sits in the element.
    const platform::Point origin = originInElement(code);
    // Written after the scale, so the origin is given in drawing units. With ratio 2 and origin
    // (10, 20), the drawing's point (0, 0) lands on pixel (20, 40) of the layer.
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0}))
        text += gLine(code.translateContextByX(code.prettyFloat2(origin.x), code.prettyFloat2(origin.y)), code);
    return text;
}

// Registers the names that the layer function brings into the script: its own and those of its two
// parameters. The closing functions don't receive the returned name but build it again from the
// identifier and "CanvasLayer", so the suffix has to stay the same in all of these places.
QString registerLayer(const DLGraphic& graphic, DLCodeProcedural& code)
{
    const QString name = graphic.identifier() + QStringLiteral("CanvasLayer");
    code.registerIdentifier(name);
    code.registerHelperIdentifier(QStringLiteral("width"));
    code.registerHelperIdentifier(QStringLiteral("height"));
    return name;
}

// The layer's canvas drawn back with its origin at the origin of the
// context around it.
QString drawBackLine(const QString& layer, DLCodeProcedural& code)
{
    // This line runs outside the layer function, where "canvas" is the surrounding canvas, so the
    // layer gets the same pixel size. The surrounding context is already moved by the origin;
    // drawing at the negated origin cancels that and lays the two canvases exactly over each
    // other.
    const platform::Point origin = originInElement(code);
    return gLine(QStringLiteral("context.drawImage(%1(canvas.width, canvas.height), %2, %3%4);")
                     .arg(layer, code.prettyFloat2(-origin.x), code.prettyFloat2(-origin.y),
                          isResolutionIndependent(code)
                                     ? QStringLiteral(", canvas.width/pixelRatio, canvas.height/pixelRatio")
                                     : QString()),
                 code);
}

// The opacity and compositing lines of a graphic where they apply.
QString compositingLines(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                         const DLRectangularGraphic& r, DLCodeProcedural& code)
{
    // Both settings stay in force on the context until its state is restored, so they affect
    // whatever is drawn after them up to that point.
    const DLIsolation isolation = DLIsolationOf(r);
    QString text;
    if (isolation.alpha)
        text += gLine(QStringLiteral("context.globalAlpha = %1;").arg(visitor.usageExpressionForAlphaOfGraphic(graphic, code)),
                      code);
    if (isolation.blendMode)
        text += gLine(QStringLiteral("context.globalCompositeOperation = %1;")
                          .arg(visitor.usageExpressionForBlendModeOfGraphic(graphic, code)),
                      code);
    return text;
}

} // namespace

// ---------------------------------------------------------------- transform and compositing

QString blendMode(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    // The canvas's compositing operations by blend-mode number; the two
    // modes the canvas has no operation for are empty.
    static const std::array<const char*, 28> names = {
        "source-over", "multiply",    "screen",           "overlay",        "darken",          "lighten",
        "color-dodge", "color-burn",  "soft-light",       "hard-light",     "difference",      "exclusion",
        "hue",         "saturation",  "color",            "luminosity",     "",                "copy",
        "source-in",   "source-out",  "source-atop",      "destination-over", "destination-in", "destination-out",
        "destination-atop", "xor",    "",                 "lighter",
    };
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get());
    // A null graphic, or one that is not rectangular, counts as mode 0 and gives 'source-over'
    // without a warning.
    const qint64 mode = r ? r->blendMode() : 0;
    const char* name = mode >= 0 && mode < qint64(names.size()) ? names[size_t(mode)] : "";
    // Numbers outside the table and the two empty entries, 16 and 26, meet here: the user gets a
    // warning naming the graphic, and the script falls back to 'source-over', so the assignment
    // still holds a valid operation.
    if (*name == '\0') {
        DLCodeWarning::Objects affected;
        if (graphic)
            affected.insert(graphic);
        code.addWarningWithMessage(QStringLiteral("Unsupported blend mode."), affected, true);
        name = names[0];
    }
    return QStringLiteral("'%1'").arg(QLatin1String(name));
}

// Opens the transform that endTransform closes. The save is written even without a graphic or when
// no step applies, because the closing restore is written unconditionally and the two must
// balance.
QString beginTransform(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                       DLCodeProcedural& code)
{
    QString text = gLine(code.saveGraphicsState(), code);
    if (graphic) {
        const auto steps = DLCodeProcedural_RectangularGraphic::transformStepsOfGraphic(*graphic);
        // Canvas transforms apply to points in the reverse of the order written: a point is
        // scaled, then rotated, then moved to the anchor. With anchor (10, 20), rotation 90 and
        // scale 2, the point (1, 0) becomes (2, 0), then (0, 2), then (10, 22). Reordering the
        // steps would move the drawing.
        if (steps.translate)
            text += gLine(code.translateContextByX(visitor.usageExpressionForAnchorXOfGraphic(graphic, code),
                                                   visitor.usageExpressionForAnchorYOfGraphic(graphic, code)),
                          code);
        // The model's angle is in degrees and the canvas takes radians, so 90 becomes about 1.571.
        if (steps.rotate)
            text += gLine(QStringLiteral("context.rotate(%1 * Math.PI / 180);")
                              .arg(visitor.usageExpressionForRotationOfGraphic(graphic, code)),
                          code);
        if (steps.scale)
            text += gLine(code.scaleContextByX(visitor.usageExpressionForScaleXOfGraphic(graphic, code),
                                               visitor.usageExpressionForScaleYOfGraphic(graphic, code)),
                          code);
    }
    return text + QLatin1Char('\n');
}

// The restore drops the transform together with anything else set on the context since the
// matching save, such as a clip or an opacity.
QString endTransform(DLCodeProcedural& code)
{
    return QLatin1Char('\n') + gLine(code.restoreGraphicsState(), code);
}

// Gives the same answer that beginTransparencyLayer and endTransparencyLayer use to choose between
// a layer function and direct drawing; null and graphics that are not rectangular never use a
// layer.
bool drawsThroughCanvasLayer(const std::shared_ptr<DLGraphic>& graphic)
{
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get());
    return r && DLIsolationOf(*r).layer;
}

// Must be paired with endTransparencyLayer on the same graphic. With a layer, the text returned
// leaves a function open and the indentation raised, and whatever is generated in between becomes
// that function's body.
QString beginTransparencyLayer(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                               DLCodeProcedural& code)
{
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get());
    if (!r)
        return QString();
    // Without a layer the opacity and blend mode go straight onto the context and act on each
    // drawing operation separately. Two overlapping opaque shapes at opacity 0.5 would then cover
    // 0.75 where they overlap; collected in a layer first, they cover 0.5 throughout.
    if (!DLIsolationOf(*r).layer)
        return gLine(code.saveGraphicsState(), code) + compositingLines(visitor, graphic, *r, code);
    const QString layer = registerLayer(*r, code);
    QString text(QLatin1Char('\n'));
    text += gLine(QStringLiteral("function %1(width, height)").arg(layer), code);
    text += gLine(QStringLiteral("{"), code);
    code.indent();
    return text + layerSetUp(code);
}

QString endTransparencyLayer(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             DLCodeProcedural& code)
{
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get());
    if (!r)
        return QString();
    // The choice is worked out again from the graphic, not remembered, so its isolation must not
    // change between the two calls, or the braces and saved states would no longer match.
    if (!DLIsolationOf(*r).layer)
        return gLine(code.restoreGraphicsState(), code);
    QString text = gLine(QStringLiteral("return canvas;"), code);
    code.dedent();
    text += gLine(QStringLiteral("}"), code);
    text += QLatin1Char('\n');
    // The layer function is closed by now, so "context" means the surrounding context again. The
    // opacity and blend mode are set there and thus act once, on the finished picture, and the
    // restore keeps them from later drawing.
    text += gLine(code.saveGraphicsState(), code);
    text += compositingLines(visitor, graphic, *r, code);
    text += drawBackLine(r->identifier() + QStringLiteral("CanvasLayer"), code);
    text += gLine(code.restoreGraphicsState(), code);
    return text;
}

// ---------------------------------------------------------------- groups

QString groupPrefix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLCodeProcedural& code)
{
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return QString();
    QString text;
    // Nesting runs from the outside in: layer function, transform, saved state for the clip.
    // groupSuffix closes them in the opposite order and repeats the same tests, so a condition
    // changed here has to change there too.
    if (group->isIsolated()) {
        code.registerIdentifier(group->identifier());
        const QString layer = registerLayer(*group, code);
        text += QLatin1Char('\n');
        text += gLine(QStringLiteral("function %1(width, height) {").arg(layer), code);
        code.indent();
        text += layerSetUp(code);
    }
    // A group that was optimized away writes no transform of its own; its clip and layer are still
    // handled.
    if (!code.groupsOptimizedAway().contains(group->key()))
        text += visitor.beginTransformOfGraphic(graphic, code);
    // A canvas clip can only be narrowed, so the way to end it is to restore a state saved before
    // it was set.
    if (group->clip())
        text += gLine(code.saveGraphicsState(), code);
    return text;
}

QString groupSuffix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLCodeProcedural& code)
{
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return QString();
    const bool isolated = group->isIsolated();
    QString text;
    // The clip's state was saved last and so is restored first, inside the transform and before
    // the layer function returns.
    if (group->clip())
        text += gLine(code.restoreGraphicsState(), code);
    if (!code.groupsOptimizedAway().contains(group->key()))
        text += visitor.endTransformInCode(code);
    if (isolated) {
        text += gLine(QStringLiteral("return canvas;"), code);
        code.dedent();
        text += gLine(QStringLiteral("}"), code);
    }
    text += QLatin1Char('\n');
    if (isolated)
        text += gLine(code.saveGraphicsState(), code);
    // For an isolated group this comes after the layer function is closed and before its canvas is
    // drawn back, so the shadow falls from the group's combined picture and not from its single
    // parts.
    if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(group->shadow()); shadow && !shadow->isNull()) {
        const auto* variable = DLCodeProcedural_Graphic::itemVariableForProperty(*group, QStringLiteral("shadow"), code);
        text += visitorOf<DLCodeProcedural_Shadow>(*shadow, code).setShadow(shadow, variable, code);
    }
    text += compositingLines(visitor, graphic, *group, code);
    if (isolated) {
        text += drawBackLine(group->identifier() + QStringLiteral("CanvasLayer"), code);
        text += gLine(code.restoreGraphicsState(), code);
    }
    return text;
}

// ---------------------------------------------------------------- clips

QString frameClip(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& frame,
                  DLCodeProcedural& code)
{
    if (!frame)
        return QString();
    code.requestCGContext();
    // A frame that resizes nothing is never declared: it clips to its
    // rectangle as written in place.
    const auto& parameters = code.parameters();
    // Being declared means that a variable or function parameter carries the frame's name. Frames
    // passed as parameters are looked up separately, since they may be absent from the used
    // frames.
    const bool declared = code.optimizedUsedFrames().contains(frame.get())
        || std::find(parameters.begin(), parameters.end(), frame) != parameters.end();
    QString rect;
    {
        // While the switch is in force, rectangle expressions are not built as objects, because
        // context.rect takes four separate numbers. The braces end its effect before the lines
        // below are written.
        const RectAsObjectSwitch off(code, false);
        rect = declared ? QStringLiteral("%1.x, %1.y, %1.w, %1.h").arg(frame->identifier())
                        : canvasjs::rectAsList(visitor.frameRectOfGraphic(frame, code));
    }
    // Starting a new path matters: otherwise the rectangle would be added to whatever path is
    // current, and the clip would cover both. No state is saved here, so the clip lasts until the
    // caller's next restore.
    QString text = gLine(QStringLiteral("context.beginPath();"), code);
    text += gLine(QStringLiteral("context.rect(%1);").arg(rect), code);
    text += gLine(QStringLiteral("context.clip();"), code);
    return text;
}

QString symbolClip(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code)
{
    if (!symbol)
        return QString();
    // The text below refers to the variable named by the identifier and "Rect", for example
    // badgeRect for the symbol badge. The request is what asks for its declaration.
    code.requestRectForGraphic(symbol);
    code.requestCGContext();
    QString rect;
    {
        const RectAsObjectSwitch off(code, false);
        rect = canvasjs::rectAsList(code.usageExpressionForRectWithIdentifier(symbol->identifier() + QStringLiteral("Rect")));
    }
    QString text = gLine(QStringLiteral("context.beginPath();"), code);
    text += gLine(QStringLiteral("context.rect(%1);").arg(rect), code);
    text += gLine(QStringLiteral("context.clip();"), code);
    return text;
}

// Every drawing function of this target counts downwards from its canvas's
// origin and moves itself to where that origin sits: the caller only moves
// to the symbol's rectangle, whichever way the provider's y axis points.
QString symbolTransformation(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    const auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic);
    // A symbol without a provider has no drawing function to call, so there is nothing to move
    // for.
    if (!symbol || !symbol->symbolProvider())
        return QString();
    code.requestRectForGraphic(graphic);
    const QString rect = graphic->identifier() + QStringLiteral("Rect");
    return DLCodeProcedural_Graphic::line(
               code.translateContextByX(code.xRectAccessorFromExpression(rect), code.yRectAccessorFromExpression(rect)),
               code)
        + QStringLiteral("\n");
}

// Returns an empty text unless the object is the very one behind the provider's symbol frame
// parameter, so a caller can tell an ordinary argument from the frame.
QString symbolFrameArgument(const platform::ObjectPtr& object, const std::shared_ptr<DLGraphic>& graphic,
                            DLCodeProcedural& code)
{
    const auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    const auto symbolFrame = provider ? provider->symbolFrameParameter() : nullptr;
    if (!symbolFrame || symbolFrame->object() != object)
        return QString();
    // The frame's corner at the symbol's corner, in the provider's own
    // counting: downwards from the origin, which its function moves to.
    const auto canvas = std::dynamic_pointer_cast<DLCanvas>(provider);
    // A canvas's origin is turned here into a distance from its top edge. With height 100 and
    // origin (10, 30) it becomes (10, 70), and the argument starts at (-10, -70). The provider's
    // function moves by (10, 70), so the frame's corner ends exactly on the symbol's corner, with
    // the symbol's width and height.
    const platform::Point origin = canvas ? platform::Point{canvas->origin().x, canvas->height() - canvas->origin().y}
                                          : provider->originConsideringFlipness();
    code.requestRectForGraphic(graphic);
    const QString rect = graphic->identifier() + QStringLiteral("Rect");
    return code.rectFromExpressionsX(code.prettyFloat2(-origin.x), code.prettyFloat2(-origin.y),
                                     code.widthRectAccessorFromExpression(rect),
                                     code.heightRectAccessorFromExpression(rect));
}

QString symbolCall(DLCodeProcedural_Symbol& visitor, const std::shared_ptr<DLGraphic>& graphic,
                   DLCodeProcedural& code)
{
    QString method;
    QStringList names;
    QStringList expressions;
    if (!visitor.callOfSymbol(graphic, code, &method, &names, &expressions))
        return QString();
    // The arguments are positional: they follow the provider's function's
    // declaration, which lists the frames after the other parameters and
    // the target frame and the resizing behaviour last.
    const auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    // Lists of unequal length can't be paired and so are not reordered;
    // codeForCallingMethodOnTarget deals with the mismatch.
    if (provider && names.size() == expressions.size()) {
        // Without a symbol frame, callOfSymbol's lists begin with the target frame and the
        // resizing behaviour, and these two are skipped here and put last. The names targetFrame,
        // resizing, a, frame, b thus become a, b, frame, targetFrame, resizing.
        const qsizetype resizing = provider->hasSymbolFrame() ? 0 : 2;
        QStringList leadingNames, leadingExpressions, frameNames, frameExpressions;
        qsizetype index = resizing;
        for (const auto& parameter : provider->symbolParameters()) {
            if (index >= names.size())
                break;
            const bool frame = std::dynamic_pointer_cast<DLFrame>(parameter->object()) != nullptr;
            (frame ? frameNames : leadingNames) << names[index];
            (frame ? frameExpressions : leadingExpressions) << expressions[index];
            ++index;
        }
        // Reordering takes place when the parameters account for all the arguments. If some are
        // left over, the original order stays, since rebuilding the lists would drop them.
        if (index == names.size()) {
            names = leadingNames + frameNames + names.mid(0, resizing);
            expressions = leadingExpressions + frameExpressions + expressions.mid(0, resizing);
        }
    }
    code.noteLooksmithReference();
    return code.codeForCallingMethodOnTarget(code.looksmithIdentifier(), method, names, expressions);
}

// ---------------------------------------------------------------- outlines

QString roundedRectangleOutline(DLCodeProcedural_RoundedRectangle& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                DLCodeProcedural& code)
{
    const auto* r = dynamic_cast<const DLRoundedRectangle*>(graphic.get());
    if (!r)
        return QString();
    code.requestCGContext();
    auto* js = javaScriptGenerator(code);
    // A bound radius gets its value when the script runs, so a radius of 0 in the model proves
    // nothing and must not select the plain rectangle below.
    const bool radiusBound = DLCodeProcedural_Graphic::isPropertyBound(*r, QStringLiteral("cornerRadius"));
    const bool topLeft = r->isTopLeftCornerRounded();
    const bool topRight = r->isTopRightCornerRounded();
    const bool bottomRight = r->isBottomRightCornerRounded();
    const bool bottomLeft = r->isBottomLeftCornerRounded();
    const bool anyRounded = topLeft || topRight || bottomRight || bottomLeft;

    if (!radiusBound && (DLNearlyEqual(r->cornerRadius(), 0) || !anyRounded)) {
        QString rect;
        {
            const RectAsObjectSwitch off(code, false);
            rect = canvasjs::rectAsList(visitor.usageExpressionForFrameRectOfGraphic(graphic, code));
        }
        return gLine(QStringLiteral("context.beginPath();"), code)
            + gLine(QStringLiteral("context.rect(%1);").arg(rect), code);
    }
    if (topLeft && topRight && bottomRight && bottomLeft) {
        // The helper has to be requested wherever its call is written, or the support library
        // would lack roundedRect and the script would fail when drawing.
        if (js)
            js->requestRoundedRectFunction();
        QString rect;
        QString radius;
        {
            const RectAsObjectSwitch off(code, false);
            rect = canvasjs::rectAsList(visitor.usageExpressionForFrameRectOfGraphic(graphic, code));
            radius = visitor.usageExpressionForCornerRadiusOfGraphic(graphic, code);
        }
        return gLine(QStringLiteral("roundedRect(context, %1, %2);").arg(rect, radius), code);
    }

    // Some corners rounded: lines and quarter arcs round the inner rectangle.
    const RectAsObjectSwitch on(code, true);
    if (js)
        js->requestInsetRectFunction();
    const QString identifier = r->identifier();
    const QString radius = identifier + QStringLiteral("CornerRadius");
    const QString rect = identifier + QStringLiteral("Rect");
    const QString inner = identifier + QStringLiteral("InnerRect");
    const QString var = QStringLiteral("var");
    QString text = gLine(code.declarationOfVariableWithIdentifier(
                             radius, var, visitor.usageExpressionForCornerRadiusOfGraphic(graphic, code)),
                         code);
    // If the rectangle was requested elsewhere it is declared already, and the lines below use
    // that variable instead of declaring it twice.
    if (!code.didGraphicRequestRect(*r))
        text += gLine(code.declarationOfVariableWithIdentifier(rect, var, visitor.frameRectOfGraphic(graphic, code)),
                      code);
    // The corners of the inner rectangle are the centres of the arcs. A rectangle at (0, 0) of 100
    // by 60 with radius 10 gives an inner one at (10, 10) of 80 by 40, so the top right arc turns
    // about (90, 10).
    text += gLine(code.declarationOfVariableWithIdentifier(
                      inner, var, QStringLiteral("insetRect(%1, %2, %2)").arg(rect, radius)),
                  code);
    text += gLine(QStringLiteral("context.beginPath();"), code);
    // The outline runs clockwise from the top left. An arc first draws a straight line from the
    // current point to its own start, so the edges need no statements of their own; as the first
    // element of the path it simply starts there, while a square corner needs moveTo.
    text += gLine(topLeft ? QStringLiteral("context.arc(%1.x, %1.y, %2, Math.PI, 1.5*Math.PI);").arg(inner, radius)
                          : QStringLiteral("context.moveTo(%1.x, %1.y);").arg(rect),
                  code);
    text += gLine(topRight ? QStringLiteral("context.arc(%1.x + %1.w, %1.y, %2, 1.5*Math.PI, 2*Math.PI);").arg(inner, radius)
                           : QStringLiteral("context.lineTo(%1.x + %1.w, %1.y);").arg(rect),
                  code);
    // Angles grow clockwise because y points down: 0 is to the right of the centre and half of pi
    // is below it. Each arc therefore starts where the edge before it ends.
    text += gLine(bottomRight
                      ? QStringLiteral("context.arc(%1.x + %1.w, %1.y + %1.h, %2, 0, 0.5*Math.PI);").arg(inner, radius)
                      : QStringLiteral("context.lineTo(%1.x+%1.w, %1.y+%1.h);").arg(rect),
                  code);
    text += gLine(bottomLeft
                      ? QStringLiteral("context.arc(%1.x, %1.y + %1.h, %2, 0.5*Math.PI, Math.PI);").arg(inner, radius)
                      : QStringLiteral("context.lineTo(%1.x, %1.y + %1.h);").arg(rect),
                  code);
    // Adds the left edge, from the bottom left corner back to the starting point.
    text += gLine(QStringLiteral("context.closePath();"), code);
    return text;
}

QString ovalOutline(DLCodeProcedural_Oval& visitor, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    const auto* oval = dynamic_cast<const DLOval*>(graphic.get());
    if (!oval)
        return QString();
    code.requestCGContext();
    auto* js = javaScriptGenerator(code);
    // Stays in force to the end of the function, so the angle expressions are written under it as
    // well.
    const RectAsObjectSwitch off(code, false);
    const QString rect = canvasjs::rectAsList(visitor.usageExpressionForFrameRectOfGraphic(graphic, code));
    // A full oval needs no angles and uses the shorter helper. The other form passes both angles
    // and whether the outline is closed, and each branch requests just the helper it calls.
    if (oval->isFullOval()) {
        if (js)
            js->requestOvalFunction();
        return gLine(QStringLiteral("oval(context, %1);").arg(rect), code);
    }
    if (js)
        js->requestArcFunction();
    return gLine(QStringLiteral("arc(context, %1, %2, %3, %4);")
                     .arg(rect, visitor.usageExpressionForStartAngleOfGraphic(graphic, code),
                          visitor.usageExpressionForEndAngleOfGraphic(graphic, code),
                          code.boolExpressionForBool(oval->isClosed())),
                 code);
}

} // namespace codegen::javascript
