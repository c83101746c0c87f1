// The SVG reader's style step (colour table, fill and stroke, opacities,
// blending, precedence of style sources) and its text runs.
#include "import/SVGFontNameParser.h"
#include "import/SVGImporter.h"
#include "platform/ArchivedObjects.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Declares the xlink prefix because some of the tref cases refer to their target with xlink:href.
QByteArray styleDocument(const char* body, const char* attributes = "width=\"300\" height=\"200\"")
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ")
           + attributes + ">" + body + "</svg>";
}

// The drawables of the list (no tables, no markers).
std::vector<ValueDictionary> styleDrawables(const ValueArray& list)
{
    std::vector<ValueDictionary> drawables;
    // The first two entries are skipped as tables. Groups and clips are left out too, so that
    // tests can count shapes and text runs alone.
    for (size_t i = 2; i < list.size(); ++i) {
        const ValueDictionary& entry = list[i].toDictionary();
        const QString kind = entry.value(QStringLiteral("class")).toString();
        if (kind != u"DLGroup" && kind != u"DLClip")
            drawables.push_back(entry);
    }
    return drawables;
}

// The colour table's identifiers and colours, "class" left out.
std::map<QString, platform::Color> styleColorTable(const ValueArray& list)
{
    // A map keeps the identifiers sorted, so the expected strings do not depend on their order in
    // the table.
    std::map<QString, platform::Color> table;
    for (const auto& [key, value] : list[0].toDictionary().entries()) {
        if (key.toString() == u"class")
            continue;
        const auto color = value.objectAs<platform::ColorObject>();
        // Not an ASSERT, since the fatal checks of GoogleTest can stand only in functions
        // returning void; the condition is therefore tested again before the colour is
        // dereferenced.
        EXPECT_TRUE(color && color->color()) << key.toString().toStdString();
        if (color && color->color())
            table.emplace(key.toString(), *color->color());
    }
    return table;
}

QString styleText(const ValueDictionary& object, const char* key)
{
    const Value value = object.value(QString::fromLatin1(key));
    // The dash tells a key that is absent from one that holds an empty string.
    return value.isNull() ? QStringLiteral("-") : value.toString();
}

double styleNumber(const ValueDictionary& object, const char* key)
{
    return object.value(QString::fromLatin1(key)).toDouble();
}

ValueArray styleRead(SVGImporter& reader, const char* body)
{
    const auto list = reader.parseXMLData(styleDocument(body));
    // A failed read is reported with its body and gives an empty list, so the empty result is not
    // dereferenced.
    EXPECT_TRUE(list) << body;
    return list ? *list : ValueArray();
}

} // namespace

