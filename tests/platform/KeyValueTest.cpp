/*
 * Tests reading, writing and observing object properties by string key, along with the class
 * registry and the lookup of objects by key. A small family of fixture classes registers getters
 * and setters under key names, and the tests reach the same fields both through those keys and
 * through the plain C++ accessors. Setters that open a change scope drive the observing tests: a
 * store inside the scope ends up as entries in a recorder, whose count, order and values are then
 * checked. The order of property registration and of observer registration is part of what the
 * tests expect.
 */
#include "platform/Assert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyValue.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class KVShape : public Object {
    DL_OBJECT(KVShape, Object)
public:
    double x() const { return m_x; }
    void setX(double x)
    {
        // The scope has to open before the store, while the old value can still be read, and it
        // closes when the setter returns, after the new value is in place. Moving it below the
        // assignment would lose the old value that observers ask for.
        KeyValueChangeScope notice(this, QStringLiteral("x"));
        m_x = x;
    }
    double width() const { return m_width; }
    void setWidth(double w)
    {
        KeyValueChangeScope notice(this, QStringLiteral("width"));
        m_width = w;
    }
    // Computed from two fields and has no setter, so it announces nothing itself. Its observers
    // depend on the affecting declaration in the class definition.
    double displayX() const { return m_x + m_width; }
    QString name() const { return m_name; }
    void setName(const QString& n)
    {
        KeyValueChangeScope notice(this, QStringLiteral("name"));
        m_name = n;
    }
    std::shared_ptr<KVShape> child() const { return m_child; }
    void setChild(std::shared_ptr<KVShape> c)
    {
        KeyValueChangeScope notice(this, QStringLiteral("child"));
        m_child = std::move(c);
    }
    ValueDictionary info() const { return m_info; }
    void setInfo(const ValueDictionary& d) { m_info = d; }

    // Suffix keys "<p>__VAR" answer the plain property's value; writes store a note.
    Value valueForUndefinedKey(const QString& key) const override
    {
        // Dropping the five characters of the suffix turns "x__VAR" into "x", which then goes
        // through the normal lookup. If the remaining key is unknown too, as in "nope__VAR", this
        // hook runs again with "nope" and falls through to the base class, which throws.
        if (key.endsWith(QStringLiteral("__VAR")))
            return valueForKey(key.chopped(5));
        return Object::valueForUndefinedKey(key);
    }
    void setValueForUndefinedKey(const Value& v, const QString& key) override
    {
        if (key.endsWith(QStringLiteral("__VAR"))) {
            // Only the note is written and the property keeps its value: writing 2 to "x__VAR"
            // leaves "x__VAR=2" here and does not touch x. The return keeps the base class from
            // throwing.
            lastVarWrite = key + QStringLiteral("=") + v.toString();
            return;
        }
        Object::setValueForUndefinedKey(v, key);
    }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        // Starts from the base list so that dependencies declared in the class definition are
        // kept, then adds the plain key. For "width__VAR" that adds "width", which is how setWidth
        // reaches an observer of the suffixed key.
        QStringList l = Object::keyPathsForValuesAffectingValueForKey(key);
        if (key.endsWith(QStringLiteral("__VAR")))
            l.append(key.chopped(5));
        return l;
    }

    QString lastVarWrite;

private:
    double m_x = 0;
    double m_width = 0;
    QString m_name;
    std::shared_ptr<KVShape> m_child;
    ValueDictionary m_info;
};

class KVRect : public KVShape {
    DL_OBJECT(KVRect, KVShape)
public:
    int corners() const { return m_corners; }
    void setCorners(int c) { m_corners = c; }

private:
    int m_corners = 4;
};

// Answers "name" with a getter of its own over KVShape's.
class KVLabel : public KVShape {
    DL_OBJECT(KVLabel, KVShape)
public:
    // Reads the stored name through the inherited getter, so after setName("n") the key "name"
    // answers "label n" while name() still returns "n".
    QString title() const { return QStringLiteral("label ") + name(); }
};

class KVAbstract : public Object {
    DL_OBJECT(KVAbstract, Object)
public:
    // Being pure virtual, this keeps the class from being instantiated, which gives the registry
    // test a class that has a definition but cannot be created.
    virtual void f() = 0;
};

} // namespace

