// A rectangular graphic in the document archive: the keys and their order,
// read back by the system's property-list reader too; defaults of absent
// keys; damaged values limited on reading; migration of old documents; the
// bindable attributes; style transfer of the springs.

#include "RectangularTestSupport.h"

#include "support/TestSupport.h"

#include "expressions/KXValueType.h"
#include "model/graphics/DLGraphicAttribute.h"
#include "platform/KeyedArchiver.h"

#include <QFile>

#include <cmath>
#include <limits>

// Writes only the keys a case gives; read as a rectangular graphic it stands
// for an archive of an older or damaged writer.
class RectangularKeys : public platform::Object {
    DL_OBJECT(RectangularKeys, platform::Object)

public:
    // Run in the order given, each adding what it likes to the archive.
    std::vector<std::function<void(platform::KeyedArchiver&)>> writers;
    // The base class is deliberately not called: anything it wrote would no longer be absent in
    // the cases about missing keys.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        for (const auto& w : writers)
            w(coder);
    }
};

DL_DEFINE_CLASS(RectangularKeys)

namespace {

// Archives a bag of the given keys and reads it back under another class: the decoder is told to
// make a DLRectangularGraphic wherever the archive names RectangularKeys. An empty list gives an
// object without keys. The result can be null, so callers check it before use.
std::shared_ptr<DLRectangularGraphic> decodeKeys(std::vector<std::function<void(platform::KeyedArchiver&)>> writers)
{
    auto bag = std::make_shared<RectangularKeys>();
    bag->writers = std::move(writers);
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(bag);
    platform::KeyedUnarchiver coder(data);
    // The second name must equal the class name stored in the archive. If the class above is
    // renamed, this string has to follow.
    coder.setClass(DLRectangularGraphic::staticClassInfo().name(), QStringLiteral("RectangularKeys"));
    auto graphic = coder.decodeObjectOfClass<DLRectangularGraphic>(QStringLiteral("root"));
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(coder.hasError()) << coder.errorMessage().toStdString();
    return graphic;
}

// The writer keeps the pointer and not a copy of the text, so the key must outlive it. The string
// literals in the cases do.
std::function<void(platform::KeyedArchiver&)> real(const char* key, double value)
{
    return [key, value](platform::KeyedArchiver& c) { c.encodeDouble(value, QString::fromLatin1(key)); };
}

// A graphic with every archived value away from its default.
std::shared_ptr<DLRectangularGraphic> unusualGraphic(RectangularTest&, const std::shared_ptr<DLCanvas>& canvas)
{
    auto g = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
    g->setAlpha(0.3);
    g->setBlendMode(5);
    g->setX(1.5);
    g->setY(-2.5);
    g->setWidth(30);
    g->setHeight(40);
    g->setAnchorX(7);
    g->setAnchorY(8);
    g->setScaleX(2);
    g->setScaleY(-0.5);
    g->setRotation(33);
    g->setShowTransformsInterface(true);
    g->setIsKeepingAnchorAtDefaultPosition(false);
    // The margins are set the opposite way round on the two axes, so that reading x for y, or
    // lower for upper, gives a wrong value and not the same one by chance.
    g->setFlexibleMinX(true);
    g->setFlexibleMaxX(false);
    g->setFlexibleMinY(false);
    g->setFlexibleMaxY(true);
    g->setFlexibleWidth(true);
    g->setFlexibleHeight(true);
    return g;
}

} // namespace

