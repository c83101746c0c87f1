// The Core Graphics calls generated macOS and iOS code makes, carried out on
// GNUstep's AppKit with its cairo back-end, so generated drawing can run and
// be pictured. Written from the public API reference of each call.
//
// GNUstep keeps the transform and the path itself; transforms go through
// NSAffineTransform. What GNUstep has no notion of (a context's alpha, blend
// modes, transparency layers) is done on the pixels of the surface the
// current graphics state draws into: a layer keeps a copy of the surface,
// clears it, lets the drawing happen, then puts the copy back and composites
// what was drawn over it with the layer's alpha and blend mode. An alpha or
// a blend mode outside a layer applies to each fill and stroke on its own,
// as Core Graphics applies it, through the same one-operation layer.
// Shadows are not drawn: GNUstep has none. The last one set is kept, so a
// drawing can tell what it asked for. Images are drawn through AppKit's
// own image drawing, gradients through NSGradient's. A Core Graphics path
// is an NSBezierPath; the outline of a stroke, which cairo cannot give, is
// built of polygons (see CGContextReplacePathWithStrokedPath).

#import <AppKit/AppKit.h>
#include "CoreGraphics.h"
#include "RunHarness.h"

#include <GNUstepGUI/GSMethodTable.h>

#include <cairo.h>
#include <cairo-xlib.h>
#include <math.h>
#include <objc/runtime.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const CGPoint CGPointZero = {0, 0};
const CGSize CGSizeZero = {0, 0};
const CGRect CGRectZero = {{0, 0}, {0, 0}};
const CGRect CGRectNull = {{INFINITY, INFINITY}, {0, 0}};
const CGRect CGRectInfinite = {{-8.98846567431158e307, -8.98846567431158e307},
                               {1.79769313486232e308, 1.79769313486232e308}};
const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

// ---- geometry

