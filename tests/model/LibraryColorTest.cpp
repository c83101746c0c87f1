// Library colours: the derivation operations, the push of a change through
// every derived item, the parent rule, the named colours, value key and
// luminance, undo and coalescing, migration and the archive.

#include "LibraryColorTestSupport.h"

#include "model/library/DLGradient.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"

#include <QRegularExpression>

#include <gmock/gmock.h>

#include <cmath>
#include <random>

// The hand-made archives of the shared test helpers, registered for this program.
DL_DEFINE_CLASS(KeyBag)

using platform::Color;
using platform::RGBA;

namespace {

TEST_F(LibraryColorTest, OperationsDeriveFromTheParentsEffectiveColour)
{
    // A translucent parent shows how highlight and shadow raise the alpha.
    const auto parent = addColor(QStringLiteral("Parent"), rgba(0.2, 0.4, 0.6, 0.5));
    // With the parent at (0.2, 0.4, 0.6, 0.5), a highlight of 0.5 takes half of each component
    // plus 0.5, and treats alpha alike: 0.5 * 0.5 + 0.5 = 0.75. A shadow of 0.5 halves the
    // components and raises alpha the same way. Brightness is the largest component, 0.6, so
    // setting it to 0.3 halves all three. A hue of a third keeps the largest value 0.6 and the
    // smallest 0.2 but hands the largest to green. Copy ignores its amount.
    const struct {
        const char* name;
        int operation;
        double amount;
        RGBA expected;
    } cases[] = {
        {"highlight 0 is the parent", DLColor::Highlight, 0, {0.2, 0.4, 0.6, 0.5}},
        {"highlight 1 is opaque white", DLColor::Highlight, 1, {1, 1, 1, 1}},
        {"highlight blends and raises alpha", DLColor::Highlight, 0.5, {0.6, 0.7, 0.8, 0.75}},
        {"shadow 1 is opaque black", DLColor::Shadow, 1, {0, 0, 0, 1}},
        {"shadow blends and raises alpha", DLColor::Shadow, 0.5, {0.1, 0.2, 0.3, 0.75}},
        {"highlight beyond 1 is limited like the platform blend", DLColor::Highlight, 3, {1, 1, 1, 1}},
        {"opacity sets alpha", DLColor::Opacity, 0.3, {0.2, 0.4, 0.6, 0.3}},
        {"copy", DLColor::Copy, 0.9, {0.2, 0.4, 0.6, 0.5}},
        {"saturation 0 is the grey of its brightness", DLColor::Saturation, 0, {0.6, 0.6, 0.6, 0.5}},
        {"brightness scales the components", DLColor::Brightness, 0.3, {0.1, 0.2, 0.3, 0.5}},
        {"hue of a third turns towards green", DLColor::Hue, 1.0 / 3, {0.2, 0.6, 0.2, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto derived = addDerived(QStringLiteral("Derived"), parent, c.operation, c.amount);
        EXPECT_TRUE(derived->isDerived());
        EXPECT_TRUE(isNearRGBA(derived->nsColor(), c.expected, 1e-12));
        library->removeLibraryItem(derived);
    }
}

TEST_F(LibraryColorTest, AnUnknownOperationKeepsTheEffectiveColour)
{
    const auto parent = addColor(QStringLiteral("Parent"), rgba(0.2, 0.4, 0.6));
    const auto derived = addDerived(QStringLiteral("Derived"), parent, DLColor::Shadow, 0.5);
    const Color before = derived->nsColor();
    // The number 9 matches no operation. The colour calculated last, here the shadow result (0.1,
    // 0.2, 0.3), stays in force instead of falling back to the basic or the parent's colour.
    derived->setOperation(9);
    EXPECT_EQ(derived->nsColor(), before);
    parent->setBasicNSColor(rgba(1, 0, 0));
    EXPECT_EQ(derived->nsColor(), before) << "a parent change does not reach it either";
}

// The hexcone model of the saturation, hue and brightness operations agrees
// with Python's colorsys over colours drawn with a fixed seed.
TEST_F(LibraryColorTest, HSBOperationsMatchPythonColorsys)
{
    DL_REQUIRE_TOOL(havePython(), "/usr/bin/python3");
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto parent = addColor(QStringLiteral("Parent"), rgba(0, 0, 0));
    const int operations[] = {DLColor::Saturation, DLColor::Hue, DLColor::Brightness};
    const auto derived = addDerived(QStringLiteral("Derived"), parent, DLColor::Saturation, 0.5);
    QByteArray input;
    std::vector<Color> ours;
    for (int i = 0; i < 60; ++i) {
        // Initialisers in one declaration run from left to right, so the four draws keep a fixed
        // order. As arguments of a single call they could be evaluated in any order, and the same
        // seed could then give different cases.
        const double r = unit(random), g = unit(random), b = unit(random), t = unit(random);
        const int operation = operations[i % 3];
        // Each setter recalculates the effective colour, so the colour read after the third one
        // reflects the new parent, operation and amount together.
        parent->setBasicNSColor(rgba(r, g, b));
        derived->setOperation(operation);
        derived->setOperationAmount(t);
        ours.push_back(derived->nsColor());
        // Seventeen significant digits carry a double through text without loss, so both sides
        // calculate from identical input.
        input += QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(operation)
                     .arg(r, 0, 'g', 17)
                     .arg(g, 0, 'g', 17)
                     .arg(b, 0, 'g', 17)
                     .arg(t, 0, 'g', 17)
                     .toUtf8();
    }
    // The script knows the operations by number: 3 replaces the saturation, 4 the hue, and the
    // remaining one the brightness. Renumbering the constants means changing the script too. An
    // amount replaces the channel outright instead of scaling it.
    const QString script = QStringLiteral(R"PY(
import colorsys, sys
for line in sys.stdin:
    op, r, g, b, t = line.split()
    h, s, v = colorsys.rgb_to_hsv(float(r), float(g), float(b))
    t = float(t)
    if op == "3": s = t
    elif op == "4": h = t
    else: v = t
    print("%.17g %.17g %.17g" % colorsys.hsv_to_rgb(h, s, v))
)PY");
    QByteArray output;
    ASSERT_TRUE(runPython(script, input, &output));
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(ours.size()));
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const QList<QByteArray> v = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(v.size(), 3);
        EXPECT_TRUE(isNearRGBA(ours[i], {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), 1}, 1e-9))
            << "case " << i << ": " << input.split('\n')[qsizetype(i)].toStdString();
    }
}

