// Frame sequences: the value of each frame, the file names, the frame loop
// with its listener and cancel, the animated GIF (read back by gifsicle and
// our decoder), exporters as values, and the bound on the frame count.

#include "render/RenderTestSupport.h"

#include "export/DLCanvasExporterSequence.h"
#include "export/DLCanvasExporterSequenceGIF.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what a running export tells it; cancels at the given question.
class FrameListener : public DLCanvasExporterDelegate {
public:
    // Only the three events of a running sequence are written down, in one list, so comparing the
    // whole list checks their order as well as their number.
    QStringList calls;
    // Questions count from 0, so 2 means the third one; -1 matches none and the export runs to its
    // end.
    int cancelAtQuestion = -1;
    int questions = 0;
    void willGenerateResourcesWithCanvases(quint64) override {}
    void willExportCanvasOfName(const QString&, quint64) override {}
    void willUseExporterWithFrames(quint64 n) override { calls << QStringLiteral("frames %1").arg(n); }
    void didGenerateFrameWithinExporter() override { calls << QStringLiteral("frame"); }
    void didEndUsingExporter() override { calls << QStringLiteral("end"); }
    void didEndExportingCanvas() override {}
    void didEndGeneratingResources() override {}
    void willSaveResources(quint64) override {}
    void didSaveResource() override {}
    void didEndSavingResources() override {}
    // The count before the increment is compared, so the answer is yes at most once: with
    // cancelAtQuestion 2 the answers are no, no, yes, and no again if asked further.
    bool exportShouldCancel() override { return questions++ == cancelAtQuestion; }
};

using Sequence = std::shared_ptr<DLCanvasExporterSequence>;

// "Spinner", 10 × 10 points, one square filling it whose opacity is the
// parameter "progress" (the variable's own value is 0.25).
class SequenceTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        canvas->setName(QStringLiteral("Spinner"));
        canvas->setSize(platform::Size(10, 10));
        // Without an exported background the alpha of a pixel is that of the square alone, which
        // the tests read as the value of the frame.
        canvas->setIsBackgroundExported(false);
        progress = variable(QStringLiteral("progress"), 0.25);
        progress->setUsage(DLLibraryItem::UsageParameter);
        auto square = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(square);
        place(*square, platform::Rect(0, 0, 10, 10));
        square->setFill(color(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1)));
        square->setStrokeColor(document->library()->nullItem());
        // This ties the picture to the animation: a frame in which progress is 0.5 has the square
        // at half opacity. Without it every frame would look the same.
        square->useVariable(progress, QStringLiteral("alpha"));
        step();
    }
    // A linear run from 0 to 1, so frame i of n has the value i / (n - 1). At size 1 the picture
    // is 10 pixels wide, at size 2 it is 20.
    Sequence png(qint64 frames, const std::shared_ptr<DLVariable>& animated, const QString& suffix = QString(),
                 double size = 1) const
    {
        return DLCanvasExporterSequence::exporterWithSuffix(suffix, size, 0, animated, 0, 1, frames, 0);
    }
    Sequence gif(qint64 frames, const std::shared_ptr<DLVariable>& animated, const QString& suffix = QString(),
                 double size = 1) const
    {
        return DLCanvasExporterSequenceGIF::exporterWithSuffix(suffix, size, 0, animated, 0, 1, frames, 0);
    }
    DLExportedResources resources(const DLCanvasExporterSequence& sequence, DLCanvasExporterDelegate* delegate = nullptr)
    {
        return sequence.resourcesForCanvas(*canvas, document->renderer().get(), delegate);
    }
    static QStringList namesOf(const DLExportedResources& files)
    {
        QStringList names;
        for (const auto& [name, data] : files)
            names << name;
        return names;
    }

    std::shared_ptr<DLVariable> progress;
};

// T comes from the static type of the argument. A GIF sequence passed as a Sequence is therefore
// asked for as the base class, and its real class has to come out of the archive. The expectations
// do not stop the helper and a failed cast gives null, so callers assert on the result.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(object, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto decoded = platform::KeyedUnarchiver::unarchivedObjectOfClass(T::staticClassInfo().name(), data, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return std::dynamic_pointer_cast<T>(decoded);
}

// Restores the bound on the frame count when a test changed it.
class FrameBound {
public:
    explicit FrameBound(qint64 maximum) : m_previous(DLCanvasExporterSequence::maximumNumberOfFrames())
    {
        DLCanvasExporterSequence::setMaximumNumberOfFrames(maximum);
    }
    // Done in the destructor so that a failed ASSERT, which returns from the test early, still
    // leaves the shared bound as it was for the next test.
    ~FrameBound() { DLCanvasExporterSequence::setMaximumNumberOfFrames(m_previous); }

private:
    qint64 m_previous;
};

} // namespace