CGPoint CGPointMake(CGFloat x, CGFloat y) { return NSMakePoint(x, y); }
CGSize CGSizeMake(CGFloat width, CGFloat height) { return NSMakeSize(width, height); }
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return NSMakeRect(x, y, width, height); }
CGRect CGRectStandardize(CGRect r)
{
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}
CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetMaxX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width; }
CGFloat CGRectGetMaxY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height; }
CGFloat CGRectGetMidX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width / 2; }
CGFloat CGRectGetMidY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height / 2; }
CGFloat CGRectGetWidth(CGRect r) { return fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return fabs(r.size.height); }
bool CGRectIsNull(CGRect r) { return isinf(r.origin.x) || isinf(r.origin.y); }
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }
CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy)
{
    r = CGRectStandardize(r);
    r = NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
    return r.size.width < 0 || r.size.height < 0 ? CGRectNull : r;
}
CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy)
{
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}
CGRect CGRectIntegral(CGRect r)
{
    r = CGRectStandardize(r);
    const CGFloat x = floor(r.origin.x), y = floor(r.origin.y);
    return NSMakeRect(x, y, ceil(r.origin.x + r.size.width) - x, ceil(r.origin.y + r.size.height) - y);
}
CGRect CGRectUnion(CGRect a, CGRect b)
{
    if (CGRectIsNull(a))
        return b;
    if (CGRectIsNull(b))
        return a;
    const CGFloat x = fmin(CGRectGetMinX(a), CGRectGetMinX(b)), y = fmin(CGRectGetMinY(a), CGRectGetMinY(b));
    return NSMakeRect(x, y, fmax(CGRectGetMaxX(a), CGRectGetMaxX(b)) - x, fmax(CGRectGetMaxY(a), CGRectGetMaxY(b)) - y);
}
CGRect CGRectIntersection(CGRect a, CGRect b)
{
    const CGFloat x = fmax(CGRectGetMinX(a), CGRectGetMinX(b)), y = fmax(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat right = fmin(CGRectGetMaxX(a), CGRectGetMaxX(b)), top = fmin(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return right < x || top < y ? CGRectNull : NSMakeRect(x, y, right - x, top - y);
}
bool CGRectEqualToRect(CGRect a, CGRect b) { return NSEqualRects(a, b); }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }
bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return (CGAffineTransform){a, b, c, d, tx, ty};
}
// t1 then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    return (CGAffineTransform){t1.a * t2.a + t1.b * t2.c,   t1.a * t2.b + t1.b * t2.d,
                               t1.c * t2.a + t1.d * t2.c,   t1.c * t2.b + t1.d * t2.d,
                               t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return (CGAffineTransform){1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return (CGAffineTransform){sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    return (CGAffineTransform){cos(angle), sin(angle), -sin(angle), cos(angle), 0, 0};
}
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty)
{
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t)
{
    const CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0)
        return t;
    return (CGAffineTransform){t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
                               (t.b * t.tx - t.a * t.ty) / det};
}
bool CGAffineTransformIsIdentity(CGAffineTransform t)
{
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t)
{
    return NSMakePoint(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t)
{
    return NSMakeSize(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t)
{
    r = CGRectStandardize(r);
    const CGPoint corners[4] = {
        CGPointApplyAffineTransform(r.origin, t),
        CGPointApplyAffineTransform(NSMakePoint(r.origin.x + r.size.width, r.origin.y), t),
        CGPointApplyAffineTransform(NSMakePoint(r.origin.x, r.origin.y + r.size.height), t),
        CGPointApplyAffineTransform(NSMakePoint(r.origin.x + r.size.width, r.origin.y + r.size.height), t)};
    CGFloat minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = fmin(minX, corners[i].x);
        maxX = fmax(maxX, corners[i].x);
        minY = fmin(minY, corners[i].y);
        maxY = fmax(maxY, corners[i].y);
    }
    return NSMakeRect(minX, minY, maxX - minX, maxY - minY);
}

// ---- the context's own state beside GNUstep's: alpha and blend mode per
// graphics state, and the open layers

typedef struct {
    CGFloat alpha;
    CGBlendMode blendMode;
} DLRunState;

typedef struct {
    cairo_surface_t* saved;  // the surface as it was when the layer began
    DLRunState composite;    // how the layer's drawing is put over it
    int depth;               // the graphics state the layer began in
} DLRunLayer;

enum { DLRunMaxDepth = 256 };
static DLRunState dlRunStates[DLRunMaxDepth];
static int dlRunDepth;

// The line dash of each graphics state, which GNUstep takes but never tells:
// an outline of the stroked path follows it.
enum { DLRunMaxDashes = 16 };
typedef struct {
    CGFloat phase;
    int count;
    CGFloat lengths[DLRunMaxDashes];
} DLRunDash;
static DLRunDash dlRunDashes[DLRunMaxDepth];
static DLRunLayer dlRunLayers[DLRunMaxDepth];
static int dlRunLayerCount;
static BOOL dlRunInOperation;

static DLRunState* dlRunTop(void) { return &dlRunStates[dlRunDepth]; }

static cairo_t* dlRunCairo(void)
{
    id gstate = nil;
    cairo_t* cr = NULL;
    object_getInstanceVariable([NSGraphicsContext currentContext], "gstate", (void**)&gstate);
    if (gstate)
        object_getInstanceVariable(gstate, "_ct", (void**)&cr);
    return cr;
}

static cairo_surface_t* dlRunSurface(int* width, int* height)
{
    cairo_t* cr = dlRunCairo();
    if (!cr)
        return NULL;
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_flush(surface);
    switch (cairo_surface_get_type(surface)) {
    case CAIRO_SURFACE_TYPE_IMAGE:
        *width = cairo_image_surface_get_width(surface);
        *height = cairo_image_surface_get_height(surface);
        return surface;
    case CAIRO_SURFACE_TYPE_XLIB:
        *width = cairo_xlib_surface_get_width(surface);
        *height = cairo_xlib_surface_get_height(surface);
        return surface;
    default:
        fprintf(stderr, "unexpected cairo surface type %d\n", (int)cairo_surface_get_type(surface));
        return NULL;
    }
}

// Paints `source` over the whole of `target` in device pixels.
static void dlRunPaint(cairo_surface_t* target, cairo_surface_t* source, cairo_operator_t op, double alpha)
{
    double dx, dy;
    cairo_surface_get_device_offset(target, &dx, &dy);
    cairo_surface_set_device_offset(target, 0, 0);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, op);
    if (source) {
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_set_device_offset(target, dx, dy);
}

static cairo_surface_t* dlRunCopy(cairo_surface_t* surface, int width, int height)
{
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    double dx, dy;
    cairo_surface_get_device_offset(surface, &dx, &dy);
    cairo_surface_set_device_offset(surface, 0, 0);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_set_device_offset(surface, dx, dy);
    return copy;
}

static cairo_operator_t dlRunOperator(CGBlendMode mode)
{
    static const cairo_operator_t operators[] = {
        CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_MULTIPLY,    CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,
        CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,     CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,
        CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR, CAIRO_OPERATOR_HSL_LUMINOSITY,
        CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_SOURCE,      CAIRO_OPERATOR_IN,          CAIRO_OPERATOR_OUT,
        CAIRO_OPERATOR_ATOP,        CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_DEST_IN,     CAIRO_OPERATOR_DEST_OUT,
        CAIRO_OPERATOR_DEST_ATOP,   CAIRO_OPERATOR_XOR,
    };
    if ((int)mode >= 0 && (size_t)mode < sizeof operators / sizeof operators[0])
        return operators[mode];
    if (mode == kCGBlendModePlusLighter)
        return CAIRO_OPERATOR_ADD;
    // Cairo has no darker sum; the check runs no drawing that asks for it.
    fprintf(stderr, "blend mode %d is not carried out\n", (int)mode);
    return CAIRO_OPERATOR_OVER;
}

static BOOL dlRunBeginLayer(DLRunState composite)
{
    int width = 0, height = 0;
    cairo_surface_t* surface = dlRunSurface(&width, &height);
    if (!surface || dlRunLayerCount >= DLRunMaxDepth)
        return NO;
    DLRunLayer* layer = &dlRunLayers[dlRunLayerCount++];
    layer->saved = dlRunCopy(surface, width, height);
    layer->composite = composite;
    layer->depth = dlRunDepth;
    dlRunPaint(surface, NULL, CAIRO_OPERATOR_CLEAR, 1);
    return YES;
}

static void dlRunEndLayer(void)
{
    if (dlRunLayerCount == 0)
        return;
    DLRunLayer* layer = &dlRunLayers[--dlRunLayerCount];
    int width = 0, height = 0;
    cairo_surface_t* surface = dlRunSurface(&width, &height);
    if (surface) {
        cairo_surface_t* drawn = dlRunCopy(surface, width, height);
        dlRunPaint(surface, layer->saved, CAIRO_OPERATOR_SOURCE, 1);
        dlRunPaint(surface, drawn, dlRunOperator(layer->composite.blendMode), layer->composite.alpha);
        cairo_surface_destroy(drawn);
    }
    cairo_surface_destroy(layer->saved);
}

void DLRunResetState(void)
{
    while (dlRunLayerCount > 0)
        cairo_surface_destroy(dlRunLayers[--dlRunLayerCount].saved);
    dlRunDepth = 0;
    dlRunStates[0] = (DLRunState){1, kCGBlendModeNormal};
    dlRunDashes[0] = (DLRunDash){0, 0, {0}};
    dlRunLastShadow = (DLRunShadow){0, 0, 0, 0, 0};
}

int DLRunOpenLayers(void) { return dlRunLayerCount; }

// ---- GNUstep's graphics-state and painting operations, wrapped

static void (*dlRunGsave)(NSGraphicsContext*, SEL);
static void (*dlRunGrestore)(NSGraphicsContext*, SEL);
static void (*dlRunFill)(NSGraphicsContext*, SEL);
static void (*dlRunEofill)(NSGraphicsContext*, SEL);
static void (*dlRunStroke)(NSGraphicsContext*, SEL);
static void (*dlRunRectfill)(NSGraphicsContext*, SEL, CGFloat, CGFloat, CGFloat, CGFloat);
static void (*dlRunDrawImage)(NSGraphicsContext*, SEL, NSRect, void*);
static void (*dlRunShfill)(NSGraphicsContext*, SEL, NSDictionary*);

static void dlRunWrappedGsave(NSGraphicsContext* self, SEL _cmd)
{
    dlRunGsave(self, _cmd);
    if (dlRunDepth + 1 < DLRunMaxDepth) {
        dlRunStates[dlRunDepth + 1] = dlRunStates[dlRunDepth];
        dlRunDashes[dlRunDepth + 1] = dlRunDashes[dlRunDepth];
        ++dlRunDepth;
    }
}

static void dlRunWrappedGrestore(NSGraphicsContext* self, SEL _cmd)
{
    // A layer still open in the state being left ends with it.
    while (dlRunLayerCount > 0 && dlRunLayers[dlRunLayerCount - 1].depth >= dlRunDepth)
        dlRunEndLayer();
    dlRunGrestore(self, _cmd);
    if (dlRunDepth > 0)
        --dlRunDepth;
}

// One painting operation under the state's alpha and blend mode.
#define DL_RUN_PAINT(call)                                                                                 \
    do {                                                                                                   \
        const DLRunState state = *dlRunTop();                                                              \
        const BOOL outer = !dlRunInOperation;                                                              \
        const BOOL own = outer && (state.alpha < 1 || state.blendMode != kCGBlendModeNormal) &&             \
                         dlRunBeginLayer(state);                                                           \
        dlRunInOperation = YES;                                                                            \
        call;                                                                                              \
        if (outer)                                                                                         \
            dlRunInOperation = NO;                                                                         \
        if (own)                                                                                           \
            dlRunEndLayer();                                                                               \
    } while (0)

static void dlRunWrappedFill(NSGraphicsContext* self, SEL _cmd) { DL_RUN_PAINT(dlRunFill(self, _cmd)); }
static void dlRunWrappedEofill(NSGraphicsContext* self, SEL _cmd) { DL_RUN_PAINT(dlRunEofill(self, _cmd)); }
static void dlRunWrappedStroke(NSGraphicsContext* self, SEL _cmd) { DL_RUN_PAINT(dlRunStroke(self, _cmd)); }
static void dlRunWrappedRectfill(NSGraphicsContext* self, SEL _cmd, CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    DL_RUN_PAINT(dlRunRectfill(self, _cmd, x, y, w, h));
}
static void dlRunWrappedDrawImage(NSGraphicsContext* self, SEL _cmd, NSRect rect, void* image)
{
    DL_RUN_PAINT(dlRunDrawImage(self, _cmd, rect, image));
}
static void dlRunWrappedShfill(NSGraphicsContext* self, SEL _cmd, NSDictionary* shading)
{
    DL_RUN_PAINT(dlRunShfill(self, _cmd, shading));
}

// AppKit reaches the operations both by message and through the context's
// table of functions (the PS… calls), so both are wrapped.
#define DL_RUN_WRAP(member, name, wrapper, original)                                                   \
    do {                                                                                                   \
        original = table->member;                                                                          \
        table->member = wrapper;                                                                           \
        Method method = class_getInstanceMethod(cls, sel_registerName(name));                                 \
        if (method)                                                                                        \
            method_setImplementation(method, (IMP)wrapper);                                                \
    } while (0)

// ---- clips kept whole across a saved state

// GNUstep's cairo graphics state makes a saved state's copy with only the
// rectangles of its clip: a clip of curves (an oval's) comes out as its
// bounding box, and drawing inside the saved state spills past the curve,
// as Core Graphics never lets it. Each state's cairo context carries the
// clips made in it (in device space) beside GNUstep's, so a copy has them
// applied again over the bounding box GNUstep gives it, which leaves the
// clip exact; a cleared clip forgets them. A restore is whole already: the
// saved state's own context never lost its clip.

typedef struct DLRunClip {
    cairo_path_data_t* data;  // device space
    int count;
    cairo_fill_rule_t rule;
    struct DLRunClip* next;
} DLRunClip;

static const cairo_user_data_key_t dlRunClipsKey;

static void dlRunFreeClips(void* data)
{
    for (DLRunClip* clip = data; clip;) {
        DLRunClip* next = clip->next;
        free(clip->data);
        free(clip);
        clip = next;
    }
}

static cairo_t* dlRunCairoOf(id gstate)
{
    cairo_t* cr = NULL;
    if (gstate)
        object_getInstanceVariable(gstate, "_ct", (void**)&cr);
    return cr;
}

static DLRunClip* dlRunNewClip(const cairo_path_data_t* data, int count, cairo_fill_rule_t rule)
{
    DLRunClip* clip = calloc(1, sizeof *clip);
    clip->data = malloc((count > 0 ? count : 1) * sizeof *data);
    if (count > 0)
        memcpy(clip->data, data, count * sizeof *data);
    clip->count = count;
    clip->rule = rule;
    return clip;
}

// `cr` given the clips of a list and, when `added`, one more after them.
static void dlRunKeepClips(cairo_t* cr, const DLRunClip* clips, const DLRunClip* added)
{
    DLRunClip* head = NULL;
    DLRunClip** tail = &head;
    for (const DLRunClip* clip = clips; clip; clip = clip->next) {
        *tail = dlRunNewClip(clip->data, clip->count, clip->rule);
        tail = &(*tail)->next;
    }
    if (added)
        *tail = dlRunNewClip(added->data, added->count, added->rule);
    cairo_set_user_data(cr, &dlRunClipsKey, head, dlRunFreeClips);
}

static void (*dlRunStateClip)(id, SEL);
static void (*dlRunStateEoclip)(id, SEL);
static void (*dlRunStateInitclip)(id, SEL);
static id (*dlRunStateCopy)(id, SEL, NSZone*);

// The state's current path (GNUstep's own, in the space of the context's
// matrix) as a device-space path, kept before the clip is made of it.
static void dlRunRecordClip(id gstate, cairo_fill_rule_t rule)
{
    cairo_t* cr = dlRunCairoOf(gstate);
    NSBezierPath* path = nil;
    object_getInstanceVariable(gstate, "path", (void**)&path);
    if (!cr || !path)
        return;
    cairo_t* scratch = cairo_create(cairo_get_target(cr));
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(scratch, &matrix);
    const NSInteger count = [path elementCount];
    for (NSInteger i = 0; i < count; ++i) {
        NSPoint p[3];
        switch ([path elementAtIndex: i associatedPoints: p]) {
        case NSMoveToBezierPathElement: cairo_move_to(scratch, p[0].x, p[0].y); break;
        case NSLineToBezierPathElement: cairo_line_to(scratch, p[0].x, p[0].y); break;
        case NSCurveToBezierPathElement: cairo_curve_to(scratch, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case NSClosePathBezierPathElement: cairo_close_path(scratch); break;
        default: break;
        }
    }
    cairo_identity_matrix(scratch);
    cairo_path_t* device = cairo_copy_path(scratch);
    if (device->status == CAIRO_STATUS_SUCCESS) {
        const DLRunClip added = {device->data, device->num_data, rule, NULL};
        dlRunKeepClips(cr, cairo_get_user_data(cr, &dlRunClipsKey), &added);
    }
    cairo_path_destroy(device);
    cairo_destroy(scratch);
}

static void dlRunWrappedStateClip(id self, SEL _cmd)
{
    dlRunRecordClip(self, CAIRO_FILL_RULE_WINDING);
    dlRunStateClip(self, _cmd);
}
static void dlRunWrappedStateEoclip(id self, SEL _cmd)
{
    dlRunRecordClip(self, CAIRO_FILL_RULE_EVEN_ODD);
    dlRunStateEoclip(self, _cmd);
}
static void dlRunWrappedStateInitclip(id self, SEL _cmd)
{
    dlRunStateInitclip(self, _cmd);
    if (dlRunCairoOf(self))
        cairo_set_user_data(dlRunCairoOf(self), &dlRunClipsKey, NULL, NULL);
}
static id dlRunWrappedStateCopy(id self, SEL _cmd, NSZone* zone)
{
    id copy = dlRunStateCopy(self, _cmd, zone);
    cairo_t* from = dlRunCairoOf(self);
    cairo_t* to = dlRunCairoOf(copy);
    const DLRunClip* clips = from ? cairo_get_user_data(from, &dlRunClipsKey) : NULL;
    if (!clips || !to || to == from)
        return copy;
    // Applied in device space; the copy's current path and settings stay.
    cairo_path_t* current = cairo_copy_path(to);
    cairo_matrix_t matrix;
    cairo_get_matrix(to, &matrix);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(to);
    cairo_identity_matrix(to);
    for (const DLRunClip* clip = clips; clip; clip = clip->next) {
        const cairo_path_t path = {CAIRO_STATUS_SUCCESS, clip->data, clip->count};
        cairo_new_path(to);
        cairo_append_path(to, &path);
        cairo_set_fill_rule(to, clip->rule);
        cairo_clip(to);
    }
    cairo_set_fill_rule(to, rule);
    cairo_set_matrix(to, &matrix);
    cairo_new_path(to);
    if (current->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(to, current);
    cairo_path_destroy(current);
    dlRunKeepClips(to, clips, NULL);
    return copy;
}

#define DL_RUN_WRAP_STATE(name, wrapper, original)                                                         \
    do {                                                                                                   \
        Method method = class_getInstanceMethod(stateClass, sel_registerName(name));                       \
        if (!method)                                                                                       \
            return 0;                                                                                      \
        original = (void*)method_setImplementation(method, (IMP)wrapper);                                  \
    } while (0)

static int dlRunInstallClipKeeping(NSGraphicsContext* context)
{
    id gstate = nil;
    object_getInstanceVariable(context, "gstate", (void**)&gstate);
    Class stateClass = [gstate class];
    if (!gstate || !dlRunCairoOf(gstate))
        return 0;
    DL_RUN_WRAP_STATE("DPSclip", dlRunWrappedStateClip, dlRunStateClip);
    DL_RUN_WRAP_STATE("DPSeoclip", dlRunWrappedStateEoclip, dlRunStateEoclip);
    DL_RUN_WRAP_STATE("DPSinitclip", dlRunWrappedStateInitclip, dlRunStateInitclip);
    DL_RUN_WRAP_STATE("copyWithZone:", dlRunWrappedStateCopy, dlRunStateCopy);
    return 1;
}

static int dlRunInstallImageBridge(void);

int DLRunInstall(void)
{
    NSGraphicsContext* context = [NSGraphicsContext currentContext];
    Class cls = [context class];
    gsMethodTable* table = NULL;
    object_getInstanceVariable(context, "methods", (void**)&table);
    if (!table)
        return 0;
    DL_RUN_WRAP(DPSgsave, "DPSgsave", dlRunWrappedGsave, dlRunGsave);
    DL_RUN_WRAP(DPSgrestore, "DPSgrestore", dlRunWrappedGrestore, dlRunGrestore);
    DL_RUN_WRAP(DPSfill, "DPSfill", dlRunWrappedFill, dlRunFill);
    DL_RUN_WRAP(DPSeofill, "DPSeofill", dlRunWrappedEofill, dlRunEofill);
    DL_RUN_WRAP(DPSstroke, "DPSstroke", dlRunWrappedStroke, dlRunStroke);
    DL_RUN_WRAP(DPSrectfill____, "DPSrectfill::::", dlRunWrappedRectfill, dlRunRectfill);
    DL_RUN_WRAP(GSDrawImage__, "GSDrawImage::", dlRunWrappedDrawImage, dlRunDrawImage);
    DL_RUN_WRAP(DPSshfill, "DPSshfill:", dlRunWrappedShfill, dlRunShfill);
    if (!dlRunInstallClipKeeping(context)) {
        fprintf(stderr, "the cairo graphics state's clip operations cannot be wrapped\n");
        return 0;
    }
    if (!dlRunInstallImageBridge()) {
        fprintf(stderr, "-[NSImage CGImageForProposedRect:context:hints:] cannot be replaced\n");
        return 0;
    }
    DLRunResetState();
    return 1;
}

// ---- the context

void CGContextSaveGState(CGContextRef c) { [NSGraphicsContext saveGraphicsState]; }
void CGContextRestoreGState(CGContextRef c) { [NSGraphicsContext restoreGraphicsState]; }

static NSAffineTransform* dlRunTransform(CGAffineTransform t)
{
    NSAffineTransform* transform = [NSAffineTransform transform];
    NSAffineTransformStruct m = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    [transform setTransformStruct: m];
    return transform;
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) { [dlRunTransform(t) concat]; }
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) { CGContextConcatCTM(c, CGAffineTransformMakeTranslation(tx, ty)); }
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) { CGContextConcatCTM(c, CGAffineTransformMakeScale(sx, sy)); }
void CGContextRotateCTM(CGContextRef c, CGFloat angle) { CGContextConcatCTM(c, CGAffineTransformMakeRotation(angle)); }
CGAffineTransform CGContextGetCTM(CGContextRef c)
{
    const NSAffineTransformStruct m = [[[NSGraphicsContext currentContext] GSCurrentCTM] transformStruct];
    return (CGAffineTransform){m.m11, m.m12, m.m21, m.m22, m.tX, m.tY};
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) { dlRunTop()->alpha = fmax(0, fmin(1, alpha)); }
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) { dlRunTop()->blendMode = mode; }

