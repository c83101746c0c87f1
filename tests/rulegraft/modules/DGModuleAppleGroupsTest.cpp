// Apple drawing statements: group and symbol sections. The modules run on
// hand-made trees (with the shapes module, which they build on, and the
// math module), compared as whole composed trees; then over the
// generated-code check's documents (groups, symbols, runGroups,
// runSymbols) through every module of the application's four Apple targets.
#include "rulegraft/modules/AppleDrawingRun.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace appledrawing;

// The blend-mode request as the blending module answers it: 0 normal, any
// other mode a node of its own.
const char* const kBlendModes = R"x(
composing map:
- BlendMode{blendMode: $mode}
  - when `$mode` matches `0`: `BlendModeNormal{}`
  - otherwise: `BlendModeOther{blendMode: $mode}`
)x";

// Loads the group, shape and math modules together with a module made from the kBlendModes rules,
// so the blend-mode nodes in the expected trees are the ones those rules give: mode 0 becomes
// BlendModeNormal{}, mode 3 becomes BlendModeOther{blendMode: 3}. Changing kBlendModes therefore
// changes the expectations of both the group and the symbol cases.
ModuleRun appleGroupsRun(quint64 target = 2)
{
    // The named modules come first, the extra rule modules second, and the configuration last. The
    // members M1{} and M2{} of the test groups are matched by no rule of these modules and come
    // out as they went in.
    return ModuleRun::withModules({QStringLiteral("DGModule_Groups"), QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Code_Math")},
                                  {DGModuleTestFromRules(QStringLiteral("BlendModes"), kBlendModes)}, appleConfiguration(target));
}

// ---- loading ---------------------------------------------------------------------------

TEST(DGModuleAppleGroupsLoading, GroupsAndSymbolsForThisApplicationsAppleTargets)
{
    // Both modules are held to the same conditions, checked on two axes: which target is
    // configured, and which application. A change to the load condition of one module alone fails
    // here under that module's name.
    for (const char* module : {"DGModule_Groups", "DGModule_Symbols"}) {
        for (quint64 target : kAppleTargets)
            EXPECT_TRUE(appleLoads(QString::fromLatin1(module), appleConfiguration(target))) << module << " for " << target;
        // Numbers outside the accepted set must be refused, not merely ignored. A load condition
        // that became too wide would show here and not in the composed cases, which run only with
        // accepted targets.
        for (quint64 target : {256, 512})
            EXPECT_FALSE(appleLoads(QString::fromLatin1(module), appleConfiguration(target))) << module << " for " << target;
        // A fresh configuration for each module, because the next line changes it in place through
        // the pointer. Its target is the one the runs below use by default, so a refusal points to
        // the application and not to the target.
        const DGConfigurationPtr other = appleConfiguration(2);
        other->setApplication(2);
        EXPECT_FALSE(appleLoads(QString::fromLatin1(module), other)) << module;
    }
}

// ---- groups --------------------------------------------------------------------------------

#define GRP_RECT "Rectangle{x: StaticMath{expression: 10}, y: StaticMath{expression: 20}, width: StaticMath{expression: 30}, height: StaticMath{expression: 40}}"
// What GRP_RECT becomes once the math module has folded it: the StaticMath wrappers go and the
// plain numbers stay. The two macros describe the same rectangle and have to be changed together.
#define GRP_RECT_VALUE "Rectangle{x: 10, y: 20, width: 30, height: 40}"
// Macros and not constants, because QStringLiteral and the neighbouring string pieces need real
// literals that the compiler can join. The mask's own rectangle and the oval's are both GRP_RECT,
// so one set of numbers serves the input and the expected path.
#define GRP_MASK                                                                                                            \
    "Clip{identifier: \"mask\", name: \"Mask\", transform: IdentityTransform{}, rectangle: " GRP_RECT ", autoresizing: null, " \
    "path: Oval{rectangle: " GRP_RECT "}}"
// The path is built under the two-part name ["mask", "Path"], and the clip refers to that same
// name, so the build has to come first. The closing BlankLine{} is part of the macro, which is why
// a case using it adds no blank line of its own between the mask and the members.
#define GRP_MASK_SECTION                                                                                                    \
    "CommentedSection{title: \"Mask\", extraLine: false, content: [BuildPath{identifier: [\"mask\", \"Path\"], path: Oval{rectangle: " \
    GRP_RECT_VALUE "}}, ApplyPathClip{path: [\"mask\", \"Path\"]}]}, BlankLine{}"

// A group as the conversion gives it, with one key or another changed.
struct AppleGroup {
    // The fields hold text in the tree notation, not C++ values, so a field can take a literal
    // such as true or a whole node such as LibraryVariable{...}. Nothing checks the text until the
    // tree is parsed.
    QString isVisible = QStringLiteral("true");
    // Set by the case and not worked out from the other fields. A case that changes opacity, blend
    // mode or shadow has to set this to true as well if it expects a TransparencyLayer.
    QString isIsolated = QStringLiteral("false");
    // Two distinct members, so that a lost, doubled or swapped member changes the expected
    // SectionList.
    QString graphics = QStringLiteral("[M1{}, M2{}]");
    // No shadow still arrives wrapped as an expression. Whenever the drawing state is saved it
    // comes out as ApplyShadow{shadow: null}; the statement is not dropped.
    QString shadow = QStringLiteral("StaticMath{expression: null}");
    QString opacity = QStringLiteral("StaticMath{expression: 1}");
    // Matched against the two branches of kBlendModes, so any value other than 0 keeps its number
    // in the expected tree.
    QString blendMode = QStringLiteral("0");
    QString transform = QStringLiteral("IdentityTransform{}");
    // Takes null for no mask, a Clip node such as GRP_MASK, or a HiddenShape, which ends up with
    // the same result as null.
    QString clip = QStringLiteral("null");
    // True asks for the rectangle's declaration under the name "pair". With false the declaration
    // still appears when a mask bounds a layer, because that layer refers to the rectangle by
    // name.
    QString resizes = QStringLiteral("false");

    // Gives the whole Group node as text. All nine values go into one arg() call, which fills the
    // markers in a single pass, so a percent sign inside a value would not be taken for another
    // marker. The order of the arguments has to follow the marker numbers.
    QString text() const
    {
        return QStringLiteral("Group{name: \"Pair\", identifier: \"pair\", isVisible: %1, isIsolated: %2, graphics: %3, shadow: %4, opacity: %5, "
                              "blendMode: %6, transform: %7, autoresizing: null, rectangle: " GRP_RECT ", clip: %8, resizes: %9}")
            .arg(isVisible, isIsolated, graphics, shadow, opacity, blendMode, transform, clip, resizes);
    }
};

// Starts from the plain group above, lets the callback alter it and returns it by value. Each case
// thus names only the keys that matter to it, and no change can leak into the next case.
AppleGroup appleGroup(const std::function<void(AppleGroup&)>& change)
{
    AppleGroup group;
    change(group);
    return group;
}

// The section in its scope around the content (flat, in the notation).
std::string groupSection(const char* content)
{
    // The content is pasted in as it stands: callers pass either a bracketed list or a single
    // NestedDrawingState without brackets. The case with a visibility expression writes its
    // section out in full, because there an If and a Scope take the place of the DetachedScope.
    return std::string("CommentedSection{title: \"Pair\", extraLine: false, content: DetachedScope{content: ") + content + "}}";
}

// Read together, the cases separate three decisions. The drawing state is saved for an opacity
// other than 1, a visible mask, or a shadow with a transform, but not for isolation alone. The
// layer follows isIsolated. The rectangle is declared for a resizing group, or when a mask gives
// the layer its bounds.
TEST(DGModuleAppleGroups, SectionsByDrawingStateLayerAndMask)
{
    // One run serves all cases, and each case has its own input tree.
    const ModuleRun run = appleGroupsRun();
    // The expected text is a std::string because groupSection joins it at run time; the array owns
    // it for as long as the loop needs its characters.
    const struct {
        const char* what;
        AppleGroup group;
        std::string composed;
    } cases[] = {
        {"plain: only the members in the group's scope", AppleGroup(), groupSection("[SectionList{sections: [M1{}, M2{}]}]")},
        {"plain and resizing: the rectangle named by the group's identifier, then a blank line",
         appleGroup([](AppleGroup& g) { g.resizes = QStringLiteral("true"); }),
         groupSection("[Declaration{type: TypeRectangle{}, identifier: \"pair\", value: " GRP_RECT_VALUE "}, BlankLine{}, SectionList{sections: [M1{}, M2{}]}]")},
        {"isolated only by a member's blend mode: a layer without rectangle, no saved state",
         appleGroup([](AppleGroup& g) { g.isIsolated = QStringLiteral("true"); }),
         groupSection("[TransparencyLayer{content: [SectionList{sections: [M1{}, M2{}]}]}]")},
        {"opacity 0.5: saved state, alpha, the layer, no blank lines",
         appleGroup([](AppleGroup& g) {
             // Once the opacity differs from 1 the whole state is written in a fixed order:
             // shadow, alpha, blend mode, then the layer. The null shadow and the normal blend
             // mode get their statements too, although neither was changed.
             g.isIsolated = QStringLiteral("true");
             g.opacity = QStringLiteral("StaticMath{expression: 0.5}");
         }),
         groupSection("NestedDrawingState{content: [ApplyShadow{shadow: null}, ApplyAlpha{alpha: 0.5}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                      "TransparencyLayer{content: [SectionList{sections: [M1{}, M2{}]}]}]}")},
        {"opacity 0.5 and resizing: the rectangle before the layer",
         appleGroup([](AppleGroup& g) {
             // Adds resizing to the case before. The declaration lands inside the saved state,
             // after the blend mode and before the layer, yet the layer itself still names no
             // rectangle: resizing declares it, and only a mask makes the layer use it.
             g.isIsolated = QStringLiteral("true");
             g.opacity = QStringLiteral("StaticMath{expression: 0.5}");
             g.resizes = QStringLiteral("true");
         }),
         groupSection("NestedDrawingState{content: [ApplyShadow{shadow: null}, ApplyAlpha{alpha: 0.5}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                      "Declaration{type: TypeRectangle{}, identifier: \"pair\", value: " GRP_RECT_VALUE "}, "
                      "TransparencyLayer{content: [SectionList{sections: [M1{}, M2{}]}]}]}")},
        {"masked, not isolated: the mask's section first, blank lines around, no rectangle",
         appleGroup([](AppleGroup& g) { g.clip = QStringLiteral(GRP_MASK); }),
         groupSection("NestedDrawingState{content: [ApplyShadow{shadow: null}, ApplyAlpha{alpha: 1}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                      "BlankLine{}, " GRP_MASK_SECTION ", SectionList{sections: [M1{}, M2{}]}, BlankLine{}]}")},
        {"masked and isolated: the layer bounded by the rectangle, which is declared",
         appleGroup([](AppleGroup& g) {
             // With both a mask and a layer, the mask's section moves inside the layer and the two
             // blank lines of the unisolated case disappear. The layer names "pair" as its
             // rectangle, so the declaration has to precede it even though resizes stays false.
             g.clip = QStringLiteral(GRP_MASK);
             g.isIsolated = QStringLiteral("true");
             // Mode 3 falls into the otherwise branch of kBlendModes. The opacity is left at 1,
             // and ApplyAlpha{alpha: 1} is still expected.
             g.blendMode = QStringLiteral("3");
         }),
         groupSection("NestedDrawingState{content: [ApplyShadow{shadow: null}, ApplyAlpha{alpha: 1}, ApplyBlendMode{blendMode: BlendModeOther{blendMode: 3}}, "
                      "Declaration{type: TypeRectangle{}, identifier: \"pair\", value: " GRP_RECT_VALUE "}, "
                      "TransparencyLayer{rectangle: \"pair\", content: [" GRP_MASK_SECTION ", SectionList{sections: [M1{}, M2{}]}]}]}")},
        {"a shadow and a transform: the transform's steps first, then the shadow",
         appleGroup([](AppleGroup& g) {
             // One Transform node becomes three steps in the order offset, rotation, scale, all
             // before the shadow. The order is part of the result, since Core Graphics applies
             // each step in the coordinates left by the earlier ones. A rotation of 20 is expected
             // as -20, and a scale of 1 by 1 is still written.
             g.isIsolated = QStringLiteral("true");
             // The shadow is a library node inside the expression wrapper. Folding takes off the
             // wrapper and passes the node, with its isLocal flag, on to ApplyShadow.
             g.shadow = QStringLiteral("StaticMath{expression: LibraryShadow{identifier: \"drop\", isLocal: true}}");
             g.transform = QStringLiteral("Transform{rotation: StaticMath{expression: 20}, scale: Scale{horizontal: 1, vertical: 1}, "
                                          "offset: Point{x: StaticMath{expression: 5}, y: StaticMath{expression: 6}}}");
         }),
         groupSection("NestedDrawingState{content: [ApplyTransform{offset: Point{x: 5, y: 6}}, ApplyTransform{rotation: -20}, "
                      "ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}}, ApplyShadow{shadow: LibraryShadow{identifier: \"drop\", isLocal: true}}, "
                      "ApplyAlpha{alpha: 1}, ApplyBlendMode{blendMode: BlendModeNormal{}}, TransparencyLayer{content: [SectionList{sections: [M1{}, M2{}]}]}]}")},
        {"no members", appleGroup([](AppleGroup& g) { g.graphics = QStringLiteral("[]"); }), groupSection("[SectionList{sections: []}]")},
        {"visibility by an expression: under a condition",
         appleGroup([](AppleGroup& g) { g.isVisible = QStringLiteral("LibraryVariable{identifier: \"shown\", isLocal: true}"); }),
         "CommentedSection{title: \"Pair\", extraLine: false, content: [If{condition: LibraryVariable{identifier: \"shown\", isLocal: true}}, "
         "Scope{content: [SectionList{sections: [M1{}, M2{}]}]}, NewLine{}]}"},
        // The shapes module deletes a hidden mask (a HiddenShape): the
        // members are drawn unclipped, as without a mask.
        {"a hidden mask: drawn as a group without mask", appleGroup([](AppleGroup& g) { g.clip = QStringLiteral("HiddenShape{name: \"Mask\"}"); }),
         groupSection("[SectionList{sections: [M1{}, M2{}]}]")},
        {"a hidden mask, isolated: a layer without rectangle",
         appleGroup([](AppleGroup& g) {
             // If the hidden mask still counted as present, the layer would get rectangle: "pair"
             // and a declaration before it. The expected text is the same as for the unmasked
             // group with opacity 0.5.
             g.clip = QStringLiteral("HiddenShape{name: \"Mask\"}");
             g.isIsolated = QStringLiteral("true");
             g.opacity = QStringLiteral("StaticMath{expression: 0.5}");
         }),
         groupSection("NestedDrawingState{content: [ApplyShadow{shadow: null}, ApplyAlpha{alpha: 0.5}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                      "TransparencyLayer{content: [SectionList{sections: [M1{}, M2{}]}]}]}")},
    };
    for (const auto& c : cases) {
        // The byte array needs a name because the case passes constData(), a pointer into it,
        // which has to stay valid through the comparison.
        const QByteArray input = c.group.text().toUtf8();
        expectAppleComposed(run, {{c.what, input.constData(), c.composed.c_str()}});
    }
}

// Covers the edges of the rules. A Group node lacking a key must come back exactly as it went in,
// not half converted. The name for a clip rectangle comes from the group's identifier and not from
// the mask's, giving ["pair", "Rect"]. A null clip and an absent one are treated alike: both
// requests vanish and the expected text is empty.
TEST(DGModuleAppleGroups, GroupLackingAKeyIsLeftAndClipRectangleName)
{
    const ModuleRun run = appleGroupsRun();
    expectAppleComposed(
        run, {{"no resizes key: unchanged", R"x(Group{name: "G", identifier: "g", isVisible: true, isIsolated: false, graphics: [], shadow: null, opacity: 1, blendMode: 0, autoresizing: null, rectangle: R{}, clip: null})x",
               R"x(Group{name: "G", identifier: "g", isVisible: true, isIsolated: false, graphics: [], shadow: null, opacity: 1, blendMode: 0, autoresizing: null, rectangle: R{}, clip: null})x"},
              {"clip rectangle with a mask: the identifier and Rect", R"x(GroupClipRect{identifier: "pair", clip: Clip{identifier: "mask"}})x", R"x(["pair", "Rect"])x"},
              {"clip rectangle without a mask", R"x([GroupClipRect{identifier: "pair", clip: null}, GroupClipRect{identifier: "pair"}])x", ""}});
}

// ---- symbols -------------------------------------------------------------------------------

ModuleRun appleSymbolsRun(quint64 target = 2)
{
    // The resizing module's name is spelled the same way in sections() below. Modules are picked
    // by these strings, so altering the letters in one place would ask for a different module.
    return ModuleRun::withModules({QStringLiteral("DGModule_Symbols"), QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Code_Math"),
                                   QStringLiteral("DGModule_Methods_Resizing_SwiftOrObjecitveC"), QStringLiteral("DGModule_General_Sequences")},
                                  {DGModuleTestFromRules(QStringLiteral("BlendModes"), kBlendModes)}, appleConfiguration(target));
}

// An instance 90 × 45 at (10, 20) of a 60 × 30 canvas as the conversion
// gives it, with one key or another changed.
struct AppleSymbol {
    // With the fixed 60 × 30 canvas in text(), 90 × 45 makes both ratios 1.5. Setting the size to
    // 60 × 30 is how a case reaches the branch without a scale.
    QString width = QStringLiteral("90");
    QString height = QStringLiteral("45");
    // Reaches the expected tree only as the flag of FlipContext. That node is expected for both
    // values, so the flag decides what the flip does and not whether it is there.
    QString isDownwards = QStringLiteral("true");
    // When true, the instance's size is handed to the canvas as arguments and the context is not
    // scaled.
    QString isScalable = QStringLiteral("false");
    // When true, the canvas takes a frame of its own through a SymbolFrameArgument. This too
    // replaces the scaling of the context.
    QString isResizable = QStringLiteral("false");
    // The canvas's origin, used unchanged for the last move before the call. A case with a
    // SymbolFrameArgument has to repeat the same point inside that argument, because text() does
    // not copy it over.
    QString origin = QStringLiteral("Point{x: 0, y: 0}");
    QString arguments = QStringLiteral("[]");

    // Gives the whole Symbol node as text, with everything but the seven fields fixed. The canvas
    // size is among the fixed parts, so the scale expectations depend on the 60 and 30 written
    // here.
    QString text() const
    {
        // The markers are matched by number and not by position: %7, the arguments, stands in the
        // text before %3, the direction flag. A new field needs both a marker and a place in the
        // arg() list.
        return QStringLiteral("Symbol{name: \"Button\", identifier: \"button\", isVisible: true, transform: IdentityTransform{}, "
                              "opacity: StaticMath{expression: 1}, blendMode: 0, autoresizing: null, rectangle: Rectangle{x: StaticMath{expression: 10}, "
                              "y: StaticMath{expression: 20}, width: StaticMath{expression: %1}, height: StaticMath{expression: %2}}, "
                              "canvas: ReferencedCanvas{identifier: \"face\", name: \"Face\", arguments: %7, isDownwards: %3, isScalable: %4, "
                              "isResizable: %5, hasTextOrImage: false, origin: %6, size: Size{width: 60, height: 30}}}")
            .arg(width, height, isDownwards, isScalable, isResizable, origin, arguments);
    }
};

// Works for symbols as appleGroup does for groups: a fresh default, one change, returned by value.
AppleSymbol appleSymbol(const std::function<void(AppleSymbol&)>& change)
{
    AppleSymbol symbol;
    change(symbol);
    return symbol;
}

// The instance's section: the rectangle "buttonRect", then in a saved state
// the clip, the move to the rectangle, `flip`, `scale`, the move by the
// canvas's origin and the call with `arguments`.
std::string symbolSection(const char* width, const char* height, const char* flip, const char* scale, const char* origin, const char* arguments)
{
    // One two-part name is used for the declaration, the clip and the move, so the three have to
    // agree on it.
    const std::string rect = R"x(["button", "Rect"])x";
    // Both `flip` and `scale` bring their own trailing comma and space. An empty `scale` therefore
    // leaves a well-formed list, which is how the cases without scaling are written. The clip is
    // set before any transform, while the rectangle is still in the coordinates it was declared
    // in.
    return std::string("CommentedSection{title: \"Button\", extraLine: false, content: [Declaration{type: TypeRectangle{}, identifier: ") + rect +
           ", value: Rectangle{x: 10, y: 20, width: " + width + ", height: " + height + "}}, NestedDrawingState{content: [ApplyRectangularClip{rectangle: " +
           rect + "}, ApplyTransform{offset: AccessOrigin{expression: " + rect + "}}, " + flip + scale + "ApplyTransform{offset: " + origin +
           "}, CallCanvas{identifier: \"face\", arguments: " + arguments + "}]}]}";
}

// The height is read from the declared rectangle and is not written as the number 45, so the flip
// follows the rectangle variable.
#define SYM_DOWN "FlipContext{isDownwards: true, height: AccessRectangleHeight{expression: [\"button\", \"Rect\"]}}, "
#define SYM_UP "FlipContext{isDownwards: false, height: AccessRectangleHeight{expression: [\"button\", \"Rect\"]}}, "
// The right-hand sides are the canvas size from text(). For the default instance the divisions
// come to 90 / 60 = 1.5 and 45 / 30 = 1.5, but they stay as Divide nodes because their left sides
// are read from the rectangle variable.
#define SYM_SCALE                                                                                                                  \
    "ApplyTransform{scale: Scale{horizontal: Divide{left: AccessRectangleWidth{expression: [\"button\", \"Rect\"]}, right: 60}, "   \
    "vertical: Divide{left: AccessRectangleHeight{expression: [\"button\", \"Rect\"]}, right: 30}}}, "

// The scale appears only when the instance's size differs from the canvas's and the canvas is
// neither scalable nor resizable. The declaration, the clip, the move to the rectangle, the flip
// and the move by the origin are the same frame around the call in each case.
TEST(DGModuleAppleSymbols, InstanceSectionsByScalingFlipAndArguments)
{
    const ModuleRun run = appleSymbolsRun();
    const struct {
        const char* what;
        AppleSymbol symbol;
        std::string composed;
    } cases[] = {
        {"neither resizable nor scalable, at another size: scaled by the ratios", AppleSymbol(),
         symbolSection("90", "45", SYM_DOWN, SYM_SCALE, "Point{x: 0, y: 0}", "[]")},
        {"drawn at its own size: no scale",
         appleSymbol([](AppleSymbol& s) {
             // Both sides now equal the canvas's 60 × 30, so each ratio would be 1 and the whole
             // ApplyTransform is left out instead of being written with a scale of 1.
             s.width = QStringLiteral("60");
             s.height = QStringLiteral("30");
         }),
         symbolSection("60", "30", SYM_DOWN, "", "Point{x: 0, y: 0}", "[]")},
        {"upwards: the flip (translate by the height, scale 1, -1), moved by its origin",
         appleSymbol([](AppleSymbol& s) {
             // Only two things change from the first case: the flag inside FlipContext and the
             // last move, which takes (0, 30) as given. The scale by the ratios stays.
             s.isDownwards = QStringLiteral("false");
             s.origin = QStringLiteral("Point{x: 0, y: 30}");
         }),
         symbolSection("90", "45", SYM_UP, SYM_SCALE, "Point{x: 0, y: 30}", "[]")},
        {"scalable: no scale; the frame (0, 0, the instance's size) and stretch before the parameters",
         appleSymbol([](AppleSymbol& s) {
             // The two generated arguments carry a `name`, while the instance's own parameter
             // keeps its `identifier`. The generated ones come first, in the order frame,
             // resizing, and then tint. The frame starts at zero because the context has already
             // been moved to the rectangle.
             s.isScalable = QStringLiteral("true");
             s.arguments = QStringLiteral("[MethodArgument{identifier: \"tint\", value: LibraryColor{identifier: \"accent\", isLocal: false}}]");
         }),
         symbolSection("90", "45", SYM_DOWN, "", "Point{x: 0, y: 0}",
                       "[MethodArgument{name: \"frame\", value: RectangleWithOriginAndSize{origin: PointZero{}, size: AccessSize{expression: [\"button\", \"Rect\"]}}}, "
                       "MethodArgument{name: \"resizing\", value: ResizingBehaviorStretch{}}, "
                       "MethodArgument{identifier: \"tint\", value: LibraryColor{identifier: \"accent\", isLocal: false}}]")},
        {"scalable without parameters: only the frame and the behaviour",
         appleSymbol([](AppleSymbol& s) { s.isScalable = QStringLiteral("true"); }),
         symbolSection("90", "45", SYM_DOWN, "", "Point{x: 0, y: 0}",
                       "[MethodArgument{name: \"frame\", value: RectangleWithOriginAndSize{origin: PointZero{}, size: AccessSize{expression: [\"button\", \"Rect\"]}}}, "
                       "MethodArgument{name: \"resizing\", value: ResizingBehaviorStretch{}}]")},
        {"with a symbol frame: no scale; the frame parameter at the negated origin with the instance's size",
         appleSymbol([](AppleSymbol& s) {
             // The frame's corner is the negated origin. After the move by (4, 30), a frame
             // starting at (-4, -30) begins at 4 - 4 = 0 and 30 - 30 = 0, which is the corner of
             // the instance's rectangle. A sign slip in either place would shift the drawing by
             // twice the origin.
             s.isResizable = QStringLiteral("true");
             s.isDownwards = QStringLiteral("false");
             s.origin = QStringLiteral("Point{x: 4, y: 30}");
             // This origin has to match the one set above. The argument keeps its identifier and
             // place; only its value is turned into a Rectangle.
             s.arguments = QStringLiteral("[MethodArgument{identifier: \"bounds\", value: SymbolFrameArgument{origin: Point{x: 4, y: 30}}}]");
         }),
         symbolSection("90", "45", SYM_UP, "", "Point{x: 4, y: 30}",
                       "[MethodArgument{identifier: \"bounds\", value: Rectangle{x: -4, y: -30, width: AccessRectangleWidth{expression: [\"button\", \"Rect\"]}, "
                       "height: AccessRectangleHeight{expression: [\"button\", \"Rect\"]}}}]")},
    };
    for (const auto& c : cases) {
        const QByteArray input = c.symbol.text().toUtf8();
        expectAppleComposed(run, {{c.what, input.constData(), c.composed.c_str()}});
    }
}

// A broken symbol yields its section with a warning and nothing else: no rectangle, clip or call.
// The other two inputs show that DrawCanvas is answered only when its rectangle is a Rectangle
// node and the canvas has a size. Otherwise the request stays whole, so it can still be seen in
// the composed tree.
TEST(DGModuleAppleSymbols, BrokenSymbolAndDrawingsLeftUnchanged)
{
    const ModuleRun run = appleSymbolsRun();
    expectAppleComposed(
        run,
        {{"a deleted canvas: the warning only",
          R"x(BrokenSymbol{name: "Gone", identifier: "gone", canvas: "Gone"})x",
          R"x(CommentedSection{title: "Gone", content: Warning{message: ["Symbol '", "Gone", "' is unavailable!"], object: "gone"}})x"},
         {"a rectangle that is no Rectangle node: unchanged",
          R"x(DrawCanvas{rectangle: "area", canvas: ReferencedCanvas{identifier: "face", isDownwards: true, origin: Point{x: 0, y: 0}, isResizable: false, size: Size{width: 1, height: 1}}})x",
          R"x(DrawCanvas{rectangle: "area", canvas: ReferencedCanvas{identifier: "face", isDownwards: true, origin: Point{x: 0, y: 0}, isResizable: false, size: Size{width: 1, height: 1}}})x"},
         {"a canvas without its size: unchanged",
          R"x(DrawCanvas{rectangle: Rectangle{x: 0, y: 0, width: 1, height: 1}, canvas: ReferencedCanvas{identifier: "face", isDownwards: true, origin: Point{x: 0, y: 0}, isResizable: false}})x",
          R"x(DrawCanvas{rectangle: Rectangle{x: 0, y: 0, width: 1, height: 1}, canvas: ReferencedCanvas{identifier: "face", isDownwards: true, origin: Point{x: 0, y: 0}, isResizable: false}})x"}});
}

// ---- the check's documents -------------------------------------------------------------------

class DGModuleAppleGroupsFixtures : public DocumentTest {
protected:
    // The fixture's canvas as one canvas's code is asked for.
    static DGTreeRef standalone(const char* fixture)
    {
        // The document is held in a local for as long as the conversion reads its canvas. Callers
        // use the returned tree after this function has ended.
        const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), false);
        // The converters are registered before DGConvertToTree is asked for the canvas, and the
        // cache scope is opened around that conversion only.
        DGRegisterModelConverters();
        DGConversionCache::Scope scope;
        // The root node is the request the modules answer, with the converted canvas as its single
        // child.
        return DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(d.canvas)}});
    }
    // Through every module of the target.
    static DGTreeRef composed(const char* fixture, quint64 target)
    {
        const DGTreeRef tree = standalone(fixture);
        const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
        // Capturing starts after the tree is converted and the modules are loaded, so only
        // messages from pruning and composing count as failures.
        testsupport::LogCapture log;
        const DGTreeRef result = run.compose(run.prune(tree));
        // An EXPECT, because the ASSERT macros of GoogleTest return without a value and cannot be
        // used in a function that returns one. The tree is handed back even when something was
        // logged.
        EXPECT_TRUE(log.lines.isEmpty()) << fixture << " " << target << ": " << log.lines.join(u'\n').toStdString();
        return result;
    }
    // Through the drawing-statement modules and the general ones they
    // need, short of the code structure: the commented sections stay.
    static DGTreeRef sections(const char* fixture, quint64 target)
    {
        // The same list is asked for at each target, again with the kBlendModes rules for the
        // blend modes. Unlike composed(), this does not look at the log.
        const ModuleRun run = ModuleRun::withModules(
            {QStringLiteral("DGModule_Methods_SwiftOrObjectiveC"), QStringLiteral("DGModule_Methods_UIKit"), QStringLiteral("DGModule_Methods_Structure"),
             QStringLiteral("DGModule_General_Sequences"), QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Library"),
             QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Paints"), QStringLiteral("DGModule_Groups"), QStringLiteral("DGModule_Symbols"),
             QStringLiteral("DGModule_Methods_Resizing_SwiftOrObjecitveC")},
            {DGModuleTestFromRules(QStringLiteral("BlendModes"), kBlendModes)}, appleConfiguration(target));
        return run.compose(run.prune(standalone(fixture)));
    }
    // Goes all the way to a result with files and warnings, where the other helpers stop at a
    // tree. The converted tree is passed to generate() directly, without a prune() call here.
    static DGResultPtr generated(const char* fixture, quint64 target)
    {
        return ModuleRun::everyModule(appleConfiguration(target)).generate(standalone(fixture));
    }
    // The commented section of that title.
    static DGTreeRef section(const DGTree* tree, const char* title)
    {
        // Searches at any depth and returns the first match, so passing a section as the tree
        // finds the sections nested in it, as with "inner" inside "outer". Titles are compared as
        // string trees.
        for (const DGTreeRef& found : appleFound(tree, u"CommentedSection"))
            if (DGTree::equal(appleChild(found, "title"), DGString::createWithString(QString::fromUtf8(title))))
                return found;
        // A title that is not found records a failure with the whole tree and returns a null
        // reference, so a caller that goes on with the section has to check it.
        ADD_FAILURE() << "no section " << title << " in " << appleDrawingText(tree);
        return DGTreeRef();
    }
};