// Registration order is visible: propertyKeys() lists these keys in this order, followed by those
// a subclass adds. A property added or moved here also changes the list expected in
// TypedPropertiesByKeyAndPath.
DL_DEFINE_CLASS(KVShape, [](auto& c) {
    c.property("x", &KVShape::x, &KVShape::setX);
    c.property("width", &KVShape::width, &KVShape::setWidth);
    // Registered with a getter only, which makes the key read-only: writing it by key throws.
    c.property("displayX", &KVShape::displayX);
    c.property("name", &KVShape::name, &KVShape::setName);
    c.property("child", &KVShape::child, &KVShape::setChild);
    c.property("info", &KVShape::info, &KVShape::setInfo);
    // Makes a change of x or width count as a change of displayX, so its observers hear of both.
    c.affecting("displayX", {"x", "width"});
})
DL_DEFINE_CLASS(KVRect, [](auto& c) {
    c.property("corners", &KVRect::corners, &KVRect::setCorners);
    c.property("left", &KVShape::x);  // a getter of the superclass registered on the subclass
})
DL_DEFINE_CLASS(KVLabel, [](auto& c) { c.property("name", &KVLabel::title); })
DL_DEFINE_CLASS(KVAbstract)

namespace {

struct Recorder : KeyValueObserver {
    struct Entry {
        QString keyPath;
        Object* object;
        KeyValueChange change;
    };
    std::vector<Entry> entries;
    std::function<void()> onNotice;
    void observeValueForKeyPath(const QString& keyPath, Object* object, const KeyValueChange& change, void*) override
    {
        // The entry is stored before the callback runs, so a callback that removes this recorder
        // still leaves the notice on record. The object is kept as a raw pointer and must not be
        // followed once that object is gone.
        entries.push_back({keyPath, object, change});
        if (onNotice)
            onNotice();
    }
};

} // namespace

TEST(ClassRegistry, NamesSuperclassesAndFactories)
{
    auto& reg = ClassRegistry::shared();
    const ClassInfo* rect = reg.classNamed(QStringLiteral("KVRect"));
    ASSERT_NE(rect, nullptr);
    // The chain starts with the class itself and ends at the root, whose registered name is
    // NSObject.
    EXPECT_EQ(rect->classChain(), QStringList({"KVRect", "KVShape", "NSObject"}));
    ObjectPtr o = reg.createInstance(QStringLiteral("KVRect"));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::dynamic_pointer_cast<KVRect>(o));
    EXPECT_TRUE(o->isKindOf(QStringLiteral("KVShape")));
    EXPECT_TRUE(o->isKindOf(QStringLiteral("NSObject")));
    // isMemberOf matches the exact class only, while isKindOf above also accepts superclasses.
    EXPECT_FALSE(o->isMemberOf(QStringLiteral("KVShape")));
    EXPECT_TRUE(o->isMemberOf(QStringLiteral("KVRect")));
    EXPECT_EQ(o->className(), QStringLiteral("KVRect"));
    EXPECT_TRUE(reg.isKindOf(o.get(), QStringLiteral("KVShape")));
    EXPECT_FALSE(reg.isKindOf(nullptr, QStringLiteral("KVShape")));

    // Abstract classes are known but cannot be made.
    ASSERT_NE(reg.classNamed(QStringLiteral("KVAbstract")), nullptr);
    EXPECT_FALSE(reg.createInstance(QStringLiteral("KVAbstract")));

    // A failed lookup is not remembered: a class defined later is found.
    EXPECT_EQ(reg.classNamed(QStringLiteral("KVLate")), nullptr);
    EXPECT_FALSE(reg.createInstance(QStringLiteral("KVLate")));
    reg.defineClass(QStringLiteral("KVLate"), &Object::staticClassInfo(),
                    [](ClassInfo& c) { c.setFactory([] { return std::make_shared<Object>(); }); });
    EXPECT_TRUE(reg.createInstance(QStringLiteral("KVLate")));
}

