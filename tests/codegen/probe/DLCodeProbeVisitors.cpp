/*
 * Turns graphics and library items into lines of C that call the DL functions. The templates build
 * on one another: transparency layers, then a frame rectangle for filling and clipping, then real
 * paths with fills, gradients and strokes, while groups, symbols, frames and library items have
 * visitors of their own. Methods return text, and on the way they tell the generator what that
 * text relies on, such as the context, a rectangle or a colour, so that it gets declared.
 * Declarations and uses agree only by naming, for example an identifier followed by Path, Rect or
 * Colors, so both sides have to change together.
 */
#include "DLCodeProbe.h"
#include "DLCodeProbeVisitors.h"

#include "expressions/KXNode.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <type_traits>

// A visitor added to this list also needs its line in registerProbeCodeVisitors() below; the two
// lists hold the same names.
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Graphic)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_RectangularGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_PathGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Rectangle)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_RoundedRectangle)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Oval)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Polygon)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Star)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Bezier)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Group)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Frame)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Symbol)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Color)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Gradient)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Shadow)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Image)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Font)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Variable)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Library)

void registerProbeCodeVisitors()
{
    // The returned class info is ignored, as the call is made for its effect. The reference from
    // DLCodeProbe::initWithCanvas() to this function also matters: a linker takes an object file
    // out of a static library only when something refers to it.
    DLCodeProbe_Graphic::staticClassInfo();
    DLCodeProbe_RectangularGraphic::staticClassInfo();
    DLCodeProbe_PathGraphic::staticClassInfo();
    DLCodeProbe_Rectangle::staticClassInfo();
    DLCodeProbe_RoundedRectangle::staticClassInfo();
    DLCodeProbe_Oval::staticClassInfo();
    DLCodeProbe_Polygon::staticClassInfo();
    DLCodeProbe_Star::staticClassInfo();
    DLCodeProbe_Bezier::staticClassInfo();
    DLCodeProbe_Group::staticClassInfo();
    DLCodeProbe_Frame::staticClassInfo();
    DLCodeProbe_Symbol::staticClassInfo();
    DLCodeProbe_Color::staticClassInfo();
    DLCodeProbe_Gradient::staticClassInfo();
    DLCodeProbe_Shadow::staticClassInfo();
    DLCodeProbe_Image::staticClassInfo();
    DLCodeProbe_Font::staticClassInfo();
    DLCodeProbe_Variable::staticClassInfo();
    DLCodeProbe_Library::staticClassInfo();
}

// ---------------------------------------------------------------- graphics

namespace {

// Decides whether a group needs a transparency layer. An alpha of 0.9995 is within 0.001 of 1 and
// needs none, 0.5 does. An alpha supplied by a value provider always counts, because its current
// value says nothing about later ones. Graphics that are not rectangular answer false. Both
// prefixOfGroup() and suffixOfGroup() ask here, so the answer must not change between them, or a
// layer would be opened and not closed.
bool drawsIntoLayer(const DLGraphic& graphic)
{
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(&graphic);
    return r
        && (std::abs(r->alpha() - 1) >= 0.001 || r->valueProviderForProperty(QStringLiteral("alpha"))
            || r->blendMode() != 0);
}

} // namespace

// Alpha and blend mode are inserted as C expressions, not as fixed numbers. The extra newline here
// and the one ahead of the closing line set the layer's content apart.
template <class Base>
QString DLProbeRectangularVisitor<Base>::beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                         DLCodeProcedural& code)
{
    code.requestCGContext();
    return this->line(QStringLiteral("DLBeginTransparencyLayer(context, %1, %2);")
                          .arg(this->usageExpressionForAlphaOfGraphic(graphic, code),
                               this->usageExpressionForBlendModeOfGraphic(graphic, code)),
                      code)
        + QLatin1Char('\n');
}

// Asks for no context of its own: the opening line has already requested it, and the two are
// written as a pair.
template <class Base>
QString DLProbeRectangularVisitor<Base>::endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                       DLCodeProcedural& code)
{
    return QLatin1Char('\n') + this->line(QStringLiteral("DLEndTransparencyLayer(context);"), code);
}

