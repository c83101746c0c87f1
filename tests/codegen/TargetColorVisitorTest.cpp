// The colour visitors of the four drawing-API targets: system colours,
// derived colours (iOS reads the parent's components), component arrays and
// variables, declarations in drawing code and in the style class's cache,
// blends, fill and stroke, and the order of the declarations in a method.

#include "TargetVisitorsTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Checks the source text that the colour visitors produce for Objective-C and Swift on macOS and
// iOS. A test builds colours in the library, makes a code object for one target and asks the
// matching visitor for expressions or declarations. Asking for an expression can record in the
// code object, under the key of the colour it reads, bits for the components needed. Those bits
// are later handed to the declaration, so the expressions have to be requested first and on the
// same code object.
class TargetColorVisitor : public TargetVisitorTest {
protected:
    // Returns the text that builds the colour. The call isn't free of side effects: for a derived
    // colour on iOS it also adds the parent's components to the declaration requests of the code
    // passed in.
    QString creating(DLCodeProcedural& code, const std::shared_ptr<DLColor>& color)
    {
        return colorVisitorOf(code, *color).expressionOfColor(color, code);
    }
};

} // namespace

TEST_F(TargetColorVisitor, ASystemColourIsNamedByTheTargetAndNotDeclared)
{
    const auto black = library->systemColorWithName(QStringLiteral("blackColor"));
    // The loop dereferences the colour, so a failed lookup has to end the test here.
    ASSERT_TRUE(black);
    const struct {
        TargetKind kind;
        const char* name;
    } cases[] = {{TargetKind::MacOSObjectiveC, "NSColor.blackColor"},
                 {TargetKind::IOSObjectiveC, "UIColor.blackColor"},
                 {TargetKind::MacOSSwift, "NSColor.black"},
                 {TargetKind::IOSSwift, "UIColor.black"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind);
        EXPECT_TEXT(colorVisitorOf(*code, *black).usageExpressionOfColor(black, nullptr, *code), c.name);
        EXPECT_TEXT(creating(*code, black), c.name);
        // Checked after both calls above, since either of them could have left a request behind.
        EXPECT_TRUE(code->colorDeclarationRequests().isEmpty());
    }
}

