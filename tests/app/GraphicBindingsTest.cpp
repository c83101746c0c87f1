// Bound attributes and library usage of graphics: binding variables and
// items, the offset arithmetic on e ± c, limits, the inspector's undefined
// keys, replacing and removing items, import and style transfer.

#include "CanvasTestSupport.h"

#include "support/TestSupport.h"

#include "model/providers/DLValueProvider.h"
#include "model/graphics/DLGraphicAttribute.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"

#include <random>

// A graphic with a numeric property edited the way every numeric setter is
// (through adjustedValueOfVariableProperty), a clamped one, a colour-like
// item property and a rectangle attribute over the geometry.
class BoundBox : public DLRectangularGraphic {
    DL_OBJECT(BoundBox, DLRectangularGraphic)

public:
    double level() const { return m_level; }
    void setLevel(double value) { setNumber(m_level, value, QStringLiteral("level")); }
    double clamped() const { return m_clamped; }
    void setClamped(double value) { setNumber(m_clamped, value, QStringLiteral("clamped")); }
    platform::Value fillColor() const { return m_fill; }
    // Follows the order of setNumber, but stores the value as given, because a colour has no
    // offset to adjust and no limit to meet.
    void setFillColor(const platform::Value& value)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("fillColor"));
        // The step is handed a plain DLGraphic, and the cast relies on that being the BoundBox
        // which registered it. The old value is captured before m_fill is overwritten.
        registerUndo(QStringLiteral("Change Fill"),
                     [old = m_fill](DLGraphic& g) { static_cast<BoundBox&>(g).setFillColor(old); });
        willChange();
        m_fill = value;
        didChange();
    }

    // Extends the inherited list and does not replace it, so inherited attributes such as
    // visibilityMode can still be bound on this class.
    DLGraphicAttributeList attributes() const override
    {
        DLGraphicAttributeList list = DLRectangularGraphic::attributes();
        list.push_back(DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("level"), QStringLiteral("Level"),
                                                                    KXTypeNumber));
        list.push_back(DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("clamped"),
                                                                    QStringLiteral("Clamped"), KXTypeNumber));
        list.push_back(DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("fillColor"),
                                                                    QStringLiteral("Fill"), KXTypeColor));
        // A composite attribute: one binding covers four properties. In each pattern the
        // variable's identifier takes the place of %@, so a variable r bound to "frame" gives x
        // the expression "r.x + 0".
        list.push_back(DLGraphicAttribute::graphicAttributeWithName(
            QStringLiteral("frame"), QStringLiteral("Position & Size"), KXTypeRect,
            {{QStringLiteral("x"), QStringLiteral("%@.x")},
             {QStringLiteral("y"), QStringLiteral("%@.y")},
             {QStringLiteral("width"), QStringLiteral("%@.width")},
             {QStringLiteral("height"), QStringLiteral("%@.height")}}));
        return list;
    }
    // limitValue refuses a property that has no entry here, so "level" is listed too although it
    // has no range of its own to enforce. "clamped" is kept between 0 and 10.
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override
    {
        auto limits = DLRectangularGraphic::propertyLimits();
        limits.push_back({QStringLiteral("level"), DLLimit::limitReal()});
        limits.push_back({QStringLiteral("clamped"), DLLimit::limitWithMin(0, 10)});
        return limits;
    }
    // The properties whose bindings takeStyleFromGraphic copies. "clamped" is left out, so a
    // binding on it is not part of the style.
    QStringList styleProperties() const override { return {QStringLiteral("level"), QStringLiteral("fillColor")}; }

private:
    // What is stored is not always what was passed. On a bound property the edit becomes a new
    // offset of the expression or is ignored; on an unbound one the value is limited, so -5 on
    // "clamped" stores 0.
    void setNumber(double& field, double value, const QString& key)
    {
        // The scope announces the coming change here and the finished one when it is destroyed, so
        // it has to open before the field is touched.
        platform::KeyValueChangeScope notice(this, key);
        // The old value is captured before the field changes. Undo writes it back by key, which
        // runs the public setter again and so registers the opposite step for redo.
        registerUndo(QStringLiteral("Change Number"),
                     [key, old = field](DLGraphic& g) { g.setValueForKey(platform::Value(old), key); });
        willChange();
        // The field is assigned between willChange and didChange, and the adjustment is given the
        // current value as well as the new one. The edited amount, new minus current, is what
        // moves the constant of a bound expression.
        field = adjustedValueOfVariableProperty(key, field, value);
        didChange();
    }

    double m_level = 0;
    double m_clamped = 0;
    // Starts empty and can hold a library item or the null item, as the tests on library items do.
    platform::Value m_fill;
};