// Whatever its outline, a shape is reported as a fill of its frame rectangle. The identifier goes
// along as a string literal, so that the running program can tell which graphic the call belongs
// to.
template <class Base>
QString DLProbeShapeVisitor<Base>::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    code.requestCGContext();
    return this->line(QStringLiteral("DLFillRect(context, %1, %2);")
                          .arg(code.sanitizedStringExpressionForString(graphic->identifier()),
                               this->usageExpressionForFrameRectOfGraphic(graphic, code)),
                      code);
}

// Clips to the frame rectangle and not to the outline, with the same label and rectangle
// expression as the drawing line.
template <class Base>
QString DLProbeShapeVisitor<Base>::clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    code.requestCGContext();
    return this->line(QStringLiteral("DLClipToRect(context, %1, %2);")
                          .arg(code.sanitizedStringExpressionForString(graphic->identifier()),
                               this->usageExpressionForFrameRectOfGraphic(graphic, code)),
                      code);
}

// Starts with the frame rectangle line of the shape visitor, which also requests the context, and
// then adds a line for the fill and one for the stroke. The lines use a path variable that
// bezierPathDeclarationOfGraphic() declares.
template <class Base>
QString DLProbePathVisitor<Base>::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    QString text = DLProbeShapeVisitor<Base>::drawingOfGraphic(graphic, code);
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    // Without a fill and without a stroke the path variable is not mentioned at all, and the
    // rectangle line is the whole drawing.
    if (!p || (p->fill()->isNull() && p->strokeColor()->isNull()))
        return text;
    // Has to match the name built in bezierPathDeclarationOfGraphic(); a graphic called oval uses
    // ovalPath.
    const QString path = graphic->identifier() + QStringLiteral("Path");
    // No variable is passed, so the colour is addressed as itself. Asking the visitor for the
    // text, instead of taking the identifier directly, also marks the colour for declaration.
    const auto colorUsage = [&code](const std::shared_ptr<DLLibraryItem>& item) {
        auto* visitor = dynamic_cast<DLCodeProcedural_Color*>(code.codeGenClassOfObject(*item));
        return visitor->usageExpressionOfColor(std::static_pointer_cast<DLColor>(item), nullptr, code);
    };
    // The order of the tests matters: isFillGradient() comes after the two-point and radial checks
    // and treats whatever gradient they left over as an angle gradient. Tried earlier, it could
    // take those fills as well.
    if (p->isFillColor())
        text += this->line(QStringLiteral("DLFillPath(context, %1, %2);").arg(path, colorUsage(p->fill())), code);
    else if (p->hasTwoPointGradientAsFill())
        text += this->drawingCodeForTwoPointGradientOfGraphic(graphic, code);
    else if (p->hasRadialGradientAsFill())
        text += this->drawingCodeForRadialGradientOfGraphic(graphic, code);
    else if (p->isFillGradient())
        text += this->drawingCodeForAngleGradientOfGraphic(graphic, code);
    else if (p->isFillImage())
        text += this->drawingCodeForSingleImageOfGraphic(graphic, code);
    // Written after the fill so that the stroke lies on top. The cast is a needed check, because
    // colorUsage converts its item to a colour without testing it.
    if (!p->strokeColor()->isNull() && std::dynamic_pointer_cast<DLColor>(p->strokeColor()))
        text += this->line(QStringLiteral("DLStrokePath(context, %1, %2, %3);")
                               .arg(path, colorUsage(p->strokeColor()),
                                    this->usageExpressionForStrokeWidthOfGraphic(graphic, code)),
                           code);
    return text;
}

