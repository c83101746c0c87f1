/*
 * Tests bindings, the object and array controllers with their selection proxy, value transformers
 * and index sets on small model classes. The models announce changes from their setters under the
 * same key strings that DL_DEFINE_CLASS registers; observers and bindings hear those notices,
 * re-read a path such as "selection.x" and pass the value on to a control. In the other direction
 * applyBindingValue sends a control's value through the transformer and the path to the selected
 * objects. ControllerFixture supplies three shapes in a controller with nothing selected. The
 * write log and the undo pointer are shared state, which the fixture resets around each of its
 * tests.
 */
#include "platform/ArrayController.h"
#include "platform/Assert.h"
#include "platform/Binding.h"
#include "platform/KeyValue.h"
#include "platform/ObjectController.h"
#include "platform/UndoManager.h"
#include "platform/ValueTransformer.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

using namespace platform;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Every setter call, in order, as "<name>.x=<value>".
QStringList& writeLog()
{
    // One list for the whole process. The fixture empties it before each of its tests; tests
    // outside the fixture append to it through setX without clearing it.
    static QStringList log;
    return log;
}
// Returns a reference so that a test can assign the manager. While it is null, setX records no
// undo.
UndoManager*& testUndo()
{
    static UndoManager* manager = nullptr;
    return manager;
}

class BTFill : public Object {
    DL_OBJECT(BTFill, Object)
public:
    QString color() const { return m_color; }
    void setColor(const QString& c)
    {
        // The scope object lives to the end of the setter and so encloses the assignment. The
        // other announcing setters here follow the same pattern.
        KeyValueChangeScope notice(this, s("color"));
        m_color = c;
    }

private:
    QString m_color;
};

// The main model class. `child`, `fill` and `items` hold other objects, so that key paths can run
// through them and break when one is replaced or set to null.
class BTShape : public Object {
    DL_OBJECT(BTShape, Object)
public:
    BTShape() = default;
    BTShape(QString name, double x) : m_name(std::move(name)), m_x(x) {}
    double x() const { return m_x; }
    // Logs the call, records the undo with the old value, then announces and assigns. Equal values
    // are not filtered out, so setting the same x again still logs and announces.
    void setX(double x)
    {
        writeLog().append(m_name + s(".x=") + QString::number(x));
        if (UndoManager* undo = testUndo()) {
            const double old = m_x;
            // The undo action holds the shape, so it stays alive as long as the action does.
            // shared_from_this() requires a shape owned by a shared_ptr whenever an undo manager
            // is set.
            auto self = std::static_pointer_cast<BTShape>(shared_from_this());
            // Undoing goes through setX again, so the reversal is logged, announced and registered
            // with the manager in its turn.
            undo->registerUndo(*this, [self, old] { self->setX(old); });
        }
        KeyValueChangeScope notice(this, s("x"));
        m_x = x;
    }
    QString name() const { return m_name; }
    void setName(const QString& n)
    {
        KeyValueChangeScope notice(this, s("name"));
        m_name = n;
    }
    bool visible() const { return m_visible; }
    void setVisible(bool v)
    {
        KeyValueChangeScope notice(this, s("visible"));
        m_visible = v;
    }
    std::shared_ptr<BTShape> child() const { return m_child; }
    void setChild(std::shared_ptr<BTShape> c)
    {
        KeyValueChangeScope notice(this, s("child"));
        m_child = std::move(c);
    }
    std::shared_ptr<BTFill> fill() const { return m_fill; }
    void setFill(std::shared_ptr<BTFill> f)
    {
        KeyValueChangeScope notice(this, s("fill"));
        m_fill = std::move(f);
    }
    std::shared_ptr<ObjectController> items() const { return m_items; }
    void setItems(std::shared_ptr<ObjectController> c)
    {
        KeyValueChangeScope notice(this, s("items"));
        m_items = std::move(c);
    }

private:
    QString m_name;
    double m_x = 0;
    bool m_visible = true;
    std::shared_ptr<BTShape> m_child;
    std::shared_ptr<BTFill> m_fill;
    std::shared_ptr<ObjectController> m_items;
};

// Has "x" but no "name": the name key does not apply to it.
class BTGuide : public Object {
    DL_OBJECT(BTGuide, Object)
public:
    double x() const { return m_x; }
    void setX(double x)
    {
        KeyValueChangeScope notice(this, s("x"));
        m_x = x;
    }

private:
    double m_x = 0;
};

// A control: just an object with key-value coding properties.
class BTControl : public Object {
    DL_OBJECT(BTControl, Object)
public:
    Value value() const { return m_value; }
    void setValue(const Value& v)
    {
        // Counts deliveries, equal values included, so a test can prove that nothing was pushed
        // even where the value would look the same.
        ++sets;
        m_value = v;
    }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }
    int sets = 0;

private:
    Value m_value;
    bool m_enabled = true;
};

// A control that shows markers itself.
class BTMarkerControl : public BTControl, public BindingTarget {
public:
    // Keeps what the binding reported about the value, above all whether it stands for a marker or
    // is a placeholder, for the test to inspect afterwards.
    bool takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info) override
    {
        lastInfo = info;
        lastBinding = binding;
        return false;  // still set through key-value coding
    }
    BindingValueInfo lastInfo;
    QString lastBinding;
};

// Reading its x empties the list that holds it (x is 1, as the shapes' in
// the test that uses it).
class BTEmptying : public Object {
    DL_OBJECT(BTEmptying, Object)
public:
    double x() const
    {
        // The link back to the list is weak because the list holds this object; a strong one would
        // form a cycle. Locking it keeps the list alive while it is being emptied.
        if (const auto held = list.lock())
            held->setContent(Value());
        // A constant, so no member is touched after the list may have dropped this object.
        return 1;
    }
    std::weak_ptr<ArrayController> list;
};

