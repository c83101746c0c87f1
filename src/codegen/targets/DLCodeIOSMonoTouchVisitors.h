/*
 * Turns the library items and variable expressions of a drawing into C# text for iOS. The layer
 * templates override the virtual methods of their kind and hand the larger jobs to plain functions
 * in codegen::csharp, whose bodies are not templates and so can be compiled once. Where such a
 * function may need further answers from the same visitor, the layer passes itself along, and
 * virtual calls through that reference land on the overrides again. The layers hold no state of
 * their own and test no pointer before forwarding it, so the plain functions decide what null
 * means.
 */
#pragma once
// The visitor family of the iOS C# target (DLCodeIOSMonoTouch_Oval,
// DLCodeIOSMonoTouch_Color, ...). The target's specialisations of a kind are
// partial specialisations of the kind's layer (DLCodeTargetVisitorFamily.h)
// for DLCodeIOSMonoTouch, declared above the family; a kind without one
// answers as the procedural visitor of its kind. The graphic kinds take the
// layers the drawing-API targets share (DLCodeTargetOutlines.h and
// DLCodeTargetContainers.h, which bring the path-graphic, fill and
// rectangular-graphic layers) in their C# flavour.
//
// Library items: a local item (usage 0) is declared in the drawing method
// under its identifier; a style-class item (usage 4) is written
// "<style class>.<Identifier>" and assigned by the style class's cache. A
// derived colour reads its parent's components from arrays filled by
// GetRGBA / GetHSBA ("baseRGBA[1]").

#include "codegen/targets/DLCodeTargetContainers.h"
#include "codegen/targets/DLCodeTargetOutlines.h"
#include "codegen/targets/DLCodeTargetVariable.h"
#include "codegen/targets/DLCodeTargetVisitorFamily.h"

// A forward declaration is enough for the layers: they use the class only as the template argument
// that selects their specialisations and touch none of its members.
class DLCodeIOSMonoTouch;

namespace codegen::csharp {

// ---- colours
QString colorUsage(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                   DLCodeProcedural& code);
QString colorUsageForDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                 const DLVariable* variable, DLCodeProcedural& code);
// The fraction is a number known when the code is generated, not an expression, so a variable that
// changes at run time cannot reach the written blend through it.
QString colorBlend(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, double fraction,
                   const std::shared_ptr<DLColor>& other, DLCodeProcedural& code);
QString colorDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                         DLCodeProcedural& code, qint64 components);
QString colorValue(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, DLCodeProcedural& code);
// The colour space matters for alpha, which GetRGBA and GetHSBA both deliver, so either array
// could supply it. No visitor is passed: the answer has to come from the colour and the generator.
QString colorComponent(qint64 component, const QString& alphaColorSpace, const std::shared_ptr<DLColor>& color,
                       DLCodeProcedural& code);
// Takes a plain colour value instead of a library colour, so the text cannot refer to an item by
// its identifier or style class.
QString colorLiteral(const platform::Color& color, DLCodeProcedural& code);
// One function serves both setters: setFillOfColor passes true for fill and setStrokeOfColor
// passes false. A change made here reaches fills and strokes alike.
QString colorSetFillOrStroke(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, bool fill, DLCodeProcedural& code);

// ---- gradients
QString gradientUsage(const std::shared_ptr<DLGradient>& gradient, const DLVariable* variable, DLCodeProcedural& code);
QString gradientDeclarations(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code);

// ---- shadows
QString shadowUsage(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable, DLCodeProcedural& code);
QString shadowDeclarations(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
QString shadowSet(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                  const DLVariable* variable, DLCodeProcedural& code);
// Takes no shadow, so the line is the same for every shadow. The layer asks with true for the
// prefix and with false for the suffix.
QString shadowStateLine(bool save, DLCodeProcedural& code);
// Shared by the graphic and the text form of an inner shadow; the layer sets forText to false for
// the first and true for the second, with the other arguments unchanged.
QString innerShadow(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                    const DLVariable* variable, const std::shared_ptr<DLGraphic>& graphic, bool forText,
                    DLCodeProcedural& code);

// ---- fonts
QString fontSize(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code);
// Gets the visitor where fontSize does not, so it can ask for the size text through
// stringForSizeExpression and receive this target's spelling. The size is expression text, not a
// number, which lets it name a variable.
QString fontUsage(DLCodeProcedural_Font& visitor, const QString& sizeExpression, const DLFont& font,
                  DLCodeProcedural& code);

// ---- images
QString imageUsage(const std::shared_ptr<DLImage>& image, const DLVariable* variable, DLCodeProcedural& code);
QString imageDeclaration(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code);

// ---- expressions of variables
QString variableConstant(const QString& constant, DLCodeProcedural& code);
// Values of the types 2 to 11 compare by value with "=="; others have no
// C# form (the marker).
QString variableEquality(const QString& left, const QString& right, int type, bool negate);
// A function variable by its usage; a variable of the style class as its
// member ("Looksmith.Radius"); others as the procedural visitor names them.
QString variableUsageExpression(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code);
QString variableConcatenationWithNumber(const QString& string, const QString& number);

} // namespace codegen::csharp

