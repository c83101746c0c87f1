// The Photoshop import: the walk of the layer stack with its groups and
// clipping compositions.

#include "import/photoshop/DLPSDImporter.h"

#include "foundation/ObjectSet.h"
#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/ImageCodecs.h"

namespace {

// Anchor the graphic where its shape rect starts, so the rect begins at the
// anchor; the graphic keeps its place in the canvas.
void movePhotoshopPositionIntoAnchor(const std::shared_ptr<DLGraphic>& graphic)
{
    auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!shape)
        return;
    const double x = shape->x();
    const double y = shape->y();
    shape->setAnchorX(shape->anchorX() + x);
    shape->setAnchorY(shape->anchorY() + y);
    shape->setX(0);
    shape->setY(0);
}

// What a document without layers says when its composite picture cannot
// be imported.
QString unreadableComposite()
{
    return QStringLiteral("The document has no layers, and its composite image cannot be read.");
}

} // namespace

QString DLPSDImporter::mainUTI()
{
    return QStringLiteral("com.adobe.photoshop-image");
}

bool DLPSDImporter::supportsUTI(const QString& type)
{
    return DLFileTypeConformsTo(type, mainUTI());
}

void DLPSDImporter::setup()
{
    m_PSD = std::make_shared<DLPhotoshopDocument>(data());
    if (!m_PSD->hasSignature())
        registerImportFailure(QStringLiteral("The file is not a Photoshop document."));
    else if (m_PSD->version() == 2)
        registerImportFailure(QStringLiteral("Large Photoshop documents (version 2) are not supported."));
    else if (m_PSD->version() != 1)
        registerImportFailure(
            QStringLiteral("Photoshop documents of version %1 are not supported.").arg(m_PSD->version()));
    else if (!m_PSD->isRGB())
        registerImportFailure(QStringLiteral("Color modes other than RGB are not supported"));
    else if (!DLPhotoshopIsSupportedDepth(m_PSD->depth()))
        registerImportFailure(
            QStringLiteral("Documents of %1 bits per channel are not supported").arg(m_PSD->depth()));
    else if (!m_PSD->isValid())
        registerImportFailure(damagedFileMessage());
}

QString DLPSDImporter::damagedFileMessage() const
{
    return QStringLiteral("Document appears to be damaged.");
}

QString DLPSDImporter::typeDescription() const
{
    return DLImporter::typeDescription() + QStringLiteral(" Document");
}

bool DLPSDImporter::wantsCanvas() const
{
    return !m_PSD || !m_PSD->layers().empty();
}

platform::Size DLPSDImporter::size() const
{
    return m_PSD ? m_PSD->size() : platform::Size{};
}