TEST_F(RectangularTest, ArchiveRoundTripKeepsEveryValueAndAlphaExactly)
{
    auto g = unusualGraphic(*this, canvas);
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(g, &error);
    ASSERT_TRUE(error.isEmpty());
    // The reader returns a general object, so a failed read and an object of another class both
    // end as null here. The message then comes from error.
    auto back = std::dynamic_pointer_cast<DLRectangularGraphic>(platform::KeyedUnarchiver::unarchivedObjectOfClass(
        DLRectangularGraphic::staticClassInfo().name(), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    // Compared exactly and not within a tolerance: 0.3 stored as a float would come back as about
    // 0.300000012.
    EXPECT_EQ(back->alpha(), 0.3) << "a variable's 0.3 must equal what its provider gives after reopening";
    EXPECT_EQ(back->blendMode(), 5);
    EXPECT_EQ(back->rectInShapeSpace(), platform::Rect(1.5, -2.5, 30, 40));
    EXPECT_EQ(back->anchor(), (platform::Point{7, 8}));
    EXPECT_EQ(back->scaleX(), 2);
    EXPECT_EQ(back->scaleY(), -0.5);
    EXPECT_EQ(back->rotation(), 33);
    EXPECT_TRUE(back->showTransformsInterface());
    EXPECT_FALSE(back->isKeepingAnchorAtDefaultPosition());
    // Both arrays list lower x, upper x, lower y, upper y, width and height, and the index printed
    // on failure counts in that order.
    const bool springs[] = {back->flexibleMinX(), back->flexibleMaxX(), back->flexibleMinY(),
                            back->flexibleMaxY(), back->flexibleWidth(), back->flexibleHeight()};
    const bool expected[] = {true, false, false, true, true, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(springs[i], expected[i]) << i;
}

TEST_F(RectangularTest, ThePropertyListReaderSeesTheKeysInOrderAndADoubleAlpha)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    DL_REQUIRE_TOOL(QFile::exists(python), "/usr/bin/python3");
    auto g = unusualGraphic(*this, canvas);
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(g);
    // The script follows the root reference from $top into $objects and prints three lines: the
    // keys from alpha onwards, which leaves out those written before it; whether alpha equals the
    // double 0.3 and differs from 0.3 rounded to a float; and five sample values. Python
    // dictionaries keep the order of insertion, so the printed keys stand in the order of the
    // file.
    const QString script = QStringLiteral(R"PY(
import plistlib, struct, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p["$objects"]
g = objs[p["$top"]["root"].data]
keys = [k for k in g.keys() if k != "$class"]
print(",".join(keys[keys.index("alpha"):]))
print(g["alpha"] == 0.3, g["alpha"] != struct.unpack("f", struct.pack("f", 0.3))[0])
print(g["blendMode"], g["x"], g["scaleY"], g["flexibleMaxY"], g["isKeepingAnchorAtDefaultPosition"])
)PY");
    QByteArray out;
    // The archive goes to the script through standard input. The output is compared only if the
    // script ended with 0.
    ASSERT_EQ(testsupport::runProgram(python, {QStringLiteral("-c"), script}, &out, data), 0);
    // The first line fixes the order of the keys, so moving a line in the encoder fails here even
    // though the round trip would still succeed.
    EXPECT_EQ(QString::fromUtf8(out).trimmed(),
              QStringLiteral("alpha,blendMode,x,y,width,height,anchorX,anchorY,scaleX,scaleY,rotation,"
                             "showTransformsInterface,isKeepingAnchorAtDefaultPosition,flexibleMinX,flexibleMaxX,"
                             "flexibleMinY,flexibleMaxY,flexibleWidth,flexibleHeight\n"
                             "True True\n"
                             "5 1.5 -0.5 True False"));
}

TEST_F(RectangularTest, AbsentKeysReadTheirDefaults)
{
    // No writers at all, so the values below come from reading alone, not from a saved graphic.
    auto g = decodeKeys({});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->alpha(), 1.0);
    EXPECT_EQ(g->blendMode(), 0);
    EXPECT_EQ(g->anchor(), (platform::Point{0, 0}));
    // An absent scale reads as 1, which differs from a stored 0: the test of damaged values
    // expects that to become 0.001.
    EXPECT_EQ(g->scaleX(), 1);
    EXPECT_EQ(g->rotation(), 0);
    // An absent size reads as 0, which the size limit makes 1.
    EXPECT_EQ(g->width(), 1);
    EXPECT_EQ(g->height(), 1);
    EXPECT_TRUE(g->isKeepingAnchorAtDefaultPosition());
    EXPECT_FALSE(g->showTransformsInterface());
    // Right and upper margins flexible: unlike a new graphic's lower one.
    EXPECT_FALSE(g->flexibleMinX());
    EXPECT_TRUE(g->flexibleMaxX());
    EXPECT_FALSE(g->flexibleMinY());
    EXPECT_TRUE(g->flexibleMaxY());
    EXPECT_FALSE(g->flexibleWidth());
    EXPECT_FALSE(g->flexibleHeight());
}

TEST_F(RectangularTest, DamagedValuesAreLimitedOnReading)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A key, the damaged number stored under it, the getter that reads it back and the value it
    // must have been limited to.
    struct Case {
        const char* key;
        double written;
        std::function<double(const DLRectangularGraphic&)> read;
        double expected;
    };
    // A scale of 0 moves to 0.001 and keeps its sign, so -0.0 becomes -0.001. A scale that is not
    // finite becomes 0.001 as well. Sizes that are negative or not a number become 1, and offsets,
    // anchors and rotations that are not finite become 0.
    const Case cases[] = {
        {"scaleX", 0, [](const DLRectangularGraphic& g) { return g.scaleX(); }, 0.001},
        {"scaleX", -0.0, [](const DLRectangularGraphic& g) { return g.scaleX(); }, -0.001},
        {"scaleY", nan, [](const DLRectangularGraphic& g) { return g.scaleY(); }, 0.001},
        {"scaleY", inf, [](const DLRectangularGraphic& g) { return g.scaleY(); }, 0.001},
        {"width", -5, [](const DLRectangularGraphic& g) { return g.width(); }, 1},
        {"height", nan, [](const DLRectangularGraphic& g) { return g.height(); }, 1},
        {"x", nan, [](const DLRectangularGraphic& g) { return g.x(); }, 0},
        {"anchorY", -inf, [](const DLRectangularGraphic& g) { return g.anchorY(); }, 0},
        {"rotation", inf, [](const DLRectangularGraphic& g) { return g.rotation(); }, 0},
    };
    for (const Case& c : cases) {
        // One damaged key at a time; the other values are absent and read as their defaults.
        auto g = decodeKeys({real(c.key, c.written)});
        ASSERT_TRUE(g) << c.key;
        // EXPECT_EQ does not hold for a NaN on either side, so a value that slipped through
        // unlimited fails here.
        EXPECT_EQ(c.read(*g), c.expected) << c.key << " " << c.written;
        // A scale of exactly 0 cannot be inverted, and a NaN or infinity would spread through the
        // matrix. The transform shows whether the limited values work together.
        EXPECT_TRUE(g->shapeFromGroupTransform().isFinite()) << c.key;
    }
    // An opacity above the range is cut to 1.
    auto bright = decodeKeys({[](platform::KeyedArchiver& a) { a.encodeFloat(7, QStringLiteral("alpha")); }});
    EXPECT_EQ(bright->alpha(), 1);
    // Older files hold the alpha as a float: it reads as the number stored.
    auto old = decodeKeys({[](platform::KeyedArchiver& a) { a.encodeFloat(0.85f, QStringLiteral("alpha")); }});
    // The float nearest to 0.85 is about 0.850000024 as a double. Comparing with 0.85 itself would
    // fail.
    EXPECT_EQ(old->alpha(), double(0.85f));
}

