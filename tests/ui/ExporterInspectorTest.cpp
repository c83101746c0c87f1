// The exporter rows of the inspector and their settings popover, without
// showing them: row titles and colours, the shared row of equal exporters,
// edits reaching every selected canvas in one undo step, the next free PNG
// exporter and the free suffix, following renames and variables that stop
// being parameters; the popover's setters with their suffix rules, the
// sections it shows and the suffix check.

#include "app/AppTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "export/DLCanvasExporterSequenceGIF.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/ArrayController.h"
#include "support/TestSupport.h"
#include "ui/inspector/DLCanvasExportSettingsController.h"
#include "ui/inspector/DLCanvasExportersController.h"
#include "ui/inspector/DLInspectorRowSpec.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using Exporter = std::shared_ptr<DLCanvasExporterProtocol>;

// Size 1 with the default size type 0 means an unscaled image. Size types 1 and 2 give pixels
// along the width and along the height.
Exporter png(const QString& suffix, double size, qint64 sizeType = 0)
{
    return DLCanvasExporterPNG::exporterWithSuffix(suffix, size, sizeType);
}

// Size and size type are fixed at 1 and 0, so the PDF exporters made here differ only in their
// suffix.
Exporter pdf(const QString& suffix)
{
    return DLCanvasExporterPDF::exporterWithSuffix(suffix, 1, 0);
}

// Holds a document with two canvases of different sizes and drives the row controller by hand. A
// test normally calls give() to set exporters, select() to build the rows, and settingsOf() to
// edit one of them. Since no panel is running, a test that wants the list of rows rebuilt after an
// edit has to call refresh() itself.
class ExporterInspectorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        DLRegisterInspectorNibs();
        document = newDocument();
        first = document->allCanvases().front();
        first->setName(QStringLiteral("Logo"));
        // The width and height differ so that a conversion to pixels shows which side it used: at
        // scale 2 the width gives 200 and the height 100.
        first->setSize(platform::Size(100, 50));
        second = document->selectedDesk()->addCanvasWithSize(platform::Size(20, 20), platform::Point(200, 0));
        second->setName(QStringLiteral("Badge"));
        // Closes the step holding the set-up changes, so that an undo in a test takes back only
        // what the test did.
        document->undoManager().endAutomaticGrouping();
        controller = std::make_unique<DLCanvasExportersController>(document);
        items = std::make_shared<platform::ArrayController>();
    }
    void TearDown() override
    {
        // The popover controller was built from a row and the document, and the row controller
        // from the document, so they go in reverse order of creation, before the base class tears
        // down.
        settings.reset();
        controller.reset();
        document.reset();
        DocumentTest::TearDown();
    }
    // One closed undo step, as an input event would make.
    void give(const std::shared_ptr<DLCanvas>& canvas, std::initializer_list<Exporter> exporters)
    {
        // The set replaces whatever the canvas held before, which lets the loops over cases start
        // each round with exactly the exporters of that case.
        DLCanvas::ExporterSet set;
        for (const auto& e : exporters)
            set.insert(e);
        canvas->setExporters(set);
        document->undoManager().endAutomaticGrouping();
    }
    // What the panel does for a selection: the exporters of the selected
    // canvases, merged and sorted, then the rows get the items.
    std::vector<std::shared_ptr<DLCanvasExportInspectorController>> select(
        const std::vector<std::shared_ptr<DLCanvas>>& canvases)
    {
        // Remembered so that refresh() can later rebuild the rows for the same canvases without
        // being told them again.
        selection = canvases;
        platform::ValueArray values;
        for (const auto& canvas : canvases)
            values.push_back(platform::Value(std::static_pointer_cast<platform::Object>(canvas)));
        items->setContent(platform::Value(values));
        // Content and selection are the same list, so every canvas handed in counts as selected
        // for the rows and for the add button.
        items->setSelectedObjects(values);
        return refresh();
    }
    // Can be called repeatedly: the row controller may hand back rows it already had, and tests
    // compare those pointers to see that a row survived an edit.
    std::vector<std::shared_ptr<DLCanvasExportInspectorController>> refresh()
    {
        DLCanvasExporterSet all;
        // Equal exporters of different canvases collapse into one entry here, even when they are
        // separate objects, and that is why they end up sharing a row.
        for (const auto& canvas : selection)
            all.unite(canvas->exporters());
        controller->updateUsingExporters(DLCanvasExporter::sortedExportersForSet(all));
        auto rows = controller->inspectorControllers();
        for (const auto& row : rows)
            if (row->items() != items)
                row->setItems(items);
            else
                row->update();
        return rows;
    }
    // The fixture owns the returned controller and keeps just one. A second call destroys the
    // first, so a reference from an earlier call must not be used after it.
    DLCanvasExportSettingsController& settingsOf(const std::shared_ptr<DLCanvasExportInspectorController>& row)
    {
        settings = std::make_unique<DLCanvasExportSettingsController>(row, document);
        return *settings;
    }
    // Gives entries such as "DLCanvasExporterPDF -print". An exporter with an empty suffix leaves
    // a trailing space, as in "DLCanvasExporterPNG ", and the expected lists in the tests contain
    // it.
    static QStringList suffixesOf(const DLCanvas& canvas)
    {
        QStringList list;
        for (const auto& e : canvas.exporters())
            list << e->className() + QLatin1Char(' ') + e->suffix();
        // Sorted so that comparisons don't depend on the order in which the set is walked.
        list.sort();
        return list;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> first;
    std::shared_ptr<DLCanvas> second;
    std::unique_ptr<DLCanvasExportersController> controller;
    std::shared_ptr<platform::ArrayController> items;
    // The canvases of the last select(), read by refresh().
    std::vector<std::shared_ptr<DLCanvas>> selection;
    // Replaced by each settingsOf() call and cleared first in TearDown().
    std::unique_ptr<DLCanvasExportSettingsController> settings;
};

