/*
 * Turns a small canvas into bytecode and checks that bytecode three ways: as raw bytes, as the
 * values it leaves on a machine's stack, and as geometry held against the model's own outline. A
 * test adds graphics and bindings to the shared document, canvas and library first and asks for a
 * compiler afterwards, because the compiler captures the canvas at that moment. Fragments from a
 * visitor then go to the byte comparison, or through runFragment, which the path and number
 * readers both use. The outline helpers take the resulting path and compare it with modelOutline,
 * which brings the model's path into the same orientation.
 */
#pragma once
// Helpers of the graphic-visitor tests: a document with an unflipped canvas,
// compilers for the canvas, bindings written as expression text, fragments
// compared as bytes with readable listings, fragments run by the
// interpreter, and outlines compared point by point or as shapes.

#include "QBXTestSupport.h"
#include "codegen/CodegenTestSupport.h"

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXWalkers.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

class QBXGraphicCompilerFixture : public DocumentTest {
protected:
    // The base SetUp runs before anything is created here. Tests start on an unflipped canvas; one
    // that flips it must do so before calling compiler(), since runFragment and modelOutline ask
    // the compiler for the orientation.
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setIsFlipped(false);
        library = document->library();
        QBXRegisterCompilerVisitors();
    }

    // A compiler of every non-hidden graphic of the canvas as it is now (the
    // frame tables are taken at creation).
    QBXCompilerPtr compiler()
    {
        DLObjectSet<DLGraphic> selection;
        // Hidden graphics stay out of the selection, and a graphic added after this call is not in
        // it either, so a test that changes the canvas needs a new compiler.
        for (const auto& graphic : canvas->allNonHiddenGraphics())
            selection.insert(graphic);
        return QBXCompiler::codeForCanvas(canvas, selection, library, QString());
    }

    // Creates a graphic of type T, gives it its name and frame, and only then puts it into the
    // parent group, or into the canvas's root group when no parent is given.
    template <class T>
    std::shared_ptr<T> add(const QString& name, double x, double y, double width, double height,
                           const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        graphic->setName(name);
        graphic->setAnchorX(x);
        graphic->setAnchorY(y);
        graphic->setWidth(width);
        graphic->setHeight(height);
        (parent ? parent : canvas->rootGroup())->addGraphic(graphic);
        return graphic;
    }

    // A graphic that belongs to no group is left as it is, without a failure.
    void removeFromCanvas(const std::shared_ptr<DLGraphic>& graphic)
    {
        DLObjectSet<DLGraphic> graphics;
        graphics.insert(graphic);
        if (auto group = graphic->group())
            group->removeGraphics(graphics);
    }

    std::shared_ptr<DLVariable> numberVariable(const QString& name, double value)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindNumber);
        variable->setDoubleValue(value);
        return variable;
    }

    // Parses the expression with the graphic as its context. A parse error is recorded as a test
    // failure with the text and message, but the null pointer is still returned, so callers must
    // check it as bind() does.
    static std::shared_ptr<DLValueProviderExpression> provider(const std::shared_ptr<DLGraphic>& graphic,
                                                               const QString& expression)
    {
        KXError error;
        auto p = DLValueProviderExpression::providerWithExpression(expression, graphic.get(), &error);
        EXPECT_TRUE(p) << expression.toStdString() << ": " << error.message().toStdString();
        return p;
    }

    // Binds the property to the expression text.
    static void bind(const std::shared_ptr<DLGraphic>& graphic, const QString& property, const QString& expression)
    {
        auto p = provider(graphic, expression);
        ASSERT_TRUE(p);
        // The providers are taken into a local value, extended and written back whole. Setting a
        // fresh collection instead would drop the bindings the graphic already has on other
        // properties.
        DLPropertyValueProviders providers = graphic->propertyValueProviders();
        providers.set(property, p);
        graphic->setPropertyValueProviders(providers);
    }

    template <class V>
    static V& visitorOf(QBXCompiler& code, const DLGraphic& graphic)
    {
        // A visitor of another type than V fails the test here, and the lookup by type below still
        // supplies a reference, so the caller goes on without dereferencing null.
        auto* visitor = dynamic_cast<V*>(code.codeGenClassOfObject(graphic));
        EXPECT_TRUE(visitor) << graphic.className().toStdString();
        return visitor ? *visitor : QBXGraphicVisitorOf<V>(graphic, code);
    }

    static QString listing(const QBXCompiler& code, const QBXBytecodePtr& fragment)
    {
        if (!fragment)
            return QStringLiteral("(none)");
        // The identifiers, which let the listing show names, are set on the joined bytecode and
        // not on the fragment handed in.
        auto copy = QBXBytecodeByJoining({fragment});
        copy->setIdentifiers(code.identifiersForBytecode());
        return copy->description();
    }

    // The fragments have the same bytes; the listings show where they differ.
    static void expectSameFragment(const QBXCompiler& code, const QBXBytecodePtr& actual,
                                   const QBXBytecodePtr& expected)
    {
        // Just the actual fragment is checked for null; the expected one is dereferenced directly,
        // so callers must pass a real fragment.
        ASSERT_TRUE(actual);
        EXPECT_EQ(actual->data().toHex().toStdString(), expected->data().toHex().toStdString())
            << "actual:\n"
            << listing(code, actual).toStdString() << "expected:\n"
            << listing(code, expected).toStdString();
    }

    // The names of the fragment's instructions, one blank after each
    // ("ContextSave PathDrawFill "); "?" ends a list that cannot be decoded.
    static QString instructionNames(const QBXBytecodePtr& fragment)
    {
        QString names;
        if (!fragment)
            return names;
        const QBXBytes bytes(fragment->data());
        quint64 cursor = 0;
        // Reads one opcode byte, then moves the cursor past that opcode's inline operands. If the
        // operands cannot be skipped, or the read ran past the end, the names found so far come
        // back with "?" and without the failing instruction.
        while (cursor < bytes.length) {
            const unsigned op = bytes.bytes[cursor++];
            if (!QBXSkipInlineOperands(op, bytes, cursor) || QBXReadFailed(cursor))
                return names + QStringLiteral("?");
            names += QBXInstructionName(op).name + QLatin1Char(' ');
        }
        return names;
    }

    // A plain byte search: a match may begin anywhere, also inside another instruction's operands,
    // so `part` should be long enough to be distinctive. A null fragment contains nothing; a null
    // part is not allowed.
    static bool fragmentContains(const QBXBytecodePtr& fragment, const QBXBytecodePtr& part)
    {
        return fragment && fragment->data().contains(part->data());
    }

    // Runs the compiler's declarations (the variables' values), the extra
    // prefix and the fragment, and hands the machine, stopped right after
    // the fragment, to `inspect`.
    static void runFragment(QBXCompiler& code, const QBXBytecodePtr& fragment,
                            const std::function<void(QBXMachine&)>& inspect, const QBXBytecodePtr& prefix = nullptr,
                            qbxtest::FakeHost* host = nullptr)
    {
        // The header declares the canvas's parameters, the declarations its
        // local variables and items.
        auto program = QBXBytecodeByJoining({code.formatPrefix(), code.declarations()});
        // The prefix runs after the declarations, so it can read the variables they set, and
        // before the fragment, so what it leaves on the stack is there for the fragment to take.
        if (prefix)
            program->appendData(*prefix);
        program->appendData(*fragment);
        // The end is noted before Halt is appended. The machine stops at this offset with Halt
        // still to run, so the stack and variables are as the fragment left them.
        const quint64 end = program->length();
        program->appendInstruction(QBXInstructionHalt);
        auto context = qbxtest::scratchContext(64, 64);
        auto arguments = qbxtest::arguments(*context, nullptr, host);
        arguments.flipped = code.isFlipped();
        QBXMachine machine(program->data(), arguments);
        qbxtest::stepTo(machine, end);
        // This assertion returns from runFragment alone: `inspect` is not called, and the helpers
        // below then hand back their initial "nothing" values.
        ASSERT_FALSE(machine.isFinished()) << "the run stopped inside the fragment:\n"
                                           << listing(code, program).toStdString();
        inspect(machine);
    }

    // Gives the path on top of the stack, or no value when the run failed or the top item is
    // something else. The path is copied out because the machine is gone once runFragment returns.
    static std::optional<platform::BezierPath> pathLeftBy(QBXCompiler& code, const QBXBytecodePtr& fragment,
                                                          const QBXBytecodePtr& prefix = nullptr)
    {
        std::optional<platform::BezierPath> path;
        runFragment(
            code, fragment,
            [&path](QBXMachine& machine) {
                ASSERT_GE(machine.top(), 0);
                const QBXStackItem& top = machine.stackItem(machine.top());
                if (top.itemType == QBXStackItemTypePath && top.path())
                    path = *top.path();
            },
            prefix);
        return path;
    }

    static double numberLeftBy(QBXCompiler& code, const QBXBytecodePtr& fragment, const QBXBytecodePtr& prefix = nullptr)
    {
        // NaN stands for "no number was left". It compares unequal to everything, so an
        // EXPECT_NEAR on the result fails instead of passing by chance.
        double value = std::nan("");
        runFragment(
            code, fragment,
            [&value](QBXMachine& machine) {
                ASSERT_GE(machine.top(), 0);
                const QBXStackItem& top = machine.stackItem(machine.top());
                if (top.itemType == QBXStackItemTypeNum)
                    value = top.num();
            },
            prefix);
        return value;
    }

    // The model's outline in the program's orientation (y negated on a
    // flipped canvas).
    static platform::BezierPath modelOutline(QBXCompiler& code, const DLGraphic& graphic)
    {
        auto path = graphic.drawingPathInOutermostUntransformedGraphicSpace();
        EXPECT_TRUE(path);
        if (!path)
            return {};
        // A model point (3, 5) becomes (3, -5) here when the compiler is flipped; x is unchanged.
        if (code.isFlipped())
            path->transformUsingAffineTransform(platform::AffineTransform::scaling(1, -1));
        return *path;
    }

    // Element by element, every point within the tolerance.
    static void expectSamePath(const platform::BezierPath& actual, const platform::BezierPath& expected,
                               double tolerance = 0.01)
    {
        // The counts must agree before the loop starts, since the loop indexes both paths with the
        // same i. A differing element type also stops the comparison, because the points would
        // then mean different things.
        ASSERT_EQ(actual.elementCount(), expected.elementCount());
        for (int i = 0; i < actual.elementCount(); ++i) {
            const auto& a = actual.element(i);
            const auto& e = expected.element(i);
            ASSERT_EQ(int(a.type), int(e.type)) << "element " << i;
            for (int k = 0; k < platform::associatedPointCount(a.type); ++k) {
                EXPECT_NEAR(a.points[k].x, e.points[k].x, tolerance) << "element " << i << " point " << k;
                EXPECT_NEAR(a.points[k].y, e.points[k].y, tolerance) << "element " << i << " point " << k;
            }
        }
    }

    // The outlines drawn alike: every point of each flattened outline lies
    // within the tolerance of the other (for shapes the two build from
    // different curves).
    static void expectSameShape(const platform::BezierPath& actual, const platform::BezierPath& expected,
                                double tolerance = 0.01)
    {
        // Flattening at 0.001 is ten times finer than the default tolerance, so the error of the
        // flattening itself hardly counts in the result.
        const auto a = segmentsOf(actual.flattened(0.001));
        const auto e = segmentsOf(expected.flattened(0.001));
        // An empty outline has to be refused first: farthest() over an empty `from` would return 0
        // and look like a perfect match.
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(e.empty());
        // Both directions are needed. If the actual outline lacks one side of a square, all its
        // points still lie on the expected one, and just the reverse measurement finds the gap.
        EXPECT_LE(farthest(a, e), tolerance);
        EXPECT_LE(farthest(e, a), tolerance);
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;

private:
    struct Segment {
        platform::Point a;
        platform::Point b;
    };

    // Turns path elements into straight pieces. `current` follows the pen and `start` keeps the
    // last MoveTo, so that a ClosePath can add the piece back to where its subpath began.
    static std::vector<Segment> segmentsOf(const platform::BezierPath& flat)
    {
        std::vector<Segment> segments;
        platform::Point start{}, current{};
        for (int i = 0; i < flat.elementCount(); ++i) {
            const auto& element = flat.element(i);
            switch (element.type) {
            case platform::PathElementType::MoveTo: start = current = element.points[0]; break;
            case platform::PathElementType::LineTo:
                segments.push_back({current, element.points[0]});
                current = element.points[0];
                break;
            case platform::PathElementType::CurveTo:
                // A curve is taken as the chord to its end point, points[2]. That is why callers
                // pass flattened paths.
                segments.push_back({current, element.points[2]});
                current = element.points[2];
                break;
            case platform::PathElementType::ClosePath:
                segments.push_back({current, start});
                current = start;
                break;
            }
        }
        return segments;
    }

    // Projects p onto the line and clamps the foot to the segment. For a segment from (0, 0) to
    // (10, 0), the point (3, 4) gives t = 0.3 and distance 4; (13, 4) gives t = 1.3, clamped to 1,
    // and distance 5.
    static double distance(platform::Point p, const Segment& s)
    {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        const double length2 = dx * dx + dy * dy;
        // A segment of no length, such as closing a path that already ended at its start, would
        // divide by zero; t = 0 measures to its single point.
        double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
    }

    // The largest distance from a point sampled on `from` to `to`.
    static double farthest(const std::vector<Segment>& from, const std::vector<Segment>& to)
    {
        double worst = 0;
        for (const Segment& s : from) {
            // Samples both ends, the middle and the quarter points (t = 0, 0.25, 0.5, 0.75, 1),
            // and takes the nearest segment of `to` for each. An empty `to` leaves the result
            // infinite.
            for (int step = 0; step <= 4; ++step) {
                const double t = step / 4.0;
                const platform::Point p{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
                double best = INFINITY;
                for (const Segment& other : to)
                    best = std::min(best, distance(p, other));
                worst = std::max(worst, best);
            }
        }
        return worst;
    }
};
