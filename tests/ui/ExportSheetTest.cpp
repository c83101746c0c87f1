// The export sheet: its tabs and toolbar item by target, the export buttons'
// state, the sheet's sizes, the canvas table's rows and check-box actions
// (one undo step each), and an export through the folder question.

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/UiServices.h"
#include "ui/DLCanvasExportWindowController.h"
#include "ui/DLExportButton.h"

#include <QAbstractButton>
#include <QDir>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace ModalResponseCode = platform::ui::ModalResponseCode;
using platform::ui::ScriptedSheetPresenter;

// The fixture drives a real export sheet over a real document, while the answers a user would give
// come from objects the test holds. SetUp installs a scripted sheet presenter, scripted file
// panels and a modifier state through scope objects, then makes the document, a parent window and
// the sheet controller. A test starts the sheet with beginSheetForDocument, acts on its rows, tabs
// or buttons, and compares the document with what the presenters recorded. Helpers that change the
// document close the undo group afterwards, so that a later undo takes back only the step under
// test.
class ExportSheetTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        sheets = std::make_shared<ScriptedSheetPresenter>();
        panels = std::make_shared<platform::ui::ScriptedFilePanels>();
        // The scopes put the scripted presenter and panels in place before the sheet controller is
        // made, so no real dialog has to be answered. The fixture keeps its own shared pointers to
        // both, because tests queue answers in them and read the recorded requests back.
        m_sheetScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{sheets});
        m_panelScope = std::make_unique<platform::ui::FilePanelsScope>(panels);
        modifiers = std::make_shared<platform::ModifierState>();
        // Only the modifier state is supplied here; the other five services stay null. A test
        // holds down a key by setting flags on this shared object before it clicks.
        m_services = std::make_unique<platform::ServicesScope>(platform::Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr});
        document = newDocument();
        // This target has a style class, so both tabs are available at the start of a test. The
        // test of a target without one changes it before the sheet begins.
        document->setOperatingSystem(DLDocument::TargetIOSObjectiveC);
        // Closes the undo group that holds the setup changes. Left open, it would take in the
        // first change of a test, and one undo would revert both.
        document->undoManager().endAutomaticGrouping();
        window = std::make_unique<QWidget>();
        sheet = std::make_unique<DLCanvasExportWindowController>();
    }
    void TearDown() override
    {
        // The sheet goes first, since it was given the document and the window. The scopes then
        // close in the reverse order of their opening, and the base class is torn down last.
        sheet.reset();
        window.reset();
        document.reset();
        m_services.reset();
        m_panelScope.reset();
        m_sheetScope.reset();
        DocumentTest::TearDown();
    }
    // A new desk with one canvas, after the others.
    std::shared_ptr<DLDesk> addDesk()
    {
        document->addNewDesk();
        document->undoManager().endAutomaticGrouping();
        return document->desks().back();
    }
    std::shared_ptr<DLCanvas> addCanvas(const std::shared_ptr<DLDesk>& desk, const QString& name)
    {
        // The canvases are 20 wide and placed at multiples of 30, so those added here do not
        // overlap: with one canvas on the desk the next lies at x = 30, with two at x = 60.
        auto canvas = desk->addCanvasWithSize(platform::Size(20, 10), platform::Point(30.0 * desk->canvases().size(), 0));
        canvas->setName(name);
        document->undoManager().endAutomaticGrouping();
        return canvas;
    }
    QStringList rowTitles()
    {
        QStringList titles;
        auto& rows = sheet->dataSource();
        for (qsizetype row = 0; row < rows.numberOfRows(); ++row) {
            const auto item = rows.itemAtRow(row);
            // Desk names go in brackets, so that one list of strings shows the order of the rows
            // and also which of them are group rows.
            titles << (item.isDesk() ? QStringLiteral("[%1]").arg(item.desk->name()) : item.canvas->name());
        }
        return titles;
    }
    QStringList exportedNames() const
    {
        QStringList names;
        // This reads the document and not the rows of the sheet, so a canvas the sheet does not
        // list still appears. Tests rely on that to see whether an action reached an unlisted
        // canvas.
        for (const auto& canvas : document->allCanvases())
            if (canvas->isExported())
                names << canvas->name();
        return names;
    }

    std::shared_ptr<ScriptedSheetPresenter> sheets;
    std::shared_ptr<platform::ui::ScriptedFilePanels> panels;
    std::shared_ptr<platform::ModifierState> modifiers;
    std::shared_ptr<DLDocument> document;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<DLCanvasExportWindowController> sheet;