// A frame's value is found in two steps: its place t = index / (frames - 1) goes through the
// easing curve, and the result is scaled between minimum and maximum. Easing 1 is t², 2 is 1 - (1
// - t)², and 3 joins two halves at t = 0.5, with 2t² before it and 1 - 2(1 - t)² after.
TEST(CanvasExporterSequence, FrameValuesFollowTheEasing)
{
    struct Case {
        const char* what;
        double minimum, maximum;
        qint64 frames, easing, index;
        double value;
    };
    // Ten frames make steps of 1/9. Ease in at index 1 gives (1/9)² = 1/81, so 1.23 of 100; ease
    // out gives 1 - (8/9)² = 17/81, so 20.99. A single frame has no step to divide by (frames - 1
    // is 0) and has to give the minimum.
    const Case cases[] = {
        {"linear first", 0, 100, 10, 0, 0, 0},
        {"linear second", 0, 100, 10, 0, 1, 100.0 / 9},
        {"linear third", 0, 100, 10, 0, 2, 200.0 / 9},
        {"linear last", 0, 100, 10, 0, 9, 100},
        {"ease in", 0, 100, 10, 1, 1, 100.0 / 81},
        {"ease out", 0, 100, 10, 2, 1, 100 * (1 - 64.0 / 81)},
        {"ease in and out, first half", 0, 100, 10, 3, 4, 100 * 2 * 16.0 / 81},
        {"ease in and out, second half", 0, 100, 10, 3, 5, 100 * (1 - 2 * 16.0 / 81)},
        {"ease in and out, last", 0, 100, 10, 3, 9, 100},
        {"an unknown easing is linear", 0, 100, 10, 7, 3, 300.0 / 9},
        {"a negative easing is linear", 0, 100, 10, -1, 3, 300.0 / 9},
        {"backwards", 10, 0, 3, 0, 1, 5},
        {"one frame shows the minimum", 4, 8, 1, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sequence = DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, c.minimum,
                                                                           c.maximum, c.frames, c.easing);
        EXPECT_NEAR(sequence->valueOfFrameAtIndex(c.index), c.value, 1e-9);
    }
    // The figures the easing curves are known by.
    EXPECT_NEAR(100 * DLCanvasExporterSequence::parameterByEasing(1.0 / 9, 1), 1.23, 0.005);
    EXPECT_NEAR(100 * DLCanvasExporterSequence::parameterByEasing(4.0 / 9, 3), 39.5, 0.05);
    EXPECT_NEAR(100 * DLCanvasExporterSequence::parameterByEasing(5.0 / 9, 3), 60.5, 0.05);
}

// The digits are those of the frame count, not of the last index: 10 frames are numbered 0 to 9
// and still get two. Zero and negative counts give one digit, and the extension has one # for each
// digit.
TEST(CanvasExporterSequence, FrameIndexDigits)
{
    struct Case {
        qint64 frames;
        quint64 digits;
        const char* extension;
    };
    for (const Case& c : {Case{9, 1, "#.png"}, Case{10, 2, "##.png"}, Case{99, 2, "##.png"}, Case{100, 3, "###.png"},
                          Case{1, 1, "#.png"}, Case{0, 1, "#.png"}, Case{-5, 1, "#.png"}}) {
        SCOPED_TRACE(c.frames);
        const auto sequence = DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 1, c.frames, 0);
        EXPECT_EQ(sequence->numberOfDigitsOfFrameIndex(), c.digits);
        EXPECT_EQ(sequence->extension(), QLatin1String(c.extension));
    }
}

