#pragma once
// Small views of the panels: a flipped view with the inspector background,
// an image shown pixel for pixel at the view's origin, the application icon,
// the dark titled header bar, and a see-through veil laid over other views.

#include "platform/ui/View.h"

#include <QString>

#include <memory>

namespace platform {
class Image;
}

class DLFlippedView : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
};

class DLViewImage : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image);
    // The image at its natural size at the origin, without interpolation.
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<platform::Image> m_image;
};

class DLIconView : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    bool isBlank() const { return m_isBlank; }
    void setIsBlank(bool blank);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    bool m_isBlank = false;
};

class DLStripeBarHeader : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLStripeBarHeader(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    QString m_title;
};

// A light grey veil over whatever lies below it (not opaque).
class DLOverlayView : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    bool isOpaque() const override { return false; }
    void drawRect(const platform::Rect& dirtyRect) override;
};
