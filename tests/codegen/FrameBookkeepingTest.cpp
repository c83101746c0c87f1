// The frame tables of resizing code: which graphics the selected frames
// pull in, where each graphic is placed, which groups are dropped, which
// frames are declared and their tree.

#include "CodegenTestSupport.h"
#include "codegen/DLCode.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A generator whose Bézier control points are bound where the test says.
class BindingCode : public DLCode {
public:
    // Keys of the frames by the key of the graphic bound to them. A graphic without an entry has
    // no bound frames, so an empty map means no bindings.
    std::map<platform::ObjectKey, QList<platform::ObjectKey>> bound;
    QList<platform::ObjectKey> keysOfFramesBoundToGraphic(const DLGraphic& graphic) const override
    {
        const auto it = bound.find(graphic.key());
        return it == bound.end() ? QList<platform::ObjectKey>() : it->second;
    }
};

// Runs creation and the frame bookkeeping on the selection.
void generateFrames(DLCode& code, const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                    std::vector<std::shared_ptr<DLGraphic>> selected)
{
    DLObjectSet<DLGraphic> selection;
    for (const auto& graphic : selected)
        selection.insert(graphic);
    // The canvas and the selection have to be in place before updateUsedFrames, which works on
    // them. It also widens the selection, so code.selection() can afterwards hold more than the
    // graphics passed in.
    code.initWithCanvas(canvas, selection, library);
    code.updateUsedFrames();
}

// The name of the frame a graphic is placed in, or none when it has no frame and is drawn in
// canvas space.
QString placement(const DLCode& code, const DLGraphic& graphic)
{
    const auto frame = code.frameOfGraphic(graphic);
    return frame ? frame->name() : QStringLiteral("none");
}

// The name of the frame that stands for a frame or group after dropping: itself when it is kept,
// an enclosing one when it is dropped into that, none when the table has no entry for it.
QString optimized(const DLCode& code, const DLGraphic& frame)
{
    const auto it = code.optimizedFrameForFrame().constFind(frame.key());
    return it == code.optimizedFrameForFrame().constEnd() ? QStringLiteral("none") : it.value()->name();
}

// Sorted by name, so these comparisons say which frames are declared and nothing about their
// order. Order is checked through rootFrames and childrenOfFrame.
QStringList declared(const DLCode& code)
{
    QStringList out;
    for (const auto& frame : code.optimizedUsedFrames())
        out << frame->name();
    out.sort();
    return out;
}

class FrameBookkeeping : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        // Graphics whose shape origin is on their anchor are untransformed
        // only on an unflipped canvas (on a flipped one y must be -height).
        canvas->setIsFlipped(false);
    }
    // A group at (x, y) holding a rect at its anchor.
    std::pair<std::shared_ptr<DLGroup>, std::shared_ptr<DLRectangularGraphic>> addGroupAt(const QString& name, double x,
                                                                                         double y)
    {
        auto group = addGroup(canvas, name);
        auto content = addRect(canvas, name + QStringLiteral("Content"), 0, 0, group);
        group->setAnchorX(x);
        group->setAnchorY(y);
        return {group, content};
    }
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

