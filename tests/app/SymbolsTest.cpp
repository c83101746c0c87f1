// Symbol providers and symbols: provider IDs and their keys, the document's
// registry and cycle guard, a canvas's parameters and thumbnail, and a
// symbol's stored values, hooks, migration, paste and editing answers.

#include "CanvasTestSupport.h"

#include "expressions/DLLimit.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLSymbolProviderID.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "platform/ImageRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/Menu.h"
#include "platform/UndoManager.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <optional>

#include <cmath>

namespace {

using platform::Color;

// Exercises symbol canvases from their IDs up to drawing: one canvas serves as provider, and a
// symbol on another canvas shows it through a provider ID. Variables and colours marked as
// parameters count for a provider once one of its shapes uses them, and a symbol keeps its values
// for them under keys beginning with VIRTUAL__. The fixture below builds these parts, with shapes
// made here and put into the canvas's root group. Later tests follow the stored values through
// undo, renames, archives and paste, and the last one asks the live interpreter context about the
// library and a missing symbol.
std::shared_ptr<DLRectangle> symAddShape(const std::shared_ptr<DLCanvas>& canvas, const QString& name)
{
    auto shape = std::make_shared<DLRectangle>();
    shape->setCanvas(canvas);
    shape->setName(name);
    shape->setWidth(20);
    shape->setHeight(10);
    canvas->rootGroup()->addGraphic(shape);
    return shape;
}
using platform::Rect;
using platform::Size;
using platform::Value;

// Holds one document with its selected desk, its library and a first canvas named Host, on which
// most symbols are placed. The helpers read these fields, so a test that makes another document
// must set the ones it goes on to use.
class SymbolsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        desk = document->selectedDesk();
        canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Host"));
        library = document->library();
    }

    // A canvas made for a desk is not yet in it; addCanvas puts it there before the name and size
    // are set.
    std::shared_ptr<DLCanvas> addCanvas(const QString& name, Size size = {100, 100})
    {
        auto c = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(c);
        c->setName(name);
        c->setSize(size);
        return c;
    }
    // The provider is set last, once the symbol is in the canvas's group and has its 50 × 40 size.
    // A null provider gives a symbol without an ID, for tests that set the ID or the stored values
    // themselves.
    std::shared_ptr<DLSymbol> addSymbol(const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<DLCanvas>& provider)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(on);
        on->rootGroup()->addGraphic(symbol);
        symbol->setWidth(50);
        symbol->setHeight(40);
        symbol->setSymbolProviderID(provider ? provider->symbolProviderID() : nullptr);
        return symbol;
    }
    // The usage makes the variable a parameter, but a provider lists it only when a shape on its
    // canvas uses it; see useVariable.
    std::shared_ptr<DLVariable> parameterVariable(const QString& name, int kind)
    {
        auto variable = library->addVariableWithName(name, kind);
        variable->setUsage(DLLibraryItem::UsageParameter);
        return variable;
    }
    // A shape on the canvas bound to the variable, so the canvas uses it.
    void useVariable(const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<DLVariable>& variable)
    {
        auto shape = symAddShape(on, QStringLiteral("Shape"));
        // The attribute has to fit the kind: a point drives the origin, a size the frame's size,
        // and any other kind goes to alpha.
        const QString attribute = variable->kind() == DLVariable::KindPoint  ? QStringLiteral("displayFrameOrigin")
                                  : variable->kind() == DLVariable::KindSize ? QStringLiteral("displayFrameSize")
                                                                             : QStringLiteral("alpha");
        shape->useVariable(variable, attribute);
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, so a
        // failure here may be followed by others that stem from it.
        ASSERT_TRUE(shape->hasVariableValueForAttribute(attribute));
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// ---- provider IDs ------------------------------------------------------------------------------

TEST_F(SymbolsTest, ProviderIDKeysAndIdentity)
{
    struct Case {
        const char* identifier;
        const char* package;
        const char* key;
    };
    // The key is the package, a dot and the identifier. An empty package keeps the dot, so Button
    // alone gives .Button.
    for (const Case& test : {Case{"Button", "", ".Button"}, Case{"Button", "Kit", "Kit.Button"}}) {
        SCOPED_TRACE(test.key);
        const auto a = DLSymbolProviderID::symbolProviderIDWithIdentifier(
            QString::fromLatin1(test.identifier), QStringLiteral("One"), QString::fromLatin1(test.package));
        const auto b = DLSymbolProviderID::symbolProviderIDWithIdentifier(
            QString::fromLatin1(test.identifier), QStringLiteral("Other"), QString::fromLatin1(test.package));
        EXPECT_EQ(a->key(), QString::fromLatin1(test.key));
        EXPECT_TRUE(a->isEqual(*b));  // the name takes no part
        EXPECT_EQ(a->hash(), b->hash());
        // Archiving must keep the name as well, though equality and hash pass over it.
        const auto back = roundTrip(std::const_pointer_cast<DLSymbolProviderID>(a));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->key(), a->key());
        EXPECT_EQ(back->name(), QStringLiteral("One"));
    }
    const auto id = DLSymbolProviderID::symbolProviderIDWithIdentifier(QStringLiteral("X"), QStringLiteral("X"));
    // Comparing with an object of another class answers false.
    EXPECT_FALSE(id->isEqual(*DLLimit::limitReal()));
    // The static form takes null on either side: two nulls are equal, null and an ID are not.
    EXPECT_TRUE(DLSymbolProviderID::equal(nullptr, nullptr));
    EXPECT_FALSE(DLSymbolProviderID::equal(id.get(), nullptr));
}

