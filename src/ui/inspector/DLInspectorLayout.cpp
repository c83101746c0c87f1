/*
 * Computes the inspector column's layout in four passes over the items, without touching any view.
 * The first settles which items are active, the second marks separators and box ends, the third
 * turns these into frames, and the last runs backwards to sum each box. The order matters, since
 * each pass reads results of those before it.
 */
#include "ui/inspector/DLInspectorLayout.h"

#include <optional>

DLInspectorLayoutResult DLInspectorLayout(const std::vector<DLInspectorLayoutItem>& items, double width)
{
    DLInspectorLayoutResult result;
    auto& out = result.placements;
    out.resize(items.size());

    // A closed toggle header hides the rest of its box.
    std::vector<char> active(items.size());
    // Optional, because an empty title is a valid box title and must differ from no closed box.
    std::optional<QString> closedBox;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (closedBox && *closedBox != item.boxTitle)
            closedBox.reset();
        active[i] = item.isActive && !closedBox;
        // Set after this item's own state is decided, so the closed header itself stays active.
        if (item.isCollapsibleHeader && active[i] && !item.isBoxOpen)
            closedBox = item.boxTitle;
    }

    // Choose and group.
    std::optional<QString> boxTitle;
    // The last active view of the box being walked; none is the item count.
    const size_t none = items.size();
    // A box without active views leaves this at the item count, and nothing is marked.
    size_t lastActive = none;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        bool separator = false;
        if (!boxTitle || *boxTitle != item.boxTitle) {
            separator = boxTitle.has_value();
            if (lastActive != none)
                out[lastActive].isLastInBox = true;
            boxTitle = item.boxTitle;
            lastActive = none;
        }
        out[i].drawSeparator = separator;
        out[i].isLastInBox = false;
        if (active[i])
            lastActive = i;
    }
    if (lastActive != none)
        out[lastActive].isLastInBox = true;

    // Size and place, top to bottom.
    double y = 0;
    bool afterHeader = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        auto& p = out[i];
        p.alpha = active[i] ? 1 : 0;
        // An open header of 30 followed by a last view of 50 gives heights 30 and 62; the second
        // starts at 26 and the column ends at 88.
        const double height =
            item.desiredHeight + (p.isLastInBox && !p.drawSeparator ? kDLInspectorLastInBoxExtra : 0);
        const double overlap = (!p.drawSeparator && i > 0 && afterHeader) ? kDLInspectorHeaderOverlap : 0;
        p.frame = platform::Rect(0, y - overlap, width, height);
        if (active[i]) {
            y += height - overlap;
            afterHeader = item.isCollapsibleHeader;
        }
    }
    result.height = y;

    // Boxes, bottom to top.
    double accumulated = 0;
    std::vector<size_t> group;
    for (size_t r = items.size(); r-- > 0;) {
        auto& p = out[r];
        // Taken before the view's own height is added, so it counts only what lies below.
        p.offset = accumulated;
        if (active[r]) {
            accumulated += p.frame.size.height;
            group.push_back(r);
        }
        if (p.drawSeparator) {
            for (size_t g : group)
                out[g].boxHeight = accumulated;
            group.clear();
            accumulated = 0;
        }
    }
    // The first box draws no separator, so the loop never closes it.
    for (size_t g : group)
        out[g].boxHeight = accumulated;
    return result;
}
