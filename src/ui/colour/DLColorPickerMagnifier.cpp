/*
 * Keeps a window centred on the mouse, captures the screen under it and hands the framed pixel's
 * colour to its DLColorPickerMagnifier, which holds that colour for the delegate to read. Each
 * mouse move goes through updatePosition, which captures, samples, moves and repaints. A press
 * merely marks the window as clicked; the release makes the pick and may close it, while Escape
 * closes it without a pick. The window object outlives its closing until the next show replaces
 * it, so flags record which grabs and cursor hiding are still to be undone.
 */
#include "ui/colour/DLColorPickerMagnifier.h"

#include "foundation/MagnifierDrawing.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenSampler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QRegion>

#include <cmath>

using platform::Rect;
using platform::ui::Event;

namespace {

constexpr int kWindowSide = int(kDLMagnifierWindowSide);
constexpr int kCaptureSide = int(kDLMagnifierCaptureSide);
// The captured square's offset inside the window: centred on the mouse.
constexpr int kCaptureOffset = (kWindowSide - kCaptureSide) / 2;

QPoint pointerNow()
{
    const platform::Point p = platform::ui::pointerGlobalPosition();
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

} // namespace

// ---- magnifier ---------------------------------------------------------------------------

DLColorPickerMagnifier::DLColorPickerMagnifier() = default;

DLColorPickerMagnifier::~DLColorPickerMagnifier()
{
    // Closing here goes straight to the window, so didCloseMagnifier is not sent. A glide started
    // now dies with the window, whose destructor gives back the cursor.
    m_delegate = nullptr;
    if (m_window)
        m_window->closeMagnifierWindow();
}

void DLColorPickerMagnifier::setSampledColor(double r, double g, double b)
{
    m_r = r;
    m_g = g;
    m_b = b;
}

// A closed window object stays in m_window, so visibility decides. During the glide to the button
// the window is still visible and counts as open.
bool DLColorPickerMagnifier::isOpen() const { return m_window && m_window->isVisible(); }

void DLColorPickerMagnifier::show()
{
    // Assigning destroys an earlier window, which gives back its grabs and cursor before the new
    // one takes them. Positioning comes before showing, so that the first paint has a capture.
    m_window = std::make_unique<DLMagnifierWindow>(*this);
    m_window->updatePosition(pointerNow());
    m_window->showMagnifierWindow();
    if (m_delegate)
        m_delegate->didOpenMagnifier(*this);
}

void DLColorPickerMagnifier::closeMagnifier()
{
    if (!m_window || !m_window->isVisible())
        return;
    m_window->closeMagnifierWindow();
    if (m_delegate)
        m_delegate->didCloseMagnifier(*this);
}

void DLColorPickerMagnifier::didPickColor()
{
    if (m_delegate) {
        m_delegate->userPickedColor(*this);
        if (!m_delegate->canCloseMagnifier(*this) || m_liveMode)
            return;
    }
    closeMagnifier();
}

// ---- window ------------------------------------------------------------------------------

DLMagnifierWindow::DLMagnifierWindow(DLColorPickerMagnifier& magnifier)
    : View(Rect(0, 0, kDLMagnifierWindowSide, kDLMagnifierWindowSide)), m_magnifier(magnifier)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                   | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Without tracking, Qt reports moves only while a button is held, and the lens would stand
    // still between clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(kWindowSide, kWindowSide);
    // The captured square stays a hole: the screen shows through it, and a
    // capture never sees the magnifier itself.
    QRegion mask(0, 0, kWindowSide, kWindowSide);
    // With sides of 288 and 32 the offset is 128, so the hole covers 128 to 159 on both axes.
    mask -= QRegion(kCaptureOffset, kCaptureOffset, kCaptureSide, kCaptureSide);
    setMask(mask);
}

DLMagnifierWindow::~DLMagnifierWindow()
{
    if (m_grabbing) {
        releaseMouse();
        releaseKeyboard();
    }
    if (m_cursorHidden)
        platform::currentCursorSink().unhideCursor();
}

