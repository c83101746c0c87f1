/*
 * Builds small drawings through the document model, each laid out so that it covers the same
 * picture area wherever the canvas keeps its origin and whichever way it is flipped. Positions are
 * written as picture coordinates, x right and y down from the top left corner, and pictureRect
 * turns them into canvas coordinates from the origin in force at that moment. So applyPlacement
 * has to run on a document before a fixture function fills it. The tables at the end hand out the
 * placements and the fixture functions; nothing is built until a caller runs one of those
 * functions on a CheckDocument.
 */
#include "PlacementFixtures.h"

#include "expressions/KXError.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

#include <gtest/gtest.h>

namespace {

// The rectangle of a picture position on a canvas of the given height and
// origin, y pointing up from the origin.
platform::Rect rectOnCanvas(const DLCanvas& canvas, double x, double yDown, double width, double height)
{
    // The origin counts from the bottom left corner, so the rectangle's lower edge is the height
    // less the origin, the offset from the top and the rectangle's own height. On a canvas 120
    // high with its origin at (30, 50), a 40 by 30 box at picture position (8, 8) gets x = 8 - 30
    // = -22 and y = 120 - 50 - 8 - 30 = 32.
    const platform::Point origin = canvas.origin();
    return {x - origin.x, canvas.height() - origin.y - yDown - height, width, height};
}

// Puts the graphic's rectangle at the rectangle given (y up from the
// origin). On a flipped canvas a graphic hangs from its anchor, which is
// its top left corner; elsewhere the anchor is the bottom left corner.
void setRect(DLRectangularGraphic& graphic, const DLCanvas& canvas, const platform::Rect& rect)
{
    // Anchor and offset change together, so both cases cover the same area. For a rectangle with y
    // 32 and height 30, the unflipped anchor is at 32 with offset 0; the flipped one is at 32 + 30
    // = 62 with offset -30, which leads back to 32.
    const bool flipped = canvas.isFlipped();
    graphic.setAnchorX(rect.origin.x);
    graphic.setAnchorY(flipped ? rect.origin.y + rect.size.height : rect.origin.y);
    graphic.setX(0);
    graphic.setWidth(rect.size.width);
    graphic.setHeight(rect.size.height);
    graphic.setY(flipped ? -rect.size.height : 0);
}

// Makes a named shape, adds it to the given group, or to the canvas's root group when there is
// none, and gives it its rectangle and colours. The rectangle is in canvas coordinates even for a
// shape in a group. The shape is returned so that callers can set what only some of them need,
// such as a corner radius or a text.
template <class Shape>
std::shared_ptr<Shape> placedShape(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                              const char* name, const platform::Rect& rect, std::shared_ptr<DLLibraryItem> fill,
                              std::shared_ptr<DLLibraryItem> stroke, const std::shared_ptr<DLGroup>& group = nullptr)
{
    auto shape = DLGraphic::graphicWithCanvas<Shape>(canvas);
    shape->setName(QString::fromLatin1(name));
    (group ? group : canvas->rootGroup())->addGraphic(shape);
    setRect(*shape, *canvas, rect);
    // A null fill or stroke stands for "paint nothing" and becomes the library's null item, so the
    // setters are not handed a null pointer from here.
    shape->setFill(fill ? fill : std::shared_ptr<DLLibraryItem>(library->nullItem()));
    shape->setStrokeColor(stroke ? stroke : std::shared_ptr<DLLibraryItem>(library->nullItem()));
    return shape;
}

// Makes a property follow an expression instead of a fixed value. The graphic itself is passed
// along as the one the expression belongs to.
void bindExpressionTo(DLGraphic& graphic, const char* property, const char* expression)
{
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QString::fromLatin1(expression), &graphic, &error);
    if (!provider) {
        // ADD_FAILURE marks the running test as failed but does not stop it, so the fixture is
        // still built to its end, with this property left unbound.
        ADD_FAILURE() << expression << ": " << error.message().toStdString();
        return;
    }
    // The present set is fetched, extended and put back, so bindings made earlier stay: the
    // button's face gets its corner radius bound first and its alpha second.
    DLPropertyValueProviders providers = graphic.propertyValueProviders();
    providers.set(QString::fromLatin1(property), provider);
    graphic.setPropertyValueProviders(providers);
}

