/* Logging stand-ins for the drawing API the probe generator writes against.
 * Every call prints one line to standard output: the function's name and
 * its arguments, numbers with 17 significant digits and strings as hex
 * bytes, so the harness reads back exactly what the generated code did.
 * The graphics-state depth is tracked; a restore without a save is logged
 * as an error line. Everything is static inline, so a snippet that uses
 * only a few functions still compiles warning-free. */
#ifndef DL_PROBE_STUBS_H
#define DL_PROBE_STUBS_H

#include <math.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Geometry is passed by value, so a callee can alter its copy without touching the caller's. */
typedef struct { double x, y; } DLPoint;
typedef struct { double width, height; } DLSize;
typedef struct { DLPoint origin; DLSize size; } DLRect;
typedef struct { double a, b, c, d, tx, ty; } DLAffineTransform;
/* A point maps as x' = a*x + c*y + tx and y' = b*x + d*y + ty; the functions that log device
   coordinates repeat this formula, so a change of convention has to reach each of them and
   DLProbeConcatCTM. */
typedef struct { double a, b, c, d, tx, ty; } DLProbeMatrix;
#define DL_PROBE_MAX_DEPTH 64
/* The current transformation (user space to device space) is saved and
 * restored with the graphics state, so drawn rectangles can be logged where
 * they land. */
typedef struct {
    /* Saves not yet restored. It may exceed DL_PROBE_MAX_DEPTH, so it must be tested before it
       indexes saved. */
    int depth;
    int maxDepth;
    int errors;
    /* Layers begun and not yet ended, counted apart from depth: opening a layer neither saves nor
       changes ctm. */
    int layers;
    DLProbeMatrix ctm;
    /* saved[n] holds the matrix that was current when the depth rose from n to n + 1. */
    DLProbeMatrix saved[DL_PROBE_MAX_DEPTH];
} DLContext;
/* The library items are little more than a name, which is how log lines tell them apart. The
   pointer is stored without copying the characters, so the string must outlive the item. */
typedef struct { const char* name; } DLColor;
typedef struct { const char* name; } DLGradient;
typedef struct { const char* name; } DLShadow;
typedef struct { const char* name; } DLColorSpace;
typedef struct { const char* name; double width, height; } DLImage;
typedef struct { const char* name; } DLFont;
/* A path keeps its name and the bounds of its points in user space. */
typedef struct { const char* name; DLRect bounds; int points; } DLPath;

/* Writes one line with count values after the name; values must hold at least that many. Seventeen
   significant digits let a double be read back unchanged, at the price of output such as
   0.10000000000000001 for 0.1. */
static inline void DLProbeLogDoubles(const char* name, int count, const double* values)
{
    printf("%s", name);
    for (int i = 0; i < count; i++)
        printf(" %.17g", values[i]);
    printf("\n");
}

static inline void DLProbeLogName(const char* call, const char* name)
{
    printf("%s %s\n", call, name);
}

/* ---- values */
static inline DLPoint DLPointMake(double x, double y)
{
    const double v[] = {x, y};
    /* The line is printed while the value is being built, so in DLLineTo(path, DLPointMake(1, 2))
       the DLPointMake line comes before the DLLineTo line. */
    DLProbeLogDoubles("DLPointMake", 2, v);
    DLPoint p = {x, y};
    return p;
}
static inline DLSize DLSizeMake(double width, double height)
{
    const double v[] = {width, height};
    DLProbeLogDoubles("DLSizeMake", 2, v);
    DLSize s = {width, height};
    return s;
}
static inline DLRect DLRectMake(double x, double y, double width, double height)
{
    const double v[] = {x, y, width, height};
    DLProbeLogDoubles("DLRectMake", 4, v);
    DLRect r = {{x, y}, {width, height}};
    return r;
}
/* The accessors print nothing and do not normalise the rectangle: with x 10 and width -4,
   DLRectGetMaxX gives 6, which is less than DLRectGetMinX. */
