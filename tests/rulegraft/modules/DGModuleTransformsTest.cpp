// Transforms: single-step transforms turned into apply steps, identities
// (by number only) giving way to the transform below them, and what no rule
// of the module touches.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// A null tree prints as "(none)", so a failing row can still build its message when composing
// yields no tree at all.
std::string transformsText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// `what` labels the row in a failure message; `input` and `expected` are both tree notation that
// `ruleTree` parses, written as UTF-8 literals.
struct TransformsCase {
    const char* what;
    const char* input;
    const char* expected;
};

// Both sides go through the same `ruleTree` parser and are compared as trees, so spacing inside
// the literals has no effect on the result. A failing row does not end the loop: the rows after it
// are still checked.
void transformsExpectComposed(const ModuleRun& run, std::initializer_list<TransformsCase> cases)
{
    for (const TransformsCase& c : cases) {
        const DGTreeRef result = run.compose(ruleTree(QString::fromUtf8(c.input)));
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.expected));
        // The two descriptions are streamed to the right of the macro, so they are built just for
        // a row that fails.
        EXPECT_TRUE(DGTree::equal(result, expected))
            << c.what << "\n  got:      " << transformsText(result) << "\n  expected: " << transformsText(expected);
    }
}

} // namespace

TEST(DGModuleTransforms, NameAndLoading)
{
    // The module has to be there for both targets. `found` is declared inside the loop, so a hit
    // for 256 cannot stand in for a missing module at 1.
    for (const std::uint64_t target : {std::uint64_t(256), std::uint64_t(1)}) {
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
            if (module->className() == u"DGModule_Transforms_Optimizations")
                found = module;
        }
        // Stops the test here, because the lines below dereference `found`.
        ASSERT_TRUE(found) << target;
        EXPECT_EQ(found->name(), QStringLiteral("Transforms: Optimizations"));
        // The composing map is all it gives.
        EXPECT_FALSE(found->composingMap().empty());
        // With no composing rules, no pruning map and no unparsing map, every rewrite checked in
        // this suite has to come from the composing map.
        EXPECT_TRUE(found->composingRules().empty() && found->pruningMap().empty() && found->unparsingMap().empty());
    }
}

TEST(DGModuleTransforms, Steps)
{
    // A step counts as an identity when its numbers are exactly 0 or 360 for a rotation, 1 and 1
    // for a Size, 0 and 0 for a Point. It then gives way to its inner transform, or to
    // IdentityTransform{} when it has none. In the chain row the innermost zero offset becomes
    // IdentityTransform{}, the 2 by 3 scale keeps that as its `transform`, and the outer 360 then
    // yields the scale step. A Transform with two or three steps, or with just an inner transform,
    // stays as written.
    transformsExpectComposed(ModuleRun::withModules({QStringLiteral("DGModule_Transforms_Optimizations")}), {
        {"a full turn is the identity", "Transform{rotation: 360}", "IdentityTransform{}"},
        {"no turn is the identity", "Transform{rotation: 0}", "IdentityTransform{}"},
        {"a rotation without inner transform has none either", "Transform{rotation: 45}", "TransformApplyRotation{rotation: 45}"},
        {"-360 is no identity", "Transform{rotation: -360}", "TransformApplyRotation{rotation: -360}"},
        {"720 is no identity", "Transform{rotation: 720}", "TransformApplyRotation{rotation: 720}"},
        {"a rotation given as an expression is kept", R"x(Transform{rotation: "angle"})x",
         R"x(TransformApplyRotation{rotation: "angle"})x"},
        {"the offset inside a zero rotation", "Transform{transform: Transform{offset: Point{x: 10, y: 20}}, rotation: 0}",
         "TransformApplyOffset{x: 10, y: 20}"},
        {"a unit scale gives its inner transform", R"x(Transform{transform: "t", scale: Size{width: 1, height: 1}})x", R"x("t")x"},
        {"a unit scale gives its inner step, already rewritten",
         "Transform{transform: Transform{rotation: 30}, scale: Size{width: 1, height: 1}}", "TransformApplyRotation{rotation: 30}"},
        {"one zero component is not enough", "Transform{offset: Point{x: 0, y: 5}}", "TransformApplyOffset{x: 0, y: 5}"},
        {"a zero offset is the identity", "Transform{offset: Point{x: 0, y: 0}}", "IdentityTransform{}"},
        {"one unit factor is not enough", "Transform{scale: Size{width: 2, height: 1}}", "TransformApplyScale{width: 2, height: 1}"},
        {"a chain resolves from the inside out; the innermost identity stays the scale's base",
         "Transform{transform: Transform{transform: Transform{offset: Point{x: 0, y: 0}}, scale: Size{width: 2, height: 3}}, rotation: 360}",
         "TransformApplyScale{transform: IdentityTransform{}, width: 2, height: 3}"},
        {"steps on a variable", R"x(Transform{transform: Transform{transform: "base", rotation: 90}, offset: Point{x: 1, y: 2}})x",
         R"x(TransformApplyOffset{transform: TransformApplyRotation{transform: "base", rotation: 90}, x: 1, y: 2})x"},
        {"an inner identity transform is kept", "Transform{transform: IdentityTransform{}, rotation: 45}",
         "TransformApplyRotation{transform: IdentityTransform{}, rotation: 45}"},
        {"an identity step over the identity", "TransformApplyIdentity{transform: IdentityTransform{}}", "IdentityTransform{}"},
        {"an offset that is no Point", R"x(Transform{offset: "p"})x", R"x(Transform{offset: "p"})x"},
        {"a Scale node is not a Size", "Transform{scale: Scale{horizontal: 1, vertical: 1}}",
         "Transform{scale: Scale{horizontal: 1, vertical: 1}}"},
        {"two steps", "Transform{rotation: 45, offset: Point{x: 1, y: 2}}", "Transform{rotation: 45, offset: Point{x: 1, y: 2}}"},
        {"a graphic's placement with all three steps",
         "Transform{rotation: 0, scale: Scale{horizontal: 1, vertical: 1}, offset: Point{x: 0, y: 0}}",
         "Transform{rotation: 0, scale: Scale{horizontal: 1, vertical: 1}, offset: Point{x: 0, y: 0}}"},
        {"only an inner transform", R"x(Transform{transform: "t"})x", R"x(Transform{transform: "t"})x"},
    });
}

// Values are folded before the step is looked at: a sum that makes a full
// turn is the identity.
TEST(DGModuleTransforms, FoldedValues)
{
    // The math module has to be part of the run, because the identity test compares plain numbers
    // and would see an expression otherwise. Here 180 + 180 folds to 360, which drops the
    // rotation, and 3 - 3 folds to 0, so the offset is 0, 0 and the inner "t" remains.
    transformsExpectComposed(
        ModuleRun::withModules({QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Transforms_Optimizations")}), {
            {"a folded full turn", "Transform{rotation: StaticMath{expression: Plus{left: 180, right: 180}}}", "IdentityTransform{}"},
            {"a folded zero offset", R"x(Transform{transform: "t", offset: Point{x: StaticMath{expression: Minus{left: 3, right: 3}}, y: 0}})x",
             R"x("t")x"},
        });
}