// The group joins the root group while still empty; its shapes come later through placedShape's
// last argument. Its place in the drawing order is therefore fixed here, not when it is filled.
std::shared_ptr<DLGroup> addGroup(CheckDocument& d, const char* name)
{
    auto group = DLGroup::groupWithCanvas(d.canvas);
    group->setName(QString::fromLatin1(name));
    d.canvas->rootGroup()->addGraphic(group);
    return group;
}

// Boxes, an oval and a rounded box beside a Bézier path and a star in one
// drawing: the kinds whose coordinates come from different places.
void addMixedRectanglesAndPaths(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.95, 0.75, 0.3));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.5));
    placedShape<DLRectangle>(d.canvas, d.library, "box", pictureRect(d, 8, 8, 40, 30), paper, ink)->setStrokeWidth(2);
    placedShape<DLOval>(d.canvas, d.library, "disc", pictureRect(d, 56, 8, 30, 30), ink, nullptr);
    // The radius is half the height of 24, so both ends of the pill are full half circles.
    placedShape<DLRoundedRectangle>(d.canvas, d.library, "pill", pictureRect(d, 94, 8, 50, 24), paper, nullptr)
        ->setCornerRadius(12);
    placedShape<DLStar>(d.canvas, d.library, "spark", pictureRect(d, 150, 70, 40, 40), ink, nullptr);
    // A drag leaves the bar's corner a hair off the canvas's corner.
    placedShape<DLRectangle>(d.canvas, d.library, "edge", pictureRect(d, -1e-9, 100 + 1e-9, 4, 20), ink, nullptr);
    // The path's points are absolute canvas coordinates, without an anchor, so they must be
    // derived from the origin too. On a canvas 120 high the area spans y 10 to 60 with the origin
    // at the bottom left, and -110 to -60 with it at the top left. As y points up, minY is the
    // lower edge in the picture.
    const platform::Rect area = pictureRect(d, 20, 60, 100, 50);
    platform::BezierPath path;
    path.moveToPoint({area.minX(), area.minY()});
    path.lineToPoint({area.maxX(), area.minY()});
    path.curveToPoint({area.midX(), area.maxY()}, {area.maxX(), area.midY()}, {area.midX() + 20, area.maxY()});
    path.closePath();
    // The path already carries its position, so this shape goes round placedShape and setRect and
    // has to be named, coloured and added to the root group here.
    auto wedge = DLBezier::bezierWithBezierPath(path, d.canvas);
    wedge->setName(QStringLiteral("wedge"));
    wedge->setFill(paper);
    wedge->setStrokeColor(ink);
    d.canvas->rootGroup()->addGraphic(wedge);
}