static inline double DLRectGetMinX(DLRect r) { return r.origin.x; }
static inline double DLRectGetMinY(DLRect r) { return r.origin.y; }
static inline double DLRectGetMaxX(DLRect r) { return r.origin.x + r.size.width; }
static inline double DLRectGetMaxY(DLRect r) { return r.origin.y + r.size.height; }
static inline double DLRectGetMidX(DLRect r) { return r.origin.x + r.size.width / 2; }
static inline double DLRectGetMidY(DLRect r) { return r.origin.y + r.size.height / 2; }
static inline double DLRectGetWidth(DLRect r) { return r.size.width; }
static inline double DLRectGetHeight(DLRect r) { return r.size.height; }
static inline DLAffineTransform DLAffineTransformIdentity(void)
{
    DLAffineTransform t = {1, 0, 0, 1, 0, 0};
    return t;
}

/* ---- graphics state */
static inline DLContext* DLCurrentContext(void)
{
    /* The single context, starting with no saves and the identity matrix. Being a static local, it
       keeps its state between calls, which lets the path functions reach the current matrix
       without a context argument. Each translation unit that includes this header gets its own. */
    static DLContext context = {0, 0, 0, 0, {1, 0, 0, 1, 0, 0}, {{0, 0, 0, 0, 0, 0}}};
    return &context;
}
static inline void DLSaveGState(DLContext* context)
{
    /* The slot is indexed by the depth before the increment, so the first save fills saved[0].
       Past the array's end the matrix is not stored, but the depth still counts, so that saves and
       restores keep pairing up. */
    if (context->depth < DL_PROBE_MAX_DEPTH)
        context->saved[context->depth] = context->ctm;
    context->depth++;
    if (context->depth > context->maxDepth)
        context->maxDepth = context->depth;
    printf("DLSaveGState %d\n", context->depth);
}
static inline void DLRestoreGState(DLContext* context)
{
    /* Returning early keeps depth from going below zero, where it would index before the start of
       saved; the matrix stays as it is. */
    if (context->depth == 0) {
        context->errors++;
        printf("error DLRestoreGState without DLSaveGState\n");
        return;
    }
    /* The decrement comes first so that the index matches the slot DLSaveGState filled: at depth 1
       the matrix comes back from saved[0]. The bound is the same as on saving, so a level that
       stored nothing leaves the matrix alone. */
    context->depth--;
    if (context->depth < DL_PROBE_MAX_DEPTH)
        context->ctm = context->saved[context->depth];
    printf("DLRestoreGState %d\n", context->depth);
}
/* The transform applied first, then the current one (as the drawing API concatenates). */
static inline void DLProbeConcatCTM(DLContext* context, DLProbeMatrix m)
{
    /* A copy of the old matrix, since every element of the result needs several of its elements. */
    const DLProbeMatrix t = context->ctm;
    DLProbeMatrix r;
    r.a = m.a * t.a + m.b * t.c;
    r.b = m.a * t.b + m.b * t.d;
    r.c = m.c * t.a + m.d * t.c;
    r.d = m.c * t.b + m.d * t.d;
    /* The new offset passes through the old matrix before the old offset is added. After a
       translation by (10, 0) and a scale by 2, tx is still 10 and the point (3, 0) lands at 2 * 3
       + 10 = 16; in the opposite order it would land at 26. */
    r.tx = m.tx * t.a + m.ty * t.c + t.tx;
    r.ty = m.tx * t.b + m.ty * t.d + t.ty;
    context->ctm = r;
}
static inline void DLScaleCTM(DLContext* context, double x, double y)
{
    const double v[] = {x, y};
    DLProbeLogDoubles("DLScaleCTM", 2, v);
    const DLProbeMatrix m = {x, 0, 0, y, 0, 0};
    DLProbeConcatCTM(context, m);
}
static inline void DLTranslateCTM(DLContext* context, double x, double y)
{
    const double v[] = {x, y};
    DLProbeLogDoubles("DLTranslateCTM", 2, v);
    const DLProbeMatrix m = {1, 0, 0, 1, x, y};
    DLProbeConcatCTM(context, m);
}
static inline void DLRotateCTM(DLContext* context, double radians)
{
    /* The angle is in radians, unlike the degrees of the DLProbe_ trigonometric functions. A
       quarter turn takes (1, 0) to (0, 1), apart from rounding. */
    DLProbeLogDoubles("DLRotateCTM", 1, &radians);
    const DLProbeMatrix m = {cos(radians), sin(radians), -sin(radians), cos(radians), 0, 0};
    DLProbeConcatCTM(context, m);
}
/* The transform statements the procedural visitors write in the drawing
 * API's own names. */
