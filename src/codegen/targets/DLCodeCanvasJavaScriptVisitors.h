/*
 * Connects the generic visitor templates to this target. The layers are thin: an override passes
 * its arguments, often with `*this`, to a free function in codegen::javascript, which returns the
 * script text. Passing the visitor lets that function call back through virtual methods, so a more
 * derived layer still decides the details. Being ordinary functions, the bodies need not be
 * templates and can live in source files. State such as indentation, requested helpers and items
 * to declare is kept in the DLCodeProcedural object handed through the calls, while the layers add
 * no data members.
 */
#pragma once
// The visitor family of the JavaScript canvas target
// (DLCodeCanvasJavaScript_Oval, DLCodeCanvasJavaScript_Color, ...). A kind
// the target specialises is a partial specialisation of the kind's layer
// (DLCodeTargetVisitorFamily.h), declared above the family; every other
// operation answers as the procedural visitor of the object's kind.
//
// Library items become JavaScript values: colours CSS colour strings,
// gradients and shadows small functions that fill a canvas gradient or set a
// context's shadow, images preloaded Image objects, fonts CSS font strings.
// Graphics draw through the 2D context: a transform inside save and
// restore, opacity and blending on the context where one pass suffices and
// otherwise through an off-screen canvas drawn back with drawImage.

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/targets/DLCodeTargetOutlines.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "codegen/targets/DLCodeTargetVisitorFamily.h"

// Used as a pointer type and as the template argument that selects the layers below; neither needs
// the full class here.
class DLCodeCanvasJavaScript;
class KXNode;

// A colour as the CSS string the canvas API takes: 'rgba(r, g, b, a)', red,
// green and blue as rounded bytes, alpha from 0 to 1.
QString canvasJavaScriptColorLiteral(const platform::Color& color, DLCodeProcedural& code);

namespace codegen::javascript {

// The generator as the JavaScript generator (none for another class), for
// the switches and helper requests only it has.
DLCodeCanvasJavaScript* javaScriptGenerator(DLCodeProcedural& code);
// False as well when the generator is not the JavaScript one.
bool isResolutionIndependent(DLCodeProcedural& code);

// Sets the generator's rect-as-object switch for a few statements and puts
// back what it found.
class RectAsObjectSwitch {
public:
    // Use it as a named local variable: an unnamed temporary is destroyed at the end of its own
    // statement and would put the old value back at once.
    RectAsObjectSwitch(DLCodeProcedural& code, bool value);
    // Runs when the scope is left, so the generator must still exist then.
    ~RectAsObjectSwitch();
    // A copy would restore the switch a second time, possibly after other code had changed it, so
    // copying is ruled out.
    RectAsObjectSwitch(const RectAsObjectSwitch&) = delete;
    RectAsObjectSwitch& operator=(const RectAsObjectSwitch&) = delete;

private:
    // Null if the generator is of another class; the switch then does nothing. The object is not
    // owned.
    DLCodeCanvasJavaScript* m_js;
    // Overwritten by the constructor when there is a JavaScript generator and not read otherwise,
    // so the initial value has no effect.
    bool m_previous = true;
};

// ---- colours
QString colorUsage(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                   DLCodeProcedural& code);
// Differs from colorUsage for a style-class colour that is not a system colour: that one is given
// as its property straight away, without being marked for declaration.
QString colorUsageForDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                 const DLVariable* variable, DLCodeProcedural& code);
// The blend is worked out by the script at run time, through a call to its blendedColor helper, so
// either colour may be a parameter.
QString colorBlend(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, double fraction,
                   const std::shared_ptr<DLColor>& other, DLCodeProcedural& code);
