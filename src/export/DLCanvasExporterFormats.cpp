// The concrete kinds: one bitmap drawing shared by PNG, TIFF and GIF; PDF
// through the document's canvas data; SVG through the document's SVG code;
// vector drawables named from the canvas name.

#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "export/DLCanvasExporterSequenceGIF.h"

#include "Quillbox/QBX/QBXBytecode.h"
#include "foundation/ImageAdditions.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "platform/AffineTransform.h"
#include "platform/Context.h"
#include "platform/ImageCodecs.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLDocumentRenderer.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGConversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

DL_DEFINE_CLASS(DLCanvasExporterBitmap)
DL_DEFINE_CLASS(DLCanvasExporterPNG)
DL_DEFINE_CLASS(DLCanvasExporterGIF)
DL_DEFINE_CLASS(DLCanvasExporterTIFF)
DL_DEFINE_CLASS(DLCanvasExporterPDF)
DL_DEFINE_CLASS(DLCanvasExporterSVG)
DL_DEFINE_CLASS(DLCanvasExporterVectorDrawables)

void registerCanvasExporterClasses()
{
    DLCanvasExporterProtocol::staticClassInfo();
    DLCanvasExporter::staticClassInfo();
    DLCanvasExporterBitmap::staticClassInfo();
    DLCanvasExporterPNG::staticClassInfo();
    DLCanvasExporterGIF::staticClassInfo();
    DLCanvasExporterTIFF::staticClassInfo();
    DLCanvasExporterPDF::staticClassInfo();
    DLCanvasExporterSVG::staticClassInfo();
    DLCanvasExporterVectorDrawables::staticClassInfo();
    DLCanvasExporterSequence::staticClassInfo();
    DLCanvasExporterSequenceGIF::staticClassInfo();
}

// ---- bitmaps

bool DLCanvasExporterBitmap::canMakeBitmapForCanvas(const DLCanvas& canvas, QString* reason) const
{
    const ExportSize exportSize = getExportSize(canvas);
    const double width = exportSize.size.width;
    const double height = exportSize.size.height;
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (sizeType() < 0 || sizeType() > 2)
        return refuse(QStringLiteral("The export size has an unknown kind."));
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(exportSize.scale) || width < 1
        || height < 1 || !(exportSize.scale > 0))
        return refuse(QStringLiteral("The image would be empty."));
    // cairo makes no image surface with a side past 32,767 pixels.
    if (width >= platform::Bitmap::kMaxDimension || height >= platform::Bitmap::kMaxDimension)
        return refuse(QStringLiteral("The image would be %1 × %2 pixels; a side may have at most %3.")
                          .arg(width, 0, 'f', 0)
                          .arg(height, 0, 'f', 0)
                          .arg(platform::Bitmap::kMaxDimension - 1));
    if (width * height > DLCanvasRenderer::kMaximumPixelCount)
        return refuse(QStringLiteral("The image would be %1 × %2 pixels, more than the %3 pixels an image may have.")
                          .arg(width, 0, 'f', 0)
                          .arg(height, 0, 'f', 0)
                          .arg(DLCanvasRenderer::kMaximumPixelCount, 0, 'f', 0));
    return true;
}

std::optional<platform::Bitmap> DLCanvasExporterBitmap::bitmapImageRepForCanvas(
    DLCanvas& canvas, DLDocumentRenderer* renderer, const platform::ValueDictionary& parameters,
    QString* reason) const
{
    if (!canMakeBitmapForCanvas(canvas, reason))
        return std::nullopt;
    const ExportSize exportSize = getExportSize(canvas);
    const double scale = exportSize.scale;
    platform::Bitmap bitmap(int(exportSize.size.width), int(exportSize.size.height), true);
    if (bitmap.isNull()) {
        if (reason)
            *reason = QStringLiteral("There is not enough memory for the image.");
        return std::nullopt;
    }
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    const double width = canvas.width();
    const double height = canvas.height();
    {
        auto context = platform::Context::bitmapContext(bitmap, 1);
        platform::Context::Scope current(context.get());
        if (canvas.isBackgroundExported())
            if (const auto canvasRenderer = DLCanvasRenderer::rendererOfCanvas(canvas))
                canvasRenderer->renderBackgroundInRect(platform::Rect(0, 0, width, height),
                                                       DLCanvasRenderModeBackground, scale);
        // The content fills the rounded pixel size; the background above
        // covers exactly the canvas size times the scale.
        if (width > 0 && height > 0)
            context->scaleCTM(exportSize.size.width / width, exportSize.size.height / height);
        const platform::Point origin = canvas.origin();
        context->translateCTM(origin.x, origin.y);
        if (canvas.isFlipped())
            context->scaleCTM(1, -1);
        if (const auto program = canvas.symbolBytecode()) {
            const auto document = canvas.document();
            program->runInContext(*context, platform::ColorSpace::SRGB, parameters, scale, canvas.isFlipped(),
                                  renderer, document && document->isIOS7());
        }
        context->finish();
    }
    if (bitmap.isOpaque())
        return foundation::bitmapImageRepWithoutAlphaChannel(bitmap);
    return bitmap;
}

