/*
 * Checks which observers a post reaches, what they receive, and what happens when registrations
 * change while a post is being delivered. A registration is tied to an NRVObserver owned by the
 * caller and ends when that observer is destroyed. The center is used through static calls and so
 * is shared by the tests, which clean up by letting their observers go out of scope. Handlers run
 * inside the post call, so a test can post and compare its log on the next line without waiting.
 */
#include "foundation/NRVNotificationCenter.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <QStringList>

using platform::Object;
using platform::ObjectPtr;
using platform::Value;
using platform::ValueDictionary;

namespace {

const QString kName = QStringLiteral("TestNotification");

// Collects log lines while alive.
struct LogCapture {
    QStringList lines;
    platform::LogHandler previous;
    // The handler captures this, so a capture must stay where it was created and must not be
    // copied while it is active.
    LogCapture()
    {
        previous = platform::setLogHandler([this](const QString& l) { lines << l; });
    }
    // Runs before lines is destroyed, so no log call can reach a dead list. Nested captures must
    // end in reverse order for the right handler to come back.
    ~LogCapture() { platform::setLogHandler(previous); }
};

// Records "<tag>" for every delivery.
struct Recorder {
    Recorder(QStringList* l, QString t) : log(l), tag(std::move(t)) {}
    // Not owned: the list belongs to the test and is declared before the recorders, so it outlives
    // them.
    QStringList* log;
    QString tag;
    // Being a member, it ends the registrations together with the recorder whose address the
    // handler holds.
    NRVObserver observer;
    NRVNotificationHandler handler()
    {
        // Captures this, so a recorder has to stay at its address once its handler is registered;
        // a copy would not receive the deliveries.
        return [this](const NRVNotification&) { *log << tag; };
    }
};

} // namespace

TEST(NRVNotificationCenter, GlobalAndObjectScopedRouting)
{
    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    QStringList log;
    Recorder global{&log, "global"}, onA{&log, "A"}, onB{&log, "B"};
    NRVNotificationCenter::addGlobalObserver(global.observer, kName, global.handler());
    NRVNotificationCenter::addObserver(onA.observer, kName, a, onA.handler());
    NRVNotificationCenter::addObserver(onB.observer, kName, b, onB.handler());

    NRVNotificationCenter::postGlobalNotificationName(kName);
    EXPECT_EQ(log, QStringList{"global"}) << "a global post reaches only global observers";

    log.clear();
    // Both the global observer and the one for a hear this, in the order they were added. The
    // observer for b stays silent although the name is the same.
    NRVNotificationCenter::postNotificationName(kName, a);
    EXPECT_EQ(log, (QStringList{"global", "A"})) << "registration order, global observers included";

    log.clear();
    // The name is checked for global observers too: "global" does not mean every name.
    NRVNotificationCenter::postNotificationName(QStringLiteral("OtherName"), a);
    EXPECT_TRUE(log.isEmpty());
}

TEST(NRVNotificationCenter, NotificationCarriesObjectKeyAndUserInfo)
{
    auto a = std::make_shared<Object>();
    NRVObserver observer;
    NRVNotification received;
    int calls = 0;
    NRVNotificationCenter::addObserver(observer, kName, a->objectKey(), [&](const NRVNotification& n) {
        // Copied because the reference is passed in for the call, while the checks happen after
        // the post has returned.
        received = n;
        ++calls;
    });
    ValueDictionary info;
    info.insert(Value(QStringLiteral("changes")), Value(qint64(7)));
    NRVNotificationCenter::postNotificationName(kName, a, info);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(received.name, kName);
    EXPECT_EQ(received.object, a);
    EXPECT_EQ(received.objectKey, a->objectKey());
    EXPECT_EQ(received.userInfo.value(Value(QStringLiteral("changes"))).toInteger(), 7);

    // Posting through a raw pointer (sender not yet shared) or a key reaches
    // the same observers; the raw form still finds the owning shared object.
    NRVNotificationCenter::postNotificationName(kName, a.get());
    EXPECT_EQ(received.object, a);
    // A key identifies the sender without giving access to it, so the observer is reached but the
    // notification has no object. Together with the two posts before, this makes three calls.
    NRVNotificationCenter::postNotificationName(kName, a->objectKey());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(received.object, nullptr);
}

