// Apple drawing statements: a shape's text. The text module runs with the
// math module and stand-ins for what its neighbours do to its statements
// (the shadow module drops a null inner shadow; the strings module's draw
// call takes the string placeholder as its receiver), compared as whole
// trees or by what they hold; then over the check's text documents.
#include "rulegraft/modules/AppleDrawingRun.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace appledrawing;

const char* const kTextNeighbours = R"x(
composing map:
- ApplyInnerShadow{shadow: null} -> DISCARD
- DrawText{rectangle: $rectangle, attributes: $attributes} -> Draw{string: ShapeText{}, rectangle: $rectangle, attributes: $attributes}
)x";

ModuleRun textRun(quint64 target = 2)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Strings_Drawlume"), QStringLiteral("DGModule_Code_Math")},
                                  {DGModuleTestFromRules(QStringLiteral("TextNeighbours"), kTextNeighbours)}, appleConfiguration(target));
}

// A text as the conversion gives it (its StaticMath wrappers already
// opened), with one key or another changed.
struct AppleText {
    QString string = QStringLiteral("String{content: \"Hi\"}");
    QString insets = QStringLiteral("Insets{horizontal: 0, vertical: 0}");
    QString horizontal = QStringLiteral("2");
    QString vertical = QStringLiteral("0");
    QString outer = QStringLiteral("null");
    QString inner = QStringLiteral("null");

    QString text() const
    {
        return QStringLiteral("TextShape{shape: \"box\", text: Text{string: %1, font: F{}, color: C{}, insets: %2, horizontalAlignment: %3, "
                              "verticalAlignment: %4, outerShadow: %5, innerShadow: %6}}")
            .arg(string, insets, horizontal, vertical, outer, inner);
    }
};

AppleText appleText(const std::function<void(AppleText&)>& change)
{
    AppleText text;
    change(text);
    return text;
}

TEST(DGModuleAppleTextLoading, ForThisApplicationsAppleTargets)
{
    for (quint64 target : kAppleTargets)
        EXPECT_TRUE(appleLoads(u"DGModule_Strings_Drawlume", appleConfiguration(target))) << target;
    for (quint64 target : {256, 512})
        EXPECT_FALSE(appleLoads(u"DGModule_Strings_Drawlume", appleConfiguration(target))) << target;
    const DGConfigurationPtr other = appleConfiguration(2);
    other->setApplication(2);
    EXPECT_FALSE(appleLoads(u"DGModule_Strings_Drawlume", other));
}

#define TXT_SETUP                                                                                                              \
    "ParagraphStyleDeclaration{shape: \"box\", value: TextAlignment{value: 2}}, TextAttributesDeclaration{shape: \"box\", color: C{}, font: F{}}"
#define TXT_RECT "InsetRectangle{rectangle: ShapePathBoundingRectangle{}, insets: Insets{horizontal: 0, vertical: 0}}"
#define TXT_DRAW "Draw{string: String{content: \"Hi\"}, rectangle: " TXT_RECT ", attributes: [\"box\", \"TextAttributes\"]}"

TEST(DGModuleAppleText, NothingWithoutAStringAndTheTopAlignedForms)
{
    expectAppleComposed(
        textRun(),
        {{"no text", "TextShape{shape: \"box\", text: null}", ""},
         {"a null string", "TextShape{shape: \"box\", text: Text{string: null, font: F{}, color: C{}, insets: Insets{horizontal: 0, vertical: 0}, "
                           "horizontalAlignment: 0, verticalAlignment: 0, outerShadow: null, innerShadow: null}}", ""},
         {"a text lacking a child", "TextShape{shape: \"box\", text: Text{string: String{content: \"Hi\"}, font: F{}, color: C{}, "
                                    "insets: Insets{horizontal: 0, vertical: 0}, horizontalAlignment: 0, verticalAlignment: 0, outerShadow: null}}", ""}});
    const QByteArray top = AppleText().text().toUtf8();
    const QByteArray shadowed = appleText([](AppleText& t) { t.outer = QStringLiteral("S{}"); }).text().toUtf8();
    expectAppleComposed(
        textRun(),
        {{"top, no shadow: the draw call right in the section, string, font and rectangle inline", top.constData(), "[" TXT_SETUP ", " TXT_DRAW "]"},
         {"top with an outer shadow: nested, no clip", shadowed.constData(),
          "[" TXT_SETUP ", NestedDrawingState{content: [ApplyShadow{shadow: S{}}, " TXT_DRAW "]}]"}});
}

