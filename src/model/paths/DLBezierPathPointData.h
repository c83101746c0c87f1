#pragma once
// What a Bézier graphic keeps for one path point that differs from the
// default, keyed by the point's identifier: how the point follows a resizing
// frame (one alignment per axis: 0 keeps the distance to the frame's maximum
// edge, 1 to its minimum edge, 2 scales with the frame), and which of its six
// coordinates (position, entering and exiting handle, x and y each) are bound
// to expressions.
//
// Provider values are coordinates in the Bézier's display space; the handle
// providers give the handle's absolute position, while the path keeps
// handles relative to their point, so the conversions below translate.
//
// The object is treated as a value: changes build a modified copy (the
// data… operations). Copies share the provider objects, so a provider
// rewritten in place (adjustProviderExpression, renameVariable, replacement
// by another variable) changes in every copy that holds it.

#include "model/providers/DLValueProvider.h"
#include "model/providers/DLValueProviderDelegate.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <array>
#include <memory>

class DLLibraryItem;

class DLBezierPathPointData : public platform::Object {
    DL_OBJECT(DLBezierPathPointData, platform::Object)

public:
    using Provider = std::shared_ptr<DLValueProviderExpression>;

    DLBezierPathPointData() = default;
    // Defaults: x alignment 1, y alignment 0, no providers.
    static std::shared_ptr<DLBezierPathPointData> bezierPathPointData()
    {
        return std::make_shared<DLBezierPathPointData>();
    }
    // Same alignments, same six provider objects.
    std::shared_ptr<DLBezierPathPointData> copy() const;
    std::shared_ptr<DLBezierPathPointData> dataWithXAlignment(qint64 xAlignment) const;
    std::shared_ptr<DLBezierPathPointData> dataWithYAlignment(qint64 yAlignment) const;
    std::shared_ptr<DLBezierPathPointData> dataWithXAlignment(qint64 xAlignment, qint64 yAlignment) const;
    // Null removes.
    std::shared_ptr<DLBezierPathPointData> dataWithProviderCentralX(const Provider& x, const Provider& y) const;
    std::shared_ptr<DLBezierPathPointData> dataWithProviderEnteringX(const Provider& x, const Provider& y) const;
    std::shared_ptr<DLBezierPathPointData> dataWithProviderExitingX(const Provider& x, const Provider& y) const;

    qint64 xAlignment() const { return m_xAlignment; }
    void setXAlignment(qint64 value) { m_xAlignment = value; }
    qint64 yAlignment() const { return m_yAlignment; }
    void setYAlignment(qint64 value) { m_yAlignment = value; }
    const Provider& providerCentralX() const { return m_providerCentralX; }
    const Provider& providerCentralY() const { return m_providerCentralY; }
    const Provider& providerEnteringX() const { return m_providerEnteringX; }
    const Provider& providerEnteringY() const { return m_providerEnteringY; }
    const Provider& providerExitingX() const { return m_providerExitingX; }
    const Provider& providerExitingY() const { return m_providerExitingY; }
    void setProviderCentralX(Provider p) { m_providerCentralX = std::move(p); }
    void setProviderCentralY(Provider p) { m_providerCentralY = std::move(p); }
    void setProviderEnteringX(Provider p) { m_providerEnteringX = std::move(p); }
    void setProviderEnteringY(Provider p) { m_providerEnteringY = std::move(p); }
    void setProviderExitingX(Provider p) { m_providerExitingX = std::move(p); }
    void setProviderExitingY(Provider p) { m_providerExitingY = std::move(p); }

    // x alignment 1, y alignment 0 and no provider.
    bool isDefault() const;
    bool hasSomeProvider() const;

    // The geometry the providers give, from the old position and handle
    // offsets (display space). A usable provider (present and not limited)
    // sets its coordinate; a bound handle keeps its absolute position when
    // the point moves, an unbound one moves with the point.
    void getPosition(platform::Point* position, platform::Point* enteringControlPoint,
                     platform::Point* exitingControlPoint, platform::Point oldPosition,
                     platform::Point oldEnteringControlPoint, platform::Point oldExitingControlPoint) const;
    // Rewrites every usable provider so that it yields the given geometry.
    void adjustProvidersWithPosition(platform::Point position, platform::Point enteringControlPoint,
                                     platform::Point exitingControlPoint) const;
    // Shifts the constant of the provider's e ± c expression so that it
    // yields the target (nothing when it is within 0.001 already). The text is
    // rewritten with the tree. Another form of expression is logged and left
    // as it is. Registers no undo: the path change that asks for it does.
    static void adjustProviderExpression(DLValueProviderExpression& provider, double target);

    void renameVariable(const QString& oldIdentifier, const QString& newIdentifier) const;
    // Re-evaluates, in the order central x, central y, entering x, entering y,
    // exiting x, exiting y, the providers that use one of the items; true
    // when at least one did.
    bool updateValueProvidersForChangedLibraryItems(const DLLibraryItemSet& items) const;
    // Union of the items the present providers use.
    DLLibraryItemSet usedLibraryItems() const;
    void setProvidersDelegate(DLValueProviderDelegate* delegate) const;
    // With a replacement every provider refers to it instead; without one the
    // providers that use the item are removed.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement);

    // "xAlignment", "yAlignment", "providerCentralX" … "providerExitingY".
    // Providers come out of an archive without a delegate.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // The six provider slots in their fixed order.
    std::array<Provider*, 6> providerSlots();
    std::array<const Provider*, 6> providerSlots() const;

    qint64 m_xAlignment = 1;
    qint64 m_yAlignment = 0;
    Provider m_providerCentralX;
    Provider m_providerCentralY;
    Provider m_providerEnteringX;
    Provider m_providerEnteringY;
    Provider m_providerExitingX;
    Provider m_providerExitingY;
};

using DLBezierPathPointDataPtr = std::shared_ptr<DLBezierPathPointData>;
