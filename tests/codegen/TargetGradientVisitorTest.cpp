// The gradient visitors of the four drawing-API targets: the two-colour
// shortcut and the entries macOS keeps, the location formats, declarations
// of local and style-class gradients, the Swift constructor expressions and
// the clean-up by memory management.

#include "TargetVisitorsTestSupport.h"
#include "codegen/targets/DLCodeTargetGradient.h"
#include "codegen/targets/DLCodeSwiftVisitors.h"
#include "model/library/DLGradient.h"

#include <gtest/gtest.h>

namespace {

// Rows build their gradient with fade() and reach the visitor through gradientVisitorOf(), so the
// expected texts can rely on the fixed identifier fade and on the colour names given in the row.
class TargetGradientVisitor : public TargetVisitorTest {
protected:
    // A gradient "fade" of the named colours at the locations with the given
    // midpoints (relative positions between neighbouring stops).
    std::shared_ptr<DLGradient> fade(const std::vector<const char*>& colors, const std::vector<double>& locations,
                                     const std::vector<double>& midpoints)
    {
        // Rows reuse the identifiers fade, sky and sea, so the library is emptied before they are
        // added again.
        startOver();
        std::vector<std::shared_ptr<DLLibraryItem>> items;
        // The colours share the same components. That does no harm, because the generated texts
        // refer to them by name and not by value.
        for (const char* name : colors)
            items.push_back(rgbColor(QLatin1String(name), 0.2, 0.4, 0.6));
        // The gradient has to exist before the midpoints, since each linearity step is created
        // with a reference to it.
        auto g = library->addGradientWithName(QStringLiteral("fade"), items, locations);
        DLGradient::LinearitySteps steps;
        // Adds one step per gap between neighbouring stops, so n stops normally need n - 1
        // midpoints. Nothing here enforces that, which lets the mismatched row pass two midpoints
        // for two stops.
        for (const double m : midpoints)
            steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(m, g));
        g->setLinearitySteps(steps);
        return g;
    }
    // A missing or wrong visitor fails the test without ending it, and the fallback supplies a
    // usable reference for the rest of the row.
    static DLCodeProcedural_Gradient& gradientVisitorOf(DLCodeProcedural& code, const DLGradient& gradient)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Gradient*>(code.codeGenClassOfObject(gradient));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Gradient>();
    }
};

} // namespace