// ---- registry ----------------------------------------------------------------------------------

TEST_F(SymbolsTest, LookupFindsOnlyAvailableCanvasesAndFollowsRenames)
{
    auto provider = addCanvas(QStringLiteral("Button"));
    // Kept from before the rename, to show later that an ID from outside the document goes stale.
    const auto oldID = provider->symbolProviderID();
    EXPECT_EQ(document->symbolProviderWithID(oldID), provider);
    EXPECT_EQ(oldID->key(), QStringLiteral(".") + provider->identifier());
    EXPECT_EQ(document->symbolProviderWithIDKey(oldID->key()), provider);
    EXPECT_EQ(document->symbolProviderWithID(nullptr), nullptr);

    // An unavailable canvas stays in the document, but lookup treats it as absent until the flag
    // is set again.
    provider->setIsAvailableAsSymbol(false);
    EXPECT_EQ(document->symbolProviderWithID(oldID), nullptr);
    provider->setIsAvailableAsSymbol(true);

    provider->setName(QStringLiteral("Big Button"));
    EXPECT_EQ(document->symbolProviderWithID(provider->symbolProviderID()), provider);
    // The rename changed the canvas's identifier and with it the key, so the old ID finds nothing.
    // The canvas is reached through its current ID only.
    EXPECT_EQ(document->symbolProviderWithID(oldID), nullptr);
}

TEST_F(SymbolsTest, ASymbolFollowsItsProviderThroughARename)
{
    auto provider = addCanvas(QStringLiteral("Button"));
    auto symbol = addSymbol(canvas, provider);
    // Unlike a loose ID, the one held by a symbol is brought up to date by the rename, in both its
    // key and its name. Otherwise the symbol would lose its provider, as the old ID does in the
    // test above.
    provider->setName(QStringLiteral("Knob"));
    ASSERT_TRUE(symbol->symbolProviderID());
    EXPECT_EQ(symbol->symbolProviderID()->key(), QStringLiteral(".") + provider->identifier());
    EXPECT_EQ(symbol->symbolProviderID()->name(), QStringLiteral("Knob"));
    EXPECT_EQ(symbol->symbolProvider(), provider);
}

TEST_F(SymbolsTest, CycleGuardFollowsChainsOfSymbols)
{
    auto a = addCanvas(QStringLiteral("A"));
    auto b = addCanvas(QStringLiteral("B"));
    auto c = addCanvas(QStringLiteral("C"));
    // A shows B and B shows C. On C, a symbol of A would close the ring through B, a symbol of B
    // would close it directly, and C cannot show itself. In the other direction, B and C do not
    // lead back to A, so both are valid there.
    addSymbol(a, b);
    addSymbol(b, c);
    const auto validForC = document->validSymbolProvidersForCanvas(c);
    EXPECT_FALSE(validForC.contains(a.get()));
    EXPECT_FALSE(validForC.contains(b.get()));
    EXPECT_FALSE(validForC.contains(c.get()));
    const auto validForA = document->validSymbolProvidersForCanvas(a);
    EXPECT_TRUE(validForA.contains(b.get()));
    EXPECT_TRUE(validForA.contains(c.get()));
    EXPECT_FALSE(validForA.contains(a.get()));

    // Only one canvas is available: nothing is valid for it, so no entry.
    for (const auto& other : document->allCanvases())
        if (other != a)
            other->setIsAvailableAsSymbol(false);
    // A is now the sole candidate. It cannot show itself, so its own key is absent from the result
    // instead of mapping to an empty set. B does get A, although A holds a symbol of B, because B
    // is no longer available as a provider.
    const auto byCanvas = document->validSymbolProvidersForCanvases({a, b});
    EXPECT_FALSE(byCanvas.contains(a->key()));
    ASSERT_TRUE(byCanvas.contains(b->key()));
    EXPECT_TRUE(byCanvas.value(b->key()).contains(a.get()));
}

