// What generated macOS Objective-C is compiled against: AppKit as GNUstep
// has it, Core Graphics, the AppKit members GNUstep 0.29 lacks, and the
// style classes the fixtures are generated for.
#import <AppKit/AppKit.h>
#include "CoreGraphics.h"

@interface NSFont (DLCheckMissingInGNUstep)
+ (NSFont*)systemFontOfSize: (CGFloat)fontSize weight: (NSFontWeight)weight;
@end

// Whole style classes are compiled with blocks: image canvases draw through
// an image drawing handler.
#if defined(__BLOCKS__)
#ifndef __unused
#define __unused __attribute__((unused))
#endif
@interface NSImage (DLCheckMissingInGNUstepBlocks)
+ (instancetype)imageWithSize: (NSSize)size flipped: (BOOL)flipped drawingHandler: (BOOL (^)(NSRect dstRect))handler;
@end
#endif

#define DL_CHECK_RECT NSRect
#define DL_CHECK_SIZE NSSize
#define DL_CHECK_COLOR NSColor
#include "StyleClass.h"
