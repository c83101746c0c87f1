// The Android gradient helper classes as the rule engine prints them, run on
// the JVM in one program against the gradient stand-ins (shaders over Java2D
// paints that keep what they were made from): DrawlumeGradient's positions,
// its two-circle radial mapping and its equality, and the linear and radial
// helpers' cached shader, kept for an equal request and built again when
// any number or the gradient changes. Then every gradient case of the
// module test compiled (one javac run) and drawn twice in one JVM: the
// second draw keeps every cached object and shader, makes no shader,
// rectangle or matrix, and the path keeps its bounds. Pixel comparison is
// the Java drawing run's.

#include "CodeCheck.h"
#include "JavaOfNotation.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/AndroidGradientsCases.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace codecheck;

namespace {

// The Java of a tree in the rule notation, printed by every module that
// loads for Android Java.
QString gradientJava(const char* notation) { return javaOfNotation(androidJavaProcessor(), notation); }

// The driver: each case prints one line. The helpers' steps print a word
// each: "built" (the first shader, made from the request), "kept" (the very
// same shader again), "new" (another shader, made from the changed request
// and kept for it afterwards); anything else is a fault.
const char* const kDriver = R"java(import android.graphics.*;
import java.util.Arrays;

public class GradientsRun {
    static final int[] colors = {1, 2, 3};
    static final float[] positions = {0f, 0.5f, 1f};
    static final DrawlumeGradient g = new DrawlumeGradient(colors, positions);

    static String radial(RadialGradient r) {
        return "(" + r.centerX + ", " + r.centerY + ") " + r.radius + " " + Arrays.toString(r.colors) + " " + Arrays.toString(r.stops) + " " + r.tileMode;
    }

    static String linear(LinearGradient l) {
        return "(" + l.x0 + ", " + l.y0 + ") (" + l.x1 + ", " + l.y1 + ") " + Arrays.toString(l.colors) + " " + Arrays.toString(l.positions) + " " + l.tile;
    }

    static boolean madeFrom(LinearGradient s, float[] c, int[] colors) {
        return s.x0 == c[0] && s.y0 == c[1] && s.x1 == c[2] && s.y1 == c[3] && s.colors == colors;
    }

    // x0, y0, radius0, x1, y1, radius1 with radius0 < radius1: the shader
    // is centred on the start point with the end radius.
    static boolean madeFrom(RadialGradient s, float[] c, int[] colors) {
        return s.centerX == c[0] && s.centerY == c[1] && s.radius == c[5] && Arrays.equals(s.colors, colors);
    }

    static String linearSteps() {
        int[] sameColors = colors.clone();
        int[] otherColors = {1, 2, 4};
        DrawlumeGradient same = new DrawlumeGradient(sameColors, positions.clone());
        DrawlumeGradient other = new DrawlumeGradient(otherColors, positions);
        DrawlumeLinearGradient h = new DrawlumeLinearGradient();
        float[] c = {1f, 2f, 3f, 4f};
        LinearGradient last = h.get(g, c[0], c[1], c[2], c[3]);
        StringBuilder out = new StringBuilder(madeFrom(last, c, colors) ? "built" : "wrong");
        out.append(h.get(same, c[0], c[1], c[2], c[3]) == last ? " kept" : " rebuilt");
        for (int k = 0; k <= c.length; k++) {
            DrawlumeGradient asked = k == c.length ? other : same;
            int[] askedColors = k == c.length ? otherColors : sameColors;
            if (k < c.length)
                c[k] = Math.nextUp(c[k]);
            LinearGradient s = h.get(asked, c[0], c[1], c[2], c[3]);
            boolean made = s != last && madeFrom(s, c, askedColors) && h.get(asked, c[0], c[1], c[2], c[3]) == s;
            out.append(made ? " new" : " stale");
            last = s;
        }
        return out.toString();
    }

