// Library items as rule-engine trees: colours with their derivations and
// declaration order, gradients with their midpoints, shadows, images,
// variables and the null item.
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "DGModelConversionTestSupport.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

using dgmodeltest::brief;

namespace {

// gtest builds a new fixture object for each test and runs SetUp on it first, so the helpers below
// can count on library being set. They add their items through it instead of making them on their
// own.
class DGLibraryItemConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The converters have to be in place before the first DGConvertToTree. SetUp runs again
        // for each test in the same process, so this call has to bear being repeated.
        DGRegisterModelConverters();
        library = DLLibrary::library();
    }

    // The name serves as the identifier too, as the colour test below checks. Without channel
    // values the colour is pure red, which is enough wherever a test looks at names and references
    // alone.
    std::shared_ptr<DLColor> color(const QString& name, double red = 1, double green = 0, double blue = 0)
    {
        return library->addColorWithName(name, platform::Color::colorWithSRGBRed(red, green, blue));
    }
    // Starts from a plain red colour and turns it into a derived one by setting operation, amount
    // and parent. The default usage is local, under which the conversion gives nil for
    // derivationComponents, so tests that want a declaration have to pass the style-class usage.
    std::shared_ptr<DLColor> derived(const QString& name, const std::shared_ptr<DLColor>& parent, int operation,
                                     double amount = 0.5, qint64 usage = DLLibraryItem::UsageLocal)
    {
        auto made = color(name);
        made->setOperation(operation);
        made->setOperationAmount(amount);
        made->setParentColor(parent);
        made->setUsage(usage);
        return made;
    }
    // Gives the short text of the child under key. A null tree and a leaf, which has no children,
    // both reach brief as nullptr, so the lookup itself dereferences nothing that is absent.
    static QString child(const DGTreeRef& tree, const char* key)
    {
        const DGNode* node = tree ? tree->asNode() : nullptr;
        return brief(node ? node->child(DGKey(key)) : nullptr);
    }
    // One text for each tree in the given order, so that comparing two lists checks the order and
    // the number of trees as well as their content.
    static QStringList briefs(const std::vector<DGTreeRef>& trees)
    {
        QStringList out;
        for (const DGTreeRef& tree : trees)
            out << brief(tree);
        return out;
    }

    std::shared_ptr<DLLibrary> library;
};

// Compares addresses, not content: inside one conversion an item has a single tree, and whatever
// refers to the item holds that very tree.
TEST_F(DGLibraryItemConversion, ItemsConvertOnceWithinAConversion)
{
    // The three items form a chain: the shadow uses tint and tint derives from base. Converting
    // them from base upwards means that each later tree should find the earlier one already in the
    // cache.
    const auto base = color(QStringLiteral("base"));
    const auto tint = derived(QStringLiteral("tint"), base, DLColor::Hue);
    const auto shadow = library->addShadowWithName(QStringLiteral("drop"), tint, 1, 2, 3, 1);
    // From here on color names this key and hides the fixture's helper of the same name, so the
    // colours have to be made above this line.
    static const DGKey item("item"), value("value"), parent("parent"), color("color");
    // Steps from a LibraryItemReference node to the tree it points at. The key item is static, so
    // the lambda can use it without capturing it.
    const auto referenced = [](const DGTree* reference) { return reference->asNode()->child(item); };

    // The cache lasts as long as this call: trees are shared between the conversions made inside
    // the lambda, and the count is back at zero once it returns.
    DGConversionCache::perform([&] {
        const DGTreeRef first = DGConvertToTree(base);
        EXPECT_EQ(DGConvertToTree(base).get(), first.get());
        // The parent inside the derived colour and the colour inside the
        // shadow are the very trees the items convert to.
        const DGTreeRef derivedTree = DGConvertToTree(tint);
        // The path runs from the colour over its value, which is the derivation node, to that
        // node's parent entry. This entry is a reference, so one more step through item leads to
        // the colour's tree.
        const DGTree* parentReference = derivedTree->asNode()->child(value)->asNode()->child(parent);
        EXPECT_EQ(referenced(parentReference), first.get());
        const DGTreeRef shadowTree = DGConvertToTree(shadow);
        EXPECT_EQ(referenced(shadowTree->asNode()->child(color)), derivedTree.get());
        // The null item never enters the cache.
        const std::size_t held = DGConversionCache::count();
        EXPECT_EQ(DGConvertToTree(DLNullItem::nullItem())->kind(), DGTreeClass::Kind::Null);
        EXPECT_EQ(DGConversionCache::count(), held);
    });
    EXPECT_EQ(DGConversionCache::count(), 0u);

    // Outside a conversion every call builds the tree afresh.
    const DGTreeRef first = DGConvertToTree(base);
    // The first tree is still held while the second is built. Were it released, the second could
    // land on the same address and the pointer comparison would fail for no good reason.
    const DGTreeRef second = DGConvertToTree(base);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(DGTree::equal(first, second));
}

