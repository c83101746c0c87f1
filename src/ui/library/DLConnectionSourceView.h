#pragma once
// Where a connection cable starts: the dot of a library section (a source
// view promising the section's value types) and the dot at the right end of
// each library row (a cell for one item). Both only draw for now: a filled
// dot when connected (the item is used or belongs to the style class), a
// ring otherwise; the cable drag comes with the connection gesture.

#include "platform/ui/Cell.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

class DLDocument;
class DLLibraryItem;

class DLConnectionSourceView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLConnectionSourceView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    // Value type codes, in order of preference.
    const std::vector<int>& promisedTypes() const { return m_promisedTypes; }
    void setPromisedTypes(std::vector<int> types) { m_promisedTypes = std::move(types); }

    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::weak_ptr<DLDocument> m_document;
    std::vector<int> m_promisedTypes;
};

class DLConnectionSourceCell : public platform::ui::Cell {
public:
    DLConnectionSourceCell(const std::shared_ptr<DLLibraryItem>& item, const std::shared_ptr<DLDocument>& document);
    std::unique_ptr<platform::ui::Cell> copy() const override;

    std::shared_ptr<DLLibraryItem> item() const { return m_item.lock(); }
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    bool isConnected() const { return m_isConnected; }
    void setIsConnected(bool connected) { m_isConnected = connected; }
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered) { m_isHovered = hovered; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // The dot: a 6-point circle centred in the frame.
    static void drawConnectionDot(const platform::Rect& frame, bool connected, bool highlighted);

private:
    std::weak_ptr<DLLibraryItem> m_item;
    std::weak_ptr<DLDocument> m_document;
    bool m_isConnected = false;
    bool m_isHovered = false;
    bool m_isSelected = false;
};
