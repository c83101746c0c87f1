#pragma once
// What one export is asked to do, as a plain value: where the files go, one
// canvas or all of them, the kind and resolution of the output, and whether
// code and images are written. Nothing in the program reads one yet.

#include <QUrl>

#include <memory>
#include <vector>

class DLCanvas;

struct DLExportSettings {
    std::vector<QUrl> destinationURLs;
    // None: every canvas.
    std::shared_ptr<DLCanvas> canvas;
    qint64 type = 0;
    qint64 resolution = 0;
    bool exportCode = false;
    bool exportImages = false;

    bool exportAllCanvases() const { return canvas == nullptr; }
};
