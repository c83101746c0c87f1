/*
 * Keeps an item's name, identifier, usage and cached thumbnail, and routes changes through the
 * library that owns it. A setter first registers an undo step holding the old value, then tells
 * the library before and after the field is stored. A usage change also spreads to neighbouring
 * items, with setUsage and validateUsage calling each other and sharing one visited set per
 * thread. Without a library, changes are stored with no undo or notice, and the queries for
 * derived items, transitive uses and use counts answer empty or zero.
 */
#include "model/library/DLLibraryItem.h"

#include "model/document/DLUndoManager.h"
#include "foundation/ImageAdditions.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"

#include <unordered_set>

DL_DEFINE_CLASS(DLLibraryItem)

namespace {

// The items a usage propagation has already handled. A damaged file can
// make the use graph cyclic; the walk then stops at items it has seen.
thread_local std::unordered_set<platform::ObjectKey>* t_usagePropagation = nullptr;

} // namespace

DLLibraryItem::DLLibraryItem() = default;
DLLibraryItem::~DLLibraryItem() = default;

void DLLibraryItem::initWithName(const QString& name)
{
    setName(name);
    setUsage(UsageLocal);
}

void DLLibraryItem::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeInteger(m_usage, QStringLiteral("usage"));
}

void DLLibraryItem::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // The identifier is always derived again, never read.
    setName(coder.decodeString(QStringLiteral("name")));
    // Assigned directly, not through setUsage, so decoding registers no undo step and spreads
    // nothing to other items. An archive without the key gives 0.
    m_usage = coder.containsValueForKey(QStringLiteral("usage")) ? coder.decodeInteger(QStringLiteral("usage")) : 0;
}

platform::UndoManager* DLLibraryItem::undoManager() const
{
    auto library = this->library();
    return library ? library->undoManager() : nullptr;
}

// Gives null when the key's object is not a library item.
std::shared_ptr<DLLibraryItem> DLLibraryItem::itemForKey(platform::ObjectKey key)
{
    return std::dynamic_pointer_cast<DLLibraryItem>(platform::objectForKey(key));
}

// The identifier is derived from the name, so both change together. Inside a library the rename is
// undoable and is also reported as an identifier change, so that references by the old identifier
// can follow.
void DLLibraryItem::setName(const QString& name)
{
    auto library = this->library();
    if (!library) {
        m_name = name;
        m_identifier = foundation::identifierString(name);
        return;
    }
    auto item = self();
    if (platform::UndoManager* um = library->undoManager()) {
        // The inverse goes through setName again, so undoing a rename registers its own opposite.
        um->registerUndo(*this, [item, old = m_name] { item->setName(old); });
        um->setActionName(QStringLiteral("Change Name"));
    }
    // Saved now because m_identifier is overwritten before itemDidChangeOldIdentifier needs the
    // old one.
    const QString oldIdentifier = m_identifier;
    library->beginChanges();
    // Closes the group opened by beginChanges on every way out, also when a later call throws.
    platform::ScopeGuard end([&library] { library->endChanges(); });
    // Comes before the assignments, while the item still carries its old name and identifier.
    library->libraryItemWillChangeName(item);
    m_name = name;
    m_identifier = foundation::identifierString(name);
    library->libraryItemDidChangeName(item);
    library->itemDidChangeOldIdentifier(oldIdentifier, m_identifier);
}

void DLLibraryItem::setUsage(qint64 usage)
{
    auto library = this->library();
    auto item = self();
    if (library) {
        if (platform::UndoManager* um = library->undoManager()) {
            um->registerUndo(*this, [item, old = m_usage] { item->setUsage(old); });
            um->setActionName(QStringLiteral("Change Library Item Usage"));
        }
    }
    willChangeValue();
    if (library)
        library->libraryWillChangeUsageOfItem(item);
    m_usage = usage;
    // Runs between the will and did notices, so changes spread to other items nest inside this
    // item's own change.
    validateUsage();
    if (library)
        library->libraryDidChangeUsageOfItem(item);
    didChangeValue();
}

// Keeps usages consistent along the use graph: what a style-class item uses becomes style class,
// and a style-class item built on a local or parameter item becomes local. Each neighbour is
// changed through setUsage, which calls this method again and carries the change further. If A and
// B use each other and A becomes style class, A is marked, B is changed and marked, and B then
// skips A.
void DLLibraryItem::validateUsage()
{
    std::unordered_set<platform::ObjectKey> visited;
    // Only the outermost call lends its set to the walk; nested calls find the pointer already set
    // and leave their own set empty.
    const bool outermost = t_usagePropagation == nullptr;
    if (outermost)
        t_usagePropagation = &visited;
    // The set lives on this call's stack, so the pointer must be cleared before returning, also
    // after an exception, or the next propagation would use a dead set.
    platform::ScopeGuard done([outermost] {
        if (outermost)
            t_usagePropagation = nullptr;
    });
    if (!t_usagePropagation->insert(objectKey()).second)
        return;
    // Every item handled once per propagation, so a cycle from a damaged file ends.
    auto propagate = [](const std::shared_ptr<DLLibraryItem>& other, qint64 usage) {
        if (!t_usagePropagation->count(other->objectKey()))
            other->setUsage(usage);
    };
    const qint64 value = usage();
    if (value == UsageStyleClass)
        for (const auto& used : usedLibraryItems())
            propagate(used, UsageStyleClass);
    if (value == UsageLocal || value == UsageParameter)
        for (const auto& derived : derivedItems())
            if (derived->usage() == UsageStyleClass)
                propagate(derived, UsageLocal);
}

