// The library image editor offscreen: the size check of a new bitmap
// against the other scales (with its alert as a sheet), emptying a well,
// the wells' tooltips, double clicks, drops, pastes and unreadable files.

#include "app/AppTestSupport.h"
#include "model/document/DLDocument.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "platform/Pasteboard.h"
#include "platform/ui/Event.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/View.h"
#include "support/PNGTestSupport.h"
#include "support/TestSupport.h"
#include "ui/inspector/DLImageView.h"
#include "ui/inspector/DLImageViewController.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace DragOperationFlag = platform::ui::DragOperationFlag;

// Gives picture files and data to the wells of an editor working on a new document, then reads the
// outcome from the image's resources and the recorded alerts. The fixture installs scripted sheets
// and file panels before it hands the editor its document and image. Most tests set the starting
// bitmaps on the model with giveBitmaps or begin with none, offer a well something new, and
// compare pixelSizes for that scale. The request list lasts for a whole test, so looped cases
// compare its size with the count taken before the step, and each alert has to be answered with
// respond().
QByteArray pngOfSize(int width, int height)
{
    platform::Bitmap bitmap(width, height);
    return platform::encodePNG(bitmap);
}

class ImageEditorTest : public DocumentTest {
protected:
    // The scopes put the scripted services in place before the editor gets its document, so an
    // alert or panel raised from then on is recorded instead of shown. The editor is a member and
    // is therefore constructed earlier, before any of this runs. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(files.isValid());
        sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
        panels = std::make_shared<platform::ui::ScriptedFilePanels>();
        sheetScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{sheets});
        panelScope = std::make_unique<platform::ui::FilePanelsScope>(panels);
        document = newDocument();
        image = document->library()->addImageWithName(QStringLiteral("Logo"));
        editor.setDocument(document);
        editor.setImage(image);
        ASSERT_TRUE(editor.view());
    }
    // The image's bitmaps: (pixels wide, pixels high, scale) each.
    void giveBitmaps(const std::vector<std::array<int, 3>>& bitmaps)
    {
        DLImage::Resources resources;
        // The name comes from the scale alone, so {100, 60, 1} becomes b1.png, which is the name
        // the tooltip test expects.
        for (const auto& b : bitmaps)
            resources.push_back(DLImageResource::imageWithFilename(QStringLiteral("b%1.png").arg(b[2]),
                                                                   pngOfSize(b[0], b[1]), DLImageResource::TypePNG,
                                                                   b[2]));
        // Some fixtures are inconsistent on purpose: the model reports them.
        testsupport::ExpectSoftAssertions inconsistent;
        // This replaces the whole set, so bitmaps of an earlier case in a loop do not linger. The
        // guard is declared first because it is during this call that the model may report a
        // mismatch.
        image->setImageResources(resources);
        // Ends the automatic undo group here, so the fixture's change does not share one with what
        // the test does next.
        document->undoManager().endAutomaticGrouping();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its buffer written out, when the QFile is destroyed at the
        // return, so a caller can read the path at once.
        file.write(bytes);
        return path;
    }
    // Drops a PNG file of that size on the well of the scale.
    void dropFile(int scale, int width, int height)
    {
        const QString path = writeFile(QStringLiteral("drop%1x%2.png").arg(width).arg(height), pngOfSize(width, height));
        // Skips the dragging calls and starts where the well is given a file. The size check runs
        // inside this call, so its alert is already on record when the call returns.
        editor.imageWell(scale)->setImageByURL(QUrl::fromLocalFile(path));
    }
    // Lists all bitmaps of the scale, in the order of the resources. Comparing with a list of one
    // therefore also shows that an old bitmap was replaced and not kept beside the new one.
    std::vector<QSize> pixelSizes(int scale) const
    {
        std::vector<QSize> sizes;
        for (const auto& r : image->imageResources())
            if (r->scale() == scale)
                sizes.emplace_back(r->pixelsWide(), r->pixelsHigh());
        return sizes;
    }

    // Members are destroyed from the bottom up: the editor first, then the image and the document,
    // then the scopes, and the folder last. An editor declared above the scopes would outlive the
    // services installed for it.
    QTemporaryDir files;
    std::shared_ptr<platform::ui::ScriptedSheetPresenter> sheets;
    std::shared_ptr<platform::ui::ScriptedFilePanels> panels;
    std::unique_ptr<platform::ui::UiServicesScope> sheetScope;
    std::unique_ptr<platform::ui::FilePanelsScope> panelScope;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLImage> image;
    DLImageViewController editor;
};

