// Free names per namespace, single and in batches.

#include "AppTestSupport.h"

#include "model/document/DLDesk.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"

namespace {

std::shared_ptr<DLGraphic> addGraphic(const std::shared_ptr<DLCanvas>& canvas, const QString& name)
{
    auto graphic = std::make_shared<DLGraphic>();
    canvas->rootGroup()->addShapeOrGroup(graphic, 0);
    graphic->setName(name);
    return graphic;
}

TEST_F(DocumentTest, NamesInACanvasNamespace)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    const DLCanvas* ns = canvas.get();
    auto name = [&](const QString& proposed, bool space = true) {
        return document->firstAvailableNameForProposedName(proposed, QStringLiteral("Shape"), space, ns);
    };
    EXPECT_EQ(name(QStringLiteral("Rectangle")), QStringLiteral("Rectangle"));
    addGraphic(canvas, QStringLiteral("Rectangle"));
    EXPECT_EQ(name(QStringLiteral("Rectangle")), QStringLiteral("Rectangle 2"));
    auto second = addGraphic(canvas, QStringLiteral("Rectangle 2"));
    EXPECT_EQ(name(QStringLiteral("Rectangle")), QStringLiteral("Rectangle 3"));
    EXPECT_EQ(name(QStringLiteral("Rectangle"), false), QStringLiteral("Rectangle3"));
    // A numbered proposal whose base is free drops its number.
    auto other = newDocument();
    auto otherCanvas = other->allCanvases().front();
    addGraphic(otherCanvas, QStringLiteral("Rectangle 2"));
    EXPECT_EQ(other->firstAvailableNameForProposedName(QStringLiteral("Rectangle 2"), QStringLiteral("Shape"),
                                                       otherCanvas.get()),
              QStringLiteral("Rectangle"));
    // Punctuation only: the default name goes in front.
    EXPECT_EQ(name(QStringLiteral("!!")), QStringLiteral("Shape !!"));
    // Without a canvas, the graphics of every canvas count; keywords count everywhere.
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Rectangle"), QStringLiteral("Shape"), nullptr),
              QStringLiteral("Rectangle 3"));
    EXPECT_EQ(name(QStringLiteral("Int")), QStringLiteral("Int 2"));
    EXPECT_EQ(name(QStringLiteral("Context")), QStringLiteral("Context 2"));
    // A graphic's own name is not taken for itself.
    EXPECT_FALSE(document->isReservedIdentifier(QStringLiteral("rectangle2"), second.get(), ns));
    EXPECT_TRUE(document->isReservedIdentifier(QStringLiteral("rectangle2"), nullptr, ns));
}

TEST_F(DocumentTest, NamesInTheDocumentNamespace)
{
    auto document = newDocument();
    auto color = DLColor::colorWithName(QStringLiteral("Color"), platform::Color::redColor());
    document->library()->addLibraryItem(color);
    EXPECT_EQ(color->name(), QStringLiteral("Color"));
    auto again = DLColor::colorWithName(QStringLiteral("Color"), platform::Color::blueColor());
    document->library()->addLibraryItem(again);
    EXPECT_EQ(again->name(), QStringLiteral("Color 2"));
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Color"), QStringLiteral("Color"), false,
                                                          nullptr),
              QStringLiteral("Color3"));
    // Suffixes that code generation appends are taken too.
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Color RGBA"), QStringLiteral("Color"),
                                                          nullptr),
              QStringLiteral("Color RGBA 2"));
    // Prefixes reserved for the document-wide namespace only.
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("New Color"), QStringLiteral("Color"),
                                                          nullptr),
              QStringLiteral("Color New Color"));
    auto canvas = document->allCanvases().front();
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Newspaper"), QStringLiteral("Shape"),
                                                          canvas.get()),
              QStringLiteral("Newspaper"));
    // Canvases and desks take their next names from the same namespace.
    auto desk = document->desks().front();
    auto next = DLCanvas::canvasWithDesk(desk);
    EXPECT_EQ(next->name(), QStringLiteral("Canvas 2"));
    EXPECT_EQ(DLDesk::deskWithDocument(document)->name(), QStringLiteral("Tab 2"));
    // A canvas checks its name lower-cased and never collides with itself.
    EXPECT_FALSE(document->isReservedIdentifier(QStringLiteral("Canvas1"), canvas.get(), nullptr));
    EXPECT_TRUE(document->isReservedIdentifier(QStringLiteral("Canvas1"), next.get(), nullptr));
}

TEST_F(DocumentTest, BatchesReserveEveryNameHandedOut)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    const DLCanvas* ns = canvas.get();
    document->beginMultipleNamesAdditionToNamespace(ns);
    EXPECT_TRUE(document->isMultipleNamesAdditionOpen());
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Oval"), QStringLiteral("Shape"), ns),
              QStringLiteral("Oval"));
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Oval"), QStringLiteral("Shape"), ns),
              QStringLiteral("Oval 2"));
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Oval"), QStringLiteral("Shape"), ns),
              QStringLiteral("Oval 3"));
    // Names derived from a handed-out name are reserved as well.
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Oval Rect"), QStringLiteral("Shape"), ns),
              QStringLiteral("Oval Rect 2"));
    document->endMultipleNamesAddition();
    EXPECT_FALSE(document->isMultipleNamesAdditionOpen());
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Oval"), QStringLiteral("Shape"), ns),
              QStringLiteral("Oval"));
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Oval"), QStringLiteral("Shape"), ns),
              QStringLiteral("Oval"));

    // Numbered names taken by earlier requests of the batch are passed over
    // whatever name asked: each answer is the first free number after the
    // last one its own proposal got.
    document->beginMultipleNamesAdditionToNamespace(ns);
    const char* const requests[][2] = {{"p7", "p7"}, {"p7", "p"},  {"p7", "p 2"}, {"p3", "p3"},
                                       {"p7", "p 4"}, {"p5", "p5"}, {"p2", "p 6"}, {"p7", "p 8"}};
    for (const auto& [proposed, expected] : requests)
        EXPECT_EQ(document->firstAvailableNameForProposedName(QString::fromLatin1(proposed), QStringLiteral("Shape"), ns),
                  QString::fromLatin1(expected))
            << proposed;
    document->endMultipleNamesAddition();

    // Excepted objects do not count.
    auto existing = addGraphic(canvas, QStringLiteral("Star"));
    document->beginMultipleNamesAdditionToNamespace(ns, {existing});
    EXPECT_EQ(document->firstAvailableNameForProposedName(QStringLiteral("Star"), QStringLiteral("Shape"), ns),
              QStringLiteral("Star"));
    document->endMultipleNamesAddition();
}

} // namespace