TEST_F(LibraryColorTest, AGrandparentChangeReachesEveryDescendantInOneBracket)
{
    const auto grandparent = addColor(QStringLiteral("Base"), rgba(0.2, 0.4, 0.6));
    const auto parent = addDerived(QStringLiteral("Light"), grandparent, DLColor::Highlight, 0.5);
    const auto child = addDerived(QStringLiteral("Lighter"), parent, DLColor::Highlight, 0.5);
    const auto translucent = addDerived(QStringLiteral("Veil"), child, DLColor::Opacity, 0.5);
    const auto gradient = library->addGradientWithName(QStringLiteral("Ramp"), child, grandparent);
    const auto shadow = library->addShadowWithName(QStringLiteral("Drop"), translucent, 1, 1, 2, 0.5);
    // Closing the event here keeps the creation of the items out of what the recorder counts.
    endEvent();

    ChangeRecorder recorder(document);
    grandparent->setBasicNSColor(rgba(1, 0, 0));
    endEvent();
    ASSERT_EQ(recorder.count(), 1);
    const auto& changed = recorder.last()->libraryItemsWithChangedValue();
    // The gradient is reached twice, through the child and through the grandparent, and the shadow
    // sits four links down the chain.
    const std::vector<std::shared_ptr<DLLibraryItem>> reached = {grandparent, parent, child,
                                                                  translucent, gradient, shadow};
    for (const auto& item : reached)
        EXPECT_TRUE(changed.contains(item.get())) << item->name().toStdString();
    // Red becomes (1, 0.5, 0.5) in the parent and (1, 0.75, 0.75) in the child. The veil keeps
    // that with alpha 0.5, and the shadow multiplies its own 0.5 into it, which gives 0.25.
    EXPECT_TRUE(isNearRGBA(child->nsColor(), {1, 0.75, 0.75, 1}));
    EXPECT_TRUE(isNearRGBA(translucent->nsColor(), {1, 0.75, 0.75, 0.5}));
    EXPECT_TRUE(isNearRGBA(gradient->nsGradient().interpolatedColorAtLocation(1), {1, 0, 0, 1}));
    EXPECT_TRUE(isNearRGBA(*shadow->nsShadow().shadowColor(), {1, 0.75, 0.75, 0.25}));
}

