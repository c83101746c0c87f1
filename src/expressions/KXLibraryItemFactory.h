#pragma once
// Makes the free-standing library items that the built-in functions
// makeColor, makeGradient and makeShadow answer (items in no library). The
// library registers its factory once at start-up; without one those
// functions evaluate to null.

#include "platform/Value.h"

#include <memory>
#include <vector>

class KXLibraryItemFactory {
public:
    virtual ~KXLibraryItemFactory() = default;

    // A basic colour item from RGBA components 0 to 1.
    virtual platform::ObjectPtr colorWithName(const QString& name, double red, double green, double blue,
                                              double alpha) = 0;
    // A gradient item with one stop per colour at the matching location.
    virtual platform::ObjectPtr gradientWithName(const QString& name, const std::vector<platform::ObjectPtr>& colors,
                                                 const std::vector<double>& locations) = 0;
    // A shadow item; `color` may be null.
    virtual platform::ObjectPtr shadowWithName(const QString& name, const platform::ObjectPtr& color, double xOffset,
                                               double yOffset, double blurRadius, double opacity) = 0;

    // The process-wide factory (thread-safe to read and replace).
    static std::shared_ptr<KXLibraryItemFactory> sharedFactory();
    static void setSharedFactory(std::shared_ptr<KXLibraryItemFactory> factory);
};
