#pragma once
// A frame sequence written as one looping animated GIF: canvas name, suffix
// and ".gif", every frame shown for 0.05 s (20 frames a second) and the
// animation repeating forever. The frames are drawn by the frame exporter's
// bitmap drawing (any bitmap kind does; a GIF one when the settings make it)
// and go one by one into the animation, which keeps only the file's bytes.
// A count of 0 frames or fewer makes no file.

#include "export/DLCanvasExporterSequence.h"

class DLCanvasExporterSequenceGIF : public DLCanvasExporterSequence {
    DL_OBJECT(DLCanvasExporterSequenceGIF, DLCanvasExporterSequence)

public:
    static std::shared_ptr<DLCanvasExporterSequenceGIF> exporterWithSuffix(
        const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
        double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
        const QString& frameExporterClass = QStringLiteral("DLCanvasExporterGIF"));

    // Seconds each frame shows, as the file stores it (hundredths).
    static constexpr float kFrameDelay = 0.05f;

    QString extension() const override { return QStringLiteral(".gif"); }
    QString filenameForCanvasName(const QString& canvasName) const override;
    // The single file, with or without a variable.
    QStringList urlsForCanvas(DLCanvas& canvas) const override;
    // Also refuses an animation without frames.
    bool canExportCanvas(DLCanvas& canvas, QString* reason = nullptr) const override;
    // The animated GIF; a cancel before a frame, or a frame that cannot be
    // drawn or encoded, gives no file at all.
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           DLCanvasExporterDelegate* delegate) const override;

private:
    // The frame exporter when it draws bitmaps, else a plain bitmap exporter
    // of its suffix, size and size type.
    std::shared_ptr<const DLCanvasExporterBitmap> frameDrawer() const;
};
