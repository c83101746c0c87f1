/*
 * Tests loading an interface file whose content is made by a registered builder function. The
 * fixture's builder creates three parts, connects and binds them, fills the owner's outlets if the
 * owner has the right class, and can be told to fail at the end. Waking writes to a shared log,
 * and the tests compare that log to see what was connected by then and in which order objects
 * woke: parts in creation order, then the owner. The result of a load holds the created objects,
 * so tests keep it while they use them.
 */
#include "platform/Nib.h"

#include "platform/ClassRegistry.h"
#include "platform/KeyValue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

using namespace platform;

namespace {

// Outlives every fixture, so SetUp empties it; otherwise lines from an earlier test would break
// the comparisons.
QStringList g_nibLog;

// A model object with one property, for bindings.
class NibModel : public Object {
    DL_OBJECT(NibModel, Object)
public:
    QString name() const { return m_name; }
    void setName(const QString& name)
    {
        // Must be made before the assignment and live until the setter returns, so that the change
        // of "name" happens inside the announced scope. A binding on that key follows the model
        // through it.
        KeyValueChangeScope notice(this, QStringLiteral("name"));
        m_name = name;
    }

private:
    QString m_name = QStringLiteral("first");
};

// A file object: logs its waking and what its outlets held by then.
class Part : public Object, public NibObject {
    DL_OBJECT(Part, Object)
public:
    QString label;
    // Does not own its target. The builder points a and c at each other, and two owning pointers
    // would keep both parts alive for good.
    Part* peer = nullptr;
    QString value() const { return m_value; }
    void setValue(const QString& v) { m_value = v; }
    void awakeFromNib() override
    {
        g_nibLog << QStringLiteral("%1 awake, peer %2, value %3")
                     .arg(label, peer ? peer->label : QStringLiteral("-"), m_value.isEmpty() ? QStringLiteral("-") : m_value);
    }

private:
    QString m_value;
};

class Owner : public NibObject {
public:
    std::shared_ptr<Part> first;
    // A plain pointer beside the owning one above, so that connecting is tried with both kinds. It
    // is valid as long as something else, here the load result, holds the part.
    Part* second = nullptr;
    void awakeFromNib() override
    {
        g_nibLog << QStringLiteral("owner awake, outlets %1 %2")
                     .arg(first ? first->label : QStringLiteral("-"), second ? second->label : QStringLiteral("-"));
    }
};

class OtherOwner : public NibObject {};

} // namespace

// Bindings find their properties by text key, so the keys given to bind, "name" and "value", have
// to be registered here with their getters and setters.
DL_DEFINE_CLASS(NibModel, [](auto& c) { c.property("name", &NibModel::name, &NibModel::setName); })
DL_DEFINE_CLASS(Part, [](auto& c) { c.property("value", &Part::value, &Part::setValue); })

class NibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nibLog.clear();
        model = std::make_shared<NibModel>();
        // The builder captures the fixture and runs at load time, not here. A test can therefore
        // set the failure flags after SetUp, and TearDown has to unregister the builder before the
        // fixture is destroyed.
        Nib::registerBuilder(QStringLiteral("TestPanel"), [this](NibLoader& nib) {
            auto a = nib.create<Part>(QStringLiteral("a"));
            a->label = QStringLiteral("a");
            auto b = nib.create<Part>(QStringLiteral("b"));
            b->label = QStringLiteral("b");
            auto c = nib.create<Part>(QStringLiteral("c"));
            c->label = QStringLiteral("c");
            nib.connect(a->peer, c.get());
            nib.connect(c->peer, a.get());
            nib.bind(b.get(), QStringLiteral("value"), model.get(), QStringLiteral("name"));
            // Gives null when the owner is of another class, and the outlets are then skipped
            // while the parts are still built.
            if (auto* owner = nib.owner<Owner>()) {
                nib.connect(owner->first, a);
                nib.connect(owner->second, b.get());
            }
            // Fails late on purpose: all parts exist and the connections and the good binding have
            // already been requested, so there is something to undo.
            if (failAfterCreating)
                throw std::runtime_error("damaged");
            // NibModel registers no such key, and the option turns that into an exception instead
            // of letting the load go on.
            if (badBinding)
                nib.bind(c.get(), QStringLiteral("value"), model.get(), QStringLiteral("noSuchKey"),
                         BindingOptions{.raisesForNotApplicableKeys = true});
        });
    }
    void TearDown() override { Nib::unregisterBuilder(QStringLiteral("TestPanel")); }

    std::shared_ptr<NibModel> model;
    bool failAfterCreating = false;
    bool badBinding = false;
};