void DLMagnifierWindow::updatePosition(const QPoint& mouse)
{
    platform::ui::ScreenSampler& sampler = platform::ui::currentScreenSampler();
    // A mouse at (500, 400) puts the window at (356, 256) and the captured square at (484, 384). A
    // 1920 × 1080 screen at 0, 0 then starts at x −356 and y 544 − 1080 = −536 in the window.
    const QPoint origin(mouse.x() - kWindowSide / 2, mouse.y() - kWindowSide / 2);
    const QRect screen = sampler.screenFrameAt(mouse);
    // The screen seen from the window, y up from the window's bottom edge.
    m_screenInWindow = Rect(screen.x() - origin.x(), (origin.y() + kWindowSide) - (screen.y() + screen.height()),
                            screen.width(), screen.height());
    double scale = 1;
    m_captured = sampler.capture(QRect(origin.x() + kCaptureOffset, origin.y() + kCaptureOffset, kCaptureSide,
                                       kCaptureSide),
                                 &scale);
    m_scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    const platform::Point lens = DLMagnifierLensOrigin(m_screenInWindow);
    // A provisional square near the lens centre, which gives landingOrigin something to work with
    // until drawRect stores the one really drawn.
    m_spotRect = Rect(lens.x + kDLMagnifierLensSide / 2 - 4.5, lens.y + kDLMagnifierLensSide / 2 - 4.5, 10, 10);
    if (const auto pixel = DLMagnifierSampledPixel(m_captured, m_scale))
        m_magnifier.setSampledColor(pixel->r / 255.0, pixel->g / 255.0, pixel->b / 255.0);
    move(origin);
    repaint();
}

void DLMagnifierWindow::showMagnifierWindow()
{
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    platform::currentCursorSink().hideCursor();
    m_cursorHidden = true;
    // Follow the mouse everywhere, also over other applications' windows.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        grabMouse();
        grabKeyboard();
        m_grabbing = true;
    }
}

std::optional<QPoint> DLMagnifierWindow::landingOrigin() const
{
    QWidget* button = m_magnifier.pickerButton();
    if (!button || !button->isVisible())
        return std::nullopt;
    const QPoint buttonCentre = button->mapToGlobal(button->rect().center());
    const double spotX = m_spotRect.midX();
    // The spot is measured y up, global points y down. With the spot's centre at (149, 149) and
    // the button's at (600, 300), the window lands at (600 − 149, 300 − 139) = (451, 161).
    const double spotYDown = kDLMagnifierWindowSide - m_spotRect.midY();
    return QPoint(int(std::lround(buttonCentre.x() - spotX)), int(std::lround(buttonCentre.y() - spotYDown)));
}

void DLMagnifierWindow::finishClosing()
{
    if (m_grabbing) {
        releaseMouse();
        releaseKeyboard();
        m_grabbing = false;
    }
    hide();
    if (m_cursorHidden) {
        platform::currentCursorSink().unhideCursor();
        m_cursorHidden = false;
    }
}

void DLMagnifierWindow::closeMagnifierWindow()
{
    const std::optional<QPoint> landing = m_closedByMouseDown ? landingOrigin() : std::nullopt;
    if (!landing || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        finishClosing();
        return;
    }
    // The mouse and keyboard are given back before the glide rather than after it; the cursor
    // stays hidden until finishClosing.
    if (m_grabbing) {
        releaseMouse();
        releaseKeyboard();
        m_grabbing = false;
    }
    auto* animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(200);
    animation->setEndValue(*landing);
    connect(animation, &QPropertyAnimation::finished, this, [this] { finishClosing(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DLMagnifierWindow::mouseMoved(Event& event)
{
    updatePosition(event.globalPosition ? QPoint(int(event.globalPosition->x), int(event.globalPosition->y))
                                        : QCursor::pos());
}

void DLMagnifierWindow::mouseDragged(Event& event) { mouseMoved(event); }

void DLMagnifierWindow::mouseDown(Event&) { m_closedByMouseDown = true; }

void DLMagnifierWindow::mouseUp(Event&)
{
    // Repainting now switches to the picked spot and refreshes m_spotRect, from which the landing
    // place is worked out when didPickColor closes the window.
    m_pickedOnly = true;
    repaint();
    // Cleared first, since didPickColor would otherwise keep the magnifier open.
    m_magnifier.setLiveMode(false);
    m_magnifier.didPickColor();
}

void DLMagnifierWindow::keyDown(Event& event)
{
    const bool escape = event.keyCode == platform::ui::KeyCode::Escape
                        || (event.keyCode == platform::ui::KeyCode::Period
                            && (event.modifierFlags & platform::ModifierFlag::Command));
    if (!escape)
        return;
    // Escape may come while the button is down; clearing the mark makes the window close at once
    // instead of gliding.
    m_closedByMouseDown = false;
    m_magnifier.magnifierCanceled();
}

void DLMagnifierWindow::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    DLMagnifierDrawing drawing;
    drawing.screenInWindow = m_screenInWindow;
    drawing.scale = m_scale;
    drawing.pickedOnly = m_pickedOnly;
    drawing.picked = platform::Color::colorWithSRGBRed(m_magnifier.r(), m_magnifier.g(), m_magnifier.b(), 1);
    m_spotRect = DLDrawMagnifier(*context, m_captured, drawing);
}
