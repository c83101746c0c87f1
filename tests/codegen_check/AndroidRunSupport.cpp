/*
 * Turns generated Android drawing code into Java sources that can be run, and loads the resulting
 * pictures back as bitmaps over white. Method signatures found in the generated text are matched
 * against the canvas's library and frames to give literal Java arguments. The rectangles among
 * these can be moved into static fields before the arguments go into a wrapper class. Resource
 * packages have to be gathered before the runner program is built, since it registers them ahead
 * of its first drawing. Results travel as strings and as lists the caller passes in to be appended
 * to; the only state kept between calls that changes is the counter behind the field names.
 */
#include "AndroidRunSupport.h"

#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

namespace androidrun {

QStringList unprintedNodes(const QStringList& log)
{
    static const QRegularExpression node(QStringLiteral("Unsupported node in printer: ([A-Za-z0-9_]+)"));
    // The set drops repeats and sorts, so a node logged many times is returned once and the order
    // does not depend on the log.
    std::set<QString> found;
    for (const QString& line : log)
        for (auto it = node.globalMatch(line); it.hasNext();)
            found.insert(it.next().captured(1));
    return QStringList(found.begin(), found.end());
}


platform::Bitmap overWhite(const platform::Bitmap& picture)
{
    platform::Bitmap white(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t p = picture.pixelPremultiplied(x, y);
            // Colours are premultiplied, so white shows through by simply adding what alpha leaves
            // over to each channel. For 0x80800000 the rest is 127: red becomes 128 + 127 = 255,
            // green and blue 127, giving 0xFFFF7F7F.
            const uint32_t rest = 255 - (p >> 24);
            uint32_t q = 0xFF000000u;
            // The three shifts are the colour channels; alpha is already set to opaque in q. The
            // cap at 255 keeps a channel larger than its alpha from carrying into the next one.
            for (int shift : {0, 8, 16})
                q |= std::min<uint32_t>(255, ((p >> shift) & 0xFF) + rest) << shift;
            white.setPixelPremultiplied(x, y, q);
        }
    return white;
}


platform::Bitmap readPicture(const QString& path)
{
    QImage image(path);
    // A file that is absent or can't be decoded gives a default bitmap, which callers have to tell
    // from a real picture.
    if (image.isNull())
        return {};
    // After this conversion each pixel is one 32-bit premultiplied word, which the cast of the
    // scan line to QRgb and the premultiplied setter both rely on.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    platform::Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            bitmap.setPixelPremultiplied(x, y, line[x]);
    }
    return overWhite(bitmap);
}


