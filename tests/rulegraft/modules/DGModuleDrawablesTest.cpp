// Android: Drawables: a canvas as a vector-drawable document (header,
// vector element and its size, shapes with and without transforms, groups,
// clipping paths, symbols, what is left out), the fill, stroke and
// gradient attributes of a path, and the file names of both roads. Trees
// are written as model conversion gives them and run through every module
// of the vector-drawable target; xmllint reads the documents. The coded
// rules that stand in for general ones (path data, section lists,
// concatenation) against those, and the export's slimmer conversion
// against the code panel's whole one.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "rulegraft/DLCodeRulegraft.h"

#include "codegen_check/PictureCheckSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Target 512 is the one among the seven tried in NameAndLoading that loads the drawables module. A
// test builds one run and uses it for all its cases, so the cases of a test share the same loaded
// rules.
ModuleRun drawablesRun() { return ModuleRun::everyModule(DGConfiguration::configurationForTarget(512)); }

// A plain literal and not a QString, because it is pasted between other literals inside
// QStringLiteral, where only adjacent literals can be joined at compile time. The quotes round the
// subpath's identifier are escaped for C++ and belong to the tree text.
#define DRAWABLES_SQUARE                                                                                               \
    "RoundedRectangle{path: BezierPath{subpaths: [BezierSubpath{identifier: \"s\", points: [PathPoint{x: 0, y: 0}, "   \
    "PathPoint{x: 10, y: 0}, PathPoint{x: 10, y: 10}], isClosed: true}]}}"
// What the path above has to print as. Its three points give the move and two lines; isClosed adds
// a line back to the first point, 0,0, before the Z. Change the two macros together, as nearly all
// expectations for a path are built from this text.
#define DRAWABLES_SQUARE_DATA "M 0,0 L 10,0 L 10,10 L 0,0 Z"
// Components run from 0 to 1, and the document writes them as two hex digits each with alpha
// first: this red becomes #FFFF0000 and the blue below #FF0000FF.
#define DRAWABLES_RED "LibraryColor{components: ColorRGB{red: 1, green: 0, blue: 0, alpha: 1}}"
#define DRAWABLES_BLUE "LibraryColor{components: ColorRGB{red: 0, green: 0, blue: 1, alpha: 1}}"

// A shape as model conversion gives it, with one key or another changed.
struct DrawablesShape {
    // The order of the first three members matters: DocumentForms fills a shape by position with
    // name, identifier and opacity. A member put in between would shift those values without a
    // compile error, since all members are strings.
    QString name = QStringLiteral("Rectangle");
    QString identifier = QStringLiteral("rectangle");
    // Held as tree text and not as a number, so that a test can put a whole node here, such as a
    // Provider with an expression.
    QString opacity = QStringLiteral("1");
    QString transform = QStringLiteral("IdentityTransform{}");
    QString fill = QStringLiteral("Fill{fill: " DRAWABLES_RED ", options: Null, extra: ExtraFillProperties{evenOdd: false}}");
    // With a Null colour no stroke attribute is written, whatever the width, caps and joins say.
    // Tests that want a stroke have to replace the whole text, colour included.
    QString stroke = QStringLiteral("Stroke{color: Null, width: 1, extra: ExtraStrokeProperties{joinStyle: 0, capStyle: 0, miterLimit: 10}}");
    QString path = QStringLiteral(DRAWABLES_SQUARE);

    QString text() const
    {
        // The values are filled in by one arg call, which replaces all places in a single pass, so
        // a percent sign inside a value is not taken for a place. Name and identifier land between
        // quotes and need any quotes of their own escaped; the other five are pasted bare and must
        // be complete nodes or numbers.
        return QStringLiteral("Shape{name: \"%1\", identifier: \"%2\", opacity: %3, transform: %4, fill: %5, stroke: %6, path: %7}")
            .arg(name, identifier, opacity, transform, fill, stroke, path);
    }
};

QString drawablesCanvasText(const QString& graphics, const QString& width = QStringLiteral("24"),
                            const QString& height = QStringLiteral("24"))
{
    // The graphics go between the brackets as they are: an empty text gives an empty list, and
    // several shapes have to come already joined by commas. Width and height are pasted as text
    // too, so 24.5 reaches the tree exactly as written.
    return QStringLiteral("Canvas{name: \"My Icon\", identifier: \"myIcon\", graphics: [%1], "
                          "image: ImageOptions{size: Size{width: %2, height: %3}}}")
        .arg(graphics, width, height);
}

// The document of a canvas holding these graphics, each line trimmed, so
// the expectations read the XML and not its indentation.
QString drawablesDocument(const ModuleRun& run, const QString& graphics, const QString& width = QStringLiteral("24"),
                          const QString& height = QStringLiteral("24"))
{
    // DrawableCanvas prints as the bare document. The road with a file name round it starts from
    // StandaloneDrawingMethod instead, see CodePanelFileNameAndSuffix.
    const QString printed = run.print(ruleTree(QStringLiteral("DrawableCanvas{canvas: %1}").arg(drawablesCanvasText(graphics, width, height))));
    // Splitting keeps empty lines, and trimming leaves them empty, so after the join two line
    // breaks in a row still stand for one empty line. Several expectations count on that to check
    // the spacing between elements. The line break at the end of the document survives as well.
    QStringList lines = printed.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(u'\n');
}

// The attributes of the document's first path element, one per line.
QString drawablesPathElement(const QString& document)
{
    // The opening bracket directly before the word keeps clip-path elements out, and the line
    // break asks for the form with one attribute per line.
    const qsizetype start = document.indexOf(QStringLiteral("<path\n"));
    // The whole document goes into the answer, so that a failed comparison shows what was printed
    // in place of a path.
    if (start < 0)
        return QStringLiteral("(no path element)\n") + document;
    // The first closing bracket ends the opening tag. For a path without children that is the end
    // of the element; a path with a gradient inside would be cut before its child, which is why
    // Gradients searches the whole document instead.
    const qsizetype end = document.indexOf(u'>', start);
    return document.mid(start, end - start + 1);
}

} // namespace

TEST(DGModuleDrawables, NameAndLoading)
{
    // Tells whether a configuration brings the module in, and checks the displayed name on the
    // way. The name is checked only where the module is found, so it is the run for target 512
    // that puts it to the test.
    auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            if (module->className() == u"DGModule_Drawables") {
                EXPECT_EQ(module->name(), QStringLiteral("Android: Drawables"));
                return true;
            }
        return false;
    };
    // Each target is a single bit. The expectation compares two truth values, so it fails both
    // when 512 lacks the module and when one of the other six has it.
    for (const std::uint64_t target : {1, 2, 4, 64, 128, 256, 512})
        EXPECT_EQ(loads(DGConfiguration::configurationForTarget(target)), target == 512) << target;
    // Drawables without Android: not loaded.
    const DGConfigurationPtr drawablesOnly = DGConfiguration::create();
    // The framework alone is set on a fresh configuration, which sets it apart from target 512,
    // where the module does load.
    drawablesOnly->setFramework(DGConfiguration::FrameworkDrawables);
    EXPECT_FALSE(loads(drawablesOnly));
}