// A resizing frame away from the corner with shapes and a label inside.
void addFrameWithChildren(CheckDocument& d)
{
    auto back = d.library->addColorWithName(QStringLiteral("back"), platform::Color::colorWithRed(0.85, 0.9, 1));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.6, 0.1, 0.2));
    // The shapes below are added to the root group like the frame, not to the frame itself; what
    // sets them apart is where they lie. The frame covers picture x 60 to 210 and y 20 to 110,
    // panelBack fills exactly that, and "outside" ends at x 48, left of it.
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("panel"));
    d.canvas->rootGroup()->addGraphic(frame);
    setRect(*frame, *d.canvas, pictureRect(d, 60, 20, 150, 90));
    placedShape<DLRectangle>(d.canvas, d.library, "panelBack", pictureRect(d, 60, 20, 150, 90), back, nullptr);
    // Margins and size shared in proportion, and a bar that stretches:
    // the code rounds what the frame's size gives them.
    auto dot = placedShape<DLOval>(d.canvas, d.library, "panelDot", pictureRect(d, 70, 30, 30, 30), ink, nullptr);
    // Across, the frame's 150 is split into margin 10, width 30 and margin 110; down, its 90 is
    // split into 10, 30 and 50. With all parts flexible, a frame 180 wide scales the first three
    // by 1.2, to 12, 36 and 132.
    dot->setFlexibleMinX(true);
    dot->setFlexibleMaxX(true);
    dot->setFlexibleWidth(true);
    dot->setFlexibleMinY(true);
    dot->setFlexibleMaxY(true);
    dot->setFlexibleHeight(true);
    // With only the width flexible, the side margins of 50 and 10 stay and the bar takes the whole
    // change: at a frame width of 180 it grows from 90 to 120.
    placedShape<DLRectangle>(d.canvas, d.library, "panelBar", pictureRect(d, 110, 80, 90, 20), ink, nullptr)
        ->setFlexibleWidth(true);
    // Neither fill nor stroke, so the text alone shows over panelBack.
    auto title = placedShape<DLRectangle>(d.canvas, d.library, "panelTitle", pictureRect(d, 110, 30, 90, 30), nullptr, nullptr);
    title->setText(QStringLiteral("Panel"));
    title->setFontColor(ink);
    title->setFontSize(14);
    placedShape<DLRectangle>(d.canvas, d.library, "outside", pictureRect(d, 8, 50, 40, 40), ink, nullptr);
}

// A button canvas taking a colour, a text, a condition and a number, with a
// symbol frame; three buttons of a toolbar draw it with their own values.
void addToolbarSymbol(CheckDocument& d)
{
    // The button is drawn on a second canvas of the same desk. Placements are applied to d.canvas
    // alone, so this one keeps its own origin and flip, and its shapes need buttonRect, which
    // reads them from the button, instead of pictureRect.
    auto button = d.canvas->desk()->addCanvasWithSize({80, 40}, {300, 0});
    button->setIdentifier(QStringLiteral("buttonBase"));
    const auto buttonRect = [&](double x, double yDown, double width, double height) {
        return rectOnCanvas(*button, x, yDown, width, height);
    };
    auto tint = d.library->addColorWithName(QStringLiteral("buttonTint"), platform::Color::colorWithRed(0.2, 0.5, 0.9));
    // Parameter usage marks the items that the symbols below give values of their own. What is set
    // here is the fallback: a button without a colour of its own keeps this tint.
    tint->setUsage(DLLibraryItem::UsageParameter);
    auto label = d.library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    label->setStringValue(QStringLiteral("OK"));
    label->setUsage(DLLibraryItem::UsageParameter);
    auto pressed = d.library->addVariableWithName(QStringLiteral("pressed"), DLVariable::KindCondition);
    pressed->setUsage(DLLibraryItem::UsageParameter);
    auto corner = d.library->addVariableWithName(QStringLiteral("corner"), DLVariable::KindNumber);
    corner->setDoubleValue(6);
    corner->setUsage(DLLibraryItem::UsageParameter);
    auto white = d.library->addColorWithName(QStringLiteral("labelInk"), platform::Color::colorWithWhite(1));
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(button);
    frame->setName(QStringLiteral("buttonFrame"));
    button->rootGroup()->addGraphic(frame);
    setRect(*frame, *button, buttonRect(0, 0, 80, 40));
    auto face = placedShape<DLRoundedRectangle>(button, d.library, "face", buttonRect(2, 2, 76, 36), tint, nullptr);
    // The expressions refer to the variables above by name, so a renamed variable must be renamed
    // here too. With pressed true the face gets alpha 0.5, otherwise 1.
    bindExpressionTo(*face, "cornerRadius", "corner");
    bindExpressionTo(*face, "alpha", "pressed ? 0.5 : 1");
    auto text = placedShape<DLRectangle>(button, d.library, "caption", buttonRect(4, 8, 72, 24), nullptr, nullptr);
    text->setFontColor(white);
    text->setFontSize(12);
    text->setHorizontalAlignment(2);
    text->setText(QStringLiteral("OK"));
    bindExpressionTo(*text, "text", "label");

    auto red = d.library->addColorWithName(QStringLiteral("alarm"), platform::Color::colorWithRed(0.8, 0.1, 0.1));
    auto bar = d.library->addColorWithName(QStringLiteral("bar"), platform::Color::colorWithWhite(0.85));
    placedShape<DLRectangle>(d.canvas, d.library, "toolbar", pictureRect(d, 0, 30, 240, 60), bar, nullptr);
    // One row per button. At 60 wide and 80 apart they cover x 10 to 70, 90 to 150 and 170 to 230,
    // inside the 240 wide toolbar. The values differ on purpose: corner 0 gives square corners,
    // and just the stop button is pressed and takes the alarm colour.
    const struct {
        const char* name;
        double x;
        const char* text;
        bool pressed;
        double corner;
        bool alarm;
    } buttons[] = {{"saveButton", 10, "Save", false, 4, false},
                   {"stopButton", 90, "Stop", true, 10, true},
                   {"goButton", 170, "Go", false, 0, false}};
    for (const auto& b : buttons) {
        auto symbol = std::make_shared<DLSymbol>();
        symbol->setCanvas(d.canvas);
        symbol->setName(QString::fromLatin1(b.name));
        // This ID is what ties the symbol to the button canvas; the symbol holds no copy of the
        // shapes.
        symbol->setSymbolProviderID(button->symbolProviderID());
        d.canvas->rootGroup()->addGraphic(symbol);
        setRect(*symbol, *d.canvas, pictureRect(d, b.x, 40, 60, 40));
        // Values are stored under a key derived from the parameter's identifier, not from its
        // visible name, so the key is computed from the library item each time.
        symbol->setValueForUndefinedKey(platform::Value(QString::fromLatin1(b.text)),
                                        DLSymbolParameter::baseName(label->identifier()));
        symbol->setValueForUndefinedKey(platform::Value(b.pressed), DLSymbolParameter::baseName(pressed->identifier()));
        symbol->setValueForUndefinedKey(platform::Value(b.corner), DLSymbolParameter::baseName(corner->identifier()));
        if (b.alarm)
            symbol->setValueForUndefinedKey(platform::Value(std::shared_ptr<DLLibraryItem>(red)),
                                            DLSymbolParameter::baseName(tint->identifier()));
    }
}

