// The walkers that read parameters, resource names, the canvas name and a
// listing out of a program without running it.

#include "QBXTestSupport.h"

#include "Quillbox/QBX/QBXInterpret.h"
#include "Quillbox/QBX/QBXWalkers.h"

#include "platform/ArchivedObjects.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qbxtest;
using platform::Value;

namespace {

// Pushes the three operands of the Version instruction in the order number, product text, canvas
// name. Returning the same builder lets callers chain, and the bytes land in p itself, so a caller
// may ignore the result, as most tests here do.
Program& header(Program& p, const QString& canvas = QStringLiteral("Canvas"))
{
    return p.num(0).string(QStringLiteral("Drawlume 1")).string(canvas).op(QBXInstructionVersion);
}

// Name, key and slot of a declaration.
Program& declare(Program& p, const char* name, quint32 slot)
{
    // The key is the name in lower case, so "Width" is declared with the key "width", and the
    // checks on identifier() rely on that. This only opens a declaration: the caller must still
    // push the bounds, if the kind has them, then the default, then the parameter instruction.
    return p.string(QString::fromLatin1(name)).string(QString::fromLatin1(name).toLower()).id(QBXInstructionIdentifier, slot);
}

// Unpacks a colour value so that whole colours can be compared in one check.
platform::RGBA rgbaOf(const Value& v)
{
    // A value that holds no colour gives -1 in all four components, which equals none of the
    // colours expected here. The comparison then fails with a readable result instead of reading
    // through a null pointer.
    auto c = v.objectAs<platform::ColorObject>();
    if (!c || !c->color())
        return {-1, -1, -1, -1};
    const platform::Color& color = *c->color();
    return {color.redComponent(), color.greenComponent(), color.blueComponent(), color.alphaComponent()};
}

} // namespace

// ---- parameters ------------------------------------------------------------

TEST(QBXParameters, NoneDeclaredAndTheWalkEndsAtTheFirstOtherInstruction)
{
    // An empty program is valid input and gives an empty list, even though it has no header.
    EXPECT_TRUE(QBXParameters(QByteArray(), platform::ColorSpace::SRGB).empty());

    Program p;
    header(p);
    p.num(1).id(QBXInstructionSet, 0);
    // A declaration after the first Set is not part of the parameter block.
    declare(p, "Late", 1).num(0).num(10).num(5).op(QBXInstructionParameterNumber);
    EXPECT_TRUE(QBXParameters(p.halt().bytes(), platform::ColorSpace::SRGB).empty());
}

