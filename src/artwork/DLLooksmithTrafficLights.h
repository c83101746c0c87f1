#pragma once
// The document window's own close, minimise and zoom buttons and the grey
// button of an inactive window: small glossy spheres built from one base
// colour each with layered radial gradients, showing their symbol only on
// hover. Fixed drawings: the sphere is the circle (3.5, 4.5, 11, 11) from the
// origin of the current context (y up), so the caller places a button by
// translating the context. Class methods only; every call makes its colours,
// gradients and shadows anew and leaves the context as it found it.

#include "platform/Geometry.h"

class DLLooksmithTrafficLights {
public:
    DLLooksmithTrafficLights() = delete;

    // The box the drawings (sphere, ring and outer shadow) fit in.
    static platform::Size designSize() { return {18, 20}; }
    // The sphere's centre in that box.
    static platform::Point sphereCenter() { return {9, 10}; }

    // isHover: the mouse is over the group of buttons (shows the symbol);
    // isPressed: the button is held down with the mouse inside it (darkens).
    static void drawCloseSemaphoreWithIsHover(bool isHover, bool isPressed);
    static void drawHideSemaphoreWithIsHover(bool isHover, bool isPressed);
    static void drawZoomSemaphoreWithIsHover(bool isHover, bool isPressed);
    static void drawInactiveSemaphore();
};
