// What generated iOS Objective-C is compiled against: Foundation as GNUstep
// has it, Core Graphics and the UIKit members generated code uses, declared
// from the public API reference, and the style classes the fixtures are
// generated for. The AppKit names GNUstep's Foundation brings along are
// poisoned: iOS has none of them.
#import <Foundation/Foundation.h>
#include "CoreGraphics.h"

// The option types here are integer typedefs with their constants in an anonymous enum, so
// generated code can pass a constant, or several joined with |, without a cast. The types are
// therefore not checked against each other: a line break mode passed as an alignment still
// compiles.
typedef NSInteger NSTextAlignment;
// These are UIKit's numbers, with centre 1 and right 2. AppKit on Intel Macs has the two the other
// way round, so the values cannot be shared with code for that platform.
enum { NSTextAlignmentLeft = 0, NSTextAlignmentCenter = 1, NSTextAlignmentRight = 2, NSTextAlignmentJustified = 3,
       NSTextAlignmentNatural = 4 };
typedef NSInteger NSLineBreakMode;
enum { NSLineBreakByWordWrapping = 0, NSLineBreakByCharWrapping, NSLineBreakByClipping,
       NSLineBreakByTruncatingHead, NSLineBreakByTruncatingTail, NSLineBreakByTruncatingMiddle };
typedef NSInteger NSStringDrawingOptions;
// These are separate bits to be joined with |: line fragment origin and font leading together give
// 1 | 2 = 3. They are not listed in the order of their values.
enum { NSStringDrawingTruncatesLastVisibleLine = 1 << 5, NSStringDrawingUsesLineFragmentOrigin = 1 << 0,
       NSStringDrawingUsesFontLeading = 1 << 1, NSStringDrawingUsesDeviceMetrics = 1 << 3 };
typedef NSInteger NSUnderlineStyle;
// A double underline is 0x09, which includes the bit of a single one (0x09 & 0x01 is 1), so
// telling the styles apart takes a comparison of the whole value, not a bit test.
enum { NSUnderlineStyleNone = 0x00, NSUnderlineStyleSingle = 0x01, NSUnderlineStyleThick = 0x02, NSUnderlineStyleDouble = 0x09 };
typedef NSString* NSAttributedStringKey;
extern NSAttributedStringKey const NSFontAttributeName;
extern NSAttributedStringKey const NSForegroundColorAttributeName;
extern NSAttributedStringKey const NSParagraphStyleAttributeName;
extern NSAttributedStringKey const NSShadowAttributeName;
extern NSAttributedStringKey const NSUnderlineStyleAttributeName;
extern NSAttributedStringKey const NSStrikethroughStyleAttributeName;
extern NSAttributedStringKey const NSStrokeWidthAttributeName;
extern NSAttributedStringKey const NSStrokeColorAttributeName;
extern NSAttributedStringKey const NSBackgroundColorAttributeName;
extern NSAttributedStringKey const NSUnderlineColorAttributeName;
extern NSAttributedStringKey const NSStrikethroughColorAttributeName;
extern NSAttributedStringKey const NSKernAttributeName;
extern NSAttributedStringKey const NSBaselineOffsetAttributeName;
extern NSAttributedStringKey const NSLigatureAttributeName;
extern NSAttributedStringKey const NSObliquenessAttributeName;
extern NSAttributedStringKey const NSExpansionAttributeName;
// AppKit's key: UIKit declares no superscript attribute. The attributed
// strings the engine writes may name it (their records come from documents
// of either platform), so it is declared here for them to compile.
extern NSAttributedStringKey const NSSuperscriptAttributeName;
typedef CGFloat UIFontWeight;
extern const UIFontWeight UIFontWeightUltraLight, UIFontWeightThin, UIFontWeightLight, UIFontWeightRegular,
    UIFontWeightMedium, UIFontWeightSemibold, UIFontWeightBold, UIFontWeightHeavy, UIFontWeightBlack;
typedef NSUInteger UIRectCorner;
// UIRectCornerAllCorners sets every bit, not just the four above it: it is not equal to the
// corners joined by hand, which make 1 | 2 | 4 | 8 = 15. Testing a single corner with & works for
// both.
enum { UIRectCornerTopLeft = 1 << 0, UIRectCornerTopRight = 1 << 1, UIRectCornerBottomLeft = 1 << 2,
       UIRectCornerBottomRight = 1 << 3, UIRectCornerAllCorners = ~0UL };
