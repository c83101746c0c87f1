/*
 * Turns the selected graphics of a canvas into an HTML page and a style sheet, both kept in
 * m_resources beside the images they use. generate() drives the run: the sheet is built first,
 * because writing it raises flags that the page head and the sheet's last block depend on. For
 * each graphic a writer object is looked up from its class. The writer supplies tags and
 * declarations, while this class decides nesting, selection and visibility. Writers receive this
 * object back, and with it the indentation, the number and colour formatting and the requests.
 */
#include "codegen/targets/DLCodeHTMLCSS.h"

#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "platform/Assert.h"

#include <algorithm>
#include <charconv>
#include <cmath>

DL_DEFINE_CLASS(DLCodeHTMLCSS)

namespace {

// A colour component as the byte CSS takes: × 255, rounded, kept in 0…255
// (colours of extended range and damaged values would otherwise wrap).
long htmlColorByte(double component)
{
    // Tested before rounding, since std::lround has no defined result for NaN or infinity. The
    // clamp works on the rounded value: 0.5 gives 127.5 and so 128, 1.2 gives 306 and so 255, and
    // a negative component ends at 0.
    if (!std::isfinite(component))
        return 0;
    return std::clamp(std::lround(component * 255.0), 0L, 255L);
}

platform::Color platformColorOfItem(const DLLibraryItem* item)
{
    // The cast of a null item is null too, so a missing item and an item that is no DLColor both
    // come out black.
    if (const auto* color = dynamic_cast<const DLColor*>(item))
        return color->nsColor();
    return platform::Color::blackColor();
}

} // namespace

DLCodeHTMLCSS::DLCodeHTMLCSS() = default;
DLCodeHTMLCSS::~DLCodeHTMLCSS() = default;

std::shared_ptr<DLCodeHTMLCSS> DLCodeHTMLCSS::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                            const Selection& selection,
                                                            const std::shared_ptr<DLLibrary>& library)
{
    auto code = std::make_shared<DLCodeHTMLCSS>();
    code->initWithCanvas(canvas, selection, library);
    return code;
}

void DLCodeHTMLCSS::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                   const std::shared_ptr<DLLibrary>& library)
{
    registerCodeWritersOfDLCodeHTMLCSS();
    DLCode::initWithCanvas(canvas, selection, library);
    // Both flags start lowered and are raised by requests made while the sheet is written, so each
    // run of the initialiser starts without the optional blocks.
    m_requiresGradientMultistopDeclaration = false;
    m_requiresHighResCss = false;
    // The results are exactly the two files and the images they use.
    m_resources = platform::ValueDictionary();
}

void DLCodeHTMLCSS::generate()
{
    // The page's y axis points down whichever way the canvas counts: the
    // boxes are placed as on a flipped canvas, from the origin.
    const DLCanvas::FlippedForCode downwards(canvas());
    updateUsedFrames();
    // The sheet first: its writers raise the requests the page head reads.
    const QString css = cssCode();
    const QString html = htmlCode();
    m_resources.insert(platform::Value(mainResource()), platform::Value(html));
    // The key must stay equal to the href that htmlHeader() writes, or the page loses its sheet.
    m_resources.insert(platform::Value(QStringLiteral("style.css")), platform::Value(css));
}

