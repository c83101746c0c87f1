/*
 * Follows code warnings from the list to the toolbar button, its popover and the document. The
 * first tests check the button, the eye cell, the error label and the export items on their own.
 * The rest share a fixture in which a controller receives warnings, passes their counts to the
 * toolbar's button and keeps ignored messages in the document. Choosing a row takes the warning's
 * objects and shows the canvas, graphics or library item they lead to, leaving out those deleted
 * in the meantime.
 */
#include "ui/chrome/DLErrorLabel.h"
#include "ui/chrome/DLShowWarningButtonCell.h"
#include "ui/chrome/DLToolbarItem.h"
#include "ui/chrome/DLToolbarView.h"
#include "ui/chrome/DLWarningsButton.h"
#include "ui/chrome/DLWarningsViewController.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCodeWarning.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ImageRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"
#include "ui/DLCanvasCodeSplitView.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

using platform::Rect;

namespace {

// Whether a pixel is the badge's or the eye's orange.
bool isWarningOrange(const platform::RGBA8& p)
{
    // Ranges rather than one exact colour, so that smoothed edges and slight colour differences
    // still count; the alpha limit leaves out faint edge pixels.
    return p.a > 200 && p.r > 220 && p.g > 120 && p.g < 230 && p.b < 90;
}

// The bitmap takes the button's present width, which changes with its title, so the counts must be
// set before this is called.
platform::Bitmap drawWarningsButton(DLWarningsButton& button)
{
    platform::Bitmap bitmap(int(button.bounds().width()), 24);
    auto context = platform::Context::bitmapContext(bitmap);
    platform::Context::Scope scope(context.get());
    button.drawRect(button.bounds());
    return bitmap;
}

TEST(ChromeWarningsButton, TitleBadgeAndVisibilityFollowTheCounts)
{
    struct Case {
        qsizetype warnings;
        qsizetype ignored;
        const char* title;
        bool visible;
        bool orange;
    };
    // The number of warnings includes the ignored ones. It alone decides the title and visibility,
    // while orange needs at least one that is not ignored: 3 with 1 ignored leaves 2 and is
    // orange, 2 with 2 ignored leaves 0 and is visible but not orange. Zero takes the plural
    // title.
    const Case cases[] = {
        {1, 0, "Warning", true, true},   {1, 1, "Warning", true, false}, {3, 1, "Warnings", true, true},
        {2, 2, "Warnings", true, false}, {0, 0, "Warnings", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warnings << " warnings, " << c.ignored << " ignored");
        DLWarningsButton button;
        button.setNumberOfWarnings(c.warnings);
        button.setNumberOfIgnoredWarnings(c.ignored);
        EXPECT_EQ(button.cell()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(!button.isHidden(), c.visible);
        EXPECT_EQ(button.numberOfActiveWarnings(), c.warnings - c.ignored);
        if (!c.visible)
            continue;
        // The pixel at (6, 11) lies inside the badge at the left, so it shows the badge's colour
        // and not the title's.
        const auto pixel = drawWarningsButton(button).pixelRGBA8(6, 11);
        EXPECT_EQ(isWarningOrange(pixel), c.orange) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
        // The title leaves the badge its room.
        EXPECT_GT(button.frame().width(), DLWarningsButton::numberWidth + 5);
    }
    DLWarningsButton forced;
    forced.setNumberOfWarnings(4);
    forced.setForceHidden(true);
    EXPECT_TRUE(forced.isHidden());
    // A new count works out the visibility again, and force hiding has to win over it. Once it is
    // lifted, the 5 warnings show the button without another count being set.
    forced.setNumberOfWarnings(5);
    EXPECT_TRUE(forced.isHidden()) << "force hidden whatever the count";
    forced.setForceHidden(false);
    EXPECT_FALSE(forced.isHidden());
}

TEST(ChromeWarningsButton, TheEyeCellDrawsByItsState)
{
    auto draw = [](int state) {
        DLShowWarningButtonCell cell;
        // Needed for the -1 below: a cell that does not allow the mixed state would not keep it.
        cell.setAllowsMixedState(true);
        cell.setObjectValue(platform::Value(qint64(state)));
        platform::Bitmap bitmap(26, 18);
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        platform::ui::View view(Rect(0, 0, 26, 18));
        cell.drawWithFrame(Rect(0, 0, 22, 17), view);
        // Orange pixels tell a counted warning from an ignored one. Painted pixels of any colour
        // tell an outline from nothing at all, which the orange count alone could not.
        int orange = 0, painted = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const auto p = bitmap.pixelRGBA8(x, y);
                orange += isWarningOrange(p);
                painted += p.a > 0;
            }
        return std::pair(orange, painted);
    };
    const auto [onOrange, onPainted] = draw(1);
    const auto [offOrange, offPainted] = draw(0);
    const auto [mixedOrange, mixedPainted] = draw(-1);
    EXPECT_GT(onOrange, 20) << "the orange eye of a counted warning";
    EXPECT_EQ(offOrange, 0);
    EXPECT_GT(offPainted, 20) << "the outline of an ignored one";
    EXPECT_EQ(mixedPainted, 0) << "other states draw no eye";
}

TEST(ChromeWarnings, TheErrorLabelShowsItsToolTipOnAClick)
{
    auto display = std::make_shared<platform::ui::RecordingHelpDisplay>();
    // The recording display takes the place of the real one for this scope, so the help text can
    // be read back instead of appearing on screen.
    platform::ui::UiServicesScope scope(platform::ui::UiServices{nullptr, display, nullptr});
    DLErrorLabel label;
    label.resize(40, 18);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(display->shown().empty()) << "nothing to explain";
    label.setToolTip(QStringLiteral("The name is taken"));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    // An assertion that stops the test, since the next line reads the first entry.
    ASSERT_EQ(display->shown().size(), 1u);
    EXPECT_EQ(display->shown()[0].text, QStringLiteral("The name is taken"));
    EXPECT_EQ(platform::ui::HelpManager::contextHelp(&label), QString()) << "registered only while shown";
}

TEST(ChromeWarnings, ExportToolbarItemsNameTheirArtwork)
{
    const struct {
        const char* identifier;
        const char* image;
    } cases[] = {
        {"DLToolbarItemExportPNG", "imageOfImages"},
        {"DLToolbarItemExportLooksmith", "imageOfLooksmith"},
        {"DLToolbarItemOther", "kept"},
    };
    for (const auto& c : cases) {
        DLToolbarItem item(QString::fromUtf8(c.identifier));
        // Set before awakening, so that an item with an unrecognised identifier can be seen to
        // keep its own image name, while the export items have theirs replaced.
        item.setImageName(QStringLiteral("kept"));
        item.awakeFromNib();
        EXPECT_EQ(item.imageName(), QString::fromUtf8(c.image));
        if (QString::fromUtf8(c.image) != QLatin1String("kept"))
            EXPECT_TRUE(DLLooksmith::imageNamed(item.imageName()) || platform::registeredImageNamed(item.imageName()))
                << c.image << " has a picture";
    }
}

// Sets up a document, a toolbar and a warnings controller joined as in a window: both know the
// document, and the controller holds the toolbar's button. The helpers build canvases and graphics
// for warnings to point at, and call the controller the way its table view would.
class ChromeWarningsList : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        toolbar = std::make_unique<DLToolbarView>(Rect(0, 0, 1400, DLToolbarView::kHeight));
        toolbar->setDocument(document);
        controller = std::make_unique<DLWarningsViewController>();
        controller->setDocument(document);
        controller->setPopoverToggleButton(toolbar->warningsButton());
    }
    void TearDown() override
    {
        // The controller refers to the toolbar's button, so it goes before the toolbar that owns
        // it.
        controller.reset();
        toolbar.reset();
        DocumentTest::TearDown();
    }
    static std::shared_ptr<DLCodeWarning> warning(const QString& message, const DLCodeWarning::Objects& objects = {})
    {
        return DLCodeWarning::warningWithMessage(message, objects);
    }
    std::shared_ptr<DLRectangle> addRectangle(const std::shared_ptr<DLCanvas>& canvas,
                                              const std::shared_ptr<DLGroup>& group)
    {
        auto shape = std::make_shared<DLRectangle>();
        // A graphic needs both links: the canvas it belongs to, and its place in a group. Choosing
        // a warning relies on them to find the canvas and the group to activate.
        shape->setCanvas(canvas);
        group->addGraphic(shape);
        return shape;
    }
    std::shared_ptr<DLGroup> addGroup(const std::shared_ptr<DLCanvas>& canvas)
    {
        auto group = std::make_shared<DLGroup>();
        group->setCanvas(canvas);
        canvas->rootGroup()->addGraphic(group);
        return group;
    }
    // A second desk with one canvas, selected away from.
    std::shared_ptr<DLCanvas> canvasOnAnotherDesk()
    {
        auto desk = DLDesk::deskWithDocument(document);
        auto canvas = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(canvas);
        // The desk selected so far stays selected, so a test can tell from a change of desk that
        // choosing a warning led to this canvas.
        document->setDesks({document->selectedDesk(), desk});
        return canvas;
    }
    // A canvas on another desk with two groups in its root group.
    struct TwoGroups {
        std::shared_ptr<DLCanvas> canvas;
        std::shared_ptr<DLGroup> a;
        std::shared_ptr<DLGroup> b;
    };
    TwoGroups canvasWithTwoGroups()
    {
        const auto canvas = canvasOnAnotherDesk();
        // Braces evaluate their entries from left to right, so a is added to the root group before
        // b.
        return {canvas, addGroup(canvas), addGroup(canvas)};
    }
    // The column holds whether a warning is shown, so despite the helper's name 1 means counted
    // and 0 means ignored.
    platform::Value ignoreColumnValue(qsizetype row)
    {
        return controller->objectValueForTableColumn(
            *controller->tableView(),
            controller->tableView()->tableColumnWithIdentifier(DLWarningsViewController::showColumnIdentifier), row);
    }
    void setShown(qsizetype row, bool shown)
    {
        controller->setObjectValue(
            *controller->tableView(), platform::Value(shown),
            controller->tableView()->tableColumnWithIdentifier(DLWarningsViewController::showColumnIdentifier), row);
    }
    // selectWarning() acts on the row selected in the table, so the row has to be selected first.
    void choose(qsizetype row)
    {
        controller->tableView()->selectRowIndexes(platform::IndexSet{row}, false);
        controller->selectWarning();
    }

    std::shared_ptr<DLDocument> document;
    std::unique_ptr<DLToolbarView> toolbar;
    std::unique_ptr<DLWarningsViewController> controller;
};