// Registers the accessors under their keys. Undo in setNumber and the tests reach the properties
// through setValueForKey, so a property left out here would be an undefined key.
DL_DEFINE_CLASS(BoundBox, [](auto& c) {
    c.property("level", &BoundBox::level, &BoundBox::setLevel);
    c.property("clamped", &BoundBox::clamped, &BoundBox::setClamped);
    c.property("fillColor", &BoundBox::fillColor, &BoundBox::setFillColor);
})

// A library item standing for a colour (type 5).
class SwatchItem : public DLLibraryItem {
    DL_OBJECT(SwatchItem, DLLibraryItem)

public:
    // The type decides which attributes accept the item: "fillColor" is declared with the same
    // type.
    int type() const override { return KXTypeColor; }
};

DL_DEFINE_CLASS(SwatchItem)

namespace {

using testsupport::LogCapture;

class Bindings : public DocumentTest {
protected:
    // The base fixture has to be set up first, and newBox needs the canvas, so the order of these
    // lines matters.
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        box = newBox();
    }

    std::shared_ptr<BoundBox> newBox()
    {
        auto b = DLGraphic::graphicWithCanvas<BoundBox>(canvas);
        canvas->rootGroup()->addGraphic(b);
        // Closes the undo step, so that making the box does not run together with the first edit
        // of a test. The other helpers end the same way.
        step();
        return b;
    }
    std::shared_ptr<DLVariable> variable(const QString& name, double value)
    {
        auto v = DLVariable::variableWithName(name, DLVariable::KindNumber);
        // The value is set before the variable enters the library, so no graphic has to be told
        // about it.
        v->valueProvider()->setDoubleValue(value);
        document->library()->addLibraryItem(v);
        step();
        return v;
    }
    // Setting the provider's value does not by itself update the graphics in these tests. The
    // helper tells every graphic on the canvas, bound or not, in place of the library, and each
    // works out its bound values again.
    void setVariable(const std::shared_ptr<DLVariable>& v, double value)
    {
        v->valueProvider()->setDoubleValue(value);
        for (const auto& g : canvas->allGraphics())
            g->libraryDidChangeValuesOfItems({v});
        step();
    }
    void step() { document->undoManager().endAutomaticGrouping(); }
    // Gives a null string when the property is unbound or its provider is not an expression, so a
    // comparison with the expected text fails cleanly instead of dereferencing null.
    QString text(const QString& key) const
    {
        auto p = std::dynamic_pointer_cast<DLValueProviderExpression>(box->valueProviderForProperty(key));
        return p ? p->expression() : QString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<BoundBox> box;
};

} // namespace

TEST_F(Bindings, BindingAddsAnOffsetThatOffsetWritesRewrite)
{
    auto w = variable(QStringLiteral("w"), 10);
    // Binding a number writes "w + 0" and not just "w", so that later edits find a constant they
    // can shift.
    box->useVariable(w, QStringLiteral("level"));
    EXPECT_EQ(text(QStringLiteral("level")), QStringLiteral("w + 0"));
    EXPECT_EQ(box->level(), 10);
    EXPECT_TRUE(box->usesVariable());
    EXPECT_EQ(box->variableForProperty(QStringLiteral("level")), w);
    struct Case {
        double offset;
        const char* text;
        double value;
    };
    // With w at 10 the offsets give 22.5, 7 and 10. A negative offset is written as a subtraction
    // of its absolute value, a nonzero one gets three decimals here, and zero is a bare 0.
    const Case cases[] = {{12.5, "w + 12.500", 22.5}, {-3, "w - 3.000", 7}, {0, "w + 0", 10}};
    for (const Case& c : cases) {
        box->setValueForKey(platform::Value(c.offset), QStringLiteral("level__VAROFFSET"));
        EXPECT_EQ(text(QStringLiteral("level")), QString::fromLatin1(c.text));
        EXPECT_EQ(box->level(), c.value) << c.text;
        // Reads the offset back with its sign: "w - 3.000" answers -3.
        EXPECT_EQ(box->valueForKey(QStringLiteral("level__VAROFFSET")).toDouble(), c.offset);
    }
}