QByteArray DLCanvasExporterBitmap::encodedBitmap(const platform::Bitmap&, QString* error) const
{
    if (error)
        *error = QStringLiteral("A plain bitmap exporter has no file format.");
    return {};
}

DLExportedResources DLCanvasExporterBitmap::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                               const platform::ValueDictionary& parameters) const
{
    const auto bitmap = bitmapImageRepForCanvas(canvas, renderer, parameters);
    if (!bitmap)
        return {};
    QString error;
    const QByteArray data = encodedBitmap(*bitmap, &error);
    if (data.isEmpty()) {
        qWarning("%s: %s", qPrintable(classInfo().name()), qPrintable(error));
        return {};
    }
    return {{filenameForCanvasName(canvas.name()), data}};
}

QByteArray DLCanvasExporterPNG::encodedBitmap(const platform::Bitmap& bitmap, QString* error) const
{
    return platform::encodePNG(bitmap, error);
}

QByteArray DLCanvasExporterGIF::encodedBitmap(const platform::Bitmap& bitmap, QString* error) const
{
    return platform::encodeGIF(bitmap, true, error);
}

QByteArray DLCanvasExporterTIFF::encodedBitmap(const platform::Bitmap& bitmap, QString* error) const
{
    return platform::encodeTIFF(bitmap, platform::TIFFCompression::LZW, error);
}

// ---- PDF

DLExportedResources DLCanvasExporterPDF::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer*,
                                                            const platform::ValueDictionary&) const
{
    const auto document = canvas.document();
    if (!document)
        return {};
    const auto data = document->dataOfCanvas(canvas, DLDocument::CanvasDataPDF, 1.0);
    if (!data)
        return {};
    return {{filenameForCanvasName(canvas.name()), *data}};
}

// ---- SVG

DLExportedResources DLCanvasExporterSVG::resourcesFromGeneratedFiles(const DLCanvas& canvas,
                                                                     const DLExportedResources& generated) const
{
    DLExportedResources resources = generated;
    const auto main = resources.find(canvas.identifier() + extension());
    if (main != resources.end()) {
        const QByteArray data = main->second;
        resources.erase(main);
        resources[filenameForCanvasName(canvas.name())] = data;
    }
    return resources;
}

DLExportedResources DLCanvasExporterSVG::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer*,
                                                            const platform::ValueDictionary&) const
{
    const auto document = canvas.document();
    if (!document)
        return {};
    return resourcesFromGeneratedFiles(canvas, document->svgResourcesForCanvas(&canvas, true, true));
}

QStringList DLCanvasExporterSVG::urlsForCanvas(DLCanvas& canvas) const
{
    QStringList urls;
    for (const auto& [name, data] : resourcesForCanvas(canvas, nullptr, platform::ValueDictionary()))
        urls << name;
    // Without the generator the file is still announced, so the export
    // reports it cannot be made instead of writing nothing.
    if (urls.isEmpty())
        urls << filenameForCanvasName(canvas.name());
    return urls;
}

bool DLCanvasExporterSVG::canExportCanvas(DLCanvas& canvas, QString* reason) const
{
    const auto document = canvas.document();
    if (document && document->svgResourcesForCanvas(&canvas, true, false).count(canvas.identifier() + extension()))
        return true;
    if (reason)
        *reason = QStringLiteral("SVG export is not available yet.");
    return false;
}

// ---- vector drawables

bool DLCanvasExporterVectorDrawables::canExportCanvas(DLCanvas& canvas, QString* reason) const
{
    // Only a run of the engine tells whether its modules make the file; an
    // empty one means no module printed the drawable (the file node alone
    // was written), which is no drawable either. The run is kept for the
    // export that usually follows.
    const DLExportedResources resources = drawableResourcesForCanvas(canvas, true);
    const auto announced = resources.find(filenameForCanvasName(canvas.name()));
    if (announced != resources.end() && !announced->second.isEmpty())
        return true;
    if (reason)
        *reason = QStringLiteral("Android vector drawable export is not available yet.");
    return false;
}

