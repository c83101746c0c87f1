#pragma once
// What a canvas, the inspectors and the export drivers know of an export
// rule. The model stores exporters, archives them and hands them the canvas
// to export; the kinds themselves (bitmap formats, PDF, SVG, vector
// drawables, frame sequences) live in src/export/, above the model, and
// register under their class names, which the archive records.
//
// Exporters are values: nothing changes an exporter a canvas holds; a change
// builds a copy (exporterByChanging…) that replaces it in the canvas's set.

#include "foundation/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/OrderedSet.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class DLCanvas;
class DLCanvasExporterProtocol;
class DLDocumentRenderer;
class DLLibrary;
class DLLibraryItem;
class DLVariable;

using DLCanvasExporterPtr = std::shared_ptr<DLCanvasExporterProtocol>;

// Relative file path ("/"-separated folders allowed) → file contents, in
// path order.
using DLExportedResources = std::map<QString, QByteArray>;

// The listener of a running export: progress of canvases, exporters, frames
// and written files, and the question whether to stop. Every caller accepts
// none.
class DLCanvasExporterDelegate {
public:
    virtual ~DLCanvasExporterDelegate() = default;
    virtual void willGenerateResourcesWithCanvases(quint64 count) = 0;
    virtual void willExportCanvasOfName(const QString& name, quint64 exporterCount) = 0;
    virtual void willUseExporterWithFrames(quint64 frameCount) = 0;
    virtual void didGenerateFrameWithinExporter() = 0;
    virtual void didEndUsingExporter() = 0;
    virtual void didEndExportingCanvas() = 0;
    virtual void didEndGeneratingResources() = 0;
    virtual void willSaveResources(quint64 fileCount) = 0;
    virtual void didSaveResource() = 0;
    virtual void didEndSavingResources() = 0;
    virtual bool exportShouldCancel() = 0;
};

class DLCanvasExporterProtocol : public platform::Object {
    DL_OBJECT(DLCanvasExporterProtocol, platform::Object)

public:
    // The kind's number in the settings pop-up (0 for the abstract kinds).
    virtual qint64 tag() const = 0;
    // The scale factor (size type 0) or a pixel length (1 fixed width, 2 fixed height).
    virtual double size() const = 0;
    virtual qint64 sizeType() const = 0;
    // Put between the canvas name and the extension; may be empty.
    virtual QString suffix() const = 0;
    virtual DLCanvasExporterPtr exporterByChangingSuffix(const QString& suffix) const = 0;
    virtual DLCanvasExporterPtr exporterByChangingSize(double size) const = 0;
    virtual DLCanvasExporterPtr exporterByChangingSizeType(qint64 sizeType) const = 0;
    // The relative paths an export of the canvas writes, known before any
    // file is made.
    virtual QStringList urlsForCanvas(DLCanvas& canvas) const = 0;
    // The files of the canvas (relative path → data); the delegate may be none.
    virtual DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                   DLCanvasExporterDelegate* delegate) const = 0;
    // Value equality: the very same class and equal fields.
    bool isEqual(const platform::Object& other) const override = 0;
    // Equal exporters hash equally.
    std::size_t hash() const override = 0;
    // With its leading dot (".png"); empty for the abstract kinds.
    virtual QString extension() const = 0;
    virtual QString extensionForPopover() const = 0;
    // Identity of this exporter object (not of its value): distinct equal
    // exporters have distinct keys.
    virtual quint64 key() const = 0;
    virtual QString filenameForCanvasName(const QString& canvasName) const = 0;
    virtual QString defaultSuffix() const = 0;
    virtual bool isValid() const = 0;
    virtual DLObjectSet<DLLibraryItem> usedLibraryItems() const = 0;
    // The canvas moved into a library (another document's, or the same after
    // a paste): the exporter re-points the items it uses.
    virtual void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                                const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) = 0;
};

// What the canvas asks of an exporter that animates a library variable, when
// that variable is replaced.
class DLVariableAnimatingExporter {
public:
    virtual ~DLVariableAnimatingExporter() = default;
    virtual std::shared_ptr<DLVariable> animatedVariable() const = 0;
    // A copy animating the replacement, or none when it cannot be animated.
    virtual DLCanvasExporterPtr exporterByChangingAnimatedVariable(const std::shared_ptr<DLVariable>& variable) const = 0;
};

struct DLCanvasExporterValueHash {
    std::size_t operator()(const DLCanvasExporterPtr& exporter) const { return exporter ? exporter->hash() : 0; }
};

struct DLCanvasExporterValueEqual {
    bool operator()(const DLCanvasExporterPtr& a, const DLCanvasExporterPtr& b) const
    {
        return a == b || (a && b && a->isEqual(*b));
    }
};

// An insertion-ordered set of exporters compared by value: inserting an
// exporter equal to a member keeps the member.
class DLCanvasExporterSet
    : public platform::OrderedSet<DLCanvasExporterPtr, DLCanvasExporterValueHash, DLCanvasExporterValueEqual> {
    using Base = platform::OrderedSet<DLCanvasExporterPtr, DLCanvasExporterValueHash, DLCanvasExporterValueEqual>;

public:
    using Base::Base;
    using Base::contains;
    using Base::remove;

    bool insert(const DLCanvasExporterPtr& exporter) { return exporter && Base::insert(exporter); }
    // Removes the member equal to the exporter.
    bool remove(const DLCanvasExporterProtocol* exporter) { return exporter && Base::remove(alias(exporter)); }
    bool contains(const DLCanvasExporterProtocol* exporter) const
    {
        return exporter && Base::contains(alias(exporter));
    }
    DLCanvasExporterPtr anyObject() const { return isEmpty() ? nullptr : first(); }

private:
    static DLCanvasExporterPtr alias(const DLCanvasExporterProtocol* exporter)
    {
        return DLCanvasExporterPtr(DLCanvasExporterPtr(), const_cast<DLCanvasExporterProtocol*>(exporter));
    }
};
