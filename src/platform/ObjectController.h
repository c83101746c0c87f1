#pragma once
// Controllers that bound controls read and write through, and the selection
// proxy they answer for the key "selection".
//
// The selection proxy answers a key (or key path) over the controller's
// selected objects:
//   - nothing selected (or no content)          -> Value::noSelection()
//   - a selected object lacks the key           -> Value::notApplicable()
//   - the objects' values differ                -> Value::multipleValues()
//     (also for any selection of two or more when alwaysUsesMultipleValuesMarker)
//   - otherwise                                 -> the shared value
// Setting a key (path) through the proxy sets it on every selected object in
// selection order, inside one undo group of the controller's undo manager
// when one is given, and announces one change of the proxy's key.
//
// Observers of "selection.k" on a controller are told when the selection
// changes and when k changes on any selected object. The proxy learns which
// keys are observed from the observation machinery, which asks every object
// it starts watching which key paths affect the key
// (keyPathsForValuesAffectingValueForKey); the proxy answers none and starts
// watching that key on the selected objects. watchKeyPath adds a longer path
// (bindings through "selection.fill.color" use it), whose changes the proxy
// announces as changes of its first key.
//
// Main thread only.

#include "platform/ClassRegistry.h"
#include "platform/KeyValue.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

class ObjectController;
class UndoManager;

class SelectionProxy : public Object {
    DL_OBJECT(SelectionProxy, Object)
public:
    explicit SelectionProxy(ObjectController* controller);
    ~SelectionProxy() override;

    // Null once the controller is gone.
    ObjectController* controller() const { return m_controller; }

    Value valueForKey(const QString& key) const override;
    void setValueForKey(const Value& value, const QString& key) override;
    // The value of the whole key path over the selected objects (markers as
    // described above; a path through null on one object gives null there).
    Value valueForSelectionKeyPath(const QString& keyPath) const;
    // Sets the key path on every selected object (nothing when the controller
    // is not editable or nothing is selected). Exceptions of the objects'
    // setters propagate after the undo group and the change notice are closed.
    void setValueForSelectionKeyPath(const Value& value, const QString& keyPath);

    // Announce changes of `keyPath` on any selected object as changes of its
    // first key. Kept for the proxy's life.
    void watchKeyPath(const QString& keyPath) const;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

private:
    friend class ObjectController;
    void controllerGone() { m_controller = nullptr; rewatch(); }
    // While a new selection is announced, every bound control reads its key
    // path over the whole selection, several of them the same path: each
    // path is read once then. The reads are kept only while no value
    // anywhere announces a change, and are dropped when the announcement
    // ends (outside it nothing says when a value changed).
    void beginAnnouncingSelection() const;
    Value readSelectionKeyPath(const QString& keyPath) const;
    void endAnnouncingSelection() const;
    struct AnnouncedRead {
        QString keyPath;
        Value value;
    };
    // Brings the registrations in line with the current selection: objects
    // still selected keep theirs, so passing the same selection again costs
    // one walk over it, not an observation per object and path.
    void rewatch() const;
    ObservationToken watch(Object* object, const QString& keyPath) const;

    // One selected object's registrations, one per watched path in order.
    struct Watched {
        std::weak_ptr<Object> object;
        std::vector<ObservationToken> tokens;
    };

    ObjectController* m_controller;
    mutable QStringList m_watchedPaths;
    mutable std::vector<Watched> m_watched;
    mutable int m_announcing = 0;
    mutable quint64 m_announcedChangeCount = 0;
    mutable std::vector<AnnouncedRead> m_announcedReads;
};

class ObjectController : public Object {
    DL_OBJECT(ObjectController, Object)
public:
    ObjectController();
    explicit ObjectController(const Value& content);
    ~ObjectController() override;

    // The controlled object (null for none). Setting it announces "content"
    // and the selection keys.
    virtual Value content() const { return m_content; }
    virtual void setContent(const Value& content);

    // The proxy (stable for the controller's life).
    ObjectPtr selection() const { return m_selection; }
    SelectionProxy* selectionProxy() const { return m_selection.get(); }
    // The content as a one-element array, empty without content.
    virtual ValueArray selectedObjects() const;
    // An object controller has one object; false (and no change) otherwise.
    virtual bool setSelectedObjects(const ValueArray& objects);

    // Writes through the selection proxy run in one undo group of this
    // manager (not owned). Null: no group is opened.
    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* manager) { m_undoManager = manager; }

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool alwaysUsesMultipleValuesMarker() const { return m_alwaysUsesMultipleValuesMarker; }
    void setAlwaysUsesMultipleValuesMarker(bool flag);

    // Class of the objects add() creates (registered name); empty: add()
    // creates nothing.
    QString objectClassName() const { return m_objectClassName; }
    void setObjectClassName(const QString& name) { m_objectClassName = name; }
    // A new instance of objectClassName, or null.
    virtual Value newObject() const;

    virtual bool canAdd() const;
    virtual bool canRemove() const;
    // Object controller: content = newObject() / the object / null.
    virtual void add();
    virtual void addObject(const Value& object);
    virtual void remove();
    virtual void removeObject(const Value& object);

protected:
    // Keys announced around every selection change, in will order.
    virtual QStringList selectionKeys() const;
    // Announces the selection keys around `change` and re-watches the proxy's
    // paths on the new selection before the did-notices.
    template <class F>
    void changeSelection(F&& change)
    {
        // Held until the last notice is out: an observer may let go of the
        // controller, and the notices after its own still reach this one.
        const ObjectPtr keep = weak_from_this().lock();
        const QStringList keys = selectionKeys();
        for (const QString& k : keys)
            willChangeValueForKey(k);
        struct Close {
            ObjectController* self;
            const QStringList& keys;
            ~Close()
            {
                // Held as well: a controller owned by no shared pointer
                // still keeps its proxy only while it lives.
                const std::shared_ptr<const SelectionProxy> proxy = self->m_selection;
                proxy->rewatch();
                proxy->beginAnnouncingSelection();
                struct End {
                    const SelectionProxy& proxy;
                    ~End() { proxy.endAnnouncingSelection(); }
                } end{*proxy};
                for (auto it = keys.crbegin(); it != keys.crend(); ++it)
                    self->didChangeValueForKey(*it);
            }
        } close{this, keys};
        change();
    }

private:
    Value m_content;
    std::shared_ptr<SelectionProxy> m_selection;
    UndoManager* m_undoManager = nullptr;
    QString m_objectClassName;
    bool m_editable = true;
    bool m_alwaysUsesMultipleValuesMarker = false;
};

} // namespace platform
