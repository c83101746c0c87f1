// Colours: the predefined colours recognised in hue-based colours, the
// generic constructors, and colours as hexadecimal text, composed and
// printed.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Takes a null tree too, so a failure message can be built when composing gave no result.
std::string colorsText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Only the two colour modules are loaded, so the composed trees show what these rules leave,
// without a language module turning them into its own calls.
ModuleRun colorsRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Colors_Detection"), QStringLiteral("DGModule_Colors_Formatting")});
}

// One row: a label for the failure message, then the input and the expected result, both as tree
// text that ruleTree parses.
struct ColorsCase {
    const char* what;
    const char* input;
    const char* expected;
};

// Composes each input and compares it with the expected tree, which is parsed but not composed.
// Expected texts must therefore be written in their final form; an expected node that the rules
// would still rewrite is not rewritten here. A failing row doesn't stop the ones after it.
void colorsExpectComposed(const ModuleRun& run, std::initializer_list<ColorsCase> cases)
{
    for (const ColorsCase& c : cases) {
        const DGTreeRef result = run.compose(ruleTree(QString::fromUtf8(c.input)));
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.expected));
        EXPECT_TRUE(DGTree::equal(result, expected))
            << c.what << "\n  got:      " << colorsText(result) << "\n  expected: " << colorsText(expected);
    }
}

// Builds the node from doubles directly instead of through tree text, so that a value such as 1/6
// reaches the rules with all its bits and no decimal rounding in between.
DGTreeRef colorsHSB(double hue, double saturation, double brightness, double alpha)
{
    return DGNode::createWithChildren(u"DetectSystemColorHSB", {{"hue", DGNumber::createWithReal(hue)},
                                                                {"saturation", DGNumber::createWithReal(saturation)},
                                                                {"brightness", DGNumber::createWithReal(brightness)},
                                                                {"alpha", DGNumber::createWithReal(alpha)}});
}

} // namespace

TEST(DGModuleColors, NamesAndLoading)
{
    const struct {
        const char* className;
        const char* name;
    } modules[] = {{"DGModule_Colors_Detection", "Colors: Detection"}, {"DGModule_Colors_Formatting", "Colors: Formatting"}};
    for (const auto& m : modules) {
        // Both modules must be offered for either target, under the same display name.
        for (const std::uint64_t target : {std::uint64_t(256), std::uint64_t(1)}) {
            DGModulePtr found;
            for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
                if (module->className() == QLatin1String(m.className))
                    found = module;
            }
            // Has to stop the test, because the lines below dereference the module.
            ASSERT_TRUE(found) << m.className << " " << target;
            EXPECT_EQ(found->name().toStdString(), std::string(m.name));
            // Neither module brings pruning or unparsing entries of its own, so these three must
            // stay empty for both targets.
            EXPECT_TRUE(found->pruningMap().empty() && found->unparsingMap().empty() && found->unparsingRules().empty());
        }
    }
}