void CGContextBeginTransparencyLayer(CGContextRef c, CFDictionaryRef auxiliaryInfo)
{
    const DLRunState composite = *dlRunTop();
    if (dlRunBeginLayer(composite))
        *dlRunTop() = (DLRunState){1, kCGBlendModeNormal};
}
void CGContextBeginTransparencyLayerWithRect(CGContextRef c, CGRect rect, CFDictionaryRef auxInfo)
{
    CGContextBeginTransparencyLayer(c, auxInfo);
}
void CGContextEndTransparencyLayer(CGContextRef c)
{
    if (dlRunLayerCount == 0)
        return;
    const DLRunState composite = dlRunLayers[dlRunLayerCount - 1].composite;
    dlRunEndLayer();
    *dlRunTop() = composite;
}

void CGContextClipToRect(CGContextRef c, CGRect rect) { NSRectClip(rect); }

// The context's current path is GNUstep's. Clipping consumes it, as Core
// Graphics does (PostScript's clip keeps it). The line settings go into
// GNUstep's graphics state; their enumerations count as PostScript's do.
void CGContextBeginPath(CGContextRef c) { DPSnewpath(GSCurrentContext()); }
void CGContextAddRect(CGContextRef c, CGRect rect)
{
    NSGraphicsContext* context = GSCurrentContext();
    rect = CGRectStandardize(rect);
    DPSmoveto(context, rect.origin.x, rect.origin.y);
    DPSlineto(context, rect.origin.x + rect.size.width, rect.origin.y);
    DPSlineto(context, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height);
    DPSlineto(context, rect.origin.x, rect.origin.y + rect.size.height);
    DPSclosepath(context);
}
void CGContextClip(CGContextRef c)
{
    DPSclip(GSCurrentContext());
    DPSnewpath(GSCurrentContext());
}
void CGContextEOClip(CGContextRef c)
{
    DPSeoclip(GSCurrentContext());
    DPSnewpath(GSCurrentContext());
}
void CGContextSetLineWidth(CGContextRef c, CGFloat width) { DPSsetlinewidth(GSCurrentContext(), width); }
void CGContextSetLineCap(CGContextRef c, CGLineCap cap) { DPSsetlinecap(GSCurrentContext(), (int)cap); }
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) { DPSsetlinejoin(GSCurrentContext(), (int)join); }
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit) { DPSsetmiterlimit(GSCurrentContext(), limit); }
// No lengths, or none of them, is a solid line.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count)
{
    DPSsetdash(GSCurrentContext(), count ? lengths : NULL, lengths ? (NSInteger)count : 0, phase);
    DLRunDash* dash = &dlRunDashes[dlRunDepth];
    *dash = (DLRunDash){phase, 0, {0}};
    for (size_t i = 0; lengths && i < count && i < DLRunMaxDashes; ++i)
        dash->lengths[dash->count++] = fmax(0, lengths[i]);
}
CGRect CGContextGetClipBoundingBox(CGContextRef c) { return CGRectInfinite; }
// Not drawn, only kept (a shadow set without a colour has Core Graphics'
// default one).
DLRunShadow dlRunLastShadow;
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color)
{
    dlRunLastShadow = (DLRunShadow){dlRunLastShadow.count + 1, offset.width, offset.height, blur, color != NULL};
}
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur)
{
    CGContextSetShadowWithColor(c, offset, blur, NULL);
    dlRunLastShadow.colored = 1;
}
void DLRunExpectShadow(const char* what, double blur, double width, double height)
{
    const DLRunShadow s = dlRunLastShadow;
    if (s.count == 0 || fabs(s.blur - blur) > 1e-6 || fabs(s.width - width) > 1e-6 || fabs(s.height - height) > 1e-6)
        [NSException raise: @"ShadowMismatch"
                     format: @"%s: %s blur %g offset (%g, %g), wanted blur %g offset (%g, %g)", what,
                             s.count ? "set" : "none set,", s.blur, s.width, s.height, blur, width, height];
}
void CGContextSetPatternPhase(CGContextRef c, CGSize phase) {}

