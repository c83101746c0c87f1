// Android colours: constructions as Color.argb calls, system colours as
// Color constants or fixed components, the alpha rules, the colour helper
// class emitted on demand, and derived library colours as calls of it.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// Each row holds a label, an input tree and the exact Java text it must print to. Numeric
// components are scaled by 255 and rounded when the code is generated: 0.25 gives 63.75 and prints
// 64, 0.5 gives 127.5 and prints 128. A component that is an expression can't be folded, so it
// prints as a cast of the product, which Java truncates at run time.
TEST(DGModuleColorsAndroid, ColoursBecomeColorCalls)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    // Rows that differ only in their input tree pin that several routes end in one text: a grey
    // prints the same from ColorRGB as from ConstructColorGray, and clear prints the same from the
    // selector as from SystemClearColor. The colours without a Color constant go out as
    // components, brown as 153, 102, 51, which is 0.6, 0.4 and 0.2 of 255. The last row expects
    // empty text, so the component declarations must print nothing at all.
    expectPrinted(run, {
        {"numbers: four channels, alpha first", "ColorRGB{red: 1, green: 0.5, blue: 0, alpha: 0.25}", "Color.argb(64, 255, 128, 0)"},
        {"a grey: the same call", "ColorRGB{red: 0.2, green: 0.2, blue: 0.2, alpha: 1}", "Color.argb(255, 51, 51, 51)"},
        {"an explicit grey", "ConstructColorGray{white: 0.2, alpha: 1}", "Color.argb(255, 51, 51, 51)"},
        {"expressions: four casts", R"x(ColorRGB{red: "r", green: "g", blue: "b", alpha: "a"})x",
         "Color.argb((int) (a * 255f), (int) (r * 255f), (int) (g * 255f), (int) (b * 255f))"},
        {"an alpha read", R"x(ColorGetAlpha{color: "c"})x", "Color.alpha(c)"},
        {"an alpha replaced", R"x(ColorWithAlpha{color: "c", alpha: 0.5})x", "DrawlumeColor.colorByChangingAlpha(c, 128)"},
        // A channel times an opacity is a channel: cast, not scaled again.
        {"a channel times an opacity", R"x(ColorWithAlpha{color: "c", alpha: Multiply{left: ColorGetAlpha{color: "c"}, right: 0.5}})x",
         "DrawlumeColor.colorByChangingAlpha(c, (int) (Color.alpha(c) * 0.5f))"},
        {"brown", R"x(SystemColor{selector: "brownColor"})x", "Color.argb(255, 153, 102, 51)"},
        {"orange", R"x(SystemColor{selector: "orangeColor"})x", "Color.argb(255, 255, 128, 0)"},
        {"purple", R"x(SystemColor{selector: "purpleColor"})x", "Color.argb(255, 128, 0, 128)"},
        {"red", R"x(SystemColor{selector: "redColor"})x", "Color.RED"},
        {"light grey", R"x(SystemColor{selector: "lightGrayColor"})x", "Color.LTGRAY"},
        {"dark grey", R"x(SystemColor{selector: "darkGrayColor"})x", "Color.DKGRAY"},
        {"another platform's colour", R"x(SystemColor{selector: "lightTextColor"})x", "Color.BLACK"},
        {"clear by this map", R"x(SystemColor{selector: "clearColor"})x", "Color.TRANSPARENT"},
        {"clear by the detection", "SystemClearColor{}", "Color.TRANSPARENT"},
        {"a constant passes", R"x(SystemColor{constant: "CYAN"})x", "Color.CYAN"},
        {"hsb components leave nothing", R"x([HSBComponentsDeclaration{color: "c", identifier: "h"}, RGBComponentsDeclaration{color: "c", identifier: "k"}])x", ""},
    });
}