// Counts the reads of its x; the field changes without a notice.
class BTCounted : public Object {
    DL_OBJECT(BTCounted, Object)
public:
    explicit BTCounted(double x = 0) : silentX(x) {}
    double x() const
    {
        ++reads;
        return silentX;
    }
    double silentX;
    // Mutable because the getter that counts is const.
    mutable int reads = 0;
};

// Found by class name without registration.
class BTDoubleTransformer : public ValueTransformer {
    DL_OBJECT(BTDoubleTransformer, ValueTransformer)
public:
    // Null passes through in both directions instead of turning into 0. Otherwise 5 becomes 10
    // going forward, and 10 becomes 5 going back.
    Value transformedValue(const Value& v) const override { return v.isNull() ? Value() : Value(v.toDouble() * 2); }
    Value reverseTransformedValue(const Value& v) const override
    {
        return v.isNull() ? Value() : Value(v.toDouble() / 2);
    }
};

} // namespace

// These strings are the keys that observe, bind and valueForKey look up, and the setters announce
// under the same strings, so both spellings have to agree. BTEmptying and BTCounted register a
// getter alone, which leaves their x without a setter.
DL_DEFINE_CLASS(BTFill, [](auto& c) { c.property("color", &BTFill::color, &BTFill::setColor); })
DL_DEFINE_CLASS(BTShape, [](auto& c) {
    c.property("x", &BTShape::x, &BTShape::setX);
    c.property("name", &BTShape::name, &BTShape::setName);
    c.property("visible", &BTShape::visible, &BTShape::setVisible);
    c.property("child", &BTShape::child, &BTShape::setChild);
    c.property("fill", &BTShape::fill, &BTShape::setFill);
    c.property("items", &BTShape::items, &BTShape::setItems);
})
DL_DEFINE_CLASS(BTGuide, [](auto& c) { c.property("x", &BTGuide::x, &BTGuide::setX); })
DL_DEFINE_CLASS(BTControl, [](auto& c) {
    c.property("value", &BTControl::value, &BTControl::setValue);
    c.property("enabled", &BTControl::isEnabled, &BTControl::setEnabled);
})
DL_DEFINE_CLASS(BTDoubleTransformer)
DL_DEFINE_CLASS(BTEmptying, [](auto& c) { c.property("x", &BTEmptying::x); })
DL_DEFINE_CLASS(BTCounted, [](auto& c) { c.property("x", &BTCounted::x); })

namespace {

std::shared_ptr<BTShape> shape(const char* name, double x)
{
    return std::make_shared<BTShape>(s(name), x);
}

// a and b share x = 1 while c has 3, so selecting a and b gives one common value and selecting a
// and c gives multiple values.
class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeLog().clear();
        a = shape("a", 1);
        b = shape("b", 1);
        c = shape("c", 3);
        items = std::make_shared<ArrayController>();
        // Turned off before the selection is cleared below, so that the controller accepts having
        // nothing selected.
        items->setAvoidsEmptySelection(false);
        items->setContent(Value(ValueArray{Value(a), Value(b), Value(c)}));
        items->setSelectionIndexes({});
    }
    // The undo manager is a local of the test that sets it, so the pointer must not survive into
    // the next test.
    void TearDown() override { testUndo() = nullptr; }

    Value selectionValue(const char* key) { return items->selection()->valueForKey(s(key)); }

    // The fixture holds the shapes itself, so they outlive their removal from the controller.
    std::shared_ptr<BTShape> a, b, c;
    std::shared_ptr<ArrayController> items;
};

} // namespace

// ---- selection proxy ----------------------------------------------------------

TEST_F(ControllerFixture, SelectionProxyAnswersSharedMultipleNoneAndNotApplicable)
{
    EXPECT_EQ(selectionValue("x").type(), Value::Type::NoSelection);

    items->setSelectedObjects({Value(a), Value(b)});
    EXPECT_EQ(selectionValue("x"), Value(1.0));

    items->setSelectedObjects({Value(a), Value(c)});
    EXPECT_EQ(selectionValue("x").type(), Value::Type::MultipleValues);

    auto guide = std::make_shared<BTGuide>();
    // The same x as shape a, so the key both classes have yields a shared value, while "name" is
    // missing on the guide alone.
    guide->setX(1);
    items->addObject(Value(guide));
    items->setSelectedObjects({Value(a), Value(guide)});
    EXPECT_EQ(selectionValue("x"), Value(1.0)) << "a key every selected object has";
    EXPECT_EQ(selectionValue("name").type(), Value::Type::NotApplicable);
    // Not applicable wins over multiple values, whatever the order.
    items->setSelectedObjects({Value(a), Value(c), Value(guide)});
    EXPECT_EQ(selectionValue("name").type(), Value::Type::NotApplicable);

    items->setSelectedObjects({Value(a), Value(b)});
    // The option replaces even equal values by the marker once several objects are selected; a
    // single object still shows its own value.
    items->setAlwaysUsesMultipleValuesMarker(true);
    EXPECT_EQ(selectionValue("x").type(), Value::Type::MultipleValues);
    items->setSelectedObjects({Value(a)});
    EXPECT_EQ(selectionValue("x"), Value(1.0));
}

// Reads over the selection walk the controller's own arrays; a getter that
// empties the controller under the walk must leave it on no freed element
// (the sanitizer build sees one). Only the list holds the objects.
TEST(SelectionProxyTest, AGetterThatEmptiesTheControllerEndsTheReadSafely)
{
    auto list = std::make_shared<ArrayController>();
    list->setAvoidsEmptySelection(false);
    auto emptying = std::make_shared<BTEmptying>();
    emptying->list = list;
    // The shapes are temporaries and `emptying` is moved in, so the list is the only owner. The
    // emptying object sits in the middle, so the read has one object behind it and one still ahead
    // when the content goes.
    list->setContent(Value(ValueArray{Value(shape("p", 1)), Value(std::move(emptying)), Value(shape("q", 1))}));
    list->setSelectionIndexes(IndexSet::fromRange(0, 3));
    // The three objects answer 1, so the read that empties the list still ends with the value they
    // shared.
    EXPECT_EQ(list->selection()->valueForKey(s("x")), Value(1.0));
    EXPECT_TRUE(list->contentArray().empty());
    EXPECT_EQ(list->selection()->valueForKey(s("x")).type(), Value::Type::NoSelection);
}

