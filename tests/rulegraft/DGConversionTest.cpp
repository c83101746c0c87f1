// Platform values into trees, serialised forms (checked by Python's readers)
// and the Desktop writer.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGSerialization.h"

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/PropertyListXML.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// Model-like classes of this test (outside the anonymous namespace, so the
// conversion templates instantiated for them are no file-local functions).
class RGConvertedShape : public platform::Object {
    DL_OBJECT(RGConvertedShape, platform::Object)
public:
    // The test sets 9 instead of this default, so the converted size shows that the value came
    // from the instance.
    double width = 3;
};
// Gets no converter of its own, so that the lookup has to go on to RGConvertedShape.
class RGConvertedSquare : public RGConvertedShape {
    DL_OBJECT(RGConvertedSquare, RGConvertedShape)
};
// Neither this class nor its base is given a converter in this test, which makes it the case that
// ends in the null leaf.
class RGUnconvertedThing : public platform::Object {
    DL_OBJECT(RGUnconvertedThing, platform::Object)
};

DL_DEFINE_CLASS(RGConvertedShape)
DL_DEFINE_CLASS(RGConvertedSquare)
DL_DEFINE_CLASS(RGUnconvertedThing)

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// Not a platform::Object: it takes no part in the converter registry and supplies its tree through
// the virtual convertToTree().
class RGConvertibleThing : public DGConvertible {
public:
    DGTreeRef convertToTree() const override { return DGConvertToTree(u"engine side"); }
};