// A group at half opacity over a bar, a group blended by multiplying, and a
// faded shape blended by screening.
void addGroupOpacityAndBlending(CheckDocument& d)
{
    auto bar = d.library->addColorWithName(QStringLiteral("bar"), platform::Color::colorWithRed(0.2, 0.5, 0.8));
    auto warm = d.library->addColorWithName(QStringLiteral("warm"), platform::Color::colorWithRed(0.95, 0.6, 0.1));
    auto cool = d.library->addColorWithName(QStringLiteral("cool"), platform::Color::colorWithRed(0.3, 0.8, 0.4));
    placedShape<DLRectangle>(d.canvas, d.library, "bar", pictureRect(d, 0, 45, 240, 30), bar, nullptr);
    // The two shapes overlap in a 25 by 25 square, at x 35 to 60 and y 45 to 70. With the alpha on
    // the group they are combined first and faded once, so the square shows the front colour alone
    // over the bar; alpha on each shape would let the back one shine through.
    auto faded = addGroup(d, "fadedGroup");
    placedShape<DLRectangle>(d.canvas, d.library, "fadedBack", pictureRect(d, 10, 20, 50, 50), warm, nullptr, faded);
    placedShape<DLOval>(d.canvas, d.library, "fadedFront", pictureRect(d, 35, 45, 50, 50), cool, nullptr, faded);
    faded->setAlpha(0.5);
    auto multiplied = addGroup(d, "multipliedGroup");
    placedShape<DLOval>(d.canvas, d.library, "multipliedDisc", pictureRect(d, 100, 30, 50, 50), warm, nullptr, multiplied);
    // The disc spans y 30 to 80 and the bar 45 to 75, so the multiplying is seen both over the bar
    // and over the bare page.
    multiplied->setBlendMode(1);
    // Over the bar: a screen blend over nothing is the page's colour in one
    // picture and the shape's in another.
    auto screened = placedShape<DLRoundedRectangle>(d.canvas, d.library, "screened", pictureRect(d, 170, 45, 50, 30), cool, nullptr);
    screened->setCornerRadius(8);
    screened->setBlendMode(2);
    screened->setAlpha(0.8);
}

