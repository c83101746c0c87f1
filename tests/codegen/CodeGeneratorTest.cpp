// The generator interface: dispatch to the target factories with each
// target's own options, the widened selection and its lists in canvas
// order, indentation, warnings, image files, flip-aware angles and outlines.

#include "CodegenTestSupport.h"
#include "codegen/DLCode.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

// Puts the factories back as they were when the test ends.
class FactoriesScope {
public:
    // Copies the whole factory table on entry. A test then declares this first and may overwrite
    // any entry with lambdas that capture its locals by reference. The destructor assigns the copy
    // back, so no such lambda stays in the shared table after the test's locals are gone, even
    // when an assertion ends the test early.
    FactoriesScope() : m_saved(DLCode::targetFactories()) {}
    ~FactoriesScope() { DLCode::targetFactories() = m_saved; }

private:
    // Held by value: a reference to the live table would change along with it and leave nothing to
    // restore.
    DLCodeTargetFactories m_saved;
};

// Lists the keys in the order the dictionary's entries give them, without sorting. Comparing the
// result with a QStringList therefore checks the order in which resources were added as well as
// which ones exist.
QStringList keysOf(const platform::ValueDictionary& dictionary)
{
    QStringList keys;
    for (const auto& entry : dictionary.entries())
        keys << entry.first.toString();
    return keys;
}

// Turns numbers into strings because the form of QString::arg that takes several arguments accepts
// only strings. That form fills all the placeholders in one pass, so a "%" inside an inserted text
// is not taken for another placeholder.
QString n(qint64 v)
{
    return QString::number(v);
}

