#pragma once
// The header strip over the code area. Its left group chooses what is
// generated: the target menu, then only the pop-ups the document's target
// needs (iOS version, macOS version, memory management, resolution
// behaviour, Swift version) and the origin of the selected canvases. Its
// right group, from the right edge leftward, holds zoom in, the zoom
// levels, zoom out, the display-density button and the warnings button;
// when the strip narrows they drop out from the left end of the group
// (the warnings button first, zoom in last), a narrower one staying where
// it still fits. The strip is also the handle of the canvas/code divider:
// a drag moves the divider by the mouse's travel, a double click collapses
// or expands the code area, and the free middle shows the up-and-down
// resize cursor.
//
// The pop-ups are dark toolbar pop-ups (the zoom pop-up in its plain zoom
// look), each fitting its width to its title and laying the strip out again;
// zoom in, zoom out and the display density are dark segment buttons with
// their drawn symbols.

#include "platform/Geometry.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>
#include <vector>

class DLCanvasCodeSplitView;
class DLCanvasView;
class DLDocument;
class DLDarkPopUpButton;
class DLWarningsButton;

namespace platform {
class Menu;
}
namespace platform::ui {
class Control;
}

class DLToolbarView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kHeight = 24;
    // A right-group button shows only with more than its width + this free.
    static constexpr double kRightGroupSlack = 5;
    // The resize cursor keeps this far from both groups.
    static constexpr double kCursorInset = 10;

    // Makes the strip's controls (all hidden until the first layout).
    explicit DLToolbarView(const platform::Rect& frame = platform::Rect(0, 0, 600, kHeight), QWidget* parent = nullptr);
    ~DLToolbarView() override;

    bool isFlipped() const override { return true; }

    // The target menu: titles "<platform> ▸ <language>", tags the target
    // codes, separators between the platforms.
    static std::shared_ptr<platform::Menu> makeTargetMenu();

    // The document whose settings the pop-ups show and change; installs
    // the target menu and selects the document's target.
    void setDocument(const std::shared_ptr<DLDocument>& document);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    // The split view whose divider `index` the strip moves.
    void setSplitView(DLCanvasCodeSplitView* splitView, qsizetype index = 0);
    DLCanvasCodeSplitView* splitView() const;
    qsizetype index() const { return m_index; }
    // The canvas view the zoom controls and the display-density button drive.
    void setCanvasView(DLCanvasView* canvasView);

    // Lays out both groups from the document's settings and selection.
    void refreshButtons();
    // Selects each pop-up's item from the document's settings.
    void refreshSelections();

    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool dragging);
    double positionOfLeftDividerOfButtonsOnTheRight() const { return m_rightGroupLeft; }
    // The free middle where the resize cursor shows (strip coordinates).
    platform::Rect resizeCursorRect() const;

    DLDarkPopUpButton* targetPopUpButton() const { return m_target; }
    DLDarkPopUpButton* iosVersionPopUpButton() const { return m_iosVersion; }
    DLDarkPopUpButton* osxVersionPopUpButton() const { return m_osxVersion; }
    DLDarkPopUpButton* memoryPopUpButton() const { return m_memory; }
    DLDarkPopUpButton* resolutionPopUpButton() const { return m_resolution; }
    DLDarkPopUpButton* swiftVersionPopUpButton() const { return m_swiftVersion; }
    DLDarkPopUpButton* originPopUpButton() const { return m_origin; }
    DLWarningsButton* warningsButton() const { return m_warnings; }
    platform::ui::Control* retinaButton() const { return m_retina; }
    platform::ui::Control* zoomInButton() const { return m_zoomIn; }
    DLDarkPopUpButton* zoomPopUpButton() const { return m_zoomPopUp; }
    platform::ui::Control* zoomOutButton() const { return m_zoomOut; }

    void resizeSubviewsWithOldSize(platform::Size oldSize) override;
    void resetCursorRects() override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;

private:
    DLDarkPopUpButton* makePopUp(const QString& toolTip, bool zoom = false);
    void fillSettingPopUps();
    void updateRetinaTitle();

    std::weak_ptr<DLDocument> m_document;
    QPointer<DLCanvasCodeSplitView> m_splitView;
    QPointer<DLCanvasView> m_canvasView;
    qsizetype m_index = 0;
    platform::Point m_startMousePoint;
    double m_startPosition = 0;
    double m_rightGroupLeft = 0;
    bool m_isDragging = false;
    // A pop-up that refits while the strip lays out asks for no second layout.
    bool m_isLayingOut = false;

    DLDarkPopUpButton* m_target;
    DLDarkPopUpButton* m_iosVersion;
    DLDarkPopUpButton* m_osxVersion;
    DLDarkPopUpButton* m_memory;
    DLDarkPopUpButton* m_resolution;
    DLDarkPopUpButton* m_swiftVersion;
    DLDarkPopUpButton* m_origin;
    DLWarningsButton* m_warnings;
    platform::ui::Control* m_retina;
    platform::ui::Control* m_zoomIn;
    DLDarkPopUpButton* m_zoomPopUp;
    platform::ui::Control* m_zoomOut;
};