// Device space is the space of the surface drawn on, which the CTM reaches.
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c) { return CGContextGetCTM(c); }
CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint p) { return CGPointApplyAffineTransform(p, CGContextGetCTM(c)); }
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize s) { return CGSizeApplyAffineTransform(s, CGContextGetCTM(c)); }
CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect r) { return CGRectApplyAffineTransform(r, CGContextGetCTM(c)); }
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint p)
{
    return CGPointApplyAffineTransform(p, CGAffineTransformInvert(CGContextGetCTM(c)));
}
CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize s)
{
    return CGSizeApplyAffineTransform(s, CGAffineTransformInvert(CGContextGetCTM(c)));
}
CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect r)
{
    return CGRectApplyAffineTransform(r, CGAffineTransformInvert(CGContextGetCTM(c)));
}

// ---- images: an image's CGImageRef is the NSImage itself

// What -[NSImage CGImageForProposedRect:context:hints:] answers in the run:
// the image, which CGContextDrawImage draws. (GNUstep's own answer is no
// image Core Graphics calls here could draw.)
static CGImageRef dlRunImageOfNSImage(NSImage* self, SEL _cmd, NSRect* proposedDestRect,
                                      NSGraphicsContext* context, NSDictionary* hints)
{
    return (CGImageRef)self;
}