TEST(CodeGeneratorDispatch, EachTargetGetsOnlyItsOwnOptions)
{
    // Must come before the first assignment to the table, so that what it saves is the untouched
    // set of factories.
    FactoriesScope scope;
    QStringList calls;
    // Gives each fake factory a real, non-null generator to return, so the check on the
    // dispatcher's result tells a completed dispatch from a refused one.
    auto made = [] { return std::make_shared<DLCode>(); };
    auto& f = DLCode::targetFactories();
    // Each records the options it receives, and how many graphics were selected.
    f.osxObjectiveC = [&](const auto&, const auto& sel, const auto&, qint64 mm, qint64 osx, const QString& ls) {
        calls << QStringLiteral("osxObjC %1 mm%2 osx%3 %4").arg(n(sel.count()), n(mm), n(osx), ls);
        return made();
    };
    f.iosObjectiveC = [&](const auto&, const auto& sel, const auto&, qint64 mm, qint64 ios, const QString& ls) {
        calls << QStringLiteral("iosObjC %1 mm%2 ios%3 %4").arg(n(sel.count()), n(mm), n(ios), ls);
        return made();
    };
    f.iosMonoTouch = [&](const auto&, const auto& sel, const auto&, const QString& ls, qint64 ios) {
        calls << QStringLiteral("cs %1 %2 ios%3").arg(n(sel.count()), ls, n(ios));
        return made();
    };
    f.canvasJavaScript = [&](const auto&, const auto& sel, const auto&, qint64 res, const QString& ls) {
        calls << QStringLiteral("js %1 res%2 %3").arg(n(sel.count()), n(res), ls);
        return made();
    };
    f.htmlCSS = [&](const auto&, const auto& sel, const auto&) {
        calls << QStringLiteral("html %1").arg(sel.count());
        return made();
    };
    f.svg = [&](const auto&, const auto& sel, const auto&) {
        calls << QStringLiteral("svg %1").arg(sel.count());
        return made();
    };
    f.osxSwift = [&](const auto&, const auto& sel, const auto&, const QString& ls, qint64 osx, qint64 swift) {
        calls << QStringLiteral("osxSwift %1 %2 osx%3 swift%4").arg(n(sel.count()), ls, n(osx), n(swift));
        return made();
    };
    f.iosSwift = [&](const auto&, const auto& sel, const auto&, const QString& ls, qint64 ios, qint64 swift) {
        calls << QStringLiteral("iosSwift %1 %2 ios%3 swift%4").arg(n(sel.count()), ls, n(ios), n(swift));
        return made();
    };
    // This factory takes the canvas alone. Its expected text has no "%1", so the replacement below
    // leaves it as it is and both selections must give the same record.
    f.rulegraft = [&](const std::shared_ptr<DLCanvas>& canvas) {
        calls << QStringLiteral("rules %1").arg(canvas ? canvas->name() : QStringLiteral("none"));
        return made();
    };

    auto canvas = std::make_shared<DLCanvas>();
    canvas->setName(QStringLiteral("Card"));
    auto one = std::make_shared<DLGraphic>();
    auto two = std::make_shared<DLGraphic>();
    // The empty set is there to show that dispatch does not depend on having a selection: the
    // factory is still called, and sees a count of 0.
    const DLObjectSet<DLGraphic> selections[] = {{}, {one, two}};

    // The dispatcher is passed 11, 22, 33, 44 and 55, all different, so a swapped argument shows
    // in the recorded text. The Objective-C rows get 33 for osx and 22 for ios unchanged. The two
    // Swift rows expect 120 and 90 in those places instead, while 44 arrives as given. A new
    // target needs a row here and a recording factory above.
    const struct {
        quint64 target;
        const char* call; // "%1": the selection's size
    } cases[] = {
        {1, "osxObjC %1 mm11 osx33 LS"},   {2, "iosObjC %1 mm11 ios22 LS"}, {4, "cs %1 LS ios22"},
        {8, "js %1 res55 LS"},             {16, "html %1"},                 {32, "svg %1"},
        {64, "osxSwift %1 LS osx120 swift44"}, {128, "iosSwift %1 LS ios90 swift44"},
        {256, "rules Card"},               {512, "rules Card"},
    };
    for (const auto& c : cases) {
        for (const auto& selection : selections) {
            SCOPED_TRACE(testing::Message() << "target " << c.target << ", " << selection.count() << " selected");
            // Both loops share one record, so without this the calls of earlier rounds would still
            // be in the list.
            calls.clear();
            const auto code = DLCode::codeForCanvas(canvas, selection, nullptr, c.target, 11, 22, 33, 44, 55,
                                                    QStringLiteral("LS"));
            EXPECT_TRUE(code);
            // Comparing with a list of exactly one string checks three things together: the right
            // factory ran, it ran once, and no other factory ran. For target 8 with two graphics
            // selected the list must be "js 2 res55 LS".
            EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.call).replace(QStringLiteral("%1"),
                                                                           n(selection.count()))});
        }
    }

    // Codes outside the table, or a target whose generator is not installed, give none.
    f.svg = {};
    // 0 names no target, 3 is the sum of targets 1 and 2 and must not run either of them, 32 has
    // just lost its factory, and 1024 is the double of the last code in the table.
    for (quint64 target : {0ull, 3ull, 32ull, 1024ull}) {
        calls.clear();
        EXPECT_FALSE(DLCode::codeForCanvas(canvas, {}, nullptr, target, 0, 0, 0, 0, 0, QString())) << target;
        EXPECT_TRUE(calls.isEmpty()) << target;
    }
}

// A generator whose frames resize what the test says.
class ResizingCode : public DLCode {
public:
    // Keyed by the frame's key. A frame without an entry resizes nothing.
    std::map<platform::ObjectKey, GraphicList> dependants;
    // Mutable because the overridden method is const. It holds the frames of the latest call only,
    // since each call replaces it.
    mutable GraphicList askedFor;
    // Joins the lists of the given frames in the order the frames come, keeping duplicates and
    // sorting nothing. Canvas order and the widening of groups in the results are thus the base
    // class's work, not this helper's.
    GraphicList allGraphicsDependingOnSomeOfFrames(const GraphicList& frames) const override
    {
        askedFor = frames;
        GraphicList result;
        for (const auto& frame : frames) {
            const auto it = dependants.find(frame->key());
            if (it != dependants.end())
                result.insert(result.end(), it->second.begin(), it->second.end());
        }
        return result;
    }
};