// No request of the group and symbol modules is left in the fixtures'
// composed code.
TEST_F(DGModuleAppleGroupsFixtures, EveryGroupAndSymbolRequestIsAnswered)
{
    // Holds the inputs of the modules as well as the requests their rules make of one another on
    // the way, such as ScaleSymbol or GroupExtraLines. A new request in the rules belongs in this
    // list, or nothing here notices when it goes unanswered.
    const char* const left[] = {"Group", "Symbol", "BrokenSymbol", "ReferencedCanvas", "SymbolFrameArgument", "GroupNestedDrawingState",
                                "GroupTransparencyLayer", "ClipBuildPath", "ShapeList", "GroupRectangleDeclaration", "GroupExtraLines",
                                "DrawCanvas", "ScaleSymbol", "ShapeSection", "ShapePathBoundingRectangle", "ScalableArguments", "Clip"};
    for (const char* fixture : {"groups", "symbols", "runGroups", "runSymbols"})
        for (quint64 target : kAppleTargets) {
            // Each pair of fixture and target converts its document afresh, and composed() adds
            // its own check that nothing was logged.
            const DGTreeRef tree = composed(fixture, target);
            // Stops the test when there is no tree, since the checks below are all about absence
            // and need something to search.
            ASSERT_TRUE(tree) << fixture << " " << target;
            for (const char* type : left)
                EXPECT_TRUE(appleFound(tree, QString::fromLatin1(type)).empty()) << fixture << " " << target << ": " << type << " left";
        }
}

