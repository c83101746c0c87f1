// The HTML and CSS target's text: the page and the style sheet, the boxes
// (snapping, stroke compensation, springs in resizing frames), transforms,
// group clips, corner radii, fills, borders, shadows, gradients (CSS forms
// and the inline SVG documents), images and text, and the faults met on the
// way (font names that end a declaration, divisions by zero extents,
// colours beyond the byte range, markup in the canvas name).

#include "codegen/CodegenTestSupport.h"
#include "codegen/SVGTestSupport.h"
#include "codegen/targets/DLCodeHTMLCSS.h"
#include "foundation/StringAdditions.h"
#include "expressions/KXError.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradientStep.h"
#include "model/providers/DLValueProvider.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Base of the tests here. SetUp() turns the inherited document into an HTML and CSS one, a test
// puts graphics on the canvas, and htmlCode() generates the two files from what the canvas holds
// at that moment. The remaining helpers cut the sheet into rules and declarations, so that a test
// can compare single lines instead of the whole text.
class HTMLCSSTarget : public SVGDocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the document changed on the next line is inherited
        // from it.
        SVGDocumentTest::SetUp();
        document->setOperatingSystem(DLDocument::TargetHTMLCSS);
        step();
    }

    // Every non-hidden graphic is generated, as the document does.
    std::shared_ptr<DLCodeHTMLCSS> htmlCode()
    {
        // The selection is collected anew on each call, so graphics added or removed since the
        // last call are taken into account.
        DLCode::Selection selection;
        for (const auto& graphic : canvas->allNonHiddenGraphics())
            selection.insert(graphic);
        // codeForCanvas() is followed by generate() before the object is handed out. The files and
        // warnings are read from that object afterwards, so a test that calls codeForCanvas()
        // itself has to call generate() too before it uses fileOf().
        auto code = DLCodeHTMLCSS::codeForCanvas(canvas, selection, library);
        code->generate();
        return code;
    }
    // The resources are keyed by platform::Value, so the plain file name is wrapped before the
    // lookup. The name has to be the full key, folder included, as in "images/tile_2x.png".
    static QString fileOf(const DLCode& code, const char* name)
    {
        return code.resources().value(platform::Value(QString::fromLatin1(name))).toString();
    }
    // Each call runs a complete generation. A test that wants the sheet together with the page or
    // the warnings keeps one htmlCode() object and reads them all from it, so that they belong to
    // the same run.
    QString css() { return fileOf(*htmlCode(), "style.css"); }
    // The trimmed declarations of one rule of the sheet.
    static QStringList ruleOf(const QString& sheet, const QString& identifier)
    {
        // The selector is looked up as a whole line, "#box" with nothing before or after it. A
        // rule "#box2" or an indented selector is therefore not taken for it, and the first
        // matching line wins.
        QStringList lines = sheet.split(QLatin1Char('\n'));
        const qsizetype start = lines.indexOf(QStringLiteral("#") + identifier);
        QStringList rule;
        // An unknown identifier gives one line of text that says so, and a comparison with
        // expected declarations then fails with a readable message.
        if (start < 0)
            return {QStringLiteral("no rule for ") + identifier};
        // The line after the selector is the opening brace, hence start + 2. The rule ends at a
        // "}" standing alone in the first column, and the bound on i ends the loop if there is
        // none.
        for (qsizetype i = start + 2; i < lines.size() && lines[i] != QLatin1String("}"); ++i)
            rule << lines[i].trimmed();
        return rule;
    }
    // This generates the code on every call, so a second call after a change of the model shows
    // the new state.
    QStringList rule(const QString& identifier) { return ruleOf(css(), identifier); }
    static QStringList warningsOf(const DLCode& code)
    {
        // Just the message texts are kept, in the order of the code's warnings, so tests can use
        // contains() and count() on them.
        QStringList messages;
        for (const auto& warning : code.warnings())
            messages << warning->message();
        return messages;
    }
    // The declaration lines of the rule that start with the property.
    static QStringList declarations(const QStringList& rule, const QString& property)
    {
        // The property has to start the line and be followed directly by a colon. "transform" thus
        // finds neither "transform-origin:" nor "-webkit-transform:", and "border" does not find
        // "border-radius:".
        QStringList found;
        for (const QString& line : rule)
            if (line.startsWith(property + QLatin1Char(':')))
                found << line;
        return found;
    }
    // Returns the line if the rule has exactly one for the property, otherwise a count such as "0
    // lines of padding". The tables of the tests use that text as the expected value where a
    // property must be absent, so its wording is part of the expectations.
    static QString declaration(const QStringList& rule, const QString& property)
    {
        const QStringList found = declarations(rule, property);
        return found.size() == 1 ? found.front() : QStringLiteral("%1 lines of %2").arg(found.size()).arg(property);
    }
    // Binds a property to an expression in place of a constant. The function returns void because
    // ASSERT_TRUE needs that. A failed assertion leaves this function only, with the property
    // still unbound, and the calling test goes on.
    static void bindProperty(const std::shared_ptr<DLGraphic>& graphic, const QString& property,
                             const QString& expression)
    {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(expression, graphic.get(), &error);
        ASSERT_TRUE(provider) << expression.toStdString();
        DLPropertyValueProviders providers = graphic->propertyValueProviders();
        providers.set(property, provider);
        // The provider was put into a local set, so the set is handed back through the setter to
        // bind the graphic.
        graphic->setPropertyValueProviders(providers);
    }
    // A rectangle at (left, top) of the page: the model's y runs upwards.
    static platform::Rect pageRect(double left, double top, double width, double height)
    {
        // The model's rect starts at its lower edge. For (10, 20, 30, 40) the y is -20 - 40 = -60,
        // and the upper edge lies at -60 + 40 = -20, which is 20 below the top of the page.
        return platform::Rect(left, -top - height, width, height);
    }
    std::shared_ptr<DLRectangle> filledBox(const QString& identifier, const platform::Rect& frame)
    {
        auto box = shape<DLRectangle>(identifier, frame);
        // The fill is opaque red, and its name is derived from the identifier ("boxFill"), so
        // boxes with different identifiers get differently named colours.
        box->setFill(color(identifier + QStringLiteral("Fill"), 1, 0, 0));
        step();
        return box;
    }
    // The SVG document of a data URL in the declaration.
    static QString svgOfDataUrl(const QString& line)
    {
        const QString head = QStringLiteral("base64,");
        // The first ')' after the head closes url(...), since the base64 alphabet has no
        // parenthesis. If the head is missing, start is -1 and the search for the end is harmless,
        // because both positions are tested before they are used.
        const qsizetype start = line.indexOf(head);
        const qsizetype end = line.indexOf(QLatin1Char(')'), start);
        if (start < 0 || end < 0)
            return {};
        // The text between the head and the parenthesis is decoded. A line without a data URL has
        // already returned an empty string above.
        return foundation::stringByDecodingBase64(line.mid(start + head.size(), end - start - head.size()));
    }
};