class CodeGeneratorCreation : public DocumentTest {};

TEST_F(CodeGeneratorCreation, TheSelectionWidensAndIsListedInCanvasOrder)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // root: a, group g (b, hidden h, subgroup s (c), hidden subgroup t (d), frame gf), frame f
    auto a = addRect(canvas, QStringLiteral("a"), 0, 0);
    auto g = addGroup(canvas, QStringLiteral("g"));
    auto b = addRect(canvas, QStringLiteral("b"), 0, 0, g);
    auto h = addRect(canvas, QStringLiteral("h"), 0, 0, g);
    // Hidden itself, unlike d below, which stays visible but sits in a hidden group. The two cover
    // both ways a graphic can drop out of the lists.
    h->setIsHidden(true);
    auto s = addGroup(canvas, QStringLiteral("s"), g);
    auto c = addRect(canvas, QStringLiteral("c"), 0, 0, s);
    auto t = addGroup(canvas, QStringLiteral("t"), g);
    auto d = addRect(canvas, QStringLiteral("d"), 0, 0, t);
    t->setIsHidden(true);
    auto gf = addFrame(canvas, QStringLiteral("gf"), g);
    auto f = addFrame(canvas, QStringLiteral("f"));

    // One selection, what its frames resize, and the names expected in each of the three lists.
    // Leaving dependants empty means no frame resizes anything.
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<DLGraphic>> selected;
        std::map<platform::ObjectKey, DLCode::GraphicList> dependants;
        QStringList graphics, shapes, frames;
    };
    // The graphics list is not a plain walk down the tree. In the third case it runs a, g, gf, f
    // and only then b, s, c: the nested frame gf stands right after its group, and the other
    // contents of groups follow the root's members. The frames list also holds groups and has its
    // own order, g, s, gf, f, with gf after the subgroup s. Shapes are the graphics that are
    // neither groups nor frames.
    const Case cases[] = {
        {"a group brings its visible content and its frames", {g}, {},
         {QStringLiteral("g"), QStringLiteral("gf"), QStringLiteral("b"), QStringLiteral("s"), QStringLiteral("c")},
         {QStringLiteral("b"), QStringLiteral("c")},
         {QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("gf")}},
        {"the order is the canvas's, not the selection's", {c, f, a}, {},
         {QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("c")},
         {QStringLiteral("a"), QStringLiteral("c")},
         {QStringLiteral("f")}},
        {"a frame brings what it resizes, and a group among them its content", {f}, {{f->key(), {a, g}}},
         {QStringLiteral("a"), QStringLiteral("g"), QStringLiteral("gf"), QStringLiteral("f"), QStringLiteral("b"),
          QStringLiteral("s"), QStringLiteral("c")},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         {QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("gf"), QStringLiteral("f")}},
        {"hidden graphics are never listed", {h, t, d}, {}, {}, {}, {}},
        {"what follows a hidden subgroup's content in its group is listed", {d, gf, c}, {},
         {QStringLiteral("gf"), QStringLiteral("c")},
         {QStringLiteral("c")},
         {QStringLiteral("gf")}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResizingCode code;
        // Has to be set before initWithCanvas, which is where the lists are built and the override
        // is asked for dependants.
        code.dependants = k.dependants;
        DLObjectSet<DLGraphic> selection;
        for (const auto& graphic : k.selected)
            selection.insert(graphic);
        code.initWithCanvas(canvas, selection, document->library());
        EXPECT_EQ(names(code.graphics()), k.graphics);
        EXPECT_EQ(names(code.shapes()), k.shapes);
        EXPECT_EQ(names(code.frames()), k.frames);
        // Initialising alone already creates the "main" entry, with empty text, before anything is
        // generated.
        EXPECT_EQ(code.resources().count(), 1);
        EXPECT_EQ(code.resources().value(QStringLiteral("main")).toString(), QString());
        EXPECT_EQ(code.canvas(), canvas);
        EXPECT_EQ(code.library(), document->library());
    }

    // The clipping graphic alone brings its group, and so the group's content;
    // another member of a clipped group brings only itself.
    auto clipped = addGroup(canvas, QStringLiteral("k"));
    // The clip is one of the group's own members, so it is listed as ordinary content too:
    // selecting it must give k, m and i.
    auto mask = addRect(canvas, QStringLiteral("m"), 0, 0, clipped);
    auto inside = addRect(canvas, QStringLiteral("i"), 0, 0, clipped);
    clipped->setClip(mask);
    {
        DLCode byClip;
        byClip.initWithCanvas(canvas, DLObjectSet<DLGraphic>{mask}, document->library());
        EXPECT_EQ(names(byClip.graphics()), (QStringList{QStringLiteral("k"), QStringLiteral("m"), QStringLiteral("i")}));
        DLCode byMember;
        byMember.initWithCanvas(canvas, DLObjectSet<DLGraphic>{inside}, document->library());
        EXPECT_EQ(names(byMember.graphics()), QStringList{QStringLiteral("i")});
    }

    // Only the selected frames are asked for their dependants.
    ResizingCode code;
    // The selection mixes a shape with a frame, and the override must be handed gf without a. This
    // generator has no dependants set, so only the question is tested here, not the answer.
    code.initWithCanvas(canvas, DLObjectSet<DLGraphic>{a, gf}, document->library());
    EXPECT_EQ(names(code.askedFor), QStringList{QStringLiteral("gf")});
    EXPECT_TRUE(code.selection().contains(a));
}

