// Library operations on several items: importing pasted items (reuse of an
// equivalent item, renaming on a clash, the identifier-change map), the
// candidate lists of the pickers, the use queries, system colours across
// operating systems, and the declaration and display orders.

#include "app/AppTestSupport.h"
#include "model/providers/DLValueProvider.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <gtest/gtest.h>

namespace {

using ItemList = std::vector<std::shared_ptr<DLLibraryItem>>;

// A null item appears as "none", so a list with a gap fails as a readable difference instead of
// crashing the test.
QStringList itemNamesOf(const ItemList& items)
{
    QStringList names;
    for (const auto& item : items)
        names << (item ? item->name() : QStringLiteral("none"));
    return names;
}

// Lists of colours, gradients or variables are copied into a list of the base type, which lets the
// tests compare any of them by name.
template <class T>
QStringList itemNamesOf(const std::vector<std::shared_ptr<T>>& items)
{
    return itemNamesOf(ItemList(items.begin(), items.end()));
}

platform::Color rgb(double r, double g, double b)
{
    return platform::Color::colorWithSRGBRed(r, g, b, 1);
}

// Gives each test a new document with its own library, so names and list positions start from
// nothing, and offers short ways to add colours and variables to it.
class LibraryImport : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because newDocument belongs to it.
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
    }
    std::shared_ptr<DLColor> color(const QString& name, const platform::Color& value)
    {
        return library->addColorWithName(name, value);
    }
    // An expression may be given only with a kind whose provider is an expression provider. For
    // another kind the cast yields null and the expectation fails, but the variable is still
    // returned.
    std::shared_ptr<DLVariable> variable(const QString& name, int kind, const QString& expression = QString())
    {
        auto v = library->addVariableWithName(name, kind);
        if (!expression.isEmpty()) {
            KXError error;
            auto* provider = dynamic_cast<DLValueProviderExpression*>(v->valueProvider().get());
            EXPECT_TRUE(provider && provider->setExpression(expression, {}, &error)) << error.message().toStdString();
        }
        return v;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
};

TEST_F(LibraryImport, PastedColoursReuseEquivalentItemsExactNameFirst)
{
    const auto red = color(QStringLiteral("Red"), rgb(1, 0, 0));
    const auto red2 = color(QStringLiteral("Red 2"), rgb(1, 0, 0));
    // Makes sure that the library took the name as given; the check below on which item is reused
    // depends on it.
    ASSERT_EQ(red2->name(), QStringLiteral("Red 2"));

    // The exact name wins over the last equivalent colour.
    QHash<QString, QString> changes;
    // Both existing colours have the pasted value, but "Red" also has the name. It stands in for
    // the pasted colour, and as no identifier changes the map stays empty and nothing is added.
    library->importLibraryItems({DLColor::colorWithName(QStringLiteral("Red"), rgb(1, 0, 0))}, &changes);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(library->colors().size(), 2u);

    // Without an exact name the last equivalent colour in list order stands
    // in, and the map carries the pasted identifier to it.
    const auto pasted = DLColor::colorWithName(QStringLiteral("Red 3"), rgb(1, 0, 0));
    // Noted before the import, because the map is keyed by the identifier the item had when it was
    // pasted.
    const QString pastedIdentifier = pasted->identifier();
    library->importLibraryItems({pasted}, &changes);
    EXPECT_EQ(library->colors().size(), 2u);
    // The map was still empty after the first import, so this one entry comes from "Red 3", which
    // is now replaced by "Red 2".
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.value(pastedIdentifier), red2->identifier());
}

