/*
 * Photoshop descriptors, the keyed item lists of the file format, are built with psdwriter or by
 * hand in hex, read back through DLPhotoshopDescriptor and compared by accessor. The bytes pass
 * through readPSDDescriptorBytes, which puts a DLData over them; a single item is first wrapped in
 * a one-item descriptor by readOnePSDItem. Input that is cut short, claims too many items or nests
 * too deeply has to throw DLDataError. DLImportLimits::current is shared state: the nesting test
 * lowers it and has to put it back, since the other tests read under whatever limits are in force.
 */
#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"

#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using psdwriter::Descriptor;

namespace {

// The returned descriptor outlives the local DLData it was read from, and callers query it only
// afterwards. Errors of the reader pass through to the caller, which the limit and count tests
// rely on.
std::shared_ptr<DLPhotoshopDescriptor> readPSDDescriptorBytes(const QByteArray& bytes, std::uint64_t* consumed = nullptr)
{
    DLData data(bytes);
    auto descriptor = DLPhotoshopDescriptor::descriptorFromData(data);
    // Reached only when the read succeeds; after a throw the caller's value stays as it was.
    if (consumed)
        *consumed = data.position();
    return descriptor;
}

// Items are read here only as part of a descriptor, so the item gets a throwaway key, and the same
// key fetches it back.
std::shared_ptr<DLPhotoshopItem> readOnePSDItem(const psdwriter::Item& item)
{
    Descriptor d;
    d.add("item", item);
    auto descriptor = readPSDDescriptorBytes(d.bytes());
    return descriptor->item(QStringLiteral("item"));
}

// `depth` descriptors, each the only item of the one around it.
Descriptor nestedPSDDescriptors(int depth)
{
    // The innermost descriptor is level 1 already, which is why the loop below starts at 1: a
    // depth of 3 is this one plus two wrappers.
    Descriptor innermost;
    innermost.add("leaf", psdwriter::longItem(1));
    Descriptor current = innermost;
    for (int i = 1; i < depth; ++i) {
        // A fresh descriptor on each turn keeps one item per level; adding to `current` instead
        // would make siblings, not depth.
        Descriptor outer;
        outer.add("Nest", psdwriter::descriptorItem(current));
        current = outer;
    }
    return current;
}

} // namespace

TEST(PhotoshopDescriptor, ReadsKeysNamesAndClassInReadingOrder)
{
    Descriptor d;
    d.name = QStringLiteral("Fill");
    d.classID = "RGBC";
    // "Clr " comes twice on purpose, with another key between, so that position and value can be
    // told apart: the key keeps its first place but ends with the later value, 7. "fillEnabled"
    // covers a key longer than four characters.
    d.add("Clr ", psdwriter::longItem(1))
        .add("fillEnabled", psdwriter::boolItem(1))
        .add("Clr ", psdwriter::longItem(7))
        .add("Rd  ", psdwriter::doubleItem(3));
    QByteArray bytes = d.bytes();
    // Taken before the extra bytes go on, so it is the position where a correct read ends.
    const qsizetype length = bytes.size();
    bytes.append("tail");
    std::uint64_t consumed = 0;
    auto descriptor = readPSDDescriptorBytes(bytes, &consumed);
    EXPECT_EQ(consumed, std::uint64_t(length)) << "the reader stops right after the descriptor";
    EXPECT_EQ(descriptor->name(), QStringLiteral("Fill"));
    EXPECT_EQ(descriptor->classID(), QStringLiteral("RGBC"));
    QStringList keys;
    for (const auto& [key, value] : descriptor->items().entries())
        keys << key.toString();
    // Four items were added but three keys remain.
    EXPECT_EQ(keys, (QStringList{"Clr ", "fillEnabled", "Rd  "}));
    EXPECT_EQ(descriptor->item(QStringLiteral("Clr "))->integerValue(), 7) << "a repeated key keeps the later item";
    EXPECT_TRUE(descriptor->item(QStringLiteral("fillEnabled"))->booleanValue());
}