TEST_F(ExporterInspectorTest, EqualExportersOfTwoCanvasesShareOnePlaceholderRow)
{
    // The two exporters are separate objects with equal values, so a single row shows that merging
    // goes by value and not by pointer.
    give(first, {png(QString(), 1)});
    give(second, {png(QString(), 1)});
    const auto rows = select({first, second});
    ASSERT_EQ(rows.size(), 1u);
    const auto& title = rows.front()->title();
    EXPECT_EQ(title.text, QStringLiteral("Canvas Name.png"));
    // The placeholder covers the 11 characters of "Canvas Name" that stand in for the two
    // differing names, and leaves out the extension, which both canvases share.
    EXPECT_EQ(title.placeholderLength, QStringLiteral("Canvas Name").size());
    EXPECT_EQ(title.color, DLLooksmith::staticTextColor());
    EXPECT_FALSE(title.showsWarning);
}

TEST_F(ExporterInspectorTest, AnExporterOfOnlyOneCanvasIsInvalidAndEditingGivesItToBoth)
{
    give(first, {png(QString(), 1), pdf(QString())});
    give(second, {png(QString(), 1)});
    auto rows = select({first, second});
    ASSERT_EQ(rows.size(), 2u);
    // The row is picked by extension so that the test doesn't rely on how the two kinds are
    // sorted.
    const auto pdfRow = rows[0]->exporter()->extension() == QLatin1String(".pdf") ? rows[0] : rows[1];
    EXPECT_EQ(pdfRow->title().text, QStringLiteral("Canvas Name.pdf"));
    // The second canvas lacks the PDF exporter, so the row doesn't hold for the whole selection
    // and takes the invalid colour.
    EXPECT_EQ(pdfRow->title().color, DLLooksmith::invalidColor());

    // In the first canvas this replaces the PDF exporter, in the second it adds one, while the PNG
    // exporters of both stay as they are.
    settingsOf(pdfRow).setSuffix(QStringLiteral("-print"));
    // Closes the undo step of the edit. The single undo() below must then restore the first
    // canvas's old PDF exporter and remove the one added to the second.
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(suffixesOf(*first), (QStringList{"DLCanvasExporterPDF -print", "DLCanvasExporterPNG "}));
    EXPECT_EQ(suffixesOf(*second), (QStringList{"DLCanvasExporterPDF -print", "DLCanvasExporterPNG "}));
    EXPECT_EQ(pdfRow->exporter()->suffix(), QStringLiteral("-print")) << "the row shows the new exporter";
    rows = refresh();
    EXPECT_NE(std::find(rows.begin(), rows.end(), pdfRow), rows.end()) << "and keeps its place";
    // Both canvases now hold the edited exporter, so the row is valid again and gets the ordinary
    // text colour.
    EXPECT_EQ(pdfRow->title().color, DLLooksmith::staticTextColor());
    // One step undoes the edit in both canvases.
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Canvas Export Settings"));
    document->undoManager().undo();
    EXPECT_EQ(suffixesOf(*first), (QStringList{"DLCanvasExporterPDF ", "DLCanvasExporterPNG "}));
    EXPECT_EQ(suffixesOf(*second), QStringList{"DLCanvasExporterPNG "});
}

