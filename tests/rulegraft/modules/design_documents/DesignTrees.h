#pragma once
// Design-document trees for the design-document translation's tests: one
// helper per node of the input tree, with the required keys defaulted and
// the optional ones set only when given, and the configuration such a
// document is generated under.

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/core/DGContainers.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace designtrees {

// The style-class configuration of an Apple target for a design document.
DGConfigurationPtr designConfiguration(std::uint64_t target);
inline const std::uint64_t kDesignTargets[] = {1, 2, 64, 128};
// The targets whose framework is UIKit (iOS in Objective-C and in Swift).
inline const std::uint64_t kUIKitDesignTargets[] = {2, 128};

DGTreeRef sequence(std::initializer_list<DGTreeRef> elements);
DGTreeRef text(const char* value);
DGTreeRef number(double value);
DGTreeRef boolean(bool value);
DGTreeRef null();

// A full metadata node, as the document conversion makes it.
DGTreeRef metadata();
DGTreeRef methodSettings(bool drawing = true, bool image = false, bool resizable = false);

DGTreeRef document(std::optional<DGTreeRef> pages);
DGTreeRef page(const char* name, std::optional<DGTreeRef> layers = std::nullopt, DGTreeRef settings = methodSettings(),
               double width = 320, double height = 480);

struct Artboard {
    const char* name = "Artboard";
    std::optional<bool> isLibrary;
    std::optional<DGTreeRef> backgroundColor;
    std::optional<DGTreeRef> layers;
    DGTreeRef settings = methodSettings();
    double width = 100, height = 50;
};
DGTreeRef artboard(const Artboard& options);

struct Slice {
    const char* name = "Slice";
    double x = 0, y = 0, width = 10, height = 10;
    DGTreeRef sliceBackgroundColor = null();
    DGTreeRef artboardBackgroundColor = null();
    std::optional<DGTreeRef> layers;
    DGTreeRef settings = methodSettings();
};
DGTreeRef slice(const Slice& options);

DGTreeRef color(double hue, double saturation, double brightness, double alpha);
DGTreeRef fill(DGTreeRef paint, bool enabled = true);
DGTreeRef shadow(DGTreeRef color, double x, double y, double blur, double spread = 0);
DGTreeRef linearGradient();
DGTreeRef circularGradient();

struct Style {
    std::optional<DGTreeRef> fills;
    std::optional<DGTreeRef> outerShadows;
};
DGTreeRef style(const Style& options);
// A rectangle shape layer; its path is an empty engine path.
DGTreeRef shapeLayer(const char* name, DGTreeRef layerStyle = style({}));
DGTreeRef groupLayer(const char* name, std::optional<DGTreeRef> layers);

// The node with the given children set (an empty tree removes one).
DGTreeRef with(const DGTreeRef& tree, std::initializer_list<std::pair<const char*, DGTreeRef>> children);
// A path component of the type, with its `isEdited`, and a corner radius
// when given.
DGTreeRef pathComponent(const char* type, bool edited, std::optional<double> cornerRadius = std::nullopt);
// A blur node of the type (SketchGaussianContentBlur and its kin).
DGTreeRef blur(const char* type, bool enabled);
// A stroke of the width at the position (SketchStrokePositionCenter,
// SketchStrokePositionInside, SketchStrokePositionOutside).
DGTreeRef stroke(DGTreeRef paint, bool enabled = true, double width = 1, const char* position = "SketchStrokePositionCenter");
// A gradient stop of the colour at the location.
DGTreeRef gradientStop(DGTreeRef stopColor, double location);
// A layer list as the structure module wraps it.
DGTreeRef layerCollection(std::optional<DGTreeRef> layers);

} // namespace designtrees
