// The sections of a symbol's parameters: each of the twelve kinds builds its
// controls, labels them with the parameter's description (first letter
// capitalised) and writes what the user gives through the section to every
// selected symbol; symbols that disagree show an empty field and an
// unticked box, a parameter without a value shows 0, off and "", and the
// angle dial shows the model's angle turned to clockwise-from-north.

#include "app/AppTestSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/ArrayController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "support/TestSupport.h"
#include "ui/inspector/DLInspectorRowSpec.h"
#include "ui/inspector/DLInspectorSections.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLLibraryPopUpButton.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Value;

// Puts two symbols on one canvas and makes them both the content and the selection of one array
// controller. A section built on that controller edits both at once, so the tests drive one
// control and then read the result from a and from b.
class SymbolParameterSectionTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Sections are asked for by nib name, so the nibs are registered before a test builds its
        // first one.
        DLRegisterInspectorNibs();
        document = newDocument();
        canvas = document->allCanvases().front();
        a = addSymbol(10);
        b = addSymbol(80);
        // Selected on the canvas too, as the inspector's objects are: a
        // graphic tells its observers of changes only while selected.
        DLCanvas::GraphicSet selected;
        selected.insert(a);
        selected.insert(b);
        canvas->beginChanges();
        canvas->setSelection(selected);
        canvas->endChanges();
        items = std::make_shared<platform::ArrayController>();
        items->setContent(Value(platform::ValueArray{Value(platform::ObjectPtr(a)), Value(platform::ObjectPtr(b))}));
        // Content and selection are set separately. The pop-ups address their value through
        // items.selection, so having both symbols in the content would not be enough.
        items->setSelectedObjects({Value(platform::ObjectPtr(a)), Value(platform::ObjectPtr(b))});
    }
    // Releases in the reverse order of use: the sections hold the controller, so they go first,
    // then the controller, and the base class tears down last.
    void TearDown() override
    {
        sections.clear();
        items.reset();
        DocumentTest::TearDown();
    }

    // Adds a 40 by 30 symbol at the given x. With 10 and 80 the two cover 10 to 50 and 80 to 120
    // and do not overlap. Adding and placing share one change bracket.
    std::shared_ptr<DLSymbol> addSymbol(double x)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
        canvas->beginChanges();
        canvas->rootGroup()->addGraphic(symbol);
        place(*symbol, platform::Rect(x, 10, 40, 30));
        canvas->endChanges();
        return symbol;
    }
    // Writes straight to the model, past any section, to prepare a state or to change it behind a
    // control's back. The key comes before the value here, the reverse of setValueForKey.
    static void store(const std::shared_ptr<DLSymbol>& symbol, const QString& key, const Value& value)
    {
        symbol->setValueForKey(value, key);
    }
    // A loaded section of the parameter `key` of `type` on both symbols.
    DLItemVirtualAttributeInspectorController& section(const char* nib, int type,
                                                       const QString& description = QStringLiteral("amount"),
                                                       const QString& key = QStringLiteral("VIRTUAL__p"))
    {
        auto made = std::make_shared<DLItemVirtualAttributeInspectorController>(
            QString::fromLatin1(nib), QStringLiteral("Symbol"), false, QStringLiteral("DLIdentityProtocol"));
        made->setVirtualAttribute(DLGraphicAttribute::graphicAttributeWithName(key, description, type));
        made->setDocument(document);
        made->setItems(items);
        // The vector keeps the section alive after the return. It holds shared pointers, so its
        // growth leaves references to earlier sections and pointers to their controls valid until
        // sections is cleared.
        sections.push_back(made);
        return *made;
    }
    // Takes a finished attribute instead of building one, for parameters that come from the
    // provider canvas and already have their own name and type.
    DLItemVirtualAttributeInspectorController& section(const char* nib, const DLGraphicAttributePtr& attribute)
    {
        auto made = std::make_shared<DLItemVirtualAttributeInspectorController>(
            QString::fromLatin1(nib), QStringLiteral("Symbol"), false, QStringLiteral("DLIdentityProtocol"));
        made->setVirtualAttribute(attribute);
        made->setDocument(document);
        made->setItems(items);
        sections.push_back(made);
        return *made;
    }
    // Both symbols draw a canvas whose graphics use these library items
    // (at the given keys) as parameters.
    void drawProviderUsing(const std::vector<std::pair<std::shared_ptr<DLLibraryItem>, const char*>>& uses)
    {
        auto desk = document->selectedDesk();
        auto provider = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(provider);
        provider->setName(QStringLiteral("Badge"));
        // A new rectangle is made for each use, because several items go under the same key: on
        // one shared shape a second "fill" would replace the first. The item is stored under the
        // key plus "__VAR", so "fill" becomes "fill__VAR".
        for (const auto& [item, key] : uses) {
            item->setUsage(DLLibraryItem::UsageParameter);
            auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(provider);
            provider->beginChanges();
            provider->rootGroup()->addGraphic(shape);
            shape->setValueForKey(Value(platform::ObjectPtr(item)), QString::fromLatin1(key) + QStringLiteral("__VAR"));
            provider->endChanges();
        }
        // The symbols are pointed at the provider after its shapes are complete. This is a change
        // to the symbols' own canvas, so it has its own bracket, apart from the provider's.
        canvas->beginChanges();
        a->setSymbolProviderID(provider->symbolProviderID());
        b->setSymbolProviderID(provider->symbolProviderID());
        canvas->endChanges();
    }
    // The symbols' parameter of that value type.
    DLGraphicAttributePtr parameterOfType(int type) const
    {
        // Asking a is enough, since both symbols draw the same provider. The whole type list must
        // match, so an attribute that accepts a further type is passed over; the first match wins.
        for (const auto& attribute : DLInspectedObjectVirtualAttributes(*a))
            if (attribute->types() == std::vector<int>{type})
                return attribute;
        // Null means the provider offers no such parameter; the caller asserts on it before
        // building a section.
        return nullptr;
    }
    // Finds a control by name and C++ type anywhere below the section's view. Null means no view,
    // or no child with both that name and that type. The view owns the result, so it must not be
    // used once sections is cleared.
    template <class T>
    static T* control(DLItemVirtualAttributeInspectorController& s, const char* name)
    {
        return s.view() ? s.view()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Sets the text and then commits it, as leaving the field would; the result is that of the
    // commit, so a refused entry can be told from an accepted one.
    static bool type(platform::ui::TextField* field, const QString& text)
    {
        field->setText(text);
        return field->commitEditing();
    }

    // Must stay equal to the default key of section(), or values stored under it would not be the
    // ones a default section shows.
    const QString kKey = QStringLiteral("VIRTUAL__p");
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLSymbol> a;
    std::shared_ptr<DLSymbol> b;
    std::shared_ptr<platform::ArrayController> items;
    std::vector<std::shared_ptr<DLItemVirtualAttributeInspectorController>> sections;
};