// While a new selection is announced, every observer reading a path over it
// is answered from one read; a change made meanwhile is seen by the readers
// after it, and nothing read then outlives the announcement.
TEST(SelectionProxyTest, ReadsWhileASelectionIsAnnouncedAreSharedUntilSomethingChanges)
{
    auto list = std::make_shared<ArrayController>();
    list->setAvoidsEmptySelection(false);
    // p and q agree on 1 and count their reads; the shape, also at 1, can announce a change, which
    // they cannot.
    auto p = std::make_shared<BTCounted>(1);
    auto q = std::make_shared<BTCounted>(1);
    auto shape = std::make_shared<BTShape>(s("r"), 1);
    list->setContent(Value(ValueArray{Value(p), Value(q), Value(shape)}));
    list->setSelectionIndexes({});

    QList<Value> firstSaw, lastSaw;
    bool changeOnce = false;
    ObservationToken first = observe(list.get(), s("selection.x"), 0, [&](Object*, const KeyValueChange&) {
        firstSaw.append(list->selection()->valueForKey(s("x")));
        if (changeOnce) {
            // Cleared before setX because that change announces "selection.x" again and re-enters
            // this observer.
            changeOnce = false;
            shape->setX(2);  // announced: the readers after it read again
        }
    });
    // Asks for the new value to be delivered with the notice, which makes it a third reader
    // besides the two that read in their callbacks.
    ObservationToken middle = observe(list.get(), s("selection.x"), ObserveNew, [](Object*, const KeyValueChange&) {});
    ObservationToken last = observe(list.get(), s("selection.x"), 0, [&](Object*, const KeyValueChange&) {
        lastSaw.append(list->selection()->valueForKey(s("x")));
    });

    list->setSelectedObjects({Value(p), Value(q)});
    EXPECT_EQ(firstSaw, QList<Value>{Value(1.0)});
    EXPECT_EQ(lastSaw, QList<Value>{Value(1.0)});
    EXPECT_EQ(p->reads, 1) << "three readers, one read of each object";
    EXPECT_EQ(q->reads, 1);

    // A value changed without a notice once the announcement is over.
    p->silentX = 5;
    // p now gives 5 and q gives 1. An answer kept from the announcement would still say 1, as no
    // notice told anyone of the change.
    EXPECT_EQ(list->selection()->valueForKey(s("x")).type(), Value::Type::MultipleValues);

    // A reader changes a selected object in the middle of an announcement.
    firstSaw.clear();
    lastSaw.clear();
    // Brings p back to 1, in line with the shape, so the first reader sees a shared value before
    // it changes the shape to 2.
    p->silentX = 1;
    changeOnce = true;
    list->setSelectedObjects({Value(p), Value(shape)});
    ASSERT_FALSE(firstSaw.isEmpty());
    EXPECT_EQ(firstSaw.front(), Value(1.0));
    ASSERT_FALSE(lastSaw.isEmpty());
    EXPECT_EQ(lastSaw.back().type(), Value::Type::MultipleValues) << "read before the change, shown after it";
    // The last reader may be told more than once because of the nested announcement, but it must
    // not see the value from before the change in any of them.
    for (const Value& seen : lastSaw)
        EXPECT_EQ(seen.type(), Value::Type::MultipleValues);
}

TEST_F(ControllerFixture, WriteThroughSelectionSetsEverySelectedObjectInOrderAsOneUndoStep)
{
    UndoManager undo;
    testUndo() = &undo;
    // The controller and the shapes use the same manager, so the actions registered by the two
    // setX calls can end up in one group.
    items->setUndoManager(&undo);
    items->setSelectedObjects({Value(c), Value(a)});  // selection order is arranged order: a, c

    int notices = 0;
    // Observed only after the selection is made, so the count covers the write alone.
    ObservationToken t = observe(items.get(), s("selection.x"), 0, [&](Object*, const KeyValueChange&) { ++notices; });
    items->selection()->setValueForKey(Value(7.0), s("x"));

    EXPECT_EQ(writeLog(), QStringList({s("a.x=7"), s("c.x=7")}));
    EXPECT_EQ(a->x(), 7);
    EXPECT_EQ(b->x(), 1) << "unselected objects are left alone";
    EXPECT_EQ(c->x(), 7);
    EXPECT_EQ(notices, 1) << "one notice for the whole write";
    // The group opened for the write has been closed again; one left open would swallow later
    // actions.
    EXPECT_EQ(undo.groupingLevel(), 0);
    // Two setX calls each registered an action, yet there is a single step, and one undo restores
    // both a and c.
    ASSERT_EQ(undo.undoStepCount(), 1);
    undo.undo();
    EXPECT_EQ(a->x(), 1);
    EXPECT_EQ(c->x(), 3);

    // Markers are never written.
    writeLog().clear();
    items->selection()->setValueForKey(Value::multipleValues(), s("x"));
    EXPECT_TRUE(writeLog().isEmpty());
}

TEST_F(ControllerFixture, SelectionKeyObserversFireOnSelectionAndSelectedObjectChanges)
{
    items->setSelectedObjects({Value(a)});
    QList<Value> seen;
    ObservationToken t = observe(items.get(), s("selection.x"), ObserveNew,
                                 [&](Object*, const KeyValueChange& ch) { seen.append(ch.newValue); });

    a->setX(5);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.last(), Value(5.0));

    c->setX(9);  // not selected
    // c is in the content but not selected, so its change does not reach the path.
    EXPECT_EQ(seen.size(), 1);

    items->setSelectedObjects({Value(c)});
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.last(), Value(9.0));

    a->setX(6);  // no longer selected: nothing
    EXPECT_EQ(seen.size(), 2);
    c->setX(10);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last(), Value(10.0));

    // a has 6 and c has 10 at this point, so the new value is the multiple-values marker. The next
    // step sets a to 10 as well, and the notice then carries the shared 10.
    items->setSelectedObjects({Value(a), Value(c)});
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen.last().type(), Value::Type::MultipleValues);
    a->setX(10);
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen.last(), Value(10.0));
}

