// A canvas's library usage: counted uses, the drawing method's parameters,
// the transitive walk over shared and cyclic item chains, the move onto
// another document's desk, and sequence exporters following a replaced variable.

#include "CanvasTestSupport.h"

#include "export/DLCanvasExporterSequence.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using platform::Color;

// Keeps the canvas and the library of the same document at hand, because shapes on the canvas
// refer to items the library holds. The helpers build graphics straight on that canvas, and the
// tests then ask the canvas, a group or the static DLCanvas walks what is used.
class CanvasLibraryUsage : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
    }

    // Without a parent the shape goes to the root group. Later calls add later siblings, and
    // several tests below rely on that order.
    std::shared_ptr<DLRectangle> addFilled(const std::shared_ptr<DLLibraryItem>& fill, const QString& name,
                                           const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(canvas);
        shape->setName(name);
        shape->setFill(fill);
        (parent ? parent : canvas->rootGroup())->addGraphic(shape);
        return shape;
    }
    std::shared_ptr<DLGroup> addGroup(const QString& name)
    {
        auto group = std::make_shared<DLGroup>();
        group->setCanvas(canvas);
        group->setName(name);
        canvas->rootGroup()->addGraphic(group);
        return group;
    }
    // The usage decides whether the variable can become a parameter of the drawing method, so
    // callers have to choose it.
    std::shared_ptr<DLVariable> numberVariable(const QString& name, qint64 usage)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindNumber);
        variable->setUsage(usage);
        return variable;
    }
    // The canvas's parameters (frames first) after each pair of usages of
    // the two items.
    struct UsageCase {
        qint64 first;
        qint64 second;
        QStringList expected;
    };
    void expectParametersForUsages(DLLibraryItem& first, DLLibraryItem& second, std::initializer_list<UsageCase> cases)
    {
        // Each row sets both usages, so its result does not depend on the rows before it.
        for (const UsageCase& test : cases) {
            SCOPED_TRACE(test.expected.join(',').toStdString());
            first.setUsage(test.first);
            second.setUsage(test.second);
            // The false asks for frames ahead of the library items.
            EXPECT_EQ(namesOfParameters(canvas->parametersForGraphics(canvas->allGraphics(), false)), test.expected);
        }
    }
    // Keeps the order of the parameters. An object that is neither a library item nor a graphic is
    // left out, so it would show up as a missing name and not as a failed cast.
    static QStringList namesOfParameters(const std::vector<platform::ObjectPtr>& parameters)
    {
        QStringList names;
        for (const auto& parameter : parameters) {
            if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter))
                names.append(item->name());
            else if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(parameter))
                names.append(graphic->name());
        }
        return names;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// A colour whose uses a test sets directly, as a damaged or hand-made file can.
class ChainColor : public DLColor {
public:
    // A plain field that nobody is told about. When the colour belongs to a library, a change has
    // to stand between libraryItemWillChangeUsedItems() and libraryItemDidChangeUsedItems(), or
    // the library could go on answering from what it has kept.
    DLLibraryItemSet uses;
    DLLibraryItemSet usedLibraryItems() const override { return uses; }
};

TEST_F(CanvasLibraryUsage, CountsShapesFramesAndGroupsButNotExporters)
{
    auto c = library->addColorWithName(QStringLiteral("C"), Color::redColor());
    auto group = addGroup(QStringLiteral("G"));
    addFilled(c, QStringLiteral("A"), group);
    addFilled(c, QStringLiteral("B"), group);
    auto n = numberVariable(QStringLiteral("n"), DLLibraryItem::UsageParameter);
    DLCanvas::ExporterSet exporters = canvas->exporters();
    // The variable is used by this exporter alone, which separates the two answers below: the
    // counted set leaves it out, while usedLibraryItems() contains it.
    exporters.insert(DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, n, 0, 1, 3, 0));
    canvas->setExporters(exporters);

    const auto counts = canvas->countedSetOfUsedLibraryItems();
    struct Case {
        std::shared_ptr<DLLibraryItem> item;
        qint64 count;
        bool used;
    };
    // The group counts what its subtree uses: two shapes and the group.
    for (const Case& test : {Case{c, 3, true}, Case{n, 0, true}}) {
        SCOPED_TRACE(test.item->name().toStdString());
        // The colour counts 3, from A, B and their group G, although only two shapes are filled
        // with it.
        EXPECT_EQ(counts.countForObject(*test.item), test.count);
        EXPECT_EQ(canvas->usedLibraryItems().contains(test.item.get()), test.used);
    }
    EXPECT_EQ(namesOf(canvas->allShapesOrFramesUsingSomeOfLibraryItems({c})), QStringList({"A", "B"}));
    EXPECT_TRUE(canvas->allGroupsUsingSomeOfLibraryItems({c}).empty());  // only through children
}

