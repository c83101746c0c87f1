// Drawing programs: how fast the interpreter runs value instructions, what
// a 10 KB drawing program costs beyond the drawing it asks for (the same
// calls made directly on a Context), and how soon the programs crafted to
// cost far more than their size end on their budgets.

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "Quillbox/QBX/QBXPaths.h"

#include "../tests/Quillbox/QBXCraftedPrograms.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 5 instructions per round: two literals, Add, a literal, Mul; every tenth
// round stores the result (Set) so the stack stays flat.
QByteArray valueProgram(int rounds, qint64* instructions)
{
    QBXBytecode b;
    *instructions = 0;
    b.appendOptimalNumber(1);
    ++*instructions;
    for (int i = 0; i < rounds; ++i) {
        b.appendOptimalNumber(2.5);
        b.appendInstruction(QBXInstructionAdd);
        b.appendOptimalNumber(3);
        b.appendInstruction(QBXInstructionMul);
        b.appendOptimalNumber(0.5);
        b.appendInstruction(QBXInstructionSub);
        b.appendInstruction(QBXInstructionFloor);
        *instructions += 7;
    }
    b.appendInstruction(QBXInstructionSet);
    b.appendUnsignedInteger(0);
    b.appendInstruction(QBXInstructionHalt);
    *instructions += 2;
    return b.data();
}

void BM_QBXValueInstructions(benchmark::State& state)
{
    qint64 instructions = 0;
    const QByteArray program = valueProgram(20000, &instructions);
    auto context = platform::Context::bitmapContext(platform::Bitmap(1, 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QBXInterpret(program, *context, platform::ColorSpace::SRGB, {}, 1, false, nullptr, false));
    state.SetItemsProcessed(state.iterations() * instructions);
}
BENCHMARK(BM_QBXValueInstructions);

struct Shape {
    double x, y, w, h, radius;
    double r, g, b;
};

std::vector<Shape> shapes()
{
    std::vector<Shape> list;
    for (int i = 0; i < 190; ++i)
        list.push_back({double(i % 16) * 12, double(i / 16) * 12, 10.5, 9.5, double(i % 4), (i % 7) / 7.0,
                        (i % 5) / 5.0, (i % 3) / 3.0});
    return list;
}

// About 10 KB: per shape a saved state, a rounded rect filled, its outline
// stroked and an alpha, in the shape the compiler writes them.
QByteArray drawingProgram(const std::vector<Shape>& list)
{
    QBXBytecode b;
    for (const Shape& s : list) {
        b.appendInstruction(QBXInstructionContextSave);
        b.appendOptimalNumber(0.75);
        b.appendInstruction(QBXInstructionContextSetAlpha);
        for (double v : {s.x, s.y, s.w, s.h})
            QBXAppendRoundedNumber(b, 2, v);
        b.appendInstruction(QBXInstructionMakeRect);
        b.appendOptimalNumber(s.radius);
        b.appendInstruction(QBXInstructionMakePathRoundedRect);
        for (double v : {s.r, s.g, s.b, 1.0})
            QBXAppendRoundedNumber(b, 3, v);
        b.appendInstruction(QBXInstructionMakeColor);
        b.appendInstruction(QBXInstructionPathDrawFill);
        b.appendOptimalNumber(1);
        b.appendInstruction(QBXInstructionContextSetLineWidth);
        for (double v : {0.0, 0.0, 0.0, 1.0})
            QBXAppendRoundedNumber(b, 3, v);
        b.appendInstruction(QBXInstructionMakeColor);
        b.appendInstruction(QBXInstructionPathDrawStroke);
        b.appendInstruction(QBXInstructionSet);
        b.appendUnsignedInteger(0);
        b.appendInstruction(QBXInstructionContextRestore);
    }
    b.appendInstruction(QBXInstructionHalt);
    return b.data();
}

void drawDirectly(platform::Context& c, const std::vector<Shape>& list)
{
    for (const Shape& s : list) {
        c.saveGState();
        c.setAlpha(0.75);
        const platform::Rect r(s.x, s.y, s.w, s.h);
        const platform::BezierPath path = QBXPathAddRoundedRectWithCorners(QBXCornerAll, false, s.radius, r);
        c.setFillColor(platform::Color::colorWithSRGBRed(s.r, s.g, s.b, 1));
        c.fillPath(path, platform::WindingRule::NonZero);
        c.setLineWidth(1);
        c.setFillAndStrokeColor(platform::Color::colorWithSRGBRed(0, 0, 0, 1));
        c.strokePath(path);
        c.restoreGState();
    }
}

void BM_QBXDrawingProgram10KB(benchmark::State& state)
{
    const std::vector<Shape> list = shapes();
    const QByteArray program = drawingProgram(list);
    platform::Bitmap bitmap(200, 150);
    auto context = platform::Context::bitmapContext(bitmap);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QBXInterpret(program, *context, platform::ColorSpace::SRGB, {}, 1, false, nullptr, false));
    state.counters["bytes"] = double(program.size());
}
BENCHMARK(BM_QBXDrawingProgram10KB)->Unit(benchmark::kMillisecond);

void BM_QBXDrawingSameCallsDirect(benchmark::State& state)
{
    const std::vector<Shape> list = shapes();
    platform::Bitmap bitmap(200, 150);
    auto context = platform::Context::bitmapContext(bitmap);
    for (auto _ : state)
        drawDirectly(*context, list);
}
BENCHMARK(BM_QBXDrawingSameCallsDirect)->Unit(benchmark::kMillisecond);

// One crafted program per first argument (string doubling, nested layers,
// blurred fill loop), run into a context of the second argument's size: the
// tests' 300 x 300 pixels at scale 1, or 2048 x 1536 pixels at scale 2 (a
// large view's tiles together). A transparency layer is as large as the
// clip, so the nested layers' memory grows with the context. Run one at a
// time under /usr/bin/time -v (--benchmark_filter='BM_QBXCraftedProgram/1/1$')
// to read a whole process's peak memory for it.
void BM_QBXCraftedProgram(benchmark::State& state)
{
    const auto programs = qbxcrafted::all();
    const auto& [name, program] = programs.at(size_t(state.range(0)));
    const bool large = state.range(1) != 0;
    platform::Bitmap bitmap(large ? 2048 : 300, large ? 1536 : 300);
    auto context = platform::Context::bitmapContext(bitmap, large ? 2 : 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QBXInterpret(program, *context, platform::ColorSpace::SRGB, {}, 1, false, nullptr, false));
    state.SetLabel(name.toStdString());
    state.counters["bytes"] = double(program.size());
}
BENCHMARK(BM_QBXCraftedProgram)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