TEST_F(SymbolParameterSectionTest, DisagreeingSymbolsShowEmptyAndTypingSetsBoth)
{
    store(a, kKey, Value(3.0));
    store(b, kKey, Value(7.0));
    auto& number = section("DLNumberAttributeInspector", 2);
    auto* field = control<platform::ui::TextField>(number, "textField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(type(field, QStringLiteral("12.5")));
    EXPECT_EQ(a->valueForKey(kKey).toDouble(), 12.5);
    EXPECT_EQ(b->valueForKey(kKey).toDouble(), 12.5);
    // Now that both symbols hold 12.5 there is one value to show, so the field that was empty
    // fills in.
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));

    const QString flag = QStringLiteral("VIRTUAL__flag");
    store(a, flag, Value(true));
    store(b, flag, Value(false));
    auto& flagSection = section("DLBoolAttributeInspector", 4, QStringLiteral("on"), flag);
    auto* box = control<platform::ui::Control>(flagSection, "checkbox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->state(), platform::ui::ControlState::Off);
    // The box starts from Off although a is already true. The click therefore sets true on both;
    // inverting each symbol's own value would have left a false.
    box->performClick();
    EXPECT_TRUE(a->valueForKey(flag).toBool());
    EXPECT_TRUE(b->valueForKey(flag).toBool());
}

TEST_F(SymbolParameterSectionTest, NoStoredValueShowsZeroOffAndEmptyText)
{
    // All three sections look at the same key, which has no value yet. Their displays are checked
    // before the text section writes to it.
    auto* number = control<platform::ui::TextField>(section("DLNumberAttributeInspector", 2), "textField");
    auto* box = control<platform::ui::Control>(section("DLBoolAttributeInspector", 4), "checkbox");
    auto* text = control<platform::ui::TextField>(section("DLStringAttributeInspector", 3), "textview");
    ASSERT_TRUE(number && box && text);
    EXPECT_EQ(number->text(), QStringLiteral("0"));
    EXPECT_EQ(box->state(), platform::ui::ControlState::Off);
    EXPECT_EQ(text->text(), QString());
    // An emptied text is stored as "", never as nothing.
    EXPECT_TRUE(type(text, QString()));
    // The type is compared rather than the text, because a missing value could also read as empty
    // text.
    EXPECT_EQ(a->valueForKey(kKey).type(), Value::Type::String);
}

