// The code panel: background highlighting with line-wise replacement and
// coalescing of sources, the distribution of a generation's files over the
// two views, the split view's modes and limits, the usage event of copying
// and the check-box face.

#include "app/AppTestSupport.h"
#include "codegen/DLHighlighter.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/NRVAnalytics.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/Value.h"
#include "ui/DLCodeSplitView.h"
#include "ui/DLCodeUpCheckBoxCell.h"
#include "ui/DLCodeView.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QScrollBar>
#include <QTextDocument>

#include <gtest/gtest.h>

using platform::Range;
using platform::Value;

namespace {

// A code view whose jobs and hand-overs wait in manual executors.
class CodeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The executor goes in before any source is set, so every highlighting job of these tests
        // waits in the queue until the test runs it.
        view = std::make_unique<DLCodeView>();
        view->resize(400, 300);
        view->setBackgroundExecutor(background);
    }
    // Runs one job and its hand-over; returns how many jobs ran.
    int runJob()
    {
        // The background half runs first because it is what queues the hand-over on the main
        // executor. If the hand-over starts another job, that job stays queued for the next call,
        // so the count covers the first half alone.
        const int ran = background->runPending();
        main->runPending();
        return ran;
    }
    void show(const QString& text, const QString& extension = QStringLiteral("m"))
    {
        // One source can lead to more than one job, since a hand-over starts the job of a waiting
        // source. The loop therefore runs until the background queue is empty, and ends at once if
        // the source started no job.
        view->setSource(text, extension, {});
        while (background->pendingCount() > 0)
            runJob();
    }
    // The colour the view shows at a text position.
    QColor shownColor(int position) const
    {
        QTextCursor cursor(view->document());
        // A cursor without a selection reports the format of the character before it, so position
        // + 1 reads the character at position. For position 0 the cursor stands at 1 and reads the
        // first character.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }

    // Members are built in this order and destroyed in reverse. The main executor has to exist
    // before the services scope passes it on, and the view, declared last, goes first while the
    // scope and both executors still stand.
    std::shared_ptr<platform::ManualExecutor> background = std::make_shared<platform::ManualExecutor>();
    std::shared_ptr<platform::ManualExecutor> main = std::make_shared<platform::ManualExecutor>();
    platform::ServicesScope services{platform::Services{nullptr, nullptr, nullptr, main, nullptr, nullptr}};
    std::unique_ptr<DLCodeView> view;
};

QString codePanelLines(int count, int changed = -1)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += (i == changed ? QStringLiteral("    /* c */ x = %1;\n") : QStringLiteral("    x = %1;\n")).arg(i);
    return text;
}

TEST_F(CodeViewTest, FirstTextIsHighlightedAndInsertedWhole)
{
    const QString text = QStringLiteral("NSColor* c = nil; // note\n");
    view->setSource(text, QStringLiteral("m"), {});
    // A job has two halves, the highlighting in the background and the hand-over on the main
    // executor. Running them one at a time shows that the document stays empty until the second
    // half is done.
    EXPECT_TRUE(view->isHighlighting());
    EXPECT_EQ(view->toPlainText(), QString()); // nothing until the hand-over
    EXPECT_EQ(background->runPending(), 1);
    EXPECT_EQ(view->toPlainText(), QString());
    EXPECT_EQ(main->runPending(), 1);
    EXPECT_FALSE(view->isHighlighting());
    EXPECT_EQ(view->toPlainText(), text);
    EXPECT_EQ(view->displayedSource(), text);
    EXPECT_EQ(view->extensionOfDisplayedSource(), QStringLiteral("m"));
    // The range is counted in the old text. That text was empty, so nothing is replaced and the
    // new text goes in at 0.
    EXPECT_EQ(view->lastReplacedRange(), (Range{0, 0}));
    EXPECT_EQ(view->lastScrolledPosition(), -1); // a pure insertion does not scroll
    // Colours and the code font arrive with the text.
    const auto type = DLHighlighter::colorForKey(DLHighlighter_M::colorDictionary(), QStringLiteral("TYPE_COLOR"));
    const auto comment =
        DLHighlighter::colorForKey(DLHighlighter_M::colorDictionary(), QStringLiteral("COMMENT_COLOR"));
    // Position 0 is the N of NSColor, a type name, and the first slash opens the comment. One
    // channel of each colour is compared, with a margin for the rounding of QColor's integer
    // channels.
    EXPECT_NEAR(shownColor(0).redF(), type.srgbComponents().red, 0.01);
    EXPECT_NEAR(shownColor(int(text.indexOf(u'/'))).greenF(), comment.srgbComponents().green, 0.01);
    QTextCursor cursor(view->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().font().family(), view->font().family());
}