private:
    std::unique_ptr<platform::ui::UiServicesScope> m_sheetScope;
    std::unique_ptr<platform::ui::FilePanelsScope> m_panelScope;
    std::unique_ptr<platform::ServicesScope> m_services;
};

TEST_F(ExportSheetTest, ATargetWithoutStyleClassOpensOnTheImageTabWithoutItsItem)
{
    // Tab 0 is the style class tab. Choosing it beforehand makes the check below meaningful: the
    // sheet has to leave it for tab 1 when the target offers no style class.
    sheet->setSelectedTabIndex(0);
    document->setOperatingSystem(DLDocument::TargetSVG);
    sheet->beginSheetForDocument(document, window.get());
    EXPECT_EQ(sheet->selectedTabIndex(), 1);
    EXPECT_EQ(sheet->tabView()->currentIndex(), 1);
    EXPECT_EQ(sheet->toolbar()->indexOfItemWithIdentifier(DLCanvasExportWindowController::kLooksmithItemIdentifier), -1);
    EXPECT_EQ(sheet->toolbar()->selectedItemIdentifier(), DLCanvasExportWindowController::kImagesItemIdentifier);

    // A target with a style class brings the item back, once.
    sheets->respond(ModalResponseCode::Cancel);
    document->setOperatingSystem(DLDocument::TargetIOSObjectiveC);
    sheet->beginSheetForDocument(document, window.get());
    // A second refresh after the one made by showing the sheet. An insertion that did not look for
    // an existing item would leave two of them, and the count below would be 2.
    sheet->update();
    EXPECT_EQ(sheet->toolbar()->itemIdentifiers().count(DLCanvasExportWindowController::kLooksmithItemIdentifier), 1);
    // This is the place in the toolbar, not the tab number: the item stands at index 1 although
    // its tab is number 0.
    EXPECT_EQ(sheet->toolbar()->indexOfItemWithIdentifier(DLCanvasExportWindowController::kLooksmithItemIdentifier), 1);
}

TEST_F(ExportSheetTest, TheExportButtonsFollowTheCheckedCanvasesOnTheImageTabOnly)
{
    sheet->beginSheetForDocument(document, window.get());
    ASSERT_EQ(sheet->selectedTabIndex(), 1);
    ASSERT_TRUE(sheet->exportButton());
    ASSERT_TRUE(sheet->touchBarExportButton());
    sheet->dataSource().selectNoCanvases();
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    EXPECT_FALSE(sheet->touchBarExportButton()->isEnabled());

    // Row 0 is the desk's group row, so the first canvas with a check box is in row 1.
    QAbstractButton* box = sheet->checkBoxOfRow(1);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(document->allCanvases().front()->isExported());
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    EXPECT_TRUE(sheet->touchBarExportButton()->isEnabled());

    // The canvas is unchecked again before the switch, so the enabled buttons on tab 0 cannot be
    // owed to a checked canvas.
    sheet->dataSource().selectNoCanvases();
    sheet->selectTabAtIndex(0);
    EXPECT_TRUE(sheet->exportButton()->isEnabled()) << "the style class needs no canvas";
    EXPECT_TRUE(sheet->touchBarExportButton()->isEnabled());
}

TEST_F(ExportSheetTest, TheFirstShowingIsTallerAndUnanimatedLaterSwitchesAnimate)
{
    sheet->beginSheetForDocument(document, window.get());
    // The first showing is 372 high, 22 more than the 350 that the same tab gets from later
    // switches.
    EXPECT_EQ(sheet->sheetSize(), QSize(310, 372));
    EXPECT_FALSE(sheet->lastResizeAnimated());
    EXPECT_EQ(sheet->sheet()->size(), QSize(310, 372));
    EXPECT_TRUE(sheet->makeTouchBar()->defaultItemIdentifiers().contains(QStringLiteral("selectAll")));
    sheet->selectTabAtIndex(0);
    EXPECT_EQ(sheet->sheetSize(), QSize(310, 230));
    EXPECT_TRUE(sheet->lastResizeAnimated());
    EXPECT_EQ(sheet->tabView()->currentIndex(), 0);
    // The touch bar offers the check-all segments on the image tab only.
    EXPECT_FALSE(sheet->makeTouchBar()->defaultItemIdentifiers().contains(QStringLiteral("selectAll")));
    sheet->selectTabAtIndex(1);
    EXPECT_EQ(sheet->sheetSize(), QSize(310, 350));
    EXPECT_TRUE(sheet->makeTouchBar()->defaultItemIdentifiers().contains(QStringLiteral("selectAll")));
    // A later showing keeps the tab and is not resized as a first one.
    sheets->respond(ModalResponseCode::Cancel);
    sheet->beginSheetForDocument(document, window.get());
    EXPECT_EQ(sheet->selectedTabIndex(), 1);
    // The height stays 350 and does not return to 372, so the extra height belongs to the first
    // showing of this controller and not to each start of the sheet.
    EXPECT_EQ(sheet->sheetSize(), QSize(310, 350));
}

