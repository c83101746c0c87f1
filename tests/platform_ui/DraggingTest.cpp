/*
 * Drives drags from start to end and checks what the source and the destination are told. The
 * fixture registers one widget for one type, and begin() starts a session from another widget with
 * a scripted driver in place of the window system. The tests then call moveTo, drop and cancel on
 * the session: the source's mask, narrowed by the held modifiers, is offered to the destination,
 * and its answer decides whether the drop is performed. One test sends Qt's own drag events to the
 * widget instead, the path of a drag from another program.
 */
#include "platform/ui/Dragging.h"

#include "platform/Services.h"
#include "platform/ui/UiServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>

using namespace platform;
using namespace platform::ui;
using namespace platform::ui::DragOperationFlag;

namespace {

const QString kLibraryType = QStringLiteral("Norvane Drawlume 3 Library Pasteboard Type");

struct Source : DraggingSource {
    DragOperation inside = Every;
    DragOperation outside = Copy;
    QStringList calls;
    // Starts with a value that no test expects, so an end callback that never comes is not
    // mistaken for one that reported None.
    DragOperation endedWith = 999;
    DragOperation sourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext context) override
    {
        return context == DraggingContext::WithinApplication ? inside : outside;
    }
    void draggingSessionWillBeginAtPoint(DraggingSession&, const QPointF&) override { calls << QStringLiteral("began"); }
    void draggingSessionEndedAtPoint(DraggingSession&, const QPointF&, DragOperation op) override
    {
        calls << QStringLiteral("ended");
        endedWith = op;
    }
};

struct Destination : DraggingDestination {
    // Given both on entering and on each update. It is only a wish: the session gives None when it
    // does not fit the offered mask.
    DragOperation answer = Generic;
    bool performs = true;
    QStringList calls;
    QByteArray dropped;
    DraggingSource* seenSource = nullptr;
    DragOperation seenMask = 0;
    QPointF location;
    DragOperation draggingEntered(DraggingInfo& info) override
    {
        calls << QStringLiteral("entered");
        // Read on entering, when the held modifiers have already narrowed the source's mask.
        seenMask = info.draggingSourceOperationMask();
        seenSource = info.draggingSource();
        return answer;
    }
    DragOperation draggingUpdated(DraggingInfo&) override
    {
        calls << QStringLiteral("updated");
        return answer;
    }
    void draggingExited(DraggingInfo*) override { calls << QStringLiteral("exited"); }
    bool performDragOperation(DraggingInfo& info) override
    {
        calls << QStringLiteral("perform");
        // The data is fetched only here, so dropped stays empty when a drop is refused before it
        // is performed.
        dropped = info.draggingPasteboard().dataForType(kLibraryType);
        location = info.draggingLocation();
        // False makes the session end with None and skips concludeDragOperation.
        return performs;
    }
    void concludeDragOperation(DraggingInfo&) override { calls << QStringLiteral("conclude"); }
};

class DraggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setGeometry(0, 0, 300, 200);
        sourceWidget = new QWidget(&window);
        target = new QWidget(&window);
        target->setGeometry(100, 0, 100, 100);
        child = new QWidget(target);
        // The offset in target makes a point given in child differ from the same point in target.
        child->setGeometry(10, 10, 50, 50);
        // Only target is registered, so a drag over child has to find its way up to the parent.
        registerForDraggedTypes(target, &destination, {kLibraryType});
        pasteboard.setData("items", kLibraryType);
    }
    std::shared_ptr<DraggingSession> begin()
    {
        return beginDraggingSession(sourceWidget, &source, pasteboard, QPointF(1, 1));
    }

    // Members are initialised in the order declared, so the driver and the modifier state must
    // stand before the scopes that are given them.
    std::shared_ptr<ScriptedDragDriver> driver = std::make_shared<ScriptedDragDriver>();
    UiServicesScope scope{UiServices{nullptr, nullptr, driver}};
    std::shared_ptr<ModifierState> modifiers = std::make_shared<ModifierState>();
    ServicesScope services{Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr}};
    QWidget window;
    QWidget* sourceWidget = nullptr;
    QWidget* target = nullptr;
    QWidget* child = nullptr;
    Source source;
    Destination destination;
    Pasteboard pasteboard{QStringLiteral("drag")};
};

} // namespace

TEST_F(DraggingTest, ADropReachesTheRegisteredDestinationWithoutTheWindowSystem)
{
    auto session = begin();
    EXPECT_EQ(driver->lastSession(), session.get());
    EXPECT_FALSE(session->hasEnded());
    EXPECT_EQ(DraggingSession::currentSession(), session.get());

    // Over a child of the registered widget: the drop lands on the widget.
    EXPECT_EQ(session->moveTo(child, QPointF(5, 5)), Generic);
    // The earlier moveTo gave only "entered"; the drop itself adds "updated" before "perform" and
    // "conclude".
    EXPECT_EQ(session->drop(child, QPointF(6, 7)), Generic);
    EXPECT_EQ(destination.calls, (QStringList{"entered", "updated", "perform", "conclude"}));
    EXPECT_EQ(destination.dropped, QByteArray("items"));
    EXPECT_EQ(destination.seenSource, &source);
    // The child lies at (10, 10) in target, so (6, 7) in the child becomes (16, 17).
    EXPECT_EQ(destination.location, QPointF(16, 17)) << "in the registered widget's coordinates";
    EXPECT_EQ(source.calls, (QStringList{"began", "ended"}));
    EXPECT_EQ(source.endedWith, Generic);
    EXPECT_TRUE(session->hasEnded());
    EXPECT_EQ(DraggingSession::currentSession(), nullptr);
}