TEST_F(DGLibraryItemConversion, BasicAndSystemColours)
{
    // The three channels differ, so a mix-up of channels would show, and 0.5 and 0.25 have exact
    // binary forms, so the expected texts need no rounding.
    const auto red = color(QStringLiteral("brick"), 0.5, 0.25, 1);
    const DGTreeRef tree = DGConvertToTree(red);
    ASSERT_TRUE(tree && tree->asNode(u"LibraryColor"));
    EXPECT_EQ(child(tree, "identifier"), QStringLiteral("\"brick\""));
    EXPECT_EQ(child(tree, "name"), QStringLiteral("\"brick\""));
    EXPECT_EQ(child(tree, "isLocal"), QStringLiteral("YES"));
    EXPECT_EQ(child(tree, "isDerived"), QStringLiteral("NO"));
    EXPECT_EQ(child(tree, "derivationComponents"), QStringLiteral("nil"));
    EXPECT_EQ(child(tree, "components"), QStringLiteral("ColorRGB{red: 0.5, green: 0.25, blue: 1, alpha: 1}"));
    // For a colour without a derivation the value is simply its components. For a derived one the
    // value is the derivation node instead, as the next test shows.
    EXPECT_EQ(child(tree, "value"), child(tree, "components"));

    // A tree is a snapshot of the item at the time of conversion. The changed usage shows only
    // because the colour is converted again, with no cache open that could hand back the earlier
    // tree.
    red->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(child(DGConvertToTree(red), "isLocal"), QStringLiteral("NO"));

    // A system colour is its selector and nothing else.
    const auto system = library->systemColorWithName(QStringLiteral("redColor"));
    ASSERT_TRUE(system);
    EXPECT_EQ(brief(DGConvertToTree(system)), QStringLiteral("SystemColor{selector: \"redColor\"}"));
}