// The declarations the composed statements hold, by identifier.
struct TextFacts {
    DGTreeRef tree;
    int declarations(const char* suffix) const
    {
        int count = 0;
        for (const DGTreeRef& declaration : appleFound(tree, u"Declaration"))
            count += DGTree::equal(appleChild(declaration, "identifier"), ruleTree(QStringLiteral("[\"box\", \"%1\"]").arg(QLatin1String(suffix))));
        return count;
    }
    const DGTree* declared(const char* suffix) const
    {
        for (const DGTreeRef& declaration : appleFound(tree, u"Declaration"))
            if (DGTree::equal(appleChild(declaration, "identifier"), ruleTree(QStringLiteral("[\"box\", \"%1\"]").arg(QLatin1String(suffix)))))
                return declaration.get();
        return nullptr;
    }
    std::size_t count(const char* type) const { return appleFound(tree, QString::fromLatin1(type)).size(); }
};

TextFacts textFacts(const AppleText& text)
{
    testsupport::LogCapture log;
    TextFacts facts{appleDrawingFlat(textRun().compose(ruleTree(text.text())))};
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u'\n').toStdString();
    for (const char* placeholder : {"ShapeText", "ShapeFont", "ShapeTextRectangle", "TextSection", "NestedTextDrawing", "RecalculateTextRectangle",
                                    "CalculateTextHeight", "ResizeTextRectangle", "CalculateTextRectangle", "ShapeTextRectangleMutability"})
        EXPECT_EQ(facts.count(placeholder), 0u) << placeholder << " left in " << appleDrawingText(facts.tree);
    return facts;
}

TEST(DGModuleAppleText, VerticalAlignmentMeasuresAndMovesTheRectangle)
{
    for (const char* vertical : {"1", "2"}) {
        const TextFacts middle = textFacts(appleText([&](AppleText& t) { t.vertical = QString::fromLatin1(vertical); }));
        const std::string text = appleDrawingText(middle.tree);
        // Nested (with the null shadow the shadow module drops), clipped,
        // measured, moved and shrunk, then drawn.
        ASSERT_EQ(middle.count("NestedDrawingState"), 1u) << text;
        EXPECT_EQ(appleFound(middle.tree, u"ApplyShadow").size(), 1u) << text;
        EXPECT_TRUE(DGTree::equal(appleChild(appleFound(middle.tree, u"ApplyShadow").front(), "shadow"), DGNullTree())) << text;
        EXPECT_EQ(middle.count("ApplyRectangularClip"), 1u) << text;
        EXPECT_EQ(middle.declarations("TextHeight"), 1) << text;
        EXPECT_EQ(middle.count("Assignment"), 2u) << text;
        // Middle: the free height over 2, kept from the math module by the
        // isolation; bottom: over 1, which the math module leaves out.
        const std::vector<DGTreeRef> divides = appleFound(middle.tree, u"Divide");
        if (*vertical == '1') {
            ASSERT_EQ(divides.size(), 1u) << text;
            EXPECT_TRUE(DGTree::equal(appleChild(divides.front(), "right"), ruleTree(QStringLiteral("Isolate{tree: 2}")))) << text;
        } else {
            EXPECT_TRUE(divides.empty()) << text;
            EXPECT_EQ(appleFound(middle.tree, u"Minus").size(), 1u) << text;
        }
        // The rectangle an assignable variable; the string used twice (the
        // draw call and the measuring) declared once.
        const DGTree* rectangle = middle.declared("TextRect");
        ASSERT_TRUE(rectangle) << text;
        EXPECT_TRUE(DGTree::equal(appleChild(rectangle, "mutable"), DGBooleanWithBool(true))) << text;
        EXPECT_EQ(middle.declarations("Text"), 1) << text;
        EXPECT_EQ(middle.declarations("Font"), 0) << text;
    }
    // Any other number: nested and assignable, but no clip or measuring.
    const TextFacts other = textFacts(appleText([](AppleText& t) { t.vertical = QStringLiteral("5"); }));
    EXPECT_EQ(other.count("NestedDrawingState"), 1u) << appleDrawingText(other.tree);
    EXPECT_EQ(other.count("ApplyRectangularClip"), 0u) << appleDrawingText(other.tree);
    EXPECT_EQ(other.declarations("TextHeight"), 0) << appleDrawingText(other.tree);
    ASSERT_TRUE(other.declared("TextRect")) << appleDrawingText(other.tree);
    EXPECT_TRUE(DGTree::equal(appleChild(other.declared("TextRect"), "mutable"), DGBooleanWithBool(true)));
}