TEST_F(TargetGradientVisitor, DeclarationsPerTarget)
{
    struct Case {
        const char* what;
        std::vector<const char*> colors;
        std::vector<double> locations;
        std::vector<double> midpoints;
        TargetKind kind;
        const char* declaration;
    };
    // The two-colour shortcut exists for macOS only; the iOS targets write out the locations even
    // for 0 and 1. A midpoint of 0.3 between stops at 0 and 1 adds an entry at 0 + 0.3 * 1 = 0.3
    // with a 0.5 blend, while a midpoint of 0.5 adds none. The macOS texts format that location as
    // 0.30 and the ends as 0.0 and 1.0, the iOS ones as 0.3, 0 and 1. In the row with stops at 0,
    // sky is dropped first, and the remaining sea at 0 and sand at 1 then qualify for the
    // shortcut.
    const Case cases[] = {
        {"two stops, centred", {"sky", "sea"}, {0, 1}, {0.5}, TargetKind::MacOSObjectiveC,
         "NSGradient* fade = [[NSGradient alloc] initWithStartingColor: sky endingColor: sea];\n"},
        {"two stops, centred", {"sky", "sea"}, {0, 1}, {0.5}, TargetKind::MacOSSwift,
         "let fade = NSGradient(starting: sky, ending: sea)!\n"},
        {"two stops, centred", {"sky", "sea"}, {0, 1}, {0.5}, TargetKind::IOSObjectiveC,
         "CGFloat fadeLocations[] = {0, 1};\n"
         "CGGradientRef fade = CGGradientCreateWithColors(NULL, (__bridge CFArrayRef)@[(id)sky.CGColor, "
         "(id)sea.CGColor], fadeLocations);\n"},
        {"two stops, centred", {"sky", "sea"}, {0, 1}, {0.5}, TargetKind::IOSSwift,
         "let fade = CGGradient(colorsSpace: nil, colors: [sky.cgColor, sea.cgColor] as CFArray, locations: [0, 1])!\n"},
        // A midpoint off the centre adds the half blend at its location.
        {"midpoint at 0.3", {"sky", "sea"}, {0, 1}, {0.3}, TargetKind::MacOSObjectiveC,
         "NSGradient* fade = [[NSGradient alloc] initWithColorsAndLocations: \n"
         "    sky, 0.0, \n"
         "    [sky blendedColorWithFraction: 0.5 ofColor: sea], 0.30, \n"
         "    sea, 1.0, nil];\n"},
        {"midpoint at 0.3", {"sky", "sea"}, {0, 1}, {0.3}, TargetKind::MacOSSwift,
         "let fade = NSGradient(colors: [sky, sky.blended(withFraction: 0.5, of: sea)!, sea], "
         "atLocations: [0.0, 0.30, 1.0], colorSpace: NSColorSpace.sRGB)!\n"},
        {"midpoint at 0.3", {"sky", "sea"}, {0, 1}, {0.3}, TargetKind::IOSSwift,
         "let fade = CGGradient(colorsSpace: nil, colors: [sky.cgColor, sky.blended(withFraction: 0.5, of: "
         "sea).cgColor, sea.cgColor] as CFArray, locations: [0, 0.3, 1])!\n"},
        // The shortcut needs exactly 0 and 1.
        {"first stop at 0.1", {"sky", "sea"}, {0.1, 1}, {0.5}, TargetKind::MacOSSwift,
         "let fade = NSGradient(colors: [sky, sea], atLocations: [0.10, 1.0], colorSpace: NSColorSpace.sRGB)!\n"},
        {"last stop at 0.9", {"sky", "sea"}, {0, 0.9}, {0.5}, TargetKind::MacOSObjectiveC,
         "NSGradient* fade = [[NSGradient alloc] initWithColorsAndLocations: \n    sky, 0.0, \n    sea, 0.90, nil];\n"},
        // Of several stops at 0 the last remains.
        {"stops at 0", {"sky", "sea", "sand"}, {0, 0, 1}, {0.5, 0.5}, TargetKind::MacOSSwift,
         "let fade = NSGradient(starting: sea, ending: sand)!\n"},
        {"three stops", {"sky", "sea", "sand"}, {0, 0.5, 1}, {0.5, 0.5}, TargetKind::MacOSSwift,
         "let fade = NSGradient(colors: [sky, sea, sand], atLocations: [0.0, 0.50, 1.0], colorSpace: "
         "NSColorSpace.sRGB)!\n"},
        {"three stops", {"sky", "sea", "sand"}, {0, 0.5, 1}, {0.5, 0.5}, TargetKind::IOSObjectiveC,
         "CGFloat fadeLocations[] = {0, 0.5, 1};\n"
         "CGGradientRef fade = CGGradientCreateWithColors(NULL, (__bridge CFArrayRef)@[(id)sky.CGColor, "
         "(id)sea.CGColor, (id)sand.CGColor], fadeLocations);\n"},
        // Stops and midpoints that do not match give empty lists.
        {"mismatched", {"sky", "sea"}, {0, 1}, {0.5, 0.5}, TargetKind::MacOSSwift,
         "let fade = NSGradient(colors: [], atLocations: [], colorSpace: NSColorSpace.sRGB)!\n"},
    };
    for (const Case& c : cases) {
        // Several rows share a description, so the target name is needed to identify the failing
        // one.
        SCOPED_TRACE(std::string(c.what) + ", " + targetKindName(c.kind));
        auto g = fade(c.colors, c.locations, c.midpoints);
        auto code = target(c.kind);
        EXPECT_TEXT(gradientVisitorOf(*code, *g).declarationsOfGradient(g, *code), c.declaration);
    }
}