// A text box with a fill and an outer shadow inside a group moved off the
// origin, and a box whose text is longer than fits: its text stops at its edges.
void addShadowedTextInMovedGroup(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.1, 0.3));
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(1, 0.95, 0.8));
    auto drop = d.library->addShadowWithName(QStringLiteral("drop"), ink, 3, -3, 4, 0.6);
    auto group = addGroup(d, "movedGroup");
    // The shape is placed in canvas coordinates before the group is turned, so these numbers
    // describe the note without its rotation. The same shadow item serves its fill and its text.
    auto note = placedShape<DLRectangle>(d.canvas, d.library, "note", pictureRect(d, 120, 40, 100, 50), paper, nullptr, group);
    note->setFillOuterShadow(drop);
    note->setText(QStringLiteral("Note"));
    note->setFontColor(ink);
    note->setFontSize(16);
    note->setTextOuterShadow(drop);
    group->setRotation(10);
    // Added to the root group, so the rotation above does not reach it and its edges stay
    // straight.
    auto clipped = placedShape<DLRectangle>(d.canvas, d.library, "hello", pictureRect(d, 20, 30, 55, 30), paper, nullptr);
    clipped->setText(QStringLiteral("Hello, World!"));
    clipped->setFontColor(ink);
    clipped->setFontSize(18);
}

} // namespace

// The short list: one flipped canvas and two unflipped ones, each with a different origin. The
// list is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<CheckPlacement>& checkPlacements()
{
    static const std::vector<CheckPlacement> placements = {
        {"topLeft", true, {0, 0}},
        {"bottomLeft", false, {0, 120}},
        {"inside", false, {30, 70}},
    };
    return placements;
}

// The full list: each of the three origins, flipped and unflipped. It contains the short list's
// entries under the same names.
const std::vector<CheckPlacement>& everyCheckPlacement()
{
    static const std::vector<CheckPlacement> placements = {
        {"topLeft", true, {0, 0}},      {"topLeftUp", false, {0, 0}},     {"bottomLeftDown", true, {0, 120}},
        {"bottomLeft", false, {0, 120}}, {"insideDown", true, {30, 70}}, {"inside", false, {30, 70}},
    };
    return placements;
}

// Must come before the fixture is built: pictureRect and setRect read the origin and the flip when
// they are called, and shapes already placed are not moved along. The origin is given downwards
// from the top but stored upwards from the bottom, so on a canvas 120 high (30, 70) becomes (30,
// 50).
void applyPlacement(CheckDocument& d, const CheckPlacement& placement)
{
    d.canvas->setIsFlipped(placement.flipped);
    d.canvas->setOrigin({placement.originFromTopLeft.x, d.canvas->height() - placement.originFromTopLeft.y});
}

// Reads the origin at the time of the call, so a rectangle obtained before applyPlacement no
// longer fits the picture position afterwards.
platform::Rect pictureRect(const CheckDocument& d, double x, double yDown, double width, double height)
{
    return rectOnCanvas(*d.canvas, x, yDown, width, height);
}

// The fixture functions are local to their source file, so other code reaches them through this
// table. A new fixture needs a row here to be run.
const std::vector<CheckFixture>& placementFixtures()
{
    static const std::vector<CheckFixture> fixtures = {
        {"mixedRectanglesAndPaths", addMixedRectanglesAndPaths, {}, {}, true},
        {"frameWithChildren", addFrameWithChildren, {}, {}, true},
        {"toolbarSymbol", addToolbarSymbol, {}, {}, true},
        {"groupOpacityAndBlending", addGroupOpacityAndBlending, {}, {}, true},
        {"shadowedTextInMovedGroup", addShadowedTextInMovedGroup, {}, {}, true},
    };
    return fixtures;
}