TEST(CodeGeneratorBasics, WithoutCanvasOrLibraryEverythingIsEmpty)
{
    DLCode code;
    // The selection is deliberately not empty: with no canvas to find the graphic on, it must not
    // reach any of the lists.
    code.initWithCanvas(nullptr, DLObjectSet<DLGraphic>{std::make_shared<DLGraphic>()}, nullptr);
    EXPECT_TRUE(code.graphics().empty());
    EXPECT_TRUE(code.shapes().empty());
    EXPECT_TRUE(code.frames().empty());
    EXPECT_TRUE(code.rootFrames().empty());
    EXPECT_TRUE(code.warnings().empty());
    // The "main" key exists even without a canvas, though its value is null. Code that counts
    // resources has to allow for this one entry.
    EXPECT_EQ(keysOf(code.resources()), QStringList{QStringLiteral("main")});
    EXPECT_TRUE(code.mainResource().isNull());
    EXPECT_TRUE(code.resourceForCopy().isNull());
    EXPECT_TRUE(code.allIdentifiers().isEmpty());
    EXPECT_FALSE(code.isWebTarget());
    EXPECT_FALSE(code.frameOfGraphic(DLGraphic()));
    // The base class's generate adds no resource of its own, so the count stays at the single
    // "main" entry.
    code.generate();
    EXPECT_EQ(code.resources().count(), 1);
}