TEST_F(RectangularTest, OldDocumentsMoveTheOriginIntoTheAnchor)
{
    struct Case {
        bool flipped;
        qint64 version;
        platform::Point anchor;
        double y;
    };
    // The graphic starts with anchor (0, 0), origin (10, 20) and height 30. Unflipped, the anchor
    // takes the whole origin and y becomes 0. Flipped, the anchor goes to the other edge, 20 + 30
    // = 50, and y becomes -30, so that 50 - 30 is still 20. From version 200 nothing moves.
    const Case cases[] = {{false, 150, {10, 20}, 0}, {true, 150, {10, 50}, -30}, {false, 200, {0, 0}, 20}};
    for (const Case& c : cases) {
        // The canvas is turned before the graphic is made, and each case sets it anew because all
        // cases share one canvas.
        canvas->setIsFlipped(c.flipped);
        step();
        auto g = newRect();
        // With the anchor at zero, the whole position lies in x and y, the state that the
        // migration has to convert.
        g->setAnchorX(0);
        g->setAnchorY(0);
        g->setX(10);
        g->setY(20);
        g->setHeight(30);
        // Kept for the check after the migration: anchor and origin change, but their sum must
        // leave the graphic in the same place.
        const platform::Rect before = g->rectInGroupSpace();
        g->migrateFromVersion(c.version);
        expectPoint(g->anchor(), c.anchor.x, c.anchor.y);
        EXPECT_EQ(g->y(), c.y);
        expectRect(g->rectInGroupSpace(), before.origin.x, before.origin.y, before.size.width, before.size.height);
        // The default origin is 0 in an unflipped canvas and minus the height in a flipped one, as
        // in the first two cases. The third keeps its y of 20, which is not the default.
        EXPECT_EQ(g->hasDefaultOrigin(), c.version < 200);
    }
}