bool DLPSDImporter::import()
{
    if (!m_PSD)
        return false;
    // Pixels the reader could not decode are lost from the picture: the
    // user learns which.
    for (const auto& channel : m_PSD->unreadChannels())
        registerIssue(DLImportIssue(
            DLImportIssue::warningLevel, QStringLiteral("Unsupported Feature"), title(),
            QStringLiteral("layer “%1”, %2").arg(channel.layerName, channel.channelName),
            QStringLiteral("The %1 of layer “%2” uses compression %3, which is not read; its pixels were left out.")
                .arg(channel.channelName, channel.layerName)
                .arg(channel.compression)));
    const auto& layers = m_PSD->getLayers();
    if (layers.empty()) {
        registerIssue(DLImportIssue::issueWithLevel(2, QStringLiteral("Fallback"), title(), QString(),
                                                    QStringLiteral("Imported as bitmap image.")));
        const DLImporterFamily bitmaps(QStringLiteral("DLImageImporter"));
        // The image codecs read 8-bit composites from the document's own
        // bytes; a deeper one the document reader has decoded goes over as
        // PNG.
        QByteArray handed = data();
        QString handedType = UTI();
        const bool encodedHere = m_PSD->depth() != 8;
        if (encodedHere && !deepCompositeAsPNG(handed, handedType))
            return false;
        // Without a bitmap importer for the type the import would end with
        // nothing and no word; say why instead.
        if (!bitmaps.isUTISupported(handedType)) {
            registerImportFailure(unreadableComposite());
            return false;
        }
        // The bitmap importer would only say that it cannot open the image:
        // check the composite here first, within the pixel bound, and fail
        // this import naming why. A PNG encoded here was made within the
        // bound from pixels already decoded, and needs no second decoding.
        QString error;
        const auto pixels = encodedHere ? std::nullopt : platform::imagePixelSizeOfData(handed, &error);
        const bool withinBound = pixels
            && std::int64_t(pixels->width()) * std::int64_t(pixels->height())
                   <= DLImportLimits::current().maximumPixelCount;
        if (!encodedHere && (!withinBound || !platform::decodeImage(handed, &error))) {
            if (!error.isEmpty())
                platform::logLine(QStringLiteral("Photoshop import: %1").arg(error));
            registerImportFailure(
                withinBound || !pixels
                    ? unreadableComposite()
                    : QStringLiteral("The document has no layers, and its composite image of %1 × %2 pixels is "
                                     "larger than the import limit of %3 pixels.")
                          .arg(pixels->width())
                          .arg(pixels->height())
                          .arg(DLImportLimits::current().maximumPixelCount));
            return false;
        }
        // Run within this import, not as a batch of its own after it: this
        // importer, its delegate, may be gone by then; its picture and
        // library image are then one step to undo with this import, and its
        // issues this import's.
        const DLImporterPtr bitmapImporter = bitmaps.importerForData(handed, handedType, document());
        bool imported = false;
        if (bitmapImporter) {
            bitmapImporter->setPreferredCanvas(preferredCanvas());
            bitmapImporter->setPreferredPosition(preferredPosition());
            bitmapImporter->setShouldColorMatch(shouldColorMatch());
            bitmapImporter->setDelegate(this);
            bitmapImporter->setRunsWithinImport(true);
            // The library image is named after the file, as a bitmap
            // file's own import names it ("photo" for photo.psd).
            bitmapImporter->setTitle(title());
            // Its steps are recorded within this import's, which the
            // import keeps from recording on its own. As a delegate this
            // import takes the title it begins with (the image's name):
            // the issues from here on name the file still.
            const QString ownTitle = title();
            undoable([&] { imported = bitmapImporter->run(); });
            setTitle(ownTitle);
        }
        if (!imported && !isCancelled())
            registerImportFailure(unreadableComposite());
        return imported;
    }

    std::vector<std::shared_ptr<DLGroup>> openGroups;
    std::shared_ptr<DLGraphic> clippingBase;
    std::vector<std::shared_ptr<DLGraphic>> clippedGraphics;
    const auto library = document() ? document()->library() : nullptr;

    for (const auto& layer : layers) {
        if (!layer)
            continue;
        if (layer->isSectionDivider()) {
            processClippingLayer(clippingBase, clippedGraphics);
            if (layer->sectionDividerType() == 3)
                openGroups.push_back(createGroupWithName(QString()));
            else if (!openGroups.empty())
                closeInnermostGroup(layer.get(), openGroups);
            // A closing divider without an open group has nothing to close.
            clippingBase.reset();
        } else {
            auto graphic = layer->graphicWithCanvas(currentCanvas(), library, m_PSD->patterns(), size(), this);
            if (!graphic)
                continue;
            if (layer->clipping != 0) {
                placeGraphic(graphic, *layer, openGroups);
                clippedGraphics.push_back(graphic);
            } else {
                // Settled before the new graphic is placed, so the composition
                // stays below it.
                processClippingLayer(clippingBase, clippedGraphics);
                placeGraphic(graphic, *layer, openGroups);
                clippingBase = graphic;
            }
        }
        if (isCancelled())
            return false;
    }
    processClippingLayer(clippingBase, clippedGraphics);
    // Groups whose closing divider never came are closed as unnamed ones,
    // innermost first, so none of their layers is lost.
    while (!openGroups.empty())
        closeInnermostGroup(nullptr, openGroups);
    return true;
}

