// The iOS style class the rule engine makes of a design document, checked
// with real tools: each fixture's class compiles as Objective-C (automatic
// and manual reference counting, each class a file of its own, all of them
// in one clang run) and parses as Swift 3 and 4 (one Node.js run). The
// drawing methods of the fixtures that have a twin run through the UIKit
// shim (run/UIKitShim.m) in one program, and each canvas's picture must
// match our renderer's picture of the twin: the same drawing made of our
// own graphics, y down as UIKit draws.
//
// A fixture is a table row: the layers of one artboard (with its slices,
// each a canvas of its own), and optionally the twin. A fixture that the
// run cannot draw names why and stays compile-only. A class the loaded
// modules do not print whole is still compiled (a node nobody prints
// leaves nothing) and then reported as UNSUPPORTED with the node types,
// never passed.

#include "CodeCheck.h"
#include "EngineFixtures.h"
#include "RunProgram.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "render/DLCanvasRenderer.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/modules/design_documents/DesignTrees.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>

// Named, so that no unity batch meets its helpers beside another file's.
namespace designdocumentCheck {
namespace {

using namespace designtrees;

// ---- the fixtures

// A slice of the artboard: a canvas of its own, drawing the artboard's
// layers within its rectangle.
struct DesignSlice {
    const char* name;
    double x, y, width, height;
};

// Our renderer's twin of an artboard: a canvas of the artboard's size whose
// y runs down from the top, as UIKit's does, to which the fixture adds its
// graphics in the artboard's coordinates.
struct DesignTwin {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;