#define CGContextTranslateCTM DLTranslateCTM
/* Calls written under these names are logged under the DL names, because the macro replaces the
   name before compilation. */
#define CGContextRotateCTM DLRotateCTM
#define CGContextScaleCTM DLScaleCTM
#ifndef M_PI
/* Strict C modes may leave M_PI out of math.h, hence the guard. */
#define M_PI 3.14159265358979323846
#endif
/* The log carries the mode as its integer, counted from kCGBlendModeNormal at 0, so inserting or
   reordering entries changes the numbers printed for the modes that follow. */
typedef enum {
    kCGBlendModeNormal, kCGBlendModeMultiply, kCGBlendModeScreen, kCGBlendModeOverlay, kCGBlendModeDarken,
    kCGBlendModeLighten, kCGBlendModeColorDodge, kCGBlendModeColorBurn, kCGBlendModeSoftLight,
    kCGBlendModeHardLight, kCGBlendModeDifference, kCGBlendModeExclusion, kCGBlendModeHue,
    kCGBlendModeSaturation, kCGBlendModeColor, kCGBlendModeLuminosity, kCGBlendModeClear, kCGBlendModeCopy,
    kCGBlendModeSourceIn, kCGBlendModeSourceOut, kCGBlendModeSourceAtop, kCGBlendModeDestinationOver,
    kCGBlendModeDestinationIn, kCGBlendModeDestinationOut, kCGBlendModeDestinationAtop, kCGBlendModeXOR,
    kCGBlendModePlusDarker, kCGBlendModePlusLighter
} DLBlendMode;
/* A transparency layer with its alpha and blend mode; an end without a
 * begin is logged as an error line. */
static inline void DLBeginTransparencyLayer(DLContext* context, double alpha, DLBlendMode mode)
{
    context->layers++;
    /* The last number is the count of open layers including this one, so the first layer prints 1;
       the matching end prints the count left, 0. */
    printf("DLBeginTransparencyLayer %.17g %d %d\n", alpha, (int)mode, context->layers);
}
static inline void DLEndTransparencyLayer(DLContext* context)
{
    /* An unmatched end is counted as an error and leaves layers at 0, so it cannot cancel out a
       later begin. */
    if (context->layers == 0) {
        context->errors++;
        printf("error DLEndTransparencyLayer without DLBeginTransparencyLayer\n");
        return;
    }
    context->layers--;
    printf("DLEndTransparencyLayer %d\n", context->layers);
}
/* The rectangle as given and the bounds of its corners in device space. */
static inline void DLProbeLogRectInDevice(const char* call, DLContext* context, const char* name, DLRect r)
{
    const DLProbeMatrix m = context->ctm;
    const double xs[] = {r.origin.x, r.origin.x + r.size.width};
    const double ys[] = {r.origin.y, r.origin.y + r.size.height};
    /* Starting from opposite infinities makes the first corner set all four bounds. */
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    /* All four corners are needed because a rotation can make any of them the extreme one. Turned
       by a quarter, the rectangle 0 0 20 10 has device bounds of about -10 0 10 20. */
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            const double x = m.a * xs[i] + m.c * ys[j] + m.tx;
            const double y = m.b * xs[i] + m.d * ys[j] + m.ty;
            minX = x < minX ? x : minX;
            minY = y < minY ? y : minY;
            maxX = x > maxX ? x : maxX;
            maxY = y > maxY ? y : maxY;
        }
    /* Eight numbers follow the name: the rectangle as x, y, width and height in user space, then
       its device bounds in the same order. */
    printf("%s %s %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", call, name, r.origin.x, r.origin.y,
           r.size.width, r.size.height, minX, minY, maxX - minX, maxY - minY);
}
static inline void DLFillRect(DLContext* context, const char* name, DLRect r)
{
    DLProbeLogRectInDevice("DLFillRect", context, name, r);
}
static inline void DLClipToRect(DLContext* context, const char* name, DLRect r)
{
    /* The clip is only logged. The context holds no clip region, so later drawing is logged in
       full, even outside this rectangle. */
    DLProbeLogRectInDevice("DLClipToRect", context, name, r);
}
/* The size factor of the frames a drawing method declares at the top
 * level: the program's first argument, 1 without one. */