// The one test here that compares a document from its first line to its last. The later ones look
// at parts, so a change to the header or to the order of the vector element's attributes shows up
// here first.
TEST(DGModuleDrawables, WholeDocument)
{
    const ModuleRun run = drawablesRun();
    const QString document = drawablesDocument(run, DrawablesShape().text());
    // The address in the header comment is asked of the configuration and not written out, so the
    // test holds when it changes.
    const QString url = DGConfiguration::configurationForTarget(512)->applicationURL().toString();
    // With an empty address both sides could agree on a header that names nothing, so this is
    // checked on its own.
    EXPECT_FALSE(url.isEmpty());
    const QString expected = QStringLiteral(
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!-- Generated by Drawlume - %1 -->\n"
                                 "<!-- My Icon -->\n"
                                 "<vector\n"
                                 "xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                 "xmlns:aapt=\"http://schemas.android.com/aapt\"\n"
                                 "android:name=\"myIcon\"\n"
                                 "android:width=\"24dp\"\n"
                                 "android:height=\"24dp\"\n"
                                 "android:viewportWidth=\"24\"\n"
                                 "android:viewportHeight=\"24\">\n"
                                 "<!-- Rectangle -->\n"
                                 "<path\n"
                                 "android:name=\"rectangle\"\n"
                                 "android:pathData=\"" DRAWABLES_SQUARE_DATA "\"\n"
                                 "android:fillColor=\"#FFFF0000\" />\n"
                                 "</vector>\n")
                                 .arg(url);
    // Compared as standard strings, which gtest prints as readable text with a line by line
    // difference; the same is done throughout these tests.
    EXPECT_EQ(document.toStdString(), expected.toStdString());
}

// Gives each form of graphic a text that must be in the document and one that must not. The second
// is what catches output that is right but has too much in it, such as a group round a shape that
// needs none.
TEST(DGModuleDrawables, DocumentForms)
{
    const ModuleRun run = drawablesRun();
    DrawablesShape turned;
    // The rotation comes out with its sign turned, 30 as -30, and the offset 5, 6 as the two
    // translations. Both scales are 1 and are left out, so the word scale must not occur anywhere
    // in the document.
    turned.transform = QStringLiteral("Transform{rotation: 30, scale: Scale{horizontal: 1, vertical: 1}, offset: Point{x: 5, y: 6}}");
    DrawablesShape scaled;
    // The reverse of the shape above: no rotation, no offset and only the horizontal scale
    // different from 1, so scaleX is the group's only attribute after its name.
    scaled.transform = QStringLiteral("Transform{rotation: 0, scale: Scale{horizontal: 2, vertical: 1}, offset: Point{x: 0, y: 0}}");
    DrawablesShape second;
    second.name = QStringLiteral("Second");
    second.identifier = QStringLiteral("second");
    DrawablesShape unpainted;
    // Without a path there is nothing to draw, and the shape's comment goes too: the canvas counts
    // as empty and says so.
    unpainted.path = QStringLiteral("Null");
    const QString plainGroup = QStringLiteral("Group{name: \"Group\", identifier: \"group\", transform: IdentityTransform{}, clip: Null, graphics: [%1]}")
                                   .arg(DrawablesShape().text());
    // The same group with a clip. The clip path has to come before the shapes, since in a vector
    // drawable it cuts only what follows it in its group.
    const QString clippedGroup = QStringLiteral("Group{name: \"Group\", identifier: \"group\", transform: IdentityTransform{}, "
                                                "clip: Clip{name: \"Mask\", identifier: \"mask\", path: " DRAWABLES_SQUARE "}, graphics: [%1]}")
                                     .arg(DrawablesShape().text());
    // The texts in has and lacks are matched against trimmed lines, so they may span lines but
    // must not hold indentation. A row needs a real text in lacks: an empty one is contained in
    // every string and would fail.
    const struct {
        const char* what;
        QString graphics;
        QString width;
        const char* has;
        const char* lacks;
    } cases[] = {
        {"24 x 24", DrawablesShape().text(), "24", "android:width=\"24dp\"\nandroid:height=\"24dp\"\nandroid:viewportWidth=\"24\"\nandroid:viewportHeight=\"24\"", "24.5"},
        {"24.5 wide", DrawablesShape().text(), "24.5", "android:width=\"24.5dp\"\nandroid:height=\"24dp\"\nandroid:viewportWidth=\"24.5\"", "24.50"},
        {"an untransformed rectangle", DrawablesShape().text(), "24", "\"24\">\n<!-- Rectangle -->\n<path\nandroid:name=\"rectangle\"", "<group"},
        {"rotated 30: a -transform group with its anchor, no scale", turned.text(), "24",
         "<!-- Rectangle -->\n<group\nandroid:name=\"rectangle-transform\"\nandroid:rotation=\"-30\"\nandroid:translateX=\"5\"\nandroid:translateY=\"6\">\n<path\n", "scale"},
        {"scaled: only the scale that is not 1", scaled.text(), "24",
         "<group\nandroid:name=\"rectangle-transform\"\nandroid:scaleX=\"2\">\n<path\n", "rotation"},
        {"two shapes: one empty line between", DrawablesShape().text() + QStringLiteral(", ") + second.text(), "24",
         "android:fillColor=\"#FFFF0000\" />\n\n<!-- Second -->\n<path\n", "<group"},
        {"an untransformed group: its name only, content after an empty line", plainGroup, "24",
         "<!-- Group -->\n<group\nandroid:name=\"group\">\n\n<!-- Rectangle -->\n<path\n", "translate"},
        {"a clipped group: the clip first", clippedGroup, "24",
         "<group\nandroid:name=\"group\">\n<!-- Mask Clip -->\n<clip-path\nandroid:name=\"mask\"\nandroid:pathData=\"" DRAWABLES_SQUARE_DATA "\" />\n\n<!-- Rectangle -->", "Empty"},
        {"a hidden shape: nothing", "HiddenShape{name: \"Ghost\"}", "24", "<!-- Empty. -->", "Ghost"},
        {"an unpainted shape: nothing", unpainted.text(), "24", "<!-- Empty. -->", "<!-- Rectangle"},
        {"no graphics", "", "24", "android:viewportHeight=\"24\">\n<!-- Empty. -->\n</vector>\n", "<path"},
        {"a symbol: its comment only", "Symbol{name: \"Badge\", canvas: ReferencedCanvas{name: \"Badge Canvas\"}}", "24",
         "<!-- Badge - Symbols are NOT supported, embed the content of 'Badge Canvas' into this canvas. -->", "<path"},
        {"a value from an expression", DrawablesShape{QStringLiteral("Rectangle"), QStringLiteral("rectangle"),
                                                      QStringLiteral("Provider{evaluated: 0.25, expression: \"a\"}")}.text(),
         "24", "android:fillAlpha=\"0.25\"", "Provider"},
    };
    for (const auto& c : cases) {
        // Only the width differs from case to case; the height stays at its default of 24. The row
        // with width 24.5 therefore still expects a height of 24dp.
        const QString document = drawablesDocument(run, c.graphics, c.width);
        EXPECT_TRUE(document.contains(QLatin1String(c.has))) << c.what << ":\n" << document.toStdString();
        EXPECT_FALSE(document.contains(QLatin1String(c.lacks))) << c.what << ":\n" << document.toStdString();
    }
}