TEST_F(TargetColorVisitor, DerivedColoursPerTarget)
{
    const auto base = rgbColor(QStringLiteral("tone"), 1, 0.5, 0);
    // The operation is the number handed to derive: 0 highlights, 1 shadows, 2 sets alpha, 3
    // saturation, 4 hue, 5 brightness, and 6 leaves the parent's own name as the expression. The
    // first field serves only the trace message.
    struct Case {
        const char* what;
        int operation;
        double amount;
        TargetKind kind;
        bool colorCategory;
        const char* expression;
    };
    // A highlight of 0.2 keeps 0.8 of each component and adds 0.2, so tone's green goes from 0.5
    // to 0.6 and its blue from 0 to 0.2. A shadow of 0.2 only multiplies the colour components,
    // taking green to 0.4, but treats alpha as a highlight does, so an opaque parent stays opaque.
    // Saturation, hue and brightness replace one component and read the remaining ones from the
    // parent.
    const Case cases[] = {
        // The amount of an alpha is printed with three decimals, except on
        // iOS without the colour extension, with two.
        {"alpha", 2, 0.333, TargetKind::MacOSObjectiveC, false, "[tone colorWithAlphaComponent: 0.333]"},
        {"alpha", 2, 0.333, TargetKind::IOSObjectiveC, false, "[tone colorWithAlphaComponent: 0.33]"},
        {"alpha", 2, 0.333, TargetKind::MacOSSwift, false, "tone.withAlphaComponent(0.333)"},
        {"alpha", 2, 0.333, TargetKind::IOSSwift, false, "tone.withAlphaComponent(0.33)"},
        {"alpha", 2, 0.333, TargetKind::IOSSwift, true, "tone.withAlpha(0.333)"},
        {"alpha", 2, 0.25, TargetKind::IOSObjectiveC, false, "[tone colorWithAlphaComponent: 0.25]"},
        {"highlight", 0, 0.2, TargetKind::MacOSObjectiveC, false, "[tone highlightWithLevel: 0.2]"},
        {"highlight", 0, 0.2, TargetKind::MacOSSwift, false, "tone.highlight(withLevel: 0.2)!"},
        {"highlight", 0, 0.2, TargetKind::IOSObjectiveC, false,
         "[UIColor colorWithRed: (toneRGBA[0] * 0.8 + 0.2) green: (toneRGBA[1] * 0.8 + 0.2) "
         "blue: (toneRGBA[2] * 0.8 + 0.2) alpha: (toneRGBA[3] * 0.8 + 0.2)]"},
        {"highlight", 0, 0.2, TargetKind::IOSSwift, false,
         "UIColor(red: (toneRedComponent * 0.8 + 0.2), green: (toneGreenComponent * 0.8 + 0.2), "
         "blue: (toneBlueComponent * 0.8 + 0.2), alpha: (tone.cgColor.alpha * 0.8 + 0.2))"},
        {"highlight", 0, 0.2, TargetKind::IOSSwift, true, "tone.highlight(withLevel: 0.2)"},
        {"shadow", 1, 0.2, TargetKind::IOSObjectiveC, false,
         "[UIColor colorWithRed: (toneRGBA[0] * 0.8) green: (toneRGBA[1] * 0.8) blue: (toneRGBA[2] * 0.8) "
         "alpha: (toneRGBA[3] * 0.8 + 0.2)]"},
        {"saturation", 3, 0.5, TargetKind::MacOSObjectiveC, false,
         "[NSColor colorWithHue: tone.hueComponent saturation: 0.5 brightness: tone.brightnessComponent "
         "alpha: tone.alphaComponent]"},
        {"saturation", 3, 0.5, TargetKind::IOSObjectiveC, false,
         "[UIColor colorWithHue: toneHSBA[0] saturation: 0.5 brightness: toneHSBA[2] alpha: toneHSBA[3]]"},
        {"hue", 4, 0.5, TargetKind::IOSSwift, false,
         "UIColor(hue: 0.5, saturation: toneSaturationComponent, brightness: toneBrightnessComponent, "
         "alpha: tone.cgColor.alpha)"},
        {"brightness", 5, 0.5, TargetKind::MacOSSwift, false,
         "NSColor(hue: tone.hueComponent, saturation: tone.saturationComponent, brightness: 0.5, "
         "alpha: tone.alphaComponent)"},
        {"unchanged", 6, 0.5, TargetKind::IOSObjectiveC, false, "tone"},
        {"unchanged", 6, 0.5, TargetKind::MacOSSwift, false, "tone"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " in " + targetKindName(c.kind));
        // The running index gives each derived colour its own name in the shared library.
        const auto derived = derive(QStringLiteral("derived%1").arg(index++), base, c.operation, c.amount);
        auto code = target(c.kind);
        // The flag has to be set before the expression is requested, because it selects the form:
        // on iOS in Swift a highlight is spelled out by component without it and becomes one
        // method call with it.
        code->setNeedsColorCategory(c.colorCategory);
        EXPECT_TEXT(creating(*code, derived), c.expression);
    }
}

TEST_F(TargetColorVisitor, IOSParentsDeclareTheComponentsTheirChildrenRead)
{
    const auto base = rgbColor(QStringLiteral("tone"), 1, 0.5, 0);
    const auto light = derive(QStringLiteral("light"), base, 0, 0.2);
    // Setting the saturation replaces that component, so this colour reads only hue, brightness
    // and alpha from its parent.
    const auto grey = derive(QStringLiteral("grey"), base, 3, 0);
    {
        auto code = target(TargetKind::IOSObjectiveC);
        creating(*code, light);
        creating(*code, grey);
        const qint64 bits = code->colorDeclarationRequests().value(base->key());
        // Requests from several children are merged under the parent's key. The highlight needs 1,
        // 2, 4 and 8 for red, green, blue and alpha; the saturation change shares 8 and adds 16
        // and 64 for hue and brightness, giving 95. Saturation itself is not requested.
        EXPECT_EQ(bits, 1 | 2 | 4 | 8 | 16 | 64);
        // Components are fetched a whole array at a time, so toneHSBA is filled with saturation
        // too, although no child asked for it.
        EXPECT_TEXT(colorVisitorOf(*code, *base).declarationOfColor(base, *code, bits),
                    "UIColor* tone = [UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1];\n"
                    "CGFloat toneRGBA[4];\n"
                    "[tone getRed: &toneRGBA[0] green: &toneRGBA[1] blue: &toneRGBA[2] alpha: &toneRGBA[3]];\n\n"
                    "CGFloat toneHSBA[4];\n"
                    "[tone getHue: &toneHSBA[0] saturation: &toneHSBA[1] brightness: &toneHSBA[2] "
                    "alpha: &toneHSBA[3]];\n\n");
        // Alpha alone declares no array.
        EXPECT_TEXT(colorVisitorOf(*code, *base).declarationOfColor(base, *code, 8),
                    "UIColor* tone = [UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1];\n");
    }
    // A new code object starts without the requests gathered above.
    auto code = target(TargetKind::IOSSwift);
    creating(*code, light);
    // Swift gets one variable per component instead of an array, each with a starting value
    // because Swift demands an initialised variable behind an ampersand. Alpha is passed as nil
    // even though bit 8 is set, since the derived expression reads it from cgColor.
    EXPECT_TEXT(colorVisitorOf(*code, *base).declarationOfColor(base, *code, 1 | 2 | 4 | 8),
                "let tone = UIColor(red: 1.000, green: 0.500, blue: 0.000, alpha: 1.000)\n"
                "var toneRedComponent: CGFloat = 1\nvar toneGreenComponent: CGFloat = 1\n"
                "var toneBlueComponent: CGFloat = 1\n"
                "tone.getRed(&toneRedComponent, green: &toneGreenComponent, blue: &toneBlueComponent, alpha: nil)\n\n");
    // The component variables must also be known to the code as identifiers, not merely appear in
    // the printed text.
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("toneRedComponent")));
}