TEST_F(Bindings, DirectEditsShiftTheConstantInTreeAndText)
{
    auto w = variable(QStringLiteral("w"), 10);
    box->useVariable(w, QStringLiteral("level"));
    // The edit is turned into an offset: 22.5 less the variable's 10 is 12.5. Unlike a write to
    // the offset key, a direct edit puts the number into the text in its short form, "w + 12.5".
    box->setLevel(22.5);
    EXPECT_EQ(box->level(), 22.5);
    EXPECT_EQ(box->offsetOfVariableProperty(QStringLiteral("level")), 12.5);
    EXPECT_EQ(text(QStringLiteral("level")), QStringLiteral("w + 12.5"));

    // Crossing zero flips the operator; the literal stays non-negative.
    box->setValueForKey(platform::Value(3.0), QStringLiteral("level__VAROFFSET"));
    // The offset 3 puts the level at 13, and taking 5 away gives 8, which is 2 below the variable.
    // The text therefore changes from a sum to "w - 2".
    box->setLevel(box->level() - 5);
    EXPECT_EQ(text(QStringLiteral("level")), QStringLiteral("w - 2"));
    EXPECT_EQ(box->level(), 8);

    // A rename compiles the text again: the constant survives.
    w->setName(QStringLiteral("width"));
    // Renaming the variable does not reach the box here, so the box is told. The variable must
    // carry its new name by then, because the rewritten text is compiled against the library.
    box->libraryItemDidChangeOldIdentifier(QStringLiteral("w"), QStringLiteral("width"));
    // A new value works the renamed expression out once more: 20 less 2 is 18. That shows both
    // that "width" resolves and that the constant was kept.
    setVariable(w, 20);
    EXPECT_EQ(text(QStringLiteral("level")), QStringLiteral("width - 2"));
    EXPECT_EQ(box->level(), 18);
}

TEST_F(Bindings, ExpressionsWithoutANumberOffsetKeepTheirText)
{
    auto w = variable(QStringLiteral("w"), 4);
    auto h = variable(QStringLiteral("h"), 5);
    struct Case {
        const char* expression;
        double value;
    };
    // None of these ends in a plain number added to or taken from the rest: "w * 2" is a product,
    // "w + h" adds a variable, and in "w + 2 * 3" the right side is itself a product. With w at 4
    // and h at 5 they give 8, 9 and 10.
    for (const Case& c : {Case{"w * 2", 8}, Case{"w + h", 9}, Case{"w + 2 * 3", 10}}) {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(QString::fromLatin1(c.expression),
                                                                          box.get(), &error);
        ASSERT_TRUE(provider) << c.expression;
        box->setPropertyValueProviders({{QStringLiteral("level"), provider}});
        // With no constant to shift, both the direct edit and the offset write are dropped. The
        // level goes back to what the expression gives and does not stay at 100.
        box->setLevel(100);
        box->setOffset(12.5, provider);
        EXPECT_EQ(text(QStringLiteral("level")), QString::fromLatin1(c.expression));
        EXPECT_EQ(box->level(), c.value) << c.expression;
        // An expression without such a constant reports offset 0, even though "w + 2 * 3" does add
        // 6.
        EXPECT_EQ(box->offsetOfVariableProperty(QStringLiteral("level")), 0) << c.expression;
    }
    (void)h;
}

TEST_F(Bindings, LimitedProviderIgnoresDirectEditsAndUnboundEditsAreLimited)
{
    auto w = variable(QStringLiteral("w"), 123);
    // The variable's 123 is above the upper limit of 10, so the property shows 10 and the key for
    // the inspector says that it is being limited.
    box->useVariable(w, QStringLiteral("clamped"));
    EXPECT_EQ(box->clamped(), 10);
    EXPECT_TRUE(box->valueForKey(QStringLiteral("clamped__ISBEINGLIMITED")).toBool());
    // While the limit holds, 10 is not the expression's real value, so an offset worked out from
    // it would be wrong. The edit is ignored and the text stays "w + 0".
    box->setClamped(4);
    EXPECT_EQ(text(QStringLiteral("clamped")), QStringLiteral("w + 0"));
    EXPECT_EQ(box->clamped(), 10);

    // After unbinding, the setter limits the value itself: -5 becomes the minimum 0.
    box->stopUsingVariableForProperty(QStringLiteral("clamped"));
    box->setClamped(-5);
    EXPECT_EQ(box->clamped(), 0);
    // A property without a limit is a broken precondition.
    EXPECT_THROW(box->limitValue(1, QStringLiteral("rotation")), platform::PreconditionFailure);
}