bool DLPSDImporter::deepCompositeAsPNG(QByteArray& bytes, QString& type)
{
    const platform::Size pixels = m_PSD->size();
    const std::int64_t bound = DLImportLimits::current().maximumPixelCount;
    if (std::int64_t(pixels.width) * std::int64_t(pixels.height) > bound) {
        registerImportFailure(QStringLiteral("The document has no layers, and its composite image of %1 × %2 pixels is "
                                             "larger than the import limit of %3 pixels.")
                                  .arg(std::int64_t(pixels.width))
                                  .arg(std::int64_t(pixels.height))
                                  .arg(bound));
        return false;
    }
    // The decoded pixels are needed only until the PNG holds them.
    std::shared_ptr<platform::Image> composite = m_PSD->takeCompositeImage();
    QString error;
    const QByteArray png = composite && !composite->representations().empty()
        ? platform::encodePNG(composite->representations().front().bitmap, &error)
        : QByteArray();
    composite.reset();
    if (png.isEmpty()) {
        if (!error.isEmpty())
            platform::logLine(QStringLiteral("Photoshop import: %1").arg(error));
        registerImportFailure(unreadableComposite());
        return false;
    }
    bytes = png;
    type = QStringLiteral("public.png");
    return true;
}

void DLPSDImporter::processClippingLayer(const std::shared_ptr<DLGraphic>& base,
                                         std::vector<std::shared_ptr<DLGraphic>>& clippedGraphics)
{
    // Clipped graphics without a base stay plain where they were placed;
    // they must not join a later base's composition.
    const auto parent = base ? base->group() : nullptr;
    if (!base || !parent || clippedGraphics.empty()) {
        clippedGraphics.clear();
        return;
    }
    const auto canvas = base->canvas();
    DLObjectSet<DLGraphic> removed;
    removed.insert(base);
    for (const auto& graphic : clippedGraphics)
        removed.insert(graphic);
    parent->removeGraphics(removed);

    auto clipped = DLGroup::groupWithCanvas(canvas);
    for (const auto& graphic : clippedGraphics)
        clipped->addGraphic(graphic);
    clipped->setBlendMode(20);

    auto composition = DLGroup::groupWithCanvas(canvas);
    composition->addGraphic(base);
    composition->addGraphic(clipped);
    parent->addGraphic(composition);
    clippedGraphics.clear();
}

void DLPSDImporter::placeGraphic(const std::shared_ptr<DLGraphic>& graphic, const DLPhotoshopLayer& layer,
                                 std::vector<std::shared_ptr<DLGroup>>& openGroups)
{
    const QString name = graphic->name();
    graphic->setName(availableName(name.isEmpty() ? QString() : name, true, QStringLiteral("Graphic")));
    if (!layer.isVisible())
        graphic->setIsHidden(true);
    movePhotoshopPositionIntoAnchor(graphic);
    flipGraphicIfNeeded(graphic);
    if (openGroups.empty())
        addGraphicToCanvas(graphic);
    else
        openGroups.back()->addGraphic(graphic);
}

void DLPSDImporter::closeInnermostGroup(const DLPhotoshopLayer* divider,
                                        std::vector<std::shared_ptr<DLGroup>>& openGroups)
{
    const auto group = openGroups.back();
    group->setName(availableName(divider && !divider->name.isEmpty() ? divider->name : QString(), true, QStringLiteral("Group")));
    if (divider && !divider->isVisible())
        group->setIsHidden(true);
    movePhotoshopPositionIntoAnchor(group);
    if (currentCanvas() && currentCanvas()->isFlipped())
        group->setAnchorY(group->anchorY() + size().height);
    flipGraphicIfNeeded(group);
    openGroups.pop_back();
    if (openGroups.empty())
        addGraphicToCanvas(group);
    else
        openGroups.back()->addGraphic(group);
}