TEST_F(ExporterInspectorTest, ARowOfOneCanvasReadsItsFileNameAndWarnsWhenInvalid)
{
    // With one canvas selected the title uses its real name, "Logo", so there is no placeholder.
    // The sequence has a null variable, runs from 0 to 100 in 10 frames, and warns because nothing
    // drives it.
    give(first, {png(QStringLiteral("@2x"), 2),
                 DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 100, 10, 0)});
    const auto rows = select({first});
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        // Told apart by type, since either exporter may come first in the rows.
        if (std::dynamic_pointer_cast<DLCanvasExporterSequence>(row->exporter())) {
            EXPECT_TRUE(row->title().showsWarning) << "a sequence without variable";
            EXPECT_EQ(row->title().text, QStringLiteral("Logo##.png"));
        } else {
            EXPECT_EQ(row->title().text, QStringLiteral("Logo@2x.png"));
            EXPECT_EQ(row->title().placeholderLength, 0);
            EXPECT_EQ(row->title().color, DLLooksmith::staticTextColor());
            EXPECT_FALSE(row->title().showsWarning);
        }
    }
}

// The search first tries the plain name at size 1, then "@2x" at 2 and "@3x" at 3, and after those
// counts "_1", "_2" and so on at size 1. A TIFF with an empty suffix doesn't block the plain PNG,
// because its files have another extension.
TEST_F(ExporterInspectorTest, TheNextFreePNGExporterCountsPNGSuffixesOnly)
{
    struct Case {
        std::vector<Exporter> held;
        QString suffix;
        double size;
    };
    const Case cases[] = {
        {{}, QString(), 1},
        {{png(QString(), 1)}, QStringLiteral("@2x"), 2},
        {{png(QString(), 1), png(QStringLiteral("@2x"), 2), png(QStringLiteral("@3x"), 3)}, QStringLiteral("_1"), 1},
        {{DLCanvasExporterTIFF::exporterWithSuffix(QString(), 1, 0)}, QString(), 1},
        {{png(QString(), 1), png(QStringLiteral("@2x"), 2), png(QStringLiteral("@3x"), 3), png(QStringLiteral("_1"), 1)},
         QStringLiteral("_2"), 1},
    };
    for (const auto& c : cases) {
        const auto next = DLImageExportToggleInspectorController::nextAvailableExporter(c.held);
        // An assertion that stops the test, because the checks after it dereference the result.
        ASSERT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterPNG>(next));
        EXPECT_EQ(next->suffix(), c.suffix);
        EXPECT_EQ(next->size(), c.size);
        EXPECT_EQ(next->sizeType(), 0);
    }
}

TEST_F(ExporterInspectorTest, AddingGivesEverySelectedCanvasTheNextFreeExporter)
{
    // Each canvas holds a different suffix. Looked at alone, the first would get "@2x" next, but
    // together they take up the plain name and "@2x", so both must receive "@3x".
    give(first, {png(QString(), 1)});
    give(second, {png(QStringLiteral("@2x"), 2)});
    select({first, second});
    DLImageExportToggleInspectorController toggle(QStringLiteral("DLImageExportToggleInspector"),
                                                  QStringLiteral("ImageExport"), true,
                                                  QStringLiteral("DLCanvasProtocol"));
    // The toggle finds the canvases through the array controller, so it has to be connected before
    // addExporter() is called.
    toggle.setItems(items);
    toggle.addExporter();
    EXPECT_TRUE(suffixesOf(*first).contains(QStringLiteral("DLCanvasExporterPNG @3x")));
    EXPECT_TRUE(suffixesOf(*second).contains(QStringLiteral("DLCanvasExporterPNG @3x")));
}

