#pragma once
// The strip of tabs along the top of the document window's canvas area:
// the style-class tab, one tab per desk in the document's desk order, the
// overflow tab listing the desks whose tabs do not fit, and the add tab.
// The tabs are sized to the bar (DLTabBarLayout.h), the selected desk is kept
// visible in the last slot when its turn lies beyond the slots, dragging a
// tab sideways reorders the desks, and tabs slide to their new places
// through a DLTransition while a drag, an undo or a redo moves them.

#include "foundation/NRVNotificationCenter.h"
#include "model/editing/DLTransition.h"
#include "platform/ui/View.h"

#include <QHash>

#include <memory>
#include <vector>

class DLDesk;
class DLDocument;
class DLTabAddView;
class DLTabMoreView;
class DLTabView;

class DLTabBarView : public platform::ui::View, public DLTransitionDelegate {
public:
    explicit DLTabBarView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLTabBarView() override;

    // Creates the style-class, add and overflow tabs for the document, lays
    // the bar out and follows the document's changes from then on.
    void setDocument(const std::shared_ptr<DLDocument>& document);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }

    // The timer and clock of the tab animations (tests step them by hand);
    // null: the installed defaults.
    void setTransitionTiming(DLTransitionTimerFactory timers, DLTransitionClock clock);

    bool isDraggingTab() const { return m_isDraggingTab; }
    DLTabView* looksmithTab() const { return m_looksmithTab; }
    DLTabAddView* addDeskTab() const { return m_addDeskTab; }
    DLTabMoreView* moreDesksTab() const { return m_moreDesksTab; }
    const std::vector<DLTabView*>& deskTabs() const { return m_deskTabs; }
    DLTabView* tabViewForDesk(const DLDesk* desk) const;
    std::shared_ptr<DLDesk> forceShowingDesk() const { return m_forceShowingDesk; }
    const std::shared_ptr<DLTransition>& transition() const { return m_transition; }

    // The widths for the current bar width (DLTabBarWidths).
    std::vector<float> tabWidthsIncludeMoreTab(bool* includeMoreTab) const;
    // Makes the desk tabs match the document's desks.
    void updateSubviews();
    // Re-creates missing tabs, recomputes the widths and places every tab.
    void refresh();

    bool isOpaque() const override { return true; }
    void setFrame(const platform::Rect& frame) override;
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    // The reorder drag: a tracking loop until the button goes up.
    void mouseDragged(platform::ui::Event& event) override;

    void transitionDidChangeValues(DLTransition& transition, const DLTransitionValues& values) override;
    void transitionDidFinish(DLTransition& transition) override;

private:
    void documentDidChange(const NRVNotification& notification);
    void placeTab(DLTabView* tab, double x, double width, bool animate, DLTransitionValues& start,
                  DLTransitionValues& end);
    void runTransition(const DLTransitionValues& start, const DLTransitionValues& end);

    bool m_shouldAnimate = false;
    bool m_isDraggingTab = false;
    bool m_settingFrame = false;
    DLTabView* m_looksmithTab = nullptr;
    DLTabAddView* m_addDeskTab = nullptr;
    DLTabMoreView* m_moreDesksTab = nullptr;
    std::vector<DLTabView*> m_deskTabs;
    // The same tabs by desk, rebuilt with them.
    QHash<const DLDesk*, DLTabView*> m_tabsByDesk;
    std::weak_ptr<DLDocument> m_document;
    std::shared_ptr<DLTransition> m_transition;
    std::shared_ptr<DLDesk> m_forceShowingDesk;
    DLTransitionTimerFactory m_timers;
    DLTransitionClock m_clock;
    NRVObserver m_observer;
};