// Whether the colour, or a colour it derives from, is a parameter of the
// drawing function, so that its value is known only at run time.
bool isTransitiveParametricColor(const std::shared_ptr<DLLibraryItem>& item);
// The right-hand side of a colour's declaration, whereas colorUsage gives the name by which it is
// used. A colour derived from a parameter becomes a helper call, any other a fixed value.
QString colorValue(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, DLCodeProcedural& code);
// Returns an empty string for a null colour and for usages that need no statement.
QString colorDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                         DLCodeProcedural& code);
// One function for both paints: `fill` chooses between fillStyle and strokeStyle.
QString colorSetFillOrStroke(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, bool fill, DLCodeProcedural& code);

// ---- gradients: "(g) { g.addColorStop(...); ... return g; }"
QString gradientFunctionBody(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code);
// The named form of the body above: the word function and the gradient's identifier are put in
// front. A null gradient gives an empty string.
QString gradientDeclarations(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code);

// ---- shadows: "(context) { context.shadowOffsetX = ...; ... }"
QString shadowFunctionBody(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
// Gives an empty string for a null shadow, whereas shadowFunctionBody writes a function from a
// default platform shadow.
QString shadowDeclarations(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
// Calls have to come in pairs, true before the shadow is set and false after the drawing that uses
// it.
QString shadowStateLine(bool save, DLCodeProcedural& code);
QString shadowSet(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                  const DLVariable* variable, DLCodeProcedural& code);
// Expects the graphic's outline to be the current path, and adds to that path. It saves and
// restores the context state itself.
QString innerShadow(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                    const DLVariable* variable, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);

// ---- fonts and images
QString fontUsage(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code);
// Returns the statements that create the Image and set its source, or an empty string without an
// image. It also registers the image as a resource.
QString imageDeclaration(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code);

// ---- graphics
QString blendMode(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
QString beginTransform(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                       DLCodeProcedural& code);
// Takes no graphic, because leaving the transform depends only on the saved context state.
QString endTransform(DLCodeProcedural& code);
// Whether the graphic draws into a canvas of its own (its opacity or blend
// mode cannot be applied to its paints one by one).
bool drawsThroughCanvasLayer(const std::shared_ptr<DLGraphic>& graphic);
QString beginTransparencyLayer(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                               DLCodeProcedural& code);
// Closes what beginTransparencyLayer opened, so both have to be called for the same graphic.
QString endTransparencyLayer(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             DLCodeProcedural& code);
QString groupPrefix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& group,
                    DLCodeProcedural& code);
// The counterpart of groupPrefix; the group's members are drawn between the two.
QString groupSuffix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& group,
                    DLCodeProcedural& code);
QString frameClip(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& frame,
                  DLCodeProcedural& code);
QString symbolClip(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code);
QString symbolCall(DLCodeProcedural_Symbol& visitor, const std::shared_ptr<DLGraphic>& symbol,
                   DLCodeProcedural& code);
QString symbolTransformation(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code);
// The symbol frame's argument, or nothing for any other object.
QString symbolFrameArgument(const platform::ObjectPtr& object, const std::shared_ptr<DLGraphic>& symbol,
                            DLCodeProcedural& code);
QString roundedRectangleOutline(DLCodeProcedural_RoundedRectangle& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                DLCodeProcedural& code);
QString ovalOutline(DLCodeProcedural_Oval& visitor, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);

// ---- path graphics (DLCodeCanvasJavaScriptPathGraphic.cpp): the outline is
// the context's current path when these run.
QString pathGraphicDrawing(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                           DLCodeProcedural& code);
QString twoPointGradient(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                         DLCodeProcedural& code);
QString radialGradient(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                       DLCodeProcedural& code);
QString angleGradient(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                      DLCodeProcedural& code);
// The fill and the clip of the context's current path by the graphic's
// winding rule.
QString fillStatement(const DLGraphic* graphic);
// innerShadow passes a null pointer here when it has no graphic, so null must remain an accepted
// argument.
QString clipStatement(const DLGraphic* graphic);
// Works on points that are already script text, while twoPointGradient starts from the graphic
// itself. The path-graphic layer offers both ways in.
QString twoPointGradientStatements(const QString& start, const QString& end, const QString& fill,
                                   const DLGraphic* graphic, DLCodeProcedural& code);
// The radii are script text like the points, so they may be expressions that change with the
// frame.
QString radialGradientStatements(const QString& start, const QString& startRadius, const QString& end,
                                 const QString& endRadius, const QString& fill, const DLGraphic* graphic,
                                 DLCodeProcedural& code);
QString imagePattern(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                     DLCodeProcedural& code);
QString singleImage(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLCodeProcedural& code);
// A point of a Bézier graphic's shape space (y up) that follows the
// graphic's resizing frame as the control point nearest to it does;
// `flexible` tells whether that point stretches on either axis.
QString pointFollowingFrame(DLCodeProcedural_PathGraphic& visitor, platform::Point point,
                            const std::shared_ptr<DLGraphic>& graphic, bool* flexible, DLCodeProcedural& code);
QString pathGraphicClip(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                        DLCodeProcedural& code);
// "-" taken off or put in front; for single numbers and identifiers.
QString unsafeNegate(const QString& expression);
QString textExpression(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                       DLCodeProcedural& code);
QString textLines(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                  DLCodeProcedural& code);

// ---- variables and expressions (DLCodeCanvasJavaScriptVariable.cpp)
QString variableTypeExpression();
QString variableDeclaration(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code);
QString variableUsage(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code);
QString variableGlobalFunction(DLCodeProcedural_Variable& visitor, const DLVariable& variable,
                               DLCodeProcedural& code);
// Maps one named constant of the expression language to its script form.
QString variableConstant(const QString& constant, DLCodeProcedural& code);
// A number of an expression, in full.
QString variableRealNode(const KXNode& node, DLCodeProcedural& code);
QString variableEquality(const QString& left, const QString& right, int type, bool negate, DLCodeProcedural& code);
QString variableFunctionCall(DLCodeProcedural_Variable& visitor, const QString& function, const QStringList& arguments,
                             const std::vector<int>& argumentPriorities, DLCodeProcedural& code);
// The negation of an argument written with the given priority: a name or
// literal takes a leading "-", a leading "-" of a tight argument goes, and
// anything else is wrapped as "-(...)".
QString negatedArgument(const QString& argument, int priority);

} // namespace codegen::javascript

