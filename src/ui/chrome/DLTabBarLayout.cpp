/*
 * Works out tab widths, which desks get a slot and how a drag reorders them, as plain calculations
 * without any state. DLTabBarWidths divides the bar, DLTabBarPlanSlots sorts desks into slots and
 * an overflow list, and DLTabBarDragSteps turns a pointer distance into a step count of the kind
 * DLTabBarDraggedOrder takes. A desk forced into view although its place lies beyond the last slot
 * is the special case in both the plan and the drag.
 */
#include "ui/chrome/DLTabBarLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// `count` widths sharing `available` points: whole points, the spare ones one
// each to the leftmost.
void appendSharedWidths(std::vector<float>& widths, double available, qsizetype count)
{
    // The count must be above zero. For 503 points and 4 tabs the share is 125.75, so the base is
    // 125 with 3 points to spare, giving 126, 126, 126 and 125.
    const double share = available / double(count);
    const double base = std::floor(share);
    // std::round rounds halves away from zero.
    const qsizetype extra = qsizetype(std::round((share - base) * double(count)));
    for (qsizetype i = 0; i < count; ++i)
        widths.push_back(float(i < extra ? base + 1 : base));
}

} // namespace

std::vector<float> DLTabBarWidths(double barWidth, qsizetype deskCount, bool* includeMoreTab)
{
    using namespace DLTabBarMetrics;
    std::vector<float> widths;
    bool more = false;
    // One tab more than there are desks is laid out, so even an empty or negative count asks for
    // one.
    const qsizetype tabs = std::max<qsizetype>(deskCount, 0) + 1;
    if (!(barWidth == barWidth)) // not a number: nothing fits
        barWidth = 0;
    if (barWidth >= double(tabs) * deskTabDefaultWidth + addTabWidth) {
        widths.assign(size_t(tabs), float(deskTabDefaultWidth));
        widths.push_back(float(addTabWidth));
    } else if (barWidth >= double(tabs) * deskTabMinimalWidth + addTabWidth) {
        widths.reserve(size_t(tabs) + 1);
        appendSharedWidths(widths, barWidth - addTabWidth, tabs);
        widths.push_back(float(addTabWidth));
    } else {
        more = true;
        const double available = barWidth - addTabWidth - moreTabWidth;
        // If not even one tab of minimal width fits, the result stays empty while the flag still
        // reports the more tab.
        if (available >= deskTabMinimalWidth) {
            const qsizetype fitting = std::min(qsizetype(std::floor(available / deskTabMinimalWidth)), tabs);
            widths.reserve(size_t(fitting) + 2);
            appendSharedWidths(widths, available, fitting);
            widths.push_back(float(moreTabWidth));
            widths.push_back(float(addTabWidth));
        }
    }
    if (includeMoreTab)
        *includeMoreTab = more;
    return widths;
}

DLTabBarSlotPlan DLTabBarPlanSlots(qsizetype deskCount, qsizetype slotCount, qsizetype selectedDesk,
                                   qsizetype forcedDesk, qsizetype draggedDesk)
{
    DLTabBarSlotPlan plan;
    // An index out of range means no forced desk. A selected desk that would miss out replaces the
    // one asked for.
    if (forcedDesk < 0 || forcedDesk >= deskCount)
        forcedDesk = -1;
    // A selected desk in the last slot or beyond must stay visible; with no
    // slot at all nothing can be kept visible.
    if (slotCount > 0 && selectedDesk >= slotCount - 1 && selectedDesk < deskCount)
        forcedDesk = selectedDesk;
    plan.forcedDesk = forcedDesk;
    plan.slotDesks.reserve(size_t(std::clamp<qsizetype>(slotCount, 0, deskCount)));
    bool forcedPlaced = false;
    qsizetype slot = 1;
    for (qsizetype desk = 0; desk < deskCount; ++desk) {
        if (slot > slotCount) {
            // The forced desk already sits in the last slot; any other desk,
            // and a forced desk that found no slot, goes to the menu.
            if (!(desk == forcedDesk && forcedPlaced))
                plan.overflow.push_back(desk);
            continue;
        }
        qsizetype shown = desk;
        // With 5 desks, 3 slots and desk 4 forced, desk 2 gives up the last slot: the slots hold
        // 0, 1, 4 and the overflow 2, 3. If desk 2 is being dragged it keeps the slot, and desk 4
        // joins the overflow.
        if (desk != draggedDesk && slot == slotCount && !forcedPlaced && forcedDesk >= 0 && forcedDesk != desk) {
            plan.overflow.push_back(desk);
            shown = forcedDesk;
        }
        plan.slotDesks.push_back(shown);
        if (shown == forcedDesk)
            forcedPlaced = true;
        ++slot;
    }
    return plan;
}

qsizetype DLTabBarDragSteps(double dx, double tabWidth)
{
    if (!(tabWidth > 0) || !std::isfinite(dx))
        return 0;
    const double sign = dx >= 0 ? 1 : -1;
    // Rounds to the nearest whole tab, halves away from zero. At a width of 100, a distance of 40
    // gives 0, 60 gives 1 and -150 gives -2.
    return qsizetype((std::floor(std::fabs(dx / tabWidth) - 0.5) + 1) * sign);
}

DLTabBarDragMove DLTabBarDraggedOrder(const std::vector<qsizetype>& startOrder, qsizetype startIndex,
                                      qsizetype lastSlot, qsizetype steps, qsizetype forced)
{
    DLTabBarDragMove move;
    const qsizetype count = qsizetype(startOrder.size());
    if (startIndex < 0 || startIndex >= count) {
        move.order = startOrder;
        move.target = -1;
        return move;
    }
    lastSlot = std::clamp<qsizetype>(lastSlot, 0, count - 1);
    const qsizetype dragged = startOrder[size_t(startIndex)];
    // A desk whose index lies beyond the last slot is counted as starting in that slot, so a
    // forced desk dragged from there moves by what the pointer covers on screen.
    const qsizetype start = std::min(startIndex, lastSlot);
    const qsizetype reached = std::max<qsizetype>(start + steps, 0);
    const qsizetype target = std::min(reached, lastSlot);
    const auto forcedAt = std::find(startOrder.begin(), startOrder.end(), forced);
    const bool forcedBeyond = forced >= 0 && forcedAt != startOrder.end() && forcedAt - startOrder.begin() > lastSlot;
    move.order.reserve(startOrder.size());
    // Reaching the last slot meets the forced desk shown there, which moves one place left. For
    // order 0 1 2 3 4, last slot 2 and desk 4 forced, dragging desk 0 by 2 steps gives 1 4 0 2 3.
    if (forcedBeyond && reached >= lastSlot && dragged != forced) {
        for (qsizetype desk : startOrder)
            if (desk != dragged && desk != forced)
                move.order.push_back(desk);
        const qsizetype forcedTarget = std::max<qsizetype>(target - 1, 0);
        move.order.insert(move.order.begin() + forcedTarget, forced);
        // Keeps the dragged desk right behind the forced one even when the last slot is 0, where
        // the target becomes 1.
        move.target = std::max(target, forcedTarget + 1);
        move.order.insert(move.order.begin() + move.target, dragged);
        move.forcedSteppedAside = true;
        return move;
    }
    for (qsizetype desk : startOrder)
        if (desk != dragged)
            move.order.push_back(desk);
    // The target counts places with the dragged desk already taken out, so it is also its final
    // index: moving desk 0 by 1 step in 0 1 2 gives 1 0 2.
    move.target = target;
    move.order.insert(move.order.begin() + target, dragged);
    return move;
}