// Both files are compared as whole texts, so indentation, blank lines and the order of the
// declarations count here. The tests that follow look at parts, which makes this the one to adapt
// when the general layout of the output changes.
TEST_F(HTMLCSSTarget, PageAndSheetOfOneRectangle)
{
    canvas->setName(QStringLiteral("Main"));
    // The page coordinates given here have to come back unchanged as left, top, width and height,
    // which also checks the turn of the y axis in pageRect().
    filledBox(QStringLiteral("box"), pageRect(10, 20, 30, 40));
    const auto code = htmlCode();
    EXPECT_EQ(fileOf(*code, "index.html").toStdString(), std::string("<!DOCTYPE html>\n"
                                                          "<html>\n"
                                                          "<head>\n"
                                                          "    <meta charset=\"UTF-8\">\n"
                                                          "    <title>Main</title>\n"
                                                          "    <link rel=\"stylesheet\" href=\"style.css\">\n"
                                                          "</head>\n"
                                                          "\n"
                                                          "<body>\n"
                                                          "    <div id=\"box\">\n"
                                                          "    </div>\n"
                                                          "</body>\n"
                                                          "\n"
                                                          "</html>\n"));
    EXPECT_EQ(fileOf(*code, "style.css").toStdString(), std::string("body\n"
                                                         "{\n"
                                                         "    margin: 0;\n"
                                                         "}\n"
                                                         "\n"
                                                         "#box\n"
                                                         "{\n"
                                                         "    position: absolute;\n"
                                                         "    left: 10px;\n"
                                                         "    top: 20px;\n"
                                                         "    width: 30px;\n"
                                                         "    height: 40px;\n"
                                                         "    background: rgb(255, 0, 0);\n"
                                                         "    border: none;\n"
                                                         "}\n"));
    EXPECT_EQ(code->mainResource(), QStringLiteral("index.html"));
    EXPECT_EQ(code->resourceForCopy(), QStringLiteral("style.css"));
    // The page and the sheet are the only resources: a plain fill brings no image files with it.
    EXPECT_EQ(code->resources().count(), 2);
    EXPECT_TRUE(code->isWebTarget());
    EXPECT_TRUE(warningsOf(*code).isEmpty()) << warningsOf(*code).join(QLatin1Char('|')).toStdString();
}

// Goes through the general factory in DLCode, which chooses the target by the enumerator, instead
// of calling the class directly as htmlCode() does. The cast is asserted before generating, so a
// wrong target stops the test there.
TEST_F(HTMLCSSTarget, GeneratorEntryGivesTheHTMLTarget)
{
    filledBox(QStringLiteral("box"), platform::Rect(0, 0, 10, 10));
    DLCode::Selection selection;
    for (const auto& graphic : canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    const auto code = DLCode::codeForCanvas(canvas, selection, library, DLDocument::TargetHTMLCSS, 0, 0, 0, 0, 0, {});
    ASSERT_TRUE(dynamic_cast<DLCodeHTMLCSS*>(code.get()));
    code->generate();
    EXPECT_TRUE(fileOf(*code, "index.html").contains(QStringLiteral("    <div id=\"box\">\n    </div>\n")));
}

TEST_F(HTMLCSSTarget, WritersAreFoundByExactClassName)
{
    // An empty selection is enough and generate() is not called, because the test only asks which
    // writer belongs to an object.
    auto code = DLCodeHTMLCSS::codeForCanvas(canvas, {}, library);
    // The order of the rows matters: the checks after the loop use row 0 as the rectangle and row
    // 3 as the star. New kinds belong at the end.
    const struct {
        std::shared_ptr<DLGraphic> graphic;
        const char* writer;
    } cases[] = {
        {DLGraphic::graphicWithCanvas<DLRectangle>(canvas), "DLCodeHTMLCSS_Rectangle"},
        {DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas), "DLCodeHTMLCSS_RoundedRectangle"},
        {DLGraphic::graphicWithCanvas<DLOval>(canvas), "DLCodeHTMLCSS_Oval"},
        {DLGraphic::graphicWithCanvas<DLStar>(canvas), "DLCodeHTMLCSS_Star"},
        {DLGraphic::graphicWithCanvas<DLPolygon>(canvas), "DLCodeHTMLCSS_Polygon"},
        {DLGroup::groupWithCanvas(canvas), "DLCodeHTMLCSS_Group"},
        {std::make_shared<DLFrame>(), "DLCodeHTMLCSS_Frame"},
    };
    for (const auto& c : cases) {
        // The loop compares the exact class name, so a kind that fell back to the writer of its
        // base class would fail here. The isKindOf() checks further down cover the inheritance
        // between writers separately.
        const auto* writer = code->codeGenClassOfObject(*c.graphic);
        ASSERT_TRUE(writer) << c.writer;
        EXPECT_EQ(writer->className(), QLatin1String(c.writer));
    }
    // A rectangle answers as a rounded rectangle, a star as a polygon.
    EXPECT_TRUE(code->codeGenClassOfObject(*cases[0].graphic)->isKindOf(QStringLiteral("DLCodeHTMLCSS_RoundedRectangle")));
    // Row 3 is the star. Its own writer was found in the loop, and here that writer has to count
    // as a polygon writer too.
    EXPECT_TRUE(code->codeGenClassOfObject(*cases[3].graphic)->isKindOf(QStringLiteral("DLCodeHTMLCSS_Polygon")));
    // Something that is not a graphic has no writer.
    EXPECT_EQ(code->codeGenClassOfObject(*library), nullptr);
}

TEST_F(HTMLCSSTarget, NumbersAndColours)
{
    // Infinities and not-a-number have no plain CSS number form, so "0" is expected for them.
    const double inf = std::numeric_limits<double>::infinity();
    // Two roundings show in the rows. Three decimals are kept, so 0.12345 gives "0.123" and 0.0015
    // gives "0.002", and then six significant digits, so 1234.567 gives "1234.57" and 1234567
    // gives "1.23457e+06". A small negative value such as -0.0004 has to become "0", not "-0".
    const struct {
        double value;
        const char* text;
    } numbers[] = {{12.5, "12.5"}, {3, "3"},           {0.12345, "0.123"}, {1234567, "1.23457e+06"},
                   {-0.0004, "0"},  {0.0015, "0.002"}, {-2.5, "-2.5"},     {1e10, "1e+10"},
                   {std::nan(""), "0"}, {inf, "0"},     {-inf, "0"},
                   // Around six significant digits, where "%g" starts to round
                   // or to write an exponent.
                   {0.001, "0.001"}, {-0.001, "-0.001"}, {100, "100"}, {123456, "123456"}, {-1000.25, "-1000.25"},
                   {1234.567, "1234.57"}, {12345.6789, "12345.7"}, {999999.9996, "1e+06"}, {0.0999, "0.1"}};
    for (const auto& c : numbers)
        EXPECT_EQ(DLCodeHTMLCSS::expressionOfNumber(c.value), QLatin1String(c.text)) << c.value;

    // The force flag drops the alpha, so the same half transparent red is written as rgba() or as
    // rgb(). The hexadecimal form has no alpha in either case. An alpha of 0.9995 counts as
    // opaque, and a component of 0.5 gives 127.5, rounded to 128 or 80 in hexadecimal.
    const struct {
        platform::Color color;
        bool force;
        const char* css;
        const char* hex;
    } colours[] = {
        {platform::Color::colorWithSRGBRed(1, 0, 0, 0.5), false, "rgba(255, 0, 0, 0.5)", "#ff0000"},
        {platform::Color::colorWithSRGBRed(1, 0, 0, 0.5), true, "rgb(255, 0, 0)", "#ff0000"},
        {platform::Color::colorWithSRGBRed(1, 0, 0, 1), false, "rgb(255, 0, 0)", "#ff0000"},
        {platform::Color::colorWithSRGBRed(0, 0.5, 1, 0.9995), false, "rgb(0, 128, 255)", "#0080ff"},
        // Extended-range components stay within a byte instead of wrapping.
        {platform::Color::colorWithSRGBRed(-0.2, 1.3, 0.5, 1), false, "rgb(0, 255, 128)", "#00ff80"},
    };
    // Both forms are checked for the same colour, because they have to round and limit the
    // components alike: 128 in one is 80 in the other.
    for (const auto& c : colours) {
        EXPECT_EQ(DLCodeHTMLCSS::expressionOfNSColor(c.color, c.force), QLatin1String(c.css)) << c.css;
        EXPECT_EQ(DLCodeHTMLCSS::hexExpressionOfNSColor(c.color), QLatin1String(c.hex)) << c.css;
    }
}