    static String radialSteps() {
        int[] otherColors = {1, 2, 4};
        DrawlumeGradient same = new DrawlumeGradient(colors.clone(), positions.clone());
        DrawlumeGradient other = new DrawlumeGradient(otherColors, positions);
        DrawlumeRadialGradient h = new DrawlumeRadialGradient();
        float[] c = {1f, 2f, 3f, 4f, 5f, 6f};
        RadialGradient last = h.get(g, c[0], c[1], c[2], c[3], c[4], c[5]);
        StringBuilder out = new StringBuilder(madeFrom(last, c, colors) ? "built" : "wrong");
        out.append(h.get(same, c[0], c[1], c[2], c[3], c[4], c[5]) == last ? " kept" : " rebuilt");
        for (int k = 0; k <= c.length; k++) {
            DrawlumeGradient asked = k == c.length ? other : same;
            int[] askedColors = k == c.length ? otherColors : colors;
            if (k < c.length)
                c[k] = Math.nextUp(c[k]);
            RadialGradient s = h.get(asked, c[0], c[1], c[2], c[3], c[4], c[5]);
            boolean made = s != last && madeFrom(s, c, askedColors) && h.get(asked, c[0], c[1], c[2], c[3], c[4], c[5]) == s;
            out.append(made ? " new" : " stale");
            last = s;
        }
        return out.toString();
    }

    public static void main(String[] arguments) {
        float[] explicit = {0f, 0.25f, 1f};
        LinearGradient spread = new DrawlumeGradient(colors, null).linearGradient(0f, 0f, 10f, 0f);
        LinearGradient given = new DrawlumeGradient(colors, explicit).linearGradient(1f, 2f, 3f, 4f);
        System.out.println(Arrays.toString(spread.positions));
        System.out.println((given.positions == explicit) + " " + (given.colors == colors));
        System.out.println(linear(given));
        System.out.println(radial(g.radialGradient(1f, 2f, 10f, 3f, 4f, 5f)));
        System.out.println(radial(g.radialGradient(1f, 2f, 5f, 3f, 4f, 10f)));
        System.out.println(radial(g.radialGradient(1f, 2f, 7f, 3f, 4f, 7f)));
        System.out.println(Arrays.toString(positions) + " " + Arrays.toString(colors));
        System.out.println(g.equals("gradient") + " " + g.equals(null) + " " + g.equals(new Object()));
        System.out.println(g.equals(new DrawlumeGradient(new int[] {1, 2, 3}, new float[] {0f, 0.5f, 1f})) + " "
                           + g.equals(new DrawlumeGradient(new int[] {1, 2, 3}, null)));
        System.out.println(g.equals(new DrawlumeGradient(new int[] {1, 2, 4}, positions)) + " "
                           + g.equals(new DrawlumeGradient(colors, new float[] {0f, 0.25f, 1f})) + " "
                           + g.equals(new DrawlumeGradient(new int[] {1, 2}, new float[] {0f, 0.5f})));
        System.out.println(linearSteps());
        System.out.println(radialSteps());
        Paint paint = new Paint();
        paint.setShader(new DrawlumeLinearGradient().get(g, 0f, 0f, 1f, 1f));
        System.out.println(new LinearGradient(0f, 0f, 0f, 0f, colors, new float[] {0.5f, 0.5f, 0.5f}, Shader.TileMode.CLAMP).paint.getCycleMethod());
    }
}
)java";

