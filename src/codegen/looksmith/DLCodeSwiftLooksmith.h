#pragma once
// What the macOS and iOS Swift style classes share: one ".swift" file whose
// whole class body sits one level inside "public class <Id> : NSObject",
// shared colours, gradients, shadows and images kept as static members of a
// private "Cache" structure and answered by class properties, shared value
// variables answered by class properties too, the resizing enumeration
// nested in the class and the private extensions after it. The platforms
// differ in words (types, the import, how a library image is loaded), in how
// an image canvas's getter draws its image, in what the cache holds besides
// the shared items and in the extensions they need: each subclass gives its
// own.
//
// Files: DLCodeSwiftLooksmith.cpp (shared hooks and templates),
// DLCodeOSXSwiftLooksmith.cpp, DLCodeIOSSwiftLooksmith.cpp.

#include "codegen/looksmith/DLCodeProceduralLooksmith.h"

namespace codegen {
struct TargetFlavor;
}

class DLCodeSwiftLooksmith : public DLCodeProceduralLooksmith {
    DL_OBJECT(DLCodeSwiftLooksmith, DLCodeProceduralLooksmith)

public:
    // Swift version as major x 10 (30 or 40); handed to every per-canvas
    // generator, which writes Swift 3 forms below 40.
    qint64 swiftVersion() const { return m_swiftVersion; }
    void setSwiftVersion(qint64 value) { m_swiftVersion = value; }

    // ---- hooks
    int defaultMethodIndent() const override { return 1; }
    bool wantsInitializationMethod() const override { return false; }
    QString headerMethodDeclarationSuffix() const override { return QString(); }
    QString implementationFileName() const override;
    platform::ValueDictionary sourceCodeResources() override;
    QString cacheDeclarations() override;
    QString declarationOfColorGetter(const DLColor& color) override;
    QString declarationOfGradientGetter(const DLGradient& gradient) override;
    QString declarationOfShadowGetter(const DLShadow& shadow) override;
    QString declarationOfImageGetter(const DLImage& image) override;
    // "public class var <identifier>: <type> { return <value> }", the value
    // written by the initialising generator.
    QString declarationOfVariableGetter(const DLVariable& variable) override;
    QString implementationCode() override;

    // ---- this family's own texts
    virtual QString shadowCategoryCode();
    // Empty where the platform has the colour methods of its own (macOS).
    virtual QString colorCategoryCode() { return QString(); }
    virtual QString resizingInfrastructureCode();

protected:
    struct Words {
        const char* framework;     // "import Cocoa"
        const char* colorType;     // "NSColor"
        const char* gradientType;  // "NSGradient"
        const char* imageType;     // "NSImage"
        const char* rectType;      // "NSRect"
        const char* sizeType;      // "NSSize"
        const char* shadowColorType;  // the shadow initialiser's colour parameter
        const codegen::TargetFlavor* flavor;
    };
    virtual const Words& words() const = 0;
    // "@objc dynamic " while the live preview is supported.
    QString objcDynamicPrefix() const;
    // The statement that loads the library image into its cache member.
    virtual QString imageLoadingStatement(const DLImage& image) const = 0;
    // Cache members after the shared items (the parameterless image
    // canvases' images and whatever the platform keeps with them).
    virtual QStringList extraCacheMembers() = 0;
    // The head of an image canvas's getter, leaving the indentation one
    // level deeper: the class function of the per-canvas generator's header
    // when it takes parameters, else a class property that returns its
    // cache member once that is filled (and an empty line).
    QString openingOfGeneratedImageGetter(DLCanvas& canvas, DLCodeProcedural& code, bool cached);
    // "Cache.imageOf<Canvas>".
    static QString cacheMemberOfCanvas(const DLCanvas& canvas);
    // The drawing method's call for an image getter, carrying only this
    // class's indentation.
    QString callOfDrawingMethodForImage(DLCanvas& canvas, DLCodeProcedural& code);

private:
    qint64 m_swiftVersion = 0;
};