TEST(DGConversion, PlatformValues)
{
    const DGTreeRef list = DGConvertToTree(Value(ValueArray{Value(u"s"), Value(2), Value(true)}));
    // A borrowed pointer: list must stay alive for as long as sequence is used.
    const DGSequence* sequence = list->asSequence().get();
    ASSERT_EQ(sequence->count(), 3u);
    EXPECT_EQ(sequence->at(0)->asString()->text(), QStringLiteral("s"));
    EXPECT_EQ(sequence->at(1)->real(), 2);
    EXPECT_EQ(sequence->at(2), DGTrueTree().get());

    // A signed char is taken as a boolean and gives the shared true leaf, while the 64-bit integer
    // 1 below gives the number leaf. The type of the argument decides, not its value.
    EXPECT_EQ(DGConvertToTree(static_cast<signed char>(1)).get(), DGTrueTree().get());
    EXPECT_EQ(DGConvertToTree(false).get(), DGFalseTree().get());
    // The expected literal is the double just below 0.1. EXPECT_EQ compares exactly, so leaving
    // out the rounding would fail here, where a comparison with a tolerance would let it pass.
    EXPECT_EQ(DGConvertToTree(0.1)->real(), 0.09999999999999999); // on the grid
    EXPECT_EQ(DGConvertToTree(std::int64_t(1)).get(), DGNumberWithReal(1).get());
    // An empty value, the no-selection marker and nullptr all give the one null leaf instead of an
    // empty reference, so the result can be dereferenced.
    EXPECT_EQ(DGConvertToTree(Value()).get(), DGNullTree().get());
    EXPECT_EQ(DGConvertToTree(Value::noSelection()).get(), DGNullTree().get());
    EXPECT_EQ(DGConvertToTree(nullptr).get(), DGNullTree().get());

    const QByteArray bytes("abc");
    EXPECT_EQ(DGConvertToTree(bytes)->data().constData(), bytes.constData()); // kept, not copied
    EXPECT_TRUE(DGConvertToTree(platform::Point{1, 2})->isEqual(DGPointTree(1, 2)));
    EXPECT_TRUE(DGConvertToTree(platform::Size{3, 4})->isEqual(DGSizeTree(3, 4)));
    EXPECT_TRUE(DGConvertToTree(platform::Rect(1, 2, 3, 4))->isEqual(DGRectangleTree(1, 2, 3, 4)));
    // Four different numbers, so that swapped edges would show. The fourth one is the right edge,
    // although "bottom" is the last key of the node.
    EXPECT_TRUE(DGConvertToTree(DGEdgeInsets{1, 2, 3, 4})->isEqual(DGInsetsTree(1, 2, 3, 4)));
    const DGTreeRef unsupported = DGConvertToTree(platform::AffineTransform::translation(1, 2));
    // A value without a tree form becomes an empty node of this type, which a rule can tell apart
    // from the null leaf that stands for no value.
    EXPECT_EQ(unsupported->asNode()->type(), QStringLiteral("UnsupportedValue"));
    EXPECT_EQ(unsupported->asNode()->count(), 0u);
    EXPECT_EQ(DGConvertToTree(Value(platform::Range{1, 2}))->asNode()->type(), QStringLiteral("UnsupportedValue"));

    const QUuid uuid = QUuid::fromString(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
    // The text form is upper case and has no braces, whatever the spelling the UUID was read from.
    EXPECT_EQ(DGNodeStringForKey(DGConvertToTree(uuid)->asNode(u"UUID"), "string"),
              QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC);
    // The date is stored in seconds with its fraction kept: 1500 ms become 1.5.
    EXPECT_EQ(DGNodeRealForKey(DGConvertToTree(date)->asNode(u"Date"), "UNIX"), 1.5);
    EXPECT_TRUE(DGConvertToTree(DGTreeClass::Number())->isEqual(DGMetaTree(DGTreeClass::Number())));

    // "b" is put in before "a" on purpose. The objects are kept in a sequence, whose equality
    // depends on order, so the comparison below holds only if insertion order survives and nothing
    // is sorted.
    platform::OrderedSet<QString> set{QStringLiteral("b"), QStringLiteral("a")};
    const DGTreeRef setTree = DGConvertToTree(set);
    EXPECT_TRUE(setTree->isEqual(DGNode::createWithChildren(
        u"Set", {{"objects", DGSequence::createWithChildren({DGConvertToTree(u"b"), DGConvertToTree(u"a")})}})));
}

TEST(DGConversion, DictionariesKeepTheirKeyOrder)
{
    const ValueDictionary ab{{Value(u"a"), Value(1)}, {Value(u"b"), Value(u"x")}};
    // The same pairs the other way round: allKeys() must differ between the two trees while
    // isEqual() holds, since node equality ignores the order of pairs.
    const ValueDictionary ba{{Value(u"b"), Value(u"x")}, {Value(u"a"), Value(1)}};
    const DGTreeRef first = DGConvertToTree(ab);
    EXPECT_EQ(first->asNode()->type(), QStringLiteral("Dictionary"));
    EXPECT_EQ(first->asNode()->allKeys(), (QList<DGKey>{"a", "b"}));
    EXPECT_EQ(DGConvertToTree(ba)->asNode()->allKeys(), (QList<DGKey>{"b", "a"}));
    EXPECT_TRUE(first->isEqual(DGConvertToTree(ba)));
}

TEST(DGConversion, ObjectsByTheirClassConverter)
{
    // Registered for the base class only. The cast to RGConvertedShape also holds for an
    // RGConvertedSquare, so a converter must expect instances of subclasses.
    DGRegisterObjectConverter(RGConvertedShape::staticClassInfo(), [](const platform::Object& object) {
        return DGSizeTree(static_cast<const RGConvertedShape&>(object).width, 1);
    });
    auto square = std::make_shared<RGConvertedSquare>();
    square->width = 9;
    // A subclass without its own converter takes its superclass's.
    EXPECT_TRUE(DGConvertToTree(square)->isEqual(DGSizeTree(9, 1)));
    // An object wrapped in a Value has to reach the same converter as the bare pointer.
    EXPECT_TRUE(DGConvertToTree(Value(square))->isEqual(DGSizeTree(9, 1)));
    EXPECT_EQ(DGConvertToTree(std::make_shared<RGUnconvertedThing>()).get(), DGNullTree().get());
    // The cast selects the conversion for object pointers, which has to cope with null by itself;
    // the plain nullptr was checked in PlatformValues.
    EXPECT_EQ(DGConvertToTree(static_cast<const platform::Object*>(nullptr)).get(), DGNullTree().get());

    const RGConvertibleThing thing;
    EXPECT_EQ(DGConvertToTree(&thing)->string(), QStringLiteral("engine side"));
}

TEST(DGSerialization, NodesAndLeavesRoundTrip)
{
    const DGRef<DGNode> point = DGPointTree(1, 2);
    const Value serialized = point->serialized();
    const auto& entries = serialized.toDictionary().entries();
    // One entry for the type and one for each of the two children. The type comes first and the
    // children follow in key order.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first.toString(), QStringLiteral("#type"));
    EXPECT_EQ(entries[0].second.toString(), QStringLiteral("Point"));
    EXPECT_EQ(entries[1].first.toString(), QStringLiteral("x"));
    // Numbers are written as reals even when they are whole, as the 1 is here.
    EXPECT_EQ(entries[1].second.type(), Value::Type::Real);
    EXPECT_EQ(entries[2].second.toDouble(), 2);
    EXPECT_TRUE(DGTree::deserialize(serialized)->isEqual(point));

    EXPECT_EQ(DGNode::create()->serialized().toDictionary().value(Value(u"#type")).toString(), QStringLiteral(""));
    // A dictionary without "#type" is still read as a node, of the plain class.
    EXPECT_EQ(DGTree::deserialize(Value(ValueDictionary{{Value(u"k"), Value(1)}}))->treeClass(), DGTreeClass::Node());
    // Text that merely begins with the null marker is read as the null leaf too, so such a string
    // does not come back as a string.
    EXPECT_EQ(DGTree::deserialize(Value(u"#null-ish")).get(), DGNullTree().get());
    EXPECT_TRUE(DGTree::deserialize(Value(u"#meta::DGNumber"))->isEqual(DGMetaTree(DGTreeClass::Number())));
    // An unknown class name still gives a meta leaf, but one whose class is null; callers have to
    // check representedClass() before using it.
    EXPECT_EQ(DGTree::deserialize(Value(u"#meta::NoSuchClass"))->asMeta()->representedClass(), nullptr);
    EXPECT_EQ(DGTree::deserialize(Value(true)).get(), DGTrueTree().get());
    // Reading is stricter than DGConvertToTree(): a point, which that function turns into a node,
    // gives no tree at all here. The result is an empty reference, not the null leaf.
    EXPECT_EQ(DGTree::deserialize(Value(platform::Point{1, 2})), nullptr);

    // Everything at once: leaves, nesting, a marker, data; attributes are lost.
    DGNumberAttributes precise;
    // Set only so that its loss can be seen. After the round trip the tree is still equal although
    // the precision is gone, which also shows that equality does not look at this attribute.
    precise.precision = 4;
    const DGTreeRef mixed = DGNode::createWithChildren(
        u"Mixed", {{"list", DGSequence::createWithChildren({DGNullTree(), DGFalseTree(), DGConvertToTree(u"t\"x")})},
                   {"number", DGNumber::initWithReal(0.5, precise)},
                   {"marker", DGMetaTree(DGNode_classForType(u"Point"))},
                   {"bytes", DGData::createWithData("\x01\x02")}});
    const DGTreeRef back = DGTree::deserialize(mixed->serialized());
    EXPECT_TRUE(back->isEqual(mixed)) << back->description().toStdString();
    EXPECT_FALSE(back->asNode()->child("number")->asNumber()->attributes().hasPrecision());

    // A child under "#type" takes the type's place.
    const DGTreeRef clash = DGNode::createWithChildren(u"Shape", {{"#type", DGConvertToTree(u"Other")}});
    // Type and child share one key in the dictionary, so a single entry is left: the child's
    // "Other" replaces "Shape", and the node's own type is not in the output.
    EXPECT_EQ(clash->serialized().toDictionary().count(), 1);
    EXPECT_EQ(clash->serialized().toDictionary().value(Value(u"#type")).toString(), QStringLiteral("Other"));
}

TEST(DGSerialization, JsonHasNoFormForDataOrNonFiniteNumbers)
{
    EXPECT_EQ(DGData::createWithData("x")->json(), std::nullopt);
    // One number without a JSON form, here inside a sequence, makes the whole text fail; no
    // partial text is returned.
    EXPECT_EQ(DGSequence::createWithChildren({DGNumberWithReal(NAN)})->json(), std::nullopt);
    EXPECT_EQ(DGNumberWithReal(INFINITY)->json(), std::nullopt);
    // Whole numbers are written without a fraction, so 1 stays "1" beside 2.5, and the text ends
    // with a newline.
    EXPECT_EQ(DGPointTree(1, 2.5)->json(), QStringLiteral("{\n    \"#type\": \"Point\",\n    \"x\": 1,\n    \"y\": 2.5\n}\n"));
    // A plist holds them.
    EXPECT_TRUE(DGNumberWithReal(NAN)->plist().has_value());
    EXPECT_TRUE(DGData::createWithData("x")->plist().has_value());
}

// Python's own readers take back every text, with the same values.
TEST(DGSerialization, PythonReadsThePlistAndJsonTexts)
{
    DL_REQUIRE_PROGRAM("python3");
    const DGTreeRef trees[] = {
        DGPointTree(1, 2),
        DGNode::createWithChildren(u"Text",
                                   {{"string", DGConvertToTree(u"a<b>&\"c\" \\ é 😀\ttab\nline")},
                                    {"list", DGSequence::createWithChildren({DGNullTree(), DGTrueTree(),
                                                                             DGNumberWithReal(-1e-12),
                                                                             DGNumberWithReal(1e200)})},
                                    {"empty", DGSequence::create()},
                                    {"node", DGNode::create()},
                                    {"marker", DGMetaTree(DGTreeClass::Leaf())}}),
        DGSequence::create(),
        DGConvertToTree(u"lone"),
    };
    // Deletes the folder when it goes out of scope, so it has to live until Python has read the
    // files.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The checks for all the trees are gathered in one script, so Python is started once.
    QString script = QStringLiteral("import json, plistlib, sys\n");
    int index = 0;
    for (const DGTreeRef& tree : trees) {
        const std::optional<QString> plist = tree->plist();
        const std::optional<QString> json = tree->json();
        ASSERT_TRUE(plist && json) << tree->description().toStdString();
        // Counts 0, 1, 2, 3, giving each tree its own pair of files; the suffix is added later
        // because both files and the script share this base.
        const QString base = dir.filePath(QString::number(index++));
        QFile plistFile(base + QStringLiteral(".plist"));
        QFile jsonFile(base + QStringLiteral(".json"));
        ASSERT_TRUE(plistFile.open(QIODevice::WriteOnly) && jsonFile.open(QIODevice::WriteOnly));
        plistFile.write(plist->toUtf8());
        jsonFile.write(json->toUtf8());
        // Closing flushes the buffered text to disk, where Python will read it.
        plistFile.close();
        jsonFile.close();
        // A failed assert ends Python with a non-zero exit code, which the check on runProgram()
        // picks up. Python holds 1 == 1.0, so whole numbers may be reals in one format and
        // integers in the other. ensure_ascii=False prints é and the emoji as they are, as the
        // expected text below has them.
        script += QStringLiteral("p = plistlib.load(open(%1, 'rb'))\n"
                                 "j = json.load(open(%2, encoding='utf-8'))\n"
                                 "assert p == j, (p, j)\n"
                                 "print(json.dumps(j, ensure_ascii=False))\n")
                      .arg(QStringLiteral("'") + base + QStringLiteral(".plist'"),
                           QStringLiteral("'") + base + QStringLiteral(".json'"));
    }
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script}, &output), 0)
        << output.toStdString();
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    // One printed line for each tree. The line break inside the second tree's string is escaped by
    // json.dumps and so does not add a line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("{\"#type\": \"Point\", \"x\": 1, \"y\": 2}"));
    // Escaped twice, once for C++ and once for JSON: the four backslashes in this source are two
    // in the output, which stand for the single one in the tree.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"string\": \"a<b>&\\\"c\\\" \\\\ é 😀\\ttab\\nline\"")))
        << lines[1].toStdString();
    // The null leaf travels as the text "#null" in both formats, so the plist and the JSON compare
    // equal. The exponents are in Python's own spelling, hence 1e+200.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("[\"#null\", true, -1e-12, 1e+200]"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"marker\": \"#meta::DGLeaf\""))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("[]"));
    EXPECT_EQ(lines[3], QStringLiteral("\"lone\""));
}