namespace {

// "draw" and the capitalised identifier, as the code names the canvas's
// drawing method.
QString drawingMethodOf(const DLCanvas& canvas)
{
    QString name = canvas.identifier();
    // Indexing the first character of an empty identifier would be out of range; such a canvas
    // gets plain "draw".
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return QStringLiteral("draw") + name;
}

// Translates one parameter list into Java argument text, parameter by parameter. A single
// parameter that can't be given a value makes the whole result empty, which drawingArguments takes
// as "this overload can't be called". An empty parameter list gives the same empty text.
QString drawingArgumentsOf(const QString& parameters, const DLCanvas& canvas)
{
    QStringList arguments;
    for (const QString& parameter : parameters.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = parameter.simplified().split(u' ');
        // Only a plain "type name" pair is understood; a modifier or annotation adds a word and
        // rejects the method.
        if (words.size() != 2)
            return {};
        if (words[0] == u"Canvas") {
            arguments << QStringLiteral("canvas");
            continue;
        }
        if (words[0] == u"Context") {
            arguments << QStringLiteral("dlrun.Runner.context");
            continue;
        }
        // A library item's parameter takes the item's value (the Java name
        // of an identifier that is a keyword or starts with a digit is
        // changed: "varNew", "_2ndBox").
        const auto document = canvas.document();
        std::shared_ptr<DLLibraryItem> item;
        // The name as written is tried first and the first hit wins, so an item really called
        // "varNew" is preferred to one called "new".
        QStringList names{words[1]};
        if (words[1].startsWith(u'_'))
            names << words[1].mid(1);
        // The size test comes before the look at the fourth character, which a parameter named
        // just "var" doesn't have.
        if (words[1].startsWith(QLatin1String("var")) && words[1].size() > 3 && words[1][3].isUpper())
            names << words[1].mid(3, 1).toLower() + words[1].mid(4);
        for (const QString& name : names)
            if (!item && document)
                item = document->library()->itemWithIdentifier(name);
        std::shared_ptr<DLColor> color = std::dynamic_pointer_cast<DLColor>(item);
        // A variable whose expression makes a colour passes that colour.
        if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item); variable && !color)
            color = variable->value().objectAs<DLColor>();
        // A colour is passed only where the parameter is an int; for other types the variable and
        // frame cases below still get their turn.
        if (color && words[0] == u"int") {
            const platform::RGBA c = color->nsColor().srgbComponents();
            // Components are clamped before scaling so that one outside 0 to 1 can't spill into a
            // neighbouring byte. 0.5 becomes 127.5 and rounds to 128. The unsigned result lets
            // alpha be shifted into the top bit.
            const auto byte = [](double v) { return quint32(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            // Packed as alpha, red, green, blue and padded to eight digits: opaque red is
            // 0xffff0000, which Java accepts as an int literal even with the sign bit set.
            arguments << QStringLiteral("0x%1").arg(byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue), 8, 16,
                                                    QLatin1Char('0'));
            continue;
        }
        if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
            if (words[0] == u"float") {
                // Nine significant digits are enough to bring any float back exactly, and the
                // suffix is needed because Java won't pass a double literal as a float.
                arguments << QString::number(variable->doubleValue(), 'g', 9) + u'f';
                continue;
            }
            if (words[0] == u"boolean") {
                arguments << (variable->boolValue() ? QStringLiteral("true") : QStringLiteral("false"));
                continue;
            }
            // The declared type alone is not enough, as PointF stands for both points and sizes. A
            // variable of another kind falls through to the RectF test below and rejects the
            // method.
            if (words[0] == u"PointF" && variable->kind() == DLVariable::KindPoint) {
                const platform::Point p = variable->pointValue();
                arguments << QStringLiteral("new PointF(%1f, %2f)").arg(p.x).arg(p.y);
                continue;
            }
            if (words[0] == u"PointF" && variable->kind() == DLVariable::KindSize) {
                const platform::Size size = variable->sizeValue();
                arguments << QStringLiteral("new PointF(%1f, %2f)").arg(size.width).arg(size.height);
                continue;
            }
            if (words[0] == u"RectF" && variable->kind() == DLVariable::KindRectangle) {
                const platform::Rect r = variable->rectValue();
                // RectF takes left, top, right and bottom, not a size: origin (10, 20) with size
                // 30 by 40 becomes (10, 20, 40, 60).
                arguments << QStringLiteral("new RectF(%1f, %2f, %3f, %4f)")
                                 .arg(r.origin.x)
                                 .arg(r.origin.y)
                                 .arg(r.origin.x + r.size.width)
                                 .arg(r.origin.y + r.size.height);
                continue;
            }
            if (words[0] == u"String") {
                QString text = variable->stringValue();
                // Backslashes are doubled first; the other way round, the ones added before quotes
                // would be doubled too and the quote would end the literal early.
                text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
                arguments << u'"' + text + u'"';
                continue;
            }
        }
        // Whatever has no value by now can only be a frame's rectangle, so other types give up
        // here.
        if (words[0] != u"RectF")
            return {};
        bool found = false;
        // The parameter may carry the frame's identifier itself or with "Frame" appended. The
        // first matching frame is used and later ones are passed over.
        for (const auto& graphic : canvas.allGraphics())
            if (const auto frame = std::dynamic_pointer_cast<DLFrame>(graphic);
                frame && !found && (frame->identifier() == words[1] || frame->identifier() + QStringLiteral("Frame") == words[1])) {
                // From the origin, wherever it sits, to the bitmap's corner
                // (group space counts up from the origin whichever way the
                // canvas's y axis points).
                const platform::Rect rect = frame->rectInGroupSpace();
                const platform::Point origin = canvas.origin();
                // Flips the upward group space: on a canvas 100 high with its origin at 0, a frame
                // at y 10 with height 30 has its upper edge at 40, so top is 60 and bottom 90.
                const double top = canvas.height() - origin.y - (rect.origin.y + rect.size.height);
                arguments << QStringLiteral("new RectF(%1f, %2f, %3f, %4f)")
                                 .arg(origin.x + rect.origin.x)
                                 .arg(top)
                                 .arg(origin.x + rect.origin.x + rect.size.width)
                                 .arg(top + rect.size.height);
                found = true;
            }
        if (!found)
            return {};
    }
    return arguments.join(QStringLiteral(", "));
}

} // namespace

