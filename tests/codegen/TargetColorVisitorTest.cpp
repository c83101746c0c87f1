// The colour visitors of the four drawing-API targets: system colours,
// derived colours (iOS reads the parent's components), component arrays and
// variables, declarations in drawing code and in the style class's cache,
// blends, fill and stroke, and the order of the declarations in a method.

#include "TargetVisitorsTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class TargetColorVisitor : public TargetVisitorTest {
protected:
    std::shared_ptr<DLColor> derive(const QString& name, const std::shared_ptr<DLColor>& parent, int operation,
                                    double amount)
    {
        auto color = rgbColor(name, 0, 0, 0);
        color->setParentColor(parent);
        color->setOperation(operation);
        color->setOperationAmount(amount);
        return color;
    }
    QString creating(DLCodeProcedural& code, const std::shared_ptr<DLColor>& color)
    {
        return colorVisitorOf(code, *color).expressionOfColor(color, code);
    }
};

} // namespace

TEST_F(TargetColorVisitor, ASystemColourIsNamedByTheTargetAndNotDeclared)
{
    const auto black = library->systemColorWithName(QStringLiteral("blackColor"));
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
        EXPECT_TRUE(code->colorDeclarationRequests().isEmpty());
    }
}

TEST_F(TargetColorVisitor, DerivedColoursPerTarget)
{
    const auto base = rgbColor(QStringLiteral("base"), 1, 0.5, 0);
    struct Case {
        const char* what;
        int operation;
        double amount;
        TargetKind kind;
        bool colorCategory;
        const char* expression;
    };
    const Case cases[] = {
        // The amount of an alpha is printed with three decimals, except on
        // iOS without the colour extension, with two.
        {"alpha", 2, 0.333, TargetKind::MacOSObjectiveC, false, "[base colorWithAlphaComponent: 0.333]"},
        {"alpha", 2, 0.333, TargetKind::IOSObjectiveC, false, "[base colorWithAlphaComponent: 0.33]"},
        {"alpha", 2, 0.333, TargetKind::MacOSSwift, false, "base.withAlphaComponent(0.333)"},
        {"alpha", 2, 0.333, TargetKind::IOSSwift, false, "base.withAlphaComponent(0.33)"},
        {"alpha", 2, 0.333, TargetKind::IOSSwift, true, "base.withAlpha(0.333)"},
        {"alpha", 2, 0.25, TargetKind::IOSObjectiveC, false, "[base colorWithAlphaComponent: 0.25]"},
        {"highlight", 0, 0.2, TargetKind::MacOSObjectiveC, false, "[base highlightWithLevel: 0.2]"},
        {"highlight", 0, 0.2, TargetKind::MacOSSwift, false, "base.highlight(withLevel: 0.2)!"},
        {"highlight", 0, 0.2, TargetKind::IOSObjectiveC, false,
         "[UIColor colorWithRed: (baseRGBA[0] * 0.8 + 0.2) green: (baseRGBA[1] * 0.8 + 0.2) "
         "blue: (baseRGBA[2] * 0.8 + 0.2) alpha: (baseRGBA[3] * 0.8 + 0.2)]"},
        {"highlight", 0, 0.2, TargetKind::IOSSwift, false,
         "UIColor(red: (baseRedComponent * 0.8 + 0.2), green: (baseGreenComponent * 0.8 + 0.2), "
         "blue: (baseBlueComponent * 0.8 + 0.2), alpha: (base.cgColor.alpha * 0.8 + 0.2))"},
        {"highlight", 0, 0.2, TargetKind::IOSSwift, true, "base.highlight(withLevel: 0.2)"},
        {"shadow", 1, 0.2, TargetKind::IOSObjectiveC, false,
         "[UIColor colorWithRed: (baseRGBA[0] * 0.8) green: (baseRGBA[1] * 0.8) blue: (baseRGBA[2] * 0.8) "
         "alpha: (baseRGBA[3] * 0.8 + 0.2)]"},
        {"saturation", 3, 0.5, TargetKind::MacOSObjectiveC, false,
         "[NSColor colorWithHue: base.hueComponent saturation: 0.5 brightness: base.brightnessComponent "
         "alpha: base.alphaComponent]"},
        {"saturation", 3, 0.5, TargetKind::IOSObjectiveC, false,
         "[UIColor colorWithHue: baseHSBA[0] saturation: 0.5 brightness: baseHSBA[2] alpha: baseHSBA[3]]"},
        {"hue", 4, 0.5, TargetKind::IOSSwift, false,
         "UIColor(hue: 0.5, saturation: baseSaturationComponent, brightness: baseBrightnessComponent, "
         "alpha: base.cgColor.alpha)"},
        {"brightness", 5, 0.5, TargetKind::MacOSSwift, false,
         "NSColor(hue: base.hueComponent, saturation: base.saturationComponent, brightness: 0.5, "
         "alpha: base.alphaComponent)"},
        {"unchanged", 6, 0.5, TargetKind::IOSObjectiveC, false, "base"},
        {"unchanged", 6, 0.5, TargetKind::MacOSSwift, false, "base"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " in " + targetKindName(c.kind));
        const auto derived = derive(QStringLiteral("derived%1").arg(index++), base, c.operation, c.amount);
        auto code = target(c.kind);
        code->setNeedsColorCategory(c.colorCategory);
        EXPECT_TEXT(creating(*code, derived), c.expression);
    }
}