TEST_F(SymbolParameterSectionTest, LabelsAreCapitalised)
{
    struct Case {
        const char* description;
        const char* shown;
    };
    // Covers a lower-case start, one already capital, a first letter outside ASCII, and an empty
    // description, which has no first letter to change.
    const Case cases[] = {{"corner radius", "Corner radius"}, {"Width", "Width"}, {"élan", "Élan"}, {"", ""}};
    for (const Case& c : cases) {
        // The accented letter takes two bytes in UTF-8; read as Latin-1 it would become two
        // characters and the wrong one would be capitalised.
        auto& s = section("DLNumberAttributeInspector", 2, QString::fromUtf8(c.description));
        auto* label = control<QLabel>(s, "label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(SymbolParameterSectionTest, TheDialShowsTheAngleClockwiseFromNorth)
{
    store(a, kKey, Value(0.0));
    store(b, kKey, Value(0.0));
    auto& angle = section("DLAngleAttributeInspector", 2);
    auto* dial = control<platform::ui::Slider>(angle, "circularSlider");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->sliderCell()->sliderType(), platform::ui::SliderType::Circular);
    // The dial shows 90 minus the model's angle, so a stored 0 reads 90.
    EXPECT_DOUBLE_EQ(dial->doubleValue(), 90);
    // The same turn applies backwards: 90 - 30 = 60 is stored. The text field beside the dial
    // shows the stored 60, not the dial's 30.
    dial->takeUserValue(30);
    EXPECT_DOUBLE_EQ(a->valueForKey(kKey).toDouble(), 60);
    EXPECT_DOUBLE_EQ(b->valueForKey(kKey).toDouble(), 60);
    EXPECT_EQ(control<platform::ui::TextField>(angle, "textField")->text(), QStringLiteral("60"));
    // The dial follows the model (here: undo) and wraps an angle past a
    // quarter turn round the dial.
    store(a, kKey, Value(135.0));
    // Until this line the symbols disagree, 135 against 60, so the dial is read after both are
    // set. 90 - 135 = -45, which wraps to 315.
    store(b, kKey, Value(135.0));
    EXPECT_DOUBLE_EQ(dial->doubleValue(), 315);
}

// Every kind: its controls exist and what each is given reaches both symbols
// under the parameter's key (or the component's, or the library item's).
TEST_F(SymbolParameterSectionTest, EveryKindWritesThroughItsControls)
{
    auto library = document->library();
    const auto color = [&](const char* name, double red) {
        return library->addColorWithName(QString::fromLatin1(name), platform::Color::colorWithSRGBRed(red, 0, 0.5, 1));
    };
    auto red = color("Red", 1);
    auto blue = color("Blue", 0);
    auto ramp = library->addGradientWithName(QStringLiteral("Ramp"), red, blue);
    auto drop = library->addShadowWithName(QStringLiteral("Drop"), blue, 1, -1, 3, 0.5);
    auto photo = library->addImageWithName(QStringLiteral("Photo"));
    // These four become the provider's parameters, one for each library type. Blue is used inside
    // the gradient and the shadow but is not passed, so it is not marked as a parameter here.
    drawProviderUsing({{red, "fill"}, {ramp, "fill"}, {drop, "fillOuterShadow"}, {photo, "fill"}});
    // Other items of each kind for the pop-ups to pick.
    auto green = color("Green", 0.5);
    // The items to pick differ from those the provider uses, so finding one on a symbol proves
    // that the pop-up wrote it.
    auto fade = library->addGradientWithName(QStringLiteral("Fade"), blue, red);
    auto glow = library->addShadowWithName(QStringLiteral("Glow"), red, 0, 0, 6, 1);
    auto picture = library->addImageWithName(QStringLiteral("Picture"));
    using Edit = std::function<void(DLItemVirtualAttributeInspectorController&)>;
    const auto typeInto = [](const char* name, const char* text) {
        return [name, text](DLItemVirtualAttributeInspectorController& s) {
            auto* field = control<platform::ui::TextField>(s, name);
            // A failed ASSERT leaves just this lambda, not the test, so the value checks after the
            // edit still run and report too.
            ASSERT_NE(field, nullptr) << name;
            EXPECT_TRUE(type(field, QString::fromLatin1(text))) << name;
        };
    };
    const auto pick = [](const std::shared_ptr<DLLibraryItem>& item) {
        return [item](DLItemVirtualAttributeInspectorController& s) {
            auto* popUp = control<DLLibraryPopUpButton>(s, "popUp");
            ASSERT_NE(popUp, nullptr);
            // The pop-up must be bound to the parameter's name plus "__VAR", the key under which
            // the item is later looked up.
            EXPECT_EQ(popUp->targetKeyPath(), QStringLiteral("items.selection.%1__VAR").arg(s.virtualAttribute()->name()));
            // Hands the choice directly to the pop-up's selection handler, so no menu has to open.
            popUp->menuDidChangeSelection(Value(platform::ObjectPtr(item)), nullptr);
        };
    };
    const auto slide = [](double to) {
        return [to](DLItemVirtualAttributeInspectorController& s) {
            auto* slider = control<platform::ui::Slider>(s, "slider");
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->sliderCell()->sliderType(), platform::ui::SliderType::Linear);
            slider->takeUserValue(to);
        };
    };
    struct Case {
        const char* nib;
        int type;
        Edit edit;
        std::vector<std::pair<const char*, Value>> expected;  // key suffix → value on both symbols
    };
    const std::vector<Case> cases = {
        {"DLNumberAttributeInspector", 2, typeInto("textField", "4"), {{"", Value(4.0)}}},
        {"DLRatioAttributeInspector", 2, slide(0.25), {{"", Value(0.25)}}},
        {"DLAngleAttributeInspector", 2, typeInto("textField", "45"), {{"", Value(45.0)}}},
        {"DLBoolAttributeInspector", 4,
         [](DLItemVirtualAttributeInspectorController& s) {
             control<platform::ui::Control>(s, "checkbox")->performClick();
         },
         {{"", Value(true)}}},
        {"DLStringAttributeInspector", 3, typeInto("textview", "hello"), {{"", Value(QStringLiteral("hello"))}}},
        {"DLColorAttributeInspector", 5, pick(green), {{"__VAR", Value(platform::ObjectPtr(green))}}},
        {"DLGradientAttributeInspector", 6, pick(fade), {{"__VAR", Value(platform::ObjectPtr(fade))}}},
        {"DLShadowAttributeInspector", 7, pick(glow), {{"__VAR", Value(platform::ObjectPtr(glow))}}},
        {"DLImageAttributeInspector", 8, pick(picture), {{"__VAR", Value(platform::ObjectPtr(picture))}}},
        {"DLPointAttributeInspector", 9,
         [&](DLItemVirtualAttributeInspectorController& s) {
             // A compound parameter is edited one component at a time, and each field has its own
             // key: x under "__x", y under "__y".
             typeInto("xTextField", "3")(s);
             typeInto("yTextField", "-2")(s);
         },
         {{"__x", Value(3.0)}, {"__y", Value(-2.0)}}},
        {"DLSizeAttributeInspector", 11,
         [&](DLItemVirtualAttributeInspectorController& s) {
             typeInto("widthTextField", "20")(s);
             typeInto("heightTextField", "10")(s);
         },
         {{"__width", Value(20.0)}, {"__height", Value(10.0)}}},
        {"DLRectangleAttributeInspector", 10,
         [&](DLItemVirtualAttributeInspectorController& s) {
             typeInto("xTextField", "1")(s);
             typeInto("yTextField", "2")(s);
             typeInto("widthTextField", "30")(s);
             typeInto("heightTextField", "40")(s);
         },
         {{"__x", Value(1.0)}, {"__y", Value(2.0)}, {"__width", Value(30.0)}, {"__height", Value(40.0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nib);
        // Library items are the provider's parameters; the other kinds get
        // a parameter of their own, without values so far.
        const bool libraryKind = c.type >= 5 && c.type <= 8;
        // Naming the parameter after the nib gives each of these cases a fresh key, such as
        // VIRTUAL__DLPointAttributeInspector. The number, ratio and angle cases share type 2 and
        // the same symbols, yet none sees a value left by another.
        const auto attribute = libraryKind ? parameterOfType(c.type)
                                           : DLGraphicAttribute::graphicAttributeWithName(
                                                 QStringLiteral("VIRTUAL__") + QString::fromLatin1(c.nib),
                                                 QStringLiteral("amount"), c.type);
        ASSERT_NE(attribute, nullptr);
        auto& s = section(c.nib, attribute);
        const QString key = attribute->name();
        ASSERT_NE(s.view(), nullptr);
        EXPECT_GT(s.view()->frame().height(), 0);
        c.edit(s);
        // Appends the suffix to the parameter's name and checks both symbols, so a point leads to
        // four comparisons: two components on each of two symbols.
        for (const auto& [suffix, value] : c.expected)
            for (const auto& symbol : {a, b})
                EXPECT_EQ(symbol->valueForKey(key + QString::fromLatin1(suffix)), value) << suffix;
        // Drops this case's section before the next is built. The reference s dangles from here
        // on, so this stays the last step of the pass.
        sections.clear();
    }
}

} // namespace