TEST(DGModuleDrawables, FillAndStrokeAttributes)
{
    const ModuleRun run = drawablesRun();
    // Builds a shape from the three things this test varies. A null pointer keeps the default, an
    // opaque red fill or no stroke, so each case spells out only what it is about.
    auto shape = [](const char* opacity, const char* fill, const char* stroke) {
        DrawablesShape s;
        s.opacity = QLatin1String(opacity);
        if (fill)
            s.fill = QLatin1String(fill);
        if (stroke)
            s.stroke = QLatin1String(stroke);
        return s.text();
    };
    // The start shared by the path elements of all cases but the last. Since the comparison is of
    // the whole element, an attribute too many or in another order fails as much as a missing one.
    const char* const head = "<path\nandroid:name=\"rectangle\"\nandroid:pathData=\"" DRAWABLES_SQUARE_DATA "\"\n";
    // A path has one alpha for its fill and one for its stroke, so the shape's opacity of 0.5 is
    // written once for each of the two that is painted. A colour's own alpha stays in the colour:
    // green 0.5 and alpha 0.5 both become 80 in hex, giving #800080FF with no fillAlpha. Caps,
    // joins and limits equal to the format's defaults (butt, miter, 4) are left out.
    const struct {
        const char* what;
        QString graphics;
        const char* attributes;
    } cases[] = {
        {"opaque red", shape("1", nullptr, nullptr), "android:fillColor=\"#FFFF0000\" />"},
        {"opacity 0.5", shape("0.5", nullptr, nullptr), "android:fillColor=\"#FFFF0000\"\nandroid:fillAlpha=\"0.5\" />"},
        {"even-odd after the opacity",
         shape("0.5", "Fill{fill: " DRAWABLES_RED ", options: Null, extra: ExtraFillProperties{evenOdd: true}}", nullptr),
         "android:fillColor=\"#FFFF0000\"\nandroid:fillAlpha=\"0.5\"\nandroid:fillType=\"evenOdd\" />"},
        {"a translucent colour keeps its own alpha",
         shape("1", "Fill{fill: LibraryColor{components: ColorRGB{red: 0, green: 0.5, blue: 1, alpha: 0.5}}, options: Null, extra: ExtraFillProperties{evenOdd: false}}", nullptr),
         "android:fillColor=\"#800080FF\" />"},
        {"system colours", shape("1", "Fill{fill: SystemColor{selector: \"whiteColor\"}, options: Null, extra: ExtraFillProperties{evenOdd: false}}", nullptr),
         "android:fillColor=\"#FFFFFF\" />"},
        {"width 1, butt, miter, limit 10: the limit too, the format's default being 4",
         shape("1", nullptr, "Stroke{color: " DRAWABLES_BLUE ", width: 1, extra: ExtraStrokeProperties{joinStyle: 0, capStyle: 0, miterLimit: 10}}"),
         "android:fillColor=\"#FFFF0000\"\nandroid:strokeColor=\"#FF0000FF\"\nandroid:strokeWidth=\"1\"\nandroid:strokeMiterLimit=\"10\" />"},
        {"round, bevel, 4: cap and join, the default limit left out",
         shape("1", nullptr, "Stroke{color: " DRAWABLES_BLUE ", width: 2.5, extra: ExtraStrokeProperties{joinStyle: 2, capStyle: 1, miterLimit: 4}}"),
         "android:fillColor=\"#FFFF0000\"\nandroid:strokeColor=\"#FF0000FF\"\nandroid:strokeWidth=\"2.5\"\nandroid:strokeLineCap=\"round\"\nandroid:strokeLineJoin=\"bevel\" />"},
        {"square cap, round join",
         shape("1", nullptr, "Stroke{color: " DRAWABLES_BLUE ", width: 1, extra: ExtraStrokeProperties{joinStyle: 1, capStyle: 2, miterLimit: 4}}"),
         "android:fillColor=\"#FFFF0000\"\nandroid:strokeColor=\"#FF0000FF\"\nandroid:strokeWidth=\"1\"\nandroid:strokeLineCap=\"square\"\n"
         "android:strokeLineJoin=\"round\" />"},
        {"opacity written twice",
         shape("0.5", nullptr, "Stroke{color: " DRAWABLES_BLUE ", width: 1, extra: ExtraStrokeProperties{joinStyle: 0, capStyle: 0, miterLimit: 4}}"),
         "android:fillColor=\"#FFFF0000\"\nandroid:fillAlpha=\"0.5\"\nandroid:strokeColor=\"#FF0000FF\"\nandroid:strokeAlpha=\"0.5\"\nandroid:strokeWidth=\"1\" />"},
        {"an image fill: no fill attribute, the stroke stays",
         shape("0.5", "Fill{fill: LibraryImage{identifier: \"photo\"}, options: ImageOptions{}, extra: ExtraFillProperties{evenOdd: true}}",
               "Stroke{color: " DRAWABLES_BLUE ", width: 1, extra: ExtraStrokeProperties{joinStyle: 0, capStyle: 0, miterLimit: 4}}"),
         "android:strokeColor=\"#FF0000FF\"\nandroid:strokeAlpha=\"0.5\"\nandroid:strokeWidth=\"1\" />"},
        {"no fill, no stroke colour: nothing",
         shape("0.5", "Fill{fill: Null, options: Null, extra: ExtraFillProperties{evenOdd: false}}",
               "Stroke{color: Null, width: 3, extra: ExtraStrokeProperties{joinStyle: 1, capStyle: 1, miterLimit: 2}}"),
         "android:pathData=\"" DRAWABLES_SQUARE_DATA "\" />"},
    };
    for (const auto& c : cases) {
        const QString document = drawablesDocument(run, c.graphics);
        const QString element = drawablesPathElement(document);
        const QString expected = QLatin1String(head) + QLatin1String(c.attributes);
        // With neither fill nor stroke the element ends on the path data line itself. The shared
        // start closes that line with a line break and cannot be used, so this row carries the
        // path data in its own text and the expectation begins right after the name.
        if (QLatin1String(c.attributes).startsWith(QLatin1String("android:pathData")))
            EXPECT_EQ(element.toStdString(), (QStringLiteral("<path\nandroid:name=\"rectangle\"\n") + QLatin1String(c.attributes)).toStdString()) << c.what;
        else
            EXPECT_EQ(element.toStdString(), expected.toStdString()) << c.what;
    }
}