TEST_F(RectangularTest, TheFourteenAttributesFollowTheBaseOnes)
{
    auto g = newRect();
    const DLGraphicAttributeList all = g->attributes();
    // The base count comes from a plain graphic, so attributes added to the base class do not
    // break this test. Stopping here on a mismatch also keeps the subtraction of 14 below from
    // wrapping round.
    ASSERT_EQ(all.size(), DLGraphic().attributes().size() + 14);
    struct Expected {
        const char* name;
        const char* description;
        int type;
        const char* properties;
    };
    // One attribute can drive several properties: displayFrame covers four, a point or a size two.
    // The names need care: displayFrameOrigin is shown as Position and sets the anchor, while
    // position is shown as Offset and sets displayX and displayY.
    const Expected expected[] = {
        {"alpha", "Opacity", KXTypeNumber, "alpha"},
        {"displayAnchorX", "X", KXTypeNumber, "displayAnchorX"},
        {"displayAnchorY", "Y", KXTypeNumber, "displayAnchorY"},
        {"displayWidth", "Width", KXTypeNumber, "displayWidth"},
        {"displayHeight", "Height", KXTypeNumber, "displayHeight"},
        {"displayFrame", "Position & Size", KXTypeRect, "displayAnchorX,displayAnchorY,displayWidth,displayHeight"},
        {"displayFrameOrigin", "Position", KXTypePoint, "displayAnchorX,displayAnchorY"},
        {"displayFrameSize", "Size", KXTypeSize, "displayWidth,displayHeight"},
        {"position", "Offset", KXTypePoint, "displayX,displayY"},
        {"displayRotation", "Rotation", KXTypeNumber, "displayRotation"},
        {"displayScaleX", "Scale X", KXTypeNumber, "displayScaleX"},
        {"displayScaleY", "Scale Y", KXTypeNumber, "displayScaleY"},
        {"displayX", "Offset X", KXTypeNumber, "displayX"},
        {"displayY", "Offset Y", KXTypeNumber, "displayY"},
    };
    // The attributes of this class come after those of the base class, so the last 14 are
    // compared, order included.
    const std::size_t first = all.size() - 14;
    for (std::size_t i = 0; i < 14; ++i) {
        const auto& a = all[first + i];
        EXPECT_EQ(a->name(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(a->description(), QString::fromLatin1(expected[i].description));
        EXPECT_EQ(a->types(), std::vector<int>{expected[i].type});
        EXPECT_EQ(a->propertyKeys().join(QLatin1Char(',')), QString::fromLatin1(expected[i].properties));
    }
    // Every geometry property that can be bound has a limit, so a binding
    // stores legal values.
    for (std::size_t i = first; i < all.size(); ++i)
        for (const QString& key : all[i]->propertyKeys())
            EXPECT_TRUE(g->limitForProperty(key)) << key.toStdString();
}

TEST_F(RectangularTest, StyleTransferTakesOnlyTheSprings)
{
    // The source differs from a new graphic in alpha, frame and transform as well, so a transfer
    // that took more than the springs would show.
    auto source = unusualGraphic(*this, canvas);
    auto target = newRect();
    const platform::Rect frame = target->frame();
    target->takeStyleFromGraphic(*source);
    step();
    EXPECT_TRUE(target->flexibleMinX());
    EXPECT_FALSE(target->flexibleMaxX());
    EXPECT_FALSE(target->flexibleMinY());
    EXPECT_TRUE(target->flexibleMaxY());
    EXPECT_TRUE(target->flexibleWidth());
    EXPECT_TRUE(target->flexibleHeight());
    EXPECT_EQ(target->frame(), frame);
    EXPECT_EQ(target->alpha(), 1);
    // The springs change under one undo name of their own.
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Autoresizing Behavior"));

    // A plain graphic has no springs to give. The target keeps those of a new graphic: upper x and
    // lower y flexible, unlike the defaults for absent keys, where upper y is.
    auto plain = std::make_shared<DLGraphic>();
    auto other = newRect();
    other->takeStyleFromGraphic(*plain);
    EXPECT_FALSE(other->flexibleMinX());
    EXPECT_TRUE(other->flexibleMaxX());
    EXPECT_TRUE(other->flexibleMinY());
    EXPECT_FALSE(other->flexibleMaxY());
}