// Passing *this works only if Base derives publicly from DLCodeProcedural_Color. Since Base is a
// template parameter, that conversion and the override checks happen when the layer is
// instantiated, so a changed signature in the base shows up there and not while this template is
// parsed.
template <class Base>
class DLCodeColorLayer<DLCodeIOSMonoTouch, Base> : public Base {
public:
    QString usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                   DLCodeProcedural& code) override
    {
        // The plain function must not call usageExpressionOfColor on the visitor with the same
        // arguments: the virtual call would come straight back here and never end. To reach the
        // inherited answer it needs a call qualified with the base class.
        return codegen::csharp::colorUsage(*this, color, variable, code);
    }
    QString usageExpressionForDeclarationOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                                 DLCodeProcedural& code) override
    {
        return codegen::csharp::colorUsageForDeclaration(*this, color, variable, code);
    }
    QString usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>& color, double fraction,
                                                      const std::shared_ptr<DLColor>& other,
                                                      DLCodeProcedural& code) override
    {
        return codegen::csharp::colorBlend(*this, color, fraction, other, code);
    }
    // The component request is passed on unread. It exists because a derived colour can read its
    // parent's components only if their arrays were declared along with the parent, ahead of the
    // derived colour's own declaration.
    QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                               qint64 alsoDeclareComponents) override
    {
        return codegen::csharp::colorDeclaration(*this, color, code, alsoDeclareComponents);
    }
    QString expressionOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code) override
    {
        return codegen::csharp::colorValue(*this, color, code);
    }
    QString expressionForComponentAlphaPreferringColorSpace(qint64 component, const QString& colorSpace,
                                                            const std::shared_ptr<DLColor>& color,
                                                            DLCodeProcedural& code) override
    {
        return codegen::csharp::colorComponent(component, colorSpace, color, code);
    }
    QString colorExpressionOfNSColor(const platform::Color& color, DLCodeProcedural& code) override
    {
        return codegen::csharp::colorLiteral(color, code);
    }
    QString setFillOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                           DLCodeProcedural& code) override
    {
        return codegen::csharp::colorSetFillOrStroke(*this, color, variable, true, code);
    }
    QString setStrokeOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                             DLCodeProcedural& code) override
    {
        return codegen::csharp::colorSetFillOrStroke(*this, color, variable, false, code);
    }
};

template <class Base>
class DLCodeGradientLayer<DLCodeIOSMonoTouch, Base> : public Base {
public:
    QString usageExpressionOfGradient(const std::shared_ptr<DLGradient>& gradient, const DLVariable* variable,
                                      DLCodeProcedural& code) override
    {
        return codegen::csharp::gradientUsage(gradient, variable, code);
    }
    QString declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override
    {
        return codegen::csharp::gradientDeclarations(*this, gradient, code);
    }
    // C# objects are garbage collected, so there is no release call to write. The empty override
    // also keeps any clean-up text of Base out of the C# output; appending a null QString adds
    // nothing.
    QString cleanUpOfGradient(const std::shared_ptr<DLGradient>&, DLCodeProcedural&) override { return QString(); }
};

// A shadow set on a Core Graphics context stays in force for later drawing and belongs to the
// graphics state. Hence the order prefix, setShadow, drawing, suffix: the state is saved before
// the shadow is set and restored afterwards, and leaving out one half would unbalance the saved
// states.
template <class Base>
class DLCodeShadowLayer<DLCodeIOSMonoTouch, Base> : public Base {
public:
    QString usageExpressionOfShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                    DLCodeProcedural& code) override
    {
        return codegen::csharp::shadowUsage(shadow, variable, code);
    }
    QString declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code) override
    {
        return codegen::csharp::shadowDeclarations(shadow, code);
    }
    QString usagePrefixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural& code) override
    {
        return codegen::csharp::shadowStateLine(true, code);
    }
    QString setShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                      DLCodeProcedural& code) override
    {
        return codegen::csharp::shadowSet(*this, shadow, variable, code);
    }
    QString usageSuffixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural& code) override
    {
        return codegen::csharp::shadowStateLine(false, code);
    }
    QString cleanUpOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural&) override { return QString(); }
    QString usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                                 const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        return codegen::csharp::innerShadow(*this, shadow, variable, graphic, false, code);
    }
    QString usageOfShadowAsInnerShadowForTextInGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                       const DLVariable* variable,
                                                       const std::shared_ptr<DLGraphic>& graphic,
                                                       DLCodeProcedural& code) override
    {
        return codegen::csharp::innerShadow(*this, shadow, variable, graphic, true, code);
    }
};