TEST_F(ImageEditorTest, ANewBitmapMustMatchTheOtherScalesInPoints)
{
    // A 1x bitmap of 100 × 60 pixels is 100 × 60 points, so 2x needs 200 × 120. A 3x bitmap of 300
    // × 180, divided by 3, gives the same points, which is why two cases share this text.
    const QString wrongSize = QStringLiteral(
        "Your image is 201 pixels wide and 120 pixels high.\nIt has to be (200 \u00D7 120) pixels to be compatible "
        "with images of other sizes.");
    // 101 / 2 is 50.5, so the stored 2x bitmap has no whole size in points to measure against. The
    // message names that bitmap and not the dropped one of 50 × 30.
    const QString notDivisible = QStringLiteral(
        "The image@2x's dimensions (101 \u00D7 60 pixels) are not divisible by 2. It has to be divisible if you "
        "want to add image in another size.");
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> bitmaps;
        int scale;
        int width, height;
        QString refusal;  // empty: stored
    };
    // In the replacing case the old 10 × 10 bitmap would stand for 5 × 5 points. If it were
    // counted, the new 200 × 120 would be refused although it fits the 1x bitmap.
    const std::vector<Case> cases = {
        {"2x matching 1x", {{100, 60, 1}}, 2, 200, 120, {}},
        {"2x one pixel wider", {{100, 60, 1}}, 2, 201, 120, wrongSize},
        {"1x against an odd 2x", {{101, 60, 2}}, 1, 50, 30, notDivisible},
        {"3x matching 1x", {{100, 60, 1}}, 3, 300, 180, {}},
        // The bitmap being replaced is no measure.
        {"2x replacing an odd 2x", {{100, 60, 1}, {10, 10, 2}}, 2, 200, 120, {}},
        {"2x measured against 3x", {{300, 180, 3}}, 2, 201, 120, wrongSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        giveBitmaps(c.bitmaps);
        // A copy taken before the drop. After a refusal the image must still hold the same
        // resources in the same order.
        const auto before = image->imageResources();
        const std::size_t requests = sheets->requests().size();
        dropFile(c.scale, c.width, c.height);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(sheets->requests().size(), requests);
            EXPECT_EQ(pixelSizes(c.scale), std::vector<QSize>{QSize(c.width, c.height)});
            // A stored bitmap raises no alert, so there is nothing to answer and the rest of the
            // round does not apply.
            continue;
        }
        // Fatal on purpose: back() on an empty list is undefined.
        ASSERT_EQ(sheets->requests().size(), requests + 1);
        const auto& request = sheets->requests().back();
        EXPECT_EQ(request.messageText, QStringLiteral("Image has wrong resolution."));
        EXPECT_EQ(request.informativeText, c.refusal);
        EXPECT_EQ(request.buttonTitles, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(image->imageResources(), before);
        // The wells take nothing until the alert is answered.
        EXPECT_FALSE(editor.imageWell(c.scale)->isEnabled());
        EXPECT_FALSE(editor.nameTextField()->isEnabled());
        // The answer also readies the next case, which uses the same editor and would otherwise
        // drop on a disabled well.
        ASSERT_TRUE(sheets->respond(platform::ui::ModalResponseCode::OK));
        EXPECT_TRUE(editor.imageWell(c.scale)->isEnabled());
        EXPECT_TRUE(editor.nameTextField()->isEnabled());
    }
}