// Two tables: the first runs each operation through a whole colour conversion, the second asks the
// three helper functions directly, with numbers outside the range of operations too.
TEST_F(DGLibraryItemConversion, DerivedColoursAndTheirComponentDeclarations)
{
    const auto parent = color(QStringLiteral("base"));
    // The parent stays a style-class colour in all rows. The last two rows change the usage of the
    // derived colour alone and get nil, so it is that usage which decides about the declaration.
    parent->setUsage(DLLibraryItem::UsageStyleClass);
    const QString parentRef = QStringLiteral("LibraryItemReference{item: LibraryColor(base)}");
    const struct {
        int operation;
        qint64 usage;
        const char* value;
        QString declaration;
    } cases[] = {
        {DLColor::Highlight, DLLibraryItem::UsageStyleClass, "ColorDerivationHighlight",
         "DeclareRGBComponents{color: " + parentRef + "}"},
        {DLColor::Shadow, DLLibraryItem::UsageStyleClass, "ColorDerivationShadow",
         "DeclareHSBComponents{color: " + parentRef + "}"},
        {DLColor::Opacity, DLLibraryItem::UsageStyleClass, "ColorDerivationOpacity", "nil"},
        {DLColor::Saturation, DLLibraryItem::UsageStyleClass, "ColorDerivationSaturation",
         "DeclareHSBComponents{color: " + parentRef + "}"},
        {DLColor::Hue, DLLibraryItem::UsageStyleClass, "ColorDerivationHue",
         "DeclareHSBComponents{color: " + parentRef + "}"},
        {DLColor::Brightness, DLLibraryItem::UsageStyleClass, "ColorDerivationBrightness",
         "DeclareHSBComponents{color: " + parentRef + "}"},
        {DLColor::Copy, DLLibraryItem::UsageStyleClass, "ColorDerivationCopy", "nil"},
        // Only a style-class colour declares components.
        {DLColor::Highlight, DLLibraryItem::UsageLocal, "ColorDerivationHighlight", "nil"},
        {DLColor::Hue, DLLibraryItem::UsageParameter, "ColorDerivationHue", "nil"},
    };
    // All the derived colours go into the same library, so the running number gives them distinct
    // names, from derived0 to derived8.
    int index = 0;
    for (const auto& c : cases) {
        const auto made = derived(QStringLiteral("derived%1").arg(index++), parent, c.operation, 0.25, c.usage);
        const DGTreeRef tree = DGConvertToTree(made);
        EXPECT_EQ(child(tree, "isDerived"), QStringLiteral("YES")) << c.value;
        EXPECT_EQ(child(tree, "value"), QString::fromUtf8(c.value) + "{parent: " + parentRef + ", amount: 0.25}");
        EXPECT_EQ(child(tree, "derivationComponents"), c.declaration) << c.value;
        // The components are those of the derived colour's own look.
        const platform::RGBA look = made->nsColor().srgbComponents();
        EXPECT_EQ(child(tree, "components"), brief(DGNode::createWithChildren(u"ColorRGB", {{"red", DGConvertToTree(look.red)},
                                                                                             {"green", DGConvertToTree(look.green)},
                                                                                             {"blue", DGConvertToTree(look.blue)},
                                                                                             {"alpha", DGConvertToTree(look.alpha)}})));
    }

    // Plain numbers pin which operation each value stands for: 0 needs RGB, 1 and 3 to 5 need HSB,
    // 2 and 6 need neither. 7 and -1 are no operations and give neither a need nor a node.
    const struct {
        int operation;
        bool rgb;
        bool hsb;
        const char* node;
    } table[] = {
        {0, true, false, "ColorDerivationHighlight{}"}, {1, false, true, "ColorDerivationShadow{}"},
        {2, false, false, "ColorDerivationOpacity{}"},  {3, false, true, "ColorDerivationSaturation{}"},
        {4, false, true, "ColorDerivationHue{}"},       {5, false, true, "ColorDerivationBrightness{}"},
        {6, false, false, "ColorDerivationCopy{}"},     {7, false, false, "(none)"},
        {-1, false, false, "(none)"},
    };
    // The node comes without children here. Parent and amount belong to a particular colour and
    // appear only when that colour is converted.
    for (const auto& c : table) {
        EXPECT_EQ(DGColorOperationNeedsRGBComponents(c.operation), c.rgb) << c.operation;
        EXPECT_EQ(DGColorOperationNeedsHSBComponents(c.operation), c.hsb) << c.operation;
        EXPECT_EQ(brief(DGColorDerivationNode(c.operation)), QString::fromUtf8(c.node));
    }
}

TEST_F(DGLibraryItemConversion, ColourDeclarationOrder)
{
    // The family has three levels: a and b derive from p, c and d derive from a, and loose stands
    // alone. Their usage is local throughout, yet declarations of components are expected below,
    // so the ordering goes by the operations and not by the usage.
    const auto p = color(QStringLiteral("p"));
    const auto a = derived(QStringLiteral("a"), p, DLColor::Highlight);
    const auto b = derived(QStringLiteral("b"), p, DLColor::Hue);
    const auto c = derived(QStringLiteral("c"), a, DLColor::Saturation);
    const auto d = derived(QStringLiteral("d"), a, DLColor::Copy);
    const auto loose = color(QStringLiteral("loose"));
    // These declarations hold the colour's tree directly, unlike derivationComponents, which wraps
    // the parent in a LibraryItemReference.
    const QString rgbP = QStringLiteral("DeclareRGBComponents{color: LibraryColor(p)}");
    const QString hsbP = QStringLiteral("DeclareHSBComponents{color: LibraryColor(p)}");
    const QString hsbA = QStringLiteral("DeclareHSBComponents{color: LibraryColor(a)}");
    // In the reversed chain loose and p come first, in list order, as neither has a parent. RGB of
    // p follows because a is a Highlight; HSB of p is absent because b is not listed. After a
    // comes its HSB for the Saturation c, and then its two children in list order, d before c.
    const struct {
        const char* name;
        std::vector<std::shared_ptr<DLColor>> colors;
        // The whole sequence counts, not just parents before children. With b and a listed and p
        // outside, RGB of p precedes its HSB although b, which needs HSB, is first in the list;
        // the colours themselves keep the list's order.
        QStringList declarations;
    } cases[] = {
        {"parent first", {p, a, b}, {"LibraryColor(p)", rgbP, hsbP, "LibraryColor(a)", "LibraryColor(b)"}},
        // A parent outside the list is not declared, its components are.
        {"parent outside", {b, a}, {rgbP, hsbP, "LibraryColor(b)", "LibraryColor(a)"}},
        // d's parent a is outside too; a Copy needs no components.
        {"two parents outside", {d, b}, {"LibraryColor(d)", hsbP, "LibraryColor(b)"}},
        // Every colour follows its parent whatever the list's order.
        {"chain reversed",
         {d, c, loose, a, p},
         {"LibraryColor(loose)", "LibraryColor(p)", rgbP, "LibraryColor(a)", hsbA, "LibraryColor(d)",
          "LibraryColor(c)"}},
        {"grandparent outside", {c, d}, {hsbA, "LibraryColor(c)", "LibraryColor(d)"}},
        {"empty", {}, {}},
    };
    // The loop variable c hides the colour c inside the loop. After it the name means the colour
    // again, as in the list below.
    for (const auto& c : cases)
        EXPECT_EQ(briefs(DGOrderedColorDeclarations(c.colors)), c.declarations) << c.name;

    const std::vector<std::shared_ptr<DLColor>> all{p, a, b, c, d, loose};
    // Direct derivations only: c and d descend from p through a and are left out. The result keeps
    // the order of the list passed in.
    const auto fromP = DGDirectDerivationsFromColors(*p, all);
    EXPECT_EQ(fromP, (std::vector<std::shared_ptr<DLColor>>{a, b}));
    EXPECT_TRUE(DGDirectDerivationsFromColors(*loose, all).empty());
}