TEST_F(Bindings, UnbindingResetsOnlyTheVisibilityMode)
{
    auto on = DLVariable::variableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
    document->library()->addLibraryItem(on);
    // A condition that is false binds to mode 0, which hides the graphic. No offset is added, so
    // the text is just the identifier "shown".
    on->valueProvider()->setBoolValue(false);
    box->useVariable(on, QStringLiteral("visibilityMode"));
    EXPECT_EQ(box->visibilityMode(), 0);
    EXPECT_EQ(text(QStringLiteral("visibilityMode")), QStringLiteral("shown"));
    // Unbinding puts the mode back to 1. Keeping the last value would leave the graphic invisible
    // with no variable left to show it again.
    box->stopUsingVariableForAttribute(QStringLiteral("visibilityMode"));
    EXPECT_EQ(box->visibilityMode(), 1);

    auto w = variable(QStringLiteral("w"), 42);
    box->useVariable(w, QStringLiteral("level"));
    // Other properties keep the last value the variable gave them, here 42.
    box->stopUsingVariableForAttribute(QStringLiteral("level"));
    EXPECT_EQ(box->level(), 42);
    EXPECT_FALSE(box->usesVariable());
}

TEST_F(Bindings, ReplacementAnnouncesChangedKeysOnly)
{
    auto w = variable(QStringLiteral("w"), 1);
    box->useVariable(w, QStringLiteral("level"));
    // Without a selection the graphic would announce nothing, and the checks below would have
    // nothing to hear.
    canvas->setSelection({box});
    QStringList heard;
    std::vector<platform::ObservationToken> tokens;
    for (const char* key : {"hasFrame", "level__VAR", "level__USESVAR", "level__ISBEINGLIMITED"})
        tokens.push_back(platform::observe(box.get(), QString::fromLatin1(key), 0,
                                           [&heard, key](platform::Object*, const auto&) {
                                               heard.append(QString::fromLatin1(key));
                                           }));
    // The same providers are assigned again. "hasFrame" is announced on every replacement, while
    // the three keys of a property follow only when its provider has changed.
    box->setPropertyValueProviders(box->propertyValueProviders());
    EXPECT_EQ(heard, QStringList{QStringLiteral("hasFrame")});
    heard.clear();
    box->setPropertyValueProviders({});
    // The order in which the keys are announced is not part of the rule, so the list is sorted
    // before it is compared.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("hasFrame"), QStringLiteral("level__ISBEINGLIMITED"),
                                  QStringLiteral("level__USESVAR"), QStringLiteral("level__VAR")}));
    step();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Variable Attachment"));
}

TEST_F(Bindings, UnknownAttributeIsRefusedBeforeAnySideEffect)
{
    auto w = variable(QStringLiteral("w"), 1);
    // Counts the changes of the document from here on, after the variable was added.
    ChangeRecorder recorder(document);
    // The attribute is looked up before a change bracket opens or undo is registered. Otherwise
    // the exception would leave traces behind: a recorded change, a document still being changed
    // or a half-made binding.
    EXPECT_THROW(box->useVariable(w, QStringLiteral("noSuchAttribute")), platform::PreconditionFailure);
    step();
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_FALSE(document->isBeingChanged());
    EXPECT_FALSE(box->usesVariable());
}

TEST_F(Bindings, AttributeIdentityAndQueries)
{
    // The two attributes differ only in the number after the type, 0 against 1. That is enough to
    // make them unequal, and it is the last part of the identifier.
    auto a = DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("p"), QStringLiteral("P"), KXTypePoint, 0,
                                                          {{QStringLiteral("x"), QStringLiteral("%@.x")}});
    auto b = DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("p"), QStringLiteral("P"), KXTypePoint, 1,
                                                          {{QStringLiteral("x"), QStringLiteral("%@.x")}});
    EXPECT_FALSE(a->isEqual(*b));
    EXPECT_EQ(a->uniqueAttributeIdentifier(), QStringLiteral("p!P!Point!0"));
    // With several types the names are joined by commas in the given order. Here 2 gives Number
    // and 4 gives Boolean, while 1 and 99 have no name and each becomes !ErrorType!.
    auto multi = DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("m"), QStringLiteral("M"),
                                                              std::vector<int>{1, 2, 4, 99});
    EXPECT_EQ(multi->uniqueAttributeIdentifier(), QStringLiteral("m!M!!ErrorType!,Number,Boolean,!ErrorType!!0"));
    auto same = DLGraphicAttribute::graphicAttributeWithName(QStringLiteral("m"), QStringLiteral("M"),
                                                             std::vector<int>{1, 2, 4, 99});
    EXPECT_TRUE(multi->isEqual(*same));
    // Equal attributes must have equal hashes, or a hashed container would not find one by the
    // other.
    EXPECT_EQ(multi->hash(), same->hash());

    box->setX(1);
    box->setY(2);
    // The rectangle is put together from the four properties: x and y as just set, and the default
    // size of 100 by 100.
    EXPECT_EQ(box->valueForAttribute(QStringLiteral("frame")).toRect(), platform::Rect(1, 2, 100, 100));
    EXPECT_EQ(box->valueForAttribute(QStringLiteral("visibilityMode")).toInteger(), 1);
    EXPECT_TRUE(box->canUseType(KXTypeRect, QStringLiteral("frame")));
    EXPECT_FALSE(box->canUseType(KXTypeNumber, QStringLiteral("frame")));
    // An unknown attribute name makes these queries answer no or nothing. They do not throw,
    // unlike useVariable.
    EXPECT_FALSE(box->canUseType(KXTypeNumber, QStringLiteral("nothing")));
    EXPECT_FALSE(box->typesOfAttribute(QStringLiteral("nothing")));
    auto w = variable(QStringLiteral("w"), 1);
    EXPECT_TRUE(box->canUseLibraryItem(w, QStringLiteral("level")));
    // This variable has the right kind but was never added to the library, and that alone makes it
    // unusable.
    auto stranger = DLVariable::variableWithName(QStringLiteral("s"), DLVariable::KindNumber);
    EXPECT_FALSE(box->canUseLibraryItem(stranger, QStringLiteral("level")));
}