TEST_F(ImageEditorTest, EmptyingAWellRemovesItsBitmapWithoutACheck)
{
    // At 2x a bitmap of 7 × 7 pixels would be 3.5 points wide and does not fit the 1x one either,
    // so a size check made while emptying would have something to report.
    giveBitmaps({{100, 60, 1}, {7, 7, 2}});
    DLImageView* well = editor.imageWell(2);
    // The well is cleared first because the handler called next works from the well it is passed:
    // it finds no image there and removes the 2x bitmap, leaving 1x alone.
    well->setImage(nullptr);
    editor.setImageWithScale(*well);
    EXPECT_TRUE(sheets->requests().empty());
    EXPECT_TRUE(pixelSizes(2).empty());
    EXPECT_EQ(pixelSizes(1), std::vector<QSize>{QSize(100, 60)});
}

TEST_F(ImageEditorTest, TooltipsNameTheFileAndPixelsOrTheMissingScale)
{
    // This changes only the model, after the editor was set up, so the checks on the wells below
    // also show that their tooltips follow the image.
    giveBitmaps({{100, 60, 1}});
    EXPECT_EQ(editor.toolTipForSelectedImageWithScale(1), QStringLiteral("b1.png\r100 \u00D7 60"));
    EXPECT_EQ(editor.toolTipForSelectedImageWithScale(3), QStringLiteral("No Image for 3\u00D7 Displays"));
    EXPECT_EQ(editor.imageWell(3)->toolTip(), QStringLiteral("No Image for 3\u00D7 Displays"));
    EXPECT_EQ(editor.imageWell(1)->toolTip(), QStringLiteral("b1.png\r100 \u00D7 60"));
}

TEST_F(ImageEditorTest, OnlyADoubleClickOnAnEnabledWellOpensThePanel)
{
    const QString path = writeFile(QStringLiteral("pick.png"), pngOfSize(100, 60));
    // The answer is scripted before the clicks because the panel is answered inside mouseDown: the
    // assertions right after the last click already find the picked bitmap.
    panels->scriptOpen({platform::ui::ModalResponseCode::OK, {QUrl::fromLocalFile(path)}});
    DLImageView* well = editor.imageWell(1);
    // Calls mouseDown directly with the click count in the event, so it is the well itself that
    // has to look at the count and at its enabled state.
    auto click = [&](int count) {
        platform::ui::Event event =
            platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDown, platform::Point(10, 10), 0, count, well);
        well->mouseDown(event);
    };
    click(1);
    EXPECT_TRUE(panels->openRequests().empty());
    well->setEnabled(false);
    click(2);
    EXPECT_TRUE(panels->openRequests().empty());
    well->setEnabled(true);
    click(2);
    // Three clicks, one request. The fatal check also guards the front() calls that follow.
    ASSERT_EQ(panels->openRequests().size(), 1u);
    EXPECT_FALSE(panels->openRequests().front().allowsMultipleSelection);
    EXPECT_FALSE(panels->openRequests().front().canChooseDirectories);
    EXPECT_EQ(pixelSizes(1), std::vector<QSize>{QSize(100, 60)});
    EXPECT_EQ(image->imageResources().front()->filename(), QStringLiteral("pick.png"));
}

