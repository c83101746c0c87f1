/*
 * Derives the divider count and positions from the split view's subviews.
 */
#include "ui/chrome/DLSplitViewAdditions.h"

qsizetype dlNumberOfDividers(const platform::ui::SplitView& split)
{
    const auto count = qsizetype(split.subviews().size());
    return count < 2 ? 0 : count - 1;
}

double dlPositionOfDividerAtIndex(const platform::ui::SplitView& split, qsizetype index)
{
    if (index < 0)
        return 0;
    const auto views = split.subviews();
    if (views.empty())
        return 0;
    // An index past the end starts at the last subview: of three, index 5 looks at subview 2, then
    // 1, then 0, until one isn't collapsed.
    for (qsizetype k = std::min(index, qsizetype(views.size()) - 1); k >= 0; --k) {
        const platform::ui::View* view = views[std::size_t(k)];
        if (split.isSubviewCollapsed(view))
            continue;
        const platform::Rect frame = view->frame();
        return split.isVertical() ? frame.maxX() : frame.maxY();
    }
    return 0;
}
