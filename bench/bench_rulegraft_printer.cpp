// The printer over a 10 MB layout: blocks of statements of string leaves,
// line breaks, indentation and inline markers, with one number leaf per
// twenty printed characters. Throughput is the printed text's size.
#include "rulegraft/DGPrinter.h"
#include "rulegraft/core/DGContainers.h"

#include <benchmark/benchmark.h>

namespace {

// 5000 blocks of 100 statements "    name = <number>f;" plus a line break:
// 500,000 numbers, about 10.5 MB of text.
DGTreeRef buildLayout()
{
    // The markers and text leaves are made once here and referenced from every block; the number
    // leaves are the ones made anew for each statement.
    const DGTreeRef newLine = DGNode::create(DGTreeClass::NewLine());
    const DGTreeRef indentBegin = DGNode::create(DGTreeClass::IndentBegin());
    const DGTreeRef indentEnd = DGNode::create(DGTreeClass::IndentEnd());
    const DGTreeRef inlineBegin = DGNode::create(DGTreeClass::InlineBegin());
    const DGTreeRef inlineEnd = DGNode::create(DGTreeClass::InlineEnd());
    const DGTreeRef assign = DGString::createWithString(QStringLiteral(" = "));
    const DGTreeRef semicolon = DGString::createWithString(QStringLiteral(";"));
    const DGTreeRef names[] = {DGString::createWithString(QStringLiteral("width")),
                               DGString::createWithString(QStringLiteral("offset")),
                               DGString::createWithString(QStringLiteral("radius")),
                               DGString::createWithString(QStringLiteral("alpha"))};
    const DGTreeRef open = DGString::createWithString(QStringLiteral("{"));
    const DGTreeRef close = DGString::createWithString(QStringLiteral("}"));
    // Each block opens with the brace and a line break before the indentation begins, and ends the
    // indentation before the closing brace, so the statements alone lie between the two
    // indentation markers.
    return DGSequence::createWithCount(5000, [&](std::size_t block) -> DGTreeRef {
        const DGTreeRef statements = DGSequence::createWithCount(100, [&](std::size_t i) -> DGTreeRef {
            // The values differ from statement to statement: block 1, statement 3 gives 103 × 0.37
            // + 0.125 = 38.235.
            const double value = double(block * 100 + i) * 0.37 + 0.125;
            const DGTreeRef number = DGNumber::initWithReal(value);
            // Ten of a block's 100 statements (9, 19, … 99) go between inline markers and hold a
            // line break after the name. The line break that ends the statement stays behind the
            // inline end, outside the markers.
            if (i % 10 == 9)
                return DGSequence::createWithChildren(
                    {inlineBegin, names[i % 4], newLine, assign, number, semicolon, inlineEnd, newLine});
            return DGSequence::createWithChildren({names[i % 4], assign, number, semicolon, newLine});
        });
        return DGSequence::createWithChildren({open, newLine, indentBegin, statements, indentEnd, close, newLine});
    });
}

void BM_PrintTenMegabyteLayout(benchmark::State& state)
{
    const DGTreeRef layout = buildLayout();
    DGPrinterConfiguration configuration;
    // This gives the "f" after each number; the layout itself holds bare numbers.
    configuration.numberSuffix = QStringLiteral("f");
    DGPrinter printer;
    printer.setConfiguration(configuration);
    std::size_t printed = 0;
    for (auto _ : state) {
        const QString code = printer.codeFromTree(layout);
        benchmark::DoNotOptimize(code.constData());
        printed = std::size_t(code.size());
    }
    // The characters of one printing times the iterations. QString::size() counts UTF-16 units;
    // the layout's own texts are ASCII, so a unit stands for one byte of UTF-8 text.
    state.SetBytesProcessed(std::int64_t(printed) * state.iterations());
    state.counters["characters"] = double(printed);
    // A fixed figure, 5000 blocks × 100 statements; it has to follow when buildLayout() changes
    // its counts.
    state.counters["numbers"] = 500000;
}
BENCHMARK(BM_PrintTenMegabyteLayout)->Unit(benchmark::kMillisecond);

} // namespace