typedef struct UIEdgeInsets {
    CGFloat top, left, bottom, right;
} UIEdgeInsets;
UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right);
extern const UIEdgeInsets UIEdgeInsetsZero;
// Positive insets shrink the rectangle and negative ones grow it. Insets of top 1, left 2, bottom
// 3, right 4 turn a rectangle at (0, 0) of 100 × 50 into one at (2, 1) of 94 × 46.
CGRect UIEdgeInsetsInsetRect(CGRect rect, UIEdgeInsets insets);
typedef NSInteger UIImageResizingMode;
enum { UIImageResizingModeTile, UIImageResizingModeStretch };
typedef NSInteger UIImageRenderingMode;
enum { UIImageRenderingModeAutomatic, UIImageRenderingModeAlwaysOriginal, UIImageRenderingModeAlwaysTemplate };
@class UIImage;

// Core Foundation's empty option set (MacTypes.h).
enum { kNilOptions = 0 };

// StyleClass.h extends this class with a blending category through DL_CHECK_COLOR. A category
// needs the full @interface, not just a forward declaration, so this has to stay above that
// include.
@interface UIColor : NSObject <NSCopying>
+ (UIColor*)colorWithRed: (CGFloat)red green: (CGFloat)green blue: (CGFloat)blue alpha: (CGFloat)alpha;
+ (UIColor*)colorWithHue: (CGFloat)hue saturation: (CGFloat)saturation brightness: (CGFloat)brightness alpha: (CGFloat)alpha;
+ (UIColor*)colorWithWhite: (CGFloat)white alpha: (CGFloat)alpha;
+ (UIColor*)colorWithCGColor: (CGColorRef)cgColor;
+ (UIColor*)colorWithPatternImage: (UIImage*)image;
+ (UIColor*)colorWithDisplayP3Red: (CGFloat)displayP3Red green: (CGFloat)green blue: (CGFloat)blue alpha: (CGFloat)alpha;
@property (class, nonatomic, readonly) UIColor* blackColor;
@property (class, nonatomic, readonly) UIColor* darkGrayColor;
@property (class, nonatomic, readonly) UIColor* lightGrayColor;
@property (class, nonatomic, readonly) UIColor* whiteColor;
@property (class, nonatomic, readonly) UIColor* grayColor;
@property (class, nonatomic, readonly) UIColor* redColor;
@property (class, nonatomic, readonly) UIColor* greenColor;
@property (class, nonatomic, readonly) UIColor* blueColor;
@property (class, nonatomic, readonly) UIColor* cyanColor;
@property (class, nonatomic, readonly) UIColor* yellowColor;
@property (class, nonatomic, readonly) UIColor* magentaColor;
@property (class, nonatomic, readonly) UIColor* orangeColor;
@property (class, nonatomic, readonly) UIColor* purpleColor;
@property (class, nonatomic, readonly) UIColor* brownColor;
@property (class, nonatomic, readonly) UIColor* clearColor;
@property (nonatomic, readonly) CGColorRef CGColor;
- (UIColor*)colorWithAlphaComponent: (CGFloat)alpha;
- (BOOL)getRed: (CGFloat*)red green: (CGFloat*)green blue: (CGFloat*)blue alpha: (CGFloat*)alpha;
- (BOOL)getHue: (CGFloat*)hue saturation: (CGFloat*)saturation brightness: (CGFloat*)brightness alpha: (CGFloat*)alpha;
- (BOOL)getWhite: (CGFloat*)white alpha: (CGFloat*)alpha;
- (void)set;
- (void)setFill;
- (void)setStroke;
@end

typedef uint32_t UIFontDescriptorSymbolicTraits;
// An italic version of a font is reached in three steps: take fontDescriptor from the font, ask it
// for a copy with this trait, and hand the result to fontWithDescriptor:size:. In UIKit the middle
// step can give nil when no such face exists, and size 0 keeps the descriptor's own size.
enum { UIFontDescriptorTraitItalic = 1u << 0 };
@interface UIFontDescriptor : NSObject <NSCopying>
- (UIFontDescriptor*)fontDescriptorWithSymbolicTraits: (UIFontDescriptorSymbolicTraits)symbolicTraits;
@end