TEST_F(ControllerFixture, ObjectsThatStaySelectedAreObservedOnceWhateverTheSelectionBecomes)
{
    // Each case: the selection before, the one after, and how many notices
    // of "selection.x" a change of x on a, b and c then gives.
    struct Case {
        const char* name;
        // Positions in `shapes`, selected before and after the observers are registered;
        // `expected` has one count each for a, b and c.
        std::vector<int> before, after;
        int expected[3];
    };
    const Case cases[] = {
        {"same again", {0, 1}, {0, 1}, {1, 1, 0}},
        {"one stays, one joins", {0, 1}, {1, 2}, {0, 1, 1}},
        {"reversed", {0, 2}, {2, 0}, {1, 0, 1}},
        {"all leave", {0, 1}, {}, {0, 0, 0}},
        {"from none", {}, {0, 1, 2}, {1, 1, 1}},
    };
    const std::shared_ptr<BTShape> shapes[3] = {a, b, c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto select = [&](const std::vector<int>& indexes) {
            ValueArray objects;
            for (int i : indexes)
                objects.push_back(Value(shapes[i]));
            // Announced even when nothing changes, as a new content does.
            items->setSelectedObjects(objects);
            // The same three objects in a new array. The controller keeps the selection by object,
            // so this renews the announcement without changing what is selected.
            items->setContent(Value(ValueArray{Value(a), Value(b), Value(c)}));
        };
        select(k.before);
        // Registered between the two selections, so the observation has to be carried over from
        // the first to the second. A count of 2 would mean an object is observed twice, a count of
        // 0 that it was lost.
        int notices = 0;
        ObservationToken t =
            observe(items.get(), s("selection.x"), 0, [&](Object*, const KeyValueChange&) { ++notices; });
        // A second path watched later reaches the objects kept too.
        int nameNotices = 0;
        ObservationToken names =
            observe(items.get(), s("selection.name"), 0, [&](Object*, const KeyValueChange&) { ++nameNotices; });
        select(k.after);
        for (int i = 0; i < 3; ++i) {
            // Reset for each shape, which also discards the notices that the selection change
            // itself produced.
            notices = 0;
            nameNotices = 0;
            shapes[i]->setX(shapes[i]->x() + 1);
            EXPECT_EQ(notices, k.expected[i]) << "x of shape " << i;
            // Assigns the unchanged name; the setter announces regardless, which is enough to
            // count.
            shapes[i]->setName(shapes[i]->name());
            EXPECT_EQ(nameNotices, k.expected[i]) << "name of shape " << i;
        }
    }
}

TEST_F(ControllerFixture, PathsThroughTheSelectionAreAnsweredAndWrittenPerObject)
{
    // Separate fill objects with equal colours: the values at the end of the path are compared,
    // not the fills along the way.
    auto redA = std::make_shared<BTFill>();
    auto redC = std::make_shared<BTFill>();
    redA->setColor(s("red"));
    redC->setColor(s("red"));
    a->setFill(redA);
    c->setFill(redC);  // equal colours, different fill objects
    items->setSelectedObjects({Value(a), Value(c)});

    auto field = std::make_shared<BTControl>();
    bind(field.get(), s("value"), items.get(), s("selection.fill.color"));
    EXPECT_EQ(field->value(), Value(s("red")));

    redC->setColor(s("blue"));
    EXPECT_EQ(field->value().type(), Value::Type::Null) << "multiple values without a placeholder arrive as null";

    // One write reaches the fill of each selected shape. The colours then agree again, so the
    // field shows the value instead of null.
    EXPECT_TRUE(applyBindingValue(field.get(), s("value"), Value(s("green"))));
    EXPECT_EQ(redA->color(), s("green"));
    EXPECT_EQ(redC->color(), s("green"));
    EXPECT_EQ(field->value(), Value(s("green")));
}

// ---- array controller ----------------------------------------------------------

TEST_F(ControllerFixture, ArrangementSelectionOptionsAndEditing)
{
    // Descending by x, with ascending name to break ties: c (3) comes first, then a and b, which
    // both have 1.
    items->setSortDescriptors({{s("x"), false}, {s("name"), true}});
    ASSERT_EQ(items->arrangedObjects().size(), 3u);
    EXPECT_EQ(items->arrangedObjects()[0], Value(c));
    EXPECT_EQ(items->arrangedObjects()[1], Value(a));
    EXPECT_EQ(items->arrangedObjects()[2], Value(b));

    // Selection follows the objects through a re-arrangement.
    items->setSelectedObjects({Value(b)});
    // b is last in the sorted order and returns to position 1 when the sorting is dropped; the
    // index changes, the object does not.
    EXPECT_EQ(items->selectionIndex(), 2);
    items->setSortDescriptors({});
    EXPECT_EQ(items->selectionIndex(), 1);

    // Inserted objects are selected; removing the selection selects the next one.
    auto d = shape("d", 4);
    items->insertObjectAtArrangedObjectIndex(Value(d), 1);
    EXPECT_EQ(items->arrangedObjects()[1], Value(d));
    EXPECT_EQ(items->selectedObjects(), ValueArray{Value(d)});
    items->setAvoidsEmptySelection(true);
    // The content is a, d, b, c with d selected at index 1. Once d is removed, index 1 holds b.
    items->remove();
    EXPECT_EQ(items->contentArray().size(), 3u);
    EXPECT_EQ(items->selectedObjects(), ValueArray{Value(b)});
    items->setSelectionIndex(2);
    items->remove();
    EXPECT_EQ(items->selectedObjects(), ValueArray{Value(b)}) << "the last row removed: the new last row";

    // Without avoiding empty selections, out-of-range indexes are dropped.
    items->setAvoidsEmptySelection(false);
    // Accepts either return value as long as nothing ends up selected; it fails only if the call
    // reports success and an index remains.
    EXPECT_FALSE(items->setSelectionIndexes({7}) && items->selectionIndexes().count() != 0);
    EXPECT_TRUE(items->selectionIndexes().isEmpty());

    // Not preserving: indexes stay where they were.
    items->setPreservesSelection(false);
    // Index 0 is a now. The new content puts c there, so keeping the index selects c, whereas
    // following the object would have kept a.
    items->setSelectionIndex(0);
    items->setContent(Value(ValueArray{Value(c), Value(a)}));
    EXPECT_EQ(items->selectedObjects(), ValueArray{Value(c)});

    // The filter narrows only the arranged objects; the content still has both. The predicate uses
    // the shape without a null check, so the content may hold nothing but BTShape objects.
    items->setFilterPredicate([](const Value& v) { return v.objectAs<BTShape>()->x() > 2; });
    EXPECT_EQ(items->arrangedObjects(), ValueArray{Value(c)});
    EXPECT_EQ(items->contentArray().size(), 2u);
}