QString drawingArguments(const QString& text, const DLCanvas& canvas)
{
    // Requiring "void" before the name leaves out plain calls, and the bracket right after it
    // keeps "drawCanvas1" from matching "drawCanvas10".
    const QRegularExpression method(QStringLiteral("void %1\\(([^)]*)\\)").arg(QRegularExpression::escape(drawingMethodOf(canvas))));
    QString best;
    for (auto it = method.globalMatch(text); it.hasNext();) {
        const QString arguments = drawingArgumentsOf(it.next().captured(1), canvas);
        // Overloads are ranked by the commas in the finished text, including those inside "new
        // RectF(...)". The comparison is strict, so the earlier method wins a tie.
        if (!arguments.isEmpty() && (best.isEmpty() || arguments.count(u',') > best.count(u',')))
            best = arguments;
    }
    return best;
}


QString hoistedFrames(const QString& arguments, QString& fields)
{
    static const QRegularExpression rect(QStringLiteral("new RectF\\([^)]*\\)"));
    // Shared by all calls in the process, so fields from different drawings can be joined in one
    // class without a name clash.
    static std::atomic<int> next{0};
    QString out = arguments;
    // Each replacement shifts the text, so the search starts afresh on the changed string. It ends
    // because a field name no longer matches the pattern. "canvas, new RectF(0f, 0f, 9f, 9f)"
    // becomes "canvas, frame0" if the counter stands at 0; equal rectangles still get a field
    // each.
    for (QRegularExpressionMatch m = rect.match(out); m.hasMatch(); m = rect.match(out)) {
        const QString name = QStringLiteral("frame%1").arg(next++);
        fields += QStringLiteral("    static final RectF %1 = %2;\n").arg(name, m.captured(0));
        out.replace(m.capturedStart(), m.capturedLength(), name);
    }
    return out;
}


void addGeneratedResources(const platform::ValueDictionary& resources, const QString& package, int index,
                           std::vector<std::pair<QString, QString>>& files, std::vector<std::pair<QString, QByteArray>>& data,
                           QStringList& resourcePackages)
{
    const QString path = QString(package).replace(u'.', u'/') + u'/';
    QStringList drawables;
    for (const auto& [key, value] : resources.entries())
        if (value.type() == platform::Value::Type::Data) {
            const QString file = key.toString();
            // Every data value is kept under the package's folder, whether or not it turns out to
            // be a drawable.
            data.emplace_back(path + file, value.toData());
            // Font files go to the assets, not the drawables.
            const QString drawable = QFileInfo(file).completeBaseName();
            // The same picture in two resource folders has one base name, and a Java class can't
            // declare that constant twice.
            if (file.startsWith(QLatin1String("res/")) && !drawables.contains(drawable))
                drawables << drawable;
        }
    // Without drawables no resource class is written and the package is not listed, so the runner
    // won't refer to a class that doesn't exist.
    if (drawables.isEmpty())
        return;
    QString r = QStringLiteral("package %1;\n\npublic final class R {\n    public static final class drawable {\n").arg(package);
    // Ids unique over the run: the stand-ins know every package's.
    for (qsizetype i = 0; i < drawables.size(); ++i)
        r += QStringLiteral("        public static final int %1 = %2;\n").arg(drawables[i]).arg(0x7f010000 + 0x100 * index + int(i));
    files.emplace_back(path + QStringLiteral("R.java"), r + QStringLiteral("    }\n}\n"));
    resourcePackages << package;
}

