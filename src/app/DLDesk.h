#pragma once
// A tab of the document window: an ordered list of canvases in one coordinate
// space, the selected canvases and a name.

#include "model/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>

#include <memory>
#include <vector>

class DLCanvas;
class DLDocument;

class DLDesk : public platform::Object {
    DL_OBJECT(DLDesk, platform::Object)

public:
    // A new ordinary desk of the document, named with the next free name.
    static std::shared_ptr<DLDesk> deskWithDocument(const std::shared_ptr<DLDocument>& document);
    ~DLDesk() override;

    // Identity key: the decimal form of the desk's serial number.
    QString key() const { return QString::number(objectKey()); }
    // The live desk with that key, or null.
    static std::shared_ptr<DLDesk> deskForKey(const QString& key);

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    // Plain assignment, no undo, no change report.
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }

    static QString defaultName() { return QStringLiteral("Tab"); }
    QString nextAvailableName() const;
    QString name() const { return m_name; }
    QString identifier() const { return m_identifier; }
    // Undoable rename ("Change Desk Name").
    void setName(const QString& name);

    const std::vector<std::shared_ptr<DLCanvas>>& canvases() const { return m_canvases; }
    // Undoable replacement of the list ("Change Canvases"), announced as a structure change.
    void setCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases);
    void addCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // Removes the canvases, keeping a selection (the last remaining canvas when
    // the selection would be empty).
    void deleteCanvases(const DLObjectSet<DLCanvas>& canvases);
    void deleteCanvas(const std::shared_ptr<DLCanvas>& canvas);

    const DLObjectSet<DLCanvas>& selectedCanvases() const { return m_selectedCanvases; }
    // Undoable ("Change Canvas Selection").
    void setSelectedCanvases(const DLObjectSet<DLCanvas>& canvases);
    void setSingleSelectedCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> singleSelectedCanvas() const;

private:
    DLDesk();
    std::shared_ptr<DLDesk> self() { return std::static_pointer_cast<DLDesk>(shared_from_this()); }

    std::weak_ptr<DLDocument> m_document;
    QString m_name;
    QString m_identifier;
    std::vector<std::shared_ptr<DLCanvas>> m_canvases;
    DLObjectSet<DLCanvas> m_selectedCanvases;
};

using DLDeskPtr = std::shared_ptr<DLDesk>;