TEST_F(SymbolsTest, UsedProvidersAreTransitiveWithoutTheCanvasItself)
{
    // A, B and C end up in a ring. The walk has to stop when it comes back to A and must leave A
    // out of its own answer, which makes two providers.
    auto a = addCanvas(QStringLiteral("A"));
    auto b = addCanvas(QStringLiteral("B"));
    auto c = addCanvas(QStringLiteral("C"));
    addSymbol(a, b);
    addSymbol(b, c);
    // A damaged file closes the ring; set the ID directly past the guard.
    auto back = addSymbol(c, nullptr);
    back->setSymbolProviderID(a->symbolProviderID());
    const auto used = a->usedSymbolProviders();
    EXPECT_EQ(used.size(), 2u);
    EXPECT_TRUE(used.contains(b.get()));
    EXPECT_TRUE(used.contains(c.get()));
    // A change deep in the chain reaches the canvases above it.
    auto d = addCanvas(QStringLiteral("D"));
    // A was already asked above, so this second answer must take in D, three steps down, and not
    // repeat the first.
    addSymbol(c, d);
    EXPECT_TRUE(a->usedSymbolProviders().contains(d.get()));
}

TEST_F(SymbolsTest, ProvidersMenuGroupsByDesk)
{
    auto one = addCanvas(QStringLiteral("One"));
    // Null means no filter, so both Host and One are listed. The empty set further down is a
    // filter that lets nothing through.
    auto menu = document->menuWithSymbolProviders(nullptr);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Desk Submenu"));
    EXPECT_EQ(menu->numberOfItems(), 2);
    EXPECT_FALSE(menu->showsStateColumn());
    const auto item = menu->itemWithTitle(QStringLiteral("One"));
    ASSERT_TRUE(item);
    // The item carries the provider's ID, not the canvas, so whoever handles the choice can look
    // the canvas up by key.
    auto represented = item->representedObject().objectAs<DLSymbolProviderID>();
    ASSERT_TRUE(represented);
    EXPECT_EQ(represented->key(), QStringLiteral(".") + one->identifier());
    // Each canvas is shown by its symbol picture.
    ASSERT_FALSE(item->iconName().isEmpty());
    // The icon name is a key into the image registry. It must lead to the very image that
    // symbolThumbnail() returns.
    const auto picture = platform::registeredImageNamed(item->iconName());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture, one->symbolThumbnail());

    const DLObjectSet<DLCanvas> none;
    auto empty = document->menuWithSymbolProviders(&none);
    EXPECT_EQ(empty->title(), QStringLiteral("Symbol Providers Menu"));
    EXPECT_EQ(empty->numberOfItems(), 0);
}

// ---- a canvas as provider ----------------------------------------------------------------------

TEST_F(SymbolsTest, ParametersComeAsFrameColourVariableWithTheFrameAsSymbolFrame)
{
    auto provider = addCanvas(QStringLiteral("P"));
    addFrame(provider, QStringLiteral("f"));
    // Being a parameter is not enough: the colour is listed because the shape's fill uses it, and
    // the variable because alpha is bound to it.
    auto colour = library->addColorWithName(QStringLiteral("c"), Color::redColor());
    colour->setUsage(DLLibraryItem::UsageParameter);
    auto shape = symAddShape(provider, QStringLiteral("S"));
    shape->setFill(colour);
    shape->useVariable(parameterVariable(QStringLiteral("v"), DLVariable::KindNumber), QStringLiteral("alpha"));

    // A reference into the provider's cache, which lets the address check below prove that a
    // second call builds nothing new. It is not read again once the cache has been invalidated.
    const auto& parameters = provider->symbolParameters();
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0]->description(), QStringLiteral("DLSymbolParameter(f: Rectangle)"));
    EXPECT_EQ(parameters[1]->description(), QStringLiteral("DLSymbolParameter(c: Color)"));
    EXPECT_EQ(parameters[2]->description(), QStringLiteral("DLSymbolParameter(v: Number)"));
    EXPECT_TRUE(parameters[0]->isSymbolFrame());
    EXPECT_TRUE(provider->hasSymbolFrame());
    EXPECT_EQ(&provider->symbolParameters(), &parameters);  // cached

    // After G is added at x 500 the canvas has no symbol frame any more, and symbolSize() falls
    // back to the canvas's own size.
    addFrame(provider, QStringLiteral("G"))->setAnchorX(500);
    provider->invalidateSymbolCache();
    EXPECT_FALSE(provider->hasSymbolFrame());
    EXPECT_EQ(provider->symbolSize(), provider->size());
}

