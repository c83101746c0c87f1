// What the generated table of canvases gives the run harness, and what the
// Core Graphics stand-in gives both.
#pragma once

typedef struct {
    const char* name;
    int width;
    int height;
    int flipped;  // y down from the top, as UIKit's context always is
    void (*draw)(void);
    int scale;  // device pixels a point; 0 is 1
    // Where the canvas's origin sits from the corner its axes start from
    // (the code draws from the origin); 0 for the corner itself.
    double originX, originY;
} DLRunCanvas;

extern const DLRunCanvas dlRunCanvases[];
extern const int dlRunCanvasCount;

// Wraps the graphics context's state and painting operations; once, with
// an image focused. 0 when the context is not one it knows.
int DLRunInstall(void);
// Forgets alpha, blend mode and open layers before a canvas.
void DLRunResetState(void);
int DLRunOpenLayers(void);
// The first call of a drawing the stand-in does not carry out, or NULL.
extern const char* dlRunUnsupportedCall;

// The last shadow set through Core Graphics since the canvas began (count
// 0: none), which the stand-in keeps instead of drawing it: its offset, its
// blur and whether it has a colour.
typedef struct {
    int count;
    double width, height, blur;
    int colored;
} DLRunShadow;
extern DLRunShadow dlRunLastShadow;
// Raises, naming `what` and both shadows, unless a shadow was set and the
// last one has this blur and offset.
void DLRunExpectShadow(const char* what, double blur, double width, double height);