TEST(DGModuleDrawables, Gradients)
{
    const ModuleRun run = drawablesRun();
    // Colours and locations are two lists of the same length, paired by position. The options
    // decide the kind of gradient and bring its geometry.
    auto gradientShape = [](const QString& colors, const QString& locations, const QString& options) {
        DrawablesShape s;
        s.fill = QStringLiteral("Fill{fill: LibraryGradient{colors: %1, locations: %2}, options: %3, extra: ExtraFillProperties{evenOdd: false}}")
                     .arg(colors, locations, options);
        return s.text();
    };
    // The colours are wrapped in references, as a fill from the library comes, so the stops also
    // test that a reference is followed to its colour.
    const QString redBlue = QStringLiteral("[LibraryItemReference{item: " DRAWABLES_RED "}, LibraryItemReference{item: " DRAWABLES_BLUE "}]");
    // The points are offsets from the middle at 100, 200. The start circle's centre is thus 101,
    // 202 and the end circle's 103, 204, different enough for the output to tell which of the two
    // circles was taken.
    auto radial = [](const char* startRadius, const char* endRadius) {
        return QStringLiteral("CircularGradientOptions{middlePoint: Point{x: 100, y: 200}, startPoint: Point{x: 1, y: 2}, "
                              "endPoint: Point{x: 3, y: 4}, startRadius: %1, endRadius: %2}")
            .arg(QLatin1String(startRadius), QLatin1String(endRadius));
    };
    // A gradient cannot be put in a plain attribute, so it is written as a child element that
    // stands for fillColor.
    const char* const attrOpen = "<aapt:attr name=\"android:fillColor\">\n<gradient\n";
    // A radial gradient has one radius here, the larger one, and is flipped when that is the
    // start. A stop's offset is its own radius divided by it. From 50 to 10, location 1 lies at
    // radius 10 and gives 10 / 50 = 0.2, while location 0 gives 50 / 50 = 1, so blue comes first.
    // With equal radii the locations are kept as given: 0.25 stays 0.25. Linear points are the
    // middle plus the offset: 10 - 5 = 5 and 20 + 1.5 = 21.5.
    const struct {
        const char* what;
        QString graphics;
        const char* has;
    } cases[] = {
        {"radial 0 to 50: centre at the end circle", gradientShape(redBlue, QStringLiteral("[0, 1]"), radial("0", "50")),
         "android:type=\"radial\"\nandroid:tileMode=\"clamp\"\nandroid:gradientRadius=\"50\"\nandroid:centerX=\"103\"\nandroid:centerY=\"204\">\n"
         "<item android:color=\"#FFFF0000\" android:offset=\"0\" />\n<item android:color=\"#FF0000FF\" android:offset=\"1\" />\n</gradient>\n</aapt:attr>\n</path>"},
        {"radial 50 to 0: flipped, centre at the start circle", gradientShape(redBlue, QStringLiteral("[0, 1]"), radial("50", "0")),
         "android:gradientRadius=\"50\"\nandroid:centerX=\"101\"\nandroid:centerY=\"202\">\n"
         "<item android:color=\"#FF0000FF\" android:offset=\"0\" />\n<item android:color=\"#FFFF0000\" android:offset=\"1\" />"},
        {"radial 50 to 10: offsets 0.2 and 1", gradientShape(redBlue, QStringLiteral("[0, 1]"), radial("50", "10")),
         "<item android:color=\"#FF0000FF\" android:offset=\"0.2\" />\n<item android:color=\"#FFFF0000\" android:offset=\"1\" />"},
        // The start circle's size counts unflipped too: red at 0 lies on the
        // circle of radius 10, a tenth of the way out.
        {"radial 10 to 100: offsets 0.1 and 1", gradientShape(redBlue, QStringLiteral("[0, 1]"), radial("10", "100")),
         "<item android:color=\"#FFFF0000\" android:offset=\"0.1\" />\n<item android:color=\"#FF0000FF\" android:offset=\"1\" />"},
        {"equal radii: not flipped", gradientShape(redBlue, QStringLiteral("[0.25, 1]"), radial("20", "20")),
         "android:gradientRadius=\"20\"\nandroid:centerX=\"103\"\nandroid:centerY=\"204\">\n<item android:color=\"#FFFF0000\" android:offset=\"0.25\" />"},
        {"linear: centre plus the relative points",
         gradientShape(redBlue, QStringLiteral("[0, 1]"),
                       QStringLiteral("TwoPointGradientOptions{middlePoint: Point{x: 10, y: 20}, startPoint: Point{x: -5, y: 0}, endPoint: Point{x: 5, y: 1.5}}")),
         "android:type=\"linear\"\nandroid:tileMode=\"clamp\"\nandroid:startX=\"5\"\nandroid:startY=\"20\"\nandroid:endX=\"15\"\nandroid:endY=\"21.5\">\n"},
        {"by angle: as linear",
         gradientShape(redBlue, QStringLiteral("[0, 1]"),
                       QStringLiteral("AngularGradientOptions{middlePoint: Point{x: 10, y: 20}, startPoint: Point{x: 0, y: -3}, endPoint: Point{x: 0, y: 3}}")),
         "android:type=\"linear\"\nandroid:tileMode=\"clamp\"\nandroid:startX=\"10\"\nandroid:startY=\"17\"\nandroid:endX=\"10\"\nandroid:endY=\"23\">\n"},
        {"a moved midpoint: the averaged stop in the mean colour",
         gradientShape(QStringLiteral("[LibraryItemReference{item: " DRAWABLES_RED "}, AverageColor{first: LibraryItemReference{item: " DRAWABLES_RED
                                      "}, second: LibraryItemReference{item: " DRAWABLES_BLUE "}}, LibraryItemReference{item: " DRAWABLES_BLUE "}]"),
                       QStringLiteral("[0, 0.3, 1]"),
                       QStringLiteral("TwoPointGradientOptions{middlePoint: Point{x: 0, y: 0}, startPoint: Point{x: 0, y: 0}, endPoint: Point{x: 1, y: 0}}")),
         "<item android:color=\"#FFFF0000\" android:offset=\"0\" />\n<item android:color=\"#FF800080\" android:offset=\"0.3\" />\n"
         "<item android:color=\"#FF0000FF\" android:offset=\"1\" />\n</gradient>"},
    };
    for (const auto& c : cases) {
        const QString document = drawablesDocument(run, c.graphics);
        EXPECT_TRUE(document.contains(QLatin1String(attrOpen))) << c.what << ":\n" << document.toStdString();
        EXPECT_TRUE(document.contains(QLatin1String(c.has))) << c.what << ":\n" << document.toStdString();
        // A gradient fill writes no fill colour of its own.
        EXPECT_TRUE(document.contains(QLatin1String("android:pathData=\"" DRAWABLES_SQUARE_DATA "\">\n<aapt:attr")))
            << c.what << ":\n" << document.toStdString();
        // A colour or option node that no rule takes must not leave its notice in the document,
        // even where the expected part is there.
        EXPECT_FALSE(document.contains(QLatin1String("Unsupported"))) << c.what;
    }
}

