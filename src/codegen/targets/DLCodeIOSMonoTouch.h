#pragma once
// The iOS C# target (target code 4): drawing code for the C# bindings of
// UIKit and Core Graphics, in "main.cs". Numbers are float literals ("240.0f",
// "0.5f") so they convert implicitly to nfloat; every declaration with a value
// lets the compiler infer its type ("var x = V;"); every brace stands on a
// line of its own. Visitors: the DLCodeIOSMonoTouch_<Kind> family
// (DLCodeIOSMonoTouchVisitors.h).
//
// The base's bare-text convention holds: hooks return one statement without
// indentation or line feed; areaPrefix, areaSuffix and the call statement
// carry their own indentation and line feeds.

#include "codegen/DLCodeProcedural.h"

#include <QSet>
#include <QString>

class DLCodeIOSMonoTouch : public DLCodeProcedural {
    DL_OBJECT(DLCodeIOSMonoTouch, DLCodeProcedural)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeIOSMonoTouch> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                             const Selection& selection,
                                                             const std::shared_ptr<DLLibrary>& library,
                                                             const QString& looksmithIdentifier, qint64 iosVersion);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeProcedural::initWithCanvas;

    // The lowest iOS version, major × 10 + minor (82 = iOS 8.2); the font
    // visitor reads it.
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value) { m_iosVersion = value; }

    // "Targets" and the family's suffixes.
    static QSet<QString> allIdentifierSuffixes();

    // The C# type of a value type (2 number ... 11 size);
    // "!typeExpressionMonoTouchCodeGenError!" for any other.
    static QString typeExpressionForVariableType(int type);

    // A number's text as a C# float literal: ".0f" appended when it has no
    // point, "f" otherwise ("240" -> "240.0f", "2.5" -> "2.5f").
    static QString numberStringWithAppendedFloatSuffixIfNeeded(const QString& number);

    // ---- number formats: the base's text as a float literal. alwaysFloat2
    // and alwaysFloat3 already end in "f".
    // The name of a helper of the style class as this code reaches it.
    QString styleClassHelper(const QString& name) const;
    QString prettyFloat1(double value) const override;
    QString prettyFloat2(double value) const override;
    QString prettyFloat3(double value) const override;
    QString prettyFloatWithAtLeastOneZeroAfterDot(double value) const override;
    QString float5(double value) const override;
    QString fullPrettyFloat(double value) const override;
    QString fullFloat(double value) const override;

    // ---- expressions
    QString pointFromExpressionX(const QString& x, const QString& y) const override;
    QString sizeFromExpressionX(const QString& x, const QString& y) const override;
    QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                 const QString& height) const override;
    QString rectWithZeroOriginFromRectExpression(const QString& expression) const override;
    QString boundsFromExpression(const QString& expression) const override;
    QString widthFromExpression(const QString& expression) const override;
    QString heightFromExpression(const QString& expression) const override;
    QString minXFromExpression(const QString& expression) const override;
    QString minYFromExpression(const QString& expression) const override;
    QString maxXFromExpression(const QString& expression) const override;
    QString maxYFromExpression(const QString& expression) const override;
    QString midXFromExpression(const QString& expression) const override;
    QString midYFromExpression(const QString& expression) const override;
    QString maxFromExpression1(const QString& expression1, const QString& expression2) const override;
    QString minFromExpression1(const QString& expression1, const QString& expression2) const override;
    QString isFiniteFromExpression(const QString& expression) const override;
    QString floorFromExpression(const QString& expression) const override;
    QString ceilFromExpression(const QString& expression) const override;
    // e − c rounded half up as NMath.Floor(e − c + 0.5), the constants folded.
    QString rounded(const QString& expression, const QString& constant) const override;
    QString widthRectAccessorFromExpression(const QString& expression) const override;
    QString heightRectAccessorFromExpression(const QString& expression) const override;
    QString xRectAccessorFromExpression(const QString& expression) const override;
    QString yRectAccessorFromExpression(const QString& expression) const override;
    QString originRectAccessorFromExpression(const QString& expression) const override;
    QString sizeRectAccessorFromExpression(const QString& expression) const override;
    QString lengthStringAccessorFromExpression(const QString& expression) const override;
    QString sanitizedStringExpressionForString(const QString& string) const override;
    QString boolExpressionForBool(bool value) const override;
    // The text stays on the comment's line.
    QString commentWithContent(const QString& content) const override;
    QString warningWithMessage(const QString& message) const override;
    QString usageExpressionForResizingBehaviorStretch() const override;

    // ---- types
    QString floatType() const override { return QStringLiteral("nfloat"); }
    QString rectType() const override { return QStringLiteral("CGRect"); }
    QString pointType() const override { return QStringLiteral("CGPoint"); }
    QString sizeType() const override { return QStringLiteral("CGSize"); }
    QString stringType() const override { return QStringLiteral("string"); }
    QString boolType() const override { return QStringLiteral("bool"); }
    QString colorType() const override { return QStringLiteral("UIColor"); }
    QString gradientType() const override { return QStringLiteral("CGGradient"); }
    QString shadowType() const override { return QStringLiteral("NSShadow"); }
    QString imageType() const override { return QStringLiteral("UIImage"); }
    QString fontType() const override { return QStringLiteral("UIFont"); }

    // ---- graphics state and images
    QString saveGraphicsState() const override;
    QString restoreGraphicsState() const override;
    QString scaleContextByX(const QString& x, const QString& y) const override;
    QString translateContextByX(const QString& x, const QString& y) const override;
    QString codeForDrawingImage(const QString& image, const QString& rect) const override;
    QString codeForWidthOfImage(const QString& image) const override;
    QString codeForHeightOfImage(const QString& image) const override;
    QString codeForPathAddClip(const QString& path) const override;

    // ---- declarations: "var <identifier><suffix> = <value>;" whatever the
    // type; without a value "<type> <identifier><suffix>;".
    QString declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                const QString& arraySuffix, const QString& valueExpression,
                                                bool helper) override;
    using DLCodeProcedural::declarationOfVariableWithIdentifier;
    QString declarationOfCGColorSpace() const override;
    QString declarationOfCGContext() const override;
    // No C# visitor asks for it; a request (the generator's own test of
    // every request) gets the context's current matrix, not a marker.
    QString declarationOfCGAffineTransform() const override;
    QString declarationOfUserSpaceOffset() const override;
    QString declarationOfIsRetinaConstant() const override;
    QString declarationOfMissingColor() const override;
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    QString declarationOfMissingImage() const override;
    // C# releases nothing.
    QString cleanUpOfMissingGradient() const override { return QString(); }
    QString cleanUpOfMissingShadow() const override { return QString(); }

    // ---- the drawing method
    // The base's declaration block. The missing gradient is built in the
    // colour space, whose declaration comes first in the block, so the
    // colour space is asked for before the block is written.
    QString declarations() override;
    // A method is written when it takes parameters, calls function
    // variables, or belongs to the style class.
    virtual bool shouldGenerateMethod() const;
    // "public static" for a class method, else "private"; "void Name()"
    // without parameters and resizing, else the target frame and resizing
    // behaviour first (not for an image) and the parameters with their C#
    // types. No indentation, no line feed; the suffix is not used.
    QString drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                          const QString& suffix, bool forImage) override;
    // The header of "Draw<Canvas>" and "{" on a line of its own, one level
    // deeper; nothing when no method is written.
    QString areaPrefix() const override;
    QString areaSuffix() const override;
    QString resizingPrefix() const override;
    QString resizingSuffix() const override;
    QString mainResource() const override { return QStringLiteral("main.cs"); }
    QString resourceForCopy() const override { return mainResource(); }
    // "Target.Prefix(e1, e2);" with the prefix capitalised (C# arguments are
    // positional, so the names are not written). Unequal numbers of names
    // and expressions log the assertion; the names decide how many
    // arguments there are, and only those with an expression are written.
    QString codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                         const QStringList& parameterNames,
                                         const QStringList& parameterExpressions) override;

    // The identifier of the canvas parameter that stands for the symbol's
    // frame; an image method takes "CGSize imageSize" in its place.
    virtual QString symbolFrameParameterIdentifier() const;

private:
    DLCodeIOSMonoTouch& mutableSelf() const { return const_cast<DLCodeIOSMonoTouch&>(*this); }
    void requestContext() const { mutableSelf().requestCGContext(); }
    QString declare(const QString& identifier, const QString& value) const;

    qint64 m_iosVersion = 0;
};

void installIOSMonoTouchTargetFactory(DLCodeTargetFactories& factories);