TEST_F(ExporterInspectorTest, AFreeSuffixDropsTrailingDigitsThenCounts)
{
    give(first, {png(QStringLiteral("@2x"), 2), png(QStringLiteral("_1"), 1), pdf(QString())});
    const auto rows = select({first});
    const auto row = *std::find_if(rows.begin(), rows.end(),
                                   [](const auto& r) { return r->exporter()->suffix() == QLatin1String("@2x"); });
    // The row itself holds "@2x" at size 2, and the size-1 exporter asked about still conflicts: a
    // different size doesn't make the suffix free. "@2x" ends in a letter, so no digits are
    // dropped and counting from 2 gives "@2x2".
    EXPECT_EQ(row->conflictResolvingSuffixForExporter(*png(QStringLiteral("@2x"), 1)), QStringLiteral("@2x2"));
    // Dropping the trailing 1 leaves "_", which no exporter holds, so it is returned without a
    // number.
    EXPECT_EQ(row->conflictResolvingSuffixForExporter(*png(QStringLiteral("_1"), 1)), QStringLiteral("_"));
    EXPECT_EQ(row->conflictResolvingSuffixForExporter(*png(QStringLiteral("new"), 1)), QStringLiteral("new"));
    // The empty suffix is taken by the PDF exporter and has no digits to drop, so the result is
    // the bare number 2.
    EXPECT_EQ(row->conflictResolvingSuffixForExporter(*pdf(QString())), QStringLiteral("2"));
    EXPECT_TRUE(row->isConflictForExporter(*pdf(QString())));
    EXPECT_FALSE(row->isConflictForExporter(*pdf(QStringLiteral("x"))));
}

TEST_F(ExporterInspectorTest, RenamesRefreshTitlesOfTheSameRows)
{
    give(first, {png(QString(), 1)});
    const auto rows = select({first});
    ASSERT_EQ(rows.size(), 1u);
    // There is no refresh() after the rename: the row must pick up the new name by itself.
    first->setName(QStringLiteral("Mark"));
    EXPECT_EQ(rows.front()->title().text, QStringLiteral("Mark.png"));
    // Compares pointers, so rows rebuilt with equal contents would fail here.
    EXPECT_EQ(controller->inspectorControllers(), rows);
}

TEST_F(ExporterInspectorTest, AVariableThatStopsBeingAParameterLeavesEverySequence)
{
    const auto frame = document->library()->addVariableWithName(QStringLiteral("frame"), DLVariable::KindNumber);
    frame->setUsage(DLLibraryItem::UsageParameter);
    const auto other = document->library()->addVariableWithName(QStringLiteral("other"), DLVariable::KindNumber);
    other->setUsage(DLLibraryItem::UsageParameter);
    const auto animated = DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, frame, 0, 1, 5, 0);
    const auto untouched = DLCanvasExporterSequence::exporterWithSuffix(QStringLiteral("b"), 1, 0, other, 0, 1, 5, 0);
    // Both canvases get the same sequence, but only the first is selected below. The second shows
    // that the clean-up covers the document's canvases and not just the selection.
    give(first, {animated});
    give(second, {animated, untouched});
    document->undoManager().endAutomaticGrouping();
    const auto rows = select({first});
    ASSERT_EQ(rows.size(), 1u);

    // Clearing the usage means the variable is no longer a parameter, and this alone must replace
    // the exporters that refer to it.
    frame->setUsage(0);
    for (const auto& canvas : {first, second})
        for (const auto& e : canvas->exporters()) {
            const auto sequence = std::dynamic_pointer_cast<DLCanvasExporterSequence>(e);
            ASSERT_TRUE(sequence);
            EXPECT_NE(sequence->variable(), frame) << canvas->name().toStdString();
        }
    EXPECT_TRUE(second->exporters().contains(untouched.get())) << "another variable's sequence stays";
    // The first canvas holds a single exporter, so anyObject() can only return the replacement.
    // The row has to follow it without a refresh().
    EXPECT_EQ(rows.front()->exporter(), first->exporters().anyObject()) << "the row shows the replacement";
    EXPECT_TRUE(rows.front()->title().showsWarning);
}

// ---- the settings popover

