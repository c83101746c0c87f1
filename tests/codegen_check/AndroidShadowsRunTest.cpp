// Android shadows compiled and run on the JVM against the Android
// stand-ins: every shadow case of the module test as canvas1's
// "Code.java" in one javac run, and one program that drives the generated
// DrawlumeShadow class (the mask filter kept while the radius stays, no
// filter for a radius of 0 or less, the four-argument constructor) and a
// declared shadow's drawing method twice (the cached shadow object and its
// filter reused), and the drawing stand-ins' blur and text layout that
// the drawing run stands on. Pixel comparison of generated drawing is the
// Java drawing run's, not this file's.

#include "CodeCheck.h"
#include "JavaOfNotation.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/AndroidShadowsCases.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// The Java of a tree in the rule notation, printed by every module that
// loads for Android Java.
QString shadowJava(const char* notation) { return javaOfNotation(androidJavaProcessor(), notation); }

// The searched list holds a single `TypeShadow` node, which is the request that makes the rules
// write out the shadow class. The printed text is returned untrimmed: `styleClassStandIns` trims
// it because it sets a modifier right before it, while the helper-class test appends it as it is,
// as a top-level class.
QString shadowClass() { return shadowJava("ShadowClass{searchTree: [TypeShadow{}]}"); }

// What the style-class file gives a canvas's code: the two shared
// transfer modes the shadows' layers use, the generated shadow and static
// layout classes. In the members wrapper the helper classes are nested, so
// they are made static.
QString styleClassStandIns()
{
    // The static local is filled on the first call and reused by later ones, so a batch of many
    // cases generates the layout class once. The request is spelled out as a `CanvasCacheRequest`
    // for the layout type, unlike the bare type node that `shadowClass` passes.
    static const QString layoutClass =
        shadowJava("StaticLayoutClass{searchTree: CanvasCacheRequest{type: TypeDrawlumeStaticLayout{}}}").trimmed();
    // Two of the literals end in `static `, so that modifier lands on whatever class text follows;
    // each generated text therefore has to begin with its own class declaration. A nested class
    // without the modifier could not be created from static code, such as a static field's initial
    // value, without an object of the surrounding class. The closing line break lets a caller
    // append further members, as the second-draw test does with `main`.
    return QStringLiteral("static class GlobalCache {\n"
                          "    static final PorterDuffXfermode blendModeSourceIn = new PorterDuffXfermode(PorterDuff.Mode.SRC_IN);\n"
                          "    static final PorterDuffXfermode blendModeDestinationOut = new PorterDuffXfermode(PorterDuff.Mode.DST_OUT);\n"
                          "}\nstatic ")
           + shadowClass().trimmed() + QStringLiteral("\nstatic ") + layoutClass + u'\n';
}

