/*
 * Checks the keyed archiver and unarchiver against each other, against Python's plistlib and
 * against binary property lists built byte by byte. A few small archivable classes come first; the
 * tests build graphs of them, turn them into bytes with a KeyedArchiver and read those bytes with
 * a KeyedUnarchiver, comparing values, pointer identity and error text. An error in an unarchiver
 * sticks and turns later reads into zero or null, so each failing case gets a fresh one over the
 * same bytes. Further tests cover limits on depth, work and stack, damaged input, and the mode
 * that hands records to a callback.
 */
#include "platform/ArchivedValues.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <random>
#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime: bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace platform;

namespace {

// A node of a small object graph exercising every kind of field.
class ArNode : public Object {
    DL_OBJECT(ArNode, Object)
public:
    QString name;
    double value = 0;
    qint64 count = 0;
    bool flag = false;
    std::shared_ptr<ArNode> next;
    std::vector<std::shared_ptr<ArNode>> children;

    // Writes each field under its own key. initWithCoder must read the same keys with the matching
    // kinds, since a missing key reads as zero or null without an error and a mismatched kind puts
    // the decoder in its error state. Both next and children lead back into this method for the
    // nodes they refer to, so a chain linked by next nests one level per node.
    void encodeWithCoder(KeyedArchiver& c) const override
    {
        c.encodeString(name, QStringLiteral("name"));
        c.encodeDouble(value, QStringLiteral("value"));
        c.encodeInt64(count, QStringLiteral("count"));
        c.encodeBool(flag, QStringLiteral("flag"));
        c.encodeObject(next, QStringLiteral("next"));
        c.encodeArrayOfObjects(children, QStringLiteral("children"));
    }
    // Fills a node that already exists, which is what lets a cycle close: when shared points back
    // to root, the pointer stored in next belongs to a node whose own initWithCoder is still
    // running. So pointers are only stored here; reading fields through them could see half-filled
    // nodes.
    void initWithCoder(KeyedUnarchiver& c) override
    {
        name = c.decodeString(QStringLiteral("name"));
        value = c.decodeDouble(QStringLiteral("value"));
        count = c.decodeInt64(QStringLiteral("count"));
        flag = c.decodeBool(QStringLiteral("flag"));
        // The template argument is also the class check: a stored object that is neither an ArNode
        // nor a subclass of it puts the decoder in its error state.
        next = c.decodeObjectOfClass<ArNode>(QStringLiteral("next"));
        children = c.decodeArrayOfObjectsOfClass<ArNode>(QStringLiteral("children"));
    }
};

// Another class, for type checks.
class ArOther : public Object {
    DL_OBJECT(ArOther, Object)
};

// A subclass used for class-name substitution.
class ArSpecialNode : public ArNode {
    // Inherits both coder methods, so an archive written by an ArNode can be decoded as this class
    // without extra keys.
    DL_OBJECT(ArSpecialNode, ArNode)
};

// Decodes as a shared stand-in (as a missing item is replaced by a null item).
class ArPlaceholder : public ArNode {
    DL_OBJECT(ArPlaceholder, ArNode)
public:
    // Returns the same node on every call, made on first use and kept until the program ends. The
    // tests compare its address, so callers must not expect a fresh node, and changes to it would
    // be seen by later callers.
    static std::shared_ptr<ArNode> standIn()
    {
        static auto s = [] {
            auto n = std::make_shared<ArNode>();
            n->name = QStringLiteral("stand-in");
            return n;
        }();
        return s;
    }
    // Runs after the placeholder has been decoded; the object returned takes its place in the
    // graph. The result is a plain ArNode, which is why fields typed ArNode can hold it.
    ObjectPtr awakeAfterUsingCoder(KeyedUnarchiver&) override { return standIn(); }
};

// Reads the unarchiver's library while decoding.
class ArLibraryUser : public Object {
    DL_OBJECT(ArLibraryUser, Object)
public:
    ObjectPtr seenLibrary;
    // Reads no key and only records what the decoder offers at this moment, so the test can tell
    // that the library is already available while an object is being decoded.
    void initWithCoder(KeyedUnarchiver& c) override { seenLibrary = c.library(); }
};

} // namespace

// The tests name these classes by string, in class checks and in expected error messages, so
// renaming a class means changing those literals too.
DL_DEFINE_CLASS(ArNode)
DL_DEFINE_CLASS(ArOther)
DL_DEFINE_CLASS(ArSpecialNode)
DL_DEFINE_CLASS(ArPlaceholder)
DL_DEFINE_CLASS(ArLibraryUser)

namespace {

// Leaves count, flag, next and children at their defaults; tests set them afterwards where they
// matter.
std::shared_ptr<ArNode> node(const QString& name, double value = 0)
{
    auto n = std::make_shared<ArNode>();
    n->name = name;
    n->value = value;
    return n;
}

// As an allowed class, NSObject admits strings, arrays, dictionaries and the null object as well
// as the classes above. Tests use it where a refusal by class must not be what stops a read.
const QStringList kAnything{QStringLiteral("NSObject")};

} // namespace