TEST_F(ControllerFixture, BoundContentArrayIsWrittenBackOnAddAndRemove)
{
    // The model keeps its list in a controller of its own here.
    auto model = std::make_shared<ArrayController>();
    model->setContent(Value(ValueArray{Value(a)}));
    auto owner = std::make_shared<BTShape>();
    // The owner gives the model a place in a key path, so the bindings go through "items" instead
    // of naming the model directly.
    owner->setItems(model);

    auto list = std::make_shared<ArrayController>();
    bind(list.get(), s("contentArray"), owner.get(), s("items.arrangedObjects"));
    EXPECT_EQ(list->contentArray(), ValueArray{Value(a)});

    // Model to controller.
    model->addObject(Value(b));
    EXPECT_EQ(list->contentArray(), (ValueArray{Value(a), Value(b)}));

    // Controller to model: arrangedObjects is read-only, so write to a settable path instead.
    bind(list.get(), s("contentArray"), owner.get(), s("items.contentArray"));
    // The binding made just above took the place of the earlier one of the same name, so this
    // addition is written to the model's contentArray.
    list->addObject(Value(c));
    EXPECT_EQ(model->contentArray(), (ValueArray{Value(a), Value(b), Value(c)}));
    list->removeObject(Value(a));
    EXPECT_EQ(model->contentArray(), (ValueArray{Value(b), Value(c)}));
}

TEST(ObjectControllerTest, ContentSelectionAndNewObjects)
{
    auto controller = std::make_shared<ObjectController>();
    // Without content there is nothing selected, so the proxy answers with the marker instead of
    // null.
    EXPECT_EQ(controller->selection()->valueForKey(s("x")).type(), Value::Type::NoSelection);
    EXPECT_FALSE(controller->canRemove());

    auto a = shape("a", 2);
    int notices = 0;
    ObservationToken t =
        observe(controller.get(), s("selection.x"), 0, [&](Object*, const KeyValueChange&) { ++notices; });
    // The content object serves as the selection, so setting it gives one notice and the later
    // change of its x another.
    controller->setContent(Value(a));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(controller->selection()->valueForKey(s("x")), Value(2.0));
    a->setX(3);
    EXPECT_EQ(notices, 2);

    controller->setEditable(false);
    controller->selection()->setValueForKey(Value(9.0), s("x"));
    EXPECT_EQ(a->x(), 3) << "not editable: nothing written";
    controller->setEditable(true);

    controller->setObjectClassName(s("BTShape"));
    // Creates an instance of the named class and makes it the content, replacing a. The name is
    // looked up among the registered classes.
    controller->add();
    ASSERT_TRUE(controller->content().objectAs<BTShape>());
    EXPECT_NE(controller->content().objectAs<BTShape>(), a);
    controller->remove();
    EXPECT_TRUE(controller->content().isNull());
}

