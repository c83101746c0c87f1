#include "GNUstepRunSupport.h"

#include "RunProgram.h"

#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "render/DLCanvasRenderer.h"

#include <QRegularExpression>

#include <algorithm>

namespace gnusteprun {

bool callOfMethod(const QString& header, const DLCanvas& canvas, const QString& className, bool iOS,
                  MethodCall* call)
{
    static const QRegularExpression method(QStringLiteral("^([-+]) ?\\(void\\)\\s*(\\w+)(.*)$"));
    const QRegularExpressionMatch m = method.match(header.trimmed());
    if (!m.hasMatch())
        return false;
    call->receiver = m.captured(1) == QLatin1String("-") ? QStringLiteral("[[%1 new] autorelease]").arg(className)
                                                         : className;
    QString rest = m.captured(2) + m.captured(3);
    static const QRegularExpression part(QStringLiteral("(\\w+)\\s*:\\s*\\((\\w+)\\)\\s*(\\w+)"));
    auto parts = part.globalMatch(rest);
    if (!parts.hasNext()) {
        call->text = rest.trimmed();
        return true;
    }
    QStringList message;
    while (parts.hasNext()) {
        const QRegularExpressionMatch p = parts.next();
        QString value;
        if (p.captured(2) == QLatin1String("NSRect") || p.captured(2) == QLatin1String("CGRect")) {
            platform::Rect rect(0, 0, canvas.width(), canvas.height());
            if (p.captured(3) != QLatin1String("targetFrame")) {
                bool found = false;
                for (const auto& graphic : canvas.rootGroup()->frames())
                    if (const auto frame = std::dynamic_pointer_cast<DLFrame>(graphic);
                        frame && frame->identifier() == p.captured(3)) {
                        // Where the frame stands on the canvas, in the caller's
                        // space: y down from the top on a flipped canvas, and
                        // always on iOS, whose callers pass UIKit's rectangles.
                        rect = frame->rectInGroupSpace();
                        if (canvas.isFlipped())
                            rect.origin.y = -(rect.origin.y + rect.size.height);
                        else if (iOS)
                            rect.origin.y = canvas.height() - (rect.origin.y + rect.size.height);
                        found = true;
                    }
                if (!found)
                    return false;
            }
            value = QStringLiteral("%1(%2, %3, %4, %5)")
                        .arg(iOS ? QStringLiteral("CGRectMake") : QStringLiteral("NSMakeRect"))
                        .arg(rect.origin.x).arg(rect.origin.y).arg(rect.size.width).arg(rect.size.height);
        } else if (p.captured(2).endsWith(QLatin1String("ResizingBehavior"))) {
            value = p.captured(2) + QStringLiteral("Stretch");
        } else {
            return false;
        }
        message << p.captured(1) + QStringLiteral(": ") + value;
    }
    call->text = message.join(QLatin1Char(' '));
    return true;
}

platform::Bitmap ourPicture(DLCanvas& canvas, double scale)
{
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(canvas);
    EXPECT_TRUE(renderer);
    if (!renderer)
        return {};
    return renderer->bitmapForRect(platform::Rect(0, 0, canvas.width(), canvas.height()), scale,
                                   DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
}

// The unit's text in a class of its own (deriving from the style class,
// whose name its code sends to), and a function drawing it; false when
// its method takes parameters the run cannot give.
// A method name given picks the method among those of that name only
// (a style class's text holds other canvases' methods too).
bool wrap(RunCanvas& run, const QString& text, int index, const QString& symbolMethods,
          const QString& methodName)
{
    const QString className = QString::fromLatin1(run.iOS ? "DLRunIOSUnit%1" : "DLRunUnit%1").arg(index);
    static const QRegularExpression methodLine(QStringLiteral("^[-+] ?\\(void\\)[^\\n]*$"),
                                               QRegularExpression::MultilineOption);
    QString body = text;
    QString header;
    // The method with the most parameters is the one the others call.
    for (auto it = methodLine.globalMatch(text); it.hasNext();) {
        const QString line = it.next().captured(0);
        if (!methodName.isEmpty() &&
            !QRegularExpression(QStringLiteral("\\)\\s*") + methodName + QStringLiteral("(?:\\b|With)")).match(line).hasMatch())
            continue;
        if (line.count(QLatin1Char(':')) >= header.count(QLatin1Char(':')))
            header = line;
    }
    if (header.isEmpty()) {
        header = QStringLiteral("+ (void)drawCanvas1");
        body = header + QStringLiteral("\n{\n") + text + QStringLiteral("\n}\n");
    }
    MethodCall call;
    if (!callOfMethod(header, *run.document.canvas, className, run.iOS, &call))
        return false;
    // An iOS drawing's function is called from the other unit's table.
    run.source = symbolMethods +
                 QStringLiteral("@interface %1 : Looksmith\n@end\n@implementation %1\n#line 1 \"%2.m\"\n%3\n@end\n"
                                "%4void %5(void)\n{\n    [%6 %7];\n}\n")
                     .arg(className, run.name, body, run.iOS ? QString() : QStringLiteral("static "),
                          drawFunction(run, index))
                     .arg(call.receiver, call.text);
    // Each iOS drawing sends to a style class of its own: the methods of
    // the canvases it shows as symbols are its own, never another
    // drawing's of the same name (the macOS units' among them).
    if (run.iOS)
        run.source = QStringLiteral("#define Looksmith DLRunIOSStyle%1\n@interface Looksmith : NSObject\n@end\n"
                                    "@implementation Looksmith\n@end\n%2#undef Looksmith\n")
                         .arg(index)
                         .arg(run.source);
    return true;
}

QString drawFunction(const RunCanvas& run, size_t index)
{
    return QString::fromLatin1(run.iOS ? "dlRunIOSDraw%1" : "dlRunDraw%1").arg(index);
}

// The drawing methods of the canvases the canvas shows as symbols, in a
// category of the style class of their own, declared first.
QString symbolMethodsOf(CheckDocument& d, const CheckSetting& setting, int index, quint64 target)
{
    QString declarations, definitions;
    int k = 0;
    for (const auto& provider : d.canvas->usedSymbolProviders()) {
        const auto code = checkGenerator(provider, d.library, target, setting,
                                         QStringLiteral("Looksmith"), true);
        EXPECT_TRUE(code);
        if (!code)
            continue;
        code->generate();
        const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
        static const QRegularExpression header(QStringLiteral("^\\+ ?\\(void\\)[^\\n]*$"),
                                               QRegularExpression::MultilineOption);
        for (auto it = header.globalMatch(text); it.hasNext();)
            declarations += it.next().captured(0).trimmed() + QStringLiteral(";\n");
        definitions += QStringLiteral("@implementation Looksmith (DLRunSymbols%1_%2)\n#line 1 \"%3.m\"\n%4\n@end\n")
                           .arg(index)
                           .arg(k++)
                           .arg(provider->identifier(), text);
    }
    if (definitions.isEmpty())
        return {};
    return QStringLiteral("@interface Looksmith (DLRunSymbols%1)\n%2@end\n").arg(index).arg(declarations) +
           definitions;
}

// One program of every canvas, built and run once; its output lines.
::testing::AssertionResult buildAndRun(const std::vector<RunCanvas>& runs, const QString& folder, QStringList* lines)
{
    // The macOS canvases and the table in one unit, the iOS canvases
    // in another: the two preludes cannot meet.
    QString source = QStringLiteral("#import \"macOS.h\"\n#include \"RunHarness.h\"\n");
    QString iOSSource = QStringLiteral("#import \"iOS.h\"\n#include \"RunHarness.h\"\n");
    QString table;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].iOS) {
            iOSSource += runs[i].source;
            source += QStringLiteral("void %1(void);\n").arg(drawFunction(runs[i], i));
        } else {
            source += runs[i].source;
        }
        // UIKit's context is a flipped one.
        if (runs[i].compileOnly)
            continue;
        const platform::Point origin =
            runs[i].fromOrigin ? runs[i].document.canvas->originConsideringFlipness() : platform::Point{0, 0};
        table += QStringLiteral("    {\"%1\", %2, %3, %4, %5, %6, %7, %8},\n")
                     .arg(runs[i].name)
                     .arg(int(runs[i].document.canvas->width()))
                     .arg(int(runs[i].document.canvas->height()))
                     .arg(runs[i].iOS || runs[i].document.canvas->isFlipped() ? 1 : 0)
                     .arg(drawFunction(runs[i], i))
                     .arg(runs[i].scale)
                     .arg(origin.x)
                     .arg(origin.y);
    }
    source += QStringLiteral("#line 1 \"canvas table\"\nconst DLRunCanvas dlRunCanvases[] = {\n%1};\n"
                             "const int dlRunCanvasCount = %2;\n")
                  .arg(table)
                  .arg(std::count_if(runs.begin(), runs.end(), [](const RunCanvas& run) { return !run.compileOnly; }));
    return runprogram::writeBuildAndRun({{QStringLiteral("canvases.m"), source}, {QStringLiteral("ios-canvases.m"), iOSSource}}, folder,
                                        lines);
}

} // namespace gnusteprun
