#include "ui/DLCodeSplitView.h"

#include "platform/Value.h"
#include "ui/DLCodeView.h"
#include "artwork/DLLooksmith.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using platform::Rect;

DLCodeSplitView::DLCodeSplitView(const Rect& frame, QWidget* parent) : SplitView(frame, parent)
{
    setVertical(true);
    setDelegate(this);
}

DLCodeSplitView::~DLCodeSplitView()
{
    setDelegate(nullptr);
}

platform::Color DLCodeSplitView::dividerColor() const
{
    return DLLooksmith::separatorColor();
}

void DLCodeSplitView::switchToSingleView()
{
    if (m_hasSingleView)
        return;
    m_hasSingleView = true;
    const double width = bounds().width();
    if (numberOfDividers() < 1)
        return;
    if (width > 0)
        m_splitRatio = positionOfDivider(0) / width;
    setPosition(width, 0);
}

void DLCodeSplitView::switchToDoubleView()
{
    if (!m_hasSingleView)
        return;
    m_hasSingleView = false;
    if (numberOfDividers() < 1)
        return;
    setPosition(m_splitRatio * bounds().width(), 0);
}

double DLCodeSplitView::constrainMinCoordinate(platform::ui::SplitView&, double, qsizetype)
{
    return m_hasSingleView ? 0 : 100;
}

double DLCodeSplitView::constrainMaxCoordinate(platform::ui::SplitView&, double, qsizetype)
{
    return m_hasSingleView ? bounds().width() : bounds().width() - 100;
}

Rect DLCodeSplitView::effectiveRectForDrawnRect(platform::ui::SplitView&, const Rect& proposed, const Rect&, qsizetype)
{
    return m_hasSingleView ? Rect() : proposed;
}

bool DLCodeSplitView::canCollapseSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    // Only the second view collapses, and only by switching to one view.
    return m_hasSingleView && subview != nullptr;
}

// MARK: controller

namespace {

// The text of a resource; data shows as its bytes in hexadecimal groups of
// four, the way the platform describes data.
QString dlCodeResourceText(const platform::Value& contents)
{
    if (contents.type() != platform::Value::Type::Data)
        return contents.toString();
    const QByteArray hex = contents.toData().toHex();
    QString text = QStringLiteral("<");
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += u' ';
        text += QString::fromLatin1(hex.mid(i, 8));
    }
    return text + u'>';
}

} // namespace

void DLCodeViewController::setResources(const platform::ValueDictionary& resources, const QString& mainResource,
                                        const QSet<QString>& identifiers)
{
    static const char* const textSuffixes[] = {".html", ".css", ".js", ".svg", ".m", ".h", ".cs", ".java", ".txt"};
    QString secondary;
    for (const auto& key : resources.keys()) {
        const QString name = key.toString();
        if (name == mainResource)
            continue;
        bool matches = false;
        for (const char* suffix : textSuffixes)
            matches = matches || name.endsWith(QLatin1String(suffix));
        if (matches) {
            secondary = name;
            break;
        }
    }
    if (primaryCodeView) {
        QString text = dlCodeResourceText(resources.value(platform::Value(mainResource)));
        // Handed no code (a target without a generator): the view empties
        // rather than going on showing the code it was given before, and
        // says why it is empty.
        if (text.isNull())
            text = QStringLiteral("");
        // A generator always names its main file, even when the canvas gives
        // no code (an empty canvas shows an empty view, without the message).
        primaryCodeView->setPlaceholderText(mainResource.isEmpty() ? noCodeMessage() : QString());
        primaryCodeView->setSource(text, QFileInfo(mainResource).suffix(), identifiers);
    }
    if (!secondary.isEmpty()) {
        if (splitView)
            splitView->switchToDoubleView();
        if (secondaryCodeView)
            secondaryCodeView->setSource(dlCodeResourceText(resources.value(platform::Value(secondary))),
                                         QFileInfo(secondary).suffix(), identifiers);
    } else if (splitView) {
        splitView->switchToSingleView();
    }
}

QString DLCodeViewController::noCodeMessage()
{
    return QStringLiteral("Code for this target is not available in this build.");
}

bool DLCodeViewController::isFirstResponder() const
{
    if (!primaryCodeView || !primaryCodeView->window())
        return false;
    QWidget* focus = primaryCodeView->window()->focusWidget();
    return qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus);
}
