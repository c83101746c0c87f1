#pragma once
// The eyedropper's magnifier: a borderless, transparent 288 × 288 window
// that follows the mouse above every other window with the cursor hidden,
// shows the 32 × 32 points of screen around the mouse enlarged in a round
// lens (MagnifierDrawing.h) and samples the framed pixel. A click picks it
// (always opaque): the view shrinks to a square of the picked colour that
// glides in 0.2 seconds onto the eyedropper button; Escape cancels and
// changes nothing.
//
// The screen is read through the current ScreenSampler. The window keeps a
// hole in its mask over the captured square, so it never samples itself.
// It grabs the mouse and keyboard while open, so it keeps following the
// mouse over other applications' windows.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DLColorPickerMagnifier;
class DLMagnifierWindow;

class DLColorPickerMagnifierDelegate {
public:
    virtual ~DLColorPickerMagnifierDelegate() = default;
    // The user picked the colour now held in r, g, b (sRGB).
    virtual void userPickedColor(DLColorPickerMagnifier& magnifier) = 0;
    // May the magnifier close after this pick.
    virtual bool canCloseMagnifier(DLColorPickerMagnifier& magnifier) const = 0;
    virtual void didOpenMagnifier(DLColorPickerMagnifier& magnifier) = 0;
    virtual void didCloseMagnifier(DLColorPickerMagnifier& magnifier) = 0;
};

class DLColorPickerMagnifier : public QObject {
    Q_OBJECT
public:
    DLColorPickerMagnifier();
    ~DLColorPickerMagnifier() override;

    DLColorPickerMagnifierDelegate* delegate() const { return m_delegate; }
    void setDelegate(DLColorPickerMagnifierDelegate* delegate) { m_delegate = delegate; }
    // The eyedropper button the picked colour flies to.
    QWidget* pickerButton() const { return m_pickerButton; }
    void setPickerButton(QWidget* button) { m_pickerButton = button; }
    // While true a pick leaves the magnifier open; every mouse-up clears it.
    bool liveMode() const { return m_liveMode; }
    void setLiveMode(bool live) { m_liveMode = live; }
    double r() const { return m_r; }
    double g() const { return m_g; }
    double b() const { return m_b; }
    void setSampledColor(double r, double g, double b);

    bool isOpen() const;
    DLMagnifierWindow* magnifierWindow() const { return m_window.get(); }
    // Opens a new window centred on the pointer.
    void show();
    void closeMagnifier();
    // After a click: tells the delegate, then closes unless told to stay.
    void didPickColor();
    void magnifierCanceled() { closeMagnifier(); }

private:
    DLColorPickerMagnifierDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_pickerButton;
    bool m_liveMode = false;
    double m_r = 0, m_g = 0, m_b = 0;
    std::unique_ptr<DLMagnifierWindow> m_window;
};

class DLMagnifierWindow : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLMagnifierWindow(DLColorPickerMagnifier& magnifier);
    ~DLMagnifierWindow() override;

    // Centres the window on a global point (Qt's, y down), captures the
    // screen under it, samples and redraws.
    void updatePosition(const QPoint& globalMouse);
    const platform::Bitmap& capturedImage() const { return m_captured; }
    double finalBackingScaleFactor() const { return m_scale; }
    // The screen under the mouse in the window's (y up) coordinates.
    const platform::Rect& screenInWindow() const { return m_screenInWindow; }
    bool showsPickedSpotOnly() const { return m_pickedOnly; }
    platform::Rect spotRect() const { return m_spotRect; }
    bool wasClosedByMouseDown() const { return m_closedByMouseDown; }
    // Where the window lands after a click: the spot square's centre on the
    // button's centre (global, y down); none without a visible button.
    std::optional<QPoint> landingOrigin() const;

    // Closes: animated onto the button after a click, else at once.
    void closeMagnifierWindow();
    void showMagnifierWindow();

    void mouseMoved(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    void finishClosing();

    DLColorPickerMagnifier& m_magnifier;
    platform::Bitmap m_captured;
    double m_scale = 1;
    platform::Rect m_screenInWindow;
    platform::Rect m_spotRect;
    bool m_pickedOnly = false;
    bool m_closedByMouseDown = false;
    bool m_cursorHidden = false;
    bool m_grabbing = false;
};