static int dlRunInstallImageBridge(void)
{
    // Added where GNUstep declares the method but does not carry it.
    const SEL selector = @selector(CGImageForProposedRect:context:hints:);
    Method method = class_getInstanceMethod([NSImage class], selector);
    if (method) {
        method_setImplementation(method, (IMP)dlRunImageOfNSImage);
        return 1;
    }
    char types[64];
    snprintf(types, sizeof types, "%s@:%s@@", @encode(CGImageRef), @encode(NSRect*));
    return class_addMethod([NSImage class], selector, (IMP)dlRunImageOfNSImage, types) ? 1 : 0;
}

// The image fills the rectangle upright in the current user space, its
// first row at the rectangle's greatest y, as Core Graphics draws it: on a
// context whose space has y running down the picture comes out upside
// down. GNUstep's image drawing knows nothing of the transform the harness
// flips a canvas with, so it draws just so.
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image)
{
    if (!image) {
        if (!dlRunUnsupportedCall)
            dlRunUnsupportedCall = "CGContextDrawImage without an image";
        return;
    }
    rect = CGRectStandardize(rect);
    // One painting operation under the state's alpha and blend mode: the
    // image drawing of AppKit does not pass through the wrapped operations.
    DL_RUN_PAINT([(NSImage*)image drawInRect: rect fromRect: NSZeroRect operation: NSCompositeSourceOver fraction: 1]);
}

// ---- colours and gradients: a Core Graphics colour is an AppKit colour
// (the iOS shim's CGColor answers the one it wraps), a gradient is an
// NSGradient, and each Core Foundation object is an Objective-C object,
// retained and released as one.

static void dlRunReport(const char* call)
{
    if (!dlRunUnsupportedCall)
        dlRunUnsupportedCall = call;
}

CFTypeRef CFRetain(CFTypeRef object)
{
    if (!object)
        dlRunReport("CFRetain without an object");
    return object ? (CFTypeRef)[(id)object retain] : NULL;
}
void CFRelease(CFTypeRef object)
{
    if (!object)
        dlRunReport("CFRelease without an object");
    [(id)object release];
}
CFTypeRef CFAutorelease(CFTypeRef object)
{
    if (!object)
        dlRunReport("CFAutorelease without an object");
    return object ? (CFTypeRef)[(id)object autorelease] : NULL;
}