TEST_F(ChromeWarningsList, IgnoringAWarningKeepsItListedAndCountedButNotActive)
{
    DLWarningsButton* button = toolbar->warningsButton();
    controller->setWarnings({warning(QStringLiteral("Blend modes are not supported"))});
    EXPECT_EQ(controller->numberOfRowsInTableView(*controller->tableView()), 1);
    EXPECT_EQ(controller->tableView()->numberOfRows(), 1);
    EXPECT_EQ(ignoreColumnValue(0).toInteger(), 1);
    EXPECT_EQ(button->numberOfActiveWarnings(), 1);

    // Clearing the check mark stores the message text in the document. The total stays at 1 and
    // the ignored count rises to 1, so no warning is active, yet the button stays visible because
    // the total is not zero.
    setShown(0, false);
    EXPECT_TRUE(document->ignoredWarnings().contains(QStringLiteral("Blend modes are not supported")));
    EXPECT_EQ(ignoreColumnValue(0).toInteger(), 0);
    EXPECT_EQ(button->numberOfWarnings(), 1);
    EXPECT_EQ(button->numberOfIgnoredWarnings(), 1);
    EXPECT_EQ(button->cell()->title(), QStringLiteral("Warning"));
    EXPECT_FALSE(button->isHidden());

    // The ignored message holds across regenerations.
    controller->setWarnings({warning(QStringLiteral("Blend modes are not supported")), warning(QStringLiteral("x"))});
    // The warnings are new objects, so the ignored one is recognised by its text: one of two is
    // ignored and one is active.
    EXPECT_EQ(button->numberOfIgnoredWarnings(), 1);
    EXPECT_EQ(button->numberOfActiveWarnings(), 1);
    setShown(0, true);
    EXPECT_TRUE(document->ignoredWarnings().isEmpty());
    EXPECT_EQ(button->numberOfIgnoredWarnings(), 0);

    // The message column is not editable.
    controller->setObjectValue(
        *controller->tableView(), platform::Value(false),
        controller->tableView()->tableColumnWithIdentifier(DLWarningsViewController::warningColumnIdentifier), 0);
    EXPECT_TRUE(document->ignoredWarnings().isEmpty());
}