TEST(KeyValueCoding, TypedPropertiesByKeyAndPath)
{
    auto r = std::make_shared<KVRect>();
    r->setValueForKey(Value(12.5), QStringLiteral("x"));
    r->setValueForKey(Value(QStringLiteral("7")), QStringLiteral("corners"));  // converted
    r->setValueForKey(Value(QStringLiteral("box")), QStringLiteral("name"));
    EXPECT_EQ(r->x(), 12.5);
    EXPECT_EQ(r->corners(), 7);
    // "left" was registered with the getter for x, so it reads back the 12.5 written under the
    // other key.
    EXPECT_EQ(r->valueForKey(QStringLiteral("left")), Value(12.5));
    EXPECT_EQ(r->valueForKey(QStringLiteral("name")), Value(QStringLiteral("box")));
    EXPECT_EQ(r->classInfo().propertyKeys(),
              QStringList({"x", "width", "displayX", "name", "child", "info", "corners", "left"}));

    auto child = std::make_shared<KVShape>();
    r->setValueForKey(Value(child), QStringLiteral("child"));
    EXPECT_EQ(r->child(), child);
    // The path is followed up to its last key, and the write lands on the object found there, here
    // child.
    r->setValueForKeyPath(Value(3), QStringLiteral("child.width"));
    EXPECT_EQ(child->width(), 3);
    EXPECT_EQ(r->valueForKeyPath(QStringLiteral("child.width")), Value(3));
    EXPECT_TRUE(r->valueForKeyPath(QStringLiteral("child.child.width")).isNull());  // through null
    r->setValueForKeyPath(Value(1), QStringLiteral("child.child.width"));              // no-op

    ValueDictionary d;
    d.insert(QStringLiteral("k"), Value(QStringLiteral("v")));
    r->setInfo(d);
    // A path can also step into a dictionary, where the next part is looked up as an entry name.
    EXPECT_EQ(r->valueForKeyPath(QStringLiteral("info.k")), Value(QStringLiteral("v")));

    // Undefined keys: suffix hook, then the default exception.
    EXPECT_EQ(r->valueForKey(QStringLiteral("x__VAR")), Value(12.5));
    r->setValueForKey(Value(2), QStringLiteral("x__VAR"));
    EXPECT_EQ(r->lastVarWrite, QStringLiteral("x__VAR=2"));
    EXPECT_THROW(r->valueForKey(QStringLiteral("nope")), UndefinedKeyException);
    EXPECT_THROW(r->setValueForKey(Value(1), QStringLiteral("nope")), UndefinedKeyException);
    EXPECT_THROW(r->setValueForKey(Value(1), QStringLiteral("displayX")), UndefinedKeyException);  // read-only
    EXPECT_THROW(r->setValueForKey(Value(), QStringLiteral("x")), UndefinedKeyException);         // nil scalar
    r->setValueForKey(Value(), QStringLiteral("name"));  // nil object property is fine
    EXPECT_EQ(r->name(), QString());
}