TEST_F(LibraryImport, ClashingPasteIsRenamedAndMapped)
{
    // Same name but another value: the pasted colour cannot be replaced by the existing one, so it
    // has to be added under a free name.
    color(QStringLiteral("Blue"), rgb(0, 0, 1));
    const auto pasted = DLColor::colorWithName(QStringLiteral("Blue"), rgb(0, 1, 0));
    // The identifier changes along with the name, so the old one must be read before the import.
    const QString oldIdentifier = pasted->identifier();
    QHash<QString, QString> changes;
    library->importLibraryItems({pasted}, &changes);
    ASSERT_EQ(library->colors().size(), 2u);
    // The pasted object itself joins the library at the end of the list; no copy is made, and its
    // library is set.
    EXPECT_EQ(library->colors().back(), pasted);
    EXPECT_EQ(pasted->name(), QStringLiteral("Blue 2")) << "a space before the number for colours";
    EXPECT_EQ(pasted->library(), library);
    EXPECT_EQ(changes.value(oldIdentifier), pasted->identifier());
    EXPECT_NE(pasted->identifier(), oldIdentifier);

    // Variables are named without the space.
    variable(QStringLiteral("width"), DLVariable::KindNumber)->setDoubleValue(7);
    auto width = DLVariable::variableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    width->setDoubleValue(5);
    library->importLibraryItems({width}, &changes);
    EXPECT_EQ(width->name(), QStringLiteral("width2"));
    // For this variable the identifier is its name, so the entry is found under "width". The map
    // still holds the colour from before, which is why it is read by key and not by size.
    EXPECT_EQ(changes.value(QStringLiteral("width")), width->identifier());
}

TEST_F(LibraryImport, ImportedVariablesFollowRenamedItemsWhateverTheSetOrder)
{
    // The pasted variables come from another document: "total" reads
    // "width", which clashes with this document's own "width".
    auto other = newDocument();
    auto source = other->library();
    auto width = source->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    width->setDoubleValue(5);
    auto total = source->addVariableWithName(QStringLiteral("total"), DLVariable::KindExpression);
    KXError error;
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression&>(*total->valueProvider())
                    .setExpression(QStringLiteral("width * 2"), {}, &error));
    // Takes both variables out of the other library, so that they arrive here as loose items. The
    // local pointers keep them alive.
    source->setVariables({});

    variable(QStringLiteral("width"), DLVariable::KindNumber)->setDoubleValue(7);
    QHash<QString, QString> changes;
    // "total" is listed before the "width" it reads, so its expression has to be adjusted even
    // though the renamed item comes later in the list.
    library->importLibraryItems({total, width}, &changes);
    EXPECT_EQ(width->identifier(), QStringLiteral("width2"));
    EXPECT_EQ(dynamic_cast<DLValueProviderExpression&>(*total->valueProvider()).expression(),
              QStringLiteral("width2 * 2"));
    // 5 * 2 is 10. If the expression still read "width", it would find this document's own
    // variable and give 14.
    EXPECT_EQ(total->value().toDouble(), 10);
}

TEST_F(LibraryImport, AddingASystemColourAddsABasicCopyInsideOneBracket)
{
    const auto system = library->systemColorWithName(QStringLiteral("redColor"));
    ASSERT_TRUE(system);
    // Remembered so that the test can show afterwards that the shared system colour was not moved
    // into this library.
    const auto systemLibrary = system->library();
    ChangeRecorder recorder(document);
    // addLibraryItem returns the item that now stands in the library. For a system colour this is
    // a new basic colour with the same name and value, so callers must go on with the result and
    // not with what they passed.
    const auto added = std::dynamic_pointer_cast<DLColor>(library->addLibraryItem(system));
    ASSERT_TRUE(added);
    EXPECT_NE(added, system);
    EXPECT_FALSE(added->isSystem());
    EXPECT_EQ(added->name(), QStringLiteral("redColor"));
    EXPECT_EQ(added->nsColor(), system->nsColor());
    EXPECT_EQ(library->colors().back(), added);
    EXPECT_EQ(recorder.count(), 1) << "one closed change bracket";
    // The shared system colour itself is left as it was.
    EXPECT_EQ(system->name(), QStringLiteral("redColor"));
    EXPECT_EQ(system->library(), systemLibrary);
    EXPECT_TRUE(system->isSystem());

    // A second copy takes a free name, and the system colour still keeps its own.
    const auto second = std::dynamic_pointer_cast<DLColor>(library->addLibraryItem(system));
    ASSERT_TRUE(second);
    EXPECT_NE(second, added);
    EXPECT_NE(second->name(), added->name());
    EXPECT_EQ(system->name(), QStringLiteral("redColor"));
}

