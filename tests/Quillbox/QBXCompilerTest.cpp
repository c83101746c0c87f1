// The drawing-program compiler: the program's frame, the parameter table,
// the declarations with their order and fallbacks, frame declarations, the
// library-item and expression visitors, and a fixed-seed differential run of
// compiled expressions against the expression language's own evaluator.

#include "QBXTestSupport.h"
#include "codegen/CodegenTestSupport.h"

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using qbxtest::Program;

// A compiler that declares each frame as a comment with its name, so the
// order of frame declarations shows.
class FrameNamingCompiler : public QBXCompiler {
protected:
    // Replaces the frame's own declaration with one comment instruction, which a listing prints as
    // a line such as "// a". Frame order can then be checked as text, without comparing the code
    // inside a frame.
    QBXBytecodePtr declarationOfFrame(const GraphicPtr& frame) override
    {
        return QBXBytecodeWithString(QBXInstructionComment, frame->name());
    }
};

namespace {

// Stands for an open limit: the parameter kinds without a range declare minus and plus infinity as
// their minimum and maximum.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Plain byte search that knows nothing of instruction borders, so a hit may start inside an
// operand. An empty needle is found in every array, so a check that something is absent fails,
// rather than passes, when the fragment it looks for is empty.
bool contains(const QByteArray& haystack, const QByteArray& needle)
{
    return haystack.contains(needle);
}

// Turns a null fragment into an empty array, so that an expectation can compare or search bytes
// without testing the pointer first.
QByteArray programBytes(const QBXBytecodePtr& b)
{
    return b ? b->data() : QByteArray();
}

class QBXCompilerTest : public DocumentTest {
protected:
    // The base fixture comes first, because newDocument relies on it. Two tests call this again in
    // their body to start over with a fresh document, canvas and library, so each step here, the
    // visitor registration included, has to bear repetition.
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Badge"));
        library = document->library();
        QBXRegisterCompilerVisitors();
    }