// One archive holds a value of each kind under its own key and one decoder reads them all back.
// The order of the sections matters: the reads that must succeed, including those of absent keys,
// come before the deliberate mismatch at the end, after which this decoder returns only zeros and
// nulls.
TEST(KeyedArchiver, TopLevelKeysOfEveryKindRoundTrip)
{
    const QUuid uuid = QUuid::createUuid();
    ValueDictionary numberKeys;
    // The keys go in as 3, -1, 2.5, which is not sorted order, so the later comparison of key
    // lists can tell kept order from sorting.
    numberKeys.insert(Value(3), Value(QStringLiteral("three")));
    numberKeys.insert(Value(-1), Value(QStringLiteral("minus one")));
    numberKeys.insert(Value(2.5), Value(QStringLiteral("two and a half")));
    // The byte array is given its length because it starts with a zero byte; built from the bare
    // literal it would be empty.
    const ValueArray mixed{Value(1), Value(2.5), Value(true), Value(QStringLiteral("s")), Value(QByteArray("\0\1", 2)),
                           Value(Point{1, 2}), Value(Size{3, 4}), Value(Rect(1, 2, 3, 4)), Value(Range{5, 6}),
                           Value(ValueArray{Value(QStringLiteral("nested"))})};

    KeyedArchiver a;
    // Needs more than 32 bits, so a narrowing anywhere on the way would change it.
    a.encodeInt64(-1234567890123LL, QStringLiteral("int"));
    a.encodeInt32(-7, QStringLiteral("int32"));
    a.encodeDouble(0.1, QStringLiteral("double"));
    a.encodeFloat(1.25f, QStringLiteral("float"));
    a.encodeBool(true, QStringLiteral("bool"));
    // Stored as the integer 2 and read back below with decodeBool: a nonzero integer counts as
    // true.
    a.encodeInt64(2, QStringLiteral("boolAsInt"));
    a.encodeString(QStringLiteral("grüße"), QStringLiteral("string"));
    a.encodeString(QStringLiteral("$null"), QStringLiteral("nullText"));  // a string, not the null reference
    a.encodeData(QByteArray("abc"), QStringLiteral("data"));
    a.encodeUUID(uuid, QStringLiteral("UUID"));
    a.encodePoint(Point{1.5, -2}, QStringLiteral("point"));
    a.encodeSize(Size{100, 0.1}, QStringLiteral("size"));
    a.encodeRect(Rect(0, 0.5, 240, 120), QStringLiteral("rect"));
    a.encodeObject(ObjectPtr(), QStringLiteral("nil"));
    // The last argument selects the mutable class name in the archive: the Python test below makes
    // the same kind of call and finds NSMutableDictionary. Decoding yields an equal dictionary all
    // the same.
    a.encodeDictionary(numberKeys, QStringLiteral("numberKeys"), true);
    a.encodeSet({Value(QStringLiteral("b")), Value(QStringLiteral("a"))}, QStringLiteral("set"), true);
    a.encodeArray(mixed, QStringLiteral("mixed"));
    const QByteArray data = a.finishEncoding();
    ASSERT_FALSE(a.hasError()) << a.errorMessage().toStdString();
    // The signature that opens a binary property list.
    ASSERT_TRUE(data.startsWith("bplist00"));

    KeyedUnarchiver u(data);
    ASSERT_FALSE(u.hasError()) << u.errorMessage().toStdString();
    EXPECT_EQ(u.decodeInt64(QStringLiteral("int")), -1234567890123LL);
    EXPECT_EQ(u.decodeInt32(QStringLiteral("int32")), -7);
    // Compared exactly, not within a tolerance: 0.1 has no finite binary form, so any rounding on
    // the way would show.
    EXPECT_EQ(u.decodeDouble(QStringLiteral("double")), 0.1);
    EXPECT_EQ(u.decodeFloat(QStringLiteral("float")), 1.25f);
    EXPECT_TRUE(u.decodeBool(QStringLiteral("bool")));
    EXPECT_TRUE(u.decodeBool(QStringLiteral("boolAsInt")));
    EXPECT_EQ(u.decodeString(QStringLiteral("string")), QStringLiteral("grüße"));
    EXPECT_EQ(u.decodeString(QStringLiteral("nullText")), QStringLiteral("$null"));
    EXPECT_EQ(u.decodeData(QStringLiteral("data")), QByteArray("abc"));
    EXPECT_EQ(u.decodeUUID(QStringLiteral("UUID")), uuid);
    EXPECT_EQ(u.decodePoint(QStringLiteral("point")), (Point{1.5, -2}));
    EXPECT_EQ(u.decodeSize(QStringLiteral("size")), (Size{100, 0.1}));
    EXPECT_EQ(u.decodeRect(QStringLiteral("rect")), Rect(0, 0.5, 240, 120));
    // A stored nil differs from an absent key: the key is present, yet decoding it gives null and
    // no error.
    EXPECT_TRUE(u.containsValueForKey(QStringLiteral("nil")));
    EXPECT_TRUE(u.decodeObjectOfClasses(kAnything, QStringLiteral("nil")).isNull());

    const ValueDictionary d = u.decodeDictionaryWithKeysOfClasses({QStringLiteral("NSNumber")},
                                                                   {QStringLiteral("NSString")},
                                                                   QStringLiteral("numberKeys"));
    EXPECT_EQ(d, numberKeys);
    // Checked apart from the equality above, so that the order is tested in its own right.
    EXPECT_EQ(d.keys(), numberKeys.keys());  // archive order kept
    const ValueArray set = u.decodeSetOfObjectsOfClasses({QStringLiteral("NSString")}, QStringLiteral("set"));
    EXPECT_EQ(set, (ValueArray{Value(QStringLiteral("b")), Value(QStringLiteral("a"))}));
    EXPECT_EQ(u.decodeObjectOfClasses(kAnything, QStringLiteral("mixed")), Value(mixed));

    // Absent keys read as 0 / NO / nil without an error.
    EXPECT_FALSE(u.containsValueForKey(QStringLiteral("absent")));
    // From here to the hasError check, absent keys must leave the decoder without an error. The
    // state is tested once at the end, which is enough because an error would stick.
    EXPECT_EQ(u.decodeInt64(QStringLiteral("absent")), 0);
    EXPECT_EQ(u.decodeDouble(QStringLiteral("absent")), 0.0);
    EXPECT_FALSE(u.decodeBool(QStringLiteral("absent")));
    EXPECT_TRUE(u.decodeString(QStringLiteral("absent")).isNull());
    EXPECT_FALSE(u.decodeObjectOfClass<ArNode>(QStringLiteral("absent")));
    EXPECT_TRUE(u.decodeArrayOfObjectsOfClass<ArNode>(QStringLiteral("absent")).empty());
    const QUuid fallback = QUuid::createUuid();
    // In this form the first argument is returned when the key is absent. A freshly made UUID
    // rules out a match with the one stored above.
    EXPECT_EQ(u.decodeUUID(fallback, QStringLiteral("absent")), fallback);
    EXPECT_FALSE(u.hasError());

    // A stored kind that does not fit the read is an error, and sticks.
    EXPECT_EQ(u.decodeInt64(QStringLiteral("string")), 0);
    EXPECT_TRUE(u.hasError());
    // The message names the key that was read, in quotes.
    EXPECT_TRUE(u.errorMessage().contains(QStringLiteral("\"string\""))) << u.errorMessage().toStdString();
    // This key gave -1234567890123 earlier; now it gives 0 because the decoder is in its error
    // state.
    EXPECT_EQ(u.decodeInt64(QStringLiteral("int")), 0);
}