CGFloat CGColorGetAlpha(CGColorRef color)
{
    if (![(id)color isKindOfClass: [NSColor class]]) {
        dlRunReport("CGColorGetAlpha without a colour");
        return 1;
    }
    return [(NSColor*)color alphaComponent];
}

// The colours at the locations, or evenly from 0 to 1 when none are given.
// The colour space is Core Graphics' default one (none is passed) or the
// device's: both are sRGB to the run.
CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef space, CFArrayRef colors, const CGFloat* locations)
{
    NSArray* list = (NSArray*)colors;
    const NSUInteger count = [list count];
    if (count < 2) {
        dlRunReport("CGGradientCreateWithColors with fewer than two colours");
        return NULL;
    }
    for (id color in list)
        if (![color isKindOfClass: [NSColor class]]) {
            dlRunReport("CGGradientCreateWithColors with something not a colour");
            return NULL;
        }
    CGFloat* even = NULL;
    if (!locations) {
        even = malloc(count * sizeof *even);
        for (NSUInteger i = 0; i < count; ++i)
            even[i] = (CGFloat)i / (count - 1);
    }
    NSGradient* gradient = [[NSGradient alloc] initWithColors: list
                                                  atLocations: locations ? locations : even
                                                   colorSpace: [NSColorSpace genericRGBColorSpace]];
    free(even);
    return (CGGradientRef)gradient;
}
CGGradientRef CGGradientRetain(CGGradientRef gradient) { return (CGGradientRef)[(id)gradient retain]; }
void CGGradientRelease(CGGradientRef gradient) { [(id)gradient release]; }

// GNUstep's NSGradient paints beyond both ends of the axis whatever its
// options, as Core Graphics does only when asked. A side Core Graphics
// leaves unpainted is given a stretch of the axis of its own, beyond the
// gradient's end, in clear colour, which the painting then extends: the
// axis runs from `t0` to `t1` of the original one (0 and 1 where the side
// is painted), and the stops move along with it.
static NSGradient* dlRunGradientOnAxis(NSGradient* gradient, CGFloat t0, CGFloat t1)
{
    const NSInteger count = [gradient numberOfColorStops];
    NSMutableArray* colors = [NSMutableArray array];
    CGFloat* locations = malloc((count + 4) * sizeof *locations);
    NSInteger n = 0;
    const CGFloat length = t1 - t0, step = 1e-4;
    for (NSInteger i = 0; i < count; ++i) {
        NSColor* color = nil;
        CGFloat location = 0;
        [gradient getColor: &color location: &location atIndex: i];
        const CGFloat moved = (location - t0) / length;
        if (i == 0 && t0 < 0) {
            [colors addObject: [color colorWithAlphaComponent: 0]];
            locations[n++] = 0;
            [colors addObject: [color colorWithAlphaComponent: 0]];
            locations[n++] = fmax(0, moved - step);
        }
        [colors addObject: color];
        locations[n++] = moved;
        if (i == count - 1 && t1 > 1) {
            [colors addObject: [color colorWithAlphaComponent: 0]];
            locations[n++] = fmin(1, moved + step);
            [colors addObject: [color colorWithAlphaComponent: 0]];
            locations[n++] = 1;
        }
    }
    NSGradient* moved = [[[NSGradient alloc] initWithColors: colors
                                                atLocations: locations
                                                 colorSpace: [gradient colorSpace]] autorelease];
    free(locations);
    return moved;
}

static CGPoint dlRunAlong(CGPoint start, CGPoint end, CGFloat t)
{
    return CGPointMake(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y));
}

// Each one painting operation under the state's alpha and blend mode.
void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint startPoint, CGPoint endPoint,
                                 CGGradientDrawingOptions options)
{
    if (!gradient) {
        dlRunReport("CGContextDrawLinearGradient without a gradient");
        return;
    }
    const CGFloat t0 = (options & kCGGradientDrawsBeforeStartLocation) ? 0 : -1;
    const CGFloat t1 = (options & kCGGradientDrawsAfterEndLocation) ? 1 : 2;
    NSGradient* painted = dlRunGradientOnAxis((NSGradient*)gradient, t0, t1);
    DL_RUN_PAINT([painted drawFromPoint: dlRunAlong(startPoint, endPoint, t0)
                                toPoint: dlRunAlong(startPoint, endPoint, t1)
                                options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation]);
}
// The circles between and beyond the two have their radii in proportion;
// an unpainted side's stretch ends where the radius reaches 0, past which
// nothing is painted anyway.
void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options)
{
    if (!gradient) {
        dlRunReport("CGContextDrawRadialGradient without a gradient");
        return;
    }
    CGFloat t0 = 0, t1 = 1;
    if (!(options & kCGGradientDrawsBeforeStartLocation))
        t0 = startRadius >= endRadius ? -1 : -fmin(1, startRadius / (endRadius - startRadius));
    if (!(options & kCGGradientDrawsAfterEndLocation))
        t1 = endRadius >= startRadius ? 2 : 1 + fmin(1, endRadius / (startRadius - endRadius));
    NSGradient* painted = dlRunGradientOnAxis((NSGradient*)gradient, t0, t1);
    const CGFloat r0 = startRadius + t0 * (endRadius - startRadius), r1 = startRadius + t1 * (endRadius - startRadius);
    DL_RUN_PAINT([painted drawFromCenter: dlRunAlong(startCenter, endCenter, t0)
                                  radius: fmax(0, r0)
                                toCenter: dlRunAlong(startCenter, endCenter, t1)
                                  radius: fmax(0, r1)
                                 options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation]);
}

// ---- Core Graphics paths: a CGPathRef is an NSBezierPath (as a UIKit
// path's CGPath is its own, in the shim)

CGRect CGPathGetBoundingBox(CGPathRef path)
{
    NSBezierPath* p = (NSBezierPath*)path;
    return !p || [p isEmpty] ? CGRectNull : [p controlPointBounds];
}
CGRect CGPathGetPathBoundingBox(CGPathRef path)
{
    NSBezierPath* p = (NSBezierPath*)path;
    return !p || [p isEmpty] ? CGRectNull : [p bounds];
}

