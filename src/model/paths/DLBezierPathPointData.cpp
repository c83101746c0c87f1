/*
 * Evaluates and rewrites the expressions bound to one path point's coordinates, and builds
 * modified copies of the record that holds them. Loops over the bindings go through
 * providerSlots(), whose fixed order is matched by index with the archive keys and the adjustment
 * targets. getPosition() carries expression values into geometry, and
 * adjustProvidersWithPosition() carries geometry back into the expressions through
 * adjustProviderExpression(). Both translate between a handle's absolute position and the offset
 * from its point that the path keeps.
 */
#include "model/paths/DLBezierPathPointData.h"

#include "model/providers/DLOffsetExpression.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"

#include <optional>

DL_DEFINE_CLASS(DLBezierPathPointData)

using platform::Point;

namespace {

// Entry i is the archive key of slot i in providerSlots(). These strings are part of the stored
// format, so a changed one no longer finds the binding in an existing archive.
const char* const kProviderKeys[6] = {"providerCentralX",  "providerCentralY", "providerEnteringX",
                                      "providerEnteringY", "providerExitingX", "providerExitingY"};

// A limited provider counts as absent when geometry is read or adjusted, yet it is still copied,
// renamed, updated and encoded. The null test comes first because the second test dereferences the
// pointer.
bool isUsable(const DLBezierPathPointData::Provider& provider)
{
    return provider && !provider->isBeingLimited();
}

} // namespace

// The pointers lead to this object's own members, so they must not outlive it, and writing through
// one rebinds that slot. Reordering the list would break its pairing with kProviderKeys and with
// the targets in adjustProvidersWithPosition().
std::array<DLBezierPathPointData::Provider*, 6> DLBezierPathPointData::providerSlots()
{
    return {&m_providerCentralX,  &m_providerCentralY, &m_providerEnteringX,
            &m_providerEnteringY, &m_providerExitingX, &m_providerExitingY};
}

std::array<const DLBezierPathPointData::Provider*, 6> DLBezierPathPointData::providerSlots() const
{
    return {&m_providerCentralX,  &m_providerCentralY, &m_providerEnteringX,
            &m_providerEnteringY, &m_providerExitingX, &m_providerExitingY};
}

std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::copy() const
{
    auto data = std::make_shared<DLBezierPathPointData>();
    data->m_xAlignment = m_xAlignment;
    data->m_yAlignment = m_yAlignment;
    // The source gives read-only slots and the new object writable ones; both lists have the same
    // order, so index i means the same coordinate on each side.
    const auto from = providerSlots();
    const auto to = data->providerSlots();
    for (size_t i = 0; i < from.size(); ++i)
        *to[i] = *from[i];
    return data;
}

std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::dataWithXAlignment(qint64 xAlignment) const
{
    auto data = copy();
    data->m_xAlignment = xAlignment;
    return data;
}

// The x alignment and the bindings carry over; holders of this object see no change.
std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::dataWithYAlignment(qint64 yAlignment) const
{
    auto data = copy();
    data->m_yAlignment = yAlignment;
    return data;
}

std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::dataWithXAlignment(qint64 xAlignment,
                                                                                 qint64 yAlignment) const
{
    auto data = copy();
    data->m_xAlignment = xAlignment;
    data->m_yAlignment = yAlignment;
    return data;
}

// Both central slots are replaced together: a null y clears the y binding instead of keeping it.
// To change x alone, pass the current providerCentralY() along.
std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::dataWithProviderCentralX(const Provider& x,
                                                                                       const Provider& y) const
{
    auto data = copy();
    data->m_providerCentralX = x;
    data->m_providerCentralY = y;
    return data;
}

std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::dataWithProviderEnteringX(const Provider& x,
                                                                                        const Provider& y) const
{
    auto data = copy();
    data->m_providerEnteringX = x;
    data->m_providerEnteringY = y;
    return data;
}

std::shared_ptr<DLBezierPathPointData> DLBezierPathPointData::dataWithProviderExitingX(const Provider& x,
                                                                                       const Provider& y) const
{
    auto data = copy();
    data->m_providerExitingX = x;
    data->m_providerExitingY = y;
    return data;
}

bool DLBezierPathPointData::isDefault() const
{
    return m_xAlignment == 1 && m_yAlignment == 0 && !hasSomeProvider();
}

// Tests presence, not usability, so a record whose only provider is limited still counts as having
// one and is not default.
bool DLBezierPathPointData::hasSomeProvider() const
{
    for (const Provider* slot : providerSlots())
        if (*slot)
            return true;
    return false;
}

// Example: the old position is x 10 with an entering offset of -4, the central provider yields 20
// and the entering one 15. The new position is 20 and the offset 15 - 20 = -5. Without the
// entering provider the offset stays -4, and the handle travels with the point to 16.
void DLBezierPathPointData::getPosition(Point* position, Point* enteringControlPoint, Point* exitingControlPoint,
                                        Point oldPosition, Point oldEnteringControlPoint,
                                        Point oldExitingControlPoint) const
{
    Point p = oldPosition;
    Point e = oldEnteringControlPoint;
    Point x = oldExitingControlPoint;
    // The position is settled before the handles because their offsets are taken from the new p;
    // using the old position would displace a bound handle by the point's own move.
    if (isUsable(m_providerCentralX))
        p.x = m_providerCentralX->doubleValue();
    if (isUsable(m_providerCentralY))
        p.y = m_providerCentralY->doubleValue();
    // Handle providers give absolute positions; the path keeps offsets from
    // the point's new position.
    if (isUsable(m_providerEnteringX))
        e.x = m_providerEnteringX->doubleValue() - p.x;
    if (isUsable(m_providerEnteringY))
        e.y = m_providerEnteringY->doubleValue() - p.y;
    if (isUsable(m_providerExitingX))
        x.x = m_providerExitingX->doubleValue() - p.x;
    if (isUsable(m_providerExitingY))
        x.y = m_providerExitingY->doubleValue() - p.y;
    // Each output is optional; a null pointer skips it.
    if (position)
        *position = p;
    if (enteringControlPoint)
        *enteringControlPoint = e;
    if (exitingControlPoint)
        *exitingControlPoint = x;
}