// ---------------------------------------------------------------- library items

template <class Base>
class DLCodeColorLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    // The last resort of colorUsage, for a system colour whose name has no fixed literal, so such
    // a colour also ends up as a CSS string.
    QString colorExpressionOfNSColor(const platform::Color& color, DLCodeProcedural& code) override
    {
        return canvasJavaScriptColorLiteral(color, code);
    }
    // Colours are strings here: no component is ever read in code.
    QString expressionForComponentAlphaPreferringColorSpace(qint64, const QString&, const std::shared_ptr<DLColor>&,
                                                            DLCodeProcedural&) override
    {
        // This marker is not a valid JavaScript expression, so a call that did reach it would show
        // up in the generated script rather than pass as a number.
        return QStringLiteral("!ExpressionForComponentJSCodeGenError!");
    }
    // The central point for naming a colour: declarations, blends, fills, strokes and shadow
    // functions ask through it, so a change of form here reaches all of them.
    QString usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                   DLCodeProcedural& code) override
    {
        return codegen::javascript::colorUsage(*this, color, variable, code);
    }
    QString usageExpressionForDeclarationOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                                 DLCodeProcedural& code) override
    {
        return codegen::javascript::colorUsageForDeclaration(*this, color, variable, code);
    }
    // Both colours are named through their own visitors, with this one standing in for a null
    // colour.
    QString usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>& color, double fraction,
                                                      const std::shared_ptr<DLColor>& other,
                                                      DLCodeProcedural& code) override
    {
        return codegen::javascript::colorBlend(*this, color, fraction, other, code);
    }
    // Not an override: it gives the free function a place on the visitor for callers that hold
    // this concrete type.
    bool isTransitiveParametricColor(const std::shared_ptr<DLLibraryItem>& item) const
    {
        return codegen::javascript::isTransitiveParametricColor(item);
    }
    // Gives the value and not the name. declarationOfColor puts it to the right of the equals
    // sign.
    QString expressionOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code) override
    {
        return codegen::javascript::colorValue(*this, color, code);
    }
    // The integer argument is ignored, as the form of a declaration depends here only on the
    // colour's usage and on whether the cache is being generated.
    QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code, qint64) override
    {
        return codegen::javascript::colorDeclaration(*this, color, code);
    }
    // This and the stroke setter differ only in the flag they pass, so the two stay alike in how
    // they name the colour and request the context.
    QString setFillOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                           DLCodeProcedural& code) override
    {
        return codegen::javascript::colorSetFillOrStroke(*this, color, variable, true, code);
    }
    QString setStrokeOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                             DLCodeProcedural& code) override
    {
        return codegen::javascript::colorSetFillOrStroke(*this, color, variable, false, code);
    }
};