TEST_F(HTMLCSSTarget, BoxIsSnappedAndGrownByTheStroke)
{
    // The expected numbers fit a stroke centred on the edge and a CSS width that excludes the
    // border. With stroke 3 at 10.5 the painted box runs from 10.5 - 1.5 = 9 to 110.5 + 1.5 = 112,
    // which is 103 wide, and 103 - 2 * 3 leaves 97. With stroke 1 at 10 the left edge 9.5 goes
    // down to 9, and the width is 101 - 2 = 99.
    const struct {
        const char* what;
        double x, strokeWidth;
        const char* left;
        const char* width;
        const char* border;
    } cases[] = {
        {"no stroke", 10.5, 0, "left: 10px;", "width: 100px;", "border: none;"},
        {"stroke 3", 10.5, 3, "left: 9px;", "width: 97px;", "border: 3px solid rgb(0, 0, 0);"},
        {"stroke 1 at 10", 10, 1, "left: 9px;", "width: 99px;", "border: 1px solid rgb(0, 0, 0);"},
    };
    const auto ink = color(QStringLiteral("ink"), 0, 0, 0);
    for (const auto& c : cases) {
        auto box = filledBox(QStringLiteral("box"), platform::Rect(c.x, 0, 100, 50));
        // A row with width 0 leaves the stroke colour unset as well, which is the state that has
        // to give "border: none;".
        if (c.strokeWidth > 0) {
            box->setStrokeColor(ink);
            box->setStrokeWidth(c.strokeWidth);
        }
        const QStringList r = rule(QStringLiteral("box"));
        EXPECT_EQ(declaration(r, QStringLiteral("left")), QLatin1String(c.left)) << c.what;
        EXPECT_EQ(declaration(r, QStringLiteral("width")), QLatin1String(c.width)) << c.what;
        EXPECT_EQ(declaration(r, QStringLiteral("border")), QLatin1String(c.border)) << c.what;
        // The height is compared for the row without a stroke only. With a stroke it would shrink
        // like the width does, and the table has no column for that.
        if (c.strokeWidth == 0)
            EXPECT_EQ(declaration(r, QStringLiteral("height")), QStringLiteral("height: 50px;"));
        // The box is taken away before the next round adds another one with the same identifier.
        // Otherwise the sheet would hold two "#box" rules, and ruleOf() would read the first.
        canvas->rootGroup()->removeGraphics({box});
    }
}

// A graphic that is turned, or whose rotation is bound to an expression, is placed by its
// transform alone. Left and top have to be absent then, because they would move the element a
// second time.
TEST_F(HTMLCSSTarget, TransformsOfTurnedAndBoundGraphics)
{
    auto turned = filledBox(QStringLiteral("turned"), platform::Rect(10, 10, 40, 20));
    turned->setRotation(30);
    const QStringList r = rule(QStringLiteral("turned"));
    EXPECT_TRUE(declarations(r, QStringLiteral("left")).isEmpty());
    EXPECT_TRUE(declarations(r, QStringLiteral("top")).isEmpty());
    // Index 0 is the position line, and the three forms of the origin follow it directly. The
    // origin is the element's upper left corner, so the transform has to contain the whole way to
    // the final place.
    EXPECT_EQ(r.mid(1, 3), (QStringList{"-webkit-transform-origin: 0 0;", "-ms-transform-origin: 0 0;",
                                        "transform-origin: 0 0;"}));
    const QString transform = declaration(r, QStringLiteral("transform"));
    // The model turns counterclockwise with its y axis upwards, while CSS turns clockwise for
    // positive angles, so 30 becomes -30.
    EXPECT_TRUE(transform.contains(QStringLiteral("rotate(-30deg)"))) << transform.toStdString();
    // The offsets cut off the property names: "-webkit-transform: " has 19 characters and
    // "transform: " has 11. What remains, the value with its semicolon, has to be the same in both
    // lines.
    EXPECT_EQ(declaration(r, QStringLiteral("-webkit-transform")).mid(19), transform.mid(11));
    canvas->rootGroup()->removeGraphics({turned});

    // Bound to a value of 0: the lines are there with nothing to do.
    library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindNumber)->setDoubleValue(0);
    auto bound = shape<DLRectangle>(QStringLiteral("bound"), platform::Rect(0, 0, 40, 20));
    bound->setAnchorY(0);
    // The anchor is at the lower edge and the height is 20, so the rect runs from -20 to 0 and its
    // upper edge is the top of the page. No translation is left to write.
    bound->setY(-20);
    bindProperty(bound, QStringLiteral("displayRotation"), QStringLiteral("angle"));
    // The binding alone has to ask for the transform, although the angle is 0 at the moment. The
    // expectations below rest on this, so it is asserted first.
    ASSERT_TRUE(bound->needsTransformation());
    QStringList b = rule(QStringLiteral("bound"));
    EXPECT_EQ(declaration(b, QStringLiteral("transform")), QStringLiteral("transform: ;"));
    EXPECT_EQ(declaration(b, QStringLiteral("-webkit-transform")), QStringLiteral("-webkit-transform: ;"));
    // The count covers the unprefixed line alone, because declarations() compares from the start
    // of the line.
    EXPECT_EQ(declarations(b, QStringLiteral("transform-origin")).size(), 1);
    // With its anchor at the origin but its rect elsewhere, the element
    // still moves to the rect (it has no left or top of its own).
    bound->setY(-50);
    // With y at -50 and a height of 20 the upper edge is at -30, which is 30px down the page, and
    // x gives the 5px.
    bound->setX(5);
    b = rule(QStringLiteral("bound"));
    EXPECT_EQ(declaration(b, QStringLiteral("transform")), QStringLiteral("transform: translate(5px, 30px);"));
}