TEST_F(ExportSheetTest, RowsGroupCanvasesWithValidExportersUnderTheirDesksSortedPlainly)
{
    const auto desk = document->selectedDesk();
    // The mixed case is deliberate. A plain comparison puts capitals before small letters, giving
    // Alpha, Gamma, beta; one that ignored case would put beta second.
    document->allCanvases().front()->setName(QStringLiteral("beta"));
    addCanvas(desk, QStringLiteral("Gamma"));
    addCanvas(desk, QStringLiteral("Alpha"));
    // A sequence without variable writes nothing: its canvas is not listed.
    const auto silent = addCanvas(desk, QStringLiteral("Silent"));
    silent->setExporters({DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 100, 10, 0)});
    const auto second = addDesk();
    // With its canvases stripped of exporters this desk has nothing to list, and the expected rows
    // show that its group row is left out too: one desk and three canvases make 4 rows.
    second->setName(QStringLiteral("Empty"));
    for (const auto& canvas : second->canvases())
        canvas->setExporters({});
    document->undoManager().endAutomaticGrouping();

    sheet->beginSheetForDocument(document, window.get());
    auto& rows = sheet->dataSource();
    EXPECT_EQ(rowTitles(), (QStringList{QStringLiteral("[%1]").arg(desk->name()), "Alpha", "Gamma", "beta"}));
    EXPECT_EQ(rows.numberOfRows(), 4);
    EXPECT_TRUE(rows.isGroupRow(0));
    EXPECT_FALSE(rows.isGroupRow(1));
    EXPECT_EQ(rows.heightOfRow(0), 20);
    EXPECT_EQ(rows.heightOfRow(1), 29);
    EXPECT_FALSE(rows.itemAtRow(4)) << "past the end";
    // Proposing two canvas rows yields an empty selection: the table is worked through its check
    // boxes, not by selecting rows.
    EXPECT_TRUE(rows.selectionIndexesForProposedSelection({1, 2}).empty());
    EXPECT_EQ(sheet->checkBoxOfRow(0), nullptr);
    ASSERT_TRUE(sheet->checkBoxOfRow(1));
    EXPECT_EQ(sheet->checkBoxOfRow(1)->text(), QStringLiteral("Alpha"));
}