QString canvasCodeClass(const QString& package, const QString& styleClass, const QString& code, const DLCanvas& canvas,
                        const QString& arguments, const QString& resizedArguments, const QString& fields)
{
    // The canvas code is members of a class; the global cache it reads is
    // the style class's, copied beside it.
    static const QRegularExpression globalCache(QStringLiteral("^( *)(?:private )?static class GlobalCache \\{\\n.*?^\\1\\}\\n"),
                                                QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    const QString cache = globalCache.match(styleClass).captured(0);
    // All seven values go in through one arg call, which fills the markers in a single pass;
    // percent signs in the inserted Java code are therefore not taken for markers. Each run makes
    // a new Code, so only static state carries over from one draw to the next.
    return QStringLiteral("package %1;\n\nimport android.content.*;\nimport android.graphics.*;\n"
                          "import android.text.*;\nimport java.util.*;\n\n"
                          "public class Code {\n%6    public static void run(Canvas canvas) { new Code().%7(%4); }\n"
                          "    public static void runResized(Canvas canvas) { new Code().%7(%5); }\n\n"
                          "%2\n%3\n}\n")
        .arg(package, cache, code, arguments, resizedArguments, fields, drawingMethodOf(canvas));
}

QString runnerSource(const std::vector<Drawing>& drawings, const QStringList& resourcePackages)
{
    QString calls;
    QString fields;
    // These calls come ahead of the drawings in main, so the drawables are registered before any
    // canvas code asks for one. The folder is joined without a separator and so must end with a
    // slash.
    for (const QString& package : resourcePackages)
        calls += QStringLiteral("        StandInDrawables.add(%1.R.drawable.class, folder + \"%2/\");\n")
                     .arg(package, QString(package).replace(u'.', u'/'));
    for (const Drawing& drawing : drawings) {
        // The call becomes a lambda body without braces, so it has to be a single Java expression
        // with no semicolon. It fills %5, while the geometry flag fills %6, which stands before it
        // in the text.
        calls += QStringLiteral("        draw(folder, \"%1\", %2, %3, %4, %6, canvas -> %5);\n")
                     .arg(drawing.name)
                     .arg(drawing.width)
                     .arg(drawing.height)
                     .arg(QString::number(drawing.scale) + u'f')
                     .arg(drawing.call, drawing.keepsGeometry ? QStringLiteral("true") : QStringLiteral("false"));
        fields += drawing.fields;
    }
    // In the Java text %2 takes the fields near the top and %1 the calls in main. The counters are
    // read between the two draws, so only what the second one creates counts as a failure. That
    // draw goes to a bitmap of its own, leaving the saved picture with the first draw alone. A
    // failed check returns from its own drawing only, writes no PNG and lets the following
    // drawings run.
    return QStringLiteral(R"java(package dlrun;

import android.graphics.*;
import java.io.FileOutputStream;

public class Runner {
    interface Drawing { void draw(Canvas canvas); }

    public static final android.content.Context context = new android.content.Context() {};
%2
    // A canvas of the scale's pixels, its display of that density.
    static Canvas scaled(Bitmap bitmap, float scale) {
        Canvas canvas = new Canvas(bitmap);
        canvas.scale(scale, scale);
        return canvas;
    }

    static void draw(String folder, String name, int width, int height, float scale, boolean keepsGeometry, Drawing drawing) {
        Bitmap bitmap = Bitmap.createBitmap(Math.round(width * scale), Math.round(height * scale), Bitmap.Config.ARGB_8888);
        bitmap.eraseColor(Color.WHITE);
        context.getResources().getDisplayMetrics().density = scale;
        Canvas canvas = scaled(bitmap, scale);
        try {
            drawing.draw(canvas);
        } catch (RuntimeException e) {
            System.out.println("failed " + name + ": " + e);
            return;
        }
        if (canvas.getSaveCount() != 1) {
            System.out.println("failed " + name + ": " + (canvas.getSaveCount() - 1) + " saves left open");
            return;
        }
        // A second draw reads the paths, shaders, blur mask filters and
        // bitmaps the first one made.
        int paths = StandInCounts.paths(), shaders = StandInCounts.shaders();
        int rects = StandInCounts.rects(), matrices = StandInCounts.matrices();
        int filters = StandInCounts.blurMaskFilters();
        int decodes = StandInCounts.decodes();
        try {
            drawing.draw(scaled(Bitmap.createBitmap(bitmap.getWidth(), bitmap.getHeight(), Bitmap.Config.ARGB_8888), scale));
        } catch (RuntimeException e) {
            System.out.println("failed " + name + ": the second draw: " + e);
            return;
        }
        if (StandInCounts.paths() != paths) {
            System.out.println("failed " + name + ": the second draw made " + (StandInCounts.paths() - paths) + " paths");
            return;
        }
        if (StandInCounts.shaders() != shaders) {
            System.out.println("failed " + name + ": the second draw made " + (StandInCounts.shaders() - shaders) + " gradient shaders");
            return;
        }
        if (keepsGeometry && (StandInCounts.rects() != rects || StandInCounts.matrices() != matrices)) {
            System.out.println("failed " + name + ": the second draw made " + (StandInCounts.rects() - rects) + " rectangles, "
                               + (StandInCounts.matrices() - matrices) + " matrices");
            return;
        }
        if (StandInCounts.blurMaskFilters() != filters) {
            System.out.println("failed " + name + ": the second draw made " + (StandInCounts.blurMaskFilters() - filters)
                               + " blur mask filters");
            return;
        }
        if (StandInCounts.decodes() != decodes) {
            System.out.println("failed " + name + ": the second draw decoded " + (StandInCounts.decodes() - decodes) + " bitmaps");
            return;
        }
        try (FileOutputStream out = new FileOutputStream(folder + name + ".png")) {
            if (!bitmap.compress(Bitmap.CompressFormat.PNG, 100, out))
                throw new java.io.IOException("not written");
        } catch (java.io.IOException e) {
            System.out.println("failed " + name + ": " + e);
            return;
        }
        System.out.println("drawn " + name);
    }

    public static void main(String[] arguments) {
        String folder = arguments[0];
%1    }
}
)java")
        .arg(calls, fields);
}


} // namespace androidrun