TEST(DGSerialization, PropertyListsRefuseWhatXmlCannotHold)
{
    EXPECT_FALSE(platform::isValidPropertyList(Value()));
    // XML 1.0 has no way to hold the bell character, not even as a character reference. The
    // newline accepted below is one of the few control characters it allows.
    EXPECT_FALSE(platform::isValidPropertyList(Value(QStringLiteral("bell\a"))));
    // The value 2 would be fine; it is the key that is refused, since property list keys have to
    // be strings.
    EXPECT_FALSE(platform::isValidPropertyList(Value(ValueDictionary{{Value(1), Value(2)}})));
    EXPECT_FALSE(platform::isValidPropertyList(Value(platform::Point{1, 2})));
    EXPECT_TRUE(platform::isValidPropertyList(Value(ValueArray{Value(1), Value(u"ok\n")})));
}

// Points the Desktop writer at a temporary folder for the length of one test. Every test gets a
// new fixture and so an empty folder, which lets the tests reuse file names without meeting each
// other's files.
class DGDesktopFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is written without a
        // valid folder.
        ASSERT_TRUE(m_desktop.isValid());
        DGSetDesktopFolder(m_desktop.path());
    }
    // The folder setting outlives the fixture, so it has to be cleared before m_desktop deletes
    // the folder it names.
    void TearDown() override { DGSetDesktopFolder(std::nullopt); }
    QTemporaryDir m_desktop;
};