// A gradient is a function that adds its stops to a canvas gradient `g` and returns it. The
// geometry stays with the caller, so one gradient can serve linear and radial fills alike.
template <class Base>
class DLCodeGradientLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    // Shared by the named and the anonymous form, so both hold the same stops. The text begins at
    // the parameter list, which leaves room for a name in front.
    QString gradientFunctionBody(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code)
    {
        return codegen::javascript::gradientFunctionBody(*this, gradient, code);
    }
    QString declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override
    {
        return codegen::javascript::gradientDeclarations(*this, gradient, code);
    }
    // The gradient as an anonymous function.
    QString expressionOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code)
    {
        // The result has the form `function (g) { ... return g; }`, which can stand where a
        // gradient's name would otherwise be passed.
        return QStringLiteral("function ") + gradientFunctionBody(gradient, code);
    }
    // Nothing is written, since a script function needs no release.
    QString cleanUpOfGradient(const std::shared_ptr<DLGradient>&, DLCodeProcedural&) override { return QString(); }
};

// A shadow is a function too: it sets the offsets, the blur and the colour on the context it is
// given. Setting a shadow is therefore a call, and the settings last until the context is
// restored.
template <class Base>
class DLCodeShadowLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    // Gives the name under which the shadow function is called. Marking the shadow for declaration
    // is left to the callers in the source file, which do so before they ask.
    QString usageExpressionOfShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                    DLCodeProcedural& code) override
    {
        return codegen::shadowUsageExpression(shadow, variable, code);
    }
    // The parameter list depends on the generator: it is `(context, pixelRatio)` when the script
    // is resolution independent and `(context)` otherwise. The call written by setShadow follows
    // the same test, and the two must agree.
    QString shadowFunctionBody(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
    {
        return codegen::javascript::shadowFunctionBody(shadow, code);
    }
    QString declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code) override
    {
        return codegen::javascript::shadowDeclarations(shadow, code);
    }
    // The shadow as an anonymous function.
    QString expressionOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
    {
        return QStringLiteral("function ") + shadowFunctionBody(shadow, code);
    }
    // Opens the saved state that usageSuffixOfShadow closes. setShadow belongs between them, as it
    // does not save anything itself.
    QString usagePrefixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural& code) override
    {
        return codegen::javascript::shadowStateLine(true, code);
    }
    // In a resizing function the call is followed by lines that multiply the offsets and the blur
    // by the resize scale.
    QString setShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                      DLCodeProcedural& code) override
    {
        return codegen::javascript::shadowSet(*this, shadow, variable, code);
    }
    // Restoring the state is what takes the shadow off again; there is no separate statement that
    // resets it.
    QString usageSuffixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural& code) override
    {
        return codegen::javascript::shadowStateLine(false, code);
    }
    QString cleanUpOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural&) override { return QString(); }
    // Stands on its own: it brings its own save and restore, so no usage prefix or suffix is
    // needed around it.
    QString usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                                 const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        return codegen::javascript::innerShadow(*this, shadow, variable, graphic, code);
    }
};