    std::shared_ptr<DLLibraryItem> color(double red, double green, double blue, double alpha = 1)
    {
        return document->library()->addColorWithName(QStringLiteral("color%1").arg(document->library()->colors().size()),
                                                     platform::Color::colorWithRed(red, green, blue, alpha));
    }
    std::shared_ptr<DLLibraryItem> none() { return std::shared_ptr<DLLibraryItem>(document->library()->nullItem()); }
    // A shape of the kind at (x, y), top left, filled and stroked with the
    // items (none when null).
    template <class Shape>
    std::shared_ptr<Shape> add(double x, double y, double width, double height, std::shared_ptr<DLLibraryItem> fill,
                               std::shared_ptr<DLLibraryItem> stroke = nullptr)
    {
        auto shape = DLGraphic::graphicWithCanvas<Shape>(canvas);
        shape->setName(QStringLiteral("shape%1").arg(canvas->allGraphics().size()));
        // In our space y runs up and a shape's rectangle hangs from its
        // anchor: with the rectangle at (0, -canvas height) from it, the
        // anchor at (x, canvas height - y - height) puts the shape's top
        // left corner at (x, y) of the drawing. In this order: each setter
        // corrects its value by those set before.
        shape->setWidth(width);
        shape->setHeight(height);
        shape->setY(-canvas->height());
        shape->setAnchorX(x);
        shape->setAnchorY(canvas->height() - y - height);
        shape->setFill(fill ? fill : none());
        shape->setStrokeColor(stroke ? stroke : none());
        canvas->rootGroup()->addGraphic(shape);
        return shape;
    }
    // The shape turned by the degrees about its centre, counterclockwise on
    // the screen, as the design application turns a layer. Ours turns about
    // its anchor, which on this canvas sits at (anchor x, -anchor y) of the
    // drawing's space: the shape is moved back by what that turn moved its
    // centre (moving the anchor moves the shape alike).
    template <class Shape>
    void turn(const std::shared_ptr<Shape>& shape, double degrees)
    {
        const double radians = degrees * M_PI / 180;
        const double centreX = shape->anchorX() + shape->width() / 2;
        const double centreY = canvas->height() - shape->anchorY() - shape->height() / 2;
        const double pivotX = shape->anchorX(), pivotY = -shape->anchorY();
        const double dx = centreX - pivotX, dy = centreY - pivotY;
        const double turnedX = pivotX + dx * std::cos(radians) + dy * std::sin(radians);
        const double turnedY = pivotY - dx * std::sin(radians) + dy * std::cos(radians);
        shape->setRotation(degrees);
        shape->setAnchorX(shape->anchorX() + centreX - turnedX);
        shape->setAnchorY(shape->anchorY() - (centreY - turnedY));
    }
};

struct DesignFixture {
    const char* name;  // the artboard's name, and the units'
    double width;
    double height;
    std::function<DGTreeRef()> layers;  // the artboard's layers, slices excepted
    std::vector<DesignSlice> slices;
    // Adds the twin's graphics; empty for a compile-only fixture.
    std::function<void(DesignTwin&)> twin;
    // Why the run cannot draw the fixture (with no twin).
    const char* compileOnly = nullptr;
    // The layers of a library artboard on the same page, if any.
    std::function<DGTreeRef()> library = {};
};

// A shape layer of the kind ("SketchRectanglePathComponent",
// "SketchOvalPathComponent") at (x, y), top left, turned by `rotation`
// degrees about its centre (counterclockwise on the screen, as the design
// application counts), with the style.
DGTreeRef designShape(const char* name, const char* kind, double x, double y, double width, double height, DGTreeRef layerStyle,
                      double rotation = 0)
{
    return with(shapeLayer(name, layerStyle), {{"center", DGPointTree(x + width / 2, y + height / 2)},
                                                {"bounds", DGRectangleTree(0, 0, width, height)},
                                                {"rotation", number(rotation)},
                                                {"isFlippedX", boolean(false)},
                                                {"isFlippedY", boolean(false)},
                                                {"isEvenOdd", boolean(false)},
                                                {"components", sequence({pathComponent(kind, false, 0)})}});
}

// A style of the fills and strokes (each a list, or none when empty).
DGTreeRef designStyle(std::initializer_list<DGTreeRef> fills, std::initializer_list<DGTreeRef> strokes = {})
{
    DGTreeRef made = style({.fills = fills.size() ? std::optional(sequence(fills)) : std::nullopt});
    return strokes.size() ? with(made, {{"strokes", sequence(strokes)}}) : made;
}

// A fill or stroke at the opacity with the normal blend mode.
DGTreeRef designOpaque(const DGTreeRef& effect, double opacity = 1)
{
    return with(effect, {{"opacity", number(opacity)}, {"blendMode", DGNode::create(DGNode_classForType(u"BlendModeNormal"))}});
}

DGTreeRef designNode(const char* type) { return DGNode::create(DGNode_classForType(QString::fromLatin1(type))); }

// A fill or stroke at the opacity with the blend mode.
DGTreeRef designBlended(const DGTreeRef& effect, double opacity, const char* blendMode)
{
    return with(effect, {{"opacity", number(opacity)}, {"blendMode", designNode(blendMode)}});
}

// A shadow in a blend mode other than the normal one.
DGTreeRef designShadowIn(const char* blendMode, const DGTreeRef& shadowTree)
{
    return with(shadowTree, {{"blendMode", designNode(blendMode)}});
}

DGTreeRef designRadial(DGTreeRef from, DGTreeRef to, double edgeX, double edgeY, double ellipse)
{
    return DGNode::createWithChildren(u"SketchCircularGradient", {{DGKey(u"stops"), sequence({gradientStop(from, 0), gradientStop(to, 1)})},
                                                                   {DGKey(u"center"), DGPointTree(0.5, 0.5)},
                                                                   {DGKey(u"edge"), DGPointTree(edgeX, edgeY)},
                                                                   {DGKey(u"elipseLength"), number(ellipse)}});
}

DGTreeRef designLinear(DGTreeRef from, DGTreeRef to, double fromX, double fromY, double toX, double toY)
{
    return DGNode::createWithChildren(u"SketchLinearGradient", {{DGKey(u"stops"), sequence({gradientStop(from, 0), gradientStop(to, 1)})},
                                                                 {DGKey(u"from"), DGPointTree(fromX, fromY)},
                                                                 {DGKey(u"to"), DGPointTree(toX, toY)}});
}

// Colours in both forms: the design document's (hue, saturation,
// brightness) and ours (red, green, blue).
const double kRed[] = {1, 0, 0};
const double kBlue[] = {0, 0, 1};
const double kYellow[] = {1, 0.8, 0};

DGTreeRef designColor(const double rgb[3], double alpha = 1)
{
    const QColor c = QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
    const double hue = std::max(0.0, double(c.hsvHueF()));
    return color(hue, c.hsvSaturationF(), c.valueF(), alpha);
}

std::shared_ptr<DLLibraryItem> twinColor(DesignTwin& t, const double rgb[3], double alpha = 1)
{
    return t.color(rgb[0], rgb[1], rgb[2], alpha);
}

// A node of the type with the children.
DGTreeRef designNode(const char* type, std::initializer_list<std::pair<const char*, DGTreeRef>> children)
{
    return with(DGNode::create(DGNode_classForType(QString::fromUtf8(type))), children);
}

DGTreeRef designBlendMode(const char* type) { return designNode(type, {}); }

// A group layer at (x, y), top left, of the size, holding the layers (in
// its own coordinates), with the style.
DGTreeRef designGroup(const char* name, double x, double y, double width, double height, DGTreeRef groupStyle,
                      std::optional<DGTreeRef> layers, double rotation = 0)
{
    return with(groupLayer(name, std::move(layers)), {{"center", DGPointTree(x + width / 2, y + height / 2)},
                                                       {"bounds", DGRectangleTree(0, 0, width, height)},
                                                       {"rotation", number(rotation)},
                                                       {"isFlippedX", boolean(false)},
                                                       {"isFlippedY", boolean(false)},
                                                       {"style", groupStyle}});
}

// A text layer "Hello" at (x, y), top left, of the size, coloured by one
// attribute run, with the style; its name is its identifier.
DGTreeRef designText(const char* name, double x, double y, double width, double height, DGTreeRef textStyle, double rotation = 0,
                     bool autoWidth = false, bool flipped = false)
{
    const DGTreeRef run = designNode("StringAttribute", {{"name", designNode("StringAttributeColor", {})},
                                                         {"location", number(0)},
                                                         {"length", number(5)},
                                                         {"value", designNode("ColorFromSketchColor", {{"color", color(0.6, 1, 0.5, 1)}})}});
    const DGTreeRef string = designNode("AttributedString", {{"string", designNode("String", {{"content", text("Hello")}})},
                                                             {"attributes", sequence({run})}});
    return designNode("SketchTextLayer", {{"name", text(name)},
                                          {"identifier", text(name)},
                                          {"isVisible", boolean(true)},
                                          {"breaksMask", boolean(false)},
                                          {"center", DGPointTree(x + width / 2, y + height / 2)},
                                          {"bounds", DGRectangleTree(0, 0, width, height)},
                                          {"text", string},
                                          {"usesAutoWidth", boolean(autoWidth)},
                                          {"rotation", number(rotation)},
                                          {"isFlippedX", boolean(flipped)},
                                          {"isFlippedY", boolean(false)},
                                          {"style", textStyle}});
}

// The twin's top-level graphics grouped, as the group command does: they
// keep their places.
std::shared_ptr<DLGroup> twinGrouped(DesignTwin& t, const DLCanvas::GraphicSet& graphics)
{
    t.canvas->groupGraphics(graphics);
    return graphics.first()->group();
}

// Every fill and stroke kind and position, in one artboard each.
const std::vector<DesignFixture>& designFixtures()
{
    static const std::vector<DesignFixture> fixtures = {
        // A box turned by 30° with a colour fill, an oval with a centre
        // stroke, a box whose fill is at half opacity, and a slice over
        // part of them (a canvas of its own, without resizable variants).
        {"Shapes", 160, 100,
         [] {
             return sequence({designShape("Turned", "SketchRectanglePathComponent", 20, 20, 40, 20,
                                          designStyle({designOpaque(fill(designColor(kRed)))}), 30),
                              designShape("Ring", "SketchOvalPathComponent", 80, 10, 50, 30,
                                          designStyle({}, {designOpaque(stroke(designColor(kBlue), true, 4))})),
                              designShape("Faded", "SketchRectanglePathComponent", 70, 55, 60, 30,
                                          designStyle({designOpaque(fill(designColor(kYellow)), 0.5)}))});
         },
         {{"Corner", 60, 0, 100, 60}},
         [](DesignTwin& t) {
             t.turn(t.add<DLRectangle>(20, 20, 40, 20, twinColor(t, kRed)), 30);
             auto ring = t.add<DLOval>(80, 10, 50, 30, nullptr, twinColor(t, kBlue));
             ring->setStrokeWidth(4);
             auto faded = t.add<DLRectangle>(70, 55, 60, 30, twinColor(t, kYellow));
             faded->setAlpha(0.5);
         }},
        // A linear gradient across a box, from its left edge to its right.
        {"LinearFill", 120, 80,
         [] {
             return sequence({designShape("Shine", "SketchRectanglePathComponent", 20, 10, 80, 60,
                                          designStyle({designOpaque(fill(designLinear(designColor(kRed), designColor(kBlue), 0, 0.5, 1, 0.5)))}))});
         },
         {},
         [](DesignTwin& t) {
             auto gradient = t.document->library()->addGradientWithName(QStringLiteral("shine"), twinColor(t, kRed), twinColor(t, kBlue));
             auto box = t.add<DLRectangle>(20, 10, 80, 60, gradient);
             box->setFillGradientType(0);
             box->setFillGradientAngle(0);
         }},
        // A group at half opacity over two overlapping shapes: where they
        // overlap only the upper shows, the group fading as one picture.
        {"FadedGroup", 140, 100,
         [] {
             DGTreeRef faded = with(style({}), {{"opacity", number(0.5)}, {"blendMode", designBlendMode("BlendModeNormal")}});
             return sequence({designGroup("Pair", 20, 10, 90, 70, faded,
                                          sequence({designShape("Box", "SketchRectanglePathComponent", 0, 0, 60, 40,
                                                                designStyle({designOpaque(fill(designColor(kRed)))})),
                                                    designShape("Disc", "SketchOvalPathComponent", 30, 30, 60, 40,
                                                                designStyle({designOpaque(fill(designColor(kBlue)))}))}))});
         },
         {},
         [](DesignTwin& t) {
             auto box = t.add<DLRectangle>(20, 10, 60, 40, twinColor(t, kRed));
             auto disc = t.add<DLOval>(50, 40, 60, 40, twinColor(t, kBlue));
             twinGrouped(t, {box, disc})->setAlpha(0.5);
         }},
        // An oval clipped by a box turned by 90° (the mask, not painted), and
        // a layer after the mask that ends it, unclipped. Across a saved
        // graphics state (each masked layer draws in one) GNUstep keeps only
        // the box around a clip: a mask whose outline is its own box is what
        // the run can tell, and the quarter turn still takes the path the
        // long way (half size back, rotation, flip, centre).
        {"OutlineMask", 140, 100,
         [] {
             return sequence({with(designShape("Window", "SketchRectanglePathComponent", 30, 25, 70, 40, designStyle({}), 90),
                                   {{"isClipMask", boolean(true)}}),
                              designShape("Sun", "SketchOvalPathComponent", 40, 10, 80, 70, designStyle({designOpaque(fill(designColor(kRed)))})),
                              with(designShape("Outside", "SketchRectanglePathComponent", 105, 65, 30, 25,
                                               designStyle({designOpaque(fill(designColor(kBlue)))})),
                                   {{"breaksMask", boolean(true)}})});
         },
         {},
         [](DesignTwin& t) {
             auto window = t.add<DLRectangle>(30, 25, 70, 40, nullptr);
             t.turn(window, 90);
             auto sun = t.add<DLOval>(40, 10, 80, 70, twinColor(t, kRed));
             twinGrouped(t, {window, sun})->setClip(window);
             t.add<DLRectangle>(105, 65, 30, 25, twinColor(t, kBlue));
         }},
        // Groups with a shadow (opaque, and under another blend mode), one
        // with neither opacity nor blend mode, an empty one and a turned one.
        {"GroupEffects", 200, 120,
         [] {
             const DGTreeRef normal = designBlendMode("BlendModeNormal");
             const DGTreeRef dropped = sequence({shadow(designColor(kBlue, 0.5), 2, 3, 4)});
             const auto box = [](const char* name) {
                 return sequence({designShape(name, "SketchRectanglePathComponent", 0, 0, 30, 20,
                                              designStyle({designOpaque(fill(designColor(kYellow)))}))});
             };
             return sequence({designGroup("Shadowed", 10, 10, 30, 20,
                                          with(style({.outerShadows = dropped}), {{"opacity", number(1)}, {"blendMode", normal}}),
                                          box("ShadowedBox")),
                              designGroup("Multiplied", 50, 10, 30, 20,
                                          with(style({.outerShadows = dropped}),
                                               {{"opacity", number(0.8)}, {"blendMode", designBlendMode("BlendModeMultiply")}}),
                                          box("MultipliedBox")),
                              designGroup("Plain", 90, 10, 30, 20, style({}), box("PlainBox")),
                              designGroup("Nothing", 130, 10, 30, 20, with(style({}), {{"opacity", number(1)}, {"blendMode", normal}}),
                                          std::nullopt),
                              designGroup("Turned", 10, 60, 30, 20, with(style({}), {{"opacity", number(1)}, {"blendMode", normal}}),
                                          box("TurnedBox"), 45)});
         },
         {},
         {},
         "GNUstep draws no shadows"},
        // Texts: in place, at a point, turned, flipped, with a colour
        // border, a gradient border, a fill, an inner shadow and a blur, with
        // one shadow and (turned) with two; an image layer and a symbol
        // instance, which only warn.
        {"Texts", 200, 160,
         [] {
             const DGTreeRef normal = designBlendMode("BlendModeNormal");
             const DGTreeRef opaque = with(style({}), {{"opacity", number(1)}, {"blendMode", normal}});
             const DGTreeRef bordered =
                 with(style({.fills = sequence({designOpaque(fill(designColor(kRed)))})}),
                      {{"opacity", number(0.7)},
                       {"blendMode", normal},
                       {"strokes", sequence({stroke(designColor(kBlue), true, 2)})},
                       {"innerShadows", sequence({shadow(designColor(kRed), 1, 1, 2)})},
                       {"blur", blur("SketchGaussianContentBlur", true)}});
             const DGTreeRef graded = with(style({}), {{"strokes", sequence({stroke(designLinear(designColor(kRed), designColor(kBlue), 0, 0, 1, 1))})}});
             const DGTreeRef shaded = with(style({.outerShadows = sequence({shadow(designColor(kBlue, 0.5), 2, 3, 4)})}),
                                           {{"opacity", number(1)}, {"blendMode", normal}});
             const DGTreeRef twice = with(style({.outerShadows = sequence({shadow(designColor(kBlue, 0.5), 2, 3, 4),
                                                                            shadow(designColor(kRed), -1, 1, 2)})}),
                                          {{"opacity", number(0.5)}, {"blendMode", designBlendMode("BlendModeMultiply")}});
             return sequence({designText("Shaded", 10, 90, 80, 20, shaded), designText("Twice", 100, 90, 80, 20, twice, 30),
                              designText("Placed", 10, 10, 80, 20, opaque), designText("Pointed", 100, 10, 80, 20, opaque, 0, true),
                              designText("Turned", 10, 50, 80, 20, bordered, 45), designText("Mirrored", 100, 50, 80, 15, graded, 0, false, true),
                              designNode("SketchBitmapLayer", {{"name", text("Photo")}, {"isVisible", boolean(true)}, {"breaksMask", boolean(false)}}),
                              designNode("SketchSymbolInstance", {{"name", text("Button")}})});
         },
         {},
         {},
         "GNUstep lays text out in its own fonts"},
        // An alpha mask (an oval whose coverage the box takes), a hidden
        // outline mask, and an outline mask that masks nothing.
        {"OtherMasks", 200, 100,
         [] {
             const auto filled = [](const double rgb[3]) { return designStyle({designOpaque(fill(designColor(rgb)))}); };
             return sequence({with(designShape("Lens", "SketchOvalPathComponent", 10, 10, 60, 60, filled(kYellow)), {{"isAlphaMask", boolean(true)}}),
                              designShape("Through", "SketchRectanglePathComponent", 30, 20, 60, 30, filled(kRed)),
                              with(designShape("Hidden", "SketchRectanglePathComponent", 100, 10, 40, 40, filled(kBlue)),
                                   {{"isClipMask", boolean(true)}, {"isVisible", boolean(false)}}),
                              designShape("Cut", "SketchOvalPathComponent", 110, 20, 50, 50, filled(kRed)),
                              with(designShape("Alone", "SketchRectanglePathComponent", 150, 60, 30, 30, filled(kBlue)),
                                   {{"isClipMask", boolean(true)}})});
         },
         {},
         {},
         "our renderer has no alpha masks"},
        // A round radial gradient from a box's centre to the middle of its
        // right edge, extended beyond.
        {"RadialFill", 140, 80,
         [] {
             return sequence({designShape("Glow", "SketchRectanglePathComponent", 20, 15, 100, 50,
                                          designStyle({designOpaque(fill(designRadial(designColor(kYellow), designColor(kBlue), 1, 0.5, 1)))}))});
         },
         {},
         [](DesignTwin& t) {
             auto gradient = t.document->library()->addGradientWithName(QStringLiteral("glow"), twinColor(t, kYellow), twinColor(t, kBlue));
             auto box = t.add<DLRectangle>(20, 15, 100, 50, gradient);
             box->setFillGradientType(1);
             box->setFillGradientStartCenter({0, 0});
             box->setFillGradientStartRadius(0);
             box->setFillGradientEndCenter({0, 0});
             box->setFillGradientEndRadius(50);
         }},
        // Every kind of fill: colours opaque and blended, radial gradients
        // round and elliptical, an angular gradient, image and noise fills,
        // a fill without opacity; a library gradient with a stop without
        // location.
        {"FillKinds", 200, 120,
         [] {
             const DGTreeRef red = designColor(kRed), blue = designColor(kBlue);
             return sequence(
                 {designShape("Solid", "SketchRectanglePathComponent", 10, 10, 40, 30,
                              designStyle({designOpaque(fill(red)), designBlended(fill(blue), 0.5, "BlendModeMultiply")})),
                  designShape("Round", "SketchOvalPathComponent", 60, 10, 40, 30,
                              designStyle({designOpaque(fill(designRadial(red, blue, 1, 0.5, 1))),
                                           designBlended(fill(designRadial(blue, red, 0.8, 0.8, 0.5)), 0.75, "BlendModeScreen")})),
                  designShape("Cone", "SketchRectanglePathComponent", 110, 10, 40, 30,
                              designStyle({designOpaque(fill(designNode("SketchAngularGradient")))})),
                  designShape("Textured", "SketchRectanglePathComponent", 10, 60, 40, 30,
                              designStyle({designOpaque(fill(designNode("SketchImage")), 0.5), designOpaque(fill(designNode("SketchNoise"))),
                                           fill(red)}))});
         },
         {},
         {},
         "no twin is made of its elliptical gradient; image, noise and angular fills draw nothing",
         [] {
             const DGTreeRef stops = sequence({gradientStop(designColor(kRed), 0),
                                               DGNode::createWithChildren(u"SketchGradientStop", {{DGKey(u"color"), designColor(kYellow)}}),
                                               gradientStop(designColor(kBlue), 1)});
             const DGTreeRef sky = DGNode::createWithChildren(
                 u"SketchLinearGradient", {{DGKey(u"stops"), stops}, {DGKey(u"from"), DGPointTree(0, 0)}, {DGKey(u"to"), DGPointTree(0, 1)}});
             return sequence({shapeLayer("Sky", style({.fills = sequence({fill(sky)})}))});
         }},
        // Every kind and position of stroke, dashed and solid, with the
        // joins, caps and miter limits the layers set.
        {"StrokeKinds", 160, 120,
         [] {
             const DGTreeRef red = designColor(kRed), blue = designColor(kBlue);
             const DGTreeRef dashed = with(designStyle({}, {designOpaque(stroke(red, true, 2))}),
                                           {{"dashPattern", sequence({number(4), number(2)})}, {"joinStyle", number(1)}, {"capStyle", number(1)}});
             return sequence(
                 {designShape("Dashed", "SketchRectanglePathComponent", 10, 10, 40, 30, dashed),
                  designShape("Gradients", "SketchRectanglePathComponent", 10, 60, 40, 30,
                              designStyle({}, {designOpaque(stroke(designLinear(red, blue, 0, 0, 1, 1), true, 4)),
                                               designOpaque(stroke(designRadial(red, blue, 1, 0.5, 2), true, 2, "SketchStrokePositionInside")),
                                               designOpaque(stroke(designNode("SketchAngularGradient"), true, 2, "SketchStrokePositionOutside"))})),
                  designShape("Faded", "SketchOvalPathComponent", 60, 60, 40, 30,
                              with(designStyle({designOpaque(fill(blue))}, {designBlended(stroke(red, true, 3), 0.5, "BlendModeDarken")}),
                                   {{"dashPattern", sequence({number(1), number(3), number(2)})}}))});
         },
         {},
         {},
         "dashes: GNUstep places them apart from Core Graphics; no twin is made of the elliptical and angular gradient strokes"},
        // A stroke inside an oval, a box's stroke outside it, with bevelled
        // joins, beside its fill, and a round radial gradient along a box's
        // centre stroke, clipped to the stroke's outline. (The twin draws an
        // outside stroke as a doubled one under the fill: on a turned box
        // their antialiased edges would blend otherwise than the run's clip.)
        {"StrokePositions", 200, 100,
         [] {
             const DGTreeRef red = designColor(kRed), blue = designColor(kBlue), yellow = designColor(kYellow);
             return sequence(
                 {designShape("Inside", "SketchOvalPathComponent", 10, 10, 50, 40,
                              designStyle({}, {designOpaque(stroke(blue, true, 2, "SketchStrokePositionInside"))})),
                  designShape("Outside", "SketchRectanglePathComponent", 80, 20, 40, 30,
                              with(designStyle({designOpaque(fill(yellow))}, {designOpaque(stroke(red, true, 3, "SketchStrokePositionOutside"))}),
                                   {{"joinStyle", number(2)}})),
                  designShape("Glowing", "SketchRectanglePathComponent", 140, 30, 40, 30,
                              designStyle({designOpaque(fill(yellow))}, {designOpaque(stroke(designRadial(red, blue, 1, 0.5, 1), true, 4))}))});
         },
         {},
         [](DesignTwin& t) {
             // Inside: the doubled stroke clipped to the oval.
             auto ring = t.add<DLOval>(10, 10, 50, 40, nullptr, twinColor(t, kBlue));
             ring->setStrokeWidth(4);
             auto lens = t.add<DLOval>(10, 10, 50, 40, nullptr);
             twinGrouped(t, {ring, lens})->setClip(lens);
             // Outside: the doubled stroke under the fill, which covers its inner half.
             auto frame = t.add<DLRectangle>(80, 20, 40, 30, nullptr, twinColor(t, kRed));
             frame->setStrokeWidth(6);
             frame->setLineJoinStyle(2);
             t.add<DLRectangle>(80, 20, 40, 30, twinColor(t, kYellow));
             // The gradient stroke: the gradient over the stroke's outer box,
             // from the same centre, under the fill's box inside the stroke.
             auto gradient = t.document->library()->addGradientWithName(QStringLiteral("glow"), twinColor(t, kRed), twinColor(t, kBlue));
             auto glow = t.add<DLRectangle>(138, 28, 44, 34, gradient);
             glow->setFillGradientType(1);
             glow->setFillGradientStartCenter({0, 0});
             glow->setFillGradientStartRadius(0);
             glow->setFillGradientEndCenter({0, 0});
             glow->setFillGradientEndRadius(20);
             t.add<DLRectangle>(142, 32, 36, 26, twinColor(t, kYellow));
         }},
        // Outer shadows of strokes alone: no fill in the silhouette and no
        // hole in the clip. The run draws no shadows, and the silhouette
        // lies outside the clip, so only the strokes show: a box with one
        // shadow, an oval with two, one of them spread.
        {"OuterShadowStrokes", 160, 90,
         [] {
             const DGTreeRef boxStyle = with(designStyle({}, {designOpaque(stroke(designColor(kBlue), true, 4))}),
                                             {{"outerShadows", sequence({shadow(designColor(kRed, 0.5), 3, 4, 6)})}});
             const DGTreeRef ovalStyle = with(designStyle({}, {designOpaque(stroke(designColor(kRed), true, 2))}),
                                              {{"outerShadows", sequence({shadow(designColor(kBlue), -4, 3, 6, 1),
                                                                          designShadowIn("BlendModeMultiply", shadow(designColor(kYellow), 2, 2, 0, 2))})}});
             return sequence({designShape("Framed", "SketchRectanglePathComponent", 15, 20, 50, 40, boxStyle),
                              designShape("Loop", "SketchOvalPathComponent", 90, 15, 50, 60, ovalStyle)});
         },
         {},
         [](DesignTwin& t) {
             t.add<DLRectangle>(15, 20, 50, 40, nullptr, twinColor(t, kBlue))->setStrokeWidth(4);
             t.add<DLOval>(90, 15, 50, 60, nullptr, twinColor(t, kRed))->setStrokeWidth(2);
         }},
        // Outer shadows of filled layers, with inside and outside strokes
        // and spread, in a blend mode, and one that is disabled.
        {"OuterShadowFills", 200, 100,
         [] {
             const DGTreeRef plain = with(designStyle({designOpaque(fill(designColor(kYellow)))}),
                                          {{"outerShadows", sequence({shadow(designColor(kRed, 0.4), -4, 3, 6)})}});
             const DGTreeRef stroked =
                 with(designStyle({designOpaque(fill(designColor(kYellow)))},
                                  {designOpaque(stroke(designColor(kBlue), true, 3, "SketchStrokePositionInside")),
                                   designOpaque(stroke(designColor(kRed), true, 5, "SketchStrokePositionOutside"))}),
                      {{"outerShadows", sequence({designShadowIn("BlendModeMultiply", shadow(designColor(kBlue, 0.6), 2, 5, 4, 1)),
                                                  with(shadow(designColor(kRed), 1, 1, 1), {{"isEnabled", boolean(false)}})})}});
             const DGTreeRef spread = with(designStyle({designOpaque(fill(designColor(kBlue)))}),
                                           {{"outerShadows", sequence({shadow(designColor(kRed), 0, 0, 8, 3)})}});
             return sequence({designShape("Plain", "SketchRectanglePathComponent", 10, 20, 50, 40, plain),
                              designShape("Stroked", "SketchRectanglePathComponent", 75, 20, 50, 40, stroked),
                              designShape("Spread", "SketchOvalPathComponent", 140, 20, 45, 60, spread)});
         },
         {},
         [](DesignTwin& t) {
             // GNUstep draws no shadows: the shapes alone, the stroked one's
             // outside stroke doubled under its fill and its inside stroke
             // doubled within it.
             t.add<DLRectangle>(10, 20, 50, 40, twinColor(t, kYellow));
             t.add<DLRectangle>(75, 20, 50, 40, nullptr, twinColor(t, kRed))->setStrokeWidth(10);
             t.add<DLRectangle>(75, 20, 50, 40, twinColor(t, kYellow));
             auto inside = t.add<DLRectangle>(75, 20, 50, 40, nullptr, twinColor(t, kBlue));
             inside->setStrokeWidth(6);
             auto box = t.add<DLRectangle>(75, 20, 50, 40, nullptr);
             twinGrouped(t, {inside, box})->setClip(box);
             t.add<DLOval>(140, 20, 45, 60, twinColor(t, kBlue));
         }},
        // Inner shadows with and without spread, strokes and fills, at an
        // alpha below 1 and at 1, two on one layer.
        {"InnerShadows", 200, 100,
         [] {
             const DGTreeRef faint = with(designStyle({designOpaque(fill(designColor(kYellow)))}),
                                          {{"innerShadows", sequence({shadow(designColor(kRed, 0.4), 3, -2, 5)})}});
             const DGTreeRef two = with(designStyle({designOpaque(fill(designColor(kYellow)))}, {designOpaque(stroke(designColor(kBlue), true, 2))}),
                                        {{"innerShadows", sequence({shadow(designColor(kBlue), 2, 2, 4, 2),
                                                                    designShadowIn("BlendModeMultiply", shadow(designColor(kRed, 0.7), -3, 1, 3))})}});
             const DGTreeRef bare = with(designStyle({}, {designOpaque(stroke(designColor(kRed), true, 3))}),
                                         {{"innerShadows", sequence({shadow(designColor(kBlue), 0, 4, 6, 1)})}});
             return sequence({designShape("Faint", "SketchRectanglePathComponent", 10, 20, 50, 40, faint),
                              designShape("Twice", "SketchOvalPathComponent", 75, 15, 50, 60, two),
                              designShape("Bare", "SketchRectanglePathComponent", 140, 20, 45, 50, bare, 30)});
         },
         {},
         {},
         "shadows: GNUstep draws none, and without its shadow an inner shadow's colour covers the whole shape"},
        // Both kinds on one layer, the outer one of strokes alone.
        {"BothShadows", 100, 80,
         [] {
             const DGTreeRef both = with(designStyle({}, {designOpaque(stroke(designColor(kBlue), true, 4))}),
                                         {{"outerShadows", sequence({shadow(designColor(kRed, 0.5), 2, 3, 5, 1)})},
                                          {"innerShadows", sequence({shadow(designColor(kYellow), -2, -2, 4)})}});
             return sequence({designShape("Both", "SketchRectanglePathComponent", 20, 15, 60, 50, both)});
         },
         {},
         {},
         "shadows: GNUstep draws none, and without its shadow an inner shadow's colour covers the whole shape"},
    };
    return fixtures;
}

// ---- the generations

// The document of one artboard on one page, its slices among its layers.
DGTreeRef designDocument(const DesignFixture& fixture)
{
    QList<DGTreeRef> layers;
    const DGTreeRef made = fixture.layers ? fixture.layers() : DGTreeRef();
    if (made)
        for (const DGTree* layer : *made->asSequence())
            layers.append(DGTreeRef::retain(layer));
    // Each slice draws the artboard's layers.
    for (const DesignSlice& s : fixture.slices)
        layers.append(slice({.name = s.name, .x = s.x, .y = s.y, .width = s.width, .height = s.height, .layers = made}));
    const DGTreeRef board = artboard({.name = fixture.name,
                                      .layers = DGSequence::createWithChildren(layers),
                                      .width = fixture.width,
                                      .height = fixture.height});
    if (!fixture.library)
        return document(sequence({page("Page", sequence({board}))}));
    const DGTreeRef library = artboard({.name = "Library", .isLibrary = true, .layers = fixture.library()});
    return document(sequence({page("Page", sequence({board, library}))}));
}

// A variant of the class: Objective-C under a memory management, or Swift
// of a version.
struct DesignVariant {
    const char* label;
    quint64 target;
    bool manual;
    qint64 swiftVersion;
};
const DesignVariant kDesignVariants[] = {
    {"ARC", DLDocument::TargetIOSObjectiveC, false, 0},
    {"MMM", DLDocument::TargetIOSObjectiveC, true, 0},
    {"Swift 3", DLDocument::TargetIOSSwift, false, 30},
    {"Swift 4", DLDocument::TargetIOSSwift, false, 40},
};

enginefixtures::DocumentGeneration designGenerate(const DesignFixture& fixture, const DesignVariant& variant, const QString& className)
{
    const DGConfigurationPtr configuration = enginefixtures::engineConfiguration(variant.target, variant.swiftVersion);
    configuration->setApplication(2);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(className);
    configuration->setUsesManualMemoryManagement(variant.manual);
    configuration->setUserLocale(QLocale::c());
    testsupport::LogCapture log;
    return enginefixtures::generateDocumentTree(enginefixtures::engineProcessor(configuration), designDocument(fixture));
}

QString designUnitName(const DesignFixture& fixture, const DesignVariant& variant)
{
    return QString::fromLatin1(fixture.name) + u'-' + QString::fromLatin1(variant.label).remove(u' ');
}

codecheck::Unit designUnit(const QString& name, const QString& text, const QString& className)
{
    codecheck::Unit unit;
    unit.name = name;
    unit.text = text;
    unit.styleClass = className;
    return unit;
}

// Every fixture's class in every variant, generated once.
struct DesignClasses {
    std::map<QString, QString> printed;         // by unit name
    std::map<QString, QString> implementation;  // Objective-C's, by unit name
    QStringList unprinted;               // "unit: types"
    std::vector<codecheck::Batch> objectiveC, swift;
};

const DesignClasses& designClasses()
{
    static const DesignClasses classes = [] {
        DesignClasses made;
        codecheck::Batch objectiveC{QStringLiteral("iOS Objective-C design classes"), {}};
        codecheck::Batch swift{QStringLiteral("iOS Swift design classes"), {}};
        const QString folder = testsupport::outputPath(QStringLiteral("codegen_check/design/"));
        QDir().mkpath(folder);
        for (const DesignFixture& fixture : designFixtures())
            for (const DesignVariant& variant : kDesignVariants) {
                const QString className = QStringLiteral("Looksmith");
                const enginefixtures::DocumentGeneration generation = designGenerate(fixture, variant, className);
                const QString unit = designUnitName(fixture, variant);
                if (!generation.unprinted.isEmpty())
                    made.unprinted << unit + QStringLiteral(": ") + generation.unprinted.join(QStringLiteral(", "));
                QString text;
                if (variant.swiftVersion) {
                    text = generation.text(className + QStringLiteral(".swift"));
                    swift.units.push_back(designUnit(unit, text, className));
                } else {
                    made.implementation[unit] = generation.text(className + QStringLiteral(".m"));
                    text = generation.text(className + QStringLiteral(".h")) + u'\n' +
                           generation.text(className + QStringLiteral(".m"))
                               .remove(QRegularExpression(QStringLiteral("#import \"[^\"]*\\.h\"\\n")));
                    // Apple's nil converts to Core Foundation types, GNUstep's
                    // does not.
                    objectiveC.units.push_back(designUnit(
                        unit,
                        QStringLiteral("#pragma push_macro(\"nil\")\n#undef nil\n#define nil ((void *)0)\n#line 1 \"%1.m\"\n").arg(unit) + text +
                            QStringLiteral("\n#pragma pop_macro(\"nil\")\n"),
                        className));
                }
                made.printed[unit] = text;
                QFile out(folder + unit + (variant.swiftVersion ? QStringLiteral(".swift") : QStringLiteral(".m")));
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(text.toUtf8());
            }
        made.objectiveC.push_back(objectiveC);
        made.swift.push_back(swift);
        return made;
    }();
    return classes;
}

// ---- the run through the UIKit shim

// One canvas of a fixture's class, drawn by its method and by our renderer.
struct DesignRun {
    QString name;    // "Shapes-Corner"
    QString method;  // the class method's name, "drawCorner"
    int width = 0, height = 0;
    platform::Bitmap ours;
};

// Our renderer's picture of the twin, cut to the rectangle.
platform::Bitmap designTwinPicture(const DesignFixture& fixture, double x, double y, double width, double height)
{
    DesignTwin twin;
    twin.document = DLDocument::document();
    twin.document->finishLoading();
    twin.document->undoManager().endAutomaticGrouping();
    twin.canvas = twin.document->allCanvases().front();
    twin.canvas->setWidth(fixture.width);
    twin.canvas->setHeight(fixture.height);
    twin.canvas->setIsFlipped(true);
    // The code draws from the corner the axes start from, the top left.
    twin.canvas->setOrigin(platform::Point{0, fixture.height});
    fixture.twin(twin);
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*twin.canvas);
    EXPECT_TRUE(renderer);
    if (!renderer)
        return {};
    const platform::Bitmap whole = renderer->bitmapForRect(platform::Rect(0, 0, fixture.width, fixture.height), 1, DLCanvasRenderModeContent,
                                                           platform::ColorSpace::SRGB);
    platform::Bitmap cut{int(width), int(height)};
    for (int row = 0; row < int(height); ++row)
        for (int column = 0; column < int(width); ++column)
            cut.setPixelPremultiplied(column, row, whole.pixelPremultiplied(column + int(x), row + int(y)));
    return cut;
}

// The drawing methods of the class's implementation (automatic reference
// counting): from the first canvas method to the end of the class.
QString designDrawingMethods(const QString& implementation)
{
    static const QRegularExpression first(QStringLiteral("^\\+ ?\\(void\\)\\s*draw"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = first.match(implementation);
    if (!m.hasMatch())
        return {};
    const qsizetype end = implementation.lastIndexOf(QStringLiteral("@end"));
    return implementation.mid(m.capturedStart(), end < m.capturedStart() ? -1 : end - m.capturedStart());
}

// The fixture's canvases: the artboard, then each slice.
std::vector<DesignRun> designRunsOf(const DesignFixture& fixture)
{
    std::vector<DesignRun> runs;
    const auto methodOf = [](const char* name) {
        QString identifier;
        for (const QChar c : QString::fromLatin1(name))
            if (c.isLetterOrNumber())
                identifier += c;
        return QStringLiteral("draw") + identifier.left(1).toUpper() + identifier.mid(1);
    };
    runs.push_back({QString::fromLatin1(fixture.name), methodOf(fixture.name), int(fixture.width), int(fixture.height),
                    designTwinPicture(fixture, 0, 0, fixture.width, fixture.height)});
    for (const DesignSlice& s : fixture.slices)
        runs.push_back({QString::fromLatin1(fixture.name) + u'-' + QString::fromLatin1(s.name), methodOf(s.name), int(s.width),
                        int(s.height), designTwinPicture(fixture, s.x, s.y, s.width, s.height)});
    return runs;
}

// Builds one program of every run canvas (each fixture's drawing methods in
// a class of its own deriving from the style class the run defines) and
// runs it once; its output lines.
::testing::AssertionResult designBuildAndRun(const std::vector<std::pair<QString, std::vector<DesignRun>>>& fixtures,
                                             const QString& folder, QStringList* lines)
{
    QString iOSSource = QStringLiteral("#import \"iOS.h\"\n#include \"RunHarness.h\"\n");
    QString table;
    int count = 0;
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const auto& [methods, runs] = fixtures[i];
        const QString className = QStringLiteral("DLDesignRun%1").arg(i);
        iOSSource += QStringLiteral("@interface %1 : Looksmith\n@end\n@implementation %1\n#line 1 \"%2.m\"\n%3\n@end\n")
                         .arg(className, runs.front().name, methods);
        for (const DesignRun& run : runs) {
            const QString function = QStringLiteral("dlDesignDraw%1").arg(count++);
            iOSSource += QStringLiteral("void %1(void) { [%2 %3]; }\n").arg(function, className, run.method);
            table += QStringLiteral("    {\"%1\", %2, %3, 1, %4},\n").arg(run.name).arg(run.width).arg(run.height).arg(function);
        }
    }
    QString source = QStringLiteral("#include \"RunHarness.h\"\n");
    for (int i = 0; i < count; ++i)
        source += QStringLiteral("void dlDesignDraw%1(void);\n").arg(i);
    source += QStringLiteral("#line 1 \"canvas table\"\nconst DLRunCanvas dlRunCanvases[] = {\n%1};\nconst int dlRunCanvasCount = %2;\n")
                  .arg(table)
                  .arg(count);
    return runprogram::writeBuildAndRun({{QStringLiteral("table.m"), source}, {QStringLiteral("ios-canvases.m"), iOSSource}}, folder, lines);
}

} // namespace

TEST(DesignDocumentCheck, IOSClassCompilesAndParses)
{
    const QString objectiveCMissing = codecheck::objectiveCToolsMissing();
    const QString swiftMissing = codecheck::swiftToolsMissing();
    DL_REQUIRE_TOOL(objectiveCMissing.isEmpty(), objectiveCMissing.toStdString());
    DL_REQUIRE_TOOL(swiftMissing.isEmpty(), swiftMissing.toStdString());
    const DesignClasses& classes = designClasses();
    for (const auto& [unit, text] : classes.printed)
        EXPECT_FALSE(text.trimmed().isEmpty()) << unit.toStdString();
    const codecheck::Diagnostics compiled =
        codecheck::checkObjectiveCStyleClassesInOneRun(codecheck::Platform::IOS, classes.objectiveC, codecheck::ObjectiveCModules::On);
    EXPECT_TRUE(compiled.empty()) << codecheck::describe(compiled).toStdString();
    const codecheck::Diagnostics parsed = codecheck::checkSwift(classes.swift);
    EXPECT_TRUE(parsed.empty()) << codecheck::describe(parsed).toStdString();
    if (!classes.unprinted.isEmpty())
        GTEST_SKIP() << "UNSUPPORTED design classes: no loaded module prints " << classes.unprinted.join(QStringLiteral("; ")).toStdString();
}

TEST(DesignDocumentCheck, IOSDrawingMethodsDrawAsOurRenderer)
{
    // Each fixture with a twin: its class's drawing methods (automatic
    // reference counting) in one program.
    std::vector<std::pair<QString, std::vector<DesignRun>>> fixtures;
    QStringList compileOnly;
    for (const DesignFixture& fixture : designFixtures()) {
        if (!fixture.twin) {
            compileOnly << QStringLiteral("%1 (%2)").arg(QLatin1String(fixture.name), QLatin1String(fixture.compileOnly ? fixture.compileOnly : "no twin"));
            continue;
        }
        const QString& printed = designClasses().implementation.at(designUnitName(fixture, kDesignVariants[0]));
        const QString methods = designDrawingMethods(printed);
        ASSERT_FALSE(methods.isEmpty()) << fixture.name << ":\n" << printed.toStdString();
        fixtures.emplace_back(methods, designRunsOf(fixture));
    }
    ASSERT_FALSE(fixtures.empty());
    const QString missing = runprogram::toolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QString folder = testsupport::outputPath(QStringLiteral("codegen_check/design-run/"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList lines;
    ASSERT_TRUE(designBuildAndRun(fixtures, folder, &lines));
    std::map<QString, QString> outcome;
    for (const QString& line : lines) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        outcome[line.mid(space + 1, (colon < 0 ? line.size() : colon) - space - 1)] = line;
    }
    for (const auto& [methods, runs] : fixtures)
        for (const DesignRun& run : runs) {
            SCOPED_TRACE(run.name.toStdString());
            const QString line = outcome[run.name];
            ASSERT_TRUE(line.startsWith(QStringLiteral("drawn "))) << qPrintable(line.isEmpty() ? QStringLiteral("no report") : line);
            const platform::Bitmap theirs = runprogram::readPicture(folder + run.name + QStringLiteral(".rgba"), run.width, run.height);
            ASSERT_FALSE(theirs.isNull());
            // A twin that draws nothing proves nothing.
            bool drawn = false;
            for (int row = 0; row < run.height && !drawn; ++row)
                for (int column = 0; column < run.width && !drawn; ++column)
                    drawn = (run.ours.pixelPremultiplied(column, row) >> 24) != 0;
            EXPECT_TRUE(drawn) << "our renderer draws nothing of the twin";
            const long off = testsupport::pixelsOutsideNeighbourhood(run.ours, theirs, 12);
            EXPECT_LE(off, run.width * run.height / 1000) << "pictures kept in " << qPrintable(folder);
            if (off > run.width * run.height / 1000) {
                runprogram::savePicture(run.ours, folder + run.name + QStringLiteral("-ours.png"));
                runprogram::savePicture(theirs, folder + run.name + QStringLiteral("-run.png"));
            }
        }
    if (!compileOnly.isEmpty())
        std::cout << "compile-only design fixtures: " << compileOnly.join(QStringLiteral("; ")).toStdString() << "\n";
    if (!designClasses().unprinted.isEmpty())
        GTEST_SKIP() << "UNSUPPORTED design classes: no loaded module prints "
                     << designClasses().unprinted.join(QStringLiteral("; ")).toStdString();
}

} // namespace designdocumentCheck
