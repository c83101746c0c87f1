// The library keeps its derived items, use counts, identifier lookup and
// declaration order across additions and use changes, and the document asks
// it about reserved names instead of listing every identifier: after every
// kind of edit, each kept answer is the one a rebuild from scratch gives.

#include "app/AppTestSupport.h"
#include "model/document/DLIdentifiers.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ItemList = std::vector<std::shared_ptr<DLLibraryItem>>;

// Edits a document's library step by step and checks that the answers the library keeps match
// those it gives after its caches are dropped. Each check takes one snapshot with the caches as
// the edit left them, drops them, and takes a second. The second snapshot asks every question
// again, so the next edit meets a library that has just been queried. Steps share one document and
// its undo stack, so each starts from the state the previous one left. A second test follows the
// variable list itself through undo and redo.
QStringList keptNamesOf(const ItemList& items)
{
    QStringList names;
    for (const auto& item : items)
        names << item->name();
    return names;
}

// What the caches answer for every listed item and the system colours.
struct CacheAnswers {
    // The first three vectors run in parallel: entry i of each belongs to the same item, library
    // items first and system colours after them. Answers are held as names and counts, so a
    // snapshot stays comparable after the caches behind it are dropped.
    std::vector<QStringList> derived;
    std::vector<qint64> uses;
    std::vector<QString> lookedUp;
    QStringList order;
    bool operator==(const CacheAnswers&) const = default;
};

CacheAnswers answersOf(const DLLibrary& library)
{
    CacheAnswers answers;
    ItemList items = library.allItems();
    // The list is a local copy, so appending the system colours leaves the library's own list
    // alone.
    items.insert(items.end(), library.systemColors().begin(), library.systemColors().end());
    for (const auto& item : items) {
        answers.derived.push_back(keptNamesOf(library.derivedItemsOfItem(*item)));
        answers.uses.push_back(library.numberOfUsesOfLibraryItem(*item));
        const auto found = library.itemWithIdentifier(item->identifier());
        // A failed lookup is recorded as an empty name instead of being skipped, which keeps this
        // vector aligned with the other two and lets a lost identifier show up as a difference.
        answers.lookedUp.push_back(found ? found->name() : QString());
    }
    // The range constructor converts each variable pointer to a pointer to the base item, which
    // the ordering call and keptNamesOf() take.
    const ItemList variables(library.variables().begin(), library.variables().end());
    answers.order = keptNamesOf(library.cachedItemsOptimallyOrderedForDeclarations(variables));
    return answers;
}

class LibraryKeptCaches : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
    }

    // Text is only for kinds whose provider holds an expression; with the default empty text
    // write() is skipped, as for the plain numbers. The inner scope closes the change bracket
    // before the automatic undo grouping is ended.
    std::shared_ptr<DLVariable> add(const QString& name, int kind, const QString& text = QString())
    {
        std::shared_ptr<DLVariable> variable;
        {
            DLChangeBracket bracket(document);
            variable = library->addVariableWithName(name, kind);
            if (!text.isEmpty())
                EXPECT_EQ(write(variable, text), QString()) << name.toStdString();
        }
        document->undoManager().endAutomaticGrouping();
        return variable;
    }
    // Returns the error message, empty when the expression was accepted, so callers can expect
    // either success or a refusal. The reference cast throws std::bad_cast if the variable's
    // provider is not an expression provider.
    QString write(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        KXError error;
        auto& provider = dynamic_cast<DLValueProviderExpression&>(*variable->valueProvider());
        provider.setExpression(text, {}, &error);
        document->undoManager().endAutomaticGrouping();
        return error.message();
    }

    // The kept answers, then the same questions after the caches are
    // dropped; every identifier the document reserves (and near misses) is
    // asked of the name query too.
    void expectKeptAnswersAsRebuilt(const std::string& step)
    {
        SCOPED_TRACE(step);
        // Taken before anything is dropped; a later snapshot would compare a rebuild with itself.
        const CacheAnswers kept = answersOf(*library);
        const QSet<QString> reserved =
            DLIdentifiers::allReservedIdentifiersForCanvas(nullptr, *document, QSet<platform::ObjectKey>());
        const DLReservedIdentifierQuery query(nullptr, *document);
        QStringList asked(reserved.begin(), reserved.end());
        // For an identifier "v2n" this asks "v2nX", "v2nPath", "v2" and "Zv2n". A near miss can
        // itself be reserved, as "v2" may be here, so the expected answer is looked up in the full
        // set and not assumed to be false.
        for (const auto& item : library->allItems())
            asked << item->identifier() + QStringLiteral("X") << item->identifier() + QStringLiteral("Path")
                  << item->identifier().chopped(1) << QStringLiteral("Z") + item->identifier();
        asked << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("Rect") << QString();
        for (const QString& identifier : asked)
            EXPECT_EQ(query.contains(identifier), reserved.contains(identifier)) << identifier.toStdString();

        library->invalidateDerivedItemsCache();
        // A name change drops the identifier lookup and the identifier sets.
        library->itemDidChangeOldIdentifier(QStringLiteral("unused1"), QStringLiteral("unused2"));
        EXPECT_EQ(kept, answersOf(*library));
        // A query built after the drop must agree with the set collected before it. The expected
        // value is read from that set because a later step renames v0.
        EXPECT_EQ(DLReservedIdentifierQuery(nullptr, *document).contains(QStringLiteral("v0")),
                  reserved.contains(QStringLiteral("v0")));
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
};

} // namespace