// A CSS font string holds style, weight, size and family in one value, so the size has to be known
// when the string is built and cannot be added to it later.
template <class Base>
class DLCodeFontLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    // The size arrives as script text. A plain number such as 14 is folded into one literal; an
    // expression is joined to its neighbours with `+` when the script runs.
    QString usageExpressionForSizeExpression(const QString& sizeExpression, const DLFont& font,
                                             DLCodeProcedural& code) override
    {
        return codegen::javascript::fontUsage(sizeExpression, font, code);
    }
    // The size goes into the font string; nothing asks for it alone.
    QString stringForSizeExpression(const QString&, const DLFont&, DLCodeProcedural&) override
    {
        // A marker and not a usable value, in the manner of the component marker of the colour
        // layer.
        return QStringLiteral("!JSStringForSizeNotUsed!");
    }
};

// Only the declaration is specialised: after it an image is an ordinary script variable, and its
// use is answered by the base layer.
template <class Base>
class DLCodeImageLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    QString declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code) override
    {
        return codegen::javascript::imageDeclaration(image, code);
    }
};

// ---------------------------------------------------------------- graphics

template <class Base>
class DLCodeRectangularGraphicLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    QString usageExpressionForBlendModeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        return codegen::javascript::blendMode(graphic, code);
    }
    // The transform stays in force until endTransformInCode is called, so the two have to enclose
    // the graphic's drawing.
    QString beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::beginTransform(*this, graphic, code);
    }
    QString endTransformInCode(DLCodeProcedural& code) override { return codegen::javascript::endTransform(code); }
    // A canvas layer is drawn back in the space around the graphic, so the
    // graphic's transform goes inside it.
    bool opensLayerBeforeTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural&) override
    {
        // The same test decides whether a layer exists at all, so a graphic without one keeps its
        // usual order of steps.
        return codegen::javascript::drawsThroughCanvasLayer(graphic);
    }
    // Begin and end both receive the graphic, so each can work out by itself whether there is a
    // layer to open or close.
    QString beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::beginTransparencyLayer(*this, graphic, code);
    }
    QString endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::endTransparencyLayer(*this, graphic, code);
    }
};

