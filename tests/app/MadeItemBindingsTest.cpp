// Fills and shadows bound to expressions that make their item (makeColor,
// makeShadow): the graphic holds a real colour or shadow, the document's
// code update after the next change writes the expression, and a saved
// document reads back with the same items and nothing logged.

#include "AppTestSupport.h"

#include "support/TestSupport.h"

#include "codegen/DLCode.h"
#include "model/providers/DLValueProvider.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Error.h"

namespace {

// Each case starts from a new document whose first canvas holds a star and a rectangle with text.
// The helper bindAll gives the star a bound fill and the label a bound text shadow;
// expectMadeItems checks the items that come out. It takes the two graphics as parameters, so it
// serves the fixture's own and those read back from a file.
class MadeItemBindings : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        // The code case looks for Objective-C message syntax with NSColor, so the target is fixed
        // here.
        document->setOperatingSystem(DLDocument::TargetOSXObjectiveC);
        canvas = document->allCanvases().front();
        star = DLGraphic::graphicWithCanvas<DLStar>(canvas);
        place(*star, platform::Rect(10, 10, 60, 60));
        // The star goes in before the label. The read-back case finds them by position, so this
        // order must stay.
        canvas->rootGroup()->addGraphic(star);
        label = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        place(*label, platform::Rect(80, 10, 80, 30));
        label->setText(QStringLiteral("Label"));
        canvas->rootGroup()->addGraphic(label);
        // Closes the setup's undo group, so that the bindings a case adds fall in a group of their
        // own.
        document->undoManager().endAutomaticGrouping();
    }

    // A failed ASSERT returns from this helper alone: the case is marked as failed, but its caller
    // still runs on to the next line.
    static void bind(DLGraphic& graphic, const QString& property, const QString& expression)
    {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(expression, &graphic, &error);
        ASSERT_TRUE(provider) << expression.toStdString() << ": " << error.message().toStdString();
        // The collection is fetched, extended by one entry and handed back whole, so bindings on
        // the graphic's other properties are kept.
        DLPropertyValueProviders providers = graphic.propertyValueProviders();
        providers.set(property, provider);
        graphic.setPropertyValueProviders(providers);
    }

    void bindAll()
    {
        bind(*star, QStringLiteral("fill"), QStringLiteral("makeColor(1, 0, 0, 1)"));
        // The arguments are colour, x offset, y offset and blur radius. The three numbers differ,
        // so a mix-up of their order shows in expectMadeItems.
        bind(*label, QStringLiteral("textOuterShadow"), QStringLiteral("makeShadow(makeColor(0, 0, 1, 0.5), 2, -3, 4)"));
        document->undoManager().endAutomaticGrouping();
    }

    // The expected numbers are those written in bindAll's expressions; change the two together.
    static void expectMadeItems(DLPathGraphic& star, DLPathGraphic& label)
    {
        // The cast gives null for an item of another class, and the ASSERT then stops before the
        // pointer is used.
        const auto fill = std::dynamic_pointer_cast<DLColor>(star.fill());
        ASSERT_TRUE(fill) << "the star's fill is a colour";
        // Components are read in sRGB and compared with a tolerance, since a colour space
        // conversion can shift them slightly.
        const platform::RGBA red = fill->nsColor().srgbComponents();
        EXPECT_NEAR(red.red, 1, 0.01);
        EXPECT_NEAR(red.green, 0, 0.01);
        EXPECT_NEAR(red.alpha, 1, 0.01);
        const auto shadow = std::dynamic_pointer_cast<DLShadow>(label.textOuterShadow());
        ASSERT_TRUE(shadow) << "the label's text shadow is a shadow";
        EXPECT_EQ(shadow->xOffset(), 2);
        EXPECT_EQ(shadow->yOffset(), -3);
        EXPECT_EQ(shadow->blurRadius(), 4);
        const auto color = std::dynamic_pointer_cast<DLColor>(shadow->color());
        ASSERT_TRUE(color);
        // The tolerance leaves room for rounding: an alpha of 0.5 kept in eight bits would be
        // 128/255, about 0.502.
        EXPECT_NEAR(color->nsColor().alphaComponent(), 0.5, 0.01);
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLStar> star;
    std::shared_ptr<DLRectangle> label;
};

} // namespace

