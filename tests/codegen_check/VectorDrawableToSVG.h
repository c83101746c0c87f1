/*
 * Parses an Android vector drawable as XML and writes it as one nested svg element. convert()
 * sizes that element and hands the root to children(), which walks the nodes in document order and
 * passes each on to group() or path(); group() calls children() again, so nesting in the drawable
 * becomes nesting in the SVG. Text travels back up as return values, except for gradients: path()
 * has them collected in a shared member and writes them out just ahead of itself. The free
 * functions read colours and numbers and supply the value for an absent attribute.
 */
#pragma once
// Vector drawables turned into SVG on the test's side, from the format's
// public description and nothing shared with the SVG target: the viewport
// as the viewBox; group transforms as translate, rotate and scale about the
// pivot; a clip-path clipping the group's later children; colour times
// fillAlpha/strokeAlpha; no fillColor as no fill; fill type, caps, joins;
// an omitted attribute as the format's documented default
// (strokeMiterLimit 4); aapt gradients in user space. The checks render
// what it makes with rsvg-convert.

#include <QString>

#include <pugixml.hpp>

namespace vdsvg {

// "#RGB", "#ARGB", "#RRGGBB" or "#AARRGGBB" as an SVG colour and its opacity.
struct VdPictureColor {
    // These defaults double as the answer for an unreadable colour: "none" paints nothing.
    QString rgb = QStringLiteral("none");
    double alpha = 1;
};

inline VdPictureColor vdPictureColor(const QString& value)
{
    QString hex = value.startsWith(u'#') ? value.mid(1) : value;
    // Short forms are doubled digit by digit first, so that only 6 or 8 digits remain to be
    // handled: "#8F00" becomes 88FF0000, which is red at 0x88 / 255, about 0.53.
    if (hex.size() == 3 || hex.size() == 4) {
        QString doubled;
        for (const QChar c : hex)
            doubled += QString(2, c);
        hex = doubled;
    }
    bool ok = false;
    const unsigned long number = hex.toULong(&ok, 16);
    // A resource reference such as "@color/ink" ends here, as does a digit count other than 6 or
    // 8.
    if (!ok || (hex.size() != 6 && hex.size() != 8))
        return {};
    VdPictureColor color;
    color.alpha = hex.size() == 8 ? double((number >> 24) & 0xFF) / 255.0 : 1.0;
    // The padding to six digits matters: blue is the number 255 and would otherwise come out as
    // "#ff".
    color.rgb = QStringLiteral("#%1").arg(number & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return color;
}

// Names are compared as written, prefix included, because pugixml does not resolve namespaces. An
// attribute that is present but empty gives the empty text, not the fallback.
inline QString vdPictureAttribute(const pugi::xml_node& node, const char* name, const char* fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return QString::fromUtf8(attribute ? attribute.value() : fallback);
}

// The fallback stands in for an absent attribute only; text that does not start with a number
// reads as 0.
inline double vdPictureNumber(const pugi::xml_node& node, const char* name, double fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.as_double(fallback) : fallback;
}

// Use one object for all drawables that go into the same outer document: its id counter runs on
// from one convert() to the next, while two objects would both start at 1 and their url(#…)
// references would collide.
class VectorDrawableToSVG {
public:
    // The SVG of the drawable's content, placed at (x, y) in an outer
    // document; empty when the text is no vector drawable.
    QString convert(const QString& drawable, double x, double y)
    {
        pugi::xml_document document;
        if (!document.load_string(drawable.toUtf8().constData()))
            return {};
        const pugi::xml_node vector = document.child("vector");
        if (!vector)
            return {};
        const double width = QString::fromUtf8(vector.attribute("android:width").value()).remove(QStringLiteral("dp")).toDouble();
        const double height = QString::fromUtf8(vector.attribute("android:height").value()).remove(QStringLiteral("dp")).toDouble();
        // Without a viewport one path unit is one unit of the size. With width 24 and
        // viewportWidth 48 each path unit is drawn half a unit wide; the two axes scale
        // independently.
        const double viewportWidth = vdPictureNumber(vector, "android:viewportWidth", width);
        const double viewportHeight = vdPictureNumber(vector, "android:viewportHeight", height);
        QString svg = QStringLiteral("<svg x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" viewBox=\"0 0 %5 %6\" preserveAspectRatio=\"none\">\n")
                          .arg(x)
                          .arg(y)
                          .arg(width)
                          .arg(height)
                          .arg(viewportWidth)
                          .arg(viewportHeight);
        svg += children(vector);
        svg += QStringLiteral("</svg>\n");
        return svg;
    }

private:
    // A clip-path clips the siblings after it: every one opens a group
    // that the end of the parent closes.
    QString children(const pugi::xml_node& parent)
    {
        QString svg;
        // Counts the clip groups still open at this level. Two clip-paths nest, so what follows
        // the second is cut by both.
        int open = 0;
        for (const pugi::xml_node& child : parent.children()) {
            const QString name = QString::fromUtf8(child.name());
            if (name == u"group")
                svg += group(child);
            else if (name == u"path")
                svg += path(child);
            else if (name == u"clip-path") {
                const QString id = QStringLiteral("vdclip%1").arg(++m_ids);
                svg += QStringLiteral("<clipPath id=\"%1\"><path d=\"%2\"/></clipPath>\n<g clip-path=\"url(#%1)\">\n")
                           .arg(id, vdPictureAttribute(child, "android:pathData", ""));
                ++open;
            }
        }
        // Closing here, before group() adds its own end tag, keeps a clip inside its group. The
        // children path A, clip-path, path B give A unclipped, then B within the clipped g.
        for (; open > 0; --open)
            svg += QStringLiteral("</g>\n");
        return svg;
    }

    // Scale, then rotate, both about the pivot, then translate.
    QString group(const pugi::xml_node& node)
    {
        const double px = vdPictureNumber(node, "android:pivotX", 0), py = vdPictureNumber(node, "android:pivotY", 0);
        // SVG applies the list from right to left. With pivot (12, 12), scale 2, no rotation and
        // translateX 3, the point (14, 12) goes to (2, 0), then (4, 0), then (19, 12).
        const QString transform = QStringLiteral("translate(%1 %2) rotate(%3) scale(%4 %5) translate(%6 %7)")
                                      .arg(vdPictureNumber(node, "android:translateX", 0) + px)
                                      .arg(vdPictureNumber(node, "android:translateY", 0) + py)
                                      .arg(vdPictureNumber(node, "android:rotation", 0))
                                      .arg(vdPictureNumber(node, "android:scaleX", 1))
                                      .arg(vdPictureNumber(node, "android:scaleY", 1))
                                      .arg(-px)
                                      .arg(-py);
        // Both texts go in with one arg() call, so a percent sign in the children's text is not
        // taken for a place marker.
        return QStringLiteral("<g transform=\"%1\">\n%2</g>\n").arg(transform, children(node));
    }

    // Returns only the id; the element itself waits in m_definitions, so the caller must write
    // that out for the reference to resolve.
    QString gradient(const pugi::xml_node& node)
    {
        const QString id = QStringLiteral("vdgradient%1").arg(++m_ids);
        const bool radial = vdPictureAttribute(node, "android:type", "linear") == u"radial";
        QString svg;
        if (radial)
            svg = QStringLiteral("<radialGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" cx=\"%2\" cy=\"%3\" r=\"%4\">")
                      .arg(id)
                      .arg(vdPictureNumber(node, "android:centerX", 0))
                      .arg(vdPictureNumber(node, "android:centerY", 0))
                      .arg(vdPictureNumber(node, "android:gradientRadius", 0));
        else
            svg = QStringLiteral("<linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">")
                      .arg(id)
                      .arg(vdPictureNumber(node, "android:startX", 0))
                      .arg(vdPictureNumber(node, "android:startY", 0))
                      .arg(vdPictureNumber(node, "android:endX", 0))
                      .arg(vdPictureNumber(node, "android:endY", 0));
        for (const pugi::xml_node& item : node.children("item")) {
            // A stop without a colour is opaque black, and one without an offset sits at 0.
            const VdPictureColor color = vdPictureColor(vdPictureAttribute(item, "android:color", "#000000"));
            svg += QStringLiteral("<stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\"/>")
                       .arg(vdPictureNumber(item, "android:offset", 0))
                       .arg(color.rgb)
                       .arg(color.alpha);
        }
        svg += radial ? QStringLiteral("</radialGradient>\n") : QStringLiteral("</linearGradient>\n");
        m_definitions += svg;
        return id;
    }

    QString path(const pugi::xml_node& node)
    {
        QString fill = QStringLiteral("none");
        // The two opacities multiply: fillAlpha 0.5 with "#80FF0000" gives 0.5 × 128 / 255, about
        // 0.25.
        double fillOpacity = vdPictureNumber(node, "android:fillAlpha", 1);
        if (node.attribute("android:fillColor")) {
            const VdPictureColor color = vdPictureColor(vdPictureAttribute(node, "android:fillColor", ""));
            fill = color.rgb;
            fillOpacity *= color.alpha;
        }
        // Runs after the plain colour, so a gradient replaces it, and before the element is put
        // together, because gradient() fills the definitions used there.
        for (const pugi::xml_node& attr : node.children("aapt:attr"))
            if (QString::fromUtf8(attr.attribute("name").value()) == u"android:fillColor" && attr.child("gradient"))
                fill = QStringLiteral("url(#%1)").arg(gradient(attr.child("gradient")));
        QString stroke = QStringLiteral("none");
        double strokeOpacity = vdPictureNumber(node, "android:strokeAlpha", 1);
        if (node.attribute("android:strokeColor")) {
            const VdPictureColor color = vdPictureColor(vdPictureAttribute(node, "android:strokeColor", ""));
            stroke = color.rgb;
            strokeOpacity *= color.alpha;
        }
        // The first arg() call fills %1 to %3 together; each later one fills the lowest marker
        // left, so their order must follow the numbering up to %11. Cap and join names pass
        // through unchanged, while evenOdd needs SVG's lower-case spelling. An absent strokeWidth
        // is 0, which draws no stroke even when a colour is set.
        const QString svg =
            QStringLiteral("%1<path d=\"%2\" fill=\"%3\" fill-opacity=\"%4\" fill-rule=\"%5\" stroke=\"%6\" stroke-opacity=\"%7\" "
                           "stroke-width=\"%8\" stroke-linecap=\"%9\" stroke-linejoin=\"%10\" stroke-miterlimit=\"%11\"/>\n")
                .arg(m_definitions.isEmpty() ? QString() : QStringLiteral("<defs>%1</defs>\n").arg(m_definitions),
                     vdPictureAttribute(node, "android:pathData", ""), fill)
                .arg(fillOpacity)
                .arg(vdPictureAttribute(node, "android:fillType", "nonZero") == u"evenOdd" ? QStringLiteral("evenodd")
                                                                                           : QStringLiteral("nonzero"))
                .arg(stroke)
                .arg(strokeOpacity)
                .arg(vdPictureNumber(node, "android:strokeWidth", 0))
                .arg(vdPictureAttribute(node, "android:strokeLineCap", "butt"))
                .arg(vdPictureAttribute(node, "android:strokeLineJoin", "miter"))
                .arg(vdPictureNumber(node, "android:strokeMiterLimit", 4));
        // Otherwise the next path would write the same gradients again, with duplicate ids.
        m_definitions.clear();
        return svg;
    }

    // Gradients made for the path being written; empty again once path() returns.
    QString m_definitions;
    // Shared by clips and gradients and raised before use, so the first id ends in 1.
    int m_ids = 0;
};

} // namespace vdsvg