TEST_F(ExporterInspectorTest, TheScaleCarriesTheDefaultSuffixButNotATypedOne)
{
    // Going from scale 1 to 2 turns the empty default suffix into "@2x" and leaves the typed "big"
    // alone. If another PNG already has "@2x", the suffix stays empty, yet the size still changes.
    struct Case {
        QString suffix;
        bool otherAt2x;
        QString expected;
    };
    const Case cases[] = {
        {QString(), false, QStringLiteral("@2x")},
        {QStringLiteral("big"), false, QStringLiteral("big")},
        {QString(), true, QString()},
    };
    for (const auto& c : cases) {
        if (c.otherAt2x)
            give(first, {png(c.suffix, 1), png(QStringLiteral("@2x"), 3)});
        else
            give(first, {png(c.suffix, 1)});
        const auto rows = select({first});
        const auto row = rows.front()->exporter()->size() == 1 ? rows.front() : rows.back();
        settingsOf(row).setSize(2);
        EXPECT_EQ(row->exporter()->size(), 2);
        EXPECT_EQ(row->exporter()->suffix(), c.expected) << c.suffix.toStdString();
    }
}

TEST_F(ExporterInspectorTest, ChangingTheSizeTypeKeepsThePixelsOfSmallWholeScales)
{
    give(first, {png(QString(), 2)});
    auto& popover = settingsOf(select({first}).front());
    // The canvas is 100 by 50, so scale 2 becomes 200 pixels of width, then 100 pixels of height,
    // and finally scale 2 again. No step may lose the real output size.
    popover.setSizeType(1);
    EXPECT_EQ(popover.size(), 200);
    EXPECT_EQ(popover.sizeType(), 1);
    EXPECT_EQ(popover.sizeFieldLabel(), QStringLiteral(" px"));
    popover.setSizeType(2);
    EXPECT_EQ(popover.size(), 100);
    popover.setSizeType(0);
    EXPECT_EQ(popover.size(), 2);
    EXPECT_EQ(popover.sizeFieldLabel(), QStringLiteral(" \u00D7"));

    give(first, {png(QString(), 1.5)});
    auto& fractional = settingsOf(select({first}).front());
    // 1.5 isn't a whole scale, so the number is carried over unconverted and only its unit
    // changes.
    fractional.setSizeType(1);
    EXPECT_EQ(fractional.size(), 1.5);
    EXPECT_EQ(fractional.sizeType(), 1);

    give(first, {png(QString(), 2)});
    give(second, {png(QString(), 2)});
    // The canvases are 100 and 20 wide, so scale 2 would mean 200 pixels for one and 40 for the
    // other. No single number fits both, and the 2 is kept.
    auto& two = settingsOf(select({first, second}).front());
    two.setSizeType(1);
    EXPECT_EQ(two.size(), 2) << "several canvases never convert";
}

// An empty suffix taken by another PDF becomes "2". The default "@2x" is dropped for a PDF, unless
// the empty suffix is already taken; then "@2x" stays, as it is free among the PDFs.
TEST_F(ExporterInspectorTest, ChangingTheKindResolvesSuffixes)
{
    struct Case {
        Exporter start;
        Exporter otherPDF;  // may be none
        QString expected;
    };
    const Case cases[] = {
        {png(QString(), 1), nullptr, QString()},
        {png(QString(), 1), pdf(QString()), QStringLiteral("2")},
        {png(QStringLiteral("@2x"), 2), nullptr, QString()},
        {png(QStringLiteral("@2x"), 2), pdf(QString()), QStringLiteral("@2x")},
    };
    for (const auto& c : cases) {
        if (c.otherPDF)
            give(first, {c.start, c.otherPDF});
        else
            give(first, {c.start});
        const auto rows = select({first});
        // Finds the row by the identity of the exporter, which works because the row shows the
        // very object given to the canvas.
        const auto row = *std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->exporter() == c.start; });
        settingsOf(row).setExporterType(DLCanvasExportSettingsController::TypePDF);
        EXPECT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterPDF>(row->exporter()));
        EXPECT_EQ(row->exporter()->suffix(), c.expected) << c.start->suffix().toStdString();
    }
}