TEST_F(TargetColorVisitor, AColourDerivedFromAStyleClassColourInIOSSwiftReadsItsComponentsWhereItLives)
{
    const auto brand = rgbColor(QStringLiteral("brand"), 0, 0, 1);
    brand->setUsage(DLLibraryItem::UsageStyleClass);
    const auto light = derive(QStringLiteral("light"), brand, 0, 0.2);
    auto code = target(TargetKind::IOSSwift);
    // Plain drawing code, without the colour extension.
    code->setNeedsColorCategory(false);
    // The red, green and blue variables are named after the colour alone, while alpha is read
    // through the style class, where the colour itself lives.
    EXPECT_TEXT(creating(*code, light),
                "UIColor(red: (brandRedComponent * 0.8 + 0.2), green: (brandGreenComponent * 0.8 + 0.2), "
                "blue: (brandBlueComponent * 0.8 + 0.2), alpha: (Looksmith.brand.cgColor.alpha * 0.8 + 0.2))");
    const qint64 bits = code->colorDeclarationRequests().value(brand->key());
    // Only the component variables are declared here. There is no line declaring brand, and getRed
    // is called on the style class's colour.
    EXPECT_TEXT(colorVisitorOf(*code, *brand).declarationOfColor(brand, *code, bits),
                "var brandRedComponent: CGFloat = 1\nvar brandGreenComponent: CGFloat = 1\n"
                "var brandBlueComponent: CGFloat = 1\n"
                "Looksmith.brand.getRed(&brandRedComponent, green: &brandGreenComponent, blue: &brandBlueComponent, "
                "alpha: nil)\n\n");
    // The style class's cache declares the colour itself, and no components.
    code->setIsGeneratingLooksmithCache(true);
    EXPECT_TEXT(colorVisitorOf(*code, *brand).declarationOfColor(brand, *code, bits), "");
}

TEST_F(TargetColorVisitor, StyleClassColoursInTheCacheAndInDrawingCode)
{
    const auto brand = rgbColor(QStringLiteral("brand"), 0, 0, 1);
    brand->setUsage(DLLibraryItem::UsageStyleClass);
    // In Objective-C the value 1 gives a plain assignment, while 0 and 2 add a retain. Without it,
    // manually managed code would keep a pointer to an autoreleased colour it does not own. The
    // macOS Swift row expects nothing even in the cache.
    const struct {
        TargetKind kind;
        qint64 memoryManagement;
        const char* cache;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, 1, "_brand = [NSColor colorWithRed: 0 green: 0 blue: 1 alpha: 1];\n"},
        {TargetKind::MacOSObjectiveC, 0, "_brand = [[NSColor colorWithRed: 0 green: 0 blue: 1 alpha: 1] retain];\n"},
        {TargetKind::IOSObjectiveC, 2, "_brand = [[UIColor colorWithRed: 0 green: 0 blue: 1 alpha: 1] retain];\n"},
        {TargetKind::MacOSSwift, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " " + std::to_string(c.memoryManagement));
        TargetSettings settings;
        settings.memoryManagement = c.memoryManagement;
        // The memory setting is supplied when the code object is made, whereas the cache flag is
        // switched later on that same object.
        auto code = target(c.kind, {}, settings);
        auto& visitor = colorVisitorOf(*code, *brand);
        // Outside the cache a style-class colour gets no declaration.
        EXPECT_TEXT(visitor.declarationOfColor(brand, *code, 0), "");
        // Only this flag changes between the two checks, so the differing text is due to it alone.
        // The bits stay 0 in both, leaving component declarations out of the comparison.
        code->setIsGeneratingLooksmithCache(true);
        EXPECT_TEXT(visitor.declarationOfColor(brand, *code, 0), c.cache);
    }
}