TEST(NRVNotificationCenter, NilObjectIsSoftAssertionAndDoesNothing)
{
    LogCapture capture;
    QStringList log;
    Recorder global{&log, "global"}, scoped{&log, "scoped"};
    // A global observer also hears posts made for an object, so an empty log proves that none of
    // the three posts below went out.
    NRVNotificationCenter::addGlobalObserver(global.observer, kName, global.handler());

    NRVNotificationCenter::postNotificationName(kName, ObjectPtr());
    // The cast picks the raw pointer overload; a bare nullptr would not say which form is meant.
    // Shared pointer, raw pointer and key 0 must all be refused.
    NRVNotificationCenter::postNotificationName(kName, static_cast<const Object*>(nullptr), ValueDictionary());
    NRVNotificationCenter::postNotificationName(kName, platform::ObjectKey(0));
    NRVNotificationCenter::addObserver(scoped.observer, kName, ObjectPtr(), scoped.handler());
    NRVNotificationCenter::addObserver(scoped.observer, kName, platform::ObjectKey(0), scoped.handler());

    EXPECT_TRUE(log.isEmpty()) << "nothing posted";
    EXPECT_FALSE(scoped.observer.isObserving()) << "nothing registered";
    // Three posts and two registrations, each reporting one line.
    ASSERT_EQ(capture.lines.size(), 5);
    for (const QString& line : capture.lines)
        EXPECT_EQ(line, QStringLiteral("ASSERT FAILED: Must not receive nil object"));
}

TEST(NRVNotificationCenter, RemovalByNameAndObject)
{
    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    QStringList log;
    Recorder r{&log, "r"};
    const QString other = QStringLiteral("Other");
    // One observer can hold several registrations. These three differ in name or object, so each
    // removal below can be seen to take some and leave others.
    NRVNotificationCenter::addObserver(r.observer, kName, a, r.handler());
    NRVNotificationCenter::addObserver(r.observer, kName, b, r.handler());
    NRVNotificationCenter::addObserver(r.observer, other, a, r.handler());

    // No object: the name's registrations for every object go.
    NRVNotificationCenter::removeObserver(r.observer, kName, ObjectPtr());
    NRVNotificationCenter::postNotificationName(kName, a);
    NRVNotificationCenter::postNotificationName(kName, b);
    EXPECT_TRUE(log.isEmpty());
    // The registration under the other name was not part of the removal and still delivers.
    NRVNotificationCenter::postNotificationName(other, a);
    EXPECT_EQ(log.size(), 1);

    // No name: every name for the object.
    NRVNotificationCenter::addObserver(r.observer, kName, b, r.handler());
    NRVNotificationCenter::removeObserver(r.observer, QString(), a);
    log.clear();
    NRVNotificationCenter::postNotificationName(other, a);
    NRVNotificationCenter::postNotificationName(kName, b);
    // The removal for a took the registration under the other name, so just the post for b is
    // logged.
    EXPECT_EQ(log.size(), 1);

    // Without name and object everything the observer still holds is removed, and it no longer
    // counts as observing.
    NRVNotificationCenter::removeObserver(r.observer);
    EXPECT_FALSE(r.observer.isObserving());
    log.clear();
    NRVNotificationCenter::postNotificationName(kName, b);
    EXPECT_TRUE(log.isEmpty());
}

