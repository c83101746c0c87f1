/*
 * Keeps separate number properties in step with one point, size or rectangle held by a target
 * object. An edit passes through setComponent to the target, whose change notice returns through
 * observeValueForKeyPath to publish, which replaces the components with what the target now holds.
 * The base class does the observing and storing; subclasses supply the key names, the split into
 * components and the reassembled value. A null m_target marks the disconnected state throughout.
 */
#include "ui/inspector/DLBindingSplitters.h"

#include "platform/Assert.h"

using platform::Value;

DL_DEFINE_CLASS(DLBindingSplitter)
DL_DEFINE_CLASS(DLPointBindingController, [](auto& c) {
    c.property("x", &DLPointBindingController::x, &DLPointBindingController::setX);
    c.property("y", &DLPointBindingController::y, &DLPointBindingController::setY);
    c.property("point", &DLPointBindingController::point);
    // The whole is computed and has no setter here, so this dependency is what tells observers of
    // "point" about a change in x or y.
    c.affecting("point", {"x", "y"});
})
DL_DEFINE_CLASS(DLSizeBindingController, [](auto& c) {
    c.property("width", &DLSizeBindingController::width, &DLSizeBindingController::setWidth);
    c.property("height", &DLSizeBindingController::height, &DLSizeBindingController::setHeight);
    c.property("size", &DLSizeBindingController::size);
    c.affecting("size", {"width", "height"});
})
DL_DEFINE_CLASS(DLRectBindingController, [](auto& c) {
    c.property("x", &DLRectBindingController::x, &DLRectBindingController::setX);
    c.property("y", &DLRectBindingController::y, &DLRectBindingController::setY);
    c.property("width", &DLRectBindingController::width, &DLRectBindingController::setWidth);
    c.property("height", &DLRectBindingController::height, &DLRectBindingController::setHeight);
    c.property("rect", &DLRectBindingController::rect);
    c.affecting("rect", {"x", "y", "width", "height"});
})

DLBindingSplitter::~DLBindingSplitter()
{
    // The target's registration refers to this object and must end before it does.
    disconnect();
}

void DLBindingSplitter::connectToObject(platform::Object* target, const QString& keyPath)
{
    // Checked before the null test, so even a null target is refused while connected. On a
    // disconnected splitter null changes nothing.
    if (m_target)
        throw platform::PreconditionFailure(QStringLiteral("Already Connected"));
    if (!target)
        return;
    // All three fields must be set before addObserver: the initial notice arrives during that
    // call, and observeValueForKeyPath ignores it unless the context matches and m_target is set.
    m_target = target;
    m_keyPath = keyPath;
    m_context = observingContext();
    target->addObserver(this, keyPath, platform::ObserveInitial, m_context);
}

void DLBindingSplitter::disconnect()
{
    // Removal needs the key path and context used at registration, so the fields are cleared
    // afterwards. A second call does nothing, and the components keep their last values.
    if (m_target)
        m_target->removeObserver(this, m_keyPath, m_context);
    m_target = nullptr;
    m_keyPath.clear();
}

void DLBindingSplitter::observeValueForKeyPath(const QString&, platform::Object*, const platform::KeyValueChange&,
                                               void* context)
{
    if (context != m_context || !m_target)
        return;
    // Reads the whole value afresh instead of taking it from the notice, so the components match
    // what the target holds now.
    publish(componentsOf(m_target->valueForKeyPath(m_keyPath)));
}

void DLBindingSplitter::setComponent(int i, double value)
{
    {
        // The inner block closes this notice before the target is written. The publish that the
        // write sets off then announces its keys on its own, not nested inside this one.
        platform::KeyValueChangeScope notice(this, componentKeys().at(i));
        m_components[size_t(i)] = value;
    }
    updateConnectedObject();
}

void DLBindingSplitter::publish(const std::array<double, 4>& components)
{
    // Every key is announced before the store and completed after it, so no observer sees a
    // half-updated value. Going from (1, 2) to (3, 4), an observer told about x already reads y as
    // 4.
    const QStringList keys = componentKeys();
    for (const QString& key : keys)
        willChangeValueForKey(key);
    m_components = components;
    for (const QString& key : keys)
        didChangeValueForKey(key);
}

void DLBindingSplitter::updateConnectedObject()
{
    if (m_target)
        m_target->setValueForKeyPath(wholeValue(), m_keyPath);
}

// Each kind has its own context, so a subclass that observes more cannot mistake its notices.
namespace {
// Only the addresses are used, as distinct identities; the characters are never read or written.
char pointContext;
char sizeContext;
char rectContext;
} // namespace

QStringList DLPointBindingController::componentKeys() const
{
    return {QStringLiteral("x"), QStringLiteral("y")};
}
std::array<double, 4> DLPointBindingController::componentsOf(const Value& whole) const
{
    const platform::Point p = whole.toPoint();
    // The storage has four slots for every kind; a point has no keys for the last two, so they
    // stay 0.
    return {p.x, p.y, 0, 0};
}
void* DLPointBindingController::observingContext() const { return &pointContext; }

QStringList DLSizeBindingController::componentKeys() const
{
    return {QStringLiteral("width"), QStringLiteral("height")};
}
std::array<double, 4> DLSizeBindingController::componentsOf(const Value& whole) const
{
    const platform::Size s = whole.toSize();
    return {s.width, s.height, 0, 0};
}
void* DLSizeBindingController::observingContext() const { return &sizeContext; }

QStringList DLRectBindingController::componentKeys() const
{
    // The order is a contract with componentsOf and the accessors' indices: setHeight passes 3,
    // which must name "height" here and be the fourth number there.
    return {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")};
}
std::array<double, 4> DLRectBindingController::componentsOf(const Value& whole) const
{
    const platform::Rect r = whole.toRect();
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
void* DLRectBindingController::observingContext() const { return &rectContext; }
