#pragma once
// What symbols, render snapshots and code generators need of the canvas a
// symbol draws (its provider). A canvas is the one provider class.

#include "foundation/ObjectSet.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/Geometry.h"

#include <QString>

#include <memory>
#include <vector>

class DLCanvas;
class DLSymbolParameter;

namespace platform {
class Context;
class Image;
class ValueDictionary;
}

class DLSymbolProvider {
public:
    using ParameterList = std::vector<std::shared_ptr<DLSymbolParameter>>;

    virtual ~DLSymbolProvider() = default;

    // Draws with the values (parameter identifier → value in the
    // interpreter's form); answers the interpreter's result.
    virtual quint64 drawSymbolWithParameterValues(const platform::ValueDictionary& values, platform::Context& context,
                                                  double displayScale, bool flipped) = 0;
    virtual const ParameterList& symbolParameters() = 0;
    virtual QString name() const = 0;
    virtual bool hasSymbolFrame() = 0;
    virtual std::shared_ptr<DLSymbolParameter> symbolFrameParameter() = 0;
    virtual platform::Size symbolSize() = 0;
    virtual std::shared_ptr<platform::Image> symbolThumbnail() = 0;
    // None without an identifier.
    virtual DLSymbolProviderIDPtr symbolProviderID() const = 0;
    // Followed transitively, without the provider itself.
    virtual DLObjectSet<DLCanvas> usedSymbolProviders() const = 0;
    virtual void invalidateSymbolCache() = 0;
    virtual bool isFlipped() const = 0;
    virtual platform::Point originConsideringFlipness() const = 0;
};
