#pragma once
// The pictures of live preview's device list: front views of phones and
// tablets in a device's own colours, the Macs, the Wi-Fi and connection signs
// and the pictures shown when no device is connected, with the colours that
// go with them. Class functions only.
//
// Device colour code: a number naming one of the nine device colours, in
// the order white, black, silver, gold, blue, green, yellow, red, dark
// silver (0…8). A device has one code for its frame (the band along the
// edge) and one for its body (the front face). Codes are compared with the
// whole numbers 0…8 exactly; any other value (a fraction, a negative value,
// 9 or more, NaN) gives black. The body code also picks the sheen: white
// for code 0, dark otherwise.
//
// Every drawing but the large Mac Pro is fixed: it paints its design size
// from the origin of the current Context (y up) and leaves the context's
// state as it found it.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QtGlobal>

#include <memory>

namespace platform {
class Image;
} // namespace platform

// The class's colours in the order they are made.
#define DL_FLICKSTAGE_COLORS(X)                                                                                      \
    X(whiteDeviceColor)                                                                                              \
    X(blackDeviceColor)                                                                                              \
    X(silverDeviceColor)                                                                                             \
    X(goldDeviceColor)                                                                                               \
    X(blueDeviceColor)                                                                                               \
    X(greenDeviceColor)                                                                                              \
    X(yellowDeviceColor)                                                                                             \
    X(redDeviceColor)                                                                                                \
    X(darkSilverDeviceColor)                                                                                         \
    X(disconnectedColor)                                                                                             \
    X(disconnectedColorHi)                                                                                           \
    X(connectedColor)                                                                                                \
    X(connectedColorHi)                                                                                              \
    X(outlineOnlineColor)                                                                                            \
    X(hostOfflineColor)                                                                                              \
    X(deviceConnectedColor)                                                                                          \
    X(displayColorOff)

class DLFlickstageIcons {
public:
    DLFlickstageIcons() = delete;

    // ---- colours: made together on first use, one kept object each.
#define DL_FLICKSTAGE_DECLARE_COLOR(name) static const platform::Color& name();
    DL_FLICKSTAGE_COLORS(DL_FLICKSTAGE_DECLARE_COLOR)
#undef DL_FLICKSTAGE_DECLARE_COLOR

    // The colour of a frame code and of a body code (black for any code
    // that is not a whole number 0…8).
    static platform::Color frameColorForCode(double code);
    static platform::Color bodyColorForCode(double code);

    // ---- front views of phones, 23 × 39
    static void drawIPhone6PlusIconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPhone6IconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPhone5SIconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPhone5IconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPhone4IconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    // A phone in one colour with its screen and home button cut out.
    static void drawIPhoneOutlineWithFrameColorCode(double frameColorCode);

    // ---- front views of tablets, 34, 32, 29 or 26 wide and 39 high
    static void drawIPadIconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPad234IconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPadAirWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPadAir2IconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPadMiniIconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    static void drawIPadMini3IconWithFrameColorCode(double frameColorCode, double bodyColorCode);
    // The white tablets, 34 × 39 and 33 × 39.
    static void drawIPadWhiteIcon();
    static void drawIPad234IconWhite();

    // ---- Macs
    // 61 × 39; the code only picks the sheen.
    static void drawMacBookWithBodyColorCode(double bodyColorCode);
    static void drawIMacWithBodyColorCode(double bodyColorCode);
    // The Mac Pro at any size: 102 × 102 design fitted into the frame.
    static void drawMacProLWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawMacProL();
    // The small Mac Pro, 27 × 39.
    static void drawMacPro();
    // The Mac mini from the side, 39 × 11.
    static void drawMacMini();

    // ---- signs
    // Wi-Fi signs, 37 × 39, in the connected or disconnected colour.
    static void drawWifiIconConnected();
    static void drawWifiIconDisconnected();
    // A phone with signal arcs, 32 × 32; the arcs in the connected colour
    // when active.
    static void drawConnectedIconWithActive(bool active);
    // Outlines of devices in the base colour: a tablet and a phone, 120 × 60;
    // a MacBook, an iMac, a tablet and a phone, 120 × 77.
    static void drawNoDeviceAlertWithDeviceBaseColor(const platform::Color& deviceBaseColor);
    static void drawNoDeviceAlert2WithDeviceBaseColor(const platform::Color& deviceBaseColor);

    // ---- image getters: kept without arguments, new per call otherwise
    static std::shared_ptr<platform::Image> imageOfIPhone6PlusIconWithFrameColorCode(double frameColorCode,
                                                                                     double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPhone6IconWithFrameColorCode(double frameColorCode,
                                                                                 double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPhone5SIconWithFrameColorCode(double frameColorCode,
                                                                                  double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPhone5IconWithFrameColorCode(double frameColorCode,
                                                                                 double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPhone4IconWithFrameColorCode(double frameColorCode,
                                                                                 double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPhoneOutlineWithFrameColorCode(double frameColorCode);
    static std::shared_ptr<platform::Image> imageOfIPadIconWithFrameColorCode(double frameColorCode,
                                                                              double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPad234IconWithFrameColorCode(double frameColorCode,
                                                                                 double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPadAirWithFrameColorCode(double frameColorCode,
                                                                             double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPadAir2IconWithFrameColorCode(double frameColorCode,
                                                                                  double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPadMiniIconWithFrameColorCode(double frameColorCode,
                                                                                  double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPadMini3IconWithFrameColorCode(double frameColorCode,
                                                                                   double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIPadWhiteIcon();
    static std::shared_ptr<platform::Image> imageOfIPad234IconWhite();
    static std::shared_ptr<platform::Image> imageOfMacBookWithBodyColorCode(double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfIMacWithBodyColorCode(double bodyColorCode);
    static std::shared_ptr<platform::Image> imageOfMacPro();
    static std::shared_ptr<platform::Image> imageOfMacMini();
    static std::shared_ptr<platform::Image> imageOfWifiIconConnected();
    static std::shared_ptr<platform::Image> imageOfWifiIconDisconnected();
    static std::shared_ptr<platform::Image> imageOfConnectedIconWithActive(bool active);
    static std::shared_ptr<platform::Image> imageOfNoDeviceAlertWithDeviceBaseColor(
        const platform::Color& deviceBaseColor);
    static std::shared_ptr<platform::Image> imageOfNoDeviceAlert2WithDeviceBaseColor(
        const platform::Color& deviceBaseColor);
};