// Shapes of a provider placed by a point and by a rectangle parameter, on
// an upward and a downward canvas with its origin off the corner, drawn by
// a symbol whose values differ from the variables': the document finishes
// its changes without finding a property unlike its variable's value.
TEST_F(SymbolsTest, ShapesPlacedByPointAndRectangleParametersStayConsistent)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "downward" : "upward");
        // Each direction gets its own document, and all four fields are renewed because the
        // helpers work through them.
        document = newDocument();
        desk = document->selectedDesk();
        canvas = document->allCanvases().front();
        library = document->library();
        auto provider = addCanvas(QStringLiteral("Row"));
        provider->setIsFlipped(flipped);
        provider->setOrigin({10, 20});
        auto at = parameterVariable(QStringLiteral("at"), DLVariable::KindPoint);
        at->setPointValue({12, 7});
        auto box = parameterVariable(QStringLiteral("box"), DLVariable::KindRectangle);
        box->setRectValue(Rect(5, 6, 30, 20));
        // In the provider's frame, which the symbol's size resizes: the
        // shapes would follow it by their springs.
        addFrame(provider, QStringLiteral("Frame"));
        auto dot = symAddShape(provider, QStringLiteral("Dot"));
        // In a group, which puts its anchor back at its corner as the dot
        // moves: the dot stays where its binding puts it.
        auto row = DLGroup::groupWithCanvas(provider);
        provider->rootGroup()->addGraphic(row);
        // The dot moves from the root group into the row before it is bound. The local pointer
        // keeps it alive between the removal and the addition.
        provider->rootGroup()->removeGraphics({dot});
        row->addGraphic(dot);
        dot->useVariable(at, QStringLiteral("displayFrameOrigin"));
        auto panel = symAddShape(provider, QStringLiteral("Panel"));
        panel->useVariable(box, QStringLiteral("displayFrame"));
        // The springs give the frame's resizing a reason to move the shapes, which is what could
        // pull them away from their bound values.
        for (const auto& shape : {dot, panel}) {
            shape->setFlexibleMinX(true);
            shape->setFlexibleMinY(true);
            shape->setFlexibleWidth(true);
            shape->setFlexibleHeight(true);
        }
        // Must exist before the changes begin, since the complaints it looks for are logged while
        // they are finished.
        testsupport::LogCapture log;
        // Everything up to endChanges() is finished as one change: the new symbol, its own values
        // and the new values of the variables.
        document->beginChanges();
        auto symbol = addSymbol(canvas, provider);
        // Stored whole under the parameter's base name. The symbol's point (3, 4) stays apart from
        // the variable's, which becomes (30, 15) just below, so a mix-up of the two would show.
        symbol->setValueForUndefinedKey(Value(platform::Point{3, 4}), DLSymbolParameter::baseName(at->identifier()));
        symbol->setValueForUndefinedKey(Value(Rect(1, 2, 40, 30)), DLSymbolParameter::baseName(box->identifier()));
        at->setPointValue({30, 15});
        box->setRectValue(Rect(8, 9, 25, 12));
        document->endChanges();
        // Drawn as the renderer draws a symbol: through a copy of the
        // provider holding the symbol's values.
        const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
        ASSERT_TRUE(renderer);
        // The bitmap itself is not looked at; drawing is done for the messages it may log.
        renderer->bitmapForRect(Rect(0, 0, canvas->width(), canvas->height()), 1, DLCanvasRenderModeContent,
                                platform::ColorSpace::SRGB);
        EXPECT_TRUE(log.lines.filter(QStringLiteral("Inconsistent")).isEmpty()) << log.lines.join(u'\n').toStdString();
        // And so does the document read back.
        QTemporaryDir dir;
        const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("rows.drawlume")));
        platform::Error error;
        ASSERT_TRUE(document->writeToURL(url, kDLDocumentPackageType, &error));
        // Drops the lines of the first half, so that the check after reading judges only loading
        // and drawing the file.
        log.lines.clear();
        auto read = DLDocument::documentWithContentsOfURL(url, QString(), &error);
        ASSERT_NE(read, nullptr);
        read->finishLoading();
        const auto readRenderer = DLCanvasRenderer::rendererOfCanvas(*read->allCanvases().front());
        ASSERT_TRUE(readRenderer);
        readRenderer->bitmapForRect(Rect(0, 0, 100, 100), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        EXPECT_TRUE(log.lines.filter(QStringLiteral("Inconsistent")).isEmpty()) << log.lines.join(u'\n').toStdString();
    }
}