TEST_F(DraggingTest, ModifiersNarrowTheSourceMaskAndTheAnswerMustFitIt)
{
    struct Case {
        quint64 modifiers;
        DragOperation sourceMask;
        DragOperation answer;
        DragOperation seenMask;
        DragOperation result;
    };
    // Option narrows Every to Copy, and Command narrows it to Generic. An answer outside the
    // narrowed mask counts as a refusal: Generic under Option meets a mask of Copy, so the result
    // is None.
    const Case cases[] = {
        {0, Every, Generic, Every, Generic},
        {ModifierFlag::Option, Every, Copy, Copy, Copy},
        {ModifierFlag::Option, Every, Generic, Copy, None},
        {ModifierFlag::Command, Every, Generic, Generic, Generic},
        {0, Move | Delete, Generic, Move | Delete, None},
        {0, Move | Delete, Move, Move | Delete, Move},
        {0, Every, None, Every, None},
    };
    for (const Case& c : cases) {
        modifiers->setModifierFlags(c.modifiers);
        source.inside = c.sourceMask;
        destination.answer = c.answer;
        // The destination is shared by the cases; a "perform" left from an earlier one would spoil
        // the check below.
        destination.calls.clear();
        auto session = begin();
        // With no moveTo before it, the drop still enters the destination first; that is where
        // seenMask is set.
        EXPECT_EQ(session->drop(target, QPointF(1, 1)), c.result) << c.modifiers << " " << c.answer;
        EXPECT_EQ(destination.seenMask, c.seenMask);
        EXPECT_EQ(source.endedWith, c.result);
        EXPECT_EQ(destination.calls.contains(QStringLiteral("perform")), c.result != None);
    }
}

TEST_F(DraggingTest, RefusedPerformEndsWithNone)
{
    destination.performs = false;
    auto session = begin();
    EXPECT_EQ(session->drop(target, QPointF(1, 1)), None);
    EXPECT_EQ(source.endedWith, None);
    EXPECT_FALSE(destination.calls.contains(QStringLiteral("conclude")));
}

TEST_F(DraggingTest, DestinationsOnlySeeDragsOfTheirTypes)
{
    Pasteboard other(QStringLiteral("drag"));
    other.setString(QStringLiteral("text"));
    auto session = beginDraggingSession(sourceWidget, &source, other, QPointF());
    // The registered type is not on this pasteboard, so the widget is passed over without even an
    // "entered".
    EXPECT_EQ(session->drop(child, QPointF(1, 1)), None);
    EXPECT_TRUE(destination.calls.isEmpty());
}

TEST_F(DraggingTest, LeavingADestinationTellsItAndCancellingEndsWithNone)
{
    auto session = begin();
    session->moveTo(target, QPointF(1, 1));
    // The source widget is not registered, so moving over it counts as leaving target.
    session->moveTo(sourceWidget, QPointF(1, 1));
    EXPECT_EQ(destination.calls, (QStringList{"entered", "exited"}));
    session->moveTo(target, QPointF(1, 1));
    // Cancelling over a destination sends it "exited" before the session is over, so it can drop
    // any highlight.
    session->cancel();
    EXPECT_EQ(destination.calls, (QStringList{"entered", "exited", "entered", "exited"}));
    EXPECT_EQ(source.endedWith, None);
    EXPECT_EQ(session->drop(target, QPointF(1, 1)), None) << "an ended session drops nothing";
}

TEST_F(DraggingTest, DropsFromOtherProgramsArriveThroughQtWithTheirTypesNamedBack)
{
    QMimeData mime;
    // The type's name has spaces and is no MIME type, so it travels in a converted form. The
    // destination asks for kLibraryType itself, which works only if the name is turned back.
    mime.setData(mimeTypeForPasteboardType(kLibraryType), "foreign");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(destination.dropped, QByteArray("foreign"));
    EXPECT_EQ(destination.seenSource, nullptr) << "no source object outside the application";
    EXPECT_EQ(destination.calls.last(), QStringLiteral("conclude"));
}

TEST_F(DraggingTest, UnregisteredWidgetsTakeNoDrops)
{
    unregisterDraggedTypes(target);
    EXPECT_FALSE(target->acceptDrops());
    auto session = begin();
    // The session does not go through Qt's acceptDrops, so this checks separately that the
    // registration is gone.
    EXPECT_EQ(session->drop(target, QPointF(1, 1)), None);
    EXPECT_TRUE(destination.calls.isEmpty());
}