// The graph is root with children left and right, both pointing to shared, which points back to
// root. Decoding must give one shared node, not two copies, and the path root, left, shared, next
// must end at the decoded root itself.
TEST(KeyedArchiver, SharedObjectsAndCyclesDecodeAsOneObject)
{
    auto root = node(QStringLiteral("root"), 1);
    auto shared = node(QStringLiteral("shared"), 2);
    auto left = node(QStringLiteral("left"));
    auto right = node(QStringLiteral("right"));
    left->next = shared;
    right->next = shared;
    shared->next = root;  // cycle back to the root
    root->children = {left, right};
    root->count = 42;
    root->flag = true;

    QString error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(root, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const auto back = std::dynamic_pointer_cast<ArNode>(
        KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("ArNode"), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->name, QStringLiteral("root"));
    EXPECT_EQ(back->count, 42);
    EXPECT_TRUE(back->flag);
    ASSERT_EQ(back->children.size(), 2u);
    // Compares the pointers, not the contents, so two equal copies of shared would fail here.
    EXPECT_EQ(back->children[0]->next, back->children[1]->next);  // one shared object
    EXPECT_EQ(back->children[0]->next->value, 2);
    EXPECT_EQ(back->children[0]->next->next, back);  // the cycle closes on the same root
    // Nodes own each other through shared_ptr, so a cycle would keep itself alive. The original
    // and the decoded graph each have one, and cutting the link from shared to root opens both
    // loops through left and right.
    shared->next.reset();  // break the cycles so the graphs are freed
    back->children[0]->next->next.reset();
}

// The writer stores equal strings once; the reader decodes such a string
// object once, and every place that refers to it shares its characters (a
// long text used as the name of many graphics costs its size once, not once
// per use). Short strings come back equal too.
TEST(KeyedArchiver, AStringReferencedManyTimesIsDecodedOnceAndShared)
{
    const QString longName(100000, QLatin1Char('x'));
    for (const QString& name : {longName, QStringLiteral("short")}) {
        auto root = node(QStringLiteral("root"));
        for (int i = 0; i < 5; ++i)
            root->children.push_back(node(name + QString()));
        QString error;
        // The size check that follows allows the name plus 2000 bytes: 102000 for the long name,
        // where five separate copies would need 500000.
        const QByteArray data = KeyedArchiver::archivedDataWithRootObject(root, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // One copy of the characters in the archive.
        EXPECT_LT(data.size(), name.size() + 2000);
        const auto back = std::dynamic_pointer_cast<ArNode>(
            KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("ArNode"), data, &error));
        ASSERT_TRUE(back) << error.toStdString();
        ASSERT_EQ(back->children.size(), 5u);
        // Equal contents are required for both names. The address of the characters is compared
        // only for the long one, since sharing is not promised for short strings.
        for (const auto& child : back->children) {
            EXPECT_EQ(child->name, name);
            if (name.size() > 1000)
                EXPECT_EQ(child->name.constData(), back->children.front()->name.constData());
        }
    }
}

// All cases read the same archive, each with a decoder of its own, because the first refusal would
// make every later read fail too. The same stored values are then read with classes that do fit,
// which shows that the refusals came from the check and not from the data.
TEST(KeyedArchiver, ClassChecksRefuseWrongAndUnknownClasses)
{
    auto root = node(QStringLiteral("root"));
    root->children = {node(QStringLiteral("a")), node(QStringLiteral("b"))};
    KeyedArchiver a;
    a.encodeObject(root, QStringLiteral("root"));
    a.encodeObject(std::make_shared<ArOther>(), QStringLiteral("other"));
    // The first element is of the class asked for and the second is not, so the check has to cover
    // every element and not just the first.
    a.encodeArray({Value(node(QStringLiteral("x"))), Value(std::make_shared<ArOther>())}, QStringLiteral("mixed"));
    a.encodeArray({Value(QStringLiteral("s"))}, QStringLiteral("strings"));
    const QByteArray data = a.finishEncoding();

    struct Case {
        const char* what;
        // The value returned by the read is ignored; a case is judged by the error left in the
        // decoder.
        std::function<void(KeyedUnarchiver&)> read;
        // A part of the expected error text, not the whole, so wording around it may change
        // without breaking the case.
        const char* message;
    };
    const Case cases[] = {
        {"object of another class", [](KeyedUnarchiver& u) { u.decodeObjectOfClass<ArNode>(QStringLiteral("other")); },
         "found ArOther where ArNode was expected"},
        {"array element of another class",
         [](KeyedUnarchiver& u) { u.decodeArrayOfObjectsOfClass<ArNode>(QStringLiteral("mixed")); },
         "found ArOther where ArNode was expected"},
        {"string element where objects expected",
         [](KeyedUnarchiver& u) { u.decodeArrayOfObjectsOfClass<ArNode>(QStringLiteral("strings")); },
         "found NSString where ArNode was expected"},
        {"array where a set is expected",
         [](KeyedUnarchiver& u) { u.decodeSetOfObjectsOfClasses({QStringLiteral("NSString")}, QStringLiteral("strings")); },
         "found NSArray where NSSet was expected"},
        {"subclass asked, superclass stored",
         [](KeyedUnarchiver& u) { u.decodeObjectOfClass<ArSpecialNode>(QStringLiteral("root")); },
         "found ArNode where ArSpecialNode was expected"},
        {"unknown class",
         [](KeyedUnarchiver& u) {
             // The first argument is the class to make, the second the name found in the archive.
             // ArNode is thus redirected to a name that was never defined, and the error names the
             // substitute, not ArNode.
             u.setClass(QStringLiteral("NoSuchClass"), QStringLiteral("ArNode"));
             u.decodeObjectOfClass<ArNode>(QStringLiteral("root"));
         },
         "unknown class NoSuchClass"},
        {"a reference where a number is expected", [](KeyedUnarchiver& u) { u.decodeDouble(QStringLiteral("root")); },
         "not a number"},
    };
    for (const Case& c : cases) {
        KeyedUnarchiver u(data);
        c.read(u);
        EXPECT_TRUE(u.hasError()) << c.what;
        EXPECT_TRUE(u.errorMessage().contains(QString::fromUtf8(c.message)))
            << c.what << ": " << u.errorMessage().toStdString();
    }

    // A superclass admits its subclasses; NSObject admits any class.
    KeyedUnarchiver u(data);
    EXPECT_TRUE(u.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("other")));
    // The array refused in the table above is accepted here because both of its element classes
    // are listed.
    EXPECT_EQ(u.decodeArrayOfObjectsOfClasses({QStringLiteral("ArNode"), QStringLiteral("ArOther")},
                                              QStringLiteral("mixed"))
                  .size(),
              2u);
    EXPECT_FALSE(u.hasError()) << u.errorMessage().toStdString();
}