TEST_F(TargetGradientVisitor, EntriesMacOSKeeps)
{
    struct Case {
        QStringList colors;
        std::vector<double> locations;
        QStringList keptColors;
        std::vector<double> keptLocations;
    };
    // Everything before the last entry that lies at or very near 0 is dropped. In the first row
    // 0.0005 counts as near 0, so a goes, and b keeps its 0.0005 without being rounded to 0. In
    // the second row b at 0 comes after a at 0.5, so a is dropped although its own location is not
    // near 0. Empty lists stay empty.
    const Case cases[] = {
        {{"a", "b", "c"}, {0, 0.0005, 1}, {"b", "c"}, {0.0005, 1}},
        {{"a", "b"}, {0.5, 0}, {"b"}, {0}},
        {{"a", "b", "c"}, {0, 0.5, 1}, {"a", "b", "c"}, {0, 0.5, 1}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // keptGradientEntries() edits both lists in place, so it works on copies and the const
        // table stays intact for the failure message.
        QStringList colors = c.colors;
        std::vector<double> locations = c.locations;
        codegen::keptGradientEntries(&colors, &locations);
        EXPECT_EQ(colors, c.keptColors) << c.colors.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(locations, c.keptLocations);
    }
}

TEST_F(TargetGradientVisitor, StyleClassGradientsAndCleanUp)
{
    struct Case {
        TargetKind kind;
        qint64 memoryManagement;
        bool styleClass;
        // Null skips the declaration check, whereas an empty string demands that nothing is
        // declared.
        const char* declaration;
        const char* cleanUp;
    };
    // On macOS the values 0 and 2 release a local gradient and 1 does not. A CGGradientRef is a
    // Core Foundation type, so iOS Objective-C releases it under 1 as well; there the setting only
    // decides whether the array cast carries __bridge. Style-class gradients are assigned to _fade
    // and get no clean-up, and in Swift they produce no declaration at this point.
    const Case cases[] = {
        {TargetKind::MacOSObjectiveC, 0, false, nullptr, "[fade release];\n"},
        {TargetKind::MacOSObjectiveC, 2, false, nullptr, "[fade release];\n"},
        {TargetKind::MacOSObjectiveC, 1, false, nullptr, ""},
        // The colours of a style-class gradient belong to the style class too.
        {TargetKind::MacOSObjectiveC, 0, true,
         "_fade = [[NSGradient alloc] initWithStartingColor: Looksmith.sky endingColor: Looksmith.sea];\n", ""},
        {TargetKind::IOSObjectiveC, 0, false,
         "CGFloat fadeLocations[] = {0, 1};\n"
         "CGGradientRef fade = CGGradientCreateWithColors(NULL, (CFArrayRef)@[(id)sky.CGColor, (id)sea.CGColor], "
         "fadeLocations);\n",
         "CGGradientRelease(fade);\n"},
        {TargetKind::IOSObjectiveC, 1, false, nullptr, "CGGradientRelease(fade);\n"},
        // The locations array is declared for a style-class gradient too.
        {TargetKind::IOSObjectiveC, 1, true,
         "CGFloat fadeLocations[] = {0, 1};\n"
         "_fade = CGGradientCreateWithColors(NULL, (__bridge CFArrayRef)@[(id)Looksmith.sky.CGColor, "
         "(id)Looksmith.sea.CGColor], "
         "fadeLocations);\n",
         ""},
        {TargetKind::MacOSSwift, 0, true, "", ""},
        {TargetKind::IOSSwift, 0, true, "", ""},
        {TargetKind::IOSSwift, 0, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + ", memory management " + std::to_string(c.memoryManagement) +
                     (c.styleClass ? ", style class" : ", local"));
        auto g = fade({"sky", "sea"}, {0, 1}, {0.5});
        // Only the gradient is marked here; sky and sea are left as they were created, yet the
        // expected text names them through Looksmith.
        if (c.styleClass)
            g->setUsage(DLLibraryItem::UsageStyleClass);
        TargetSettings settings;
        settings.memoryManagement = c.memoryManagement;
        auto code = target(c.kind, {}, settings);
        auto& visitor = gradientVisitorOf(*code, *g);
        if (c.declaration)
            EXPECT_TEXT(visitor.declarationsOfGradient(g, *code), c.declaration);
        // Runs for every row, including those that never asked for the declaration, so the
        // clean-up must not depend on an earlier declarationsOfGradient() call.
        EXPECT_TEXT(visitor.cleanUpOfGradient(g, *code), c.cleanUp);
        // Named through the style class, or by the identifier.
        EXPECT_TEXT(visitor.usageExpressionOfGradient(g, nullptr, *code),
                    c.styleClass ? "Looksmith.fade" : "fade");
        // Rows with a null declaration get here without calling declarationsOfGradient(), so the
        // request has to be recorded without it.
        EXPECT_TRUE(code->gradientDeclarationRequests().contains(g.get()));
    }
}

// Checks the bare constructor, without let, a name or a line end. A style-class gradient has an
// empty Swift declaration in the test above, but its full expression must still be available here.
TEST_F(TargetGradientVisitor, SwiftConstructorExpressions)
{
    // One gradient serves both targets, so it is built once ahead of the loop.
    auto g = fade({"sky", "sea"}, {0, 1}, {0.5});
    g->setUsage(DLLibraryItem::UsageStyleClass);
    const struct {
        TargetKind kind;
        const char* expression;
    } cases[] = {
        {TargetKind::MacOSSwift, "NSGradient(starting: Looksmith.sky, ending: Looksmith.sea)!"},
        {TargetKind::IOSSwift,
         "CGGradient(colorsSpace: nil, colors: [Looksmith.sky.cgColor, Looksmith.sea.cgColor] as CFArray, locations: "
         "[0, 1])!"},
    };
    // Here the colours are marked explicitly, so their Looksmith prefix does not hinge on the
    // usage of the gradient.
    for (const auto* item : {"sky", "sea"})
        library->itemWithIdentifier(QLatin1String(item))->setUsage(DLLibraryItem::UsageStyleClass);
    for (const auto& c : cases) {
        auto code = target(c.kind);
        // Casts to the type that offers expressionOfGradient(), which the gradient visitors of
        // both Swift targets must provide.
        auto* expressions = dynamic_cast<DLCodeSwiftGradientExpressions*>(code->codeGenClassOfObject(*g));
        // Fatal, because the pointer is used in the next statement; a failure for the first target
        // also skips the second.
        ASSERT_TRUE(expressions) << targetKindName(c.kind);
        EXPECT_TEXT(expressions->expressionOfGradient(g, *code), c.expression) << targetKindName(c.kind);
    }
}
