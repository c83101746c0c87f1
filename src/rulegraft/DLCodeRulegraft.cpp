/*
 * Turns a canvas or a whole document into generated files by running the rule engine on it. A
 * factory function pairs the model object with a configuration; generate() then fetches a
 * processor, which calls back into convertToTree() for the input, and unpacks the result into
 * files, main file and warnings. Warnings are tied back to model objects by identifier. The
 * processor is kept on the document and so shared by successive generators of that document, which
 * is why the configuration has to be complete before generate() runs.
 */
#include "rulegraft/DLCodeRulegraft.h"

#include "rulegraft/DGProcessor.h"
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/core/DGContainers.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"

#include <cmath>

DL_DEFINE_CLASS(DLCodeRulegraftLooksmith)
DL_DEFINE_CLASS(DLCodeRulegraft)

namespace {

// The extension of the name's last path component ("" without one).
QStringView extensionOf(const QString& name)
{
    // Cutting off the folders first keeps a dot in a folder name from counting: "a.b/main" has no
    // extension. Without a slash lastIndexOf gives -1, and the + 1 makes that the start of the
    // name. The result is a view into the name, which must outlive it.
    const QStringView file = QStringView(name).mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : file.mid(dot + 1);
}

// The file shown first: the last source whose extension marks the file
// the generated code is read from ("m", "js", "html"), else the first
// source; none without sources.
QString mainResourceForSources(const QList<DGFile>& sources)
{
    QString main;
    for (const DGFile& source : sources) {
        const QStringView extension = extensionOf(source.name());
        // The loop runs on after a match, so a later one wins: A.h, A.m, B.m gives B.m. The
        // comparison is case-sensitive.
        if (extension == u"m" || extension == u"js" || extension == u"html")
            main = source.name();
    }
    if (main.isNull() && !sources.isEmpty())
        main = sources.front().name();
    return main;
}

} // namespace

// ---- the style-class entry ----------------------------------------------------------

void installRulegraftTargetFactory(DLCodeTargetFactories& factories)
{
    // The one-argument overload answers null for a canvas without a document, and the factory
    // passes that on to its caller.
    factories.rulegraft = [](const std::shared_ptr<DLCanvas>& canvas) -> std::shared_ptr<DLCode> {
        return DLCodeRulegraft::codeForCanvas(canvas);
    };
}

std::shared_ptr<DLCodeRulegraftLooksmith> DLCodeRulegraft::looksmithForDocument(
    const std::shared_ptr<DLDocument>& document)
{
    if (!document)
        return nullptr;
    // The flag true asks for the style class. A cancelled generation still gives an output, only
    // an empty one, so the caller then gets an object without files rather than null.
    const std::optional<Output> output = generateWithEngine(Configuration{document, true});
    if (!output)
        return nullptr;
    auto result = std::make_shared<DLCodeRulegraftLooksmith>();
    result->setMainResource(output->mainResource);
    result->setResources(output->resources);
    result->setWarnings(output->warnings);
    return result;
}

std::optional<DLCodeRulegraft::Output> DLCodeRulegraft::generateWithEngine(const Configuration& request)
{
    if (!request.document)
        return std::nullopt;
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*request.document);
    // This must precede generate(), because the processor is chosen by comparing configurations
    // and a new one is built from this one.
    configuration->setIsLooksmithClass(request.isLooksmithClass);
    // The document itself is the object here, so convertToTree() hands over its own tree without
    // the wrapper a canvas gets.
    const std::shared_ptr<DLCodeRulegraft> code = codeForObject(request.document, configuration);
    code->generate();
    return Output{code->mainResource(), code->resources(), code->warnings()};
}

// ---- making a generator -------------------------------------------------------------

std::shared_ptr<DLCodeRulegraft> DLCodeRulegraft::codeForCanvas(
    const std::shared_ptr<DLCanvas>& canvas, const Selection&, const std::shared_ptr<DLLibrary>&, quint64, qint64, qint64,
    qint64, qint64, qint64, const QString&)
{
    // The remaining arguments are dropped; this call resolves to the overload that takes just a
    // canvas.
    return codeForCanvas(canvas);
}

std::shared_ptr<DLCodeRulegraft> DLCodeRulegraft::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    const std::shared_ptr<DLDocument> document = canvas ? canvas->document() : nullptr;
    if (!document)
        return nullptr;
    return codeForObject(canvas, DGConfiguration::configurationForDocument(*document));
}

std::shared_ptr<DLCodeRulegraft> DLCodeRulegraft::codeForObject(platform::ObjectPtr object,
                                                                DGConfigurationPtr configuration)
{
    if (!configuration)
        return nullptr;
    // Shared ownership from the start lets generate() obtain an owning pointer to this generator
    // through weak_from_this().
    auto code = std::make_shared<DLCodeRulegraft>();
    code->initWithObject(std::move(object), std::move(configuration));
    return code;
}