TEST_F(MadeItemBindings, TheGraphicHoldsTheMadeColourAndShadow)
{
    // The capture starts before the bindings are made, so a message logged while setting them
    // fails the case too.
    testsupport::LogCapture log;
    bindAll();
    expectMadeItems(*star, *label);
    star->setX(star->x() + 5);  // the next change checks every binding
    document->undoManager().endAutomaticGrouping();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MadeItemBindings, TheNextChangeGeneratesCodeThatWritesTheExpressions)
{
    bindAll();
    // The move has nothing to do with the bindings; it is the next change, after which the code is
    // brought up to date when the undo group ends.
    star->setX(star->x() + 5);
    document->undoManager().endAutomaticGrouping();
    ASSERT_TRUE(document->code());
    // The generated sources are looked up by resource name, wrapped in a Value as key;
    // mainResource names the one to read.
    const QString main =
        document->code()->resources().value(platform::Value(document->code()->mainResource())).toString();
    EXPECT_TRUE(main.contains(QStringLiteral("[NSColor colorWithRed: 1 green: 0 blue: 0 alpha: 1]"))) << main.toStdString();
    EXPECT_TRUE(main.contains(QStringLiteral("shadowWithColor:"))) << main.toStdString();
    EXPECT_FALSE(main.contains(QStringLiteral("fakeColor"))) << "no made item is declared by its name";
    EXPECT_FALSE(main.contains(QStringLiteral("fakeShadow")));
    EXPECT_FALSE(main.contains(QLatin1Char('!'))) << "no marker of a failed generation";
}

TEST_F(MadeItemBindings, ASavedDocumentReadsBackWithTheItemsAndLogsNothing)
{
    bindAll();
    // The same document is written in both file forms, so the second pass also shows that the
    // first save left the bindings intact.
    for (const QString& type : {kDLDocumentPackageType, kDLDocumentFlatType}) {
        SCOPED_TRACE(type.toStdString());
        const QUrl url = QUrl::fromLocalFile(
            m_dir.filePath(type == kDLDocumentPackageType ? QStringLiteral("made.drawlume") : QStringLiteral("made.dlvd")));
        platform::Error error;
        ASSERT_TRUE(document->writeToURL(url, type, &error)) << error.localizedFailureReason.toStdString();
        // Starts after the write, so the empty log is asked of reading, finishing the load and the
        // change below.
        testsupport::LogCapture log;
        auto read = DLDocument::documentWithContentsOfURL(url, QString(), &error);
        ASSERT_TRUE(read) << error.localizedFailureReason.toStdString();
        read->finishLoading();
        const auto graphics = read->allCanvases().front()->rootGroup()->shapesAndGroups();
        // Star and label, in the order SetUp added them.
        ASSERT_EQ(graphics.size(), 2u);
        auto readStar = std::dynamic_pointer_cast<DLPathGraphic>(graphics[0]);
        auto readLabel = std::dynamic_pointer_cast<DLPathGraphic>(graphics[1]);
        ASSERT_TRUE(readStar && readLabel);
        // The binding itself must come back. A plain stored red would satisfy expectMadeItems just
        // as well.
        ASSERT_TRUE(readStar->hasVariableValueForProperty(QStringLiteral("fill")));
        expectMadeItems(*readStar, *readLabel);
        // A change after loading puts the bindings that were read to work, and anything they log
        // lands in the capture.
        readStar->setX(readStar->x() + 1);
        read->undoManager().endAutomaticGrouping();
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(MadeItemBindings, AnItemAttributeNeverHoldsNothing)
{
    // A binding whose expression has no value (no item to show) leaves the
    // null item in place of a missing one, which every reader can ask.
    star->setFill(nullptr);
    star->setStrokeColor(nullptr);
    star->setFillOuterShadow(nullptr);
    label->setTextOuterShadow(nullptr);
    label->setFontColor(nullptr);
    // The braced list compiles only while all five getters return the same type.
    for (const auto& item : {star->fill(), star->strokeColor(), star->fillOuterShadow(), label->textOuterShadow(),
                             label->fontColor()}) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isNull());
    }
    // With null items in all five attributes, a change must still leave the document with
    // generated code.
    star->setX(star->x() + 5);
    document->undoManager().endAutomaticGrouping();
    EXPECT_TRUE(document->code());
}