// Declares the path variable of a graphic and fills it with its shape. Bezier and polygon visitors
// spell out the actual outline; the others declare an empty path and add one ready-made shape to
// it, based on the frame rectangle.
template <class Base>
QString DLProbePathVisitor<Base>::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                 DLCodeProcedural& code)
{
    code.requestCGContext();
    const QString path = graphic->identifier() + QStringLiteral("Path");
    // Chosen at compile time from the procedural class the template wraps. The branch not taken is
    // not instantiated, which lets each branch call methods that only its own Base has; an
    // ordinary if would demand them of every Base.
    if constexpr (std::is_base_of_v<DLCodeProcedural_Bezier, Base> || std::is_base_of_v<DLCodeProcedural_Polygon, Base>) {
        // The outline is optional. With none, an empty path is passed on, so a declaration can
        // still be written.
        const auto outline = graphic->drawingPathInOutermostUntransformedGraphicSpace();
        return this->declarationOfBezierPathForBezierPath(outline.value_or(platform::BezierPath()), graphic, code);
    } else {
        // The declaration has to come first, since the line added next passes this variable to a
        // DLPathAdd function.
        QString text = this->line(declarationOfBezierPathVariableWithIdentifier(path, code), code);
        const QString rect = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        // An oval carries its start and end angle, which lets it describe an arc as well as a full
        // ellipse, and a rounded rectangle carries its radius. Any other Base falls through to the
        // plain rectangle.
        if constexpr (std::is_base_of_v<DLCodeProcedural_Oval, Base>)
            text += this->line(QStringLiteral("DLPathAddOval(%1, %2, %3, %4);")
                                   .arg(path, rect, this->usageExpressionForStartAngleOfGraphic(graphic, code),
                                        this->usageExpressionForEndAngleOfGraphic(graphic, code)),
                               code);
        else if constexpr (std::is_base_of_v<DLCodeProcedural_RoundedRectangle, Base>)
            text += this->line(QStringLiteral("DLPathAddRoundedRect(%1, %2, %3);")
                                   .arg(path, rect, this->usageExpressionForCornerRadiusOfGraphic(graphic, code)),
                               code);
        else
            text += this->line(QStringLiteral("DLPathAddRect(%1, %2);").arg(path, rect), code);
        return text;
    }
}

// The path is given its own variable name as a string, as in DLPathCreate("ovalPath"), so that
// later calls on it can be told apart by name.
template <class Base>
QString DLProbePathVisitor<Base>::declarationOfBezierPathVariableWithIdentifier(const QString& identifier,
                                                                                DLCodeProcedural& code)
{
    return code.declarationOfVariableWithIdentifier(
        identifier, code.pointerTypeFromType(QStringLiteral("DLPath")),
        QStringLiteral("DLPathCreate(%1)").arg(code.sanitizedStringExpressionForString(identifier)));
}

// Like the line, curve and close hooks below, this returns a bare statement without indentation or
// newline. The path variable moves to the front in the C call, although it comes last among the
// parameters here.
template <class Base>
QString DLProbePathVisitor<Base>::expressionMoveToPoint(const QString& point, const QString& identifier,
                                                        DLCodeProcedural&)
{
    return QStringLiteral("DLMoveTo(%1, %2);").arg(identifier, point);
}

template <class Base>
QString DLProbePathVisitor<Base>::expressionLineToPoint(const QString& point, const QString& identifier,
                                                        DLCodeProcedural&)
{
    return QStringLiteral("DLLineTo(%1, %2);").arg(identifier, point);
}

// The end point stays ahead of its two control points, in the order of the parameters. All three
// are points, so C would accept them swapped without a word.
template <class Base>
QString DLProbePathVisitor<Base>::expressionCurveToPoint(const QString& point, const QString& controlPoint1,
                                                         const QString& controlPoint2, const QString& identifier,
                                                         DLCodeProcedural&)
{
    return QStringLiteral("DLCurveTo(%1, %2, %3, %4);").arg(identifier, point, controlPoint1, controlPoint2);
}

template <class Base>
QString DLProbePathVisitor<Base>::expressionClosePathIdentifier(const QString& identifier, DLCodeProcedural&)
{
    return QStringLiteral("DLClosePath(%1);").arg(identifier);
}

// The centres arrive as finished C expressions and are only put into place, with the gradient
// moved to the front. The graphic is not needed, so its parameter stays unnamed.
template <class Base>
QString DLProbePathVisitor<Base>::drawingCodeForTwoPointGradientStartCenter(const QString& startCenter,
                                                                            const QString& endCenter,
                                                                            const QString& fill,
                                                                            const std::shared_ptr<DLGraphic>&,
                                                                            DLCodeProcedural& code)
{
    code.requestCGContext();
    return this->line(QStringLiteral("DLDrawLinearGradient(context, %1, %2, %3);").arg(fill, startCenter, endCenter),
                      code);
}