void DLCodeRulegraft::initWithObject(platform::ObjectPtr object, DGConfigurationPtr configuration)
{
    // The base is initialised without canvas, selection or library. The model object is reachable
    // only through m_object, which document(), convertToTree() and the warning lookup read.
    initWithCanvas(nullptr, {}, nullptr);
    m_object = std::move(object);
    m_configuration = std::move(configuration);
}

// ---- generating ---------------------------------------------------------------------

void DLCodeRulegraft::generate()
{
    if (!m_configuration)
        return;
    // An unknown language is answered here, before any processor is looked up or built.
    if (m_configuration->language() == DGConfiguration::LanguageUnknown) {
        m_resources = platform::ValueDictionary();
        m_resources.insert(QStringLiteral("main.txt"), platform::Value(QStringLiteral("\nThis target is not supported, yet.")));
        return;
    }
    // Handed over as the engine-side convertible, so the processor converts
    // it through convertToTree rather than as a model object. The generation
    // drops it before the wait below returns, so a generator that no shared
    // pointer owns is handed over without an owner.
    const std::shared_ptr<const DGConvertible> convertible(weak_from_this().lock(), static_cast<const DGConvertible*>(this));
    // The aliasing pointer above stays non-null even when the lock gives no owner, so this object
    // must stay alive until the blocking call returns.
    const DGResultPtr result = processor()->synchronouslyProcessObject(convertible);

    // The old results are dropped before the null check, so a cancelled run cannot leave the files
    // or warnings of an earlier one behind.
    m_resources = platform::ValueDictionary();
    m_mainResource = QString();
    m_warnings.clear();
    if (!result)
        return;
    m_resources = DGFile::dictionaryFromNamesToContentsOfFiles(result->files());
    m_mainResource = mainResourceForSources(result->sources());
    // The list is moved into coalesceWarning and replaced by what it returns, so each warning is
    // coalesced with those before it.
    for (const DGWarning& warning : result->warnings())
        m_warnings = DLCodeWarning::coalesceWarning(warningFromWarning(warning), std::move(m_warnings));
}

std::shared_ptr<DLDocument> DLCodeRulegraft::document() const
{
    const platform::Object* object = m_object.get();
    if (!object)
        return nullptr;
    // The document is returned itself, so this cast has to keep shared ownership. The other kinds
    // are merely asked for their document, and a raw pointer is enough for them.
    if (auto document = std::dynamic_pointer_cast<DLDocument>(m_object))
        return document;
    if (const auto* canvas = dynamic_cast<const DLCanvas*>(object))
        return canvas->document();
    if (const auto* desk = dynamic_cast<const DLDesk*>(object))
        return desk->document();
    if (const auto* graphic = dynamic_cast<const DLGraphic*>(object))
        return graphic->document();
    return nullptr;
}

std::shared_ptr<DGProcessor> DLCodeRulegraft::processor() const
{
    const std::shared_ptr<DLDocument> document = this->document();
    if (document) {
        // Only this generator writes the slot, always with a processor.
        auto cached = std::static_pointer_cast<DGProcessor>(document->cachedCodeProcessor());
        // The configuration is dereferenced here, so it must be set before this is called;
        // generate() checks that first.
        if (cached && cached->isCompatibleWithConfiguration(*m_configuration))
            return cached;
    }
    DGProcessorPtr processor = DGProcessor::processorWithConfiguration(m_configuration);
    // This replaces the previous processor, so generators with alternating, unequal configurations
    // on one document rebuild it each time.
    if (document)
        document->setCachedCodeProcessor(processor);
    return processor;
}

DGTreeRef DLCodeRulegraft::convertToTree() const
{
    if (dynamic_cast<const DLCanvas*>(m_object.get())) {
        static const DGKey canvasKey("canvas"), originKey("origin");
        // The two children belong together: the origin transform may mirror the drawing, and the
        // canvas tree has its rotations adjusted for exactly that case.
        if (m_configuration && m_configuration->isDrawables())
            return DGNode::createWithChildren(u"StandaloneDrawingMethod",
                                              {{canvasKey, drawableCanvasTree(std::static_pointer_cast<DLCanvas>(m_object))},
                                               {originKey, drawableOriginOfCanvas(static_cast<const DLCanvas&>(*m_object))}});
        return DGNode::createWithChildren(u"StandaloneDrawingMethod", {{canvasKey, DGConvertToTree(m_object)}});
    }
    return DGConvertToTree(m_object);
}