// Path graphics: the outline becomes the context's current path, then it is
// filled, stroked and its text drawn line by line as laid out at generation
// time. What this target does not specialise answers as the procedural
// path-graphic visitor.
template <class Base>
class DLCodePathGraphicLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeRectangularGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    QSet<QString> allIdentifierSuffixes() const override
    {
        // The inherited set is taken first and then extended, so no suffix of the base is lost. As
        // it is a set, adding one that is already present changes nothing.
        QSet<QString> suffixes = Base::allIdentifierSuffixes();
        suffixes.insert(QStringLiteral("TotalHeight"));
        suffixes.insert(QStringLiteral("RectInset"));
        return suffixes;
    }
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::pathGraphicDrawing(*this, graphic, code);
    }
    // Uses the outline that is the current path at that moment, so the outline has to be written
    // first.
    QString clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::pathGraphicClip(*this, graphic, code);
    }
    QString sanitizedStringOfText(const QString& text, DLCodeProcedural& code) override
    {
        // Escaping is left to the generator, so text in a graphic follows the same rule as other
        // strings in the script.
        return code.sanitizedStringExpressionForString(text);
    }
    QString usageExpressionForTextOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::textExpression(*this, graphic, code);
    }
    // Not an override. The lines are those fixed when the script was generated, so the script
    // itself does no wrapping.
    QString drawingOfLinesOfText(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
    {
        return codegen::javascript::textLines(*this, graphic, code);
    }

    // ---- the outline as the current path
    QString declarationOfBezierPathVariableWithIdentifier(const QString&, DLCodeProcedural& code) override
    {
        // No variable is declared and the identifier is ignored, because the canvas has one
        // current path. beginPath empties it; without that the outline would be added to the
        // previous one and both would be filled.
        code.requestCGContext();
        return QStringLiteral("context.beginPath();");
    }
    // The point is one piece of text holding both coordinates, so `10, 20` gives
    // `context.moveTo(10, 20);`. The path identifier goes unused in this and the next three
    // methods.
    QString expressionMoveToPoint(const QString& point, const QString&, DLCodeProcedural&) override
    {
        return QStringLiteral("context.moveTo(%1);").arg(point);
    }
    QString expressionLineToPoint(const QString& point, const QString&, DLCodeProcedural&) override
    {
        return QStringLiteral("context.lineTo(%1);").arg(point);
    }
    QString expressionCurveToPoint(const QString& point, const QString& controlPoint1, const QString& controlPoint2,
                                   const QString&, DLCodeProcedural&) override
    {
        // The order changes here: the end point is the first argument of this method but the last
        // of bezierCurveTo, after both control points. Swapping them would still run and draw a
        // wrong curve.
        return QStringLiteral("context.bezierCurveTo(%1, %2, %3);").arg(controlPoint1, controlPoint2, point);
    }
    QString expressionClosePathIdentifier(const QString&, DLCodeProcedural&) override
    {
        // Joins the end of the current subpath to its start, which matters for a stroke; a fill
        // closes open subpaths by itself.
        return QStringLiteral("context.closePath();");
    }

    // ---- fills
    QString drawingCodeForTwoPointGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code) override
    {
        return codegen::javascript::twoPointGradient(*this, graphic, code);
    }
    QString drawingCodeForRadialGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                  DLCodeProcedural& code) override
    {
        return codegen::javascript::radialGradient(*this, graphic, code);
    }
    QString drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        return codegen::javascript::angleGradient(*this, graphic, code);
    }
    // The graphic is passed on as a plain pointer, which is valid only for the length of the call.
    QString drawingCodeForTwoPointGradientStartCenter(const QString& startCenter, const QString& endCenter,
                                                      const QString& fill, const std::shared_ptr<DLGraphic>& graphic,
                                                      DLCodeProcedural& code) override
    {
        return codegen::javascript::twoPointGradientStatements(startCenter, endCenter, fill, graphic.get(), code);
    }
    // Start and end each come with their own centre and radius, in the order in which the canvas
    // describes the two circles of a radial gradient.
    QString drawingCodeForRadialGradientStartCenter(const QString& startCenter, const QString& startRadius,
                                                    const QString& endCenter, const QString& endRadius,
                                                    const QString& fill, const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code) override
    {
        return codegen::javascript::radialGradientStatements(startCenter, startRadius, endCenter, endRadius, fill,
                                                             graphic.get(), code);
    }
    // Both anchorings of a tiled image are one pattern here, placed by its
    // translation.
    QString drawingCodeForImageFillOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
    {
        // The two overrides below lead here, so a change to the pattern applies to both
        // anchorings.
        return codegen::javascript::imagePattern(*this, graphic, code);
    }
    QString drawingCodeForImageFillOfGraphicFixedToShape(const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code) override
    {
        return drawingCodeForImageFillOfGraphic(graphic, code);
    }
    QString drawingCodeForImageFillOfGraphicFixedToBackground(const std::shared_ptr<DLGraphic>& graphic,
                                                              DLCodeProcedural& code) override
    {
        return drawingCodeForImageFillOfGraphic(graphic, code);
    }
    // Kept apart from the pattern: the image is drawn once and not tiled.
    QString drawingCodeForSingleImageOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                               DLCodeProcedural& code) override
    {
        return codegen::javascript::singleImage(*this, graphic, code);
    }
    // The flag is an output. It reports whether the point stretches with the frame on at least one
    // axis, besides the returned expression.
    QString autoresizingPointExpressionForArbitraryPoint(platform::Point point, const std::shared_ptr<DLGraphic>& bezier,
                                                         bool* wasFlexibleInEitherAxis, DLCodeProcedural& code)
    {
        return codegen::javascript::pointFollowingFrame(*this, point, bezier, wasFlexibleInEitherAxis, code);
    }
    // Meant for a single number or name. For a sum such as `a + b`, a leading minus would apply to
    // `a` alone; negatedArgument is the one that adds brackets.
    static QString unsafeNegate(const QString& expression) { return codegen::javascript::unsafeNegate(expression); }
};