@interface UIFont : NSObject <NSCopying>
+ (UIFont*)fontWithDescriptor: (UIFontDescriptor*)descriptor size: (CGFloat)pointSize;
@property (nonatomic, readonly) UIFontDescriptor* fontDescriptor;
+ (UIFont*)fontWithName: (NSString*)fontName size: (CGFloat)fontSize;
+ (UIFont*)systemFontOfSize: (CGFloat)fontSize;
+ (UIFont*)boldSystemFontOfSize: (CGFloat)fontSize;
+ (UIFont*)italicSystemFontOfSize: (CGFloat)fontSize;
+ (UIFont*)systemFontOfSize: (CGFloat)fontSize weight: (UIFontWeight)weight;
+ (UIFont*)monospacedDigitSystemFontOfSize: (CGFloat)fontSize weight: (UIFontWeight)weight;
@property (class, nonatomic, readonly) CGFloat systemFontSize;
@property (class, nonatomic, readonly) CGFloat smallSystemFontSize;
@property (class, nonatomic, readonly) CGFloat labelFontSize;
@property (class, nonatomic, readonly) CGFloat buttonFontSize;
@property (nonatomic, readonly) CGFloat pointSize;
@property (nonatomic, readonly) CGFloat ascender;
// UIKit gives the descender as a negative number, so the height from the lowest to the highest
// point of the text is ascender - descender: 12 and -3 make 15. Adding the two would give 9.
@property (nonatomic, readonly) CGFloat descender;
@property (nonatomic, readonly) CGFloat lineHeight;
@property (nonatomic, readonly) CGFloat capHeight;
@property (nonatomic, readonly) CGFloat xHeight;
- (UIFont*)fontWithSize: (CGFloat)fontSize;
@end

@interface UIImage : NSObject
+ (UIImage*)imageNamed: (NSString*)name;
+ (UIImage*)imageWithCGImage: (CGImageRef)cgImage;
+ (UIImage*)imageWithCGImage: (CGImageRef)cgImage scale: (CGFloat)scale orientation: (NSInteger)orientation;
// The size is in points; multiplied by scale it gives pixels. A 20 × 20 pixel image at scale 2 has
// a size of 10 × 10.
@property (nonatomic, readonly) CGSize size;
@property (nonatomic, readonly) CGFloat scale;
@property (nonatomic, readonly) CGImageRef CGImage;
@property (nonatomic, readonly) UIEdgeInsets capInsets;
- (void)drawAtPoint: (CGPoint)point;
- (void)drawAtPoint: (CGPoint)point blendMode: (CGBlendMode)blendMode alpha: (CGFloat)alpha;
- (void)drawInRect: (CGRect)rect;
- (void)drawInRect: (CGRect)rect blendMode: (CGBlendMode)blendMode alpha: (CGFloat)alpha;
- (void)drawAsPatternInRect: (CGRect)rect;
- (UIImage*)resizableImageWithCapInsets: (UIEdgeInsets)capInsets;
- (UIImage*)resizableImageWithCapInsets: (UIEdgeInsets)capInsets resizingMode: (UIImageResizingMode)resizingMode;
- (UIImage*)imageWithRenderingMode: (UIImageRenderingMode)renderingMode;
@end

@interface UIBezierPath : NSObject <NSCopying>
+ (instancetype)bezierPath;
+ (instancetype)bezierPathWithRect: (CGRect)rect;
+ (instancetype)bezierPathWithOvalInRect: (CGRect)rect;
+ (instancetype)bezierPathWithRoundedRect: (CGRect)rect cornerRadius: (CGFloat)cornerRadius;
+ (instancetype)bezierPathWithRoundedRect: (CGRect)rect byRoundingCorners: (UIRectCorner)corners
                              cornerRadii: (CGSize)cornerRadii;
+ (instancetype)bezierPathWithArcCenter: (CGPoint)center radius: (CGFloat)radius startAngle: (CGFloat)startAngle
                               endAngle: (CGFloat)endAngle clockwise: (BOOL)clockwise;
