#include "ui/chrome/DLTabNameField.h"

#include "artwork/DLLooksmith.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "ui/chrome/DLTabView.h"

#include <QLineEdit>

#include <cmath>

using platform::Rect;

namespace {

const platform::Font& tabNameFont()
{
    static const platform::Font font = platform::Font::systemFont(12);
    return font;
}

platform::TextLayout tabNameLayout(const QString& text, double alpha, bool centered, double width)
{
    platform::ParagraphStyle style;
    style.alignment = centered ? platform::TextAlignment::Center : platform::TextAlignment::Left;
    style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
    return platform::TextLayout(text, tabNameFont(), platform::Color::colorWithWhite(1, alpha), style, width);
}

// What the centring rule compares: the text's width as drawn.
double measuredWidth(const QString& text)
{
    return tabNameLayout(text, 1, false, 0).usedRect().width();
}

} // namespace

DLTabNameField* DLTabNameField::tabNameFieldWithDesk(const std::shared_ptr<DLDesk>& desk,
                                                     const std::shared_ptr<DLDocument>& document, const Rect& frame)
{
    return new DLTabNameField(desk, document, frame);
}

DLTabNameField::DLTabNameField(const std::shared_ptr<DLDesk>& desk, const std::shared_ptr<DLDocument>& document,
                               const Rect& frame)
    : View(frame), m_desk(desk), m_document(document)
{
    // Idle, presses and drags go to the tab underneath.
    setAcceptsHitTesting(false);
    m_text = desk ? desk->name() : QStringLiteral("Looksmith");
    m_textWidth = measuredWidth(m_text);
    setToolTip(m_text);
    if (document)
        NRVNotificationCenter::addObserver(
            m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
            [this](const NRVNotification& n) {
                const auto changes = n.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
                const auto own = this->desk();
                if (changes && own && changes->desksWithChangedName().contains(own.get()))
                    setStringValue(own->name());
            });
}

DLTabNameField::~DLTabNameField()
{
    NRVNotificationCenter::removeObserver(m_observer);
    // The editor goes with its parent and loses the focus on the way: that
    // must not submit into a field being destroyed.
    if (m_editor)
        QObject::disconnect(m_editor, nullptr, nullptr, nullptr);
}

DLTabView* DLTabNameField::tab() const { return dynamic_cast<DLTabView*>(superview()); }

bool DLTabNameField::isSelected() const
{
    const DLTabView* owner = tab();
    return owner && owner->isSelected();
}

void DLTabNameField::setStringValue(const QString& text)
{
    m_text = text;
    m_textWidth = measuredWidth(text);
    setToolTip(text);
    if (DLTabView* owner = tab()) {
        // Idle, the label lets the pointer through: the tab shows the tip.
        if (!owner->isLooksmith())
            owner->setToolTip(text);
        setFrame(frameForTabView(*owner));
    }
    setNeedsDisplay();
}

bool DLTabNameField::shouldBeCentered() const
{
    const DLTabView* owner = tab();
    return owner && m_textWidth < owner->frame().width() - 45;
}

Rect DLTabNameField::frameForTabView(const DLTabView& tab) const
{
    const double w = tab.frame().width(), h = tab.frame().height();
    // The alignment follows the tab's width, which the bar changes as it lays out.
    const bool centered = m_textWidth < w - 45;
    return centered ? Rect(20, 0, w - 40, h - 4) : Rect(20, 0, w - 25, h - 4);
}

void DLTabNameField::setFrame(const Rect& frame)
{
    m_centered = shouldBeCentered();
    View::setFrame(frame);
    if (m_editor)
        m_editor->setGeometry(widgetRectForRect(bounds()).toAlignedRect());
}

double DLTabNameField::textLeftInset() const
{
    const DLTabView* owner = tab();
    // A centred name is narrower than its tab by more than the close
    // symbol's room; the style-class tab has no close symbol.
    if (m_centered || !owner || owner->isLooksmith())
        return kTextInset;
    // On a whole point, as the text inset is, so the glyphs stay crisp.
    const Rect highlight = DLLooksmith::tabCloseHighlightRectForFrame(owner->closeRect());
    return std::max(kTextInset, std::ceil(highlight.maxX() + kCloseHighlightGap - frame().origin.x));
}

void DLTabNameField::drawRect(const Rect&)
{
    const Rect b = bounds();
    if (m_editor) {
        if (platform::Context* c = platform::Context::current()) {
            c->setStrokeColor(platform::Color::colorWithWhite(1, 0.2));
            c->setLineWidth(1);
            c->strokeRect(Rect(0.5, 0.5, b.width() - 1, b.height() - 4));
        }
        return;
    }
    // The text keeps a text field's inset from both ends of the label; a
    // long name cut short starts past the close symbol's round highlight.
    const double left = textLeftInset();
    const double width = b.width() - left - kTextInset;
    if (width <= 0)
        return;
    const platform::TextLayout layout = tabNameLayout(m_text, isSelected() ? 1 : 0.5, m_centered, width);
    const double textHeight = layout.usedRect().height();
    drawText(layout, platform::Point{left, b.height() - std::max(0.0, (b.height() - textHeight) / 2)});
}

void DLTabNameField::beginEditing()
{
    if (m_editor || !desk())
        return;
    m_editor = new QLineEdit(this);
    m_editor->setFrame(false);
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    m_editor->setText(m_text);
    m_editor->setGeometry(widgetRectForRect(bounds()).toAlignedRect());
    m_editor->selectAll();
    setAcceptsHitTesting(true);
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    QObject::connect(m_editor, &QLineEdit::editingFinished, m_editor, [this] { submitNameAndEndEditing(); });
    setNeedsDisplay();
}

void DLTabNameField::submitNameAndEndEditing()
{
    if (!m_editor || m_submitting)
        return;
    m_submitting = true;
    const QString typed = m_editor->text();
    const auto own = desk();
    const auto doc = m_document.lock();
    if (own && doc) {
        const QString identifier = foundation::identifierString(typed.trimmed());
        const bool refused = typed.isEmpty() || doc->isReservedIdentifier(identifier, own.get(), nullptr)
                             || !foundation::isValidIdentifier(identifier)
                             || identifier.contains(QLatin1String("__"));
        if (refused) {
            setStringValue(own->name());
            platform::beep();
        } else {
            // Stored as typed; the name change relabels the field.
            own->setName(typed);
        }
    }
    endEditing();
    m_submitting = false;
}

void DLTabNameField::endEditing()
{
    QLineEdit* editor = m_editor;
    m_editor = nullptr;
    if (editor) {
        QObject::disconnect(editor, nullptr, nullptr, nullptr);
        editor->clearFocus();
        editor->hide();
        editor->deleteLater();
    }
    setAcceptsHitTesting(false);
    setNeedsDisplay();
}