TEST(DGModuleDrawables, CodePanelFileNameAndSuffix)
{
    const ModuleRun run = drawablesRun();
    // StandaloneDrawingMethod leads to a result with files, where DrawableCanvas gives only text.
    // The file is named after the canvas identifier, myIcon; the exporter makes its name from the
    // canvas name instead, as ShapesOfARealCanvas shows.
    const DGTreeRef input = ruleTree(QStringLiteral("StandaloneDrawingMethod{canvas: %1}").arg(drawablesCanvasText(DrawablesShape().text())));
    const DGResultPtr result = run.generate(input);
    ASSERT_TRUE(result);
    const QList<DGFile> files = result->files();
    // Stops the test here if the count is wrong, because the lines below read the first file
    // without looking again.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].name(), QStringLiteral("myIcon.xml"));
    // A file's text is optional, so its presence is made sure of before it is read.
    ASSERT_TRUE(files[0].string().has_value());
    EXPECT_TRUE(files[0].string()->contains(QStringLiteral("android:name=\"rectangle\""))) << files[0].string()->toStdString();
}

// Documents of every form above read by xmllint in one run: names that
// would break a comment, gradients, groups, clips.
TEST(DGModuleDrawables, DocumentsAreWellFormedXML)
{
    DL_REQUIRE_PROGRAM("xmllint");
    const ModuleRun run = drawablesRun();
    DrawablesShape odd;
    // XML forbids two hyphens in a row inside a comment, and the shape's name is written into one.
    // The brackets, the ampersand and the quotes are there to upset the document in other ways.
    // The quotes are escaped twice: once for C++ and once for the tree text.
    odd.name = QStringLiteral("a -- b <c> & \\\"d\\\"");
    // All parts of the transform differ from their neutral values, so the group is written with
    // its full set of attributes.
    odd.transform = QStringLiteral("Transform{rotation: 45, scale: Scale{horizontal: 2, vertical: 0.5}, offset: Point{x: 3, y: 4}}");
    odd.stroke = QStringLiteral("Stroke{color: " DRAWABLES_BLUE ", width: 2, extra: ExtraStrokeProperties{joinStyle: 1, capStyle: 1, miterLimit: 4}}");
    DrawablesShape gradient;
    // The radii run from 9 down to 2, which takes the flipped road. The even-odd rule is set too,
    // so that an attribute and a child element for the fill occur on the same path.
    gradient.fill = QStringLiteral("Fill{fill: LibraryGradient{colors: [LibraryItemReference{item: " DRAWABLES_RED "}, LibraryItemReference{item: " DRAWABLES_BLUE
                                   "}], locations: [0, 1]}, options: CircularGradientOptions{middlePoint: Point{x: 1, y: 1}, startPoint: Point{x: 0, y: 0}, "
                                   "endPoint: Point{x: 0, y: 0}, startRadius: 9, endRadius: 2}, extra: ExtraFillProperties{evenOdd: true}}");
    const QString group = QStringLiteral("Group{name: \"G\", identifier: \"g\", transform: IdentityTransform{}, "
                                         "clip: Clip{name: \"Mask\", identifier: \"mask\", path: " DRAWABLES_SQUARE "}, graphics: [%1]}")
                              .arg(gradient.text());
    // The empty text at the front is a canvas without graphics. The symbol's canvas name has two
    // hyphens, and it ends up in a comment as well, by another rule than a shape's name.
    const QStringList graphics = {QString(), odd.text(), gradient.text(), group,
                                  QStringLiteral("Symbol{name: \"S\", canvas: ReferencedCanvas{name: \"x -- y\"}}")};
    // The folder is deleted together with this object, so it has to live until xmllint has read
    // the files.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (qsizetype i = 0; i < graphics.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("drawable%1.xml").arg(i));
        // The file is closed when it goes out of scope at the end of each turn, which also writes
        // out what is still buffered. Were it kept open past the loop, xmllint could read a cut
        // document.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as printed, without the trimming the other tests do, and as UTF-8, which is the
        // encoding the document's header names.
        file.write(run.print(ruleTree(QStringLiteral("DrawableCanvas{canvas: %1}").arg(drawablesCanvasText(graphics[i])))).toUtf8());
        paths.append(path);
    }
    QProcess xmllint;
    // The noout option keeps xmllint from printing the documents back, which leaves its messages
    // about errors. One process takes all paths; its exit code is not zero if a single file fails,
    // and the messages name the file.
    xmllint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + paths);
    // False when the program could not be started or took longer than a minute. The exit code
    // means something only after this has succeeded.
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

// ---- a real canvas through the exporter -------------------------------------------------

class DGModuleDrawablesExport : public DocumentTest {};

