// The library and its items: names and identifiers, usage propagation,
// equivalence, the null item, adding and removing with the document's
// bookkeeping, use counts, the expression context and the archive.

#include "AppTestSupport.h"
#include "CanvasTestSupport.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXValueType.h"
#include "foundation/NRVAnalytics.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

using platform::Color;
using platform::Value;

namespace {

// Logs what the library tells its observer, in order.
class RecordingObserver : public DLLibraryObserver {
public:
    QStringList log;
    // Raised by the will and begin calls and lowered by the did and end calls, so zero after an
    // operation means that each opened notice was closed again.
    int depth = 0;
    int brackets = 0;  // outermost begin/end pairs
    // Handed to the library through libraryUndoManager, so these tests can undo library changes
    // without a document.
    platform::UndoManager undo;
    // Stands in for the references canvases hold. A test fills it, and
    // libraryCountedSetOfUsedLibraryItems answers with it.
    std::vector<std::pair<std::shared_ptr<DLLibraryItem>, qint64>> canvasUses;

    void open(const QString& what)
    {
        log << what;
        // Tested before the increment, so a will/did pair nested inside begin/end does not count
        // as a bracket of its own.
        if (depth++ == 0)
            ++brackets;
    }
    void close(const QString& what)
    {
        log << what;
        --depth;
    }
    void libraryWillChangeStructureOfClass(DLLibrary&, const QString& c) override { open("willStructure " + c); }
    void libraryDidChangeStructureOfClass(DLLibrary&, const QString& c) override { close("didStructure " + c); }
    void libraryWillChangeUsageStructure(DLLibrary&) override { open("willUsageStructure"); }
    void libraryDidChangeUsageStructure(DLLibrary&) override { close("didUsageStructure"); }
    void libraryWillChangeColorsHierarchy(DLLibrary&) override { open("willHierarchy"); }
    void libraryDidChangeColorsHierarchy(DLLibrary&) override { close("didHierarchy"); }
    // The name is read when the notice arrives, so a rename logs the old name here and the new one
    // in the did notice.
    void libraryWillChangeNameOfItem(DLLibrary&, const DLLibraryItemPtr& i) override { open("willName " + i->name()); }
    void libraryDidChangeNameOfItem(DLLibrary&, const DLLibraryItemPtr& i) override { close("didName " + i->name()); }
    void libraryWillChangeValueOfItem(DLLibrary&, const DLLibraryItemPtr& i) override { open("willValue " + i->name()); }
    void libraryDidChangeValueOfItem(DLLibrary&, const DLLibraryItemPtr& i) override { close("didValue " + i->name()); }
    void libraryWillChangeUsageOfItem(DLLibrary&, const DLLibraryItemPtr& i) override { open("willUsage " + i->name()); }
    void libraryDidChangeUsageOfItem(DLLibrary&, const DLLibraryItemPtr& i) override { close("didUsage " + i->name()); }
    void libraryWillChangeKindOfVariable(DLLibrary&, const DLLibraryItemPtr& i) override { open("willKind " + i->name()); }
    void libraryDidChangeKindOfVariable(DLLibrary&, const DLLibraryItemPtr& i) override { close("didKind " + i->name()); }
    // A single notice without a partner, so it is logged without touching the depth.
    void libraryDidChangeItemOldIdentifier(DLLibrary&, const QString& o, const QString& n) override
    {
        log << "identifier " + o + " -> " + n;
    }
    void libraryWillReplaceItem(DLLibrary&, const DLLibraryItemPtr& i, const DLLibraryItemPtr& r) override
    {
        // The replacement is null when the item is simply removed, and that is logged as "none".
        log << "willReplace " + i->name() + " with " + (r ? r->name() : QStringLiteral("none"));
    }
    DLCountedLibraryItems libraryCountedSetOfUsedLibraryItems(DLLibrary&) override
    {
        DLCountedLibraryItems counted;
        for (const auto& [item, count] : canvasUses)
            counted.add(item, count);
        return counted;
    }
    QString libraryFirstAvailableNameForProposedName(DLLibrary&, const QString& proposed, const QString&,
                                                     bool) override
    {
        // Accepts any proposed name as it is, duplicates included. Numbering of repeated names is
        // the document's answer to this call and is tested with a document further down.
        return proposed;
    }
    platform::UndoManager* libraryUndoManager(DLLibrary&) override { return &undo; }
    void libraryBeginChanges(DLLibrary&) override { open("begin"); }
    void libraryEndChanges(DLLibrary&) override { close("end"); }