TEST(DGModuleAppleText, ReuseOfStringFontAndRectangle)
{
    // A variable-bound string is never declared, however often it is used.
    const TextFacts bound = textFacts(appleText([](AppleText& t) {
        t.string = QStringLiteral("LibraryVariable{identifier: \"caption\", isLocal: true}");
        t.vertical = QStringLiteral("1");
    }));
    EXPECT_EQ(bound.declarations("Text"), 0) << appleDrawingText(bound.tree);
    EXPECT_EQ(appleFound(bound.tree, u"LibraryVariable").size(), 2u) << appleDrawingText(bound.tree);
    // An inner shadow: the attributes twice, the font declared once, the
    // string used twice declared once; zero insets: no rectangle variable.
    const TextFacts inner = textFacts(appleText([](AppleText& t) { t.inner = QStringLiteral("I{}"); }));
    const std::string text = appleDrawingText(inner.tree);
    EXPECT_EQ(inner.count("TextAttributesDeclaration"), 2u) << text;
    EXPECT_EQ(inner.declarations("Font"), 1) << text;
    EXPECT_EQ(inner.declarations("Text"), 1) << text;
    EXPECT_EQ(inner.declarations("TextRect"), 0) << text;
    EXPECT_EQ(inner.count("InsetRectangle"), 3u) << text;
    EXPECT_EQ(inner.count("NestedDrawingState"), 0u) << text;
    // The same with insets: the rectangle a constant variable.
    const TextFacts inset = textFacts(appleText([](AppleText& t) {
        t.inner = QStringLiteral("I{}");
        t.insets = QStringLiteral("Insets{horizontal: 3, vertical: 0}");
    }));
    ASSERT_TRUE(inset.declared("TextRect")) << appleDrawingText(inset.tree);
    EXPECT_TRUE(DGTree::equal(appleChild(inset.declared("TextRect"), "mutable"), DGBooleanWithBool(false)));
    EXPECT_EQ(inset.count("InsetRectangle"), 1u) << appleDrawingText(inset.tree);
    // The horizontal alignment number is passed on as it is.
    const TextFacts justified = textFacts(appleText([](AppleText& t) { t.horizontal = QStringLiteral("7"); }));
    EXPECT_EQ(appleFound(justified.tree, u"TextAlignment").size(), 1u);
    EXPECT_TRUE(DGTree::equal(appleFound(justified.tree, u"TextAlignment").front(), ruleTree(QStringLiteral("TextAlignment{value: 7}"))));
}

// The check's text documents through every module of the four targets: no
// text request is left.
class DGModuleAppleTextFixtures : public DocumentTest {};

TEST_F(DGModuleAppleTextFixtures, TextDocumentsLeaveNoRequest)
{
    const char* const left[] = {"TextShape", "TextSection", "ShapeTextReuse", "ShapeFontReuse", "ShapeTextRectangleReuse", "ShapeText",
                                "ShapeFont", "ShapeTextRectangle", "NestedTextDrawing", "RecalculateTextRectangle", "CalculateTextHeight",
                                "ResizeTextRectangle", "CalculateTextRectangle", "ShapeTextRectangleMutability"};
    for (const char* fixture : {"textAlignments", "systemFonts", "shadows"})
        for (quint64 target : kAppleTargets) {
            const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), false);
            DGRegisterModelConverters();
            DGTreeRef tree;
            {
                DGConversionCache::Scope scope;
                tree = DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(d.canvas)}});
            }
            const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
            const DGTreeRef composed = run.compose(run.prune(tree));
            ASSERT_TRUE(composed) << fixture << " " << target;
            for (const char* type : left)
                EXPECT_TRUE(appleFound(composed, QString::fromLatin1(type)).empty()) << fixture << " " << target << ": " << type << " left";
        }
}

} // namespace
