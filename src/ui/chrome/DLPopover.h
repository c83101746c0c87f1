#pragma once
// A popover that paints its own background: a rounded rectangle filled with
// a vertical two-colour gradient (golden unless set otherwise) behind its
// content. Showing, closing and placing stay the platform popover's; each
// show puts one background view (DLPopoverView) below the content, made on
// the first show and reused afterwards.

#include "platform/Color.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <optional>

class DLPopoverView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLPopoverView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; }
    QWidget* positioningView() const { return m_positioningView; }
    void setPositioningView(QWidget* view) { m_positioningView = view; }
    const platform::Rect& positioningRect() const { return m_positioningRect; }
    void setPositioningRect(const platform::Rect& rect) { m_positioningRect = rect; }
    const platform::Color& color1() const { return m_color1; }
    void setColor1(const platform::Color& color) { m_color1 = color; }
    const platform::Color& color2() const { return m_color2; }
    void setColor2(const platform::Color& color) { m_color2 = color; }

    // The background is always painted with corners of radius 5, whatever
    // radius the popover handed over.
    static constexpr double paintedCornerRadius = 5;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    double m_cornerRadius = 0;
    double m_margin = 0;
    QPointer<QWidget> m_positioningView;
    platform::Rect m_positioningRect;
    platform::Color m_color1;
    platform::Color m_color2;
};

class DLPopover : public platform::ui::Popover {
public:
    explicit DLPopover(QObject* parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; }
    // None until set or given its default.
    const std::optional<platform::Color>& color1() const { return m_color1; }
    void setColor1(const std::optional<platform::Color>& color) { m_color1 = color; }
    const std::optional<platform::Color>& color2() const { return m_color2; }
    void setColor2(const std::optional<platform::Color>& color) { m_color2 = color; }

    // Gives what was left unset (zero, or no colour) its default: radius 7,
    // margin 5 and the two golds.
    void awakeFromNib();
    static platform::Color defaultColor1();
    static platform::Color defaultColor2();

    // Shows through the platform, then puts the background below the content.
    void showRelativeToRect(const platform::Rect& rect, QWidget* view, platform::ui::RectEdge preferredEdge);
    // The background view of the last show, or null.
    DLPopoverView* backgroundView() const;

private:
    void installBackground(const platform::Rect& rect, QWidget* view);

    double m_cornerRadius = 0;
    double m_margin = 0;
    std::optional<platform::Color> m_color1;
    std::optional<platform::Color> m_color2;
};
