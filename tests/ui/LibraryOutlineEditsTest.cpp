// The edits that turn a shown library tree into the next one: the order of
// inserts, moves and removals for the colour tree's typical changes, and
// that applying them one by one to a view showing the old tree always gives
// the new tree (including a parent and its derived colour removed together).

#include "model/library/DLColor.h"
#include "platform/Assert.h"
#include "ui/library/DLLibraryOutlineEdits.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

using Item = std::shared_ptr<DLLibraryItem>;
using EditKind = DLLibraryOutlineEdit::Kind;

// Items by name, and which parent each one has on either side of a change.
struct EditsFixture {
    // Owns the colours for the whole test, which keeps the raw pointers used as keys in parents
    // valid.
    std::map<QString, Item> items;
    // Describes only the shape most recently given to list(); a null value marks a top-level item.
    std::map<const DLLibraryItem*, Item> parents;

    Item item(const QString& name)
    {
        // A name gets its colour on first mention and the same object ever after. That is what
        // lets "B" in the old shape and "B" in the new one count as one item that moved, not as a
        // removal and an insertion.
        auto& slot = items[name];
        if (!slot)
            slot = DLColor::colorWithName(name, platform::Color::blackColor());
        return slot;
    }
    // "A, B>A, C": B is derived from A.
    DLLibraryItemList list(const QString& shape)
    {
        DLLibraryItemList out;
        // Forgets the previous shape's parents, so parentOf() must be called for one shape before
        // list() is called for the next.
        parents.clear();
        for (const QString& entry : shape.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.trimmed().split(QLatin1Char('>'));
            Item it = item(parts[0]);
            // The parent may be named before it is listed, as in "B>A, A", or not be listed at
            // all: item() creates it either way, but only the entry's own item joins the list.
            parents[it.get()] = parts.size() > 1 ? item(parts[1]) : nullptr;
            out.push_back(it);
        }
        return out;
    }
    DLLibraryHierarchy::ParentFunction parentOf()
    {
        // Copies the map, so the function for the old shape keeps its answers after list() has
        // replaced the parents with those of the new shape.
        auto snapshot = parents;
        return [snapshot](const DLLibraryItem& i) {
            const auto it = snapshot.find(&i);
            return it == snapshot.end() ? Item() : it->second;
        };
    }
    QString name(const Item& i) const
    {
        // Searches by pointer, since the map is keyed by name; an item this fixture did not create
        // comes out as "-".
        for (const auto& [n, p] : items)
            if (p == i)
                return n;
        return QStringLiteral("-");
    }
    // "insert B in A@0", "move C root@2 -> A@0", "remove A root@0".
    QStringList describe(const std::vector<DLLibraryOutlineEdit>& edits) const
    {
        QStringList out;
        // Writes a position as parent and index among that parent's children, with "root" for a
        // null parent: "A@0" is the first child of A.
        auto place = [&](const Item& parent, qsizetype index) {
            return (parent ? name(parent) : QStringLiteral("root")) + QLatin1Char('@') + QString::number(index);
        };
        for (const auto& e : edits) {
            switch (e.kind) {
            case EditKind::Insert:
                out << QStringLiteral("insert %1 in %2").arg(name(e.item), place(e.toParent, e.toIndex));
                break;
            case EditKind::Move:
                out << QStringLiteral("move %1 %2 -> %3")
                           .arg(name(e.item), place(e.fromParent, e.fromIndex), place(e.toParent, e.toIndex));
                break;
            case EditKind::Remove:
                out << QStringLiteral("remove %1 %2").arg(name(e.item), place(e.fromParent, e.fromIndex));
                break;
            }
        }
        return out;
    }
};

// A view's tree, edited only by the edits, checking that each names the
// item really found at its place.
struct ShownTree {
    // The children of each parent in shown order; the null key holds the top level.
    std::map<const DLLibraryItem*, std::vector<Item>> children;

