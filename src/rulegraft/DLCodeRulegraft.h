#pragma once
// The code generator of the Android targets: instead of visiting the model
// itself it hands a canvas (or, for the style class, the whole document) to
// the rule engine's processor and turns the engine's result into what every
// generator answers: files by name, the file shown first and warnings
// attached to the model objects they are about.
//
// All settings come from the document (DGConfiguration::configurationForDocument);
// the canvas, selection and library fields of DLCode stay empty, and a
// canvas is always generated whole. A processor is expensive to build (its
// modules, rewriters and printer), so each document keeps the last one
// (DLDocument::cachedCodeProcessor) and a generator reuses it while the
// configurations are equal. Generators are made for one generation, on the
// main thread; generate() blocks until the processor's queue has finished.
//
// The style-class entry: DLCodeLooksmith hands target 256 to
// looksmithForDocument, which runs the rule engine on the document with a
// request that asks for the style class (generateWithEngine) and hands back
// a DLCodeRulegraftLooksmith holding its main file, files and warnings; the
// identifier set stays unset. No document or no answer: none.
//
// installRulegraftTargetFactory puts codeForCanvas into DLCode's table of
// target factories, so the Android targets' canvases reach this generator
// through DLCode::codeForCanvas like every other target's.

#include "codegen/looksmith/DLCodeLooksmith.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/core/DGConversion.h"

#include <memory>
#include <optional>

class DGProcessor;
class DLCanvas;
class DLDocument;

class DLCodeRulegraftLooksmith : public DLCodeLooksmith {
    DL_OBJECT(DLCodeRulegraftLooksmith, DLCodeLooksmith)
};

class DLCodeRulegraft : public DLCode, public DGConvertible {
    DL_OBJECT(DLCodeRulegraft, DLCode)

public:
    // ---- the style-class entry
    struct Configuration {
        std::shared_ptr<DLDocument> document;
        // The engine writes the style class of the whole document.
        bool isLooksmithClass = false;
    };
    struct Output {
        QString mainResource;
        platform::ValueDictionary resources;
        DLCodeWarnings warnings;
    };
    static std::shared_ptr<DLCodeRulegraftLooksmith> looksmithForDocument(const std::shared_ptr<DLDocument>& document);
    // One generation through the rule engine: the document's configuration with
    // the request's isLooksmithClass, one generation of the document, its
    // main file, files and warnings. None without a document.
    static std::optional<Output> generateWithEngine(const Configuration& request);

    // ---- making a generator (none runs yet)
    // The generators' common factory signature: only the canvas is used
    // (codeForCanvas(canvas)); settings come from its document and the
    // whole canvas is generated.
    static std::shared_ptr<DLCodeRulegraft> codeForCanvas(
        const std::shared_ptr<DLCanvas>& canvas, const Selection& selection, const std::shared_ptr<DLLibrary>& library,
        quint64 operatingSystem, qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion, qint64 swiftVersion,
        qint64 resolutionBehavior, const QString& looksmithIdentifier);
    // The canvas with its document's configuration; none for no canvas or a
    // canvas outside any document (there are no settings to read).
    static std::shared_ptr<DLCodeRulegraft> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // A generator of the object (a canvas for its code, a document for the
    // style class) with that configuration, kept without copying; none
    // without a configuration.
    static std::shared_ptr<DLCodeRulegraft> codeForObject(platform::ObjectPtr object, DGConfigurationPtr configuration);

    // ---- vector drawables
    // A drawable's viewport counts y downwards from its top left corner,
    // whichever way the canvas counts, and the engine writes coordinates
    // from the canvas's origin: `origin` of the drawable (this tree, from
    // both roads) moves them to where the origin sits in the viewport and
    // turns a canvas counting upwards over: a Transform, or
    // IdentityTransform{} for a flipped canvas with its origin at the top
    // left.
    static DGTreeRef drawableOriginOfCanvas(const DLCanvas& canvas);
    // The canvas's tree as the drawable takes it: inside the turned-over
    // origin group of a canvas counting upwards, a rotation turns the other
    // way, so there every group's and shape's rotation is negated
    // (UnaryMinus{value}); a flipped canvas's tree is the canvas's own.
    static DGTreeRef drawableCanvasTree(const std::shared_ptr<DLCanvas>& canvas);

    // The interface part empty, then the object and the configuration.
    void initWithObject(platform::ObjectPtr object, DGConfigurationPtr configuration);

    // Runs the engine and fills resources, mainResource and warnings. A
    // configuration without a language gives only "main.txt" saying so; a
    // cancelled generation gives no files, no main file and no warnings.
    void generate() override;

    QString mainResource() const override { return m_mainResource; }
    void setMainResource(const QString& name) { m_mainResource = name; }
    const platform::ObjectPtr& object() const { return m_object; }
    const DGConfigurationPtr& configuration() const { return m_configuration; }

    // The object when it is a document, else the document of a canvas, desk
    // or graphic; none otherwise.
    std::shared_ptr<DLDocument> document() const;
    // The document's processor when it was built for an equal
    // configuration; else a new one, which the document keeps in place of
    // the old. Without a document every call builds a new one.
    std::shared_ptr<DGProcessor> processor() const;

    // A canvas: StandaloneDrawingMethod {canvas: the canvas's tree}; any
    // other object: its own tree.
    DGTreeRef convertToTree() const override;

    // The warning for the user, attached to the model object the engine's
    // warning names: looked for in the generated canvas, else in the canvas
    // the warning's scope names, else among desks and canvases; library
    // items everywhere.
    std::shared_ptr<DLCodeWarning> warningFromWarning(const DGWarning& warning) const;
    // The first canvas of the document with that identifier.
    std::shared_ptr<DLCanvas> canvasWithIdentifier(const QString& identifier) const;
    // The first with that identifier of: the library's items; then, with a
    // canvas, its graphics (and nothing else); without one, the desks and
    // the canvases of the document.
    platform::ObjectPtr modelObjectWithIdentifier(const QString& identifier,
                                                  const std::shared_ptr<DLCanvas>& canvas) const;

private:
    platform::ObjectPtr m_object;
    DGConfigurationPtr m_configuration;
};

// Installs DLCodeRulegraft::codeForCanvas as the factory of the targets the
// rule engine writes.
void installRulegraftTargetFactory(DLCodeTargetFactories& factories);