+ (instancetype)bezierPathWithCGPath: (CGPathRef)CGPath;
@property (nonatomic) CGPathRef CGPath;
@property (nonatomic, readonly) CGPoint currentPoint;
// Line width, cap, join, miter limit and dash belong to the path, not to the context, so they have
// to be set on the path before stroke is called.
@property (nonatomic) CGFloat lineWidth;
@property (nonatomic) CGLineCap lineCapStyle;
@property (nonatomic) CGLineJoin lineJoinStyle;
@property (nonatomic) CGFloat miterLimit;
@property (nonatomic) CGFloat flatness;
// Both fill and addClip follow this flag, so it is set before either. With two nested rectangles
// drawn in the same direction, the inner area has a winding count of 2: it is filled under the
// default rule and left as a hole under even-odd.
@property (nonatomic) BOOL usesEvenOddFillRule;
@property (nonatomic, readonly, getter=isEmpty) BOOL empty;
@property (nonatomic, readonly) CGRect bounds;
- (void)moveToPoint: (CGPoint)point;
- (void)addLineToPoint: (CGPoint)point;
- (void)addCurveToPoint: (CGPoint)endPoint controlPoint1: (CGPoint)controlPoint1 controlPoint2: (CGPoint)controlPoint2;
- (void)addQuadCurveToPoint: (CGPoint)endPoint controlPoint: (CGPoint)controlPoint;
- (void)addArcWithCenter: (CGPoint)center radius: (CGFloat)radius startAngle: (CGFloat)startAngle
                endAngle: (CGFloat)endAngle clockwise: (BOOL)clockwise;
- (void)closePath;
- (void)removeAllPoints;
- (void)appendPath: (UIBezierPath*)bezierPath;
- (UIBezierPath*)bezierPathByReversingPath;
- (void)applyTransform: (CGAffineTransform)transform;
- (void)setLineDash: (const CGFloat*)pattern count: (NSInteger)count phase: (CGFloat)phase;
- (void)getLineDash: (CGFloat*)pattern count: (NSInteger*)count phase: (CGFloat*)phase;
- (BOOL)containsPoint: (CGPoint)point;
- (void)fill;
- (void)stroke;
- (void)fillWithBlendMode: (CGBlendMode)blendMode alpha: (CGFloat)alpha;
- (void)strokeWithBlendMode: (CGBlendMode)blendMode alpha: (CGFloat)alpha;
- (void)addClip;
@end

@interface UIScreen : NSObject
@property (class, nonatomic, readonly) UIScreen* mainScreen;
@property (nonatomic, readonly) CGRect bounds;
@property (nonatomic, readonly) CGFloat scale;
@end

@interface NSShadow : NSObject <NSCopying>
@property (nonatomic) CGSize shadowOffset;
@property (nonatomic) CGFloat shadowBlurRadius;
// UIKit types this as id, so a message such as [shadow.shadowColor CGColor] compiles, but dot
// syntax on the value does not until it is cast to UIColor*.
@property (nonatomic, strong) id shadowColor;
@end

@interface NSParagraphStyle : NSObject <NSCopying, NSMutableCopying>
@property (class, nonatomic, readonly) NSParagraphStyle* defaultParagraphStyle;
// Read-only here and redeclared as writable in NSMutableParagraphStyle. To change them, code takes
// a mutableCopy of a style, such as defaultParagraphStyle.
@property (readonly) NSTextAlignment alignment;
@property (readonly) NSLineBreakMode lineBreakMode;
@property (readonly) CGFloat lineSpacing;
@end

@interface NSMutableParagraphStyle : NSParagraphStyle
@property NSTextAlignment alignment;
@property NSLineBreakMode lineBreakMode;
@property CGFloat lineSpacing;
@property CGFloat paragraphSpacing;
@property CGFloat firstLineHeadIndent;
@property CGFloat headIndent;
@property CGFloat tailIndent;
@property CGFloat minimumLineHeight;
@property CGFloat maximumLineHeight;
// UIKit multiplies the natural line height by this first and applies the minimum and maximum
// afterwards: 20 × 1.5 is 30, which a maximum of 25 cuts to 25.
@property CGFloat lineHeightMultiple;
@end

@interface NSStringDrawingContext : NSObject
@end

@interface NSString (DLCheckUIKitDrawing)
- (CGSize)sizeWithAttributes: (NSDictionary*)attrs;
- (void)drawAtPoint: (CGPoint)point withAttributes: (NSDictionary*)attrs;
- (void)drawInRect: (CGRect)rect withAttributes: (NSDictionary*)attrs;
- (void)drawWithRect: (CGRect)rect options: (NSStringDrawingOptions)options attributes: (NSDictionary*)attributes
             context: (NSStringDrawingContext*)context;
- (CGRect)boundingRectWithSize: (CGSize)size options: (NSStringDrawingOptions)options attributes: (NSDictionary*)attributes
                       context: (NSStringDrawingContext*)context;
@end

@interface NSAttributedString (DLCheckUIKitDrawing)
- (CGSize)size;
- (void)drawAtPoint: (CGPoint)point;
- (void)drawInRect: (CGRect)rect;
- (void)drawWithRect: (CGRect)rect options: (NSStringDrawingOptions)options context: (NSStringDrawingContext*)context;
- (CGRect)boundingRectWithSize: (CGSize)size options: (NSStringDrawingOptions)options
                       context: (NSStringDrawingContext*)context;