// runGroups: the outer group is turned (its drawing state saved, its
// members between blank lines), the faded one isolated by its opacity (a
// layer without rectangle); groups: the masked one builds its mask's path
// and clips to it before its member.
TEST_F(DGModuleAppleGroupsFixtures, GroupsOfTheDocumentsDrawTheirState)
{
    for (quint64 target : kAppleTargets) {
        const DGTreeRef run = sections("runGroups", target);
        const DGTreeRef faded = section(run, "faded");
        // Exactly one: the search covers the whole subtree, so a second layer around or inside a
        // member would be counted too.
        EXPECT_EQ(appleFound(faded, u"TransparencyLayer").size(), 1u) << target;
        EXPECT_TRUE(appleFound(faded, u"DetachedScope").size() >= 1) << target;
        const DGTreeRef outer = section(run, "outer");
        // The inner section is looked up only when the outer one exists, and within it, which
        // proves the nesting and not just that both titles occur.
        EXPECT_TRUE(outer && section(outer, "inner")) << target;
        // This search covers the inner group as well. Turning a group saves its state but does not
        // give it a layer.
        EXPECT_TRUE(appleFound(outer, u"TransparencyLayer").empty()) << target << ": nothing isolates the turned groups";

        const DGTreeRef groups = sections("groups", target);
        const DGTreeRef clipped = section(groups, "clipped");
        ASSERT_TRUE(clipped) << target;
        const DGTreeRef mask = section(clipped, "mask");
        EXPECT_TRUE(mask) << target;
        // The order is checked on the printed text by the first place each quoted name occurs. If
        // the mask's name were absent, find() would give npos, the largest value, and the
        // comparison would fail.
        const std::string text = appleDrawingText(clipped);
        // The mask's section comes before its member's.
        EXPECT_LT(text.find("\"mask\""), text.find("\"clippedBox\"")) << text;
        // The isolated group (opacity, blend mode, shadow) draws its members
        // in a layer.
        EXPECT_EQ(appleFound(section(groups, "isolated"), u"TransparencyLayer").size(), 1u) << target;
    }
}

