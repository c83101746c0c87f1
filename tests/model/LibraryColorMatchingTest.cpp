// Colour matching: the two distances, the guess of a derivation for a
// wanted look, reparenting that keeps the look, equivalence and import.

#include "LibraryColorTestSupport.h"

#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <cmath>
#include <functional>

using platform::Color;

namespace {

TEST_F(LibraryColorTest, DistancesCompareLooksOverLightAndDarkGround)
{
    // By the expected figures, the plain distance sums squared differences with the colours laid
    // over white and over black, then takes the root. Greys 0.2 and 0.6 differ by 0.4 on both
    // grounds, giving sqrt(0.16 + 0.16). Half-transparent black matches mid grey over white and is
    // 0.5 away over black, giving 0.5. The hue variant uses no ground: there the last pair differs
    // by 0.5 in brightness and 0.5 in alpha.
    const struct {
        const char* name;
        Color a;
        Color b;
        double fitness;  // negative: only compared below
        double withHue;
    } cases[] = {
        {"a colour to itself", rgba(0.3, 0.5, 0.7, 0.4), rgba(0.3, 0.5, 0.7, 0.4), 0, 0},
        // Hue does not wrap: the two reds lie at both ends of the scale.
        {"hue 0 and hue 0.99", Color::colorWithHue(0, 1, 1), Color::colorWithHue(0.99, 1, 1),
         std::sqrt(2 * 4 * 0.99 * 0.99), 9.9},
        {"grey levels", rgba(0.2, 0.2, 0.2), rgba(0.6, 0.6, 0.6), std::sqrt(2 * 0.16), 0.4},
        // Over white both are mid grey; over black only the opaque one is.
        {"half-transparent black and opaque mid grey", rgba(0, 0, 0, 0.5), rgba(0.5, 0.5, 0.5), 0.5,
         std::sqrt(0.25 + 0.25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DLColor::matchFitnessBetweenColor1(c.a, c.b), c.fitness, 1e-9);
        EXPECT_NEAR(DLColor::matchFitnessBetweenColor1(c.b, c.a), c.fitness, 1e-9);
        EXPECT_NEAR(DLColor::matchFitnessWithHueBetweenColor1(c.a, c.b), c.withHue, 1e-9);
    }
}

TEST_F(LibraryColorTest, GuessesTheDerivationThatReachesTheWantedColour)
{
    const Color base = rgba(0.8, 0.2, 0.2);  // saturated, brightness 0.8
    // Seven tenths of the base plus three tenths of white gives (0.86, 0.44, 0.44), exactly what a
    // highlight of 0.3 produces.
    const Color tint = rgba(0.8 * 0.7 + 0.3, 0.2 * 0.7 + 0.3, 0.2 * 0.7 + 0.3);
    const Color bright = rgba(1, 0, 0);
    // This is both a highlight of 0.4 and a saturation of 0.6 on pure red; the table expects the
    // saturation, so the preference between equal matches is fixed here.
    const Color brightTint = rgba(1, 0.4, 0.4);
    // Several rows can be reached by more than one operation, so they pin down the choice as well
    // as the amount. Half the base, (0.4, 0.1, 0.1), is a shadow of 0.5 but also a brightness of
    // 0.4, and the brightness must win. The amount is the target value itself and not a ratio:
    // 0.4, not 0.5.
    const struct {
        const char* name;
        Color base;
        Color wanted;
        int operation;
        double amount;
    } cases[] = {
        {"the base itself: opacity, first to reach 0", base, base, DLColor::Opacity, 1},
        {"a translucent base itself keeps its alpha", rgba(0.8, 0.2, 0.2, 0.4), rgba(0.8, 0.2, 0.2, 0.4),
         DLColor::Opacity, 0.4},
        {"a translucent copy", base, rgba(0.8, 0.2, 0.2, 0.25), DLColor::Opacity, 0.25},
        {"a tint of a base below full brightness", base, tint, DLColor::Highlight, 0.3},
        {"a tint of a base at full brightness", bright, brightTint, DLColor::Saturation, 0.6},
        {"the base with lower brightness", base, rgba(0.4, 0.1, 0.1), DLColor::Brightness, 0.4},
        {"the base with another hue", base, Color::colorWithHue(0.5, 0.75, 0.8), DLColor::Hue, 0.5},
        {"a lighter grey from a grey", rgba(0.3, 0.3, 0.3), rgba(0.6, 0.6, 0.6), DLColor::Brightness, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1, which no row expects, makes an output left unwritten show up as a
        // mismatch.
        int operation = -1;
        double amount = -1;
        DLColor::getBestOperation(&operation, &amount, c.base, c.wanted);
        EXPECT_EQ(operation, c.operation);
        EXPECT_NEAR(amount, c.amount, 1e-9);
    }

    // A white base has no room for a highlight: the level is 0, never a
    // division by zero.
    int operation = -1;
    double amount = -1;
    // Working a highlight level back from white would divide by 1 - 1, the room left above the
    // base. The wanted colour differs in both brightness and alpha, so no exact match is
    // available.
    DLColor::getBestOperation(&operation, &amount, rgba(1, 1, 1), rgba(0.9, 0.9, 0.9, 0.5));
    EXPECT_NE(operation, DLColor::Highlight);
    EXPECT_TRUE(std::isfinite(amount));
}

TEST_F(LibraryColorTest, ReparentingKeepsTheLook)
{
    const auto base = addColor(QStringLiteral("Base"), rgba(0.8, 0.2, 0.2));
    const struct {
        const char* name;
        Color look;
        int operation;
    } cases[] = {
        {"a tint becomes a highlight", rgba(0.86, 0.44, 0.44), DLColor::Highlight},
        {"a darker shade becomes a brightness", rgba(0.4, 0.1, 0.1), DLColor::Brightness},
        {"a see-through copy becomes an opacity", rgba(0.8, 0.2, 0.2, 0.5), DLColor::Opacity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto color = addColor(QStringLiteral("Dropped"), c.look);
        // One call sets the parent, the guessed operation and its amount. Since the colour was
        // basic before, there is no derivation to keep and the operation is worked out from the
        // look.
        color->setGuessedOperationOrNsColorWhileSettingParentColor(base);
        endEvent();
        EXPECT_EQ(color->parentColor(), base);
        EXPECT_EQ(color->operation(), c.operation);
        EXPECT_LT(DLColor::matchFitnessBetweenColor1(color->nsColor(), c.look), 1e-9);
        // One user action: a single undo returns the basic colour.
        undo().undo();
        EXPECT_FALSE(color->isDerived());
        EXPECT_EQ(color->nsColor(), c.look);
        undo().redo();
        EXPECT_EQ(color->parentColor(), base);

        // Dropped onto nothing, it keeps its exact look as a basic colour.
        const Color derivedLook = color->nsColor();
        color->setGuessedOperationOrNsColorWhileSettingParentColor(DLNullItem::nullItem());
        endEvent();
        EXPECT_FALSE(color->isDerived());
        EXPECT_EQ(color->nsColor(), derivedLook);
    }

    // A derived colour moving to another parent keeps operation and amount.
    const auto other = addColor(QStringLiteral("Other"), rgba(0, 0, 1));
    const auto derived = addDerived(QStringLiteral("Derived"), base, DLColor::Shadow, 0.25);
    // An existing derivation is not guessed again, so here the look does change: a shadow of 0.25
    // on blue gives (0, 0, 0.75).
    derived->setGuessedOperationOrNsColorWhileSettingParentColor(other);
    EXPECT_EQ(derived->parentColor(), other);
    EXPECT_EQ(derived->operation(), DLColor::Shadow);
    EXPECT_EQ(derived->operationAmount(), 0.25);
}

TEST_F(LibraryColorTest, EquivalenceComparesKindValuesAndParents)
{
    const auto parent = DLColor::colorWithName(QStringLiteral("Base"), rgba(0.2, 0.4, 0.6));
    const auto parentCopy = DLColor::colorWithName(QStringLiteral("Base 2"), rgba(0.2, 0.4, 0.6));
    const auto otherParent = DLColor::colorWithName(QStringLiteral("Base"), rgba(0.2, 0.4, 0.7));
    // Each colour made here keeps black as its basic value. The basic black colour named Tone in
    // the table thus shares name and basic value with the reference, leaving the derivation as the
    // difference.
    auto derived = [](const QString& name, const std::shared_ptr<DLColor>& parent, int operation, double amount) {
        auto color = DLColor::colorWithName(name, rgba(0, 0, 0));
        color->setOperation(operation);
        color->setOperationAmount(amount);
        color->setParentColor(parent);
        return color;
    };
    const auto reference = derived(QStringLiteral("Tone"), parent, DLColor::Highlight, 0.5);
    // Names are compared without a trailing number such as the 2 in Base 2, and amounts with a
    // tolerance between 0.0009 and 0.002. Parents are compared by equivalence too, not by
    // identity, so Base and Base 2 with equal values serve as the same parent. The last row has
    // equal names and values and differs in kind.
    const struct {
        const char* name;
        std::shared_ptr<DLColor> a;
        std::shared_ptr<DLColor> b;
        bool equivalent;
    } cases[] = {
        {"a name with a trailing number and equal values", parent, parentCopy, true},
        {"different basic colours", parent, otherParent, false},
        {"different names", parent, DLColor::colorWithName(QStringLiteral("Other"), rgba(0.2, 0.4, 0.6)), false},
        {"amounts 0.5 and 0.5009", reference, derived(QStringLiteral("Tone"), parent, DLColor::Highlight, 0.5009), true},
        {"amounts 0.5 and 0.502", reference, derived(QStringLiteral("Tone"), parent, DLColor::Highlight, 0.502), false},
        {"different operations", reference, derived(QStringLiteral("Tone"), parent, DLColor::Shadow, 0.5), false},
        {"equivalent parents", reference, derived(QStringLiteral("Tone 3"), parentCopy, DLColor::Highlight, 0.5), true},
        {"parents of other values", reference, derived(QStringLiteral("Tone"), otherParent, DLColor::Highlight, 0.5),
         false},
        {"derived and basic", reference, DLColor::colorWithName(QStringLiteral("Tone"), rgba(0, 0, 0)), false},
        {"user and system colour", DLColor::colorWithName(QStringLiteral("redColor"), rgba(1, 0, 0)),
         DLColor::systemColorWithName(QStringLiteral("redColor"), 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->isEquivalentTo(*c.b), c.equivalent);
        // Equivalence has to hold in both directions, or the outcome of a search would depend on
        // which item asks.
        EXPECT_EQ(c.b->isEquivalentTo(*c.a), c.equivalent);
    }
}

TEST_F(LibraryColorTest, ImportMergesTheParentChainIntoEquivalentColours)
{
    const auto base = addColor(QStringLiteral("Base"), rgba(0.2, 0.4, 0.6));

    // Made in another document: a base equal to ours and a tone derived from it.
    const auto otherLibrary = foreignLibrary();
    const auto foreignBase = otherLibrary->addColorWithName(QStringLiteral("Base"), rgba(0.2, 0.4, 0.6));
    const auto foreignTone = otherLibrary->addColorWithName(QStringLiteral("Tone"), rgba(0, 0, 0));
    foreignTone->setParentColor(foreignBase);

    // Importing takes the parent along. The library goes from one colour to two, not three: the
    // tone is new while its parent resolves to the existing Base.
    const auto imported = std::dynamic_pointer_cast<DLColor>(foreignTone->importedToLibrary(*library));
    endEvent();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->library(), library);
    EXPECT_EQ(imported->parentColor(), base) << "the parent merged into the equivalent colour";
    EXPECT_EQ(library->colors().size(), 2u);

    // Found again rather than added twice.
    EXPECT_EQ(imported->importedToLibrary(*library), imported);
    EXPECT_EQ(library->colors().size(), 2u);

    // Forced, a copy is added beside it, its parent still merged.
    const auto foreignCopy = otherLibrary->addColorWithName(QStringLiteral("Tone"), rgba(0, 0, 0));
    foreignCopy->setParentColor(foreignBase);
    // The true argument applies to the item itself and not to its parent: the count goes from 2 to
    // 3, where forcing the parent as well would give 4.
    const auto forced = std::dynamic_pointer_cast<DLColor>(foreignCopy->importedToLibrary(*library, true));
    endEvent();
    ASSERT_TRUE(forced);
    EXPECT_EQ(library->colors().size(), 3u);
    EXPECT_EQ(forced->parentColor(), base);
}

// The search through the index of names must choose what a walk through every
// list chooses: the first equivalent item of the same name, else the last
// equivalent one, while the lists grow, shrink and their items are renamed.
TEST_F(LibraryColorTest, EquivalentItemIsThePlainSearchsChoice)
{
    const auto plainSearch = [this](const DLLibraryItem& item) {
        // The order of these lists decides both which item is first and which is last, so it is
        // part of the behaviour being compared.
        std::vector<std::shared_ptr<DLLibraryItem>> walk;
        const auto append = [&walk](const auto& list) { walk.insert(walk.end(), list.begin(), list.end()); };
        append(library->colors());
        append(library->systemColors());
        append(library->gradients());
        append(library->shadows());
        append(library->images());
        append(library->variables());
        std::shared_ptr<DLLibraryItem> last;
        for (const auto& candidate : walk) {
            if (!candidate->isEquivalentTo(item))
                continue;
            if (candidate->name() == item.name())
                return candidate;
            // Overwritten by each further match, so the last one remains if no name fits exactly;
            // with no match at all it stays null, and the library must return null too.
            last = candidate;
        }
        return last;
    };
    const auto red = rgba(1, 0, 0);
    const auto blue = rgba(0, 0, 1);
    const auto otherLibrary = foreignLibrary();
    const std::shared_ptr<DLLibraryItem> probes[] = {
        DLColor::colorWithName(QStringLiteral("Ink"), red),
        DLColor::colorWithName(QStringLiteral("Ink 5"), red),
        DLColor::colorWithName(QStringLiteral("Ink2"), red),
        DLColor::colorWithName(QStringLiteral("Ink"), blue),
        DLColor::colorWithName(QStringLiteral("Paper"), red),
        DLColor::colorWithName(QStringLiteral("Ink"), rgba(0, 1, 0)),
        DLColor::colorWithName(QStringLiteral("blackColor"), rgba(0, 0, 0)),
        library->blackColor(),
        otherLibrary->addGradientWithName(QStringLiteral("Ink"), otherLibrary->blackColor(), otherLibrary->whiteColor()),
    };
    // The steps address these by index: 0, 2 and 3 are red, 1 is blue and 4 is the red Paper.
    // Holding them here also keeps a removed colour alive for the steps after it.
    std::vector<std::shared_ptr<DLColor>> added;
    // The steps build on one another and their order matters. Once colour 0 has been renamed to
    // Paper, colour 2 is the first one called Ink, so removing it forces the search to settle on
    // another match.
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"an empty library", [] {}},
        {"several equivalent colours under numbered names",
         [&] {
             for (const auto& value : {red, blue, red, red})
                 added.push_back(addColor(QStringLiteral("Ink"), value));
             added.push_back(addColor(QStringLiteral("Paper"), red));
         }},
        {"two colours of one name", [&] { added[2]->setName(QStringLiteral("Ink")); }},
        {"a colour renamed into the family", [&] { added[4]->setName(QStringLiteral("Ink 9")); }},
        {"a colour renamed out of it", [&] { added[0]->setName(QStringLiteral("Paper")); }},
        {"the first of the same name removed", [&] { library->removeLibraryItem(added[2]); }},
        {"the removal undone", [&] { endEvent(); undo().undo(); }},
        {"a gradient and a copy of a system colour",
         [&] {
             library->addGradientWithName(QStringLiteral("Ink 4"), library->blackColor(), library->whiteColor());
             library->addLibraryItem(library->blackColor());
         }},
        {"items added by the search itself",
         [&] {
             library->equivalentItemOrAddedItem(DLColor::colorWithName(QStringLiteral("Ink"), rgba(0, 1, 0)));
             library->equivalentItemOrAddedItem(DLColor::colorWithName(QStringLiteral("Ink 2"), blue));
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (const auto& probe : probes) {
            SCOPED_TRACE(probe->name().toStdString());
            // The same object is required, not merely an equivalent one.
            EXPECT_EQ(library->equivalentItem(*probe), plainSearch(*probe));
        }
    }
}

} // namespace