TEST_F(DGModuleDrawablesExport, ShapesOfARealCanvas)
{
    const auto document = newDocument();
    const auto canvas = document->allCanvases().front();
    // The exporter's file name comes from this: small letters, underscores for the spaces, then
    // the suffix and the extension, which makes my_icon_2_large.xml.
    canvas->setName(QStringLiteral("My Icon 2"));
    // Not flipped and with its origin at 0, 0, the canvas counts upwards from the lower left
    // corner. This is the case that needs the content turned over; the flipped one follows at the
    // end of the test.
    canvas->setIsFlipped(false);
    canvas->setOrigin({0, 0});
    // Places a rounded rectangle of the same size and position under the given name and hands it
    // back, so that a caller can change the one property that sets it apart. The graphic is
    // already in the canvas by then.
    auto add = [&](const QString& identifier) {
        auto graphic = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        DocumentTest::place(*graphic, platform::Rect(10, 20, 30, 40));
        graphic->setName(identifier);
        graphic->setIdentifier(identifier);
        canvas->rootGroup()->addGraphic(graphic);
        document->undoManager().endAutomaticGrouping();
        return graphic;
    };
    add(QStringLiteral("box"));
    add(QStringLiteral("turned"))->setRotation(30);
    add(QStringLiteral("ghost"))->setIsHidden(true);
    document->undoManager().endAutomaticGrouping();

    // Set up before the export, since it has to be there while the log lines are written; they are
    // looked through further down.
    testsupport::LogCapture log;
    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QStringLiteral("_large"), 1, 0);
    // The answer maps file names to the bytes of the files, so the first part of an entry is
    // checked as a name and the second read as UTF-8.
    const DLExportedResources resources = exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary());
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources.begin()->first, QStringLiteral("my_icon_2_large.xml"));
    QStringList lines = QString::fromUtf8(resources.begin()->second).split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    const QString document_ = lines.join(u'\n');
    // The path data is followed only up to its first letter. The exact numbers of a rounded
    // rectangle are not this test's matter; what counts is that the untransformed box has its path
    // directly after its comment, with no group between.
    for (const char* has : {"<!-- My Icon 2 -->", "<!-- box -->\n<path\nandroid:name=\"box\"\nandroid:pathData=\"M ",
                            // Inside the turned-over origin group a rotation
                            // counts the other way round.
                            "<!-- turned -->\n<group\nandroid:name=\"turned-transform\"\nandroid:rotation=\"30\""})
        EXPECT_TRUE(document_.contains(QLatin1String(has))) << has << "\n" << document_.toStdString();
    EXPECT_FALSE(document_.contains(QStringLiteral("ghost"))) << document_.toStdString();
    // The canvas counts upwards from its lower left corner, the viewport
    // downwards from the top: the content is turned over about the origin
    // (written as it was, the box would stand upside down).
    const QString turnedOver = QStringLiteral("<group\nandroid:name=\"%1-origin\"\nandroid:translateY=\"%2\"\nandroid:scaleY=\"-1\">")
                                   .arg(canvas->identifier())
                                   .arg(canvas->height());
    // Scaling by -1 and then moving down by the height takes a point at y to height - y. A box
    // whose lower edge is at 20 in the canvas so has that edge 20 above the bottom of the
    // viewport.
    EXPECT_TRUE(document_.contains(turnedOver)) << turnedOver.toStdString() << "\n" << document_.toStdString();
    // A node no rule takes is reported in the log, and the document alone might not show it. The
    // hidden shape must not cause such a line either.
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("Unsupported node"))) << line.toStdString();

    // Flipped with the origin at the top left: no origin group; moved, the
    // origin group moves the content there without turning it.
    canvas->setIsFlipped(true);
    // In a canvas counting downwards the top left corner lies at the canvas height, so this origin
    // is the viewport's own and nothing has to be moved.
    canvas->setOrigin({0, canvas->height()});
    document->undoManager().endAutomaticGrouping();
    // The resources are a temporary that lives to the end of this statement, long enough for the
    // conversion to make a string of its own from the bytes.
    const QString flipped = QString::fromUtf8(exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary()).begin()->second);
    EXPECT_FALSE(flipped.contains(QStringLiteral("-origin"))) << flipped.toStdString();
    // Without the group that turns the content over, the rotation has the sign it has in
    // DocumentForms: 30 is written as -30.
    EXPECT_TRUE(flipped.contains(QStringLiteral("android:rotation=\"-30\""))) << flipped.toStdString();
    // Five to the right and seven below the top left corner. The group has to move the content by
    // 5 and by height - (height - 7) = 7.
    canvas->setOrigin({5, canvas->height() - 7});
    document->undoManager().endAutomaticGrouping();
    const QString moved = QString::fromUtf8(exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary()).begin()->second);
    EXPECT_TRUE(moved.contains(QStringLiteral("android:translateX=\"5\"")) && moved.contains(QStringLiteral("android:translateY=\"7\"")))
        << moved.toStdString();
    EXPECT_FALSE(moved.contains(QStringLiteral("scaleY=\"-1\""))) << moved.toStdString();
}

// ---- coded rules against the general ones they stand in for -------------------------------

// The path data the coded rule writes is the text the SVG path module's
// unparsing rules write of the same instructions; what the coded rule does
// not take (a coordinate that is no number, an unknown instruction) those
// rules still write.
TEST(DGModuleDrawables, PathDataAsTheSVGPathModuleWritesIt)
{
    const ModuleRun run = drawablesRun();
    const char* const point = "PathPoint{x: %1, y: %2}";
    // The coordinates are passed as text, so that forms like -0 reach the tree reader as they
    // stand and are not settled by C++ beforehand.
    auto p = [&](const char* x, const char* y) { return QString::fromLatin1(point).arg(QLatin1String(x), QLatin1String(y)); };
    // The first rows are paths the coded rule can take, with nested lists and numbers that round.
    // The ones with a text as a coordinate, another kind of point or an unknown instruction are
    // those it has to leave to the general rules, and the single instruction comes without a list
    // round it.
    const struct {
        const char* what;
        QString instructions;
    } cases[] = {
        {"nothing", QStringLiteral("[]")},
        {"move, line, close", QStringLiteral("[PathMoveTo{point: %1}, PathAddLineTo{point: %2}, PathClosePath{}]").arg(p("0", "0"), p("10", "0"))},
        {"a curve; rounding, negative and tiny numbers",
         QStringLiteral("[PathMoveTo{point: %1}, PathAddCurveTo{control1: %2, control2: %3, point: %4}]")
             .arg(p("1.005", "-2.499"), p("-0.001", "0.0049"), p("100000", "-0"), p("0.000000001", "3.14159"))},
        {"two contours, nested as the instructions come",
         QStringLiteral("[[PathMoveTo{point: %1}, PathAddLineTo{point: %2}, PathClosePath{}], [[PathMoveTo{point: %3}], PathClosePath{}]]")
             .arg(p("0", "0"), p("5", "5"), p("7", "8"))},
        {"an instruction naming its path", QStringLiteral("[PathMoveTo{point: %1, path: ShapePathIdentifier{}}]").arg(p("2", "3"))},
        {"a coordinate that is no number", QStringLiteral("[PathMoveTo{point: PathPoint{x: \"w\", y: 1}}, PathClosePath{}]")},
        {"a point of another kind", QStringLiteral("[PathMoveTo{point: Point{x: 1, y: 2}}, PathClosePath{}]")},
        {"an instruction of another kind", QStringLiteral("[PathMoveTo{point: %1}, PathArc{radius: 2}]").arg(p("1", "1"))},
        {"a single instruction", QStringLiteral("PathMoveTo{point: %1}").arg(p("4", "5"))},
    };
    for (const auto& c : cases) {
        // The expectation is made on the spot by the general rules, from the same instructions
        // without the node round them. If those rules change, the coded one has to follow.
        // Agreement alone would also hold if both were wrong, so the check after the loop fixes
        // one text in full.
        const QString general = run.print(ruleTree(c.instructions));
        const QString coded = run.print(ruleTree(QStringLiteral("DrawablesPathData{path: %1}").arg(c.instructions)));
        EXPECT_EQ(coded.toStdString(), general.toStdString()) << c.what;
    }
    // The numbers keep the printer's format (two fraction digits here).
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("DrawablesPathData{path: [PathMoveTo{point: %1}, PathAddLineTo{point: %2}, PathClosePath{}]}")
                                     .arg(p("1.005", "-2.499"), p("0.5", "3")))),
              QStringLiteral("M 1,-2.5 L 0.5,3 Z"));
}

