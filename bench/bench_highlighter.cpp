// Colouring a generated file of 10,000 lines in each language family: the
// code panel re-highlights whole files when the target changes, so one pass
// over a large file must stay well under a frame budget (goal: 50 ms).
#include "codegen/DLHighlighter.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Lines like the generators write, repeated with varying numbers and names.
QString benchGeneratedSource(const QString& extension, int lines)
{
    // The extension picks a family of lines, and each %1 in a line later becomes that line's
    // number, so repeated templates still give differing text.
    QStringList templates;
    if (extension == u"css") {
        templates = {QStringLiteral(".shape%1 { width: %1px; margin: -5px; opacity: 50%; }"),
                     QStringLiteral("@media screen { .a%1 { font-family: 'Helvetica', sans-serif; } }"),
                     QStringLiteral("/* layer %1 */")};
    } else if (extension == u"svg") {
        templates = {QStringLiteral("<path id=\"p%1\" d=\"M 10 %1 L 20 30 Z\" transform=\"translate(10, %1)\"/>"),
                     QStringLiteral("<g fill=\"#FF0000\" opacity=\"0.5\"><rect x=\"%1\" y=\"2\"/></g>"),
                     QStringLiteral("<!-- group %1 -->")};
    } else {
        // Any extension other than css and svg ends here, so the m and swift runs colour the same
        // Objective-C text and differ only in the extension handed to the highlighter.
        templates = {QStringLiteral("    //// Oval %1 Drawing"),
                     QStringLiteral("    UIBezierPath* ovalPath%1 = [UIBezierPath bezierPathWithOvalInRect: "
                                    "CGRectMake(%1.5f, 20, 30.25, 40)];"),
                     QStringLiteral("    [fillColor setFill];"),
                     QStringLiteral("    CGContextSaveGState(context);"),
                     QStringLiteral("    NSString* text%1 = @\"Hello, %1\";"),
                     QStringLiteral("#define CHECK%1 1"),
                     QStringLiteral("    if (isVisible) { [ovalPath%1 fill]; }")};
    }
    QString text;
    for (int i = 0; i < lines; ++i) {
        const QString& line = templates[i % templates.size()];
        // QString::arg warns when a string has no place marker, so lines without %1 are added as
        // they stand. One call fills every %1 in the line: for i = 7, "%1.5f" becomes "7.5f".
        text += line.contains(QLatin1String("%1")) ? line.arg(i) : line;
        text += u'\n';
    }
    return text;
}

void BM_HighlightGeneratedFile(benchmark::State& state, const char* extension)
{
    const QString ext = QString::fromLatin1(extension);
    const QString text = benchGeneratedSource(ext, 10000);
    // Both names occur only in the Objective-C templates, so in the css and svg runs the set
    // matches nothing in the text.
    const QSet<QString> identifiers = {QStringLiteral("fillColor"), QStringLiteral("isVisible")};
    for (auto _ : state) {
        auto result = DLHighlighter::highlightedStringForString(text, ext, identifiers);
        benchmark::DoNotOptimize(result.runs.data());
    }
    // size() counts UTF-16 units of two bytes each, hence the factor 2.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

// The second argument only labels the run in the report; the third is passed on as the extension.
BENCHMARK_CAPTURE(BM_HighlightGeneratedFile, objc, "m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightGeneratedFile, swift, "swift")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightGeneratedFile, svg, "svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightGeneratedFile, css, "css")->Unit(benchmark::kMillisecond);
