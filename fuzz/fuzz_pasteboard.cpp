// The pasteboard readers: graphics, canvases and library items pasted from
// archives another document (or another program) put on the pasteboard, and
// the identifier arrays of library drags.
// The first byte picks the reader, the rest is the archive.
#include "FuzzSupport.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryDragTypes.h"

namespace {

// A document whose only canvas is selected, so a graphics paste has a target.
std::shared_ptr<DLDocument> targetDocument()
{
    // Relies on a new document already having a canvas: front() on an empty list would be
    // undefined.
    auto document = DLDocument::document();
    auto canvas = document->allCanvases().front();
    document->selectedDesk()->setSelectedCanvases({canvas});
    return document;
}

// QByteArray(1, reader) holds one byte even for reader 0, where a string literal starting with NUL
// would come out empty.
QByteArray tagged(char reader, const QByteArray& archive) { return QByteArray(1, reader) + archive; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        auto document = targetDocument();
        auto canvas = document->allCanvases().front();
        auto fill = document->library()->addColorWithName(QStringLiteral("Seed Fill"),
                                                          platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6));
        // The rectangle sits inside a group and is filled with a library colour, so the graphics
        // seed carries nesting and a reference into the library, not just a flat shape.
        auto group = DLGroup::groupWithCanvas(canvas);
        canvas->rootGroup()->addGraphic(group);
        auto rounded = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        rounded->setFrame(platform::Rect(5, 5, 60, 40));
        rounded->setFill(fill);
        group->addGraphic(rounded);
        const auto library = document->library();
        // The tags 0 to 3 must agree with the cases of the switch in the test, or a seed would
        // reach a reader its archive was not written for.
        bool ok = write(QStringLiteral("graphics"),
                        tagged(0, DLDocument::pasteboardDataWithGraphics(canvas->allGraphics(), library)));
        ok = write(QStringLiteral("canvases"), tagged(1, DLDocument::pasteboardDataWithCanvases({canvas}, library))) &&
             ok;
        ok = write(QStringLiteral("items"), tagged(2, DLDocument::pasteboardDataWithLibraryItems({fill}, library))) &&
             ok;
        // The second identifier contains quotation marks, which the writer has to carry through to
        // the reader intact.
        ok = write(QStringLiteral("identifiers"),
                   tagged(3, DLLibraryDragTypes::dataWithIdentifiers({fill->identifier(), QStringLiteral("\"quoted\"")}))) &&
             ok;
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray archive = fuzzsupport::bytes(data + 1, size - 1);
    // Each input pastes into a new document, so nothing pasted by one input can affect the next.
    auto document = targetDocument();
    // The remainder lets any first byte pick a reader: 6 gives 2, the library items. The default
    // case is therefore remainder 3.
    switch (data[0] % 4) {
    case 0:
        document->addGraphicsWithPasteboardData(archive, true, 10, false);
        break;
    case 1:
        document->addCanvasesWithPasteboardData(archive, true);
        break;
    case 2:
        document->addLibraryItemsWithPasteboardData(archive);
        break;
    default:
        // Bytes that do not read as identifiers are simply refused. Once they do read, writing and
        // reading them again must give an equal list, and a second read that fails also counts as
        // unequal and traps.
        if (const auto identifiers = DLLibraryDragTypes::identifiersWithData(archive)) {
            // What is read comes back unchanged through the writer.
            if (DLLibraryDragTypes::identifiersWithData(DLLibraryDragTypes::dataWithIdentifiers(*identifiers)) !=
                identifiers)
                __builtin_trap();
            // Looks up identifiers taken from the input, which need not name an item of this
            // library; the result is dropped.
            for (const auto& identifier : *identifiers)
                (void)document->library()->itemWithIdentifier(identifier);
        }
        break;
    }
    return 0;
}