    explicit ShownTree(const DLLibraryHierarchy& h)
    {
        // Preorder meets siblings in their shown order, so appending is enough to rebuild each
        // list. "A, B>A, C" gives the null key [A, C] and A's key [B].
        for (const auto& [item, depth] : h.preorder()) {
            (void)depth;
            children[h.parentOfItem(*item).get()].push_back(item);
        }
    }
    ::testing::AssertionResult apply(const DLLibraryOutlineEdit& e)
    {
        // A move is carried out as a removal followed by an insertion, so its target index counts
        // positions after the item has left its old place. Moving D from root@3 to root@2 in [B,
        // C, A, D] first leaves [B, C, A], then gives [B, C, D, A].
        if (e.kind != EditKind::Insert) {
            auto& from = children[e.fromParent.get()];
            if (e.fromIndex < 0 || e.fromIndex >= qsizetype(from.size()) || from[std::size_t(e.fromIndex)] != e.item)
                return ::testing::AssertionFailure() << "the edit's item is not at its old place";
            from.erase(from.begin() + e.fromIndex);
            if (e.kind == EditKind::Remove) {
                // A removed item takes its remaining children out of view with it, so a child that
                // survives must have been moved away by an earlier edit. A moved item needs no
                // such step: its children are keyed by the item itself and follow it.
                children.erase(e.item.get());
                return ::testing::AssertionSuccess();
            }
        }
        auto& to = children[e.toParent.get()];
        // An index equal to the size is allowed and appends.
        if (e.toIndex < 0 || e.toIndex > qsizetype(to.size()))
            return ::testing::AssertionFailure() << "insertion index out of range";
        to.insert(to.begin() + e.toIndex, e.item);
        return ::testing::AssertionSuccess();
    }
    std::vector<std::pair<Item, int>> preorder() const
    {
        std::vector<std::pair<Item, int>> out;
        // A std::function, because the lambda has to call itself. An item without an entry in the
        // map is a leaf, and looking it up with find() keeps this method const.
        std::function<void(const DLLibraryItem*, int)> walk = [&](const DLLibraryItem* parent, int depth) {
            const auto it = children.find(parent);
            if (it == children.end())
                return;
            for (const Item& child : it->second) {
                out.emplace_back(child, depth);
                walk(child.get(), depth + 1);
            }
        };
        walk(nullptr, 0);
        return out;
    }
};

struct EditsCase {
    const char* title;
    const char* before;
    const char* after;
    QStringList expected;
};

TEST(LibraryOutlineEditsTest, TypicalChangesGiveTheirEditsInOrderAndTheShownTreeFollows)
{
    // Indexes refer to the tree as the earlier edits have left it. In the deleted parent case the
    // top level starts as [A, D]; moving B and then C out gives [B, C, A, D], both from A@0
    // because C slides up once B has gone. D then moves to 2, which leaves A at 3 for its removal.
    const std::vector<EditsCase> cases = {
        {"a colour added at the end", "A, B", "A, B, C", {"insert C in root@2"}},
        // Deleting a parent: its derived colours become basic ones at the top
        // level (moved first), then the parent slides up.
        {"children moved to the root before their deleted parent goes", "A, B>A, C>A, D", "B, C, D",
         {"move B A@0 -> root@0", "move C A@0 -> root@1", "move D root@3 -> root@2", "remove A root@3"}},
        {"a new parent is inserted before its new child", "A", "A, N, M>N",
         {"insert N in root@1", "insert M in N@0"}},
        {"a parent and its derived colour removed together", "A, B>A, C", "C", {"move C root@1 -> root@0", "remove A root@1"}},
        {"a derived colour removed together with its parent listed first", "B>A, A, C", "C",
         {"move C root@1 -> root@0", "remove A root@1"}},
        {"reordering roots", "A, B, C", "C, A, B", {"move C root@2 -> root@0"}},
        {"re-parenting an existing colour under another", "A, B", "A, B>A", {"move B root@1 -> A@0"}},
        {"a grandchild keeps its place when its grandparent's sibling goes", "X, A, B>A, C>B", "A, B>A, C>B",
         {"move A root@1 -> root@0", "remove X root@1"}},
        {"nothing changed", "A, B>A", "A, B>A", {}},
        {"everything removed", "A, B>A, C", "", {"remove A root@0", "remove C root@0"}},
    };
    for (const EditsCase& c : cases) {
        SCOPED_TRACE(c.title);
        EditsFixture f;
        const DLLibraryItemList before = f.list(QString::fromLatin1(c.before));
        DLLibraryHierarchy shown = DLLibraryHierarchy::fromArray(before, f.parentOf());
        // Copies the old tree before libraryOutlineEdits() runs, since that call also brings shown
        // up to the new state.
        ShownTree view(shown);
        const DLLibraryItemList after = f.list(QString::fromLatin1(c.after));
        const auto parentAfter = f.parentOf();
        const auto edits = libraryOutlineEdits(before, shown, after, parentAfter);
        EXPECT_EQ(f.describe(edits), c.expected);
        // Stops at the first edit that does not fit, because the indexes of later edits build on
        // it.
        for (const auto& e : edits)
            ASSERT_TRUE(view.apply(e)) << f.describe({e}).join(QString()).toStdString();
        const auto wanted = DLLibraryHierarchy::fromArray(after, parentAfter).preorder();
        EXPECT_EQ(view.preorder(), wanted);
        // The hierarchy passed in must end up equal to the new tree as well, not just the view
        // that followed the edits.
        EXPECT_EQ(shown.preorder(), wanted);
    }
}