// One Java program does the whole test. The three helper classes are printed from the rule
// notation, appended to the driver and run once. Its main prints results in a fixed order, and
// each printed line is compared with the table entry at the same index. Apart from one check that
// a class came out at all, the test judges what the printed Java computes, not how its text looks.
TEST(AndroidGradientsRun, HelperClassesCompute)
{
    const QString missing = javaRunToolsMissing();
    // An empty text means that nothing is missing. The check comes before any code is printed
    // because the rest of the test has to both compile and run Java.
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // The entries stand in the order of the println calls in the driver's main, so a line added
    // there needs its entry at the same place here. In the radial rows a position p lands at (r0 +
    // p * (r1 - r0)) / max(r0, r1). From 10 to 5, the positions 0, 0.5 and 1 give 1.0, 0.75 and
    // 0.5; stops have to ascend, so stops and colours are both reversed. From 5 to 10 they give
    // 0.5, 0.75 and 1.0 and keep their order. With both radii 7 each one gives 7 / 7 = 1.0.
    const struct {
        const char* what;
        const char* expected;
    } lines[] = {
        {"null positions spread evenly", "[0.0, 0.5, 1.0]"},
        {"the given arrays are stored themselves", "true true"},
        {"a linear shader with the stored arrays, clamped", "(1.0, 2.0) (3.0, 4.0) [1, 2, 3] [0.0, 0.25, 1.0] CLAMP"},
        {"radial 10 to 5: end centre, reversed into the ring", "(3.0, 4.0) 10.0 [3, 2, 1] [0.5, 0.75, 1.0] CLAMP"},
        {"radial 5 to 10: start centre, in order in the ring", "(1.0, 2.0) 10.0 [1, 2, 3] [0.5, 0.75, 1.0] CLAMP"},
        {"radial with equal radii: every position at the edge", "(1.0, 2.0) 7.0 [1, 2, 3] [1.0, 1.0, 1.0] CLAMP"},
        {"the stored arrays stay as they were", "[0.0, 0.5, 1.0] [1, 2, 3]"},
        {"equal to a string, null or an object", "false false false"},
        {"equal values in other arrays; evenly spread null positions", "true true"},
        {"a colour, a position or the length differs", "false false false"},
        {"linear helper: first, same, each coordinate, other gradient", "built kept new new new new new"},
        {"radial helper: first, same, each number, other gradient", "built kept new new new new new new new"},
        {"equal stand-in positions still make a Java2D paint", "NO_CYCLE"},
    };
    // The helpers are added as top-level classes of the driver's own source file. Java allows one
    // public top-level class in a file, and GradientsRun is already that one, so the printed
    // classes must not be public.
    QString helpers;
    for (const char* request : {"GradientClass{searchTree: [TypeGradient{}]}", "LinearGradientClass{searchTree: [TypeDrawlumeLinearGradient{}]}",
                                "RadialGradientClass{searchTree: [TypeDrawlumeRadialGradient{}]}"}) {
        const QString printed = gradientJava(request);
        // Stops here if a request yields no helper class. Otherwise the gap would show up only as
        // unknown names in the Java compiler's messages, far from the request that caused it.
        ASSERT_TRUE(printed.contains(QStringLiteral("class Drawlume"))) << request << "\n" << printed.toStdString();
        helpers += printed;
    }
    // The driver has to come first: its import lines must precede every class in the file, and the
    // helpers rely on the same imports.
    const QString program = QString::fromUtf8(kDriver) + helpers;
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("gradients run"), program, &output);
    // The message carries the complete program, since the source is put together in memory and the
    // positions in a compiler message mean little without it.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    // This has to be an ASSERT, because the loop below indexes output by the table's length. It
    // also catches a missing or extra line, which would shift the later results against their
    // entries. std::size is unsigned and the list's size is signed, hence the cast.
    ASSERT_EQ(output.size(), qsizetype(std::size(lines))) << output.join(u'\n').toStdString();
    // EXPECT lets one run report several differing lines. The helper rows hold one word per step:
    // the linear one has "built", "kept", then "new" for each of four coordinates and once for the
    // other gradient, five in all; the radial one has six numbers and so seven. The driver moves a
    // number only to the next float, so a helper that compared with a tolerance would print
    // "stale" there.
    for (std::size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(output[qsizetype(i)].trimmed().toStdString(), std::string(lines[i].expected)) << lines[i].what;
}

// The runner of the cases: each case's drawing run twice on a bitmap; one
// line per case, "<name> ok" or "<name>: <fault>". Every field of the
// canvas cache must hold the same object after the second draw, the paint
// the same shader, no shader, rectangle or matrix may be made by it, and the
// triangle "p" keeps the box (10, 20, 110, 100) however it was measured.
const char* const kCasesRunner = R"java(package dlgr;

import android.graphics.*;
import java.lang.reflect.Field;
import java.util.*;

public class Runner {
    interface Drawing { void draw(Canvas canvas); }

    static Map<String, Object> cached(Class<?> cache) throws IllegalAccessException {
        Map<String, Object> values = new TreeMap<>();
        if (cache == null)
            return values;
        for (Field field : cache.getDeclaredFields()) {
            field.setAccessible(true);
            values.put(field.getName(), field.get(null));
        }
        return values;
    }

    static String shaderOf(Map<String, Object> values) {
        Object paint = values.get("paint");
        Shader shader = paint instanceof Paint ? ((Paint) paint).getShader() : null;
        if (shader instanceof LinearGradient) {
            LinearGradient l = (LinearGradient) shader;
            return "linear " + l.x0 + " " + l.y0 + " " + l.x1 + " " + l.y1;
        }
        if (shader instanceof RadialGradient) {
            RadialGradient r = (RadialGradient) shader;
            return "radial " + r.centerX + " " + r.centerY + " " + r.radius;
        }
        return "none";
    }

