/*
 * Pasteboard type names are translated to MIME types and back, and a board's contents are carried
 * through QMimeData into a second board. Bytes, text and file paths must survive that trip, while
 * property lists stay inside the process and travel only when the board itself is copied.
 * Declaring types empties the board first, so data is written after the declaration.
 */
#include "platform/Pasteboard.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>

using namespace platform;

TEST(Pasteboard, TypesMapToMimeTypes)
{
    struct Case {
        QString type;
        QString mime;
    };
    // Well-known types have standard MIME names. Others are lowercased behind a private prefix,
    // with runs of spaces or slashes becoming one hyphen and the ends trimmed, so "  odd//name  "
    // gives odd-name. An empty type still gets a usable name.
    const Case cases[] = {
        {PasteboardType::string, "text/plain"},
        {PasteboardType::fileURL, "text/uri-list"},
        {PasteboardType::png, "image/png"},
        {"Norvane Drawlume 3 Pasteboard Type", "application/x-drawlume-norvane-drawlume-3-pasteboard-type"},
        {"Norvane Drawlume Colors Local Drag Pasteboard Type",
         "application/x-drawlume-norvane-drawlume-colors-local-drag-pasteboard-type"},
        {"  odd//name  ", "application/x-drawlume-odd-name"},
        {"", "application/x-drawlume-unnamed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mimeTypeForPasteboardType(c.type), c.mime) << c.type.toStdString();
}

TEST(Pasteboard, MimeTypesMapBackToTheKnownSpelling)
{
    const QString type = QStringLiteral("Norvane Drawlume 3 Library Pasteboard Type");
    const QString mime = mimeTypeForPasteboardType(type);
    // Lowercasing and hyphens lose the spelling, so it can only be recovered by matching against a
    // list of known types.
    EXPECT_EQ(pasteboardTypeForMimeType(mime, {type}), type);
    EXPECT_EQ(pasteboardTypeForMimeType(mime), mime) << "unknown private types keep their MIME name";
    EXPECT_EQ(pasteboardTypeForMimeType(QStringLiteral("text/plain")), PasteboardType::string);
    // Without the private prefix or a standard meaning, a MIME type maps to nothing.
    EXPECT_EQ(pasteboardTypeForMimeType(QStringLiteral("application/x-other")), QString());
}

TEST(Pasteboard, DeclaringReplacesTheContentsAndEveryChangeCounts)
{
    Pasteboard board(QStringLiteral("test"));
    board.setString(QStringLiteral("old"));
    const int before = board.changeCount();
    board.declareTypes({QStringLiteral("A"), PasteboardType::string});
    EXPECT_GT(board.changeCount(), before);
    EXPECT_EQ(board.types(), (QStringList{"A", PasteboardType::string}));
    EXPECT_EQ(board.stringForType(), QString()) << "declared but not written";
    board.setData("bytes", QStringLiteral("A"));
    EXPECT_EQ(board.dataForType(QStringLiteral("A")), QByteArray("bytes"));
    EXPECT_EQ(board.availableTypeFromArray({QStringLiteral("B"), QStringLiteral("A")}), QStringLiteral("A"));
    EXPECT_EQ(board.availableTypeFromArray({QStringLiteral("B")}), QString());
    board.clearContents();
    EXPECT_TRUE(board.types().isEmpty());
}

TEST(Pasteboard, RoundTripsThroughMimeDataKeepingBytesNotInProcessValues)
{
    const QString type = QStringLiteral("Norvane Drawlume 3 Pasteboard Type");
    Pasteboard board;
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise end the string at once.
    board.setData(QByteArray("\x00\x01archive", 9), type);
    board.setString(QStringLiteral("code()"));
    board.setPropertyList(Value(QStringLiteral("in-process")), QStringLiteral("ids"));
    board.setFilePaths({QStringLiteral("/tmp/a b.svg")});

    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(board.toMimeData());
    EXPECT_FALSE(mime->hasFormat(mimeTypeForPasteboardType(QStringLiteral("ids"))));

    Pasteboard back;
    // The private type is passed as known so its original spelling is restored, not its MIME name.
    back.readMimeData(*mime, {type});
    EXPECT_EQ(back.dataForType(type), QByteArray("\x00\x01archive", 9));
    EXPECT_EQ(back.stringForType(), QStringLiteral("code()"));
    EXPECT_EQ(back.filePaths(), (QStringList{"/tmp/a b.svg"}));
    EXPECT_FALSE(back.hasType(QStringLiteral("ids")));

    const Pasteboard copy = board;
    EXPECT_EQ(copy.propertyListForType(QStringLiteral("ids")).toString(), QStringLiteral("in-process"));
}