TEST_F(SymbolsTest, VariableParametersCarryTheirLimits)
{
    struct Case {
        int kind;
        const char* property;
        double min;  // NaN: the real limit
        int type;
    };
    // A fraction starts at 0, a size's width at 1, and a point's coordinate has the real limit.
    // The percent row has no property because no limits are expected for it.
    const Case cases[] = {
        {DLVariable::KindFraction, "VIRTUAL__v__", 0, 2},
        {DLVariable::KindSize, "VIRTUAL__v__width", 1, 11},
        {DLVariable::KindPoint, "VIRTUAL__v__x", NAN, 9},
        {DLVariable::KindPercent, "", NAN, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        // A percent variable is no parameter kind: logged, no attributes.
        std::optional<testsupport::ExpectSoftAssertions> expected;
        // Held in an optional so that only the percent pass expects a soft assertion. It has to be
        // in place before the parameters are asked for, and it lasts to the end of the pass, past
        // the continue.
        if (test.kind == DLVariable::KindPercent)
            expected.emplace();
        document = newDocument();
        desk = document->selectedDesk();
        // parameterVariable() takes its variables from this field, so it must belong to the new
        // document. The canvas field still points into the first document and is not used here.
        library = document->library();
        auto provider = addCanvas(QStringLiteral("P"));
        useVariable(provider, parameterVariable(QStringLiteral("v"), test.kind));
        const auto& parameters = provider->symbolParameters();
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_EQ(parameters[0]->type(), test.type);
        QString property = QString::fromLatin1(test.property);
        // A kind with a single value has no component after its name: VIRTUAL__v__ becomes
        // VIRTUAL__v, while VIRTUAL__v__width stays as it is.
        if (property.endsWith(QLatin1String("__")))
            property.chop(2);
        // The percent pass ends here, with one parameter of type 0 that has no attributes and so
        // no limit to search for.
        if (property.isEmpty()) {
            EXPECT_TRUE(parameters[0]->attributes().empty());
            EXPECT_EQ(parameters[0]->description(), QStringLiteral("DLSymbolParameter(v: Unknown)"));
            continue;
        }
        DLLimitPtr limit;
        for (const auto& [key, l] : parameters[0]->propertyLimits())
            if (key == property)
                limit = l;
        ASSERT_TRUE(limit);
        // NaN is unequal even to itself, so the marker needs isnan and cannot be compared.
        if (std::isnan(test.min)) {
            EXPECT_TRUE(std::dynamic_pointer_cast<DLLimitReal>(limit));
        } else {
            auto interval = std::dynamic_pointer_cast<DLLimitInterval>(limit);
            ASSERT_TRUE(interval);
            EXPECT_EQ(interval->min(), test.min);
        }
    }
}

TEST_F(SymbolsTest, ThumbnailScalesDownAndCentres)
{
    struct Case {
        Size size;
        Rect filled;  // in thumbnail points
    };
    // 80 × 50 is halved and fills the 40 × 25 thumbnail. 20 × 10 is not enlarged but centred: (40
    // - 20) / 2 = 10 across and (25 - 10) / 2 = 7.5 down.
    for (const Case& test : {Case{{80, 50}, Rect(0, 0, 40, 25)}, Case{{20, 10}, Rect(10, 7.5, 20, 10)}}) {
        auto provider = addCanvas(QStringLiteral("T"), test.size);
        provider->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
        const auto image = provider->symbolThumbnail();
        ASSERT_TRUE(image && image->isValid());
        EXPECT_EQ(image->size(), (Size{40, 25}));
        const auto& rep = image->representations().front();
        // Pixels per point, so that the probes can be given in points whatever density the bitmap
        // has.
        const double scale = rep.bitmap.width() / 40.0;
        const auto blueAt = [&](double x, double y) {
            const auto px = rep.bitmap.pixelRGBA8(int(x * scale), int(y * scale));
            // Bounds rather than exact values leave room for rounding at edges and in the colour
            // conversion.
            return px.b > 230 && px.a > 230 && px.r < 30;
        };
        // Inside the filled rect (a point in from each corner) and outside it.
        EXPECT_TRUE(blueAt(test.filled.origin.x + 1, test.filled.origin.y + 1));
        EXPECT_TRUE(blueAt(test.filled.maxX() - 1, test.filled.maxY() - 1));
        // Only the centred case has a margin to probe. With the filled thumbnail, origin - 1 would
        // lie outside the bitmap.
        if (test.filled.origin.x > 0) {
            // For the small canvas these points are x 9 and x 31 at about mid-height, and the
            // third lies at y 6.5, above the filled part.
            EXPECT_FALSE(blueAt(test.filled.origin.x - 1, 12));
            EXPECT_FALSE(blueAt(test.filled.maxX() + 1, 12));
            EXPECT_FALSE(blueAt(20, test.filled.origin.y - 1));
        }
        desk->deleteCanvas(provider);
    }
}

// ---- symbols -----------------------------------------------------------------------------------

TEST_F(SymbolsTest, SettingTheProviderFillsDefaultsClearingRemovesThemUndoRestores)
{
    auto provider = addCanvas(QStringLiteral("P"));
    auto v = parameterVariable(QStringLiteral("v"), DLVariable::KindPoint);
    useVariable(provider, v);
    // Built by hand because addSymbol() would set the provider at once, and the state before that
    // is checked first.
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    canvas->rootGroup()->addGraphic(symbol);
    EXPECT_FALSE(symbol->symbolProviderID());
    EXPECT_TRUE(symbol->virtualProperties().isEmpty());
    EXPECT_TRUE(symbol->showSymbolInterface());
    document->undoManager().endAutomaticGrouping();  // the creation is its own step

    {
        // Setting and clearing the provider each get their own undo group, so the single undo
        // below takes back only the clearing.
        platform::UndoGroupScope group(document->undoManager());
        symbol->setSymbolProviderID(provider->symbolProviderID());
    }
    // A point parameter is stored as its two coordinates, which gives two keys for one variable.
    EXPECT_EQ(symbol->virtualProperties().keys(), (QStringList{"VIRTUAL__v__x", "VIRTUAL__v__y"}));

    {
        platform::UndoGroupScope group(document->undoManager());
        symbol->setSymbolProviderID(nullptr);
    }
    EXPECT_TRUE(symbol->virtualProperties().isEmpty());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Symbol Provider"));

    document->undoManager().undo();
    ASSERT_TRUE(symbol->symbolProviderID()) << document->undoManager().undoActionName().toStdString();
    EXPECT_EQ(symbol->symbolProvider(), provider);
    // The values were removed along with the provider and must come back with it in the same undo.
    EXPECT_EQ(symbol->virtualProperties().size(), 2);
}

TEST_F(SymbolsTest, NumbersAreLimitedWhenUnbound)
{
    auto provider = addCanvas(QStringLiteral("P"));
    useVariable(provider, parameterVariable(QStringLiteral("f"), DLVariable::KindFraction));
    auto symbol = addSymbol(canvas, provider);
    // 1.5 is cut to the fraction's upper bound 1.0 on its way into the store; 0.25 lies in range
    // and is kept as given.
    symbol->setValueForKey(Value(1.5), QStringLiteral("VIRTUAL__f"));
    EXPECT_EQ(symbol->valueForKey(QStringLiteral("VIRTUAL__f")).toDouble(), 1.0);
    symbol->setValueForKey(Value(0.25), QStringLiteral("VIRTUAL__f"));
    EXPECT_EQ(symbol->valueForKey(QStringLiteral("VIRTUAL__f")).toDouble(), 0.25);
}

TEST_F(SymbolsTest, BindingCompanionKeysGoToTheBaseClass)
{
    // The suffixes __VAR, __USESVAR and __VAROFFSET mark the binding of a value, not a value. Such
    // keys are therefore not virtual in spite of their prefix, just like a plain attribute such as
    // alpha.
    EXPECT_TRUE(DLSymbol::isVirtualKey(QStringLiteral("VIRTUAL__A")));
    for (const char* key : {"VIRTUAL__A__VAR", "VIRTUAL__A__USESVAR", "VIRTUAL__A__VAROFFSET", "alpha"})
        EXPECT_FALSE(DLSymbol::isVirtualKey(QString::fromLatin1(key))) << key;
}

TEST_F(SymbolsTest, ParameterRenameMovesOnlyTheOldIdentifiersNames)
{
    auto symbol = addSymbol(canvas, nullptr);
    // AB is there to catch a rename that matches by bare prefix, which would turn VIRTUAL__AB into
    // VIRTUAL__ZB. Only the exact name and names that go on with two underscores belong to A.
    symbol->setVirtualProperties({{QStringLiteral("VIRTUAL__A"), Value(1.0)},
                                  {QStringLiteral("VIRTUAL__A__x"), Value(2.0)},
                                  {QStringLiteral("VIRTUAL__AB"), Value(3.0)}});
    // Old and new identifier are the same, so nothing may be lost or moved.
    symbol->didChangeSymbolProviderOldParameterIdentifier(QStringLiteral("A"), QStringLiteral("A"));
    EXPECT_EQ(symbol->virtualProperties().size(), 3);
    symbol->didChangeSymbolProviderOldParameterIdentifier(QStringLiteral("A"), QStringLiteral("Z"));
    EXPECT_EQ(symbol->virtualProperties().keys(), (QStringList{"VIRTUAL__AB", "VIRTUAL__Z", "VIRTUAL__Z__x"}));
    EXPECT_EQ(symbol->virtualProperties().value(QStringLiteral("VIRTUAL__Z__x")).toDouble(), 2.0);
}

TEST_F(SymbolsTest, MigrationRewritesOnlyFilesOfOneVersion)
{
    // 22000 is the one version that is rewritten; its neighbours on either side keep their keys.
    for (const qint64 version : {qint64(22000), qint64(21999), qint64(23000)}) {
        SCOPED_TRACE(version);
        auto symbol = addSymbol(canvas, nullptr);
        symbol->setVirtualProperties({{QStringLiteral("VIRTUAL_Size__value"), Value(4.0)},
                                      {QStringLiteral("VIRTUAL__Size__x"), Value(5.0)}});
        symbol->migrateFromVersion(version);
        // In the rewritten form VIRTUAL_Size__value gains an underscore and loses its __value
        // ending. VIRTUAL__Size__x already has the newer form and passes through with its value 5.
        const QStringList expected = version == 22000 ? QStringList{"VIRTUAL__Size", "VIRTUAL__Size__x"}
                                                      : QStringList{"VIRTUAL_Size__value", "VIRTUAL__Size__x"};
        EXPECT_EQ(symbol->virtualProperties().keys(), expected);
        EXPECT_EQ(symbol->virtualProperties().value(QStringLiteral("VIRTUAL__Size__x")).toDouble(), 5.0);
    }
}

TEST_F(SymbolsTest, ArchiveKeepsBoundParameterValues)
{
    auto provider = addCanvas(QStringLiteral("P"));
    useVariable(provider, parameterVariable(QStringLiteral("n"), DLVariable::KindNumber));
    auto symbol = addSymbol(canvas, provider);
    auto driver = library->addVariableWithName(QStringLiteral("driver"), DLVariable::KindNumber);
    const QString key = QStringLiteral("VIRTUAL__n");
    // Binds the symbol's own value for n to a second variable, so the key has a value provider in
    // place of a plain number.
    symbol->useVariable(driver, key);
    ASSERT_TRUE(symbol->hasVariableValueForAttribute(key));
    ASSERT_TRUE(symbol->valueProviderForProperty(key));
    auto back = roundTrip(symbol);
    ASSERT_TRUE(back);
    // The copy must still be bound. A stored number alone would not do, as the symbol would then
    // stop following the driver.
    EXPECT_TRUE(back->valueProviderForProperty(key));
}

TEST_F(SymbolsTest, ArchiveKeepsProviderValuesAndFlag)
{
    auto provider = addCanvas(QStringLiteral("P"));
    useVariable(provider, parameterVariable(QStringLiteral("n"), DLVariable::KindNumber));
    auto symbol = addSymbol(canvas, provider);
    symbol->setValueForKey(Value(7.0), QStringLiteral("VIRTUAL__n"));
    // The flag is true on a new symbol, so only false can show that it was really archived.
    symbol->setShowSymbolInterface(false);
    auto back = roundTrip(symbol);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->symbolProviderID());
    EXPECT_EQ(back->symbolProviderID()->key(), QStringLiteral(".") + provider->identifier());
    EXPECT_EQ(back->virtualProperties().value(QStringLiteral("VIRTUAL__n")).toDouble(), 7.0);
    EXPECT_FALSE(back->showSymbolInterface());
}