// Replaces the whole outline, not the single steps, and inherits fills, strokes and text from the
// path-graphic layer.
template <class Base>
class DLCodeRoundedRectangleLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodePathGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::roundedRectangleOutline(*this, graphic, code);
    }
};

// As with the rounded rectangle, only the outline is special; the drawing that follows is shared.
template <class Base>
class DLCodeOvalLayer<DLCodeCanvasJavaScript, Base> : public DLCodePathGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::javascript::ovalOutline(*this, graphic, code);
    }
};

// The body is empty because both parts are inherited. The point-by-point layer lies outside the
// path-graphic layer, so where both override a method, the point-by-point version wins.
template <class Base>
class DLCodePolygonLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeTargetPointByPointLayer<DLCodePathGraphicLayer<DLCodeCanvasJavaScript, Base>> {};
// Same structure as the polygon: the path statements come from the path-graphic layer, which
// writes moveTo, lineTo and bezierCurveTo.
template <class Base>
class DLCodeBezierLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeTargetPointByPointLayer<DLCodePathGraphicLayer<DLCodeCanvasJavaScript, Base>> {};

// A group has no outline or fill of its own, so it builds on the rectangular-graphic layer and
// adds only what goes before and after its members.
template <class Base>
class DLCodeGroupLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeRectangularGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    // Extends the base's set in the same way as the path-graphic layer, with the one suffix that
    // groups need.
    QSet<QString> allIdentifierSuffixes() const override
    {
        QSet<QString> suffixes = Base::allIdentifierSuffixes();
        suffixes.insert(QStringLiteral("CanvasLayer"));
        return suffixes;
    }
    // What the prefix opens stays open while the members are drawn. suffixOfGroup must follow for
    // the same group, or saved states would be left on the context.
    QString prefixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code) override
    {
        return codegen::javascript::groupPrefix(*this, group, code);
    }
    QString suffixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code) override
    {
        return codegen::javascript::groupSuffix(*this, group, code);
    }
};

// A frame differs from other rectangular graphics only in its clip; transform and transparency
// layer are inherited.
template <class Base>
class DLCodeFrameLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeRectangularGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    QString clipOfGraphic(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code) override
    {
        return codegen::javascript::frameClip(*this, frame, code);
    }
};

// A symbol is drawn by calling another drawing function, so this layer deals with the clip, the
// placement and the arguments of that call.
template <class Base>
class DLCodeSymbolLayer<DLCodeCanvasJavaScript, Base>
    : public DLCodeRectangularGraphicLayer<DLCodeCanvasJavaScript, Base> {
public:
    QString codeForClippingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code) override
    {
        return codegen::javascript::symbolClip(symbol, code);
    }
    // Needs the visitor, unlike the clip and the transformation, because the call is built with
    // the help of other visitor methods.
    QString codeForCallingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code) override
    {
        return codegen::javascript::symbolCall(*this, symbol, code);
    }
    QString symbolTransformationCodeForSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code) override
    {
        return codegen::javascript::symbolTransformation(symbol, code);
    }
    QString expressionForParameter(const platform::ObjectPtr& object, const std::shared_ptr<DLGraphic>& symbol,
                                   DLCodeProcedural& code) override
    {
        // The frame is tried first. For any other object the text is empty, and the base writes
        // the argument as it does for other targets.
        const QString frame = codegen::javascript::symbolFrameArgument(object, symbol, code);
        return frame.isEmpty() ? Base::expressionForParameter(object, symbol, code) : frame;
    }
};

// ---------------------------------------------------------------- variables

