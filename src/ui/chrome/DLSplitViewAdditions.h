#pragma once
// Divider positions for callers that lay out stacked sections by the
// visible panes: a collapsed pane is skipped, so a divider after it reports
// the edge of the nearest shown pane before it.

#include "platform/ui/SplitView.h"

// The number of subviews − 1, or 0 with fewer than two.
qsizetype dlNumberOfDividers(const platform::ui::SplitView& split);
// 0 for a negative index; otherwise the trailing edge (right for vertical
// dividers, bottom for horizontal ones) of subview[index], or of the first
// uncollapsed subview below it; 0 when all of them are collapsed.
double dlPositionOfDividerAtIndex(const platform::ui::SplitView& split, qsizetype index);