static double DLProbeFrameScale = 1;
static inline DLRect DLProbeScaledFrame(DLRect r)
{
    /* Only the size is scaled, the origin stays: at scale 2 the frame 5 5 10 20 becomes 5 5 20 40. */
    r.size.width *= DLProbeFrameScale;
    r.size.height *= DLProbeFrameScale;
    return r;
}
/* How a drawing function fits its canvas into the frame it is given. */
typedef enum {
    DLResizingBehaviorAspectFit,
    DLResizingBehaviorAspectFill,
    DLResizingBehaviorStretch,
    DLResizingBehaviorCenter
} DLResizingBehavior;
/* Works out where a canvas of rect's size lands inside target. Only the size of rect counts; its
   origin is not used. For a 100 by 50 canvas in a target 0 0 200 200 the ratios are 2 and 4:
   aspect fit gives 0 50 200 100, aspect fill gives -100 0 400 200 and centring gives 50 75 100 50. */
static inline DLRect DLProbeResizingRect(DLResizingBehavior behavior, DLRect rect, DLRect target)
{
    /* An empty canvas side also takes the whole target, which keeps the divisions below from
       dividing by zero. */
    if (behavior == DLResizingBehaviorStretch || rect.size.width == 0 || rect.size.height == 0)
        return target;
    double sx = fabs(target.size.width / rect.size.width);
    double sy = fabs(target.size.height / rect.size.height);
    /* Centring falls through both tests and keeps this factor, so the canvas stays at its own
       size. */
    double s = 1;
    if (behavior == DLResizingBehaviorAspectFit)
        s = sx < sy ? sx : sy;
    else if (behavior == DLResizingBehaviorAspectFill)
        s = sx > sy ? sx : sy;
    DLRect r;
    r.size.width = rect.size.width * s;
    r.size.height = rect.size.height * s;
    /* Half the leftover space goes on each side; under aspect fill the leftover is negative, so
       the canvas overhangs the target equally on both sides. */
    r.origin.x = target.origin.x + (target.size.width - r.size.width) / 2;
    r.origin.y = target.origin.y + (target.size.height - r.size.height) / 2;
    return r;
}
static inline DLSize DLUserSpaceOffset(DLContext* context)
{
    (void)context;
    /* The offset is zero whatever the current matrix is, so generated code that adds it gets
       unshifted coordinates. */
    DLSize s = {0, 0};
    return s;
}
static inline bool DLIsRetina(void) { return true; }

/* ---- library items and their stand-ins when missing */
static inline DLColor* DLMissingColor(void)
{
    static DLColor color = {"missing"};
    DLProbeLogName("DLMissingColor", color.name);
    return &color;
}
static inline DLGradient* DLMissingGradient(void)
{
    static DLGradient gradient = {"missing"};
    DLProbeLogName("DLMissingGradient", gradient.name);
    return &gradient;
}
static inline DLShadow* DLMissingShadow(void)
{
    static DLShadow shadow = {"missing"};
    DLProbeLogName("DLMissingShadow", shadow.name);
    return &shadow;
}
static inline DLImage* DLMissingImage(void)
{
    static DLImage image = {"missing", 16, 16};
    DLProbeLogName("DLMissingImage", image.name);
    return &image;
}
/* Releasing only logs the name and frees nothing, so it also works for the static object of
   DLMissingGradient, and the name can still be read afterwards. */