DGTreeRef DLCodeRulegraft::drawableOriginOfCanvas(const DLCanvas& canvas)
{
    // Where the origin sits, counted from the top left corner; a canvas
    // counting upwards is turned over about it.
    const platform::Point origin = canvas.origin();
    // The origin's height is measured from the bottom, hence the subtraction. On an
    // upward-counting canvas 100 high with origin (0, 0), x is 0, y is 100 and the vertical scale
    // is -1, so a point 30 above the origin belongs at viewport y 70.
    const double x = origin.x, y = canvas.height() - origin.y;
    const double vertical = canvas.isFlipped() ? 1 : -1;
    // Infinite or NaN offsets also give the identity, which keeps them out of the number nodes. An
    // upward-counting canvas with offset (0, 0) still needs a Transform for its -1 scale.
    if (!std::isfinite(x) || !std::isfinite(y) || (x == 0 && y == 0 && vertical == 1))
        return DGNode::createWithChildren(u"IdentityTransform", {});
    return DGNode::createWithChildren(
        u"Transform",
        {{DGKey("rotation"), DGNumberWithReal(0)},
         {DGKey("scale"), DGNode::createWithChildren(u"Scale", {{DGKey("horizontal"), DGNumberWithReal(1)},
                                                                 {DGKey("vertical"), DGNumberWithReal(vertical)}})},
         {DGKey("offset"), DGNode::createWithChildren(u"Point", {{DGKey("x"), DGNumberWithReal(x)},
                                                                 {DGKey("y"), DGNumberWithReal(y)}})}});
}


DGTreeRef DLCodeRulegraft::drawableCanvasTree(const std::shared_ptr<DLCanvas>& canvas)
{
    const DGTreeRef tree = DGConvertToTree(canvas);
    // This uses the same isFlipped() test as drawableOriginOfCanvas(); the two must agree, or
    // rotations would be negated without a mirror, or mirrored without being negated. A null
    // canvas gets its converted tree back unchanged.
    if (!canvas || canvas->isFlipped())
        return tree;
    return DGGraphicsWithTurnedRotations(tree.get());
}

// ---- warnings -----------------------------------------------------------------------

std::shared_ptr<DLCodeWarning> DLCodeRulegraft::warningFromWarning(const DGWarning& warning) const
{
    DLCodeWarning::Objects affected;
    if (const std::optional<QString>& identifier = warning.objectIdentifier()) {
        // The generated canvas takes precedence, and the scope is consulted only when the object
        // is not a canvas. If neither gives one, the lookup below goes on to desks and canvases.
        std::shared_ptr<DLCanvas> canvas = std::dynamic_pointer_cast<DLCanvas>(m_object);
        if (!canvas && warning.scopeIdentifier())
            canvas = canvasWithIdentifier(*warning.scopeIdentifier());
        // An identifier naming nothing (the style class's graphics are
        // looked for only in a scope's canvas) attaches the warning to none.
        if (platform::ObjectPtr object = modelObjectWithIdentifier(*identifier, canvas))
            affected.insert(std::move(object));
    }
    // A warning whose object was not found is still reported, with an empty set of affected
    // objects.
    return DLCodeWarning::warningWithMessage(warning.message(), affected);
}

std::shared_ptr<DLCanvas> DLCodeRulegraft::canvasWithIdentifier(const QString& identifier) const
{
    const std::shared_ptr<DLDocument> document = this->document();
    if (!document)
        return nullptr;
    for (const std::shared_ptr<DLCanvas>& canvas : document->allCanvases())
        if (canvas && canvas->identifier() == identifier)
            return canvas;
    return nullptr;
}

platform::ObjectPtr DLCodeRulegraft::modelObjectWithIdentifier(const QString& identifier,
                                                               const std::shared_ptr<DLCanvas>& canvas) const
{
    const std::shared_ptr<DLDocument> document = this->document();
    // Library items come first, so one of them wins over a graphic, desk or canvas with the same
    // identifier.
    if (document && document->library())
        for (const auto& item : document->library()->allItems())
            if (item && item->identifier() == identifier)
                return item;
    if (canvas) {
        for (const auto& graphic : canvas->allGraphics())
            if (graphic && graphic->identifier() == identifier)
                return graphic;
        // Stopping here keeps an identifier missing from the canvas from matching a desk or
        // another canvas.
        return nullptr;
    }
    if (!document)
        return nullptr;
    for (const std::shared_ptr<DLDesk>& desk : document->desks())
        if (desk && desk->identifier() == identifier)
            return desk;
    for (const std::shared_ptr<DLCanvas>& found : document->allCanvases())
        if (found && found->identifier() == identifier)
            return found;
    return nullptr;
}