// Finds the writer by exact class, not by inheritance: a graphic subclass without a writer of its
// own name gets null, even if its base class has one. Callers have to handle null. Answers are
// kept by class record, so the name is built and looked up once per class, while the log line for
// a missing writer repeats on each call.
DLCodeHTMLCSS_Graphic* DLCodeHTMLCSS::codeGenClassOfObject(const platform::Object& object) const
{
    const platform::ClassInfo* objectClass = &object.classInfo();
    if (const auto found = m_writerOfClass.constFind(objectClass); found != m_writerOfClass.cend()) {
        if (!found.value())
            platform::logLine(QStringLiteral("missing class"));
        return found.value();
    }
    // The first two characters of the class name are replaced by the prefix: DLOval is looked up
    // as DLCodeHTMLCSS_Oval. A new writer is found only if its name follows this pattern.
    const QString name = QStringLiteral("DLCodeHTMLCSS_") + object.className().mid(2);
    const platform::ClassInfo* info = platform::ClassRegistry::shared().classNamed(name);
    DLCodeHTMLCSS_Graphic* writer = nullptr;
    if (!info || !info->isSubclassOf(DLCodeHTMLCSS_Graphic::staticClassInfo()))
        platform::logLine(QStringLiteral("missing class"));
    else
        // The registry hands out each writer's one shared instance, alive for the run.
        writer = dynamic_cast<DLCodeHTMLCSS_Graphic*>(info->createInstance().get());
    // A failed lookup is stored as null as well, so a writer registered after this point is not
    // noticed by this object.
    m_writerOfClass.insert(objectClass, writer);
    return writer;
}

// An empty line writes nothing at all, not even a newline, which lets a writer return an empty
// string where it has no tag or content. Indentation goes before the first line only, so text that
// already holds several lines must bring its own.
void DLCodeHTMLCSS::writeLine(QString& text, const QString& line) const
{
    if (line.isEmpty())
        return;
    text += m_indentString;
    text += line;
    text += QLatin1Char('\n');
}

// The colon and the semicolon are added here, so the value is passed without them.
void DLCodeHTMLCSS::writeDeclaration(QString& text, QLatin1StringView property, const QString& value) const
{
    text += m_indentString;
    text += property;
    text += QLatin1StringView(": ");
    text += value;
    text += QLatin1StringView(";\n");
}

// The number goes through appendNumber(): 12.5 for left becomes "left: 12.5px;", and a value that
// is not finite becomes "0px".
void DLCodeHTMLCSS::writePixelsDeclaration(QString& text, QLatin1StringView property, double value) const
{
    text += m_indentString;
    text += property;
    text += QLatin1StringView(": ");
    appendNumber(text, value);
    text += QLatin1StringView("px;\n");
}

// ---------------------------------------------------------------- the page

QString DLCodeHTMLCSS::htmlCode()
{
    QString text;
    text.reserve(qsizetype(m_graphics.size()) * 64 + 512);
    writeLine(text, htmlHeader());
    if (m_canvas && m_canvas->rootGroup()) {
        // Written in place as one line of its own (when not empty).
        const qsizetype start = text.size();
        text += m_indentString;
        const qsizetype content = text.size();
        // The root is passed no siblings. The list matters only to a DLFrame, which finds its
        // contents there.
        codeForGraphic(text, m_canvas->rootGroup(), nullptr);
        if (text.size() == content)
            text.truncate(start);
        else
            text += QLatin1Char('\n');
    }
    writeLine(text, htmlFooter());
    return text;
}

QString DLCodeHTMLCSS::htmlHeader()
{
    QString text;
    writeLine(text, QStringLiteral("<!DOCTYPE html>"));
    writeLine(text, QStringLiteral("<html>"));
    writeLine(text, QStringLiteral("<head>"));
    indent();
    writeLine(text, QStringLiteral("<meta charset=\"UTF-8\">"));
    // A canvas name is the user's text: markup in it must stay text.
    const QString name = m_canvas ? m_canvas->name() : QString();
    // Only the fixed pattern is searched for the marker, so a canvas name that itself contains
    // "%1" comes through unchanged.
    writeLine(text, QStringLiteral("<title>%1</title>").arg(foundation::stringBySanitizingHtmlEntities(name)));
    writeLine(text, QStringLiteral("<link rel=\"stylesheet\" href=\"style.css\">"));
    // The flag is settled by the time cssCode() returns, so this head must be built after it.
    // Internet Explorer 9 reads the conditional comment and other current browsers skip it as a
    // comment; inside, the old filter property is switched off for elements of class gradient.
    if (m_requiresGradientMultistopDeclaration) {
        writeLine(text, QStringLiteral("<!--[if gte IE 9]>"));
        indent();
        writeLine(text, QStringLiteral("<style type=\"text/css\">"));
        indent();
        writeLine(text, QStringLiteral(".gradient {"));
        indent();
        writeLine(text, QStringLiteral("filter: none;"));
        dedent();
        writeLine(text, QStringLiteral("}"));
        dedent();
        writeLine(text, QStringLiteral("</style>"));
        dedent();
        writeLine(text, QStringLiteral("<![endif]-->"));
    }
    dedent();
    writeLine(text, QStringLiteral("</head>"));
    return text;
}

