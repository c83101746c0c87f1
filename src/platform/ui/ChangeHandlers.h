#pragma once
// A list of closures told of a change (the widgets showing a toolbar or a
// touch bar follow their models with it). Handlers may be added or removed
// while the list is being told; a removed one is not called afterwards.

#include <functional>
#include <utility>
#include <vector>

namespace platform {

class ChangeHandlers {
public:
    // Returns a token for remove().
    int add(std::function<void()> handler)
    {
        const int token = m_next++;
        m_handlers.emplace_back(token, std::move(handler));
        return token;
    }
    void remove(int token)
    {
        std::erase_if(m_handlers, [token](const auto& h) { return h.first == token; });
    }
    void notify() const
    {
        const auto handlers = m_handlers;
        for (const auto& [token, handler] : handlers) {
            if (contains(token))
                handler();
        }
    }

private:
    bool contains(int token) const
    {
        for (const auto& h : m_handlers) {
            if (h.first == token)
                return true;
        }
        return false;
    }
    std::vector<std::pair<int, std::function<void()>>> m_handlers;
    int m_next = 1;
};

} // namespace platform
