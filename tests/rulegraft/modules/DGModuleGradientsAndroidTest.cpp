// Android gradient helper classes: each emitted after the style class only
// when the searched content names its type (at any depth, once however
// often), and printed as the Java the generated file carries.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// The class names as they appear in the printed Java. The requests below look for the matching
// Type nodes instead, such as TypeDrawlumeLinearGradient, so a class name and its trigger must be
// changed together.
const char* const kGradient = "DrawlumeGradient";
const char* const kLinear = "DrawlumeLinearGradient";
const char* const kRadial = "DrawlumeRadialGradient";

// Each row gives one request its own search tree. Rows that expect nothing hold the types of the
// other two requests or the plain shader types, which shows that a request reacts to its own type
// alone and not to one with a similar name.
TEST(DGModuleGradientsAndroid, HelperClassesOnDemand)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const struct {
        const char* what;
        const char* request;
        // nullptr means the request must vanish from the output entirely, not merely print an
        // empty class.
        const char* emitted; // the class printed, or nullptr for nothing
    } cases[] = {
        {"gradient: no search tree", "GradientClass{}", nullptr},
        {"gradient: only the shader and helper types", "GradientClass{searchTree: [TypeLinearGradient{}, TypeDrawlumeLinearGradient{}, TypeRadialGradient{}, TypeDrawlumeRadialGradient{}]}", nullptr},
        {"gradient: the root", "GradientClass{searchTree: TypeGradient{}}", kGradient},
        {"gradient: many, deep", R"x(GradientClass{searchTree: [TypeGradient{}, Holder{value: [Other{type: ArrayType{type: TypeGradient{}}}, Construct{type: TypeGradient{}, arguments: ["a"]}]}]})x", kGradient},
        {"linear: no search tree", "LinearGradientClass{}", nullptr},
        {"linear: the shader type alone", "LinearGradientClass{searchTree: [TypeLinearGradient{}, TypeGradient{}, TypeDrawlumeRadialGradient{}]}", nullptr},
        {"linear: many, deep", "LinearGradientClass{searchTree: [Holder{value: Other{type: TypeDrawlumeLinearGradient{}}}, TypeDrawlumeLinearGradient{}]}", kLinear},
        {"radial: the shader type alone", "RadialGradientClass{searchTree: [TypeRadialGradient{}, TypeGradient{}, TypeDrawlumeLinearGradient{}]}", nullptr},
        {"radial: many, deep", "RadialGradientClass{searchTree: [Holder{value: Other{type: TypeDrawlumeRadialGradient{}}}, TypeDrawlumeRadialGradient{}]}", kRadial},
    };
    for (const auto& c : cases) {
        // One run serves every row, so a request printed for an earlier row must not suppress or
        // add a class in a later one.
        const QString printed = run.print(ruleTree(QString::fromUtf8(c.request)));
        // Compared as std::string so that a failure shows the unexpected Java in full. The checks
        // further down need a class name to look for, hence the continue.
        if (!c.emitted) {
            EXPECT_EQ(printed.toStdString(), "") << c.what;
            continue;
        }
        // The two leading newlines belong to the class itself: they leave a blank line after
        // whatever was printed before it. For kLinear the text must begin with "\n\nclass
        // DrawlumeLinearGradient {\n".
        const QString head = QStringLiteral("\n\nclass %1 {\n").arg(QString::fromUtf8(c.emitted));
        EXPECT_TRUE(printed.startsWith(head)) << c.what << "\n" << printed.toStdString();
        EXPECT_TRUE(printed.endsWith(QStringLiteral("\n}\n"))) << c.what << "\n" << printed.toStdString();
        // Guards against one class per occurrence: the "gradient: many, deep" row holds
        // TypeGradient three times (in the list, inside an ArrayType and as the type of a
        // Construct) and must still give a single class.
        EXPECT_EQ(printed.count(QStringLiteral("class ")), 1) << c.what << "\n" << printed.toStdString();
    }

    // Only radial fills in the style class: the requests are decided one by
    // one, in the file's order.
    const QString radialContent =
        QStringLiteral(R"x(Holder{value: [Other{type: TypeDrawlumeRadialGradient{}}, Construct{type: TypeGradient{}, arguments: ["c", NULL]}]})x");
    // arg() replaces every %1, so all three requests search the same content. It names
    // TypeDrawlumeRadialGradient and TypeGradient but no linear type, so exactly two of the three
    // classes are due.
    const QString onlyRadial = run.print(ruleTree(QStringLiteral("[GradientClass{searchTree: %1}, LinearGradientClass{searchTree: %1}, RadialGradientClass{searchTree: %1}]")
                                                      .arg(radialContent)));
    // The leading newline and the trailing " {" match the declaration only, not the places where
    // another class uses DrawlumeGradient as a field or parameter type.
    EXPECT_EQ(onlyRadial.count(QStringLiteral("\nclass DrawlumeGradient {")), 1) << onlyRadial.toStdString();
    EXPECT_EQ(onlyRadial.count(QStringLiteral("\nclass DrawlumeRadialGradient {")), 1) << onlyRadial.toStdString();
    EXPECT_FALSE(onlyRadial.contains(QStringLiteral("class DrawlumeLinearGradient"))) << onlyRadial.toStdString();
    // indexOf gives -1 for missing text, which would satisfy this comparison if the gradient class
    // were absent. The counts above are what prove that both classes are there.
    EXPECT_LT(onlyRadial.indexOf(QStringLiteral("class DrawlumeGradient")), onlyRadial.indexOf(QStringLiteral("class DrawlumeRadialGradient")));
}