    // The shape is given its canvas and name before it joins the root group, and from there
    // allGraphics picks it up. Compilers made before this call do not have the new shape in their
    // selection.
    std::shared_ptr<DLRectangle> addShape(const QString& name)
    {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(canvas);
        shape->setName(name);
        canvas->rootGroup()->addGraphic(shape);
        return shape;
    }
    // A variable that a shape on the canvas uses (a number directly, other
    // kinds through a number expression over them).
    std::shared_ptr<DLVariable> usedVariable(const QString& name, int kind, qint64 usage)
    {
        auto variable = library->addVariableWithName(name, kind);
        variable->setUsage(usage);
        // The shape is bound to this one. It stays the variable itself for kinds that are already
        // numbers, and becomes a second, expression variable for the others, because the alpha it
        // drives takes a number.
        std::shared_ptr<DLVariable> bound = variable;
        const QString identifier = variable->identifier();
        QString expression;
        // Reduces each non-number kind to a number. A text variable with the identifier value
        // gives "value.length", held by a new variable named valueUse. The text is built from the
        // identifier and not from the name, since expressions refer to items by identifier.
        switch (kind) {
        case DLVariable::KindCondition: expression = identifier + QStringLiteral(" ? 1 : 0"); break;
        case DLVariable::KindText: expression = identifier + QStringLiteral(".length"); break;
        case DLVariable::KindPoint:
        case DLVariable::KindRectangle: expression = identifier + QStringLiteral(".x"); break;
        case DLVariable::KindSize: expression = identifier + QStringLiteral(".width"); break;
        default: break;
        }
        if (!expression.isEmpty()) {
            bound = library->addVariableWithName(name + QStringLiteral("Use"), DLVariable::KindExpression);
            setExpression(bound, expression);
        }
        // Binding the alpha of a real shape makes the variable count as used by the canvas. The
        // caller gets the original variable back, not the expression wrapped around it, so that it
        // can still set the value to be declared.
        addShape(name + QStringLiteral("Shape"))->useVariable(bound, QStringLiteral("alpha"));
        return variable;
    }
    // Collects the selection at the moment of the call and leaves hidden graphics out. Shapes have
    // to be on the canvas before a compiler is made from it.
    DLObjectSet<DLGraphic> allGraphics() const
    {
        DLObjectSet<DLGraphic> selection;
        for (const auto& graphic : canvas->allNonHiddenGraphics())
            selection.insert(graphic);
        return selection;
    }
    // Each call makes a new compiler, whose identifier numbering and declaration requests start
    // from nothing. It has not generated its program yet; tests that read the program, parameters
    // or resources as a whole call generate themselves.
    QBXCompilerPtr compiler()
    {
        return QBXCompiler::codeForCanvas(canvas, allGraphics(), library, QString());
    }
    QBXBytecodePtr compile() { return QBXCompiler::bytecodeWithCanvas(canvas, allGraphics(), library, QString()); }
    // The readable listing of a fragment with the compiler's names.
    static QString listing(const QBXCompiler& code, const QBXBytecodePtr& fragment)
    {
        // The names are set on the joined bytecode and not on the argument. They are read from the
        // compiler here, after the caller has compiled the fragment, so identifiers first asked
        // for during that compilation have their names too.
        auto copy = QBXBytecodeByJoining({fragment});
        copy->setIdentifiers(code.identifiersForBytecode());
        return copy->description();
    }
    // Reports a failed parse as a test failure with the parser's message, then returns false so
    // the caller can stop. It does not end the test by itself.
    static bool setExpression(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        KXError error;
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        // A variable that is not of the expression kind has no expression provider. The cast then
        // gives null and the result is false, with no parser message to show.
        const bool ok = provider && provider->setExpression(text, {}, &error);
        EXPECT_TRUE(ok) << text.toStdString() << ": " << error.message().toStdString();
        return ok;
    }
    // The lookup's result is dereferenced straight away, so this needs the visitors registered in
    // SetUp.
    QBXCompiler_Variable& variables() { return *compilerVisitor<QBXCompiler_Variable>("DLVariable"); }
    template <class V>
    static V* compilerVisitor(const char* modelClass)
    {
        // Null comes back both for a model class without a visitor and for a visitor of another
        // type than V, so V has to match the class registered under that name.
        return dynamic_cast<V*>(QBXCompiler::codeGenClassOfModelClassNamed(QLatin1String(modelClass)));
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// ---------------------------------------------------------------- the program's frame

TEST_F(QBXCompilerTest, ProgramStartsWithTheHeaderAndEndsWithHalt)
{
    addShape(QStringLiteral("S"));
    const auto program = compile();
    ASSERT_TRUE(program);
    const QByteArray bytes = program->data();
    // Three header bytes plus one final byte make four; the check also guards the indexing below
    // against a shorter program.
    ASSERT_GE(bytes.size(), 4);
    // The first two bytes are one instruction, NumInt8 with the value 0, the same encoding the
    // percent limits use further down.
    EXPECT_EQ(uint8_t(bytes[0]), 0x17);
    EXPECT_EQ(uint8_t(bytes[1]), 0x00);
    EXPECT_EQ(uint8_t(bytes[2]), 0x3C);
    EXPECT_EQ(uint8_t(bytes.back()), 0x03);
    EXPECT_EQ(program->canvasName(), QStringLiteral("Badge"));
    // The program runs to its end without a failed check.
    auto context = qbxtest::scratchContext();
    // Beyond the bytes at both ends, the whole program is executed, so a broken jump or operand
    // length in between would show up as a failed check of the machine.
    QBXMachine machine(bytes, qbxtest::arguments(*context));
    machine.run();
    EXPECT_FALSE(machine.stoppedOnFailure());
}

TEST_F(QBXCompilerTest, TheGeneratorInterfaceNamesTheMainResourceAndRejectsUnknownVisitors)
{
    auto code = compiler();
    EXPECT_EQ(code->mainResource(), QStringLiteral("main.m"));
    EXPECT_EQ(code->resourceForCopy(), QStringLiteral("main.m"));
    // Has to run before the next expectation, which needs both the resource table and the program
    // that it fills.
    code->generate();
    EXPECT_EQ(code->resources().value(platform::Value(QStringLiteral("main.m"))).objectAs<QBXBytecode>(),
              code->program());
    // A model class without a visitor gives none, and the miss is not kept.
    EXPECT_EQ(code->codeGenClassOfObject(*library->nullItem()), nullptr);
    // This shape is newer than the compiler and not in its selection. Its visitor is found all the
    // same, because the lookup goes by the object's model class.
    auto shape = addShape(QStringLiteral("S"));
    EXPECT_EQ(code->codeGenClassOfObject(*shape), compilerVisitor<QBXCompilerVisitor>("DLRectangle"));
    EXPECT_NE(code->codeGenClassOfObject(*shape), nullptr);
    auto color = library->addColorWithName(QStringLiteral("Tint"), platform::Color::redColor());
    EXPECT_EQ(code->codeGenClassOfObject(*color), compilerVisitor<QBXCompilerVisitor>("DLColor"));
    // Checks that these suffixes are among the set, not that the set holds nothing else, so adding
    // a suffix does not break the test.
    const QSet<QString> suffixes = QBXCompiler::allIdentifierSuffixes();
    for (const char* suffix : {"Targets", "RGBA", "HSBA", "Colors", "Locations", "Offset", "BlurRadius", "WithOffset"})
        EXPECT_TRUE(suffixes.contains(QLatin1String(suffix))) << suffix;
}

TEST_F(QBXCompilerTest, IdentifiersAreNumberedInTheOrderFirstAsked)
{
    auto code = compiler();
    // The names are asked for against the alphabet, b before a, so a sorted table would fail.
    // Asking for b again must return 0 and add no third entry. A name's place in the list is its
    // index, which is how a listing turns an index back into a name.
    EXPECT_EQ(code->identifierIndexForIdentifier(QStringLiteral("b")), 0u);
    EXPECT_EQ(code->identifierIndexForIdentifier(QStringLiteral("a")), 1u);
    EXPECT_EQ(code->identifierIndexForIdentifier(QStringLiteral("b")), 0u);
    EXPECT_EQ(code->identifiersForBytecode(), QStringList({"b", "a"}));
    EXPECT_EQ(code->allIdentifiers(), QStringList({"b", "a"}));
}

TEST_F(QBXCompilerTest, NumberMessagesRoundToTheirPlacesAndRoundedSubtractsAConstant)
{
    struct Case {
        const char* what;
        QBXBytecodePtr fragment;
        double value;
        double tolerance;  // the encoding keeps two more places
    };
    // The digits tell rounding from cutting off: three places give 1.235 where cutting gives
    // 1.234, and five give 1.23457 where cutting gives 1.23456. The tolerances are also too narrow
    // for the unrounded number, which is about 0.0004 away from 1.235 against an allowed 0.00001.
    const double x = 1.234567891234567;
    const Case numbers[] = {
        {"1 place", QBXCompiler::prettyFloat1(x), 1.2, 1e-3},
        {"2 places", QBXCompiler::prettyFloat2(x), 1.23, 1e-4},
        {"2 places, always", QBXCompiler::alwaysFloat2(x), 1.23, 1e-4},
        {"3 places", QBXCompiler::prettyFloat3(x), 1.235, 1e-5},
        {"5 places", QBXCompiler::float5(x), 1.23457, 1e-7},
        {"12 places", QBXCompiler::fullPrettyFloat(x), 1.234567891235, 1e-14},
    };
    auto context = qbxtest::scratchContext();
    // A fragment has no halt at its end, so the machine is stepped to the fragment's length
    // instead of being run. If it finished early the result is NaN, which is neither near nor
    // equal to any expected value and so fails the check.
    const auto run = [&context](const QBXBytecodePtr& fragment) {
        QBXMachine machine(fragment->data(), qbxtest::arguments(*context));
        qbxtest::stepTo(machine, fragment->length());
        return machine.isFinished() ? std::nan("") : machine.stackItem(machine.top()).num();
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(run(c.fragment), c.value, c.tolerance);
    }
    // floor(e − c + 0.5), for e = 2.7.
    struct Rounding {
        double constant;
        QByteArray tail;  // after e
        double value;
    };
    // The code combines 0.5 − c into one constant before it emits anything. For 0.5 nothing is
    // left and Floor stands alone: floor(2.7) is 2. For 0 it adds 0.5, and floor(3.2) is 3. For
    // 1.25 it is −0.75, emitted as a subtraction of 0.75, and floor(1.95) is 1. In the bytes, 32
    // and 4b are 50 and 75 hundredths.
    const Rounding roundings[] = {
        {0.5, QByteArray::fromHex("21"), 2},                    // Floor
        {0, QByteArray::fromHex("163200 19 21"), 3},            // Floor(Add(e, 0.5))
        {1.25, QByteArray::fromHex("164b00 1a 21"), 1},         // Floor(Sub(e, 0.75))
    };
    const auto e = QBXBytecodeWithNumber(2.7);
    for (const Rounding& r : roundings) {
        SCOPED_TRACE(r.constant);
        const auto fragment = QBXCompiler::rounded(e, r.constant);
        // The byte comparison pins down which form was chosen, and the run below confirms that
        // this form has the right value. Either check alone would miss a mistake in the other.
        EXPECT_EQ(fragment->data(), e->data() + r.tail);
        EXPECT_EQ(run(fragment), r.value);
    }
}

// ---------------------------------------------------------------- parameters

TEST_F(QBXCompilerTest, ParametersDeclareTheirKindRangeAndDefault)
{
    // Each row pairs a setter for the model variable with the operands expected before the
    // Parameter instruction. Where the kind has a range the order is minimum, maximum, default.
    struct Case {
        const char* what;
        int kind;
        std::function<void(DLVariable&)> set;
        std::function<void(Program&)> values;
        unsigned op;
    };
    // Percent runs from 0 to 100 and fraction from 0 to 1, while number, angle and point are open
    // at both ends. Size starts at 1 by 1, and a rectangle's minimum joins an open origin with a
    // size of 1 by 1. Condition and text have no range and push just the default.
    const Case cases[] = {
        {"percent", DLVariable::KindPercent, [](DLVariable& v) { v.setDoubleValue(40); },
         [](Program& p) { p.num(0).num(100).num(40); }, QBXInstructionParameterNumber},
        {"fraction", DLVariable::KindFraction, [](DLVariable& v) { v.setDoubleValue(0.25); },
         [](Program& p) { p.num(0).num(1).num(0.25); }, QBXInstructionParameterNumber},
        {"number", DLVariable::KindNumber, [](DLVariable& v) { v.setDoubleValue(-7); },
         [](Program& p) { p.num(-kInf).num(kInf).num(-7); }, QBXInstructionParameterNumber},
        {"angle", DLVariable::KindAngle, [](DLVariable& v) { v.setDoubleValue(45); },
         [](Program& p) { p.num(-kInf).num(kInf).num(45); }, QBXInstructionParameterAngle},
        {"condition", DLVariable::KindCondition, [](DLVariable& v) { v.setBoolValue(true); },
         [](Program& p) { p.op(QBXInstructionYes); }, QBXInstructionParameterBool},
        {"text", DLVariable::KindText, [](DLVariable& v) { v.setStringValue(QStringLiteral("Go")); },
         [](Program& p) { p.string(QStringLiteral("Go")); }, QBXInstructionParameterString},
        {"point", DLVariable::KindPoint, [](DLVariable& v) { v.setPointValue({3, 4}); },
         [](Program& p) { p.point(-kInf, -kInf).point(kInf, kInf).point(3, 4); }, QBXInstructionParameterPoint},
        {"size", DLVariable::KindSize, [](DLVariable& v) { v.setSizeValue({5, 6}); },
         [](Program& p) { p.size(1, 1).size(kInf, kInf).size(5, 6); }, QBXInstructionParameterSize},
        {"rectangle", DLVariable::KindRectangle, [](DLVariable& v) { v.setRectValue(platform::Rect(1, 2, 3, 4)); },
         [](Program& p) { p.rect(-kInf, -kInf, 1, 1).rect(kInf, kInf, kInf, kInf).rect(1, 2, 3, 4); },
         QBXInstructionParameterRect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row with a fresh document, matched by the TearDown at the end of the loop.
        // Without it the parameters of earlier rows would still be on the canvas, and this row's
        // parameter could no longer count on index 0.
        SetUp();
        auto variable = usedVariable(QStringLiteral("value"), c.kind, DLLibraryItem::UsageParameter);
        // The value can be set after the variable is bound to its shape, because nothing is
        // compiled until further down.
        c.set(*variable);
        Program expected;
        // The first parameter always gets identifier index 0.
        expected.string(variable->name()).string(variable->identifier()).id(QBXInstructionIdentifier, 0);
        c.values(expected);
        expected.op(c.op);
        const QByteArray program = compile()->data();
        // The search covers the name, the identifier, its index, the limits, the default and the
        // closing instruction as one unbroken run, so an extra or swapped operand makes it fail.
        EXPECT_TRUE(contains(program, expected.bytes()));
        // A parameter is declared by its Parameter instruction alone.
        EXPECT_FALSE(contains(program, programBytes(QBXBytecodeWithIdentifierIndex(QBXInstructionSet, 0))));
        TearDown();
    }
}

TEST_F(QBXCompilerTest, InfiniteLimitsAreSinglePrecisionAndPercentLimitsAreSmallIntegers)
{
    // In the bytes below 17 is the NumInt8 opcode, followed by one byte of value: 00 for the
    // minimum and hex 64, which is 100, for the maximum.
    usedVariable(QStringLiteral("p"), DLVariable::KindPercent, DLLibraryItem::UsageParameter);
    const QByteArray program = compile()->data();
    // NumInt8 0, NumInt8 100.
    EXPECT_TRUE(contains(program, QByteArray::fromHex("170017 64")));
    // Starts over with a new document, so the percent parameter from above is not part of the
    // second program.
    SetUp();
    // Hex 15 opens a NumFloat with four bytes, lowest first. Minus infinity is FF800000 in single
    // precision and so appears as 00 00 80 ff, and plus infinity is 7F800000, which appears as 00
    // 00 80 7f.
    usedVariable(QStringLiteral("a"), DLVariable::KindAngle, DLLibraryItem::UsageParameter);
    // NumFloat −∞ then +∞ (little-endian single precision).
    EXPECT_TRUE(contains(compile()->data(), QByteArray::fromHex("150000 80ff 15 0000 807f")));
}

TEST_F(QBXCompilerTest, LibraryItemParametersCarryTheirValues)
{
    auto color = library->addColorWithName(QStringLiteral("Tint"), platform::Color::colorWithRed(1, 0.5, 0, 1));
    color->setUsage(DLLibraryItem::UsageParameter);
    // This colour is not a parameter itself. It reaches the program through the shadow, which
    // carries the colour as a value and not as a reference to it.
    auto shadowColor = library->addColorWithName(QStringLiteral("Dark"), platform::Color::colorWithRed(0, 0, 0, 0.5));
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), shadowColor, 1, -2, 3, 0.5);
    shadow->setUsage(DLLibraryItem::UsageParameter);
    auto image = library->addImageWithName(QStringLiteral("Icon"));
    image->setUsage(DLLibraryItem::UsageParameter);
    auto shape = addShape(QStringLiteral("S"));
    // Each of the three items is attached to a shape, so that the canvas uses it. Colour and image
    // both go into a fill, which holds one item, hence the second shape.
    shape->setFill(color);
    auto second = addShape(QStringLiteral("T"));
    second->setFill(image);
    second->setStrokeShadow(shadow);
    // The compiler is kept, instead of calling compile, because the expected bytes need the
    // identifier indexes that this very run gave out.
    const auto code = compiler();
    code->generate();
    const QByteArray program = code->program()->data();

    // Writes the three operands that open a parameter. The index is looked up after the run, so
    // the test does not depend on the order in which the three parameters are declared.
    const auto header = [&code](Program& p, const std::shared_ptr<DLLibraryItem>& item) {
        p.string(item->name()).string(item->identifier())
            .id(QBXInstructionIdentifier, code->identifierIndexes().value(item->identifier()));
    };
    Program colorParameter;
    header(colorParameter, color);
    colorParameter.color(1, 0.5, 0, 1).op(QBXInstructionParameterColor);
    EXPECT_TRUE(contains(program, colorParameter.bytes()));
    Program shadowParameter;
    header(shadowParameter, shadow);
    // The colour's alpha times the shadow's opacity.
    shadowParameter.color(0, 0, 0, 0.25).num(1).num(-2).num(3).op(QBXInstructionMakeShadow)
        .op(QBXInstructionParameterShadow);
    EXPECT_TRUE(contains(program, shadowParameter.bytes()));
    Program imageParameter;
    header(imageParameter, image);
    // An image parameter has no value in the program: its default is made from the identifier as a
    // string.
    imageParameter.string(image->identifier()).op(QBXInstructionMakeImage).op(QBXInstructionParameterImage);
    EXPECT_TRUE(contains(program, imageParameter.bytes()));
    // No Set declares a parameter colour again.
    EXPECT_FALSE(contains(program, programBytes(code->setOf(color->identifier(), nullptr))));
}

// ---------------------------------------------------------------- declarations

TEST_F(QBXCompilerTest, DeclarationsComeInTheirOrderWithWhatTheyNeedFirst)
{
    auto stop1 = library->addColorWithName(QStringLiteral("StopA"), platform::Color::redColor());
    auto stop2 = library->addColorWithName(QStringLiteral("StopB"), platform::Color::blueColor());
    auto gradient = library->addGradientWithName(QStringLiteral("Fade"), stop1, stop2);
    auto parent = library->addColorWithName(QStringLiteral("Base"), platform::Color::greenColor());
    auto derived = library->addColorWithName(QStringLiteral("Faded"), platform::Color::greenColor());
    // With a parent set, the colour is declared as an operation on that parent and its own green
    // is not used. Operation 2 with the amount 0.5 compiles to ColorWithAlpha, as the bytes at the
    // end of the test show.
    derived->setParentColor(parent);
    derived->setOperation(2);
    derived->setOperationAmount(0.5);
    // Shares StopA with the gradient. The colour is needed twice and yet must be declared once,
    // since the expected list holds it a single time.
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), stop1, 1, 1, 2, 1);
    auto image = library->addImageWithName(QStringLiteral("Icon"));
    auto code = compiler();
    // Requests as the graphic visitors make them, in an order of their own.
    code->setImageNeedsDeclaration(image);
    // Only the gradient is requested, not its two stops; likewise the request below names the
    // derived colour and not its parent. The compiler has to find what these depend on by itself.
    code->setGradientNeedsDeclaration(gradient);
    code->setColorNeedsDeclaration(derived);
    code->setShadowNeedsDeclaration(shadow);
    const QString text = listing(*code, code->declarations());
    QStringList order;
    // Takes the second word of a line such as "var tint = ...", which is the declared identifier.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        order << line.section(QLatin1Char(' '), 1, 1);
    // Colours (a parent before the colour derived from it, stops before the
    // gradient needing them), then gradients, shadows and images.
    QStringList expected;
    for (const auto& item : std::vector<std::shared_ptr<DLLibraryItem>>{stop1, stop2, parent, derived, gradient, shadow,
                                                                        image})
        expected << item->identifier();
    EXPECT_EQ(order, expected) << text.toStdString();

    // Alpha 0.5 of the parent: ColorWithAlpha(Id Base, NumInt16 50).
    Program faded;
    // The raw bytes are a NumInt16 that counts hundredths: hex 32 is 50, so 0.5.
    faded.id(QBXInstructionId, code->identifierIndexes().value(parent->identifier()))
        .raw(QByteArray::fromHex("163200"))
        .op(QBXInstructionColorWithAlpha)
        .id(QBXInstructionSet, code->identifierIndexes().value(derived->identifier()));
    // Asks for the declarations a second time, so the first call must not use up the requests or
    // the items already declared.
    EXPECT_TRUE(contains(code->declarations()->data(), faded.bytes()));
}