TEST_F(CodeViewTest, IdenticalTextReplacesNothingAndDoesNotScroll)
{
    const QString text = codePanelLines(50);
    show(text);
    show(text);
    // The common start of the two texts runs through to the end, which leaves an empty range
    // behind the last character instead of one at 0.
    EXPECT_EQ(view->lastReplacedRange(), (Range{text.size(), 0}));
    EXPECT_EQ(view->lastScrolledPosition(), -1);
    EXPECT_EQ(view->displayedSource(), text);
}

TEST_F(CodeViewTest, ChangedLineIsReplacedFromThePreviousLineFeed)
{
    const QString before = codePanelLines(100);
    show(before);
    // Starting from the top means that the value above 0 expected below can come only from the
    // view's own scrolling.
    view->verticalScrollBar()->setValue(0);
    const QString after = codePanelLines(100, 60);
    show(after);
    const qint64 lineStart = before.indexOf(QStringLiteral("    x = 60;"));
    // From the line feed ending line 59 to just before the one ending line 60.
    EXPECT_EQ(view->lastReplacedRange(), (Range{lineStart - 1, qint64(QStringLiteral("\n    x = 60;").size())}))
        << view->displayedSource().mid(view->lastReplacedRange().location, 40).toStdString();
    EXPECT_EQ(view->displayedSource(), after);
    EXPECT_EQ(view->toPlainText(), after);
    // The view scrolled to the start of the line holding the replaced range's
    // first character (the line feed that ends line 59).
    EXPECT_EQ(view->lastScrolledPosition(), before.indexOf(QStringLiteral("    x = 59;")));
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    // The comment on the changed line is coloured; lines around it kept theirs.
    const auto comment =
        DLHighlighter::colorForKey(DLHighlighter_M::colorDictionary(), QStringLiteral("COMMENT_COLOR"));
    EXPECT_NEAR(shownColor(int(after.indexOf(QStringLiteral("/* c */")))).greenF(),
                comment.srgbComponents().green, 0.01);
    const auto number = DLHighlighter::colorForKey(DLHighlighter_M::colorDictionary(), QStringLiteral("NUMBER_COLOR"));
    // The number 61 stands behind the changed line, where the longer replacement has shifted the
    // text. Its colour has to move along with it.
    EXPECT_NEAR(shownColor(int(after.indexOf(QStringLiteral("61")))).blueF(), number.srgbComponents().blue, 0.01);
}

TEST_F(CodeViewTest, ChangeOfExtensionOrXmlReplacesTheWholeText)
{
    const QString text = codePanelLines(20);
    show(text, QStringLiteral("m"));
    // The old text is an unchanged beginning of the new one, so a line-wise difference would be a
    // mere insertion at the end. The new extension forces the full range, as the same words may be
    // coloured differently in another language.
    show(text + QStringLiteral("let a = 1\n"), QStringLiteral("swift"));
    EXPECT_EQ(view->lastReplacedRange(), (Range{0, text.size()}));
    EXPECT_EQ(view->extensionOfDisplayedSource(), QStringLiteral("swift"));

    const QString xml = QStringLiteral("<a>\n<b/>\n</a>\n");
    show(xml, QStringLiteral("xml"));
    // Here the extension stays the same and just the middle line differs, yet the range covers all
    // 14 characters of the old text. XML is left out of line-wise replacement.
    show(QStringLiteral("<a>\n<c/>\n</a>\n"), QStringLiteral("xml"));
    EXPECT_EQ(view->lastReplacedRange(), (Range{0, xml.size()}));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("<a>\n<c/>\n</a>\n"));
}

