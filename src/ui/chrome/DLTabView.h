#pragma once
// The tabs of the desk tab bar. A DLTabView is one desk's tab: a click
// selects its desk, the close button deletes the desk after a confirmation
// sheet, a double click renames it in its label. Without a desk it is the
// style-class tab, which brings up the style-class panel instead of the
// canvases. DLTabAddView adds a desk; DLTabMoreView lists the desks whose
// tabs do not fit in a menu.
// Their faces are the interface artwork's (DLLooksmith's tab drawings).

#include "foundation/NRVNotificationCenter.h"
#include "platform/ui/View.h"
#include "ui/chrome/DLTabBarLayout.h"

#include <memory>
#include <vector>

class DLDesk;
class DLDocument;
class DLTabNameField;

class DLTabView : public platform::ui::View {
public:
    // A desk's tab (no desk: the style-class tab) with its label.
    DLTabView(const platform::Rect& frame, const std::shared_ptr<DLDesk>& desk,
              const std::shared_ptr<DLDocument>& document, QWidget* parent = nullptr);
    ~DLTabView() override;

    static double defaultWidth() { return DLTabBarMetrics::deskTabDefaultWidth; }
    static double minimalWidth() { return DLTabBarMetrics::deskTabMinimalWidth; }

    std::shared_ptr<DLDesk> desk() const { return m_desk.lock(); }
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    DLTabNameField* label() const { return m_label; }

    bool isLooksmith() const { return m_isLooksmith; }
    // Only desk tabs of a document with more than one desk can close.
    bool isCloseEnabled() const;
    bool isSelected() const;
    // The pointer over the tab (less a point at each side), unless the bar
    // drags another tab.
    bool isMouseOver() const;
    bool isMouseOverCloseRect() const;
    platform::Rect closeRect() const;
    bool isBeingDragged() const { return m_isBeingDragged; }
    void setBeingDragged(bool dragged) { m_isBeingDragged = dragged; }

    void setFrame(const platform::Rect& frame) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    // Ends a rename in the label (Escape, popovers closing).
    void endEditingDeskName();

protected:
    // The add and overflow tabs: no desk, no label.
    struct NoLabel {};
    DLTabView(NoLabel, const std::shared_ptr<DLDocument>& document, QWidget* parent);
    // Asks before deleting the tab's desk.
    void confirmDelete();

private:
    bool m_isBeingDragged = false;
    bool m_isLooksmith = false;
    std::weak_ptr<DLDesk> m_desk;
    std::weak_ptr<DLDocument> m_document;
    DLTabNameField* m_label = nullptr;
    NRVObserver m_observer;
};

class DLTabAddView : public DLTabView {
public:
    explicit DLTabAddView(const std::shared_ptr<DLDocument>& document = nullptr, QWidget* parent = nullptr);
    static double defaultWidth() { return DLTabBarMetrics::addTabWidth; }
    static double minimalWidth() { return DLTabBarMetrics::addTabWidth; }

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    // Shows the canvases and adds an ordinary desk, which becomes selected.
    void addNewRegularTab();
    // Shows the canvases and adds a desk for the control kind (1 to 13).
    void addNewIOSControlTab(qint64 control);
};

class DLTabMoreView : public DLTabView {
public:
    explicit DLTabMoreView(const std::shared_ptr<DLDocument>& document = nullptr, QWidget* parent = nullptr);
    static double defaultWidth() { return DLTabBarMetrics::moreTabWidth; }
    static double minimalWidth() { return DLTabBarMetrics::moreTabWidth; }

    // The desks whose tabs do not fit, in desk order.
    std::vector<std::shared_ptr<DLDesk>> moreDesks() const;
    void setMoreDesks(const std::vector<std::shared_ptr<DLDesk>>& desks);

    void drawRect(const platform::Rect& dirtyRect) override;
    // Pops up "Choose Desk Menu" with one item per listed desk.
    void mouseDown(platform::ui::Event& event) override;
    // Selects the desk (the bar keeps it visible in its last slot).
    void deskClicked(const std::shared_ptr<DLDesk>& desk);

private:
    std::vector<std::weak_ptr<DLDesk>> m_moreDesks;
};
