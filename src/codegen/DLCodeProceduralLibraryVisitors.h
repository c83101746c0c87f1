#pragma once
// The procedural visitors of library items, fonts and the library: what the
// main-resource assembly and the expression translation ask of them. Each
// operation takes the generator; the base answers an error marker where a
// target must give its own code.

#include "codegen/DLCodeVisitor.h"
#include "platform/Color.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DLCodeProcedural;
class DLColor;
class DLFont;
class DLGraphic;
class DLGradient;
class DLImage;
class DLLibrary;
class DLLibraryItem;
class DLShadow;
class DLVariable;

// What every library item's visitor answers: how code refers to the item.
class DLCodeProcedural_LibraryItem : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_LibraryItem, DLCodeVisitor)

public:
    // "!UsageExpressionOfLibraryItemCodeGenError!" here.
    virtual QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code);
};

// Library colours. Components are named by single bits: 1 red, 2 green,
// 4 blue, 8 alpha, 16 hue, 32 saturation, 64 brightness (the same bits the
// generator's colour declaration requests use). Operations that only a
// target can answer give error markers here; those with shared behaviour
// ask the colour's own visitor (the generator's lookup) for the target's
// pieces, so a call on this class lands in the target's syntax.
class DLCodeProcedural_Color : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Color, DLCodeProcedural_LibraryItem)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    // The library's system colour that stands for the colour on the
    // operating system (bits 1 macOS, 2 iOS, or a target code: 4 and 128
    // are taken as iOS), or none for a derived or non-system colour.
    virtual std::shared_ptr<DLColor> systemColorMostCompatibleWithColor(const std::shared_ptr<DLColor>& color,
                                                                        qint64 operatingSystem,
                                                                        DLCodeProcedural& code);
    // How drawing code refers to the colour (the variable's expression when
    // one is bound). Marker here.
    virtual QString usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                           DLCodeProcedural& code);
    // The two colours blended component-wise. Marker here.
    virtual QString usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>& color,
                                                              double fraction, const std::shared_ptr<DLColor>& other,
                                                              DLCodeProcedural& code);
    // How one colour's declaration refers to another: a style-class member
    // as "_<identifier>" while the style-class cache is written, else as
    // "<style class>.<identifier>"; any other colour by its usage expression.
    virtual QString usageExpressionForDeclarationOfColor(const std::shared_ptr<DLColor>& color,
                                                         const DLVariable* variable, DLCodeProcedural& code);
    // The colour's visitor's usage expression, no variable.
    QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code) override;
    // "red" ... "brightness"; "!BadComponent!" for anything but one known bit.
    static QString componentName(qint64 component);
    // The position in the component's colour space (0 for an unknown bit).
    static qint64 componentIndex(qint64 component);
    // "RGBA" or "HSBA" (alpha: "HSBA"); an unknown value is "RGBA" when it
    // holds bit 1, 2 or 4.
    static QString colorSpaceStringForComponent(qint64 component);
    // One component read in code. "!Code Generation Error!" here.
    virtual QString expressionForComponentAlphaPreferringColorSpace(qint64 component, const QString& colorSpace,
                                                                    const std::shared_ptr<DLColor>& color,
                                                                    DLCodeProcedural& code);
    // The above with "RGBA".
    QString expressionForComponent(qint64 component, const std::shared_ptr<DLColor>& color, DLCodeProcedural& code);
    // The above with bit 8 and the given colour space.
    QString expressionForAlphaComponentInColorSpace(const QString& colorSpace, const std::shared_ptr<DLColor>& color,
                                                    DLCodeProcedural& code);
    // A literal of a platform colour. Marker here.
    virtual QString colorExpressionOfNSColor(const platform::Color& color, DLCodeProcedural& code);
    // The expression that creates the colour (its literal, a system
    // colour's name, or its derivation from its parent). Marker here.
    virtual QString expressionOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code);
    // The literal of the colour's current value.
    QString colorExpressionOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code);
    // Statements making the colour the fill or stroke colour. Markers here.
    virtual QString setFillOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                   DLCodeProcedural& code);
    virtual QString setStrokeOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                     DLCodeProcedural& code);
    // The colour's declaration, with the requested components (bits) too.
    virtual QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                       qint64 alsoDeclareComponents);
};

class DLCodeProcedural_Gradient : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Gradient, DLCodeProcedural_LibraryItem)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    // The stop sequence as code writes it: stop colours (usage expressions,
    // which request their declarations) and locations, each off-centre
    // midpoint adding the 50 % blend of its neighbours at its absolute
    // location; of several stops at 0 only the last. Empty for one stop or
    // when the midpoints do not match the stops.
    virtual void getGradientColors(QStringList* colors, std::vector<double>* locations,
                                   const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code);
    // The bound variable's expression; else the gradient is requested and
    // named by its identifier ("<style class>.<identifier>" for a member).
    virtual QString usageExpressionOfGradient(const std::shared_ptr<DLGradient>& gradient, const DLVariable* variable,
                                              DLCodeProcedural& code);
    QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code) override;
    virtual QString declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code);
    virtual QString cleanUpOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code);
};

// Shadows are written around the drawing they affect: the prefix turns one
// on, the suffix off; the inner-shadow statements draw it inside a path.
// Every operation but the item usage is the target's (markers here).
class DLCodeProcedural_Shadow : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Shadow, DLCodeProcedural_LibraryItem)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    virtual QString declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
    virtual QString usagePrefixOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
    virtual QString setShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                              DLCodeProcedural& code);
    virtual QString usageSuffixOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
    virtual QString cleanUpOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
    virtual QString usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                         const DLVariable* variable,
                                                         const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code);
    // The inner shadow drawn inside the text of the graphic.
    virtual QString usageOfShadowAsInnerShadowForTextInGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                               const DLVariable* variable,
                                                               const std::shared_ptr<DLGraphic>& graphic,
                                                               DLCodeProcedural& code);
    virtual QString usageExpressionOfShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                            DLCodeProcedural& code);
    QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code) override;
};

class DLCodeProcedural_Image : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Image, DLCodeProcedural_LibraryItem)

public:
    // The bound variable's expression (nothing requested); else the image
    // is requested for declaration and its files added to the resources,
    // and it is named by its identifier ("<style class>.<identifier>" for a
    // style-class member).
    virtual QString usageExpressionOfImage(const std::shared_ptr<DLImage>& image, const DLVariable* variable,
                                           DLCodeProcedural& code);
    QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code) override;
    virtual QString declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code);
};

// A font at a size given as an expression, in target code (markers here).
class DLCodeProcedural_Font : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_Font, DLCodeVisitor)

public:
    virtual QString stringForSizeExpression(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code);
    virtual QString usageExpressionForSizeExpression(const QString& sizeExpression, const DLFont& font,
                                                     DLCodeProcedural& code);
};

// The orders in which a drawing method declares the library's colours and
// variables.
class DLCodeProcedural_Library : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_Library, DLCodeVisitor)

public:
    // The system colours as stored, then the user colours each after the
    // colours it is derived from.
    virtual std::vector<std::shared_ptr<DLColor>> colorsOptimallyOrderedForDeclarationsFromLibrary(
        const DLLibrary& library);
    // The variables, each after the variables its expression uses.
    static std::vector<std::shared_ptr<DLVariable>> variablesOptimallyOrderedForDeclarationsFromLibrary(
        const DLLibrary& library);
};
