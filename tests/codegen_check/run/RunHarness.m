// Runs generated drawings on GNUstep's AppKit and writes what each drew:
// every canvas of the table is drawn into an image of its size by focusing
// the image (a context made from a bitmap draws nothing on GNUstep 0.29),
// at its scale (an image of that many pixels a point, the context scaled),
// a flipped canvas with the context flipped, and its pixels are written as
// "<folder>/<name>.rgba": premultiplied RGBA, rows from the top (from the
// table's canvas given after the folder on, when one is). One line
// per canvas on standard output: "drawn <name>" or "failed <name>: why".
// The pictures in the folder (PNG, JPEG, GIF) are known to +[NSImage
// imageNamed:] by their file names.

#import <AppKit/AppKit.h>

#include "RunHarness.h"

#include <stdio.h>
#include <stdlib.h>

static BOOL dlRunWrite(NSString* path, NSBitmapImageRep* rep, int width, int height)
{
    if (!rep || [rep pixelsWide] < width || [rep pixelsHigh] < height || [rep samplesPerPixel] != 4 ||
        [rep bitsPerSample] != 8 || [rep isPlanar] || ([rep bitmapFormat] & NSAlphaFirstBitmapFormat))
        return NO;
    const BOOL straight = ([rep bitmapFormat] & NSAlphaNonpremultipliedBitmapFormat) != 0;
    NSMutableData* data = [NSMutableData dataWithLength: (NSUInteger)width * height * 4];
    unsigned char* out = [data mutableBytes];
    const unsigned char* in = [rep bitmapData];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = in + y * [rep bytesPerRow] + x * 4;
            unsigned char* q = out + (y * width + x) * 4;
            for (int c = 0; c < 3; ++c)
                q[c] = straight ? (unsigned char)((p[c] * p[3] + 127) / 255) : p[c];
            q[3] = p[3];
        }
    return [data writeToFile: path atomically: YES];
}

int main(int argc, char** argv)
{
    NSAutoreleasePool* pool = [NSAutoreleasePool new];
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: %s <output folder> [first canvas]\n", argv[0]);
        return 2;
    }
    const int first = argc == 3 ? atoi(argv[2]) : 0;
    NSString* folder = [NSString stringWithUTF8String: argv[1]];
    [NSApplication sharedApplication];
    // The library images written beside the program, known by their file
    // names as the generated code asks for them.
    NSMutableArray* images = [NSMutableArray array];
    for (NSString* file in [[NSFileManager defaultManager] contentsOfDirectoryAtPath: folder error: NULL]) {
        NSString* extension = [[file pathExtension] lowercaseString];
        if (![extension isEqualToString: @"png"] && ![extension isEqualToString: @"jpg"] &&
            ![extension isEqualToString: @"jpeg"] && ![extension isEqualToString: @"gif"])
            continue;
        NSImage* image = [[[NSImage alloc] initWithContentsOfFile: [folder stringByAppendingPathComponent: file]]
            autorelease];
        if (!image || ![image setName: file]) {
            fprintf(stderr, "the image %s cannot be read or named\n", [file UTF8String]);
            return 1;
        }
        [images addObject: image];
    }
    BOOL installed = NO;
    for (int i = first; i < dlRunCanvasCount; ++i) {
        NSAutoreleasePool* inner = [NSAutoreleasePool new];
        const DLRunCanvas* canvas = &dlRunCanvases[i];
        const int scale = canvas->scale > 0 ? canvas->scale : 1;
        const int pixelsWide = canvas->width * scale, pixelsHigh = canvas->height * scale;
        NSImage* image = [[[NSImage alloc] initWithSize: NSMakeSize(pixelsWide, pixelsHigh)] autorelease];
        [image lockFocus];
        if (!installed) {
            if (!DLRunInstall()) {
                fprintf(stderr, "the graphics context of GNUstep's back-end has no table of operations\n");
                return 1;
            }
            installed = YES;
        }
        DLRunResetState();
        dlRunUnsupportedCall = NULL;
        NSString* failure = nil;
        [NSGraphicsContext saveGraphicsState];
        if (scale != 1) {
            NSAffineTransform* zoom = [NSAffineTransform transform];
            [zoom scaleBy: scale];
            [zoom concat];
        }
        if (canvas->flipped) {
            NSAffineTransform* flip = [NSAffineTransform transform];
            [flip translateXBy: 0 yBy: canvas->height];
            [flip scaleXBy: 1 yBy: -1];
            [flip concat];
        }
        if (canvas->originX != 0 || canvas->originY != 0) {
            NSAffineTransform* origin = [NSAffineTransform transform];
            [origin translateXBy: canvas->originX yBy: canvas->originY];
            [origin concat];
        }
        NS_DURING
            canvas->draw();
        NS_HANDLER
            failure = [NSString stringWithFormat: @"%@: %@", [localException name], [localException reason]];
        NS_ENDHANDLER
        // Before the state the drawing began in is left, which ends its layers.
        if (!failure && DLRunOpenLayers() != 0)
            failure = @"a transparency layer is left open";
        [NSGraphicsContext restoreGraphicsState];
        if (!failure && dlRunUnsupportedCall)
            failure = [NSString stringWithFormat: @"calls %s, which the run does not carry out", dlRunUnsupportedCall];
        NSBitmapImageRep* rep = [[[NSBitmapImageRep alloc]
            initWithFocusedViewRect: NSMakeRect(0, 0, pixelsWide, pixelsHigh)] autorelease];
        [image unlockFocus];
        NSString* path = [folder stringByAppendingPathComponent:
                                     [NSString stringWithFormat: @"%s.rgba", canvas->name]];
        if (!failure && !dlRunWrite(path, rep, pixelsWide, pixelsHigh))
            failure = @"its pixels could not be read or written";
        if (failure)
            printf("failed %s: %s\n", canvas->name, [failure UTF8String]);
        else
            printf("drawn %s\n", canvas->name);
        fflush(stdout);
        [inner release];
    }
    [pool release];
    return 0;
}