TEST(QBXParameters, EveryKindWithDefaultsAndBounds)
{
    Program p;
    header(p);
    // A comment between the header and the declarations must not end the walk. If it did, the list
    // below would come back empty.
    p.stringOp(QBXInstructionComment, QStringLiteral("parameters"));
    // Kinds with bounds take their operands in the order lowest, highest, default. Here 0, 100 and
    // 50 must come out as min 0, max 100 and default 50, so swapping two pushes changes the
    // meaning without any error.
    declare(p, "Width", 0).num(0).num(100).num(50).op(QBXInstructionParameterNumber);
    declare(p, "Turn", 1).num(-180).num(180).num(45).op(QBXInstructionParameterAngle);
    // A boolean has no bounds, so the default is the one operand after the key. The same holds for
    // the text, colour, gradient, shadow and image declarations below, whose min and max stay null
    // values where the table checks them.
    declare(p, "On", 2).op(QBXInstructionYes).op(QBXInstructionParameterBool);
    declare(p, "Off", 3).op(QBXInstructionNo).op(QBXInstructionParameterBool);
    declare(p, "Title", 4).string(QStringLiteral("Hello")).op(QBXInstructionParameterString);
    declare(p, "Frame", 5).rect(0, 0, 1, 1).rect(0, 0, 500, 500).rect(0, 0, 100, 80).op(QBXInstructionParameterFrame);
    declare(p, "Spot", 6).point(-1, -2).point(10, 20).point(3, 4).op(QBXInstructionParameterPoint);
    declare(p, "Box", 7).size(0, 0).size(9, 9).size(5, 6).op(QBXInstructionParameterSize);
    declare(p, "Fill", 8).color(1, 0.5, 0, 1).op(QBXInstructionParameterColor);
    // The count given to MakeGradient is the number of stops, not of operands. With 2 it takes
    // four values: both colours first, then both locations.
    declare(p, "Ramp", 9).color(1, 0, 0, 1).color(0, 0, 1, 1).num(0).num(1).count(QBXInstructionMakeGradient, 2)
        .op(QBXInstructionParameterGradient);
    // The operands of a shadow are its colour, the two offset components and the blur radius, so
    // 2, -3 and 4 must come back as offset {2, -3} and blur 4.
    declare(p, "Glow", 10).color(0, 0, 0, 0.5).num(2).num(-3).num(4).op(QBXInstructionMakeShadow)
        .op(QBXInstructionParameterShadow);
    declare(p, "Image", 11).string(QStringLiteral("logo")).op(QBXInstructionMakeImage).op(QBXInstructionParameterImage);
    // The Set ends the parameter block, which leaves slots 0 to 11 as the twelve declarations
    // expected.
    p.num(1).id(QBXInstructionSet, 12);

    const QBXParameterList params = QBXParameters(p.halt().bytes(), platform::ColorSpace::SRGB);
    // This has to be an ASSERT, since the code below indexes the list up to 11.
    ASSERT_EQ(params.size(), 12u);

    // One row for each of the first eight parameters, in the order of declaration, so the row
    // index is also the index into params. Colour, gradient, shadow and image need a look inside
    // the value and are checked after the loop.
    struct Expected {
        unsigned type;
        const char* name;
        Value defaultItem, min, max;
    };
    const Expected expected[] = {
        {QBXInstructionParameterNumber, "Width", Value(50.0), Value(0.0), Value(100.0)},
        {QBXInstructionParameterAngle, "Turn", Value(45.0), Value(-180.0), Value(180.0)},
        {QBXInstructionParameterBool, "On", Value(1), Value(), Value()},
        {QBXInstructionParameterBool, "Off", Value(0), Value(), Value()},
        {QBXInstructionParameterString, "Title", Value(QStringLiteral("Hello")), Value(), Value()},
        {QBXInstructionParameterFrame, "Frame", Value(platform::Rect(0, 0, 100, 80)), Value(platform::Rect(0, 0, 1, 1)),
         Value(platform::Rect(0, 0, 500, 500))},
        {QBXInstructionParameterPoint, "Spot", Value(platform::Point{3, 4}), Value(platform::Point{-1, -2}),
         Value(platform::Point{10, 20})},
        {QBXInstructionParameterSize, "Box", Value(platform::Size{5, 6}), Value(platform::Size{0, 0}),
         Value(platform::Size{9, 9})},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(params[i]->type(), expected[i].type);
        EXPECT_EQ(params[i]->name(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(params[i]->identifier(), QString::fromLatin1(expected[i].name).toLower());
        EXPECT_TRUE(params[i]->defaultItem() == expected[i].defaultItem);
        // The type is compared as well, so that the result does not rest on how == treats values
        // of different types. Bool defaults, for one, are expected as the integers 1 and 0.
        EXPECT_EQ(params[i]->defaultItem().type(), expected[i].defaultItem.type());
        EXPECT_TRUE(params[i]->min() == expected[i].min);
        EXPECT_TRUE(params[i]->max() == expected[i].max);
    }

    EXPECT_EQ(rgbaOf(params[8]->defaultItem()), (platform::RGBA{1, 0.5, 0, 1}));
    EXPECT_EQ(params[8]->defaultItem().objectAs<platform::ColorObject>()->color()->colorSpace(),
              platform::ColorSpace::SRGB);

    // The gradient's lists run from the last stop to the first.
    const platform::ValueDictionary& ramp = params[9]->defaultItem().toDictionary();
    // Red at 0 was pushed before blue at 1, yet index 0 holds blue and 1.0. Both lists are
    // reversed together, so one index still means the same stop in each.
    const platform::ValueArray& colors = ramp.value(Value(QStringLiteral("colors"))).toArray();
    const platform::ValueArray& locations = ramp.value(Value(QStringLiteral("locations"))).toArray();
    ASSERT_EQ(colors.size(), 2u);
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(rgbaOf(colors[0]), (platform::RGBA{0, 0, 1, 1}));
    EXPECT_EQ(locations[0].toDouble(), 1.0);
    EXPECT_EQ(rgbaOf(colors[1]), (platform::RGBA{1, 0, 0, 1}));
    EXPECT_EQ(locations[1].toDouble(), 0.0);

    const platform::ValueDictionary& glow = params[10]->defaultItem().toDictionary();
    EXPECT_EQ(glow.value(Value(QStringLiteral("offset"))).toSize(), (platform::Size{2, -3}));
    EXPECT_EQ(glow.value(Value(QStringLiteral("blurRadius"))).toDouble(), 4.0);
    EXPECT_EQ(rgbaOf(glow.value(Value(QStringLiteral("color")))), (platform::RGBA{0, 0, 0, 0.5}));

    // The image parameter's default is its name.
    EXPECT_EQ(params[11]->defaultItem().type(), Value::Type::String);
    // MakeImage on "logo" leaves the text itself as the default. The walker does not need an image
    // of that name to exist.
    EXPECT_EQ(params[11]->defaultItem().toString(), QStringLiteral("logo"));
}

// The walkers and the interpreter check a declaration by one rule: each
// accepts exactly the defaults the other does, for every kind.
TEST(QBXParameters, WalkersAndInterpreterAcceptTheSameDefaults)
{
    // One default and the instruction that declares it. None of the kinds used in the table takes
    // bounds, so pushDefault can emit the whole operand list after the key.
    struct Case {
        const char* name;
        std::function<void(Program&)> pushDefault;
        unsigned instruction;
        bool accepted;
    };
    // The refused rows pair a default with the instruction of another kind. "image as a bare name"
    // and "string as an image" show that a text and an image made from the same text stay distinct
    // while the program is checked, although the image's default is reported as a text.
    const Case cases[] = {
        {"image from its name", [](Program& p) { p.string(QStringLiteral("logo")).op(QBXInstructionMakeImage); },
         QBXInstructionParameterImage, true},
        {"image as a bare name", [](Program& p) { p.string(QStringLiteral("logo")); }, QBXInstructionParameterImage,
         false},
        {"string as an image", [](Program& p) { p.string(QStringLiteral("logo")).op(QBXInstructionMakeImage); },
         QBXInstructionParameterString, false},
        {"shadow", [](Program& p) { p.color(0, 0, 0, 1).num(1).num(1).num(2).op(QBXInstructionMakeShadow); },
         QBXInstructionParameterShadow, true},
        {"shadow as a gradient",
         [](Program& p) { p.color(0, 0, 0, 1).num(1).num(1).num(2).op(QBXInstructionMakeShadow); },
         QBXInstructionParameterGradient, false},
        {"gradient",
         [](Program& p) { p.color(1, 0, 0, 1).color(0, 0, 1, 1).num(0).num(1).count(QBXInstructionMakeGradient, 2); },
         QBXInstructionParameterGradient, true},
        {"boolean", [](Program& p) { p.op(QBXInstructionNo); }, QBXInstructionParameterBool, true},
        {"number as a boolean", [](Program& p) { p.num(1); }, QBXInstructionParameterBool, false},
        {"colour", [](Program& p) { p.color(1, 0, 0, 1); }, QBXInstructionParameterColor, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        header(p);
        declare(p, "Value", 0);
        c.pushDefault(p);
        p.op(c.instruction);
        const QByteArray bytes = p.halt().bytes();
        // The program holds a single declaration, so the size of the list tells whether it was
        // accepted: 1 if taken, 0 if refused.
        EXPECT_EQ(QBXParameters(bytes, platform::ColorSpace::SRGB).size(), c.accepted ? 1u : 0u);
        // Stays in scope across run(), where the refused rows make the interpreter stop on a
        // failure.
        testsupport::ExpectSoftAssertions refusals;
        // Declared before the machine, which is built on arguments taken from it, so that it is
        // destroyed after the machine.
        auto context = scratchContext();
        QBXMachine machine(bytes, arguments(*context));
        machine.run();
        // The interpreter has no list to count, so its verdict is read from whether it stopped. An
        // accepted declaration must let it reach the Halt, a refused one must stop it.
        EXPECT_EQ(machine.stoppedOnFailure(), !c.accepted);
    }
}

TEST(QBXParameters, ColoursAreMadeInTheGivenSpace)
{
    Program p;
    header(p);
    declare(p, "Fill", 0).color(0.2, 0.4, 0.6, 1).op(QBXInstructionParameterColor);
    const QByteArray bytes = p.halt().bytes();
    // The program carries components without naming a colour space. The space comes from the
    // caller's argument, so the same kind of declaration that gave an sRGB colour above gives a
    // Display P3 one here.
    auto params = QBXParameters(bytes, platform::ColorSpace::DisplayP3);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]->defaultItem().objectAs<platform::ColorObject>()->color()->colorSpace(),
              platform::ColorSpace::DisplayP3);
}

// A malformed block ends the walk with the declarations read so far.
TEST(QBXParameters, MalformedProgramsStopWithWhatWasRead)
{
    // The tail is appended after one good declaration, so every row has the same correct result:
    // that declaration alone.
    struct Case {
        const char* what;
        std::function<void(Program&)> tail;
    };
    const Case cases[] = {
        {"default of the wrong type", [](Program& p) {
             declare(p, "Bad", 1).string(QStringLiteral("x")).num(1).num(2).op(QBXInstructionParameterNumber);
         }},
        {"stack underflow", [](Program& p) { p.num(1).op(QBXInstructionParameterNumber); }},
        {"version without header", [](Program& p) { p.op(QBXInstructionVersion); }},
        {"gradient count beyond the stack", [](Program& p) { p.count(QBXInstructionMakeGradient, 1000); }},
        {"image without a name", [](Program& p) { p.num(1).op(QBXInstructionMakeImage); }},
        {"truncated number", [](Program& p) { p.raw(QByteArray("\x14\x01\x02", 3)); }},
        {"truncated string", [](Program& p) { p.raw(QByteArray("\x3c\x08\x00\x00\x00\x41", 6)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
    header(p);
        declare(p, "Good", 0).num(0).num(10).num(5).op(QBXInstructionParameterNumber);
        c.tail(p);
        // The bytes are taken without a Halt, so the truncated rows really end in the middle of an
        // operand. A Halt byte would otherwise count towards the missing data.
        const auto params = QBXParameters(p.bytes(), platform::ColorSpace::SRGB);
        // One entry shows two things: the damage did not discard what was read before it, and no
        // half-read declaration was added.
        ASSERT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0]->name(), QStringLiteral("Good"));
    }
}

// ---- external resources and canvas name ---------------------------------

TEST(QBXExternalResourceIdentifiers, NamedLookupsAndSymbolKeys)
{
    // The resulting list keeps the order of first use, so the lookups below are laid out in the
    // order of the expected names.
    Program p;
    header(p);
    // The same name is looked up again for another slot on the next line, but "Brand" may appear
    // just once in the result.
    p.string(QStringLiteral("Brand")).op(QBXInstructionColorWithName).id(QBXInstructionSet, 0);
    p.string(QStringLiteral("Brand")).op(QBXInstructionColorWithName).id(QBXInstructionSet, 1);
    // Four different instructions can use a text as a resource name here, and MakeImage counts as
    // a lookup just as ImageWithName does.
    p.string(QStringLiteral("Sky")).op(QBXInstructionGradientWithName).string(QStringLiteral("Drop"))
        .op(QBXInstructionShadowWithName).string(QStringLiteral("logo")).op(QBXInstructionMakeImage)
        .string(QStringLiteral("icon")).op(QBXInstructionImageWithName);
    // The name of a symbol is written with a leading dot, which is removed: ".Badge" is listed as
    // "Badge". The name is the operand pushed last, directly before SymbolDraw.
    p.op(QBXInstructionNo).num(1).string(QStringLiteral(".Badge")).count(QBXInstructionSymbolDraw, 0);
    // A lookup whose name came from elsewhere adds nothing; a text is used once.
    p.id(QBXInstructionId, 0).op(QBXInstructionColorWithName).op(QBXInstructionShadowWithName);
    // These instructions carry operands of different lengths, and the walk must step over each
    // correctly to stay aligned. The text of a comment is not on the stack, so the colour lookup
    // after it must not report "Comment" as a name.
    p.exactDouble(1.5).byteOp(QBXInstructionEnumLineCap, 2).jump(QBXInstructionJump, 0)
        .stringOp(QBXInstructionComment, QStringLiteral("Comment")).op(QBXInstructionColorWithName);

    const auto names = QBXExternalResourceIdentifiers(p.halt().bytes());
    // Copied into a QStringList so that order and content are compared together.
    const QStringList got(names.begin(), names.end());
    EXPECT_EQ(got, (QStringList{QStringLiteral("Brand"), QStringLiteral("Sky"), QStringLiteral("Drop"),
                                QStringLiteral("logo"), QStringLiteral("icon"), QStringLiteral("Badge")}));
}

TEST(QBXExternalResourceIdentifiers, StopsAtDamage)
{
    Program p;
    // The name was complete before the damage, so it stays in the result. There is no header here,
    // as this walker does not require one.
    p.string(QStringLiteral("Brand")).op(QBXInstructionColorWithName).raw(QByteArray("\xff\x3c", 2));
    EXPECT_EQ(QBXExternalResourceIdentifiers(p.bytes()).size(), 1u);

    Program truncated;
    // The text is cut short, so no name comes out of it although a lookup instruction was
    // appended.
    truncated.raw(QByteArray("\x3c\x40\x00\x00\x00\x41\x00", 7)).op(QBXInstructionColorWithName);
    EXPECT_EQ(QBXExternalResourceIdentifiers(truncated.bytes()).size(), 0u);
}

TEST(QBXCanvasName, HeaderOrEmpty)
{
    // Round trip: the name given when the header is built is the one read back.
    EXPECT_EQ(QBXBytecodeHeader(QStringLiteral("Main Canvas"))->canvasName(), QStringLiteral("Main Canvas"));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // A number stands where the canvas name belongs. The first text must not be returned in its
    // place.
    Program oneString;
    oneString.num(0).string(QStringLiteral("Drawlume")).num(1);
    Program noNumber;
    noNumber.string(QStringLiteral("a")).string(QStringLiteral("b"));
    // The first text is whole and the second is cut, so the walker gets as far as the canvas name
    // itself before it fails.
    Program truncated;
    truncated.num(0).string(QStringLiteral("a")).raw(QByteArray("\x3c\x10\x00\x00\x00", 5));
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one string", oneString.bytes()},
        {"no number first", noNumber.bytes()},
        {"truncated name", truncated.bytes()},
        {"number cut short", QByteArray("\x14\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Qt treats a null and an empty QString as equal, so this check accepts either as "no
        // name".
        EXPECT_EQ(QBXCanvasName(c.bytes), QString());
    }
}

// ---- listing -----------------------------------------------------------------

TEST(QBXPrettyPrint, Renderings)
{
    // The position in the list is the slot number: slot 0 prints as "width" and slot 1 as "path".
    const QStringList names{QStringLiteral("width"), QStringLiteral("path")};
    struct Case {
        const char* what;
        std::function<void(Program&)> build;
        // Null means that no names are known, and variables then print by slot, as in "var7". With
        // a list, a named variable is set with "var " before its name, while a slot past the end
        // of the list falls back to the numbered form.
        const QStringList* names;
        const char* expected;
    };
    const Case cases[] = {
        {"named set", [](Program& p) { p.exactDouble(1.5).num(2).op(QBXInstructionMul).id(QBXInstructionSet, 0); },
         &names, "var width = (1.500000 * 2.000000)\n"},
        {"unnamed set", [](Program& p) { p.num(-3).op(QBXInstructionUnaryMinus).id(QBXInstructionSet, 7); }, nullptr,
         "var7 = --3.000000\n"},
        {"index beyond the names", [](Program& p) { p.id(QBXInstructionId, 9).id(QBXInstructionSet, 5); }, &names,
         "var5 = var9\n"},
        {"operators", [](Program& p) {
             // Operators build text on a stack, and the value pushed first becomes the left
             // operand. 1 and 2 give (1 % 2), adding 3 gives ((1 % 2) <= 3), and YES is joined on
             // the right before not() wraps it all. The parentheses keep this grouping visible.
             p.num(1).num(2).op(QBXInstructionMod).num(3).op(QBXInstructionLessOrEq).op(QBXInstructionYes)
                 .op(QBXInstructionAnd).op(QBXInstructionNot).id(QBXInstructionSet, 0);
         },
         nullptr, "var0 = not((((1.000000 % 2.000000) <= 3.000000) && YES))\n"},
        {"functions", [](Program& p) {
             // Each function wraps the text already on the stack: sqrt(4) becomes the first
             // argument of max, and that result the first argument of atan2. Nothing is computed,
             // so the listing shows the calls and not their values.
             p.num(4).op(QBXInstructionSqrt).num(1).op(QBXInstructionMax).num(2).op(QBXInstructionAtan2)
                 .op(QBXInstructionMakeStringFromNum).string(QStringLiteral("px")).op(QBXInstructionConcat)
                 .id(QBXInstructionSet, 0);
         },
         nullptr, "var0 = [stringFromNumber(atan2(max(sqrt(4.000000), 1.000000), 2.000000)) stringByAppendingString: px]\n"},
        {"geometry", [](Program& p) {
             p.point(1, 2).op(QBXInstructionPointAccessY).num(1).op(QBXInstructionMakeSize).op(QBXInstructionSizeAccessWidth)
                 .id(QBXInstructionSet, 0).rect(0, 0, 4, 5).op(QBXInstructionRectGetMidX).id(QBXInstructionSet, 1);
         },
         nullptr, "var0 = (makeSize((makePoint(1.000000, 2.000000)).y, 1.000000)).width\n"
                  "var1 = RectGetMidX(MakeRect(0.000000, 0.000000, 4.000000, 5.000000))\n"},
        {"enumerations and comments", [](Program& p) {
             // The operand of an enumeration is printed as its raw number. Comments and warnings
             // write their line directly and leave the stack alone.
             p.byteOp(QBXInstructionEnumBlendMode, 3).op(QBXInstructionContextSetBlendMode)
                 .stringOp(QBXInstructionComment, QStringLiteral("note")).stringOp(QBXInstructionWarning, QStringLiteral("odd"));
         },
         nullptr, "ContextSetBlendMode(blendMode(3))\n// note\n// WARNING: odd\n"},
        {"scopes and jumps", [](Program& p) {
             // Begin indents the lines after it by four spaces, and End steps back before printing
             // itself, so the pair lines up. Jumps print their offset and are not followed, which
             // is why even the backward jump by -4 cannot loop the listing. The two numbers before
             // it are not part of the text.
             p.op(QBXInstructionBegin).op(QBXInstructionYes).jump(QBXInstructionJumpIfNo, 12).op(QBXInstructionBegin)
                 .num(1).num(2).jump(QBXInstructionJump, -4).op(QBXInstructionEnd).op(QBXInstructionEnd);
         },
         nullptr, "Begin()\n    if !(YES) jump(12)\n    Begin()\n        jump(-4)\n    End()\nEnd()\n"},
        {"gradient", [](Program& p) {
             // The count of 2 takes four texts off the stack, and they are printed in the order
             // they were pushed, unlike the reversed lists that QBXParameters gives.
             p.string(QStringLiteral("a")).op(QBXInstructionColorWithName).string(QStringLiteral("b"))
                 .op(QBXInstructionColorWithName).num(0).num(1).count(QBXInstructionMakeGradient, 2)
                 .id(QBXInstructionSet, 0);
         },
         nullptr, "var0 = MakeGradient(ColorWithName(a), ColorWithName(b), 0.000000, 1.000000)\n"},
        {"path drawing keeps the path", [](Program& p) {
             // MakePath is pushed once and stays on the stack while the path instructions take
             // just their own operands. The fill and the clip both print it again, and the final
             // Set finds it still there to store.
             p.op(QBXInstructionMakePath).num(1).num(2).op(QBXInstructionPathMoveTo).op(QBXInstructionPathClose)
                 .color(0, 0, 0, 1).op(QBXInstructionPathDrawFill).op(QBXInstructionContextClip)
                 .id(QBXInstructionSet, 1);
         },
         &names, "PathMoveTo(1.000000, 2.000000)\nPathClose()\n"
                 "PathDrawFill(MakeColor(0.000000, 0.000000, 0.000000, 1.000000), MakePath())\n"
                 "ContextClip(MakePath())\nvar path = MakePath()\n"},
        {"symbol", [](Program& p) {
             // Pushed first are the key and value pairs, then the flag, the number and the name.
             // The count of 2 covers the pairs alone. They print from the last pushed to the
             // first, so "on" comes before "size".
             p.string(QStringLiteral("size")).num(3).string(QStringLiteral("on")).op(QBXInstructionYes)
                 .op(QBXInstructionNo).num(2).string(QStringLiteral(".Badge")).count(QBXInstructionSymbolDraw, 2);
         },
         nullptr, "SymbolDraw(2.000000, .Badge, NO, on: YES, size: 3.000000)\n"},
        {"header and halt", [](Program& p) {
             // Version is rendered as a comment line, while Halt prints like an ordinary call.
             p.num(0).string(QStringLiteral("Drawlume 1")).string(QStringLiteral("C")).op(QBXInstructionVersion).halt();
         },
         nullptr, "// Version(0.000000, Drawlume 1, C)\nHalt()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        c.build(p);
        EXPECT_EQ(QBXPrettyPrint(p.bytes(), c.names), QString::fromUtf8(c.expected));
    }
}

TEST(QBXPrettyPrint, DescriptionUsesTheProgramsNames)
{
    auto program = QBXBytecodeByJoining({QBXBytecodeWithNumber(1.5), QBXBytecodeWithNumber(2),
                                         QBXBytecodeWithInstruction(QBXInstructionMul),
                                         QBXBytecodeWithIdentifierIndex(QBXInstructionSet, 0)});
    // Before names are set the description falls back to slot numbers. The bytes are the same in
    // both checks, so the second difference comes from setIdentifiers alone.
    EXPECT_EQ(program->description(), QStringLiteral("var0 = (1.500000 * 2.000000)\n"));
    program->setIdentifiers({QStringLiteral("width")});
    EXPECT_EQ(program->description(), QStringLiteral("var width = (1.500000 * 2.000000)\n"));
}

TEST(QBXPrettyPrint, LeftoversAndUnknownBytesAreLogged)
{
    testsupport::LogCapture log;
    Program p;
    p.num(1).num(2).op(QBXInstructionContextSave);
    EXPECT_EQ(QBXPrettyPrint(p.bytes(), nullptr), QStringLiteral("ContextSave()\n"));
    // Values left on the stack do not show up in the text. They are logged after a heading line,
    // from the bottom of the stack to the top.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Error - non-empty stack"), QStringLiteral("1.000000"),
                                      QStringLiteral("2.000000")}));

    // The capture keeps adding lines, so it must be emptied before each new listing.
    log.lines.clear();
    Program unknown;
    // 254 is 0xfe in decimal. The length of an unknown instruction's operands cannot be known, so
    // the walk ends there and the ContextRestore behind it is not listed.
    unknown.op(QBXInstructionContextSave).raw(QByteArray("\xfe\x01", 2)).op(QBXInstructionContextRestore);
    EXPECT_EQ(QBXPrettyPrint(unknown.bytes(), nullptr), QStringLiteral("ContextSave()\n"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("unknown instruction: 254")});

    // Operators with nothing on the stack read empty texts; a count beyond the
    // stack and a truncated operand end the walk.
    struct Case {
        const char* what;
        std::function<void(Program&)> tail;
    };
    const Case cases[] = {
        {"symbol count", [](Program& p) { p.count(QBXInstructionSymbolDraw, 0xFFFFFFFF); }},
        {"gradient count", [](Program& p) { p.count(QBXInstructionMakeGradient, 1); }},
        {"cut operand", [](Program& p) { p.raw(QByteArray("\x06\x01", 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        Program damaged;
        // Add on an empty stack still yields "( + )", and Set consumes it, so the stack is empty
        // again when the damaged tail begins. Even a gradient count of 1 is then more than it
        // holds.
        damaged.op(QBXInstructionAdd).id(QBXInstructionSet, 0);
        c.tail(damaged);
        // The tail adds nothing to the text, and what was listed before it is kept. The largest
        // 32-bit count must not lead to reading past the stack either.
        EXPECT_EQ(QBXPrettyPrint(damaged.bytes(), nullptr), QStringLiteral("var0 = ( + )\n"));
        EXPECT_FALSE(log.lines.isEmpty());
    }
}

TEST(QBXDisassembleInstruction, OneLinePerInstruction)
{
    testsupport::LogCapture log;
    const QStringList names{QStringLiteral("width")};
    Program p;
    p.exactDouble(1.5).op(QBXInstructionNo);
    Program q;
    // num() stores 1.5 in a form of three bytes, whereas exactDouble() above takes nine. The Yes
    // after the Halt is there to show that the log stops at the Halt.
    q.num(1.5).id(QBXInstructionSet, 0).id(QBXInstructionId, 3).string(QStringLiteral("text"))
        .count(QBXInstructionMakeGradient, 2).byteOp(QBXInstructionEnumCorners, 5).halt().op(QBXInstructionYes);
    QBXDisassembleInstruction(q.bytes(), &names);
    // The figure on each line is the offset just after the instruction, not where it starts: 3
    // bytes for the number, then 5 for Set gives 8, and 5 for Id gives 13. Slot 3 has no name, so
    // it prints as a bare number.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("| 0003\tNumInt16 1.500000"), QStringLiteral("| 0008\tSet \"width\""),
                                      QStringLiteral("| 0013\tId 3"), QStringLiteral("| 0034\tMakeString text"),
                                      QStringLiteral("| 0039\tMakeGradient "), QStringLiteral("| 0041\tEnumCorners "),
                                      QStringLiteral("| 0042\tHalt ")}));

    // Without Halt the log ends with the program; a cut operand ends it too.
    log.lines.clear();
    QBXDisassembleInstruction(p.bytes(), nullptr);
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("| 0009\tNum 1.500000"), QStringLiteral("| 0010\tNo ")}));
    log.lines.clear();
    // The operand is cut, so no offset line is written, just the message that names the
    // instruction.
    QBXDisassembleInstruction(QByteArray("\x05\x01", 2), nullptr);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Id: operand past the end of the program")});
}
