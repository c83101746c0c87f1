#pragma once
// A graphic of a canvas: the base of every shape, group, frame and symbol.
// Only what the document and the canvas need so far: name and identifier,
// identity key, the owning canvas and parent group.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>

#include <memory>

class DLCanvas;
class DLGroup;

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

private:
    QString m_name;
    std::weak_ptr<DLCanvas> m_canvas;
    std::weak_ptr<DLGroup> m_group;
};

using DLGraphicPtr = std::shared_ptr<DLGraphic>;