TEST_F(TargetColorVisitor, IOSParentsDeclareTheComponentsTheirChildrenRead)
{
    const auto base = rgbColor(QStringLiteral("base"), 1, 0.5, 0);
    const auto light = derive(QStringLiteral("light"), base, 0, 0.2);
    const auto grey = derive(QStringLiteral("grey"), base, 3, 0);
    {
        auto code = target(TargetKind::IOSObjectiveC);
        creating(*code, light);
        creating(*code, grey);
        const qint64 bits = code->colorDeclarationRequests().value(base->key());
        EXPECT_EQ(bits, 1 | 2 | 4 | 8 | 16 | 64);
        EXPECT_TEXT(colorVisitorOf(*code, *base).declarationOfColor(base, *code, bits),
                    "UIColor* base = [UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1];\n"
                    "CGFloat baseRGBA[4];\n"
                    "[base getRed: &baseRGBA[0] green: &baseRGBA[1] blue: &baseRGBA[2] alpha: &baseRGBA[3]];\n\n"
                    "CGFloat baseHSBA[4];\n"
                    "[base getHue: &baseHSBA[0] saturation: &baseHSBA[1] brightness: &baseHSBA[2] "
                    "alpha: &baseHSBA[3]];\n\n");
        // Alpha alone declares no array.
        EXPECT_TEXT(colorVisitorOf(*code, *base).declarationOfColor(base, *code, 8),
                    "UIColor* base = [UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1];\n");
    }
    auto code = target(TargetKind::IOSSwift);
    creating(*code, light);
    EXPECT_TEXT(colorVisitorOf(*code, *base).declarationOfColor(base, *code, 1 | 2 | 4 | 8),
                "let base = UIColor(red: 1.000, green: 0.500, blue: 0.000, alpha: 1.000)\n"
                "var baseRedComponent: CGFloat = 1\nvar baseGreenComponent: CGFloat = 1\n"
                "var baseBlueComponent: CGFloat = 1\n"
                "base.getRed(&baseRedComponent, green: &baseGreenComponent, blue: &baseBlueComponent, alpha: nil)\n\n");
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("baseRedComponent")));
}

TEST_F(TargetColorVisitor, AColourDerivedFromAStyleClassColourInIOSSwiftReadsItsComponentsWhereItLives)
{
    const auto brand = rgbColor(QStringLiteral("brand"), 0, 0, 1);
    brand->setUsage(DLLibraryItem::UsageStyleClass);
    const auto light = derive(QStringLiteral("light"), brand, 0, 0.2);
    auto code = target(TargetKind::IOSSwift);
    EXPECT_TEXT(creating(*code, light),
                "UIColor(red: (brandRedComponent * 0.8 + 0.2), green: (brandGreenComponent * 0.8 + 0.2), "
                "blue: (brandBlueComponent * 0.8 + 0.2), alpha: (Looksmith.brand.cgColor.alpha * 0.8 + 0.2))");
    const qint64 bits = code->colorDeclarationRequests().value(brand->key());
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
        auto code = target(c.kind, {}, settings);
        auto& visitor = colorVisitorOf(*code, *brand);
        // Outside the cache a style-class colour gets no declaration.
        EXPECT_TEXT(visitor.declarationOfColor(brand, *code, 0), "");
        code->setIsGeneratingLooksmithCache(true);
        EXPECT_TEXT(visitor.declarationOfColor(brand, *code, 0), c.cache);
    }
}

TEST_F(TargetColorVisitor, BlendsFillsAndStrokes)
{
    const auto a = rgbColor(QStringLiteral("a"), 1, 0, 0);
    const auto b = rgbColor(QStringLiteral("b"), 0, 0, 1);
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
        EXPECT_TRUE(code->needsColorBlendCategory());
        EXPECT_TEXT(visitor.setFillOfColor(a, nullptr, *code), c.fill);
        EXPECT_TEXT(visitor.setStrokeOfColor(a, nullptr, *code), c.stroke);
        EXPECT_TRUE(code->colorDeclarationRequests().contains(a->key()));
    }
}

TEST_F(TargetColorVisitor, ADrawingMethodDeclaresAParentBeforeTheColourDerivedFromIt)
{
    const auto base = rgbColor(QStringLiteral("base"), 1, 0.5, 0);
    const auto grey = derive(QStringLiteral("grey"), base, 3, 0);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 20, 10);
    box->setFill(grey);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {box});
        code->generate();
        const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
        const bool swift = kind == TargetKind::MacOSSwift || kind == TargetKind::IOSSwift;
        const int parent = text.indexOf(swift ? QStringLiteral("let base = ") : QStringLiteral(" base = "));
        const int child = text.indexOf(swift ? QStringLiteral("let grey = ") : QStringLiteral(" grey = "));
        EXPECT_GE(parent, 0) << text.toStdString();
        EXPECT_GT(child, parent) << text.toStdString();
        if (kind == TargetKind::IOSObjectiveC)
            EXPECT_TRUE(text.contains(QStringLiteral("[base getHue: &baseHSBA[0]"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("![A-Za-z_]+!")))) << text.toStdString();
    }
}
