#pragma once
// The document window's columns: the library sidebar (left, collapsible,
// 116 to 400 points), the central area (takes every change of the window's
// width) and the inspector (fixed: 260 points plus a scroll bar). Only the
// library divider can be dragged. Collapsing and expanding the library is
// posted as "DLLibrarySplitViewCollapseStatusDidChange" under objectKey().
// With fewer than three panes there is no library part: toggling does
// nothing and nothing is posted.

#include "foundation/NRVNotificationCenter.h"
#include "platform/ObjectKey.h"
#include "platform/ui/SplitView.h"

class DLLibrarySplitView : public platform::ui::SplitView, private platform::ui::SplitViewDelegate {
    Q_OBJECT

public:
    // Posted (global) when the scroll bars' look may have changed; the
    // inspector divider follows it.
    static const QString scrollerStyleDidChangeNotification;
    static constexpr double inspectorBaseWidth = 260;
    static constexpr double libraryMinimumWidth = 116;
    static constexpr double libraryMaximumWidth = 400;
    static constexpr double libraryOpenedWidth = 220;

    explicit DLLibrarySplitView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLLibrarySplitView() override;

    bool isOpaque() const override { return true; }
    bool isLibraryPartCollapsed() const { return m_libraryCollapsed; }
    bool isLibraryPartUnavailable() const { return subviews().size() < 3; }
    platform::ObjectKey objectKey() const { return m_objectKey; }

    // Scroll bars always take room here, so the inspector is 260 points
    // plus the style's scroll-bar extent.
    double inspectorPartWidth() const;
    // Moves divider 1 so that the inspector is inspectorPartWidth() wide.
    void scrollerSettingsDidChange();
    // Collapsed: opens the library 220 points wide; open: collapses it.
    void toggleLibraryPart();

    double dividerThickness() const override { return 1; }
    platform::Color dividerColor() const override;
    void drawDividerInRect(const platform::Rect& rect) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    double constrainMinCoordinate(platform::ui::SplitView& split, double proposedMin, qsizetype dividerIndex) override;
    double constrainMaxCoordinate(platform::ui::SplitView& split, double proposedMax, qsizetype dividerIndex) override;
    bool canCollapseSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    bool shouldAdjustSizeOfSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    platform::Rect effectiveRectForDrawnRect(platform::ui::SplitView& split, const platform::Rect& proposedEffectiveRect,
                                             const platform::Rect& drawnRect, qsizetype dividerIndex) override;
    void splitViewDidResizeSubviews(platform::ui::SplitView& split) override;

    bool m_libraryCollapsed = false;
    platform::ObjectKey m_objectKey;
    NRVObserver m_observer; // last: no notification during teardown
};