@end

CGContextRef UIGraphicsGetCurrentContext(void);
// Each push needs a matching pop; in between, UIKit drawing such as [path fill] goes to the pushed
// context instead of the previous one.
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext(void);
// Begin, draw, take the image, end: the image has to be taken before UIGraphicsEndImageContext,
// which removes the context. The size is in points, so 10 × 10 at scale 2 makes a bitmap of 20 ×
// 20 pixels, and a scale of 0 stands for the screen's own.
void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale);
UIImage* UIGraphicsGetImageFromCurrentImageContext(void);
void UIGraphicsEndImageContext(void);
// UIRectFill replaces what is below it, even with a translucent colour, because UIKit fills in
// copy mode. UIRectFillUsingBlendMode is there for blending, for example with the normal mode.
void UIRectFill(CGRect rect);
void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode);
void UIRectFrame(CGRect rect);
// Clipping intersects with the clip already in force, so it can only narrow it; getting the larger
// area back takes a saved and restored graphics state.
void UIRectClip(CGRect rect);

// The controls the style class styles, with the members its style methods
// and setters use (public UIKit reference).
#ifndef IBOutletCollection
#define IBOutletCollection(ClassName)
#endif
typedef NSUInteger UIControlState;
// Normal is 0 and the others are bits, so highlighted and selected together are 1 | 4 = 5. Testing
// state & UIControlStateNormal always gives 0; normal has to be compared for equality.
enum { UIControlStateNormal = 0, UIControlStateHighlighted = 1 << 0, UIControlStateDisabled = 1 << 1,
       UIControlStateSelected = 1 << 2 };
typedef NSInteger UIBarMetrics;
enum { UIBarMetricsDefault = 0, UIBarMetricsCompact = 1 };
typedef NSInteger UIBarPosition;
enum { UIBarPositionAny = 0, UIBarPositionBottom = 1, UIBarPositionTop = 2, UIBarPositionTopAttached = 3 };
typedef NSInteger UITextBorderStyle;
enum { UITextBorderStyleNone, UITextBorderStyleLine, UITextBorderStyleBezel, UITextBorderStyleRoundedRect };
typedef NSInteger UISearchBarIcon;
enum { UISearchBarIconSearch, UISearchBarIconClear, UISearchBarIconBookmark, UISearchBarIconResultsList };
typedef struct UIOffset {
    CGFloat horizontal, vertical;
} UIOffset;
UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical);
@interface NSValue (DLCheckUIKitGeometry)
+ (NSValue*)valueWithUIOffset: (UIOffset)offset;
@end
extern NSString* const UITextAttributeTextShadowOffset;
// The two shadow keys go into title attribute dictionaries. A dictionary holds only objects, so
// the offset is a UIOffset wrapped by valueWithUIOffset: and the colour is a UIColor.
extern NSString* const UITextAttributeTextShadowColor;
// The base class is empty: a control has just the members declared on it below, and using another,
// such as a frame, fails the check.
@interface UIView : NSObject
@end
@interface UIControl : UIView
@end
@interface UILabel : UIView
@property (nonatomic, strong) UIFont* font;
// A label takes its shadow offset as a CGSize, unlike the UIOffset in title attributes. A button
// has no offset of its own and is reached through titleLabel, which is read-only as a pointer
// while the label's properties can be set.
@property (nonatomic) CGSize shadowOffset;
@end
@interface UIButton : UIControl
@property (nonatomic, readonly, strong) UILabel* titleLabel;
- (void)setBackgroundImage: (UIImage*)image forState: (UIControlState)state;
- (void)setTitleColor: (UIColor*)color forState: (UIControlState)state;
- (void)setTitleShadowColor: (UIColor*)color forState: (UIControlState)state;
@end
@interface UIStepper : UIControl
@end
@interface UIProgressView : UIView
@property (nonatomic, strong) UIImage* progressImage;
@property (nonatomic, strong) UIImage* trackImage;
@end
@interface UISwitch : UIControl
@property (nonatomic, strong) UIImage* onImage;
@property (nonatomic, strong) UIImage* offImage;
@end
@interface UISlider : UIControl
- (void)setMinimumTrackImage: (UIImage*)image forState: (UIControlState)state;
- (void)setMaximumTrackImage: (UIImage*)image forState: (UIControlState)state;
- (void)setThumbImage: (UIImage*)image forState: (UIControlState)state;
@end
@interface UISegmentedControl : UIControl
- (void)setDividerImage: (UIImage*)dividerImage forLeftSegmentState: (UIControlState)leftState
      rightSegmentState: (UIControlState)rightState barMetrics: (UIBarMetrics)barMetrics;