TEST_F(CodeViewTest, SourcesDuringAJobWaitAndOnlyTheNewestRuns)
{
    show(QStringLiteral("a;\n"));
    // The call of show() has already started a job, so the counts below are taken relative to this
    // value.
    const int startedBefore = view->startedJobCount();
    // This source finds the view idle and starts a job at once. The ten that follow arrive while
    // it is unfinished, and each takes the place of the one waiting before it.
    view->setSource(QStringLiteral("first;\n"), QStringLiteral("m"), {});
    for (int i = 1; i <= 10; ++i)
        view->setSource(QStringLiteral("source %1;\n").arg(i), QStringLiteral("m"), {});
    EXPECT_TRUE(view->isPending());
    EXPECT_EQ(view->pendingSource(), QStringLiteral("source 10;\n"));
    EXPECT_EQ(view->startedJobCount(), startedBefore + 1);
    // Finishing the job for "first;" hands its text over and then takes up the waiting source.
    // Sources 1 to 9 are not highlighted at all, so the total rises by two and not by eleven.
    EXPECT_EQ(runJob(), 1);
    // The hand-over started exactly one further job, for the tenth source.
    EXPECT_FALSE(view->isPending());
    EXPECT_EQ(view->startedJobCount(), startedBefore + 2);
    EXPECT_EQ(background->pendingCount(), 1);
    EXPECT_EQ(runJob(), 1);
    EXPECT_EQ(background->pendingCount(), 0);
    EXPECT_EQ(view->displayedSource(), QStringLiteral("source 10;\n"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("source 10;\n"));
}

TEST_F(CodeViewTest, MissingSourceIsIgnoredAndClosedViewDropsItsResult)
{
    // A null string stands for a missing source: no job is queued and the view does not count as
    // highlighting.
    view->setSource(QString(), QStringLiteral("m"), {});
    EXPECT_FALSE(view->isHighlighting());
    EXPECT_EQ(background->pendingCount(), 0);
    view->setSource(QStringLiteral("x;\n"), QStringLiteral("m"), {});
    // The view is destroyed while its job is still queued. Both halves run afterwards, so neither
    // may reach the view without first finding out whether it still exists.
    view.reset();
    EXPECT_EQ(background->runPending(), 1);
    EXPECT_EQ(main->runPending(), 1); // hands over to nobody
}

TEST(CodeViewRanges, LineWidenedDifference)
{
    Range replace, show;
    // In the old text b is at 2, between line feeds at 1 and 3. Widening to the line takes in the
    // feed at 1 and leaves out the one at 3, which gives {1, 2}, the two characters "\nb".
    DLCodeView::rangesForReplacement(QStringLiteral("a\nb\nc\n"), QStringLiteral("a\nB\nc\n"), true, &replace, &show);
    EXPECT_EQ(replace, (Range{1, 2}));
    EXPECT_EQ(show, (Range{1, 2}));
    // With the line-wise flag off, the texts are not compared: even equal ones give the full range
    // of 4 characters.
    DLCodeView::rangesForReplacement(QStringLiteral("a\nb\n"), QStringLiteral("a\nb\n"), false, &replace, &show);
    EXPECT_EQ(replace, (Range{0, 4}));
    EXPECT_EQ(show, (Range{0, 4}));
}

// MARK: the panel

class CodePanelTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the document support is there
        // for as long as the views and the split view.
        DocumentTest::SetUp();
        split = std::make_unique<DLCodeSplitView>(platform::Rect(0, 0, 600, 300));
        // The code views are not placed in the panes. The controller reaches them through the
        // pointers set below, and the fixture deletes them itself in TearDown.
        primary = new DLCodeView;
        secondary = new DLCodeView;
        leftPane = new platform::ui::View(platform::Rect(0, 0, 300, 300));
        rightPane = new platform::ui::View(platform::Rect(0, 0, 300, 300));
        split->addSubviewToSplit(leftPane);
        split->addSubviewToSplit(rightPane);
        // The panes are laid out once both have been added. The tests of the divider start from
        // the even split of 0.5 that this gives.
        split->adjustSubviews();
        // Both views share one background queue, so settle() can finish the work of the two with a
        // single loop.
        primary->setBackgroundExecutor(background);
        secondary->setBackgroundExecutor(background);
        controller.primaryCodeView = primary;
        controller.secondaryCodeView = secondary;
        controller.splitView = split.get();
    }
    void TearDown() override
    {
        delete primary;
        delete secondary;
        split.reset();
        DocumentTest::TearDown();
    }
    void settle()
    {
        // A hand-over may queue a further job, so the background queue is looked at again after
        // each round. Once it is empty, the hand-overs of the last round have run as well.
        while (background->pendingCount() > 0) {
            background->runPending();
            main->runPending();
        }
    }

    // The services scope takes the main executor, so it has to be declared after it.
    std::shared_ptr<platform::ManualExecutor> background = std::make_shared<platform::ManualExecutor>();
    std::shared_ptr<platform::ManualExecutor> main = std::make_shared<platform::ManualExecutor>();
    platform::ServicesScope services{platform::Services{nullptr, nullptr, nullptr, main, nullptr, nullptr}};
    std::unique_ptr<DLCodeSplitView> split;
    platform::ui::View* leftPane = nullptr;
    platform::ui::View* rightPane = nullptr;
    DLCodeView* primary = nullptr;
    DLCodeView* secondary = nullptr;
    DLCodeViewController controller;
};