// Each centre is followed by its own radius, first for the start circle and then for the end
// circle. All five strings go through a single arg() call, so a percent sign inside one of them is
// not taken for a placeholder.
template <class Base>
QString DLProbePathVisitor<Base>::drawingCodeForRadialGradientStartCenter(const QString& startCenter,
                                                                          const QString& startRadius,
                                                                          const QString& endCenter,
                                                                          const QString& endRadius,
                                                                          const QString& fill,
                                                                          const std::shared_ptr<DLGraphic>&,
                                                                          DLCodeProcedural& code)
{
    code.requestCGContext();
    return this->line(QStringLiteral("DLDrawRadialGradient(context, %1, %2, %3, %4, %5);")
                          .arg(fill, startCenter, startRadius, endCenter, endRadius),
                      code);
}

// Expects a path graphic whose fill is a gradient, which drawingOfGraphic() has checked before it
// comes here. It also leans on that method for the context request. The path is passed in place of
// points, so the name must again be the identifier followed by Path.
template <class Base>
QString DLProbePathVisitor<Base>::drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                       DLCodeProcedural& code)
{
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    const auto gradient = std::dynamic_pointer_cast<DLGradient>(p->fill());
    // If a variable drives the fill, it is handed over along with the gradient so that the text
    // can refer to it; otherwise the cast gives null and the gradient stands for itself.
    const QString fill = proceduralVisitor<DLCodeProcedural_Gradient>().usageExpressionOfGradient(
        gradient, dynamic_cast<const DLVariable*>(p->variableForProperty(QStringLiteral("fill")).get()), code);
    return this->line(QStringLiteral("DLDrawAngleGradient(context, %1, %2Path);").arg(fill, graphic->identifier()),
                      code);
}

// Uses the generator's own escaping, so text in a drawing follows the same rules as identifiers
// and names.
template <class Base>
QString DLProbePathVisitor<Base>::sanitizedStringOfText(const QString& text, DLCodeProcedural& code)
{
    return code.sanitizedStringExpressionForString(text);
}

// Opens a group. A group with a transformation starts with the transform code, any other just
// saves the graphics state; a transparency layer, if needed, goes inside that. With an alpha of
// 0.5 and no transformation the output is DLSaveGState followed by DLBeginTransparencyLayer.
QString DLCodeProbe_Group::prefixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code)
{
    code.requestCGContext();
    const auto* g = dynamic_cast<const DLGroup*>(group.get());
    QString text = g && g->needsTransformation() ? beginTransformOfGraphic(group, code)
                                                 : line(code.saveGraphicsState(), code);
    if (g && drawsIntoLayer(*g))
        text += beginTransparencyLayerOfGraphic(group, code);
    return text;
}

// Closes in reverse what prefixOfGroup() opened: first the layer, then the transform or the saved
// state. It repeats the same two conditions, and a change to one method has to be made in the
// other, or the calls in the output stop pairing up.
QString DLCodeProbe_Group::suffixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code)
{
    const auto* g = dynamic_cast<const DLGroup*>(group.get());
    QString text;
    if (g && drawsIntoLayer(*g))
        text += endTransparencyLayerOfGraphic(group, code);
    return text + (g && g->needsTransformation() ? endTransformInCode(code) : line(code.restoreGraphicsState(), code));
}

QString DLCodeProbe_Symbol::codeForClippingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code)
{
    code.requestCGContext();
    // Gets the rectangle variable declared. The line below only builds its name, badgeRect for a
    // symbol called badge, and would otherwise refer to something that does not exist.
    code.requestRectForGraphic(symbol);
    return line(QStringLiteral("DLClipToRect(context, %1, %2Rect);")
                    .arg(code.sanitizedStringExpressionForString(symbol->identifier()), symbol->identifier()),
                code);
}

// Writes the call of a provider's drawing function. The method name and arguments come from
// callOfSymbol(), and generate() places the called function further up in the output.
QString DLCodeProbe_Symbol::codeForCallingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code)
{
    QString method;
    QStringList names;
    QStringList expressions;
    // A symbol for which no call can be made adds nothing to the drawing. The names are collected
    // because callOfSymbol() takes them, but C has no argument labels, so they are not written.
    if (!callOfSymbol(symbol, code, &method, &names, &expressions))
        return QString();
    return line(method + QLatin1Char('(') + expressions.join(QStringLiteral(", ")) + QStringLiteral(");"), code);
}