TEST_F(NibTest, WakesObjectsInCreationOrderAndTheOwnerLastWithEverythingConnected)
{
    Owner owner;
    auto objects = Nib::load(QStringLiteral("TestPanel"), &owner);
    ASSERT_TRUE(objects.has_value());
    // Part b already reads "first", the model's initial name, so the binding delivers its value
    // before the part wakes.
    EXPECT_EQ(g_nibLog, (QStringList{"a awake, peer c, value -", "b awake, peer -, value first",
                                  "c awake, peer a, value -", "owner awake, outlets a b"}));
    EXPECT_EQ(objects->count(), 3);
    EXPECT_EQ(objects->object<Part>(QStringLiteral("b")), owner.second);
}

TEST_F(NibTest, BindingsMadeByTheFileFollowTheModel)
{
    Owner owner;
    auto objects = Nib::load(QStringLiteral("TestPanel"), &owner);
    model->setName(QStringLiteral("second"));
    EXPECT_EQ(owner.second->value(), QStringLiteral("second"));
}

TEST_F(NibTest, AnOwnerOfAnotherClassGetsNoOutletsButIsWoken)
{
    OtherOwner owner;
    auto objects = Nib::load(QStringLiteral("TestPanel"), &owner);
    ASSERT_TRUE(objects.has_value());
    // The three lines come from the parts; this owner class has no logging override and adds none.
    EXPECT_EQ(g_nibLog.size(), 3);
}

TEST_F(NibTest, AFailedLoadConnectsAndWakesNothing)
{
    // Each pass sets exactly one flag: first the builder throws by itself, then the binding to the
    // unknown key does.
    for (const bool builderThrows : {true, false}) {
        g_nibLog.clear();
        failAfterCreating = builderThrows;
        badBinding = !builderThrows;
        Owner owner;
        EXPECT_ANY_THROW(Nib::load(QStringLiteral("TestPanel"), &owner));
        EXPECT_TRUE(g_nibLog.isEmpty());
        EXPECT_EQ(owner.first, nullptr);
        EXPECT_EQ(owner.second, nullptr);
    }
    // The binding made before the failing one was undone with its objects.
    model->setName(QStringLiteral("after"));
}

TEST_F(NibTest, UnknownNamesLoadNothing)
{
    Owner owner;
    testsupport::ExpectSoftAssertions missing;  // a missing interface file is reported
    EXPECT_FALSE(Nib::load(QStringLiteral("NoSuchFile"), &owner).has_value());
    EXPECT_TRUE(g_nibLog.isEmpty());
}

TEST_F(NibTest, QtObjectsWithoutAParentGoWithTheFilesObjects)
{
    // A QPointer turns null when its object is destroyed, so both objects can be checked after the
    // load result has gone.
    QPointer<QObject> kept, dropped;
    QObject parent;
    Nib::registerBuilder(QStringLiteral("QtObjects"), [&](NibLoader& nib) {
        auto a = nib.create<QObject>(QStringLiteral("a"));
        auto b = nib.create<QObject>(QStringLiteral("b"));
        // The parent now owns b and deletes it, so the load result has to leave it alone or it
        // would be deleted twice.
        b->setParent(&parent);
        dropped = a.get();
        kept = b.get();
    });
    {
        auto objects = Nib::load(QStringLiteral("QtObjects"), nullptr);
        ASSERT_TRUE(objects.has_value());
        EXPECT_FALSE(dropped.isNull());
    }
    EXPECT_TRUE(dropped.isNull());
    EXPECT_FALSE(kept.isNull());
    // The builder refers to this test's local variables, so it must not stay registered once they
    // are gone.
    Nib::unregisterBuilder(QStringLiteral("QtObjects"));
}
