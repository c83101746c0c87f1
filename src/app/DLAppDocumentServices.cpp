/*
 * Answers the model's requests for drawing, compiling, code generation and import by handing each
 * to the subsystem that does the work. The services object keeps no state of its own: the library,
 * target system and looksmith identifier are read from the document at the time of the call.
 * Symbols take a second route, a hook on the symbol renderer that packs the provider's program
 * with the symbol's values. installAppDocumentServices has to run before a service is asked for;
 * it registers the classes and the hook first and publishes the services object last.
 */
#include "app/DLAppDocumentServices.h"

#include "export/DLCanvasExporter.h"

#include "Quillbox/DLQuillboxBuilder.h"
#include "Quillbox/QBObject.h"
#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "codegen/DLCode.h"
#include "codegen/DLCodeWarning.h"
#include "codegen/looksmith/DLCodeLooksmith.h"
#include "import/DLBuiltInImporters.h"
#include "import/DLImportProgressController.h"
#include "import/DLImporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentServices.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLSymbolParameter.h"
#include "platform/Pasteboard.h"
#include "render/DLCanvasClone.h"
#include "render/DLDocumentRenderer.h"
#include "render/DLGraphicRenderer.h"
#include "render/DLSymbolRenderer.h"

namespace {

// Copies a generator's results into the struct the services hand out. It starts no generation, so
// the code must already hold its results when it arrives here, and it must not be null.
DLGeneratedCode generatedCode(const std::shared_ptr<DLCode>& code)
{
    DLGeneratedCode generated;
    generated.code = code;
    generated.resources = code->resources();
    generated.mainResource = code->mainResource();
    generated.resourceForCopy = code->resourceForCopy();
    generated.allIdentifiers = code->allIdentifiers();
    // The two iterators come from separate calls, so warnings() has to answer the same container
    // both times.
    generated.warnings.assign(code->warnings().begin(), code->warnings().end());
    return generated;
}

class DLAppDocumentServices final : public DLDocumentServices {
public:
    std::shared_ptr<DLDocumentRenderer> rendererWithDocument(const std::shared_ptr<DLDocument>& document) override
    {
        return DLDocumentRenderer::rendererWithDocument(document);
    }

    std::shared_ptr<QBXBytecode> symbolBytecodeOfCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                        const DLObjectSet<DLGraphic>& graphics) override
    {
        // A missing canvas, or one outside a document, still reaches the compiler, with no library
        // and an empty looksmith identifier.
        const auto document = canvas ? canvas->document() : nullptr;
        return QBXCompiler::bytecodeWithCanvas(canvas, graphics, document ? document->library() : nullptr,
                                               document ? document->looksmithIdentifier() : QString());
    }

    quint64 drawSymbolBytecode(DLCanvas& provider, const QBXBytecode& program,
                               const platform::ValueDictionary& values, platform::Context& context,
                               double displayScale, bool flipped) override
    {
        const auto document = provider.document();
        // The local copy holds the renderer while the interpreter uses the raw pointer. A provider
        // without a document draws with a null renderer and with the iOS 7 flag off.
        const auto renderer = document ? document->renderer() : nullptr;
        return QBXInterpret(program.data(), context, platform::ColorSpace::SRGB, values, displayScale, flipped,
                            renderer.get(), document && document->isIOS7());
    }

    platform::ObjectPtr portableDocumentOfDocument(const std::shared_ptr<DLDocument>& document) override
    {
        auto builder = DLQuillboxBuilder::builderForFullDocument();
        return builder->quillboxFromObject(document);
    }