    static String run(String name, String cacheClass, Drawing drawing) {
        try {
            Class<?> cache = null;
            try {
                cache = Class.forName(cacheClass);
            } catch (ClassNotFoundException e) {
            }
            Canvas canvas = new Canvas(Bitmap.createBitmap(120, 110, Bitmap.Config.ARGB_8888));
            drawing.draw(canvas);
            Map<String, Object> first = cached(cache);
            String firstShader = shaderOf(first);
            Object shader = first.get("paint") instanceof Paint ? ((Paint) first.get("paint")).getShader() : null;
            int shaders = StandInCounts.shaders(), rects = StandInCounts.rects(), matrices = StandInCounts.matrices();
            drawing.draw(canvas);
            Map<String, Object> second = cached(cache);
            for (String field : first.keySet())
                if (first.get(field) != second.get(field))
                    return name + ": the second draw replaced " + field;
            if (first.get("paint") instanceof Paint && ((Paint) first.get("paint")).getShader() != shader)
                return name + ": the second draw set another shader";
            if (!shaderOf(second).equals(firstShader))
                return name + ": the shader moved from " + firstShader + " to " + shaderOf(second);
            if (StandInCounts.shaders() != shaders || StandInCounts.rects() != rects || StandInCounts.matrices() != matrices)
                return name + ": the second draw made " + (StandInCounts.shaders() - shaders) + " shaders, "
                    + (StandInCounts.rects() - rects) + " rectangles, " + (StandInCounts.matrices() - matrices) + " matrices";
            if (second.get("p") instanceof Path) {
                RectF b = new RectF();
                ((Path) second.get("p")).computeBounds(b, true);
                float off = Math.max(Math.max(Math.abs(b.left - 10), Math.abs(b.top - 20)), Math.max(Math.abs(b.right - 110), Math.abs(b.bottom - 100)));
                if (off > 1e-4f)
                    return name + ": the path's box moved by " + off + " to " + b.left + " " + b.top + " " + b.right + " " + b.bottom;
            }
            return name + " ok " + firstShader;
        } catch (Exception e) {
            return name + ": " + e;
        }
    }

    public static void main(String[] arguments) {
%1    }
}
)java";

// Each case's code with the classes the style-class file gives it: the
// gradient and shadow helpers and the shared transfer mode of the shadow.
QString caseFile(const QString& package, const QString& code)
{
    // Built on the first call and reused for the later cases, since the text doesn't depend on the
    // case. Each Code class still gets its own copy of these nested classes, so the cases share no
    // static state through them.
    static const QString helpers = [] {
        QString text = QStringLiteral("static class GlobalCache {\n"
                                      "    static final PorterDuffXfermode blendModeSourceIn = new PorterDuffXfermode(PorterDuff.Mode.SRC_IN);\n"
                                      "}\n");
        // Here the helpers are nested in Code, whereas HelperClassesCompute uses the same printed
        // text as top-level classes. The added "static" is needed because a plain inner class can
        // be created only with an instance of Code, which a static initializer doesn't have. On a
        // top-level class the same word would not compile.
        for (const char* request : {"GradientClass{searchTree: [TypeGradient{}]}", "LinearGradientClass{searchTree: [TypeDrawlumeLinearGradient{}]}",
                                    "RadialGradientClass{searchTree: [TypeDrawlumeRadialGradient{}]}", "ShadowClass{searchTree: [TypeShadow{}]}"})
            text += QStringLiteral("static ") + gradientJava(request).trimmed() + u'\n';
        return text;
    }();
    // run creates a new Code for each draw, so only static fields can carry objects from the first
    // draw to the second, which is what the runner compares. The three texts go into one arg call,
    // which fills the places in a single pass; chained calls could replace a "%2" or "%3" that
    // came in with the generated code.
    return QStringLiteral("package %1;\n\nimport android.graphics.*;\nimport java.util.*;\n\npublic class Code {\n"
                          "    public static void run(Canvas canvas) { new Code().drawCanvas1(canvas); }\n\n%2\n%3}\n")
        .arg(package, code, helpers);
}