// Writes the open tag, the content, the nested graphics and the close tag, in that order. A
// graphic outside the selection ends the descent, so whatever lies below it is left out too. The
// root group is exempt from that test.
void DLCodeHTMLCSS::codeForGraphic(QString& text, const GraphicPtr& graphic, const GraphicList* siblings)
{
    if (!graphic)
        return;
    const bool isRoot = m_canvas && graphic == std::static_pointer_cast<DLGraphic>(m_canvas->rootGroup());
    if (!isRoot && !m_selection.contains(graphic))
        return;
    DLCodeHTMLCSS_Graphic* writer = codeGenClassOfObject(*graphic);
    // Without a writer only the graphic's own tags are missing: its children are still written and
    // land in the enclosing element.
    if (writer) {
        writeLine(text, writer->openTagForGraphic(*graphic, *this));
        writeLine(text, writer->contentTextForGraphic(*graphic, *this));
    }
    // Exact classes, compared by their class records (no name comparison).
    const platform::ClassInfo* graphicClass = &graphic->classInfo();
    if (graphicClass == &DLGroup::staticClassInfo()) {
        const auto& group = static_cast<const DLGroup&>(*graphic);
        const GraphicList children = group.shapesAndGroupsAndFrames();
        indent();
        for (const auto& child : children) {
            if (!child)
                continue;
            // A graphic in a resizing frame is written inside the frame's element.
            const GraphicPtr frame = frameOfGraphic(*child);
            // The frame counts only if it is a child of this same group. Otherwise the graphic is
            // written here, because the frame searches its own siblings and would not come across
            // it.
            if (frame && std::find(children.begin(), children.end(), frame) != children.end())
                continue;
            // A clip the group's own box follows is no element of its own.
            if (child == group.clip()
                && (child->isKindOf(DLRoundedRectangle::staticClassInfo()) || child->isKindOf(DLOval::staticClassInfo())))
                continue;
            codeForGraphic(text, child, &children);
        }
        dedent();
    }
    // A frame's contents are its siblings in the model but its children in the page. With children
    // F, A and B, where A belongs to F, the group's loop passes over A, and this branch writes A
    // between F's tags before B follows. The same sibling list is handed on, so a frame inside a
    // frame finds its contents as well. The test against the graphic itself prevents endless
    // recursion.
    if (graphicClass == &DLFrame::staticClassInfo() && siblings) {
        indent();
        for (const auto& sibling : *siblings)
            if (sibling && sibling != graphic && frameOfGraphic(*sibling) == graphic)
                codeForGraphic(text, sibling, siblings);
        dedent();
    }
    if (writer)
        writeLine(text, writer->closeTagForGraphic(*graphic, *this));
}

// ---------------------------------------------------------------- the sheet

