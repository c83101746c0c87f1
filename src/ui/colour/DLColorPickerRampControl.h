#pragma once
// The square field of the colour picker in which the user drags a spot over
// a plane of colours: in mode 1 saturation (left to right) against
// brightness (bottom to top) for the current hue, in mode 0 hue against
// saturation at full brightness. The plane is made once into a reused
// 256 × 256 bitmap (DLColorPickerFillRampPlane) and drawn scaled to the
// inner area; it is made again only after the hue (mode 1) or the
// brightness (mode 0) moved by 0.001 or more, or the mode changed.
//
// Editing: a press and drag (tracked until the release, clamped to the
// inner area, the cursor hidden meanwhile), the arrow keys, and scrolling
// while Command is held (a loop of its own until Command is let go; steps
// of 0.001 with Option, 0.1 with Shift, else 0.01). Every change is told to
// the delegate.

#include "platform/Bitmap.h"
#include "platform/ui/View.h"

class DLColorPickerRampControlDelegate;

class DLColorPickerRampControl : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLColorPickerRampControl(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLColorPickerRampControl() override;

    unsigned mode() const { return m_mode; }
    // Marks both planes stale, makes the plane of the mode at once, redraws.
    void setMode(unsigned mode);
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double brightness() const { return m_brightness; }
    // Each clamps to 0 … 1 and redraws.
    void setHue(double hue);
    void setSaturation(double saturation);
    void setBrightness(double brightness);
    DLColorPickerRampControlDelegate* delegate() const { return m_delegate; }
    void setDelegate(DLColorPickerRampControlDelegate* delegate) { m_delegate = delegate; }

    // The picker-ring shadow's blur (2) + 6 + 2.
    static double pickerMargin();
    platform::Rect innerBounds() const;
    // The keyboard and scroll step for the modifier flags.
    static double changeValue(quint64 modifierFlags);
    // A point of the view less the margin, clamped to the inner area.
    platform::Point positionInsideRamp(platform::Point pointInView) const;

    void regenerateRampImageIfNeeded();
    // The plane as it is now (256 × 256, opaque, sRGB).
    const platform::Bitmap& rampBitmap() const { return m_plane; }
    // How often the plane has been made (for tests of the cache).
    int regenerationCount() const { return m_regenerations; }

    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;
    void scrollWheel(platform::ui::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setComponentsFromEvent(const platform::ui::Event& event);
    void notifyModelOfSaturationAndBrightnessChanges();
    // One scroll step (deltas of one event).
    void applyScroll(const platform::ui::Event& event);
    void drawSpot();

    bool m_validForHue = false;
    bool m_validForBrightness = false;
    unsigned m_mode = 0;
    double m_hue = 0;
    double m_saturation = 0;
    double m_brightness = 0;
    DLColorPickerRampControlDelegate* m_delegate = nullptr;
    platform::Bitmap m_plane;
    int m_regenerations = 0;
};