// Covers three ways in which the decoded object can differ from the stored one: a class
// substituted by name, an object that replaces itself in awakeAfterUsingCoder, and a handler that
// swaps objects from outside. The library passed through the decoder is checked along the way.
TEST(KeyedArchiver, ClassSubstitutionReplacementAndLibrary)
{
    auto root = node(QStringLiteral("root"));
    auto placeholder = std::make_shared<ArPlaceholder>();
    root->children = {placeholder, node(QStringLiteral("plain"))};
    // initWithCoder reads next before children, so the placeholder is first met here and again as
    // a child. Both places must receive the replacement, not the object that was discarded.
    root->next = placeholder;  // the same placeholder referenced twice
    KeyedArchiver a;
    a.encodeObject(root, QStringLiteral("root"));
    a.encodeObject(std::make_shared<ArLibraryUser>(), QStringLiteral("user"));
    const QByteArray data = a.finishEncoding();

    KeyedUnarchiver u(data);
    auto library = std::make_shared<ArOther>();
    // Set before any read, since ArLibraryUser asks for it during its own decoding. Any Object
    // will do, so an unrelated class is used.
    u.setLibrary(library);
    // "ArNode" in the archive is made as the subclass.
    u.setClass(QStringLiteral("ArSpecialNode"), QStringLiteral("ArNode"));
    // Asking for ArNode still succeeds although the object made is an ArSpecialNode, because a
    // class check admits subclasses.
    const auto back = u.decodeObjectOfClass<ArNode>(QStringLiteral("root"));
    ASSERT_TRUE(back) << u.errorMessage().toStdString();
    // Tests the exact class, which the check for ArNode above would not tell apart.
    EXPECT_TRUE(back->isMemberOf(QStringLiteral("ArSpecialNode")));
    EXPECT_TRUE(std::dynamic_pointer_cast<ArSpecialNode>(back->children[1]));
    // The placeholder became the stand-in everywhere.
    EXPECT_EQ(back->children[0], ArPlaceholder::standIn());
    EXPECT_EQ(back->next, ArPlaceholder::standIn());
    const auto user = u.decodeObjectOfClass<ArLibraryUser>(QStringLiteral("user"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->seenLibrary, library);

    // A handler may replace any decoded object.
    KeyedUnarchiver v(data);
    auto replacement = node(QStringLiteral("replacement"));
    // Returning the argument keeps the decoded object; returning another one puts that in its
    // place. Nodes with other names and objects of other classes pass through unchanged.
    v.setDidDecodeObjectHandler([&](const ObjectPtr& o) -> ObjectPtr {
        auto n = std::dynamic_pointer_cast<ArNode>(o);
        return n && n->name == QStringLiteral("plain") ? replacement : o;
    });
    const auto again = v.decodeObjectOfClass<ArNode>(QStringLiteral("root"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->children[1], replacement);
}

// Checks formatting and parsing separately. The parser is lenient: whatever it can't read gives
// zeros and never an error, and the table pins down how far that goes.
TEST(KeyedArchiver, GeometryStrings)
{
    EXPECT_EQ(KeyedUnarchiver::stringFromPoint(Point{1.5, -2}), QStringLiteral("{1.5, -2}"));
    EXPECT_EQ(KeyedUnarchiver::stringFromRect(Rect(0, 0.1, 240, 120)), QStringLiteral("{{0, 0.1}, {240, 120}}"));
    // Numbers are taken in the order they appear and fill x, y, width and height; anything else is
    // skipped and missing ones are 0. In the last row the empty place and the x are passed over,
    // leaving 1, 2, 4, so 4 becomes the width and the height stays 0.
    struct {
        const char* text;
        Rect rect;
    } cases[] = {
        {"{{1, 2}, {3, 4}}", Rect(1, 2, 3, 4)},
        {"{{-1.5e2,2},{3 , .5}}", Rect(-150, 2, 3, 0.5)},
        {"{{1, 2}}", Rect(1, 2, 0, 0)},
        {"garbage", Rect()},
        {"", Rect()},
        {"{{1,,2}, {x, 4}}", Rect(1, 2, 4, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyedUnarchiver::rectFromString(QString::fromUtf8(c.text)), c.rect) << c.text;
    EXPECT_EQ(KeyedUnarchiver::pointFromString(QStringLiteral("{3, 4}")), (Point{3, 4}));
    // The minus sign on zero makes no difference here, since -0 and 0 compare equal.
    EXPECT_EQ(KeyedUnarchiver::sizeFromString(QStringLiteral("{1e+20, -0}")), (Size{1e20, 0}));
}

TEST(KeyedArchiver, DamagedInputIsAnErrorNeverACrash)
{
    auto root = node(QStringLiteral("root"));
    for (int i = 0; i < 5; ++i)
        root->children.push_back(node(QStringLiteral("child %1").arg(i), i));
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(root);

    // Every truncation of the file.
    for (qsizetype n = 0; n < data.size(); ++n) {
        QString error;
        // The cuts run from no bytes at all to one byte short of the whole. A binary property list
        // is read from the trailer in its last 32 bytes, so every cut leaves the reader with a
        // wrong trailer or none. Each must give both a null object and an error text.
        const ObjectPtr o = KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("ArNode"), data.left(n), &error);
        EXPECT_FALSE(o) << n;
        EXPECT_FALSE(error.isEmpty()) << n;
    }

    // Not an archive at all.
    for (const QByteArray& junk : {QByteArray(), QByteArray("bplist00"), QByteArray("<?xml version=\"1.0\"?>"),
                                   KeyedArchiver::archivedDataWithRootObject(nullptr).replace("NSKeyedArchiver",
                                                                                              "NSKeyedArchiveX")}) {
        // The last input is a well-formed archive whose archiver name was replaced by another of
        // 15 characters. The equal length keeps every offset right, so only the check of the name
        // itself can refuse it.
        KeyedUnarchiver u(junk);
        // Refusal shows as soon as the decoder is built, before any key is read; later reads just
        // return null.
        EXPECT_TRUE(u.hasError());
        EXPECT_FALSE(u.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("root")));
    }
}

// Three separate bounds: the decoder's depth, the encoder's depth and the decoder's total work.
// The first two use a chain of 300 nodes, the last a structure that is shallow but grows huge when
// expanded.
TEST(KeyedArchiver, DepthAndWorkLimits)
{
    // A chain deeper than the decoder allows.
    auto head = node(QStringLiteral("0"));
    auto tail = head;
    for (int i = 1; i < 300; ++i) {
        tail->next = node(QString::number(i));
        tail = tail->next;
    }
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(head);
    KeyedUnarchiver::Limits limits;
    limits.maximumDepth = 100;
    KeyedUnarchiver u(data, limits);
    // The one-call archiving function stores its object under the key "root", so a decoder built
    // by hand reads it from there.
    EXPECT_FALSE(u.decodeObjectOfClass<ArNode>(QStringLiteral("root")));
    EXPECT_TRUE(u.errorMessage().contains(QStringLiteral("levels deep"))) << u.errorMessage().toStdString();

    // The encoder refuses to nest deeper than its bound.
    KeyedArchiver a;
    // Set before encodeObject, which is where the 300 nested levels are met.
    a.setMaximumDepth(50);
    a.encodeObject(head, QStringLiteral("root"));
    // After an error, finishEncoding returns empty data and not a partial archive.
    EXPECT_TRUE(a.finishEncoding().isEmpty());
    EXPECT_TRUE(a.hasError());

    // Arrays sharing members at every level: exponential work when expanded.
    Value v(QStringLiteral("leaf"));
    // Each pass doubles the number of paths to the leaf: 2 after one, 4 after two, 2^14 = 16384
    // after fourteen, more than three times the work limit of 5000 set below.
    for (int i = 0; i < 14; ++i)
        v = Value(ValueArray{v, v});
    KeyedArchiver b;
    b.encodeObject(v, QStringLiteral("v"));
    const QByteArray wide = b.finishEncoding();
    ASSERT_FALSE(b.hasError());
    // Back to the defaults, so that the depth of 100 set earlier plays no part and the work limit
    // alone decides.
    limits = KeyedUnarchiver::Limits();
    limits.maximumWork = 5000;
    KeyedUnarchiver w(wide, limits);
    EXPECT_TRUE(w.decodeObjectOfClasses({QStringLiteral("NSArray"), QStringLiteral("NSString")}, QStringLiteral("v"))
                    .isNull());
    EXPECT_TRUE(w.errorMessage().contains(QStringLiteral("too complex"))) << w.errorMessage().toStdString();
    head.reset();
}

namespace {
// Runs `work` on a thread with a stack of the given size and waits for it.
void onThreadWithStack(uint stackBytes, const std::function<void()>& work)
{
    // QThread::create hands over ownership of the thread object. The work may capture locals of
    // the caller by reference, because this function waits for it before returning.
    std::unique_ptr<QThread> thread(QThread::create(work));
    // The size takes effect when the thread starts, so it has to be set before start().
    thread->setStackSize(stackBytes);
    thread->start();
    // Waits up to two minutes. A failing ASSERT leaves only this function, not the test that
    // called it, so the caller goes on after the call.
    ASSERT_TRUE(thread->wait(120000));
}
} // namespace

// The same chain of 999 nodes is handled on stacks of 1 MB and 256 MB. Only the stack differs, so
// a failure on the small one and success on the large one shows that the stack check, not the
// depth limit, stopped the work.
TEST(KeyedArchiver, DeepChainsEndInAnErrorOnSmallStacks)
{
    // 999 levels pass the default depth limit, but a worker thread's stack
    // of 1 MB cannot hold them: the decoder stops with an error there.
    auto head = node(QStringLiteral("0"));
    auto tail = head;
    for (int i = 1; i < 999; ++i) {
        tail->next = node(QString::number(i));
        tail = tail->next;
    }
    QByteArray data;
    QString encodeError;
    // Encoded on a thread with 256 MB, because encoding recurses through the chain just as
    // decoding does and would stop early on a small stack.
    onThreadWithStack(256u << 20, [&] {
        KeyedArchiver a;
        a.encodeObject(head, QStringLiteral("root"));
        data = a.finishEncoding();
        encodeError = a.errorMessage();
    });
    ASSERT_FALSE(data.isEmpty()) << encodeError.toStdString();

    for (const uint stack : {1u << 20, 256u << 20}) {
        QString message;
        bool decoded = false;
        onThreadWithStack(stack, [&] {
            KeyedUnarchiver u(data);
            // The decoded chain is reduced to a bool inside the work. It is released there too, so
            // the recursion of freeing it uses this thread's stack and not the caller's.
            decoded = u.decodeObjectOfClass<ArNode>(QStringLiteral("root")) != nullptr;
            message = u.errorMessage();
        });
        if (stack == 1u << 20) {
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(message.contains(QStringLiteral("too deeply for the stack"))) << message.toStdString();
        } else {
            EXPECT_TRUE(decoded) << message.toStdString();
        }
    }
    // The same on the encoding side.
    onThreadWithStack(1u << 20, [&] {
        KeyedArchiver a;
        a.encodeObject(head, QStringLiteral("root"));
        EXPECT_TRUE(a.finishEncoding().isEmpty());
        EXPECT_TRUE(a.errorMessage().contains(QStringLiteral("too deeply for the stack")))
            << a.errorMessage().toStdString();
    });
    // Freeing a long chain recurses too: unlink it link by link.
    while (head)
        head = std::exchange(head->next, nullptr);
}

namespace {
// A keyed archive whose "$objects" holds `entries` one-byte references, all
// but the first to the string "x"; "root" refers to entry 1.
QByteArray archiveWithManyObjectEntries(quint32 entries)
{
    // Objects are numbered by the order of the begin() calls, from 0 to 10, and the reference
    // bytes below are those numbers. Adding or moving an object therefore means renumbering every
    // reference after it.
    QByteArray out("bplist00");
    // Byte position of each object, indexed by its number; it becomes the offset table at the end.
    std::vector<quint32> offsets;
    const auto begin = [&] { offsets.push_back(quint32(out.size())); };
    const auto ascii = [&](const char* text) {
        begin();
        // The length goes into the low four bits of the marker if it is below 15; otherwise those
        // bits are all set and a one-byte integer follows. "$objects" has 8 characters and starts
        // with 0x58, while "NSKeyedArchiver" has 15 and starts with 0x5F 0x10 0x0F.
        const int length = int(std::strlen(text));
        if (length < 15)
            out.append(char(0x50 | length));
        else
            out.append(char(0x5F)).append(char(0x10)).append(char(length));
        out.append(text);
    };
    begin(); // 0: the root dictionary, three keys then three values
    // A dictionary of three pairs: the keys are objects 1, 2, 3 and the values 4, 5, 6, so
    // "$archiver" maps to "NSKeyedArchiver", "$top" to object 5 and "$objects" to object 6.
    out.append(char(0xD3)).append("\x01\x02\x03\x04\x05\x06", 6);
    ascii("$archiver");       // 1
    ascii("$top");            // 2
    ascii("$objects");        // 3
    ascii("NSKeyedArchiver"); // 4
    begin(); // 5: $top
    out.append(char(0xD1)).append("\x07\x08", 2);
    begin(); // 6: $objects
    // An array whose count follows as a four-byte integer, highest byte first: 2000000 is written
    // as 00 1E 84 80.
    out.append(char(0xAF)).append(char(0x12));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((entries >> shift) & 0xff));
    // Entry 0 refers to object 9, "$null", and the rest to object 10, "x". The count must be at
    // least 2, or the reference to entry 1 made below would have nothing to point at.
    out.append(char(9)).append(QByteArray(qsizetype(entries) - 1, char(10)));
    ascii("root"); // 7
    begin();       // 8: UID 1
    // A UID counts entries of "$objects", not objects of the property list: 1 means the second
    // entry, which leads to "x".
    out.append(char(0x80)).append(char(1));
    ascii("$null"); // 9
    ascii("x");     // 10
    const quint64 table = quint64(out.size());
    // Offsets take four bytes each, because the large array pushes the objects after it past what
    // two bytes can hold.
    for (quint32 o : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((o >> shift) & 0xff));
    // The 32-byte trailer: six zero bytes, the width of an offset (4) and of a reference (1), then
    // three eight-byte numbers for the object count, the top object and the start of the offset
    // table.
    out.append(QByteArray(6, 0)).append(char(4)).append(char(1));
    for (quint64 v : {quint64(offsets.size()), quint64(0), table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    return out;
}
} // namespace

TEST(KeyedArchiver, DeclaredObjectCountCostsNoMoreThanTheBytesPresent)
{
    // Two million entries in 2 MB: the reader keeps a byte per entry, not a
    // record of dozens, and decodes what is referred to.
    const QByteArray data = archiveWithManyObjectEntries(2'000'000);
#if defined(__SANITIZE_ADDRESS__)
    // Measured after the input has been built, so the difference counts only what the decoder
    // itself allocates.
    const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    KeyedUnarchiver u(data);
    ASSERT_FALSE(u.hasError()) << u.errorMessage().toStdString();
#if defined(__SANITIZE_ADDRESS__)
    const size_t after = __sanitizer_get_current_allocated_bytes();
    // The input is a little over 2000000 bytes, which puts the bound near 8 MB. Even 24 bytes kept
    // per entry would already come to 48 MB.
    EXPECT_LT(after - before, size_t(4 * data.size()));
#endif
    EXPECT_EQ(u.decodeObjectOfClasses({QStringLiteral("NSString")}, QStringLiteral("root")).toString(),
              QStringLiteral("x"));
    EXPECT_FALSE(u.hasError()) << u.errorMessage().toStdString();
}

// A reader that shares no code with the archiver checks the stored form, so a mistake made alike
// in writing and reading can't cancel out here.
TEST(KeyedArchiver, IndependentReaderSeesTheKeyedArchiveForm)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    auto root = node(QStringLiteral("root"), 0.5);
    auto shared = node(QStringLiteral("shared"));
    root->children = {shared, node(QStringLiteral("other"))};
    root->next = shared;
    KeyedArchiver a;
    a.encodeObject(root, QStringLiteral("root"));
    a.encodeRect(Rect(1, 2, 3, 4), QStringLiteral("bounds"));
    a.encodeInt64(-5, QStringLiteral("negative"));
    a.encodeUUID(QUuid(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}")), QStringLiteral("UUID"));
    ValueDictionary dict;
    dict.insert(Value(7), Value(QStringLiteral("seven")));
    a.encodeDictionary(dict, QStringLiteral("dict"), true);
    const QByteArray data = a.finishEncoding();

    // The assertions in the script cover the fixed parts: archiver name, version, "$null" as entry
    // 0, and for each object a class list that starts with its own name and ends with NSObject. A
    // failed one makes Python exit with a nonzero code. The printed lines cover the contents.
    // obj() follows a UID into "$objects", so the script also shows which fields are stored as
    // references, such as name, and which directly, such as value and flag.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
assert p["$archiver"] == "NSKeyedArchiver", p["$archiver"]
assert p["$version"] == 100000
objs = p["$objects"]
assert objs[0] == "$null"
def obj(uid):
    assert isinstance(uid, plistlib.UID), uid
    return objs[uid.data]
def cls(o):
    c = obj(o["$class"])
    assert isinstance(c["$classes"], list) and c["$classes"][0] == c["$classname"]
    assert c["$classes"][-1] == "NSObject"
    return c["$classname"]
for o in objs:
    if isinstance(o, dict) and "$class" in o:
        cls(o)
top = p["$top"]
r = obj(top["root"])
print(cls(r), obj(r["name"]), r["value"], r["flag"])
kids = obj(r["children"])
print(cls(kids), [obj(obj(u)["name"]) for u in kids["NS.objects"]])
print("shared", kids["NS.objects"][0] == r["next"])
print(obj(top["bounds"]), top["negative"])
u = obj(top["UUID"])
print(cls(u), u["NS.uuidbytes"].hex())
d = obj(top["dict"])
print(cls(d), obj(d["$class"])["$classes"], [obj(k) for k in d["NS.keys"]], [obj(v) for v in d["NS.objects"]])
)PY");
    QByteArray out;
    const int rc = testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &out, data);
    ASSERT_EQ(rc, 0) << out.toStdString();
    // The third line compares two UIDs: the first child and next must point to the same entry, so
    // the shared node was written once. The bounds appear as text because a rectangle is archived
    // as a string.
    EXPECT_EQ(QString::fromUtf8(out),
              QStringLiteral("ArNode root 0.5 False\n"
                             "NSArray ['shared', 'other']\n"
                             "shared True\n"
                             "{{1, 2}, {3, 4}} -5\n"
                             "NSUUID 123456789abcdef0123456789abcdef0\n"
                             "NSMutableDictionary ['NSMutableDictionary', 'NSDictionary', 'NSObject'] [7] ['seven']\n"));
}

// The archives come from Python because they contain what the archiver here is not asked to write.
// Entry 1 is an array whose only member is entry 1, entry 3 is a dictionary with one key and no
// values, and "bad" refers to entry 99 where only six exist.
TEST(KeyedArchiver, ForeignArchivesWithSelfContainingCollections)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    // Written by another writer: an array that contains itself, and a
    // dictionary whose key and value lists differ in length.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys
U = plistlib.UID
arr = {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}
dic = {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]}
objs = ["$null", {"NS.objects": [U(1)], "$class": U(2)}, arr,
        {"NS.keys": [U(4)], "NS.objects": [], "$class": U(5)}, "k", dic]
p = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"self": U(1), "dict": U(3), "bad": U(99)},
     "$objects": objs}
sys.stdout.buffer.write(plistlib.dumps(p, fmt=plistlib.FMT_BINARY))
)PY");
    QByteArray data;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &data), 0);
    const struct {
        const char* key;
        const char* message;
    } cases[] = {{"self", "contains itself"}, {"dict", "1 keys and 0 values"}, {"bad", "out of range"}};
    for (const auto& c : cases) {
        KeyedUnarchiver u(data);
        // Opening the archive succeeds in all three cases; the fault is found only when the key
        // that leads to it is decoded.
        ASSERT_FALSE(u.hasError()) << u.errorMessage().toStdString();
        EXPECT_TRUE(u.decodeObjectOfClasses(kAnything, QString::fromUtf8(c.key)).isNull());
        EXPECT_TRUE(u.errorMessage().contains(QString::fromUtf8(c.message))) << u.errorMessage().toStdString();
    }
}

namespace {
// A binary property list of `depth` arrays, each holding the next; the last
// one refers to `lastRef` (the following string, or itself to make a cycle).
QByteArray nestedArrays(quint32 depth, bool cycle)
{
    // Arrays are objects 0 to depth - 1 and the string is object depth. References take four
    // bytes, since a depth of 200000 doesn't fit into two.
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    auto be32 = [](QByteArray& b, quint64 v) {
        for (int i = 3; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    for (quint32 i = 0; i < depth; ++i) {
        offsets.push_back(quint32(out.size()));
        out.append(char(0xA1));
        // Each array refers to the next object, and the last one to the string or, for a cycle, to
        // itself. With depth 3 and a cycle the references are 0 to 1, 1 to 2, 2 to 2.
        be32(out, cycle && i + 1 == depth ? i : i + 1);
    }
    offsets.push_back(quint32(out.size()));
    out.append(char(0x51)).append('x');
    const quint64 table = quint64(out.size());
    for (quint32 o : offsets)
        be32(out, o);
    out.append(QByteArray(6, 0)).append(char(4)).append(char(4));
    // The eight-byte trailer numbers are written as two halves, the high one first, because be32
    // writes only the low 32 bits of its argument.
    for (quint64 v : {quint64(offsets.size()), quint64(0), table}) {
        be32(out, v >> 32);
        be32(out, v & 0xffffffff);
    }
    return out;
}
} // namespace

// No key is read: the message must be there once the decoder is built, so the structure is checked
// up front. The shallow list of 10 levels has no structural fault and gets a different message,
// which shows that the depth and cycle checks don't refuse ordinary nesting.
TEST(KeyedArchiver, PropertyListStructureCheckedBeforeParsing)
{
    // Deep nesting would exhaust the stack of a recursive parser.
    const struct {
        quint32 depth;
        bool cycle;
        const char* message;
    } cases[] = {{200000, false, "nests too deeply"}, {3, true, "contains itself"}, {10, false, "damaged property list"}};  // the last one parses, but is no dictionary
    for (const auto& c : cases) {
        KeyedUnarchiver u(nestedArrays(c.depth, c.cycle));
        EXPECT_TRUE(u.errorMessage().contains(QString::fromUtf8(c.message))) << u.errorMessage().toStdString();
    }
}

// Applies random edits to a good archive and runs several kinds of read on the result. Most
// outcomes are not checked: reaching the end is the point, and the final count only shows that
// some archives still got through to the decoding stage.
TEST(KeyedArchiver, MutatedArchivesNeverCrashTheDecoder)
{
    auto root = node(QStringLiteral("root"), 1.5);
    for (int i = 0; i < 6; ++i) {
        auto c = node(QStringLiteral("c%1").arg(i), i);
        // Every child also points to the one before it, so nodes are referenced from two places
        // and edits to references have something to hit.
        c->next = root->children.empty() ? nullptr : root->children.back();
        c->flag = i % 2;
        root->children.push_back(c);
    }
    KeyedArchiver a;
    a.encodeObject(root, QStringLiteral("root"));
    a.encodeRect(Rect(1, 2, 3, 4), QStringLiteral("rect"));
    ValueDictionary dict;
    dict.insert(Value(1), Value(ValueArray{Value(QStringLiteral("x")), Value(2.5)}));
    a.encodeDictionary(dict, QStringLiteral("dict"));
    a.encodeUUID(QUuid::createUuid(), QStringLiteral("uuid"));
    const QByteArray original = a.finishEncoding();

    // A fixed seed gives the same sequence of edits on each run, so a failing iteration can be
    // repeated.
    std::mt19937 rng(20240601);
    int decoded = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        // Each round starts again from the good archive; otherwise edits would pile up and soon
        // nothing would decode.
        QByteArray data = original;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const auto pos = qsizetype(rng() % quint32(data.size()));
            switch (rng() % 5) {
            case 0: data[pos] = char(rng()); break;                      // random byte
            case 1: data[pos] = char(data[pos] ^ (1 << (rng() % 8))); break;  // bit flip
            case 2: data[pos] = char(0xff); break;
            // Removing bytes, like inserting one in the next case, shifts all that follows, so
            // offsets recorded in the file no longer match.
            case 3: data.remove(pos, 1 + qsizetype(rng() % 8)); break;
            case 4: data.insert(pos, char(rng())); break;
            }
            // Keeps the data nonempty, which the remainder by its size in the next edit depends
            // on.
            if (data.isEmpty())
                data = original;
        }
        KeyedUnarchiver u(data);
        const auto r = u.decodeObjectOfClass<ArNode>(QStringLiteral("root"));
        u.decodeRect(QStringLiteral("rect"));
        u.decodeDictionaryWithKeysOfClasses(kAnything, kAnything, QStringLiteral("dict"));
        u.decodeUUID(QStringLiteral("uuid"));
        u.allKeys();
        // Counts only rounds in which every read above went without an error, not just the one for
        // the root.
        if (r && !u.hasError())
            ++decoded;
        // Break any cycles a mutation may have introduced.
        if (r)
            for (auto& c : r->children)
                if (c)
                    c->next.reset();
    }
    EXPECT_GT(decoded, 0);  // some mutations hit only values
}