template <class Base>
class DLCodeFontLayer<DLCodeIOSMonoTouch, Base> : public Base {
public:
    QString stringForSizeExpression(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code) override
    {
        return codegen::csharp::fontSize(sizeExpression, font, code);
    }
    QString usageExpressionForSizeExpression(const QString& sizeExpression, const DLFont& font,
                                             DLCodeProcedural& code) override
    {
        return codegen::csharp::fontUsage(*this, sizeExpression, font, code);
    }
};

// Neither function receives the visitor, so both answers come from the image and the generator,
// plus the variable in the case of a usage.
template <class Base>
class DLCodeImageLayer<DLCodeIOSMonoTouch, Base> : public Base {
public:
    QString usageExpressionOfImage(const std::shared_ptr<DLImage>& image, const DLVariable* variable,
                                   DLCodeProcedural& code) override
    {
        return codegen::csharp::imageUsage(image, variable, code);
    }
    QString declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code) override
    {
        return codegen::csharp::imageDeclaration(image, code);
    }
};

// The spellings of the expression language that C# shares with the C
// family ("%", "+", "==") and those it writes its own way (constants,
// text joined with a number, members); the built-in functions and function
// variables are the shared layer's in its C# syntax.
template <class Base>
class DLCodeVariableLayer<DLCodeIOSMonoTouch, Base>
    : public DLCodeTargetVariableLayer<Base, codegen::kIOSCSharpVariables> {
public:
    // The compiler infers the type from the initialiser, so the DLVariable is not consulted. A
    // declaration written with var must therefore be a local one and carry an initialiser; "var
    // x;" does not compile.
    QString typeExpressionOfVariable(const DLVariable&, DLCodeProcedural&) override { return QStringLiteral("var"); }
    // The variables that fall through to the procedural naming need a call qualified with
    // DLCodeProcedural_Variable. A plain virtual call on the visitor would return to this override
    // and recurse without end.
    QString usageExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code) override
    {
        return codegen::csharp::variableUsageExpression(*this, variable, code);
    }
    // The four rectangle accessors ask the generator for the spelling, so rectangles read inside
    // variable expressions match those it writes elsewhere. The argument is the text of an
    // expression that yields a rectangle.
    QString xAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code) override
    {
        return code.xRectAccessorFromExpression(expression);
    }
    QString yAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code) override
    {
        return code.yRectAccessorFromExpression(expression);
    }
    QString widthAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code) override
    {
        return code.widthRectAccessorFromExpression(expression);
    }
    QString heightAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code) override
    {
        return code.heightRectAccessorFromExpression(expression);
    }
    // The variable is ignored, so a constant is spelled the same in whichever variable's
    // expression it occurs.
    QString expressionOfNodeConstant(const QString& constant, const DLVariable*, DLCodeProcedural& code) override
    {
        return codegen::csharp::variableConstant(constant, code);
    }
    // C# allows % on floating-point operands, so no library call is needed: 5.5 % 2 is 1.5. The
    // operands are joined as they come, so a compound one must arrive in brackets. With a = 4 and
    // b = 3, "a + b" and "3" would give "a + b % 3", which is 4, while (a + b) % 3 is 1.
    QString moduloExpressionForLeft(const QString& left, const QString& right, const DLVariable*) override
    {
        return left + QStringLiteral(" % ") + right;
    }
    // For two operands that are both text: "s" and "t" become "s + t". C# evaluates + from left to
    // right, so an unbracketed sum on the right would be joined piece by piece: s + 1 + 2 appends
    // "12", not "3".
    QString expressionOfConcatenationOfString1(const QString& string1, const QString& string2,
                                               const DLVariable*) override
    {
        return string1 + QStringLiteral(" + ") + string2;
    }
    QString expressionOfConcatenationOfString(const QString& string, const QString& number,
                                              const DLVariable*) override
    {
        return codegen::csharp::variableConcatenationWithNumber(string, number);
    }
    // The variable and the generator are dropped, so the result depends on the two operand texts,
    // the type number and negate alone.
    QString equalityExpressionForLeft(const QString& left, const QString& right, int type, bool negate,
                                      const DLVariable*, DLCodeProcedural&) override
    {
        return codegen::csharp::variableEquality(left, right, type, negate);
    }
};

// Keep this below the layers. A partial specialisation must be declared before the first use that
// would instantiate the template for the same arguments; otherwise the program is ill-formed, and
// the compiler need not report it.
DL_DECLARE_CODE_TARGET_VISITORS(DLCodeIOSMonoTouch)
