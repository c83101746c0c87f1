#pragma once
// A graphic of a canvas: the base of every shape, group, frame and symbol.
// This holds what the canvas and the document need: name and identifier,
// identity key, the owning canvas and parent group, the hide flag, the change
// announcements through the canvas and the passes the canvas forwards.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QHash>
#include <QString>

#include <memory>

class DLCanvas;
class DLDocument;
class DLGroup;
class DLLibrary;
class DLUndoManager;

namespace platform {
struct Point;
}

class DLGraphic : public platform::Object {
    DL_OBJECT(DLGraphic, platform::Object)

public:
    DLGraphic();
    ~DLGraphic() override;

    // Identity key (a serial number): the undo manager's coalescing table and
    // the change record use it.
    platform::ObjectKey key() const { return objectKey(); }

    // The user-visible name; the setter announces the rename through the canvas.
    QString name() const { return m_name; }
    void setName(const QString& name);
    // The name as a code identifier.
    QString identifier() const;
    // The name new graphics of this class propose ("Graphic" here).
    virtual QString defaultName() const;

    // Owning canvas and parent group: non-owning back-references, null when
    // the graphic is not on a canvas / is a root group.
    std::shared_ptr<DLCanvas> canvas() const { return m_canvas.lock(); }
    virtual void setCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLGroup> group() const { return m_group.lock(); }
    void setGroup(const std::shared_ptr<DLGroup>& group) { m_group = group; }
    // The canvas's document, or null.
    std::shared_ptr<DLDocument> document() const;
    // The undo manager of the canvas's document, or null.
    DLUndoManager* undoManager() const;

    // ---- visibility
    bool isHidden() const { return m_isHidden; }
    // Undoable ("Change Graphic Visibility"), announced as an appearance change.
    void setIsHidden(bool hidden);
    virtual bool isVisible() const { return !m_isHidden; }
    bool isTransitivelyVisible() const;
    bool isTransitivelyNonHidden() const;
    // Governed by a resizing frame.
    virtual bool hasFrame() const { return false; }

    // ---- change announcements through the canvas
    void willChange();
    void didChange();
    void willChangeInterface();
    void didChangeInterface();
    // Set while a change of the canvas's y-axis orientation runs.
    bool isSettingVariableProperty() const { return m_isSettingVariableProperty; }
    virtual void beginFlipnessChange() { m_isSettingVariableProperty = true; }
    virtual void endFlipnessChange() { m_isSettingVariableProperty = false; }

    // ---- editing and passes of the canvas
    // Adds the offset to the graphic's anchor in its group's space; nothing here.
    virtual void moveByOffset(const platform::Point& offset);
    virtual void migrateFromVersion(qint64 version);
    virtual void updateDirtyAnchors() {}
    virtual void documentDidChangeCodeGenSetting() {}
    virtual void lockAutoresizing() {}
    virtual void unlockAutoresizing() {}
    virtual void flushPendingKeyChanges() {}
    virtual void checkVariableConsistency() {}
    // Makes the graphic a member of `canvas`: the first free name in the
    // canvas's namespace (unique within an open multiple-names addition), the
    // canvas, and a place at the front of `group` (none: it stays where it is).
    // Library items whose names had to change are recorded, old identifier
    // to new, in `nameChanges`.
    virtual void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                                const std::shared_ptr<DLGroup>& group, QHash<QString, QString>& nameChanges);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<DLGraphic> selfGraphic() { return std::static_pointer_cast<DLGraphic>(shared_from_this()); }
    // Registers the inverse with the document's undo manager (nothing without
    // one). With an identifier only the first change per undo group registers.
    void registerUndo(const QString& actionName, std::function<void(DLGraphic&)> inverse,
                      const QString& coalescingIdentifier = QString());

private:
    QString m_name;
    std::weak_ptr<DLCanvas> m_canvas;
    std::weak_ptr<DLGroup> m_group;
    bool m_isHidden = false;
    bool m_isSettingVariableProperty = false;
};

using DLGraphicPtr = std::shared_ptr<DLGraphic>;

// Makes sure every graphic class is registered for decoding by name.
void registerGraphicClasses();