TEST_F(LibraryColorTest, ParentsThatCloseACycleAreRefused)
{
    const auto a = addColor(QStringLiteral("A"), rgba(0.5, 0, 0));
    const auto b = addDerived(QStringLiteral("B"), a, DLColor::Shadow, 0.2);
    const auto c = addDerived(QStringLiteral("C"), b, DLColor::Shadow, 0.2);
    // B derives from A and C from B. A parent is refused when it is the colour itself or descends
    // from it, since the push of a change would then go round in a circle.
    const struct {
        const char* name;
        std::shared_ptr<DLColor> color;
        std::shared_ptr<DLColor> parent;
    } cases[] = {{"itself", a, a}, {"its child", a, b}, {"its grandchild", a, c}, {"a derived one itself", b, b}};
    for (const auto& x : cases) {
        SCOPED_TRACE(x.name);
        const auto before = x.color->parentColor();
        EXPECT_FALSE(x.color->isValidParentColor(x.parent));
        try {
            x.color->setParentColor(x.parent);
            // Reached when the setter returns normally. ADD_FAILURE records the failure and goes
            // on, so the check of the unchanged parent below still runs.
            ADD_FAILURE() << "no precondition failure";
        } catch (const platform::PreconditionFailure& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(
                                      "Setting this color as a parent color would lead to a cycle in color derivations!"));
        }
        EXPECT_EQ(x.color->parentColor(), before);
    }
    EXPECT_TRUE(c->isTransitivelyDerivedFromColor(*a));
    EXPECT_FALSE(a->isTransitivelyDerivedFromColor(*c));
    EXPECT_TRUE(c->isValidParentColor(library->nullItem()));
    c->setParentColor(a);  // a sibling move is fine
    EXPECT_EQ(c->parentColor(), a);
}

TEST_F(LibraryColorTest, ReplacingTheParentKeepsTheLookOrFollowsTheNewColour)
{
    const auto parent = addColor(QStringLiteral("Parent"), rgba(0.2, 0.4, 0.6));
    const auto other = addColor(QStringLiteral("Other"), rgba(0, 0, 1));
    const auto derived = addDerived(QStringLiteral("Derived"), parent, DLColor::Highlight, 0.5);
    const Color look = derived->nsColor();
    const auto gradient = library->addGradientWithName(QStringLiteral("G"), parent, other);
    endEvent();

    // A gradient cannot serve as a parent colour, so the colour becomes a basic one. Its
    // calculated look is written into the basic value; otherwise it would jump back to whatever
    // was stored there before.
    derived->replaceLibraryItem(parent, gradient);
    EXPECT_FALSE(derived->isDerived());
    EXPECT_EQ(derived->parentColor(), DLNullItem::nullItem());
    EXPECT_EQ(derived->nsColor(), look);
    EXPECT_EQ(derived->basicNSColor(), look);

    const auto again = addDerived(QStringLiteral("Again"), parent, DLColor::Highlight, 0.5);
    library->removeLibraryItem(parent);
    EXPECT_FALSE(again->isDerived()) << "removal keeps the look too";
    EXPECT_EQ(again->nsColor(), look);

    const auto moved = addDerived(QStringLiteral("Moved"), other, DLColor::Highlight, 0.5);
    const auto target = addColor(QStringLiteral("Target"), rgba(0, 0, 0));
    // A colour is a usable replacement, so the derivation stays and the look follows: half of
    // black plus half of white is mid grey.
    moved->replaceLibraryItem(other, target);
    EXPECT_EQ(moved->parentColor(), target);
    EXPECT_TRUE(isNearRGBA(moved->nsColor(), {0.5, 0.5, 0.5, 1}));
}

