/*
 * Draws the frames of a sequence as bitmaps and feeds them one at a time to a GIF writer, giving
 * one file instead of one per frame. The values of the frames, the frame limit and the suffix come
 * from the base class; naming, checking and drawing are replaced here. Once the delegate has been
 * told of the exporter, each way out of the export tells it exactly once that the exporter has
 * ended.
 */
#include "export/DLCanvasExporterSequenceGIF.h"

#include "model/document/DLCanvas.h"
#include "platform/ImageCodecs.h"

#include <algorithm>

DL_DEFINE_CLASS(DLCanvasExporterSequenceGIF)

std::shared_ptr<DLCanvasExporterSequenceGIF> DLCanvasExporterSequenceGIF::exporterWithSuffix(
    const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
    double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
    const QString& frameExporterClass)
{
    // Naming this class as the template argument makes the shared setup run on a GIF sequence; the
    // base factory would create a plain one.
    return makeSequence<DLCanvasExporterSequenceGIF>(suffix, size, sizeType, variable, minimalValue, maximalValue,
                                                     numberOfFrames, sequenceEasing, frameExporterClass);
}

QString DLCanvasExporterSequenceGIF::filenameForCanvasName(const QString& canvasName) const
{
    return canvasName + suffix() + extension();
}

QStringList DLCanvasExporterSequenceGIF::urlsForCanvas(DLCanvas& canvas) const
{
    return {filenameForCanvasName(canvas.name())};
}

std::shared_ptr<const DLCanvasExporterBitmap> DLCanvasExporterSequenceGIF::frameDrawer() const
{
    const auto& frame = frameExporter();
    if (auto bitmap = std::dynamic_pointer_cast<const DLCanvasExporterBitmap>(frame))
        return bitmap;
    return DLCanvasExporterBitmap::exporterWithSuffix(suffix(), size(), sizeType());
}

bool DLCanvasExporterSequenceGIF::canExportCanvas(DLCanvas& canvas, QString* reason) const
{
    // The base check must pass first: it rules out a missing frame exporter, from which
    // frameDrawer() takes its settings.
    if (!DLCanvasExporterSequence::canExportCanvas(canvas, reason))
        return false;
    if (numberOfFrames() <= 0) {
        if (reason)
            *reason = QStringLiteral("An animation needs at least one frame.");
        return false;
    }
    return frameDrawer()->canMakeBitmapForCanvas(canvas, reason);
}

DLExportedResources DLCanvasExporterSequenceGIF::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                                    DLCanvasExporterDelegate* delegate) const
{
    if (!variable())
        return {};
    if (hasTooManyFrames()) {
        qWarning("%s: %s", qPrintable(classInfo().name()), qPrintable(tooManyFramesReason()));
        return {};
    }
    const qint64 frames = numberOfFrames();
    const auto drawer = frameDrawer();
    // The 0 is the loop count, which makes the animation repeat without end.
    platform::AnimatedGIFWriter writer(0);
    if (delegate)
        delegate->willUseExporterWithFrames(quint64(std::max<qint64>(frames, 0)));
    // The shared way out once the delegate has been told of the exporter. An empty text means the
    // user cancelled, which is not logged.
    const auto fail = [&](const QString& why) {
        if (!why.isEmpty())
            qWarning("%s: %s", qPrintable(classInfo().name()), qPrintable(why));
        if (delegate)
            delegate->didEndUsingExporter();
        return DLExportedResources();
    };
    for (qint64 i = 0; i < frames; ++i) {
        if (delegate && delegate->exportShouldCancel())
            return fail(QString());
        QString error;
        // The bitmap lives only until its frame is in the file.
        const auto bitmap = drawer->bitmapImageRepForCanvas(canvas, renderer, parameterValuesOfFrameAtIndex(i), &error);
        // A missing bitmap skips addFrame, so the error text is from whichever step failed. One
        // bad frame ends the whole export, unlike in the base class, which skips it.
        if (!bitmap || !writer.addFrame(*bitmap, double(kFrameDelay), &error))
            return fail(QStringLiteral("Frame %1: %2").arg(i).arg(error));
        if (delegate)
            delegate->didGenerateFrameWithinExporter();
    }
    if (delegate)
        delegate->didEndUsingExporter();
    // Returns before finish(), so a writer without frames is never asked for a file.
    if (frames <= 0)
        return {};
    QString error;
    const QByteArray data = writer.finish(&error);
    // Does not go through fail: the delegate has already been told of the end, and a second call
    // would close a progress level that belongs to the canvas.
    if (data.isEmpty()) {
        qWarning("%s: %s", qPrintable(classInfo().name()), qPrintable(error));
        return {};
    }
    return {{filenameForCanvasName(canvas.name()), data}};
}