TEST(CodeGeneratorBasics, IndentationIsFourSpacesALevel)
{
    DLCode code;
    // Four levels of four spaces give 16. One dedent leaves 12, and three more bring the level
    // back to zero.
    for (int i = 0; i < 4; ++i)
        code.indent();
    EXPECT_EQ(code.indentString(), QString(16, QLatin1Char(' ')));
    code.dedent();
    EXPECT_EQ(code.indentString(), QString(12, QLatin1Char(' ')));
    for (int i = 0; i < 3; ++i)
        code.dedent();
    EXPECT_EQ(code.indentString(), QString());

    testsupport::ExpectSoftAssertions expected;
    // Capturing starts only after the balanced calls, so the one line counted below comes from the
    // dedent at level zero. That call must leave the indentation empty rather than take it below
    // zero.
    testsupport::LogCapture log;
    code.dedent();
    EXPECT_EQ(code.indentString(), QString());
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(CodeGeneratorBasics, WarningsCoalesceByMessageOnlyWhenAsked)
{
    DLCode code;
    auto one = std::make_shared<DLGraphic>();
    auto two = std::make_shared<DLGraphic>();
    // The third call joins the first warning although "Other" was added in between, so the search
    // covers earlier warnings and not just the last one. The merged warning then names both
    // graphics, and the total stays at two.
    code.addWarningWithMessage(QStringLiteral("Font missing"), {one}, true);
    code.addWarningWithMessage(QStringLiteral("Other"), {one}, true);
    code.addWarningWithMessage(QStringLiteral("Font missing"), {two}, true);
    ASSERT_EQ(code.warnings().size(), 2u);
    EXPECT_EQ(code.warnings()[0]->affectedObjects().count(), 2);
    // Without coalescing, a message already present still gets a new entry at the end, and that
    // entry names only its own graphic.
    code.addWarningWithMessage(QStringLiteral("Font missing"), {two}, false);
    ASSERT_EQ(code.warnings().size(), 3u);
    EXPECT_EQ(code.warnings()[2]->message(), QStringLiteral("Font missing"));
    EXPECT_EQ(code.warnings()[2]->affectedObjects().count(), 1);
}

TEST(CodeGeneratorBasics, FlipAwareAnglesAndPoints)
{
    // When flipped, the plain angle is just negated: 270 becomes -270. The small angle is also
    // brought into the range above -180 up to 180, so -270 becomes 90, -360 becomes 0 and -180
    // becomes 180. Negating 180.0004 and adding a turn would give 179.9996, but exactly 180 is
    // expected, so values that close to the half turn snap to it. Near zero nothing snaps: 0.0004
    // gives -0.0004. Unflipped angles pass through both functions unchanged, even 270.
    const struct {
        double angle;
        bool flipped;
        double small, plain;
    } cases[] = {
        {0, true, 0, 0},        {180, true, 180, -180},  {90, true, -90, -90},      {270, true, 90, -270},
        {360, true, 0, -360},   {45, true, -45, -45},    {180.0004, true, 180, -180.0004},
        {0.0004, true, -0.0004, -0.0004}, {90, false, 90, 90}, {270, false, 270, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.flipped ? " flipped" : ""));
        // The tolerance is far below the 0.0004 used in the table, so a missing snap at 180 or an
        // unwanted one at 0 would fail.
        EXPECT_NEAR(DLCode::flipAwareSmallAngle(c.angle, c.flipped), c.small, 1e-9);
        EXPECT_NEAR(DLCode::flipAwareAngle(c.angle, c.flipped), c.plain, 1e-9);
    }
    // Only y changes sign, and only when flipped; x is kept in both cases.
    EXPECT_EQ(DLCode::originAwarePointForPoint({3, 4}, true), (platform::Point{3, -4}));
    EXPECT_EQ(DLCode::originAwarePointForPoint({3, 4}, false), (platform::Point{3, 4}));
}