TEST_F(DGLibraryItemConversion, GradientStopsAndMidpoints)
{
    const auto first = color(QStringLiteral("first"));
    const auto second = color(QStringLiteral("second"));
    const auto gradient = library->addGradientWithName(QStringLiteral("fade"), first, second);
    ASSERT_TRUE(gradient);
    const QString refFirst = QStringLiteral("LibraryItemReference{item: LibraryColor(first)}");
    const QString refSecond = QStringLiteral("LibraryItemReference{item: LibraryColor(second)}");
    // Replaces all midpoints with a single one. Two stops have one gap between them, so one
    // midpoint is the number that fits.
    const auto midpointAt = [&](double location) {
        gradient->setLinearitySteps({DLGradientLinearityStep::linearityStepWithLocation(location, gradient)});
    };

    DGTreeRef tree = DGConvertToTree(gradient);
    ASSERT_TRUE(tree && tree->asNode(u"LibraryGradient"));
    EXPECT_EQ(child(tree, "identifier"), QStringLiteral("\"fade\""));
    EXPECT_EQ(child(tree, "isLocal"), QStringLiteral("YES"));
    EXPECT_EQ(child(tree, "colors"), "[" + refFirst + ", " + refSecond + "]");
    EXPECT_EQ(child(tree, "locations"), QStringLiteral("[0, 1]"));
    EXPECT_EQ(child(tree, "dependsOnParameter"), QStringLiteral("NO"));

    midpointAt(0.5004); // within 0.001 of the centre: still linear
    EXPECT_EQ(child(DGConvertToTree(gradient), "locations"), QStringLiteral("[0, 1]"));

    // A midpoint clearly off the centre becomes a stop of its own. The two stops at 0 and 1 turn
    // into three, with the average of both colours placed at 0.25, so colours and locations stay
    // equally long.
    midpointAt(0.25);
    tree = DGConvertToTree(gradient);
    EXPECT_EQ(child(tree, "colors"),
              "[" + refFirst + ", AverageColor{first: " + refFirst + ", second: " + refSecond + "}, " + refSecond + "]");
    EXPECT_EQ(child(tree, "locations"), QStringLiteral("[0, 0.25, 1]"));

    // Stops and midpoints that do not fit together give nothing.
    gradient->setLinearitySteps({});
    // Two stops with no midpoint do not fit. Both lists come out empty together, so a rule that
    // walks them in parallel does not meet lists of different lengths.
    tree = DGConvertToTree(gradient);
    EXPECT_EQ(child(tree, "colors"), QStringLiteral("[]"));
    EXPECT_EQ(child(tree, "locations"), QStringLiteral("[]"));
}

