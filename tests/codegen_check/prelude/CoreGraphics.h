// Core Graphics as generated code uses it, declared from the public API
// reference: GNUstep has none of it beyond a few opaque types. Only
// declarations: the check compiles for syntax and declarations, never links.
#pragma once

// Gives generated code the types, constants and signatures a compiler needs to check its drawing
// calls: geometry values first, then operations on a drawing context, then the colours, gradients,
// paths and images handed to it. The geometry names alias the Foundation structs, so a CGRect
// passes to an NSRect parameter with no conversion. Nothing is included here, so NSPoint, NSSize,
// NSRect, CGFloat, bool, size_t and the fixed-width integers must already be declared when this is
// read.
typedef NSPoint CGPoint;
typedef NSSize CGSize;
typedef NSRect CGRect;
// Points are row vectors: x' = a*x + c*y + tx and y' = b*x + d*y + ty. With a=2, d=3, tx=10, ty=20
// and b=c=0, the point (1, 1) lands on (12, 23).
typedef struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
} CGAffineTransform;

// An untyped pointer, so each of the reference types below converts to it without a cast, while
// the distinct structs behind the others let the compiler report a string passed as an array.
typedef const void* CFTypeRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFString* CFStringRef;
void CFRelease(CFTypeRef object);
CFTypeRef CFRetain(CFTypeRef object);
CFTypeRef CFAutorelease(CFTypeRef object);

typedef struct CGContext* CGContextRef;
typedef struct CGColor* CGColorRef;
typedef struct CGImage* CGImageRef;
// Pointer to const, over the same struct as the mutable form: a mutable path passes where a path
// is read, but the reverse drops const and is reported.
typedef const struct CGPath* CGPathRef;
typedef struct CGPath* CGMutablePathRef;
typedef struct CGGradient* CGGradientRef;
typedef struct CGColorSpace* CGColorSpaceRef;

// Distinct enumeration types with a fixed underlying type, as the public
// API declares them: one passed where another is expected is reported.
typedef enum CGBlendMode : int32_t {
    kCGBlendModeNormal, kCGBlendModeMultiply, kCGBlendModeScreen, kCGBlendModeOverlay, kCGBlendModeDarken,
    kCGBlendModeLighten, kCGBlendModeColorDodge, kCGBlendModeColorBurn, kCGBlendModeSoftLight, kCGBlendModeHardLight,
    kCGBlendModeDifference, kCGBlendModeExclusion, kCGBlendModeHue, kCGBlendModeSaturation, kCGBlendModeColor,
    kCGBlendModeLuminosity, kCGBlendModeClear, kCGBlendModeCopy, kCGBlendModeSourceIn, kCGBlendModeSourceOut,
    kCGBlendModeSourceAtop, kCGBlendModeDestinationOver, kCGBlendModeDestinationIn, kCGBlendModeDestinationOut,
    kCGBlendModeDestinationAtop, kCGBlendModeXOR, kCGBlendModePlusDarker, kCGBlendModePlusLighter
} CGBlendMode;
// Bit flags, so both ends are extended with 1 | 2 = 3, and 0 paints nothing beyond either end. In
// C the result of the | is an integer that converts back implicitly; C++ would need a cast.
typedef enum CGGradientDrawingOptions : uint32_t {
    kCGGradientDrawsBeforeStartLocation = 1,
    kCGGradientDrawsAfterEndLocation = 2
} CGGradientDrawingOptions;
typedef enum CGLineCap : int32_t { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare } CGLineCap;
typedef enum CGLineJoin : int32_t { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel } CGLineJoin;

extern const CGPoint CGPointZero;
extern const CGSize CGSizeZero;
extern const CGRect CGRectZero;
// Not the same as the zero rectangle: this one means "no rectangle", leaves the other operand of a
// union unchanged, and is what an intersection of disjoint rectangles gives.
extern const CGRect CGRectNull;
extern const CGRect CGRectInfinite;
extern const CGAffineTransform CGAffineTransformIdentity;

