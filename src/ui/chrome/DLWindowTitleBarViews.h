#pragma once
// The document window's own title bar, used when the window draws without
// the window manager's decorations: a background strip with rounded top
// corners and an inner highlight, the centred title with its " — Edited"
// mark, the close, minimise and zoom buttons and a full-screen button at
// the right end. The window places them and gives them its background
// colour, title and activation.

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QString>

class DLWindowTitleView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double editedMarkWidth = 62;
    static const QString editedMark; // " — Edited"

    explicit DLWindowTitleView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isEdited() const { return m_edited; }
    void setEdited(bool edited);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const platform::Color& backgroundColor() const { return m_background; }
    void setBackgroundColor(const platform::Color& color);

    // The title's colour: at 70 % opacity unless the window is active.
    platform::Color titleTextColor() const;
    // The mark's colour: the title's at half its opacity.
    platform::Color editedTextColor() const;
    static platform::Font titleFont();
    // Where the title and the mark are drawn, in the view's bounds.
    platform::Rect titleRect() const;
    platform::Rect editedRect() const;
    void drawRect(const platform::Rect& dirtyRect) override;
    // A press on the title moves the window.
    void mouseDown(platform::ui::Event& event) override;

private:
    bool m_edited = false;
    QString m_title;
    platform::Color m_background;
};

class DLWindowTrafficLight : public platform::ui::View {
    Q_OBJECT
public:
    enum Kind { Close = 0, Minimise = 1, Zoom = 2 };

    static DLWindowTrafficLight* trafficLightWithFrame(const platform::Rect& frame, int kind,
                                                       QWidget* parent = nullptr);
    DLWindowTrafficLight(const platform::Rect& frame, int kind, QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The pointer is inside, or the button is pressed.
    bool isHovered() const;
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    const platform::Color& backgroundColor() const { return m_background; }
    void setBackgroundColor(const platform::Color& color);
    // The two other buttons of the group.
    DLWindowTrafficLight* otherLight1() const { return m_other1; }
    DLWindowTrafficLight* otherLight2() const { return m_other2; }
    void setOtherLights(DLWindowTrafficLight* light1, DLWindowTrafficLight* light2);
    int kind() const { return m_kind; }

    // Any button of the group is hovered: all three show their symbols.
    bool isTrafficLightGroupHovered() const;
    void updateHoveredStatus();

    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override;
    // Acts only when released inside the button.
    void mouseUp(platform::ui::Event& event) override;
    bool acceptsFirstMouse(const platform::ui::Event& event) const override;
    void drawRect(const platform::Rect& dirtyRect) override;
    // Whether the button draws its active look (the window is active or the
    // group is hovered).
    bool drawsActiveLook() const;

private:
    void performWindowAction();

    bool m_active = false;
    bool m_highlighted = false;
    platform::Color m_background;
    QPointer<DLWindowTrafficLight> m_other1;
    QPointer<DLWindowTrafficLight> m_other2;
    int m_kind = Close;
};

class DLWindowFullscreenView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLWindowFullscreenView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    const platform::Color& backgroundColor() const { return m_background; }
    void setBackgroundColor(const platform::Color& color);
    void updateHoveredStatus();

    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    // Highlights, then hands the press on.
    void mouseDown(platform::ui::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    bool m_hovered = false;
    bool m_highlighted = false;
    platform::Color m_background;
};

class DLWindowTitlebarBackgroundView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 4;

    explicit DLWindowTitlebarBackgroundView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    const platform::Color& backgroundColor() const { return m_background; }
    void setBackgroundColor(const platform::Color& color);
    // The strip's outline: only its top corners show rounded.
    static platform::Rect outlineRect(const platform::Rect& bounds);
    void drawRect(const platform::Rect& dirtyRect) override;
    // A press on the strip moves the window.
    void mouseDown(platform::ui::Event& event) override;

private:
    platform::Color m_background;
};