// Builds the dictionary of file names and contents that the controller is given. Contents are
// passed as values because some tests hand over raw bytes instead of text.
platform::ValueDictionary codePanelResources(std::initializer_list<std::pair<const char*, Value>> entries)
{
    platform::ValueDictionary resources;
    for (const auto& [name, contents] : entries)
        resources.insert(Value(QString::fromLatin1(name)), contents);
    return resources;
}

TEST_F(CodePanelTest, HeaderBesideImplementationShowsTwoViews)
{
    // The second argument names the main file, which goes to the primary view; the header goes to
    // the secondary one. Each view's extension comes from the name of its file.
    controller.setResources(codePanelResources({{"View.m", Value(QStringLiteral("impl;\n"))},
                                                {"View.h", Value(QStringLiteral("header;\n"))}}),
                            QStringLiteral("View.m"), {});
    settle();
    EXPECT_FALSE(split->hasSingleView());
    EXPECT_EQ(primary->displayedSource(), QStringLiteral("impl;\n"));
    EXPECT_EQ(primary->extensionOfDisplayedSource(), QStringLiteral("m"));
    EXPECT_EQ(secondary->displayedSource(), QStringLiteral("header;\n"));
    EXPECT_EQ(secondary->extensionOfDisplayedSource(), QStringLiteral("h"));

    // A single file: one view; the secondary keeps its old text, hidden.
    controller.setResources(codePanelResources({{"Drawing.js", Value(QStringLiteral("var a;\n"))}}),
                            QStringLiteral("Drawing.js"), {});
    settle();
    EXPECT_TRUE(split->hasSingleView());
    EXPECT_EQ(primary->displayedSource(), QStringLiteral("var a;\n"));
    EXPECT_EQ(secondary->displayedSource(), QStringLiteral("header;\n"));
    // In single mode the divider is pushed to the right edge, 600 here, with its own thickness as
    // the margin.
    EXPECT_NEAR(split->positionOfDivider(0), split->bounds().width(), split->dividerThickness());
}

