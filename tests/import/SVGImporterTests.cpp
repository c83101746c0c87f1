// The SVG reader's object list: the root viewport, the walk through
// containers, references and nested viewports, the shape readers and the
// bounds that keep hostile files finite.
#include "import/DLImportLimits.h"
#include "import/SVGImporter.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "platform/NumberFormat.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Magnitudes below 1e-9 become a plain 0, so rounding leftovers of a rotation, or a negative zero,
// don't change the expected text. The rest is cut to six significant digits: 60.710678 is written
// as 60.7107.
QString svgNumber(double v)
{
    return platform::formatNumber(std::fabs(v) < 1e-9 ? 0 : v, 6);
}

QString svgRectText(double x, double y, double w, double h)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(svgNumber(x), svgNumber(y), svgNumber(w), svgNumber(h));
}

// Null when the entry has no path object. Otherwise the pointer borrows from the object the entry
// holds, so the list must outlive its use.
const BezierPath* svgEntryPath(const ValueDictionary& entry)
{
    const auto object = entry.value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>();
    return object ? &object->bezierPath() : nullptr;
}

// One word per entry after the two tables: "<id" and ">" for group markers,
// "clip(frame)", "Oval(frame)", "Rect(frame r)", "Image(frame)",
// "Bezier(bounds)".
QString svgSummary(const ValueArray& list)
{
    QStringList words;
    // Entries 0 and 1 are the colour and gradient tables, so the first word describes entry 2. A
    // shorter list gives an empty string, which is also what a drawing without objects gives;
    // callers assert the list itself first.
    for (size_t i = 2; i < list.size(); ++i) {
        const ValueDictionary& entry = list[i].toDictionary();
        const QString kind = entry.value(QStringLiteral("class")).toString();
        // Ovals, rectangles and images are described by the numbers stored in the entry, while
        // clips and Beziers are measured from their path by the next helper. A wrong path in an
        // entry of the first kind therefore doesn't show in the summary.
        const auto frame = [&] {
            return svgRectText(entry.value(QStringLiteral("x")).toDouble(), entry.value(QStringLiteral("y")).toDouble(),
                               entry.value(QStringLiteral("width")).toDouble(),
                               entry.value(QStringLiteral("height")).toDouble());
        };
        const auto bounds = [&] {
            const BezierPath* path = svgEntryPath(entry);
            if (!path)
                return QStringLiteral("(no path)");
            const platform::Rect r = path->bounds();
            return svgRectText(r.origin.x, r.origin.y, r.size.width, r.size.height);
        };
        if (kind == u"DLGroup") {
            // A group without an id gives a bare "<". Any type other than "start" is written as
            // ">", so the text doesn't prove that markers pair up; checkObjects is asked for that
            // separately.
            words << (entry.value(QStringLiteral("type")).toString() == u"start"
                          ? QStringLiteral("<") + entry.value(QStringLiteral("id")).toString()
                          : QStringLiteral(">"));
        } else if (kind == u"DLClip") {
            words << QStringLiteral("clip") + bounds();
        } else if (kind == u"DLOval") {
            // Pictures and plain rectangles share the class DLRectangle and differ by the
            // fill-image key, so this branch has to come before the plain one.
            words << QStringLiteral("Oval") + frame();
        } else if (kind == u"DLRectangle" && entry.contains(QStringLiteral("fill-image"))) {
            words << QStringLiteral("Image") + frame();
        } else if (kind == u"DLRectangle") {
            // The radius is added only when the entry has the key, so "Rect(0,0,10,10)" also
            // states that no corner radius was stored.
            QString word = QStringLiteral("Rect") + frame();
            if (entry.contains(QStringLiteral("cornerRadius")))
                word += QStringLiteral("r") + svgNumber(entry.value(QStringLiteral("cornerRadius")).toDouble());
            words << word;
        } else if (kind == u"DLBezier") {
            words << QStringLiteral("Bezier") + bounds();
        } else {
            // An unexpected class stays visible in the text and makes the comparison fail with its
            // name, where skipping it would hide an extra object.
            words << QStringLiteral("?") + kind;
        }
    }
    return words.join(u' ');
}

// Both namespaces are declared so that cases may write href or xlink:href. Attributes and body are
// pasted in unescaped, so they have to be valid XML themselves unless a test wants a parse
// failure.
QByteArray svgDocument(const char* attributes, const char* body)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ")
           + attributes + ">" + body + "</svg>";
}

