#pragma once
// Interface files. An interface file is a C++ builder registered under the
// file's name; loading it by name with an owner runs the builder, which
//   1. creates the file's objects (NibLoader::create, in the order written),
//   2. asks for outlets (of the owner too) and bindings between them.
// The loader then makes the bindings, connects the outlets and finally calls
// awakeFromNib on every created object that takes it, in creation order, and
// on the owner last.
//
//     Nib::registerBuilder(u"DLCanvasTouchBar"_s, [](NibLoader& nib) {
//         auto* view = nib.owner<DLCanvasView>();
//         auto bar = nib.create<TouchBar>();
//         nib.connect(view->m_touchBarForDesk, bar);
//     });
//     auto objects = Nib::load(u"DLCanvasTouchBar"_s, canvasView);
//
// Ownership: created objects belong to the returned NibObjects (the
// platform's top-level objects) until something else takes them: a shared
// pointer connected to an outlet shares them, a widget that has a parent
// belongs to its parent. Keep the NibObjects as long as the file's objects
// are used.
//
// Failure: an unknown name returns nothing. When the builder or a binding
// throws, nothing is connected, no one is woken, every binding made so far
// is undone and the exception goes on to the caller.
//
// Main thread only.

#include "platform/Binding.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

// Objects that take part in loading: they may be woken after the file's
// connections are made, and they may own a file (as the owner).
class NibObject {
public:
    virtual ~NibObject() = default;
    // Called once the file's outlets and bindings are in place.
    virtual void awakeFromNib() {}
};

// The objects one load created, kept alive while this lives.
class NibObjects {
public:
    NibObjects() = default;
    NibObjects(NibObjects&&) = default;
    NibObjects& operator=(NibObjects&&) = default;
    ~NibObjects() = default;

    int count() const { return int(m_entries.size()); }
    // The object created with that identifier when it is exactly of class T.
    template <class T>
    T* object(const QString& identifier) const
    {
        for (const Entry& e : m_entries) {
            if (e.identifier == identifier && e.type == std::type_index(typeid(T)))
                return static_cast<T*>(e.pointer);
        }
        return nullptr;
    }

private:
    friend class NibLoader;
    struct Entry {
        std::shared_ptr<void> holder;
        void* pointer = nullptr;
        std::type_index type = std::type_index(typeid(void));
        QString identifier;
    };
    std::vector<Entry> m_entries;
};

class NibLoader {
public:
    NibLoader(const QString& name, NibObject* owner);
    ~NibLoader();
    NibLoader(const NibLoader&) = delete;
    NibLoader& operator=(const NibLoader&) = delete;

    const QString& name() const { return m_name; }

    // The owner as T, or null when there is none or it is of another class.
    template <class T>
    T* owner() const
    {
        return dynamic_cast<T*>(m_owner);
    }

    // Creates an object of the file. Platform objects are shared-owned;
    // Qt objects are deleted with the file's objects only while they have
    // no parent; anything else is owned by the file's objects.
    template <class T, class... Args>
    std::shared_ptr<T> create(const QString& identifier, Args&&... args)
    {
        std::shared_ptr<T> object;
        if constexpr (std::is_base_of_v<QObject, T>) {
            T* raw = new T(std::forward<Args>(args)...);
            QPointer<QObject> guard(raw);
            // The shared pointer only keeps the file's claim: once the object
            // has a parent (or is gone) the parent decides.
            object = std::shared_ptr<T>(raw, [guard](T*) {
                if (guard && !guard->parent())
                    delete guard.data();
            });
        } else {
            object = std::make_shared<T>(std::forward<Args>(args)...);
        }
        NibObjects::Entry entry;
        entry.holder = object;
        entry.pointer = object.get();
        entry.type = std::type_index(typeid(T));
        entry.identifier = identifier;
        m_objects.m_entries.push_back(std::move(entry));
        if constexpr (std::is_base_of_v<NibObject, T>)
            m_awake.push_back(object.get());
        return object;
    }
    template <class T>
    std::shared_ptr<T> create()
    {
        return create<T>(QString());
    }

    // An object the builder made some other way (a view's subview, say) that
    // should be woken in its place in the creation order.
    void addForAwaking(NibObject* object);

    // Outlet: `slot` takes `value` once every object is created. The slot
    // must outlive the load (an owner's member, a created object's member).
    template <class Slot, class V>
    void connect(Slot& slot, V value)
    {
        m_outlets.push_back([&slot, value]() mutable { slot = std::move(value); });
    }
    // An outlet given as a closure (a setter).
    void connect(std::function<void()> setter) { m_outlets.push_back(std::move(setter)); }

    // A binding made after every object exists (platform/Binding.h).
    void bind(Object* target, const QString& binding, Object* observed, const QString& keyPath,
              const BindingOptions& options = {});

private:
    friend class Nib;
    NibObjects run(const std::function<void(NibLoader&)>& builder);

    struct PendingBinding {
        Object* target;
        QString binding;
        Object* observed;
        QString keyPath;
        BindingOptions options;
    };
    QString m_name;
    NibObject* m_owner;
    NibObjects m_objects;
    std::vector<NibObject*> m_awake;
    std::vector<std::function<void()>> m_outlets;
    std::vector<PendingBinding> m_bindings;
};

class Nib {
public:
    using Builder = std::function<void(NibLoader&)>;

    // Registers (or replaces) the builder of an interface file.
    static void registerBuilder(const QString& name, Builder builder);
    static void unregisterBuilder(const QString& name);
    static bool hasBuilder(const QString& name);

    // Loads the file: nothing when no builder has that name.
    static std::optional<NibObjects> load(const QString& name, NibObject* owner);
    // Loads the file into `objects`, registering `builder` under its name
    // first unless a builder has it already (a test's stand-in stays).
    // Answers whether the file loaded; `objects` is left alone if not.
    static bool loadRegistering(const QString& name, const Builder& builder, NibObject* owner, NibObjects& objects);
};

} // namespace platform
