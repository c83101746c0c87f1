#pragma once
// What a running drawing program asks of its host: the library items it
// names but does not contain, and the drawing of nested symbols. The
// interpreter asks only while it executes the instruction that needs the
// answer; hosts must answer from any thread.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Value.h"

#include <QString>

#include <memory>

namespace platform {
class Context;
}

class QBXInterpreterContext {
public:
    virtual ~QBXInterpreterContext() = default;

    // None when the host has no such colour (it then draws nothing).
    virtual std::shared_ptr<const platform::Color> colorWithName(const QString& name) = 0;
    virtual std::shared_ptr<const platform::Gradient> gradientWithName(const QString& name) = 0;
    // A map with "offset" (a size), "blurRadius" (a number) and "color" (a
    // colour object).
    virtual platform::Value shadowWithName(const QString& name) = 0;
    virtual double pixelDensityOfImageWithName(const QString& name, double displayScale) = 0;
    // A null bitmap when there is no such image.
    virtual platform::Bitmap imageWithName(const QString& name, platform::Context& context, bool flipped,
                                           double displayScale, platform::ColorSpace colorSpace) = 0;
    // Draws the symbol with the identifier; the lowest bit of the answer is
    // folded into the calling run's result.
    virtual quint64 drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                             platform::ColorSpace colorSpace,
                                             const platform::ValueDictionary& parameters, double displayScale,
                                             bool flipped) = 0;
};
