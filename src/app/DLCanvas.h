#pragma once
// One artboard of a desk. This holds what the document, its change bracket
// and its settings need of a canvas: identity, name, geometry of the origin
// and y-axis orientation, display scale, the root group, the change hooks that
// report to the document, and the passes the document's outermost change end
// sends to every canvas.

#include "model/ObjectSet.h"
#include "platform/Geometry.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>

#include <memory>

class DLDesk;
class DLDocument;
class DLGraphic;
class DLGroup;
class DLLibraryItem;

class DLCanvas : public platform::Object {
    DL_OBJECT(DLCanvas, platform::Object)

public:
    // A new canvas made for the desk (the desk must belong to a document for
    // the display scale; without one an assertion is logged and it stays 0).
    static std::shared_ptr<DLCanvas> canvasWithDesk(const std::shared_ptr<DLDesk>& desk);
    ~DLCanvas() override;

    platform::ObjectKey key() const { return objectKey(); }

    std::shared_ptr<DLDesk> desk() const { return m_desk.lock(); }
    void setDesk(const std::shared_ptr<DLDesk>& desk) { m_desk = desk; }
    // The desk's document, or null.
    std::shared_ptr<DLDocument> document() const;

    static QString defaultName() { return QStringLiteral("Canvas 1"); }
    QString nextAvailableName() const;
    QString name() const { return m_name; }
    QString identifier() const { return m_identifier; }
    // Undoable rename ("Change Canvas Name"), announced as name and interface change.
    void setName(const QString& name);

    const std::shared_ptr<DLGroup>& rootGroup() const { return m_rootGroup; }
    // Every graphic of the canvas, depth first.
    std::vector<std::shared_ptr<DLGraphic>> allGraphics() const;
    const DLObjectSet<DLGraphic>& selection() const { return m_selection; }
    // Announced selection change (no undo).
    void setSelection(const DLObjectSet<DLGraphic>& selection);

    // Geometry of the drawing coordinates.
    platform::Rect bounds() const { return m_bounds; }
    void setBounds(const platform::Rect& bounds);
    platform::Point origin() const { return m_origin; }
    // Undoable ("Move Graphic"), announced as an entire-content change.
    void setOrigin(const platform::Point& origin);
    bool isFlipped() const { return m_isFlipped; }
    // Undoable ("Change Y Axis Orientation"); no-op for the current value.
    void setIsFlipped(bool flipped);
    bool isFlippingInProgress() const { return m_isFlippingInProgress; }
    // 0 custom, 1 the target platform's native corner, 2 the other platform's
    // corner; derived from origin, orientation and the document's target.
    qint64 originType() const;
    // Moves the origin to the chosen corner and flips accordingly ("Change Origin").
    void setOriginType(qint64 type);

    double displayScale() const { return m_displayScale; }
    void setDisplayScale(double scale);
    bool isRetina() const;

    // ---- change hooks: each will-hook opens a bracket of the document, each
    // did-hook records the change and closes it; without a document they only
    // do the canvas's own steps.
    void beginChanges();
    void endChanges();
    bool isBeingChanged() const;
    void canvasWillChange();
    void canvasDidChange();
    void canvasWillChangeEntireContent();
    void canvasDidChangeEntireContent();
    void canvasWillChangeSize();
    void canvasDidChangeSize();
    void canvasWillChangeDisplaySize();
    void canvasDidChangeDisplaySize();
    void canvasWillChangeInterface();
    void canvasDidChangeInterface();
    void canvasWillChangeStructure();
    void canvasDidChangeStructure();
    void canvasWillChangeName();
    void canvasDidChangeName();
    void canvasSelectionWillChangeTo(const DLObjectSet<DLGraphic>& selection);
    void canvasSelectionDidChangeTo(const DLObjectSet<DLGraphic>& selection);
    void graphicWillChange(const std::shared_ptr<DLGraphic>& graphic);
    void graphicDidChange(const std::shared_ptr<DLGraphic>& graphic);
    void graphicWillChangeName(const std::shared_ptr<DLGraphic>& graphic, const QString& oldIdentifier,
                               const QString& newIdentifier);
    void graphicDidChangeName(const std::shared_ptr<DLGraphic>& graphic, const QString& oldIdentifier,
                              const QString& newIdentifier);
    void groupWillChangeContent(const std::shared_ptr<DLGroup>& group);
    void groupDidChangeContent(const std::shared_ptr<DLGroup>& group);

    // ---- passes of the document's outermost change end (overridable so
    // symbol and library handling can hook in).
    virtual void libraryDidChangeValuesOfItems(const DLObjectSet<DLLibraryItem>& items);
    virtual void libraryDidChangeUsageOfItems(const DLObjectSet<DLLibraryItem>& items);
    virtual void libraryDidChangeKindOfVariables(const DLObjectSet<DLLibraryItem>& variables);
    virtual void libraryDidChangeStructureOfClasses(const QStringList& itemClasses);
    // The canvases this canvas draws as symbols, directly or indirectly (itself excluded).
    virtual DLObjectSet<DLCanvas> usedSymbolProviders() const;
    virtual void symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers);
    virtual void updateDirtyAnchors();
    virtual void documentFinishedAllModelChanges();
    virtual void updateRenderer();
    // Drops the cached symbol data, announced to the document.
    virtual void invalidateSymbolCache();
    // The document's pass after a target change of the code-generation settings.
    virtual void documentDidChangeCodeGenSetting();
    // Passed on from the library and the symbol registry.
    virtual void libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);
    virtual void willReplaceItem(const std::shared_ptr<DLLibraryItem>& item,
                                 const std::shared_ptr<DLLibraryItem>& replacement);
    virtual void didChangeSymbolProviderOldID(const QString& oldID, const QString& newID);
    // A canvas of the document became available / unavailable as a symbol.
    virtual void didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider);
    virtual void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider);

protected:
    DLCanvas();
    void initWithDesk(const std::shared_ptr<DLDesk>& desk);

private:
    std::shared_ptr<DLCanvas> self() { return std::static_pointer_cast<DLCanvas>(shared_from_this()); }

    std::weak_ptr<DLDesk> m_desk;
    QString m_name;
    QString m_identifier;
    std::shared_ptr<DLGroup> m_rootGroup;
    DLObjectSet<DLGraphic> m_selection;
    platform::Rect m_bounds;
    platform::Point m_origin;
    double m_displayScale = 0;
    bool m_isFlipped = false;
    bool m_isFlippingInProgress = false;

public:
    // For subclasses that stand in for canvases (tests): makes and initialises one.
    template <class C>
    static std::shared_ptr<C> make(const std::shared_ptr<DLDesk>& desk)
    {
        std::shared_ptr<C> canvas(new C());
        canvas->initWithDesk(desk);
        return canvas;
    }
};

using DLCanvasPtr = std::shared_ptr<DLCanvas>;