// A fatal assertion can't be used in a function that returns a value, so a file that doesn't open
// is recorded as a failure and gives empty bytes, which the reader then refuses with no list.
QByteArray svgFixture(const char* name)
{
    QFile file(QStringLiteral(DRAWLUME_FIXTURES "/svg/%1").arg(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The limits are shared by everything that calls DLImportLimits::current(). The old ones are saved
// before the constructor's body sets the new ones and are put back on destruction, also when a
// failed ASSERT leaves the test early. Keep the scope alive until the parse is done.
class SVGLimitsScope {
public:
    explicit SVGLimitsScope(const DLImportLimits& limits) : m_saved(DLImportLimits::current())
    {
        DLImportLimits::setCurrent(limits);
    }
    ~SVGLimitsScope() { DLImportLimits::setCurrent(m_saved); }

private:
    DLImportLimits m_saved;
};

} // namespace

TEST(SVGImporter, RootViewportGivesSizeScaleAndPercentReference)
{
    struct Case {
        const char* attributes;
        double width, height;       // svgSize
        double current[2];          // currentSize
        double scale[2];            // the root transformation's scale
        const char* objects;        // a rect of width "50%" and height "10"
    };
    // In the first row the viewBox of 100 by 50 fills 200 by 100, so the scale is 2: 50% of 100 is
    // 50, drawn as 100, and the height 10 becomes 20. Missing sizes fall back to 240 by 120, or to
    // the viewBox when only that is given. A percentage is taken of the fallback: 50% of 240 is
    // 120. A viewBox with a zero side is dropped whole, so the height is 120 and not 50. A zero
    // root width keeps the scale at 1.
    const Case cases[] = {
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 50\"", 200, 100, {100, 50}, {2, 2}, "Rect(0,0,100,20)"},
        {"", 240, 120, {240, 120}, {1, 1}, "Rect(0,0,120,10)"},
        {"viewBox=\"0 0 30 40\"", 30, 40, {30, 40}, {1, 1}, "Rect(0,0,15,10)"},
        {"width=\"50%\"", 120, 120, {120, 120}, {1, 1}, "Rect(0,0,60,10)"},
        {"width=\"200\" viewBox=\"0 0 0 50\"", 200, 120, {200, 120}, {1, 1}, "Rect(0,0,100,10)"},
        {"width=\"0\" height=\"100\" viewBox=\"5 5 10 10\"", 0, 100, {0, 100}, {1, 1}, "Rect(0,0,0,10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SVGImporter reader;
        // The rect's percentage width depends on currentSize and its drawn size on the root scale,
        // so the summary checks that the three values read below are really used.
        const auto list = reader.parseXMLData(svgDocument(c.attributes, "<rect width=\"50%\" height=\"10\"/>"));
        ASSERT_TRUE(list);
        EXPECT_EQ(reader.svgSize().width, c.width);
        EXPECT_EQ(reader.svgSize().height, c.height);
        EXPECT_DOUBLE_EQ(reader.currentSize().width, c.current[0]);
        EXPECT_DOUBLE_EQ(reader.currentSize().height, c.current[1]);
        EXPECT_DOUBLE_EQ(reader.rootTransformation().a, c.scale[0]);
        EXPECT_DOUBLE_EQ(reader.rootTransformation().d, c.scale[1]);
        // A zero width is a rect reader's "nothing".
        EXPECT_EQ(svgSummary(*list).toStdString(), std::string(c.width == 0 ? "" : c.objects));
        // Fatal, because the two lines below index the list without a check of their own.
        ASSERT_GE(list->size(), 2u);
        EXPECT_EQ((*list)[0].toDictionary().value(QStringLiteral("class")).toString(), u"DLColor");
        EXPECT_EQ((*list)[1].toDictionary().value(QStringLiteral("class")).toString(), u"DLGradient");
    }
    // The second argument acts as a minimum on each side separately: 300 beats the file's 10,
    // while 5 loses to it.
    SVGImporter larger;
    ASSERT_TRUE(larger.parseXMLData(svgDocument("width=\"10\" height=\"10\"", ""), {300, 5}));
    EXPECT_EQ(larger.svgSize().width, 300);
    EXPECT_EQ(larger.svgSize().height, 10);
}

TEST(SVGImporter, WalksContainersReferencesAndViewports)
{
    struct Case {
        const char* name;
        const char* body;
        const char* objects;
    };
    // Positions add up through the tree. The symbol's rect at (10,20) moves by (-10,-20) for the
    // viewBox and by 1 for the use, which gives (1,0). A rect without a width takes the root's
    // 200, but a nested svg cuts such inheritance, so the height 7 outside doesn't reach the rect
    // inside and nothing is drawn. A nested svg without a size gets the root's 200 by 100, which
    // makes 50% equal 100. It lists a group without an id, with its clip as the first entry.
    const Case cases[] = {
        {"symbol only through use, moved by minus its viewBox minimum",
         "<symbol id=\"s\" viewBox=\"10 20 5 5\"><rect x=\"10\" y=\"20\" width=\"5\" height=\"5\"/></symbol>"
         "<use href=\"#s\" x=\"1\"/>",
         "Rect(1,0,5,5)"},
        {"defs draw nothing", "<defs><rect width=\"5\" height=\"5\"/></defs>", ""},
        {"a transparent element's transform is ignored",
         "<a transform=\"translate(100 0)\"><rect width=\"5\" height=\"5\"/></a>", "Rect(0,0,5,5)"},
        {"switch draws every child",
         "<switch><rect width=\"1\" height=\"1\"/><rect width=\"2\" height=\"2\"/><rect width=\"3\" height=\"3\"/>"
         "</switch>",
         "Rect(0,0,1,1) Rect(0,0,2,2) Rect(0,0,3,3)"},
        {"geometry is inherited", "<rect height=\"5\"/>", "Rect(0,0,200,5)"},
        {"use x adds to the target's x", "<defs><rect id=\"r\" x=\"1\" width=\"2\" height=\"2\"/></defs>"
                                         "<use xlink:href=\"#r\" x=\"5\"/>",
         "Rect(6,0,2,2)"},
        {"the later of two identifiers is found",
         "<defs><rect id=\"a\" width=\"1\" height=\"1\"/><rect id=\"a\" width=\"2\" height=\"2\"/></defs>"
         "<use href=\"#a\"/>",
         "Rect(0,0,2,2)"},
        {"a nested svg moves its children under its clip",
         "<svg x=\"10\" width=\"50\" height=\"50\"><rect width=\"5\" height=\"5\"/></svg>",
         "< clip(10,0,50,50) Rect(10,0,5,5) >"},
        {"a nested svg inherits nothing", "<g height=\"7\"><svg width=\"50\" height=\"50\"><rect width=\"5\"/></svg></g>",
         "< < clip(0,0,50,50) > >"},
        {"a nested svg takes no ancestor's viewBox or size",
         "<g viewBox=\"0 0 100 100\" x=\"3\"><svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>"
         "<svg><rect width=\"50%\" height=\"1\"/></svg></g>",
         "< < clip(0,0,10,10) Rect(0,0,5,5) > < clip(0,0,200,100) Rect(0,0,100,1) > >"},
        {"groups transform their children and carry their id",
         "<g id=\"g1\" transform=\"translate(10 5)\"><rect width=\"5\" height=\"5\"/></g>", "<g1 Rect(10,5,5,5) >"},
        {"unknown elements without children give nothing", "<foo/><p>words</p>", ""},
        {"element names are read in any case", "<RECT width=\"1\" height=\"1\"/>", "Rect(0,0,1,1)"},
        {"a use without a target draws nothing", "<use href=\"#missing\"/><use href=\"#\"/><use/>", ""},
        {"a reference to its own ancestor ends",
         "<g id=\"loop\"><rect width=\"1\" height=\"1\"/><use href=\"#loop\"/></g>", "<loop Rect(0,0,1,1) >"},
        {"mutual references end",
         "<g id=\"p\"><use href=\"#q\"/></g><defs><g id=\"q\"><use href=\"#p\"/></g></defs>", "<p <q > >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        const auto list = reader.parseXMLData(svgDocument("width=\"200\" height=\"100\"", c.body));
        ASSERT_TRUE(list);
        EXPECT_EQ(svgSummary(*list).toStdString(), std::string(c.objects));
        // The summary writes markers without matching them, so pairing is checked here, above all
        // for the cases where a reference is broken off inside an open group.
        EXPECT_TRUE(SVGImporter::checkObjects(*list));
        // A reference back to an element that is still being read just ends. It must not be
        // reported as a limit, or ordinary cyclic files would show a message to the user.
        EXPECT_TRUE(reader.limitsReached().isEmpty()) << reader.limitsReached().join(u' ').toStdString();
    }
}

TEST(SVGImporter, ReadsTheStructureFixture)
{
    SVGImporter reader;
    const auto list = reader.parseXMLData(svgFixture("structure.svg"));
    ASSERT_TRUE(list);
    EXPECT_EQ(reader.svgTitle(), QString("Structure"));
    EXPECT_EQ(reader.svgSize().width, 200);
    // A word's position and its list index differ because of the two tables: "<group" is the sixth
    // word and entry 7. The entries fetched by index below (7 to 10) have to be renumbered when
    // objects are added to the fixture before them.
    EXPECT_EQ(svgSummary(*list).toStdString(),
              "Rect(2,2,10,10) Rect(2,2,4,4) Rect(0,0,2,2) Oval(8,8,4,4) Bezier(0,0,8,8) "
              "<group Rect(20,0,20,20)r4 Bezier(20,0,20,20) Bezier(20,0,20,20) Bezier(20,0,10,10) "
              "Oval(20,6,20,8) > < clip(20,0,100,100) Rect(20,0,10,10) >");
    // The group's opacity and blend mode live on its start marker.
    const ValueDictionary& start = (*list)[7].toDictionary();
    EXPECT_EQ(start.value(QStringLiteral("id")).toString(), u"group");
    EXPECT_DOUBLE_EQ(start.value(QStringLiteral("opacity")).toDouble(), 0.5);
    EXPECT_EQ(start.value(QStringLiteral("blendMode")).toInteger(), 1);
    // The style sheet's rules are collected, references keeping their case.
    ASSERT_EQ(reader.globalStyles().size(), 2u);
    EXPECT_EQ(reader.globalStyles()[0].properties().value(u"fill"), u"url(#Grad1)");
    // Drawables carry their id and whole transformation.
    const ValueDictionary& rect = (*list)[8].toDictionary();
    const auto transform = rect.value(QStringLiteral("transform")).objectAs<SVGTransformObject>();
    ASSERT_TRUE(transform);
    // The shape's own scale by 2 and the move by 20 are combined in one matrix. It takes a 10 by
    // 10 square at the origin to (20,0,20,20), the frame in the summary, so frame and transform
    // describe the same placement and the transform must not be applied to the frame again.
    EXPECT_EQ(transform->transform(), platform::AffineTransform(2, 0, 0, 2, 20, 0));
    const ValueDictionary& polygon = (*list)[9].toDictionary();
    ASSERT_TRUE(svgEntryPath(polygon));
    // Entries 9 and 10 have the same bounds and read the same in the summary. Only the closing
    // element tells the polygon from the open shape after it.
    EXPECT_EQ(svgEntryPath(polygon)->elements().back().type, platform::PathElementType::ClosePath);
    EXPECT_NE(svgEntryPath((*list)[10].toDictionary())->elements().back().type,
              platform::PathElementType::ClosePath);
}

TEST(SVGImporter, ShapesKeepTheirNatureOnlyUnderUprightScales)
{
    // An element stays an Oval or Rect while its transformation only scales by positive factors
    // and moves. Rotation, skew or mirroring turns it into a Bezier, whose numbers are the bounds
    // of the transformed outline.
    struct Case {
        const char* element;
        const char* objects;
    };
    // Under scale(2, 3) the frame (40,40,20,20) becomes (80,120,40,60). Under rotate(45) the
    // centre (50,50) goes to (0,70.7107), so the top is 60.7107. A radius of 50% gives 100, half
    // the root's width of 200. One corner radius alone serves for both axes. A negative height is
    // folded upwards, from 20 to 10. skewX(30) adds 10 times tan 30, or 5.7735, to the width.
    // Empty rects and ovals vanish, but a line of no length stays. 1e300 times 1e300 overflows a
    // double, so that rect is left out.
    const Case cases[] = {
        {"<circle cx=\"50\" cy=\"50\" r=\"10\"/>", "Oval(40,40,20,20)"},
        {"<circle cx=\"50\" cy=\"50\" r=\"10\" transform=\"scale(2, 3)\"/>", "Oval(80,120,40,60)"},
        {"<circle cx=\"50\" cy=\"50\" r=\"10\" transform=\"rotate(45)\"/>", "Bezier(-10,60.7107,20,20)"},
        {"<circle cx=\"50\" cy=\"50\" r=\"10\" transform=\"scale(-1, 1)\"/>", "Bezier(-60,40,20,20)"},
        {"<circle cx=\"50\" cy=\"50\" r=\"0\"/>", ""},
        {"<circle r=\"50%\"/>", "Oval(-100,-100,200,200)"},
        {"<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"0\"/>", ""},
        {"<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"2\"/>", "Oval(0,3,10,4)"},
        {"<rect width=\"10\" height=\"10\" rx=\"5\"/>", "Rect(0,0,10,10)r5"},
        {"<rect width=\"10\" height=\"10\" ry=\"5\"/>", "Rect(0,0,10,10)r5"},
        {"<rect width=\"10\" height=\"10\" rx=\"2\" ry=\"8\"/>", "Rect(0,0,10,10)r2"},
        {"<rect y=\"20\" width=\"10\" height=\"-10\"/>", "Rect(0,10,10,10)"},
        {"<rect width=\"10\" height=\"10\" rx=\"3\" transform=\"scale(2)\"/>", "Rect(0,0,20,20)r6"},
        {"<rect width=\"10\" height=\"10\" transform=\"rotate(90)\"/>", "Bezier(-10,0,10,10)"},
        {"<rect width=\"10\" height=\"10\" transform=\"skewX(30)\"/>", "Bezier(0,0,15.7735,10)"},
        {"<rect width=\"0\" height=\"10\"/>", ""},
        {"<line x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\"/>", "Bezier(1,1,0,0)"},
        {"<polygon points=\"0,0 10,0 10,10\"/>", "Bezier(0,0,10,10)"},
        {"<polygon points=\"10\"/>", ""},
        {"<path d=\"M 0 0 L 10 Z\"/>", ""},
        {"<path d=\"M 0 0 h 10 v 5\" transform=\"translate(1 1)\"/>", "Bezier(1,1,10,5)"},
        {"<rect width=\"1e300\" height=\"1\" transform=\"scale(1e300)\"/>", ""},
        // An upright frame at the edge of the doubles, whose rebuilt oval would overflow.
        {"<circle r=\"5\" transform=\"matrix(0 .8 0 0 1e308 0)\"/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        SVGImporter reader;
        testsupport::LogCapture log; // malformed path data logs its line
        const auto list = reader.parseXMLData(svgDocument("width=\"200\" height=\"100\"", c.element));
        ASSERT_TRUE(list);
        EXPECT_EQ(svgSummary(*list).toStdString(), std::string(c.objects));
    }
    // A kept rectangle's outline has the scaled corner radius.
    SVGImporter reader;
    const auto list = reader.parseXMLData(svgDocument(
        "", "<rect width=\"10\" height=\"10\" rx=\"3\" transform=\"scale(2)\"/>"));
    ASSERT_TRUE(list);
    const BezierPath* outline = svgEntryPath((*list)[2].toDictionary());
    ASSERT_TRUE(outline);
    // The radius 3 doubles to 6 along with the frame. Whole paths are compared, so the outline has
    // to match, element by element, one built directly from the scaled frame.
    EXPECT_EQ(*outline, BezierPath::bezierPathWithRoundedRect({0, 0, 20, 20}, 6, 6));
}

TEST(SVGImporter, ReadsOnlyEmbeddedImagesThatDecode)
{
    SVGImporter reader;
    const auto list = reader.parseXMLData(svgFixture("shapes.svg"));
    ASSERT_TRUE(list);
    // The rotated image stays a rectangle with the transformed origin and size;
    // the file reference gives nothing.
    EXPECT_EQ(svgSummary(*list).toStdString(),
              "Oval(40,40,20,20) Oval(80,120,40,60) Bezier(-10,60.7107,20,20) Rect(6,20,60,20)r6 "
              "Bezier(-10,0,10,10) Image(0,0,-2,4) Bezier(0,0,10,10)");
    // The image is the sixth word, hence entry 7. Its width of -2 is no slip: the size is
    // transformed as a vector and not sorted into a positive box, as a quarter turn takes (4,2) to
    // (-2,4).
    const ValueDictionary& image = (*list)[7].toDictionary();
    const auto picture = image.value(QStringLiteral("fill-image")).objectAs<platform::ImageObject>();
    ASSERT_TRUE(picture && picture->image());
    // A picture entry has no outline, unlike a plain rectangle, so code that walks the list can't
    // count on a bezierPath in each DLRectangle.
    EXPECT_FALSE(image.contains(QStringLiteral("bezierPath")));

    // In turn: a payload that is no picture, an empty payload, a type that isn't an image, data
    // without the base64 marker, and a path to a local file. Each has a valid size, so the
    // reference alone is the reason for refusal.
    const char* refused[] = {
        "<image width=\"5\" height=\"5\" href=\"data:image/png;base64,AAAA\"/>",
        "<image width=\"5\" height=\"5\" href=\"data:image/png;base64,\"/>",
        "<image width=\"5\" height=\"5\" href=\"data:text/plain;base64,iVBORw0K\"/>",
        "<image width=\"5\" height=\"5\" href=\"data:image/png,rawbytes\"/>",
        "<image width=\"5\" height=\"5\" href=\"file:///etc/passwd\"/>",
    };
    for (const char* element : refused) {
        SVGImporter refusing;
        const auto refusedList = refusing.parseXMLData(svgDocument("", element));
        // A refused image costs only its own entry. The parse still succeeds and gives a list.
        ASSERT_TRUE(refusedList);
        EXPECT_EQ(svgSummary(*refusedList).toStdString(), "") << element;
    }
}

TEST(SVGImporter, BoundsStopAmplificationDepthAndLargeImages)
{
    // Ten levels of references, each using the last ten times: the entries stop at the bound.
    QByteArray body = "<defs><rect id=\"l0\" width=\"1\" height=\"1\"/>";
    // Group n stands for 10 to the power n rects: l1 for ten, l2 for a hundred, l10 for ten
    // billion, all from about a hundred use elements. Without a bound on the output this small
    // file would exhaust memory.
    for (int level = 1; level <= 10; ++level) {
        body += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int i = 0; i < 10; ++i)
            body += "<use href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        body += "</g>";
    }
    // The groups sit in defs and draw nothing by themselves, so this one reference sets off the
    // whole expansion.
    body += "</defs><use href=\"#l10\"/>";
    DLImportLimits limits;
    limits.maximumObjectEntries = 20000;
    {
        // The inner block puts the former limits back before the depth and chain cases below,
        // which run without a scope of their own.
        SVGLimitsScope scope(limits);
        SVGImporter reader;
        const auto list = reader.parseXMLData(svgDocument("", body.constData()));
        ASSERT_TRUE(list);
        // The allowed 20000 entries plus the two tables.
        EXPECT_LE(list->size(), 20002u);
        EXPECT_EQ(reader.limitsReached(), QStringList{"The file lists more than 20000 objects."});
    }
    // Transparent elements list nothing, yet reading them again and again ends too.
    QByteArray quiet = "<defs><a id=\"q0\"><foo/></a>";
    // The same tenfold nesting, built from elements that add no entry. A bound that looked only at
    // the list's length would never be reached here, so the elements read have to count as well.
    for (int level = 1; level <= 10; ++level) {
        quiet += "<a id=\"q" + QByteArray::number(level) + "\">";
        for (int i = 0; i < 10; ++i)
            quiet += "<use href=\"#q" + QByteArray::number(level - 1) + "\"/>";
        quiet += "</a>";
    }
    quiet += "</defs><use href=\"#q10\"/>";
    {
        SVGLimitsScope scope(limits);
        SVGImporter reader;
        ASSERT_TRUE(reader.parseXMLData(svgDocument("", quiet.constData())));
        // Only asks that some limit was reported, not which one.
        EXPECT_FALSE(reader.limitsReached().isEmpty());
    }

    // 100,000 nested groups stop at 256 levels, markers still paired.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    deep += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    SVGImporter deepReader;
    const auto deepList = deepReader.parseXMLData(svgDocument("", deep.constData()));
    ASSERT_TRUE(deepList);
    EXPECT_TRUE(SVGImporter::checkObjects(*deepList));
    // Two tables, 256 start markers and 256 end markers make 514. The rect lies below the deepest
    // level kept and is missing, while each group that was opened still gets its end marker.
    EXPECT_EQ(deepList->size(), 2u + 2 * 256);
    // One message stands for all the levels left out, so the user doesn't get one per element.
    EXPECT_EQ(deepReader.limitsReached(), QStringList{"Elements nested deeper than 256 levels were left out."});

    // Reference chains stop at their bound.
    QByteArray chain = "<defs><rect id=\"c0\" width=\"1\" height=\"1\"/>";
    // Each link refers to the one before it, so reaching the rect from a use of cN takes N + 1
    // references.
    for (int i = 1; i <= 40; ++i)
        chain += "<use id=\"c" + QByteArray::number(i) + "\" href=\"#c" + QByteArray::number(i - 1) + "\"/>";
    chain += "</defs><use href=\"#c40\"/><use href=\"#c20\"/>";
    SVGImporter chainReader;
    const auto chainList = chainReader.parseXMLData(svgDocument("", chain.constData()));
    ASSERT_TRUE(chainList);
    // The use of c40 needs 41 references and gives nothing, while the use of c20 needs 21 and
    // gives the one rect. Running into the bound thus ends only that chain, and the elements after
    // it are still read.
    EXPECT_EQ(svgSummary(*chainList).toStdString(), "Rect(0,0,1,1)");
    EXPECT_EQ(chainReader.limitsReached(), QStringList{"References chained deeper than 32 levels were left out."});

    // An image whose header declares too many pixels is refused before decoding.
    DLImportLimits small;
    // With one pixel allowed, the fixture's small picture is already too large, so no big image
    // file is needed.
    small.maximumPixelCount = 1;
    // Lives to the end of the test, so a case added below this line would run under the one-pixel
    // limit too.
    SVGLimitsScope scope(small);
    SVGImporter imageReader;
    const auto imageList = imageReader.parseXMLData(svgFixture("shapes.svg"));
    ASSERT_TRUE(imageList);
    EXPECT_FALSE(svgSummary(*imageList).contains(u"Image"));
    EXPECT_EQ(imageReader.limitsReached(), QStringList{"Embedded images of more than 1 pixels were left out."});
}

TEST(SVGImporter, UnreadableBytesGiveNoListAndALogLine)
{
    // Empty input, a tag closed in the wrong order, and text without any markup.
    const QByteArray cases[] = {"", "<svg><g></svg>", "not xml at all"};
    for (const QByteArray& bytes : cases) {
        // Created anew in each round, so the count of one line applies to one input and doesn't
        // add up over the loop.
        testsupport::LogCapture log;
        SVGImporter reader;
        EXPECT_FALSE(reader.parseXMLData(bytes)) << bytes.toStdString();
        // Exactly one line: a silent failure would leave nothing to look into, and several would
        // mean that the same error is logged at more than one level.
        EXPECT_EQ(log.lines.size(), 1);
    }
    // A hostile but well-formed file reads without an infinite number.
    testsupport::LogCapture log;
    SVGImporter reader;
    const auto list = reader.parseXMLData(svgFixture("malformed.svg"));
    ASSERT_TRUE(list);
    // Run on the file's own list, since broken content must not leave a group open.
    EXPECT_TRUE(SVGImporter::checkObjects(*list));
    EXPECT_TRUE(std::isfinite(reader.svgSize().width) && std::isfinite(reader.svgSize().height));
    // Of all that the fixture holds, only the empty group remains. The other elements are dropped
    // one by one without making the parse fail.
    EXPECT_EQ(svgSummary(*list).toStdString(), "<loop >");
}

TEST(SVGImporter, PairingCheck)
{
    // Builds a marker with just the class and the type, so pairing can't depend on an id or other
    // keys.
    const auto marker = [](const char* type) {
        return Value(ValueDictionary{{QStringLiteral("class"), QStringLiteral("DLGroup")},
                                     {QStringLiteral("type"), QString::fromLatin1(type)}});
    };
    // A list without markers counts as paired.
    EXPECT_TRUE(SVGImporter::checkObjects({}));
    EXPECT_TRUE(SVGImporter::checkObjects({marker("start"), marker("start"), marker("end"), marker("end")}));
    // There are as many ends as starts here, so comparing totals would accept it. The order has to
    // count: no end may come before its start.
    EXPECT_FALSE(SVGImporter::checkObjects({marker("end"), marker("start")}));
    // The opposite fault: the order is fine, but a group is still open when the list ends.
    EXPECT_FALSE(SVGImporter::checkObjects({marker("start")}));
}
