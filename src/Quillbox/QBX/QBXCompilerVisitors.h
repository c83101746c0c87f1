#pragma once
// The compiler's visitors: stateless classes, one shared instance each,
// found by name through the class registry (QBXCompiler::codeGenClassOfObject).
// Every operation takes the compiler as its last argument and answers a new
// fragment, or none (null) where the visitor has nothing to give.
//
// QBXCompilerVisitor declares what the compiler and the other visitors ask
// of any visitor; the library-item visitors (colours, gradients, shadows,
// images, fonts, the library's declaration order) and the variable and
// expression visitor fill it in here. The graphic visitors (groups, frames,
// shapes) answer drawingOfGraphic and declarationOfFrame.
//
// Notation in the comments: Op(a, b) is the fragments a, b followed by the
// instruction Op; Id N and Set N(v) carry the index of identifier N.

#include "Quillbox/QBX/QBXBytecode.h"
#include "codegen/DLCodeVisitor.h"

#include <QString>

#include <memory>
#include <vector>

class DLColor;
class DLFont;
class DLGradient;
class DLGraphic;
class DLImage;
class DLLibrary;
class DLLibraryItem;
class DLShadow;
class DLVariable;
class KXNode;
class QBXCompiler;

namespace platform {
class Color;
}

class QBXCompilerVisitor : public DLCodeVisitor {
    DL_OBJECT(QBXCompilerVisitor, DLCodeVisitor)

public:
    // How an expression refers to a library item of the visitor's kind
    // (requesting its declaration where it has one); none here.
    virtual QBXBytecodePtr usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                        QBXCompiler& code);
    // The drawing of a graphic and the declaration of a frame (a frame or a
    // group acting as one); none here.
    virtual QBXBytecodePtr drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    virtual QBXBytecodePtr declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, QBXCompiler& code);
};

class QBXCompiler_Variable : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Variable, QBXCompilerVisitor)

public:
    // `Id` of the variable's identifier; requests nothing (the variables to
    // declare are fixed when the compiler starts).
    virtual QBXBytecodePtr usageExpressionOfVariable(const DLVariable& variable, QBXCompiler& code);
    QBXBytecodePtr usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                QBXCompiler& code) override;
    // The variable's value by kind: numbers 12 places, angles 1 place,
    // geometry 2 places, expressions compiled.
    virtual QBXBytecodePtr valueExpressionOfVariable(const DLVariable& variable, QBXCompiler& code);
    // Set v(value of v).
    virtual QBXBytecodePtr localDeclarationOfVariable(const DLVariable& variable, QBXCompiler& code);
    // The local declaration for usage 0, and for usage 1 on a control-state
    // canvas; otherwise an empty fragment.
    virtual QBXBytecodePtr declarationOfVariable(const DLVariable& variable, QBXCompiler& code);
    // The variable's expression tree compiled.
    virtual QBXBytecodePtr nodeExpressionOfVariable(const DLVariable& variable, QBXCompiler& code);
    // Postfix code of an expression tree. Long operator chains are walked in
    // a loop; whatever cannot be compiled becomes a Warning instruction.
    virtual QBXBytecodePtr nodeExpressionOfNode(const KXNode* node, const KXNode* parentNode,
                                                const DLVariable* variable, QBXCompiler& code);
    virtual QBXBytecodePtr expressionOfNodeConstant(const QString& constant, const DLVariable* variable,
                                                    QBXCompiler& code);
    // Instruction(left, right) by the left operand's type, then Not when
    // negated.
    virtual QBXBytecodePtr equalityExpressionForLeft(const QBXBytecodePtr& left, const QBXBytecodePtr& right,
                                                     int type, bool negate, const DLVariable* variable,
                                                     QBXCompiler& code);
    virtual QBXBytecodePtr functionExpressionForFunctionIdentifier(const QString& function,
                                                                   const std::vector<QBXBytecodePtr>& arguments,
                                                                   const DLVariable* variable, QBXCompiler& code);

private:
    // One node whose operands are already compiled (binary operators).
    QBXBytecodePtr binaryExpression(int tag, int leftType, const QBXBytecodePtr& left, const QBXBytecodePtr& right,
                                    const DLVariable* variable, QBXCompiler& code);
};

class QBXCompiler_Color : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Color, QBXCompilerVisitor)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    // With a variable its usage; otherwise the colour's declaration is
    // requested and the fragment is Id colour.
    virtual QBXBytecodePtr usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                                  QBXCompiler& code);
    QBXBytecodePtr usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                QBXCompiler& code) override;
    // ColorBlend(usage of c1, 2-place fraction, usage of c2).
    virtual QBXBytecodePtr usageExpressionOfColorBlended(const std::shared_ptr<DLColor>& color1, double fraction,
                                                         const std::shared_ptr<DLColor>& color2, QBXCompiler& code);
    // MakeColor of the 3-place components.
    static QBXBytecodePtr colorExpressionOfNSColor(const platform::Color& color);
    virtual QBXBytecodePtr colorExpressionOfColor(const DLColor& color, QBXCompiler& code);
    // A basic colour's constant; a derived colour's operation on its
    // parent's usage; none for an operation outside 0…6 or a colour derived
    // from no colour.
    virtual QBXBytecodePtr expressionOfColor(const std::shared_ptr<DLColor>& color, QBXCompiler& code);
    // Set c(expression); none when the colour has no expression.
    virtual QBXBytecodePtr declarationOfColor(const std::shared_ptr<DLColor>& color, QBXCompiler& code);
    // Set c(ColorWithName(MakeString identifier)).
    virtual QBXBytecodePtr globalDeclarationOfColor(const std::shared_ptr<DLColor>& color, QBXCompiler& code);
};