TEST_F(CodePanelTest, OnlyTextSuffixesMakeASecondView)
{
    // An image beside the main file does not count; data shows as bytes.
    controller.setResources(codePanelResources({{"Drawing.svg", Value(QStringLiteral("<svg/>\n"))},
                                                {"image.png", Value(QByteArray("\x89PNG", 4))},
                                                {"Drawing.css", Value(QStringLiteral("a: 1;\n"))}}),
                            QStringLiteral("Drawing.svg"), {});
    settle();
    EXPECT_FALSE(split->hasSingleView());
    EXPECT_EQ(secondary->displayedSource(), QStringLiteral("a: 1;\n"));

    // The second file holds text, but its suffix is not one of a text file, so there is still one
    // view. The suffix decides, not the kind of the contents.
    controller.setResources(codePanelResources({{"data.bin", Value(QStringLiteral("x"))},
                                                {"Main.bin", Value(QByteArray("\x01\x02\x03\x04\x05", 5))}}),
                            QStringLiteral("Main.bin"), {});
    settle();
    EXPECT_TRUE(split->hasSingleView());
    // Bytes are written as hexadecimal digits in groups of four bytes, so the fifth byte stands
    // alone after a space.
    EXPECT_EQ(primary->displayedSource(), QStringLiteral("<01020304 05>"));
}

// A hand-over without code (the target chosen has no generator) leaves the
// panel empty, not showing the code of the target chosen before, and the
// empty view says that there is no code; code handed over again takes the
// message away.
TEST_F(CodePanelTest, AHandOverWithoutCodeEmptiesThePanel)
{
    controller.setResources(codePanelResources({{"View.m", Value(QStringLiteral("impl;\n"))},
                                                {"View.h", Value(QStringLiteral("header;\n"))}}),
                            QStringLiteral("View.m"), {});
    settle();
    // Without code shown first, the empty panel expected below would prove nothing, so the test
    // stops here if it is absent.
    ASSERT_EQ(primary->displayedSource(), QStringLiteral("impl;\n"));
    EXPECT_TRUE(primary->placeholderText().isEmpty());
    // No files and no main file name are the form in which a hand-over without code arrives.
    controller.setResources({}, QString(), {});
    settle();
    EXPECT_TRUE(primary->displayedSource().isEmpty());
    EXPECT_TRUE(primary->document()->toPlainText().isEmpty());
    EXPECT_TRUE(split->hasSingleView());
    EXPECT_EQ(primary->placeholderText(), DLCodeViewController::noCodeMessage());
    EXPECT_FALSE(DLCodeViewController::noCodeMessage().isEmpty());

    // A generator's empty file (an empty canvas) is code, only empty.
    controller.setResources(codePanelResources({{"Drawing.js", Value(QString())}}), QStringLiteral("Drawing.js"), {});
    settle();
    EXPECT_TRUE(primary->displayedSource().isEmpty());
    EXPECT_TRUE(primary->placeholderText().isEmpty());
}

TEST_F(CodePanelTest, RatioSurvivesSingleDoubleSingle)
{
    EXPECT_DOUBLE_EQ(split->splitRatio(), 0.5);
    // The divider at 200 of a width of 600 makes a ratio of one third, which differs from the
    // initial 0.5 and so shows whether the ratio is really remembered.
    split->setPosition(200, 0);
    split->switchToSingleView();
    EXPECT_NEAR(split->splitRatio(), 200.0 / 600.0, 1e-9);
    // The divider now stands at the right edge. A second call that measured the ratio again would
    // store a value near 1 and lose the third.
    split->switchToSingleView(); // already single: keeps the ratio
    EXPECT_NEAR(split->splitRatio(), 200.0 / 600.0, 1e-9);
    split->switchToDoubleView();
    EXPECT_NEAR(split->positionOfDivider(0), 200, 1);
    split->switchToSingleView();
    // The margin is wider than before because the divider may come back up to a pixel off, and one
    // pixel of 600 already changes the ratio by about 0.0017.
    EXPECT_NEAR(split->splitRatio(), 200.0 / 600.0, 0.01);
    split->switchToDoubleView();
    EXPECT_NEAR(split->positionOfDivider(0), 200, 1);
}

