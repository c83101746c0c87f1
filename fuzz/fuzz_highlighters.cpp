// The syntax highlighters over arbitrary text: every scanner must end, each
// step moving forward, and colour exactly the text it was given. The first
// byte picks the language.
#include "FuzzSupport.h"

#include "codegen/DLHighlighter.h"

#include <cstdlib>

namespace {
const char* const kFuzzHighlighterExtensions[] = {"m", "cs", "swift", "js", "java", "xml", "css", "txt"};
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const char* texts[] = {
            "\x00// A\n#import \"A.h\"\n@interface A : NSObject\n/* c */\n * d\n@end\nx = @\"s\\\"\" + 'c' + 1.5f;\n",
            "\x02let a: CGFloat = 1.\n@objc func f() { \"str\" }\n",
            "\x04@Override public int f() { return 1; }\n",
            "\x05<?xml version=\"1.0\"?>\n<!-- c > d -->\n<g transform=\"translate(1, 2)\"><p/></g>\n",
            "\x06@media screen {\n.a { width: 10px; margin: -5px; font: 'x' ; }\n/*/ c */ #i { x: 50%; }\n",
            ("\x06" "a: 'never closed"),
        };
        bool ok = true;
        int n = 0;
        for (const char* t : texts) {
            // The first byte may be NUL: measure from the second.
            const QByteArray data = QByteArray(t, 1) + QByteArray(t + 1);
            ok = write(QStringLiteral("seed%1").arg(++n), data) && ok;
        }
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString extension = QString::fromLatin1(kFuzzHighlighterExtensions[data[0] % 8]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto highlighter = DLHighlighter::highlighterForExtension(text, extension, {QStringLiteral("fillColor")});
    highlighter->colorEntireSource();
    // Every step moved forward and the scan reached the end.
    if (highlighter->stepCount() > text.size() || highlighter->index() < text.size() - 1)
        std::abort();
    const DLHighlightedText result = highlighter->coloredSource();
    qint64 covered = 0;
    for (const auto& run : result.runs) {
        if (run.location != covered || run.length <= 0)
            std::abort();
        covered += run.length;
    }
    if (covered != text.size())
        std::abort();
    return 0;
}