// Generation and compilation fail at different points. A case that yields no Java ends the test
// inside the loop, before the compiler is started, while compile errors of all the cases are
// gathered and reported together at the end.
TEST(AndroidShadowsCheck, CasesCompile)
{
    // An empty string means that nothing is missing; otherwise the text says what is and becomes
    // the message of the requirement. The check comes first because nothing below is of use
    // without a compiler.
    const QString missing = javaToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    Batch batch{QStringLiteral("Android shadows"), {}};
    for (const AndroidGraphicsCase& c : androidShadowsCases()) {
        QString error;
        // Empty text is the sign of failure here, with the reason handed back through `error`.
        // Without the assertion the unit would hold just the helper classes, which could compile
        // and hide the broken case.
        const QString text = androidGraphicsCode(c.body, &error);
        ASSERT_FALSE(text.isEmpty()) << c.name << ": " << error.toStdString();
        Unit unit;
        unit.name = QString::fromUtf8(c.name);
        // Each unit carries its own copy of the helper classes. Because they are nested members,
        // the generated code can name them without a qualifier, just as it would name top-level
        // ones.
        unit.text = text + styleClassStandIns();
        unit.javaForm = JavaForm::Members;
        // `Stack` lies outside `java.lang`, so code that uses its short name compiles only with
        // this import. The second-draw test writes the same import into its program by hand.
        unit.javaImports = QStringList{QStringLiteral("java.util.Stack")};
        batch.units.push_back(unit);
    }
    const Diagnostics diagnostics = checkJava({batch});
    // The description is built only when the expectation fails, since the streamed message is not
    // evaluated otherwise.
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

// The Java program prints one labelled line per property, and the C++ side compares the complete
// output. A line that is missing, added or out of order fails the test just as a wrong value does.
TEST(AndroidShadowsRun, HelperClassKeepsItsFilterPerRadius)
{
    // The tests that execute a program ask `javaRunToolsMissing`, not the `javaToolsMissing` of
    // the compile-only test, because they need to start the result as well as compile it.
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QString helper = shadowClass();
    // Checking the class name first gives a failure that shows the generated text, rather than a
    // list of compiler errors about an unknown `DrawlumeShadow` in the program below.
    ASSERT_TRUE(helper.contains(QStringLiteral("class DrawlumeShadow"))) << helper.toStdString();
    // `blur` uses a new `Paint` per call, so the filter it returns can only come from that call.
    // Filters are compared with `==`, which tests for the same object. Radius 4 is asked for
    // twice, with another colour and offsets the second time, and must give one object; radius 8
    // must give a different one. `kept` starts with `first` set, so the radius 0 and -2 lines show
    // that its filter is neither replaced nor cleared. The helper follows as a non-public class,
    // since a Java source file may hold only one public top-level class.
    const QString program = QStringLiteral(
                                "import android.graphics.*;\n\n"
                                "public class ShadowsRun {\n"
                                "    static MaskFilter blur(DrawlumeShadow shadow) {\n"
                                "        Paint paint = new Paint();\n"
                                "        shadow.setBlurOfPaint(paint);\n"
                                "        return paint.getMaskFilter();\n"
                                "    }\n\n"
                                "    public static void main(String[] arguments) {\n"
                                "        DrawlumeShadow s = new DrawlumeShadow();\n"
                                "        MaskFilter first = blur(s.get(1, 2f, 3f, 4f));\n"
                                "        System.out.println(\"first \" + (first != null));\n"
                                "        System.out.println(\"same radius keeps \" + (blur(s.get(5, 6f, 7f, 4f)) == first));\n"
                                "        MaskFilter other = blur(s.get(5, 6f, 7f, 8f));\n"
                                "        System.out.println(\"other radius renews \" + (other != null && other != first));\n"
                                "        System.out.println(\"get answers itself \" + (s.get(1, 0f, 0f, 8f) == s));\n"
                                "        Paint kept = new Paint();\n"
                                "        kept.setMaskFilter(first);\n"
                                "        new DrawlumeShadow().get(9, 1f, 1f, 0f).setBlurOfPaint(kept);\n"
                                "        System.out.println(\"radius 0 leaves \" + (kept.getMaskFilter() == first));\n"
                                "        new DrawlumeShadow(9, 1f, 1f, -2f).setBlurOfPaint(kept);\n"
                                "        System.out.println(\"radius -2 leaves \" + (kept.getMaskFilter() == first));\n"
                                "        DrawlumeShadow four = new DrawlumeShadow(3, 1.5f, -2f, 6f);\n"
                                "        DrawlumeShadow plain = new DrawlumeShadow().get(3, 1.5f, -2f, 6f);\n"
                                "        System.out.println(\"four \" + four.color + \" \" + four.dx + \" \" + four.dy);\n"
                                "        System.out.println(\"plain \" + plain.color + \" \" + plain.dx + \" \" + plain.dy);\n"
                                "        MaskFilter fourBlur = blur(four), plainBlur = blur(plain);\n"
                                // The stored radius is 6 in both: get with 6 keeps each filter.
                                "        System.out.println(\"radius kept \" + (fourBlur != null && blur(four.get(3, 0f, 0f, 6f)) == fourBlur) + \" \"\n"
                                "            + (plainBlur != null && blur(plain.get(3, 0f, 0f, 6f)) == plainBlur));\n"
                                "        Paint shared = new Paint();\n"
                                "        four.setBlurOfPaint(shared);\n"
                                "        System.out.println(\"set on the paint \" + (shared.getMaskFilter() == fourBlur));\n"
                                "    }\n"
                                "}\n")
                            + helper + u'\n';
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("shadows run"), program, &output);
    // An empty `failure` means that the program compiled and ran. The whole program is added to
    // the message because compiler errors refer to lines in it.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    // The entries follow the order of the `println` calls. The colour is joined to the text as an
    // integer and the offsets as floats, hence `3` but `1.5` and `-2.0`: the Java text of a float
    // keeps a decimal part.
    const QStringList expected{
        QStringLiteral("first true"),
        QStringLiteral("same radius keeps true"),
        QStringLiteral("other radius renews true"),
        QStringLiteral("get answers itself true"),
        QStringLiteral("radius 0 leaves true"),
        QStringLiteral("radius -2 leaves true"),
        QStringLiteral("four 3 1.5 -2.0"),
        QStringLiteral("plain 3 1.5 -2.0"),
        QStringLiteral("radius kept true true"),
        QStringLiteral("set on the paint true"),
    };
    // Trimming drops a carriage return or blank that may be left at the end of a line, so the
    // comparison does not depend on the platform's line ends.
    QStringList trimmed;
    for (const QString& line : output)
        trimmed << line.trimmed();
    // Joining both lists turns the check into one text comparison, which covers order and number
    // of lines and shows the two texts in full on failure.
    EXPECT_EQ(trimmed.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << program.toStdString();
}

// A declared shadow's drawing method run twice: the second run takes the
// cached shadow object and, the radius unchanged, the same mask filter.
TEST(AndroidShadowsRun, SecondDrawReusesTheShadowAndItsFilter)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    // This pointer is used after the loop, so the container that `androidShadowsCases()` returns
    // has to outlive the loop; a list returned by value would be destroyed with it.
    const AndroidGraphicsCase* declared = nullptr;
    for (const AndroidGraphicsCase& c : androidShadowsCases())
        if (qstrcmp(c.name, "outerDeclared") == 0)
            declared = &c;
    // The case is found by its name alone. If it is renamed or removed, the pointer stays null and
    // the test ends here instead of reading through it below.
    ASSERT_TRUE(declared);
    QString error;
    const QString code = androidGraphicsCode(declared->body, &error);
    ASSERT_FALSE(code.isEmpty()) << error.toStdString();
    // The case's code, the helper classes and `main` all become members of `ShadowsDrawRun`, so
    // `main` can reach `CacheForCanvas1` by its short name. The shadow and the filter are read
    // between the two draws: the first draw has to fill the cache before there is anything to
    // compare. The `filter != null` part matters, because with no filter set at all both reads
    // would give null and the comparison would pass.
    const QString program = QStringLiteral("import android.graphics.*;\nimport android.text.*;\nimport java.util.Stack;\n\n"
                                           "public class ShadowsDrawRun {\n")
                            + code + styleClassStandIns()
                            + QStringLiteral("public static void main(String[] arguments) {\n"
                                             "    ShadowsDrawRun run = new ShadowsDrawRun();\n"
                                             "    Canvas canvas = new Canvas();\n"
                                             "    run.drawCanvas1(canvas);\n"
                                             "    DrawlumeShadow shadow = CacheForCanvas1.shadow;\n"
                                             "    MaskFilter filter = CacheForCanvas1.shadowPaint.getMaskFilter();\n"
                                             "    run.drawCanvas1(canvas);\n"
                                             "    System.out.println(\"shadow kept \" + (CacheForCanvas1.shadow == shadow));\n"
                                             "    System.out.println(\"filter kept \" + (filter != null && "
                                             "CacheForCanvas1.shadowPaint.getMaskFilter() == filter));\n"
                                             "}\n}\n");
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("shadows draw run"), program, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    QStringList trimmed;
    for (const QString& line : output)
        trimmed << line.trimmed();
    // Exactly these two lines are accepted, so any extra output from the drawing code fails the
    // test too.
    EXPECT_EQ(trimmed.join(u'\n').toStdString(), "shadow kept true\nfilter kept true") << program.toStdString();
}

