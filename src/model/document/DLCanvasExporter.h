#pragma once
// Image-export rules of a canvas: each exporter writes the canvas once, at a
// size (a scale factor, or a width or height in pixels by its size type) with
// a suffix appended to the canvas name.

#include "foundation/ObjectSet.h"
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
class DLLibrary;
class DLLibraryItem;
class DLVariable;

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
    // Whether resourcesForCanvas gives the files' contents. None of the
    // exporters here does yet (they wait for the drawing of canvases), so the
    // export commands stay disabled.
    virtual bool writesFiles() const { return false; }
    // The files' contents; empty until drawing of canvases exists.
    virtual DLExportedResources resourcesForCanvas(const DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                   DLCanvasExporterDelegate* delegate) const;
    virtual DLObjectSet<DLLibraryItem> usedLibraryItems() const { return {}; }
    // The canvas moved into a library (another document's, or the same after
    // a paste): the exporter re-points the items it uses; nothing here.
    virtual void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                                const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
    {
    }

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // The exporters sorted by suffix, then by file extension (a stable sort:
    // equal ones keep the order given).
    static std::vector<std::shared_ptr<DLCanvasExporter>>
    sortedExportersForSet(const std::vector<std::shared_ptr<DLCanvasExporter>>& exporters);

protected:
    friend class DLCanvasExporterSequence;  // sets up its frame exporter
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

// A series of frames of the canvas while one number variable runs from a
// minimal to a maximal value. Each frame is drawn by the frame exporter, whose
// suffix, size and size type the sequence answers. The variable is not owned
// (the library owns it); without one the sequence is invalid and exports
// nothing. Like every exporter it is never changed while a canvas holds it:
// the exporterByChanging... operations answer changed copies. Drawing the
// frames waits for canvas drawing, as for the single-image exporters.
class DLCanvasExporterSequence : public DLCanvasExporter {
    DL_OBJECT(DLCanvasExporterSequence, DLCanvasExporter)

public:
    // easing: 0 linear, 1 ease in, 2 ease out, 3 ease in and out (quadratic).
    static std::shared_ptr<DLCanvasExporterSequence> exporterWithSuffix(
        const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
        double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
        const QString& frameExporterClass = QStringLiteral("DLCanvasExporterPNG"));

    const std::shared_ptr<DLVariable>& variable() const { return m_variable; }
    double minimalValue() const { return m_minimalValue; }
    double maximalValue() const { return m_maximalValue; }
    qint64 numberOfFrames() const { return m_numberOfFrames; }
    qint64 sequenceEasing() const { return m_sequenceEasing; }
    const std::shared_ptr<DLCanvasExporter>& frameExporter() const { return m_frameExporter; }

    // A number variable that is a parameter of the drawing method.
    static bool isCompatibleWithVariable(const std::shared_ptr<DLLibraryItem>& variable);
    // A copy animating the variable (none: without a variable).
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingVariable(
        const std::shared_ptr<DLVariable>& variable) const;
    std::shared_ptr<DLCanvasExporterSequence> copy() const;

    bool isValid() const override { return variable() != nullptr; }
    QString fileExtension() const override;
    // One file per frame: canvas name, frame index, suffix, extension.
    std::vector<QUrl> urlsForCanvas(const DLCanvas& canvas) const override;
    DLObjectSet<DLLibraryItem> usedLibraryItems() const override;
    // Animates the library's equivalent variable (added when there is none).
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // Held strongly: a variable decoded from a pasteboard has no library yet.
    std::shared_ptr<DLVariable> m_variable;
    double m_minimalValue = 0;
    double m_maximalValue = 0;
    qint64 m_numberOfFrames = 0;
    qint64 m_sequenceEasing = 0;
    std::shared_ptr<DLCanvasExporter> m_frameExporter;
};

using DLCanvasExporterPtr = std::shared_ptr<DLCanvasExporter>;