TEST_F(HTMLCSSTarget, RoundedCorners)
{
    const auto ink = color(QStringLiteral("ink"), 0, 0, 0);
    // The first row limits the radius 8 to half the width, 10 / 2 = 5, and adds half the stroke,
    // 1, because the CSS radius belongs to the outer edge of the border: 6px. The flags stand in
    // the CSS order, clockwise from the top left, and an unrounded corner is written as a bare 0.
    // Without a rounded corner or without a radius the property is left out.
    const struct {
        const char* what;
        double radius, strokeWidth, width, height;
        bool topLeft, topRight, bottomRight, bottomLeft;
        const char* expected;
    } cases[] = {
        {"limited by the width, plus the stroke", 8, 2, 10, 40, true, true, true, true,
         "border-radius: 6px 6px 6px 6px;"},
        {"only bottom-left", 8, 0, 40, 40, false, false, false, true, "border-radius: 0 0 0 8px;"},
        {"no corner rounded", 8, 0, 40, 40, false, false, false, false, "0 lines of border-radius"},
        {"no radius", 0, 0, 40, 40, true, true, true, true, "0 lines of border-radius"},
    };
    for (const auto& c : cases) {
        auto box = shape<DLRoundedRectangle>(QStringLiteral("box"), platform::Rect(0, 0, c.width, c.height));
        box->setCornerRadius(c.radius);
        box->setIsTopLeftCornerRounded(c.topLeft);
        box->setIsTopRightCornerRounded(c.topRight);
        box->setIsBottomRightCornerRounded(c.bottomRight);
        box->setIsBottomLeftCornerRounded(c.bottomLeft);
        if (c.strokeWidth > 0) {
            box->setStrokeColor(ink);
            box->setStrokeWidth(c.strokeWidth);
        }
        const QStringList r = rule(QStringLiteral("box"));
        EXPECT_EQ(declaration(r, QStringLiteral("border-radius")), QLatin1String(c.expected)) << c.what;
        // The prefixed line is compared only where the property is expected at all.
        // "-moz-border-radius: " has 20 characters and "border-radius: " has 15, so the two values
        // are compared without their names.
        if (declarations(r, QStringLiteral("border-radius")).size() == 1)
            EXPECT_EQ(declaration(r, QStringLiteral("-moz-border-radius")).mid(20),
                      declaration(r, QStringLiteral("border-radius")).mid(15))
                << c.what;
        // Removing the box keeps the identifier unique for the next row.
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, KindsCSSCannotDrawAreEmptyBoxesWithAWarning)
{
    auto oval = shape<DLOval>(QStringLiteral("arc"), platform::Rect(0, 0, 20, 20));
    // An end angle of 180 turns the oval into an arc. The kind is still DLOval, so the warning has
    // to come from the angle and not from the class.
    oval->setEndAngle(180);
    shape<DLPolygon>(QStringLiteral("poly"), platform::Rect(30, 0, 20, 20));
    shape<DLStar>(QStringLiteral("star"), platform::Rect(60, 0, 20, 20));
    platform::BezierPath path;
    path.moveToPoint({0, 0});
    path.lineToPoint({10, 10});
    path.lineToPoint({0, 10});
    path.closePath();
    // The curve is built from a path and not by the shape() helper, so its identifier and its
    // place in the root group are set by hand.
    auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
    bezier->setIdentifier(QStringLiteral("curve"));
    canvas->rootGroup()->addGraphic(bezier);
    step();
    const auto code = htmlCode();
    const QString page = fileOf(*code, "index.html");
    // These elements stay in the page, each as an empty div. The warnings below tell that their
    // outline is lost.
    for (const char* id : {"poly", "star", "curve"})
        EXPECT_TRUE(page.contains(QStringLiteral("    <div id=\"%1\">\n    </div>\n").arg(QLatin1String(id)))) << id;
    const QStringList warnings = warningsOf(*code);
    EXPECT_TRUE(warnings.contains(QStringLiteral("Arc is not supported.")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Bezier paths are not supported in HTML + CSS target.")));
    // The polygon and the star share one coalesced warning.
    EXPECT_EQ(warnings.count(QStringLiteral("Polygons and stars are not supported in HTML + CSS target.")), 1);
    const QString sheet = fileOf(*code, "style.css");
    const QStringList star = ruleOf(sheet, QStringLiteral("star"));
    // Neither property is written at all for the star, not even as "none". A rectangle without a
    // stroke, in contrast, does get "border: none;".
    EXPECT_TRUE(declarations(star, QStringLiteral("background")).isEmpty());
    EXPECT_TRUE(declarations(star, QStringLiteral("border")).isEmpty());
    // The arc is still written like a full oval: a radius of 50% makes an ellipse of the box, and
    // the warning checked above tells of the missing angle.
    EXPECT_EQ(declaration(ruleOf(sheet, QStringLiteral("arc")), QStringLiteral("border-radius")),
              QStringLiteral("border-radius: 50%;"));
}

// The two groups differ in their clip. An oval can be expressed by the group's own rounded box
// with hidden overflow. A polygon cannot, so that clip stays an ordinary element and a warning is
// given.
TEST_F(HTMLCSSTarget, GroupsAndTheirClips)
{
    auto clip = shape<DLOval>(QStringLiteral("clipOval"), platform::Rect(0, 0, 40, 40));
    auto inside = filledBox(QStringLiteral("inside"), platform::Rect(10, 10, 40, 40));
    auto clipped = grouped(QStringLiteral("clipped"), {clip, inside});
    clipped->setClip(clip);
    // The rotation shows that the group's transform and the box taken from the clip end up
    // together in one rule.
    clipped->setRotation(10);
    step();

    auto curveClip = shape<DLPolygon>(QStringLiteral("curveClip"), platform::Rect(60, 0, 20, 20));
    auto other = filledBox(QStringLiteral("other"), platform::Rect(60, 0, 10, 10));
    auto second = grouped(QStringLiteral("second"), {curveClip, other});
    second->setClip(curveClip);
    // The shadow is set on the group itself and not on a shape in it, which gives a warning of its
    // own.
    second->setShadow(shadow(QStringLiteral("drop"), 2, 2, 3));
    step();

    const auto code = htmlCode();
    const QString page = fileOf(*code, "index.html");
    // The group has to come first in the body and the filled box has to be its first child, since
    // the expected text has nothing between them.
    EXPECT_TRUE(page.contains(QStringLiteral("<body>\n    <div id=\"clipped\">\n        <div id=\"inside\">")))
        << page.toStdString();
    // The oval clip is the group's own box; the polygon clip is an element.
    EXPECT_FALSE(page.contains(QStringLiteral("id=\"clipOval\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("id=\"curveClip\"")));

    const QString sheet = fileOf(*code, "style.css");
    const QStringList c = ruleOf(sheet, QStringLiteral("clipped"));
    EXPECT_EQ(c.front(), QStringLiteral("position: absolute;"));
    // Hidden overflow is what makes the group's box act as the clip, and it has to be written
    // exactly once.
    EXPECT_EQ(declarations(c, QStringLiteral("overflow")), QStringList{"overflow: hidden;"});
    EXPECT_EQ(declarations(c, QStringLiteral("transform")).size(), 1);
    EXPECT_TRUE(declaration(c, QStringLiteral("transform")).contains(QStringLiteral("rotate(-10deg)")));
    // Group and clip share one rule, so a single width line shows that the box was not written
    // once for each of them.
    EXPECT_EQ(declarations(c, QStringLiteral("width")).size(), 1);

    const QStringList s = ruleOf(sheet, QStringLiteral("second"));
    // This group has neither a usable clip nor a rotation. It stays unpositioned, and its
    // absolutely positioned children are therefore placed from the page and not from the group.
    EXPECT_TRUE(declarations(s, QStringLiteral("position")).isEmpty());
    EXPECT_TRUE(declarations(s, QStringLiteral("overflow")).isEmpty());
    const QStringList warnings = warningsOf(*code);
    EXPECT_TRUE(warnings.contains(QStringLiteral("Clipping is not supported with this shape.")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Shadow of group is not supported.")));
}

TEST_F(HTMLCSSTarget, FillsAndBorders)
{
    auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 20, 20));
    // A half transparent fill takes two lines in a fixed order. A browser that does not know
    // rgba() ignores the second and keeps the opaque fallback, and the others let the later line
    // win. The null item gives "none" explicitly.
    const struct {
        const char* what;
        std::shared_ptr<DLLibraryItem> fill;
        QStringList expected;
    } cases[] = {
        {"opaque", color(QStringLiteral("red"), 1, 0, 0), {"background: rgb(255, 0, 0);"}},
        {"half",
         color(QStringLiteral("halfRed"), 1, 0, 0, 0.5),
         {"background: rgb(255, 0, 0); /* fallback */", "background: rgba(255, 0, 0, 0.5);"}},
        {"none", library->nullItem(), {"background: none;"}},
    };
    for (const auto& c : cases) {
        box->setFill(c.fill);
        QStringList backgrounds;
        // The prefix has no colon on purpose. It also catches lines such as background-image, so
        // the comparison proves that a plain fill writes nothing else of that family.
        for (const QString& line : rule(QStringLiteral("box")))
            if (line.startsWith(QLatin1String("background")))
                backgrounds << line;
        EXPECT_EQ(backgrounds, c.expected) << c.what;
    }
    EXPECT_EQ(declaration(rule(QStringLiteral("box")), QStringLiteral("border")), QStringLiteral("border: none;"));
}

TEST_F(HTMLCSSTarget, BoxShadows)
{
    const auto ink = color(QStringLiteral("ink"), 0, 0, 0);
    // The y offset changes its sign, because the model's y runs upwards: 4 becomes -4px. Half the
    // stroke is then taken off each offset towards zero, so with stroke 2 the offsets 3 and -4
    // give 2px and 3px. With stroke 4 the half is 2, more than 1 and 0.5, and both stop at 0px
    // instead of changing sides. The inner shadow shrinks in the same way but gives no warning.
    const struct {
        const char* what;
        double dx, dy, stroke;
        bool inner;
        const char* expected;
        bool strokeWarning;
    } cases[] = {
        {"outer, no stroke", 3, 4, 0, false, "box-shadow: 3px -4px 5px 0 rgba(0, 0, 0, 0.5);", false},
        {"outer shrunk by the stroke", 3, -4, 2, false, "box-shadow: 2px 3px 5px 0 rgba(0, 0, 0, 0.5);", true},
        {"outer never past zero", 1, 0.5, 4, false, "box-shadow: 0px 0px 5px 0 rgba(0, 0, 0, 0.5);", true},
        {"inner", 3, 4, 2, true, "box-shadow: 2px -3px 5px 0 rgba(0, 0, 0, 0.5) inset;", false},
    };
    for (const auto& c : cases) {
        auto box = filledBox(QStringLiteral("box"), platform::Rect(0, 0, 20, 20));
        // The blur is 5 in every row. It appears unchanged as the third length, whatever the
        // stroke.
        const auto s = shadow(QStringLiteral("s"), c.dx, c.dy, 5);
        if (c.inner)
            box->setFillInnerShadow(s);
        else
            box->setFillOuterShadow(s);
        if (c.stroke > 0) {
            box->setStrokeColor(ink);
            box->setStrokeWidth(c.stroke);
        }
        const auto code = htmlCode();
        const QStringList r = ruleOf(fileOf(*code, "style.css"), QStringLiteral("box"));
        EXPECT_EQ(declaration(r, QStringLiteral("box-shadow")), QLatin1String(c.expected)) << c.what;
        // "-webkit-box-shadow: " has 20 characters and "box-shadow: " has 12, so this compares the
        // values alone.
        EXPECT_EQ(declaration(r, QStringLiteral("-webkit-box-shadow")).mid(20),
                  declaration(r, QStringLiteral("box-shadow")).mid(12))
            << c.what;
        // The comparison works in both directions: the warning has to be there for an outer shadow
        // with a stroke, and absent for an inner shadow or without a stroke.
        EXPECT_EQ(warningsOf(*code).contains(
                      QStringLiteral("Outer shadow of shape is not fully supported when there is a stroke set.")),
                  c.strokeWarning)
            << c.what;
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, TextWithInsetsAlignmentAndFont)
{
    // CSS adds the padding to the width, so the insets are taken off it: 100 - 2 * 4 = 92. The
    // vertical inset comes first in the padding, a zero side is written as a bare 0, and with both
    // at zero the property is omitted. The last row holds an alignment outside the known values,
    // which has to fall back to left.
    const struct {
        double horizontal, vertical;
        quint64 alignment;
        const char* padding;
        const char* align;
        const char* width;
    } cases[] = {
        {4, 2, 0, "padding: 2px 4px;", "text-align: left;", "width: 92px;"},
        {4, 0, 1, "padding: 0 4px;", "text-align: right;", "width: 92px;"},
        {0, 2, 2, "padding: 2px 0;", "text-align: center;", "width: 100px;"},
        {0, 0, 3, "0 lines of padding", "text-align: justify;", "width: 100px;"},
        {0, 0, 4, "0 lines of padding", "text-align: !NaturaltextAlignmentCodeGenError!;", "width: 100px;"},
        {0, 0, 9, "0 lines of padding", "text-align: left;", "width: 100px;"},
    };
    for (const auto& c : cases) {
        auto box = filledBox(QStringLiteral("label"), platform::Rect(0, 0, 100, 40));
        // The text contains one character that HTML reserves and one line break, so the page has
        // to show an entity and a <br/>.
        box->setText(QStringLiteral("a < b\nc"));
        box->setTextInsetHorizontal(c.horizontal);
        box->setTextInsetVertical(c.vertical);
        box->setHorizontalAlignment(c.alignment);
        box->setFontSize(13);
        const auto code = htmlCode();
        const QStringList r = ruleOf(fileOf(*code, "style.css"), QStringLiteral("label"));
        EXPECT_EQ(declaration(r, QStringLiteral("padding")), QLatin1String(c.padding)) << c.padding;
        EXPECT_EQ(declaration(r, QStringLiteral("text-align")), QLatin1String(c.align)) << c.align;
        EXPECT_EQ(declaration(r, QStringLiteral("width")), QLatin1String(c.width)) << c.padding;
        EXPECT_EQ(declaration(r, QStringLiteral("font-size")), QStringLiteral("font-size: 13px;"));
        // No font is set on the box, and still exactly one font-family line is expected.
        EXPECT_EQ(declarations(r, QStringLiteral("font-family")).size(), 1);
        EXPECT_TRUE(fileOf(*code, "index.html").contains(QStringLiteral("a &lt; b<br/>\n")));
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, FontNamesNeverEndTheDeclaration)
{
    // The second column is the family as it has to appear in the stack. A quote and a backslash
    // get a backslash in front, a line break is dropped, and a name with a space is put in quotes.
    // A simple name stays as it is.
    const struct {
        const char* family;
        const char* written;
    } cases[] = {
        {"Evil\"; } body { color: red", "\"Evil\\\"; } body { color: red\""},
        {"Two\nLines", "\"TwoLines\""},
        {"Back\\slash", "\"Back\\\\slash\""},
        {"Plain", "Plain"},
        {"With Space", "\"With Space\""},
    };
    for (const auto& c : cases) {
        const auto font = DLFont::fontWithFamily(QString::fromUtf8(c.family), QStringLiteral("Regular"),
                                                 QStringLiteral("Whatever-Regular"), DLFont::MacOS);
        QString stack;
        // The stack is checked here on the font itself, and further down once more in the finished
        // sheet.
        font->getWebFontStack(&stack, nullptr, nullptr);
        EXPECT_TRUE(stack.contains(QLatin1String(c.written))) << stack.toStdString();
        auto box = filledBox(QStringLiteral("label"), platform::Rect(0, 0, 100, 40));
        box->setText(QStringLiteral("x"));
        box->setFont(font);
        const QString family = declaration(rule(QStringLiteral("label")), QStringLiteral("font-family"));
        // This also rules out the count text that declaration() gives when there is not exactly
        // one line. That text has no braces or semicolons and would pass the scan below.
        EXPECT_TRUE(family.startsWith(QStringLiteral("font-family: "))) << family.toStdString();
        EXPECT_FALSE(family.contains(QLatin1Char('\n')));
        // Outside quoted strings there is no ';' before the end nor any brace.
        bool quoted = false;
        // The last character is left out, because it is the semicolon that ends the declaration.
        for (qsizetype i = 0; i + 1 < family.size(); ++i) {
            const QChar ch = family.at(i);
            // A backslash and the character after it are skipped together, so an escaped quote
            // does not change the state. In the first row the "; }" after the escaped quote thus
            // still counts as quoted.
            if (ch == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (ch == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted)
                EXPECT_FALSE(ch == QLatin1Char(';') || ch == QLatin1Char('}') || ch == QLatin1Char('{'))
                    << family.toStdString();
        }
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, AngleGradients)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    // The prefixed form names the side where the gradient starts, the standard form the side it
    // runs to: "left" and "to right" for angle 0. The filter can only run rightwards or downwards,
    // so for 90 it gets GradientType=0 with the two colours exchanged, and for 45 it is left out.
    // At 45 degrees both angle conventions, counterclockwise from the right and clockwise from the
    // top, give the same number.
    const struct {
        double angle;
        const char* prefixed;
        const char* legacy;
        const char* standard;
        const char* filter;
    } cases[] = {
        {0, "-webkit-linear-gradient(left, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%)",
         "-webkit-gradient(linear, left top, right top, color-stop(0%, rgb(255, 0, 0)), color-stop(100%, rgb(0, 0, 255)))",
         "linear-gradient(to right, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%)",
         "filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='#ff0000', endColorstr='#0000ff', GradientType=1);"},
        {90, "-webkit-linear-gradient(bottom, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%)",
         "-webkit-gradient(linear, left bottom, left top, color-stop(0%, rgb(255, 0, 0)), color-stop(100%, rgb(0, 0, 255)))",
         "linear-gradient(to top, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%)",
         "filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='#0000ff', endColorstr='#ff0000', GradientType=0);"},
        {45, "-webkit-linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%)",
         "-webkit-gradient(linear, 0% 100%, 100% 0%, color-stop(0%, rgb(255, 0, 0)), color-stop(100%, rgb(0, 0, 255)))",
         "linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%)", "0 lines of filter"},
    };
    for (const auto& c : cases) {
        auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 100, 100));
        box->setFill(g);
        box->setFillGradientType(0);
        box->setFillGradientAngle(c.angle);
        const auto code = htmlCode();
        const QStringList r = ruleOf(fileOf(*code, "style.css"), QStringLiteral("box"));
        const QStringList images = declarations(r, QStringLiteral("background-image"));
        // Asserted and not just expected, because the lines are read by index below.
        ASSERT_EQ(images.size(), 6) << c.angle;
        EXPECT_EQ(images[0], QStringLiteral("background-image: %1;").arg(QLatin1String(c.legacy))) << c.angle;
        EXPECT_EQ(images[1], QStringLiteral("background-image: %1;").arg(QLatin1String(c.prefixed))) << c.angle;
        // The standard form is the last of the six, so a browser that understands it lets it
        // override the prefixed ones. The extra spaces after the colon are part of the expected
        // text.
        EXPECT_EQ(images[5], QStringLiteral("background-image:         %1;").arg(QLatin1String(c.standard)))
            << c.angle;
        EXPECT_EQ(declaration(r, QStringLiteral("filter")), QLatin1String(c.filter)) << c.angle;
        // The border still has to follow after all the gradient lines.
        EXPECT_EQ(r.back(), QStringLiteral("border: none;"));
        EXPECT_TRUE(declarations(r, QStringLiteral("background-repeat")).contains(QStringLiteral("background-repeat: no-repeat;")));
        // The SVG document sits in the plain background property, apart from the six
        // background-image lines. That leaves exactly one line for declaration() to find.
        const QString svg = svgOfDataUrl(declaration(r, QStringLiteral("background")));
        EXPECT_TRUE(svg.startsWith(QStringLiteral("<?xml version=\"1.0\" ?><svg xmlns=\"http://www.w3.org/2000/svg\"")))
            << svg.toStdString();
        EXPECT_TRUE(svg.contains(QStringLiteral("<stop offset=\"100%\" stop-color=\"#0000ff\" stop-opacity=\"1\"/>")));
        EXPECT_TRUE(fileOf(*code, "index.html").contains(QStringLiteral("<div id=\"box\" class=\"gradient\">")));
        // Two colours need no multistop switch.
        EXPECT_FALSE(fileOf(*code, "index.html").contains(QStringLiteral("[if gte IE 9]")));
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, LinearSVGRunsAlongTheAngle)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    // The line runs through the middle of the 100 by 50 box. For angle 0 it lies at y = 50 / 2 =
    // 25 and spans the full width, and for 90 it lies at x = 100 / 2 = 50 and spans the full
    // height.
    const struct {
        double angle;
        const char* line;
    } cases[] = {
        {0, "x1=\"0\" y1=\"25\" x2=\"100\" y2=\"25\""},
        // Upwards on the page: from the bottom edge (y down) to the top.
        {90, "x1=\"50\" y1=\"50\" x2=\"50\" y2=\"0\""},
    };
    for (const auto& c : cases) {
        auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 100, 50));
        box->setFill(g);
        box->setFillGradientType(0);
        box->setFillGradientAngle(c.angle);
        const QString svg = svgOfDataUrl(declaration(rule(QStringLiteral("box")), QStringLiteral("background")));
        EXPECT_TRUE(svg.contains(QLatin1String(c.line))) << c.angle << " " << svg.toStdString();
        canvas->rootGroup()->removeGraphics({box});
    }
}

// With gradient type 2 the direction and the stops both come from the two centres, which are
// measured from the middle of the box.
TEST_F(HTMLCSSTarget, TwoPointGradientFollowsItsCentres)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 100, 40));
    box->setFill(g);
    box->setFillGradientType(2);
    // This angle must have no effect. If it were used, the lines below would show a slanted
    // direction and not "left" and "to right".
    box->setFillGradientAngle(37);
    // In a box 100 wide the middle is at 50, so -25 and 25 lie at 25 and 75, which are the
    // percentages of the two stops.
    box->setFillGradientStartCenter({-25, 0});
    box->setFillGradientEndCenter({25, 0});
    const QStringList r = rule(QStringLiteral("box"));
    const QStringList images = declarations(r, QStringLiteral("background-image"));
    ASSERT_EQ(images.size(), 6);
    // The stops lie between the centres, a quarter in from each side.
    EXPECT_EQ(images[1], QStringLiteral("background-image: -webkit-linear-gradient(left, rgb(255, 0, 0) 25%, "
                                        "rgb(0, 0, 255) 75%);"));
    EXPECT_TRUE(images[5].contains(QStringLiteral("to right"))) << images[5].toStdString();
    EXPECT_TRUE(declaration(r, QStringLiteral("filter")).contains(QStringLiteral("GradientType=1")));
}

