// What generated macOS Objective-C is compiled against: AppKit as GNUstep
// has it, Core Graphics, the AppKit members GNUstep 0.29 lacks, and the
// style classes the fixtures are generated for.
#import <AppKit/AppKit.h>
#include "CoreGraphics.h"

@interface NSFont (DLCheckMissingInGNUstep)
+ (NSFont*)systemFontOfSize: (CGFloat)fontSize weight: (NSFontWeight)weight;
@end

#define DL_CHECK_RECT NSRect
#define DL_CHECK_SIZE NSSize
#define DL_CHECK_COLOR NSColor
#include "StyleClass.h"
