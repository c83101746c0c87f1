#pragma once
// Splitters of a point, size or rectangle value: each observes one key path
// of a target object whose value is such a geometry and offers its components
// ("x", "y", "width", "height") as separate number properties that fields and
// steppers can bind to. Setting a component writes the whole value back to
// the target; the target's own changes (undo, another view) republish every
// component. Republishing never writes to the target, so an edit's round trip
// ends there and the fields show what the target stored (after clamping, say).
//
// A splitter starts disconnected (setting a component then writes nothing).
// Connecting one that is connected is a broken precondition, "Already
// Connected". The target is not owned: disconnect before it goes away.
// Main thread only.

#include "platform/KeyValue.h"
#include "platform/Object.h"

#include <QString>

#include <array>

class DLBindingSplitter : public platform::Object, public platform::KeyValueObserver {
    DL_OBJECT(DLBindingSplitter, platform::Object)
public:
    ~DLBindingSplitter() override;

    // Observes the key path at once (the components are filled before this returns).
    void connectToObject(platform::Object* target, const QString& keyPath);
    void disconnect();
    platform::Object* target() const { return m_target; }
    QString keyPath() const { return m_keyPath; }

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, void* context) override;

protected:
    DLBindingSplitter() = default;
    // Component i (in the order of componentKeys) and its setter, which writes back.
    double component(int i) const { return m_components[size_t(i)]; }
    void setComponent(int i, double value);
    // Stores every component, announcing each key; never writes to the target.
    void publish(const std::array<double, 4>& components);

private:
    virtual QStringList componentKeys() const = 0;
    virtual std::array<double, 4> componentsOf(const platform::Value& whole) const = 0;
    virtual platform::Value wholeValue() const = 0;
    virtual void* observingContext() const = 0;
    void updateConnectedObject();

    std::array<double, 4> m_components{};
    platform::Object* m_target = nullptr;
    QString m_keyPath;
    // The context registered with (kept: the destructor cannot ask a subclass).
    void* m_context = nullptr;
};

class DLPointBindingController : public DLBindingSplitter {
    DL_OBJECT(DLPointBindingController, DLBindingSplitter)
public:
    double x() const { return component(0); }
    void setX(double x) { setComponent(0, x); }
    double y() const { return component(1); }
    void setY(double y) { setComponent(1, y); }
    platform::Point point() const { return {x(), y()}; }
    void setPoint(platform::Point p) { publish({p.x, p.y, 0, 0}); }

private:
    QStringList componentKeys() const override;
    std::array<double, 4> componentsOf(const platform::Value& whole) const override;
    platform::Value wholeValue() const override { return platform::Value(point()); }
    void* observingContext() const override;
};

class DLSizeBindingController : public DLBindingSplitter {
    DL_OBJECT(DLSizeBindingController, DLBindingSplitter)
public:
    double width() const { return component(0); }
    void setWidth(double w) { setComponent(0, w); }
    double height() const { return component(1); }
    void setHeight(double h) { setComponent(1, h); }
    platform::Size size() const { return {width(), height()}; }
    void setSize(platform::Size s) { publish({s.width, s.height, 0, 0}); }

private:
    QStringList componentKeys() const override;
    std::array<double, 4> componentsOf(const platform::Value& whole) const override;
    platform::Value wholeValue() const override { return platform::Value(size()); }
    void* observingContext() const override;
};

class DLRectBindingController : public DLBindingSplitter {
    DL_OBJECT(DLRectBindingController, DLBindingSplitter)
public:
    double x() const { return component(0); }
    void setX(double x) { setComponent(0, x); }
    double y() const { return component(1); }
    void setY(double y) { setComponent(1, y); }
    double width() const { return component(2); }
    void setWidth(double w) { setComponent(2, w); }
    double height() const { return component(3); }
    void setHeight(double h) { setComponent(3, h); }
    platform::Rect rect() const { return platform::Rect(x(), y(), width(), height()); }
    void setRect(platform::Rect r) { publish({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

private:
    QStringList componentKeys() const override;
    std::array<double, 4> componentsOf(const platform::Value& whole) const override;
    platform::Value wholeValue() const override { return platform::Value(rect()); }
    void* observingContext() const override;
};