    std::optional<DLGeneratedCode> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                 const DLObjectSet<DLGraphic>& graphics,
                                                 const DLDocument& document) override
    {
        const auto code = DLCode::codeForCanvas(
            canvas, graphics, document.library(), document.operatingSystem(), document.memoryManagement(),
            document.iosVersion(), document.osxVersion(), document.swiftVersion(), document.resolutionBehavior(),
            document.looksmithIdentifier());
        if (!code)
            return std::nullopt;
        // Must come before generatedCode, which only copies what the generator has already
        // collected.
        code->generate();
        return generatedCode(code);
    }

    std::optional<DLGeneratedCode> looksmithCodeOfDocument(const DLDocument& document) override
    {
        const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
            document.looksmithIdentifier(), document.projectName(), document.authorName(), document.companyName(),
            document.desks(), document.library(), document.operatingSystem(), document.memoryManagement(),
            document.iosVersion(), document.osxVersion(), document.swiftVersion(), document.resolutionBehavior());
        if (!code)
            return std::nullopt;
        // Here the factory's result is copied directly, with no generate() call as in
        // codeForCanvas.
        return generatedCode(code);
    }

    std::vector<std::shared_ptr<DLCodeWarning>> documentWarnings(const DLDocument& document) override
    {
        return DLCodeWarning::documentWarningsOfCanvases(document.allCanvases());
    }

    std::shared_ptr<DLImportProgressController>
    importProgressControllerForDocument(const std::shared_ptr<DLDocument>& document) override
    {
        // A separate controller is made for each request and nothing here keeps it, so the caller
        // has to hold it while it is needed.
        return std::make_shared<DLImportProgressController>(document);
    }

    bool isImportableType(const QString& type) override { return DLImporter::isUTISupported(type); }

    bool importData(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document,
                    DLImportProgressController* progress) override
    {
        // No target canvas is passed on, whereas importPasteboard forwards the caller's; both use
        // the zero point.
        return DLImporter::importData(data, type, document, nullptr, platform::Point(0, 0), progress);
    }

    bool importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                          const std::shared_ptr<DLCanvas>& canvas, DLImportProgressController* progress) override
    {
        return DLImporter::importPasteboard(pasteboard, document, canvas, platform::Point{0, 0}, progress);
    }

    std::vector<std::shared_ptr<DLGraphic>> importContentOfSymbol(const std::shared_ptr<DLSymbol>& symbol,
                                                                  const std::shared_ptr<DLCanvas>& provider,
                                                                  const std::shared_ptr<DLCanvas>& canvas,
                                                                  bool transitively) override
    {
        // Both symbol and canvas must be non-null, as they are dereferenced here. The clone takes
        // the symbol's parameter values and is made for the target canvas's document, which need
        // not be the provider's.
        const auto clone =
            DLCanvasClone::cloneOfCanvas(provider, symbol, DLCanvasClone::parameterValuesOfSymbol(*symbol, provider),
                                         transitively, canvas->document());
        return clone->importToCanvas(canvas);
    }

    platform::Bitmap bitmapOfCanvasAtScale(DLCanvas& canvas, double scale) override
    {
        const auto document = canvas.document();
        const auto renderer = document ? document->renderer() : nullptr;
        const auto exporter = DLCanvasExporterBitmap::exporterWithSuffix(QString(), scale, 0);
        // An export without a result becomes a default-constructed bitmap, so callers have no
        // optional to test.
        return exporter->bitmapImageRepForCanvas(canvas, renderer.get(), {}).value_or(platform::Bitmap());
    }
};

// Symbols draw their providers through the render snapshot's hook: the
// provider's program and the symbol's values in the interpreter's form.
void installProviderDrawingHook()
{
    DLSymbolRenderer::setProviderDrawingHook(
        [](const DLCanvas& constProvider, const DLSymbol* symbol) -> std::optional<DLSymbolProviderDrawing> {
            auto& provider = const_cast<DLCanvas&>(constProvider);
            const auto program = provider.symbolBytecode();
            // Without a program there is nothing to interpret, and the empty optional says so to
            // the renderer.
            if (!program)
                return std::nullopt;
            DLSymbolProviderDrawing drawing;
            drawing.bytecode = program->data();
            // The identifier is filled in only together with the flag, so it has meaning only when
            // hasSymbolFrame is true.
            if (const auto frame = provider.symbolFrameParameter()) {
                drawing.hasSymbolFrame = true;
                drawing.symbolFrameParameterIdentifier = frame->identifier();
            }
            drawing.symbolSize = provider.symbolSize();
            // Without a symbol the value list stays empty. With one, each provider parameter adds
            // a pair of identifier and value, in the provider's order.
            if (symbol)
                for (const auto& parameter : provider.symbolParameters())
                    drawing.parameterValues.emplace_back(
                        parameter->identifier(), DLSymbolRenderer::currentValueOfParameterAsCGObject(*symbol, *parameter));
            return drawing;
        });
}

} // namespace

void installAppDocumentServices()
{
    // A function-local static is built on the first call and lives until the program exits, so the
    // pointer given to install stays valid. It also works when the call comes from another file's
    // static initialiser.
    static DLAppDocumentServices services;
    // Leaves services that are already installed in place and skips the registrations below.
    if (DLDocumentServices::isInstalled())
        return;
    registerRendererClasses();
    registerCanvasExporterClasses();
    registerBuiltInImporterClasses();
    installProviderDrawingHook();
    DLDocumentServices::install(&services);
}