// The section list and the concatenation of the drawables give what
// SectionList and ConcatenateSequences give, for every form of list; their
// elements are composed first either way (the XML attribute whose value is
// the one to leave out goes, the Provider becomes its value).
TEST(DGModuleDrawables, ListsAsTheGeneralRulesMakeThem)
{
    const ModuleRun run = drawablesRun();
    // Has to be composed before it prints, since its value is a Provider that becomes 2. A list
    // handed on without composing its elements would show here.
    const QString attribute = QStringLiteral("XMLAttribute{name: \"a\", value: Provider{evaluated: 2}}");
    // The value equals the one to ignore, so composing removes the attribute. In the lists it
    // checks that a vanished element leaves neither a gap nor an extra line break.
    const QString dropped = QStringLiteral("XMLAttribute{name: \"b\", value: 1, ignoreValue: 1}");
    const QString comment = QStringLiteral("Comment{content: \"c\"}");
    // The first entry is a null string and means a node without the key at all, which is not the
    // same as the empty list after it. The others go through nested empty lists, a single node
    // without brackets, mixed depths and a Null among the elements.
    const QStringList lists = {
        QString(),
        QStringLiteral("[]"),
        QStringLiteral("[[]]"),
        QStringLiteral("[[], []]"),
        comment,
        QStringLiteral("[%1]").arg(comment),
        QStringLiteral("[%1, [%2, %3], %4]").arg(comment, attribute, dropped, comment),
        QStringLiteral("[[%1], [[%2]], %3, [%4, %1]]").arg(attribute, comment, dropped, comment),
        QStringLiteral("[Null, %1]").arg(comment),
    };
    for (const QString& list : lists) {
        // Asks for null and not for empty, as only the default constructed string stands for the
        // missing key.
        const QString key = list.isNull() ? QString() : QStringLiteral("%1: %2");
        // Builds the node with the list under the given key. The comment alone, for example, gives
        // SectionList{sections: Comment{content: "c"}}, and the null entry gives SectionList{}.
        auto node = [&](const char* type, const char* name) {
            return ruleTree(QStringLiteral("%1{%2}").arg(QLatin1String(type), key.isNull() ? QString() : key.arg(QLatin1String(name), list)));
        };
        // Both nodes are printed to the end and the texts compared, so the trees in between may
        // differ as long as the output does not.
        EXPECT_EQ(run.print(node("DrawablesSectionList", "sections")).toStdString(), run.print(node("SectionList", "sections")).toStdString())
            << "sections " << list.toStdString();
        EXPECT_EQ(run.print(node("DrawablesConcatenation", "sequences")).toStdString(),
                  run.print(node("ConcatenateSequences", "sequences")).toStdString())
            << "sequences " << list.toStdString();
    }
}

// Those two hand their lists back without the rewriter's second walk,
// which is sound only while no composing rule of the target is tried on a
// sequence or on the NewLine markers between the sections.
TEST(DGModuleDrawables, NoComposingRuleForSequencesOrLineBreaks)
{
    const ModuleRun run = drawablesRun();
    // Only a reference into the run's processor, so the run has to stay alive as long as this is
    // used.
    const DGRewriter& composing = *run.processor()->composingRewriter();
    // Strings and numbers are held to the same condition as sequences and line breaks. Whoever
    // adds a composing rule for one of these four classes gets a failure here, and then has to
    // give up the shortcut in the two list rules or show that it still holds.
    for (const DGTreeClass* treeClass : {DGTreeClass::Sequence(), DGTreeClass::NewLine(), DGTreeClass::String(), DGTreeClass::Number()})
        EXPECT_TRUE(composing.rulesForClass(treeClass).empty()) << treeClass->name().toStdString();
}