    QStringList matching(const QString& prefix) const { return log.filter(QRegularExpression("^" + prefix)); }
};

// Gives each test a new library that reports to the recording observer in place of a document. The
// helpers close the undo group after their change, so that each helper call is an undo step of its
// own.
class LibraryItems : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        library = DLLibrary::library();
        library->setObserver(&observer);
    }
    void TearDown() override
    {
        // The library was given the address of a fixture member, so it is detached before the
        // fixture and its observer go away.
        library->setObserver(nullptr);
        DocumentTest::TearDown();
    }
    std::shared_ptr<DLColor> color(const QString& name, const Color& value = Color::redColor())
    {
        auto item = library->addColorWithName(name, value);
        // Without this the next change would join the same undo group, and undoing it would take
        // back the creation of the colour as well.
        observer.undo.endAutomaticGrouping();
        return item;
    }
    std::shared_ptr<DLVariable> expression(const QString& name, const QString& text)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindExpression);
        // The unchecked cast relies on the kind passed above: a variable of KindExpression has an
        // expression provider. A text that does not compile fails the test with the compiler's
        // message.
        KXError error;
        EXPECT_TRUE(static_cast<DLValueProviderExpression&>(*variable->valueProvider()).setExpression(text, {}, &error))
            << error.message().toStdString();
        observer.undo.endAutomaticGrouping();
        return variable;
    }

    RecordingObserver observer;
    std::shared_ptr<DLLibrary> library;
};

TEST_F(LibraryItems, RenameIsOneBracketWithOneIdentifierChangeAndUndoes)
{
    const auto fill = color(QStringLiteral("Fill"));
    // Drops the notices from creating the colour, so the log compared below holds the rename
    // alone.
    observer.log.clear();
    observer.brackets = 0;
    fill->setName(QStringLiteral("Fill Colour"));
    observer.undo.endAutomaticGrouping();
    // The identifier follows the name: "Fill Colour" loses its space and starts in lower case.
    EXPECT_EQ(fill->identifier(), QStringLiteral("fillColour"));
    EXPECT_EQ(observer.brackets, 1);
    EXPECT_EQ(observer.depth, 0);
    // The identifier notice comes after didName but before end, so listeners hear of both changes
    // within one bracket.
    EXPECT_EQ(observer.log, (QStringList{"begin", "willName Fill", "didName Fill Colour",
                                         "identifier fill -> fillColour", "end"}));
    EXPECT_EQ(observer.undo.undoActionName(), QStringLiteral("Change Name"));
    observer.undo.undo();
    EXPECT_EQ(fill->name(), QStringLiteral("Fill"));
    EXPECT_EQ(fill->identifier(), QStringLiteral("fill"));
    // Lookup has to follow the undo too: the old identifier finds the item again and the new one
    // finds nothing.
    EXPECT_EQ(library->itemWithIdentifier(QStringLiteral("fill")), fill);
    EXPECT_FALSE(library->itemWithIdentifier(QStringLiteral("fillColour")));
}

