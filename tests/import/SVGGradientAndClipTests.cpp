// Gradient fills and clip paths of the SVG reader: geometry in output
// coordinates, stop registration, reference chains, clip runs and the
// clips groups carry.
#include "import/SVGImporter.h"
#include "platform/ArchivedObjects.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::Rect;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Wraps a body in a root svg of 300 by 200. The tests rely on that size: a user-space x2 of 50%
// must come out as 150. The xlink prefix is not declared here, yet one document below uses
// xlink:href.
QByteArray fillDocument(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">" + body + "</svg>";
}

// Keeps just the entries that draw something, in list order, so tests can index shapes without
// counting group markers and clips. An index into this result is therefore not an index into the
// list itself.
std::vector<ValueDictionary> fillDrawables(const ValueArray& list)
{
    std::vector<ValueDictionary> drawables;
    // The first two entries are not drawn objects: list[0] is the colour dictionary and list[1]
    // the gradient table, so the objects start at 2.
    for (size_t i = 2; i < list.size(); ++i) {
        const ValueDictionary& entry = list[i].toDictionary();
        const QString kind = entry.value(QStringLiteral("class")).toString();
        if (kind != u"DLGroup" && kind != u"DLClip")
            drawables.push_back(entry);
    }
    return drawables;
}

double fillNumber(const ValueDictionary& object, const char* key)
{
    return object.value(QString::fromLatin1(key)).toDouble();
}

// The pointer leads into the path object that the entry holds, so use it only while the parsed
// list is alive. It is null when the entry has no "bezierPath" of that type, which callers check
// with ASSERT_TRUE before they read bounds.
const BezierPath* fillEntryPath(const ValueDictionary& entry)
{
    const auto object = entry.value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>();
    return object ? &object->bezierPath() : nullptr;
}

// The gradient table's entry: "colour@stop colour@stop".
QString fillStops(const ValueArray& list, const QString& identifier)
{
    const Value entry = list[1].toDictionary().value(identifier);
    // An identifier missing from the table gives a word that no real entry can produce, so a test
    // can expect the absence as plainly as it expects stops.
    if (entry.isNull())
        return QStringLiteral("(none)");
    const ValueArray colors = entry.toDictionary().value(QStringLiteral("colors")).toArray();
    const ValueArray stops = entry.toDictionary().value(QStringLiteral("stops")).toArray();
    // The two arrays run in parallel, colors[i] belonging to stops[i]. ASSERT_EQ cannot be used in
    // a function that returns a value, so a mismatch is recorded here and the loop below stops at
    // the shorter array to stay in range.
    EXPECT_EQ(colors.size(), stops.size());
    QStringList words;
    // Ten significant digits are needed to tell 0.99999999 from 1. With QString::number's default
    // of six, both would print as 1 and the tests on percentage offsets would prove nothing.
    for (size_t i = 0; i < std::min(colors.size(), stops.size()); ++i)
        words << colors[i].toString() + QStringLiteral("@") + QString::number(stops[i].toDouble(), 'g', 10);
    return words.join(u' ');
}

// The stops put into each gradient of the geometry test. They read back from the table as
// "redColor@0 blueColor@1", and with a fill opacity of 0.5 as "color0@0 color1@1".
const char* kTwoStops = "<stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>";

} // namespace