TEST(LibraryOutlineEditsTest, RandomChangesOfAColourTreeAlwaysEndInTheNewTree)
{
    // The fixed seed makes each run go through the same 300 changes, so a failure can be repeated.
    QRandomGenerator random(93);
    for (int round = 0; round < 300; ++round) {
        EditsFixture f;
        // Old and new lists over a pool of twelve colours, each kept, dropped
        // or added, with random parents among the earlier listed ones.
        auto randomShape = [&]() {
            QStringList names;
            // Keeps each colour with a chance of two in three, independently for the old and the
            // new shape.
            for (int i = 0; i < 12; ++i)
                if (random.bounded(3) != 0)
                    names << QStringLiteral("c%1").arg(i);
            // Shuffles the kept names, so the two shapes also differ in order; bounded() excludes
            // its upper limit, hence i + 1.
            for (int i = names.size() - 1; i > 0; --i)
                names.swapItemsAt(i, random.bounded(i + 1));
            QStringList shape;
            for (int i = 0; i < names.size(); ++i) {
                QString entry = names[i];
                // Picks the parent from names already placed, which rules out cycles. The first
                // name has none before it and stays at the top level.
                if (i > 0 && random.bounded(2) == 0)
                    entry += QLatin1Char('>') + names[random.bounded(i)];
                shape << entry;
            }
            return shape.join(QStringLiteral(", "));
        };
        const QString beforeShape = randomShape(), afterShape = randomShape();
        SCOPED_TRACE((beforeShape + QStringLiteral("  =>  ") + afterShape).toStdString());
        const DLLibraryItemList before = f.list(beforeShape);
        DLLibraryHierarchy shown = DLLibraryHierarchy::fromArray(before, f.parentOf());
        ShownTree view(shown);
        const DLLibraryItemList after = f.list(afterShape);
        const auto parentAfter = f.parentOf();
        for (const auto& e : libraryOutlineEdits(before, shown, after, parentAfter))
            ASSERT_TRUE(view.apply(e)) << f.describe({e}).join(QString()).toStdString();
        // Checks only where the edits lead; their exact wording and order are covered by the fixed
        // cases above.
        EXPECT_EQ(view.preorder(), DLLibraryHierarchy::fromArray(after, parentAfter).preorder());
    }
}

TEST(LibraryOutlineEditsTest, HierarchyLookupsAndTheirBrokenPrecondition)
{
    EditsFixture f;
    const DLLibraryItemList list = f.list(QStringLiteral("A, B>A, C, D>B"));
    const DLLibraryHierarchy h = DLLibraryHierarchy::fromArray(list, f.parentOf());
    ASSERT_TRUE(h.childrenOfItem(nullptr));
    EXPECT_EQ(*h.childrenOfItem(nullptr), (DLLibraryItemList{f.item("A"), f.item("C")}));
    EXPECT_EQ(*h.childrenOfItem(f.item("B").get()), DLLibraryItemList{f.item("D")});
    // A listed item without children gives an empty list, not a null pointer.
    EXPECT_TRUE(h.childrenOfItem(f.item("D").get())->empty());
    EXPECT_EQ(h.parentOfItem(*f.item("D")), f.item("B"));
    EXPECT_EQ(h.parentOfItem(*f.item("C")), nullptr);
    // The index counts among siblings: C is third in the flat list but second at the top level,
    // after A.
    EXPECT_EQ(h.indexOfItem(*f.item("C")), 1);
    // Created by the fixture but never listed, so the hierarchy does not know it.
    const Item stranger = f.item("Z");
    EXPECT_FALSE(h.contains(*stranger));
    // Asking for the index of an unlisted item has to throw; reaching the line after the call is
    // itself the failure.
    try {
        (void)h.indexOfItem(*stranger);
        ADD_FAILURE() << "no precondition failure";
    } catch (const platform::PreconditionFailure& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(QStringLiteral("shouldn't use this method")));
    }
    // A colour whose parent is not listed is shown at the top level.
    const DLLibraryHierarchy orphan = DLLibraryHierarchy::fromArray(f.list(QStringLiteral("B>A")), f.parentOf());
    // A exists as an object and is B's parent, but it is absent from the list, so B takes its
    // place among the roots.
    EXPECT_EQ(*orphan.childrenOfItem(nullptr), DLLibraryItemList{f.item("B")});
}

} // namespace