static inline void DLGradientRelease(DLGradient* gradient) { DLProbeLogName("DLGradientRelease", gradient->name); }
static inline void DLShadowRelease(DLShadow* shadow) { DLProbeLogName("DLShadowRelease", shadow->name); }
static inline DLColorSpace* DLColorSpaceCreateDeviceRGB(void)
{
    static DLColorSpace space = {"rgb"};
    DLProbeLogName("DLColorSpaceCreateDeviceRGB", space.name);
    return &space;
}
static inline void DLColorSpaceRelease(DLColorSpace* space) { DLProbeLogName("DLColorSpaceRelease", space->name); }

/* ---- images and paths */
static inline double DLImageGetWidth(const DLImage* image) { return image->width; }
static inline double DLImageGetHeight(const DLImage* image) { return image->height; }
static inline void DLImageDrawInRect(const DLImage* image, DLRect rect)
{
    /* The rectangle is logged in user space only; the current matrix does not enter into it,
       unlike in DLFillRect. */
    printf("DLImageDrawInRect %s %.17g %.17g %.17g %.17g\n", image->name, rect.origin.x, rect.origin.y,
           rect.size.width, rect.size.height);
}
/* Follows the points added so far, control points included; a path without points gives an
   all-zero rectangle. */
static inline DLRect DLPathGetBounds(const DLPath* path) { return path->bounds; }
static inline void DLPathAddClip(const DLPath* path)
{
    /* Without a context argument the clip is logged as the path's user-space bounds, and the line
       does not carry the path's name. */
    const double v[] = {path->bounds.origin.x, path->bounds.origin.y, path->bounds.size.width,
                        path->bounds.size.height};
    DLProbeLogDoubles("DLPathAddClip", 4, v);
}

/* ---- outlines: every element logged with its points where they land on
 * the device ("DLLineTo name x y"), control points after the end point. */
static inline DLPath* DLPathCreate(const char* name)
{
    /* The zeroed memory matters: points must start at 0 for DLProbePathInclude to recognise the
       first point. The name is kept as a pointer, so its string must outlive the path. */
    DLPath* path = (DLPath*)calloc(1, sizeof(DLPath));
    path->name = name;
    printf("DLPathCreate %s\n", name);
    return path;
}
static inline void DLProbePathInclude(DLPath* path, DLPoint p)
{
    /* The first point replaces the zeroed bounds instead of being merged with them; otherwise the
       origin would count as part of every path. Points (5, 5) and (8, 9) give 5 5 3 4, not 0 0 8
       9. */
    if (path->points == 0) {
        path->bounds.origin = p;
        path->bounds.size.width = path->bounds.size.height = 0;
    } else {
        /* All four extremes are worked out before the bounds are written, because the old right
           and bottom edges depend on the old origin. */
        const double minX = fmin(path->bounds.origin.x, p.x), minY = fmin(path->bounds.origin.y, p.y);
        const double maxX = fmax(path->bounds.origin.x + path->bounds.size.width, p.x);
        const double maxY = fmax(path->bounds.origin.y + path->bounds.size.height, p.y);
        path->bounds.origin.x = minX;
        path->bounds.origin.y = minY;
        path->bounds.size.width = maxX - minX;
        path->bounds.size.height = maxY - minY;
    }
    path->points++;
}
static inline void DLProbeLogPathElement(const char* call, DLPath* path, int count, const DLPoint* points)
{
    /* Points are transformed with the matrix in force when the element is added, so a transform
       applied between building a path and filling it does not show in these coordinates. */
    const DLProbeMatrix m = DLCurrentContext()->ctm;
    printf("%s %s", call, path->name);
    for (int i = 0; i < count; i++) {
        printf(" %.17g %.17g", m.a * points[i].x + m.c * points[i].y + m.tx, m.b * points[i].x + m.d * points[i].y + m.ty);
        /* The untransformed point goes into the bounds, which therefore stay in user space
           whatever the current matrix is. */
        DLProbePathInclude(path, points[i]);
    }
    printf("\n");
}
static inline void DLMoveTo(DLPath* path, DLPoint p) { DLProbeLogPathElement("DLMoveTo", path, 1, &p); }
static inline void DLLineTo(DLPath* path, DLPoint p) { DLProbeLogPathElement("DLLineTo", path, 1, &p); }
static inline void DLCurveTo(DLPath* path, DLPoint end, DLPoint control1, DLPoint control2)
{
    /* The control points widen the bounds too, so these can be larger than the curve itself: from
       (0, 0) to (10, 0) with controls (0, 20) and (10, 20) the height is 20, though the curve only
       reaches 15. */
    const DLPoint points[] = {end, control1, control2};
    DLProbeLogPathElement("DLCurveTo", path, 3, points);
}
/* With a count of 0 the loop never reads the null pointer; only the name is logged, and bounds and
   point count stay the same. */