// symbols: the framed canvas's call passes its frame parameter, the plain
// canvas's none; the deleted canvas leaves a section with the warning only,
// and one warning in the result about the instance.
TEST_F(DGModuleAppleGroupsFixtures, SymbolsOfTheDocumentsCallTheirCanvases)
{
    for (quint64 target : kAppleTargets) {
        // The document is checked in two ways: the composed sections show what each instance
        // draws, and the generated result further down shows the warnings and the printed code.
        const DGTreeRef tree = sections("symbols", target);
        const DGTreeRef gone = section(tree, "goneSymbol");
        ASSERT_TRUE(gone) << target;
        EXPECT_EQ(appleFound(gone, u"Warning").size(), 1u) << target;
        // A drawn instance begins with the declaration of its rectangle, so finding none shows
        // that the drawing was skipped altogether.
        EXPECT_TRUE(appleFound(gone, u"Declaration").empty()) << target << ": no drawing for a deleted canvas";

        const DGResultPtr result = generated("symbols", target);
        ASSERT_TRUE(result) << target;
        // The warning names the canvas by the name recorded for it.
        const QString message = QStringLiteral("Symbol 'Canvas 2' is unavailable!");
        // Counted and not just searched for, so that a warning reported twice fails as well.
        // Warnings with other messages are passed over.
        int unavailable = 0;
        for (const DGWarning& warning : result->warnings())
            if (warning.message() == message) {
                ++unavailable;
                // The warning points to the instance, while its message names the canvas. A
                // warning without an identifier turns into an empty string here and fails the
                // comparison.
                EXPECT_EQ(warning.objectIdentifier().value_or(QString()), QStringLiteral("goneSymbol")) << target;
            }
        EXPECT_EQ(unavailable, 1) << target;
        QString printed;
        // All source files are joined, so the checks do not depend on which file holds the code. A
        // file without text adds nothing.
        for (const DGFile& file : result->sources())
            printed += file.string().value_or(QString());
        // The warning has to reach the user twice: in the result's list, counted above, and as a
        // comment in the generated code.
        EXPECT_TRUE(printed.contains(QStringLiteral("// Warning: ") + message)) << target << printed.toStdString();
        // Only the method names are looked for here; the argument lists of the calls are compared
        // in the symbol cases above.
        EXPECT_TRUE(printed.contains(QStringLiteral("drawFramedButton"))) << target << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("drawPlainButton"))) << target << printed.toStdString();
    }
}

} // namespace