// The classes whole: member order, the conditions chained left to right,
// the single unbraced statements, the else branch and the blank lines.
TEST(DGModuleGradientsAndroid, ClassesPrintAsJava)
{
    // These texts are compared whole, so any change to the emitted Java, even to spacing inside a
    // line, has to be repeated in the expected strings.
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const struct {
        const char* request;
        // Worked values for the gradient class: three colors with null positions give 0, 0.5 and
        // 1. In radialGradient, radii 10 and 40 give ratio 0.25, so a stop at 0.5 moves to 0.5 *
        // 0.75 + 0.25 = 0.625. Radii 40 and 10 take the first branch, which reverses the colors,
        // mirrors the stops and draws around the end point with the larger radius. In the two
        // caching classes the null check on shader must stay first: on the first call
        // drawlumeGradient is still null, and the short circuit keeps equals from being called on
        // it.
        const char* expected;
    } cases[] = {
        {"GradientClass{searchTree: TypeGradient{}}", R"java(

class DrawlumeGradient {
    private int[] colors;
    private float[] positions;

    public DrawlumeGradient(int[] colors, float[] positions) {
        if (positions == null) {
            int steps = colors.length;
            positions = new float[steps];
            for (int i = 0; i < steps; i++)
                positions[i] = (float) i / (steps - 1);
        }

        this.colors = colors;
        this.positions = positions;
    }

    public LinearGradient linearGradient(float x0, float y0, float x1, float y1) {
        return new LinearGradient(x0, y0, x1, y1, this.colors, this.positions, Shader.TileMode.CLAMP);
    }

    public RadialGradient radialGradient(float startX, float startY, float startRadius, float endX, float endY, float endRadius) {
        int steps = this.colors.length;
        float[] positions = new float[steps];

        if (startRadius > endRadius) {
            float ratio = endRadius / startRadius;
            int[] colors = new int[steps];

            for (int i = 0; i < steps; i++) {
                colors[i] = this.colors[steps - i - 1];
                positions[i] = (1 - this.positions[steps - i - 1]) * (1 - ratio) + ratio;
            }

            return new RadialGradient(endX, endY, startRadius, colors, positions, Shader.TileMode.CLAMP);
        } else {
            float ratio = startRadius / endRadius;

            for (int i = 0; i < steps; i++) {
                positions[i] = this.positions[i] * (1 - ratio) + ratio;
            }

            return new RadialGradient(startX, startY, endRadius, this.colors, positions, Shader.TileMode.CLAMP);
        }
    }

    @Override
    public boolean equals(Object obj) {
        if (!(obj instanceof DrawlumeGradient))
            return false;
        DrawlumeGradient other = (DrawlumeGradient) obj;
        return Arrays.equals(this.colors, other.colors) && Arrays.equals(this.positions, other.positions);
    }
}
)java"},
        {"LinearGradientClass{searchTree: TypeDrawlumeLinearGradient{}}", R"java(

class DrawlumeLinearGradient {
    private LinearGradient shader;
    private DrawlumeGradient drawlumeGradient;
    private float x0, y0, x1, y1;
    LinearGradient get(DrawlumeGradient drawlumeGradient, float x0, float y0, float x1, float y1) {
        if (this.shader == null || this.x0 != x0 || this.y0 != y0 || this.x1 != x1 || this.y1 != y1 || !this.drawlumeGradient.equals(drawlumeGradient)) {
            this.x0 = x0;
            this.y0 = y0;
            this.x1 = x1;
            this.y1 = y1;
            this.drawlumeGradient = drawlumeGradient;
            this.shader = drawlumeGradient.linearGradient(x0, y0, x1, y1);
        }
        return this.shader;
    }
}
)java"},
        {"RadialGradientClass{searchTree: TypeDrawlumeRadialGradient{}}", R"java(

class DrawlumeRadialGradient {
    private RadialGradient shader;
    private DrawlumeGradient drawlumeGradient;
    private float x0, y0, x1, y1, radius0, radius1;
    RadialGradient get(DrawlumeGradient drawlumeGradient, float x0, float y0, float radius0, float x1, float y1, float radius1) {
        if (this.shader == null || this.x0 != x0 || this.y0 != y0 || this.radius0 != radius0 || this.x1 != x1 || this.y1 != y1 || this.radius1 != radius1 || !this.drawlumeGradient.equals(drawlumeGradient)) {
            this.x0 = x0;
            this.y0 = y0;
            this.radius0 = radius0;
            this.x1 = x1;
            this.y1 = y1;
            this.radius1 = radius1;
            this.drawlumeGradient = drawlumeGradient;
            this.shader = drawlumeGradient.radialGradient(x0, y0, radius0, x1, y1, radius1);
        }
        return this.shader;
    }
}
)java"},
    };
    // The printer indents empty lines too; the text compares without that.
    for (const auto& c : cases) {
        // Splitting keeps empty parts, so the leading blank lines and the final newline survive
        // the join below and are still compared.
        QStringList lines = run.print(ruleTree(QString::fromUtf8(c.request))).split(u'\n');
        // By reference, because the lines are edited in place. Only lines of pure whitespace are
        // cleared; the indentation of lines with code remains part of the comparison.
        for (QString& line : lines)
            if (line.trimmed().isEmpty())
                line.clear();
        EXPECT_EQ(lines.join(u'\n').toStdString(), std::string(c.expected)) << c.request;
    }
}

} // namespace