TEST_F(LibraryImport, DeclarationOrderPutsEveryItemAfterWhatItIsBuiltOn)
{
    // What uses what: b uses a, c uses b, d uses c and a, g uses a, and e uses nothing.
    const auto a = variable(QStringLiteral("a"), DLVariable::KindNumber);
    const auto b = variable(QStringLiteral("b"), DLVariable::KindExpression, QStringLiteral("a + 1"));
    const auto c = variable(QStringLiteral("c"), DLVariable::KindExpression, QStringLiteral("b + 1"));
    const auto d = variable(QStringLiteral("d"), DLVariable::KindExpression, QStringLiteral("c + a"));
    const auto e = variable(QStringLiteral("e"), DLVariable::KindNumber);
    const auto g = variable(QStringLiteral("g"), DLVariable::KindExpression, QStringLiteral("a * 2"));

    struct Case {
        const char* what;
        ItemList items;
        QStringList ordered;
    };
    // An item is followed by what is built on it before the next unrelated one. In {a, e, b, c, d}
    // everything built on a therefore moves ahead of e, although e was given second. In {b, g, b,
    // a}, b counts at its last place, after g, which gives a, g, b.
    const Case cases[] = {
        {"a chain given backwards", {c, b, a}, {"a", "b", "c"}},
        {"a link missing from the list", {a, c}, {"a", "c"}},
        {"derived from two items", {d, c, b, a, e}, {"a", "b", "c", "d", "e"}},
        {"already in order", {a, e, b, c, d}, {"a", "b", "c", "d", "e"}},
        // The list names b twice: its later place is walked first.
        {"an item listed twice", {b, g, b, a}, {"a", "g", "b"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(itemNamesOf(DLLibrary::itemsOptimallyOrderedForDeclarations(test.items)), test.ordered) << test.what;

    // d uses a directly and also through c, so it has to wait for c. The result is the same for
    // both orders of the list.
    EXPECT_EQ(itemNamesOf(DLLibrary::prefixItemsStartingInItem(a, {a, b, c, d})), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(itemNamesOf(DLLibrary::prefixItemsStartingInItem(a, {d, c, b, a})), (QStringList{"a", "b", "c", "d"}))
        << "an item reached on two paths stands at its later place";

    // Each item built on the two before it: the number of paths doubles
    // with every step, the order is still found at once.
    ItemList chain{a, e};
    // Extends the chain to 40 items: f2 reads e and a, f3 reads f2 and e, and so on. Walking each
    // path separately would take far too long here, so the ordering has to visit an item once.
    for (int i = 2; i < 40; ++i)
        chain.push_back(variable(QStringLiteral("f%1").arg(i), DLVariable::KindExpression,
                                 chain[size_t(i) - 1]->identifier() + QStringLiteral(" + ")
                                     + chain[size_t(i) - 2]->identifier()));
    // Given backwards, each item comes before the ones it reads, which is the opposite of the
    // order wanted.
    const ItemList backwards(chain.rbegin(), chain.rend());
    QStringList expected = itemNamesOf(chain);
    expected.swapItemsAt(0, 1);  // e and a use nothing: they keep their given order
    EXPECT_EQ(itemNamesOf(DLLibrary::itemsOptimallyOrderedForDeclarations(backwards)), expected);

    // Colours follow their parents; a gradient using a colour is ordered
    // among gradients only.
    const auto base = color(QStringLiteral("Base"), rgb(0.2, 0.4, 0.6));
    const auto light = color(QStringLiteral("Light"), rgb(1, 1, 1));
    // With base as its parent, light has to come after it, although the list below names light
    // first.
    light->setParentColor(base);
    const auto gradient = library->addGradientWithName(QStringLiteral("Fade"), base, light);
    // The gradient uses both colours and still comes first: uses across types do not count here,
    // and in the given list it stands ahead of base.
    EXPECT_TRUE(DLLibrary::itemsOptimallyOrderedForDeclarations({light, gradient, base})
                == (ItemList{gradient, base, light}));
}

TEST_F(LibraryImport, KeptDeclarationOrderFollowsUsesAndLists)
{
    const auto p = variable(QStringLiteral("p"), DLVariable::KindNumber);
    const auto q = variable(QStringLiteral("q"), DLVariable::KindExpression, QStringLiteral("1"));
    const auto r = variable(QStringLiteral("r"), DLVariable::KindNumber);
    // Asks for the kept order and compares it with one worked out from scratch, so an order that
    // was kept too long fails here whatever names a test expects.
    const auto kept = [this] {
        const ItemList items(library->variables().begin(), library->variables().end());
        const ItemList order = library->cachedItemsOptimallyOrderedForDeclarations(items);
        EXPECT_EQ(order, DLLibrary::itemsOptimallyOrderedForDeclarations(items));
        return itemNamesOf(order);
    };
    EXPECT_EQ(kept(), (QStringList{"p", "q", "r"}));

    KXError error;
    // The reference stays in use for both changes below, so q has to keep its provider while its
    // expression is replaced.
    auto& expression = dynamic_cast<DLValueProviderExpression&>(*q->valueProvider());
    // The list of variables is the same as before and only a use has changed, so the kept order
    // must be dropped on a new expression too, not just on a new list.
    ASSERT_TRUE(expression.setExpression(QStringLiteral("r + 1"), {}, &error));
    EXPECT_EQ(kept(), (QStringList{"p", "r", "q"})) << "q now comes after r";
    ASSERT_TRUE(expression.setExpression(QStringLiteral("p + 1"), {}, &error));
    EXPECT_EQ(kept(), (QStringList{"p", "q", "r"})) << "and back after p";

    // By now q reads p again, so r can be removed without leaving a use behind.
    library->removeLibraryItem(r);
    EXPECT_EQ(kept(), (QStringList{"p", "q"}));
    // The list itself is reversed, yet q still reads p and has to follow it.
    library->setVariables({q, p});
    EXPECT_EQ(kept(), (QStringList{"p", "q"}));

    // A colour list is kept beside the variables; a colour's new parent reorders it.
    const auto base = color(QStringLiteral("Ground"), rgb(0.2, 0.4, 0.6));
    const auto light = color(QStringLiteral("Tint"), rgb(1, 1, 1));
    const ItemList colors{light, base};
    // Neither colour uses the other yet, so the given order stands. Setting the parent below
    // changes the answer for the very same list.
    EXPECT_EQ(itemNamesOf(library->cachedItemsOptimallyOrderedForDeclarations(colors)), (QStringList{"Tint", "Ground"}));
    light->setParentColor(base);
    EXPECT_EQ(itemNamesOf(library->cachedItemsOptimallyOrderedForDeclarations(colors)), (QStringList{"Ground", "Tint"}));
    // Asking about colours in between must not disturb what is kept for the variables.
    EXPECT_EQ(kept(), (QStringList{"p", "q"}));
}

TEST_F(LibraryImport, PickersLeaveOutTheItemAndEverythingBuiltOnIt)
{
    // A chain and an outsider: C is built on B, B on A, and X stands alone.
    const auto a = color(QStringLiteral("A"), rgb(1, 0, 0));
    const auto b = color(QStringLiteral("B"), rgb(0, 1, 0));
    const auto c = color(QStringLiteral("C"), rgb(0, 0, 1));
    const auto x = color(QStringLiteral("X"), rgb(0, 0, 0));
    b->setParentColor(a);
    c->setParentColor(b);

    // B and C both depend on A, C by way of B, so choosing either for A would close a loop. For B
    // only C drops out; its own parent A stays a valid choice.
    EXPECT_EQ(itemNamesOf(library->validReplacementItemsForItem(*a)), (QStringList{"X"}));
    EXPECT_EQ(itemNamesOf(library->validReplacementItemsForItem(*b)), (QStringList{"A", "X"}));
    EXPECT_EQ(itemNamesOf(library->validParentColorsForColor(*b)), (QStringList{"A", "X"}));
    EXPECT_EQ(itemNamesOf(library->validParentColorsForColor(*x)), (QStringList{"A", "B", "C"}));

    // A style-class colour is not built on a parameter.
    x->setUsage(DLLibraryItem::UsageParameter);
    a->setUsage(DLLibraryItem::UsageStyleClass);
    // B and C are out because they are built on A, and X is out as a parameter, which leaves
    // nothing.
    EXPECT_EQ(itemNamesOf(library->validParentColorsForColor(*a)), (QStringList{}));
    // The null item as parent detaches C from B, so C now stands alone and A and B are both open
    // to it. X remains excluded as a parameter.
    c->setParentColor(std::shared_ptr<DLLibraryItem>(library->nullItem()));
    c->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(itemNamesOf(library->validParentColorsForColor(*c)), (QStringList{"A", "B"}));

    // Replacements are of the item's type only, never an item using it.
    const auto fade = library->addGradientWithName(QStringLiteral("Fade"), a, x);
    const auto glow = library->addGradientWithName(QStringLiteral("Glow"), b, x);
    const auto fadeOnColor = variable(QStringLiteral("fadeRef"), DLVariable::KindExpression, fade->identifier());
    // The colours and the variable are of other types, and fadeRef also reads the gradient itself,
    // so "Glow" is the one choice left.
    EXPECT_EQ(itemNamesOf(library->validReplacementItemsForItem(*fade)), (QStringList{"Glow"}));
    // Colours that the gradient already uses, here B and X, remain valid for its steps.
    EXPECT_EQ(itemNamesOf(library->validStepColorsForGradient(*glow)), (QStringList{"A", "B", "C", "X"}));
    EXPECT_TRUE(fadeOnColor->usesLibraryItem(fade));
}

TEST_F(LibraryImport, UseQueriesListItemsInLibraryOrder)
{
    const auto a = color(QStringLiteral("A"), rgb(1, 0, 0));
    const auto b = color(QStringLiteral("B"), rgb(0, 1, 0));
    // Builds two levels of use: B is built on A, and the shadow "Drop" uses B.
    b->setParentColor(a);
    const auto shadow = library->addShadowWithName(QStringLiteral("Drop"), b, 1, 1, 2, 1);
    const auto other = color(QStringLiteral("Other"), rgb(0, 0, 1));

    DLLibraryItemSet used;
    used.insert(a);
    // The direct query stops at B and does not list A itself; the transitive one goes on from B to
    // the shadow.
    EXPECT_EQ(itemNamesOf(library->allItemsUsingSomeOfLibraryItems(used)), (QStringList{"B"}));
    EXPECT_EQ(itemNamesOf(library->allItemsTransitivelyUsingSomeOfLibraryItems(used)), (QStringList{"B", "Drop"}));
    // With A and B both asked for, B is still listed, since it uses A, and "Drop" is listed for
    // using B.
    used.insert(b);
    EXPECT_EQ(itemNamesOf(library->allItemsUsingSomeOfLibraryItems(used)), (QStringList{"B", "Drop"}))
        << "each item once";
    DLLibraryItemSet unused;
    unused.insert(other);
    EXPECT_TRUE(library->allItemsUsingSomeOfLibraryItems(unused).empty());
    EXPECT_TRUE(shadow->usesLibraryItem(b));
}

TEST_F(LibraryImport, ColourHierarchyAndPreorder)
{
    const auto p = color(QStringLiteral("P"), rgb(1, 0, 0));
    const auto d = color(QStringLiteral("D"), rgb(0, 1, 0));
    const auto q = color(QStringLiteral("Q"), rgb(0, 0, 1));
    const auto e = color(QStringLiteral("E"), rgb(0, 0, 0));
    const auto f = color(QStringLiteral("F"), rgb(1, 1, 1));
    // Two trees: P with D below it and E below D, and Q with F below it.
    d->setParentColor(p);
    e->setParentColor(d);
    f->setParentColor(q);

    EXPECT_EQ(itemNamesOf(DLLibrary::hierarchyForColor(p)), (QStringList{"P", "D", "E"}));
    // E is a descendant of P but was not passed in, so it is left out: the result holds items of
    // the given list alone.
    EXPECT_EQ(itemNamesOf(DLLibrary::colorsInPreorder({d, p})), (QStringList{"P", "D"}));
    // Roots keep their given order, Q before P, and each is followed by its own descendants: Q, F,
    // then P, D, E.
    EXPECT_EQ(itemNamesOf(DLLibrary::colorsInPreorder({f, e, q, d, p})), (QStringList{"Q", "F", "P", "D", "E"}));
    // Colours are reached from their root. P is not in the list, so neither D nor E is reached and
    // the result is empty.
    EXPECT_EQ(itemNamesOf(DLLibrary::colorsInPreorder({d, e})), (QStringList{})) << "root missing";
}

TEST_F(LibraryImport, SystemColoursMatchAcrossOperatingSystems)
{
    const auto blackMac = DLColor::systemColorWithName(QStringLiteral("blackColor"), DLColor::SystemMacOS, library);
    const auto darkText = DLColor::systemColorWithName(QStringLiteral("darkTextColor"), DLColor::SystemIOS, library);
    const auto blackIOS = DLColor::systemColorWithName(QStringLiteral("blackColor"), DLColor::SystemMacOS, library);
    const auto white = DLColor::systemColorWithName(QStringLiteral("whiteColor"), DLColor::SystemMacOS, library);
    ASSERT_TRUE(blackMac && darkText && blackIOS && white);
    // Now there are two colours named "blackColor", one for each system, next to "darkTextColor"
    // on iOS.
    blackIOS->setOperatingSystem(DLColor::SystemIOS);
    // The matching by value below rests on these two having the same value key under different
    // names.
    ASSERT_EQ(blackMac->valueKey(), darkText->valueKey());

    // darkText stands before blackIOS on purpose: a search that took the first equal value would
    // return it instead of the colour with the same name.
    library->setSystemColors({blackMac, darkText, white, blackIOS});
    EXPECT_EQ(library->systemColorMostCompatibleWithSystemColor(*blackMac, DLColor::SystemIOS), blackIOS)
        << "the same name wins over an earlier colour of the same value";
    EXPECT_EQ(library->systemColorMostCompatibleWithSystemColor(*blackMac, DLColor::SystemMacOS), blackMac);
    // There is no macOS colour named "darkTextColor" in the list, so the equal value decides.
    // White has no iOS partner by name or value and gives null.
    EXPECT_EQ(library->systemColorMostCompatibleWithSystemColor(*darkText, DLColor::SystemMacOS), blackMac);
    EXPECT_EQ(library->systemColorMostCompatibleWithSystemColor(*white, DLColor::SystemIOS), nullptr);
    library->setSystemColors({blackMac, darkText, white});
    // Without an iOS colour of the same name, black falls back to the one with the same value.
    EXPECT_EQ(library->systemColorMostCompatibleWithSystemColor(*blackMac, DLColor::SystemIOS), darkText);

    const auto basic = color(QStringLiteral("Plain"), rgb(1, 0, 0));
    // The question makes sense for system colours only; a basic colour breaks the precondition and
    // throws instead of answering null.
    EXPECT_THROW(library->systemColorMostCompatibleWithSystemColor(*basic, DLColor::SystemIOS),
                 platform::PreconditionFailure);
}

TEST_F(LibraryImport, PaletteColourReusesAnEqualBasicColour)
{
    const auto parent = color(QStringLiteral("Parent"), rgb(0.5, 0.5, 0.5));
    const auto derived = color(QStringLiteral("Derived"), rgb(0.25, 0.5, 0.75));
    // derived comes before plain in the list and was given the same value, so a search by value
    // alone would meet it first.
    derived->setParentColor(parent);
    const auto plain = color(QStringLiteral("Plain"), rgb(0.25, 0.5, 0.75));

    // Confirms the setup: if the colour did not count as derived, skipping it below would prove
    // nothing.
    ASSERT_TRUE(derived->isDerived());
    EXPECT_EQ(library->basicUserColorEqualToNSColor(rgb(0.25, 0.5, 0.75)), plain) << "a derived colour is not reused";
    // Being the parent of another colour does not make a colour derived, so it can still be
    // reused.
    EXPECT_EQ(library->basicUserColorEqualToNSColor(rgb(0.5, 0.5, 0.5)), parent);
    EXPECT_EQ(library->basicUserColorEqualToNSColor(rgb(0.1, 0.2, 0.3)), nullptr);
}

} // namespace