TEST(NRVNotificationCenter, DestroyedObserverIsNeverCalled)
{
    auto a = std::make_shared<Object>();
    QStringList log;
    {
        // Leaving the block destroys the observer with one registration for an object and one
        // global. If either survived, the post below would call a handler that points to a dead
        // recorder.
        Recorder r{&log, "gone"};
        NRVNotificationCenter::addObserver(r.observer, kName, a, r.handler());
        NRVNotificationCenter::addGlobalObserver(r.observer, kName, r.handler());
    }
    NRVNotificationCenter::postNotificationName(kName, a);
    EXPECT_TRUE(log.isEmpty());
}

TEST(NRVNotificationCenter, ChangesDuringDelivery)
{
    auto a = std::make_shared<Object>();
    QStringList log;
    // Held by pointers so that a handler can destroy a recorder at a chosen moment during
    // delivery.
    auto first = std::make_unique<Recorder>(&log, "first");
    auto victim = std::make_unique<Recorder>(&log, "victim");
    Recorder late{&log, "late"};
    bool registeredLate = false;

    // The first observer removes itself, destroys a later observer and
    // registers a new one, all during delivery.
    NRVNotificationCenter::addObserver(first->observer, kName, a, [&](const NRVNotification&) {
        // When this runs the victim is registered for the same post but has not had its turn.
        // Destroying it now must keep it from being called, though delivery is already under way.
        log << "first";
        NRVNotificationCenter::removeObserver(first->observer);
        victim.reset();
        // Keeps late from being registered twice should this handler run again.
        if (!registeredLate) {
            registeredLate = true;
            NRVNotificationCenter::addObserver(late.observer, kName, a, late.handler());
        }
    });
    NRVNotificationCenter::addObserver(victim->observer, kName, a, victim->handler());

    NRVNotificationCenter::postNotificationName(kName, a);
    EXPECT_EQ(log, QStringList{"first"}) << "removed observers are skipped; new ones wait for the next post";

    log.clear();
    // The second post shows the lasting effect: first and victim are gone, and late, which missed
    // the first post, is now the one observer left.
    NRVNotificationCenter::postNotificationName(kName, a);
    EXPECT_EQ(log, QStringList{"late"});
}

TEST(NRVNotificationCenter, ObserverDestroyingItselfInsideItsHandler)
{
    auto a = std::make_shared<Object>();
    struct SelfDestroying {
        NRVObserver observer;
    };
    auto holder = std::make_unique<SelfDestroying>();
    int calls = 0;
    NRVNotificationCenter::addObserver(holder->observer, kName, a, [&](const NRVNotification&) {
        ++calls;
        // Destroys the observer this handler is registered with. The lambda refers to the test's
        // own variables and not to members of the destroyed object, so it can finish normally.
        holder.reset(); // the handler itself stays alive until it returns
    });
    // A second registration on the same observer, due later in the same post. It must be skipped
    // once the observer is gone; otherwise calls would reach 2.
    NRVNotificationCenter::addObserver(holder->observer, kName, a, [&](const NRVNotification&) { ++calls; });
    NRVNotificationCenter::postNotificationName(kName, a);
    NRVNotificationCenter::postNotificationName(kName, a);
    EXPECT_EQ(calls, 1);
}

TEST(NRVNotificationCenter, NestedPostsAreDeliveredSynchronously)
{
    auto a = std::make_shared<Object>();
    const QString inner = QStringLiteral("Inner");
    QStringList log;
    NRVObserver outerObserver, innerObserver;
    NRVNotificationCenter::addObserver(outerObserver, kName, a, [&](const NRVNotification&) {
        log << "outer-begin";
        // The inner post returns after its observers have run, so "inner" lands between the two
        // outer entries. A queued delivery would give "outer-begin", "outer-end", "inner".
        NRVNotificationCenter::postGlobalNotificationName(inner);
        log << "outer-end";
    });
    NRVNotificationCenter::addGlobalObserver(innerObserver, inner, [&](const NRVNotification& n) {
        EXPECT_TRUE(n.isGlobal());
        log << "inner";
    });
    NRVNotificationCenter::postNotificationName(kName, a);
    EXPECT_EQ(log, (QStringList{"outer-begin", "inner", "outer-end"}));
}