TEST_F(SequenceTest, APNGSequenceWritesOneNumberedFilePerFrame)
{
    const auto sequence = png(12, progress, QStringLiteral("@2x"), 2);
    EXPECT_EQ(sequence->extension(), QStringLiteral("##.png"));
    EXPECT_EQ(sequence->extensionForPopover(), QStringLiteral(".png"));
    EXPECT_EQ(sequence->filenameForCanvasName(canvas->name()), QStringLiteral("Spinner##@2x.png"));
    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected << QStringLiteral("Spinner%1@2x.png").arg(i);
    EXPECT_EQ(sequence->urlsForCanvas(*canvas), expected);

    FrameListener listener;
    const auto files = resources(*sequence, &listener);
    // The names are listed in frame order but the files come out sorted as text, where 10 and 11
    // stand before 2, so the expected list is sorted before comparing.
    EXPECT_EQ(namesOf(files), [&] {
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }());
    QStringList heard{QStringLiteral("frames 12")};
    for (int i = 0; i < 12; ++i)
        heard << QStringLiteral("frame");
    heard << QStringLiteral("end");
    EXPECT_EQ(listener.calls, heard);
    const auto first = platform::decodeImage(files.at(QStringLiteral("Spinner0@2x.png")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bitmap.width(), 20);
}

TEST_F(SequenceTest, EachFrameDrawsItsValueAndTheVariableKeepsItsOwn)
{
    const auto files = resources(*png(3, progress));
    ASSERT_EQ(files.size(), 3u);
    // Three frames have the values 0, 0.5 and 1; 0.5 × 255 is 127.5, hence 128 with a tolerance of
    // 1.
    const int expectedAlpha[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto frame = platform::decodeImage(files.at(QStringLiteral("Spinner%1.png").arg(i)));
        ASSERT_TRUE(frame);
        EXPECT_NEAR(frame->bitmap.pixelRGBA8(5, 5).a, expectedAlpha[i], 1);
    }
    // The export must not leave the value of the last frame, 1, behind in the document's variable.
    EXPECT_EQ(progress->doubleValue(), 0.25);
}

TEST_F(SequenceTest, AnAnimatedGIFIsOneFileThatLoopsForeverAtTwentyFramesASecond)
{
    DL_REQUIRE_PROGRAM("gifsicle");
    const auto sequence = gif(12, progress, QStringLiteral("@2x"), 2);
    // The tag belongs to the kind of exporter and only happens to equal the frame count here:
    // ChangedCopiesKeepEveryOtherFieldAndTheirKind goes to 30 frames and expects the same tag.
    EXPECT_EQ(sequence->tag(), 12);
    EXPECT_EQ(sequence->extension(), QStringLiteral(".gif"));
    EXPECT_EQ(sequence->filenameForCanvasName(canvas->name()), QStringLiteral("Spinner@2x.gif"));
    EXPECT_EQ(sequence->urlsForCanvas(*canvas), QStringList{QStringLiteral("Spinner@2x.gif")});

    FrameListener listener;
    const auto files = resources(*sequence, &listener);
    ASSERT_EQ(namesOf(files), QStringList{QStringLiteral("Spinner@2x.gif")});
    EXPECT_EQ(listener.calls.size(), 14);
    EXPECT_EQ(listener.calls.value(0), QStringLiteral("frames 12"));
    EXPECT_EQ(listener.calls.value(13), QStringLiteral("end"));

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("Spinner@2x.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(files.begin()->second);
    file.close();
    QByteArray report;
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("gifsicle"), {QStringLiteral("--info"), path}, &report), 0);
    const QString info = QString::fromUtf8(report);
    EXPECT_TRUE(info.contains(QStringLiteral("12 images"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("logical screen 20x20"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("loop forever"))) << info.toStdString();
    // Twenty frames a second are 1/20 = 0.05 s each, and the delay has to be found once per frame.
    EXPECT_EQ(info.count(QStringLiteral("delay 0.05s")), 12) << info.toStdString();

    // The frames carry the animated value: clear at the start, opaque at the end.
    int loopCount = -2;
    // The count starts at -2, so a decoder that leaves it untouched fails the check below; 0 is
    // the value for looping forever.
    const auto frames = platform::decodeImageFrames(files.begin()->second, &loopCount);
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(loopCount, 0);
    EXPECT_EQ(frames.front().bitmap.pixelRGBA8(10, 10).a, 0);
    EXPECT_EQ(frames.back().bitmap.pixelRGBA8(10, 10).a, 255);
    EXPECT_EQ(progress->doubleValue(), 0.25);
}

TEST_F(SequenceTest, WithoutAVariableNothingIsMadeAndTheListenerHearsNothing)
{
    struct Case {
        const char* what;
        Sequence sequence;
        QStringList urls;
    };
    // The two kinds differ in their names: a PNG sequence without a variable names no file, while
    // the GIF still names its one file although nothing is made.
    for (const Case& c : {Case{"png", png(12, nullptr), {}},
                          Case{"gif", gif(12, nullptr, QStringLiteral("@2x")), {QStringLiteral("Spinner@2x.gif")}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.sequence->isValid());
        EXPECT_EQ(c.sequence->urlsForCanvas(*canvas), c.urls);
        FrameListener listener;
        EXPECT_TRUE(resources(*c.sequence, &listener).empty());
        EXPECT_TRUE(listener.calls.isEmpty());
        EXPECT_TRUE(c.sequence->usedLibraryItems().isEmpty());
    }
}

// The listener is asked before each frame, so a yes to the third question comes after two frames.
// Those frames are thrown away, for PNG files as well as for the GIF, but the end is still
// announced so that a listener can finish what it began at the start.
TEST_F(SequenceTest, CancellingBeforeTheThirdFrameGivesNoFileAtAll)
{
    for (const Sequence& sequence : {png(5, progress), gif(5, progress)}) {
        SCOPED_TRACE(sequence->classInfo().name().toStdString());
        FrameListener listener;
        listener.cancelAtQuestion = 2;
        EXPECT_TRUE(resources(*sequence, &listener).empty());
        EXPECT_EQ(listener.calls, (QStringList{"frames 5", "frame", "frame", "end"}));
    }
}

// Each refusal misses a condition: local is a number but not a parameter, tint is a parameter but
// not a number, and null is neither.
TEST_F(SequenceTest, OnlyANumberParameterCanBeAnimated)
{
    auto local = variable(QStringLiteral("local"), 1);
    local->setUsage(DLLibraryItem::UsageLocal);
    auto tint = color(QStringLiteral("Tint"), platform::Color::colorWithSRGBRed(0, 0, 1));
    tint->setUsage(DLLibraryItem::UsageParameter);
    EXPECT_TRUE(DLCanvasExporterSequence::isCompatibleWithVariable(progress));
    EXPECT_FALSE(DLCanvasExporterSequence::isCompatibleWithVariable(local));
    EXPECT_FALSE(DLCanvasExporterSequence::isCompatibleWithVariable(tint));
    EXPECT_FALSE(DLCanvasExporterSequence::isCompatibleWithVariable(nullptr));
}

TEST_F(SequenceTest, ChangedCopiesKeepEveryOtherFieldAndTheirKind)
{
    const auto other = variable(QStringLiteral("other"), 0);
    // The numbers are all different, so a copy that mixes up two fields is noticed.
    for (const Sequence& original : std::vector<Sequence>{
             DLCanvasExporterSequence::exporterWithSuffix(QStringLiteral("@2x"), 2, 0, progress, 1, 9, 12, 3),
             DLCanvasExporterSequenceGIF::exporterWithSuffix(QStringLiteral("@2x"), 2, 0, progress, 1, 9, 12, 3)}) {
        SCOPED_TRACE(original->classInfo().name().toStdString());
        struct Field {
            std::shared_ptr<DLVariable> variable;
            double minimum, maximum;
            qint64 frames, easing;
            QString suffix;
            double size;
            qint64 sizeType;
        };
        const auto fieldsOf = [](const DLCanvasExporterSequence& s) {
            return Field{s.variable(),        s.minimalValue(), s.maximalValue(), s.numberOfFrames(),
                         s.sequenceEasing(), s.suffix(),       s.size(),         s.sizeType()};
        };
        const auto same = [](const Field& a, const Field& b) {
            return a.variable == b.variable && a.minimum == b.minimum && a.maximum == b.maximum
                && a.frames == b.frames && a.easing == b.easing && a.suffix == b.suffix && a.size == b.size
                && a.sizeType == b.sizeType;
        };
        const Field before = fieldsOf(*original);
        struct Change {
            const char* what;
            DLCanvasExporterPtr changed;
            std::function<void(Field&)> expect;
        };
        // Each row pairs a changed copy with the same edit to the expected fields. The copies are
        // all made before the first is checked, and the last check shows that no change reached
        // the original.
        const Change changes[] = {
            {"suffix", original->exporterByChangingSuffix(QStringLiteral("_b")), [](Field& f) { f.suffix = QStringLiteral("_b"); }},
            {"size", original->exporterByChangingSize(3), [](Field& f) { f.size = 3; }},
            {"size type", original->exporterByChangingSizeType(1), [](Field& f) { f.sizeType = 1; }},
            {"variable", original->exporterByChangingVariable(other), [&](Field& f) { f.variable = other; }},
            {"minimum", original->exporterByChangingMinimalValue(-1), [](Field& f) { f.minimum = -1; }},
            {"maximum", original->exporterByChangingMaximalValue(50), [](Field& f) { f.maximum = 50; }},
            {"easing", original->exporterByChangingSequenceEasing(2), [](Field& f) { f.easing = 2; }},
            {"frames", original->exporterByChangingNumberOfFrames(30), [](Field& f) { f.frames = 30; }},
            {"copy", original->copy(), [](Field&) {}},
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            const auto changed = std::dynamic_pointer_cast<DLCanvasExporterSequence>(change.changed);
            ASSERT_TRUE(changed);
            EXPECT_NE(changed, original);
            // The class records are compared by address, as there is one per class. A GIF sequence
            // whose change came back as a plain sequence would pass the cast above and fail here.
            EXPECT_EQ(&changed->classInfo(), &original->classInfo());
            EXPECT_EQ(&changed->frameExporter()->classInfo(), &original->frameExporter()->classInfo());
            EXPECT_EQ(changed->tag(), original->tag());
            Field expected = before;
            change.expect(expected);
            EXPECT_TRUE(same(fieldsOf(*changed), expected));
        }
        EXPECT_TRUE(same(fieldsOf(*original), before)) << "the original is left as it was";
    }
}

TEST_F(SequenceTest, IdenticalSequencesStayTwoExporters)
{
    for (const auto& make : {std::function<Sequence()>([&] { return png(4, progress); }),
                             std::function<Sequence()>([&] { return gif(4, progress); })}) {
        const Sequence a = make(), b = make();
        // Equality is identity here: two sequences with the same fields stay apart, so a set keeps
        // both of them.
        EXPECT_FALSE(a->isEqual(*b));
        EXPECT_TRUE(a->isEqual(*a));
        DLCanvasExporterSet set;
        EXPECT_TRUE(set.insert(a));
        EXPECT_TRUE(set.insert(b));
        EXPECT_EQ(set.count(), 2);
    }
}

TEST_F(SequenceTest, AnAnimatedGIFSequenceIsArchivedAsOne)
{
    const auto back = roundTrip(gif(7, progress, QStringLiteral("@3x"), 3));
    ASSERT_TRUE(back);
    EXPECT_EQ(&back->classInfo(), &DLCanvasExporterSequenceGIF::staticClassInfo());
    EXPECT_EQ(&back->frameExporter()->classInfo(), &DLCanvasExporterGIF::staticClassInfo());
    EXPECT_EQ(back->numberOfFrames(), 7);
    EXPECT_EQ(back->urlsForCanvas(*canvas), QStringList{QStringLiteral("Spinner@3x.gif")});
}

TEST_F(SequenceTest, FrameCountsPastTheBoundAreRefusedBeforeAnythingIsMade)
{
    const FrameBound bound(5);
    struct Case {
        const char* what;
        Sequence sequence;
        bool exportable;
        QStringList urls;
    };
    // Past the bound a PNG sequence names just its first file, so a count of 2^40 does not build a
    // list of that length. Zero frames differ by kind: a PNG sequence may be exported and gives no
    // files, while a GIF is refused. The last case stays within the bound and fails by size, 10 ×
    // 4000 = 40000 pixels a side.
    const Case cases[] = {
        {"png at the bound", png(5, progress), true, {"Spinner0.png", "Spinner1.png", "Spinner2.png", "Spinner3.png",
                                                       "Spinner4.png"}},
        {"png past the bound", png(6, progress), false, {"Spinner0.png"}},
        {"png far past the bound", png(qint64(1) << 40, progress), false, {"Spinner0.png"}},
        {"gif past the bound", gif(6, progress), false, {"Spinner.gif"}},
        {"gif without frames", gif(0, progress), false, {"Spinner.gif"}},
        {"png without frames", png(0, progress), true, {}},
        {"frames past the largest bitmap", png(2, progress, QString(), 4000), false, {"Spinner0.png", "Spinner1.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_EQ(c.sequence->canExportCanvas(*canvas, &reason), c.exportable);
        // A reason is given exactly when the export is refused.
        EXPECT_EQ(reason.isEmpty(), c.exportable) << reason.toStdString();
        EXPECT_EQ(c.sequence->urlsForCanvas(*canvas), c.urls);
        // This picks the cases past the bound. Making the resources has to refuse them on its own,
        // before the listener hears of any frame.
        if (c.sequence->numberOfFrames() > 5) {
            FrameListener listener;
            EXPECT_TRUE(resources(*c.sequence, &listener).empty());
            EXPECT_TRUE(listener.calls.isEmpty());
            EXPECT_EQ(c.sequence->numberOfFrames(), c.sequence->copy()->numberOfFrames()) << "the count is kept";
        }
    }
    // An animation without frames makes no file either.
    EXPECT_TRUE(resources(*gif(0, progress)).empty());
}
