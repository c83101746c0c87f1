// The UIKit the engine's iOS drawing code calls, over GNUstep's AppKit and
// the Core Graphics stand-in, so iOS drawings run beside the macOS ones.
// Written from UIKit's public API reference; it holds only what the
// generated drawing calls. A message it lacks raises (the harness reports
// the exception with the selector's name); a function it lacks reports
// itself as not carried out, so neither can pass for drawn.
//
// The harness draws an iOS canvas as UIKit sets its context up: origin at
// the top left, y running down. UIKit's own conventions follow from that:
// arcs turn clockwise on the screen when their angle grows, "top" corners
// are those of the smallest y, and images come out upright.
//
// A Core Graphics colour here is the AppKit colour a UIColor wraps, as the
// stand-in knows colours; an image's CGImage is its AppKit image, as the
// stand-in draws images.

#import <AppKit/AppKit.h>
#include "CoreGraphics.h"
#include "RunHarness.h"

#include <math.h>

// ---- what the iOS prelude declares, as this file defines it

typedef NSUInteger UIRectCorner;
enum { UIRectCornerTopLeft = 1 << 0, UIRectCornerTopRight = 1 << 1, UIRectCornerBottomLeft = 1 << 2,
       UIRectCornerBottomRight = 1 << 3 };
typedef struct UIEdgeInsets {
    CGFloat top, left, bottom, right;
} UIEdgeInsets;
typedef struct UIOffset {
    CGFloat horizontal, vertical;
} UIOffset;
typedef CGFloat UIFontWeight;

@interface UIColor : NSObject <NSCopying> {
    NSColor* _color;
}
@end

@interface UIBezierPath : NSObject <NSCopying> {
    NSBezierPath* _path;
}
@end

@interface UIFont : NSObject <NSCopying> {
    NSFont* _font;
}
@end

@interface UIImage : NSObject {
    NSImage* _image;
}
@end

// ---- functions the shim lacks

#define DL_SHIM_UNSUPPORTED(declaration, result)                                                           \
    declaration                                                                                            \
    {                                                                                                      \
        if (!dlRunUnsupportedCall)                                                                         \
            dlRunUnsupportedCall = __func__;                                                               \
        result;                                                                                            \
    }

DL_SHIM_UNSUPPORTED(void UIGraphicsPushContext(CGContextRef context), )
DL_SHIM_UNSUPPORTED(void UIGraphicsPopContext(void), )
DL_SHIM_UNSUPPORTED(void UIRectFill(CGRect rect), )
DL_SHIM_UNSUPPORTED(void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode), )
DL_SHIM_UNSUPPORTED(void UIRectFrame(CGRect rect), )

// The constants the prelude declares, with UIKit's values.
const UIFontWeight UIFontWeightUltraLight = -0.8, UIFontWeightThin = -0.6, UIFontWeightLight = -0.4,
                   UIFontWeightRegular = 0, UIFontWeightMedium = 0.23, UIFontWeightSemibold = 0.3,
                   UIFontWeightBold = 0.4, UIFontWeightHeavy = 0.56, UIFontWeightBlack = 0.62;
const UIEdgeInsets UIEdgeInsetsZero = {0, 0, 0, 0};
NSString* const UITextAttributeTextShadowOffset = @"UITextAttributeTextShadowOffset";
NSString* const UITextAttributeTextShadowColor = @"UITextAttributeTextShadowColor";

UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right)
{
    return (UIEdgeInsets){top, left, bottom, right};
}
CGRect UIEdgeInsetsInsetRect(CGRect rect, UIEdgeInsets insets)
{
    return CGRectMake(rect.origin.x + insets.left, rect.origin.y + insets.top,
                      rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom);
}
UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) { return (UIOffset){horizontal, vertical}; }

// ---- the context

// The stand-in's calls act on the current AppKit context, whichever
// context they are given: the context is that one.
CGContextRef UIGraphicsGetCurrentContext(void) { return (CGContextRef)[NSGraphicsContext currentContext]; }
void UIRectClip(CGRect rect) { NSRectClip(rect); }

// ---- colours

@implementation UIColor

- (instancetype)initWithNSColor: (NSColor*)color
{
    if ((self = [super init]))
        _color = [color retain];
    return self;
}
- (void)dealloc
{
    [_color release];
    [super dealloc];
}
- (id)copyWithZone: (NSZone*)zone { return [self retain]; }