TEST_F(ExportSheetTest, CheckBoxActionsSetTheRightCanvasesInOneUndoStepEach)
{
    const auto desk = document->selectedDesk();
    const auto first = document->allCanvases().front();
    first->setName(QStringLiteral("A"));
    addCanvas(desk, QStringLiteral("B"));
    const auto other = addDesk();
    const auto c = other->canvases().front();
    c->setName(QStringLiteral("C"));
    const auto bare = addCanvas(other, QStringLiteral("D"));
    // Without exporters D is not listed, yet it still has an export state. That makes it the probe
    // for which actions reach beyond the listed rows.
    bare->setExporters({});
    document->undoManager().endAutomaticGrouping();
    sheet->beginSheetForDocument(document, window.get());
    auto& rows = sheet->dataSource();
    ASSERT_EQ(rowTitles(), (QStringList{QStringLiteral("[%1]").arg(desk->name()), "A", "B",
                                        QStringLiteral("[%1]").arg(other->name()), "C"}));

    // Option-click: every listed canvas takes the new state, as one step.
    modifiers->setModifierFlags(platform::ModifierFlag::Option);
    // A starts out checked, so the click unchecks it, and with Option held B and C follow. The
    // flag is cleared right after, or the plain click further down would change all the rows as
    // well.
    sheet->checkBoxOfRow(1)->click();
    modifiers->setModifierFlags(0);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(exportedNames(), QStringList{"D"}) << "a canvas that is not listed keeps its state";
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Canvas Export Settings"));
    document->undoManager().undo();
    // One undo brings back A, B and C together, which shows that the three changes were grouped as
    // a single step.
    EXPECT_EQ(exportedNames(), (QStringList{"A", "B", "C", "D"}));

    // A plain click changes its own canvas.
    sheet->checkBoxOfRow(2)->click();
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(exportedNames(), (QStringList{"A", "C", "D"}));

    // The right-click menu: only the canvases of C's desk, the unlisted D too.
    const auto menu = rows.contextMenuForRow(4);
    QStringList titles;
    for (const auto& item : menu->items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    EXPECT_EQ(titles, (QStringList{"Check All Canvases", "Uncheck All Canvases", "-",
                                   "Check Only Canvases From This Tab"}));
    // D is switched off first, so that the menu command has to switch it on to pass. Closing the
    // group keeps this change out of the command's undo step: the undo below returns to A and C
    // with D still off.
    bare->setIsExported(false);
    document->undoManager().endAutomaticGrouping();
    menu->itemWithTitle(QStringLiteral("Check Only Canvases From This Tab"))->performAction();
    document->undoManager().endAutomaticGrouping();
    // The command works both ways: A is switched off, C stays on and D comes on, although D has no
    // row.
    EXPECT_EQ(exportedNames(), (QStringList{"C", "D"}));
    document->undoManager().undo();
    EXPECT_EQ(exportedNames(), (QStringList{"A", "C"}));

    menu->itemWithTitle(QStringLiteral("Uncheck All Canvases"))->performAction();
    EXPECT_TRUE(exportedNames().isEmpty());
    // The touch bar's segments act on the listed canvases only.
    sheet->touchBarSelectAllTapped(0);
    // Segment 0 checks and segment 1 unchecks. D was off before and stays off, unlike with the
    // menu command for a single desk.
    EXPECT_EQ(exportedNames(), (QStringList{"A", "B", "C"}));
    sheet->touchBarSelectAllTapped(1);
    EXPECT_TRUE(exportedNames().isEmpty());
    // A group row changes nothing.
    rows.changeValue(0, true, false);
    EXPECT_TRUE(exportedNames().isEmpty());
}

TEST_F(ExportSheetTest, ExportingAsksForAFolderAndWhetherToReplaceFiles)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    document->allCanvases().front()->setName(QStringLiteral("Icon"));
    document->undoManager().endAutomaticGrouping();
    sheet->beginSheetForDocument(document, window.get());
    // The answer is queued before the click, because the folder is asked for while the click is
    // handled and the lines below already read the recorded request.
    panels->scriptOpen({ModalResponseCode::OK, {QUrl::fromLocalFile(out.path())}});
    static_cast<platform::ui::Control*>(sheet->exportButton())->performClick();
    ASSERT_EQ(panels->openRequests().size(), 1u);
    EXPECT_EQ(panels->openRequests().front().title, QStringLiteral("Save"));
    EXPECT_TRUE(panels->openRequests().front().canChooseDirectories);
    EXPECT_FALSE(panels->openRequests().front().canChooseFiles);
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("Icon.png"))));
    EXPECT_FALSE(document->lastExportWasLooksmith());

    // Again into the same folder: the file exists; Cancel writes nothing.
    QFile::remove(QDir(out.path()).filePath(QStringLiteral("Icon.png")));
    // The exported image is replaced by a file with known contents, so that reading it back tells
    // whether the second export wrote over it.
    QFile marker(QDir(out.path()).filePath(QStringLiteral("Icon.png")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("old");
    marker.close();
    sheet->beginSheetForDocument(document, window.get());
    panels->scriptOpen({ModalResponseCode::OK, {QUrl::fromLocalFile(out.path())}});
    // The second button is Cancel, as the order of the titles checked below shows. Like the
    // folder, the answer has to be queued before the click.
    sheets->scriptResponses({ModalResponseCode::AlertSecondButton});
    static_cast<platform::ui::Control*>(sheet->exportButton())->performClick();
    const auto& alert = sheets->requests().back();
    EXPECT_EQ(alert.kind, ScriptedSheetPresenter::Request::Kind::AlertSheet);
    EXPECT_EQ(alert.messageText, QStringLiteral("The file already exists."));
    EXPECT_EQ(alert.buttonTitles, (QStringList{"Replace", "Cancel"}));
    QFile kept(QDir(out.path()).filePath(QStringLiteral("Icon.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Comparing the bytes is the real check; the file would exist after a replacement too.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

} // namespace

// The drawn export button sets its title in a large face: the button must be
// tall enough that the title's glyphs end inside the blue body, not at the
// widget's edge where they would be cut off.
TEST_F(ExportSheetTest, TheExportButtonsTitleEndsInsideTheButton)
{
    sheet->beginSheetForDocument(document, window.get());
    DLExportButton* button = sheet->exportButton();
    ASSERT_TRUE(button);
    // grab() renders the widget into a pixmap, so the button can be measured without the sheet
    // being on screen. The conversion gives the pixels a known format with an alpha channel.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // Image rows are device pixels, so the margin of 3 is multiplied by this ratio: at a ratio of
    // 2 the title has to keep 6 rows clear at the top and at the bottom.
    const double scale = image.devicePixelRatio();
    int firstTitleRow = -1, lastTitleRow = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only nearly white, nearly opaque pixels count as title. The blended pixels at the
            // glyph edges fall below the limit, so the measured rows can lie slightly inside the
            // drawn text.
            if (pixel.red() > 235 && pixel.green() > 235 && pixel.blue() > 235 && pixel.alpha() > 235) {
                // -1 means that no title pixel has been found yet. Rows are scanned from the top,
                // so the first hit fixes the upper end, while the lower end moves on with each
                // later hit.
                if (firstTitleRow < 0)
                    firstTitleRow = y;
                lastTitleRow = y;
            }
        }
    ASSERT_GE(firstTitleRow, 0) << "the title is drawn in white";
    EXPECT_GE(firstTitleRow, int(3 * scale)) << "the title's top is cut off";
    // The last row has index height - 1. In an image 40 rows high at a ratio of 1, the title may
    // therefore reach from row 3 to row 36.
    EXPECT_LE(lastTitleRow, image.height() - 1 - int(3 * scale)) << "the title's bottom is cut off";
}

// The sheet's touch bar is shown in no strip inside the sheet: its Cancel and
// Export buttons would repeat the sheet's own row. The sheet keeps its height.
TEST_F(ExportSheetTest, TheSheetShowsNoTouchBarStripOnlyItsOwnButtons)
{
    sheet->beginSheetForDocument(document, window.get());
    // The sheet has to be shown, because isVisible() below is false for a button whose parent is
    // hidden.
    sheet->sheet()->show();
    QCoreApplication::processEvents();
    sheet->selectTabAtIndex(0);
    // Switching tabs resizes the sheet with an animation. The wait ends once the sheet has no
    // property animation among its children, or fails after 5 seconds; measured earlier, the
    // height could be one from halfway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->sheet()->findChild<QPropertyAnimation*>(); }, 5000));
    QCoreApplication::processEvents();
    // (The strip has no meta-object of its own: findChildren would take every widget.)
    for (const QWidget* child : sheet->sheet()->findChildren<QWidget*>())
        EXPECT_FALSE(dynamic_cast<const platform::ui::TouchBarStrip*>(child)) << "a touch-bar strip in the sheet";
    // The sheet's own row: a Cancel push button and the drawn Export button.
    auto shown = [&](const QString& title) {
        // Only visible buttons with exactly this text are counted, so a second Cancel button from
        // elsewhere in the sheet would raise the count to 2.
        int count = 0;
        for (const QAbstractButton* button : sheet->sheet()->findChildren<QAbstractButton*>())
            if (button->text() == title && button->isVisible())
                ++count;
        return count;
    };
    EXPECT_EQ(shown(QStringLiteral("Cancel")), 1);
    // Zero is right although the sheet can export: the drawn button is not counted by this search,
    // so a hit would mean an additional ordinary button titled Export.
    EXPECT_EQ(shown(QStringLiteral("Export")), 0);
    // The height must be that of the style class tab alone, which leaves no room for a strip added
    // above or below the content.
    EXPECT_EQ(sheet->sheet()->height(), int(DLCanvasExportWindowController::kLooksmithTabHeight));
}