TEST_F(ImageEditorTest, DropsNeedCopyingAndAnImage)
{
    DLImageView* well = editor.imageWell(1);
    const QString picture = writeFile(QStringLiteral("a.png"), pngOfSize(40, 20));
    const QString text = writeFile(QStringLiteral("a.txt"), QByteArray("hello"));
    struct Case {
        const char* what;
        QStringList paths;
        QByteArray png;
        // The operations the drag's source allows. The well answers Copy only if the mask contains
        // it, so a source that offers Move alone is refused even with a good picture.
        platform::ui::DragOperation mask;
        platform::ui::DragOperation expected;
    };
    const Case cases[] = {
        {"image file", {picture}, {}, DragOperationFlag::Every, DragOperationFlag::Copy},
        {"image file, no copying", {picture}, {}, DragOperationFlag::Move, DragOperationFlag::None},
        {"text file", {text}, {}, DragOperationFlag::Every, DragOperationFlag::None},
        {"image data", {}, pngOfSize(40, 20), DragOperationFlag::Copy, DragOperationFlag::Copy},
        {"nothing", {}, {}, DragOperationFlag::Every, DragOperationFlag::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pasteboard of its own for each case, so no paths or data carry over. The last case
        // sets neither and leaves it empty.
        platform::Pasteboard pasteboard;
        if (!c.paths.isEmpty())
            pasteboard.setFilePaths(c.paths);
        if (!c.png.isEmpty())
            pasteboard.setData(c.png, platform::PasteboardType::png);
        platform::ui::DraggingInfo info(pasteboard, nullptr, c.mask, well, QPointF(5, 5), 1);
        EXPECT_EQ(well->draggingEntered(info), c.expected);
    }
    // Dropped data is stored as a file would be.
    platform::Pasteboard pasteboard;
    pasteboard.setData(pngOfSize(40, 20), platform::PasteboardType::png);
    platform::ui::DraggingInfo info(pasteboard, nullptr, DragOperationFlag::Copy, well, QPointF(5, 5), 1);
    // The image has no bitmap of another scale yet, so there is nothing for 40 × 20 to be measured
    // against and it is stored.
    EXPECT_TRUE(well->performDragOperation(info));
    EXPECT_EQ(pixelSizes(1), std::vector<QSize>{QSize(40, 20)});
    // The data came without a file, so the well has no URL to keep.
    EXPECT_TRUE(well->url().isEmpty());
}

TEST_F(ImageEditorTest, PastingANonImageFileFallsBackToImageData)
{
    DLImageView* well = editor.imageWell(1);
    const QString text = writeFile(QStringLiteral("notes.txt"), QByteArray("hello"));
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    // The general pasteboard is shared by the whole process. It is cleared here and again at the
    // end, so this test neither sees nor leaves foreign contents.
    pasteboard.clearContents();
    pasteboard.setFilePaths({text});
    well->paste();
    EXPECT_TRUE(image->imageResources().empty());
    // Nothing is cleared before this, so the picture data joins the text file's path. The well
    // passes over the file and takes the data.
    pasteboard.setData(pngOfSize(30, 10), platform::PasteboardType::png);
    well->paste();
    EXPECT_EQ(pixelSizes(1), std::vector<QSize>{QSize(30, 10)});
    // An image file comes first.
    pasteboard.clearContents();
    pasteboard.setFilePaths({writeFile(QStringLiteral("p.png"), pngOfSize(30, 10))});
    well->paste();
    // Both pasted pictures are 30 × 10, so the size could not tell the second paste from the
    // first, but the file name can.
    EXPECT_EQ(image->imageResources().front()->filename(), QStringLiteral("p.png"));
    pasteboard.clearContents();
}

TEST_F(ImageEditorTest, AJPEG2000FileIsStoredAsTheOtherFormatsAre)
{
    // The wells offer JPEG 2000 files; one picked is read, not refused.
    const QByteArray codestream = platform::encodeJPEG2000(platform::Bitmap(40, 20));
    // With an empty codestream the file would be empty too, and the failure further down would say
    // nothing about the well.
    ASSERT_FALSE(codestream.isEmpty());
    DLImageView* well = editor.imageWell(1);
    const QString path = writeFile(QStringLiteral("logo.j2k"), codestream);
    // Recognising the file and decoding it are separate steps. This one must hold first, so that a
    // failure below points to the reading.
    ASSERT_TRUE(DLImageView::isImageFile(path));
    const std::size_t requests = sheets->requests().size();
    well->setImageByURL(QUrl::fromLocalFile(path));
    EXPECT_EQ(sheets->requests().size(), requests);
    EXPECT_EQ(pixelSizes(1), std::vector<QSize>{QSize(40, 20)});
}

TEST_F(ImageEditorTest, AnUnreadableFileLeavesTheWellAloneAndSaysSo)
{
    // Whole, these bytes are the valid picture brief.png; their first half makes the truncated
    // file.
    const QByteArray png = pngOfSize(100, 60);
    const QString missing = files.filePath(QStringLiteral("gone.png"));
    const QString damaged = QStringLiteral("It is damaged, or not a PNG, GIF, JPEG, TIFF, BMP or JPEG 2000 picture.");
    struct Case {
        const char* what;
        QString path;
        QString message;
        QString reason; // empty: any
        // Read by the well, then gone before the library reads it.
        bool goneOnceRead = false;
    };
    // The names all carry picture extensions, so a refusal comes from the contents or the absence
    // of the file, not from its name. 9000 × 9000 is 81,000,000 pixels, above the limit of 64
    // million. The files are written here, before the first round, and brief.png is removed only
    // in its own round.
    const Case cases[] = {
        {"truncated", writeFile(QStringLiteral("cut.png"), png.left(png.size() / 2)),
         QStringLiteral("The file \u201Ccut.png\u201D could not be read as an image."), damaged},
        {"empty", writeFile(QStringLiteral("empty.jpg"), QByteArray()),
         QStringLiteral("The file \u201Cempty.jpg\u201D could not be read as an image."), damaged},
        {"not a picture", writeFile(QStringLiteral("text.png"), QByteArray("hello")),
         QStringLiteral("The file \u201Ctext.png\u201D could not be read as an image."), damaged},
        {"missing", missing, QStringLiteral("The file \u201Cgone.png\u201D could not be read as an image."), {}},
        // A sound picture of too many pixels is not called damaged.
        {"too large", writeFile(QStringLiteral("huge.png"), testsupport::pngHeaderOnly(9000, 9000)),
         QStringLiteral("The file \u201Chuge.png\u201D could not be read as an image."),
         QStringLiteral("The image is too large: 9000 \u00D7 9000 pixels, more than the 64 million pixels a "
                        "picture may have.")},
        {"gone once read", writeFile(QStringLiteral("brief.png"), png),
         QStringLiteral("The file \u201Cbrief.png\u201D could not be read as an image."),
         QStringLiteral("Its picture could not be decoded."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        giveBitmaps({{100, 60, 1}});
        DLImageView* well = editor.imageWell(1);
        // Taken after giveBitmaps, so this is the 1x picture that the well must show again once
        // the bad file has been dealt with.
        const auto shown = well->image();
        const std::size_t requests = sheets->requests().size();
        int actions = 0;
        // Stands in for the well's action and counts how often the well accepted a file. Only the
        // last case goes on to the editor, and it removes the file first, so that the library's
        // reading fails where the well's succeeded.
        well->setAction([&](platform::ui::ImageView& sender) {
            ++actions;
            if (c.goneOnceRead) {
                QFile::remove(c.path);
                // The cast holds because the action is set on a DLImageView and on nothing else.
                editor.setImageWithScale(static_cast<DLImageView&>(sender));
            }
        });
        well->setImageByURL(QUrl::fromLocalFile(c.path));
        // A file the well cannot read sends no action, yet the alert below still appears, so the
        // report does not depend on the action.
        EXPECT_EQ(actions, c.goneOnceRead ? 1 : 0);
        // In the last case the well had already read the new picture when the action ran, so the
        // old one has to be put back.
        EXPECT_EQ(well->image(), shown);
        EXPECT_TRUE(well->url().isEmpty());
        EXPECT_EQ(pixelSizes(1), std::vector<QSize>{QSize(100, 60)});
        // The user is told which file gave nothing, and why.
        ASSERT_EQ(sheets->requests().size(), requests + 1);
        const auto& request = sheets->requests().back();
        EXPECT_EQ(request.messageText, c.message);
        // Covers the case without a fixed reason as well: some explanation must be given.
        EXPECT_FALSE(request.informativeText.isEmpty());
        if (!c.reason.isEmpty())
            EXPECT_EQ(request.informativeText.toStdString(), c.reason.toStdString());
        EXPECT_EQ(request.buttonTitles, QStringList{QStringLiteral("OK")});
        EXPECT_FALSE(well->isEnabled());
        ASSERT_TRUE(sheets->respond(platform::ui::ModalResponseCode::OK));
        EXPECT_TRUE(well->isEnabled());
    }
}

} // namespace