TEST_F(FrameBookkeeping, GroupsAreDroppedWhenTheyAddNothing)
{
    // root: frame f (0, 0, 200, 200) holding group g (rect r); a top-level
    // group t (rect u) outside every frame; a loose rect a.
    auto f = addFrameAt(canvas, QStringLiteral("f"), 0, 0, 200, 200);
    const auto gr = addGroupAt(QStringLiteral("g"), 20, 20);
    const auto g = gr.first;
    const auto r = gr.second;
    const auto tu = addGroupAt(QStringLiteral("t"), 400, 400);
    const auto t = tu.first;
    const auto u = tu.second;
    auto a = addRect(canvas, QStringLiteral("a"), 500, 500);
    // The cases below rest on these starting conditions: g is untransformed, fully compatible and
    // resized by f, while t, at 400 and so beyond the 200 of f, answers to the root group. If one
    // failed, the expectations would describe another layout.
    ASSERT_FALSE(g->needsTransformation());
    ASSERT_EQ(g->frameCompatibility(), 2);
    ASSERT_EQ(g->autoresizingFrameIgnoringAutoresizingInProgress(), f);
    ASSERT_EQ(t->autoresizingFrameIgnoringAutoresizingInProgress(), canvas->rootGroup());

    // One arrangement of the shared group g with what it should lead to. arrange runs after g is
    // reset, so it states just the difference from the plain group.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::shared_ptr<DLGraphic>> selected;
        QString placeOfR, optimizedG;
        bool gDropped;
        QStringList declared;
    };
    const Case cases[] = {
        {"a group with the plain flags in a selected frame is dropped; its content goes to the frame", [] {}, {f},
         QStringLiteral("f"), QStringLiteral("f"), true, {QStringLiteral("f")}},
        {"a stretching group in a frame keeps its own frame",
         [&] { g->setFlexibleWidth(true); }, {f}, QStringLiteral("g"), QStringLiteral("g"), false,
         {QStringLiteral("f"), QStringLiteral("g")}},
        {"a group whose frame is not selected is dropped without a frame", [&] { g->setFlexibleWidth(true); }, {g},
         QStringLiteral("none"), QStringLiteral("none"), true, {}},
        {"a transformed group stays but has no frame", [&] { g->setRotation(10); }, {f}, QStringLiteral("none"),
         QStringLiteral("none"), false, {QStringLiteral("f")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share g, so the changes of the one before must go first. Otherwise the
        // flexible width of the third case would still be set when the fourth tests rotation
        // alone.
        g->setFlexibleWidth(false);
        g->setRotation(0);
        c.arrange();
        DLCode code;
        generateFrames(code, canvas, document->library(), c.selected);
        // In the first case r starts in g and g in f. As g is dropped, r is placed in f, the entry
        // of g leads to f too, and f is the sole frame declared.
        EXPECT_EQ(placement(code, *r), c.placeOfR);
        EXPECT_EQ(optimized(code, *g), c.optimizedG);
        EXPECT_EQ(code.groupsOptimizedAway().contains(g->key()), c.gDropped);
        EXPECT_EQ(declared(code), c.declared);
    }

    // Anchor-only compatibility ignores the stretching flags, so the
    // stretching group is dropped again.
    g->setRotation(0);
    g->setFlexibleWidth(true);
    // Overrides the computed value of 2 asserted at the start. The flexible width set above kept g
    // in the second case, so the different outcome here comes from the compatibility alone.
    g->setCachedFrameCompatibility(1);
    ASSERT_EQ(g->frameCompatibility(), 1);
    {
        DLCode code;
        generateFrames(code, canvas, document->library(), {f});
        EXPECT_TRUE(code.groupsOptimizedAway().contains(g->key()));
        EXPECT_EQ(placement(code, *r), QStringLiteral("f"));
    }
    // Takes the override off again and restores the plain flags, so that the last part does not
    // depend on this one.
    g->setCachedFrameCompatibility(std::nullopt);
    g->setFlexibleWidth(false);

    // A selected top-level group is dropped and has no optimised frame; its
    // content and a loose graphic are drawn in canvas space.
    DLCode code;
    // The resizing parent of t is the root group and not a frame, so there is nothing for its
    // content to climb to. With no frame involved, the frame tables must stay empty.
    generateFrames(code, canvas, document->library(), {t, a});
    EXPECT_TRUE(code.groupsOptimizedAway().contains(t->key()));
    EXPECT_EQ(optimized(code, *t), QStringLiteral("none"));
    EXPECT_EQ(placement(code, *u), QStringLiteral("none"));
    EXPECT_EQ(placement(code, *a), QStringLiteral("none"));
    EXPECT_TRUE(code.optimizedUsedFrames().isEmpty());
    EXPECT_TRUE(code.rootFrames().empty());
    EXPECT_TRUE(code.childrenOfFrame().isEmpty());
}

TEST_F(FrameBookkeeping, NestedGroupsAndFramesAndInterleavedFrames)
{
    // Each layout on a canvas of its own. Expected: each named graphic's
    // placement, each named group's or frame's standing frame, the dropped
    // groups (sorted), the root frames and each frame's children in order.
    using Named = std::map<QString, std::shared_ptr<DLGraphic>>;
    // What a build function hands back: the graphics to select, and those the expectations refer
    // to by name. The map is ordered by name, which the check of the dropped groups relies on.
    struct Layout {
        std::vector<std::shared_ptr<DLGraphic>> selected;
        Named named;
    };
    using Pairs = std::vector<std::pair<QString, QString>>;
    // Expectations are written as names because the graphics do not exist until build runs on the
    // canvas of its case.
    struct Case {
        const char* what;
        std::function<Layout(const std::shared_ptr<DLCanvas>&)> build;
        Pairs placements, optimizedFrames;
        QStringList dropped, roots;
        std::vector<std::pair<QString, QStringList>> children;
    };
    const auto plainGroup = [](const std::shared_ptr<DLCanvas>& on, const QString& name, double x, double y,
                               const std::shared_ptr<DLGroup>& parent = nullptr) {
        auto group = addGroup(on, name, parent);
        group->setAnchorX(x);
        group->setAnchorY(y);
        return group;
    };
    const Case cases[] = {
        {"a group in a group in a frame: both dropped, the content climbs through both to the frame",
         [&](const std::shared_ptr<DLCanvas>& on) {
             auto f = addFrameAt(on, QStringLiteral("f"), 0, 0, 200, 200);
             auto outer = plainGroup(on, QStringLiteral("outer"), 20, 20);
             auto inner = plainGroup(on, QStringLiteral("inner"), 5, 5, outer);
             // inner is at (5, 5) in outer, which is at (20, 20), so r starts at (25, 25) of the
             // canvas, well inside f. Its placement climbs from inner to outer to f.
             auto r = addRect(on, QStringLiteral("r"), 0, 0, inner);
             return Layout{{f}, {{"f", f}, {"outer", outer}, {"inner", inner}, {"r", r}}};
         },
         {{"r", "f"}, {"inner", "f"}, {"outer", "f"}, {"f", "none"}},
         {{"inner", "f"}, {"outer", "f"}, {"f", "f"}},
         {QStringLiteral("inner"), QStringLiteral("outer")},
         {QStringLiteral("f")},
         {}},
        {"a frame in a dropped group in a frame: placed in and declared under the outer frame",
         [&](const std::shared_ptr<DLCanvas>& on) {
             auto f = addFrameAt(on, QStringLiteral("f"), 0, 0, 200, 200);
             auto g = plainGroup(on, QStringLiteral("g"), 20, 20);
             auto h = addFrameAt(on, QStringLiteral("h"), 0, 0, 50, 50, g);
             // x and h are siblings in g, but h covers 0 to 50 of the group's space and x lies at
             // (5, 5), so x is placed in h. h itself loses g and moves up to f, which makes it a
             // child of f.
             auto x = addRect(on, QStringLiteral("x"), 5, 5, g);
             return Layout{{f}, {{"f", f}, {"g", g}, {"h", h}, {"x", x}}};
         },
         {{"h", "f"}, {"x", "h"}, {"g", "f"}},
         {{"g", "f"}, {"h", "h"}},
         {QStringLiteral("g")},
         {QStringLiteral("f")},
         {{QStringLiteral("f"), {QStringLiteral("h")}}}},
        {"a stretching group in a dropped group in a frame: its parent is a group, so it is dropped as well",
         [&](const std::shared_ptr<DLCanvas>& on) {
             auto f = addFrameAt(on, QStringLiteral("f"), 0, 0, 200, 200);
             auto outer = plainGroup(on, QStringLiteral("outer"), 20, 20);
             auto s = plainGroup(on, QStringLiteral("s"), 5, 5, outer);
             // The same flag keeps a group that lies directly in a frame, as the next layout
             // shows. Here the parent is the group outer, and the flag does not save s.
             s->setFlexibleWidth(true);
             auto r = addRect(on, QStringLiteral("r"), 0, 0, s);
             return Layout{{f}, {{"f", f}, {"outer", outer}, {"s", s}, {"r", r}}};
         },
         {{"r", "f"}, {"s", "f"}},
         {{"s", "f"}, {"outer", "f"}},
         {QStringLiteral("outer"), QStringLiteral("s")},
         {QStringLiteral("f")},
         {}},
        {"a plain group in a kept stretching group in a frame: the content goes to the stretching group",
         [&](const std::shared_ptr<DLCanvas>& on) {
             auto f = addFrameAt(on, QStringLiteral("f"), 0, 0, 200, 200);
             auto s = plainGroup(on, QStringLiteral("s"), 20, 20);
             s->setFlexibleWidth(true);
             // The climb of r ends at the first group that is kept: inner is dropped, s is not. A
             // kept group is declared like a frame, so s appears as a child of f.
             auto inner = plainGroup(on, QStringLiteral("inner"), 5, 5, s);
             auto r = addRect(on, QStringLiteral("r"), 0, 0, inner);
             return Layout{{f}, {{"f", f}, {"s", s}, {"inner", inner}, {"r", r}}};
         },
         {{"r", "s"}, {"inner", "s"}, {"s", "f"}},
         {{"inner", "s"}, {"s", "s"}},
         {QStringLiteral("inner")},
         {QStringLiteral("f")},
         {{QStringLiteral("f"), {QStringLiteral("s")}}}},
        {"shapes of two frames interleaved in canvas order: both frames declared, in reverse canvas order",
         [&](const std::shared_ptr<DLCanvas>& on) {
             auto f1 = addFrameAt(on, QStringLiteral("f1"), 0, 0, 100, 100);
             auto f2 = addFrameAt(on, QStringLiteral("f2"), 200, 0, 100, 100);
             // At x 210, B lies in f2, which spans 200 to 300, while A and C lie in f1. B thus
             // separates the two shapes of f1 in canvas order, and f1 must still be listed once.
             auto a = addRect(on, QStringLiteral("A"), 10, 10);
             auto b = addRect(on, QStringLiteral("B"), 210, 10);
             auto c = addRect(on, QStringLiteral("C"), 10, 50);
             return Layout{{f1, f2}, {{"f1", f1}, {"f2", f2}, {"A", a}, {"B", b}, {"C", c}}};
         },
         {{"A", "f1"}, {"B", "f2"}, {"C", "f1"}, {"f1", "none"}, {"f2", "none"}},
         {{"f1", "f1"}, {"f2", "f2"}},
         {},
         {QStringLiteral("f2"), QStringLiteral("f1")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto doc = newDocument();
        const auto on = doc->allCanvases().front();
        // This canvas belongs to a document made here, so the setting from SetUp does not reach it
        // and has to be repeated.
        on->setIsFlipped(false);
        const Layout layout = c.build(on);
        // at() throws for a name missing from the layout, so a misspelt name in the table fails
        // the test instead of dereferencing null. The lambda refers to layout, which must outlive
        // it.
        const auto graphic = [&layout](const QString& name) -> const DLGraphic& {
            return *layout.named.at(name);
        };
        DLCode code;
        generateFrames(code, on, doc->library(), layout.selected);
        for (const auto& [name, expected] : c.placements)
            EXPECT_EQ(placement(code, graphic(name)), expected) << "placement of " << name.toStdString();
        for (const auto& [name, expected] : c.optimizedFrames)
            EXPECT_EQ(optimized(code, graphic(name)), expected) << "frame standing for " << name.toStdString();
        // Walking the name-ordered map yields the dropped groups already sorted, so the expected
        // lists have to be in that order too.
        QStringList dropped;
        for (const auto& [name, g] : layout.named)
            if (code.groupsOptimizedAway().contains(g->key()))
                dropped << name;
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(names(code.rootFrames()), c.roots);
        // The loop below looks just at frames named in the table. Comparing the sizes catches a
        // frame that has children without being expected to.
        EXPECT_EQ(code.childrenOfFrame().size(), qsizetype(c.children.size()));
        for (const auto& [name, expected] : c.children)
            EXPECT_EQ(names(code.childrenOfFrame().value(graphic(name).key())), expected) << "children of "
                                                                                          << name.toStdString();
    }
}

TEST_F(FrameBookkeeping, DeclaredFramesFormATreeInReverseCanvasOrder)
{
    // Frames outer (0, 0, 400, 400) holding a and b, side by side; c apart.
    auto outer = addFrameAt(canvas, QStringLiteral("outer"), 0, 0, 400, 400);
    // a and b are added to the canvas and not to outer. They belong to it because they lie within
    // its 400 by 400 area, as the assertions below confirm; inA, inside both a and outer, belongs
    // to the inner one.
    auto a = addFrameAt(canvas, QStringLiteral("a"), 10, 10, 100, 100);
    auto b = addFrameAt(canvas, QStringLiteral("b"), 200, 10, 100, 100);
    auto c = addFrameAt(canvas, QStringLiteral("c"), 1000, 0, 100, 100);
    auto inA = addRect(canvas, QStringLiteral("inA"), 20, 20);
    auto inB = addRect(canvas, QStringLiteral("inB"), 210, 20);
    auto inC = addRect(canvas, QStringLiteral("inC"), 1010, 20);
    ASSERT_EQ(a->autoresizingFrameIgnoringAutoresizingInProgress(), outer);
    ASSERT_EQ(inA->autoresizingFrameIgnoringAutoresizingInProgress(), a);

    DLCode code;
    // Selecting outer has to bring a and b, and through them inA and inB; selecting c brings inC.
    // None of these five is passed in.
    generateFrames(code, canvas, document->library(), {outer, c});
    // Selecting the frames brought what they resize, through nested frames.
    for (const auto& graphic : std::vector<std::shared_ptr<DLGraphic>>{a, b, inA, inB, inC})
        EXPECT_TRUE(code.selection().contains(graphic.get())) << graphic->name().toStdString();
    // c was added last and therefore comes first. The same reversal puts b ahead of a among the
    // children of outer.
    EXPECT_EQ(names(code.rootFrames()), (QStringList{QStringLiteral("c"), QStringLiteral("outer")}));
    EXPECT_EQ(names(code.childrenOfFrame().value(outer->key())), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(placement(code, *inB), QStringLiteral("b"));
    EXPECT_EQ(placement(code, *a), QStringLiteral("outer"));
    EXPECT_EQ(placement(code, *outer), QStringLiteral("none"));
}

TEST_F(FrameBookkeeping, BezierPointsBoundToAFrameDeclareIt)
{
    auto f = addFrameAt(canvas, QStringLiteral("f"), 0, 0, 100, 100);
    auto curve = addRect(canvas, QStringLiteral("curve"), 500, 500);  // outside the frame
    ASSERT_EQ(curve->autoresizingFrameIgnoringAutoresizingInProgress(), canvas->rootGroup());

    const struct {
        const char* what;
        std::optional<qint64> compatibility;
        QStringList declared;
    } cases[] = {
        {"fully compatible: the binding declares the frame", std::nullopt, {QStringLiteral("f")}},
        {"anchor only: the binding does not count, the graphic still comes along", 1, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        curve->setCachedFrameCompatibility(k.compatibility);
        BindingCode code;
        // Has to be filled before generateFrames, since the bookkeeping asks for the bindings
        // while it runs. The curve at 500 lies far outside the 100 by 100 frame, so this entry is
        // its one tie to f.
        code.bound[curve->key()] = {f->key()};
        generateFrames(code, canvas, document->library(), {f});
        // The curve was not selected itself; its binding to the selected frame brings it in, at
        // either compatibility.
        EXPECT_TRUE(code.selection().contains(curve.get()));
        EXPECT_EQ(declared(code), k.declared);
        EXPECT_EQ(names(code.rootFrames()), k.declared);
        // A binding can cause a frame to be declared, but it does not place the graphic in it, so
        // the curve as a whole stays in canvas space.
        EXPECT_EQ(placement(code, *curve), QStringLiteral("none"));
    }
    curve->setCachedFrameCompatibility(std::nullopt);
}

TEST_F(FrameBookkeeping, DependantsOfFramesFollowNestedFramesOnly)
{
    // outer holds inner and a group g; inner holds x; g holds y.
    auto outer = addFrameAt(canvas, QStringLiteral("outer"), 0, 0, 400, 400);
    auto inner = addFrameAt(canvas, QStringLiteral("inner"), 10, 10, 100, 100);
    auto x = addRect(canvas, QStringLiteral("x"), 20, 20);
    const auto gy = addGroupAt(QStringLiteral("g"), 200, 200);
    const auto g = gy.first;
    const auto y = gy.second;
    // Lies inside inner just as x does, but its name is missing from the expected result: hidden
    // graphics are not reported as dependants.
    auto hidden = addRect(canvas, QStringLiteral("hidden"), 30, 30);
    hidden->setIsHidden(true);

    DLCode code;
    // The selection can stay empty and updateUsedFrames is not needed, because the query takes its
    // starting frames as an argument.
    code.initWithCanvas(canvas, {}, document->library());
    // outer leads to inner and g, and inner, being a frame, leads on to x. The starting frame is
    // not part of the result. The names are sorted because the order is not what is tested.
    QStringList found = names(code.allGraphicsDependingOnSomeOfFrames({outer}));
    found.sort();
    // y depends on g, not on a frame: the widening of a selected group adds it.
    EXPECT_EQ(found, (QStringList{QStringLiteral("g"), QStringLiteral("inner"), QStringLiteral("x")}));
    // x is a plain rectangle, so nothing can be resized by it and the result is empty.
    EXPECT_TRUE(code.allGraphicsDependingOnSomeOfFrames({x}).empty());
    EXPECT_TRUE(DLCode().allGraphicsDependingOnSomeOfFrames({outer}).empty()) << "no canvas";
    (void)y;
}

} // namespace