TEST_F(SymbolsTest, PastingIntoItsProviderClearsTheProvider)
{
    auto provider = addCanvas(QStringLiteral("P"));
    auto symbol = addSymbol(canvas, provider);
    canvas->setSelection({symbol});
    const QByteArray data = DLDocument::pasteboardDataWithGraphics({symbol}, library);
    // The paste goes to the selected canvas, here the one that the symbol shows. Keeping the ID
    // would make that canvas contain itself.
    desk->setSelectedCanvases({provider});
    const auto pasted = document->addGraphicsWithPasteboardData(data, false, 0, false);
    ASSERT_EQ(pasted.size(), 1u);
    auto copy = std::dynamic_pointer_cast<DLSymbol>(pasted.front());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->canvas(), provider);
    // The graphic is still pasted; it only loses its provider.
    EXPECT_FALSE(copy->symbolProviderID());
}

// ---- editing -----------------------------------------------------------------------------------

TEST_F(SymbolsTest, MinimumSizeComesFromTheProvidersFrame)
{
    auto provider = addCanvas(QStringLiteral("P"));
    auto frame = addFrame(provider, QStringLiteral("f"));
    auto shape = symAddShape(provider, QStringLiteral("Inner"));
    (void)shape;
    auto symbol = addSymbol(canvas, provider);
    const auto framed = provider->symbolFrameParameter();
    ASSERT_TRUE(framed);
    // The limit the frame's parameter carries, whatever its content makes it.
    double minWidth = 0;
    // The minimum is read from the provider's parameter instead of being written down, so the test
    // holds whatever width the frame's content asks for.
    for (const auto& [key, limit] : framed->propertyLimits())
        if (key == QStringLiteral("VIRTUAL__f__width"))
            minWidth = std::dynamic_pointer_cast<DLLimitInterval>(limit)->min();
    // One rect is a point narrower than the minimum, the other far wider. Both are 1000 high,
    // which leaves the width to decide.
    const Rect smaller(0, 0, minWidth - 1, 1000);
    const Rect larger(0, 0, minWidth + 1000, 1000);
    // With the second argument false the call only answers: the size is raised to the minimum, and
    // the symbol does not become invalid.
    EXPECT_EQ(symbol->minimalValidSizeForProposedRect(smaller, false, false).width, minWidth);
    EXPECT_FALSE(symbol->isInvalid());
    symbol->minimalValidSizeForProposedRect(larger, true, false);
    EXPECT_FALSE(symbol->isInvalid());
    if (minWidth > 0) {
        // With true the outcome is also recorded on the symbol. A proposal below the minimum marks
        // it invalid, while the wider one above did not.
        symbol->minimalValidSizeForProposedRect(smaller, true, false);
        EXPECT_TRUE(symbol->isInvalid());
    }
    (void)frame;
}