TEST_F(HTMLCSSTarget, RadialGradients)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    // In the first row both circles share a centre and the end radius 50 equals the distance to
    // the closest side, so the last stop is at 100%. In the second row the centres are 30 apart. A
    // CSS radial-gradient() has one centre only, so just the old -webkit-gradient() form, which
    // takes two circles, can be written.
    struct Case {
        const char* what;
        platform::Point start, end;
        double r0, r1;
        const char* standard;
        bool dislocated;
    };
    const Case cases[] = {
        {"concentric", {0, 0}, {0, 0}, 0, 50,
         "background-image: radial-gradient(circle closest-side at 50% 50%, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
         false},
        {"apart", {-15, 0}, {15, 0}, 0, 20, "0 lines of background-image: radial-gradient", true},
    };
    for (const Case& c : cases) {
        auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 100, 100));
        box->setFill(g);
        box->setFillGradientType(1);
        box->setFillGradientStartCenter(c.start);
        box->setFillGradientEndCenter(c.end);
        box->setFillGradientStartRadius(c.r0);
        box->setFillGradientEndRadius(c.r1);
        const auto code = htmlCode();
        const QStringList r = ruleOf(fileOf(*code, "style.css"), QStringLiteral("box"));
        // The lines are picked by the beginning of their value as well, which declaration() cannot
        // do. The count text below imitates its wording, so that the table can expect absence in
        // the usual way.
        QStringList standard;
        for (const QString& line : r)
            if (line.startsWith(QLatin1String("background-image: radial-gradient")))
                standard << line;
        EXPECT_EQ(standard.size() == 1 ? standard.front() : QStringLiteral("%1 lines of background-image: radial-gradient").arg(standard.size()),
                  QLatin1String(c.standard))
            << c.what;
        const QStringList images = declarations(r, QStringLiteral("background-image"));
        EXPECT_EQ(images.size(), c.dislocated ? 1 : 6) << c.what;
        // For radial gradients the old two circle form is the last of the background-image lines,
        // whereas the linear ones have it first. In the second row it is the only one.
        EXPECT_TRUE(images.back().startsWith(QStringLiteral("background-image: -webkit-gradient(radial, ")))
            << c.what;
        EXPECT_EQ(warningsOf(*code).contains(
                      QStringLiteral("Circular gradient with dislocated centers is only supported by old versions of Safari")),
                  c.dislocated)
            << c.what;
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, RadialSVGFromTheLargerCircle)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 100, 100));
    box->setFill(g);
    box->setFillGradientType(1);
    // The start circle is the larger one here, 40 against 10. An SVG gradient has one outer circle
    // and a focal point inside it, so the start circle becomes the outer one.
    box->setFillGradientStartCenter({10, 0});
    box->setFillGradientEndCenter({0, 0});
    box->setFillGradientStartRadius(40);
    box->setFillGradientEndRadius(10);
    const QString svg = svgOfDataUrl(declaration(rule(QStringLiteral("box")), QStringLiteral("background")));
    // The middle of the box is (50, 50). The start centre, 10 to the right, gives cx 60, and the
    // end centre becomes the focal point at 50. The two spaces before r belong to the expected
    // text.
    EXPECT_TRUE(svg.contains(QStringLiteral("cx=\"60\" cy=\"50\" fx=\"50\" fy=\"50\"  r=\"40\""))) << svg.toStdString();
    // The stops run backwards: the end colour at the centre.
    const qsizetype blue = svg.indexOf(QStringLiteral("<stop offset=\"0%\" stop-color=\"#0000ff\""));
    const qsizetype red = svg.indexOf(QStringLiteral("<stop offset=\"100%\" stop-color=\"#ff0000\""));
    // Both stops have to exist, and blue has to come first. A missing red gives -1, which cannot
    // be greater than a valid position of blue.
    EXPECT_TRUE(blue >= 0 && red > blue) << svg.toStdString();
}