TEST(PhotoshopDescriptor, Names)
{
    // The optional separates a descriptor without a name from one whose name is empty. The count
    // in front of the text includes the closing NUL: "AB" is stored with count 3, and count 1 with
    // a lone NUL is the empty name.
    struct Case {
        const char* what;
        QByteArray nameBytes;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"count 0 gives none", QByteArray::fromHex("00000000"), std::nullopt},
        {"a single NUL gives the empty name", QByteArray::fromHex("000000010000"), QString()},
        {"text", QByteArray::fromHex("00000003004100420000"), QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        // Completes the descriptor after the name: a zero length word, the four-character class ID
        // that such a zero announces, and an item count of 0.
        const QByteArray bytes = c.nameBytes + QByteArray::fromHex("00000000" "6E756C6C" "00000000");
        auto descriptor = readPSDDescriptorBytes(bytes);
        EXPECT_EQ(descriptor->name().has_value(), c.expected.has_value()) << c.what;
        // EXPECT_EQ above does not stop the test, so both optionals are checked before they are
        // dereferenced.
        if (c.expected && descriptor->name())
            EXPECT_EQ(*descriptor->name(), *c.expected) << c.what;
    }
}

TEST(PhotoshopDescriptor, ItemTypes)
{
    testsupport::LogCapture log;
    struct Case {
        const char* what;
        psdwriter::Item item;
        // A failed ASSERT inside a check leaves only that lambda, so the remaining cases still
        // run.
        std::function<void(const DLPhotoshopItem&)> check;
    };
    Descriptor inner;
    inner.classID = "Grsc";
    inner.add("Gry ", psdwriter::doubleItem(40));
    const Case cases[] = {
        {"bool byte 2 is true", psdwriter::boolItem(2), [](const DLPhotoshopItem& i) { EXPECT_TRUE(i.booleanValue()); }},
        {"bool byte 0 is false", psdwriter::boolItem(0), [](const DLPhotoshopItem& i) { EXPECT_FALSE(i.booleanValue()); }},
        {"doub reads only as a double", psdwriter::doubleItem(2.5),
         [](const DLPhotoshopItem& i) {
             // An accessor of another type gives 0 instead of converting: 2.5 stored as a double
             // is not visible as a unit float.
             EXPECT_EQ(i.doubleValue(), 2.5);
             EXPECT_EQ(i.unitFloatValue(), 0);
         }},
        {"UntF reads only as a unit float", psdwriter::unitFloatItem("#Ang", 90),
         [](const DLPhotoshopItem& i) {
             EXPECT_EQ(i.unitFloatValue(), 90);
             EXPECT_EQ(i.doubleValue(), 0);
             EXPECT_EQ(i.content().value(QStringLiteral("unitFloatType")).toString(), QStringLiteral("#Ang"));
         }},
        {"doub infinity kept as 0", psdwriter::doubleItem(std::numeric_limits<double>::infinity()),
         [](const DLPhotoshopItem& i) { EXPECT_EQ(i.doubleValue(), 0); }},
        {"UntF NaN kept as 0", psdwriter::unitFloatItem("#Pxl", std::nan("")),
         [](const DLPhotoshopItem& i) { EXPECT_EQ(i.unitFloatValue(), 0); }},
        {"TEXT", psdwriter::textItem(QStringLiteral("Hello")),
         [](const DLPhotoshopItem& i) { EXPECT_EQ(i.textValue(), QStringLiteral("Hello")); }},
        {"enum", psdwriter::enumItem("BlnM", "Mltp"),
         [](const DLPhotoshopItem& i) {
             EXPECT_EQ(i.enumValue(), QStringLiteral("Mltp"));
             EXPECT_EQ(i.content().value(QStringLiteral("enumType")).toString(), QStringLiteral("BlnM"));
         }},
        {"long", psdwriter::longItem(-5), [](const DLPhotoshopItem& i) { EXPECT_EQ(i.integerValue(), -5); }},
        {"Objc", psdwriter::descriptorItem(inner),
         [](const DLPhotoshopItem& i) {
             ASSERT_TRUE(i.descriptorValue());
             EXPECT_EQ(i.descriptorValue()->classID(), QStringLiteral("Grsc"));
             EXPECT_EQ(i.descriptorValue()->item(QStringLiteral("Gry "))->doubleValue(), 40);
         }},
        {"empty VlLs is an empty list", psdwriter::listItem({}),
         [](const DLPhotoshopItem& i) {
             // The list must be present and empty; an item that is no list, such as the long
             // further down, gives no list at all.
             ASSERT_TRUE(i.listValue().has_value());
             EXPECT_TRUE(i.listValue()->empty());
         }},
        {"VlLs in order", psdwriter::listItem({psdwriter::longItem(1), psdwriter::doubleItem(2)}),
         [](const DLPhotoshopItem& i) {
             ASSERT_EQ(i.listValue()->size(), 2u);
             EXPECT_EQ(i.listValue()->at(0)->integerValue(), 1);
             EXPECT_EQ(i.listValue()->at(1)->doubleValue(), 2);
         }},
        {"a long has no list", psdwriter::longItem(3),
         [](const DLPhotoshopItem& i) { EXPECT_FALSE(i.listValue().has_value()); }},
        {"tdta keeps its bytes", psdwriter::rawItem("tdta", QByteArray::fromHex("00000003616263")),
         [](const DLPhotoshopItem& i) { EXPECT_EQ(i.content().value(QStringLiteral("data")).toData(), "abc"); }},
        {"prop keeps its misspelt keys",
         psdwriter::rawItem("prop", QByteArray::fromHex("000000020041000000000000436C7220" "000000044B657920")),
         [](const DLPhotoshopItem& i) {
             // The class is stored behind a length word of 0 and the key behind a length of 4, so
             // both ways of writing a four-character ID are read here.
             EXPECT_EQ(i.content().value(QStringLiteral("prepertyName")).toString(), QStringLiteral("A"));
             EXPECT_EQ(i.content().value(QStringLiteral("prepertyClass")).toString(), QStringLiteral("Clr "));
             EXPECT_EQ(i.content().value(QStringLiteral("prepertyKey")).toString(), QStringLiteral("Key "));
         }},
    };
    for (const Case& c : cases) {
        auto item = readOnePSDItem(c.item);
        // Stops the test here, because the lines below dereference the item.
        ASSERT_TRUE(item) << c.what;
        EXPECT_EQ(item->type(), QString::fromLatin1(c.item.type)) << c.what;
        c.check(*item);
    }
}

