#pragma once
// The style class of the JavaScript canvas target (code 8): a script
// "<Id>.js" that defines one object named by the identifier and fills it,
// inside an immediately invoked function, with the shared colours,
// gradients, shadows, images and value variables, one drawing function per
// drawing canvas, one image function per image canvas and the helper
// functions these need; and an example page "<Id>.html" that loads the
// script and draws the first drawing canvas.
//
// Every canvas of the document gets a per-canvas generator; their helper
// library is off, and this class writes it once, from the helper needs of
// the drawing canvases' generators joined with those of the shared
// generator (the last one), through which the shared items' getters are
// written.

#include "codegen/looksmith/DLCodeProceduralLooksmith.h"

#include <array>

class DLCodeCanvasJavaScript;

class DLCodeCanvasJavaScriptLooksmith : public DLCodeProceduralLooksmith {
    DL_OBJECT(DLCodeCanvasJavaScriptLooksmith, DLCodeProceduralLooksmith)

public:
    // The helpers of the support library a style class may ask for, in the
    // order of the per-canvas generator's flags.
    enum Helper {
        Oval, Arc, RoundedRect, Inset, MakeRect, EqualPoints, EqualRects, EqualSizes, MakeColor, MakeGradient,
        MakeShadow, MakePoint, MakeSize, HSVAFromRGBA, RGBAFromHSVA, MakeHSVAColor, BlendedColor, ColorWithOpacity,
        ColorWithHue, ColorWithSaturation, ColorWithBrightness, ColorWithHighlight, ColorWithShadow, RGBAComponents,
        HSLAComponents, HelperCount
    };

    // A new generator, not yet run.
    static std::shared_ptr<DLCodeCanvasJavaScriptLooksmith> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        qint64 resolutionBehavior);

    // 1 makes the drawing and image functions take and apply a pixel ratio.
    qint64 resolutionBehavior() const { return m_resolutionBehavior; }
    void setResolutionBehavior(qint64 value) { m_resolutionBehavior = value; }
    // Whether the script defines the helper; only turns on while generating.
    bool needsHelper(Helper helper) const { return m_needs[size_t(helper)]; }
    void setNeedsHelper(Helper helper, bool value) { m_needs[size_t(helper)] = value; }

    // ---- hooks
    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    int defaultMethodIndent() const override { return 1; }
    bool wantsInitializationMethod() const override { return false; }
    QString headerMethodDeclarationSuffix() const override { return QString(); }
    QString implementationFileName() const override;
    QString exampleUsageFileName() const;
    platform::ValueDictionary sourceCodeResources() override;
    void generateDrawingMethods() override;
    QString infrastructureDeclarations();
    QString declarationOfColorGetter(const DLColor& color) override;
    QString declarationOfGradientGetter(const DLGradient& gradient) override;
    QString declarationOfShadowGetter(const DLShadow& shadow) override;
    QString declarationOfImageGetter(const DLImage& image) override;
    // "Id.<identifier> = <value>;" of a shared value variable.
    QString declarationOfVariableGetter(const DLVariable& variable) override;
    // The shared value variables, each after those its value names.
    QString variablesDeclarations() override;
    QString declarationOfGeneratedImageGetter(DLCanvas& canvas) override;
    QString publicDrawingMethodsDeclarations();
    QString publicGeneratedImagesDeclarations();
    QString publicUtilityMethodsDeclarations();
    QString publicInterfaceDocumentation();
    QString implementationCode() override;
    QString exampleUsageCode();

private:
    // The per-canvas generator of the canvas as the JavaScript generator.
    DLCodeCanvasJavaScript* javaScriptCodeOfCanvas(const DLCanvas& canvas) const;
    // The shared generator F: the last of the map.
    DLCodeCanvasJavaScript* sharedCode() const;
    template <class Visitor, class Item>
    QString functionMemberOf(const Item& item);
    // Each flag turns on where the generator has it.
    void mergeNeedsOf(const DLCodeCanvasJavaScript& code);
    // The names of an image function's parameters, "imageSize" standing for
    // the symbol frame.
    QStringList imageFunctionParameterNames(DLCanvas& canvas, DLCodeCanvasJavaScript& code);

    qint64 m_resolutionBehavior = 0;
    std::array<bool, HelperCount> m_needs{};
};