TEST(DGModuleColors, Detection)
{
    // The rows fix which components matter. Brightness 0 decides alone at alpha 1 (black) and at
    // alpha 0 (clear), whatever the saturation. At alpha 1, saturation 0 gives white at brightness
    // 1 and grey at exactly 0.5. What matches no listed colour is constructed: with saturation 0
    // as a grey whose white level is the brightness, so black at alpha 0.5 becomes white 0, alpha
    // 0.5; otherwise from all four components. A node with a component absent stays as it is.
    colorsExpectComposed(colorsRun(), {
        {"white whatever its hue", "DetectSystemColorHSB{hue: 0.3, saturation: 0, brightness: 1, alpha: 1}", "WhiteColor{}"},
        {"black whatever hue and saturation", "DetectSystemColorHSB{hue: 0.7, saturation: 0.4, brightness: 0, alpha: 1}", "BlackColor{}"},
        {"clear whatever hue and saturation", "DetectSystemColorHSB{hue: 0.2, saturation: 0.9, brightness: 0, alpha: 0}", "ClearColor{}"},
        {"grey at one half", "DetectSystemColorHSB{hue: 0.6, saturation: 0, brightness: 0.5, alpha: 1}", "GrayColor{}"},
        {"just above one half is a grey to construct", "DetectSystemColorHSB{hue: 0.6, saturation: 0, brightness: 0.50001, alpha: 1}",
         "ConstructColorGray{white: 0.50001, alpha: 1}"},
        {"hue 0 is red", "DetectSystemColorHSB{hue: 0, saturation: 1, brightness: 1, alpha: 1}", "RedColor{}"},
        {"hue 1 is red too", "DetectSystemColorHSB{hue: 1, saturation: 1, brightness: 1, alpha: 1}", "RedColor{}"},
        {"half-saturated cyan is constructed", "DetectSystemColorHSB{hue: 0.5, saturation: 0.5, brightness: 1, alpha: 1}",
         "ConstructColorHSB{hue: 0.5, saturation: 0.5, brightness: 1, alpha: 1}"},
        {"white at alpha 0.5 is a grey to construct", "DetectSystemColorHSB{hue: 0, saturation: 0, brightness: 1, alpha: 0.5}",
         "ConstructColorGray{white: 1, alpha: 0.5}"},
        {"red at alpha 0.5 is constructed", "DetectSystemColorHSB{hue: 0, saturation: 1, brightness: 1, alpha: 0.5}",
         "ConstructColorHSB{hue: 0, saturation: 1, brightness: 1, alpha: 0.5}"},
        {"black at alpha 0.5", "DetectSystemColorHSB{hue: 0, saturation: 0, brightness: 0, alpha: 0.5}",
         "ConstructColorGray{white: 0, alpha: 0.5}"},
        {"a component that is an expression is never a listed value",
         R"x(DetectSystemColorHSB{hue: 0, saturation: 0, brightness: "b", alpha: 1})x",
         R"x(ConstructColorGray{white: "b", alpha: 1})x"},
        {"a grey drops its hue", "ColorHSB{hue: 0.4, saturation: 0, brightness: 0.3, alpha: 0.7}",
         "ConstructColorGray{white: 0.3, alpha: 0.7}"},
        {"a hue-based colour", "ColorHSB{hue: 0.4, saturation: 0.2, brightness: 0.3, alpha: 1}",
         "ConstructColorHSB{hue: 0.4, saturation: 0.2, brightness: 0.3, alpha: 1}"},
        {"a grey by its white level", "ColorGray{white: 0.25, alpha: 1}", "ConstructColorGray{white: 0.25, alpha: 1}"},
        {"the library's clear colour", R"x(SystemColor{selector: "clearColor"})x", "SystemClearColor{}"},
        {"other system colours stay", R"x(SystemColor{selector: "redColor"})x", R"x(SystemColor{selector: "redColor"})x"},
        {"a colour lacking a component is not looked at", "DetectSystemColorHSB{saturation: 0, brightness: 1, alpha: 1}",
         "DetectSystemColorHSB{saturation: 0, brightness: 1, alpha: 1}"},
    });
}

// The hues at the sixths of a turn, computed as a colour model computes
// them (k / 6), are the pure colours.
TEST(DGModuleColors, HuesAtTheSixths)
{
    const ModuleRun run = colorsRun();
    // Indexed by k, the sixths of a turn. Red stands at both ends because hue 0 and hue 1 are the
    // same point of the circle, so the array needs seven entries for the inclusive loop below.
    const char* const colors[] = {"RedColor", "YellowColor", "GreenColor", "CyanColor", "BlueColor", "MagentaColor", "RedColor"};
    for (int k = 0; k <= 6; ++k) {
        // The division is done in floating point, and most sixths have no exact binary form, so
        // the match has to tolerate the last bits of the quotient.
        const DGTreeRef result = run.compose(colorsHSB(k / 6.0, 1, 1, 1));
        // A predefined colour is a node without children, so the expected tree is just a bare node
        // of the type named in the array.
        EXPECT_TRUE(DGTree::equal(result, DGNode::create(DGNode_classForType(QString::fromLatin1(colors[k])))))
            << k << "/6 gave " << colorsText(result);
        // Off the sixth by more than the number grid's tolerance: a colour
        // to construct.
        const DGTreeRef off = run.compose(colorsHSB(k / 6.0 + 1e-9, 1, 1, 1));
        // Only the node type is checked, not its components. At k = 6 the hue is slightly above 1
        // and must still be constructed, neither wrapped round nor clamped to red.
        EXPECT_TRUE(off && off->asNode(u"ConstructColorHSB")) << k << "/6 + 1e-9 gave " << colorsText(off);
    }
}