TEST_F(CodePanelTest, DividerLimitsAndColour)
{
    auto* delegate = split->delegate();
    ASSERT_NE(delegate, nullptr);
    // In double mode the proposed limits 0 and 600 are drawn in by 100 on either side, so neither
    // pane can be dragged narrower than that.
    EXPECT_EQ(delegate->constrainMinCoordinate(*split, 0, 0), 100);
    EXPECT_EQ(delegate->constrainMaxCoordinate(*split, 600, 0), 500);
    const platform::Rect proposed(300, 0, 1, 300);
    EXPECT_EQ(delegate->effectiveRectForDrawnRect(*split, proposed, proposed, 0), proposed);
    split->switchToSingleView();
    // Single mode opens the limits to the full width, since the divider has to reach the edge. The
    // proposed 50 and 500 differ from the expected results, which shows that the delegate replaces
    // them.
    EXPECT_EQ(delegate->constrainMinCoordinate(*split, 50, 0), 0);
    EXPECT_EQ(delegate->constrainMaxCoordinate(*split, 500, 0), 600);
    // An empty rectangle leaves no area in which the hidden divider could be grabbed, whereas
    // double mode returns the proposed one unchanged.
    EXPECT_TRUE(delegate->effectiveRectForDrawnRect(*split, proposed, proposed, 0).isEmpty());
    EXPECT_EQ(split->dividerColor(), DLLooksmith::separatorColor());
    EXPECT_EQ(DLLooksmith::separatorColor(), platform::Color::colorWithRed(0.675, 0.675, 0.675, 1));
}

TEST_F(CodePanelTest, CopyingRecordsTargetAndMemoryManagement)
{
    // One row pairs a document's settings with the names expected in the event. The two rows
    // differ in both settings, so a name fixed in the code would fail one of them.
    struct Case {
        quint64 target;
        qint64 memory;
        const char* targetName;
        const char* memoryName;
    };
    const Case cases[] = {{DLDocument::TargetIOSSwift, 1, "iOS_Swift", "ARC"},
                          {DLDocument::TargetOSXObjectiveC, 0, "OSX_ObjectiveC", "RetainRelease"}};
    for (const Case& c : cases) {
        auto document = newDocument();
        document->setOperatingSystem(c.target);
        document->setMemoryManagement(c.memory);
        primary->setDocument(document);
        // Clearing the queue in each round makes the count of 1 below stand for this copy alone.
        NRVAnalytics::setEventsWaitingToBeSent({});
        // The view has been given no source in this test, so the event is recorded even when there
        // is no text to copy.
        primary->copy();
        const auto events = NRVAnalytics::eventsWaitingToBeSent();
        // The first event is read next, so a wrong count has to end the test here.
        ASSERT_EQ(events.size(), 1u);
        const auto event = events[0].toDictionary();
        EXPECT_EQ(event.value(Value(QStringLiteral("name"))).toString(), QStringLiteral("copy_code"));
        const auto data = event.value(Value(QStringLiteral("data"))).toDictionary();
        EXPECT_EQ(data.value(Value(QStringLiteral("target"))).toString(), QString::fromLatin1(c.targetName));
        EXPECT_EQ(data.value(Value(QStringLiteral("memoryManagement"))).toString(), QString::fromLatin1(c.memoryName));
    }
    // A value other than 0 and 1 is named like 0, so 1 is the value that yields ARC here.
    EXPECT_EQ(DLMemoryManagementName(2), QStringLiteral("RetainRelease"));
}

// MARK: check box

