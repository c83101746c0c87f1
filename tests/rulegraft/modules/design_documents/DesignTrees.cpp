/*
 * Builds the trees that stand in for a design document, from fixed defaults plus the few values a
 * test varies. Small helpers make the leaves, which are nested into fills, styles and layers, then
 * into pages, artboards and slices. The builders of typed nodes go through node(), where an
 * optional value that was not given arrives as an empty tree and leaves no key behind. A finished
 * tree is varied with with(), which returns a tree rather than editing its argument. Nothing is
 * kept between calls, so helpers can be called in any order.
 */
#include "rulegraft/modules/design_documents/DesignTrees.h"

#include "rulegraft/core/DGConversion.h"

#include <QDateTime>

namespace designtrees {

namespace {

// The node with the entries whose child is given.
DGTreeRef node(QStringView type, std::initializer_list<DGNodeEntry> entries) { return DGNode::createWithChildren(type, entries); }

// Turns "not given" into the empty tree that node() leaves out. An empty sequence is a value of
// its own: passing sequence({}) keeps the key with no elements, while std::nullopt drops the key.
DGTreeRef optional(const std::optional<DGTreeRef>& tree) { return tree ? *tree : DGTreeRef(); }

// Keeps letters and digits with their case and drops everything else, so "Page 1" becomes "Page1".
// Names that differ only in spaces or punctuation share an identifier, and a name with no letters
// or digits gives an empty one.
QString identifierFor(const char* name)
{
    QString identifier;
    for (const QChar c : QString::fromUtf8(name))
        if (c.isLetterOrNumber())
            identifier.append(c);
    return identifier;
}

} // namespace

// The target only picks the configuration to start from. The two settings below are the same for
// each target, so a test that loops over kDesignTargets varies nothing else here.
DGConfigurationPtr designConfiguration(std::uint64_t target)
{
    DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
    configuration->setApplication(2);
    configuration->setIsLooksmithClass(true);
    return configuration;
}

DGTreeRef sequence(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }
DGTreeRef text(const char* value) { return DGString::createWithString(QString::fromUtf8(value)); }
DGTreeRef number(double value) { return DGNumber::createWithReal(value); }
DGTreeRef boolean(bool value) { return DGBooleanWithBool(value); }
// An explicit null, which keeps its key in the node, unlike an empty tree, which loses it. The
// null object is shared, so the result takes a reference of its own.
DGTreeRef null() { return DGTreeRef::retain(DGNull::shared()); }

// Every value is fixed, so expectations can be written against them. Noon UTC falls on 18 December
// for local offsets from UTC-12 up to just short of UTC+12.
DGTreeRef metadata()
{
    return node(u"LooksmithMetadata", {{u"project", text("Design")},
                                       {u"author", text("Author")},
                                       {u"company", text("Company")},
                                       // As the model gives it: a moment, printed in the
                                       // user's locale, not a text.
                                       {u"date", DGConvertToTree(QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC))},
                                       {u"app", text("Drawlume")},
                                       {u"version", text("1.0")},
                                       {u"website", text("https://example.com")}});
}

// All three keys are written even when false, so a switched-off method is an explicit false and
// not a missing key.
DGTreeRef methodSettings(bool drawing, bool image, bool resizable)
{
    return node(u"SketchMethodSettings", {{u"generateDrawingMethod", boolean(drawing)},
                                          {u"generateImageMethod", boolean(image)},
                                          {u"generateResizableVariants", boolean(resizable)}});
}

DGTreeRef document(std::optional<DGTreeRef> pages)
{
    return node(u"SketchDocument", {{u"metadata", metadata()}, {u"pages", optional(pages)}});
}

// The identifier is derived from the name and cannot be passed in; a test that needs the two to
// disagree can replace it through with().
DGTreeRef page(const char* name, std::optional<DGTreeRef> layers, DGTreeRef settings, double width, double height)
{
    return node(u"SketchPage", {{u"name", text(name)},
                                {u"identifier", DGString::createWithString(identifierFor(name))},
                                {u"size", DGSizeTree(width, height)},
                                {u"layers", optional(layers)},
                                {u"methodSettings", settings}});
}

