#pragma once
// The arithmetic of the desk tab bar, over plain numbers and desk indices so
// it can be checked without widgets: the tab widths for a bar width, which
// desk shows in which slot (with the desk that must stay visible), and the
// desk order while a tab is dragged sideways.

#include <QtGlobal>

#include <vector>

// Default and minimal widths of the bar's tabs, in points.
namespace DLTabBarMetrics {
constexpr double deskTabDefaultWidth = 200;
constexpr double deskTabMinimalWidth = 100;
constexpr double addTabWidth = 26;
constexpr double moreTabWidth = 30;
} // namespace DLTabBarMetrics

// The widths for a bar `barWidth` wide with `deskCount` desk tabs: the
// style-class tab's, one per visible desk slot, the overflow tab's when
// `includeMoreTab` comes back true, then the add tab's. The spare points of a
// division go one each to the leftmost tabs, so the tabs fill the bar. Empty
// (and the overflow flag set) when not even the style-class tab fits.
std::vector<float> DLTabBarWidths(double barWidth, qsizetype deskCount, bool* includeMoreTab);

// Which desk shows in which slot.
struct DLTabBarSlotPlan {
    // Desk indices in slots 1… left to right (at most the slot count).
    std::vector<qsizetype> slotDesks;
    // Desks whose tabs are hidden, in desk order: the overflow menu.
    std::vector<qsizetype> overflow;
    // The desk that must stay visible after this layout, or -1.
    qsizetype forcedDesk = -1;
};

// Assigns `slotCount` desk slots to `deskCount` desks. A selected desk at the
// last slot or beyond becomes the forced desk; a forced desk beyond the slots
// takes the last slot, and the desk whose turn it was is listed instead.
// `draggedDesk` (or -1) keeps its slot even where the forced desk would take
// it. Every desk that gets no slot is listed, so none is out of reach.
DLTabBarSlotPlan DLTabBarPlanSlots(qsizetype deskCount, qsizetype slotCount, qsizetype selectedDesk,
                                   qsizetype forcedDesk, qsizetype draggedDesk = -1);

// The number of tab widths a drag of `dx` points travelled (tab `tabWidth`
// wide), counted from halfway, with the drag's sign.
qsizetype DLTabBarDragSteps(double dx, double tabWidth);

// The desk order a reorder drag leads to, computed from the order at its
// start. `startOrder` holds desk ids; `dragged` is the dragged desk's id and
// `startIndex` its index there; `lastSlot` the index of the last visible slot;
// `forced` the forced desk's id (or -1). When the dragged desk reaches the
// last slot while the forced desk lies beyond it, the forced desk steps aside
// just before it so both stay visible.
struct DLTabBarDragMove {
    std::vector<qsizetype> order;
    // The dragged desk's index in `order`.
    qsizetype target = 0;
    // Whether the forced desk stepped aside (the order must be applied).
    bool forcedSteppedAside = false;
};
DLTabBarDragMove DLTabBarDraggedOrder(const std::vector<qsizetype>& startOrder, qsizetype startIndex,
                                      qsizetype lastSlot, qsizetype steps, qsizetype forced);