TEST_F(Bindings, CompositeAttributeBindsEveryPropertyWithAnOffset)
{
    auto r = DLVariable::variableWithName(QStringLiteral("r"), DLVariable::KindRectangle);
    document->library()->addLibraryItem(r);
    // A single call binds x, y, width and height, each with an expression and an offset of its
    // own, so one side can later be moved without the others.
    box->useVariable(r, QStringLiteral("frame"));
    EXPECT_EQ(text(QStringLiteral("x")), QStringLiteral("r.x + 0"));
    EXPECT_EQ(text(QStringLiteral("height")), QStringLiteral("r.height + 0"));
    EXPECT_TRUE(box->hasVariableValueForAttribute(QStringLiteral("frame")));
    // A new rectangle variable starts out as 10, 20, 30, 40, and the attribute reads back exactly
    // that through the four bindings.
    EXPECT_EQ(box->valueForAttribute(QStringLiteral("frame")).toRect(), platform::Rect(10, 20, 30, 40));
    // Each property has its own provider, so the one for y affects y alone even though all four
    // came from the same variable.
    EXPECT_EQ(box->propertiesAffectedByValueProvider(*box->valueProviderForProperty(QStringLiteral("y"))),
              QStringList{QStringLiteral("y")});
}

TEST_F(Bindings, LibraryItemsOnAttributes)
{
    auto w = variable(QStringLiteral("w"), 3);
    box->useVariable(w, QStringLiteral("level"));
    step();
    // The null item on a number attribute only unbinds.
    box->useLibraryItem(DLNullItem::nullItem(), QStringLiteral("level"));
    EXPECT_FALSE(box->hasVariableValueForProperty(QStringLiteral("level")));
    // Unbinding through the null item keeps the last value, as stopUsingVariableForAttribute does
    // for a number.
    EXPECT_EQ(box->level(), 3);
    // An item is assigned to the first property; the null item to a colour too.
    auto swatch = std::make_shared<SwatchItem>();
    box->useLibraryItem(swatch, QStringLiteral("fillColor"));
    EXPECT_EQ(box->fillColor().objectAs<SwatchItem>(), swatch);
    step();
    // Writing to the __VAR key takes the same way as useLibraryItem, so the null item is stored as
    // the colour. On a number attribute it would only unbind.
    box->setValueForKey(platform::Value(DLNullItem::nullItem()), QStringLiteral("fillColor__VAR"));
    EXPECT_EQ(box->fillColor().objectAs<DLNullItem>(), DLNullItem::nullItem());
    step();
    // The calls of step() keep the two assignments apart, so a single undo brings the swatch back.
    document->undoManager().undo();
    EXPECT_EQ(box->fillColor().objectAs<SwatchItem>(), swatch);

    LogCapture log;
    // A null item is logged and ignored, not thrown. The direct call and the __VAR key each check
    // for it, which is why the two messages differ.
    box->useLibraryItem(nullptr, QStringLiteral("level"));
    box->setValueForKey(platform::Value(), QStringLiteral("level__VAR"));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("ASSERT FAILED: Cannot use nil library item for attribute"),
                                      QStringLiteral("ASSERT FAILED: Value of property with attached variable must "
                                                     "not be nil")}));
}