+ (UIColor*)dlShimColor: (NSColor*)color { return [[[self alloc] initWithNSColor: color] autorelease]; }
+ (UIColor*)colorWithRed: (CGFloat)red green: (CGFloat)green blue: (CGFloat)blue alpha: (CGFloat)alpha
{
    return [self dlShimColor: [NSColor colorWithRed: red green: green blue: blue alpha: alpha]];
}
+ (UIColor*)colorWithHue: (CGFloat)hue saturation: (CGFloat)saturation brightness: (CGFloat)brightness alpha: (CGFloat)alpha
{
    return [self dlShimColor: [NSColor colorWithCalibratedHue: hue saturation: saturation brightness: brightness alpha: alpha]];
}
+ (UIColor*)colorWithWhite: (CGFloat)white alpha: (CGFloat)alpha
{
    return [self dlShimColor: [NSColor colorWithCalibratedWhite: white alpha: alpha]];
}
+ (UIColor*)colorWithCGColor: (CGColorRef)cgColor { return [self dlShimColor: (NSColor*)cgColor]; }

// The system colours, with the components UIKit gives them.
+ (UIColor*)blackColor { return [self colorWithWhite: 0 alpha: 1]; }
+ (UIColor*)darkGrayColor { return [self colorWithWhite: 1.0 / 3 alpha: 1]; }
+ (UIColor*)lightGrayColor { return [self colorWithWhite: 2.0 / 3 alpha: 1]; }
+ (UIColor*)whiteColor { return [self colorWithWhite: 1 alpha: 1]; }
+ (UIColor*)grayColor { return [self colorWithWhite: 0.5 alpha: 1]; }
+ (UIColor*)redColor { return [self colorWithRed: 1 green: 0 blue: 0 alpha: 1]; }
+ (UIColor*)greenColor { return [self colorWithRed: 0 green: 1 blue: 0 alpha: 1]; }
+ (UIColor*)blueColor { return [self colorWithRed: 0 green: 0 blue: 1 alpha: 1]; }
+ (UIColor*)cyanColor { return [self colorWithRed: 0 green: 1 blue: 1 alpha: 1]; }
+ (UIColor*)yellowColor { return [self colorWithRed: 1 green: 1 blue: 0 alpha: 1]; }
+ (UIColor*)magentaColor { return [self colorWithRed: 1 green: 0 blue: 1 alpha: 1]; }
+ (UIColor*)orangeColor { return [self colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]; }
+ (UIColor*)purpleColor { return [self colorWithRed: 0.5 green: 0 blue: 0.5 alpha: 1]; }
+ (UIColor*)brownColor { return [self colorWithRed: 0.6 green: 0.4 blue: 0.2 alpha: 1]; }
+ (UIColor*)clearColor { return [self colorWithWhite: 0 alpha: 0]; }

- (UIColor*)colorWithAlphaComponent: (CGFloat)alpha
{
    return [UIColor dlShimColor: [_color colorWithAlphaComponent: alpha]];
}
// The components in RGB or HSB, converted from whatever the colour was made
// of, as UIKit converts a grey or HSB colour on request; a colour that
// cannot be converted leaves them unchanged and answers NO.
- (BOOL)getRed: (CGFloat*)red green: (CGFloat*)green blue: (CGFloat*)blue alpha: (CGFloat*)alpha
{
    NSColor* rgb = [_color colorUsingColorSpaceName: NSCalibratedRGBColorSpace];
    if (!rgb)
        return NO;
    CGFloat r, g, b, a;
    [rgb getRed: &r green: &g blue: &b alpha: &a];
    if (red)
        *red = r;
    if (green)
        *green = g;
    if (blue)
        *blue = b;
    if (alpha)
        *alpha = a;
    return YES;
}
- (BOOL)getHue: (CGFloat*)hue saturation: (CGFloat*)saturation brightness: (CGFloat*)brightness alpha: (CGFloat*)alpha
{
    NSColor* rgb = [_color colorUsingColorSpaceName: NSCalibratedRGBColorSpace];
    if (!rgb)
        return NO;
    CGFloat h, s, b, a;
    [rgb getHue: &h saturation: &s brightness: &b alpha: &a];
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (brightness)
        *brightness = b;
    if (alpha)
        *alpha = a;
    return YES;
}
- (CGColorRef)CGColor { return (CGColorRef)_color; }
- (void)set { [_color set]; }
- (void)setFill { [_color setFill]; }
- (void)setStroke { [_color setStroke]; }

@end

// ---- paths

static CGFloat dlShimDegrees(CGFloat radians) { return radians * 180 / M_PI; }

@implementation UIBezierPath

