// Layers as text, so that a page's recorded tree can be logged and compared:
// one line per layer, a group as a tree drawn with box characters.
#include "import/DLPDFContent.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFOperator.h"

#include <QStringList>

namespace {

// The parts every kind shares, each led by ", ", or nothing where the layer
// has no such attribute.
QString pdfBlendPart(const DLPDFLayer& layer)
{
    // Mode 0 yields no part, so the callers can add the result without a test and never get a
    // stray comma.
    if (layer.blendMode() == 0)
        return {};
    return QStringLiteral(", ") + DLPDFLayer::nameOfBlendMode(layer.blendMode()) + QStringLiteral(" blend");
}

QString pdfOpacityPart(const DLPDFLayer& layer)
{
    // Written as a negated comparison so that a NaN opacity counts as opaque too. 0.5 gives ", 50%
    // opacity", 1 gives nothing.
    if (!(layer.opacity() < 1))
        return {};
    return QStringLiteral(", ") + DLPDFPercentText(layer.opacity()) + QStringLiteral(" opacity");
}

QString pdfShadowPart(const DLPDFLayer& layer)
{
    if (!layer.shadow())
        return {};
    return QStringLiteral(", shadow (") + DLPDFShadowText(*layer.shadow()) + QLatin1Char(')');
}

// The lines of a description, without the break after the last one.
QStringList pdfDescriptionLines(const QString& description)
{
    QStringList lines = description.split(QLatin1Char('\n'));
    // A group's text ends in a break, so "a\nb\n" splits into "a", "b" and an empty piece, which
    // goes. The size test keeps an empty description as one empty line, so its layer still gets a
    // branch in the tree.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// At most `count` UTF-16 units, never ending inside a surrogate pair.
QString pdfLeadingCharacters(const QString& text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    qsizetype cut = count;
    // The cut falls between a high surrogate and its partner when the last kept unit is the high
    // one: with a count of 100 and a pair at indexes 99 and 100, 99 units are kept.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace

QString DLPDFLayer::description() const
{
    return QStringLiteral("Layer");
}

QString DLPDFGroupLayer::description() const
{
    QStringList attributes;
    if (blendMode() != 0)
        attributes << nameOfBlendMode(blendMode());
    if (opacity() < 1)
        attributes << DLPDFPercentText(opacity());
    if (m_mask)
        attributes << QStringLiteral("masked");
    if (shadow())
        attributes << QStringLiteral("Shadow: ") + DLPDFShadowText(*shadow());

    // Null sublayers are sorted out first because the last child is drawn with a corner: a null at
    // the end would leave the tree without one.
    std::vector<const DLPDFLayer*> children;
    for (const auto& layer : m_sublayers)
        if (layer)
            children.push_back(layer.get());

    QString result = QStringLiteral("\u252E\u2578") + attributes.join(QStringLiteral(", ")) + QLatin1Char('\n');
    if (m_clip) {
        // The clip stands above the children, so it closes the tree only when there are none.
        result += children.empty() ? QStringLiteral("\u2514") : QStringLiteral("\u251C");
        result += QStringLiteral("Clip: ") + m_clip->description() + QLatin1Char('\n');
    }
    for (size_t index = 0; index < children.size(); ++index) {
        const bool last = index + 1 == children.size();
        const QStringList lines = pdfDescriptionLines(children[index]->description());
        // A nested group gives several lines. Its first hangs on the branch, the others go on
        // under a bar, or under blanks below the last child. Each prefix is two columns wide,
        // which keeps inner trees aligned.
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (line == 0)
                result += last ? QStringLiteral("\u2514\u2500") : QStringLiteral("\u251C\u2500");
            else
                result += last ? QStringLiteral("  ") : QStringLiteral("\u2502 ");
            result += lines[line] + QLatin1Char('\n');
        }
    }
    // Ends in a break, which pdfDescriptionLines takes off again when this group is itself a
    // child.
    return result;
}

QString DLPDFBezierLayer::description() const
{
    QString result = QStringLiteral("B\u00E9zier: %1 elements, ").arg(m_path.elementCount()) + DLPDFRectText(bounds());
    result += pdfBlendPart(*this) + pdfOpacityPart(*this);
    // A paint that is not set reads "no fill" or "no stroke", so both are named in each line.
    result += QStringLiteral(", ") + (m_fill ? m_fill->description() : QStringLiteral("no")) + QStringLiteral(" fill");
    result += QStringLiteral(", ") + (m_stroke ? m_stroke->description() : QStringLiteral("no"))
              + QStringLiteral(" stroke");
    return result + pdfShadowPart(*this);
}

QString DLPDFTextLayer::description() const
{
    if (!m_text)
        return QStringLiteral("Text: empty");
    return QStringLiteral("Text: ") + DLPDFTransformText(m_transform) + pdfBlendPart(*this) + pdfOpacityPart(*this)
           + pdfShadowPart(*this) + QStringLiteral(", ") + DLPDFQuoted(pdfLeadingCharacters(m_text->string(), 100));
}

QString DLPDFImageLayer::description() const
{
    if (!m_image)
        return QStringLiteral("Image: empty");
    return QStringLiteral("Image: size ") + DLPDFSizeText(m_image->size()) + pdfBlendPart(*this)
           + pdfOpacityPart(*this) + QStringLiteral(", ") + DLPDFTransformText(m_transform) + pdfShadowPart(*this);
}