// Variables are "var" of any type; points, sizes and rectangles are objects
// with x, y, w and h; style-class members are properties of the script's
// object; the language's degrees become radians around Math's functions.
template <class Base>
class DLCodeVariableLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    // The type number is ignored, since a script variable can hold any value.
    QString typeExpressionOfType(int, DLCodeProcedural&) override
    {
        return codegen::javascript::variableTypeExpression();
    }
    // Writes the declaration, while usageExpressionOfVariable writes the name. Both must agree on
    // the form of the name, or the script would read something it never set.
    QString declarationOfVariable(const DLVariable& variable, DLCodeProcedural& code) override
    {
        return codegen::javascript::variableDeclaration(*this, variable, code);
    }
    QString usageExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code) override
    {
        return codegen::javascript::variableUsage(*this, variable, code);
    }
    QString globalFunctionDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code) override
    {
        return codegen::javascript::variableGlobalFunction(*this, variable, code);
    }
    // The parent node and the variable are ignored: a number is written the same way wherever it
    // stands.
    QString expressionOfRealNode(const KXNode& node, const KXNode*, const DLVariable*, DLCodeProcedural& code) override
    {
        return codegen::javascript::variableRealNode(node, code);
    }
    QString expressionOfNodeConstant(const QString& constant, const DLVariable*, DLCodeProcedural& code) override
    {
        return codegen::javascript::variableConstant(constant, code);
    }
    // `negate` selects inequality, so one function covers both operators and the treatment of each
    // type stays the same for them.
    QString equalityExpressionForLeft(const QString& left, const QString& right, int type, bool negate,
                                      const DLVariable*, DLCodeProcedural& code) override
    {
        return codegen::javascript::variableEquality(left, right, type, negate, code);
    }
    QString moduloExpressionForLeft(const QString& left, const QString& right, const DLVariable*) override
    {
        // The script's `%` also works on fractions, so 5.5 % 2 gives 1.5, and the result takes the
        // sign of the left side. No brackets are added: `a + b` on the left would read as `a + (b
        // % 2)`, so operands must come with theirs.
        return left + QStringLiteral(" % ") + right;
    }
    QString expressionOfConcatenationOfString1(const QString& string1, const QString& string2,
                                               const DLVariable*) override
    {
        // Between strings `+` joins the texts, so no helper or conversion is needed.
        return string1 + QStringLiteral(" + ") + string2;
    }
    QString expressionOfConcatenationOfString(const QString& string, const QString& number,
                                              const DLVariable*) override
    {
        // The number is rounded to a whole one before it joins the text: 'n: ' and 2.6 give 'n:
        // 3'. The brackets also keep a sum together; without them `a + b` would be appended piece
        // by piece.
        return string + QStringLiteral(" + Math.round(") + number + QLatin1Char(')');
    }
    // The access is simply added at the end, so the expression has to be a name, a call or
    // something in brackets. After `a + b` it would apply to `b` alone.
    QString xAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&) override
    {
        return expression + QStringLiteral(".x");
    }
    QString yAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&) override
    {
        return expression + QStringLiteral(".y");
    }
    // The script's own rectangles and sizes use the short names, so `.width` would give undefined
    // on them.
    QString widthAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&) override
    {
        return expression + QStringLiteral(".w");
    }
    QString heightAccessExpressionWithExpression(const QString& expression, DLCodeProcedural&) override
    {
        return expression + QStringLiteral(".h");
    }
    QString functionExpressionForFunctionIdentifier(const QString& function, const QStringList& arguments,
                                                    const std::vector<int>& argumentPriorities, const DLVariable*,
                                                    DLCodeProcedural& code) override
    {
        // The priorities go along with the arguments so that brackets can be chosen by how tightly
        // each argument is bound; negatedArgument takes such a priority.
        return codegen::javascript::variableFunctionCall(*this, function, arguments, argumentPriorities, code);
    }
};

// Has to stay below the layers: C++ requires a partial specialisation to be declared before the
// first use that would instantiate it. The matching definition macro stands in the source file.
DL_DECLARE_CODE_TARGET_VISITORS(DLCodeCanvasJavaScript)