- (instancetype)init
{
    if ((self = [super init])) {
        _path = [NSBezierPath new];
        // UIKit's defaults, whatever AppKit's defaults are.
        [_path setLineWidth: 1];
        [_path setLineCapStyle: NSButtLineCapStyle];
        [_path setLineJoinStyle: NSMiterLineJoinStyle];
        [_path setMiterLimit: 10];
        [_path setWindingRule: NSNonZeroWindingRule];
    }
    return self;
}
- (void)dealloc
{
    [_path release];
    [super dealloc];
}
- (id)copyWithZone: (NSZone*)zone
{
    UIBezierPath* copy = [[UIBezierPath alloc] init];
    [copy->_path release];
    copy->_path = [_path copy];
    return copy;
}

+ (instancetype)bezierPath { return [[[self alloc] init] autorelease]; }
+ (instancetype)bezierPathWithRect: (CGRect)rect
{
    UIBezierPath* path = [self bezierPath];
    [path->_path appendBezierPathWithRect: rect];
    return path;
}
+ (instancetype)bezierPathWithOvalInRect: (CGRect)rect
{
    UIBezierPath* path = [self bezierPath];
    [path->_path appendBezierPathWithOvalInRect: rect];
    return path;
}
+ (instancetype)bezierPathWithRoundedRect: (CGRect)rect cornerRadius: (CGFloat)cornerRadius
{
    return [self bezierPathWithRoundedRect: rect
                         byRoundingCorners: UIRectCornerTopLeft | UIRectCornerTopRight | UIRectCornerBottomLeft |
                                            UIRectCornerBottomRight
                               cornerRadii: CGSizeMake(cornerRadius, cornerRadius)];
}
// Corners are named as they show in UIKit's context: the top ones at the
// smallest y. The radius is the radii's width, at most half the shorter
// side, as UIKit takes it.
+ (instancetype)bezierPathWithRoundedRect: (CGRect)rect byRoundingCorners: (UIRectCorner)corners
                              cornerRadii: (CGSize)cornerRadii
{
    rect = CGRectStandardize(rect);
    const CGFloat r = fmax(0, fmin(cornerRadii.width, fmin(rect.size.width, rect.size.height) / 2));
    const CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect);
    const CGFloat minY = CGRectGetMinY(rect), maxY = CGRectGetMaxY(rect);
    UIBezierPath* path = [self bezierPath];
    NSBezierPath* p = path->_path;
    const CGFloat topLeft = (corners & UIRectCornerTopLeft) ? r : 0;
    const CGFloat topRight = (corners & UIRectCornerTopRight) ? r : 0;
    const CGFloat bottomRight = (corners & UIRectCornerBottomRight) ? r : 0;
    const CGFloat bottomLeft = (corners & UIRectCornerBottomLeft) ? r : 0;
    // Clockwise on the screen: angles growing in a y-down space.
    [p moveToPoint: NSMakePoint(minX + topLeft, minY)];
    [p lineToPoint: NSMakePoint(maxX - topRight, minY)];
    if (topRight > 0)
        [p appendBezierPathWithArcWithCenter: NSMakePoint(maxX - topRight, minY + topRight) radius: topRight
                                  startAngle: 270 endAngle: 360];
    [p lineToPoint: NSMakePoint(maxX, maxY - bottomRight)];
    if (bottomRight > 0)
        [p appendBezierPathWithArcWithCenter: NSMakePoint(maxX - bottomRight, maxY - bottomRight) radius: bottomRight
                                  startAngle: 0 endAngle: 90];
    [p lineToPoint: NSMakePoint(minX + bottomLeft, maxY)];
    if (bottomLeft > 0)
        [p appendBezierPathWithArcWithCenter: NSMakePoint(minX + bottomLeft, maxY - bottomLeft) radius: bottomLeft
                                  startAngle: 90 endAngle: 180];
    [p lineToPoint: NSMakePoint(minX, minY + topLeft)];
    if (topLeft > 0)
        [p appendBezierPathWithArcWithCenter: NSMakePoint(minX + topLeft, minY + topLeft) radius: topLeft
                                  startAngle: 180 endAngle: 270];
    [p closePath];
    return path;
}
+ (instancetype)bezierPathWithArcCenter: (CGPoint)center radius: (CGFloat)radius startAngle: (CGFloat)startAngle
                               endAngle: (CGFloat)endAngle clockwise: (BOOL)clockwise
{
    UIBezierPath* path = [self bezierPath];
    [path addArcWithCenter: center radius: radius startAngle: startAngle endAngle: endAngle clockwise: clockwise];
    return path;
}