// An observer of the selection may drop the last hold on the controller while
// it is told; the notices still to come after its own must not reach a freed
// controller. The selected objects are announced after the selection: their
// observer is told exactly once and finds the controller still alive, which
// every build checks, not only the sanitizer one.
TEST(ObjectControllerTest, AnObserverMayLetGoOfTheControllerWhileASelectionIsAnnounced)
{
    const auto a = shape("a", 1);
    const auto b = shape("b", 2);
    struct Case {
        const char* name;
        // Chooses the controller built below. The rows marked true need an ArrayController, since
        // one of them casts the reference to that type.
        bool array;
        std::function<void(ObjectController&)> change;
    };
    const std::vector<Case> cases = {
        {"new content", false, [&](ObjectController& c) { c.setContent(Value(b)); }},
        {"content removed", false, [](ObjectController& c) { c.remove(); }},
        {"marker option", false, [](ObjectController& c) { c.setAlwaysUsesMultipleValuesMarker(true); }},
        {"selection indexes", true,
         [](ObjectController& c) { static_cast<ArrayController&>(c).setSelectionIndexes(IndexSet::fromRange(0, 2)); }},
        {"content array", true, [&](ObjectController& c) { c.setContent(Value(ValueArray{Value(b)})); }},
        {"selected object removed", true, [](ObjectController& c) { c.remove(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::shared_ptr<ObjectController> holder;
        if (test.array) {
            auto list = std::make_shared<ArrayController>();
            list->setAvoidsEmptySelection(false);
            list->setContent(Value(ValueArray{Value(a), Value(b)}));
            // Selects index 0 alone, so the row that selects range (0, 2) adds b, and the rows
            // that drop a from the content change the selection too.
            list->setSelectionIndexes(IndexSet::fromRange(0, 1));
            holder = list;
        } else {
            holder = std::make_shared<ObjectController>(Value(a));
        }
        // Watches the controller without holding it, so `holder` remains the only outside owner.
        const std::weak_ptr<ObjectController> gone = holder;
        int told = 0;
        ObservationToken token = observe(holder.get(), s("selection"), 0, [&](Object*, const KeyValueChange&) {
            ++told;
            // Lets go of that owner in the middle of the announcement; from here the controller
            // lives only as long as the running change holds it.
            holder.reset();
        });
        int toldLater = 0;
        ObservationToken later = observe(holder.get(), s("selectedObjects"), 0, [&](Object*, const KeyValueChange&) {
            ++toldLater;
            EXPECT_FALSE(gone.expired()) << "told after the controller was freed";
        });
        // `holder` is dereferenced once for this call and is null when the call returns, so it
        // must not be used afterwards.
        test.change(*holder);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(toldLater, 1);
        // Whatever held the controller during the change must let go at its end, otherwise it
        // would leak.
        EXPECT_TRUE(gone.expired());
    }
}

// ---- bindings -------------------------------------------------------------------

TEST_F(ControllerFixture, BindingShowsPlaceholdersAndNeverWritesThemBack)
{
    // The not-applicable placeholder is left unset on purpose for the last part of the test.
    BindingOptions options;
    options.noSelectionPlaceholder = Value(s("No Selection"));
    options.multipleValuesPlaceholder = Value(s("Multiple"));
    auto field = std::make_shared<BTMarkerControl>();
    bind(field.get(), s("value"), items.get(), s("selection.x"), options);

    EXPECT_EQ(field->value(), Value(s("No Selection")));
    EXPECT_TRUE(field->lastInfo.isPlaceholder);
    EXPECT_EQ(field->lastInfo.marker, Value::Type::NoSelection);
    // The control hands back the very text it was shown. It is recognised as a placeholder and
    // refused, so the label does not become a model value.
    EXPECT_FALSE(applyBindingValue(field.get(), s("value"), field->value()));

    items->setSelectedObjects({Value(a), Value(c)});
    EXPECT_EQ(field->value(), Value(s("Multiple")));
    EXPECT_EQ(field->lastInfo.marker, Value::Type::MultipleValues);
    writeLog().clear();
    // Refused both as the placeholder's text and, in the next line, as the marker itself; the log
    // and both x values confirm that nothing was written.
    EXPECT_FALSE(applyBindingValue(field.get(), s("value"), Value(s("Multiple"))));
    EXPECT_FALSE(applyBindingValue(field.get(), s("value"), Value::multipleValues()));
    EXPECT_TRUE(writeLog().isEmpty());
    EXPECT_EQ(a->x(), 1);
    EXPECT_EQ(c->x(), 3);

    // A real edit goes to every selected object and comes back as the shared value.
    EXPECT_TRUE(applyBindingValue(field.get(), s("value"), Value(4.0)));
    EXPECT_EQ(a->x(), 4);
    EXPECT_EQ(c->x(), 4);
    EXPECT_EQ(field->value(), Value(4.0));
    // The selected objects agree on 4 after the edit, so the info delivered with the value no
    // longer names a marker.
    EXPECT_FALSE(field->lastInfo.isMarker());

    // The not-applicable marker without a placeholder arrives as null.
    auto guide = std::make_shared<BTGuide>();
    items->addObject(Value(guide));
    bind(field.get(), s("value"), items.get(), s("selection.name"), options);
    items->setSelectedObjects({Value(a), Value(guide)});
    EXPECT_TRUE(field->value().isNull());
    // The info still tells this null apart from a real one: the marker is reported, while
    // isPlaceholder stays false because no substitute was given.
    EXPECT_EQ(field->lastInfo.marker, Value::Type::NotApplicable);
    EXPECT_FALSE(field->lastInfo.isPlaceholder);
}

TEST(BindingTest, WholeKeyPathIsObservedAgainWhenAnIntermediateObjectIsReplaced)
{
    auto root = shape("root", 0);
    auto first = shape("first", 0);
    auto second = shape("second", 0);
    root->setChild(first);
    auto field = std::make_shared<BTControl>();
    bind(field.get(), s("value"), root.get(), s("child.name"));
    EXPECT_EQ(field->value(), Value(s("first")));

    root->setChild(second);
    EXPECT_EQ(field->value(), Value(s("second")));
    // Taken after the switch to `second`, so a single further delivery from `first` would show.
    const int sets = field->sets;
    first->setName(s("stale"));
    EXPECT_EQ(field->sets, sets) << "the replaced object is no longer observed";
    second->setName(s("renamed"));
    EXPECT_EQ(field->value(), Value(s("renamed")));

    root->setChild(nullptr);
    // A null in the middle of the path yields null for the whole path instead of an error.
    EXPECT_TRUE(field->value().isNull());

    // Written back through the current intermediate object.
    root->setChild(first);
    EXPECT_TRUE(applyBindingValue(field.get(), s("value"), Value(s("typed"))));
    EXPECT_EQ(first->name(), s("typed"));
    EXPECT_EQ(second->name(), s("renamed"));
}

TEST(BindingTest, ControllerReachedThroughAnOwnerPathIsFollowed)
{
    // A section binds "items.selection.x" to its owner; its controller comes and goes.
    auto section = shape("section", 0);
    auto field = std::make_shared<BTControl>();
    BindingOptions options;
    options.nullPlaceholder = Value(s("-"));
    bind(field.get(), s("value"), section.get(), s("items.selection.x"), options);
    // The section has no controller yet, so the path ends in null and the null placeholder stands
    // in for it. Like the others, it is not written back.
    EXPECT_EQ(field->value(), Value(s("-")));
    EXPECT_FALSE(applyBindingValue(field.get(), s("value"), Value(s("-"))));

    auto a = shape("a", 2);
    auto controller = std::make_shared<ArrayController>();
    // Nothing is selected by hand. The controller, left at its default settings, selects its only
    // object, so the field shows 2 as soon as the section has the controller.
    controller->setContent(Value(ValueArray{Value(a)}));
    section->setItems(controller);
    EXPECT_EQ(field->value(), Value(2.0));
    a->setX(5);
    EXPECT_EQ(field->value(), Value(5.0));

    section->setItems(nullptr);
    EXPECT_EQ(field->value(), Value(s("-")));
    // The path has no end any more, so the write is refused and the shape last shown through it
    // keeps its 5.
    EXPECT_FALSE(applyBindingValue(field.get(), s("value"), Value(8.0))) << "nothing to write to";
    EXPECT_EQ(a->x(), 5);
}

TEST(BindingTest, InfoUnbindAndErrors)
{
    auto model = shape("m", 1);
    auto control = std::make_shared<BTControl>();
    BindingOptions options;
    options.valueTransformerName = s("NSNegateBoolean");
    bind(control.get(), s("enabled"), model.get(), s("visible"), options);
    // The model is visible, and the transformer turns that true into false.
    EXPECT_FALSE(control->isEnabled());

    const auto info = infoForBinding(control.get(), s("enabled"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->observedObject, model.get());
    EXPECT_EQ(info->observedKeyPath, s("visible"));
    EXPECT_EQ(info->options.valueTransformerName, s("NSNegateBoolean"));
    ASSERT_TRUE(info->valueTransformer);
    EXPECT_EQ(bindingNames(control.get()), QStringList{s("enabled")});

    // Reverse transformation on write.
    EXPECT_TRUE(applyBindingValue(control.get(), s("enabled"), Value(true)));
    // The entered true is reversed to false for the model, and that false comes back as true, so
    // the control and the model hold opposite values.
    EXPECT_FALSE(model->visible());
    EXPECT_TRUE(control->isEnabled());

    unbind(control.get(), s("enabled"));
    EXPECT_FALSE(infoForBinding(control.get(), s("enabled")));
    model->setVisible(true);
    // While bound, a visible model would have disabled the control; that it stays enabled shows
    // the link is gone.
    EXPECT_TRUE(control->isEnabled()) << "no longer follows the model";
    EXPECT_FALSE(applyBindingValue(control.get(), s("enabled"), Value(false)));

    // Errors at bind time leave nothing bound.
    options.valueTransformerName = s("NoSuchTransformer");
    EXPECT_THROW(bind(control.get(), s("enabled"), model.get(), s("visible"), options), InternalInconsistencyException);
    // The name was unbound before, so a failed bind must not leave a half-made entry behind.
    EXPECT_FALSE(infoForBinding(control.get(), s("enabled")));
    EXPECT_THROW(bind(control.get(), s("noSuchBinding"), model.get(), s("visible")), UndefinedKeyException);
    EXPECT_FALSE(infoForBinding(control.get(), s("noSuchBinding")));

    BindingOptions raising;
    raising.raisesForNotApplicableKeys = true;
    // The check happens while binding, not at the first read, and it leaves no binding either.
    EXPECT_THROW(bind(control.get(), s("value"), model.get(), s("noSuchKey"), raising), UndefinedKeyException);
    EXPECT_FALSE(infoForBinding(control.get(), s("value")));
    // Without the option the key shows the not-applicable placeholder.
    BindingOptions lenient;
    lenient.notApplicablePlaceholder = Value(s("n/a"));
    bind(control.get(), s("value"), model.get(), s("noSuchKey"), lenient);
    EXPECT_EQ(control->value(), Value(s("n/a")));
}

TEST(BindingTest, OneWayTransformersAndTransformersByClassName)
{
    auto model = shape("m", 1);
    auto control = std::make_shared<BTControl>();
    BindingOptions isNil;
    isNil.valueTransformerName = s("NSIsNil");
    bind(control.get(), s("enabled"), model.get(), s("child"), isNil);
    // The child is null, so NSIsNil gives true; setting a child turns it to false.
    EXPECT_TRUE(control->isEnabled());
    model->setChild(shape("c", 0));
    EXPECT_FALSE(control->isEnabled());
    // True cannot be turned back into an object, so the write is refused and the child stays in
    // place.
    EXPECT_FALSE(applyBindingValue(control.get(), s("enabled"), Value(true))) << "one-way";
    EXPECT_TRUE(model->child());

    BindingOptions doubled;
    doubled.valueTransformerName = s("BTDoubleTransformer");
    bind(control.get(), s("value"), model.get(), s("x"), doubled);
    EXPECT_EQ(control->value(), Value(2.0));
    EXPECT_TRUE(applyBindingValue(control.get(), s("value"), Value(10.0)));
    // The entered 10 is halved for the model and doubled again on its way back, so the control
    // shows what was entered.
    EXPECT_EQ(model->x(), 5);
    EXPECT_EQ(control->value(), Value(10.0));
}

TEST(BindingTest, TargetsThatGoAwayEndTheirBindings)
{
    auto model = shape("m", 1);
    {
        auto shared = std::make_shared<BTControl>();
        bind(shared.get(), s("value"), model.get(), s("x"));
    }
    model->setX(2);  // the shared-owned target is gone: nothing happens

    {
        BTMarkerControl onStack;  // not shared-owned: unbinds in its destructor
        bind(&onStack, s("value"), model.get(), s("x"));
        EXPECT_EQ(onStack.value(), Value(2.0));
    }
    // The control on the stack is gone by now; a binding that still stood would write into its
    // dead memory.
    model->setX(3);

    auto control = std::make_shared<BTControl>();
    {
        auto gone = shape("gone", 4);
        bind(control.get(), s("value"), gone.get(), s("x"));
        EXPECT_EQ(control->value(), Value(4.0));
    }
    // The binding does not keep the observed object alive. It stays registered on the control, but
    // there is nothing left to write to and its observedObject is null.
    EXPECT_FALSE(applyBindingValue(control.get(), s("value"), Value(1.0)));
    const auto info = infoForBinding(control.get(), s("value"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->observedObject, nullptr);
}

TEST(BindingTest, AnObjectAtAReusedAddressInheritsNoBindings)
{
    // Bindings belong to the object, not to the memory it occupied.
    auto model = shape("m", 1);
    // Raw, suitably aligned memory, so that two controls can be built one after the other at
    // exactly the same address.
    alignas(BTControl) unsigned char storage[sizeof(BTControl)];
    auto* first = new (storage) BTControl;
    bind(first, s("value"), model.get(), s("x"));
    // Makes sure the first control really was bound; otherwise the empty result for the second
    // would prove nothing.
    ASSERT_EQ(bindingNames(first), QStringList{s("value")});
    first->~BTControl();
    auto* second = new (storage) BTControl;
    EXPECT_TRUE(bindingNames(second).isEmpty());
    EXPECT_FALSE(infoForBinding(second, s("value")));
    EXPECT_FALSE(applyBindingValue(second, s("value"), Value(5.0)));
    // Placement new has no matching delete here, so the destructor is called by hand, as for the
    // first control.
    second->~BTControl();
}

// ---- value transformers ---------------------------------------------------------

TEST(ValueTransformerTest, BuiltInsByName)
{
    struct Case {
        const char* name;
        Value input;
        Value forward;
        // Decides whether the reverse direction is tried for its result or for its exception.
        bool reversible;
    };
    // For NSNegateBoolean, null and 0 both count as false and give true. For the nil tests only
    // null is nil; 0 is a value.
    const Case cases[] = {
        {"NSNegateBoolean", Value(true), Value(false), true},
        {"NSNegateBoolean", Value(false), Value(true), true},
        {"NSNegateBoolean", Value(), Value(true), true},
        {"NSNegateBoolean", Value(qint64(0)), Value(true), true},
        {"NSIsNil", Value(), Value(true), false},
        {"NSIsNil", Value(s("")), Value(false), false},
        {"NSIsNil", Value(qint64(0)), Value(false), false},
        {"NSIsNotNil", Value(), Value(false), false},
        {"NSIsNotNil", Value(s("x")), Value(true), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ValueTransformerPtr t = ValueTransformer::valueTransformerForName(s(k.name));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->transformedValue(k.input), k.forward);
        // The type is checked apart from the value, so a number standing for true or false would
        // fail.
        EXPECT_EQ(t->transformedValue(k.input).type(), Value::Type::Bool);
        EXPECT_EQ(t->allowsReverseTransformation(), k.reversible);
        // The reverse is compared with the opposite of `forward`, not with the input: null and 0
        // both go to true and come back as false, so the original input cannot be recovered.
        if (k.reversible)
            EXPECT_EQ(t->reverseTransformedValue(k.forward).toBool(), !k.forward.toBool());
        else
            EXPECT_THROW(t->reverseTransformedValue(k.forward), InternalInconsistencyException);
    }
    EXPECT_TRUE(ValueTransformer::valueTransformerNames().contains(s("NSIsNotNil")));
}

TEST(ValueTransformerTest, RegistrationAndClassNameLookup)
{
    EXPECT_FALSE(ValueTransformer::valueTransformerForName(s("")));
    EXPECT_FALSE(ValueTransformer::valueTransformerForName(s("NoSuchName")));
    EXPECT_FALSE(ValueTransformer::valueTransformerForName(s("BTShape"))) << "a class that is no transformer";
    // A class name gives a new instance each time.
    const auto one = ValueTransformer::valueTransformerForName(s("BTDoubleTransformer"));
    const auto two = ValueTransformer::valueTransformerForName(s("BTDoubleTransformer"));
    ASSERT_TRUE(one && two);
    // Compares the pointers, so two lookups by class name must give distinct objects even though
    // they work alike.
    EXPECT_NE(one, two);
    EXPECT_EQ(one->transformedValue(Value(3.0)), Value(6.0));

    // A registered instance wins and is shared.
    auto mine = std::make_shared<BTDoubleTransformer>();
    ValueTransformer::setValueTransformer(mine, s("Doubler"));
    EXPECT_EQ(ValueTransformer::valueTransformerForName(s("Doubler")), mine);
    // Registering null under a name removes the entry. "Doubler" is not a class name, so no lookup
    // by class can take its place.
    ValueTransformer::setValueTransformer(nullptr, s("Doubler"));
    EXPECT_FALSE(ValueTransformer::valueTransformerForName(s("Doubler")));

    // The base class is the identity and reversible.
    ValueTransformer identity;
    EXPECT_EQ(identity.transformedValue(Value(s("v"))), Value(s("v")));
    EXPECT_EQ(identity.reverseTransformedValue(Value(2.0)), Value(2.0));
    EXPECT_EQ(valueKindName(Value(s("x"))), s("NSString"));
    EXPECT_EQ(valueKindName(Value(1.5)), s("NSNumber"));
}

TEST(IndexSetTest, AddRemoveShift)
{
    // The set comes out sorted, the repeated 3 is kept once and the negative index is dropped.
    IndexSet set{5, 1, 3, 3, -2};
    EXPECT_EQ(set.indexes(), (std::vector<qsizetype>{1, 3, 5}));
    // Indexes from 3 on move up by 2, so 3 and 5 become 5 and 7, while 1 lies below the start and
    // stays.
    set.shiftIndexesStartingAtIndex(3, 2);  // two rows inserted at 3
    EXPECT_EQ(set.indexes(), (std::vector<qsizetype>{1, 5, 7}));
    // A negative shift drops the indexes in the two places before 6, here 5, and moves the rest
    // down, so 7 becomes 5.
    set.shiftIndexesStartingAtIndex(6, -2);  // rows 4 and 5 removed
    EXPECT_EQ(set.indexes(), (std::vector<qsizetype>{1, 5}));
    // 9 is not in the set, and removing it has no effect.
    set.remove(IndexSet{1, 9});
    EXPECT_EQ(set.indexes(), (std::vector<qsizetype>{5}));
    // The arguments are a start and a length, so (2, 3) covers 2, 3 and 4; the set survives the
    // way through a Value and back.
    EXPECT_EQ(IndexSet::fromValue(IndexSet::fromRange(2, 3).toValue()), (IndexSet{2, 3, 4}));
}