// The undefined keys in their test order, reading and writing.
TEST_F(Bindings, UndefinedKeys)
{
    auto w = variable(QStringLiteral("w"), 6);
    struct Read {
        const char* key;
        platform::Value unbound;
    };
    // Unbound, the __VAR key reads as the property's own value, here 0, and the offset reads as 0.
    // The inspector can therefore ask for all four keys without first checking for a binding.
    const Read unboundReads[] = {{"level__USESVAR", platform::Value(false)},
                                 {"level__VAR", platform::Value(0.0)},
                                 {"level__VAROFFSET", platform::Value(qint64(0))},
                                 {"level__ISBEINGLIMITED", platform::Value(false)}};
    for (const Read& r : unboundReads)
        EXPECT_EQ(box->valueForKey(QString::fromLatin1(r.key)), r.unbound) << r.key;
    box->setValueForKey(platform::Value(5.0), QStringLiteral("level__VAROFFSET"));  // ignored when unbound
    EXPECT_FALSE(box->usesVariable());

    box->setValueForKey(platform::Value(w), QStringLiteral("level__VAR"));
    EXPECT_EQ(text(QStringLiteral("level")), QStringLiteral("w + 0"));
    EXPECT_TRUE(box->valueForKey(QStringLiteral("level__USESVAR")).toBool());
    EXPECT_EQ(box->valueForKey(QStringLiteral("level__VAR")).objectAs<DLVariable>(), w);
    // Makes the level count among the keys that "level__VAR" depends on, so whoever observes the
    // derived key is told when the level changes.
    EXPECT_EQ(box->keyPathsForValuesAffectingValueForKey(QStringLiteral("level__VAR")).count(QStringLiteral("level")),
              1);

    // These keys are read from and written to the document's set of visible boxes, under the part
    // after the underscore. The first write makes sure the box starts out closed, whatever the set
    // held before.
    box->setValueForKey(platform::Value(false), QStringLiteral("isBoxVisible_fill"));
    EXPECT_FALSE(box->valueForKey(QStringLiteral("isBoxVisible_fill")).toBool());
    box->setValueForKey(platform::Value(true), QStringLiteral("isBoxVisible_fill"));
    EXPECT_TRUE(document->visibleInspectorBoxes().contains(QStringLiteral("fill")));
    EXPECT_TRUE(box->valueForKey(QStringLiteral("isBoxVisible_fill")).toBool());
    box->setValueForKey(platform::Value(false), QStringLiteral("isBoxVisible_fill"));
    EXPECT_FALSE(document->visibleInspectorBoxes().contains(QStringLiteral("fill")));

    EXPECT_THROW(box->valueForKey(QStringLiteral("noSuchKey")), platform::UndefinedKeyException);
    // Whether a variable is used can only be read; a write is refused as an undefined key. To bind
    // or unbind, the __VAR key is used instead.
    EXPECT_THROW(box->setValueForKey(platform::Value(true), QStringLiteral("level__USESVAR")),
                 platform::UndefinedKeyException);
}

TEST_F(Bindings, ReplacingAndRemovingItems)
{
    auto a = variable(QStringLiteral("a"), 10);
    auto b = variable(QStringLiteral("b"), 100);
    box->useVariable(a, QStringLiteral("level"));
    box->useVariable(a, QStringLiteral("clamped"));
    // With a at 10, an edit to 14 leaves the offset 4, which the replacement has to carry over.
    box->setLevel(14);
    step();
    EXPECT_TRUE(box->usesLibraryItem(a));
    // Only the identifier in the text changes: "a + 4" becomes "b + 4" and gives 104. "clamped"
    // follows too, but its 100 is held at the limit of 10.
    box->replaceLibraryItem(a, b);
    EXPECT_EQ(text(QStringLiteral("level")), QStringLiteral("b + 4"));
    EXPECT_EQ(box->level(), 104);
    EXPECT_TRUE(box->usesLibraryItem(b));
    EXPECT_FALSE(box->usesLibraryItem(a));
    step();

    // Replacing by null removes the bindings and leaves the last values in place, 104 and the
    // limited 10.
    box->replaceLibraryItem(b, nullptr);
    step();
    EXPECT_FALSE(box->usesVariable());
    EXPECT_EQ(box->level(), 104);
    EXPECT_EQ(box->clamped(), 10);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Variable Attachment"));
    // One undo brings back both bindings, so the removal was a single step for the whole graphic
    // and not one per property.
    document->undoManager().undo();
    EXPECT_TRUE(box->hasVariableValueForProperty(QStringLiteral("level")));
    EXPECT_TRUE(box->hasVariableValueForProperty(QStringLiteral("clamped")));
    // Replacing an item the graphic does not use changes nothing.
    box->replaceLibraryItem(a, nullptr);
    EXPECT_TRUE(box->usesVariable());
}