// Each case becomes a Code.java in a package of its own, and one generated Runner calls them in
// turn and prints one line per case. The test then goes through the cases again and looks up each
// one's line by name. A fault during drawing therefore fails only its own case, while code that
// doesn't compile ends the whole test.
TEST(AndroidGradientsRun, CasesCompileAndDrawTwiceAlike)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    std::vector<std::pair<QString, QString>> files;
    QString calls;
    int index = 0;
    for (const AndroidGraphicsCase& c : androidGradientsCases()) {
        QString error;
        const QString code = androidGraphicsCode(c.body, &error);
        ASSERT_FALSE(code.isEmpty()) << c.name << ": " << error.toStdString();
        // Every case's class is called Code, so the package keeps them apart, together with their
        // static caches. The first case gives package dlgr.c0 and the file dlgr/c0/Code.java. The
        // path is made from a copy because replace changes the string in place, and the dotted
        // form is still needed below.
        const QString package = QStringLiteral("dlgr.c%1").arg(index++);
        files.emplace_back(QString(package).replace(u'.', u'/') + QStringLiteral("/Code.java"), caseFile(package, code));
        // The class name is passed as text for Class.forName, which wants "$" before a nested
        // class, while the lambda is Java source and uses dots. If the name isn't found, the
        // runner has no fields to compare and reports the shader as "none", so the text must
        // follow the name of the generated cache class exactly.
        calls += QStringLiteral("        System.out.println(run(\"%1\", \"%2.Code$CacheForCanvas1\", canvas -> %2.Code.run(canvas)));\n")
                     .arg(QString::fromUtf8(c.name), package);
    }
    files.emplace_back(QStringLiteral("dlgr/Runner.java"), QString::fromUtf8(kCasesRunner).arg(calls));
    QStringList output;
    const QString failure = runJavaFiles(QStringLiteral("gradient cases run"), files, QStringLiteral("dlgr.Runner"), &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    std::map<std::string, std::string> lines;
    // The key is the first word without its colon, so both "angle0 ok linear ..." and "angle0: the
    // second draw ..." are filed under "angle0". This needs case names without spaces or colons.
    for (const QString& line : output)
        lines[line.section(u' ', 0, 0).remove(u':').toStdString()] = line.trimmed().toStdString();
    // The shaders the first draw set, where the case's geometry decides them:
    // the triangle's box is (10, 20, 110, 100), the rectangle (10, 20, 100, 80).
    const std::map<std::string, std::string> shaders = {
        {"twoPointFixed", "linear 0.0 50.0 100.0 50.0"},
        {"radialOfNoSize", "none"},
        {"twoPointOnRectangle", "linear 60.0 60.0 110.0 70.0"},
        {"twoPointOnBezier", "linear 10.0 60.0 110.0 70.0"},
        {"circularOnRectangle", "radial 60.0 60.0 40.0"},
        {"circularTwiceAsWide", "radial 110.0 60.0 40.0"},
        {"angle0", "linear 10.0 20.0 110.0 20.0"},
        {"angle90", "linear 10.0 20.0 10.0 100.0"},
        {"angle180", "linear 110.0 20.0 10.0 20.0"},
        {"angle270", "linear 10.0 100.0 10.0 20.0"},
    };
    // The loop goes over the cases, not the output, so a case that printed nothing is noticed: the
    // lookup then yields an empty string, which fails the check for "ok".
    for (const AndroidGraphicsCase& c : androidGradientsCases()) {
        const std::string line = lines[c.name];
        // rfind with position 0 tests only the start of the line, so this means "begins with". A
        // fault line has a colon after the name and doesn't match; it is shown as the message.
        EXPECT_EQ(line.rfind(std::string(c.name) + " ok", 0), 0u) << line;
        // Cases without an entry need only the "ok". For the others the numbers must match as Java
        // prints floats, "10.0" and not "10". With the box (10, 20, 110, 100), angle90 runs from y
        // 20 to y 100 at x 10, and angle270 runs back. For the rectangle, circularOnRectangle has
        // its centre at (10 + 100 / 2, 20 + 80 / 2) = (60, 60) and half the height, 40, as radius.
        if (const auto it = shaders.find(c.name); it != shaders.end())
            EXPECT_EQ(line, std::string(c.name) + " ok " + it->second);
    }
}

} // namespace