QString DLCodeProbe_Frame::declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code)
{
    // In a provider's drawing function a parameter frame is an argument,
    // and the canvas is resized by the caller's frame, not the program's scale.
    if (auto* probe = dynamic_cast<DLCodeProbe*>(&code); probe && probe->isProviderFunction()) {
        // The parameter already carries the frame's name, and a second declaration would not
        // compile.
        if (frame && probe->takesFrameAsArgument(*frame))
            return QString();
        return DLCodeProcedural_Frame::declarationOfFrame(frame, code);
    }
    // In the main drawing function only root frames are passed through DLProbeScaledFrame(). Other
    // frames, and a null one, keep the procedural declaration unscaled.
    const auto& roots = code.rootFrames();
    if (!frame || std::find(roots.begin(), roots.end(), frame) == roots.end())
        return DLCodeProcedural_Frame::declarationOfFrame(frame, code);
    return line(code.declarationOfVariableWithIdentifier(
                    frame->identifier(), code.rectType(),
                    QStringLiteral("DLProbeScaledFrame(%1)").arg(frameRectOfGraphic(frame, code))),
                code);
}

// ---------------------------------------------------------------- colours

QString DLCodeProbe_Color::usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                                  DLCodeProcedural& code)
{
    // A colour that comes from a variable is written as that variable's expression, and the colour
    // itself is not marked for declaration.
    if (variable)
        return DLCodeProcedural_Variable().usageExpressionOfVariable(*variable, code);
    // Returning the identifier alone is not enough: without this mark the output could use a
    // colour variable that was never declared.
    code.setColorNeedsDeclaration(*color);
    return color->identifier();
}

QString DLCodeProbe_Color::usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>& color,
                                                                     double fraction,
                                                                     const std::shared_ptr<DLColor>& other,
                                                                     DLCodeProcedural& code)
{
    // Both colours go through usageExpressionOfColor(), which marks each of them for declaration.
    // The fraction sits between them in the call.
    return QStringLiteral("DLColorBlend(%1, %2, %3)")
        .arg(usageExpressionOfColor(color, nullptr, code), code.prettyFloat2(fraction),
             usageExpressionOfColor(other, nullptr, code));
}

QString DLCodeProbe_Color::declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                              qint64 alsoDeclareComponents)
{
    // The variable is called by the identifier, while DLColorNamed() receives the name. A name may
    // hold spaces, quotes or accents that no C variable could have, so it goes in as an escaped
    // literal.
    QString text = code.indentString()
        + code.declarationOfVariableWithIdentifier(color->identifier(), code.colorType(),
                                                   QStringLiteral("DLColorNamed(%1)")
                                                       .arg(code.sanitizedStringExpressionForString(color->name())))
        + QLatin1Char('\n');
    // No component variables are declared; the request is only recorded as a C comment. A value of
    // 3 for a colour called fill gives the line // components 3 of fill.
    if (alsoDeclareComponents != 0)
        text += code.indentString() + QStringLiteral("// components %1 of %2\n").arg(alsoDeclareComponents).arg(color->identifier());
    return text;
}

// ---------------------------------------------------------------- gradients, images, fonts

QString DLCodeProbe_Gradient::declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                     DLCodeProcedural& code)
{
    // Colours and locations are parallel lists: entry i of one belongs to entry i of the other,
    // and the colour entries are C expressions.
    QStringList colors;
    std::vector<double> locations;
    getGradientColors(&colors, &locations, gradient, code);
    QStringList numbers;
    for (const double location : locations)
        numbers << code.fullFloat(location);
    const QString id = gradient->identifier();
    // C has no arrays of length zero, so a gradient without colours is declared as the missing
    // gradient instead. The variable still exists under its usual name, and both its uses and its
    // release keep working.
    if (colors.isEmpty())
        return DLCodeProcedural_Graphic::line(code.declarationOfVariableWithIdentifier(id, code.gradientType(), QStringLiteral("DLMissingGradient()")),
                    code);
    // Both arrays have to stand above the call that reads them. For a gradient called sky with two
    // colours the output declares skyColors and skyLocations and then calls
    // DLGradientCreate("sky", skyColors, skyLocations, 2). That one count serves both arrays, so
    // there must be as many locations as colours. It is a number and not a string, which is why it
    // is filled in by a separate arg() call.
    return DLCodeProcedural_Graphic::line(code.declarationOfArrayVariableWithIdentifier(id + QStringLiteral("Colors"), code.colorType(),
                                                              colors.size(),
                                                              QLatin1Char('{') + colors.join(QStringLiteral(", "))
                                                                  + QLatin1Char('}')),
                code)
        + DLCodeProcedural_Graphic::line(code.declarationOfArrayVariableWithIdentifier(id + QStringLiteral("Locations"), QStringLiteral("double"),
                                                             qint64(numbers.size()),
                                                             QLatin1Char('{') + numbers.join(QStringLiteral(", "))
                                                                 + QLatin1Char('}')),
               code)
        + DLCodeProcedural_Graphic::line(code.declarationOfVariableWithIdentifier(
                   id, code.gradientType(),
                   QStringLiteral("DLGradientCreate(%1, %2Colors, %2Locations, %3)")
                       .arg(code.sanitizedStringExpressionForString(id), id)
                       .arg(colors.size())),
               code);
}