namespace {

// Gives an archive with a single value under a single key, or empty data if encoding failed.
QByteArray archiveOfKey(const QString& key, const Value& value)
{
    KeyedArchiver coder;
    coder.encodeObject(value, key);
    return coder.finishEncoding();
}

} // namespace

// Uses pointFromString as the yardstick: whatever it makes of a text, decodePoint must make the
// same, without an error even for text that holds no point.
TEST(KeyedArchiver, PointsReadInPlaceMatchTheirText)
{
    // decodePoint parses a referenced one-byte string where it lies; the
    // result must be what the text gives, whatever the text.
    const QString longNumber = QStringLiteral("{") + QString(70, QLatin1Char('1')) + QStringLiteral(", 2}");
    // Covers exponents, a number too large for a double, surplus and missing numbers, broken
    // exponents and a 70-digit number. The last two texts contain characters outside ASCII, which
    // a binary property list stores as two-byte units, so they can't be read as one-byte strings.
    const QString texts[] = {
        QStringLiteral("{3, 4}"),       QStringLiteral("{+.5e-3,-7}"), QStringLiteral("{1e400, 2}"),
        QStringLiteral("{1, 2, 3}"),    QStringLiteral("{5}"),         QStringLiteral("garbage"),
        QStringLiteral(""),             QStringLiteral("{1e, -e5}"),   longNumber,
        QStringLiteral("{\u00e9 1, 2}"), QStringLiteral("{\u0663, 4}"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Archived as a plain string and not with encodePoint, so that texts encodePoint would not
        // produce can be stored too.
        KeyedUnarchiver decoder(archiveOfKey(QStringLiteral("p"), Value(text)));
        EXPECT_EQ(decoder.decodePoint(QStringLiteral("p")), KeyedUnarchiver::pointFromString(text));
        EXPECT_FALSE(decoder.hasError()) << decoder.errorMessage().toStdString();
    }
}

// A node counts as a record only if it is a direct member of a collection that is itself a member
// of the outer one. The node directly in outer, the one nested a level deeper and the one inside
// the dictionary must all come back as ordinary objects.
TEST(KeyedArchiver, RecordsAreReadInOrderOnlyInsideInnerCollections)
{
    const auto shared = node(QStringLiteral("shared"));
    ValueDictionary stray;
    stray.insert(Value(QStringLiteral("k")), Value(ValueArray{Value(node(QStringLiteral("in dictionary")))}));
    const ValueArray outer{
        Value(node(QStringLiteral("outer member"))),
        Value(ValueArray{Value(node(QStringLiteral("a"))), Value(shared), Value(ValueArray{Value(node(QStringLiteral("deep")))}),
                         Value(node(QStringLiteral("b")))}),
        Value(stray),
        Value(ValueArray{Value(shared), Value(QStringLiteral("text")), Value(node(QStringLiteral("c")))}),
    };
    const QByteArray data = archiveOfKey(QStringLiteral("outer"), Value(outer));
    const auto placeholder = std::make_shared<ArOther>();

    struct Case {
        const char* name;
        bool handler;
        QStringList expectedRecords;
    };
    // The shared node is listed twice: a record is read anew wherever it stands, not remembered as
    // an object would be. With an object handler set there are no records at all, and the callback
    // must never run.
    const Case cases[] = {
        {"records", false, {"a", "shared", "b", "shared", "c"}},
        {"an object handler makes every object", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedUnarchiver decoder(data);
        if (c.handler)
            decoder.setDidDecodeObjectHandler([](const ObjectPtr& o) { return o; });
        QStringList records;
        // The callback gets the decoder placed at the current record, so decodeString reads that
        // record's name. In the decoded value the placeholder stands where the record was.
        const Value v = decoder.decodeObjectOfClassesReadingRecords(
            kAnything, QStringLiteral("outer"), QStringLiteral("ArNode"), placeholder,
            [&](KeyedUnarchiver& coder) { records.append(coder.decodeString(QStringLiteral("name"))); });
        ASSERT_FALSE(decoder.hasError()) << decoder.errorMessage().toStdString();
        EXPECT_EQ(records, c.expectedRecords);
        // Everything that is no record is decoded as usual.
        const ValueArray& members = v.toArray();
        ASSERT_EQ(members.size(), 4u);
        EXPECT_EQ(members[0].objectAs<ArNode>()->name, QStringLiteral("outer member"));
        const ValueArray& first = members[1].toArray();
        ASSERT_EQ(first.size(), 4u);
        EXPECT_EQ(first[2].toArray().at(0).objectAs<ArNode>()->name, QStringLiteral("deep"));
        EXPECT_EQ(members[2].toDictionary().value(Value(QStringLiteral("k"))).toArray().at(0).objectAs<ArNode>()->name,
                  QStringLiteral("in dictionary"));
        EXPECT_EQ(members[3].toArray().at(1).toString(), QStringLiteral("text"));
        const bool read = !c.handler;
        // Compares two truth values, so both directions are tested: the placeholder must be there
        // when records were read and must not be there when the handler was set.
        EXPECT_EQ(first[0].toObject() == placeholder, read);
        EXPECT_EQ(members[3].toArray().at(0).toObject() == placeholder, read);
        if (!read)
            EXPECT_EQ(first[1].toObject(), members[3].toArray().at(0).toObject());  // shared, decoded once
    }
}

// An inner collection made up only of records collapses into the placeholder itself. An empty one
// stays an empty array, and one with any other member stays an array with the placeholder in the
// record's position.
TEST(KeyedArchiver, InnerCollectionsOfRecordsOnlyStandAsOnePlaceholder)
{
    const ValueArray outer{
        Value(ValueArray{Value(node(QStringLiteral("a"))), Value(node(QStringLiteral("b"))), Value(node(QStringLiteral("c")))}),
        Value(ValueArray{}),
        Value(ValueArray{Value(node(QStringLiteral("d"))), Value(QStringLiteral("text"))}),
        Value(ValueArray{Value(node(QStringLiteral("e")))}),
    };
    KeyedUnarchiver decoder(archiveOfKey(QStringLiteral("outer"), Value(outer)));
    const auto placeholder = std::make_shared<ArOther>();
    QStringList records;
    const Value v = decoder.decodeObjectOfClassesReadingRecords(
        kAnything, QStringLiteral("outer"), QStringLiteral("ArNode"), placeholder, [&](KeyedUnarchiver& coder) {
            // Joins name and count so that one list checks both. The count includes members that
            // are no records: d is followed only by a string and still gives "d1".
            records.append(coder.decodeString(QStringLiteral("name")) + QString::number(coder.membersAfterRecord()));
        });
    ASSERT_FALSE(decoder.hasError()) << decoder.errorMessage().toStdString();
    // Each record learns how many members of its collection follow it.
    EXPECT_EQ(records, (QStringList{"a2", "b1", "c0", "d1", "e0"}));
    const ValueArray& members = v.toArray();
    ASSERT_EQ(members.size(), 4u);
    // The member is the placeholder itself and not an array of three placeholders.
    EXPECT_EQ(members[0].toObject(), placeholder);
    EXPECT_TRUE(members[1].toArray().empty());
    ASSERT_EQ(members[2].toArray().size(), 2u);
    EXPECT_EQ(members[2].toArray()[0].toObject(), placeholder);
    EXPECT_EQ(members[2].toArray()[1].toString(), QStringLiteral("text"));
    EXPECT_EQ(members[3].toObject(), placeholder);
}

// The null object is a value with a class, NSNull, and so is subject to class checks, also inside
// an array. A nil has no class: it passes even where only NSNull is allowed and comes back as a
// null value.
TEST(KeyedArchiver, NullObjectIsAnObjectUnlikeNil)
{
    const Value list(ValueArray{NullObject::value(), Value(QStringLiteral("x")), NullObject::value()});
    KeyedArchiver a;
    a.encodeObject(list, QStringLiteral("list"));
    a.encodeObject(NullObject::value(), QStringLiteral("null"));
    a.encodeObject(Value(), QStringLiteral("nil"));
    const QByteArray data = a.finishEncoding();

    const struct {
        const char* key;
        QStringList classes;
        // Either one of the three words, which select the kind of check below, or a part of the
        // expected error message.
        const char* expected;  // "null", "nil", "list" or an error
    } cases[] = {
        {"null", {QStringLiteral("NSNull")}, "null"},
        {"null", kAnything, "null"},
        {"nil", {QStringLiteral("NSNull")}, "nil"},
        {"list", {QStringLiteral("NSArray"), QStringLiteral("NSString"), QStringLiteral("NSNull")}, "list"},
        {"null", {QStringLiteral("NSString")}, "found NSNull where NSString was expected"},
        {"list", {QStringLiteral("NSArray"), QStringLiteral("NSString")}, "found NSNull where"},
    };
    for (const auto& c : cases) {
        KeyedUnarchiver u(data);
        const Value v = u.decodeObjectOfClasses(c.classes, QString::fromUtf8(c.key));
        const QString expected = QString::fromUtf8(c.expected);
        if (expected == QLatin1String("null")) {
            EXPECT_EQ(v.toObject(), NullObject::null()) << c.key << " (the one instance)";
        } else if (expected == QLatin1String("nil")) {
            EXPECT_TRUE(v.isNull()) << c.key;
        } else if (expected == QLatin1String("list")) {
            ASSERT_EQ(v.toArray().size(), 3u);
            EXPECT_TRUE(NullObject::isNullObject(v.toArray()[0]));
            EXPECT_TRUE(NullObject::isNullObject(v.toArray()[2]));
        } else {
            EXPECT_TRUE(v.isNull()) << c.key;
            EXPECT_TRUE(u.errorMessage().contains(expected)) << u.errorMessage().toStdString();
        }
        // The three words mean the read succeeds; any other text is an error message, so hasError
        // must be the opposite of this.
        const bool decodes = expected == QLatin1String("null") || expected == QLatin1String("nil")
                             || expected == QLatin1String("list");
        EXPECT_EQ(u.hasError(), !decodes) << c.key;
    }
}

// Looks at how the null object and a UUID are stored as members of a dictionary: each as an object
// with its own class entry, the null one having no field besides its class.
TEST(KeyedArchiver, IndependentReaderSeesNullAndUUIDObjectsInCollections)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    const QUuid uuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
    ValueDictionary d;
    d.insert(Value(QStringLiteral("UUID")), UUIDObject::value(uuid));
    d.insert(Value(QStringLiteral("selected")), NullObject::value());
    d.insert(Value(QStringLiteral("again")), NullObject::value());
    KeyedArchiver a;
    a.encodeDictionary(d, QStringLiteral("root"));
    const QByteArray data = a.finishEncoding();
    // Prints one line per pair, in stored order. Its last item is the UUID as text or, for a null
    // object, the number of the entry referred to, which lets the test compare the two null
    // references.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys, uuid
p = plistlib.loads(sys.stdin.buffer.read())
objs = p["$objects"]
root = objs[p["$top"]["root"].data]
for k, v in zip(root["NS.keys"], root["NS.objects"]):
    o = objs[v.data]
    c = objs[o["$class"].data]
    line = [objs[k.data], c["$classname"], c["$classes"], sorted(o.keys())]
    if c["$classname"] == "NSUUID":
        line.append(str(uuid.UUID(bytes=o["NS.uuidbytes"])))
    else:
        line.append(v.data)
    print(line)
)PY");
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &out, data), 0)
        << out.toStdString();
    const QStringList lines = QString::fromUtf8(out).trimmed().split(QLatin1Char('\n'));
    // Must hold before the lines are indexed below.
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("['UUID', 'NSUUID', ['NSUUID', 'NSObject'], ['$class', 'NS.uuidbytes'], "
                                       "'0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0']"));
    // Only the start is compared, because the line ends with an entry number that depends on the
    // order of writing.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("['selected', 'NSNull', ['NSNull', 'NSObject'], ['$class'], ")));
    // The one null object is archived once and referred to twice.
    EXPECT_EQ(lines[1].section(QLatin1Char(','), -1), lines[2].section(QLatin1Char(','), -1));
}