// The export converts only what the drawable's rules read; the code panel
// converts the whole canvas. Both write the same document, for a canvas
// with what the format leaves out (text, shadows, dashes, expressions,
// hidden shapes) beside what it writes (gradients of both kinds, clips,
// transforms, opacity), counting upwards and downwards.
TEST_F(DGModuleDrawablesExport, ExportWritesWhatTheCodePanelWrites)
{
    const auto document = newDocument();
    // The code panel's side is given nothing but the canvas below, so its target has to come from
    // the document. The exporter's target lies in its class.
    document->setOperatingSystem(DLDocument::TargetAndroidDrawables);
    const auto canvas = document->allCanvases().front();
    canvas->setName(QStringLiteral("Mixed"));
    DLLibrary& library = *document->library();
    const auto red = library.addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    const auto blue = library.addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0.1, 0.2, 0.9));
    const auto fade = library.addGradientWithName(QStringLiteral("Fade"), red, blue);
    const auto drop = library.addShadowWithName(QStringLiteral("Drop"), blue, 2, -2, 3, 0.5);
    // Read by the expressions further down: size + 2 makes a width of 32 for the shapes that use
    // it.
    library.addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber)->setDoubleValue(30);
    // Declared outside the loop because eight shapes in a row go into the same group.
    std::shared_ptr<DLGroup> group;
    // Each property is given out by its own remainder of the index, so the shapes carry different
    // mixtures without each being written out. The groups take the shapes 0 to 7, 8 to 15 and 16
    // to 23. When changing a remainder, check that the forms looked for at the end of the test
    // still occur.
    for (int i = 0; i < 24; ++i) {
        if (i % 8 == 0) {
            group = DLGroup::groupWithCanvas(canvas);
            canvas->rootGroup()->addGraphic(group);
        }
        std::shared_ptr<DLPathGraphic> shape;
        switch (i % 3) {
        case 0: shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas); break;
        case 1: shape = DLGraphic::graphicWithCanvas<DLOval>(canvas); break;
        default: shape = DLGraphic::graphicWithCanvas<DLStar>(canvas); break;
        }
        group->addGraphic(shape);
        // Six columns and four rows, 25 apart. Shape 7 lies at 25, 25 and is 20 wide and 22 high.
        // The sizes go up to 26 by 24, so a few shapes overlap the next one a little.
        DocumentTest::place(*shape, platform::Rect((i % 6) * 25.0, (i / 6) * 25.0, 20 + i % 7, 20 + i % 5));
        // The casts give both branches the same type, which the conditional operator needs. The
        // gradient goes to the shapes 1, 5, 9, 13, 17 and 21.
        shape->setFill(i % 4 == 1 ? std::static_pointer_cast<DLLibraryItem>(fade) : std::static_pointer_cast<DLLibraryItem>(red));
        // Shapes 5, 13 and 21 have the gradient already and are changed to the other type, with a
        // start radius so that the start circle counts. The shapes 1 and 9 keep the type they had,
        // and both kinds have to appear in the document.
        if (i % 8 == 5) {
            shape->setFill(fade);
            shape->setFillGradientType(1);
            shape->setFillGradientStartRadius(3);
        }
        shape->setStrokeColor(blue);
        shape->setStrokeWidth(1 + i % 3);
        // Dashes on the shapes 2, 8, 14 and 20. Like the shadows and the text below, they are
        // there so that leaving them out is seen to happen alike on both roads.
        if (i % 6 == 2) {
            shape->setHasStrokePattern(true);
            shape->setStrokePatternDash(4);
            shape->setStrokePatternGap(2);
        }
        if (i % 5 == 3)
            shape->setFillOuterShadow(drop);
        // Shapes 4, 11 and 18, which all have the plain red fill. That is what the fillAlpha of
        // 0.5 looked for at the end comes from.
        if (i % 7 == 4)
            shape->setAlpha(0.5);
        if (i % 8 == 5)
            shape->setText(QStringLiteral("Label %1").arg(i));
        if (i % 9 == 7)
            shape->setRotation(15);
        if (i == 10)
            shape->setIsHidden(true);
        // Star 17 is already a member of the third group when it becomes its clip, so the group
        // gets a clip-path from a shape of its own and not from a separate one.
        if (i == 17)
            group->setClip(shape);
        if (i % 5 == 0) {
            KXError error;
            // The provider is set only if the expression could be read, and the shape is passed
            // along for it. Shapes 0, 5, 10, 15 and 20 are meant, number 10 being the hidden one.
            if (auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("size + 2"), shape.get(), &error)) {
                // The shape's providers are taken into a local, extended by one and handed back as
                // a whole, so any that were there before stay.
                DLPropertyValueProviders providers = shape->propertyValueProviders();
                providers.set(QStringLiteral("displayWidth"), provider);
                shape->setPropertyValueProviders(providers);
            }
        }
    }
    document->undoManager().endAutomaticGrouping();

    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
    // Both directions are run on the same canvas, since only the one counting upwards needs the
    // content turned over, and the slimmer conversion has to bring along what that takes.
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        document->undoManager().endAutomaticGrouping();
        const DLExportedResources exported = exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary());
        ASSERT_EQ(exported.size(), 1u);
        const QString written = QString::fromUtf8(exported.begin()->second);
        const auto code = DLCodeRulegraft::codeForCanvas(canvas);
        ASSERT_TRUE(code);
        // Has to run before the resources are asked for, as it is what makes them.
        code->generate();
        // The code panel keeps its file under the canvas identifier and the exporter names its own
        // after the canvas, so the contents are compared and the names are not.
        const QString shown = code->resources().value(platform::Value(canvas->identifier() + QStringLiteral(".xml"))).toString();
        EXPECT_EQ(written.toStdString(), shown.toStdString()) << (flipped ? "downwards" : "upwards");
        // Two documents can agree because both lack something. These texts make sure that the
        // canvas really brought gradients of both kinds, a clip, an opacity and a rotation into
        // the comparison.
        for (const char* has : {"android:type=\"linear\"", "android:type=\"radial\"", "<clip-path", "android:fillAlpha=\"0.5\"",
                                "android:rotation="})
            EXPECT_TRUE(written.contains(QLatin1String(has))) << has << "\n" << written.toStdString();
    }
}

// A document export asks canExportCanvas and then resourcesForCanvas of each
// canvas; the first run is kept for the second, but only while the canvas
// converts to the very same tree: a change in between is exported.
TEST_F(DGModuleDrawablesExport, TheCheckBeforeAnExportNeverHandsOnAnOldDrawable)
{
    const auto document = newDocument();
    const auto canvas = document->allCanvases().front();
    canvas->setName(QStringLiteral("Kept"));
    auto box = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    DocumentTest::place(*box, platform::Rect(10, 20, 30, 40));
    box->setName(QStringLiteral("box"));
    canvas->rootGroup()->addGraphic(box);
    document->undoManager().endAutomaticGrouping();

    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
    // A new exporter for each call has no earlier run to fall back on, so its answer shows the
    // canvas as it is now. All texts in this test are measured against it.
    const auto fresh = [&] {
        const auto other = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
        return other->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary());
    };
    // Without resources the answer is an empty text, so a failed export shows up as a difference
    // and no missing entry is read.
    const auto text = [](const DLExportedResources& resources) {
        return resources.empty() ? std::string() : resources.begin()->second.toStdString();
    };

    // Unchanged: the same file as a run of its own, twice over.
    const std::string unchanged = text(fresh());
    ASSERT_TRUE(exporter->canExportCanvas(*canvas));
    EXPECT_EQ(text(exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary())), unchanged);
    // Asked again without a check before it, the exporter still has to give the same file, whether
    // or not the kept run was used up by the first export.
    EXPECT_EQ(text(exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary())), unchanged);

    // Changed between the check and the export, by a name, a width a
    // fraction of a point wide, a rename of the canvas itself: the change
    // is written.
    const std::function<void()> changes[] = {
        [&] { box->setName(QStringLiteral("renamed box")); },
        [&] { box->setWidth(box->width() + 0.25); },
        [&] { canvas->setName(QStringLiteral("Kept Again")); },
    };
    // The changes add up on the same canvas and the same exporter, so each round starts with
    // whatever the one before left in the exporter.
    for (const auto& change : changes) {
        const std::string before = text(fresh());
        // This is the run that gets kept. It has to come before the change, or there would be no
        // old drawable to hand on by mistake.
        ASSERT_TRUE(exporter->canExportCanvas(*canvas));
        change();
        document->undoManager().endAutomaticGrouping();
        const DLExportedResources exported = exporter->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary());
        // Stops the test before the first entry is read below.
        ASSERT_FALSE(exported.empty());
        const std::string after = text(fresh());
        // Makes sure that the change can be seen in the document at all. If it could not, the old
        // drawable would equal the new one and the next line would pass without proving anything.
        EXPECT_NE(after, before);
        EXPECT_EQ(text(exported), after);
        // The file name has to follow as well. This matters in the last round, where the canvas
        // itself is renamed and a kept answer would still carry the old name.
        EXPECT_EQ(exported.begin()->first, exporter->filenameForCanvasName(canvas->name()));
    }
}
