#pragma once
// Small views that show a colour or a gradient in the colour controls and
// item editors:
// - DLColorButton: a colour in a well that toggles a colour picker (on while
//   the picker shows: activate/deactivate); its frame is drawn in multiply
//   mode over the colour, without a checkerboard, so a transparent colour
//   shows the well;
// - DLColorWell: a colour well that is display-only unless told otherwise
//   (no clicks, never the keyboard focus);
// - DLColorPreviewView: two colours side by side over white;
// - DLGradientOutputView: a gradient's result, radially in a circle;
// - DLGradientPreviewView: a gradient left to right over a checkerboard,
//   redrawn whenever the gradient announces a new "thumbnail";
// - DLImageCellWithColorSpace: an image cell that carries its document.
// Views that belong to a document redraw when that document (and only it)
// posts "DLDocumentDidChangeColorSpaceNotification".

#include "foundation/NRVNotificationCenter.h"
#include "platform/Color.h"
#include "platform/KeyValue.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class DLDocument;
class DLGradient;

// Counts the redraws a view asked for because of what it observes (tests
// tell a redraw for another document's change from none).
class DLObservedRedisplayCounter {
public:
    int redisplayRequests() const { return m_redisplays; }

protected:
    void countRedisplay() { ++m_redisplays; }

private:
    int m_redisplays = 0;
};

// Observes the colour-space changes of one document and calls `redisplay`.
class DLDocumentColorSpaceObserver {
public:
    void observe(const std::shared_ptr<DLDocument>& document, std::function<void()> redisplay);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }

private:
    std::weak_ptr<DLDocument> m_document;
    NRVObserver m_observer;
};

class DLColorButton : public platform::ui::Control, public DLObservedRedisplayCounter {
    Q_OBJECT
public:
    explicit DLColorButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLColorButton() override;

    const platform::Color& color() const { return m_color; }
    void setColor(const platform::Color& color);
    std::shared_ptr<DLDocument> document() const { return m_colorSpace.document(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);

    // The picker of the button shows (on) or not (off).
    void activate() { setState(platform::ui::ControlState::On); }
    void deactivate() { setState(platform::ui::ControlState::Off); }

    bool isFlipped() const override { return false; }
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    platform::Color m_color = platform::Color::blackColor();
    DLDocumentColorSpaceObserver m_colorSpace;
};

class DLColorWell : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLColorWell(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    const platform::Color& color() const { return m_color; }
    void setColor(const platform::Color& color);
    // May take the keyboard focus.
    bool respond() const { return m_respond; }
    void setRespond(bool respond);
    // Clicks reach the well (its action).
    bool acceptClick() const { return m_acceptClick; }
    void setAcceptClick(bool accept) { m_acceptClick = accept; }
    void setAction(std::function<void(DLColorWell&)> action) { m_action = std::move(action); }
    // A click from code; ignored like a real one unless clicks are accepted.
    void performClick();

    bool acceptsFirstResponder() const override { return m_respond; }
    void mouseDown(platform::ui::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    platform::Color m_color = platform::Color::whiteColor();
    bool m_respond = false;
    bool m_acceptClick = false;
    std::function<void(DLColorWell&)> m_action;
};

class DLColorPreviewView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLColorPreviewView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    const platform::Color& colorA() const { return m_colorA; }
    const platform::Color& colorB() const { return m_colorB; }
    void setColorA(const platform::Color& color);
    void setColorB(const platform::Color& color);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    platform::Color m_colorA = platform::Color::blackColor();
    platform::Color m_colorB = platform::Color::whiteColor();
};

class DLGradientOutputView : public platform::ui::View, public DLObservedRedisplayCounter {
    Q_OBJECT
public:
    explicit DLGradientOutputView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    const std::shared_ptr<DLGradient>& gradient() const { return m_gradient; }
    // Does not redraw: the owner asks for that.
    void setGradient(const std::shared_ptr<DLGradient>& gradient) { m_gradient = gradient; }
    std::shared_ptr<DLDocument> document() const { return m_colorSpace.document(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);
    bool previewIsCircular() const { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<DLGradient> m_gradient;
    DLDocumentColorSpaceObserver m_colorSpace;
};

class DLGradientPreviewView : public platform::ui::View, public DLObservedRedisplayCounter {
    Q_OBJECT
public:
    explicit DLGradientPreviewView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    const std::shared_ptr<DLGradient>& gradient() const { return m_gradient; }
    // Stops watching the old gradient's thumbnail, watches the new one's, redraws.
    void setGradient(const std::shared_ptr<DLGradient>& gradient);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<DLGradient> m_gradient;
    std::shared_ptr<platform::Image> m_checkerboard;
    platform::ObservationToken m_thumbnail;
};

class DLImageCellWithColorSpace {
public:
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }

private:
    std::weak_ptr<DLDocument> m_document;
};