TEST_F(SymbolsTest, MenuEntriesNeedAProvider)
{
    auto provider = addCanvas(QStringLiteral("P"));
    for (const bool withProvider : {false, true}) {
        // Both entries are in the menu either way; without a provider they are disabled rather
        // than left out.
        auto symbol = addSymbol(canvas, withProvider ? provider : nullptr);
        platform::Menu menu;
        symbol->populatePopUpMenu(menu);
        const auto replace = menu.itemWithTitle(QStringLiteral("Replace Symbol With Its Content"));
        const auto jump = menu.itemWithTitle(QStringLiteral("Jump to Symbol Canvas"));
        ASSERT_TRUE(replace && jump);
        EXPECT_EQ(replace->isEnabled(), withProvider);
        EXPECT_EQ(jump->isEnabled(), withProvider);
        EXPECT_EQ(jump->actionName(), QStringLiteral("focusOnSymbol:"));
    }
}

} // namespace

// ---- the live document as interpreter context --------------------------------------------------

#include "app/DLDocumentInterpreterContext.h"
#include "model/library/DLGradient.h"
#include "model/library/DLShadow.h"
#include "platform/ArchivedObjects.h"
#include "platform/Context.h"

namespace {

TEST_F(SymbolsTest, LiveAnswersReadTheCurrentLibrary)
{
    auto red = library->addColorWithName(QStringLiteral("Red"), Color::redColor());
    auto blue = library->addColorWithName(QStringLiteral("Blue"), Color::blueColor());
    auto gradient = library->addGradientWithName(QStringLiteral("Fade"), red, blue);
    auto drop = library->addShadowWithName(QStringLiteral("Drop"), blue, 3, -2, 5, 1);
    // A variable sharing a colour's identifier does not hide the colour.
    library->addVariableWithName(QStringLiteral("Red"), DLVariable::KindNumber);
    // Built once and used for all questions below, which is how the change of colour further down
    // can show that nothing was copied at the start.
    DLDocumentInterpreterContext live(document);

    // Despite the method's name, the lookup goes by identifier, as it does for the gradient and
    // the shadow.
    auto colour = live.colorWithName(red->identifier());
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, red->nsColor());
    red->setBasicNSColor(Color::greenColor());  // live: the next answer is the new colour
    EXPECT_EQ(*live.colorWithName(red->identifier()), red->nsColor());
    EXPECT_FALSE(live.colorWithName(QStringLiteral("Missing")));
    EXPECT_TRUE(live.gradientWithName(gradient->identifier()));
    EXPECT_FALSE(live.gradientWithName(QStringLiteral("Missing")));