CGPoint CGPointMake(CGFloat x, CGFloat y);
CGSize CGSizeMake(CGFloat width, CGFloat height);
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);
CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);
// Moves each side inwards, so a width of 10 with dx = 2 becomes 6; negative values grow the
// rectangle.
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectStandardize(CGRect rect);
// Rounds outwards, never to nearest: x = 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to 2.
CGRect CGRectIntegral(CGRect rect);
CGRect CGRectUnion(CGRect r1, CGRect r2);
CGRect CGRectIntersection(CGRect r1, CGRect r2);
bool CGRectIsEmpty(CGRect rect);
bool CGRectIsNull(CGRect rect);
bool CGRectEqualToRect(CGRect rect1, CGRect rect2);
bool CGSizeEqualToSize(CGSize size1, CGSize size2);
bool CGPointEqualToPoint(CGPoint point1, CGPoint point2);

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
// The new step applies before t, unlike appending it with a concat. With t scaling by 2,
// translating by 5 takes x = 1 to (1 + 5) * 2 = 12.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
// Applies t1 first, then t2, so order matters: scaling by 2 and then translating by 5 takes x = 1
// to 7.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
// A size has no position, so tx and ty play no part here.
CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t);
CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t);

// Saves and restores must pair up. Restoring is also how a clip is widened again, since the clip
// calls below can only narrow it.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef c);
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
// Needs its matching end call; what is drawn in between is composited as one picture, so a shadow
// or alpha set beforehand applies to the group and not to each shape.
void CGContextBeginTransparencyLayer(CGContextRef c, CFDictionaryRef auxiliaryInfo);
void CGContextBeginTransparencyLayerWithRect(CGContextRef c, CGRect rect, CFDictionaryRef auxInfo);
void CGContextEndTransparencyLayer(CGContextRef c);
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClip(CGContextRef c);
void CGContextEOClip(CGContextRef c);
CGRect CGContextGetClipBoundingBox(CGContextRef c);
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur);
// The offset ignores the current transform, so code drawing under a scale has to scale the offset
// itself. A NULL colour turns the shadow off.
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color);
void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint startPoint, CGPoint endPoint,
                                 CGGradientDrawingOptions options);
void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options);
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image);
void CGContextSetPatternPhase(CGContextRef c, CGSize phase);
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point);
CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size);
CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect);
CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point);
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size);
CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect);
void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color);
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextBeginPath(CGContextRef c);
void CGContextAddPath(CGContextRef c, CGPathRef path);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextReplacePathWithStrokedPath(CGContextRef c);
// Filling, like stroking and clipping, consumes the current path, so a shape both filled and
// stroked has to be added twice.
void CGContextFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit);
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count);

// Names with Create or Copy hand the caller a reference to release; those with Get, such as the
// components below, only lend.
CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha);
CGFloat CGColorGetAlpha(CGColorRef color);
const CGFloat* CGColorGetComponents(CGColorRef color);
// Counts alpha too: an RGB colour has 4 components and a grey one 2, so indexing must not assume
// 4.
size_t CGColorGetNumberOfComponents(CGColorRef color);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);

CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef space, CFArrayRef colors, const CGFloat* locations);
// The components hold count colours with alpha, so three RGB stops need 3 * 4 = 12 values but only
// 3 locations.
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count);
CGGradientRef CGGradientRetain(CGGradientRef gradient);
void CGGradientRelease(CGGradientRef gradient);

// Includes the control points of curves, unlike the next function. For a cubic from (0, 0) to (10,
// 0) with controls (0, 10) and (10, 10), this height is 10 and the other is 7.5.
CGRect CGPathGetBoundingBox(CGPathRef path);
CGRect CGPathGetPathBoundingBox(CGPathRef path);

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
void CGImageRelease(CGImageRef image);