static inline void DLClosePath(DLPath* path) { DLProbeLogPathElement("DLClosePath", path, 0, NULL); }
/* Rectangles, ovals and rounded rectangles are logged by their rectangle
 * (its corners in device space, as DLFillRect logs them). */
static inline void DLPathAddRect(DLPath* path, DLRect r)
{
    /* The origin and the corner opposite are enough for the user-space bounds. Under the identity
       matrix 2 3 10 20 is logged as 2 3 12 23: corners, not a size. */
    const DLPoint points[] = {r.origin, {r.origin.x + r.size.width, r.origin.y + r.size.height}};
    DLProbeLogPathElement("DLPathAddRect", path, 2, points);
}
static inline void DLPathAddOval(DLPath* path, DLRect r, double startAngle, double endAngle)
{
    const DLPoint points[] = {r.origin, {r.origin.x + r.size.width, r.origin.y + r.size.height}};
    /* The bounds take in the whole oval's rectangle even when the angles describe only a part; the
       angles follow on a line of their own, in the units given. */
    DLProbeLogPathElement("DLPathAddOval", path, 2, points);
    const double v[] = {startAngle, endAngle};
    DLProbeLogDoubles("DLOvalAngles", 2, v);
}
static inline void DLPathAddRoundedRect(DLPath* path, DLRect r, double radius)
{
    const DLPoint points[] = {r.origin, {r.origin.x + r.size.width, r.origin.y + r.size.height}};
    DLProbeLogPathElement("DLPathAddRoundedRect", path, 2, points);
    /* The radius is logged as given on a second line, neither transformed nor limited to half the
       shorter side. */
    DLProbeLogDoubles("DLCornerRadius", 1, &radius);
}
static inline void DLFillPath(DLContext* context, DLPath* path, const DLColor* color)
{
    (void)context;
    /* Only names are logged: the geometry already stands in the lines written while the path was
       built, and the name links the two. */
    printf("DLFillPath %s %s\n", path->name, color->name);
}
static inline void DLStrokePath(DLContext* context, DLPath* path, const DLColor* color, double width)
{
    (void)context;
    printf("DLStrokePath %s %s %.17g\n", path->name, color->name, width);
}
static inline void DLDrawLinearGradient(DLContext* context, const DLGradient* gradient, DLPoint start, DLPoint end)
{
    const DLProbeMatrix m = context->ctm;
    /* Both points are mapped to device space, so the same gradient drawn under another matrix logs
       other coordinates. */
    printf("DLDrawLinearGradient %s %.17g %.17g %.17g %.17g\n", gradient->name, m.a * start.x + m.c * start.y + m.tx,
           m.b * start.x + m.d * start.y + m.ty, m.a * end.x + m.c * end.y + m.tx, m.b * end.x + m.d * end.y + m.ty);
}
static inline void DLDrawRadialGradient(DLContext* context, const DLGradient* gradient, DLPoint start,
                                        double startRadius, DLPoint end, double endRadius)
{
    const DLProbeMatrix m = context->ctm;
    /* The centres are mapped to device space, but the radii are logged in user units, so a scale
       shows in the centres alone. */
    printf("DLDrawRadialGradient %s %.17g %.17g %.17g %.17g %.17g %.17g\n", gradient->name,
           m.a * start.x + m.c * start.y + m.tx, m.b * start.x + m.d * start.y + m.ty, startRadius,
           m.a * end.x + m.c * end.y + m.tx, m.b * end.x + m.d * end.y + m.ty, endRadius);
}
static inline void DLDrawAngleGradient(DLContext* context, const DLGradient* gradient, DLPath* path)
{
    (void)context;
    printf("DLDrawAngleGradient %s %s\n", gradient->name, path->name);
}
static inline DLGradient* DLGradientCreate(const char* name, DLColor* const* colors, const double* locations, int count)
{
    DLGradient* gradient = (DLGradient*)malloc(sizeof(DLGradient));
    gradient->name = name;
    printf("DLGradientCreate %s", name);
    /* colors and locations run in parallel and must both hold count entries. They are read only
       here and not kept, so the caller's arrays may go out of scope afterwards. Two stops log as
       "DLGradientCreate g red 0 blue 1". */
    for (int i = 0; i < count; i++)
        printf(" %s %.17g", colors[i]->name, locations[i]);
    printf("\n");
    return gradient;
}
static inline DLColor* DLColorBlend(const DLColor* color, double fraction, const DLColor* other)
{
    DLColor* blend = (DLColor*)malloc(sizeof(DLColor));
    /* The 2 makes room for the plus sign and the terminator: "red" and "blue" need 3 + 4 + 2 = 9
       bytes for "red+blue". The blend prints nothing itself; its name appears once a logged call
       uses the colour. */
    const size_t length = strlen(color->name) + strlen(other->name) + 2;
    char* name = (char*)malloc(length);
    snprintf(name, length, "%s+%s", color->name, other->name);
    blend->name = name;
    (void)fraction;
    return blend;
}
static inline DLImage* DLImageNamed(const char* name)
{
    DLImage* image = (DLImage*)malloc(sizeof(DLImage));
    image->name = name;
    image->width = 20;
    image->height = 10;
    DLProbeLogName("DLImageNamed", name);
    return image;
}
static inline DLFont* DLFontNamed(const char* name, double size)
{
    DLFont* font = (DLFont*)malloc(sizeof(DLFont));
    font->name = name;
    const double v[] = {size};
    /* No line break here: DLProbeLogDoubles adds the size and ends the line, so a font takes a
       single line. */
    printf("DLFontNamed %s", name);
    DLProbeLogDoubles("", 1, v);
    return font;
}