// The path's elements added to the context's current path, in user space.
void CGContextAddPath(CGContextRef c, CGPathRef path)
{
    NSGraphicsContext* context = GSCurrentContext();
    NSBezierPath* p = (NSBezierPath*)path;
    const NSInteger count = [p elementCount];
    for (NSInteger i = 0; i < count; ++i) {
        NSPoint q[3];
        switch ([p elementAtIndex: i associatedPoints: q]) {
        case NSMoveToBezierPathElement: DPSmoveto(context, q[0].x, q[0].y); break;
        case NSLineToBezierPathElement: DPSlineto(context, q[0].x, q[0].y); break;
        case NSCurveToBezierPathElement:
            DPScurveto(context, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
            break;
        case NSClosePathBezierPathElement: DPSclosepath(context); break;
        default: break;
        }
    }
}

// The outline of the stroked path, for clipping, as cairo cannot give it:
// the current path, flattened and dashed in user space, becomes polygons
// that together cover what the stroke paints (a quadrilateral per segment,
// the joins between segments, the caps of open ends), each wound
// counterclockwise, so that the non-zero rule fills their union.

typedef struct {
    NSGraphicsContext* context;
    CGFloat half;  // half the line width
    int cap;       // 0 butt, 1 round, 2 square
    int join;      // 0 miter, 1 round, 2 bevel
    CGFloat miterLimit;
} DLRunOutline;

static void dlRunOutlinePolygon(const DLRunOutline* o, const NSPoint* points, int count)
{
    if (count < 3)
        return;
    CGFloat area = 0;
    for (int i = 0; i < count; ++i) {
        const NSPoint a = points[i], b = points[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    if (fabs(area) < 1e-12)
        return;
    for (int k = 0; k < count; ++k) {
        const NSPoint p = points[area > 0 ? k : count - 1 - k];
        if (k == 0)
            DPSmoveto(o->context, p.x, p.y);
        else
            DPSlineto(o->context, p.x, p.y);
    }
    DPSclosepath(o->context);
}

static void dlRunOutlineDisc(const DLRunOutline* o, NSPoint centre)
{
    enum { steps = 48 };
    NSPoint points[steps];
    for (int i = 0; i < steps; ++i)
        points[i] = NSMakePoint(centre.x + o->half * cos(2 * M_PI * i / steps), centre.y + o->half * sin(2 * M_PI * i / steps));
    dlRunOutlinePolygon(o, points, steps);
}

static NSPoint dlRunOffset(NSPoint p, NSPoint direction, CGFloat by)
{
    return NSMakePoint(p.x + direction.x * by, p.y + direction.y * by);
}

// The unit direction from a to b; (0, 0) for a point.
static NSPoint dlRunDirection(NSPoint a, NSPoint b)
{
    const CGFloat dx = b.x - a.x, dy = b.y - a.y, length = hypot(dx, dy);
    return length > 0 ? NSMakePoint(dx / length, dy / length) : NSMakePoint(0, 0);
}

// The join at `v` between a segment arriving in direction d1 and one
// leaving in direction d2.
static void dlRunOutlineJoin(const DLRunOutline* o, NSPoint v, NSPoint d1, NSPoint d2)
{
    const CGFloat cross = d1.x * d2.y - d1.y * d2.x;
    const CGFloat dot = d1.x * d2.x + d1.y * d2.y;
    if (fabs(cross) < 1e-9 && dot > 0)
        return;  // straight on
    if (o->join == 1) {
        dlRunOutlineDisc(o, v);
        return;
    }
    // The outer side is the one the path turns away from.
    const CGFloat side = cross > 0 ? -1 : 1;
    const NSPoint n1 = NSMakePoint(-d1.y * side, d1.x * side), n2 = NSMakePoint(-d2.y * side, d2.x * side);
    const NSPoint a = dlRunOffset(v, n1, o->half), b = dlRunOffset(v, n2, o->half);
    // The miter's length over the line width is 1 / sin(θ / 2), θ the angle between the segments.
    const CGFloat theta = acos(fmax(-1, fmin(1, -dot)));
    const CGFloat ratio = sin(theta / 2) > 1e-9 ? 1 / sin(theta / 2) : INFINITY;
    if (o->join == 0 && ratio <= o->miterLimit) {
        const NSPoint bisector = dlRunDirection(NSMakePoint(0, 0), NSMakePoint(n1.x + n2.x, n1.y + n2.y));
        const NSPoint tip = dlRunOffset(v, bisector, o->half * ratio);
        const NSPoint miter[4] = {v, a, tip, b};
        dlRunOutlinePolygon(o, miter, 4);
    } else {
        const NSPoint bevel[3] = {v, a, b};
        dlRunOutlinePolygon(o, bevel, 3);
    }
}

static void dlRunOutlineCap(const DLRunOutline* o, NSPoint end, NSPoint outward)
{
    if (o->cap == 1) {
        dlRunOutlineDisc(o, end);
    } else if (o->cap == 2) {
        const NSPoint n = NSMakePoint(-outward.y, outward.x);
        const NSPoint far = dlRunOffset(end, outward, o->half);
        const NSPoint square[4] = {dlRunOffset(end, n, o->half), dlRunOffset(far, n, o->half),
                                   dlRunOffset(far, n, -o->half), dlRunOffset(end, n, -o->half)};
        dlRunOutlinePolygon(o, square, 4);
    }
}

// One polyline: its segments, its joins, and its caps when it is open (a
// closed one's last point is its first, and it joins there instead).
static void dlRunOutlinePolyline(const DLRunOutline* o, const NSPoint* points, int count, BOOL closed)
{
    int segments = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const NSPoint d = dlRunDirection(points[i], points[i + 1]);
        if (d.x == 0 && d.y == 0)
            continue;
        ++segments;
        const NSPoint n = NSMakePoint(-d.y, d.x);
        const NSPoint quad[4] = {dlRunOffset(points[i], n, -o->half), dlRunOffset(points[i + 1], n, -o->half),
                                 dlRunOffset(points[i + 1], n, o->half), dlRunOffset(points[i], n, o->half)};
        dlRunOutlinePolygon(o, quad, 4);
    }
    if (segments == 0) {
        // A lone point: round and square caps still paint it.
        if (count > 0 && o->cap != 0 && !closed)
            dlRunOutlineCap(o, points[0], NSMakePoint(1, 0)), dlRunOutlineCap(o, points[0], NSMakePoint(-1, 0));
        return;
    }
    // Joins between consecutive segments of some length.
    NSPoint first = NSMakePoint(0, 0), previous = NSMakePoint(0, 0);
    BOOL haveFirst = NO;
    for (int i = 0; i + 1 < count; ++i) {
        const NSPoint d = dlRunDirection(points[i], points[i + 1]);
        if (d.x == 0 && d.y == 0)
            continue;
        if (!haveFirst) {
            first = d;
            haveFirst = YES;
        } else {
            dlRunOutlineJoin(o, points[i], previous, d);
        }
        previous = d;
    }
    if (closed) {
        dlRunOutlineJoin(o, points[count - 1], previous, first);
        return;
    }
    dlRunOutlineCap(o, points[0], NSMakePoint(-first.x, -first.y));
    dlRunOutlineCap(o, points[count - 1], previous);
}

// A polyline cut into the dash's "on" pieces, each outlined as an open one
// (a closed polyline's last point is its first).
static void dlRunOutlineDashed(const DLRunOutline* o, const DLRunDash* dash, const NSPoint* points, int count,
                               BOOL closed)
{
    CGFloat period = 0;
    for (int i = 0; i < dash->count; ++i)
        period += dash->lengths[i];
    if (dash->count == 0 || period <= 0) {
        dlRunOutlinePolyline(o, points, count, closed);
        return;
    }
    NSPoint* piece = malloc(sizeof(NSPoint) * (size_t)(2 * count + 2));
    int pieceCount = 0;
    // Where the phase puts the start within the pattern.
    CGFloat into = fmod(fmax(0, dash->phase), period);
    int index = 0;
    while (into >= dash->lengths[index]) {
        into -= dash->lengths[index];
        index = (index + 1) % dash->count;
    }
    CGFloat left = dash->lengths[index] - into;
    BOOL on = index % 2 == 0;
    if (on)
        piece[pieceCount++] = points[0];
    for (int i = 0; i + 1 < count; ++i) {
        NSPoint a = points[i];
        const NSPoint b = points[i + 1];
        CGFloat length = hypot(b.x - a.x, b.y - a.y);
        const NSPoint d = dlRunDirection(a, b);
        while (length > left) {
            a = dlRunOffset(a, d, left);
            length -= left;
            if (on) {
                piece[pieceCount++] = a;
                dlRunOutlinePolyline(o, piece, pieceCount, NO);
                pieceCount = 0;
            } else {
                piece[pieceCount++] = a;
            }
            on = !on;
            index = (index + 1) % dash->count;
            left = dash->lengths[index];
        }
        left -= length;
        if (on)
            piece[pieceCount++] = b;
    }
    if (on && pieceCount > 1)
        dlRunOutlinePolyline(o, piece, pieceCount, NO);
    free(piece);
}

// The current path becomes the outline of its stroke under the current line
// width, cap, join, miter limit and dash.
void CGContextReplacePathWithStrokedPath(CGContextRef c)
{
    NSGraphicsContext* context = GSCurrentContext();
    id gstate = nil;
    NSBezierPath* devicePath = nil;
    object_getInstanceVariable(context, "gstate", (void**)&gstate);
    if (gstate)
        object_getInstanceVariable(gstate, "path", (void**)&devicePath);
    DLRunOutline outline = {context, 0, 0, 0, 10};
    CGFloat width = 1;
    DPScurrentlinewidth(context, &width);
    DPScurrentlinecap(context, &outline.cap);
    DPScurrentlinejoin(context, &outline.join);
    DPScurrentmiterlimit(context, &outline.miterLimit);
    outline.half = fabs(width) / 2;
    // GNUstep keeps the path in its device space: back into user space,
    // where the line's settings apply.
    NSBezierPath* path = [[devicePath copy] autorelease];
    NSAffineTransform* toUser = [[[context GSCurrentCTM] copy] autorelease];
    [toUser invert];
    [path transformUsingAffineTransform: toUser];
    [path setFlatness: 0.05];
    path = [path bezierPathByFlatteningPath];
    DPSnewpath(context);
    if (!path || outline.half <= 0)
        return;
    const NSInteger count = [path elementCount];
    NSPoint* points = malloc(sizeof(NSPoint) * (size_t)(count + 2));
    int used = 0;
    NSPoint start = NSMakePoint(0, 0);
    const DLRunDash dash = dlRunDashes[dlRunDepth];
    for (NSInteger i = 0; i <= count; ++i) {
        NSPoint q[3];
        const NSBezierPathElement element = i < count ? [path elementAtIndex: i associatedPoints: q] : NSMoveToBezierPathElement;
        if (element == NSMoveToBezierPathElement) {
            if (used > 0)
                dlRunOutlineDashed(&outline, &dash, points, used, NO);
            used = 0;
            if (i < count)
                points[used++] = start = q[0];
        } else if (element == NSClosePathBezierPathElement) {
            if (used > 0) {
                if (!NSEqualPoints(points[used - 1], start))
                    points[used++] = start;
                dlRunOutlineDashed(&outline, &dash, points, used, YES);
            }
            // A segment after the close starts again at the subpath's start.
            used = 0;
        } else if (element == NSLineToBezierPathElement) {
            if (used == 0)
                points[used++] = start;
            points[used++] = q[0];
        }
    }
    free(points);
}

// ---- calls the check draws nothing with: a drawing that makes one is
// reported, so it cannot pass for drawn

const char* dlRunUnsupportedCall;

#define DL_RUN_UNSUPPORTED(declaration, result)                                                            \
    declaration                                                                                            \
    {                                                                                                      \
        if (!dlRunUnsupportedCall)                                                                         \
            dlRunUnsupportedCall = __func__;                                                               \
        result;                                                                                            \
    }

DL_RUN_UNSUPPORTED(void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image), )
DL_RUN_UNSUPPORTED(void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color), )
DL_RUN_UNSUPPORTED(void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color), )
DL_RUN_UNSUPPORTED(void CGContextFillRect(CGContextRef c, CGRect rect), )
DL_RUN_UNSUPPORTED(void CGContextStrokeRect(CGContextRef c, CGRect rect), )
DL_RUN_UNSUPPORTED(void CGContextFillPath(CGContextRef c), )
DL_RUN_UNSUPPORTED(void CGContextStrokePath(CGContextRef c), )
DL_RUN_UNSUPPORTED(CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha), return NULL)
DL_RUN_UNSUPPORTED(const CGFloat* CGColorGetComponents(CGColorRef color), return NULL)
DL_RUN_UNSUPPORTED(size_t CGColorGetNumberOfComponents(CGColorRef color), return 0)
DL_RUN_UNSUPPORTED(CGColorRef CGColorRetain(CGColorRef color), return color)
DL_RUN_UNSUPPORTED(void CGColorRelease(CGColorRef color), )
DL_RUN_UNSUPPORTED(CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void), return NULL)
DL_RUN_UNSUPPORTED(void CGColorSpaceRelease(CGColorSpaceRef space), )
DL_RUN_UNSUPPORTED(CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef s, const CGFloat* c,
                                                                     const CGFloat* l, size_t n),
                   return NULL)
DL_RUN_UNSUPPORTED(size_t CGImageGetWidth(CGImageRef image), return 0)
DL_RUN_UNSUPPORTED(size_t CGImageGetHeight(CGImageRef image), return 0)
DL_RUN_UNSUPPORTED(CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect), return NULL)
DL_RUN_UNSUPPORTED(void CGImageRelease(CGImageRef image), )