// isLibrary has three states: not given leaves the key out, while true and false are both written.
// The background colour is likewise missing by default, where a slice has an explicit null.
DGTreeRef artboard(const Artboard& options)
{
    return node(u"SketchArtboard", {{u"name", text(options.name)},
                                    {u"identifier", DGString::createWithString(identifierFor(options.name))},
                                    {u"isLibrary", options.isLibrary ? boolean(*options.isLibrary) : DGTreeRef()},
                                    {u"size", DGSizeTree(options.width, options.height)},
                                    {u"backgroundColor", optional(options.backgroundColor)},
                                    {u"layers", optional(options.layers)},
                                    {u"methodSettings", options.settings}});
}

// The two background colours are plain trees that default to null(), so their keys are present
// unless the caller passes an empty tree.
DGTreeRef slice(const Slice& options)
{
    return node(u"SketchSlice", {{u"name", text(options.name)},
                                 {u"identifier", DGString::createWithString(identifierFor(options.name))},
                                 {u"rectangle", DGRectangleTree(options.x, options.y, options.width, options.height)},
                                 {u"sliceBackgroundColor", options.sliceBackgroundColor},
                                 {u"artboardBackgroundColor", options.artboardBackgroundColor},
                                 {u"layers", optional(options.layers)},
                                 {u"methodSettings", options.settings}});
}

DGTreeRef color(double hue, double saturation, double brightness, double alpha)
{
    return node(u"SketchColor",
                {{u"hue", number(hue)}, {u"saturation", number(saturation)}, {u"brightness", number(brightness)}, {u"alpha", number(alpha)}});
}

// The paint goes in as it is, so a colour or either gradient can be used.
DGTreeRef fill(DGTreeRef paint, bool enabled) { return node(u"SketchFill", {{u"isEnabled", boolean(enabled)}, {u"paint", paint}}); }

// The shadow is always enabled; replace isEnabled through with() for a disabled one. The blend
// mode is a node without entries, so its type alone carries the choice.
DGTreeRef shadow(DGTreeRef shadowColor, double x, double y, double blur, double spread)
{
    return node(u"SketchShadow", {{u"isEnabled", boolean(true)},
                                  {u"color", shadowColor},
                                  {u"offset", DGPointTree(x, y)},
                                  {u"blurRadius", number(blur)},
                                  {u"spread", number(spread)},
                                  {u"blendMode", node(u"BlendModeNormal", {})}});
}

// Two stops shared by both gradients, from black at 0 to white at 1: hue and saturation are 0 in
// both, and only the brightness changes.
static DGTreeRef stops()
{
    return sequence({node(u"SketchGradientStop", {{u"color", color(0, 0, 0, 1)}, {u"location", number(0)}}),
                     node(u"SketchGradientStop", {{u"color", color(0, 0, 1, 1)}, {u"location", number(1)}})});
}

// The axis is vertical, with x held at 0.5 while y goes from 0 to 1.
DGTreeRef linearGradient()
{
    return node(u"SketchLinearGradient", {{u"stops", stops()}, {u"from", DGPointTree(0.5, 0)}, {u"to", DGPointTree(0.5, 1)}});
}

// The edge point lies 0.5 to the right of the centre, which makes the radius 0.5.
DGTreeRef circularGradient()
{
    return node(u"SketchCircularGradient",
                {{u"stops", stops()}, {u"center", DGPointTree(0.5, 0.5)}, {u"edge", DGPointTree(1, 0.5)}, {u"elipseLength", number(1)}});
}

// style({}) is not an empty node: fills and shadows are missing, but the join, cap, miter limit
// and null dash pattern are still there.
DGTreeRef style(const Style& options)
{
    return node(u"SketchStyle", {{u"fills", optional(options.fills)},
                                 {u"outerShadows", optional(options.outerShadows)},
                                 {u"joinStyle", number(0)},
                                 {u"capStyle", number(0)},
                                 {u"miterLimit", number(10)},
                                 {u"dashPattern", null()}});
}