QString DLCanvasExporterVectorDrawables::drawablesIdentifierFromString(const QString& string)
{
    QString spaced = string;
    spaced.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString identifier = foundation::identifierString(spaced).toLower();
    for (const QChar c : identifier)
        if (c.isLetterOrNumber())
            return identifier;
    return QStringLiteral("canvas");
}

QString DLCanvasExporterVectorDrawables::filenameForCanvasName(const QString& canvasName) const
{
    return fileNamePartsForCanvasName(canvasName).join(QString());
}

QStringList DLCanvasExporterVectorDrawables::fileNamePartsForCanvasName(const QString& canvasName) const
{
    return {drawablesIdentifierFromString(canvasName), suffix().isNull() ? QStringLiteral("") : suffix(),
            extension()};
}

namespace {

// SourceFiles {files: [File {name: [identifier, suffix, extension],
// content: DrawableCanvas {canvas}}]}, converted in one conversion so the
// canvas's shared items convert once.
class DrawableExportRequest : public DGConvertible {
public:
    DrawableExportRequest(std::shared_ptr<DLCanvas> canvas, QStringList nameParts)
        : m_canvas(std::move(canvas)), m_nameParts(std::move(nameParts))
    {
    }
    DGTreeRef convertToTree() const override
    {
        static const DGKey files("files"), name("name"), content("content"), canvas("canvas");
        const DGTreeRef nameParts = DGSequence::createWithCount(std::size_t(m_nameParts.size()), [&](std::size_t i) {
            return DGConvertToTree(m_nameParts[qsizetype(i)].isNull() ? QStringLiteral("") : m_nameParts[qsizetype(i)]);
        });
        static const DGKey origin("origin");
        // Only what the drawable's rules read is converted.
        const DGVectorDrawableConversionScope drawableOnly;
        const DGTreeRef drawable = DGNode::createWithChildren(
            u"DrawableCanvas",
            {{canvas, DLCodeRulegraft::drawableCanvasTree(m_canvas)}, {origin, DLCodeRulegraft::drawableOriginOfCanvas(*m_canvas)}});
        const DGTreeRef file = DGNode::createWithChildren(u"File", {{name, nameParts}, {content, drawable}});
        return DGNode::createWithChildren(u"SourceFiles", {{files, DGSequence::createWithChildren({file})}});
    }

private:
    std::shared_ptr<DLCanvas> m_canvas;
    QStringList m_nameParts;
};

// The export's processor of each open document, kept beside the one its
// code generator keeps, so an export of many canvases builds the modules
// once; dropped with the document.
DGProcessorPtr drawablesProcessorForDocument(const std::shared_ptr<DLDocument>& document,
                                             const DGConfigurationPtr& configuration)
{
    static std::mutex mutex;
    static std::vector<std::pair<std::weak_ptr<DLDocument>, DGProcessorPtr>> kept;
    const std::lock_guard lock(mutex);
    std::erase_if(kept, [](const auto& entry) { return entry.first.expired(); });
    if (!document)
        return DGProcessor::processorWithConfiguration(configuration);
    for (auto& [owner, processor] : kept)
        if (owner.lock() == document) {
            if (!processor->isCompatibleWithConfiguration(*configuration))
                processor = DGProcessor::processorWithConfiguration(configuration);
            return processor;
        }
    kept.emplace_back(document, DGProcessor::processorWithConfiguration(configuration));
    return kept.back().second;
}

// The same tree to the bit: classes, keys in order, texts, and numbers
// with their values and print attributes (DGTree::isEqual lets numbers
// differ by 1e-13 and ignores their attributes, either of which can change
// the text).
bool drawableTreesIdentical(const DGTree* a, const DGTree* b)
{
    std::vector<std::pair<const DGTree*, const DGTree*>> pending{{a, b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x == y)
            continue;
        if (!x || !y || x->treeClass() != y->treeClass() || x->kind() != y->kind())
            return false;
        switch (x->kind()) {
        case DGTreeClass::Kind::Number: {
            const DGNumber* m = x->asNumber();
            const DGNumber* n = y->asNumber();
            if (std::bit_cast<std::uint64_t>(m->value()) != std::bit_cast<std::uint64_t>(n->value())
                || !(m->attributes() == n->attributes()))
                return false;
            break;
        }
        case DGTreeClass::Kind::Sequence: {
            const auto* m = static_cast<const DGSequence*>(x);
            const auto* n = static_cast<const DGSequence*>(y);
            if (m->count() != n->count())
                return false;
            for (std::size_t i = 0; i < m->count(); ++i)
                pending.emplace_back(m->at(std::int64_t(i)), n->at(std::int64_t(i)));
            break;
        }
        case DGTreeClass::Kind::Node: {
            const auto* m = static_cast<const DGNode*>(x);
            const auto* n = static_cast<const DGNode*>(y);
            if (m->count() != n->count())
                return false;
            for (std::size_t i = 0; i < m->count(); ++i) {
                if (m->pairAt(i).key != n->pairAt(i).key)
                    return false;
                pending.emplace_back(m->pairAt(i).child, n->pairAt(i).child);
            }
            break;
        }
        default:
            if (!x->isEqual(y))
                return false;
        }
    }
    return true;
}

// Drawables made by canExportCanvas, kept for the resourcesForCanvas that
// follows it in a document export (which asks both of every canvas, each a
// whole run of the engine), per document processor and canvas; a few at
// most. One is used only while the canvas converts to the very same tree,
// from which the same processor writes the same file.
struct KeptDrawable {
    std::weak_ptr<DGProcessor> processor;
    std::weak_ptr<DLCanvas> canvas;
    DGTreeRef tree;
    DLExportedResources resources;
};
constexpr std::size_t keptDrawablesLimit = 4;

std::mutex& keptDrawablesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<KeptDrawable>& keptDrawables()
{
    static std::vector<KeptDrawable> kept;
    return kept;
}

// The kept drawable of the canvas made from this very tree; an export
// (`keep` false) takes it, canExportCanvas leaves it.
std::optional<DLExportedResources> takeKeptDrawable(const DGProcessorPtr& processor, const std::shared_ptr<DLCanvas>& canvas,
                                                    const DGTree* tree, bool keep)
{
    const std::lock_guard lock(keptDrawablesMutex());
    std::vector<KeptDrawable>& kept = keptDrawables();
    std::erase_if(kept, [](const KeptDrawable& entry) { return entry.processor.expired() || entry.canvas.expired(); });
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptDrawable& entry) {
        return entry.processor.lock() == processor && entry.canvas.lock() == canvas
               && drawableTreesIdentical(entry.tree.get(), tree);
    });
    if (found == kept.end())
        return std::nullopt;
    DLExportedResources resources = found->resources;
    if (!keep)
        kept.erase(found);
    return resources;
}

