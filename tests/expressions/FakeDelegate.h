#pragma once
// An owner of value providers for tests: a fake context, named library items,
// a plain undo manager, the answers to the two validation questions, and a
// record of the announcements and log lines.

#include "FakeContext.h"
#include "model/providers/DLValueProvider.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/UndoManager.h"

#include <map>

namespace kxtest {

class FakeDelegate : public DLValueProviderDelegate {
public:
    FakeContext context_;
    platform::UndoManager undo;
    std::map<QString, std::shared_ptr<DLLibraryItem>> items;
    QStringList events;
    bool maintainType = false;
    // Items the owner refuses to use (a cycle).
    QStringList refused;
    bool attached = true;

    // A numeric variable known to the context and resolvable as an item.
    std::shared_ptr<DLLibraryItem> addNumber(const QString& name, double value)
    {
        context_.variables[name] = {KXTypeNumber, platform::Value(value)};
        return addItem(name);
    }
    std::shared_ptr<DLLibraryItem> addItem(const QString& name)
    {
        auto item = std::make_shared<DLLibraryItem>();
        item->setName(name);
        items[name] = item;
        return item;
    }

    platform::UndoManager* undoManager() override { return &undo; }
    KXContextProtocol* context() override { return attached ? &context_ : nullptr; }
    std::shared_ptr<DLLibraryItem> variableWithIdentifier(const QString& identifier) override
    {
        auto it = items.find(identifier);
        return it == items.end() ? nullptr : it->second;
    }
    void willChangeValueOfProvider(DLValueProvider&) override { events << QStringLiteral("willValue"); }
    void didChangeValueOfProvider(DLValueProvider&) override { events << QStringLiteral("didValue"); }
    void willChangeUsedItemsOfProvider(DLValueProvider&) override { events << QStringLiteral("willUsed"); }
    void didChangeUsedItemsOfProvider(DLValueProvider&) override { events << QStringLiteral("didUsed"); }
    bool canProvider(DLValueProvider&, const DLLibraryItemSet& variables,
                     std::shared_ptr<DLLibraryItem>* bad) override
    {
        for (const auto& item : variables) {
            if (refused.contains(item->identifier())) {
                *bad = item;
                return false;
            }
        }
        return true;
    }
    bool shouldMaintainTypeOfProvider(DLValueProvider&) override { return maintainType; }
};

// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture() { m_previous = platform::setLogHandler([this](const QString& l) { lines << l; }); }
    ~LogCapture() { platform::setLogHandler(m_previous); }
    QStringList lines;

private:
    platform::LogHandler m_previous;
};

} // namespace kxtest