// Only one pairing is refused: a style-class item cannot be built on a parameter. This matches
// validateUsage, which would otherwise turn the item local.
bool DLLibraryItem::isValidParentLibraryItem(const DLLibraryItem& candidate) const
{
    return !(usage() == UsageStyleClass && candidate.usage() == UsageParameter);
}

void DLLibraryItem::willChangeValue()
{
    if (auto library = this->library())
        library->libraryItemWillChangeValue(self());
}

void DLLibraryItem::didChangeValue()
{
    if (auto library = this->library())
        library->libraryItemDidChangeValue(self());
}

void DLLibraryItem::updateDerivedItems()
{
    if (auto library = this->library())
        library->updateItemsDerivedFromItem(*this);
}

// The result includes the item itself, so callers that exclude this set from a list of candidates
// also keep an item from being its own parent.
DLLibraryItemSet DLLibraryItem::allTransitivelyDerivedItems() const
{
    DLLibraryItemSet found;
    found.insert(std::const_pointer_cast<DLLibraryItem>(self()));
    auto library = this->library();
    if (!library)
        return found;
    // Breadth first with a visited set: a cycle from a damaged file ends.
    for (qsizetype i = 0; i < found.count(); ++i)
        for (const auto& derived : library->derivedItemsOfItem(*found.at(i)))
            found.insert(derived);
    return found;
}

std::vector<std::shared_ptr<DLLibraryItem>> DLLibraryItem::derivedItems() const
{
    auto library = this->library();
    return library ? library->derivedItemsOfItem(*this) : std::vector<std::shared_ptr<DLLibraryItem>>();
}

DLLibraryItemSet DLLibraryItem::transitivelyUsedLibraryItems() const
{
    auto library = this->library();
    return library ? library->transitivelyUsedItemsOfItem(*this) : DLLibraryItemSet();
}

qint64 DLLibraryItem::numberOfUses() const
{
    auto library = this->library();
    return library ? library->numberOfUsesOfLibraryItem(*this) : 0;
}

bool DLLibraryItem::usesLibraryItem(const std::shared_ptr<DLLibraryItem>& item) const
{
    return item && usedLibraryItems().contains(item.get());
}

// Unless forced, an equivalent item already in the target library may be returned instead of a new
// one, so callers must go on with the result, whose identifier can differ.
std::shared_ptr<DLLibraryItem> DLLibraryItem::importedToLibrary(DLLibrary& library, bool forceAdd)
{
    return forceAdd ? library.addLibraryItem(self()) : library.equivalentItemOrAddedItem(self());
}

// Compares the exact class, so a subclass is not equivalent to its base, and ignores the number
// and space suffixes of both names. Values play no part here.
bool DLLibraryItem::isEquivalentTo(const DLLibraryItem& other) const
{
    return &other.classInfo() == &classInfo()
        && foundation::stringWithoutNumericAndSpaceSuffix(m_name)
        == foundation::stringWithoutNumericAndSpaceSuffix(other.m_name);
}

platform::ValueDictionary DLLibraryItem::flickstageDictionary() const
{
    // Unset texts travel as empty strings.
    return {{platform::Value(QStringLiteral("identifier")), platform::Value(m_identifier.isNull() ? QStringLiteral("") : m_identifier)},
            {platform::Value(QStringLiteral("name")), platform::Value(m_name.isNull() ? QStringLiteral("") : m_name)}};
}

std::shared_ptr<platform::Image> DLLibraryItem::thumbnail() const
{
    throw platform::PreconditionFailure(QStringLiteral("The thumbnail method should be overriden"));
}

std::shared_ptr<platform::Image>
DLLibraryItem::cachedThumbnailDrawnBy(const std::function<void(platform::Context&)>& draw) const
{
    // The closure runs only while nothing is cached; later calls return the kept image and ignore
    // the closure they are given.
    if (!m_cachedThumbnail)
        m_cachedThumbnail = drawThumbnail(2, draw);
    return m_cachedThumbnail;
}

std::shared_ptr<platform::Image> DLLibraryItem::previewThumbnail() const
{
    // The closure ignores its context argument because drawThumbnail has already made that context
    // the current one.
    return cachedThumbnailDrawnBy([this](platform::Context&) {
        const platform::Size size = thumbnailSize();
        drawPreviewInRect(platform::Rect(0, 0, size.width, size.height));
    });
}

int DLLibraryItem::compare(const DLLibraryItem& other) const
{
    return QString::compare(m_name, other.m_name);
}

std::shared_ptr<platform::Image> DLLibraryItem::drawThumbnail(double factor,
                                                              const std::function<void(platform::Context&)>& draw)
{
    return foundation::bitmapImageWithSize(thumbnailSize(), factor, [&](cairo_t* cr) {
        const auto context = platform::Context::wrapping(cr);
        platform::Context::Scope current(context.get());
        draw(*context);
    });
}

// Repeated changes can share one undo step under the identifier when the manager is a
// DLUndoManager. Another manager gets a separate step per call, and with none the inverse is
// dropped.
void DLLibraryItem::registerCoalescedUndo(const QString& identifier, const QString& actionName,
                                          std::function<void()> inverse)
{
    platform::UndoManager* um = undoManager();
    if (auto* document = dynamic_cast<DLUndoManager*>(um)) {
        document->registerCoalescedUndo(*this, identifier, actionName, std::move(inverse));
    } else if (um) {
        um->registerUndo(*this, std::move(inverse));
        um->setActionName(actionName);
    }
}

void DLLibraryItem::registerUndo(const QString& actionName, std::function<void()> inverse)
{
    if (platform::UndoManager* um = undoManager()) {
        um->registerUndo(*this, std::move(inverse));
        um->setActionName(actionName);
    }
}