TEST_F(LibraryColorTest, NamedColoursByOperatingSystem)
{
    // The system is a set of bits. With both set, the result in these rows agrees with macOS
    // alone: redColor is found and lightTextColor, which is found for iOS, is not.
    const struct {
        const char* name;
        int system;
        bool found;
        RGBA expected;
    } cases[] = {
        {"lightTextColor", DLColor::SystemIOS, true, {1, 1, 1, 0.6}},
        {"lightTextColor", DLColor::SystemMacOS, false, {}},
        {"lightTextColor", DLColor::SystemMacOS | DLColor::SystemIOS, false, {}},
        {"darkTextColor", DLColor::SystemIOS, true, {0, 0, 0, 1}},
        {"groupTableViewBackgroundColor", DLColor::SystemIOS, true, {0, 0, 0, 0}},
        {"redColor", DLColor::SystemIOS, false, {}},
        {"redColor", DLColor::SystemMacOS, true, {1, 0, 0, 1}},
        {"redColor", DLColor::SystemMacOS | DLColor::SystemIOS, true, {1, 0, 0, 1}},
        {"clearColor", DLColor::SystemMacOS, true, {0, 0, 0, 0}},
        {"headerTextColor", DLColor::SystemMacOS, true, {0, 0, 0, 1}},
        {"noSuchColor", DLColor::SystemMacOS, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " bits " + std::to_string(c.system));
        testsupport::LogCapture log;
        const auto color = DLColor::nsColorWithName(QString::fromLatin1(c.name), c.system);
        ASSERT_EQ(color.has_value(), c.found);
        EXPECT_TRUE(log.lines.isEmpty()) << "unknown names are silent";
        if (color) {
            EXPECT_EQ(color->colorSpace(), platform::ColorSpace::SRGB);
            EXPECT_TRUE(isNearRGBA(*color, c.expected, 1e-12));
        }
        const auto item = DLColor::systemColorWithName(QString::fromLatin1(c.name), c.system);
        ASSERT_EQ(bool(item), c.found);
        if (item) {
            EXPECT_TRUE(item->isSystem());
            EXPECT_FALSE(item->isEditable());
            EXPECT_EQ(item->usage(), 0);
            EXPECT_EQ(item->nsColor(), *color);
        }
    }

    testsupport::LogCapture log;
    // An unknown system bit gets a log line and no colour, whereas no bit at all breaks a
    // precondition and throws.
    EXPECT_FALSE(DLColor::nsColorWithName(QStringLiteral("redColor"), 4));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("UNKNOWN COLOR")});
    EXPECT_THROW(DLColor::nsColorWithName(QStringLiteral("redColor"), 0), platform::PreconditionFailure);
    EXPECT_FALSE(DLColor::colorWithName(QStringLiteral("None"), std::nullopt)) << "no colour without a value";
}

