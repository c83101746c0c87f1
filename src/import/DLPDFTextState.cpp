/*
 * Names the parts of a rendering mode and works out the text's size from the baseline transform
 * and font size.
 */
#include "import/DLPDFTextState.h"

#include <QStringList>

QString DLPDFTextState::descriptionForRenderingMode(int mode)
{
    QStringList words;
    if (isRenderingModeFilled(mode))
        words << QStringLiteral("fill");
    if (isRenderingModeStroked(mode))
        words << QStringLiteral("stroke");
    if (isRenderingModeClipped(mode))
        words << QStringLiteral("clip");
    return words.join(QStringLiteral(", "));
}

platform::Size DLPDFTextState::scale() const
{
    if (!m_baselineTransform)
        return platform::Size{0, 0};
    // A font size of 1 under a transform scaling by 12 gives 12 by 12.
    const platform::AffineTransform::Decomposition parts = m_baselineTransform->decompose();
    const double size = m_fontSize;
    return platform::Size{parts.scaleX * size, parts.scaleY * size};
}