/* ---- library colours by name */
static inline DLColor* DLColorNamed(const char* name)
{
    DLColor* color = (DLColor*)malloc(sizeof(DLColor));
    color->name = name;
    DLProbeLogName("DLColorNamed", name);
    return color;
}

/* ---- the expression language's constant and built-in functions, computed
 * exactly as its evaluator does (angles in degrees; min and max pick as the
 * evaluator does when a value is NaN). Strings are never freed: a probe
 * program is short-lived. */
#define DL_PI 3.1415926535
/* Angle conversions use this value rather than DL_PI. The two differ by about 9e-11, enough to
   show in 17 digits, so they cannot be merged. */
#define DL_PI_EXACT 3.14159265358979323846
static inline double DLProbe_abs(double a) { return fabs(a); }
static inline double DLProbe_acos(double a) { return acos(a) * 180 / DL_PI_EXACT; }
static inline double DLProbe_asin(double a) { return asin(a) * 180 / DL_PI_EXACT; }
/* The first argument is the vertical one: (1, 0) gives 90. */
static inline double DLProbe_atan2(double a, double b) { return atan2(a, b) * 180 / DL_PI_EXACT; }
static inline double DLProbe_ceil(double a) { return ceil(a); }
static inline double DLProbe_cos(double a) { return cos(a / 180 * DL_PI_EXACT); }
static inline double DLProbe_floor(double a) { return floor(a); }
/* The result keeps the sign of the argument: -1.25 gives -0.25, where subtracting the floor would
   give 0.75. */