TEST_F(DGLibraryItemConversion, GradientDependsOnAParameterThroughItsStops)
{
    const auto base = color(QStringLiteral("base"));
    // The stop is tint while base is merely its parent, so a parameter at base can reach the
    // gradient only by way of the derivation.
    const auto tint = derived(QStringLiteral("tint"), base, DLColor::Highlight);
    const auto other = color(QStringLiteral("other"));
    const auto gradient = library->addGradientWithName(QStringLiteral("fade"), tint, other);
    EXPECT_EQ(child(DGConvertToTree(gradient), "dependsOnParameter"), QStringLiteral("NO"));
    // Through the parent of a stop colour.
    base->setUsage(DLLibraryItem::UsageParameter);
    EXPECT_EQ(child(DGConvertToTree(gradient), "dependsOnParameter"), QStringLiteral("YES"));
    // Putting base back first leaves the second stop as the only possible source of the YES below.
    base->setUsage(DLLibraryItem::UsageLocal);
    other->setUsage(DLLibraryItem::UsageParameter);
    EXPECT_EQ(child(DGConvertToTree(gradient), "dependsOnParameter"), QStringLiteral("YES"));
}

TEST_F(DGLibraryItemConversion, ShadowsImagesAndTheNullItem)
{
    const auto ink = color(QStringLiteral("ink"));
    // The numbers are the offset's width and height, then the radius and then the opacity. All
    // four differ, so a swapped pair would show in the checks below.
    const auto shadow = library->addShadowWithName(QStringLiteral("drop"), ink, 2, -3, 4, 0.5);
    EXPECT_EQ(brief(DGConvertToTree(shadow)), QStringLiteral("LibraryShadow(drop)"));
    const DGTreeRef shadowTree = DGConvertToTree(shadow);
    EXPECT_EQ(child(shadowTree, "color"), QStringLiteral("LibraryItemReference{item: LibraryColor(ink)}"));
    EXPECT_EQ(child(shadowTree, "offset"), QStringLiteral("Size{width: 2, height: -3}"));
    EXPECT_EQ(child(shadowTree, "opacity"), QStringLiteral("0.5"));
    EXPECT_EQ(child(shadowTree, "radius"), QStringLiteral("4"));

    // The null item is the null leaf wherever it is held.
    EXPECT_EQ(brief(DGConvertToTree(DLNullItem::nullItem())), QStringLiteral("nil"));
    // The lower-level conversion answers the null item with a null pointer, while DGConvertToTree
    // gives the null leaf. Callers of the two have to test for different things.
    EXPECT_EQ(DGConvertLibraryItemToTree(*DLNullItem::nullItem()), nullptr);
    // The shadow keeps its color entry and the reference node around it; just the item inside
    // becomes nil. A rule may therefore still look for the reference.
    shadow->setColor(DLNullItem::nullItem());
    EXPECT_EQ(child(DGConvertToTree(shadow), "color"), QStringLiteral("LibraryItemReference{item: nil}"));

    const auto image = library->addImageWithName(QStringLiteral("logo"));
    // A parameter still counts as local, so isLocal and isParameter are both YES. In these tests
    // it is the style-class usage that makes isLocal NO.
    image->setUsage(DLLibraryItem::UsageParameter);
    // The bitmaps are 3 by 2 and 6 by 4 pixels for the scales 1 and 2. Width and height differ, so
    // exchanging them would not go unnoticed.
    for (double scale : {1.0, 2.0}) {
        platform::Bitmap bitmap(int(3 * scale), int(2 * scale), true);
        bitmap.fill(0xFF336699u);
        image->addImageResource(
            DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
    }
    const DGTreeRef imageTree = DGConvertToTree(image);
    EXPECT_EQ(child(imageTree, "isLocal"), QStringLiteral("YES"));
    EXPECT_EQ(child(imageTree, "isParameter"), QStringLiteral("YES"));
    EXPECT_EQ(child(imageTree, "extension"), QStringLiteral("\"png\""));
    // A bare pointer into imageTree, which stays in scope to the end of the test and keeps the
    // sequence alive.
    const DGTree* resources = imageTree->asNode()->child(DGKey("resources"));
    ASSERT_TRUE(resources && resources->kind() == DGTreeClass::Kind::Sequence);
    // The cast does no check of its own and rests on the assertion about the kind just above.
    const auto* sequence = static_cast<const DGSequence*>(resources);
    ASSERT_EQ(sequence->count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Element and resource are paired by index, so the sequence has to keep the order in which
        // the image holds its resources.
        const auto& resource = image->imageResources()[i];
        const DGTreeRef element = DGTreeRef::retain(sequence->at(std::int64_t(i)));
        EXPECT_EQ(brief(element), QStringLiteral("ImageResource{identifier: \"logo\", extension: \"png\", UTI: "
                                                 "\"public.png\", size: Size{width: %1, height: %2}, scale: "
                                                 "Integer{value: %3}, data: %4 bytes}")
                                      .arg(resource->pixelsWide())
                                      .arg(resource->pixelsHigh())
                                      .arg(resource->scale())
                                      .arg(resource->data().size()));
        // The bytes are the resource's own, not a copy.
        const DGTree* data = element->asNode()->child(DGKey("data"));
        ASSERT_TRUE(data && data->asData());
        // Comparing two char pointers with EXPECT_EQ compares addresses, not text. constData
        // matters here: the non-const data() of a QByteArray may detach it from the shared bytes
        // and so change the address.
        EXPECT_EQ(data->asData()->bytes().constData(), resource->data().constData());
    }
    EXPECT_EQ(child(imageTree, "resources"), brief(resources));
}

// Covers two choices of the conversion: whether a value gets the UserLiteralScope wrapper, and how
// the value as written differs from the evaluated one.
TEST_F(DGLibraryItemConversion, VariablesWrapTheirValuesByKind)
{
    const auto fraction = library->addVariableWithName(QStringLiteral("share"), DLVariable::KindFraction);
    fraction->setDoubleValue(0.5);
    const auto number = library->addVariableWithName(QStringLiteral("count"), DLVariable::KindNumber);
    number->setDoubleValue(7);
    const auto text = library->addVariableWithName(QStringLiteral("title"), DLVariable::KindText);
    text->setStringValue(QStringLiteral("Hi"));
    // A style-class variable makes what it uses style-class members too.
    library->addVariableWithName(QStringLiteral("seed"), DLVariable::KindNumber)->setDoubleValue(7);
    const auto total = library->addVariableWithName(QStringLiteral("total"), DLVariable::KindExpression);
    KXError error;
    // The cast to a reference throws std::bad_cast if the provider is of another kind. The
    // variable seed is added beforehand, so that the expression has something to refer to.
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression&>(*total->valueProvider())
                    .setExpression(QStringLiteral("seed * 2"), {}, &error));
    total->setUsage(DLLibraryItem::UsageStyleClass);

    // Wraps an item's text in the three outer layers, so scoped("14") gives
    // "UserLiteralScope{tree: UserLiteral{value: LibraryItemReference{item: 14}}}". The fraction
    // and the expression carry these layers, the plain number and the text only the reference.
    const auto scoped = [](const QString& tree) {
        return "UserLiteralScope{tree: UserLiteral{value: LibraryItemReference{item: " + tree + "}}}";
    };
    const struct {
        std::shared_ptr<DLVariable> variable;
        QString isLocal;
        QString type;
        QString value;
        // Differs from value where there is something to work out: the expression's value holds
        // the product of seed and 2 along with the result 14, evaluated holds just 14. Text is a
        // String node as a value and a bare string once evaluated.
        QString evaluated;
    } cases[] = {
        {fraction, "YES", "Type{identifier: 2}", scoped("0.5"), scoped("0.5")},
        {number, "YES", "Type{identifier: 2}", "LibraryItemReference{item: 7}", "LibraryItemReference{item: 7}"},
        {text, "YES", "Type{identifier: 3}", "LibraryItemReference{item: String{content: \"Hi\"}}",
         "LibraryItemReference{item: \"Hi\"}"},
        {total, "NO", "Type{identifier: 2}",
         scoped("Provider{evaluated: 14, expression: Multiply{left: LibraryItemReference{item: "
                "LibraryVariable(seed)}, right: UserLiteral{value: 2}}}"),
         scoped("14")},
    };
    for (const auto& c : cases) {
        const DGTreeRef tree = DGConvertToTree(c.variable);
        ASSERT_TRUE(tree && tree->asNode(u"LibraryVariable"));
        const QString name = c.variable->identifier();
        EXPECT_EQ(child(tree, "identifier"), '"' + name + '"');
        EXPECT_EQ(child(tree, "isLocal"), c.isLocal) << name.toStdString();
        EXPECT_EQ(child(tree, "type"), c.type) << name.toStdString();
        EXPECT_EQ(child(tree, "value"), c.value) << name.toStdString();
        EXPECT_EQ(child(tree, "evaluated"), c.evaluated) << name.toStdString();
    }
}

} // namespace