// Counterpart of the declaration above; it releases the variable by the same identifier, whichever
// of the two forms declared it.
QString DLCodeProbe_Gradient::cleanUpOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(QStringLiteral("DLGradientRelease(%1);").arg(gradient->identifier()), code);
}

// Here the identifier serves twice, as the variable and as the string to look up, unlike a colour,
// which is looked up by its name.
QString DLCodeProbe_Image::declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(code.declarationOfVariableWithIdentifier(
                    image->identifier(), code.imageType(),
                    QStringLiteral("DLImageNamed(%1)").arg(code.sanitizedStringExpressionForString(image->identifier()))),
                code);
}

QString DLCodeProbe_Font::usageExpressionForSizeExpression(const QString& sizeExpression, const DLFont& font,
                                                           DLCodeProcedural& code)
{
    // System fonts are known by a separate name, so the choice has to be made before the literal
    // is built. The size remains a C expression and may therefore contain variables.
    const QString name = font.isSystemFont() ? font.systemName() : font.fontName();
    return QStringLiteral("DLFontNamed(%1, %2)").arg(code.sanitizedStringExpressionForString(name), sizeExpression);
}

// ---------------------------------------------------------------- variables

QString DLCodeProbe_Variable::expressionOfNodeConstant(const QString& constant, const DLVariable*, DLCodeProcedural&)
{
    // Built once, on the first call, and then shared. Lookups respect case: YES and yes are both
    // listed, but Yes is not.
    static const QHash<QString, QString> constants = {
        {QStringLiteral("PI"), QStringLiteral("DL_PI")},
        {QStringLiteral("YES"), QStringLiteral("true")},
        {QStringLiteral("true"), QStringLiteral("true")},
        {QStringLiteral("yes"), QStringLiteral("true")},
        {QStringLiteral("NO"), QStringLiteral("false")},
        {QStringLiteral("false"), QStringLiteral("false")},
        {QStringLiteral("no"), QStringLiteral("false")},
        {QStringLiteral("MISSING_COLOR"), QStringLiteral("DLMissingColor()")},
        {QStringLiteral("MISSING_GRADIENT"), QStringLiteral("DLMissingGradient()")},
        {QStringLiteral("MISSING_IMAGE"), QStringLiteral("DLMissingImage()")},
        {QStringLiteral("MISSING_SHADOW"), QStringLiteral("DLMissingShadow()")},
    };
    // The fallback text is not valid C, so an unknown constant shows up as a compile error in the
    // generated program and not as a wrong value.
    return constants.value(constant, QStringLiteral("!UnknownConstant!"));
}

QString DLCodeProbe_Variable::equalityExpressionForLeft(const QString& left, const QString& right, int type,
                                                        bool negate, const DLVariable*, DLCodeProcedural&)
{
    const QString op = negate ? QStringLiteral(" != ") : QStringLiteral(" == ");
    // Comparing two char pointers with == would compare addresses. strcmp() returns 0 for equal
    // contents, so the operator is applied to that result: equality becomes strcmp(a, b) == 0 and
    // inequality strcmp(a, b) != 0.
    if (type == KXTypeString)
        return QStringLiteral("strcmp(%1, %2)").arg(left, right) + op + QLatin1Char('0');
    return left + op + right;
}