TEST_F(TargetColorVisitor, BlendsFillsAndStrokes)
{
    const auto a = rgbColor(QStringLiteral("a"), 1, 0, 0);
    const auto b = rgbColor(QStringLiteral("b"), 0, 0, 1);
    // The macOS Swift blend is unwrapped because AppKit returns an optional there; the iOS form
    // carries no exclamation mark.
    const struct {
        TargetKind kind;
        const char* blend;
        const char* fill;
        const char* stroke;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "[a blendedColorWithFraction: 0.5 ofColor: b]", "[a setFill];\n", "[a setStroke];\n"},
        {TargetKind::IOSObjectiveC, "[a blendedColorWithFraction: 0.5 ofColor: b]", "[a setFill];\n", "[a setStroke];\n"},
        {TargetKind::MacOSSwift, "a.blended(withFraction: 0.5, of: b)!", "a.setFill()\n", "a.setStroke()\n"},
        {TargetKind::IOSSwift, "a.blended(withFraction: 0.5, of: b)", "a.setFill()\n", "a.setStroke()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind);
        auto& visitor = colorVisitorOf(*code, *a);
        EXPECT_TEXT(visitor.usageExpressionOfColorBlendedWithFraction(a, 0.5, b, *code), c.blend);
        // Producing a blend raises this flag on all four targets, macOS included.
        EXPECT_TRUE(code->needsColorBlendCategory());
        EXPECT_TEXT(visitor.setFillOfColor(a, nullptr, *code), c.fill);
        EXPECT_TEXT(visitor.setStrokeOfColor(a, nullptr, *code), c.stroke);
        // The texts above refer to the colour by name, so it must be among the requested
        // declarations. Only its key is checked, not the bits stored with it.
        EXPECT_TRUE(code->colorDeclarationRequests().contains(a->key()));
    }
}

TEST_F(TargetColorVisitor, ADrawingMethodDeclaresAParentBeforeTheColourDerivedFromIt)
{
    const auto base = rgbColor(QStringLiteral("tone"), 1, 0.5, 0);
    const auto grey = derive(QStringLiteral("grey"), base, 3, 0);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 20, 10);
    // The box uses only the derived colour. Its parent can reach the method solely because grey is
    // built from it.
    box->setFill(grey);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {box});
        code->generate();
        // The generated text is found among the resources under the main resource, once generate
        // has run.
        const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
        const bool swift = kind == TargetKind::MacOSSwift || kind == TargetKind::IOSSwift;
        // The Objective-C pattern leaves out the type, which is NSColor or UIColor by platform,
        // and its leading space keeps it from matching the end of a longer name.
        const int parent = text.indexOf(swift ? QStringLiteral("let tone = ") : QStringLiteral(" tone = "));
        const int child = text.indexOf(swift ? QStringLiteral("let grey = ") : QStringLiteral(" grey = "));
        // A missing declaration gives -1, and any child position would then pass the order check
        // below, so the parent's presence is tested separately.
        EXPECT_GE(parent, 0) << text.toStdString();
        EXPECT_GT(child, parent) << text.toStdString();
        // Grey keeps its parent's hue and brightness, which this target reads from an array filled
        // right after the parent is declared.
        if (kind == TargetKind::IOSObjectiveC) {
            EXPECT_TRUE(text.contains(QStringLiteral("[tone getHue: &toneHSBA[0]"))) << text.toStdString();
        }
        // No run of letters and underscores enclosed by two exclamation marks may remain in the
        // result, such as !some_name!. A single mark that unwraps a Swift optional does not match.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("![A-Za-z_]+!")))) << text.toStdString();
    }
}
