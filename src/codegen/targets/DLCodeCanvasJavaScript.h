#pragma once
// The JavaScript canvas target (target code 8): a script "canvas.js" with one
// drawing function per canvas that draws through an HTML canvas element's 2D
// context, its support library of helper functions, and an example page
// "index.html" that loads the script and calls the function.
//
// Helpers are written only when drawn code asked for them: every place that
// writes a call of a helper first calls its request method, which sets a
// flag; the library (infrastructure, in DLCodeCanvasJavaScriptLibrary.cpp) is
// written after the drawing code, from the flags, in a fixed order. Helpers
// that need other helpers request them while they are written, and those
// always come later in the order, so one pass suffices.
//
// Hooks follow the base's bare-text convention: one statement without
// indentation or line feed; several statements are joined by a line feed and
// the current indentation.

#include "codegen/DLCodeProcedural.h"

#include <QSet>
#include <QString>

class DLCodeCanvasJavaScript : public DLCodeProcedural {
    DL_OBJECT(DLCodeCanvasJavaScript, DLCodeProcedural)

public:
    // A new generator, not yet run: resolution independent exactly when the
    // behaviour is 1; the script carries its support library.
    static std::shared_ptr<DLCodeCanvasJavaScript> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                 const Selection& selection,
                                                                 const std::shared_ptr<DLLibrary>& library,
                                                                 qint64 resolutionBehavior,
                                                                 const QString& looksmithIdentifier);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeProcedural::initWithCanvas;

    // The union of the family's suffixes.
    static QSet<QString> allIdentifierSuffixes();

    // ---- output
    // Writes the page, then the script, and stores both as resources.
    void generate() override;
    // The script: the support library (when on) and the main resource.
    QString sourceJavaScript();
    // The example page; it preloads the images the script draws.
    QString sourceHTML();
    // The hidden block of image tags for the image resources, or nothing.
    QString imagePreload() const;
    // The support library at the current indentation.
    QString infrastructure();
    QString mainResource() const override { return QStringLiteral("canvas.js"); }
    QString resourceForCopy() const override { return mainResource(); }
    bool isWebTarget() const override { return true; }

    // ---- fields
    bool generateRectAsObject() const { return m_generateRectAsObject; }
    void setGenerateRectAsObject(bool value) { m_generateRectAsObject = value; }
    bool generatePointAsObject() const { return m_generatePointAsObject; }
    void setGeneratePointAsObject(bool value) { m_generatePointAsObject = value; }
    bool isResolutionIndependent() const { return m_isResolutionIndependent; }
    void setIsResolutionIndependent(bool value) { m_isResolutionIndependent = value; }
    bool shouldGenerateInfrastructure() const { return m_shouldGenerateInfrastructure; }
    void setShouldGenerateInfrastructure(bool value) { m_shouldGenerateInfrastructure = value; }

    // ---- helper requests: each sets its flag, never clears it