// Each case fills the same rect (10, 20, 100, 50) through one gradient and compares the points
// stored on the drawn object. The points belong to the object and the stops to the shared table,
// so both places are checked.
TEST(SVGGradient, GeometryInOutputCoordinates)
{
    struct Case {
        const char* name;
        const char* gradient; // element with id "g" and kTwoStops inside, "%s" marks them
        const char* rect;     // attributes added to the rect (10, 20, 100, 50)
        const char* kind;
        // Linear cases give four numbers; the fifth is then zero-initialised and never compared.
        double values[5];     // startX startY endX endY, or centreX centreY focusX focusY radius
    };
    // With box units a fraction is laid over the rect first and the object's transform applied
    // after. For "translate(5 0) scale(2)", x1 = 0.5 is 10 + 50 = 60, then 60 * 2 + 5 = 125; y
    // runs from 20 * 2 = 40 to 70 * 2 = 140. The bare radial takes its radius from the box's
    // width, 0.5 * 100 = 50, not from the height. A focus that gives only fx keeps the centre's y:
    // 10 + 0.2 * 100 = 30, and 45. The singular matrix flattens y to 0 and leaves x alone.
    const Case cases[] = {
        {"linear without coordinates spans the box", "<linearGradient id=\"g\">%s</linearGradient>", "", "linear",
         {10, 20, 110, 20}},
        {"user space", "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x2=\"200\">%s</linearGradient>", "",
         "linear", {0, 0, 200, 0}},
        {"user space percentages of the viewport",
         "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x2=\"50%\">%s</linearGradient>", "", "linear",
         {0, 0, 150, 0}},
        {"the object's transform follows the box",
         "<linearGradient id=\"g\" x1=\"0.5\" y2=\"1\" x2=\"0.5\">%s</linearGradient>",
         " transform=\"translate(5 0) scale(2)\"", "linear", {125, 40, 125, 140}},
        {"a singular transform is its own inverse",
         "<linearGradient id=\"g\">%s</linearGradient>", " transform=\"matrix(1 0 0 0 0 0)\"", "linear",
         {10, 0, 110, 0}},
        {"bare radial", "<radialGradient id=\"g\">%s</radialGradient>", "", "radial", {60, 45, 60, 45, 50}},
        {"focus in the box", "<radialGradient id=\"g\" fx=\"0.2\">%s</radialGradient>", "", "radial",
         {60, 45, 30, 45, 50}},
        {"gradient transform on the radius",
         "<radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"10\" "
         "gradientTransform=\"scale(2)\">%s</radialGradient>",
         "", "radial", {0, 0, 0, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stops go in before parsing by plain text replacement; "%s" is not a printf format
        // here.
        const QByteArray gradient = QByteArray(c.gradient).replace("%s", kTwoStops);
        SVGImporter reader;
        const auto list = reader.parseXMLData(fillDocument(
            "<defs>" + gradient + "</defs><rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" fill=\"url(#g)\""
            + c.rect + "/>"));
        ASSERT_TRUE(list);
        const auto drawables = fillDrawables(*list);
        ASSERT_EQ(drawables.size(), 1u);
        const ValueDictionary& object = drawables[0];
        // "fill" holds the gradient's identifier, the key into the table at list[1], while
        // "gradient" holds its kind and tells which set of coordinate keys to read.
        EXPECT_EQ(object.value(QStringLiteral("fill")).toString(), u"g");
        EXPECT_EQ(object.value(QStringLiteral("gradient")).toString().toStdString(), std::string(c.kind));
        const bool linear = std::string(c.kind) == "linear";
        const char* const linearKeys[] = {"startX", "startY", "endX", "endY"};
        const char* const radialKeys[] = {"centerX", "centerY", "focusX", "focusY", "radius"};
        for (int i = 0; i < (linear ? 4 : 5); ++i)
            EXPECT_NEAR(fillNumber(object, linear ? linearKeys[i] : radialKeys[i]), c.values[i], 1e-5)
                << (linear ? linearKeys[i] : radialKeys[i]);
        EXPECT_EQ(fillStops(*list, "g"), u"redColor@0 blueColor@1");
    }
}

// Covers what the gradient table holds: how offsets and colours are normalised, what a reference
// takes over from its target, and which shape decides the entry when several use one gradient.
TEST(SVGGradient, StopsChainsAndFirstUsers)
{
    struct Case {
        const char* name;
        const char* defs;
        const char* stops; // the table entry of "g"
    };
    // Offsets in the second case: -1 is raised to 0, 50% reads as 0.5, 100% stops just short at
    // 0.99999999, and the plain number 2 is lowered to 1. A single stop at 0.3 loses its offset
    // and is written twice, at 0 and at 1. In the third case two of the four stops drop out, and
    // the blue one with its own opacity is listed as color0 instead of blueColor.
    const Case cases[] = {
        {"one stop is a colour from end to end",
         "<linearGradient id=\"g\"><stop offset=\"0.3\" stop-color=\"red\"/></linearGradient>",
         "redColor@0 redColor@1"},
        {"offsets: percentages below 1, numbers held to 0 … 1",
         "<linearGradient id=\"g\"><stop offset=\"-1\" stop-color=\"red\"/><stop offset=\"50%\" stop-color=\"red\"/>"
         "<stop offset=\"100%\" stop-color=\"red\"/><stop offset=\"2\" stop-color=\"red\"/></linearGradient>",
         "redColor@0 redColor@0.5 redColor@0.99999999 redColor@1"},
        {"stops without a readable colour are left out; style supplies colour and opacity",
         "<linearGradient id=\"g\"><stop offset=\"0\"/><stop offset=\"0.5\" stop-color=\"nocolour\"/>"
         "<stop offset=\"1\" style=\"stop-color: blue; stop-opacity: 50\"/><stop offset=\"1\" "
         "stop-color=\"red\"/></linearGradient>",
         "color0@1 redColor@1"},
        {"a reference without stops takes the target's stops",
         "<linearGradient id=\"base\">"
         "<stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient>"
         "<linearGradient id=\"g\" href=\"#base\" x2=\"0.5\"/>",
         "redColor@0 blueColor@1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        const auto list = reader.parseXMLData(fillDocument(QByteArray("<defs>") + c.defs
                                                           + "</defs><rect width=\"100\" height=\"10\" "
                                                             "fill=\"url(#g)\"/>"));
        ASSERT_TRUE(list);
        EXPECT_EQ(fillStops(*list, "g").toStdString(), std::string(c.stops));
    }

    // The referring gradient keeps its own coordinates and the target's units.
    SVGImporter reader;
    // g2 sets only x2 and takes x1 = 7 and the user-space units from g1. The rects start at x = 10
    // and are 100 wide, so wrongly kept box units would show at once: the start would be 10 + 7 *
    // 100 = 710 instead of 7.
    const auto list = reader.parseXMLData(fillDocument(
        "<defs><linearGradient id=\"g1\" gradientUnits=\"userSpaceOnUse\" x1=\"7\">"
        "<stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
        "<linearGradient id=\"g2\" xlink:href=\"#g1\" x2=\"40\"/></defs>"
        "<rect x=\"10\" width=\"100\" height=\"10\" fill=\"url(#g2)\"/>"
        "<rect x=\"10\" width=\"100\" height=\"10\" fill=\"url(#g2)\"/>"));
    ASSERT_TRUE(list);
    const auto drawables = fillDrawables(*list);
    ASSERT_EQ(drawables.size(), 2u);
    // Both rects must carry the full geometry, the second use as well as the first.
    for (const ValueDictionary& object : drawables) {
        EXPECT_EQ(object.value(QStringLiteral("fill")).toString(), u"g2");
        EXPECT_DOUBLE_EQ(fillNumber(object, "startX"), 7);
        EXPECT_DOUBLE_EQ(fillNumber(object, "endX"), 40);
    }
    EXPECT_EQ(fillStops(*list, "g2"), u"redColor@0 redColor@1");
    // g1 is only referred to and never used as a fill, so it gets no table entry of its own; its
    // single stop shows up under g2, doubled to both ends.
    EXPECT_EQ(fillStops(*list, "g1"), u"(none)");

    // The first user fixes the stops, its fill opacity included.
    SVGImporter firstUser;
    const auto shared = firstUser.parseXMLData(fillDocument(
        QByteArray("<defs><linearGradient id=\"g\">") + kTwoStops + "</linearGradient></defs>"
        "<rect width=\"10\" height=\"10\" fill=\"url(#g)\" fill-opacity=\"0.5\"/>"
        "<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>"));
    ASSERT_TRUE(shared);
    // The half-opaque first rect turns red and blue into color0 and color1. Had the opaque second
    // rect registered the stops again, the entry would read "redColor@0 blueColor@1".
    EXPECT_EQ(fillStops(*shared, "g"), u"color0@0 color1@1");
    // The second rect still names g, so it shares the entry made for the first one.
    EXPECT_EQ(fillDrawables(*shared)[1].value(QStringLiteral("fill")).toString(), u"g");
}

// A fill whose gradient cannot be resolved must leave the shape in the list, just without a fill,
// and circular references must come to an end instead of recursing for good.
TEST(SVGGradient, BrokenReferencesLeaveNoFillAndEnd)
{
    struct Case {
        const char* name;
        const char* defs;
        // Whether the failed lookup writes a log line. An element that exists but is no gradient
        // is dropped silently; the other cases each log.
        bool logs;
    };
    const Case cases[] = {
        {"a missing gradient", "", true},
        {"a gradient without stops", "<linearGradient id=\"g\"/>", true},
        {"an element that is no gradient", "<g id=\"g\"><rect width=\"1\" height=\"1\"/></g>", false},
        {"a gradient that refers to itself", "<linearGradient id=\"g\" href=\"#g\"/>", true},
        {"gradients that refer to each other",
         "<linearGradient id=\"g\" href=\"#h\"/><radialGradient id=\"h\" href=\"#g\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the reader runs, so that it collects the lines that parsing writes; a
        // new one for each case keeps the counts apart.
        testsupport::LogCapture log;
        SVGImporter reader;
        const auto list = reader.parseXMLData(fillDocument(QByteArray("<defs>") + c.defs
                                                           + "</defs><rect width=\"1\" height=\"1\" "
                                                             "fill=\"url(#g)\"/>"));
        ASSERT_TRUE(list);
        const auto drawables = fillDrawables(*list);
        ASSERT_EQ(drawables.size(), 1u);
        // Both keys must be absent. A "gradient" kind left without a "fill" would describe a
        // gradient that has no table entry.
        EXPECT_FALSE(drawables[0].contains(QStringLiteral("fill")));
        EXPECT_FALSE(drawables[0].contains(QStringLiteral("gradient")));
        // One line for the whole lookup, also for the two gradients that refer to each other: the
        // chain is not reported once per step.
        EXPECT_EQ(log.lines.size(), c.logs ? 1 : 0);
        // The count above is only an EXPECT, so the test goes on after a mismatch; without the
        // emptiness check lines[0] would then be read from an empty list.
        if (c.logs && !log.lines.isEmpty())
            EXPECT_TRUE(log.lines[0].startsWith(u"url(#g) no attributes(")) << log.lines[0].toStdString();
    }
}

namespace {

// "<id" and ">" for markers, "clip(name[,id])" for clips, "R", "P", "T" for
// rectangles, paths and text runs.
QString clipSummary(const ValueArray& list)
{
    QStringList words;
    // Skips the colour dictionary and the gradient table, as fillDrawables does, but keeps markers
    // and clips so that the nesting can be compared.
    for (size_t i = 2; i < list.size(); ++i) {
        const ValueDictionary& entry = list[i].toDictionary();
        const QString kind = entry.value(QStringLiteral("class")).toString();
        if (kind == u"DLGroup") {
            // Any group type other than "start" counts as an end marker. End markers print without
            // an identifier, so expected strings pair them by nesting alone.
            words << (entry.value(QStringLiteral("type")).toString() == u"start"
                          ? QStringLiteral("<") + entry.value(QStringLiteral("id")).toString()
                          : QStringLiteral(">"));
        } else if (kind == u"DLClip") {
            QString word = QStringLiteral("clip(") + entry.value(QStringLiteral("name")).toString();
            // The identifier tells the two sorts of clip apart: a clip carried by a group from the
            // file has it, as in "clip(c,grp)", while the clip of a run has none, as in "clip(c)".
            if (entry.contains(QStringLiteral("id")))
                word += QStringLiteral(",") + entry.value(QStringLiteral("id")).toString();
            words << word + QStringLiteral(")");
        } else if (entry.contains(QStringLiteral("text"))) {
            // Text is recognised by its key before the rectangle class is tested, so a text run
            // counts as T whatever its class is.
            words << QStringLiteral("T");
        } else if (kind == u"DLRectangle") {
            words << QStringLiteral("R");
        } else {
            // Everything not matched above ends up here, so an entry of an unexpected class also
            // reads as P.
            words << QStringLiteral("P");
        }
    }
    return words.join(u' ');
}

// Two clip paths of different names, put in front of each body so that a case can switch from one
// to the other. The defs add nothing to the summaries.
const char* kClips = "<defs><clipPath id=\"c\"><rect width=\"10\" height=\"10\"/></clipPath>"
                     "<clipPath id=\"d\"><rect width=\"5\" height=\"5\"/></clipPath></defs>";

} // namespace

// Neighbours with the same clip are gathered into a run: a group named after the clip, opened by
// its clip entry. A group from the file takes the clip itself when it has one or when all its
// children share one. Each case compares the whole sequence, so a marker lost, doubled or out of
// place shows up.
TEST(SVGClip, RunsAndGroupClips)
{
    struct Case {
        const char* name;
        const char* body;
        const char* objects;
    };
    // In the second case the first two paths open and share "<c clip(c) P P", the change to d
    // closes that run and opens another, and the unclipped path closes d and stands alone. An
    // unclipped group or viewport does not close an open run but lands inside it: with "<c clip(c)
    // P <after R > >" the first ">" ends the group and the last one the run. A common clip moves
    // up to the group only if every child has it; the empty group "in" is enough to prevent that.
    const Case cases[] = {
        {"siblings with one clip share a run",
         "<path d=\"M0 0h1\" clip-path=\"url(#c)\"/><path d=\"M0 0h1\" clip-path=\"url(#c)\"/>"
         "<path d=\"M0 0h1\" clip-path=\"url(#c)\"/>",
         "<c clip(c) P P P >"},
        {"another clip closes the run, no clip ends it",
         "<path d=\"M0 0h1\" clip-path=\"url(#c)\"/><path d=\"M0 0h1\" clip-path=\"url(#c)\"/>"
         "<path d=\"M0 0h1\" clip-path=\"url(#d)\"/><path d=\"M0 0h1\"/>",
         "<c clip(c) P P > <d clip(d) P > P"},
        {"a group carries its clip",
         "<g id=\"grp\" clip-path=\"url(#c)\"><rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\"/></g>",
         "<grp clip(c,grp) R R >"},
        {"a group carries the clip all its children share",
         "<g id=\"grp\"><rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/>"
         "<rect width=\"1\" height=\"1\" style=\"clip-path: url(#c)\"/></g>",
         "<grp clip(c,grp) R R >"},
        {"a child group stops the common clip and lands in the open run",
         "<g id=\"grp\"><rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/><g id=\"in\"/></g>",
         "<grp <c clip(c) R <in > > >"},
        {"a child without clip stops the common clip",
         "<g id=\"grp\"><rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/><rect width=\"1\" height=\"1\"/></g>",
         "<grp <c clip(c) R > R >"},
        {"another clip inside a clipped group opens a run inside it",
         "<g id=\"grp\" clip-path=\"url(#c)\"><rect width=\"1\" height=\"1\" clip-path=\"url(#d)\"/>"
         "<rect width=\"1\" height=\"1\"/></g>",
         "<grp clip(c,grp) <d clip(d) R > R >"},
        {"a group after a clipped path lands in its run",
         "<path d=\"M0 0h1\" clip-path=\"url(#c)\"/><g id=\"after\"><rect width=\"1\" height=\"1\"/></g>",
         "<c clip(c) P <after R > >"},
        {"text runs are wrapped like any object", "<text clip-path=\"url(#c)\">a<tspan>b</tspan></text>",
         "<c clip(c) T T >"},
        {"none is no clip", "<rect width=\"1\" height=\"1\" clip-path=\"none\"/>", "R"},
        // Runs do not cross the markers of a viewport, nor end inside defs.
        {"a viewport inside a run keeps its children",
         "<path d=\"M0 0h1\" clip-path=\"url(#c)\"/><svg width=\"10\" height=\"10\">"
         "<rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\" clip-path=\"url(#d)\"/></svg>",
         "<c clip(c) P < clip() R <d clip(d) R > > >"},
        {"clipped shapes in defs leave the run around them",
         "<path d=\"M0 0h1\" clip-path=\"url(#c)\"/><defs><rect width=\"1\" height=\"1\" "
         "clip-path=\"url(#d)\"/></defs><path d=\"M0 0h1\" clip-path=\"url(#c)\"/>",
         "<c clip(c) P P >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        const auto list = reader.parseXMLData(fillDocument(QByteArray(kClips) + c.body));
        ASSERT_TRUE(list);
        EXPECT_EQ(clipSummary(*list).toStdString(), std::string(c.objects));
        EXPECT_TRUE(SVGImporter::checkObjects(*list));
    }
}

// Each case clips one rect with clip path "k" and compares the bounds of the outline that results.
// Clip paths that cannot be resolved still give a clip entry, with an empty outline, so the shape
// is clipped away and not shown whole.
TEST(SVGClip, OutlinesOfClipPaths)
{
    struct Case {
        const char* name;
        const char* clipPath; // the clip path "k"
        Rect bounds;          // of the clip of a rect (20, 30, 40, 10)
    };
    // The circles cover x from 0 to 20 and from 10 to 30, hence a union 30 wide and 20 high. The
    // 10 by 10 rect cut by "half", which is 5 by 50, leaves 5 by 10. For the use of "shape" the
    // expected x is the rect's own 1, not 101. Both circular cases must end with nothing left,
    // whether "k" names itself or comes back through "m".
    const Case cases[] = {
        {"the union of overlapping circles",
         "<clipPath id=\"k\"><circle cx=\"10\" cy=\"10\" r=\"10\"/><circle cx=\"20\" cy=\"10\" r=\"10\"/></clipPath>",
         {0, 0, 30, 20}},
        {"bounding-box units span the object",
         "<clipPath id=\"k\" clipPathUnits=\"objectBoundingBox\"><rect width=\"100%\" height=\"100%\"/></clipPath>",
         {20, 30, 40, 10}},
        {"a use of a shape adds its outline, its own place ignored",
         "<clipPath id=\"k\"><use href=\"#shape\" x=\"100\"/></clipPath>", {1, 2, 3, 4}},
        {"a use of a group adds nothing", "<clipPath id=\"k\"><use href=\"#group\"/></clipPath>", {0, 0, 0, 0}},
        {"a clip path's own clip intersects",
         "<clipPath id=\"k\" clip-path=\"url(#half)\"><rect width=\"10\" height=\"10\"/></clipPath>",
         {0, 0, 5, 10}},
        {"a clip path that clips itself ends",
         "<clipPath id=\"k\" clip-path=\"url(#k)\"><rect width=\"10\" height=\"10\"/></clipPath>", {0, 0, 0, 0}},
        {"clip paths that clip each other end",
         "<clipPath id=\"k\" clip-path=\"url(#m)\"><rect width=\"10\" height=\"10\"/></clipPath>"
         "<clipPath id=\"m\"><rect width=\"10\" height=\"10\" clip-path=\"url(#k)\"/></clipPath>",
         {0, 0, 0, 0}},
        {"a missing clip path is empty", "", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        const auto list = reader.parseXMLData(fillDocument(
            QByteArray("<defs><rect id=\"shape\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/><g id=\"group\">"
                       "<rect width=\"5\" height=\"5\"/></g><clipPath id=\"half\"><rect width=\"5\" height=\"50\"/>"
                       "</clipPath>")
            + c.clipPath + "</defs><rect x=\"20\" y=\"30\" width=\"40\" height=\"10\" clip-path=\"url(#k)\"/>"));
        ASSERT_TRUE(list);
        // The colours, the gradient table, the start marker of the run, its clip, the rect and the
        // end marker make six. The count confirms that index 3 below is the clip, also in the
        // cases where the outline is empty.
        ASSERT_EQ(list->size(), 6u);
        const BezierPath* clip = fillEntryPath((*list)[3].toDictionary());
        ASSERT_TRUE(clip);
        const Rect bounds = clip->bounds();
        EXPECT_NEAR(bounds.origin.x, c.bounds.origin.x, 1e-4);
        EXPECT_NEAR(bounds.origin.y, c.bounds.origin.y, 1e-4);
        EXPECT_NEAR(bounds.size.width, c.bounds.size.width, 1e-4);
        EXPECT_NEAR(bounds.size.height, c.bounds.size.height, 1e-4);
    }

    EXPECT_TRUE(SVGImporter::validUseInClipPath("polyline"));
    EXPECT_FALSE(SVGImporter::validUseInClipPath("g"));
    ValueDictionary dictionary;
    // A null rule writes the default, nonzero, and does not leave the key out. The second call
    // uses the same dictionary, so it also shows that an earlier value is replaced.
    SVGImporter::addClipRule(nullptr, dictionary);
    EXPECT_EQ(dictionary.value(QStringLiteral("clip-rule")).toString(), u"nonzero");
    const QString evenOdd = QStringLiteral("evenodd");
    SVGImporter::addClipRule(&evenOdd, dictionary);
    EXPECT_EQ(dictionary.value(QStringLiteral("clip-rule")).toString(), u"evenodd");
}

// Reads one fixture from disk that mixes styles, gradients, clips and text. The checks below use
// positions in the list and in the drawables, so a shape added to the fixture, or moved in it,
// shifts these indexes.
TEST(SVGPaint, ReadsThePaintFixture)
{
    QFile file(QStringLiteral(DRAWLUME_FIXTURES "/svg/paint.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    SVGImporter reader;
    const auto list = reader.parseXMLData(file.readAll());
    ASSERT_TRUE(list);
    // This string is the map for the indexes that follow: the two R are list entries 2 and 3,
    // "<clipped" is 4 and its clip 5. Among the drawables the rectangles are 0 and 1, the paths 2
    // and 3, and the text runs 4 to 6.
    EXPECT_EQ(clipSummary(*list), u"R R <clipped clip(window,clipped) P P > <window clip(window) T T T >");
    EXPECT_TRUE(SVGImporter::checkObjects(*list));

    QStringList colors;
    // The colour dictionary also carries a "class" key, which is why that word stands among the
    // expected colours.
    for (const auto& [key, value] : (*list)[0].toDictionary().entries())
        colors << key.toString();
    // Sorted so that the comparison does not depend on the order in which the dictionary gives its
    // entries.
    colors.sort();
    EXPECT_EQ(colors.join(u' '), u"blackColor class color0 color1 greenColor orangeColor redColor yellowColor");
    EXPECT_EQ(fillStops(*list, "wide"), u"redColor@0 color1@0.99999999");
    EXPECT_EQ(fillStops(*list, "glow"), u"yellowColor@0 yellowColor@1");

    const auto drawables = fillDrawables(*list);
    ASSERT_EQ(drawables.size(), 7u);
    // A style rule's fill and stroke, the width scaled with the shape.
    EXPECT_EQ(drawables[0].value(QStringLiteral("fill")).toString(), u"orangeColor");
    EXPECT_EQ(drawables[0].value(QStringLiteral("stroke")).toString(), u"color0");
    EXPECT_DOUBLE_EQ(fillNumber(drawables[0], "strokeWidth"), 4);
    // A gradient through a reference, with the shape's opacity and blending.
    EXPECT_EQ(drawables[1].value(QStringLiteral("fill")).toString(), u"wide");
    EXPECT_DOUBLE_EQ(fillNumber(drawables[1], "startY"), 40);
    EXPECT_NEAR(fillNumber(drawables[1], "endX"), 50, 1e-6);
    EXPECT_DOUBLE_EQ(fillNumber(drawables[1], "opacity"), 0.5);
    EXPECT_EQ(drawables[1].value(QStringLiteral("blendMode")).toInteger(), 2);
    EXPECT_DOUBLE_EQ(fillNumber(drawables[2], "radius"), 20);
    EXPECT_EQ(drawables[3].value(QStringLiteral("stroke-linecap")).toString(), u"round");
    // The group's clip is the union of its two circles.
    const BezierPath* window = fillEntryPath((*list)[5].toDictionary());
    ASSERT_TRUE(window);
    // A circle's bounds are square, so 90 by 60 cannot come from one circle alone and shows that
    // both went into the outline.
    EXPECT_NEAR(window->bounds().origin.x, 10, 1e-4);
    EXPECT_NEAR(window->bounds().size.width, 90, 1e-4);
    EXPECT_NEAR(window->bounds().size.height, 60, 1e-4);
    // Text runs: bold, a shifted italic run, referenced text.
    QStringList texts;
    for (size_t i = 4; i < drawables.size(); ++i)
        texts << drawables[i].value(QStringLiteral("text")).toString();
    // The separator makes the blank at the end of "Hi " visible; it belongs to the first run and
    // must not be trimmed.
    EXPECT_EQ(texts.join(u'|'), u"Hi |there|Hello");
    EXPECT_EQ(drawables[4].value(QStringLiteral("font_weight")).toString(), u"Bold");
    EXPECT_EQ(drawables[5].value(QStringLiteral("font_style")).toString(), u"Italic");
    // Only a lower bound is checked: the italic run must start more than 4 units to the right of
    // the bold one.
    EXPECT_GT(fillNumber(drawables[5], "x"), fillNumber(drawables[4], "x") + 4);
}