QString DLCodeHTMLCSS::cssCode()
{
    // Sized for a typical rule a graphic, so the sheet is not copied as it grows.
    QString text;
    text.reserve(qsizetype(m_graphics.size()) * 640 + 256);
    writeLine(text, QStringLiteral("body"));
    writeLine(text, QStringLiteral("{"));
    indent();
    writeLine(text, QStringLiteral("margin: 0;"));
    // The boxes are placed from the canvas's origin: the body, which holds
    // them, sits where the origin sits on the page.
    const platform::Point origin = m_canvas ? m_canvas->origin() : platform::Point{};
    const double left = origin.x;
    // The vertical offset is the canvas height less the origin's y: an origin of (20, 300) on a
    // canvas 400 high gives left 20 and top 100.
    const double top = m_canvas ? m_canvas->height() - origin.y : 0;
    if (std::isfinite(left) && std::isfinite(top) && (std::fabs(left) > 0.0005 || std::fabs(top) > 0.0005)) {
        // Without this the two offsets would have no effect. It also makes the body the containing
        // block for absolutely positioned boxes inside it.
        writeLine(text, QStringLiteral("position: relative;"));
        writePixelsDeclaration(text, QLatin1StringView("left"), left);
        writePixelsDeclaration(text, QLatin1StringView("top"), top);
    }
    dedent();
    writeLine(text, QStringLiteral("}"));
    text += QLatin1Char('\n');

    const platform::ClassInfo* groupClass = &DLGroup::staticClassInfo();
    for (const auto& graphic : m_graphics) {
        // An exact DLGroup gets a rule even when it is not selected, other classes only when they
        // are. The page is stricter, as codeForGraphic() skips an unselected group other than the
        // root, so the sheet may hold rules that match no element.
        if (!graphic || !(&graphic->classInfo() == groupClass || m_selection.contains(graphic)))
            continue;
        text += m_indentString;
        text += QLatin1Char('#');
        text += graphic->identifier();
        text += QLatin1Char('\n');
        text += m_indentString;
        text += QLatin1StringView("{\n");
        indent();
        if (DLCodeHTMLCSS_Graphic* writer = codeGenClassOfObject(*graphic))
            writer->cssForGraphic(text, *graphic, *this);
        // Hidden graphics and those meant only for high resolution start out undisplayed. The line
        // follows the writer's declarations, so it overrides a display given there. Asking for the
        // visibility also raises the high-resolution request, which therefore happens before the
        // flag is tested below.
        if (visibilityOf(*graphic) != Visibility::Shown && visibilityOf(*graphic) != Visibility::AtMostScaleOne)
            writeLine(text, QStringLiteral("display: none;"));
        dedent();
        text += m_indentString;
        text += QLatin1StringView("}\n");
    }

    // This block has to come last: its id selectors weigh the same as those above, so only their
    // later position lets them win. The queries are alternatives, and a browser drops just the
    // ones it does not understand, which is why prefixed and standard forms can share one list.
    if (m_requiresHighResCss) {
        writeLine(text, QStringLiteral("@media only screen and (-webkit-min-device-pixel-ratio: 2),"));
        writeLine(text, QStringLiteral("       only screen and (min--moz-device-pixel-ratio: 2),"));
        writeLine(text, QStringLiteral("       only screen and (-o-min-device-pixel-ratio: 2/1),"));
        writeLine(text, QStringLiteral("       only screen and (min-device-pixel-ratio: 2),"));
        writeLine(text, QStringLiteral("       only screen and (min-resolution: 2dppx) {"));
        indent();
        for (const auto& graphic : m_graphics) {
            if (!graphic || !m_selection.contains(graphic))
                continue;
            DLCodeHTMLCSS_Graphic* writer = codeGenClassOfObject(*graphic);
            if (!writer)
                continue;
            // The declarations are collected one level deeper before the selector is written,
            // because a graphic that has none gets no rule here.
            indent();
            QString declarations = writer->highResCssForGraphic(*graphic, *this);
            // The graphics shown only on one kind of screen swap there.
            if (const Visibility visibility = visibilityOf(*graphic); visibility == Visibility::AboveScaleOne)
                writeLine(declarations, QStringLiteral("display: block;"));
            else if (visibility == Visibility::AtMostScaleOne)
                writeLine(declarations, QStringLiteral("display: none;"));
            dedent();
            if (declarations.isEmpty())
                continue;
            writeLine(text, QStringLiteral("#") + graphic->identifier());
            writeLine(text, QStringLiteral("{"));
            // Appended directly, since these lines already carry their indentation and writeLine()
            // would indent the first one twice.
            text += declarations;
            writeLine(text, QStringLiteral("}"));
        }
        dedent();
        writeLine(text, QStringLiteral("}"));
    }
    return text;
}

// ---------------------------------------------------------------- visibility