// The drawing stand-ins the shadow runs stand on: a blurred draw spreads
// the same ink (its colour kept) beyond the shape, fades its inside and
// composites with the paint's mode; a static layout breaks its text at the
// width into lines that lie within it, placed by the alignment, its height
// the sum of its lines. One program, one virtual machine.
TEST(AndroidShadowsRun, StandInsBlurAndLayOutText)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    // `ink` is 0 for white and 765 (3 times 255) for black, so the sharp square holds 100 pixels
    // times 765, or 76500, and the blurred sum may differ by less than 2550. Pixel x 16 lies 4
    // outside the square's edge at 20 and must darken; x 5 must stay white. Each layout is drawn
    // shifted by 20, which is taken off again when measuring. A line without ink keeps 1000 and
    // -1000 and fails `right > left`. In this raw string the `\n` sequences reach Java as escapes.
    const QString program = QStringLiteral(R"java(import android.graphics.*;
import android.text.*;

public class StandInsRun {
    static void say(String what, boolean ok) { System.out.println(what + (ok ? " ok" : " FAILED")); }

    static Bitmap white(int width, int height) {
        Bitmap bitmap = Bitmap.createBitmap(width, height, Bitmap.Config.ARGB_8888);
        bitmap.eraseColor(Color.WHITE);
        return bitmap;
    }

    // How much darker than white the pixel's red, green and blue are.
    static int ink(Bitmap b, int x, int y) {
        int c = b.getPixel(x, y);
        return 765 - Color.red(c) - Color.green(c) - Color.blue(c);
    }

    public static void main(String[] arguments) {
        // A 10 by 10 square, plain and blurred by a radius of 6 (deviation 3).
        Paint plain = new Paint();
        plain.setColor(Color.BLACK);
        Bitmap sharp = white(60, 60), soft = white(60, 60);
        new Canvas(sharp).drawRect(20, 20, 30, 30, plain);
        Paint blurred = new Paint(plain);
        blurred.setMaskFilter(new BlurMaskFilter(6, BlurMaskFilter.Blur.NORMAL));
        new Canvas(soft).drawRect(20, 20, 30, 30, blurred);
        long sharpInk = 0, softInk = 0;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 60; x++) {
                sharpInk += ink(sharp, x, y);
                softInk += ink(soft, x, y);
            }
        say("ink kept", Math.abs(softInk - sharpInk) < sharpInk / 30);
        say("spread", ink(soft, 16, 25) > 40 && ink(sharp, 16, 25) == 0 && ink(soft, 5, 25) == 0);
        say("faded inside", ink(soft, 25, 25) < 700 && ink(sharp, 25, 25) == 765);
        // The colour stays the paint's; the mode composites the blur.
        Paint red = new Paint(blurred);
        red.setColor(Color.RED);
        Bitmap reddened = white(60, 60);
        new Canvas(reddened).drawRect(20, 20, 30, 30, red);
        int edge = reddened.getPixel(17, 25);
        say("colour", Color.red(edge) == 255 && Color.green(edge) == Color.blue(edge) && Color.green(edge) < 240);
        Paint eraser = new Paint(blurred);
        eraser.setXfermode(new PorterDuffXfermode(PorterDuff.Mode.DST_OUT));
        Bitmap erased = Bitmap.createBitmap(60, 60, Bitmap.Config.ARGB_8888);
        erased.eraseColor(Color.BLUE);
        new Canvas(erased).drawRect(20, 20, 30, 30, eraser);
        say("mode", Color.alpha(erased.getPixel(25, 25)) < 128 && Color.alpha(erased.getPixel(16, 25)) < 255
            && Color.alpha(erased.getPixel(5, 5)) == 255);

        // Text broken at a width of 60 and placed by each alignment.
        TextPaint paint = new TextPaint();
        paint.setTextSize(12);
        paint.setColor(Color.BLACK);
        TextPaint copy = new TextPaint();
        copy.set(paint);
        say("text paint copied", copy.getTextSize() == 12 && copy.getColor() == Color.BLACK);
        for (Layout.Alignment alignment : Layout.Alignment.values()) {
            StaticLayout layout = new StaticLayout("one two three four five six", paint, 60, alignment, 1, 0, false);
            Bitmap bitmap = white(100, 120);
            Canvas canvas = new Canvas(bitmap);
            canvas.translate(20, 0);
            layout.draw(canvas);
            boolean ok = layout.getLineCount() >= 3 && layout.getHeight() == layout.getLineTop(layout.getLineCount());
            for (int line = 0; line < layout.getLineCount(); line++) {
                int left = 1000, right = -1000;
                for (int y = layout.getLineTop(line); y < layout.getLineTop(line + 1); y++)
                    for (int x = 0; x < 100; x++)
                        if (ink(bitmap, x, y) > 200) {
                            left = Math.min(left, x - 20);
                            right = Math.max(right, x - 20);
                        }
                ok = ok && left >= -1 && right <= 61 && right > left;
                if (alignment == Layout.Alignment.ALIGN_NORMAL)
                    ok = ok && left <= 2;
                else if (alignment == Layout.Alignment.ALIGN_OPPOSITE)
                    ok = ok && right >= 57;
                else
                    ok = ok && Math.abs(left + right - 60) <= 4;
            }
            say(alignment.toString(), ok);
        }
        StaticLayout two = new StaticLayout("a\n\nb", paint, 60, Layout.Alignment.ALIGN_NORMAL, 1, 0, false);
        say("paragraphs", two.getLineCount() == 3 && two.getHeight() > 0);
    }
}
)java");
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("stand-ins run"), program, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Each label is looked up on its own, so one failed check is reported by name while the others
    // are still tested. `contains` on a string list compares whole entries, so a line ending in
    // `FAILED` never counts as its `ok` form. Lines beyond the listed ones are ignored, unlike in
    // the two tests above.
    for (const char* line : {"ink kept ok", "spread ok", "faded inside ok", "colour ok", "mode ok", "text paint copied ok",
                             "ALIGN_NORMAL ok", "ALIGN_OPPOSITE ok", "ALIGN_CENTER ok", "paragraphs ok"})
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << line << "\n" << output.join(u'\n').toStdString();
}

} // namespace