- (void)moveToPoint: (CGPoint)point { [_path moveToPoint: point]; }
- (void)addLineToPoint: (CGPoint)point { [_path lineToPoint: point]; }
- (void)addCurveToPoint: (CGPoint)endPoint controlPoint1: (CGPoint)controlPoint1 controlPoint2: (CGPoint)controlPoint2
{
    [_path curveToPoint: endPoint controlPoint1: controlPoint1 controlPoint2: controlPoint2];
}
// The quadratic curve raised to the cubic one it equals.
- (void)addQuadCurveToPoint: (CGPoint)endPoint controlPoint: (CGPoint)controlPoint
{
    const NSPoint start = [_path currentPoint];
    [_path curveToPoint: endPoint
          controlPoint1: NSMakePoint(start.x + 2 * (controlPoint.x - start.x) / 3,
                                     start.y + 2 * (controlPoint.y - start.y) / 3)
          controlPoint2: NSMakePoint(endPoint.x + 2 * (controlPoint.x - endPoint.x) / 3,
                                     endPoint.y + 2 * (controlPoint.y - endPoint.y) / 3)];
}
// Radians; UIKit's clockwise is the direction of growing angles (clockwise
// on its y-down screen), which AppKit calls counterclockwise.
- (void)addArcWithCenter: (CGPoint)center radius: (CGFloat)radius startAngle: (CGFloat)startAngle
                endAngle: (CGFloat)endAngle clockwise: (BOOL)clockwise
{
    [_path appendBezierPathWithArcWithCenter: center radius: radius startAngle: dlShimDegrees(startAngle)
                                    endAngle: dlShimDegrees(endAngle) clockwise: !clockwise];
}
- (void)closePath { [_path closePath]; }
- (void)applyTransform: (CGAffineTransform)t
{
    NSAffineTransform* transform = [NSAffineTransform transform];
    NSAffineTransformStruct m = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    [transform setTransformStruct: m];
    [_path transformUsingAffineTransform: transform];
}

- (CGFloat)lineWidth { return [_path lineWidth]; }
- (void)setLineWidth: (CGFloat)lineWidth { [_path setLineWidth: lineWidth]; }
// Core Graphics' caps and joins count as AppKit's do.
- (CGLineCap)lineCapStyle { return (CGLineCap)[_path lineCapStyle]; }
- (void)setLineCapStyle: (CGLineCap)lineCapStyle { [_path setLineCapStyle: (NSLineCapStyle)lineCapStyle]; }
- (CGLineJoin)lineJoinStyle { return (CGLineJoin)[_path lineJoinStyle]; }
- (void)setLineJoinStyle: (CGLineJoin)lineJoinStyle { [_path setLineJoinStyle: (NSLineJoinStyle)lineJoinStyle]; }
- (CGFloat)miterLimit { return [_path miterLimit]; }
- (void)setMiterLimit: (CGFloat)miterLimit { [_path setMiterLimit: miterLimit]; }
- (BOOL)usesEvenOddFillRule { return [_path windingRule] == NSEvenOddWindingRule; }
- (void)setUsesEvenOddFillRule: (BOOL)evenOdd
{
    [_path setWindingRule: evenOdd ? NSEvenOddWindingRule : NSNonZeroWindingRule];
}
- (void)setLineDash: (const CGFloat*)pattern count: (NSInteger)count phase: (CGFloat)phase
{
    [_path setLineDash: count > 0 ? pattern : NULL count: pattern ? count : 0 phase: phase];
}
// The rectangle of every point of the path, control points included.
- (CGRect)bounds { return [_path isEmpty] ? CGRectNull : [_path controlPointBounds]; }
// The Core Graphics path is the AppKit path itself (the stand-in reads
// CGPathRef so); one set is copied.
- (CGPathRef)CGPath { return (CGPathRef)_path; }
- (void)setCGPath: (CGPathRef)CGPath
{
    NSBezierPath* copy = [(NSBezierPath*)CGPath copy];
    [_path release];
    _path = copy ? copy : [NSBezierPath new];
}
+ (instancetype)bezierPathWithCGPath: (CGPathRef)CGPath
{
    UIBezierPath* path = [self bezierPath];
    [path setCGPath: CGPath];
    return path;
}

- (void)addClip { [_path addClip]; }
- (void)fill { [_path fill]; }
- (void)stroke { [_path stroke]; }

@end

// ---- fonts: text stays compile-only (GNUstep lays it out in its own
// fonts), so a font is made and measured, never compared

@implementation UIFont