TEST_F(HTMLCSSTarget, ZeroExtentsNeverWriteInfinityOrNotANumber)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    // The rows take each gradient type with no width, with no extent at all or with radii of zero.
    // These are the values that serve as divisors when positions are turned into percentages.
    const struct {
        qint64 type;
        double width, height, r0, r1;
        platform::Point centre;
    } cases[] = {
        {1, 0, 0, 0, 0, {0, 0}},   {1, 100, 100, 0, 0, {0, 0}}, {1, 0, 50, 0, 10, {0, 0}},
        {0, 0, 0, 0, 0, {0, 0}},   {0, 0, 50, 0, 0, {0, 0}},    {2, 0, 0, 0, 0, {0, 0}},
        {2, 0, 50, 0, 0, {0, 0}},
        // Centred on a corner: no closest corner to measure against.
        {1, 100, 100, 0, 10, {-50, -50}},
    };
    for (const auto& c : cases) {
        auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 10, 10));
        // The box is created with a real size and then resized, so the zero extents come from the
        // width and height setters.
        box->setWidth(c.width);
        box->setHeight(c.height);
        box->setFill(g);
        box->setFillGradientType(c.type);
        box->setFillGradientAngle(30);
        // Both centres get the same point, so for type 2 the distance between them is zero as
        // well, and there is no direction to derive from them.
        box->setFillGradientStartCenter(c.centre);
        box->setFillGradientEndCenter(c.centre);
        box->setFillGradientStartRadius(c.r0);
        box->setFillGradientEndRadius(c.r1);
        const QString sheet = css();
        // The whole sheet is searched, so no identifier or other name written by this test may
        // contain these letters.
        for (const char* bad : {"nan", "inf"})
            EXPECT_FALSE(sheet.contains(QLatin1String(bad))) << c.type << " " << sheet.toStdString();
        // The SVG document is base64 in the sheet, so its numbers can be read only after decoding.
        // A background line without a data URL decodes to an empty string and passes.
        for (const QString& line : declarations(ruleOf(sheet, QStringLiteral("box")), QStringLiteral("background"))) {
            const QString svg = svgOfDataUrl(line);
            EXPECT_FALSE(svg.contains(QStringLiteral("nan")) || svg.contains(QStringLiteral("inf"))) << svg.toStdString();
        }
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, ThreeStopsAskForTheMultistopSwitch)
{
    const auto g = gradient(QStringLiteral("g"), color(QStringLiteral("from"), 1, 0, 0), color(QStringLiteral("to"), 0, 0, 1));
    // The three steps replace the two colours given to gradient(), with their positions as
    // fractions: 0.5 comes out as 50% in the sheet.
    g->setMainColors({DLGradientStep::gradientColorWithColor(color(QStringLiteral("a"), 1, 0, 0), 0),
                      DLGradientStep::gradientColorWithColor(color(QStringLiteral("b"), 0, 1, 0), 0.5),
                      DLGradientStep::gradientColorWithColor(color(QStringLiteral("c"), 0, 0, 1), 1)});
    auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 100, 100));
    box->setFill(g);
    const auto code = htmlCode();
    const QString page = fileOf(*code, "index.html");
    EXPECT_TRUE(page.contains(QStringLiteral("<div id=\"box\" class=\"gradient\">")));
    // The filter takes just a start and an end colour and would lose the middle one. The
    // conditional comment therefore switches it off for the gradient class in Internet Explorer
    // from version 9 on, which can show the SVG background instead. The class on the div is what
    // ties the two together.
    EXPECT_TRUE(page.contains(QStringLiteral("    <!--[if gte IE 9]>\n"
                                             "        <style type=\"text/css\">\n"
                                             "            .gradient {\n"
                                             "                filter: none;\n"
                                             "            }\n"
                                             "        </style>\n"
                                             "    <![endif]-->\n"
                                             "</head>\n")))
        << page.toStdString();
    EXPECT_TRUE(fileOf(*code, "style.css").contains(QStringLiteral("rgb(0, 255, 0) 50%")));
}

