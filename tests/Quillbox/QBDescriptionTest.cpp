// Debug descriptions of the portable model: labelled trees with box-drawing
// branches.

#include "Quillbox/QBDocument.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using platform::Value;

namespace {

// Addresses differ from run to run.
QString withoutAddresses(QString s)
{
    // Each address becomes a single @, so expected texts can be written out in full. The pattern
    // is static and is built once.
    static const QRegularExpression address(QStringLiteral("0x[0-9a-f]+"));
    return s.replace(address, QStringLiteral("@"));
}

} // namespace

TEST(QBDescription, ValuesWithoutChildren)
{
    struct Case {
        const char* what;
        QString text;
        const char* expected;
    };
    // Data shorter than 20 bytes is shown in hex, four bytes to a group: 19 bytes make four groups
    // and a rest of three. From 20 bytes on only the size is given, in decimal units: 1,500,000
    // bytes are 1.5 MB, where units of 1024 would give 1.4.
    const Case cases[] = {
        {"point", QBPoint::pointWithX(1.5, 2)->description(), "P{1.5, 2}"},
        {"size", QBSize::sizeWithWidth(0.1, 1e7)->description(), "S{0.1, 1e+07}"},
        {"rect", QBRect::rectWithX(1, -2, 3.25, 4)->description(), "R{1, -2, 3.25, 4}"},
        {"colour", withoutAddresses(QBColor::colorWithRed(1, 0.5, 0, 1)->description()), "R:100%, G:50%, B:0%, A:100% (@)"},
        {"string", QBQuillboxDescription(Value(QStringLiteral("Brand"))).string(), "“Brand”"},
        {"none", QBQuillboxDescription(Value()).string(), "(null)"},
        {"yes", QBQuillboxDescription(Value(true)).string(), "Yes"},
        {"number", QBQuillboxDescription(Value(qint64(32000))).string(), "32000"},
        {"short data", QBQuillboxDescription(Value(QByteArray(19, '\x01'))).string(),
         "<01010101 01010101 01010101 01010101 010101>"},
        {"data of 20 bytes", QBQuillboxDescription(Value(QByteArray(20, 'x'))).string(), "20 bytes"},
        {"data of kilobytes", QBQuillboxDescription(Value(QByteArray(12345, 'x'))).string(), "12 KB"},
        {"data of megabytes", QBQuillboxDescription(Value(QByteArray(1500000, 'x'))).string(), "1.5 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected texts hold curly quotes, so they are decoded as UTF-8 before the
        // comparison.
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
    }
    // The colour's own address, as the platform prints pointers.
    auto color = QBColor::black();
    EXPECT_TRUE(color->description().endsWith(QString::asprintf("(%p)", static_cast<const void*>(color.get()))));
}

TEST(QBDescription, ArraysAndBranches)
{
    // One element reads "1 object", while several, and also none, take the plural. The labels are
    // the indexes, counted from 0.
    EXPECT_EQ(QBQuillboxDescription(Value(platform::ValueArray{Value(QStringLiteral("a"))})).string(),
              QStringLiteral("1 object\n └╴0: “a”"));
    EXPECT_EQ(QBQuillboxDescription(Value(platform::ValueArray{Value(qint64(1)), Value(qint64(2)), Value(qint64(3))}))
                  .string(),
              QStringLiteral("3 objects\n ├╴0: 1\n ├╴1: 2\n └╴2: 3"));
    // An empty array has its count line and no branches.
    EXPECT_EQ(QBQuillboxDescription(Value(platform::ValueArray{})).string(), QStringLiteral("0 objects"));

    // Continuation lines: " │ " under a child with siblings after it, blanks
    // under the last one; an empty child text reads "(empty)".
    QBDescription inner(QStringLiteral("inner"));
    // A description doesn't know by itself which child comes last: the caller says so with the
    // closing true, which turns the branch into a corner. It has to be passed for the final child
    // and no other.
    inner.appendLabel(QStringLiteral("x"), Value(qint64(1)));
    inner.appendLabel(QStringLiteral("y"), Value(qint64(2)), true);
    QBDescription outer(QStringLiteral("outer"));
    // The same inner text is added twice, once with siblings after it and once as the last child,
    // so only the lead of its continuation lines may differ.
    outer.appendLabel(QStringLiteral("first"), inner);
    outer.appendLabel(QStringLiteral("blank"), QBDescription());
    outer.appendLabel(QStringLiteral("last"), inner, true);
    EXPECT_EQ(outer.string().toStdString(), std::string("outer\n"
                                             " ├╴first: inner\n"
                                             " │  ├╴x: 1\n"
                                             " │  └╴y: 2\n"
                                             " ├╴blank: (empty)\n"
                                             " └╴last: inner\n"
                                             "    ├╴x: 1\n"
                                             "    └╴y: 2"));
}

TEST(QBDescription, PortableObjects)
{
    auto item = QBItem::itemWithName(QStringLiteral("Width"), Value(50.0));
    item->setType(220);
    item->setMax(Value(100.0));
    // Whole numbers lose their decimal point, so 50.0 reads 50.
    EXPECT_EQ(withoutAddresses(item->description()),
              QStringLiteral("<QBItem: @>\n ├╴Name: “Width”\n ├╴Value: 50\n ├╴Max: 100\n └╴Type: 220"));

    // The shadow's alpha of 0.4 has its own line as 40%; it isn't multiplied into the colour,
    // which still reads A:100%.
    auto shadow = QBShadow::shadowWithColor(QBColor::black(), 0.4, QBPoint::pointWithX(1, -2), 3);
    EXPECT_EQ(withoutAddresses(shadow->description()),
              QStringLiteral("<QBShadow: @>\n ├╴Color: R:0%, G:0%, B:0%, A:100% (@)\n ├╴Offset: P{1, -2}\n"
                             " ├╴Alpha: 40%\n └╴Radius: 3"));

    // The label of a stop is its location as a percentage, so 0.25 becomes 25%.
    auto gradient = QBGradient::gradientWithColors({QBColor::black(), QBColor::white()}, {0, 0.25});
    EXPECT_EQ(withoutAddresses(gradient->description()),
              QStringLiteral("<QBGradient: @>\n ├╴0%: R:0%, G:0%, B:0%, A:100% (@)\n └╴25%: R:100%, G:100%, B:100%, A:100% (@)"));

    // The data for 2x is set first but listed after 1x. The two entries also fall on either side
    // of the hex limit: 4 bytes are written out, 25 are only counted.
    auto image = QBImage::imageWithSize(QBSize::sizeWithWidth(2, 3), QByteArray(25, 'x'), 2);
    image->setData(QByteArray(4, '\0'), 1);
    EXPECT_EQ(withoutAddresses(image->description()),
              QStringLiteral("<QBImage: @>\n ├╴Size: S{2, 3}\n ├╴1x: <00000000>\n └╴2x: 25 bytes"));

    // The arguments run top, left, bottom, right, but the description puts right before bottom, so
    // the 4 is printed ahead of the 3.
    EXPECT_EQ(withoutAddresses(QBEdgeInsets::insetsWithTop(1, 2, 3, 4)->description()),
              QStringLiteral("<QBEdgeInsets: @>\n ├╴top: 1\n ├╴left: 2\n ├╴right: 4\n └╴bottom: 3"));
}

// A canvas lists its symbol canvases by their header line only.
TEST(QBDescription, CanvasesAndDocuments)
{
    auto symbol = QBObject::create<QBCanvas>();
    symbol->setName(QStringLiteral("Badge"));
    auto canvas = QBObject::create<QBCanvas>();
    canvas->setName(QStringLiteral("Main"));
    canvas->setSymbols({symbol});
    canvas->setBytecode(QBXBytecodeHeader(QStringLiteral("Main")));
    // The addresses stay in this text, because the symbol's line is recognised by its own pointer.
    const QString text = canvas->description();
    // The bar under Symbols shows that more fields follow it, and the closing bracket right after
    // the address that the header is complete.
    EXPECT_TRUE(text.contains(QStringLiteral(" ├╴Symbols: 1 object\n │  └╴0: <QBCanvas: ")
                              + QString::asprintf("%p", static_cast<const void*>(symbol.get())) + u'>'))
        << text.toStdString();
    // The symbol's name must not turn up. Stopping at the header also keeps canvases that use each
    // other from being described without end.
    EXPECT_FALSE(text.contains(QStringLiteral("Badge")));
    EXPECT_TRUE(text.contains(QStringLiteral(" ├╴Name: “Main”\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" ├╴Downwards: No\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" ├╴BG Color: (null)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" ├╴Bytecode: ")));
    // The corner marks Cap Insets as the last field of a canvas.
    EXPECT_TRUE(text.contains(QStringLiteral(" └╴Cap Insets: <QBEdgeInsets: ")));

    auto document = QBObject::create<QBDocument>();
    document->setDocumentVersion(32000);
    // Shadows set to no value and images left alone are told apart at the end: the first reads
    // (null), the second is an empty list with 0 objects.
    document->setShadows(std::nullopt);
    auto desk = QBObject::create<QBDesk>();
    desk->setName(QStringLiteral("Desk"));
    desk->setCanvases({canvas});
    document->setDesks(QBDeskArray{desk});
    const QString doc = withoutAddresses(document->description());
    // ID and file were not set and read (null); matching from the start also fixes the order of
    // the first three fields.
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<QBDocument: @>\n ├╴ID: (null)\n ├╴File: (null)\n ├╴Version: 32000\n")))
        << doc.toStdString();
    // Two levels of lead meet here: the bar belongs to Desks, which has fields after it, and the
    // blanks to desk 0, the last and only one in its list.
    EXPECT_TRUE(doc.contains(QStringLiteral(" ├╴Desks: 1 object\n │  └╴0: <QBDesk: @>\n │     ├╴Name: “Desk”\n")));
    EXPECT_TRUE(doc.contains(QStringLiteral(" ├╴Shadows: (null)\n └╴Images: 0 objects")));
}