// Usage travels along the use graph in both directions: style class goes down to the items a
// gradient uses, and local goes up from a used item to the gradient.
TEST_F(LibraryItems, StyleClassUsageReachesUsedItemsAndLeavesWithThem)
{
    const auto a = color(QStringLiteral("A"));
    const auto b = color(QStringLiteral("B"));
    // Starts with a usage of its own, to show that the gradient's style class replaces it.
    b->setUsage(DLLibraryItem::UsageParameter);
    const auto gradient = library->addGradientWithName(QStringLiteral("G"), a, b);
    gradient->setUsage(DLLibraryItem::UsageStyleClass);
    observer.undo.endAutomaticGrouping();
    EXPECT_EQ(a->usage(), DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(b->usage(), DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(observer.undo.undoActionName(), QStringLiteral("Change Library Item Usage"));

    // Making one used colour local pulls the gradient to local with it, but the change does not go
    // down again to the sibling b, which stays style class.
    a->setUsage(DLLibraryItem::UsageLocal);
    EXPECT_EQ(gradient->usage(), DLLibraryItem::UsageLocal);
    EXPECT_EQ(b->usage(), DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(observer.depth, 0);

    // The parent rule: a style-class member is not built on a parameter.
    const auto member = DLColor::colorWithName(QStringLiteral("M"), Color::redColor());
    const auto parameter = DLColor::colorWithName(QStringLiteral("P"), Color::redColor());
    member->setUsage(DLLibraryItem::UsageStyleClass);
    parameter->setUsage(DLLibraryItem::UsageParameter);
    EXPECT_FALSE(member->isValidParentLibraryItem(*parameter));
    // The rule works one way: a parameter may be built on a style-class member, and so may another
    // member.
    EXPECT_TRUE(parameter->isValidParentLibraryItem(*member));
    EXPECT_TRUE(member->isValidParentLibraryItem(*member));
}

TEST_F(LibraryItems, EquivalenceComparesClassAndNameUpToANumericSuffix)
{
    // One trailing number is ignored, with or without a space before it, so "Color 2" matches
    // "Color" and "Red2" matches "Red". Just one is dropped: "Color 1 2" still has the 1 left and
    // differs from "Color".
    const struct {
        const char* a;
        const char* b;
        bool equivalent;
    } cases[] = {
        {"Color 2", "Color", true}, {"Color ", "Color", true}, {"Red2", "Red", true},
        {"Color 1 2", "Color", false}, {"Shade 3", "Shade", true}, {"Blue", "Red", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const auto x = DLColor::colorWithName(QString::fromLatin1(c.a), Color::redColor());
        const auto y = DLColor::colorWithName(QString::fromLatin1(c.b), Color::redColor());
        EXPECT_EQ(x->isEquivalentTo(*y), c.equivalent);
    }
    // Values count too, and only exactly the same class.
    EXPECT_FALSE(DLColor::colorWithName(QStringLiteral("Shade 3"), Color::redColor())
                     ->isEquivalentTo(*DLColor::colorWithName(QStringLiteral("Shade"), Color::blueColor())));
    // The gradient gets the same name as the colour, so the class alone makes the two differ.
    const auto red = DLColor::colorWithName(QStringLiteral("Color"), Color::redColor());
    EXPECT_FALSE(DLGradient::gradientWithName(QStringLiteral("Color"), {red, red}, {0.0, 1.0})->isEquivalentTo(*red));
}

TEST_F(LibraryItems, TheNullItemIsOnePerProcess)
{
    const auto null = DLNullItem::nullItem();
    EXPECT_EQ(null->name(), QStringLiteral("NULL"));
    EXPECT_TRUE(null->isNull());
    EXPECT_EQ(library->nullItem(), null);
    // Creating an instance through the class record hands out the shared object, not a second one.
    EXPECT_EQ(DLNullItem::staticClassInfo().createInstance(), null);
    // Reading from an archive ends at the same object too, so the null item can still be
    // recognised by comparing pointers after a file has been read.
    const auto back = roundTrip(std::static_pointer_cast<DLNullItem>(null));
    EXPECT_EQ(back, null);
    EXPECT_TRUE(null->isEquivalentTo(*null));
    EXPECT_TRUE(null->flickstageDictionary().isEmpty());
    // Drawn once, then cached.
    const auto thumbnail = null->thumbnail();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(null->thumbnail(), thumbnail);
    // The base class has no picture to offer, so asking a plain item for its thumbnail breaks a
    // precondition and throws.
    const auto plain = std::make_shared<DLLibraryItem>();
    EXPECT_THROW(plain->thumbnail(), platform::PreconditionFailure);
    EXPECT_EQ(plain->flickstageDictionary().value(Value(QStringLiteral("name"))).toString(), QString(""));
}

TEST_F(LibraryItems, AddOperationsRecordUsageEvents)
{
    // The waiting list is static and outlives a single test. Events left from earlier would shift
    // the indexes used below.
    NRVAnalytics::setEventsWaitingToBeSent({});
    color(QStringLiteral("C"));
    library->addVariableWithName(QStringLiteral("n"), DLVariable::KindPercent);
    const auto events = NRVAnalytics::eventsWaitingToBeSent();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].toDictionary().value(Value(QStringLiteral("name"))).toString(), QStringLiteral("add_color"));
    const auto variableEvent = events[1].toDictionary();
    EXPECT_EQ(variableEvent.value(Value(QStringLiteral("name"))).toString(), QStringLiteral("add_variable"));
    // The kind is not at the top level of the event but inside its "data" dictionary, as a
    // lower-case word.
    EXPECT_EQ(variableEvent.value(Value(QStringLiteral("data"))).toDictionary().value(Value(QStringLiteral("kind"))).toString(),
              QStringLiteral("percent"));
}

TEST_F(LibraryItems, AddingAGradientIsOneBracketAddingAColourOnlyItsStructureNotices)
{
    const auto a = color(QStringLiteral("A"));
    observer.log.clear();
    observer.brackets = 0;
    color(QStringLiteral("B"));
    // A plain colour sends no begin and end of its own; the structure pair is the whole log.
    EXPECT_EQ(observer.log, (QStringList{"willStructure DLColor", "didStructure DLColor"}));
    EXPECT_EQ(observer.undo.undoActionName(), QStringLiteral("Change Colors"));
    observer.log.clear();
    observer.brackets = 0;
    // The same colour serves as both ends of the gradient, which is allowed.
    library->addGradientWithName(QStringLiteral("G"), a, a);
    // However many notices the gradient causes, they sit between one begin and one end, so a
    // listener can refresh once at the end.
    EXPECT_EQ(observer.brackets, 1);
    EXPECT_EQ(observer.log.first(), QStringLiteral("begin"));
    EXPECT_EQ(observer.log.last(), QStringLiteral("end"));
    EXPECT_EQ(observer.depth, 0);
}

// Builds a base colour with two dependants, a derived colour and a gradient, then checks the order
// of the notices on removal, what each dependant is left with, and that one undo joins everything
// up again.
TEST_F(LibraryItems, RemovalTellsCanvasesThenDerivedItemsThenLeavesTheList)
{
    const auto base = color(QStringLiteral("Base"));
    const auto derived = color(QStringLiteral("Derived"));
    derived->setParentColor(base);
    const auto gradient = library->addGradientWithName(QStringLiteral("G"), base, derived);
    observer.undo.endAutomaticGrouping();
    // Both kinds of dependence count as derived: one item has the base as its parent, the other
    // uses it as a gradient stop.
    ASSERT_EQ(library->derivedItemsOfItem(*base).size(), 2u);
    // Taken before the removal, to compare with afterwards. The green part of 0.5 lies halfway
    // between red's 0 and white's 1, so the derived colour differs from its parent and keeping its
    // look is a real test.
    const auto look = derived->nsColor().srgbComponents();
    EXPECT_EQ(look.green, 0.5) << "a highlight of red";
    observer.log.clear();

    library->removeLibraryItem(base);
    observer.undo.endAutomaticGrouping();
    const QStringList& log = observer.log;
    // Gives the position of the first entry that starts with the text, so comparing two positions
    // compares the order of the notices.
    const auto first = [&](const QString& what) { return log.indexOf(QRegularExpression("^" + what)); };
    // The replacement notice is the very first entry, ahead even of a begin, so those who hold the
    // item hear of it before any structure changes.
    EXPECT_EQ(first("willReplace Base with none"), 0);
    // The hierarchy and usage notices open before the one for the colour list: dependants are cut
    // loose while the base is still listed.
    EXPECT_LT(first("willHierarchy"), first("willStructure DLColor"));
    EXPECT_LT(first("willUsageStructure"), first("willStructure DLColor"));
    EXPECT_EQ(observer.depth, 0);
    // The link to the parent is gone, but the colour it produced has been kept as the derived
    // item's own value.
    EXPECT_FALSE(derived->isDerived());
    EXPECT_TRUE(derived->nsColor().srgbComponents() == look) << "the colour keeps its look";
    // A gradient cannot do without a stop, so the alert colour takes the place of the removed one.
    EXPECT_EQ(gradient->colors().front(), library->alertColor());
    EXPECT_EQ(library->colors().size(), 1u);

    // One step brings back the colour at its old place in the list, the parent link and the
    // gradient stop, since the removal was grouped as a whole.
    observer.undo.undo();
    EXPECT_EQ(library->colors().size(), 2u);
    EXPECT_EQ(library->colors().front(), base);
    EXPECT_EQ(derived->parentColor(), base);
    EXPECT_EQ(gradient->colors().front(), base);
}

TEST_F(LibraryItems, UseCountsJoinCanvasReferencesAndItemUses)
{
    const auto used = color(QStringLiteral("Used"));
    const auto unused = color(QStringLiteral("Unused"));
    library->addGradientWithName(QStringLiteral("G"), used, library->blackColor());
    observer.canvasUses = {{used, 2}};
    // The canvas uses changed outside the library, which cannot notice that by itself. This pair
    // of calls makes it count again.
    library->externalObjectWillChangeLibraryItemUsage();
    library->externalObjectDidChangeLibraryItemUsage();
    // Two uses from the canvases and one from the gradient make 3.
    EXPECT_EQ(used->numberOfUses(), 3);
    EXPECT_TRUE(used->isBeingUsed());
    EXPECT_EQ(unused->numberOfUses(), 0);
    EXPECT_FALSE(unused->isBeingUsed());
    // System colours have no derived items of their own.
    EXPECT_TRUE(library->derivedItemsOfItem(*library->blackColor()).empty());
    // A colour that belongs to no library has nobody to count for it and answers zero.
    EXPECT_EQ(DLColor::colorWithName(QStringLiteral("Loose"), Color::redColor())->numberOfUses(), 0);
}

TEST_F(LibraryItems, TheDocumentCountsCanvasReferences)
{
    // Reports two uses of one item without any real content, so the test covers how the document
    // gathers counts and not how a canvas finds them.
    class UsingCanvas : public DLCanvas {
    public:
        DLLibraryItemPtr item;
        DLCountedObjectSet<DLLibraryItem> countedSetOfUsedLibraryItems() const override
        {
            DLCountedObjectSet<DLLibraryItem> counted;
            counted.add(item, 2);
            return counted;
        }
    };
    // This test works on the document's own library, where the document and not the recording
    // observer is asked for the canvas uses.
    auto document = newDocument();
    const auto item = document->library()->addColorWithName(QStringLiteral("C"), Color::redColor());
    const auto desk = document->desks().front();
    auto canvas = DLCanvas::make<UsingCanvas>(desk);
    canvas->item = item;
    desk->addCanvas(canvas);
    document->library()->externalObjectWillChangeLibraryItemUsage();
    document->library()->externalObjectDidChangeLibraryItemUsage();
    EXPECT_EQ(item->numberOfUses(), 2);
}

TEST_F(LibraryItems, ADocumentNamesAddedItemsFreely)
{
    auto document = newDocument();
    DLLibrary& lib = *document->library();
    EXPECT_EQ(lib.addColorWithName(QStringLiteral("Color"), Color::redColor())->name(), QStringLiteral("Color"));
    // A repeated colour name gets a space and a number, while the repeated variable name below
    // gets the number directly: "Color 2" but "number2".
    EXPECT_EQ(lib.addColorWithName(QStringLiteral("Color"), Color::redColor())->name(), QStringLiteral("Color 2"));
    EXPECT_EQ(lib.addVariableWithName(QStringLiteral("number"), DLVariable::KindNumber)->name(),
              QStringLiteral("number"));
    EXPECT_EQ(lib.addVariableWithName(QStringLiteral("number"), DLVariable::KindNumber)->name(),
              QStringLiteral("number2"));
    ChangeRecorder recorder(document);
    // The type decides the class of the new item: a string becomes a variable and a shadow type a
    // DLShadow. The text made this way reads "Hello", unlike a text variable added by kind, which
    // starts as "Hello, World!".
    const auto item = lib.addLibraryItemWithType(KXTypeString, Value(QString()));
    ASSERT_TRUE(std::dynamic_pointer_cast<DLVariable>(item));
    EXPECT_EQ(std::static_pointer_cast<DLVariable>(item)->stringValue(), QStringLiteral("Hello"));
    EXPECT_EQ(item->name(), QStringLiteral("text"));
    EXPECT_TRUE(std::dynamic_pointer_cast<DLShadow>(lib.addLibraryItemWithType(KXTypeShadow, Value())));
    // Importing an equal colour reuses it; a system colour comes in as a basic copy.
    const auto pasted = DLColor::colorWithName(QStringLiteral("Color"), Color::redColor());
    // "Color" and "Color 2" are both equivalent to the pasted colour, as the trailing number is
    // ignored. The earlier one in the list is returned and nothing is added.
    EXPECT_EQ(lib.equivalentItemOrAddedItem(pasted), lib.colors().front());
    const auto copy = lib.addLibraryItem(DLColor::systemColorWithName(QStringLiteral("blueColor"), 1));
    EXPECT_FALSE(std::static_pointer_cast<DLColor>(copy)->isSystem());
    EXPECT_EQ(lib.colors().back(), copy);
}

TEST_F(LibraryItems, ContextSuggestionsAndConstants)
{
    color(QStringLiteral("brand Blue"));
    color(QStringLiteral("brand Blue Dark"));
    // Both colours fit: "brandBlue" is a prefix of the text asked for, and the text is a prefix of
    // "brandBlueDark". The shorter one, which was also added first, is the answer.
    EXPECT_EQ(library->closestAvailableIdentifierForIdentifier(QStringLiteral("brandBlueDar")),
              QStringLiteral("brandBlue"));
    const auto scale = library->addVariableWithName(QStringLiteral("scale"), DLVariable::KindNumber);
    // A number variable is found by its name as a variable but not as a function, and the type 0
    // means that there is no such function.
    EXPECT_FALSE(library->functionWithIdentifier(QStringLiteral("scale")));
    EXPECT_EQ(library->typeForFunction(QStringLiteral("scale")), 0);
    EXPECT_EQ(library->typeForVariable(QStringLiteral("brandBlue")), KXTypeColor);

    // The stand-ins for missing items answer the alert items.
    EXPECT_EQ(library->valueForConstant(QStringLiteral("MISSING_COLOR")).toObject(), library->alertColor());
    EXPECT_EQ(library->valueForConstant(QStringLiteral("MISSING_IMAGE")).toObject(), library->alertImage());

    // Counts the calls and then lets the base class do the real update, so values stay correct
    // while they are being watched.
    class CountingVariable : public DLVariable {
    public:
        int updates = 0;
        void update() override
        {
            ++updates;
            DLVariable::update();
        }
    };
    // Builds the variable by hand because addVariableWithName would make a plain DLVariable. The
    // kind is set before the text, as the cast needs the expression provider to be there.
    auto watch = [&](const QString& name, const QString& text) {
        auto variable = std::make_shared<CountingVariable>();
        variable->initWithName(name);
        library->addLibraryItem(variable);
        variable->setKind(DLVariable::KindExpression);
        KXError error;
        EXPECT_TRUE(static_cast<DLValueProviderExpression&>(*variable->valueProvider()).setExpression(text, {}, &error))
            << error.message().toStdString();
        // Set to zero last, so that updates caused by the set-up do not count.
        variable->updates = 0;
        return variable;
    };
    const auto usesMissing = watch(QStringLiteral("m"), QStringLiteral("MISSING_COLOR"));
    const auto usesRetina = watch(QStringLiteral("r"), QStringLiteral("IS_RETINA"));
    library->setValueForConstant(Value(false), QStringLiteral("IS_RETINA"));
    EXPECT_EQ(usesRetina->updates, 0) << "an unchanged constant updates nothing";
    // Changing a constant reaches the variables whose expression names it and leaves the others
    // alone: one update for "m", none for "r".
    library->setValueForConstant(Value(library->blackColor()), QStringLiteral("MISSING_COLOR"));
    EXPECT_EQ(usesMissing->updates, 1);
    EXPECT_EQ(usesRetina->updates, 0);
    EXPECT_EQ(usesMissing->value().toObject(), library->blackColor());
    (void)scale;
}

TEST_F(LibraryItems, EveryDependantUpdatesOnceAfterWhatItUses)
{
    // a → b, a → c, b and c → d (a diamond), d → e.
    class CountingVariable : public DLVariable {
    public:
        // Null while the variable is being set up, so updates are recorded just after the pointer
        // has been set.
        std::vector<QString>* order = nullptr;
        void update() override
        {
            if (order)
                order->push_back(name());
            DLVariable::update();
        }
    };
    std::vector<QString> order;
    auto add = [&](const QString& name, const QString& text) {
        auto variable = std::make_shared<CountingVariable>();
        variable->initWithName(name);
        library->addLibraryItem(variable);
        variable->setKind(DLVariable::KindExpression);
        KXError error;
        EXPECT_TRUE(static_cast<DLValueProviderExpression&>(*variable->valueProvider()).setExpression(text, {}, &error));
        variable->order = &order;
        return variable;
    };
    const auto a = library->addVariableWithName(QStringLiteral("a"), DLVariable::KindNumber);
    add(QStringLiteral("b"), QStringLiteral("a + 1"));
    add(QStringLiteral("c"), QStringLiteral("a * 2"));
    const auto d = add(QStringLiteral("d"), QStringLiteral("b + c"));
    const auto e = add(QStringLiteral("e"), QStringLiteral("d - 1"));
    order.clear();
    // With a at 10, b is 11, c is 20, d is 31 and e is 30. Were d updated after b but before c, it
    // would add the old c of 246, from the starting value 123, and get 257.
    a->setDoubleValue(10);
    ASSERT_EQ(order.size(), 4u) << "each dependant once";
    // The last two positions are fixed because d needs both b and c, and e needs d. The order of b
    // and c between themselves is left open, so it is not checked.
    EXPECT_EQ(order[3], QStringLiteral("e"));
    EXPECT_EQ(order[2], QStringLiteral("d"));
    EXPECT_EQ(d->doubleValue(), 31);
    EXPECT_EQ(e->doubleValue(), 30);
}

TEST_F(LibraryItems, WalksOfADamagedCyclicUseGraphEnd)
{
    // Pickers never close a cycle; a damaged file can.
    class LoopColor : public DLColor {
    public:
        // Replaces the real uses, so a test can tie two colours into a loop that normal editing
        // would not produce.
        DLLibraryItemSet uses;
        DLLibraryItemSet usedLibraryItems() const override { return uses; }
    };
    auto a = std::make_shared<LoopColor>();
    auto b = std::make_shared<LoopColor>();
    a->initWithName(QStringLiteral("A"));
    b->initWithName(QStringLiteral("B"));
    library->addLibraryItem(a);
    library->addLibraryItem(b);
    a->uses.insert(b);
    b->uses.insert(a);
    // The sets were changed behind the library's back. Without this call the walks could go by the
    // relations cached before the loop existed.
    library->invalidateDerivedItemsCache();
    a->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(b->usage(), DLLibraryItem::UsageStyleClass);
    // The walk comes back to its start, so the two items found are b and a itself.
    EXPECT_EQ(a->allTransitivelyDerivedItems().count(), 2);
    EXPECT_EQ(a->transitivelyUsedLibraryItems().count(), 2);
    // Nothing is compared here: that the call returns at all is the check.
    a->updateDerivedItems();
    a->setUsage(DLLibraryItem::UsageLocal);
    EXPECT_EQ(observer.depth, 0);
}

TEST_F(LibraryItems, ArchiveRoundTripKeepsItemsAndSharesTheNullItem)
{
    const auto base = color(QStringLiteral("Base"), Color::colorWithSRGBRed(0.2, 0.4, 0.6, 1));
    const auto derived = color(QStringLiteral("Derived"));
    derived->setParentColor(base);
    library->addGradientWithName(QStringLiteral("G"), base, library->blackColor());
    library->addShadowWithName(QStringLiteral("S"), derived, 3.2, -3, 5, 0.5);
    library->addImageWithName(QStringLiteral("I"));
    const auto v = expression(QStringLiteral("v"), QStringLiteral("MISSING_COLOR"));
    observer.undo.endAutomaticGrouping();
    // Counted after the open group is closed, so the later comparison is not upset by a group that
    // closes in between.
    const int undoSteps = observer.undo.undoStepCount();

    const auto back = roundTrip(library);
    ASSERT_TRUE(back);
    // Building the copy must not leave undo steps, or the user could undo the reading of a file.
    EXPECT_EQ(observer.undo.undoStepCount(), undoSteps);
    EXPECT_EQ(back->nullItem(), DLNullItem::nullItem());
    ASSERT_EQ(back->colors().size(), 2u);
    // Links between items must lead to the decoded items, not to the ones in the library that was
    // archived.
    EXPECT_EQ(std::static_pointer_cast<DLColor>(back->colors()[1])->parentColor(), back->colors()[0]);
    EXPECT_EQ(back->colors()[0]->library(), back);
    ASSERT_EQ(back->gradients().size(), 1u);
    EXPECT_EQ(back->gradients()[0]->colors().front(), back->colors()[0]);
    // The shadow was added with an offset of 3.2 and reads back as the whole number 3, while the
    // opacity of 0.5 keeps its fraction.
    EXPECT_EQ(back->shadows()[0]->xOffset(), 3);
    EXPECT_EQ(back->shadows()[0]->opacity(), 0.5);
    EXPECT_EQ(back->images().size(), 1u);
    ASSERT_EQ(back->variables().size(), 1u);
    EXPECT_EQ(back->systemColors().size(), library->systemColors().size());
    EXPECT_EQ(back->alertColor()->name(), QStringLiteral("redColor"));
    // The constant is tied to the alert colour of the decoded library, not to that of the archived
    // one.
    EXPECT_EQ(back->valueForConstant(QStringLiteral("MISSING_COLOR")).toObject(), back->alertColor());
    EXPECT_EQ(back->itemWithIdentifier(QStringLiteral("derived")), back->colors()[1]);
    (void)v;
}

TEST_F(LibraryItems, OlderAndDamagedArchivesReadWithFreshItems)
{
    const auto colors = library->systemColors();
    // The second case lacks the very colour that the alert colour is normally taken from, so the
    // reader has to supply a red by itself.
    std::vector<std::shared_ptr<DLColor>> withoutRed;
    for (const auto& c : colors)
        if (c->name() != QStringLiteral("redColor"))
            withoutRed.push_back(c);
    const struct {
        const char* name;
        std::vector<std::shared_ptr<DLColor>> system;
    } cases[] = {{"system colours, no alert keys", colors}, {"no red among the system colours", withoutRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto system = c.system;
        // The archive holds just these two keys. The reader has to answer the absent lists as
        // empty and make the alert items itself.
        const auto back = decodeAs<DLLibrary>({
            [system](platform::KeyedArchiver& a) { a.encodeArrayOfObjects(system, QStringLiteral("systemColors")); },
            [](platform::KeyedArchiver& a) { a.encodeArray({}, QStringLiteral("colors")); },
        });
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->images().empty());
        EXPECT_TRUE(back->variables().empty());
        ASSERT_TRUE(back->alertColor());
        EXPECT_EQ(back->alertColor()->name(), QStringLiteral("redColor"));
        ASSERT_TRUE(back->alertGradient());
        // The alert gradient has to be built from the alert colour of the same library, so the two
        // are compared by pointer.
        EXPECT_EQ(back->alertGradient()->colors().back(), back->alertColor());
        ASSERT_TRUE(back->alertShadow());
        EXPECT_EQ(back->alertShadow()->blurRadius(), 10);
        ASSERT_TRUE(back->alertImage());
        // The observer is not part of the archive; whoever reads the library has to set it.
        EXPECT_FALSE(back->observer());
    }
}

// Reads the archive with another language's plist reader, so a mistake shared by this program's
// own writer and reader would still show.
TEST_F(LibraryItems, PythonReadsTheArchiveWithItsKeysInOrder)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python)) {
        // Without Python the test is skipped on a developer's machine, but it fails in continuous
        // integration, where a silent skip would go unnoticed.
        if (qgetenv("CI") == "true")
            FAIL() << "python3 is needed";
        GTEST_SKIP() << "python3 missing";
    }
    color(QStringLiteral("Brand"));
    library->addVariableWithName(QStringLiteral("n"), DLVariable::KindNumber);
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(library);
    // References in a keyed archive are indexes into the $objects list, which the script follows
    // from the root to the library and on to the first colour's name. It prints the library's keys
    // in stored order, leaving out the $class entry.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p["$objects"]
lib = objs[p["$top"]["root"].data]
print(",".join(k for k in lib.keys() if k != "$class"))
colors = objs[lib["colors"].data]["NS.objects"]
print(objs[objs[colors[0].data]["name"].data])
)PY");
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(python, {QStringLiteral("-c"), script}, &out, data), 0);
    // The first line fixes both the set of keys and their order, so adding or moving a key in the
    // library's encoder must be matched here.
    EXPECT_EQ(QString::fromUtf8(out).trimmed(),
              QStringLiteral("nullItem,alertColor,alertGradient,alertShadow,alertImage,systemColors,colors,gradients,"
                             "shadows,images,variables\nBrand"));
}

} // namespace