static inline double DLProbe_frac(double a) { return fmod(a, 1.0); }
static inline double DLProbe_log(double a) { return log(a); }
static inline double DLProbe_log10(double a) { return log10(a); }
static inline double DLProbe_log2(double a) { return log2(a); }
/* A comparison with NaN is false, so the first argument wins here and the second in DLProbe_min:
   max(1, NaN) is 1, but min(1, NaN) is NaN. Swapping operands or using fmax and fmin would change
   that. */
static inline double DLProbe_max(double a, double b) { return b > a ? b : a; }
static inline double DLProbe_min(double a, double b) { return a < b ? a : b; }
static inline double DLProbe_pow(double a, double b) { return pow(a, b); }
/* Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. */
static inline double DLProbe_round(double a) { return round(a); }
static inline double DLProbe_sin(double a) { return sin(a / 180 * DL_PI_EXACT); }
static inline double DLProbe_sqrt(double a) { return sqrt(a); }
static inline double DLProbe_tan(double a) { return tan(a / 180 * DL_PI_EXACT); }
static inline const char* DLProbe_stringFromNumber(double a)
{
    /* The largest double has 309 digits before the point, so 400 bytes also hold the sign and the
       terminator. */
    char* text = (char*)malloc(400);
    /* Rounding comes first because the format alone commonly takes halves to the even neighbour:
       2.5 would print as 2 instead of 3. */
    snprintf(text, 400, "%.0f", round(a));
    return text;
}
static inline const char* DLProbeConcat(const char* a, const char* b)
{
    /* The extra byte is for the terminator. The result is a new string, so neither argument is
       changed and calls can be nested. */
    const size_t length = strlen(a) + strlen(b) + 1;
    char* text = (char*)malloc(length);
    snprintf(text, length, "%s%s", a, b);
    return text;
}

/* ---- what a snippet reports of its values */
static inline void DLProbeLogNumber(const char* label, double value)
{
    printf("number %s %.17g\n", label, value);
}
static inline void DLProbeLogBool(const char* label, bool value)
{
    printf("bool %s %d\n", label, value ? 1 : 0);
}
static inline void DLProbeLogRect(const char* label, DLRect r)
{
    printf("rect %s %.17g %.17g %.17g %.17g\n", label, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static inline void DLProbeLogPoint(const char* label, DLPoint p)
{
    printf("point %s %.17g %.17g\n", label, p.x, p.y);
}
static inline void DLProbeLogSize(const char* label, DLSize s)
{
    printf("size %s %.17g %.17g\n", label, s.width, s.height);
}
/* Strings as hex bytes: line breaks and spaces inside them stay readable. */
static inline void DLProbeLogString(const char* label, const char* s)
{
    printf("string %s ", label);
    /* Reading the bytes as unsigned keeps those from 0x80 up at two digits; a signed char would be
       widened with its sign and print as ffffffc3 instead of c3. The text "A b" comes out as
       412062. */
    for (const unsigned char* c = (const unsigned char*)s; *c; c++)
        printf("%02x", *c);
    printf("\n");
}

/* The last line of every run: the graphics-state depth left and the errors. */
static inline void DLProbeFinish(void)
{
    DLContext* context = DLCurrentContext();
    /* Layers still open are added to the errors, so a begin without an end is counted although it
       printed no error line. One save never restored and one layer left open give "end 1 1 1". */
    printf("end %d %d %d\n", context->depth, context->maxDepth, context->errors + context->layers);
}

#endif