TEST(SVGStyle, ColourIdentifiersAndTheTable)
{
    struct Case {
        const char* name;
        const char* body;
        const char* fills;  // the drawables' "fill" keys
        const char* table;  // the table's identifiers, sorted
    };
    // The identifier depends on how a colour is written as well as on its value. A keyword at full
    // opacity gives its name plus Color; other colours take color and a running number from 0.
    // Equal colours share one entry, so dimgrey finds the one dimgray made, and #123456 is color0
    // both times. Case and surrounding spaces of a keyword do not count.
    const Case cases[] = {
        {"a keyword at full opacity keeps its name", "<rect width=\"1\" height=\"1\" fill=\"red\"/>", "redColor",
         "redColor"},
        {"a keyword at another opacity is counted",
         "<rect width=\"1\" height=\"1\" fill=\"red\" fill-opacity=\"0.5\"/>", "color0", "color0"},
        {"one colour on two shapes is one entry",
         "<rect width=\"1\" height=\"1\" fill=\"red\"/><circle r=\"1\" fill=\" RED \"/>", "redColor redColor",
         "redColor"},
        {"a keyword takes the identifier of an equal colour already in the table",
         "<rect width=\"1\" height=\"1\" fill=\"dimgray\"/><rect width=\"1\" height=\"1\" fill=\"dimgrey\"/>",
         "dimgrayColor dimgrayColor", "dimgrayColor"},
        {"other colours are counted in order",
         "<rect width=\"1\" height=\"1\" fill=\"#123456\"/><rect width=\"1\" height=\"1\" fill=\"rgb(1,2,3)\"/>"
         "<rect width=\"1\" height=\"1\" fill=\"#123456\"/>",
         "color0 color1 color0", "color0 color1"},
        {"no fill is black", "<rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\" fill=\"\"/>",
         "blackColor blackColor", "blackColor"},
        {"none in any case fills nothing",
         "<rect width=\"1\" height=\"1\" fill=\"none\"/><rect width=\"1\" height=\"1\" fill=\"NoNe\"/>", "- -", ""},
        {"an unreadable colour fills nothing", "<rect width=\"1\" height=\"1\" fill=\"nocolour\"/>", "-", ""},
        {"a shape inside defs draws nothing yet registers its colour",
         "<defs><rect width=\"1\" height=\"1\" fill=\"blue\"/></defs>", "", "blueColor"},
        {"a style element after the shapes leaves them as they are",
         "<rect width=\"1\" height=\"1\"/><style>rect { fill: yellow }</style>", "blackColor", "blackColor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        const ValueArray list = styleRead(reader, c.body);
        ASSERT_GE(list.size(), 2u);
        QStringList fills;
        for (const ValueDictionary& object : styleDrawables(list))
            fills << styleText(object, "fill");
        EXPECT_EQ(fills.join(u' ').toStdString(), std::string(c.fills));
        QStringList identifiers;
        for (const auto& [identifier, color] : styleColorTable(list))
            identifiers << identifier;
        EXPECT_EQ(identifiers.join(u' ').toStdString(), std::string(c.table));
    }

    // The colours themselves: the opacity is the colour's alpha.
    SVGImporter reader;
    // Red at 50% is no longer the plain keyword colour and becomes color0. The stroke is color1
    // although #00ff00 is the value of the keyword lime: only a colour written as a keyword gets a
    // name. The numbering also shows that the fill is entered before the stroke.
    const auto table = styleColorTable(
        styleRead(reader, "<rect width=\"1\" height=\"1\" fill=\"red\" fill-opacity=\"50%\" stroke=\"#00ff00\"/>"));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_DOUBLE_EQ(table.at("color0").alphaComponent(), 0.5);
    EXPECT_DOUBLE_EQ(table.at("color0").redComponent(), 1);
    EXPECT_DOUBLE_EQ(table.at("color1").greenComponent(), 1);
    EXPECT_DOUBLE_EQ(table.at("color1").alphaComponent(), 1);
}

TEST(SVGStyle, StrokeWidthsOpacitiesBlendingAndLineStyle)
{
    struct Case {
        const char* element;
        const char* stroke;      // "stroke" key or "-"
        double strokeWidth;      // -1: no "strokeWidth"
        // An opacity of 50 is read as a percentage and gives 0.5, the same as 50%; text that is no
        // number gives 0, so the shape becomes invisible, not opaque.
        double opacity;
        // Blend names match in lower case only, so Multiply gives 0, the same as no name at all.
        int blendMode;
    };
    // The stroke width is scaled by the transform, 4 at scale 2 giving 8, and kept between 0.5 and
    // the largest float: 0.1 rises to 0.5, and 1e30 times 1e10 is 1e40, above about 3.4e38. It is
    // written if either stroke or stroke-width is present, even where no stroke colour results.
    const Case cases[] = {
        {"<rect width=\"1\" height=\"1\" stroke=\"blue\"/>", "blueColor", 1, 1, 0},
        {"<rect width=\"1\" height=\"1\" stroke=\"blue\" stroke-width=\"4\" transform=\"scale(2)\"/>", "blueColor",
         8, 1, 0},
        {"<rect width=\"1\" height=\"1\" stroke=\"blue\" stroke-width=\"0.1\"/>", "blueColor", 0.5, 1, 0},
        {"<rect width=\"1\" height=\"1\" stroke=\"none\"/>", "-", 1, 1, 0},
        {"<rect width=\"1\" height=\"1\" stroke-width=\"3\"/>", "-", 3, 1, 0},
        {"<rect width=\"1\" height=\"1\"/>", "-", -1, 1, 0},
        {"<rect width=\"1\" height=\"1\" stroke=\"blue\" stroke-width=\"1e30\" transform=\"scale(1e10)\"/>",
         "blueColor", double(FLT_MAX), 1, 0},
        {"<rect width=\"1\" height=\"1\" opacity=\"0.5\"/>", "-", -1, 0.5, 0},
        {"<rect width=\"1\" height=\"1\" opacity=\"50\"/>", "-", -1, 0.5, 0},
        {"<rect width=\"1\" height=\"1\" style=\"opacity: 50%\"/>", "-", -1, 0.5, 0},
        {"<rect width=\"1\" height=\"1\" opacity=\"x\"/>", "-", -1, 0, 0},
        {"<rect width=\"1\" height=\"1\" mix-blend-mode=\"multiply\"/>", "-", -1, 1, 1},
        {"<rect width=\"1\" height=\"1\" mix-blend-mode=\"Multiply\"/>", "-", -1, 1, 0},
        {"<rect width=\"1\" height=\"1\" style=\"mix-blend-mode: luminosity\"/>", "-", -1, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        SVGImporter reader;
        const auto drawables = styleDrawables(styleRead(reader, c.element));
        ASSERT_EQ(drawables.size(), 1u);
        const ValueDictionary& object = drawables[0];
        EXPECT_EQ(styleText(object, "stroke").toStdString(), std::string(c.stroke));
        if (c.strokeWidth < 0)
            EXPECT_FALSE(object.contains(QStringLiteral("strokeWidth")));
        else
            EXPECT_DOUBLE_EQ(styleNumber(object, "strokeWidth"), c.strokeWidth);
        EXPECT_DOUBLE_EQ(styleNumber(object, "opacity"), c.opacity);
        EXPECT_EQ(object.value(QStringLiteral("blendMode")).toInteger(), c.blendMode);
    }

    SVGImporter reader;
    const auto drawables = styleDrawables(styleRead(
        reader, "<rect width=\"1\" height=\"1\"/>"
                "<rect width=\"1\" height=\"1\" fill-rule=\"EvenOdd\" stroke-linecap=\"Round\" "
                "stroke-linejoin=\"BEVEL\" stroke-miterlimit=\"10.5\"/>"));
    // The miter limit is written even when the element has none, with 4, whereas the fill rule
    // appears only if given. The keywords are stored in lower case.
    ASSERT_EQ(drawables.size(), 2u);
    EXPECT_DOUBLE_EQ(styleNumber(drawables[0], "stroke-miterlimit"), 4);
    EXPECT_FALSE(drawables[0].contains(QStringLiteral("fill-rule")));
    EXPECT_DOUBLE_EQ(styleNumber(drawables[1], "stroke-miterlimit"), 10.5);
    EXPECT_EQ(styleText(drawables[1], "fill-rule"), u"evenodd");
    EXPECT_EQ(styleText(drawables[1], "stroke-linecap"), u"round");
    EXPECT_EQ(styleText(drawables[1], "stroke-linejoin"), u"bevel");
}

TEST(SVGStyle, InlineStyleBeatsRulesWhichBeatAttributes)
{
    struct Case {
        const char* name;
        const char* body;
        const char* fill;
    };
    // An inherited inline declaration keeps its inline rank, so red on the group outranks the
    // child's own blue attribute. An inherited attribute ranks lowest, so in the last case the
    // child's blue replaces the group's red.
    const Case cases[] = {
        {"an ancestor's inline style beats the child's attribute",
         "<g style=\"fill: red\"><rect width=\"1\" height=\"1\" fill=\"blue\"/></g>", "redColor"},
        {"the inline style beats a rule",
         "<style>rect { fill: yellow }</style>"
         "<rect width=\"1\" height=\"1\" fill=\"blue\" style=\"fill: green\"/>",
         "greenColor"},
        {"a rule beats an attribute", "<style>.c { fill: yellow }</style><rect class=\"c\" width=\"1\" "
                                      "height=\"1\" fill=\"blue\"/>",
         "yellowColor"},
        {"later rules win", "<style>rect { fill: yellow } #r { fill: green }</style>"
                            "<rect id=\"r\" width=\"1\" height=\"1\"/>",
         "greenColor"},
        {"an attribute beats inheritance", "<g fill=\"red\"><rect width=\"1\" height=\"1\" fill=\"blue\"/></g>",
         "blueColor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        const auto drawables = styleDrawables(styleRead(reader, c.body));
        ASSERT_EQ(drawables.size(), 1u);
        EXPECT_EQ(styleText(drawables[0], "fill").toStdString(), std::string(c.fill));
    }
}

TEST(SVGStyle, UrlReferences)
{
    // The two lists run in parallel, and a null expectation means no reference. Text after the
    // closing bracket is ignored, and a # without an identifier counts as none.
    const QString texts[] = {"url(#grad)", "#grad", "url(#grad) red", "url(#)", "#", "none", ""};
    const char* expected[] = {"grad", "grad", "grad", nullptr, nullptr, nullptr, nullptr};
    for (size_t i = 0; i < std::size(texts); ++i) {
        const auto reference = SVGImporter::urlReference(&texts[i]);
        if (expected[i])
            EXPECT_EQ(reference, QString::fromLatin1(expected[i])) << texts[i].toStdString();
        else
            EXPECT_FALSE(reference) << texts[i].toStdString();
    }
    // The value is passed by pointer, so an absent attribute can be given as null, which yields no
    // reference as well.
    EXPECT_FALSE(SVGImporter::urlReference(nullptr));
}

TEST(SVGText, RunsTakeSizeWeightStyleAndWidth)
{
    struct Case {
        const char* element;
        double x, y, fontSize, width;
        // Null marks a case that expects no run, while a dash expects a run without the key.
        const char* weight;
        const char* style;
    };
    // Without textLength the box is as wide as characters times font size: Hello at 16 gives 5 *
    // 16 = 80. A numeric weight of 800 widens that by half, 2 * 12 * 1.5 = 36, while the word bold
    // and the weight 300 do not. A size of 0 falls back to 12.
    const Case cases[] = {
        {"<text x=\"10\" y=\"20\" font-size=\"16\">Hello</text>", 10, 20, 16, 80, "-", "-"},
        {"<text>Hello</text>", 0, 0, 12, 60, "-", "-"},
        {"<text font-size=\"10\" transform=\"scale(2)\" x=\"1\" y=\"2\">Hello</text>", 2, 4, 20, 100, "-", "-"},
        {"<text font-size=\"0\">ab</text>", 0, 0, 12, 24, "-", "-"},
        {"<text font-weight=\"bold\">ab</text>", 0, 0, 12, 24, "Bold", "-"},
        {"<text font-weight=\"800\">ab</text>", 0, 0, 12, 36, "Bold", "-"},
        {"<text font-weight=\"300\">ab</text>", 0, 0, 12, 24, "Light", "-"},
        {"<text font-weight=\"normal\">ab</text>", 0, 0, 12, 24, "-", "-"},
        {"<text font-weight=\"heavy\">ab</text>", 0, 0, 12, 24, "Light", "-"},
        {"<text font-style=\"Italic\">ab</text>", 0, 0, 12, 24, "-", "Italic"},
        {"<text style=\"font-style: oblique\">ab</text>", 0, 0, 12, 24, "-", "Oblique"},
        {"<text textLength=\"100\">ab</text>", 0, 0, 12, 100, "-", "-"},
        {"<text font-size=\"1e300\" transform=\"scale(1e300)\">ab</text>", 0, 0, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        SVGImporter reader;
        const auto drawables = styleDrawables(styleRead(reader, c.element));
        if (!c.weight) { // numbers past the doubles give no run
            EXPECT_TRUE(drawables.empty());
            continue;
        }
        ASSERT_EQ(drawables.size(), 1u);
        const ValueDictionary& run = drawables[0];
        EXPECT_EQ(styleText(run, "class"), u"DLRectangle");
        // Position and sizes have the transform worked in: at scale 2 the point (1, 2) becomes (2,
        // 4) and size 10 becomes 20, so the width is 5 * 20 = 100. That is why no transform may
        // remain in the entry; it would count twice.
        EXPECT_DOUBLE_EQ(styleNumber(run, "x"), c.x);
        EXPECT_DOUBLE_EQ(styleNumber(run, "y"), c.y);
        EXPECT_DOUBLE_EQ(styleNumber(run, "fontSize"), c.fontSize);
        EXPECT_DOUBLE_EQ(styleNumber(run, "width"), c.width);
        EXPECT_DOUBLE_EQ(styleNumber(run, "height"), 2 * c.fontSize);
        EXPECT_EQ(styleText(run, "font_weight").toStdString(), std::string(c.weight));
        EXPECT_EQ(styleText(run, "font_style").toStdString(), std::string(c.style));
        EXPECT_FALSE(run.contains(QStringLiteral("transform")));
        EXPECT_FALSE(run.contains(QStringLiteral("bezierPath")));
        // Runs are styled like shapes.
        EXPECT_EQ(styleText(run, "fill"), u"blackColor");
    }

    SVGImporter reader;
    const auto drawables = styleDrawables(styleRead(
        reader, "<text id=\"t\" text-anchor=\"middle\" font-family=\"serif\" fill=\"red\">Hello</text>"));
    ASSERT_EQ(drawables.size(), 1u);
    EXPECT_EQ(styleText(drawables[0], "text"), u"Hello");
    EXPECT_EQ(styleText(drawables[0], "id"), u"t");
    EXPECT_EQ(styleText(drawables[0], "alignment"), u"middle");
    // Compared with the parser's own answer, so this checks that the family goes through it and
    // not which font it picks.
    EXPECT_EQ(styleText(drawables[0], "font"), SVGFontNameParser::parseFontFromFamily(u"serif"));
    EXPECT_EQ(styleText(drawables[0], "fill"), u"redColor");
}

TEST(SVGText, RunsFollowEachOtherByTheMeasuredText)
{
    // Each call has its own reader, and the entries are returned by value, so results of different
    // calls can be compared after the readers are gone.
    const auto runs = [](const char* body) {
        SVGImporter reader;
        return styleDrawables(styleRead(reader, body));
    };
    // Each run starts where the previous one's text ended, measured in its font:
    // narrow letters advance less than wide ones, and less than their box.
    const auto measured = runs("<text x=\"10\" y=\"20\" font-size=\"10\"><tspan>iii</tspan><tspan>WWW</tspan>"
                               "<tspan>x</tspan></text>");
    ASSERT_EQ(measured.size(), 3u);
    const double narrow = styleNumber(measured[1], "x") - styleNumber(measured[0], "x");
    const double wide = styleNumber(measured[2], "x") - styleNumber(measured[1], "x");
    EXPECT_DOUBLE_EQ(styleNumber(measured[0], "x"), 10);
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, wide);
    // The box is 3 * 10 = 30 wide, more than three narrow letters take up, so the next run must
    // not be placed by the box.
    EXPECT_LT(narrow, styleNumber(measured[0], "width"));
    for (const ValueDictionary& run : measured)
        EXPECT_DOUBLE_EQ(styleNumber(run, "y"), 20);

    // A run with its own x starts there; dx moves one run only.
    const auto placed = runs("<text x=\"10\"><tspan>ab</tspan><tspan x=\"50\" y=\"7\">cd</tspan>ef</text>");
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_DOUBLE_EQ(styleNumber(placed[1], "x"), 50);
    EXPECT_DOUBLE_EQ(styleNumber(placed[1], "y"), 7);
    // The text ef has no position of its own and follows cd, so an x given on one run also moves
    // what comes after it.
    EXPECT_GT(styleNumber(placed[2], "x"), 50);
    // The same text without offsets gives the reference position of b, which cannot be written as
    // a number because it depends on how wide the font draws a.
    const auto plain = runs("<text x=\"10\"><tspan>a</tspan><tspan>b</tspan></text>");
    const auto shifted = runs("<text x=\"10\"><tspan dx=\"5\" dy=\"2\">a</tspan><tspan>b</tspan></text>");
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_DOUBLE_EQ(styleNumber(shifted[0], "x"), 15);
    EXPECT_DOUBLE_EQ(styleNumber(shifted[0], "y"), 2);
    // The first run starts at 10 + 5 = 15, but the second starts where it would have without dx,
    // and its y is back at 0 rather than 2.
    EXPECT_DOUBLE_EQ(styleNumber(shifted[1], "x"), styleNumber(plain[1], "x"));
    EXPECT_DOUBLE_EQ(styleNumber(shifted[1], "y"), 0);
}

TEST(SVGText, ReferencedTextIsCarriedAndLoopsEnd)
{
    struct Case {
        const char* name;
        const char* body;
        const char* texts;
    };
    // A tref gives one run with the collected text of its target, so Ref and erred arrive joined,
    // and its own former content, such as old, is dropped. A text that refers to itself is carried
    // once and not again within that copy, hence a|a. Texts inside defs make no runs of their own.
    const Case cases[] = {
        {"a tref carries the text it refers to",
         "<defs><text id=\"src\">Ref<tspan>erred</tspan></text></defs><text><tref xlink:href=\"#src\"/></text>",
         "Referred"},
        {"a tref to nothing carries nothing", "<text>a<tref href=\"#missing\">old</tref></text>", "a"},
        {"a tref that refers to its own text ends", "<text id=\"tt\">a<tref href=\"#tt\"/></text>", "a|a"},
        {"two texts referring to each other end",
         "<text id=\"pp\">p<tref href=\"#qq\"/></text><text id=\"qq\">q<tref href=\"#pp\"/></text>", "p|qp|q|p"},
        {"a chain of references carries the text along",
         "<defs><text id=\"c0\">end</text><text id=\"c1\"><tref href=\"#c0\"/></text>"
         "<text id=\"c2\"><tref href=\"#c1\"/></text></defs><text><tref href=\"#c2\"/></text>",
         "end"},
        // The replaced content held an identified element and the element
        // being read through a reference: neither may vanish under the reader.
        {"content with identified elements",
         "<text><tref href=\"#ss\"><tspan id=\"k\">x</tspan></tref></text><text id=\"ss\">S</text>"
         "<use href=\"#k\"/>",
         "S|S"},
        {"content holding the element being read",
         "<use href=\"#G\"/><defs><text id=\"t\"><tref href=\"#ss\"><g id=\"G\"><use href=\"#t\"/></g></tref></text>"
         "<text id=\"ss\">S</text></defs>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVGImporter reader;
        QStringList texts;
        for (const ValueDictionary& run : styleDrawables(styleRead(reader, c.body)))
            texts << styleText(run, "text");
        // The bar marks the borders between runs, so text split over two runs would not pass as
        // one.
        EXPECT_EQ(texts.join(u'|').toStdString(), std::string(c.texts));
    }

    // Many references to one text containing many references: the work is bounded.
    QByteArray body = "<text id=\"tt\">x";
    // Each copy of the text contains the 200 references again, so unlimited following would
    // multiply the length by about 200 at every level.
    for (int i = 0; i < 200; ++i)
        body += "<tref href=\"#tt\"/>";
    body += "</text>";
    SVGImporter reader;
    const auto list = reader.parseXMLData(styleDocument(body.constData()));
    ASSERT_TRUE(list);
    long long characters = 0;
    for (const ValueDictionary& run : styleDrawables(*list))
        characters += styleText(run, "text").size();
    // The allowance is twice the 1048576 characters named in the message, which caps the growth
    // without fixing an exact count.
    EXPECT_LE(characters, 2 * 1024 * 1024);
    // The number is part of the compared text, so a change of the limit has to be made here too.
    EXPECT_TRUE(reader.limitsReached().contains(
        QStringLiteral("Text copied by references beyond 1048576 characters was left out.")));
}