// The page has no script: a visibility bound to a condition is written as
// the condition's value now, and the two scale rules as the high-resolution
// block's swap, as the drawing targets test them when they draw.
DLCodeHTMLCSS::Visibility DLCodeHTMLCSS::visibilityOf(const DLGraphic& graphic)
{
    // The root is shown whatever its own mode says, as hiding it would hide the whole page.
    if (m_canvas && &graphic == m_canvas->rootGroup().get())
        return Visibility::Shown;
    // For a bound mode only zero or not zero counts: 2 and 3 read as shown here and ask for no
    // high-resolution block.
    if (DLIsPropertyBound(graphic, QStringLiteral("visibilityMode")))
        return graphic.visibilityMode() == 0 ? Visibility::Hidden : Visibility::Shown;
    switch (graphic.visibilityMode()) {
    case 0:
        return Visibility::Hidden;
    // Modes 2 and 3 have a side effect: they request the block in which cssCode() swaps the two
    // kinds of graphic.
    case 2:
        requestHighResCss();
        return Visibility::AboveScaleOne;
    case 3:
        requestHighResCss();
        return Visibility::AtMostScaleOne;
    default:
        return Visibility::Shown;
    }
}

// ---------------------------------------------------------------- requests

void DLCodeHTMLCSS::addToResourcesImage(const std::shared_ptr<DLImage>& image)
{
    DLCode::addToResourcesImage(image);
    // The request takes effect only if it comes before cssCode() tests the flag, so images have to
    // be added while the ordinary rules are being written.
    if (image && image->hasImageWithScale(2))
        requestHighResCss();
}

// ---------------------------------------------------------------- values

QString DLCodeHTMLCSS::expressionOfNSColor(const platform::Color& color, bool forceNonAlpha)
{
    QString text;
    appendExpressionOfNSColor(text, color, forceNonAlpha);
    return text;
}

// Red at full alpha gives "rgb(255, 0, 0)", at half alpha "rgba(255, 0, 0, 0.5)". An alpha within
// 0.001 of 1, or one that is not finite, counts as opaque.
void DLCodeHTMLCSS::appendExpressionOfNSColor(QString& text, const platform::Color& color, bool forceNonAlpha)
{
    const platform::RGBA rgba = color.srgbComponents();
    const long r = htmlColorByte(rgba.red);
    const long g = htmlColorByte(rgba.green);
    const long b = htmlColorByte(rgba.blue);
    const double alpha = color.alphaComponent();
    // Written straight into a buffer: a page has a colour or two per shape,
    // and argument substitution costs more than the rest of the line.
    const bool opaque = forceNonAlpha || !std::isfinite(alpha) || std::fabs(alpha - 1) < 0.001;
    // The longest text put here is "rgba(255, 255, 255, " with 20 characters. That bound rests on
    // htmlColorByte() never returning more than three digits; the alpha is appended to the string
    // separately. No closing zero is needed because the view carries its length.
    char buffer[32];
    char* p = buffer;
    const auto put = [&p](const char* text) {
        while (*text)
            *p++ = *text++;
    };
    put(opaque ? "rgb(" : "rgba(");
    p = std::to_chars(p, buffer + sizeof buffer, r).ptr;
    put(", ");
    p = std::to_chars(p, buffer + sizeof buffer, g).ptr;
    put(", ");
    p = std::to_chars(p, buffer + sizeof buffer, b).ptr;
    if (opaque) {
        put(")");
        text += QLatin1StringView(buffer, qsizetype(p - buffer));
        return;
    }
    put(", ");
    text += QLatin1StringView(buffer, qsizetype(p - buffer));
    appendNumber(text, std::clamp(alpha, 0.0, 1.0));
    text += QLatin1Char(')');
}

QString DLCodeHTMLCSS::expressionOfColor(const DLLibraryItem* color, bool forceNonAlpha)
{
    return expressionOfNSColor(platformColorOfItem(color), forceNonAlpha);
}

void DLCodeHTMLCSS::appendExpressionOfColor(QString& text, const DLLibraryItem* color, bool forceNonAlpha)
{
    appendExpressionOfNSColor(text, platformColorOfItem(color), forceNonAlpha);
}

