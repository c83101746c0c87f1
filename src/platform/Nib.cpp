#include "platform/Nib.h"

#include "platform/Assert.h"

#include <map>

namespace platform {

namespace {
std::map<QString, Nib::Builder>& builders()
{
    static std::map<QString, Nib::Builder> map;
    return map;
}
} // namespace

NibLoader::NibLoader(const QString& name, NibObject* owner)
    : m_name(name)
    , m_owner(owner)
{
}

NibLoader::~NibLoader() = default;

void NibLoader::addForAwaking(NibObject* object)
{
    if (object)
        m_awake.push_back(object);
}

void NibLoader::bind(Object* target, const QString& binding, Object* observed, const QString& keyPath,
                     const BindingOptions& options)
{
    m_bindings.push_back(PendingBinding{target, binding, observed, keyPath, options});
}

NibObjects NibLoader::run(const std::function<void(NibLoader&)>& builder)
{
    builder(*this);

    // Bindings first: they are the step that can fail, and a failed load must
    // leave the owner's outlets untouched.
    std::vector<std::pair<Object*, QString>> made;
    try {
        for (const PendingBinding& b : m_bindings) {
            platform::bind(b.target, b.binding, b.observed, b.keyPath, b.options);
            made.emplace_back(b.target, b.binding);
        }
    } catch (...) {
        for (const auto& [target, binding] : made)
            unbind(target, binding);
        throw;
    }
    for (auto& connect : m_outlets)
        connect();

    // Woken in creation order, the owner last (and once, even when the
    // builder listed it too).
    for (NibObject* object : m_awake) {
        if (object != m_owner)
            object->awakeFromNib();
    }
    if (m_owner)
        m_owner->awakeFromNib();
    return std::move(m_objects);
}

void Nib::registerBuilder(const QString& name, Builder builder)
{
    DL_PRECONDITION(!name.isEmpty() && builder);
    builders()[name] = std::move(builder);
}

void Nib::unregisterBuilder(const QString& name)
{
    builders().erase(name);
}

bool Nib::hasBuilder(const QString& name)
{
    return builders().count(name) != 0;
}

bool Nib::loadRegistering(const QString& name, const Builder& builder, NibObject* owner, NibObjects& objects)
{
    if (!hasBuilder(name))
        registerBuilder(name, builder);
    auto loaded = load(name, owner);
    if (!loaded)
        return false;
    objects = std::move(*loaded);
    return true;
}

std::optional<NibObjects> Nib::load(const QString& name, NibObject* owner)
{
    const auto it = builders().find(name);
    if (it == builders().end()) {
        DL_SOFT_ASSERT(false, QStringLiteral("no interface file named %1").arg(name));
        return std::nullopt;
    }
    // A copy: the builder may register or replace builders while it runs.
    const Builder builder = it->second;
    NibLoader loader(name, owner);
    return loader.run(builder);
}

} // namespace platform