TEST_F(ChromeWarningsList, TheToolbarLaysOutAgainOnlyWhenACountChanged)
{
    DLWarningsButton* button = toolbar->warningsButton();
    controller->setWarnings({warning(QStringLiteral("a"))});
    EXPECT_FALSE(button->isForceHidden()) << "laid out with room for the button";
    // A mark the toolbar's layout would clear.
    button->setForceHidden(true);
    controller->setWarnings({warning(QStringLiteral("b"))});
    EXPECT_TRUE(button->isForceHidden()) << "same counts: no new layout";
    // The total goes from 1 to 2, which is a new count; the step before replaced one warning with
    // another and left it at 1.
    controller->setWarnings({warning(QStringLiteral("b")), warning(QStringLiteral("c"))});
    EXPECT_FALSE(button->isForceHidden()) << "a new count: laid out again";
    button->setForceHidden(true);
    // Here the total stays at 2 and only the ignored count goes from 0 to 1, which must be enough
    // for a new layout.
    setShown(0, false);
    EXPECT_FALSE(button->isForceHidden()) << "a new ignored count: laid out again";
}

TEST_F(ChromeWarningsList, ThePopoverFollowsTheButtonAndClosesWithoutWarnings)
{
    DLWarningsButton* button = toolbar->warningsButton();
    // The popover is attached to the button, so the toolbar is put on screen before it opens.
    toolbar->show();
    controller->setWarnings({warning(QStringLiteral("a"))});
    button->performClick();
    ASSERT_TRUE(controller->popover().isShown());
    EXPECT_EQ(button->state(), 1);
    ASSERT_NE(controller->popover().window(), nullptr);
    EXPECT_GE(controller->popover().window()->width(), 300) << "the list gets its room";
    EXPECT_GE(controller->popover().window()->height(), 100);
    // Clicking the button and calling the controller lead to the same toggle, and closing must
    // also switch the button off, or it would look pressed with nothing open.
    controller->toggleWarningsPopover();
    EXPECT_FALSE(controller->popover().isShown());
    EXPECT_EQ(button->state(), 0);

    controller->toggleWarningsPopover();
    ASSERT_TRUE(controller->popover().isShown());
    // The popover is open at this point. An empty list hides the button it hangs from, so the
    // popover has to close with it.
    controller->setWarnings({});
    EXPECT_FALSE(controller->popover().isShown());
    EXPECT_EQ(button->state(), 0);
    EXPECT_TRUE(button->isHidden());
}