// C's % operator accepts integers only, while numbers here are doubles. The result takes the sign
// of the left operand: fmod(7.5, 2) is 1.5 and fmod(-7, 3) is -1.
QString DLCodeProbe_Variable::moduloExpressionForLeft(const QString& left, const QString& right, const DLVariable*)
{
    return QStringLiteral("fmod(%1, %2)").arg(left, right);
}

// C cannot join strings with an operator, so each concatenation becomes a call. Longer chains
// nest, with one call as an argument of the next.
QString DLCodeProbe_Variable::expressionOfConcatenationOfString1(const QString& string1, const QString& string2,
                                                                 const DLVariable*)
{
    return QStringLiteral("DLProbeConcat(%1, %2)").arg(string1, string2);
}

// The number is turned into a string first, since DLProbeConcat() is given strings elsewhere. The
// helper carries the DLProbe_ prefix that built-in functions get below.
QString DLCodeProbe_Variable::expressionOfConcatenationOfString(const QString& string, const QString& number,
                                                                const DLVariable*)
{
    return QStringLiteral("DLProbeConcat(%1, DLProbe_stringFromNumber(%2))").arg(string, number);
}

QString DLCodeProbe_Variable::functionExpressionForFunctionIdentifier(const QString& function,
                                                                      const QStringList& arguments,
                                                                      const std::vector<int>&, const DLVariable*,
                                                                      DLCodeProcedural& code)
{
    // A function defined in the library takes precedence over a native one of the same name, so
    // the drawing's own definition is the one called. Without a library only the native test
    // decides.
    const bool builtIn = KXNode::isNativeFunction(function) && !(code.library() && code.library()->hasFunction(function));
    static const QHash<QString, QString> makers = {
        {QStringLiteral("makePoint"), QStringLiteral("DLPointMake")},
        {QStringLiteral("makeSize"), QStringLiteral("DLSizeMake")},
        {QStringLiteral("makeRect"), QStringLiteral("DLRectMake")},
    };
    // Functions that are not built in keep their own name, which must be the name of their
    // definition. Built-in ones become a DL maker where the table has one, so makePoint with 1 and
    // 2 gives DLPointMake(1, 2), and otherwise get a prefix that keeps them apart from C library
    // functions spelled the same way.
    const QString name = !builtIn ? function : makers.value(function, QStringLiteral("DLProbe_") + function);
    return name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString DLCodeProbe_Variable::globalFunctionDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code)
{
    // Argument names and types come as two lists matched by position, and the names decide how
    // many arguments there are; surplus types are ignored.
    const QStringList names = variable.additionalIdentifiers();
    const std::vector<int> types = variable.argumentTypes();
    QStringList arguments;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A name without a type is taken to be a number. With names a and b and a single type, b
        // is declared as a number instead of reading past the end of the list.
        const int type = size_t(i) < types.size() ? types[size_t(i)] : KXTypeNumber;
        QString typeName = typeExpressionOfType(type, code);
        // Same rule as typeWithSpace() in DLCodeProbe.cpp, which is local to that file and cannot
        // be called from here.
        if (!typeName.endsWith(QLatin1Char('*')) && !typeName.endsWith(QLatin1Char(' ')))
            typeName += QLatin1Char(' ');
        arguments << typeName + names[i];
    }
    // Taken from the same method that supplies the text for uses of the variable. It is also the
    // key by which collectGlobalFunction() recognises repeats.
    const QString name = usageExpressionOfVariable(variable, code);
    // The whole function is a single return of the variable's expression. With no arguments the
    // list is written as void, since empty parentheses in older C say nothing about the arguments
    // and leave calls unchecked.
    const QString text = QStringLiteral("static %1 %2(%3)\n{\n    return %4;\n}\n\n")
                             .arg(typeExpressionOfType(variable.type(), code), name,
                                  arguments.isEmpty() ? QStringLiteral("void") : arguments.join(QStringLiteral(", ")),
                                  valueExpressionOfVariable(variable, code));
    // One definition per output: the output's head keeps it.
    if (auto* probe = dynamic_cast<DLCodeProbe*>(&code); probe && probe->collectGlobalFunction(name, text))
        return QString();
    // Reached with a generator that is not a probe, or while the probe holds no list. The caller
    // then gets the definition itself and has to place it.
    return text;
}