TEST_F(LibraryColorTest, ValueKeyAndLuminance)
{
    // The key packs four truncated bytes, red lowest, then green, blue and alpha: 0.5 * 255 =
    // 127.5 gives 127, 0.999 gives 254 and 0.002 gives 0. Opaque white fills all 32 bits. The
    // contrast value weighs the stored components by 0.299, 0.587 and 0.114 and leaves alpha out;
    // the physical one undoes the sRGB curve first, so 0.5 becomes about 0.214.
    const struct {
        const char* name;
        Color color;
        // Alpha in the top byte reaches 255 * 16777216, more than a signed 32-bit integer holds,
        // which is why the figures below use ULL.
        quint64 key;
        double contrast;
        double physical;
    } cases[] = {
        {"opaque white", rgba(1, 1, 1), 4294967295ULL, 1, 1},
        {"clear black", rgba(0, 0, 0, 0), 0, 0, 0},
        {"opaque red", rgba(1, 0, 0), 255 + 16777216ULL * 255, 0.299, 0.299},
        {"components truncate", rgba(0.5, 0.999, 0.002, 0.5), 127 + 256 * 254 + 16777216ULL * 127,
         0.299 * 0.5 + 0.587 * 0.999 + 0.114 * 0.002, -1},
        {"mid grey is darker in linear light", rgba(0.5, 0.5, 0.5), 127 + 256 * 127 + 65536 * 127 + 16777216ULL * 255,
         0.5, 0.21404114048223255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto color = DLColor::colorWithName(QStringLiteral("C"), c.color);
        EXPECT_EQ(color->valueKey(), c.key);
        EXPECT_NEAR(color->contrastLuminance(), c.contrast, 1e-12);
        if (c.physical >= 0) {
            EXPECT_NEAR(color->physicalLuminance(), c.physical, 1e-4);
        }
    }
}

TEST_F(LibraryColorTest, SettersUndoWithTheirActionNamesAndCoalesce)
{
    const auto parent = addColor(QStringLiteral("Parent"), rgba(0.2, 0.4, 0.6));
    const auto derived = addDerived(QStringLiteral("Derived"), parent, DLColor::Highlight, 0.5);
    const Color original = derived->nsColor();

    // A slider drag: many amounts, one undo step.
    undo().beginUndoGrouping();
    for (double amount : {0.6, 0.7, 0.8, 0.9})
        derived->setOperationAmount(amount);
    undo().endUndoGrouping();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Derived Color Operation Amount"));
    // One undo goes back to the 0.5 from before the group, not to the 0.8 before the last call,
    // and the effective colour is recalculated along with it.
    undo().undo();
    EXPECT_EQ(derived->operationAmount(), 0.5);
    EXPECT_EQ(derived->nsColor(), original);

    undo().beginUndoGrouping();
    for (const Color& c : {rgba(1, 0, 0), rgba(0, 1, 0), rgba(0, 0, 1)})
        parent->setBasicNSColor(c);
    undo().endUndoGrouping();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Basic Color"));
    undo().undo();
    EXPECT_EQ(parent->basicNSColor(), rgba(0.2, 0.4, 0.6));
    EXPECT_EQ(derived->nsColor(), original);

    // The operation registers every call: two undos inside one group restore it.
    undo().beginUndoGrouping();
    derived->setOperation(DLColor::Shadow);
    derived->setOperation(DLColor::Copy);
    undo().endUndoGrouping();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Derived Color Operation"));
    // The registered calls are undone in reverse, from Copy to Shadow to Highlight; the other
    // order would end on Shadow.
    undo().undo();
    EXPECT_EQ(derived->operation(), DLColor::Highlight);
    EXPECT_EQ(derived->nsColor(), original);

    // Setting the null item is how a colour is detached; undoing it restores the link, and with it
    // the derived look.
    derived->setParentColor(library->nullItem());
    endEvent();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Parent Color"));
    EXPECT_FALSE(derived->isDerived());
    undo().undo();
    EXPECT_EQ(derived->parentColor(), parent);
    EXPECT_EQ(derived->nsColor(), original);
}

TEST_F(LibraryColorTest, ConstructionRegistersNoUndo)
{
    const int steps = undo().undoStepCount();
    // A library passed at construction is remembered, yet no undo step arises, since a value being
    // built is not an edit by the user.
    const auto color = DLColor::colorWithName(QStringLiteral("Loose"), Color::blueColor(), library);
    EXPECT_EQ(undo().undoStepCount(), steps);
    EXPECT_EQ(color->library(), library);
    // These defaults take effect as soon as a parent is set: a highlight of 0.5.
    EXPECT_EQ(color->operation(), DLColor::Highlight);
    EXPECT_EQ(color->operationAmount(), 0.5);
    EXPECT_EQ(color->parentColor(), DLNullItem::nullItem());
    EXPECT_EQ(color->basicNSColor().colorSpace(), platform::ColorSpace::SRGB);
}

// A fully transparent colour shows the white and the black half of the
// preview inside its ring; nothing outside the ring.
TEST_F(LibraryColorTest, ThumbnailShowsTranslucencyOverWhiteAndBlack)
{
    const auto clear = addColor(QStringLiteral("Clear"), rgba(0, 0, 0, 0));
    const auto image = clear->thumbnail();
    ASSERT_TRUE(image);
    EXPECT_EQ(clear->thumbnail(), image) << "cached";
    ASSERT_EQ(image->representations().size(), 1u);
    // The bitmap belongs to image, which has to stay alive while this reference is used.
    const platform::Bitmap& bitmap = image->representations().front().bitmap;
    // The sample points below are fixed for a picture 32 pixels wide. (10, 10) and (22, 22) lie
    // within 10 pixels of the centre on either side of the diagonal; the corners lie more than 20
    // away.
    ASSERT_EQ(bitmap.pixelsWide(), 32);
    const struct {
        const char* name;
        int x, y;
        platform::RGBA8 pixel;
    } cases[] = {
        {"upper left half is black", 10, 10, {0, 0, 0, 255}},
        {"lower right half is white", 22, 22, {255, 255, 255, 255}},
        {"outside the ring", 0, 0, {0, 0, 0, 0}},
        {"outside the ring, opposite corner", 31, 31, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = bitmap.pixelRGBA8(c.x, c.y);
        EXPECT_EQ(p, c.pixel) << int(p.r) << " " << int(p.g) << " " << int(p.b) << " " << int(p.a);
    }
    // The ring: black at 0.525 over the (clear) colour, on the white half.
    const auto ring = bitmap.pixelRGBA8(29, 16);
    EXPECT_LT(ring.r, 200);
    EXPECT_GT(ring.a, 0);
    clear->setBasicNSColor(rgba(1, 0, 0));
    EXPECT_NE(clear->thumbnail(), image) << "dropped when the colour changes";
}

TEST_F(LibraryColorTest, GenericRGBComponentsMigrateToSRGB)
{
    const auto user = addColor(QStringLiteral("User"), rgba(0.8, 0.5, 0.1, 0.7));
    const auto system = library->systemColors().front();
    const Color systemBefore = system->basicNSColor();
    user->migrateComponentsFromGenericRGBtoSRGB();
    system->migrateComponentsFromGenericRGBtoSRGB();
    // The same four numbers read as calibrated RGB and converted give the expected result, so no
    // figures have to be written out.
    const auto expected = Color::colorWithCalibratedRed(0.8, 0.5, 0.1, 0.7).colorUsingColorSpace(platform::ColorSpace::SRGB);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(isNearRGBA(user->basicNSColor(), expected->srgbComponents(), 1e-9));
    EXPECT_FALSE(isNearRGBA(user->basicNSColor(), {0.8, 0.5, 0.1, 0.7}, 1e-3)) << "the gamma differs";
    EXPECT_EQ(user->nsColor(), user->basicNSColor());
    EXPECT_EQ(system->basicNSColor(), systemBefore);
}

TEST_F(LibraryColorTest, ArchiveKeepsKindsAndReadsTheAmountAsSinglePrecision)
{
    const auto parent = addColor(QStringLiteral("Parent"), rgba(0.2, 0.4, 0.6, 0.9));
    const auto derived = addDerived(QStringLiteral("Derived"), parent, DLColor::Shadow, 0.1);
    const auto back = roundTrip(derived);
    ASSERT_TRUE(back);
    // The amount passes through single precision, where 0.1 becomes 0.100000001490116. Both
    // comparisons are exact on purpose, since a value read in double precision would give 0.1 and
    // fail.
    EXPECT_EQ(back->operationAmount(), double(0.1f));
    EXPECT_EQ(back->operationAmount(), 0.100000001490116119384765625);
    EXPECT_EQ(back->operation(), DLColor::Shadow);
    ASSERT_TRUE(back->isDerived());
    const auto backParent = std::dynamic_pointer_cast<DLColor>(back->parentColor());
    ASSERT_TRUE(backParent);
    EXPECT_EQ(backParent->nsColor(), parent->nsColor());
    // The shifted amount moves the components by around 1e-9, which an exact comparison would not
    // forgive.
    EXPECT_TRUE(isNearRGBA(back->nsColor(), derived->nsColor().srgbComponents(), 1e-7));
    EXPECT_EQ(backParent->parentColor(), DLNullItem::nullItem());

    const auto system = DLColor::systemColorWithName(QStringLiteral("lightTextColor"), DLColor::SystemIOS);
    const auto systemBack = roundTrip(system);
    ASSERT_TRUE(systemBack);
    EXPECT_EQ(systemBack->operatingSystem(), DLColor::SystemIOS);
    EXPECT_TRUE(isNearRGBA(systemBack->nsColor(), {1, 1, 1, 0.6}));
}

TEST_F(LibraryColorTest, DamagedParentsReadAsBasicColours)
{
    auto colorBag = [](const QString& name, std::function<void(platform::KeyedArchiver&)> parent,
                       const Color& basic) {
        // The bag writes the fields of a colour by hand, which allows archives that the setters
        // would refuse to produce. The parent writer sits at index 3, and the cyclic case below
        // relies on that position.
        auto bag = std::make_shared<KeyBag>();
        bag->writers = {
            [name](platform::KeyedArchiver& a) { a.encodeString(name, QStringLiteral("name")); },
            [](platform::KeyedArchiver& a) { a.encodeInteger(DLColor::Shadow, QStringLiteral("operation")); },
            [](platform::KeyedArchiver& a) { a.encodeDouble(0.5, QStringLiteral("operationAmount")); },
            parent,
            [basic](platform::KeyedArchiver& a) { platform::encodeColor(a, basic, QStringLiteral("basicNSColor")); },
        };
        return bag;
    };

    // Parent is a system colour: such a reference reads as none.
    const auto system = DLColor::systemColorWithName(QStringLiteral("blueColor"), 3);
    // With the system parent read as none, the colour falls back on its stored basic value and
    // ignores the shadow of 0.5.
    const auto onSystem = decodeAs<DLColor>(colorBag(
        QStringLiteral("OnSystem"),
        [system](platform::KeyedArchiver& a) { a.encodeObject(system, QStringLiteral("parentColor")); },
        rgba(0.3, 0.6, 0.9, 0.8))->writers);
    ASSERT_TRUE(onSystem);
    EXPECT_FALSE(onSystem->isDerived());
    EXPECT_TRUE(isNearRGBA(onSystem->nsColor(), {0.3, 0.6, 0.9, 0.8}));

    // A's parent B, B's parent A: the colour closing the circle stands alone
    // with its stored value, and the reader says so.
    auto a = colorBag(QStringLiteral("A"), {}, rgba(1, 0, 0));
    auto b = colorBag(QStringLiteral("B"), {}, rgba(0, 1, 0));
    // The writers are owned by the bags, so capturing shared pointers would let the two keep each
    // other alive for good. Locking succeeds as long as a and b are in scope.
    std::weak_ptr<KeyBag> weakA = a, weakB = b;
    a->writers[3] = [weakB](platform::KeyedArchiver& c) { c.encodeObject(weakB.lock(), QStringLiteral("parentColor")); };
    b->writers[3] = [weakA](platform::KeyedArchiver& c) { c.encodeObject(weakA.lock(), QStringLiteral("parentColor")); };
    testsupport::LogCapture log;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(a);
    platform::KeyedUnarchiver coder(data);
    // The archive names the class KeyBag; this makes the reader build a DLColor from each such
    // record.
    coder.setClass(QStringLiteral("DLColor"), QStringLiteral("KeyBag"));
    std::vector<std::shared_ptr<DLColor>> read;
    // The handler notes the colours in the order they are finished and hands each object back
    // unchanged.
    coder.setDidDecodeObjectHandler([&read](const platform::ObjectPtr& object) {
        if (auto color = std::dynamic_pointer_cast<DLColor>(object))
            read.push_back(color);
        return object;
    });
    const auto decodedA = coder.decodeObjectOfClass<DLColor>(QStringLiteral("root"));
    EXPECT_FALSE(coder.hasError()) << coder.errorMessage().toStdString();
    ASSERT_TRUE(decodedA);
    ASSERT_EQ(read.size(), 2u);
    // Reading A needs its parent B first, and B refers back to the unfinished A and accepts it.
    // When A then takes B as its parent the circle would close, so A is the one left basic with
    // its stored red.
    const auto decodedB = read.front();  // finished first, inside A
    EXPECT_EQ(decodedB->name(), QStringLiteral("B"));
    EXPECT_EQ(decodedB->parentColor(), decodedA);
    EXPECT_FALSE(decodedA->isDerived());
    EXPECT_TRUE(isNearRGBA(decodedA->nsColor(), {1, 0, 0, 1}));
    EXPECT_FALSE(decodedA->isTransitivelyDerivedFromColor(*decodedB));
    EXPECT_TRUE(decodedB->isTransitivelyDerivedFromColor(*decodedA));
    // One message is expected for the cycle, not one for each colour in it.
    EXPECT_EQ(log.lines.filter(QRegularExpression(QStringLiteral("\"A\" closes a cycle"))).size(), 1) << log.lines.join('\n').toStdString();
}

} // namespace