// A change of a variable's value leaves the items in use as they were, so the
// kept sets survive it; a binding made or dropped afterwards must still show
// in the shape's, its group's and the canvas's answers.
TEST_F(CanvasLibraryUsage, ValueChangesKeepTheUsesAndLaterBindingsShow)
{
    auto c = library->addColorWithName(QStringLiteral("C"), Color::redColor());
    auto shown = library->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
    auto other = library->addVariableWithName(QStringLiteral("other"), DLVariable::KindCondition);
    auto group = addGroup(QStringLiteral("G"));
    auto a = addFilled(c, QStringLiteral("A"), group);
    auto b = addFilled(c, QStringLiteral("B"), group);
    // Binding A before the first query puts the variable in the kept sets of A, of G and of the
    // canvas.
    a->useVariable(shown, QStringLiteral("visibilityMode"));
    (void)canvas->countedSetOfUsedLibraryItems();  // every set kept before the changes

    struct Step {
        const char* what;
        std::function<void()> change;
        qint64 shownCount;  // the shape and its group, each counted once
        qint64 otherCount;
        bool groupUsesOther;
        qint64 visibilityOfA;  // follows the variable while bound, 1 once unbound
    };
    // The steps build on each other: a step starts with the bindings and values the previous one
    // left. The colour's count stays 3 throughout, since no step touches a fill.
    const std::vector<Step> steps = {
        {"value off", [&] { shown->valueProvider()->setBoolValue(false); }, 2, 0, false, 0},
        {"value on", [&] { shown->valueProvider()->setBoolValue(true); }, 2, 0, false, 1},
        {"bind B", [&] { b->useVariable(other, QStringLiteral("visibilityMode")); }, 2, 2, true, 1},
        {"value of other and of shown",
         [&] {
             // Both variables change in one bracket, yet only A's visibility is checked, and it
             // follows the variable A is bound to.
             other->valueProvider()->setBoolValue(false);
             shown->valueProvider()->setBoolValue(false);
         },
         2, 2, true, 0},
        {"unbind A", [&] { a->setPropertyValueProviders({}); }, 0, 2, true, 1},
        {"unbind B in the change of its variable's value",
         [&] {
             // A change of value alone lets the kept sets stand. Here the binding is dropped in
             // the same bracket, so the value change must not hide that the uses changed too.
             other->valueProvider()->setBoolValue(true);
             b->setPropertyValueProviders({});
         },
         0, 0, false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        {
            // The bracket has to close before the queries below, so the change sits in a block of
            // its own.
            DLChangeBracket bracket(document);
            step.change();
        }
        document->undoManager().endAutomaticGrouping();
        const auto counts = canvas->countedSetOfUsedLibraryItems();
        EXPECT_EQ(counts.countForObject(*c), 3);
        EXPECT_EQ(counts.countForObject(*shown), step.shownCount);
        EXPECT_EQ(counts.countForObject(*other), step.otherCount);
        EXPECT_EQ(group->usesLibraryItem(other), step.groupUsesOther);
        EXPECT_EQ(canvas->usedLibraryItems().contains(shown.get()), step.shownCount > 0);
        // After A is unbound it reads 1 although its former variable is still false, so no value
        // of the variable lingers in the shape.
        EXPECT_EQ(a->visibilityMode(), step.visibilityOfA);
    }
}

TEST_F(CanvasLibraryUsage, UseQueriesListShapesThenFramesInTreeOrderAndGroupsByTheirOwnUses)
{
    auto c = library->addColorWithName(QStringLiteral("C"), Color::redColor());
    auto other = library->addColorWithName(QStringLiteral("Other"), Color::blueColor());
    auto unused = library->addColorWithName(QStringLiteral("Unused"), Color::greenColor());
    // The shadow is made from C, yet a query for C is not expected to list G1. Such a query looks
    // at the items a graphic uses itself and not at what those items use in turn.
    auto s = library->addShadowWithName(QStringLiteral("S"), c, 1, 1, 2, 1);
    auto v = numberVariable(QStringLiteral("V"), DLLibraryItem::UsageLocal);
    // Tree order: A, G1, FN, D, F, B, G2, E (breadth first, a group's frames
    // right after it); E sits deeper than both frames.
    addFilled(c, QStringLiteral("A"));
    auto g1 = addGroup(QStringLiteral("G1"));
    g1->setShadow(s);
    addFilled(other, QStringLiteral("D"));
    addFrame(canvas, QStringLiteral("F"))->useVariable(v, QStringLiteral("displayWidth"));
    addFilled(c, QStringLiteral("B"), g1);
    // Built by hand because addGroup() can only add to the root group, and this one has to lie
    // inside G1.
    auto g2 = std::make_shared<DLGroup>();
    g2->setCanvas(canvas);
    g2->setName(QStringLiteral("G2"));
    g1->addGraphic(g2);
    addFilled(c, QStringLiteral("E"), g2)->useVariable(v, QStringLiteral("alpha"));
    addFrame(canvas, QStringLiteral("FN"), g1)->useVariable(v, QStringLiteral("displayWidth"));
    // The expected lists below only make sense for this order, so the test stops here if the tree
    // comes out differently.
    ASSERT_EQ(namesOf(canvas->allGraphics()), QStringList({"A", "G1", "FN", "D", "F", "B", "G2", "E"}));

    struct Case {
        const char* label;
        std::vector<std::shared_ptr<DLLibraryItem>> items;
        // Shapes come first in tree order, then frames in tree order. With all items asked for, E
        // stands before FN and F although it comes last in the tree.
        QStringList shapesOrFrames;
        QStringList groups;
    };
    const Case cases[] = {
        {"colour", {c}, {"A", "B", "E"}, {}},  // groups only through their children
        {"variable", {v}, {"E", "FN", "F"}, {}},
        {"group's own shadow", {s}, {}, {"G1"}},
        {"either of two", {other, s}, {"D"}, {"G1"}},
        {"all at once", {unused, v, c, s, other}, {"A", "D", "B", "E", "FN", "F"}, {"G1"}},
        {"unused", {unused}, {}, {}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        DLLibraryItemSet items;
        for (const auto& item : test.items)
            items.insert(item);
        EXPECT_EQ(namesOf(canvas->allShapesOrFramesUsingSomeOfLibraryItems(items)), test.shapesOrFrames);
        EXPECT_EQ(namesOf(canvas->allGroupsUsingSomeOfLibraryItems(items)), test.groups);
    }
}

TEST_F(CanvasLibraryUsage, AParameterColourKeepsWhatItIsDerivedFromOutOfTheMethod)
{
    auto p = library->addColorWithName(QStringLiteral("P"), Color::redColor());
    auto d = library->addColorWithName(QStringLiteral("D"), Color::blueColor());
    // Makes P reachable only through D, as the shape itself is filled with D.
    d->setParentColor(p);
    addFilled(d, QStringLiteral("S"));
    // The derived colour's usage, then its parent's.
    expectParametersForUsages(*d, *p,
                              {
                                  {DLLibraryItem::UsageParameter, DLLibraryItem::UsageParameter, {"D"}},
                                  {DLLibraryItem::UsageLocal, DLLibraryItem::UsageParameter, {"P"}},
                                  {DLLibraryItem::UsageLocal, DLLibraryItem::UsageLocal, {}},
                              });
}

TEST_F(CanvasLibraryUsage, FramesComeFirstOrLastAndOnlyFreeRootFramesCount)
{
    auto c = library->addColorWithName(QStringLiteral("C"), Color::redColor());
    c->setUsage(DLLibraryItem::UsageParameter);
    auto v = numberVariable(QStringLiteral("V"), DLLibraryItem::UsageParameter);
    addFilled(c, QStringLiteral("S"))->useVariable(v, QStringLiteral("alpha"));
    addFrame(canvas, QStringLiteral("F"));
    // Never parameters: a frame nested in a group, a root frame bound to a variable.
    auto group = addGroup(QStringLiteral("G"));
    // Uses C a second time; the expected lists still hold C only once.
    addFilled(c, QStringLiteral("T"), group);
    addFrame(canvas, QStringLiteral("Nested"), group);
    auto bound = addFrame(canvas, QStringLiteral("Bound"));
    bound->setAnchorX(1000);  // away from F, which it would otherwise govern
    bound->useVariable(v, QStringLiteral("displayWidth"));

    const auto graphics = canvas->allGraphics();
    // The flag moves the frame as a block to the end or the front, while C and V keep their order
    // between themselves. V would be listed without the bound frame too, since S uses it.
    EXPECT_EQ(namesOfParameters(canvas->parametersForGraphics(graphics, true)), QStringList({"C", "V", "F"}));
    EXPECT_EQ(namesOfParameters(canvas->parametersForGraphics(graphics, false)), QStringList({"F", "C", "V"}));

    canvas->desk()->setControl(1);  // a control-state canvas draws without parameters
    // The graphics and usages are the same as above, so the empty list comes from the desk's
    // control setting alone.
    EXPECT_TRUE(canvas->parametersForGraphics(graphics, false).empty());
    canvas->desk()->setControl(0);
}

// Covers the four combinations of one item and one variable on the same shape, so that finding
// either cannot hinge on the other being a parameter. When both are, the colour comes before the
// variable.
TEST_F(CanvasLibraryUsage, ItemAndVariableParametersAreFoundEachWithoutTheOther)
{
    auto c = library->addColorWithName(QStringLiteral("C"), Color::redColor());
    auto v = numberVariable(QStringLiteral("V"), DLLibraryItem::UsageLocal);
    addFilled(c, QStringLiteral("S"))->useVariable(v, QStringLiteral("alpha"));
    // The colour's usage, then the variable's.
    expectParametersForUsages(*c, *v,
                              {
                                  {DLLibraryItem::UsageParameter, DLLibraryItem::UsageLocal, {"C"}},
                                  {DLLibraryItem::UsageLocal, DLLibraryItem::UsageParameter, {"V"}},
                                  {DLLibraryItem::UsageParameter, DLLibraryItem::UsageParameter, {"C", "V"}},
                                  {DLLibraryItem::UsageLocal, DLLibraryItem::UsageLocal, {}},
                              });
}

TEST_F(CanvasLibraryUsage, ItemsOfAClassComeInTheOrderOfTheWalk)
{
    // Depth first from the last graphic's items backwards: what a later
    // graphic's gradient uses comes before an earlier graphic's own colour,
    // and a colour met again keeps its first place.
    auto red = library->addColorWithName(QStringLiteral("Red"), Color::redColor());
    auto blue = library->addColorWithName(QStringLiteral("Blue"), Color::blueColor());
    auto green = library->addColorWithName(QStringLiteral("Green"), Color::greenColor());
    auto gradient = library->addGradientWithName(QStringLiteral("G"), blue, green);
    const auto first = addFilled(red, QStringLiteral("S1"));
    const auto second = addFilled(gradient, QStringLiteral("S2"));
    const auto third = addFilled(blue, QStringLiteral("S3"));
    QStringList names;
    // The list is passed in explicitly, so the order of the walk follows this list and not the
    // canvas tree.
    for (const auto& item : DLCanvas::allLibraryItemsOfClass(QStringLiteral("DLColor"), {first, second, third}))
        names.append(item->name());
    // S3 is taken first and gives Blue. The gradient of S2 is next, where Green is new and Blue
    // was already met, and S1 adds Red. The gradient is walked through but not listed, as it is
    // not a DLColor.
    EXPECT_EQ(names, QStringList({"Blue", "Green", "Red"}));
}

TEST_F(CanvasLibraryUsage, SharedChainsAreWalkedOnceAndCyclesEnd)
{
    // Each colour uses the two before it: a walk per path would take about
    // 10^8 steps for 40 colours.
    std::vector<std::shared_ptr<ChainColor>> chain;
    for (int i = 0; i < 40; ++i) {
        auto color = std::make_shared<ChainColor>();
        color->initWithName(QStringLiteral("C%1").arg(i));
        // The second condition cuts the chain at its start: C0 uses nothing and C1 only C0, while
        // from C2 on each uses two.
        for (int back = 1; back <= 2 && i - back >= 0; ++back)
            color->uses.insert(chain[size_t(i - back)]);
        chain.push_back(color);
    }
    auto variable = DLVariable::variableWithName(QStringLiteral("v"), DLVariable::KindNumber);
    // The variable hangs on the first colour, at the far end from the shape, so it is found only
    // if the walk passes through the whole chain.
    chain.front()->uses.insert(variable);
    auto shape = addFilled(chain.back(), QStringLiteral("S"));
    // The shape uses only the last colour, so 40 means that each colour was reached, and none was
    // counted twice.
    EXPECT_EQ(DLCanvas::allLibraryItemsOfClass(QStringLiteral("DLColor"), {shape}).count(), 40);
    const auto variables = DLCanvas::allVariablesTransitivelyUsedByGraphics({shape});
    ASSERT_EQ(variables.count(), 1);
    EXPECT_EQ(variables.anyObject(), variable);

    // The first colour now leads back to the last, from which the walk starts. It ends only
    // because visited items are not entered again, and the answer stays at the one variable.
    chain.front()->uses.insert(chain.back());  // a cycle, as only a damaged file holds
    EXPECT_EQ(DLCanvas::allVariablesTransitivelyUsedByGraphics({shape}).count(), 1);
}

TEST_F(CanvasLibraryUsage, VariablesOfTheGraphicsFollowEveryEditOfTheLibraryBetweenQueries)
{
    // The walk leaves out what reaches no variable by the library's kept
    // closures: after each edit the answer is still the one a plain walk
    // over the items' current uses gives, in its order.
    const auto plainWalk = [](const DLCanvas::GraphicList& graphics) {
        QStringList names;
        // Items are marked when they come off the stack and not when they are pushed. An item
        // pushed twice then takes its place from where it is first popped, and the order compared
        // below depends on that.
        QSet<const DLLibraryItem*> visited;
        std::vector<std::shared_ptr<DLLibraryItem>> stack;
        for (const auto& graphic : graphics)
            for (const auto& item : graphic->usedLibraryItems())
                stack.push_back(item);
        while (!stack.empty()) {
            const auto item = stack.back();
            stack.pop_back();
            if (!item || visited.contains(item.get()))
                continue;
            visited.insert(item.get());
            if (std::dynamic_pointer_cast<DLVariable>(item))
                names.append(item->name());
            for (const auto& used : item->usedLibraryItems())
                stack.push_back(used);
        }
        return names;
    };
    const auto expressionVariable = [&](const QString& name) {
        auto variable = library->addVariableWithName(name, DLVariable::KindExpression);
        // Gives each variable an undo step of its own, apart from the edits that follow.
        document->undoManager().endAutomaticGrouping();
        return variable;
    };
    // The cast is not checked at run time, so the variable must be of KindExpression, as those
    // made by expressionVariable() are. A text that does not parse fails the test with the error's
    // message.
    const auto setExpression = [](DLVariable& variable, const QString& text) {
        KXError error;
        EXPECT_TRUE(static_cast<DLValueProviderExpression&>(*variable.valueProvider()).setExpression(text, {}, &error))
            << error.message().toStdString();
    };
    auto red = library->addColorWithName(QStringLiteral("Red"), Color::redColor());
    auto blue = library->addColorWithName(QStringLiteral("Blue"), Color::blueColor());
    auto gradient = library->addGradientWithName(QStringLiteral("G"), red, blue);
    auto shadow = library->addShadowWithName(QStringLiteral("Sh"), blue, 1, 2, 3, 1);
    auto width = numberVariable(QStringLiteral("width"), DLLibraryItem::UsageLocal);
    auto height = numberVariable(QStringLiteral("height"), DLLibraryItem::UsageLocal);
    auto alpha = numberVariable(QStringLiteral("alpha"), DLLibraryItem::UsageLocal);
    auto sum = expressionVariable(QStringLiteral("sum"));
    // Nothing uses this variable until the expression of sum names it, so it can enter the answer
    // only through that edit.
    auto twice = expressionVariable(QStringLiteral("twice"));
    setExpression(*sum, QStringLiteral("width + height"));
    setExpression(*twice, QStringLiteral("2 * width"));
    // A colour in the library that uses a variable, as only a damaged or
    // hand-made file has it.
    auto chain = std::make_shared<ChainColor>();
    chain->initWithName(QStringLiteral("Chain"));
    chain->setLibrary(library);
    {
        // A copy of the list is extended and set again, which makes the colour one of the
        // library's items.
        auto colors = library->colors();
        colors.push_back(chain);
        library->setColors(colors);
    }
    ASSERT_EQ(chain->library(), library);

    // The colour uses a variable of its own before anything reaches it, so
    // each edit below that makes a path to it is the only way the variable
    // can enter the answer: a kept closure of the item edited, not cleared
    // by the edit, would leave it out.
    auto deep = numberVariable(QStringLiteral("deep"), DLLibraryItem::UsageLocal);
    // The uses change through a plain field, so the test itself tells the library before and
    // after.
    library->libraryItemWillChangeUsedItems(chain);
    chain->uses.insert(deep);
    library->libraryItemDidChangeUsedItems(chain);
    auto derived = library->addColorWithName(QStringLiteral("D"), Color::redColor());
    // Starts from Blue, which uses no variable, so that the later switch to the chain colour is
    // what opens the path.
    derived->setParentColor(blue);
    document->undoManager().endAutomaticGrouping();

    const auto first = addFilled(red, QStringLiteral("S1"));
    const auto second = addFilled(red, QStringLiteral("S2"));
    const auto third = addFilled(gradient, QStringLiteral("S3"));
    addFilled(derived, QStringLiteral("S4"));
    // Together with the fills of S3 and S4, this makes the canvas reach the shadow, the gradient
    // and the derived colour. The edits below change only these items and leave the graphics
    // alone.
    second->setFillOuterShadow(shadow);
    first->useVariable(sum, QStringLiteral("alpha"));
    // This binding stays for the whole test, so some variable is found even when sum is a
    // constant. That is what allows the check against an empty answer in reaches().
    third->useVariable(alpha, QStringLiteral("alpha"));

    // The answer now, checked against the plain walk; whether it holds the
    // variable named.
    const auto reaches = [&](const QString& variableName) {
        const DLCanvas::GraphicList graphics = canvas->allGraphics();
        QStringList names;
        for (const auto& variable : DLCanvas::allVariablesTransitivelyUsedByGraphics(graphics))
            names.append(variable->name());
        // Joining the names compares their order as well as which variables are there.
        EXPECT_EQ(names.join(u' ').toStdString(), plainWalk(graphics).join(u' ').toStdString());
        EXPECT_FALSE(names.isEmpty());
        return names.contains(variableName);
    };
    const auto reachesDeep = [&] { return reaches(QStringLiteral("deep")); };
    // The bracket closes first and the undo group after it, so that one undo() takes back exactly
    // this change.
    const auto step = [&](const std::function<void()>& change) {
        {
            DLChangeBracket bracket(document);
            change();
        }
        document->undoManager().endAutomaticGrouping();
    };

    // Controls: edits of an expression, which no kept closure of the
    // library holds; the answer follows them with or without the closures.
    {
        SCOPED_TRACE("expressions");
        EXPECT_FALSE(reachesDeep());
        // The path to width now leads through a second expression: sum uses twice, and twice uses
        // width.
        step([&] { setExpression(*sum, QStringLiteral("twice + height")); });
        EXPECT_TRUE(reaches(QStringLiteral("twice")));
        // A constant drops both operands, and with them everything reached only through sum; alpha
        // remains.
        step([&] { setExpression(*sum, QStringLiteral("3")); });
        EXPECT_FALSE(reaches(QStringLiteral("width")));
        EXPECT_FALSE(reachesDeep());
        // Puts the expression back, so the edits below start from the bindings made above.
        step([&] { setExpression(*sum, QStringLiteral("width + height")); });
    }

    // Each edit is the only path to the colour; undone it is gone, redone
    // it is back, and undone again for the next row.
    struct Edit {
        const char* what;
        std::function<void()> change;
    };
    const Edit edits[] = {
        {"the shadow's colour", [&] { shadow->setColor(chain); }},
        {"a derived colour's parent", [&] { derived->setParentColor(chain); }},
        {"a gradient stop's colour", [&] { gradient->mainColors().front()->setColor(chain); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Asking before the edit matters: if no closure had been kept by then, a missing clear
        // could not show afterwards.
        EXPECT_FALSE(reachesDeep()) << "before";
        step(edit.change);
        EXPECT_TRUE(reachesDeep()) << "edited";
        // Undo and redo change the item by another route than the setter, so they have to clear
        // the kept closures as well.
        document->undoManager().undo();
        EXPECT_FALSE(reachesDeep()) << "undone";
        document->undoManager().redo();
        EXPECT_TRUE(reachesDeep()) << "redone";
        // Leaves the canvas without a path to the colour. Otherwise the next row's first check
        // would fail, and its own edit would no longer be the only path.
        document->undoManager().undo();
        EXPECT_FALSE(reachesDeep()) << "undone again";
    }

    // The colour's own uses change while a gradient reaches it: the
    // gradient's kept closure, made while the colour used nothing, follows.
    SCOPED_TRACE("the colour's own uses, under a gradient");
    // The set is moved out of the parameter inside the inner function. That works because step()
    // runs it at once and only once; a second run would find a moved-from set.
    const auto setUses = [&](DLLibraryItemSet uses) {
        step([&] {
            library->libraryItemWillChangeUsedItems(chain);
            chain->uses = std::move(uses);
            library->libraryItemDidChangeUsedItems(chain);
        });
    };
    // The colour must be empty before the gradient is made from it. Only then does the gradient's
    // first closure hold no variable, so that a stale one is noticed.
    setUses({});
    auto throughChain = library->addGradientWithName(QStringLiteral("GC"), chain, blue);
    step([&] { addFilled(throughChain, QStringLiteral("S5")); });
    auto late = numberVariable(QStringLiteral("late"), DLLibraryItem::UsageLocal);
    document->undoManager().endAutomaticGrouping();
    // No path leads to the new variable yet. The query lets the gradient's closure be kept in that
    // state before the colour starts using the variable.
    EXPECT_FALSE(reaches(QStringLiteral("late")));
    setUses({late});
    EXPECT_TRUE(reaches(QStringLiteral("late")));
    setUses({});
    EXPECT_FALSE(reaches(QStringLiteral("late")));
    // Ends with the variable that was dropped earlier, so coming back into use is covered as well
    // as first use.
    setUses({deep});
    EXPECT_TRUE(reachesDeep());
}

TEST_F(CanvasLibraryUsage, ImportIntoAnotherDocumentRenamesTheCanvasAndMergesItsItems)
{
    auto red = library->addColorWithName(QStringLiteral("Red"), Color::redColor());
    addFilled(red, QStringLiteral("S"));
    auto target = newDocument();
    // Equal in name and colour to the one in the source library, but a separate object, which lets
    // the last check tell reuse from copying.
    auto targetRed = target->library()->addColorWithName(QStringLiteral("Red"), Color::redColor());
    auto desk = target->selectedDesk();
    const auto taken = desk->canvases().front()->name();
    auto moving = roundTrip(canvas);
    // Takes the name of a canvas already on the desk, which forces the import to choose another.
    moving->setName(taken);
    // Worked out before the import, while the canvas is not yet on the desk; afterwards its own
    // name would be among the taken ones.
    const QString expected = target->firstAvailableNameForProposedName(taken, DLCanvas::defaultName(), nullptr);
    // If both names were equal, the check of the new name would pass without any renaming.
    ASSERT_NE(expected, taken);

    {
        DLChangeBracket bracket(target);
        const auto before = desk->canvases().size();
        moving->importToDesk(desk, target->library(), {});
        EXPECT_EQ(desk->canvases().size(), before + 1);
    }
    EXPECT_EQ(desk->canvases().back(), moving);
    EXPECT_EQ(moving->name(), expected);
    EXPECT_EQ(moving->document(), target);
    auto pasted = std::dynamic_pointer_cast<DLRectangle>(moving->allShapes().front());
    ASSERT_TRUE(pasted);
    // Compares pointers, so an equal copy of the colour in the target library would not pass.
    EXPECT_EQ(pasted->fill(), targetRed) << "the equivalent item of the target library is reused";
}

TEST_F(CanvasLibraryUsage, SequenceExportersFollowAReplacedVariable)
{
    auto n = numberVariable(QStringLiteral("n"), DLLibraryItem::UsageParameter);
    auto m = numberVariable(QStringLiteral("m"), DLLibraryItem::UsageParameter);
    auto local = numberVariable(QStringLiteral("local"), DLLibraryItem::UsageLocal);
    struct Case {
        const char* what;
        std::shared_ptr<DLVariable> replacement;
        // The variable expected in the exporter afterwards. A replacement that is not a parameter
        // cannot drive the sequence, so it ends without a variable, just as when the variable is
        // removed.
        std::shared_ptr<DLVariable> animated;
    };
    for (const Case& test : {Case{"compatible", m, m}, Case{"not a parameter", local, nullptr},
                             Case{"removed", nullptr, nullptr}}) {
        SCOPED_TRACE(test.what);
        // Set again for each row, because the row before has left the sequence with another
        // variable or with none.
        canvas->setExporters({DLCanvasExporterSequence::exporterWithSuffix(QStringLiteral("@2x"), 2, 0, n, 0, 1, 4, 1)});
        canvas->willReplaceItem(n, test.replacement);
        // The exporter stays in the set even when it loses its variable; it only stops being
        // valid.
        ASSERT_EQ(canvas->exporters().count(), 1);
        // Read back from the canvas, since the sequence found there need not be the object that
        // was put in.
        auto sequence = std::dynamic_pointer_cast<DLCanvasExporterSequence>(canvas->exporters().anyObject());
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->variable(), test.animated);
        EXPECT_EQ(sequence->isValid(), test.animated != nullptr);
        // The settings that do not concern the variable must outlast the replacement in all three
        // cases.
        EXPECT_EQ(sequence->suffix(), QStringLiteral("@2x"));
        EXPECT_EQ(sequence->numberOfFrames(), 4);
    }
}

TEST_F(CanvasLibraryUsage, SequenceArchivesItsVariableAndListsOneFilePerFrame)
{
    auto n = numberVariable(QStringLiteral("n"), DLLibraryItem::UsageParameter);
    // The arguments are mostly bare numbers: the 2 after the suffix is the size, 10 the maximal
    // value, 3 the number of frames and the last 2 the easing. The checks below read them back one
    // by one, which would reveal values stored in the wrong place.
    auto sequence = DLCanvasExporterSequence::exporterWithSuffix(QStringLiteral("@2x"), 2, 0, n, 0, 10, 3, 2);
    auto back = roundTrip(sequence);
    // Both are needed before going on, as the next lines dereference the sequence and its
    // variable.
    ASSERT_TRUE(back && back->variable());
    EXPECT_EQ(back->variable()->name(), QStringLiteral("n"));
    EXPECT_EQ(back->maximalValue(), 10);
    EXPECT_EQ(back->sequenceEasing(), 2);
    EXPECT_EQ(back->size(), 2);
    canvas->setName(QStringLiteral("Spinner"));
    // A name is built from the canvas name, the frame's index counted from 0, the suffix and the
    // extension, so three frames end with index 2.
    EXPECT_EQ(back->urlsForCanvas(*canvas), QStringList({"Spinner0@2x.png", "Spinner1@2x.png", "Spinner2@2x.png"}));
    // Without a variable there is nothing to animate, and the list is empty instead of holding a
    // single still image.
    EXPECT_TRUE(back->exporterByChangingVariable(nullptr)->urlsForCanvas(*canvas).empty());
}

} // namespace
