// What a generated style class would define for the drawing methods the run
// calls: the class itself, its resizing behaviour's Apply function and the
// shadow category (whose shadows GNUstep does not draw), for both style-class
// names the fixtures are generated under.

#import "macOS.h"

#include <math.h>

#define DL_RUN_STYLE_CLASS(Id)                                                                         \
    @implementation Id                                                                                 \
    @end                                                                                               \
    NSRect Id##ResizingBehaviorApply(Id##ResizingBehavior behavior, NSRect rect, NSRect target)        \
    {                                                                                                  \
        if (NSEqualRects(rect, target) || NSEqualRects(target, NSZeroRect))                            \
            return rect;                                                                               \
        NSSize scales = NSZeroSize;                                                                    \
        if (rect.size.width != 0)                                                                      \
            scales.width = fabs(target.size.width / rect.size.width);                                  \
        if (rect.size.height != 0)                                                                     \
            scales.height = fabs(target.size.height / rect.size.height);                               \
        if (rect.size.width == 0)                                                                      \
            scales.width = scales.height;                                                              \
        if (rect.size.height == 0)                                                                     \
            scales.height = scales.width;                                                              \
        switch (behavior) {                                                                            \
        case Id##ResizingBehaviorAspectFit:                                                            \
            scales.width = scales.height = fmin(scales.width, scales.height);                          \
            break;                                                                                     \
        case Id##ResizingBehaviorAspectFill:                                                           \
            scales.width = scales.height = fmax(scales.width, scales.height);                          \
            break;                                                                                     \
        case Id##ResizingBehaviorStretch:                                                              \
            break;                                                                                     \
        case Id##ResizingBehaviorCenter:                                                               \
            scales.width = scales.height = 1;                                                          \
            break;                                                                                     \
        }                                                                                              \
        NSRect result = NSMakeRect(0, 0, fabs(rect.size.width * scales.width),                         \
                                   fabs(rect.size.height * scales.height));                            \
        result.origin.x = target.origin.x;                                                             \
        if (rect.size.width != 0)                                                                      \
            result.origin.x += (target.size.width - result.size.width) / 2;                            \
        result.origin.y = target.origin.y;                                                             \
        if (rect.size.height != 0)                                                                     \
            result.origin.y += (target.size.height - result.size.height) / 2;                          \
        return result;                                                                                 \
    }                                                                                                  \
    @implementation NSShadow (Id##Additions)                                                           \
    +(instancetype)shadowWithColor : (NSColor*)color offset : (NSSize)offset blurRadius                \
        : (CGFloat)blurRadius                                                                          \
    {                                                                                                  \
        NSShadow* shadow = [[[self alloc] init] autorelease];                                          \
        shadow.shadowColor = color;                                                                    \
        shadow.shadowOffset = offset;                                                                  \
        shadow.shadowBlurRadius = blurRadius;                                                          \
        return shadow;                                                                                 \
    }                                                                                                  \
    @end

DL_RUN_STYLE_CLASS(Looksmith)
DL_RUN_STYLE_CLASS(myStyle)