TEST_F(QBXCompilerTest, UsageDecidesHowAnItemIsDeclared)
{
    struct Case {
        const char* what;
        qint64 usage;
        const char* expected;
    };
    // A local item is built from its values, a style class is fetched by name at run time, and a
    // parameter yields no declaration here because its Parameter instruction already sets it.
    const Case cases[] = {
        {"local", DLLibraryItem::UsageLocal, "var tint = MakeColor(1.000000, 0.500000, 0.250000, 1.000000)\n"},
        {"style class", DLLibraryItem::UsageStyleClass, "var tint = ColorWithName(tint)\n"},
        {"parameter", DLLibraryItem::UsageParameter, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The colour from the first round is used again with another usage. Adding one more Tint
        // in each round could change the identifier, and the expected texts rely on it being tint.
        auto color = library->colors().empty() ? nullptr : library->colors().back();
        if (!color || color->name() != QLatin1String("Tint"))
            color = library->addColorWithName(QStringLiteral("Tint"), platform::Color::colorWithRed(1, 0.5, 0.25, 1));
        color->setUsage(c.usage);
        // A new compiler for each usage, so that a request or declaration from the round before
        // cannot carry over.
        auto code = compiler();
        code->setColorNeedsDeclaration(color);
        ASSERT_EQ(color->identifier(), QStringLiteral("tint"));
        EXPECT_EQ(listing(*code, code->declarations()), QString::fromUtf8(c.expected));
    }
}

TEST_F(QBXCompilerTest, ABasicColourIsDeclaredWithThreePlaceComponents)
{
    auto color = library->addColorWithName(QStringLiteral("Tint"), platform::Color::colorWithRed(1, 0.5, 0.25, 1));
    // In the expected bytes hex 32 is 50 hundredths and hex 19 is 25 hundredths, the 0.5 and 0.25
    // of the colour, while 1 fits a NumInt8. 78 is MakeColor, and 06 is Set with the index 0 in
    // four bytes.
    auto code = compiler();
    auto* colors = compilerVisitor<QBXCompiler_Color>("DLColor");
    // MakeColor(17 01, 16 32 00, 16 19 00, 17 01), then Set.
    EXPECT_EQ(colors->declarationOfColor(color, *code)->data(), QByteArray::fromHex("1701 163200 161900 1701 78 0600000000"));
    // Derived unchanged: the parent's usage itself.
    auto same = library->addColorWithName(QStringLiteral("Same"), platform::Color::redColor());
    same->setParentColor(color);
    // With this operation the expression is just the parent's identifier. The red given to the
    // colour itself must not appear, and no new colour is built. Unlike declarationOfColor,
    // expressionOfColor adds no Set.
    same->setOperation(6);
    EXPECT_EQ(colors->expressionOfColor(same, *code)->data(), programBytes(code->idOf(color->identifier())));
}

TEST_F(QBXCompilerTest, MissingItemsAreDeclaredOnlyWhenNamedAndFirstInTheirBlock)
{
    auto stop1 = library->addColorWithName(QStringLiteral("StopA"), platform::Color::redColor());
    auto gradient = library->addGradientWithName(QStringLiteral("Fade"), stop1, stop1);
    auto subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
    {
        // First run: no expression names a missing item, so none may be declared, even though a
        // gradient is.
        auto code = compiler();
        code->setGradientNeedsDeclaration(gradient);
        EXPECT_FALSE(listing(*code, code->declarations()).contains(QStringLiteral("missing")));
    }
    ASSERT_TRUE(setExpression(subject, QStringLiteral("MISSING_GRADIENT")));
    // A new compiler is needed, as the one above has not seen the expression with the placeholder
    // name.
    auto code = compiler();
    code->setGradientNeedsDeclaration(gradient);
    // The result is thrown away. Compiling the expression is what tells the compiler that
    // MISSING_GRADIENT has been named and must be declared.
    variables().nodeExpressionOfVariable(*subject, *code);
    const QStringList lines = listing(*code, code->declarations()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One stop colour, then the placeholder, then the user's gradient. The placeholder leads the
    // gradients and not the whole program, so the colours still come before it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("var ") + stop1->identifier() + QLatin1Char(' ')));
    EXPECT_EQ(lines[1], QStringLiteral("var missingGradient = MakeGradient(MakeColor(0.000000, 0.000000, 0.000000, "
                                       "1.000000), MakeColor(1.000000, 0.000000, 0.000000, 1.000000), 0.000000, "
                                       "1.000000)"));
    // The space after the identifier keeps a longer identifier with the same beginning from
    // matching.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("var ") + gradient->identifier() + QLatin1Char(' ')));
}

TEST_F(QBXCompilerTest, AParameterVariableIsSetOnlyOnAControlStateCanvas)
{
    // The pair shows both treatments side by side: n is a parameter and m is local, and on an
    // ordinary canvas just m gets a "var" line.
    auto n = usedVariable(QStringLiteral("n"), DLVariable::KindPercent, DLLibraryItem::UsageParameter);
    n->setDoubleValue(30);
    auto local = usedVariable(QStringLiteral("m"), DLVariable::KindNumber, DLLibraryItem::UsageLocal);
    local->setDoubleValue(2);
    {
        auto code = compiler();
        code->generate();
        const QString text = code->program()->description();
        EXPECT_FALSE(text.contains(QStringLiteral("var n = "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("var m = 2.000000"))) << text.toStdString();
    }
    // With the desk set to a control the canvas has no parameters left. The value of n must then
    // come from a normal declaration holding its stored 30, or the program would use n without
    // setting it.
    canvas->desk()->setControl(1);
    // The switch above comes before this compiler is made. The list of parameters does not wait
    // for generate: the frame test below reads it before generating.
    auto code = compiler();
    code->generate();
    EXPECT_TRUE(code->parameters().empty());
    EXPECT_TRUE(code->program()->description().contains(QStringLiteral("var n = 30.000000")));
    canvas->desk()->setControl(0);
}

TEST_F(QBXCompilerTest, AParameterFrameIsNotDeclaredAgainButItsNestedFramesAre)
{
    // On an unflipped canvas graphics at their default origin are untransformed.
    canvas->setIsFlipped(false);
    // The outer frame spans 400 by 400 and encloses both others. The rectangle inA starts at 20,
    // 20 inside frame a, which covers 10 to 110, and inB at 210, 20 inside frame b, which covers
    // 200 to 300 across.
    auto outer = addFrameAt(canvas, QStringLiteral("outer"), 0, 0, 400, 400);
    addFrameAt(canvas, QStringLiteral("a"), 10, 10, 100, 100);
    addFrameAt(canvas, QStringLiteral("b"), 200, 10, 100, 100);
    addRect(canvas, QStringLiteral("inA"), 20, 20);
    addRect(canvas, QStringLiteral("inB"), 210, 20);
    // Built and initialised by hand, because the helper compiler goes through QBXCompiler's own
    // factory, which knows nothing of this subclass.
    auto code = std::make_shared<FrameNamingCompiler>();
    code->initWithCanvas(canvas, allGraphics(), library);
    // Of the three frames the outermost alone becomes a parameter, and that is settled before
    // generate runs.
    ASSERT_EQ(code->parameters().size(), 1u);
    EXPECT_EQ(code->parameters().front().get(), outer.get());
    code->generate();
    EXPECT_EQ(code->identifierIndexes().value(outer->identifier()), 0u);
    const QString text = code->program()->description();
    // The parameter frame is set by its caller, so a declaration here would overwrite the value
    // passed in. The naming subclass would show such a declaration as a comment with the frame's
    // name.
    EXPECT_FALSE(text.contains(QStringLiteral("// outer"))) << text.toStdString();
    // The nested frames come from a stack: the last child pushed comes first.
    EXPECT_EQ(code->declarationsOfFrames()->description(), QStringLiteral("// a\n// b\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("// a\n// b\n")));
}

// ---------------------------------------------------------------- library-item visitors

TEST_F(QBXCompilerTest, GradientStopsAddABlendAtEveryMidpointThatIsNotHalfway)
{
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithRed(1, 0, 0, 1));
    auto blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithRed(0, 0, 1, 1));
    auto gradient = library->addGradientWithName(
        QStringLiteral("Fade"), std::vector<std::shared_ptr<DLLibraryItem>>{red, blue}, std::vector<double>{0, 1});
    auto* gradients = compilerVisitor<QBXCompiler_Gradient>("DLGradient");
    auto code = compiler();
    std::vector<QBXBytecodePtr> colors;
    std::vector<QBXBytecodePtr> locations;
    // The step between the stops is still at its halfway default, where a plain gradient already
    // blends correctly, so just the two stops come out.
    gradients->getGradientColors(&colors, &locations, *gradient, false, *code);
    EXPECT_EQ(colors.size(), 2u);

    // Moves the midpoint to 0.3. The half-and-half blend then has to be reached at 0.3 instead of
    // 0.5, which a two-stop gradient cannot express, so a third colour is put between the stops.
    gradient->linearitySteps().front()->setLocation(0.3);
    // The same vectors are passed again without being cleared. Three entries and not five means
    // the visitor replaces their contents.
    gradients->getGradientColors(&colors, &locations, *gradient, false, *code);
    ASSERT_EQ(colors.size(), 3u);
    // The colour in the middle is a blend of both stops at 50 hundredths, computed by the program
    // from the two identifiers, so it follows the stops if their values change at run time.
    Program blend;
    blend.id(QBXInstructionId, code->identifierIndexForIdentifier(red->identifier()))
        .raw(QByteArray::fromHex("163200"))
        .id(QBXInstructionId, code->identifierIndexForIdentifier(blue->identifier()))
        .op(QBXInstructionColorBlend);
    EXPECT_EQ(colors[1]->data(), blend.bytes());
    EXPECT_EQ(locations[1]->data(), QByteArray::fromHex("161e00"));  // 0.3
    // With constants forced the midpoint is the halfway colour.
    gradients->getGradientColors(&colors, &locations, *gradient, true, *code);
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[1]->data(), QBXCompiler_Color::colorExpressionOfNSColor(platform::Color::colorWithRed(0.5, 0, 0.5, 1))->data());
}

TEST_F(QBXCompilerTest, ShadowOpacityScalesTheColoursAlpha)
{
    auto custom = library->addColorWithName(QStringLiteral("Ink"), platform::Color::blackColor());
    // The list is tested for being empty before front is called; the assertion below then ends the
    // test, since a row of the table needs such a colour.
    const auto system = library->systemColors().empty() ? nullptr : library->systemColors().front();
    ASSERT_TRUE(system);
    auto* shadows = compilerVisitor<QBXCompiler_Shadow>("DLShadow");
    struct Case {
        const char* what;
        std::shared_ptr<DLColor> color;
        double opacity;
        // Writes just the colour part of the shadow. It gets the compiler too, because the
        // colour's index belongs to that run.
        std::function<void(Program&, QBXCompiler&)> colorCode;
    };
    const auto id = [](Program& p, QBXCompiler& code, const DLColor& c) {
        p.id(QBXInstructionId, code.identifierIndexForIdentifier(c.identifier()));
    };
    const Case cases[] = {
        {"opaque", custom, 1, [&](Program& p, QBXCompiler& code) { id(p, code, *custom); }},
        {"user colour", custom, 0.5,
         [&](Program& p, QBXCompiler& code) {
             // The identifier is pushed twice. One copy is consumed to read the alpha, which is
             // multiplied by 0.5, and the other stays below it on the stack as the colour that
             // ColorWithAlpha changes. The product is computed at run time, so it holds for
             // whatever alpha the colour has by then.
             id(p, code, *custom);
             id(p, code, *custom);
             p.op(QBXInstructionColorAccessAlpha).num(0.5).op(QBXInstructionMul).op(QBXInstructionColorWithAlpha);
         }},
        {"system colour", system, 0.5,
         [&](Program& p, QBXCompiler& code) {
             // For a system colour the opacity is set as the alpha directly, with no reading of
             // the colour's own alpha and no multiplication.
             id(p, code, *system);
             p.num(0.5).op(QBXInstructionColorWithAlpha);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round adds another shadow named Drop, so the test asks this shadow for its
        // identifier instead of writing one down.
        auto shadow = library->addShadowWithName(QStringLiteral("Drop"), c.color, 2, -3, 4, c.opacity);
        auto code = compiler();
        // Compiled before the expected bytes are put together, so the indexes asked for below are
        // those this declaration has already given out.
        const QByteArray declared = shadows->declarationsOfShadow(shadow, *code)->data();
        Program expected;
        c.colorCode(expected, *code);
        // Offset 2 and −3 and blur 4 follow the colour, in that order, whatever the opacity is.
        expected.num(2).num(-3).num(4).op(QBXInstructionMakeShadow)
            .id(QBXInstructionSet, code->identifierIndexForIdentifier(shadow->identifier()));
        EXPECT_EQ(declared, expected.bytes());
    }
}

TEST_F(QBXCompilerTest, ImagesAndFontsByUsage)
{
    auto image = library->addImageWithName(QStringLiteral("Icon"));
    auto* images = compilerVisitor<QBXCompiler_Image>("DLImage");
    auto code = compiler();
    // A plain declaration makes the image inside the program, while the global one looks it up by
    // name. Both bind the same identifier, so code using the image is the same in either case.
    EXPECT_EQ(listing(*code, images->declarationOfImage(image, *code)), QStringLiteral("var icon = MakeImage(icon)\n"));
    EXPECT_EQ(listing(*code, images->globalDeclarationOfImage(image, *code)),
              QStringLiteral("var icon = ImageWithName(icon)\n"));
    // Asking for an image's declaration adds its files to the resources.
    images->usageExpressionOfImage(image, nullptr, *code);
    EXPECT_FALSE(code->warnings().empty());

    auto font = DLFont::defaultFont();
    ASSERT_TRUE(font);
    auto* fonts = compilerVisitor<QBXCompiler_Font>("DLFont");
    Program expected;
    // The size arrives as ready bytecode and is placed between name and instruction unchanged, so
    // it could be any expression and not just a number.
    expected.string(font->nsFont().fontName()).num(12).op(QBXInstructionMakeFont);
    EXPECT_EQ(fonts->usageExpressionForSizeExpression(QBXBytecodeWithNumber(12), *font, *code)->data(),
              expected.bytes());
}

TEST_F(QBXCompilerTest, InnerShadowDrawsTheOpaqueShadowColourInALayer)
{
    auto color = library->addColorWithName(QStringLiteral("Ink"), platform::Color::blackColor());
    auto shadow = library->addShadowWithName(QStringLiteral("Inner"), color, 0, -1, 2, 1);
    auto shape = addShape(QStringLiteral("Button"));
    auto* shadows = compilerVisitor<QBXCompiler_Shadow>("DLShadow");
    auto code = compiler();
    const QString text = listing(*code, shadows->usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, *shape, *code));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Keeps the part of each line before its bracket. The test fixes the order of the drawing
    // calls and leaves their arguments open.
    QStringList statements;
    for (const QString& line : lines)
        statements << line.section(QLatin1Char('('), 0, 0);
    // Begin and end calls must pair up, and so must save and restore. The alpha is set before the
    // outer layer begins; shadow and blend mode are set inside it, before the inner layer that
    // contains the fill. Moving one of these across a layer border changes what it applies to.
    EXPECT_EQ(statements, QStringList({"ContextSave", "ContextClipRect", "ContextUnsetShadow", "ContextSetAlpha",
                                       "ContextBeginTransparencyLayer", "ContextSetShadow", "ContextSetBlendMode",
                                       "ContextBeginTransparencyLayer", "PathDrawFill",
                                       "ContextEndTransparencyLayer", "ContextEndTransparencyLayer",
                                       "ContextRestore"}))
        << text.toStdString();
    // The fill draws a path variable named after the shape, here its identifier with Path added,
    // so that name must have been given an index.
    EXPECT_TRUE(code->identifierIndexes().contains(shape->identifier() + QStringLiteral("Path")));
}

// ---------------------------------------------------------------- expressions

class QBXExpressionTest : public QBXCompilerTest {
protected:
    // Variables come after the base SetUp, which creates the library they go into. The names a, b,
    // c, t, p, s and r are written out in the expression tests and in the random generator below,
    // so renaming one here breaks both.
    void SetUp() override
    {
        QBXCompilerTest::SetUp();
        number(QStringLiteral("a"), 2);
        number(QStringLiteral("b"), 3);
        auto c = library->addVariableWithName(QStringLiteral("c"), DLVariable::KindCondition);
        c->setBoolValue(true);
        auto t = library->addVariableWithName(QStringLiteral("t"), DLVariable::KindText);
        t->setStringValue(QStringLiteral("Hi"));
        auto p = library->addVariableWithName(QStringLiteral("p"), DLVariable::KindPoint);
        p->setPointValue({1.5, -2});
        auto s = library->addVariableWithName(QStringLiteral("s"), DLVariable::KindSize);
        s->setSizeValue({4, 5.25});
        auto r = library->addVariableWithName(QStringLiteral("r"), DLVariable::KindRectangle);
        r->setRectValue(platform::Rect(1, 2, 30, 40));
        subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
        // One compiler serves the whole test, so indexes given out by one expression remain valid
        // for the next. It is created after the variables exist.
        code = compiler();
    }
    std::shared_ptr<DLVariable> number(const QString& name, double value)
    {
        auto v = library->addVariableWithName(name, DLVariable::KindNumber);
        v->setDoubleValue(value);
        return v;
    }
    // Stores the text in the subject variable, replacing the expression before it, and compiles
    // from there. The parsed form stays in the variable, which lets the differential run evaluate
    // the very expression it compiled. Null means the text did not parse.
    QBXBytecodePtr compileExpression(const QString& text)
    {
        if (!setExpression(subject, text))
            return nullptr;
        return variables().nodeExpressionOfVariable(*subject, *code);
    }
public:
    // Asking for an unknown name adds it, so tests call this after compiling; earlier calls would
    // shift the numbering. It is public because lambdas in the derived test classes call it
    // through a reference to this class, which protected access does not permit.
    quint32 index(const char* name) { return code->identifierIndexForIdentifier(QLatin1String(name)); }

protected:
    std::shared_ptr<DLVariable> subject;
    QBXCompilerPtr code;
};

TEST_F(QBXExpressionTest, ASumWithASineCompilesByteForByte)
{
    const auto compiled = compileExpression(QStringLiteral("a + sin(b)"));
    ASSERT_TRUE(compiled);
    // Hex 05 is Id with a four-byte index: 0 for a, then 1 for b, as the operands are compiled
    // from left to right.
    QByteArray expected = QByteArray::fromHex("05") + QByteArray::fromHex("00000000");
    expected += QByteArray::fromHex("05") + QByteArray::fromHex("01000000");
    expected += QByteArray::fromHex("14");
    // Degrees to radians: 180 into pi, rounded to twelve places. Sine takes degrees in the
    // expression language and radians in the machine, so the factor is part of the program.
    const double radians = 0.01745329252;
    expected += QByteArray(reinterpret_cast<const char*>(&radians), 8);
    // Mul, Sin, Add: the angle is converted, its sine taken, and the sum made last, with a waiting
    // at the bottom of the stack all the while.
    expected += QByteArray::fromHex("1b2519");
    EXPECT_EQ(compiled->data(), expected);
    EXPECT_EQ(code->identifiersForBytecode(), QStringList({"a", "b"}));
}

TEST_F(QBXExpressionTest, OperatorsAccessorsConstantsAndFunctions)
{
    struct Case {
        const char* source;
        // The fixture is passed in so that a row can look up identifier indexes. This happens
        // after the expression has been compiled, when the names are already numbered.
        std::function<void(Program&, QBXExpressionTest&)> expected;
    };
    const auto id = [](Program& p, QBXExpressionTest& t, const char* name) {
        p.id(QBXInstructionId, t.index(name));
    };
    const Case cases[] = {
        {"1 + 2", [](Program& p, QBXExpressionTest&) { p.num(1).num(2).op(QBXInstructionAdd); }},
        {"\"a\" + \"b\"", [](Program& p, QBXExpressionTest&) {
             // Both operands are strings, so the same plus sign becomes Concat and not Add; the
             // types of the operands decide.
             p.string(QStringLiteral("a")).string(QStringLiteral("b")).op(QBXInstructionConcat);
         }},
        {"r.origin.x", [&](Program& p, QBXExpressionTest& t) { id(p, t, "r"); p.op(QBXInstructionRectAccessX); }},
        {"p.x", [&](Program& p, QBXExpressionTest& t) { id(p, t, "p"); p.op(QBXInstructionPointAccessX); }},
        {"r.x", [&](Program& p, QBXExpressionTest& t) { id(p, t, "r"); p.op(QBXInstructionRectAccessX); }},
        {"r.size.height", [&](Program& p, QBXExpressionTest& t) { id(p, t, "r"); p.op(QBXInstructionRectAccessHeight); }},
        {"s.width", [&](Program& p, QBXExpressionTest& t) { id(p, t, "s"); p.op(QBXInstructionSizeAccessWidth); }},
        {"r.size", [&](Program& p, QBXExpressionTest& t) { id(p, t, "r"); p.op(QBXInstructionRectAccessSize); }},
        {"t.length", [&](Program& p, QBXExpressionTest& t) { id(p, t, "t"); p.op(QBXInstructionStringAccessLength); }},
        {"sin(90)", [](Program& p, QBXExpressionTest&) {
             // The conversion to radians comes before Sin and is not folded with the constant 90.
             p.num(90).exactDouble(0.01745329252).op(QBXInstructionMul).op(QBXInstructionSin);
         }},
        {"atan2(a, b)", [&](Program& p, QBXExpressionTest& t) {
             id(p, t, "a");
             id(p, t, "b");
             // Here the conversion follows the call, because it is the result that is an angle:
             // 180 divided by pi turns radians into degrees.
             p.op(QBXInstructionAtan2).exactDouble(57.295779513082).op(QBXInstructionMul);
         }},
        {"p != makePoint(1, 2)", [&](Program& p, QBXExpressionTest& t) {
             id(p, t, "p");
             // There is no unequal instruction in use here: inequality is the matching equality
             // followed by Not.
             p.point(1, 2).op(QBXInstructionEqualPoints).op(QBXInstructionNot);
         }},
        {"MISSING_COLOR != MISSING_COLOR", [&](Program& p, QBXExpressionTest& t) {
             id(p, t, "missingColor");
             id(p, t, "missingColor");
             // Colours are compared as objects, by identity and not by their components.
             p.op(QBXInstructionIdenticalObjects).op(QBXInstructionNot);
         }},
        {"PI", [](Program& p, QBXExpressionTest&) { p.exactDouble(3.14159265359); }},
        {"true", [](Program& p, QBXExpressionTest&) { p.op(QBXInstructionYes); }},
        {"YES", [](Program& p, QBXExpressionTest&) { p.op(QBXInstructionYes); }},
        {"0.1", [](Program& p, QBXExpressionTest&) { p.raw(QByteArray::fromHex("160a00")); }},
        {"-a % 2", [&](Program& p, QBXExpressionTest& t) {
             id(p, t, "a");
             // The minus belongs to a alone and is applied before the remainder, so this is (-a) %
             // 2.
             p.op(QBXInstructionUnaryMinus).num(2).op(QBXInstructionMod);
         }},
        {"!c", [&](Program& p, QBXExpressionTest& t) { id(p, t, "c"); p.op(QBXInstructionNot); }},
        {"makeGradient(MISSING_COLOR, MISSING_COLOR)", [&](Program& p, QBXExpressionTest& t) {
             id(p, t, "missingColor");
             id(p, t, "missingColor");
             // The colours alone are given, so the locations 0 and 1 are added for them. The
             // instruction carries the number of stops, here 2, which tells how many values belong
             // to it.
             p.num(0).num(1).count(QBXInstructionMakeGradient, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto compiled = compileExpression(QString::fromUtf8(c.source));
        ASSERT_TRUE(compiled);
        Program expected;
        c.expected(expected, *this);
        // Compared as spaced hex text, so a failure prints bytes that can be read.
        EXPECT_EQ(compiled->data().toHex(' '), expected.bytes().toHex(' '));
    }
}

TEST_F(QBXExpressionTest, NumberLiteralsAreRoundedToTwelvePlaces)
{
    // Literals longer than the parser takes come from older documents.
    const auto literal = KXNode::nodeWithTag(KXTagReal, platform::Value(0.123456789012345));
    Program expected;
    expected.exactDouble(0.123456789012);
    EXPECT_EQ(variables().nodeExpressionOfNode(literal.get(), nullptr, nullptr, *code)->data(), expected.bytes());
}

TEST_F(QBXExpressionTest, ConditionalsJumpOverTheBranchNotTaken)
{
    const auto compiled = compileExpression(QStringLiteral("c ? a : b + 1"));
    ASSERT_TRUE(compiled);
    // c, JumpIfNo over (Id a, Jump), Id a, Jump over the false part, false part.
    const QByteArray bytes = compiled->data();
    Program falsePart;
    // Put together first, since the jump over it needs its length: Id takes 5 bytes, the small
    // number 2 and Add 1, so 8.
    falsePart.id(QBXInstructionId, index("b")).num(1).op(QBXInstructionAdd);
    Program expected;
    // The distance 10 is Id a with 5 bytes plus the Jump after it with 5. When c is false,
    // execution thus lands on the false part and not on the Jump. Distances count from the end of
    // the jump instruction.
    expected.id(QBXInstructionId, index("c")).jump(QBXInstructionJumpIfNo, 10).id(QBXInstructionId, index("a"))
        .jump(QBXInstructionJump, qint32(falsePart.length())).raw(falsePart.bytes());
    EXPECT_EQ(bytes.toHex(' '), expected.bytes().toHex(' '));
    // The false part is compiled before the true part: b is named before a.
    EXPECT_LT(index("b"), index("a"));
}

TEST_F(QBXExpressionTest, WhatCannotBeCompiledBecomesAWarning)
{
    // Puts a function with this name into the library, and the call below is still reported as
    // unknown: a library function alone does not give the compiler anything to emit.
    auto function = library->addVariableWithName(QStringLiteral("twice"), DLVariable::KindFunction);
    struct Case {
        const char* source;
        const char* warning;
    };
    const Case cases[] = {
        {"IS_RETINA", "ExpressionOfNodeConstantCodeGenError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // An expression that parses but has no compiled form still gives a fragment, not null. It
        // holds a warning instruction with the text, so the surrounding program can be joined as
        // usual.
        const auto compiled = compileExpression(QString::fromUtf8(c.source));
        ASSERT_TRUE(compiled);
        EXPECT_EQ(compiled->data(), QBXBytecodeWithString(QBXInstructionWarning, QString::fromUtf8(c.warning))->data());
    }
    // Unknown functions, and calls with too few arguments, drop their arguments.
    auto* visitor = &variables();
    // The description is the warning line alone, which shows that the number given as the argument
    // has been dropped.
    EXPECT_EQ(visitor->functionExpressionForFunctionIdentifier(QStringLiteral("twice"), {QBXBytecodeWithNumber(1)},
                                                               nullptr, *code)->description(),
              QStringLiteral("// WARNING: Unknown function\n"));
    // A known function with one argument where two are needed takes the same path as an unknown
    // one.
    EXPECT_EQ(visitor->functionExpressionForFunctionIdentifier(QStringLiteral("min"), {QBXBytecodeWithNumber(1)},
                                                               nullptr, *code)->description(),
              QStringLiteral("// WARNING: Unknown function\n"));
    EXPECT_EQ(visitor->equalityExpressionForLeft(QBXBytecodeWithNumber(1), QBXBytecodeWithNumber(2), 12, true,
                                                 nullptr, *code)->description(),
              QStringLiteral("// WARNING: !FunctionExpressionForFunctionIdentifierCodeGenError!\n"));
    // No node: a warning, never an identifier.
    EXPECT_EQ(visitor->nodeExpressionOfNode(nullptr, nullptr, nullptr, *code)->description(),
              QStringLiteral("// WARNING: NodeExpressionOfNodeCodeGenError!\n"));
    // None of the failures above may leave a name behind, or the program would list identifiers
    // that nothing in it uses.
    EXPECT_TRUE(code->identifierIndexes().isEmpty());
    (void)function;
}

TEST_F(QBXExpressionTest, VariablesAreDeclaredByKind)
{
    struct Case {
        const char* what;
        int kind;
        std::function<void(DLVariable&)> set;
        QByteArray value;
    };
    // 45.06 rounds to 45.1, or 4510 hundredths, which is hex 119e and stored as 9e 11. 10.294
    // rounds to 10.29, or 1029 hundredths, hex 0405, stored as 05 04; the whole number 3 takes the
    // shorter NumInt8 form.
    const Case cases[] = {
        {"angle to one place", DLVariable::KindAngle, [](DLVariable& v) { v.setDoubleValue(45.06); },
         QByteArray::fromHex("16 9e11")},
        {"point to two places", DLVariable::KindPoint, [](DLVariable& v) { v.setPointValue({10.294, 3}); },
         QByteArray::fromHex("16 0504 1703 50")},
        {"condition", DLVariable::KindCondition, [](DLVariable& v) { v.setBoolValue(false); }, QByteArray::fromHex("33")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto variable = library->addVariableWithName(QStringLiteral("v"), c.kind);
        c.set(*variable);
        QByteArray expected = c.value;
        // A local declaration is the value followed by the Set for the variable's identifier, here
        // requested without a value of its own.
        expected += programBytes(code->setOf(variable->identifier(), nullptr));
        EXPECT_EQ(variables().localDeclarationOfVariable(*variable, *code)->data().toHex(' '), expected.toHex(' '));
        // Removed so that the next row can add its own variable under the same name.
        library->removeLibraryItem(variable);
    }
}

TEST_F(QBXExpressionTest, LongOperatorChainsCompileWithoutRecursingPerTerm)
{
    QString text = QStringLiteral("a");
    // The chain parses into a tree as deep as it is long. Compiling with one nested call per term
    // would need 20000 levels and could exhaust the call stack.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral(" + 1");
    const auto compiled = compileExpression(text);
    ASSERT_TRUE(compiled);
    auto context = qbxtest::scratchContext();
    // The expression reads a without declaring it, so a Set is placed in front. It comes from the
    // same compiler, which makes both use the same index.
    auto program = QBXBytecodeByJoining({code->setOf(QStringLiteral("a"), QBXBytecodeWithNumber(2)), compiled});
    QBXMachine machine(program->data(), qbxtest::arguments(*context));
    qbxtest::stepTo(machine, program->length());
    ASSERT_FALSE(machine.isFinished());
    // The 2 in a plus 20000 times 1.
    EXPECT_EQ(machine.stackItem(machine.top()).num(), 20002);
}

// ---------------------------------------------------------------- differential run

// Random expression texts of one type over the fixture's variables: numbers,
// booleans, strings, points, sizes and rectangles.
class ExpressionGenerator {
public:
    // The seed makes a failing text reproducible on the same build. Another standard library may
    // turn the same random numbers into other choices.
    explicit ExpressionGenerator(unsigned seed) : m_random(seed) {}

    // smooth: the value may feed a floor, a comparison or a remainder, where
    // the last bit of a trigonometric result could change the outcome.
    QString number(int depth, bool smooth = false)
    {
        // Each nested call lowers the depth by one, and at zero a plain variable or literal is
        // returned, so the text is finite.
        if (depth <= 0)
            return leafNumber();
        // The smooth form draws from the first 16 cases and so leaves out 16 to 18: sine and
        // cosine, powers, and multiples of PI.
        switch (pick(smooth ? 16 : 19)) {
        case 0:
        case 1: return leafNumber();
        // Both operands draw from the same random source, and C++ leaves open which side of the
        // plus is evaluated first. The texts can therefore differ between compilers, though not
        // between runs.
        case 2: return paren(number(depth - 1, smooth) + QStringLiteral(" + ") + number(depth - 1, smooth));
        case 3: return paren(number(depth - 1, smooth) + QStringLiteral(" - ") + number(depth - 1, smooth));
        case 4: return paren(number(depth - 1, smooth) + QStringLiteral(" * ") + number(depth - 1, smooth));
        // The divisor is an absolute value plus 1, so it is at least 1 and there is no division by
        // zero.
        case 5: return paren(number(depth - 1, smooth) + QStringLiteral(" / ") + QStringLiteral("(abs(%1) + 1)").arg(number(depth - 1, smooth)));
        // The brackets keep the sign apart from a negative literal: −5 becomes -(-5) and not two
        // minus signs in a row.
        case 6: return QStringLiteral("-") + paren(number(depth - 1, smooth));
        case 7: return call(pick(2) ? QStringLiteral("min") : QStringLiteral("max"), {number(depth - 1, smooth), number(depth - 1, smooth)});
        case 8: return call(pickOf({"floor", "ceil", "round", "abs"}), {number(depth - 1, true)});
        // The argument is asked for in smooth form: 2.9999999999 and 3 count as equal in the
        // comparison at the end, but their floors are 2 and 3.
        case 9: return paren(number(depth - 1, true) + QStringLiteral(" % ") + QString::number(pick(5) + 2));
        // The divisor is 2 to 6, so never zero.
        case 10: return paren(boolean(depth - 1) + QStringLiteral(" ? ") + number(depth - 1, smooth) + QStringLiteral(" : ") + number(depth - 1, smooth));
        case 11: return point(depth - 1) + (pick(2) ? QStringLiteral(".x") : QStringLiteral(".y"));
        case 12: return size(depth - 1) + (pick(2) ? QStringLiteral(".width") : QStringLiteral(".height"));
        case 13: return rect(depth - 1) + pickOf({".x", ".y", ".width", ".height", ".origin.x", ".size.height"});
        case 14: return string(depth - 1) + QStringLiteral(".length");
        // The absolute value keeps the argument of the root from being negative.
        case 15: return call(QStringLiteral("sqrt"), {QStringLiteral("abs(%1)").arg(number(depth - 1, smooth))});
        case 16: return call(pickOf({"sin", "cos"}), {number(depth - 1)});
        // The exponent is 0, 1 or 2, which is defined for negative bases as well.
        case 17: return call(QStringLiteral("pow"), {number(depth - 1), QString::number(pick(3))});
        default: return QStringLiteral("PI * ") + number(depth - 1);
        }
    }
    QString boolean(int depth)
    {
        if (depth <= 0)
            return pickOf({"true", "false", "c", "YES", "no"});
        switch (pick(9)) {
        case 0: return pickOf({"true", "c", "NO"});
        // Both sides are smooth, because a difference in the last bit could turn a comparison
        // around, and no tolerance can make up for a flipped boolean.
        case 1: return paren(number(depth - 1, true) + pickOf({" < ", " <= ", " > ", " >= ", " == ", " != "}) + number(depth - 1, true));
        case 2: return paren(boolean(depth - 1) + (pick(2) ? QStringLiteral(" && ") : QStringLiteral(" || ")) + boolean(depth - 1));
        case 3: return QStringLiteral("!") + paren(boolean(depth - 1));
        case 4: return paren(string(depth - 1) + pickOf({" == ", " != "}) + string(depth - 1));
        case 5: return paren(point(depth - 1) + pickOf({" == ", " != "}) + point(depth - 1));
        case 6: return paren(rect(depth - 1) + pickOf({" == ", " != "}) + rect(depth - 1));
        case 7: return paren(size(depth - 1) + pickOf({" == ", " != "}) + size(depth - 1));
        // Case 8, the comparison of two booleans, which compiles differently from comparing
        // numbers or strings.
        default: return paren(boolean(depth - 1) + pickOf({" == ", " != "}) + boolean(depth - 1));
        }
    }
    QString string(int depth)
    {
        if (depth <= 0)
            return pickOf({"t", "\"ab\"", "\"\""});
        switch (pick(4)) {
        case 0: return pickOf({"t", "\"x y\""});
        case 1: return paren(string(depth - 1) + QStringLiteral(" + ") + string(depth - 1));
        // Smooth again, as the number's digits become text, and strings are compared exactly at
        // the end.
        case 2: return call(QStringLiteral("stringFromNumber"), {number(depth - 1, true)});
        default: return paren(boolean(depth - 1) + QStringLiteral(" ? ") + string(depth - 1) + QStringLiteral(" : ") + string(depth - 1));
        }
    }
    QString point(int depth)
    {
        // One time in three the variable is used even when depth is left, which keeps the trees
        // from all growing to their full size.
        if (depth <= 0 || pick(3) == 0)
            return QStringLiteral("p");
        return pick(2) ? call(QStringLiteral("makePoint"), {number(depth - 1), number(depth - 1)}) : rect(depth - 1) + QStringLiteral(".origin");
    }
    QString size(int depth)
    {
        if (depth <= 0 || pick(3) == 0)
            return QStringLiteral("s");
        return pick(2) ? call(QStringLiteral("makeSize"), {number(depth - 1), number(depth - 1)}) : rect(depth - 1) + QStringLiteral(".size");
    }
    QString rect(int depth)
    {
        if (depth <= 0 || pick(3) == 0)
            return QStringLiteral("r");
        // Four nested numbers make this the fastest growing kind; the early exit above is what
        // holds the length of the text down.
        return call(QStringLiteral("makeRect"), {number(depth - 1), number(depth - 1), number(depth - 1), number(depth - 1)});
    }

private:
    // The distribution includes both ends, so n options give 0 to n − 1, and n has to be at least
    // 1.
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    QString pickOf(std::initializer_list<const char*> options)
    {
        return QLatin1String(options.begin()[pick(int(options.size()))]);
    }
    QString leafNumber()
    {
        switch (pick(4)) {
        case 0: return QStringLiteral("a");
        case 1: return QStringLiteral("b");
        // Whole numbers from −100 to 99; the other literals run from −10.00 to 9.99 with two
        // decimals.
        case 2: return QString::number(pick(200) - 100);
        default: return QString::number((pick(2000) - 1000) / 100.0, 'f', 2);
        }
    }
    // Every composed piece is bracketed, so its grouping survives when it is put inside a larger
    // expression.
    static QString paren(const QString& s) { return QLatin1Char('(') + s + QLatin1Char(')'); }
    static QString call(const QString& name, const QStringList& arguments)
    {
        return name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    std::mt19937 m_random;
};

// Relative for large numbers and absolute for small ones: near a million a difference of 0.1 is
// allowed, below 1 it is 0.0000001. Some slack is needed because compiled constants, such as the
// degree factor, are rounded to twelve places. With NaN or two infinities the answer is false.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-7 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

TEST_F(QBXExpressionTest, CompiledExpressionsComputeWhatTheEvaluatorComputes)
{
    ExpressionGenerator generator(20261214);
    // The fixture's variables, declared as a compiled canvas declares them.
    std::vector<QBXBytecodePtr> declarations;
    // Declared through the same compiler that compiles the expressions, so the Set in the prelude
    // and the Id in an expression agree on the index.
    for (const char* name : {"a", "b", "c", "t", "p", "s", "r"})
        declarations.push_back(variables().localDeclarationOfVariable(
            *std::static_pointer_cast<DLVariable>(library->itemWithIdentifier(QLatin1String(name))), *code));
    const auto prelude = QBXBytecodeByJoining(declarations);
    auto context = qbxtest::scratchContext();

    struct Kind {
        const char* name;
        std::function<QString(int)> make;
    };
    const Kind kinds[] = {
        {"number", [&](int depth) { return generator.number(depth); }},
        {"boolean", [&](int depth) { return generator.boolean(depth); }},
        {"string", [&](int depth) { return generator.string(depth); }},
        {"point", [&](int depth) { return generator.point(depth); }},
        {"size", [&](int depth) { return generator.size(depth); }},
        {"rectangle", [&](int depth) { return generator.rect(depth); }},
    };
    int compared = 0;
    // 60 rounds of six kinds make 360 expressions, with each depth from 1 to 5 used in 12 of the
    // rounds.
    for (int round = 0; round < 60; ++round) {
        for (const Kind& kind : kinds) {
            const QString text = kind.make(1 + round % 5);
            SCOPED_TRACE(std::string(kind.name) + ": " + text.toStdString());
            const auto compiled = compileExpression(text);
            ASSERT_TRUE(compiled);
            // The node is the one compileExpression has just stored and compiled, so both sides
            // start from the same parse and differ in nothing but how they compute.
            const auto* provider = dynamic_cast<DLValueProviderExpression*>(subject->valueProvider().get());
            const platform::Value expected = provider->expressionNode()->evaluateInContext(library.get());
            // The evaluator found no value, so there is nothing to hold the compiled result
            // against, and the expression is not counted.
            if (expected.isNull())
                continue;
            auto program = QBXBytecodeByJoining({prelude, compiled});
            QBXMachine machine(program->data(), qbxtest::arguments(*context));
            qbxtest::stepTo(machine, program->length());
            ASSERT_FALSE(machine.isFinished()) << "the run stopped early";
            // The prelude's declarations consume what they push, so one value at position 0 is all
            // that may remain. A surplus or missing operand in the compiled code shows here even
            // if the value on top happens to be right.
            ASSERT_EQ(machine.top(), 0) << "one value is left";
            const QBXStackItem& item = machine.stackItem(0);
            // The type the machine produced picks the comparison, and the evaluator's value is
            // converted to it.
            switch (item.itemType) {
            case QBXStackItemTypeNum:
                // Infinite or undefined results cannot be compared by a difference. The continue
                // leaves the switch as well and goes on to the next kind without counting.
                if (!std::isfinite(expected.toDouble()))
                    continue;
                EXPECT_TRUE(near(item.num(), expected.toDouble())) << item.num() << " vs " << expected.toDouble();
                break;
            case QBXStackItemTypeYes:
            // The machine keeps true and false as two item types and not as one type with a value,
            // so both labels lead to the same check.
            case QBXStackItemTypeNo: EXPECT_EQ(item.isYes(), expected.toBool()); break;
            case QBXStackItemTypeString: EXPECT_EQ(item.string(), expected.toString()); break;
            case QBXStackItemTypePoint:
                EXPECT_TRUE(near(item.point().x, expected.toPoint().x) && near(item.point().y, expected.toPoint().y));
                break;
            case QBXStackItemTypeSize:
                EXPECT_TRUE(near(item.size().width, expected.toSize().width)
                            && near(item.size().height, expected.toSize().height));
                break;
            case QBXStackItemTypeRect: {
                const platform::Rect a = item.rect();
                const platform::Rect b = expected.toRect();
                EXPECT_TRUE(near(a.origin.x, b.origin.x) && near(a.origin.y, b.origin.y)
                            && near(a.size.width, b.size.width) && near(a.size.height, b.size.height));
                break;
            }
            default: ADD_FAILURE() << "unexpected result type " << item.itemType;
            }
            // Reached after a comparison has been made, and skipped by both ways out above, so the
            // total below counts real comparisons.
            ++compared;
        }
    }
    // Most trees have a value; a run that compared next to nothing tested nothing.
    EXPECT_GT(compared, 100);
}

} // namespace