TEST_F(ChromeWarningsList, ChoosingAWarningSelectsItsCanvasAloneWithAnEmptySelection)
{
    const auto first = document->allCanvases().front();
    const auto shape = addRectangle(first, first->rootGroup());
    first->setSelection({shape});
    const auto canvas = canvasOnAnotherDesk();
    const auto other = addRectangle(canvas, canvas->rootGroup());
    canvas->setSelection({other});
    document->setShowCanvas(false);
    // The canvas comes second, after a graphic on a different canvas, and still decides. A canvas
    // among the objects takes precedence over graphics, whatever the order.
    controller->setWarnings({warning(QStringLiteral("a"), {shape, canvas, other})});
    choose(0);
    EXPECT_TRUE(document->showCanvas());
    EXPECT_EQ(document->selectedDesk(), canvas->desk());
    EXPECT_EQ(canvas->desk()->singleSelectedCanvas(), canvas);
    // The canvas had a selection before, and the warning even names that graphic, yet choosing
    // clears it so that the canvas itself is what is shown.
    EXPECT_TRUE(canvas->selection().isEmpty());
}

TEST_F(ChromeWarningsList, ChoosingAWarningSelectsTheGraphicsOfTheFirstGroupMet)
{
    const auto [canvas, groupA, groupB] = canvasWithTwoGroups();
    const auto a1 = addRectangle(canvas, groupA);
    const auto b1 = addRectangle(canvas, groupB);
    const auto a2 = addRectangle(canvas, groupA);
    // The order matters: a1 comes first, so its group becomes the active one. b1 is in another
    // group and is left out, while a2 is selected although it comes after b1.
    controller->setWarnings({warning(QStringLiteral("a"), {a1, b1, a2})});
    choose(0);
    EXPECT_EQ(document->selectedDesk(), canvas->desk());
    EXPECT_EQ(canvas->desk()->singleSelectedCanvas(), canvas);
    EXPECT_EQ(canvas->activeGroup(), groupA);
    EXPECT_EQ(canvas->selection().count(), 2);
    EXPECT_TRUE(canvas->selection().contains(a1));
    EXPECT_TRUE(canvas->selection().contains(a2));
}