TEST_F(CodeGeneratorCreation, OutlinesEndInTheOutermostUntransformedGroup)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    canvas->setIsFlipped(false);
    auto group = addGroup(canvas, QStringLiteral("g"));
    // An anchor by itself only moves the group. The assertions below confirm that it does not
    // count as a transformation, which is what lets the outline pass through the group.
    group->setAnchorX(100);
    group->setAnchorY(50);
    auto rect = addRect(canvas, QStringLiteral("r"), 0, 0, group);
    DLCode code;
    code.initWithCanvas(canvas, {}, document->library());

    // Computes the path afresh on each call, so it follows the changes made between the checks. A
    // missing path becomes an empty rectangle, which fails the comparison instead of crashing the
    // test.
    auto bounds = [&] {
        const auto path = rect->drawingPathInOutermostUntransformedGraphicSpace();
        return path ? path->bounds() : platform::Rect();
    };
    ASSERT_FALSE(group->needsTransformation());
    ASSERT_FALSE(rect->needsTransformation());
    // The rectangle's own origin 0, 0 plus the group's anchor 100, 50, with the size of 20 by 10
    // untouched.
    EXPECT_EQ(bounds(), platform::Rect(100, 50, 20, 10));
    // A rotated group carries its own transformation: the outline stops in its space.
    group->setRotation(90);
    ASSERT_TRUE(group->needsTransformation());
    EXPECT_EQ(bounds(), platform::Rect(0, 0, 20, 10));
    // A graphic with its own transformation keeps its shape space.
    group->setRotation(0);
    // The width stays 20 instead of 40 and the group's 100, 50 is gone as well: neither the
    // graphic's own scale nor anything outside it enters the outline.
    rect->setScaleX(2);
    EXPECT_EQ(bounds(), platform::Rect(0, 0, 20, 10));
    // A graphic without an outline has none.
    EXPECT_FALSE(DLGraphic().drawingPathInOutermostUntransformedGraphicSpace());
}

// Image files.

std::shared_ptr<DLImageResource> jpegResource(double scale)
{
    // The pixel size grows with the scale, so scale 3 gives a bitmap of 12 by 12 pixels.
    platform::Bitmap bitmap(int(4 * scale), int(4 * scale), true);
    bitmap.fill(0xFF336699u);
    return DLImageResource::imageWithFilename(QStringLiteral("x.jpg"), platform::encodeJPEG(bitmap),
                                              DLImageResource::TypeJPEG, scale);
}

// Differs from the base only in this answer, so any difference in the file names below comes from
// the web rule: "_3x" where a native target writes "@3x".
class WebCode : public DLCode {
public:
    bool isWebTarget() const override { return true; }
};

TEST(CodeGeneratorImages, EachImageWritesItsFilesOnce)
{
    auto image = DLImage::imageWithName(QStringLiteral("x"));
    const auto one = pngImageResource(1), two = pngImageResource(2), three = jpegResource(3);
    // The scales are set in the order 1, 3, 2 on purpose. The expected keys keep that order, which
    // shows that files are written as the image lists them and not sorted by scale.
    image->setImageResources({one, three, two});

    DLCode native;
    native.initWithCanvas(nullptr, {}, nullptr);
    native.addToResourcesImage(image);
    // The repeat must add neither files nor a warning: an image that comes back is not a clash
    // with itself.
    native.addToResourcesImage(image);
    EXPECT_EQ(keysOf(native.resources()),
              (QStringList{QStringLiteral("main"), QStringLiteral("images/x.png"), QStringLiteral("images/x@3x.jpg"),
                           QStringLiteral("images/x@2x.png")}));
    EXPECT_EQ(native.resources().value(QStringLiteral("images/x.png")).toData(), one->data());
    EXPECT_EQ(native.resources().value(QStringLiteral("images/x@3x.jpg")).toData(), three->data());
    EXPECT_EQ(native.resources().value(QStringLiteral("images/x@2x.png")).toData(), two->data());
    EXPECT_TRUE(native.warnings().empty());

    WebCode web;
    web.initWithCanvas(nullptr, {}, nullptr);
    web.addToResourcesImage(image);
    EXPECT_EQ(keysOf(web.resources()),
              (QStringList{QStringLiteral("main"), QStringLiteral("images/x.png"), QStringLiteral("images/x_3x.jpg"),
                           QStringLiteral("images/x_2x.png")}));

    // A scale within a small tolerance of 1 counts as 1 and gets no suffix. The last argument
    // chooses between the web and the native form of the suffix.
    EXPECT_EQ(DLCode::urlForImage(*image, 1.0005, false), QStringLiteral("images/x.png"));
    EXPECT_EQ(DLCode::urlForImage(*image, 3, true), QStringLiteral("images/x_3x.jpg"));
    // Without a bitmap of that scale the best available one names the extension.
    EXPECT_EQ(DLCode::urlForImage(*image, 4, false), QStringLiteral("images/x@4x.jpg"));
}