TEST_F(LibraryKeptCaches, EveryEditLeavesTheAnswersOfARebuild)
{
    const auto ground = library->addColorWithName(QStringLiteral("Ground"), platform::Color::redColor());
    const auto tint = library->addColorWithName(QStringLiteral("Tint"), platform::Color::blueColor());
    library->addGradientWithName(QStringLiteral("Fade"), ground, tint);
    document->undoManager().endAutomaticGrouping();
    answersOf(*library);

    // The steps capture these by reference and fill them as they run, so the order of the list
    // matters: a step moved ahead of the one that adds its variable would use a null pointer.
    std::shared_ptr<DLVariable> v0, v1, v2, later, f;
    // The expressions are picked for their dependencies. Once v1 is "v2n * 2", an item added
    // earlier needs one added later, so the declaration order must differ from the order of
    // addition. Writing "v1 + 1" to v2n would then make v2n depend on itself, and the step expects
    // an error message.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a number added", [&] { v0 = add(QStringLiteral("v0"), DLVariable::KindNumber); }},
        {"an expression on it", [&] { v1 = add(QStringLiteral("v1"), DLVariable::KindExpression, "v0 + 1"); }},
        {"one on both", [&] { v2 = add(QStringLiteral("v2"), DLVariable::KindExpression, "v0 + v1"); }},
        {"a later number", [&] { later = add(QStringLiteral("v2n"), DLVariable::KindExpression, "v0 * 3"); }},
        {"a use dropped", [&] { EXPECT_EQ(write(v1, QStringLiteral("2")), QString()); }},
        {"an earlier item on a later one", [&] { EXPECT_EQ(write(v1, QStringLiteral("v2n * 2")), QString()); }},
        {"a cycle refused", [&] { EXPECT_NE(write(later, QStringLiteral("v1 + 1")), QString()); }},
        {"a function with arguments", [&] { f = add(QStringLiteral("f"), DLVariable::KindFunction, "a * b"); }},
        {"a call of it", [&] { add(QStringLiteral("v3"), DLVariable::KindExpression, "f(v0, v1) + v2"); }},
        {"a rename", [&] { v0->setName(QStringLiteral("start")); }},
        {"an added item with uses",
         [&] {
             // Unlike add(), this builds the variable outside the library and adds the finished
             // object without a change bracket.
             auto made = DLVariable::variableWithName(QStringLiteral("made"), DLVariable::KindExpression);
             library->addLibraryItem(made);
             EXPECT_EQ(write(made, QStringLiteral("v2 + start")), QString());
         }},
        {"the last step undone", [&] { document->undoManager().undo(); }},
        {"two undone", [&] { document->undoManager().undo(); document->undoManager().undo(); }},
        {"redone", [&] { document->undoManager().redo(); }},
        {"a removal", [&] { library->removeLibraryItem(v2); }},
        {"a gradient added", [&] { library->addGradientWithName(QStringLiteral("Dusk"), tint, ground); }},
        {"a kind changed", [&] { v1->setKind(DLVariable::KindNumber); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        expectKeptAnswersAsRebuilt(name);
    }
}

TEST_F(LibraryKeptCaches, UndoingAnAdditionRestoresTheListBefore)
{
    // Each addition its own undo step, with the caches warm so that it is
    // taken in place.
    const auto a = add(QStringLiteral("a"), DLVariable::KindNumber);
    answersOf(*library);
    const auto b = add(QStringLiteral("b"), DLVariable::KindNumber);
    answersOf(*library);
    const auto c = add(QStringLiteral("c"), DLVariable::KindNumber);
    // The lists hold shared pointers, so equality means the same objects in the same order; a redo
    // that made equal copies would fail.
    EXPECT_EQ(library->variables(), (DLLibrary::List<DLVariable>{a, b, c}));
    document->undoManager().undo();
    EXPECT_EQ(library->variables(), (DLLibrary::List<DLVariable>{a, b}));
    document->undoManager().undo();
    EXPECT_EQ(library->variables(), (DLLibrary::List<DLVariable>{a}));
    document->undoManager().redo();
    document->undoManager().redo();
    EXPECT_EQ(library->variables(), (DLLibrary::List<DLVariable>{a, b, c}));
    expectKeptAnswersAsRebuilt("after undo and redo");
}