// Mixes blocks above, exactly at and one byte below the bound of 65536, with the large one at both
// ends, so that output from the two sources has to interleave correctly.
TEST(KeyedArchiver, LargeDataBlocksKeepTheirBytesAndPlaces)
{
    // Blocks from 64 KiB up are written from the caller's buffer; smaller
    // ones from the archiver's own pool. Both must land in order.
    QByteArray large(200 * 1024, '\0');
    // Since 7 is odd, the low byte runs through all 256 values before it repeats, so a block
    // shifted by fewer than 256 bytes would not compare equal.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    const QByteArray justBelow(64 * 1024 - 1, 'b');
    const QByteArray atBound(64 * 1024, 'c');
    const ValueArray blocks{Value(large), Value(QByteArray("small")), Value(justBelow), Value(atBound), Value(large)};
    KeyedArchiver a;
    a.encodeArray(blocks, QStringLiteral("blocks"));
    // Comes after the array, so reading it back also shows that positions past the large blocks
    // are right.
    a.encodeString(QStringLiteral("after"), QStringLiteral("tail"));
    const QByteArray data = a.finishEncoding();
    KeyedUnarchiver u(data);
    const ValueArray back = u.decodeArrayOfObjectsOfClasses({QStringLiteral("NSData")}, QStringLiteral("blocks"));
    ASSERT_FALSE(u.hasError()) << u.errorMessage().toStdString();
    ASSERT_EQ(back.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(back[i].toData(), blocks[i].toData()) << i;
    EXPECT_EQ(u.decodeString(QStringLiteral("tail")), QStringLiteral("after"));
}
