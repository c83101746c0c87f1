/*
 * Creates, pushes and copies graphics states through one filling step, and works out the values
 * that depend on more than one field. States form a chain through their parents: a pushed state
 * starts without a clip or mask, and the clip in effect is found by walking up that chain. Text
 * parameters are kept as set and converted to page units only on request, leaving the state
 * unchanged. The remaining functions translate blend mode names into codes and line settings into
 * words.
 */
#include "import/DLPDFGraphicsState.h"

#include "import/DLPDFContent.h"
#include "import/DLPDFLayer.h"

#include <QHash>

#include <cmath>

std::shared_ptr<DLPDFGraphicsState> DLPDFGraphicsState::graphicStateWithContent(const DLPDFContent& content)
{
    auto state = std::make_shared<DLPDFGraphicsState>();
    // Resets to the initial values first; the group has to be set afterwards, or the reset would
    // clear it.
    state->loadValuesFromGraphicsState(nullptr, false);
    state->m_groupLayer = content.rootGroupLayer();
    return state;
}

std::shared_ptr<DLPDFGraphicsState> DLPDFGraphicsState::graphicStateWithParent(
    const std::shared_ptr<DLPDFGraphicsState>& parent)
{
    auto state = std::make_shared<DLPDFGraphicsState>();
    state->loadValuesFromGraphicsState(parent, true);
    return state;
}

std::shared_ptr<DLPDFGraphicsState> DLPDFGraphicsState::copy() const
{
    auto state = std::make_shared<DLPDFGraphicsState>();
    // Without inheriting, the source's parent and depth are taken over, so the copy is a sibling
    // of this state and not its child. shared_from_this needs the state to be owned by a shared
    // pointer already, as those from the factories are.
    state->loadValuesFromGraphicsState(std::const_pointer_cast<DLPDFGraphicsState>(shared_from_this()), false);
    return state;
}

void DLPDFGraphicsState::loadValuesFromGraphicsState(const std::shared_ptr<DLPDFGraphicsState>& source, bool inherit)
{
    // Inheriting from no source is the same as asking for the initial values.
    const bool inheriting = inherit && source;
    if (!source) {
        *this = DLPDFGraphicsState();
        // Assignment leaves the shared ownership of this object alone, so shared_from_this still
        // works after the reset.
        return;
    }
    m_parent = inheriting ? source : source->m_parent;
    // From a source at depth 2, a pushed state gets depth 3 and a copy stays at 2.
    m_depth = inheriting ? source->m_depth + 1 : source->m_depth;
    m_groupLayer = source->m_groupLayer;
    // A pushed state holds only the clip set while it is current; finalizeClip finds the outer one
    // through the parent. The mask is left out in the same way, while the receiving group is
    // carried over.
    m_clip = inheriting ? nullptr : source->m_clip;
    m_mask = inheriting ? nullptr : source->m_mask;
    m_blendMode = source->m_blendMode;
    // Values, so changing them here leaves the source alone.
    m_transform = source->m_transform;
    m_stroke = source->m_stroke;
    m_fill = source->m_fill;
    m_lineWidth = source->m_lineWidth;
    m_lineCap = source->m_lineCap;
    m_lineJoin = source->m_lineJoin;
    m_miterLimit = source->m_miterLimit;
    m_dashPattern = source->m_dashPattern;
    m_dashPhase = source->m_dashPhase;
    m_flatness = source->m_flatness;
    m_smoothness = source->m_smoothness;
    m_text = source->m_text;
}

std::shared_ptr<DLPDFLayer> DLPDFGraphicsState::finalizeClip() const
{
    // A loop, not recursion: the chain is as long as the saves are deep.
    for (const DLPDFGraphicsState* state = this; state; state = state->m_parent.get()) {
        // The nearest clip wins: if only the grandparent has one, that is returned, and a clip set
        // on this state hides it.
        if (state->m_clip)
            return state->m_clip;
    }
    return nullptr;
}

DLPDFTextState DLPDFGraphicsState::finalizeTextState() const
{
    const DLPDFTextState& text = m_text;
    const platform::Size scale = text.scale();
    DLPDFTextState out;
    out.setRenderingMode(text.renderingMode());
    out.setUnicodeMap(text.unicodeMap());
    // The absolute value keeps the font size positive when the text is flipped vertically. The
    // distances below use the signed scale, so they do change direction.
    const double size = std::fabs(scale.height);
    if (text.font())
        out.setFont(text.font()->withSize(size));
    out.setFontSize(size);
    platform::AffineTransform placement = text.baselineTransform().value_or(platform::AffineTransform());
    // Compensates for the size already given to the font: a font size of 12 seen at 24 gives a
    // factor of 0.5. A size of 0 would divide by zero, so the factor is then 1.
    const double factor = size > 0 ? text.fontSize() / size : 1;
    placement.scale(factor);
    // Appended after the scaling, so the text's own placement comes first and the page
    // transformation acts on the result.
    placement.append(m_transform);
    out.setBaselineTransform(placement);
    // Horizontal distances take the width scale, while leading and rise below take the height
    // scale.
    out.setHeadIndent(text.headIndent() * scale.width);
    out.setCharacterSpacing(text.characterSpacing() * scale.width);
    out.setWordSpacing(text.wordSpacing() * scale.width);
    out.setHorizontalScale(text.horizontalScale());
    out.setLeading(text.leading() * scale.height);
    out.setNextLeading(text.nextLeading() * scale.height);
    out.setRise(text.rise() * scale.height);
    return out;
}

int DLPDFGraphicsState::blendModeForName(const QString& name)
{
    // The drawing layer's codes: soft light is 8 and hard light 9.
    static const QHash<QString, int> codes{
        {QStringLiteral("Normal"), 0},      {QStringLiteral("Compatible"), 0}, {QStringLiteral("Multiply"), 1},
        {QStringLiteral("Screen"), 2},      {QStringLiteral("Overlay"), 3},    {QStringLiteral("Darken"), 4},
        {QStringLiteral("Lighten"), 5},     {QStringLiteral("ColorDodge"), 6}, {QStringLiteral("ColorBurn"), 7},
        {QStringLiteral("HardLight"), 9},   {QStringLiteral("SoftLight"), 8},  {QStringLiteral("Difference"), 10},
        {QStringLiteral("Exclusion"), 11},  {QStringLiteral("Hue"), 12},       {QStringLiteral("Saturation"), 13},
        {QStringLiteral("Color"), 14},      {QStringLiteral("Luminosity"), 15},
    };
    // Code 0 is also that of Normal, so the result does not tell an unknown name from a normal
    // one.
    return codes.value(name, 0);
}

QString DLPDFGraphicsState::descriptionForLineCap(std::uint64_t cap)
{
    switch (cap) {
    case 0:
        return QStringLiteral("Butt");
    case 1:
        return QStringLiteral("Round");
    case 2:
        return QStringLiteral("Square");
    // The setter stores any number, so values beyond the three defined caps can arrive here; line
    // joins are handled alike.
    default:
        return QStringLiteral("?");
    }
}

QString DLPDFGraphicsState::descriptionForLineJoin(std::uint64_t join)
{
    switch (join) {
    case 0:
        return QStringLiteral("Miter");
    case 1:
        return QStringLiteral("Round");
    case 2:
        return QStringLiteral("Bevel");
    default:
        return QStringLiteral("?");
    }
}
