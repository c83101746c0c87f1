#pragma once
// A test-only drawing-API target whose hooks write C against the logging
// stand-ins of DLProbeStubs.h, so generated text can be compiled and run
// (ProbeHarness.h) instead of compared with stored output. Its visitors
// (DLCodeProbe_Oval, ...) forward everything to the procedural ones.

#include "codegen/DLCodeProcedural.h"

class DLCodeProbe : public DLCodeProcedural {
    DL_OBJECT(DLCodeProbe, DLCodeProcedural)

public:
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeProcedural::initWithCanvas;

    QString pointFromExpressionX(const QString& x, const QString& y) const override;
    QString sizeFromExpressionX(const QString& x, const QString& y) const override;
    QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                 const QString& height) const override;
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
    QString floorFromExpression(const QString& expression) const override;
    QString ceilFromExpression(const QString& expression) const override;
    QString rounded(const QString& expression, const QString& constant) const override;
    QString sanitizedStringExpressionForString(const QString& string) const override;
    QString boolExpressionForBool(bool value) const override;
    QString widthRectAccessorFromExpression(const QString& expression) const override;
    QString heightRectAccessorFromExpression(const QString& expression) const override;
    QString xRectAccessorFromExpression(const QString& expression) const override;
    QString yRectAccessorFromExpression(const QString& expression) const override;
    QString originRectAccessorFromExpression(const QString& expression) const override;
    QString sizeRectAccessorFromExpression(const QString& expression) const override;
    QString lengthStringAccessorFromExpression(const QString& expression) const override;
    QString saveGraphicsState() const override;
    QString restoreGraphicsState() const override;
    QString scaleContextByX(const QString& x, const QString& y) const override;
    QString translateContextByX(const QString& x, const QString& y) const override;
    QString codeForDrawingImage(const QString& image, const QString& rect) const override;
    QString codeForWidthOfImage(const QString& image) const override;
    QString codeForHeightOfImage(const QString& image) const override;
    QString codeForPathAddClip(const QString& path) const override;
    QString floatType() const override { return QStringLiteral("double"); }
    QString rectType() const override { return QStringLiteral("DLRect"); }
    QString sizeType() const override { return QStringLiteral("DLSize"); }
    QString boolType() const override { return QStringLiteral("bool"); }
    QString colorType() const override { return pointerTypeFromType(QStringLiteral("DLColor")); }
    QString gradientType() const override { return pointerTypeFromType(QStringLiteral("DLGradient")); }
    QString shadowType() const override { return pointerTypeFromType(QStringLiteral("DLShadow")); }
    QString imageType() const override { return pointerTypeFromType(QStringLiteral("DLImage")); }
    QString fontType() const override { return pointerTypeFromType(QStringLiteral("DLFont")); }
    QString stringType() const override { return pointerTypeFromType(QStringLiteral("const char")); }
    QString pointType() const override { return QStringLiteral("DLPoint"); }
    QString declarationOfMissingColor() const override;
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    QString declarationOfMissingImage() const override;
    QString declarationOfIsRetinaConstant() const override;
    QString declarationOfCGColorSpace() const override;
    QString declarationOfCGContext() const override;
    QString declarationOfCGAffineTransform() const override;
    QString declarationOfUserSpaceOffset() const override;
    // Clean-up statements are whole lines at the current indentation.
    QString cleanUpOfMissingGradient() const override;
    QString cleanUpOfMissingShadow() const override;
    QString CGColorSpaceCleanup() const override;
    QString commentWithContent(const QString& content) const override;
    QString warningWithMessage(const QString& message) const override;
    QString usageExpressionForResizingBehaviorStretch() const override;

    // The drawing method is "static void drawProbe(void)" in "DrawProbe.c";
    // its body is indented one level. Ahead of it stands one C function per
    // canvas a symbol draws, also through other symbols, each before the
    // functions that call it: "static void draw<Identifier>(DLRect frame,
    // DLResizingBehavior resizing, <parameters>)" ("frame" and "resizing"
    // only without a symbol frame), which resizes the canvas into the frame
    // and draws it. The global functions of function variables stand first,
    // each once, however many of these functions call it.
    void generate() override;
    QString mainResource() const override { return QStringLiteral("DrawProbe.c"); }
    QString resourceForCopy() const override { return mainResource(); }
    QString areaPrefix() const override;
    QString areaSuffix() const override;
    // Generating the drawing function of a symbol provider canvas.
    bool isProviderFunction() const { return m_isProviderFunction; }
    // The frame arrives as an argument of the provider's drawing function.
    bool takesFrameAsArgument(const DLGraphic& frame) const;
    // Comments, written when resizing code was asked for.
    QString resizingPrefix() const override;
    QString resizingSuffix() const override;
    // While generate() writes the output: keeps the function's declaration
    // for the head of the output, once per name, and answers true (the
    // caller then writes nothing in place). False outside generate().
    bool collectGlobalFunction(const QString& name, const QString& declaration);

private:
    // The drawing function of the provider canvas, drawn by a generator of its own.
    QString providerFunction(const std::shared_ptr<DLCanvas>& provider);

    bool m_isProviderFunction = false;
    QString m_functionPrefix;
    QString m_functionSuffix;
    std::vector<const platform::Object*> m_argumentFrames;
    // Name and declaration of each global function, in the order first met;
    // shared with the generators of the provider functions.
    using GlobalFunctions = std::vector<std::pair<QString, QString>>;
    std::shared_ptr<GlobalFunctions> m_globalFunctions;
};

// Registers the probe's visitor classes (and keeps their file linked).
void registerProbeCodeVisitors();
