#pragma once
// The square icon buttons of the window's toolbar: drawing tools and
// editing commands. In the dark appearance the cell draws the artwork's
// toolbar icon that the tool table names for its tool, otherwise the plain
// stand-in icon of that name; a tool button (its tag is the canvas view's
// tool code) turns on while that tool is chosen and off otherwise, except
// tag 11, which never follows tool changes. Icons dim in inactive windows.

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Color.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"

class DLToolbarButtonCell : public platform::ui::ButtonCell {
public:
    explicit DLToolbarButtonCell(const QString& tool = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;

    const QString& tool() const { return m_tool; }
    void setTool(const QString& tool) { m_tool = tool; }

    // The icon and its two colours for a tool name; empty for an unknown name.
    // In the dark appearance `artwork` is the tool table's icon, which the
    // colours repeat.
    struct Icon {
        QString drawing;
        platform::Color item;
        platform::Color secondary;
        DLLooksmith::ToolbarIcon artwork = {};
    };
    static Icon iconForTool(const QString& tool, bool dark, bool on);
    // 1 enabled, 0.6 disabled, times 0.6 in an inactive window.
    static double drawingOpacity(bool enabled, bool keyWindow);

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    platform::Size cellSize() const override { return {24, 24}; }

private:
    QString m_tool;
};

class DLToolbarButton : public platform::ui::Control {
    Q_OBJECT
public:
    // The tool code that never follows tool changes.
    static constexpr qint64 untrackedTag = 11;

    explicit DLToolbarButton(const QString& tool, qint64 tag, const platform::Rect& frame = platform::Rect(0, 0, 24, 24),
                             QWidget* parent = nullptr);
    ~DLToolbarButton() override;

    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // The action runs on the press instead of the release, so its menu can
    // open while the button is held.
    bool hasMenu() const { return m_hasMenu; }
    void setHasMenu(bool hasMenu) { m_hasMenu = hasMenu; }
    DLToolbarButtonCell* toolbarCell() const;

    // Follows "DLCanvasViewToolDidChangeNotification" of that sender (the
    // canvas view posts it under its document).
    void setToolChangeSender(const platform::ObjectPtr& sender);
    void toolDidChange(const NRVNotification& notification);

    void mouseDown(platform::ui::Event& event) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    qint64 m_tag;
    bool m_hasMenu = false;
    NRVObserver m_observer; // last: no notification during teardown
};