// Const because no slot is rebound, though the expression objects behind the slots do change.
void DLBezierPathPointData::adjustProvidersWithPosition(Point position, Point enteringControlPoint,
                                                        Point exitingControlPoint) const
{
    // The inverse of the subtraction in getPosition(): position 20 with an entering offset of -5
    // gives the target 15. The entries follow the slot order.
    const double targets[6] = {position.x,
                               position.y,
                               position.x + enteringControlPoint.x,
                               position.y + enteringControlPoint.y,
                               position.x + exitingControlPoint.x,
                               position.y + exitingControlPoint.y};
    const auto providers = providerSlots();
    for (size_t i = 0; i < providers.size(); ++i)
        if (isUsable(*providers[i]))
            adjustProviderExpression(**providers[i], targets[i]);
}

void DLBezierPathPointData::adjustProviderExpression(DLValueProviderExpression& provider, double target)
{
    const double value = provider.doubleValue();
    // Leaving early also spares an expression of another form from being reported when it already
    // yields the target.
    if (DLNearlyEqual(value - target, 0))
        return;
    const KXNodePtr root = offsetExpressionRoot(&provider);
    if (!root) {
        // Only e ± number has a constant to shift; any other tree is left
        // alone rather than written into a node that is not that number.
        platform::softAssertionFailed(QStringLiteral("numberNode is not a KXTagReal!"));
        return;
    }
    const double offset = offsetOfExpression(&provider);
    // Taking the offset off the value leaves e, and the new constant is what e lacks to reach the
    // target. Example: e + 2 yields 12 and the target is 15, so the constant becomes 15 - (12 - 2)
    // = 5.
    const double shifted = target - (value - offset);
    {
        // The optional opens the scope only if there is an undo manager, and the enclosing block
        // ends it before the provider is updated.
        std::optional<platform::UndoRegistrationDisabledScope> noUndo;
        if (platform::UndoManager* undo = provider.undoManager())
            noUndo.emplace(*undo);
        setOffsetOfExpression(provider, root, shifted);
    }
    provider.update();
    // A miss is only reported; the shifted constant stays in the expression.
    if (!DLNearlyEqual(provider.doubleValue(), target))
        platform::softAssertionFailed(QStringLiteral("Wrongly adjusted expression!"));
}

void DLBezierPathPointData::renameVariable(const QString& oldIdentifier, const QString& newIdentifier) const
{
    for (const Provider* slot : providerSlots())
        if (*slot)
            (*slot)->renameVariable(oldIdentifier, newIdentifier);
}

bool DLBezierPathPointData::updateValueProvidersForChangedLibraryItems(const DLLibraryItemSet& items) const
{
    // The result is collected, not returned at the first hit, because the remaining slots must be
    // re-evaluated too.
    bool updated = false;
    for (const Provider* slot : providerSlots()) {
        if (!*slot)
            continue;
        const DLLibraryItemSet used = (*slot)->usedLibraryItems();
        for (const auto& item : items)
            if (used.contains(item)) {
                (*slot)->update();
                updated = true;
                // One match is enough, so a provider using several of the changed items is updated
                // once per slot.
                break;
            }
    }
    return updated;
}

DLLibraryItemSet DLBezierPathPointData::usedLibraryItems() const
{
    DLLibraryItemSet items;
    for (const Provider* slot : providerSlots())
        if (*slot)
            items.unite((*slot)->usedLibraryItems());
    return items;
}

void DLBezierPathPointData::setProvidersDelegate(DLValueProviderDelegate* delegate) const
{
    for (const Provider* slot : providerSlots())
        if (*slot)
            (*slot)->setDelegate(delegate);
}

// Removal clears only this object's slot, so other copies keep the provider, whereas a replacement
// changes the shared expression itself.
void DLBezierPathPointData::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                               const std::shared_ptr<DLLibraryItem>& replacement)
{
    for (Provider* slot : providerSlots()) {
        if (!*slot)
            continue;
        if (replacement)
            (*slot)->replaceVariable(item, replacement);
        else if ((*slot)->usedLibraryItems().contains(item))
            slot->reset();
    }
}

void DLBezierPathPointData::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_xAlignment, QStringLiteral("xAlignment"));
    coder.encodeInteger(m_yAlignment, QStringLiteral("yAlignment"));
    // Empty slots are passed to the coder as well, each under its own key.
    const auto providers = providerSlots();
    for (size_t i = 0; i < providers.size(); ++i)
        coder.encodeObject(*providers[i], QString::fromLatin1(kProviderKeys[i]));
}

void DLBezierPathPointData::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_xAlignment = coder.decodeInteger(QStringLiteral("xAlignment"));
    m_yAlignment = coder.decodeInteger(QStringLiteral("yAlignment"));
    const auto providers = providerSlots();
    for (size_t i = 0; i < providers.size(); ++i)
        *providers[i] = coder.decodeObjectOfClass<DLValueProviderExpression>(QString::fromLatin1(kProviderKeys[i]));
}