TEST_F(HTMLCSSTarget, ImageFillsByTiling)
{
    // The image has a size of 8 and the scales 1 and 2, which is where the two file names and the
    // background-size below come from.
    const auto picture = image(QStringLiteral("tile"), 8, {1, 2});
    // Type 0 draws the image once and type 1 repeats it, both moved by the offset. Type 2 has no
    // counterpart in the output: it is written as a repeated image and gives a warning.
    const struct {
        qint64 type;
        QStringList expected;
        bool warning;
    } cases[] = {
        {0, {"background-repeat: no-repeat;", "background-position: 3px 4px;"}, false},
        {1, {"background-repeat: repeat;", "background-position: 3px 4px;"}, false},
        {2, {"background-repeat: repeat;"}, true},
    };
    for (const auto& c : cases) {
        auto box = shape<DLRectangle>(QStringLiteral("box"), platform::Rect(0, 0, 40, 40));
        box->setFill(picture);
        box->setFillPatternType(c.type);
        box->setFillPatternOffsetX(3);
        // The y offset is set through its display property and appears in the sheet with the same
        // sign, unlike the y of a shadow.
        box->setDisplayFillPatternOffsetY(4);
        const auto code = htmlCode();
        const QString sheet = fileOf(*code, "style.css");
        const QStringList r = ruleOf(sheet, QStringLiteral("box"));
        // The lines directly after the image URL are compared, as many as the row expects, so
        // their order counts too.
        EXPECT_EQ(r.mid(r.indexOf(QStringLiteral("background-image: url(images/tile.png);")) + 1, c.expected.size()),
                  c.expected)
            << c.type << " " << r.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(warningsOf(*code).contains(QStringLiteral("Background setting 'Fixed to background' is not supported.")),
                  c.warning)
            << c.type;
        // The 2x file goes into the media block.
        EXPECT_TRUE(sheet.contains(QStringLiteral("@media only screen and (-webkit-min-device-pixel-ratio: 2),\n")));
        const qsizetype media = sheet.indexOf(QStringLiteral("@media"));
        // The search starts at the media block, and the result has to lie beyond it. A missing
        // line gives -1 and fails the same comparison.
        EXPECT_TRUE(sheet.indexOf(QStringLiteral("        background-image: url(images/tile_2x.png);\n"), media) > media);
        // Without the size the 2x file would be shown at its own pixel size. This keeps it at the
        // 8 by 8 of the plain image.
        EXPECT_TRUE(sheet.contains(QStringLiteral("        background-size: 8px 8px;\n")));
        EXPECT_TRUE(code->resources().contains(platform::Value(QStringLiteral("images/tile_2x.png"))));
        canvas->rootGroup()->removeGraphics({box});
    }
}