- (void)setBackgroundImage: (UIImage*)backgroundImage forState: (UIControlState)state barMetrics: (UIBarMetrics)barMetrics;
- (void)setTitleTextAttributes: (NSDictionary*)attributes forState: (UIControlState)state;
@end
@interface UITextField : UIControl
@property (nonatomic) UITextBorderStyle borderStyle;
// UIKit ignores this image while borderStyle is the rounded rectangle, and ignores
// disabledBackground unless this one is set too.
@property (nonatomic, strong) UIImage* background;
@property (nonatomic, strong) UIImage* disabledBackground;
@property (nonatomic, strong) UIFont* font;
@property (nonatomic, strong) UIColor* textColor;
@end
@interface UIToolbar : UIView
- (void)setBackgroundImage: (UIImage*)backgroundImage forToolbarPosition: (UIBarPosition)topOrBottom
                barMetrics: (UIBarMetrics)barMetrics;
- (void)setShadowImage: (UIImage*)shadowImage forToolbarPosition: (UIBarPosition)topOrBottom;
@end
@interface UITabBar : UIView
@property (nonatomic, strong) UIImage* backgroundImage;
// UIKit shows a custom shadow image just when a custom background image is set as well.
@property (nonatomic, strong) UIImage* shadowImage;
@property (nonatomic, strong) UIImage* selectionIndicatorImage;
@end
@interface UINavigationBar : UIView
@property (nonatomic, strong) UIImage* shadowImage;
// UIKit wants the indicator and the transition mask below set together; one without the other is
// not used.
@property (nonatomic, strong) UIImage* backIndicatorImage;
@property (nonatomic, strong) UIImage* backIndicatorTransitionMaskImage;
// One dictionary for the whole bar, where segmented controls and bar items take one per state.
// Being copy, the property is not affected by later changes to a mutable dictionary passed in.
@property (nonatomic, copy) NSDictionary* titleTextAttributes;
- (void)setBackgroundImage: (UIImage*)backgroundImage forBarMetrics: (UIBarMetrics)barMetrics;
@end
@interface UISearchBar : UIView
@property (nonatomic, strong) UIImage* scopeBarBackgroundImage;
- (void)setBackgroundImage: (UIImage*)backgroundImage forBarPosition: (UIBarPosition)barPosition
                barMetrics: (UIBarMetrics)barMetrics;
- (void)setSearchFieldBackgroundImage: (UIImage*)backgroundImage forState: (UIControlState)state;
- (void)setScopeBarButtonBackgroundImage: (UIImage*)backgroundImage forState: (UIControlState)state;
- (void)setScopeBarButtonDividerImage: (UIImage*)dividerImage forLeftSegmentState: (UIControlState)leftState
                    rightSegmentState: (UIControlState)rightState;
- (void)setScopeBarButtonTitleTextAttributes: (NSDictionary*)attributes forState: (UIControlState)state;
- (void)setImage: (UIImage*)iconImage forSearchBarIcon: (UISearchBarIcon)icon state: (UIControlState)state;
@end
@interface UIBarItem : NSObject
- (void)setTitleTextAttributes: (NSDictionary*)attributes forState: (UIControlState)state;
@end
@interface UIBarButtonItem : UIBarItem
- (void)setBackgroundImage: (UIImage*)backgroundImage forState: (UIControlState)state barMetrics: (UIBarMetrics)barMetrics;
@end
#define DL_CHECK_RECT CGRect
#define DL_CHECK_SIZE CGSize
#define DL_CHECK_COLOR UIColor
#include "StyleClass.h"

// AppKit's names: GNUstep's Foundation declares them, iOS does not.
#pragma GCC poison NSRect NSPoint NSSize NSMakeRect NSMakePoint NSMakeSize NSZeroRect NSZeroPoint NSZeroSize
#pragma GCC poison NSMinX NSMinY NSMaxX NSMaxY NSMidX NSMidY NSWidth NSHeight NSInsetRect NSOffsetRect
#pragma GCC poison NSEqualRects NSEqualPoints NSEqualSizes NSAffineTransform NSRectFill NSRectClip
