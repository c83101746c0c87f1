#pragma once
// Image-export rules of a canvas: each exporter writes the canvas once, at a
// size (a scale factor, or a width or height in pixels by its size type) with
// a suffix appended to the canvas name.

#include "model/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

class DLCanvas;
class DLDocumentRenderer;
class DLLibraryItem;

// What an export run is told and asked.
class DLCanvasExporterDelegate {
public:
    virtual ~DLCanvasExporterDelegate() = default;
    virtual void willExportCanvasOfName(const QString& name, qsizetype exporterCount) = 0;
    virtual bool exportShouldCancel() = 0;
    virtual void didEndExportingCanvas() = 0;
};

// File name → file contents, in name order.
using DLExportedResources = std::map<QString, QByteArray>;

class DLCanvasExporter : public platform::Object {
    DL_OBJECT(DLCanvasExporter, platform::Object)

public:
    QString suffix() const { return m_suffix; }
    double size() const { return m_size; }
    qint64 sizeType() const { return m_sizeType; }

    virtual bool isValid() const { return m_size > 0; }
    // The file extension of the exported file ("png").
    virtual QString fileExtension() const { return QString(); }
    // The files this exporter writes for the canvas, relative to the export folder.
    virtual std::vector<QUrl> urlsForCanvas(const DLCanvas& canvas) const;
    // The files' contents; empty until drawing of canvases exists.
    virtual DLExportedResources resourcesForCanvas(const DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                   DLCanvasExporterDelegate* delegate) const;
    virtual DLObjectSet<DLLibraryItem> usedLibraryItems() const { return {}; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    void setUp(const QString& suffix, double size, qint64 sizeType)
    {
        m_suffix = suffix;
        m_size = size;
        m_sizeType = sizeType;
    }

private:
    QString m_suffix;
    double m_size = 1.0;
    qint64 m_sizeType = 0;
};

class DLCanvasExporterBitmap : public DLCanvasExporter {
    DL_OBJECT(DLCanvasExporterBitmap, DLCanvasExporter)

public:
    static std::shared_ptr<DLCanvasExporterBitmap> exporterWithSuffix(const QString& suffix, double size,
                                                                      qint64 sizeType);
};

class DLCanvasExporterPNG : public DLCanvasExporterBitmap {
    DL_OBJECT(DLCanvasExporterPNG, DLCanvasExporterBitmap)

public:
    static std::shared_ptr<DLCanvasExporterPNG> exporterWithSuffix(const QString& suffix, double size,
                                                                   qint64 sizeType);
    QString fileExtension() const override { return QStringLiteral("png"); }
};

using DLCanvasExporterPtr = std::shared_ptr<DLCanvasExporter>;
