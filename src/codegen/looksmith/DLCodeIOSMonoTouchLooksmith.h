#pragma once
// The style class of the iOS C# target (code 4): one "<Id>.cs" that declares
// a namespace named after the project and in it one class registered with
// the Objective-C runtime under the identifier. Shared colours, gradients and
// shadows are static properties set by the static constructor; shared images
// load lazily into private static fields; shared value variables are static
// properties; drawing canvases become static drawing methods (with a short
// form for canvases that resize), image canvases image properties (drawn
// once, kept) or methods (drawn on every call); every parameterless image
// canvas also gets an outlet array whose objects are handed its image. The
// resizing support and the colour blending join when the drawing code needs
// them.
//
// Members are the capitalised identifiers; the private fields behind them
// keep the identifiers as they are, unless that spelling equals the member's
// (an identifier that starts with "_"), in which case the field takes a name
// of its own.

#include "codegen/looksmith/DLCodeProceduralLooksmith.h"

class DLCodeIOSMonoTouchLooksmith : public DLCodeProceduralLooksmith {
    DL_OBJECT(DLCodeIOSMonoTouchLooksmith, DLCodeProceduralLooksmith)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeIOSMonoTouchLooksmith> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        qint64 iosVersion);

    // Major x 10 + minor; handed to the drawing code only.
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value) { m_iosVersion = value; }

    // The namespace: the project name as a capitalised identifier, or a
    // fixed name when nothing of it is left.
    QString namespaceName() const;
    // The private field behind the member named Cap(name).
    static QString fieldNameFor(const QString& name);

    // ---- hooks
    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    int defaultMethodIndent() const override { return 2; }
    QString headerMethodDeclarationSuffix() const override { return QString(); }
    QString implementationFileName() const override;
    platform::ValueDictionary sourceCodeResources() override;
    QString cacheDeclarations() override;
    QString declarationOfColorGetter(const DLColor& color) override;
    QString declarationOfGradientGetter(const DLGradient& gradient) override;
    QString declarationOfShadowGetter(const DLShadow& shadow) override;
    QString declarationOfImageGetter(const DLImage& image) override;
    // "public static <type> <Member> { get { return <value>; } }", the value
    // written by the initialising generator.
    QString declarationOfVariableGetter(const DLVariable& variable) override;
    QString declarationOfSimplifiedResizingDrawingMethodOfCanvas(DLCanvas& canvas) override;
    // The call statement without indentation or line feed.
    QString codeForCallingDrawingMethodOfCanvas(DLCanvas& canvas) override;
    QString declarationOfGeneratedImageGetter(DLCanvas& canvas) override;
    QString customizationInfrastructureDeclarations() override;
    QString initializationMethodPrefix() override;
    QString localInitializationDeclarationsHasGradients(bool hasGradients) override;
    QString implementationCode() override;
    QString resizingInfrastructureCode();
    QString colorBlendCategoryCode();

private:
    qint64 m_iosVersion = 0;
};