TEST(DGModuleColors, HexadecimalText)
{
    const ModuleRun run = colorsRun();
    // A component is multiplied by 255, rounded to the nearest integer, and its low eight bits
    // become two upper-case digits. So 0.498 gives 126.99, then 127, 7F; 1.2 gives 306, which
    // wraps to 50, 32; -0.2 gives -51, which wraps to 205, CD. An expression, or a product too
    // large for 32 bits, gives 00. A composed colour is a list of pieces with alpha in front, and
    // 0.25 there is 64, 40.
    colorsExpectComposed(run, {
        {"components 0, 1/2, 1, no number and 1.2",
         R"x([ByteFromFloat{float: 0}, ByteFromFloat{float: 0.5}, ByteFromFloat{float: 1}, ByteFromFloat{float: "x"}, ByteFromFloat{float: 1.2}])x",
         R"x(["00", "80", "FF", "00", "32"])x"},
        {"a negative component wraps", "ByteFromFloat{float: -0.2}", R"x("CD")x"},
        {"just below a half step rounds down", "ByteFromFloat{float: 0.498}", R"x("7F")x"},
        {"a component no 32-bit integer holds", "ByteFromFloat{float: 1e12}", R"x("00")x"},
        {"alpha first", "ColorHexValue{RGB: ColorRGB{red: 1, green: 0, blue: 0.5, alpha: 0.25}}",
         R"x(["#", "40", "FF", "00", "80"])x"},
        {"a colour lacking alpha is left", "ColorHexValue{RGB: ColorRGB{red: 1, green: 0, blue: 0.5}}",
         "ColorHexValue{RGB: ColorRGB{red: 1, green: 0, blue: 0.5}}"},
        {"the library's clear colour has eight digits", R"x(ColorHexValue{systemColor: SystemColor{selector: "clearColor"}})x",
         R"x("#00000000")x"},
        {"an unknown selector is black", R"x(ColorHexValue{systemColor: SystemColor{selector: "purpleColor"}})x", R"x("#000000")x"},
    });

    // Predefined colours are written with six digits and no alpha, unlike constructed ones and the
    // clear colour, which have eight. The grey levels round as components do: BF is 191, what 0.75
    // * 255 = 191.25 rounds to, and 40 is 64, from 63.75.
    const struct {
        const char* selector;
        const char* text;
    } systemColors[] = {{"whiteColor", "#FFFFFF"},     {"lightGrayColor", "#BFBFBF"}, {"grayColor", "#808080"},
                        {"darkGrayColor", "#404040"},  {"blackColor", "#000000"},     {"redColor", "#FF0000"},
                        {"greenColor", "#00FF00"},     {"blueColor", "#0000FF"},      {"cyanColor", "#00FFFF"},
                        {"magentaColor", "#FF00FF"},   {"yellowColor", "#FFFF00"}};
    for (const auto& c : systemColors) {
        const QString input = QStringLiteral("ColorHexValue{systemColor: SystemColor{selector: \"%1\"}}").arg(QLatin1String(c.selector));
        // Printed rather than composed, so the expectation is the bare text without the quotes
        // that tree text puts round a string.
        EXPECT_EQ(run.print(ruleTree(input)).toStdString(), std::string(c.text)) << c.selector;
    }
    // Printing joins the list of pieces into one word. Alpha is written even when it is 1: FF,
    // then 51, 102 and 153 as 33, 66 and 99.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("ColorHexValue{RGB: ColorRGB{red: 0.2, green: 0.4, blue: 0.6, alpha: 1}}"))),
              QStringLiteral("#FF336699"));

    // Not-a-number and the infinities are no byte.
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
        // The value goes in as a number node. Converting such a double to an integer is undefined
        // in C++, so the rule has to settle these cases before any conversion, and 00 is the
        // result it must give.
        const DGTreeRef byte = run.compose(DGNode::createWithChildren(u"ByteFromFloat", {{"float", DGNumber::createWithReal(value)}}));
        EXPECT_TRUE(DGTree::equal(byte, DGString::createWithString(QStringLiteral("00")))) << value << " gave " << colorsText(byte);
    }
}