TEST(KeyValueCoding, ASubclassDefinitionOfAKeyWinsWhicheverClassIsAskedFirst)
{
    auto shape = std::make_shared<KVShape>();
    auto label = std::make_shared<KVLabel>();
    auto rect = std::make_shared<KVRect>();
    // Uses the C++ setter because the key "name" is read-only on the label. All three objects
    // therefore hold the same stored name, and any difference below comes from the key lookup
    // alone.
    for (const auto& object : {std::static_pointer_cast<KVShape>(shape), std::static_pointer_cast<KVShape>(label),
                               std::static_pointer_cast<KVShape>(rect)})
        object->setName(QStringLiteral("n"));
    struct Case {
        KVShape* object;
        const char* key;
        Value expected;  // null: the key does not apply
    };
    // The superclass is asked first, then its subclasses, then again.
    const Case cases[] = {
        {shape.get(), "name", Value(QStringLiteral("n"))},  {label.get(), "name", Value(QStringLiteral("label n"))},
        {rect.get(), "name", Value(QStringLiteral("n"))},   {label.get(), "x", Value(0.0)},
        {rect.get(), "corners", Value(qint64(4))},          {shape.get(), "corners", Value()},
        {label.get(), "corners", Value()},                   {shape.get(), "name", Value(QStringLiteral("n"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.object->className(), QLatin1String(c.key)).toStdString());
        if (c.expected.isNull()) {
            // A key that does not apply must be absent from the class information as well as throw
            // when read. "corners" belongs to KVRect, so neither the shape nor the label has it.
            EXPECT_EQ(c.object->classInfo().property(QLatin1String(c.key)), nullptr);
            EXPECT_THROW(c.object->valueForKey(QLatin1String(c.key)), UndefinedKeyException);
        } else {
            EXPECT_EQ(c.object->valueForKey(QLatin1String(c.key)), c.expected);
        }
    }
    // Writing through a read-only redefinition is refused, not passed to the superclass's setter.
    EXPECT_THROW(label->setValueForKey(Value(QStringLiteral("m")), QStringLiteral("name")), UndefinedKeyException);
    EXPECT_EQ(label->name(), QStringLiteral("n"));
}

TEST(KeyValueObserving, OldNewInitialAndPrior)
{
    auto s = std::make_shared<KVShape>();
    s->setX(1);
    Recorder rec;
    // The initial option delivers a notice during addObserver itself, carrying the current value
    // 1, before any change is made.
    s->addObserver(&rec, QStringLiteral("x"), ObserveOld | ObserveNew | ObserveInitial | ObservePrior);
    ASSERT_EQ(rec.entries.size(), 1u);
    EXPECT_TRUE(rec.entries[0].change.isInitial);
    EXPECT_EQ(rec.entries[0].change.newValue, Value(1.0));
    rec.entries.clear();

    s->setX(5);
    // One change gives two notices: a prior one holding the old value 1, then one after the store
    // with old 1 and new 5.
    ASSERT_EQ(rec.entries.size(), 2u);
    EXPECT_TRUE(rec.entries[0].change.isPrior);
    EXPECT_EQ(rec.entries[0].change.oldValue, Value(1.0));
    EXPECT_FALSE(rec.entries[1].change.isPrior);
    EXPECT_EQ(rec.entries[1].change.oldValue, Value(1.0));
    EXPECT_EQ(rec.entries[1].change.newValue, Value(5.0));
    EXPECT_EQ(rec.entries[1].object, s.get());
    rec.entries.clear();

    // Nested notices of one key reach the observer once, at the outermost did.
    s->willChangeValueForKey(QStringLiteral("x"));
    s->setX(6);
    s->setX(7);
    s->didChangeValueForKey(QStringLiteral("x"));
    ASSERT_EQ(rec.entries.size(), 2u);  // one prior + one after
    EXPECT_EQ(rec.entries[1].change.oldValue, Value(5.0));
    EXPECT_EQ(rec.entries[1].change.newValue, Value(7.0));

    EXPECT_TRUE(s->removeObserver(&rec, QStringLiteral("x")));
    EXPECT_FALSE(s->isObserved());
    rec.entries.clear();
    s->setX(8);
    EXPECT_TRUE(rec.entries.empty());
}

TEST(KeyValueObserving, DependentKeys)
{
    auto s = std::make_shared<KVShape>();
    Recorder rec;
    s->addObserver(&rec, QStringLiteral("displayX"), ObserveNew);
    s->addObserver(&rec, QStringLiteral("width__VAR"), ObserveNew);  // computed dependency
    // With width still 0, this makes displayX 2 and gives the first entry. Setting width to 3 then
    // gives two more: displayX becomes 2 + 3 = 5, and width__VAR reads 3. The checks expect those
    // two in the order the observers were added.
    s->setX(2);
    s->setWidth(3);
    ASSERT_EQ(rec.entries.size(), 3u);
    EXPECT_EQ(rec.entries[0].keyPath, QStringLiteral("displayX"));
    EXPECT_EQ(rec.entries[0].change.newValue, Value(2.0));
    EXPECT_EQ(rec.entries[1].change.newValue, Value(5.0));
    EXPECT_EQ(rec.entries[2].keyPath, QStringLiteral("width__VAR"));
    EXPECT_EQ(rec.entries[2].change.newValue, Value(3.0));
}

TEST(KeyValueObserving, KeyPathFollowsReplacedIntermediate)
{
    auto root = std::make_shared<KVShape>();
    auto a = std::make_shared<KVShape>();
    auto b = std::make_shared<KVShape>();
    root->setChild(a);
    Recorder rec;
    root->addObserver(&rec, QStringLiteral("child.name"), ObserveOld | ObserveNew);
    a->setName(QStringLiteral("one"));
    ASSERT_EQ(rec.entries.size(), 1u);
    // The notice names the object the observer was added to, not the child whose name changed.
    EXPECT_EQ(rec.entries[0].object, root.get());
    EXPECT_EQ(rec.entries[0].change.newValue, Value(QStringLiteral("one")));

    b->setName(QStringLiteral("two"));
    root->setChild(b);  // the intermediate changes: notice, and the path moves to b
    ASSERT_EQ(rec.entries.size(), 2u);
    EXPECT_EQ(rec.entries[1].change.oldValue, Value(QStringLiteral("one")));
    EXPECT_EQ(rec.entries[1].change.newValue, Value(QStringLiteral("two")));
    // The path no longer runs through a, so this change must add no entry, and a must be left with
    // no registration on it.
    a->setName(QStringLiteral("ignored"));
    EXPECT_EQ(rec.entries.size(), 2u);
    b->setName(QStringLiteral("three"));
    EXPECT_EQ(rec.entries.size(), 3u);
    EXPECT_FALSE(a->isObserved());

    // With no child the path reads as null, which still counts as a change from "three". The
    // former child is released from observation just as a was.
    root->setChild(nullptr);
    EXPECT_EQ(rec.entries.size(), 4u);
    EXPECT_TRUE(rec.entries[3].change.newValue.isNull());
    EXPECT_FALSE(b->isObserved());
}

TEST(KeyValueObserving, RegistrationsEndSafely)
{
    // Observer removes itself during a notice; another observer still hears.
    auto s = std::make_shared<KVShape>();
    Recorder first, second;
    s->addObserver(&first, QStringLiteral("x"));
    s->addObserver(&second, QStringLiteral("x"));
    // Removing a registration from inside its own notice must not disturb the delivery in
    // progress. The first observer gets one entry, and the second gets both changes.
    first.onNotice = [&] { s->removeObserver(&first, QStringLiteral("x")); };
    s->setX(1);
    s->setX(2);
    EXPECT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(second.entries.size(), 2u);

    // Observer destroyed first: the object forgets it.
    {
        Recorder temp;
        s->addObserver(&temp, QStringLiteral("child.x"));
    }
    // These two changes would have reached the destroyed recorder through "child.x". There is
    // nothing to compare; the point is that they complete without calling it.
    s->setChild(std::make_shared<KVShape>());
    s->child()->setX(3);

    // Observed objects destroyed first (root and intermediate): the observer outlives them.
    Recorder late;
    {
        auto owner = std::make_shared<KVShape>();
        auto inner = std::make_shared<KVShape>();
        owner->setChild(inner);
        owner->addObserver(&late, QStringLiteral("child.x"));
        // Drops the local reference only; owner still holds the object, so the path stays valid
        // and the next change is heard. Both objects then die at the end of the block with the
        // registration still in place.
        inner.reset();
        owner->child()->setX(4);
        EXPECT_EQ(late.entries.size(), 1u);
    }

    // Callback tokens end the registration when reset from inside the callback.
    int calls = 0;
    // Declared before it is assigned because the callback captures it by reference and resets it.
    // The first change delivers 9 and ends the registration, so the change to 10 is not heard. If
    // it were, both the count and the value check inside the callback would fail.
    ObservationToken token;
    token = observe(s.get(), QStringLiteral("x"), ObserveNew, [&](Object*, const KeyValueChange& c) {
        ++calls;
        EXPECT_EQ(c.newValue, Value(9.0));
        token.reset();
    });
    s->setX(9);
    s->setX(10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(token.isActive());

    // Removing a registration that does not exist is a soft failure.
    QStringList log;
    // The handler writes to a local list through a reference, so the previous handler has to be
    // put back before this test returns.
    auto previous = setLogHandler([&](const QString& l) { log << l; });
    // This recorder was only ever added to the owner above, never to s, so the call returns false
    // and logs one line instead of throwing.
    EXPECT_FALSE(s->removeObserver(&late, QStringLiteral("x")));
    setLogHandler(previous);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("ASSERT FAILED: ")));
}

TEST(ObjectKeys, ReverseLookupIsWeak)
{
    // Declared outside the block so that the key outlives its object and can be looked up again
    // afterwards.
    ObjectKey key;
    {
        auto s = std::make_shared<KVShape>();
        key = s->objectKey();
        EXPECT_EQ(objectForKey(key), s);
        auto other = std::make_shared<KVShape>();
        EXPECT_NE(other->objectKey(), key);
    }
    // The lookup did not keep the object alive: once the last owner is gone the key finds nothing.
    // Zero likewise finds no object.
    EXPECT_EQ(objectForKey(key), nullptr);
    EXPECT_EQ(objectForKey(0), nullptr);
}