- (instancetype)initWithNSFont: (NSFont*)font
{
    if (!font) {
        [self release];
        return nil;
    }
    if ((self = [super init]))
        _font = [font retain];
    return self;
}
- (void)dealloc
{
    [_font release];
    [super dealloc];
}
- (id)copyWithZone: (NSZone*)zone { return [self retain]; }
+ (UIFont*)fontWithName: (NSString*)fontName size: (CGFloat)fontSize
{
    return [[[self alloc] initWithNSFont: [NSFont fontWithName: fontName size: fontSize]] autorelease];
}
+ (UIFont*)systemFontOfSize: (CGFloat)fontSize
{
    return [[[self alloc] initWithNSFont: [NSFont systemFontOfSize: fontSize]] autorelease];
}
+ (UIFont*)boldSystemFontOfSize: (CGFloat)fontSize
{
    return [[[self alloc] initWithNSFont: [NSFont boldSystemFontOfSize: fontSize]] autorelease];
}
- (CGFloat)pointSize { return [_font pointSize]; }

@end

// ---- images

@implementation UIImage

- (instancetype)initWithNSImage: (NSImage*)image
{
    if (!image) {
        [self release];
        return nil;
    }
    if ((self = [super init]))
        _image = [image retain];
    return self;
}
- (void)dealloc
{
    [_image release];
    [super dealloc];
}
// The run names the document's pictures by their file names, as an app's
// bundle holds them.
+ (UIImage*)imageNamed: (NSString*)name
{
    return [[[self alloc] initWithNSImage: [NSImage imageNamed: name]] autorelease];
}
- (CGSize)size { return [_image size]; }
- (CGImageRef)CGImage { return (CGImageRef)_image; }
// Upright in UIKit's y-down space: AppKit's image drawing puts the first
// row at the rectangle's greatest y, so the rectangle is turned over about
// its own middle first, and turned back after, leaving the caller's state
// (and its clip) as it was.
- (void)drawInRect: (CGRect)rect
{
    rect = CGRectStandardize(rect);
    NSAffineTransform* transform = [NSAffineTransform transform];
    [transform translateXBy: rect.origin.x yBy: rect.origin.y + rect.size.height];
    [transform scaleXBy: 1 yBy: -1];
    [transform concat];
    CGContextDrawImage(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, rect.size.width, rect.size.height),
                       (CGImageRef)_image);
    [transform invert];
    [transform concat];
}
- (void)drawAtPoint: (CGPoint)point
{
    const NSSize size = [_image size];
    [self drawInRect: CGRectMake(point.x, point.y, size.width, size.height)];
}

@end

// ---- image contexts: each an AppKit image focused in turn, set up as
// UIKit sets its contexts up (origin at the top left, y down) at the
// screen's scale, which is 1 here. Opaque or not, the image starts clear.

static NSMutableArray* dlShimImageContexts;

static void dlShimFlipImageContext(NSSize size)
{
    NSAffineTransform* flip = [NSAffineTransform transform];
    [flip translateXBy: 0 yBy: size.height];
    [flip scaleXBy: 1 yBy: -1];
    [flip concat];
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale)
{
    if (!dlShimImageContexts)
        dlShimImageContexts = [NSMutableArray new];
    NSImage* image = [[[NSImage alloc] initWithSize: NSMakeSize(size.width, size.height)] autorelease];
    [dlShimImageContexts addObject: image];
    [image lockFocus];
    [NSGraphicsContext saveGraphicsState];
    dlShimFlipImageContext([image size]);
}

// A copy of what the innermost context holds so far, its rows read as the
// run's pictures are, outside the context's own turn.
UIImage* UIGraphicsGetImageFromCurrentImageContext(void)
{
    NSImage* current = [dlShimImageContexts lastObject];
    if (!current)
        return nil;
    const NSSize size = [current size];
    [NSGraphicsContext restoreGraphicsState];
    NSBitmapImageRep* rep =
        [[[NSBitmapImageRep alloc] initWithFocusedViewRect: NSMakeRect(0, 0, size.width, size.height)] autorelease];
    [NSGraphicsContext saveGraphicsState];
    dlShimFlipImageContext(size);
    if (!rep)
        return nil;
    NSImage* taken = [[[NSImage alloc] initWithSize: size] autorelease];
    [taken addRepresentation: rep];
    return [[[UIImage alloc] initWithNSImage: taken] autorelease];
}

void UIGraphicsEndImageContext(void)
{
    NSImage* current = [dlShimImageContexts lastObject];
    if (!current)
        return;
    [NSGraphicsContext restoreGraphicsState];
    [current unlockFocus];
    [dlShimImageContexts removeLastObject];
}