#define DL_JS_HELPER_FLAG(Name, Request)                                   \
    bool needs##Name##Function() const { return m_needs##Name##Function; } \
    void setNeeds##Name##Function(bool value) { m_needs##Name##Function = value; } \
    void Request() { m_needs##Name##Function = true; }
    DL_JS_HELPER_FLAG(Oval, requestOvalFunction)
    DL_JS_HELPER_FLAG(Arc, requestArcFunction)
    DL_JS_HELPER_FLAG(RoundedRect, requestRoundedRectFunction)
    DL_JS_HELPER_FLAG(Inset, requestInsetRectFunction)
    DL_JS_HELPER_FLAG(MakeRect, requestMakeRectFunction)
    DL_JS_HELPER_FLAG(EqualPoints, requestEqualPointsFunction)
    DL_JS_HELPER_FLAG(EqualRects, requestEqualRectsFunction)
    DL_JS_HELPER_FLAG(EqualSizes, requestEqualSizesFunction)
    DL_JS_HELPER_FLAG(MakeGradient, requestMakeGradientFunction)
    DL_JS_HELPER_FLAG(MakeShadow, requestMakeShadowFunction)
    DL_JS_HELPER_FLAG(MakePoint, requestMakePointFunction)
    DL_JS_HELPER_FLAG(MakeSize, requestMakeSizeFunction)
    DL_JS_HELPER_FLAG(HSVAFromRGBA, requestHSVAFromRGBAFunction)
    DL_JS_HELPER_FLAG(RGBAFromHSVA, requestRGBAFromHSVAFunction)
    DL_JS_HELPER_FLAG(MakeColor, requestMakeColorFunction)
    DL_JS_HELPER_FLAG(MakeHSVAColor, requestMakeHSVAColorFunction)
    DL_JS_HELPER_FLAG(BlendedColor, requestBlendedColorFunction)
    DL_JS_HELPER_FLAG(ColorWithOpacity, requestColorWithOpacityFunction)
    DL_JS_HELPER_FLAG(ColorWithHue, requestColorWithHueFunction)
    DL_JS_HELPER_FLAG(ColorWithSaturation, requestColorWithSaturationFunction)
    DL_JS_HELPER_FLAG(ColorWithBrightness, requestColorWithBrightnessFunction)
    DL_JS_HELPER_FLAG(ColorWithHighlight, requestColorWithHighlightFunction)
    DL_JS_HELPER_FLAG(ColorWithShadow, requestColorWithShadowFunction)
    DL_JS_HELPER_FLAG(RGBAComponents, requestRGBAComponentsFunction)
    DL_JS_HELPER_FLAG(HSLAComponents, requestHSLAComponentsFunction)
#undef DL_JS_HELPER_FLAG

    // ---- the visitor protocol's flags
    bool isFlipped() const override { return true; }
    bool framesShouldBeLastParameters() const override { return true; }
    bool wantsCurlyBracesIndentationForGroups() const override { return false; }
    bool wantsConditionalRetinaBlocks() const override { return m_isResolutionIndependent; }
    bool wantsVariablePointInBezierAsSingleVariableReference() const override { return false; }

    // ---- expressions
    QString pointFromExpressionX(const QString& x, const QString& y) const override;
    QString sizeFromExpressionX(const QString& x, const QString& y) const override;
    QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                 const QString& height) const override;
    QString rectWithZeroOriginFromRectExpression(const QString& expression) const override;
    QString usageExpressionForRectWithIdentifier(const QString& identifier) const override;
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
    QString widthRectAccessorFromExpression(const QString& expression) const override;
    QString heightRectAccessorFromExpression(const QString& expression) const override;
    QString xRectAccessorFromExpression(const QString& expression) const override;
    QString yRectAccessorFromExpression(const QString& expression) const override;
    QString originRectAccessorFromExpression(const QString& expression) const override;
    QString sizeRectAccessorFromExpression(const QString& expression) const override;
    QString lengthStringAccessorFromExpression(const QString& expression) const override;
    // The expression less the constant, rounded half up, through Math.floor.
    QString rounded(const QString& expression, const QString& constant) const override;
    QString sanitizedStringExpressionForString(const QString& string) const override;
    QString boolExpressionForBool(bool value) const override;
    QString commentWithContent(const QString& content) const override;
    QString warningWithMessage(const QString& message) const override;
    QString usageExpressionForResizingBehaviorStretch() const override;

    // ---- types: every declaration reads "var x = V;"
    QString floatType() const override { return QStringLiteral("var"); }
    QString rectType() const override { return QStringLiteral("var"); }
    QString sizeType() const override { return QStringLiteral("var"); }
    QString boolType() const override { return QStringLiteral("var"); }
    QString colorType() const override { return QStringLiteral("var"); }
    QString gradientType() const override { return QStringLiteral("var"); }
    QString shadowType() const override { return QStringLiteral("var"); }
    QString imageType() const override { return QStringLiteral("var"); }
    QString fontType() const override { return QStringLiteral("var"); }
    QString stringType() const override { return QStringLiteral("var"); }
    QString pointType() const override { return QStringLiteral("var"); }

    // ---- statements
    QString saveGraphicsState() const override;
    QString restoreGraphicsState() const override;
    QString scaleContextByX(const QString& x, const QString& y) const override;
    QString translateContextByX(const QString& x, const QString& y) const override;
    QString codeForDrawingImage(const QString& image, const QString& rect) const override;
    QString codeForWidthOfImage(const QString& image) const override;
    QString codeForHeightOfImage(const QString& image) const override;
    QString codeForPathAddClip(const QString& path) const override;

    // ---- declarations
    QString declarationOfCGContext() const override;
    QString declarationOfIsRetinaConstant() const override;
    QString declarationOfMissingColor() const override;
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    QString declarationOfMissingImage() const override;
    QString cleanUpOfMissingGradient() const override { return QString(); }
    QString cleanUpOfMissingShadow() const override { return QString(); }
    QString declarationOfCGColorSpace() const override;
    // Where the canvas's origin sits in the element, counted from its top
    // left corner downwards.
    platform::Point originInElement() const;
    QString resizingPrefix() const override;
    QString resizingSuffix() const override;
    QString areaPrefix() const override;
    QString areaSuffix() const override;
    QString curlyLeft() const override { return QStringLiteral(" {"); }
    // "function drawX(canvas, p1, ..., frames, targetFrame, resizing)";
    // requests what callers need to build the arguments.
    QString drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                          const QString& suffix, bool forImage) override;
    // The line "target.prefix(canvas, e1, e2);" at the indentation:
    // positional arguments. Names and
    // expressions in unequal numbers log the assertion, and only the pairs
    // that exist are written.
    QString codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                         const QStringList& parameterNames,
                                         const QStringList& parameterExpressions) override;

    // The drawing function's name: "draw" and the capitalised identifier.
    QString drawingFunctionName() const;
    // The line that resolves a canvas argument given as element or id.
    QString canvasResolutionStatement() const;