TEST(PhotoshopDescriptor, AliasSkipsItsLengthWithoutContent)
{
    // Has to exist before the read, which is when the line about the unimplemented type is logged.
    testsupport::LogCapture log;
    Descriptor d;
    // The length word 0000000C is 12, matching the 12 filler bytes. A wrong skip would start the
    // next key in the wrong place, so "next" serves as the probe.
    d.add("alis", psdwriter::rawItem("alis", QByteArray::fromHex("0000000C") + QByteArray(12, 'x')))
        .add("next", psdwriter::longItem(9));
    auto descriptor = readPSDDescriptorBytes(d.bytes());
    // The alias still has an entry under its key, only with empty content.
    EXPECT_TRUE(descriptor->item(QStringLiteral("alis"))->content().isEmpty());
    EXPECT_EQ(descriptor->item(QStringLiteral("next"))->integerValue(), 9) << "the 12 bytes were skipped";
    EXPECT_TRUE(log.lines.filter(QStringLiteral("unimplemented type: alis at position:")).size() == 1);
}

TEST(PhotoshopDescriptor, ColorOfColourClasses)
{
    struct Case {
        const char* what;
        Descriptor descriptor;
        std::optional<platform::RGBA> expected;
    };
    // Neither of these two has items, so the results depend on the class ID alone: white for one,
    // no colour for the other.
    Descriptor unspecified;
    unspecified.classID = "UnsC";
    Descriptor grey;
    grey.classID = "Grsc";
    const Case cases[] = {
        {"RGBC", psdwriter::rgbColor(255, 0, 127.5), platform::RGBA{1, 0, 0.5, 1}},
        {"UnsC is white", unspecified, platform::RGBA{1, 1, 1, 1}},
        {"grey has none", grey, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto color = readPSDDescriptorBytes(c.descriptor.bytes())->color();
        ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.what;
        if (color) {
            // Components are stored as 0 to 255 and come back as 0 to 1, so 127.5 becomes 0.5; the
            // tolerance allows for rounding in the conversion.
            const platform::RGBA rgba = color->srgbComponents();
            EXPECT_NEAR(rgba.red, c.expected->red, 1e-9) << c.what;
            EXPECT_NEAR(rgba.green, c.expected->green, 1e-9) << c.what;
            EXPECT_NEAR(rgba.blue, c.expected->blue, 1e-9) << c.what;
            EXPECT_EQ(rgba.alpha, 1) << c.what;
        }
    }
}

TEST(PhotoshopDescriptor, NestingStopsAtTheLimit)
{
    // The pair pins both sides of the limit in force: 64 levels read, 65 do not.
    EXPECT_NO_THROW(readPSDDescriptorBytes(nestedPSDDescriptors(64).bytes()));
    EXPECT_THROW(readPSDDescriptorBytes(nestedPSDDescriptors(65).bytes()), DLDataError);

    // Lists count as levels too, and a lowered limit is honoured.
    DLImportLimits limits = DLImportLimits::current();
    // The copy is taken before the change, so that it holds the limits to restore.
    const DLImportLimits saved = limits;
    limits.maximumNestingDepth = 3;
    DLImportLimits::setCurrent(limits);
    Descriptor lists;
    // Three lists inside the descriptor make four levels, one more than the lowered limit of 3.
    // The three nested descriptors below are exactly at the limit and must still read.
    lists.add("list", psdwriter::listItem({psdwriter::listItem({psdwriter::listItem({psdwriter::longItem(1)})})}));
    EXPECT_THROW(readPSDDescriptorBytes(lists.bytes()), DLDataError);
    EXPECT_NO_THROW(readPSDDescriptorBytes(nestedPSDDescriptors(3).bytes()));
    // The checks above are EXPECTs, which do not return early, so this line is reached and later
    // reads get the former limits back.
    DLImportLimits::setCurrent(saved);

    // A deep chain of lists far beyond any limit ends in the same error.
    QByteArray deep = QByteArray::fromHex("00000000" "00000000" "6E756C6C" "00000001" "00000000" "6C697374");
    // Each turn opens a list that claims one item, and the next turn supplies that item.
    for (int i = 0; i < 100000; ++i)
        deep += QByteArray("VlLs") + QByteArray::fromHex("00000001");
    // Ends the chain with a valid item, so the data is complete and the error comes from the
    // depth, not from a cut.
    deep += QByteArray("long") + QByteArray::fromHex("00000001");
    EXPECT_THROW(readPSDDescriptorBytes(deep), DLDataError);
}

TEST(PhotoshopDescriptor, CountsBeyondTheDataFailBeforeReading)
{
    // An empty name and a class ID, stopping just before the item count, which each case supplies.
    const QByteArray header = QByteArray::fromHex("00000000" "00000000" "6E756C6C");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first three claim 2147483647 or 4294967295 entries with no bytes behind the count. The
    // last has a believable count of 1, but its double has 2 of the 8 bytes it needs.
    const Case cases[] = {
        {"item count", header + QByteArray::fromHex("7FFFFFFF")},
        {"list count", header + QByteArray::fromHex("00000001" "00000000" "6C697374") + "VlLs"
                           + QByteArray::fromHex("FFFFFFFF")},
        {"reference count", header + QByteArray::fromHex("00000001" "00000000" "72656620") + "obj "
                                + QByteArray::fromHex("FFFFFFFF")},
        {"cut in an item", header + QByteArray::fromHex("00000001" "00000000" "6C6F6E67") + "doub"
                               + QByteArray::fromHex("3FF0")},
    };
    for (const Case& c : cases)
        EXPECT_THROW(readPSDDescriptorBytes(c.bytes), DLDataError) << c.what;
}

TEST(PhotoshopDescriptor, DumpListsNestedItemsFurtherIn)
{
    Descriptor inner;
    inner.add("Gry ", psdwriter::doubleItem(40));
    Descriptor d;
    d.name = QStringLiteral("Top");
    d.add("Clr ", psdwriter::descriptorItem(inner));
    auto descriptor = readPSDDescriptorBytes(d.bytes());
    // Created after the read, so it holds only what the dump writes.
    testsupport::LogCapture log;
    descriptor->dumpWithOffset(0);
    // Numbering starts again at 0 within the nested descriptor; its two leading spaces are what
    // tell its line from the outer item's.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("name: Top")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("0: Clr ")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("  0: Gry "))) << log.lines.join('\n').toStdString();
}
