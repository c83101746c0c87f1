#pragma once
// The abstract code generator. A generator is made for one canvas, a
// selection of its graphics and the document's library; generate() fills the
// generated files (the resources), and the caller reads the file shown first
// (the main resource), the file whose text a copy puts on the pasteboard, the
// identifiers the code declares and the warnings met on the way.
//
// codeForCanvas picks the generator of a target code and hands it only the
// options that target understands. Each target's generator class installs its
// factory in targetFactories(); a target without one gets no generator.
//
// Besides the entry point the base gives every generator the shared
// services: the selection widened at creation and its lists in canvas order,
// the frame tables of resizing code, indentation, warnings, image files,
// flip-aware angles and points, and outlines in the space of the outermost
// untransformed group. Generators are short-lived and run on the main thread.

#include "codegen/DLCodeWarning.h"
#include "foundation/ObjectSet.h"
#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/ObjectKey.h"
#include "platform/Value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLCanvas;
class DLCode;
class DLGraphic;
class DLImage;
class DLLibrary;

// Generator factories keyed by a number (the style-class generators use it
// for their target codes).
template <class Factory>
class DLGeneratorRegistry {
public:
    // An empty factory removes the target's generator.
    void set(quint64 target, Factory factory)
    {
        if (factory)
            m_factories.insert(target, std::move(factory));
        else
            m_factories.remove(target);
    }
    const Factory* find(quint64 target) const
    {
        const auto it = m_factories.constFind(target);
        return it == m_factories.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<quint64, Factory> m_factories;
};

// The code-generation settings of a document, as handed to generators.
struct DLCodeSettings {
    quint64 operatingSystem = 0;
    qint64 memoryManagement = 0;
    qint64 iosVersion = 0;
    qint64 osxVersion = 0;
    qint64 swiftVersion = 0;
    qint64 resolutionBehavior = 0;
    QString looksmithIdentifier;
};

// The factory of each generator class, with the arguments that class takes.
// Each returns a generator that has not run yet (or none).
struct DLCodeTargetFactories {
    using Canvas = std::shared_ptr<DLCanvas>;
    using Selection = DLObjectSet<DLGraphic>;
    using Library = std::shared_ptr<DLLibrary>;
    using Code = std::shared_ptr<DLCode>;

    // 1: memory management, macOS version, Looksmith name.
    std::function<Code(const Canvas&, const Selection&, const Library&, qint64, qint64, const QString&)> osxObjectiveC;
    // 2: memory management, iOS version, Looksmith name.
    std::function<Code(const Canvas&, const Selection&, const Library&, qint64, qint64, const QString&)> iosObjectiveC;
    // 4: Looksmith name, iOS version.
    std::function<Code(const Canvas&, const Selection&, const Library&, const QString&, qint64)> iosMonoTouch;
    // 8: resolution behaviour, Looksmith name.
    std::function<Code(const Canvas&, const Selection&, const Library&, qint64, const QString&)> canvasJavaScript;
    // 16 and 32: nothing further.
    std::function<Code(const Canvas&, const Selection&, const Library&)> htmlCSS;
    std::function<Code(const Canvas&, const Selection&, const Library&)> svg;
    // 64: Looksmith name, macOS version, Swift version.
    std::function<Code(const Canvas&, const Selection&, const Library&, const QString&, qint64, qint64)> osxSwift;
    // 128: Looksmith name, iOS version, Swift version.
    std::function<Code(const Canvas&, const Selection&, const Library&, const QString&, qint64, qint64)> iosSwift;
    // 256 and 512: the canvas alone; the rule engine reads its configuration
    // from the canvas's document.
    std::function<Code(const Canvas&)> rulegraft;
};

class DLCode : public platform::Object {
    DL_OBJECT(DLCode, platform::Object)

public:
    using GraphicPtr = std::shared_ptr<DLGraphic>;
    using GraphicList = std::vector<GraphicPtr>;
    using Selection = DLObjectSet<DLGraphic>;

    // The generator of the target, not yet run; none for a code without a
    // generator. Each target gets only its own options; the desktop Swift
    // target always gets macOS version 120 and the iOS Swift target iOS
    // version 90, whatever is passed.
    static std::shared_ptr<DLCode> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                                 const std::shared_ptr<DLLibrary>& library, quint64 operatingSystem,
                                                 qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion,
                                                 qint64 swiftVersion, qint64 resolutionBehavior,
                                                 const QString& looksmithIdentifier);
    // Where the generator classes install their factories (main thread).
    static DLCodeTargetFactories& targetFactories();