TEST(CodeCheckBoxTest, DotAndBracketsFollowTheState)
{
    const platform::Rect f(0, 0, 30, 20);
    const auto off = DLCodeUpCheckBoxCell::symbolInRect(f, false);
    const auto on = DLCodeUpCheckBoxCell::symbolInRect(f, true);
    // s = (4, 4.5, 22, 10): xLeft 3, xRight 26, yMin 4.5, yMax 14.5.
    // The dot: x = 26 × 0.5 + 0.5, y = trunc(14.5 × 0.5) + 2.5.
    EXPECT_EQ(off.dot, platform::Rect(13.5, 9.5, 4, 4));
    EXPECT_EQ(on.dot, platform::Rect(13.5, 13.5, 4, 4)); // 4 up when on
    ASSERT_EQ(off.brackets.size(), 3u);
    // The left bracket comes in two pieces, its upper stroke first and the rest third; the right
    // bracket is one piece of four points. When on, the upper left stroke drops from 14.5 to 11.5,
    // and the third piece ends at that same height.
    EXPECT_EQ(off.brackets[0], (std::vector<platform::Point>{{3, 14.5}, {6, 14.5}}));
    EXPECT_EQ(on.brackets[0], (std::vector<platform::Point>{{3, 11.5}, {6, 11.5}})); // 3 lower when on
    EXPECT_EQ(off.brackets[1],
              (std::vector<platform::Point>{{23, 14.5}, {25.5, 14.5}, {25.5, 4.5}, {23, 4.5}}));
    EXPECT_EQ(on.brackets[2], (std::vector<platform::Point>{{6, 4.5}, {3.5, 4.5}, {3.5, 11.5}}));
    // The face starts 1.5 from the left and 2.5 from the bottom and is 5 smaller than the frame in
    // both directions.
    EXPECT_EQ(DLCodeUpCheckBoxCell::faceRect(platform::Rect(0, 0, 30, 20)), platform::Rect(1.5, 2.5, 25, 15));
    EXPECT_DOUBLE_EQ(DLCodeUpCheckBoxCell::opacityForEnabled(true), 1.0);
    EXPECT_DOUBLE_EQ(DLCodeUpCheckBoxCell::opacityForEnabled(false), 0.6);
}

// The alpha of the cell's drawing at a pixel of a 30 × 20 bitmap (y up).
double codeCheckBoxAlphaAt(DLCodeUpCheckBoxCell& cell, int x, int y)
{
    platform::Bitmap bitmap(30, 20);
    auto context = platform::Context::bitmapContext(bitmap, 1);
    {
        // The scope makes the bitmap's context the current one for the drawing. Its block closes
        // before the context is released, so no released context stays current.
        platform::Context::Scope scope(context.get());
        platform::ui::View view(platform::Rect(0, 0, 30, 20));
        cell.drawWithFrame(platform::Rect(0, 0, 30, 20), view);
    }
    context.reset();
    // Bitmap rows count from the top while y counts upwards, so y = 10 is row 9. The alpha is the
    // top byte of the pixel, scaled here to 0 to 1.
    return (bitmap.pixelPremultiplied(x, 19 - y) >> 24) / 255.0;
}

TEST(CodeCheckBoxTest, DisabledFaceIsDrawnAtSixTenths)
{
    DLCodeUpCheckBoxCell cell;
    // The point (14, 10) lies inside the face, which spans 1.5 to 26.5 across and 2.5 to 17.5
    // upwards. Both readings use the same cell and point, so the enabled state is the one
    // difference.
    const double enabled = codeCheckBoxAlphaAt(cell, 14, 10);
    cell.setEnabled(false);
    const double disabled = codeCheckBoxAlphaAt(cell, 14, 10);
    // This lower bound matters for the next check, which two fully transparent readings would also
    // pass.
    EXPECT_GT(enabled, 0.9);
    EXPECT_NEAR(disabled, enabled * 0.6, 0.03);
    EXPECT_EQ(DLStyle::controlBorder(), platform::Color::colorWithCalibratedRed(0.15, 0.15, 0.15, 0.75));
    EXPECT_EQ(DLStyle::symbolColor(), platform::Color::colorWithCalibratedRed(0, 0, 0, 0.7));
    EXPECT_EQ(DLStyle::controlButtonShadow().shadowOffset(), platform::Size(0, -1));
    EXPECT_EQ(DLStyle::highlightInnerShadow().shadowBlurRadius(), 2);
}

} // namespace