TEST_F(HTMLCSSTarget, CanvasNameIsTextInTheTitle)
{
    // Written as it is, this name would close the title and open an element of its own. As text,
    // each angle bracket has to become an entity.
    canvas->setName(QStringLiteral("</title><script>alert(1)</script>"));
    const QString page = fileOf(*htmlCode(), "index.html");
    // This may search the whole page, because the target writes no script elements here.
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>")))
        << page.toStdString();
}

// ---- graphics in resizing frames

class HTMLCSSFrames : public HTMLCSSTarget {
protected:
    // A frame at (0, 0) of 200 × 100 holding a box 20 from the left, 30
    // from the top, 50 × 20 (page coordinates).
    std::shared_ptr<DLRectangle> boxInFrame(bool minX, bool width, bool maxX, bool minY, bool height, bool maxY,
                                            double frameWidth = 200, double frameHeight = 100)
    {
        auto frame = addFrame(canvas, QStringLiteral("frame"));
        frame->setIdentifier(QStringLiteral("frame"));
        // With the anchor at the lower left corner, x = 0 and y = -100 put the frame's top at the
        // top of the page.
        frame->setAnchorX(0);
        frame->setAnchorY(0);
        frame->setX(0);
        frame->setY(-frameHeight);
        frame->setWidth(frameWidth);
        frame->setHeight(frameHeight);
        step();
        // The upper edge is -50 + 20 = -30, which is 30 below the frame's top. The lower edge at
        // -50 is 50 above the frame's bottom at -100, and on the right 200 - 20 - 50 = 130 remain.
        auto box = filledBox(QStringLiteral("box"), platform::Rect(20, -50, 50, 20));
        box->setFlexibleWidth(width);
        box->setFlexibleHeight(height);
        // The model's y runs upwards, so a flexible minimum y is the bottom margin and a flexible
        // maximum y the top one.
        box->setFlexibleMinX(minX);
        box->setFlexibleMaxX(maxX);
        box->setFlexibleMinY(minY);
        box->setFlexibleMaxY(maxY);
        step();
        return box;
    }
};

TEST_F(HTMLCSSFrames, SpringsChooseTheDeclarations)
{
    // The flags tell what may stretch, horizontally and then vertically, and for each direction
    // two declarations are expected. These are the fixed margin with the size, both margins when
    // only the size is flexible, or percentages when everything is.
    struct Case {
        const char* what;
        bool minX, width, maxX, minY, height, maxY;
        QStringList expected;
        bool warning;
    };
    // Percentages refer to the frame of 200 by 100: 20 / 200 = 10%, 50 / 200 = 25%, 30 / 100 = 30%
    // and 20 / 100 = 20%. If only the left margin may stretch, the box is held by the right one,
    // 130px. Two flexible side margins around a fixed width have no exact CSS form, so the left
    // margin becomes a percentage and a warning is given.
    const Case cases[] = {
        {"pinned left and top", false, false, true, true, false, false,
         {"left: 20px;", "width: 50px;", "top: 30px;", "height: 20px;"}, false},
        {"side margins flexible", true, false, true, true, false, false,
         {"left: 10%;", "width: 50px;", "top: 30px;", "height: 20px;"}, true},
        {"only the left margin", true, false, false, true, false, false,
         {"right: 130px;", "width: 50px;", "top: 30px;", "height: 20px;"}, false},
        {"only the top margin", false, false, true, false, false, true,
         {"left: 20px;", "width: 50px;", "bottom: 50px;", "height: 20px;"}, false},
        {"both margins fixed", false, true, false, false, true, false,
         {"left: 20px;", "right: 130px;", "top: 30px;", "bottom: 50px;"}, false},
        {"everything flexible", true, true, true, true, true, true,
         {"left: 10%;", "width: 25%;", "top: 30%;", "height: 20%;"}, false},
    };
    for (const Case& c : cases) {
        const auto box = boxInFrame(c.minX, c.width, c.maxX, c.minY, c.height, c.maxY);
        // The margin flags are read back before generating, so a setter that changed another flag
        // shows up here and not as a puzzling difference in the sheet.
        ASSERT_EQ(box->flexibleMinX(), c.minX) << c.what;
        ASSERT_EQ(box->flexibleMaxX(), c.maxX) << c.what;
        ASSERT_EQ(box->flexibleMinY(), c.minY) << c.what;
        ASSERT_EQ(box->flexibleMaxY(), c.maxY) << c.what;
        const auto code = htmlCode();
        const QString page = fileOf(*code, "index.html");
        // The box has to be nested in the div of the frame, because its offsets and percentages
        // are relative to that element.
        EXPECT_TRUE(page.contains(QStringLiteral("    <div id=\"frame\">\n        <div id=\"box\">\n        </div>\n    </div>\n")))
            << c.what << page.toStdString();
        QStringList r = ruleOf(fileOf(*code, "style.css"), QStringLiteral("box"));
        // The first line is the position. The next four are the horizontal pair followed by the
        // vertical pair.
        r = r.mid(1, 4);
        EXPECT_EQ(r, c.expected) << c.what << ": " << r.join(QLatin1Char(' ')).toStdString();
        // The count is compared and not just the presence, so the warning must come once and not
        // once for each direction.
        EXPECT_EQ(warningsOf(*code).count(QStringLiteral("This resizing constraits setting is not supported in CSS.")),
                  c.warning ? 1 : 0)
            << c.what;
        // Shapes and frames are cleared by separate calls. Both have to go, since the next round
        // adds a frame and a box with the same identifiers.
        canvas->rootGroup()->setShapesAndGroups({});
        canvas->rootGroup()->setFrames({});
    }
}

} // namespace