    // The designated initialiser: stores canvas and library, widens the
    // selection (the graphics the selected frames resize, the group of a
    // selected clipping graphic, the content of selected groups) and lists
    // the selected graphics, shapes, groups and frames in canvas order. Any
    // of the three may be absent; the lists are then empty.
    virtual void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                const std::shared_ptr<DLLibrary>& library);

    // Runs the generation once; nothing here.
    virtual void generate() {}

    // ---- results
    // File name to contents: text for source files, bytes for images. It
    // starts as {"main": ""}; generators add to it.
    const platform::ValueDictionary& resources() const { return m_resources; }
    // The file shown first and the file whose text a copy takes; none here.
    virtual QString mainResource() const { return m_mainResource; }
    virtual QString resourceForCopy() const { return m_resourceForCopy; }
    // The identifiers the generated code declares; none here.
    virtual QStringList allIdentifiers() const { return m_allIdentifiers; }
    // The suffixes a generator appends to library identifiers; none here.
    static QStringList allIdentifierSuffixes() { return {}; }
    const DLCodeWarnings& warnings() const { return m_warnings; }
    // Web targets name image files with "_2x" instead of "@2x".
    virtual bool isWebTarget() const { return false; }

    // ---- what is generated
    const Selection& selection() const { return m_selection; }
    const std::shared_ptr<DLCanvas>& canvas() const { return m_canvas; }
    const std::shared_ptr<DLLibrary>& library() const { return m_library; }
    const GraphicList& graphics() const { return m_graphics; }
    const GraphicList& shapes() const { return m_shapes; }
    // The selected groups followed by the selected frames.
    const GraphicList& frames() const { return m_frames; }

    // ---- frame tables of resizing code (keyed by identity keys)
    const Selection& optimizedUsedFrames() const { return m_optimizedUsedFrames; }
    const GraphicList& rootFrames() const { return m_rootFrames; }
    const QHash<platform::ObjectKey, GraphicList>& childrenOfFrame() const { return m_childrenOfFrame; }
    const QHash<platform::ObjectKey, GraphicPtr>& frameOfGraphicTable() const { return m_frameOfGraphic; }
    const QHash<platform::ObjectKey, GraphicPtr>& optimizedFrameForFrame() const { return m_optimizedFrameForFrame; }
    const QSet<platform::ObjectKey>& groupsOptimizedAway() const { return m_groupsOptimizedAway; }
    // The frame the code places the graphic in, or none.
    virtual GraphicPtr frameOfGraphic(const DLGraphic& graphic) const;
    // Every non-hidden graphic of the canvas that one of the frames resizes,
    // directly or through nested frames (a graphic may come more than once):
    // a graphic depends on its autoresizing parent, and a Bézier graphic also
    // on every frame its control points are bound to.
    virtual GraphicList allGraphicsDependingOnSomeOfFrames(const GraphicList& frames) const;
    // Fills the frame tables from the selection, once, before any drawing
    // code: where each graphic is placed, which frame stands for each
    // selected group or frame (groups that add nothing are dropped), the
    // frames the code declares and their tree in reverse canvas order.
    void updateUsedFrames();
    // Keys of the frames the graphic's control points are bound to; only a
    // graphic of exactly the Bézier class has any.
    virtual QList<platform::ObjectKey> keysOfFramesBoundToGraphic(const DLGraphic& graphic) const;

    // ---- indentation: four spaces per level
    const QString& indentString() const { return m_indentString; }
    void indent();
    // Removes one level; at no indentation it only logs (a caller error).
    void dedent();

    // ---- warnings
    // Appends a warning, or with `coalesce` merges its objects into the
    // first warning with the same message.
    void addWarningWithMessage(const QString& message, const DLCodeWarning::Objects& affectedObjects, bool coalesce);

    // ---- image files
    // Adds the image's files ("images/<identifier>[@Nx|_Nx].<extension>"),
    // each image once; an image passed as a parameter gets none. An image
    // without bitmaps writes the placeholder and a warning. When a second
    // image has the same identifier (a damaged document), the first one's
    // files stay and a warning names both.
    virtual void addToResourcesImage(const std::shared_ptr<DLImage>& image);
    static QString urlForImage(const DLImage& image, double scale, bool isWebTarget);

    // ---- geometry in the target's orientation
    static double flipAwareAngle(double angle, bool isFlipped);
    // For angles from 0 to 360 the result lies in (-180, 180] when flipped.
    static double flipAwareSmallAngle(double angle, bool isFlipped);
    static platform::Point originAwarePointForPoint(platform::Point point, bool isFlipped);

protected:
    // initWithCanvas over the canvas's graphics as DLCanvas::allGraphics
    // lists them, for a generator that has listed them already.
    void initWithCanvasGraphics(const std::shared_ptr<DLCanvas>& canvas, Selection selection,
                                const std::shared_ptr<DLLibrary>& library, const GraphicList& all);

    Selection m_selection;
    std::shared_ptr<DLCanvas> m_canvas;
    std::shared_ptr<DLLibrary> m_library;
    platform::ValueDictionary m_resources;
    QString m_mainResource;
    QString m_resourceForCopy;
    QStringList m_allIdentifiers;
    Selection m_optimizedUsedFrames;
    QString m_indentString;
    GraphicList m_graphics;
    GraphicList m_shapes;
    GraphicList m_frames;
    GraphicList m_rootFrames;
    QHash<platform::ObjectKey, GraphicList> m_childrenOfFrame;
    QHash<platform::ObjectKey, GraphicPtr> m_frameOfGraphic;
    QHash<platform::ObjectKey, GraphicPtr> m_optimizedFrameForFrame;
    QSet<platform::ObjectKey> m_groupsOptimizedAway;
    DLCodeWarnings m_warnings;

private:
    // Which image wrote each 1x image file, to tell a repeat from a clash.
    QHash<QString, std::shared_ptr<DLImage>> m_imageFileOwners;
};

using DLCodePtr = std::shared_ptr<DLCode>;