TEST_F(DGDesktopFileTest, PlistToWritesOnceAndNeverOverwrites)
{
    // An empty name asks for a generated one. The answer is a single string, either the path
    // written or a message beginning with "Failed", so callers have to look at its start to tell
    // which.
    const QString written = DGPointTree(1, 2)->plistTo(QString());
    ASSERT_FALSE(written.startsWith(QLatin1String("Failed"))) << written.toStdString();
    const QFileInfo info(written);
    EXPECT_EQ(info.suffix(), QStringLiteral("plist"));
    // fromString() gives a null UUID for text it cannot parse, so this checks that the generated
    // file name is a UUID.
    EXPECT_FALSE(QUuid::fromString(info.completeBaseName()).isNull()) << info.fileName().toStdString();
    EXPECT_TRUE(info.exists());

    EXPECT_EQ(DGPointTree(1, 2)->plistTo(QStringLiteral("point")), m_desktop.filePath(QStringLiteral("point.plist")));
    // Read in a lambda so that the file is closed again before the second write is tried.
    const QByteArray before = [&] {
        QFile f(m_desktop.filePath(QStringLiteral("point.plist")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A different tree under the same name: had the file been replaced, its bytes would no longer
    // match those read before.
    EXPECT_EQ(DGSizeTree(3, 4)->plistTo(QStringLiteral("point")),
              QStringLiteral("Failed: File already exists: ") + m_desktop.filePath(QStringLiteral("point.plist")));
    QFile after(m_desktop.filePath(QStringLiteral("point.plist")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(DGConvertToTree(u"bell\a")->plistTo(QStringLiteral("bell")), QStringLiteral("Failed: Not valid Property List"));
    // The refusal has to come before the file is created, so not even an empty one is left behind.
    EXPECT_FALSE(QFile::exists(m_desktop.filePath(QStringLiteral("bell.plist"))));
}

TEST_F(DGDesktopFileTest, WriterAnswers)
{
    // The provider returns the bytes, or nothing after putting its reason into the string it is
    // handed. This one always succeeds and so ignores the string.
    const auto bytes = [](QString*) -> std::optional<QByteArray> { return QByteArray("data"); };
    // With an empty extension the file gets ".data".
    EXPECT_EQ(DGWriteDesktopFile(QStringLiteral("report"), QString(), bytes),
              m_desktop.filePath(QStringLiteral("report.data")));
    // A missing provider is answered with a message and is not called.
    EXPECT_EQ(DGWriteDesktopFile(QStringLiteral("none"), QStringLiteral("txt"), nullptr),
              QStringLiteral("Failed: No data provided."));
    EXPECT_EQ(DGWriteDesktopFile(QStringLiteral("err"), QStringLiteral("txt"),
                                 [](QString* error) -> std::optional<QByteArray> {
                                     *error = QStringLiteral("Failed: mine");
                                     // The text set just before comes back to the caller
                                     // unchanged; the writer adds no "Failed: " of its own, so a
                                     // provider has to write the prefix itself.
                                     return std::nullopt;
                                 }),
              QStringLiteral("Failed: mine"));
    EXPECT_FALSE(QFile::exists(m_desktop.filePath(QStringLiteral("err.txt"))));
    // The name stays inside the Desktop folder.
    EXPECT_TRUE(DGWriteDesktopFile(QStringLiteral("../escape"), QStringLiteral("txt"), bytes).startsWith(u"Failed: "));
    // Looks in the parent of the Desktop folder, where the name would have led if it had been
    // joined to the path as it stands.
    EXPECT_FALSE(QFile::exists(QDir(m_desktop.path()).filePath(QStringLiteral("../escape.txt"))));
    // Comes last because the setting then names a folder that does not exist, and it stays so
    // until TearDown() clears it.
    DGSetDesktopFolder(m_desktop.filePath(QStringLiteral("missing")));
    EXPECT_EQ(DGWriteDesktopFile(QStringLiteral("x"), QStringLiteral("txt"), bytes),
              QStringLiteral("Failed: Could not find your Desktop."));
}

} // namespace