// Writes six digits and leaves alpha out: components 1, 0.5 and 0 give "#ff8000".
QString DLCodeHTMLCSS::hexExpressionOfNSColor(const platform::Color& color)
{
    const platform::RGBA rgba = color.srgbComponents();
    return QString::asprintf("#%02lx%02lx%02lx", htmlColorByte(rgba.red), htmlColorByte(rgba.green),
                             htmlColorByte(rgba.blue));
}

QString DLCodeHTMLCSS::hexExpressionOfColor(const DLLibraryItem* color)
{
    return hexExpressionOfNSColor(platformColorOfItem(color));
}

QString DLCodeHTMLCSS::expressionOfNumber(double value)
{
    QString text;
    appendNumber(text, value);
    return text;
}

// Writes at most three decimals and no trailing zeros. 12.5 becomes 12500 thousandths, split into
// 12 and 500; the fraction shrinks to one digit, and "12.5" is filled in from the right.
void DLCodeHTMLCSS::appendNumber(QString& text, double value)
{
    // Anything smaller than a thousandth becomes 0 rather than being rounded up, so 0.0007 is
    // written as 0. What passes has at least one thousandth, so the short path below cannot
    // produce "-0".
    if (!std::isfinite(value) || std::fabs(value) < 0.001) {
        text += QLatin1Char('0');
        return;
    }
    // Most numbers of a page have few digits: written from the integer
    // count of thousandths, as "%g" would write them, without the cost of
    // formatted printing. "%g" keeps six significant digits and writes
    // large values with an exponent; those take the general path.
    const double thousandths = std::round(value * 1000.0);
    // The bound also keeps the value well within the range of the integer it is converted to.
    if (std::fabs(thousandths) < 1e9) {
        const long long count = static_cast<long long>(std::fabs(thousandths));
        const long long whole = count / 1000;
        long long fraction = count % 1000;
        int fractionDigits = 3;
        while (fractionDigits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --fractionDigits;
        }
        int wholeDigits = 0;
        for (long long w = whole; w > 0; w /= 10)
            ++wholeDigits;
        // A whole part of zero counts as no digits, as "%g" counts it. 1234.567 would need seven
        // digits, so it takes the general path and becomes 1234.57.
        if (wholeDigits + fractionDigits <= 6) {
            char buffer[32];
            char* end = buffer + sizeof buffer;
            char* p = end;
            if (fractionDigits > 0) {
                // Runs by digit count, not until the fraction is zero, so inner zeros survive:
                // 0.05 is held as 5 with two digits and gives ".05" before the leading 0 is added.
                for (int i = 0; i < fractionDigits; ++i, fraction /= 10)
                    *--p = char('0' + fraction % 10);
                *--p = '.';
            }
            long long w = whole;
            do {
                *--p = char('0' + w % 10);
                w /= 10;
            } while (w > 0);
            if (thousandths < 0)
                *--p = '-';
            text += QLatin1StringView(p, qsizetype(end - p));
            return;
        }
    }
    const double rounded = thousandths / 1000.0;
    QString general = QString::asprintf("%g", rounded);
    // "%g" leaves no trailing zeros of its own; an exponent keeps its digits.
    if (general.contains(QLatin1Char('.')) && !general.contains(QLatin1Char('e'))) {
        // Zeros are stripped only behind a decimal point: 100000.4 comes from "%g" as 100000,
        // whose zeros must stay.
        while (general.endsWith(QLatin1Char('0')))
            general.chop(1);
        if (general.endsWith(QLatin1Char('.')))
            general.chop(1);
    }
    text += general == QLatin1String("-0") ? QStringLiteral("0") : general;
}

void installHTMLCSSTargetFactory(DLCodeTargetFactories& factories)
{
    // The result is handed out as the base type, set up by codeForCanvas(); neither step here
    // calls generate().
    factories.htmlCSS = [](const auto& canvas, const auto& selection, const auto& library) {
        return std::shared_ptr<DLCode>(DLCodeHTMLCSS::codeForCanvas(canvas, selection, library));
    };
}