TEST_F(Bindings, ImportTakesAFreeNameAndFollowsRenamedItems)
{
    // Takes the name "Oval" on the canvas, so the imported graphic has to find another one.
    auto existing = newBox();
    existing->setName(QStringLiteral("Oval"));
    auto width = variable(QStringLiteral("width"), 3);
    auto width2 = variable(QStringLiteral("width2"), 8);

    // A graphic as decoded from a pasteboard: no canvas, no group.
    auto original = newBox();
    original->setName(QStringLiteral("Oval"));
    original->useVariable(width, QStringLiteral("level"));
    // The graphic leaves its group before it is archived. The name "Oval" is still in use through
    // the existing box, and the decoded copy arrives without a group, as the import demands.
    canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{std::static_pointer_cast<DLGraphic>(original)});
    auto pasted = roundTrip(original);
    ASSERT_TRUE(pasted);
    // The map leads from old identifiers to new ones. The text "width + 0" becomes "width2 + 0"
    // and is worked out against the library, so the level becomes 8 and not the 3 it was archived
    // with.
    pasted->importToCanvas(canvas, document->library(), canvas->rootGroup(),
                           {{QStringLiteral("width"), QStringLiteral("width2")}});
    EXPECT_EQ(pasted->name(), QStringLiteral("Oval 2"));
    EXPECT_EQ(pasted->canvas(), canvas);
    EXPECT_EQ(pasted->group(), canvas->rootGroup());
    auto p = std::dynamic_pointer_cast<DLValueProviderExpression>(pasted->valueProviderForProperty(QStringLiteral("level")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->expression(), QStringLiteral("width2 + 0"));
    EXPECT_EQ(pasted->level(), 8);
    (void)width2;

    // A graphic still in a group is refused before it is renamed.
    EXPECT_THROW(existing->importToCanvas(canvas, document->library(), canvas->rootGroup(), {}),
                 platform::PreconditionFailure);
    // The name is unchanged, which shows that the group is checked before a free name is chosen.
    EXPECT_EQ(existing->name(), QStringLiteral("Oval"));
}

TEST_F(Bindings, StyleTransferCopiesAcceptedBindingsInOneStep)
{
    auto w = variable(QStringLiteral("w"), 5);
    auto source = newBox();
    source->useVariable(w, QStringLiteral("level"));
    // A Boolean provider under "fillColor": the receiver's attribute takes colours only.
    auto flag = DLValueProviderConstant::providerWithBool(true, source.get());
    // The providers are changed in a copy and handed over as a whole, so the flag passes through
    // the setter like any other replacement.
    DLPropertyValueProviders withFlag = source->propertyValueProviders();
    withFlag.set(QStringLiteral("fillColor"), flag);
    source->setPropertyValueProviders(withFlag);
    auto plain = newBox();
    step();

    // The count is taken after step(), so everything the transfer does has to add exactly one to
    // it.
    const int before = document->undoManager().undoStepCount();
    box->takeStyleFromGraphic(*source);
    step();
    EXPECT_EQ(document->undoManager().undoStepCount(), before + 1);
    auto copied = box->valueProviderForProperty(QStringLiteral("level"));
    ASSERT_TRUE(copied);
    // The binding is copied and not shared. A provider has one delegate, so a shared one could
    // report its changes to only one of the two graphics.
    EXPECT_NE(copied, source->valueProviderForProperty(QStringLiteral("level")));
    EXPECT_EQ(copied->delegate(), box.get());
    EXPECT_EQ(box->level(), 5);
    EXPECT_FALSE(box->hasVariableValueForProperty(QStringLiteral("fillColor")));

    // Nothing to copy still makes one replacement.
    box->takeStyleFromGraphic(*plain);
    step();
    EXPECT_EQ(document->undoManager().undoStepCount(), before + 2);
}

TEST_F(Bindings, ShadowAtDisplayScale)
{
    const platform::Shadow shadow(platform::Color::blackColor(), platform::Size(2, -3), 10);
    // The third argument limits the blur after scaling: 10 at scale 2 is 20, above 15, so there is
    // no shadow. At scale 1 the blur stays at 10 and the shadow is returned unchanged.
    EXPECT_FALSE(DLGraphic::shadow(shadow, 2, 15));
    EXPECT_EQ(DLGraphic::shadow(shadow, 1, 15), shadow);
    // The offset and the blur are both multiplied by 1.5: (2, -3) becomes (3, -4.5) and 10 becomes
    // 15, which is below the limit of 20.
    auto scaled = DLGraphic::shadow(shadow, 1.5, 20);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->shadowOffset(), platform::Size(3, -4.5));
    EXPECT_EQ(scaled->shadowBlurRadius(), 15);
    EXPECT_TRUE(DLGraphic::shadow(shadow, 2, 20));  // equal to the limit passes
}