// Kept in place of the oldest beyond the limit (one of another tree is
// never used again, so it only waits to go).
void keepDrawable(const DGProcessorPtr& processor, const std::shared_ptr<DLCanvas>& canvas, DGTreeRef tree,
                  const DLExportedResources& resources)
{
    const std::lock_guard lock(keptDrawablesMutex());
    std::vector<KeptDrawable>& kept = keptDrawables();
    kept.push_back({processor, canvas, std::move(tree), resources});
    if (kept.size() > keptDrawablesLimit)
        kept.erase(kept.begin());
}

} // namespace

DLExportedResources DLCanvasExporterVectorDrawables::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer*,
                                                                        const platform::ValueDictionary&) const
{
    // Size, size type, renderer and parameter values mean nothing to a
    // vector drawable: the engine's modules for target 512 write the XML.
    return drawableResourcesForCanvas(canvas, false);
}

DLExportedResources DLCanvasExporterVectorDrawables::drawableResourcesForCanvas(DLCanvas& canvas, bool keepForExport) const
{
    const auto shared = std::static_pointer_cast<DLCanvas>(canvas.shared_from_this());
    const auto document = canvas.document();
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(DLDocument::TargetAndroidDrawables);
    if (!configuration)
        return {};
    const DGProcessorPtr processor = drawablesProcessorForDocument(document, configuration);
    const auto request = std::make_shared<const DrawableExportRequest>(shared, fileNamePartsForCanvasName(canvas.name()));
    // Converted here, in one conversion as the generation would: the tree
    // tells whether a drawable kept by canExportCanvas is this one.
    const DGTreeRef tree = DGConversionCache::convert(static_cast<const DGConvertible*>(request.get()));
    if (std::optional<DLExportedResources> kept = takeKeptDrawable(processor, shared, tree.get(), keepForExport))
        return *kept;
    const DGResultPtr result = processor->synchronouslyProcessObject(tree);
    if (!result)
        return {};
    // The engine's warnings are not the export's business: only its files.
    DLExportedResources resources;
    const platform::ValueDictionary files = DGFile::dictionaryFromNamesToContentsOfFiles(result->files());
    for (const auto& [name, contents] : files.entries())
        resources[name.toString()] =
            contents.type() == platform::Value::Type::String ? contents.toString().toUtf8() : contents.toData();
    if (keepForExport)
        keepDrawable(processor, shared, tree, resources);
    return resources;
}