TEST_F(ExporterInspectorTest, SequencesStartPlainAndKeepTheirValuesAcrossKinds)
{
    const auto frame = document->library()->addVariableWithName(QStringLiteral("frame"), DLVariable::KindNumber);
    frame->setUsage(DLLibraryItem::UsageParameter);
    // Neither the suffix nor the size is a default, so the checks below can tell that both are
    // carried over into the sequence.
    give(first, {png(QStringLiteral("s"), 2)});
    const auto row = select({first}).front();
    auto& popover = settingsOf(row);
    popover.setExporterType(DLCanvasExportSettingsController::TypePNGSequence);
    EXPECT_EQ(popover.exporterType(), DLCanvasExportSettingsController::TypePNGSequence);
    EXPECT_EQ(popover.variable(), nullptr);
    EXPECT_EQ(popover.minimalValue(), 0);
    EXPECT_EQ(popover.maximalValue(), 100);
    EXPECT_EQ(popover.numberOfFrames(), 10);
    EXPECT_EQ(popover.sequenceEasing(), 0);
    EXPECT_EQ(popover.suffix(), QStringLiteral("s"));
    EXPECT_EQ(popover.size(), 2);
    const auto menu = popover.variableMenuItems();
    // Only the parameter variable is offered, after an entry that clears the choice.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].first, QStringLiteral("No Variable"));
    EXPECT_EQ(menu[1].second, frame);

    popover.setVariable(frame);
    // Every value set here differs from its starting value, so one that is reset by the change to
    // GIF would be noticed.
    popover.setMinimalValue(-5);
    popover.setMaximalValue(5);
    popover.setNumberOfFrames(7.9);
    popover.setSequenceEasing(3);
    EXPECT_EQ(popover.numberOfFrames(), 7) << "truncated toward zero";
    popover.setExporterType(DLCanvasExportSettingsController::TypeGIFSequence);
    EXPECT_EQ(popover.exporterType(), DLCanvasExportSettingsController::TypeGIFSequence);
    EXPECT_EQ(popover.suffixFieldLabel(), QStringLiteral(".gif"));
    EXPECT_EQ(popover.variable(), frame);
    EXPECT_EQ(popover.minimalValue(), -5);
    EXPECT_EQ(popover.maximalValue(), 5);
    EXPECT_EQ(popover.numberOfFrames(), 7);
    EXPECT_EQ(popover.sequenceEasing(), 3);
    // One animated file, not a GIF image per frame, and it stays one when
    // its sequence fields change.
    EXPECT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterSequenceGIF>(popover.exporter()));
    popover.setSequenceEasing(2);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterSequenceGIF>(popover.exporter()));
    popover.setExporterType(DLCanvasExportSettingsController::TypePNGSequence);
    EXPECT_FALSE(std::dynamic_pointer_cast<DLCanvasExporterSequenceGIF>(popover.exporter()));
    // Goes back to GIF first, so that the rejected kind below has a state to preserve that isn't
    // the PNG sequence.
    popover.setExporterType(DLCanvasExportSettingsController::TypeGIFSequence);
    {
        // The unknown kind raises a soft assertion, which would otherwise count against the test.
        // The block limits the expectation to this one call.
        testsupport::ExpectSoftAssertions expected;
        popover.setExporterType(99);
    }
    EXPECT_EQ(popover.exporterType(), DLCanvasExportSettingsController::TypeGIFSequence) << "unchanged";
}

// Converting a double outside the range of the integer type is undefined in C++, so the values are
// clamped first: 1e30 is far above the roughly 9.2e18 a qint64 can hold and gives the maximum. NaN
// has no nearest integer and gives 0. Values in range are truncated toward zero, so -2.5 becomes
// -2 and not -3.
TEST_F(ExporterInspectorTest, FrameCountsNeverReachAnUndefinedCast)
{
    struct Case {
        double typed;
        qint64 frames;
    };
    const Case cases[] = {
        {7.9, 7},
        {-2.5, -2},
        {std::nan(""), 0},
        {1e30, std::numeric_limits<qint64>::max()},
        {-1e30, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLCanvasExportSettingsController::framesFromDouble(c.typed), c.frames) << c.typed;
}

// Suffix and kind account for the two sections of the vector formats. PNG adds the size, and both
// sorts of sequence add the sequence section as well.
TEST_F(ExporterInspectorTest, SectionsShownByKindStackFromTheBottom)
{
    struct Case {
        Exporter exporter;
        int shown;
        bool size;
    };
    const Case cases[] = {
        {png(QString(), 1), 3, true},
        {pdf(QString()), 2, false},
        {DLCanvasExporterSVG::exporterWithSuffix(QString(), 1, 0), 2, false},
        {DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0), 2, false},
        {DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 1, 2, 0), 4, true},
        {DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 1, 2, 0,
                                                      QStringLiteral("DLCanvasExporterGIF")),
         4, true},
    };
    for (const auto& c : cases) {
        give(first, {c.exporter});
        auto& popover = settingsOf(select({first}).front());
        const auto sections = popover.visibleSections();
        // Adding the flags as integers gives the number of visible sections. The size section is
        // checked separately, since a count alone wouldn't show which ones are visible.
        EXPECT_EQ(int(sections.sequence) + int(sections.suffix) + int(sections.size) + int(sections.exportType),
                  c.shown)
            << c.exporter->className().toStdString();
        EXPECT_EQ(sections.size, c.size);
    }
    DLCanvasExportSettingsController::Sections noSequence;
    noSequence.size = true;
    // The heights are 100 for the sequence, 30 for the suffix, 20 for the size and 40 for the
    // kind. The hidden sequence section gets -1 and adds nothing. The rest start at 2: the size
    // sits at 2 + 30 = 32, the kind at 32 + 20 = 52, and the total height is 52 + 40 = 92.
    const auto layout = DLCanvasExportSettingsController::layoutSections(noSequence, 100, 30, 20, 40);
    EXPECT_EQ(layout.sequenceY, -1);
    EXPECT_EQ(layout.suffixY, 2);
    EXPECT_EQ(layout.sizeY, 32);
    EXPECT_EQ(layout.exportTypeY, 52);
    EXPECT_EQ(layout.height, 92);
}