TEST(CodeGeneratorImages, ParametersWriteNothingAndEmptyImagesThePlaceholder)
{
    DLCode code;
    code.initWithCanvas(nullptr, {}, nullptr);
    auto parameter = DLImage::imageWithName(QStringLiteral("given"));
    parameter->setImageResources({pngImageResource(1)});
    // The image does have a bitmap, so it is the usage alone that keeps it out of the resources.
    parameter->setUsage(DLLibraryItem::UsageParameter);
    code.addToResourcesImage(parameter);
    EXPECT_EQ(code.resources().count(), 1);

    auto empty = DLImage::imageWithName(QStringLiteral("empty"));
    auto other = DLImage::imageWithName(QStringLiteral("other"));
    code.addToResourcesImage(empty);
    code.addToResourcesImage(other);
    // Adding the empty image again after another one checks that it is remembered: there must be
    // no second warning for it, which the count of two below relies on.
    code.addToResourcesImage(empty);
    // The placeholder is the default image at scale 1, stored under the image's own name without a
    // suffix.
    EXPECT_EQ(code.resources().value(QStringLiteral("images/empty.png")).toData(),
              DLImage::defaultImageWithScale(1)->data());
    EXPECT_TRUE(code.resources().contains(QStringLiteral("images/other.png")));
    // One warning per image, not coalesced.
    ASSERT_EQ(code.warnings().size(), 2u);
    for (const auto& warning : code.warnings()) {
        EXPECT_EQ(warning->message(), QStringLiteral("Missing images for all resolutions."));
        EXPECT_EQ(warning->affectedObjects().count(), 1);
    }
    // Warnings keep the order in which the images were first added.
    EXPECT_TRUE(code.warnings()[0]->affectedObjects().contains(empty));
    EXPECT_TRUE(code.warnings()[1]->affectedObjects().contains(other));
}

TEST(CodeGeneratorImages, ImagesSharingAnIdentifierKeepTheFirstOnesFilesAndSaySo)
{
    // A damaged document can hold two images with one identifier.
    auto first = DLImage::imageWithName(QStringLiteral("logo"));
    // Each image has its own colour, so the stored bytes tell whose file was kept.
    first->setImageResources({pngImageResource(1, 0xFFFF0000u), pngImageResource(2, 0xFFFF0000u)});
    auto second = DLImage::imageWithName(QStringLiteral("logo"));
    second->setImageResources({pngImageResource(1, 0xFF00FF00u), pngImageResource(3, 0xFF00FF00u)});
    auto third = DLImage::imageWithName(QStringLiteral("logo"));
    third->setImageResources({pngImageResource(1, 0xFF0000FFu)});

    DLCode code;
    code.initWithCanvas(nullptr, {}, nullptr);
    code.addToResourcesImage(first);
    code.addToResourcesImage(second);
    // Adding the clashing image twice and then a third one must still leave a single warning,
    // which gathers all the images involved.
    code.addToResourcesImage(second);
    code.addToResourcesImage(third);
    EXPECT_EQ(keysOf(code.resources()), (QStringList{QStringLiteral("main"), QStringLiteral("images/logo.png"),
                                                    QStringLiteral("images/logo@2x.png")}));
    EXPECT_EQ(code.resources().value(QStringLiteral("images/logo.png")).toData(),
              first->imageResourceWithScale(1)->data());
    ASSERT_EQ(code.warnings().size(), 1u);
    EXPECT_TRUE(code.warnings()[0]->message().contains(QStringLiteral("\"logo\"")));
    const auto& named = code.warnings()[0]->affectedObjects();
    // Three and not two: the image whose files were kept is named along with those that were left
    // out.
    EXPECT_EQ(named.count(), 3);
    EXPECT_TRUE(named.contains(first));
    EXPECT_TRUE(named.contains(second));
    EXPECT_TRUE(named.contains(third));
}

} // namespace