// The helper class: nothing without a call on it, the whole class once
// with one.
TEST(DGModuleColorsAndroid, HelperClassOnDemand)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    // The second request does contain colour nodes, but as the test above shows they print as
    // Color.alpha, Color.RED and Color.argb, none of which needs DrawlumeColor. The class
    // therefore depends on which calls the search tree leads to, not on whether it holds colours.
    for (const char* request : {"ColorClass{}", R"x(ColorClass{searchTree: [ColorGetAlpha{color: "c"}, SystemColor{selector: "redColor"}, ColorRGB{red: 1, green: 0, blue: 0, alpha: 1}]})x"})
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(request))).toStdString(), "") << request;

    // One replaced alpha is enough: it prints as a call of colorByChangingAlpha, and the class
    // then comes out whole, including the methods nothing here calls.
    const QString printed = run.print(ruleTree(QStringLiteral(R"x(ColorClass{searchTree: [ColorWithAlpha{color: "c", alpha: 0.5}]})x")));
    EXPECT_TRUE(printed.startsWith(QStringLiteral("\n\nclass DrawlumeColor extends Color {\n"))) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("class DrawlumeColor")), 1) << printed.toStdString();
    // Position of the last header found. Each search starts here, so a header that exists only
    // before its predecessor counts as missing, and the loop checks the order as well as the
    // presence.
    qsizetype from = 0;
    for (const char* header : {"private static float[] ColorToHSV(int originalColor)", "public static int colorByChangingHue(int originalColor, float newHue)",
                               "public static int colorByChangingSaturation(int originalColor, float newSaturation)",
                               "public static int colorByChangingValue(int originalColor, float newValue)", "public static float hue(int color)",
                               "public static float saturation(int color)", "public static float brightness(int color)",
                               "public static int colorByChangingAlpha(int color, int newAlpha)",
                               "public static int colorByBlendingColors(int c1, float ratio, int c2)",
                               "public static int colorByApplyingHighlight(int color, float ratio)",
                               "public static int colorByApplyingShadow(int color, float ratio)"}) {
        // A miss returns -1, which is below any value the cursor can hold, so the one comparison
        // covers both an absent and a misplaced header.
        const qsizetype at = printed.indexOf(QString::fromUtf8(header), from);
        EXPECT_GE(at, from) << "missing in order: " << header << "\n" << printed.toStdString();
        // The cursor stays put after a miss. With -1 in it, Qt would start the next search at the
        // last character and every later header would fail too, hiding the one that is really
        // absent.
        if (at >= 0)
            from = at;
        // Counted over the whole text rather than from the cursor, so a second copy earlier in the
        // class is caught as well.
        EXPECT_EQ(printed.count(QString::fromUtf8(header)), 1) << header;
    }
    // Body lines are matched with their indentation and line end, but in no fixed order. They pin
    // the array layout the methods share, hue at index 0 and value at index 2, and that a shadow
    // blends towards a black carrying the colour's own alpha, so that darkening leaves the
    // transparency alone.
    for (const char* line : {"        RGBToHSV(red(originalColor), green(originalColor), blue(originalColor), hsv);\n",
                             "        hsv[0] = newHue;\n", "        return HSVToColor(alpha(originalColor), hsv);\n",
                             "        return ColorToHSV(color)[2];\n", "        return argb(newAlpha, red(color), green(color), blue(color));\n",
                             "        return colorByBlendingColors(color, ratio, colorByChangingAlpha(BLACK, alpha(color)));\n"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();
}

TEST(DGModuleColorsAndroid, DerivedColoursCallTheHelper)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    // Number arguments are folded before printing: hue 0.25 becomes 0.25 * 360 = 90 degrees,
    // opacity 0.5 becomes channel 128. A component blend is component * (1 - amount) + amount, so
    // 0.2 by 0.5 gives 0.1 + 0.5 = 0.6; with an unknown component only the 1 - 0.5 part folds. A
    // copy prints as its parent's name and makes no call.
    expectPrinted(run, {
        // A hue is a fraction of the turn; the helper takes degrees.
        {"hue", R"x(ColorDerivationHue{parent: "parent", amount: 0.25})x", "DrawlumeColor.colorByChangingHue(parent, 90f)"},
        {"saturation", R"x(ColorDerivationSaturation{parent: "parent", amount: 0.25})x", "DrawlumeColor.colorByChangingSaturation(parent, 0.25f)"},
        {"brightness is the value", R"x(ColorDerivationBrightness{parent: "parent", amount: 0.75})x", "DrawlumeColor.colorByChangingValue(parent, 0.75f)"},
        {"highlight", R"x(ColorDerivationHighlight{parent: "parent", amount: 0.3})x", "DrawlumeColor.colorByApplyingHighlight(parent, 0.3f)"},
        {"shadow", R"x(ColorDerivationShadow{parent: "parent", amount: 0.3})x", "DrawlumeColor.colorByApplyingShadow(parent, 0.3f)"},
        {"copy", R"x(ColorDerivationCopy{parent: "parent", amount: 0})x", "parent"},
        {"opacity", R"x(ColorDerivationOpacity{parent: "parent", amount: 0.5})x", "DrawlumeColor.colorByChangingAlpha(parent, 128)"},
        {"a derived parent by its identifier", R"x(ColorDerivationShadow{parent: ColorDerivationCopy{parent: "base"}, amount: 0.5})x",
         "DrawlumeColor.colorByApplyingShadow(base, 0.5f)"},
        {"an average", R"x(AverageColor{first: "one", second: "two"})x", "DrawlumeColor.colorByBlendingColors(one, 0.5f, two)"},
        {"a component blend folds", "ColorComponentBlend{component: 0.2, amount: 0.5}", "0.6f"},
        {"a component blend of an expression", R"x(ColorComponentBlend{component: "k", amount: 0.5})x", "k * 0.5f + 0.5f"},
        {"a component blend by an expression", R"x(ColorComponentBlend{component: "k", amount: "t"})x", "k * (1f - t) + t"},
    });
}

// A channel made in one step from a number is the tree the map's entry
// makes of any component: the cast of the static product with 255.
TEST(DGModuleColorsAndroid, ChannelsAreTheCastOfTheProduct)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    // Besides plain fractions the list has values outside 0 to 1, one that nearly vanishes and one
    // whose product, 2.55e302, is finite as a double but far beyond an int. The last three are
    // expressions, where no number can be folded completely.
    for (const char* component : {"0", "1", "0.5", "0.2", "0.333333333333", "0.123456789", "1e-9", "-0.25", "2", "1e300",
                                  R"x("r")x", R"x(Multiply{left: "a", right: 0.5})x", R"x(ColorGetAlpha{color: "c"})x"}) {
        const QString text = QString::fromUtf8(component);
        // The same component text goes into both trees, so a difference can come only from the two
        // ways of making the channel.
        const DGTreeRef channel = run.compose(ruleTree(QStringLiteral("ColorFloatToInt{expression: %1}").arg(text)));
        const DGTreeRef cast = run.compose(
            ruleTree(QStringLiteral("CastToInt{expression: StaticMath{expression: Multiply{left: %1, right: 255}}}").arg(text)));
        // The composed trees are compared, not their printed text, so two different trees that
        // happen to print alike would still fail.
        EXPECT_TRUE(DGTree::equal(channel, cast)) << component << ": " << (channel ? channel->description().toStdString() : "(none)")
                                                  << " against " << (cast ? cast->description().toStdString() : "(none)");
    }
}

} // namespace