TEST_F(ExporterInspectorTest, ATakenSuffixIsRefusedAndTheOldOneShown)
{
    give(first, {png(QString(), 1), png(QStringLiteral("@2x"), 2), pdf(QStringLiteral("x"))});
    const auto rows = select({first});
    // Both conditions are needed: the empty suffix rules out the "@2x" PNG, the extension the PDF.
    const auto row = *std::find_if(rows.begin(), rows.end(), [](const auto& r) {
        return r->exporter()->suffix().isEmpty() && r->exporter()->extension() == QLatin1String(".png");
    });
    // On a clash the check hands back the row's current suffix, here the empty one, so the field
    // can return to it.
    const auto clash = DLCanvasExporterSuffixFormatter::check(*row, QStringLiteral("@2x"));
    EXPECT_TRUE(clash.clash);
    EXPECT_EQ(clash.objectValue, QString());
    const auto free = DLCanvasExporterSuffixFormatter::check(*row, QStringLiteral("x"));
    EXPECT_FALSE(free.clash) << "another extension's suffix does not clash";
    EXPECT_EQ(free.objectValue, QStringLiteral("x"));
    // A clashing exporter never reaches the canvases.
    settingsOf(row).setSuffix(QStringLiteral("@2x"));
    EXPECT_EQ(row->exporter()->suffix(), QString());
    // Still three exporters, so the refused edit neither merged two of them nor dropped one.
    EXPECT_EQ(first->exporters().count(), 3);
}

} // namespace

// The popover shown for a row: every field and pop-up of the shown sections
// gets at least the height it needs for its text (the sections' own
// margins once left the fields a few pixels, cutting their text off).
TEST_F(ExporterInspectorTest, ThePopoversFieldsAreTallEnoughForTheirText)
{
    // A sequence exporter shows all four sections, so this one popover covers the fields of each
    // of them.
    give(first, {DLCanvasExporterSequence::exporterWithSuffix(QStringLiteral("_frames"), 1, 0, nullptr, 0, 1, 2, 0)});
    const auto row = select({first}).front();
    ASSERT_TRUE(row->view());
    DLCanvasExportSettingsController::showForRow(*row, document);
    // This popover belongs to the class and not to the fixture's settings member, so it is fetched
    // through the class.
    auto* shown = DLCanvasExportSettingsController::shownController();
    ASSERT_TRUE(shown);
    QWidget* view = shown->view();
    ASSERT_TRUE(view);
    // Heights are only meaningful after the layout has run, so the window is shown and the pending
    // events are processed before measuring.
    view->window()->show();
    QCoreApplication::processEvents();
    int checked = 0;
    for (QWidget* control : view->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control))
            continue;
        // Fields of hidden sections aren't laid out for display, so their heights would say
        // nothing.
        if (!control->isVisibleTo(view))
            continue;
        ++checked;
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << control->objectName().toStdString();
        // The geometry is in the parent's coordinates, so this catches a field that is tall enough
        // but pushed out past the lower edge of its section.
        EXPECT_LE(control->geometry().bottom(), control->parentWidget()->height()) << control->objectName().toStdString();
    }
    // Without this the test would pass even if the loop found no field to measure.
    EXPECT_GT(checked, 0);
    view->window()->close();
}