// The centre (5, 5) is the middle of the 10 by 10 bounds, so the layer is not shifted from them.
// Since the path has no elements, the shape can be told only from the bounds and the single
// unedited rectangle component with corner radius 0.
DGTreeRef shapeLayer(const char* name, DGTreeRef layerStyle)
{
    return node(u"SketchShapeLayer", {{u"name", text(name)},
                                      {u"isVisible", boolean(true)},
                                      {u"breaksMask", boolean(false)},
                                      {u"identifier", DGString::createWithString(identifierFor(name))},
                                      {u"isClipMask", boolean(false)},
                                      {u"isAlphaMask", boolean(false)},
                                      {u"center", DGPointTree(5, 5)},
                                      {u"bounds", DGRectangleTree(0, 0, 10, 10)},
                                      {u"path", node(u"BezierPath", {{u"elements", sequence({})}})},
                                      {u"components", sequence({node(u"SketchRectanglePathComponent",
                                                                     {{u"isEdited", boolean(false)}, {u"cornerRadius", number(0)}})})},
                                      {u"style", layerStyle}});
}

// Has the same centre and bounds as a shape layer, but no identifier and no mask keys other than
// breaksMask.
DGTreeRef groupLayer(const char* name, std::optional<DGTreeRef> layers)
{
    return node(u"SketchGroupLayer", {{u"name", text(name)},
                                      {u"isVisible", boolean(true)},
                                      {u"breaksMask", boolean(false)},
                                      {u"center", DGPointTree(5, 5)},
                                      {u"bounds", DGRectangleTree(0, 0, 10, 10)},
                                      {u"style", style({})},
                                      {u"layers", optional(layers)}});
}

// Only direct children are changed; a deeper change needs a nested call. For example, giving
// isEnabled as false and color as an empty tree on a shadow replaces the first, drops the second
// and keeps the rest.
DGTreeRef with(const DGTreeRef& tree, std::initializer_list<std::pair<const char*, DGTreeRef>> children)
{
    const DGNode* original = tree ? tree->asNode() : nullptr;
    // An empty tree or one that is not a node has no keys to set and comes back unchanged.
    if (!original)
        return tree;
    // First pass: goes over the children the node already has, where the first matching name wins
    // and unnamed children are kept.
    DGRef<DGNode> changed = DGNodeMapChanged(original, [&](DGKey key, const DGTree* child) {
        for (const auto& [name, given] : children)
            if (key == DGKey(QString::fromUtf8(name)))
                return given;
        return DGTreeRef::retain(child);
    });
    // Second pass: adds the names the node did not have. Empty trees are skipped because there is
    // nothing to add, and names already replaced above are found and left alone.
    for (const auto& [name, given] : children)
        if (given && !changed->child(DGKey(QString::fromUtf8(name))))
            changed = changed->nodeWithKey(DGKey(QString::fromUtf8(name)), given);
    return changed;
}

// A corner radius of 0 is written as a number, while one not given leaves the key out.
DGTreeRef pathComponent(const char* type, bool edited, std::optional<double> cornerRadius)
{
    return node(QString::fromUtf8(type),
                {{u"isEdited", boolean(edited)}, {u"cornerRadius", cornerRadius ? number(*cornerRadius) : DGTreeRef()}});
}

DGTreeRef blur(const char* type, bool enabled) { return node(QString::fromUtf8(type), {{u"isEnabled", boolean(enabled)}, {u"radius", number(4)}}); }

// The position must be a full node type name, because it becomes the type of a node without
// entries.
DGTreeRef stroke(DGTreeRef paint, bool enabled, double width, const char* position)
{
    return node(u"SketchStroke", {{u"isEnabled", boolean(enabled)},
                                  {u"paint", paint},
                                  {u"width", number(width)},
                                  {u"position", node(QString::fromUtf8(position), {})}});
}

DGTreeRef gradientStop(DGTreeRef stopColor, double location)
{
    return node(u"SketchGradientStop", {{u"color", stopColor}, {u"location", number(location)}});
}

// Without layers the wrapper is still made, just with no layers key.
DGTreeRef layerCollection(std::optional<DGTreeRef> layers) { return node(u"SketchLayerCollection", {{u"layers", optional(layers)}}); }

} // namespace designtrees