TEST_F(ChromeWarningsList, ChoosingALibraryWarningAsksTheSidebarToEditTheItem)
{
    const auto colour = document->library()->addColorWithName(QStringLiteral("Tint"),
                                                               platform::Color::colorWithSRGBRed(1, 0, 0));
    std::vector<NRVNotification> requests;
    NRVObserver observer;
    // Observed with the document as sender, so the request counts only if it is posted on behalf
    // of this document.
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLSelectLibraryItemNotification"), document,
                                       [&](const NRVNotification& n) { requests.push_back(n); });
    // Created after the colour was added, so that change is not counted.
    ChangeRecorder changes(document);
    controller->setWarnings({warning(QStringLiteral("a"), {colour})});
    choose(0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userInfo.value(QStringLiteral("item")).objectAs<DLLibraryItem>(), colour);
    EXPECT_TRUE(requests[0].userInfo.value(QStringLiteral("edit")).toBool());
    EXPECT_EQ(changes.count(), 0) << "no change bracket";
}

TEST_F(ChromeWarningsList, ObjectsDeletedSinceTheRegenerationAreLeftAlone)
{
    const auto [canvas, groupA, groupB] = canvasWithTwoGroups();
    const auto gone = addRectangle(canvas, groupA);
    const auto kept = addRectangle(canvas, groupB);
    const auto goneCanvas = DLCanvas::canvasWithDesk(document->selectedDesk());
    document->selectedDesk()->addCanvas(goneCanvas);
    const auto colour = document->library()->addColorWithName(QStringLiteral("Tint"),
                                                               platform::Color::colorWithSRGBRed(1, 0, 0));
    std::vector<NRVNotification> requests;
    NRVObserver observer;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLSelectLibraryItemNotification"), document,
                                       [&](const NRVNotification& n) { requests.push_back(n); });
    // The warnings are handed over while the objects are still in place and the deletions follow,
    // so the list holds on to objects that have left the document.
    controller->setWarnings({warning(QStringLiteral("graphics"), {gone, kept}),
                             warning(QStringLiteral("canvas"), {goneCanvas, kept}),
                             warning(QStringLiteral("all gone"), {gone, goneCanvas, colour})});
    groupA->removeGraphics({gone});
    document->selectedDesk()->deleteCanvas(goneCanvas);
    document->library()->removeLibraryItem(colour);
    // Remembered so that each of the later choices can start from a desk that is not the canvas's
    // own.
    const auto deskBefore = document->selectedDesk();

    // The deleted graphic's group no longer decides: the live one is selected.
    choose(0);
    EXPECT_EQ(canvas->activeGroup(), groupB);
    EXPECT_EQ(canvas->selection().count(), 1);
    EXPECT_TRUE(canvas->selection().contains(kept));

    // A deleted canvas is not shown; the live graphic is.
    canvas->setSelection({});
    document->setSelectedDesk(deskBefore);
    // The selection and desk were put back first; otherwise the result of the previous choice
    // would satisfy these checks even if this one did nothing.
    choose(1);
    EXPECT_EQ(document->selectedDesk(), canvas->desk());
    EXPECT_TRUE(canvas->selection().contains(kept));

    // Nothing left: nothing happens.
    document->setSelectedDesk(deskBefore);
    // Started after the desk was put back, so that only changes made by the choice itself are
    // counted.
    ChangeRecorder changes(document);
    choose(2);
    EXPECT_EQ(document->selectedDesk(), deskBefore);
    EXPECT_EQ(changes.count(), 0);
    // Covers all three choices: the removed colour must not be offered to the sidebar for editing.
    EXPECT_TRUE(requests.empty());
}

TEST_F(ChromeWarningsList, TheCodeAreaHandsItsWarningsToThePopover)
{
    // The split view brings its own toolbar and controller, apart from those of the fixture.
    // Warnings given to it must reach its controller and, through that, the count on its own
    // toolbar's button.
    DLCanvasCodeSplitView split(Rect(0, 0, 900, 600));
    split.setDocument(document);
    split.setWarnings({warning(QStringLiteral("one")), warning(QStringLiteral("two"))});
    EXPECT_EQ(split.warningsViewController().warnings().size(), 2u);
    EXPECT_EQ(split.warningsViewController().popoverToggleButton(), split.toolbarView()->warningsButton());
    EXPECT_EQ(split.toolbarView()->warningsButton()->numberOfWarnings(), 2);
}

} // namespace