    // A shadow comes as a dictionary with its offset as a size, its blur radius as a number and
    // its colour as an object.
    const auto shadow = live.shadowWithName(drop->identifier()).toDictionary();
    EXPECT_EQ(shadow.value(Value(QStringLiteral("offset"))).toSize(), (Size{3, -2}));
    EXPECT_EQ(shadow.value(Value(QStringLiteral("blurRadius"))).toDouble(), 5);
    EXPECT_TRUE(shadow.value(Value(QStringLiteral("color"))).objectAs<platform::ColorObject>());
    // A missing shadow still answers with usable entries, a blur of 0 and a null colour, whereas a
    // missing colour or gradient gives an empty result.
    const auto none = live.shadowWithName(QStringLiteral("Missing")).toDictionary();
    EXPECT_EQ(none.value(Value(QStringLiteral("blurRadius"))).toDouble(), 0);
    EXPECT_TRUE(none.value(Value(QStringLiteral("color"))).isNull());

    // Without an image the display scale is the density.
    EXPECT_EQ(live.pixelDensityOfImageWithName(QStringLiteral("Missing"), 3), 3);

    platform::Bitmap bitmap(4, 4, true);
    auto context = platform::Context::bitmapContext(bitmap, 1);
    // The document has no canvas for this key, so the call must answer 0 and not fail.
    EXPECT_EQ(live.drawSymbolWithIdentifier(QStringLiteral(".Missing"), *context, platform::ColorSpace::SRGB, {}, 1,
                                            false),
              0u);
    context->finish();
}

} // namespace