private:
    DLCodeCanvasJavaScript& mutableSelf() const { return const_cast<DLCodeCanvasJavaScript&>(*this); }
    // The page's call arguments, one per parameter, in parameter order.
    QStringList pageArguments();
    QString pageArgumentOfParameter(const platform::ObjectPtr& parameter);
    // The page calling the drawing function with the arguments.
    QString pageWithArguments(const QStringList& arguments);
    // Whether the page loads the style class's script "<style class>.js".
    bool pageLoadsLooksmith() const;
    // Adds that script (and the files it loads) to the resources.
    void addLooksmithScript();

    bool m_generateRectAsObject = false;
    bool m_generatePointAsObject = false;
    bool m_isResolutionIndependent = false;
    bool m_shouldGenerateInfrastructure = false;
    bool m_needsOvalFunction = false;
    bool m_needsArcFunction = false;
    bool m_needsRoundedRectFunction = false;
    bool m_needsInsetFunction = false;
    bool m_needsMakeRectFunction = false;
    bool m_needsEqualPointsFunction = false;
    bool m_needsEqualRectsFunction = false;
    bool m_needsEqualSizesFunction = false;
    bool m_needsMakeGradientFunction = false;
    bool m_needsMakeShadowFunction = false;
    bool m_needsMakePointFunction = false;
    bool m_needsMakeSizeFunction = false;
    bool m_needsHSVAFromRGBAFunction = false;
    bool m_needsRGBAFromHSVAFunction = false;
    bool m_needsMakeColorFunction = false;
    bool m_needsMakeHSVAColorFunction = false;
    bool m_needsBlendedColorFunction = false;
    bool m_needsColorWithOpacityFunction = false;
    bool m_needsColorWithHueFunction = false;
    bool m_needsColorWithSaturationFunction = false;
    bool m_needsColorWithBrightnessFunction = false;
    bool m_needsColorWithHighlightFunction = false;
    bool m_needsColorWithShadowFunction = false;
    bool m_needsRGBAComponentsFunction = false;
    bool m_needsHSLAComponentsFunction = false;
};

namespace canvasjs {
// A rectangle expression as the four comma-separated values the canvas API
// takes: a makeRect call gives its arguments, a name its fields, a list
// stays as it is.
QString rectAsList(const QString& rect);
} // namespace canvasjs

// Installs the generator in DLCode's target registry.
struct DLCodeTargetFactories;
void installCanvasJavaScriptTargetFactories(DLCodeTargetFactories& factories);