class QBXCompiler_Gradient : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Gradient, QBXCompilerVisitor)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    virtual QBXBytecodePtr usageExpressionOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                     const DLVariable* variable, QBXCompiler& code);
    QBXBytecodePtr usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                QBXCompiler& code) override;
    // The stop colours and locations, with an extra stop at each midpoint
    // that is not 0.5; colours as constants when forced, otherwise as usages
    // of the library colours (which requests their declarations).
    virtual void getGradientColors(std::vector<QBXBytecodePtr>* colors, std::vector<QBXBytecodePtr>* locations,
                                   const DLGradient& gradient, bool forceColorConstants, QBXCompiler& code);
    // The colours, the locations, then MakeGradient with the colour count.
    virtual QBXBytecodePtr gradientExpression(const DLGradient& gradient, bool forceColorConstants,
                                              QBXCompiler& code);
    virtual QBXBytecodePtr declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, QBXCompiler& code);
    virtual QBXBytecodePtr globalDeclarationsOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                        QBXCompiler& code);
};

class QBXCompiler_Shadow : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Shadow, QBXCompilerVisitor)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    virtual QBXBytecodePtr usageExpressionOfShadow(const std::shared_ptr<DLShadow>& shadow,
                                                   const DLVariable* variable, QBXCompiler& code);
    QBXBytecodePtr usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                QBXCompiler& code) override;
    // Set s(MakeShadow(colour, 2-place x offset, y offset, blur radius)),
    // the colour's alpha scaled by the shadow's opacity.
    virtual QBXBytecodePtr declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, QBXCompiler& code);
    virtual QBXBytecodePtr globalDeclarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, QBXCompiler& code);
    virtual QBXBytecodePtr usagePrefixOfShadow(const std::shared_ptr<DLShadow>& shadow, QBXCompiler& code);
    virtual QBXBytecodePtr usageSuffixOfShadow(const std::shared_ptr<DLShadow>& shadow, QBXCompiler& code);
    // ContextSetShadow(usage of the shadow), its declaration requested.
    virtual QBXBytecodePtr setShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                     QBXCompiler& code);
    // The inner shadow of a path graphic, placed right after its fill with
    // the graphic's path on the stack: the shadow's colour drawn opaque in a
    // layer whose alpha is the colour's, clipped to the path's bounds.
    virtual QBXBytecodePtr usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                                const DLVariable* variable,
                                                                const DLGraphic& graphic, QBXCompiler& code);
    // The inner shadow of a graphic's text: the text laid out as the
    // graphic draws it, in the shadow's colour made opaque, inside the
    // layers of the inner shadow clipped to the graphic's rectangle.
    virtual QBXBytecodePtr usageOfShadowAsInnerShadowForTextInGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                                      const DLVariable* variable,
                                                                      const DLGraphic& graphic, QBXCompiler& code);
    // Steps 1 to 8 of an inner shadow with the given clip (the opening up to
    // the inner layer); the caller draws the shape and closes with
    // innerShadowClosing.
    QBXBytecodePtr innerShadowOpening(const QBXBytecodePtr& shadowUsage, const QBXBytecodePtr& clip);
    static QBXBytecodePtr innerShadowClosing();
};

class QBXCompiler_Image : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Image, QBXCompilerVisitor)

public:
    virtual QBXBytecodePtr usageExpressionOfImage(const std::shared_ptr<DLImage>& image, const DLVariable* variable,
                                                  QBXCompiler& code);
    QBXBytecodePtr usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                QBXCompiler& code) override;
    // Set i(MakeImage(MakeString identifier)).
    virtual QBXBytecodePtr declarationOfImage(const std::shared_ptr<DLImage>& image, QBXCompiler& code);
    // Set i(ImageWithName(MakeString identifier)).
    virtual QBXBytecodePtr globalDeclarationOfImage(const std::shared_ptr<DLImage>& image, QBXCompiler& code);
};

class QBXCompiler_Font : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Font, QBXCompilerVisitor)

public:
    // MakeFont(MakeString of the font's PostScript name, size).
    virtual QBXBytecodePtr usageExpressionForSizeExpression(const QBXBytecodePtr& size, const DLFont& font,
                                                            QBXCompiler& code);
};

class QBXCompiler_Library : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Library, QBXCompilerVisitor)

public:
    // The system colours, then the colours with each before those derived
    // from it.
    virtual std::vector<std::shared_ptr<DLColor>> colorsOptimallyOrderedForDeclarationsFromLibrary(
        const DLLibrary& library);
    virtual std::vector<std::shared_ptr<DLVariable>> variablesOptimallyOrderedForDeclarationsFromLibrary(
        const DLLibrary& library);
};

// Makes the visitor classes known to the class registry (idempotent).
void QBXRegisterCompilerVisitors();