TEST_F(Bindings, ConsistencyCheckLogsDivergentProperties)
{
    auto w = variable(QStringLiteral("w"), 2);
    box->useVariable(w, QStringLiteral("level"));
    LogCapture log;
    box->checkVariableConsistency();
    EXPECT_TRUE(log.lines.isEmpty());
    // A constant provider changed behind the graphic's back.
    auto constant = DLValueProviderConstant::providerWithNumber(5, box.get());
    // Setting the providers brings the level to the constant's 5, so the check still finds nothing
    // to log.
    box->setPropertyValueProviders({{QStringLiteral("level"), constant}});
    box->checkVariableConsistency();
    EXPECT_TRUE(log.lines.isEmpty());
    // Taking the delegate away first keeps the graphic from hearing of the new value. The provider
    // then says 9 while the level stays at 5, which is the difference the check must report.
    constant->setDelegate(nullptr);
    constant->setDoubleValue(9);
    box->checkVariableConsistency();
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.front().startsWith(QStringLiteral("Inconsistent variable property level of graphic")));
}

// Random direct edits, offset writes, renames, value changes and undo on
// bound properties: after every step the property equals its provider's
// value, and the provider's text compiled afresh gives that value.
TEST_F(Bindings, BoundValuesStayInStepWithTheirText)
{
    auto w = variable(QStringLiteral("w"), 10);
    box->useVariable(w, QStringLiteral("level"));
    document->undoManager().removeAllActions();  // undo stays on the bound property
    // A fixed seed lets a failure be repeated. The distributions may give other numbers with
    // another standard library, so the step in a failure message is only meaningful for the same
    // build environment.
    std::mt19937 random(20261213);
    // Both ends are included, so each of the five cases below can be drawn.
    std::uniform_int_distribution<int> action(0, 4);
    std::uniform_real_distribution<double> amount(-50, 50);
    int renames = 0;
    for (int i = 0; i < 200; ++i) {
        const int what = action(random);
        switch (what) {
        // Takes the way of a direct edit, which shifts the constant and prints it in short form.
        // Case 1 writes the offset itself, so the two ways of changing the text get mixed.
        case 0: box->setLevel(box->level() + amount(random)); break;
        case 1:
            box->setValueForKey(platform::Value(amount(random)), QStringLiteral("level__VAROFFSET"));
            break;
        case 2: {
            // Undo cannot cross a rename here: texts written before it name
            // the old identifier, and renames reach graphics only through the
            // library's propagation, which this test stands in for.
            const QString old = w->identifier();
            // The counter gives each rename an identifier not used before, so an old text could
            // not resolve by chance.
            w->setName(QStringLiteral("w%1").arg(++renames));
            box->libraryItemDidChangeOldIdentifier(old, w->identifier());
            document->undoManager().removeAllActions();
            break;
        }
        case 3: setVariable(w, amount(random)); break;
        case 4:
            if (document->undoManager().canUndo()) {
                // Undo restores the value and the text of an earlier moment, but the variable's
                // current value is not part of it. The box therefore has to be told to work its
                // value out again.
                document->undoManager().undo();
                box->libraryDidChangeValuesOfItems({w});  // as the library tells its users
            }
            break;
        }
        step();
        auto provider =
            std::dynamic_pointer_cast<DLValueProviderExpression>(box->valueProviderForProperty(QStringLiteral("level")));
        if (!provider)
            continue;  // undone past the binding
        // The first half of the rule: the stored value and the one the live provider gives must
        // agree after each action.
        ASSERT_DOUBLE_EQ(box->level(), provider->doubleValue()) << "step " << i << " action " << what;
        KXError error;
        // The second half: the live provider shifts its constant in the compiled tree and in the
        // text separately. Compiling the text anew would show the two drifting apart, for example
        // through rounding when the number is printed.
        auto fresh = DLValueProviderExpression::providerWithExpression(provider->expression(), box.get(), &error);
        ASSERT_TRUE(fresh) << provider->expression().toStdString() << ": " << error.message().toStdString();
        // The fresh provider is only there for comparison, so it is cut off from the box before
        // its value is read.
        fresh->setDelegate(nullptr);
        ASSERT_DOUBLE_EQ(fresh->doubleValue(), box->level())
            << "step " << i << " action " << what << " text " << provider->expression().toStdString();
    }
}
