/*
 * Three layers work together here: cells paint, buttons install a cell and handle mouse and size,
 * and selectors fill a cell's menu. Painting uses the current context and is split into a bezel
 * and a title, with the title's rectangle and width also shaping the plain bezel. The dark button
 * is as wide as its selected title needs; each selection or action measures again and lets a
 * parent toolbar lay itself out, with a flag that stops the two from calling each other endlessly.
 */
#include "ui/chrome/DLPopUpButton.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "ui/chrome/DLControlKitDrawing.h"
#include "ui/chrome/DLToolbarView.h"

#include <QMouseEvent>
#include <QPointer>

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Rect;
using platform::Size;

namespace {

// Measured through a throwaway layout. Color has no bearing on the width, so black will do, and an
// empty text is 0 wide.
double popUpTextWidth(const QString& text, const platform::Font& font, const platform::ParagraphStyle& style)
{
    if (text.isEmpty())
        return 0;
    return platform::TextLayout(text, font, Color::blackColor(), style, 0).usedRect().width();
}

// Draws the text vertically centred in the rectangle (y up), clipped to it.
void drawPopUpText(Context& c, const QString& text, const platform::Font& font, const Color& color,
                   const platform::ParagraphStyle& style, const Rect& r)
{
    if (text.isEmpty())
        return;
    const platform::TextLayout layout(text, font, color, style, r.width());
    const double h = layout.usedRect().height();
    c.saveGState();
    c.clipToRect(r);
    // With y growing upwards the text starts at its top edge: in a rectangle from 0 to 20, a text
    // 12 high starts at 16 and ends at 4, leaving 4 on both sides.
    c.drawText(layout, {r.minX(), r.midY() + h / 2}, false);
    c.restoreGState();
}

// The dark pop-up's double arrow and its margin, from the right edge.
constexpr double kDarkArrowRoom = 16;

platform::Font popUpSmallFont()
{
    return platform::Font::fontForRole(platform::FontRole::ControlContent,
                                       platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem));
}

} // namespace

// ---- the inspector pop-up cell -----------------------------------------------------

Rect DLPopUpButtonCell::attachPopUpWithFrame(const Rect& frame) const { return frame.offsetBy(300, 300); }

void DLPopUpButtonCell::drawFaceWithFrame(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawPopUpButtonWithFrame(frame, highlighted);
}

void DLDropDownButtonCell::drawFaceWithFrame(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawDropDownButtonWithFrame(frame, highlighted);
}

void DLPopUpButtonCell::drawBezelWithFrame(const Rect& frame)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // The alpha is set before the layer opens, so the parts of a disabled face fade as one picture
    // instead of showing through each other.
    c->setAlpha(isEnabled() ? 1 : 0.6);
    c->beginTransparencyLayer();
    // The origin stays and the height shrinks, so with y upwards the top edge comes down: 22 with
    // a reduction of 1 gives a face 21 high.
    drawFaceWithFrame(Rect(frame.origin, Size{frame.width(), frame.height() - faceHeightReduction()}),
                      isHighlighted());
    c->endTransparencyLayer();
    c->restoreGState();
}

DLPopUpButtonCell::TextAttributes DLPopUpButtonCell::labelTextFontAttributes() const
{
    TextAttributes attributes{popUpSmallFont(), DLLooksmith::staticTextColor(), platform::ParagraphStyle()};
    // A color set on the button replaces the theme's. A control view of another class, or none,
    // fails the cast and keeps the theme's color.
    if (const auto* button = dynamic_cast<const DLPopUpButton*>(controlView()); button && button->textColor())
        attributes.color = *button->textColor();
    attributes.paragraphStyle.alignment = alignment();
    return attributes;
}

void DLPopUpButtonCell::drawTitleWithFrame(const Rect& frame)
{
    Context* c = Context::current();
    if (!c)
        return;
    const TextAttributes attributes = labelTextFontAttributes();
    drawPopUpText(*c, title(), attributes.font, attributes.color, attributes.paragraphStyle,
                  titleRectForBounds(frame).integral());
}

// Gives the width of the title after whole words have been dropped from its end until it fits.
// With 70 available, three words measuring 90 and the first two 60, the result is 60. A single
// word that is too wide is dropped as well, which gives 0.
double DLPopUpButtonCell::titleWidthWithFrame(const Rect& frame) const
{
    const platform::Font font = labelTextFontAttributes().font;
    const double available = titleRectForBounds(frame).width();
    QString shown = title();
    double width = popUpTextWidth(shown, font, platform::ParagraphStyle());
    // Each pass removes at least the last word, so the loop ends, at the latest with an empty
    // text.
    while (width > available && !shown.isEmpty()) {
        QStringList words = shown.split(QLatin1Char(' '));
        const QString last = words.last();
        words.removeAll(last);
        shown = words.join(QLatin1Char(' '));
        width = popUpTextWidth(shown, font, platform::ParagraphStyle());
    }
    return width;
}

QString DLPopUpButtonCellColorMode::title() const
{
    const QString full = DLPopUpButtonCell::title();
    // Titles of five or more characters are cut to four: "Grayscale" becomes "Gray", while "CMYK"
    // stays whole.
    return full.size() >= 5 ? full.left(4) : full;
}

Rect DLPopUpButtonCellColorMode::titleRectForBounds(const Rect&) const
{
    // The bounds passed in are ignored in favor of the whole control's. The left edge moves out by
    // 5 and the right by 7: a rectangle from 10 to 50 becomes 5 to 57.
    const Rect r = DLPopUpButtonCell::titleRectForBounds(controlViewBounds());
    return Rect(r.origin.x - 5, r.origin.y, r.width() + 12, r.height());
}

Rect DLPlainPopUpButtonCell::titleRectForBounds(const Rect& bounds) const
{
    return DLPopUpButtonCell::titleRectForBounds(bounds).offsetBy(0, 1);
}

Rect DLPlainPopUpButtonCell::bezelRectWithFrame(const Rect& frame) const
{
    // The bezel hugs the title, and its right edge stays 8 points inside the frame whatever the
    // title's width. In a frame from 0 to 200 with a title 60 wide it starts at 116, is 76 wide
    // and ends at 192.
    const double w = titleWidthWithFrame(frame);
    return Rect(frame.origin.x + frame.width() - w - 24, frame.origin.y, w + 16, frame.height());
}

void DLPlainPopUpButtonCell::drawBezelWithFrame(const Rect& frame)
{
    if (!Context::current())
        return;
    // Hovering is not stored but worked out at each drawing, which is why the button repaints when
    // the pointer enters, leaves or moves.
    const bool hovered = controlViewBounds().containsPoint(mousePositionInControlView());
    DLLooksmith::drawPlainPopUpButtonWithFrame(bezelRectWithFrame(frame), false, hovered);
}

// ---- the dark toolbar pop-up cell ----------------------------------------------------

void DLDarkPopUpButtonCell::drawBezelWithFrame(const Rect& frame)
{
    Context* c = Context::current();
    if (!c)
        return;
    const bool enabled = isEnabled();
    // For a frame from 0 to 24 the strip runs from 1 to 21: 2 off both ends, then one point down.
    Rect r = frame.insetBy(0, 2).offsetBy(0, -1);
    // The last column is left free for the side line drawn below; the zoom pop-up has no side
    // lines and uses the full width.
    if (!m_isZoomPopUp)
        r.size.width -= 1;
    c->saveGState();
    // The gradient and the symbols need different strengths, so each gets its own layer: 0.4 and 1
    // when enabled, 0.08 and 0.3 when not.
    c->setAlpha(enabled ? 0.4 : 0.08);
    c->beginTransparencyLayer();
    DLFillWithGradient(BezierPath::bezierPathWithRect(r), DLLooksmith::inspectorButtonGradient(), 90);
    c->endTransparencyLayer();

    c->setAlpha(enabled ? 1 : 0.3);
    c->beginTransparencyLayer();
    if (!m_isZoomPopUp) {
        // The inner save confines the emboss shadow to the arrows; without it the highlight
        // overlay would cast one too.
        c->saveGState();
        DLControlKitSetEmboss(*c);
        const double x0 = frame.maxX() - 14;
        // The arrow pair is 10 high and starts on a whole offset from the frame's origin. At
        // height 23 the margin of 6.5 rounds up to 7, less 1 gives 6, so the arrows span 6 to 16
        // with a gap of 2 between them.
        const double y0 = frame.origin.y + std::floor((frame.height() - 10) / 2 + 0.5) - 1;
        BezierPath arrows = DLClosedPolygon({{x0 + 2.5, y0}, {x0, y0 + 4}, {x0 + 5, y0 + 4}});
        arrows.appendBezierPath(DLClosedPolygon({{x0 + 2.5, y0 + 10}, {x0, y0 + 6}, {x0 + 5, y0 + 6}}));
        c->setFillColor(DLLooksmith::buttonSymbolColor());
        c->fillPath(arrows);
        c->restoreGState();
        if (isHighlighted()) {
            c->setFillColor(DLLooksmith::darkHighlightOverlay());
            c->fillPath(BezierPath::bezierPathWithRoundedRect(frame.insetBy(1, 1), 2, 2));
        }
    }
    c->endTransparencyLayer();
    // The side lines keep their full strength when the button is disabled, so the alpha is put
    // back before they are stroked.
    c->setAlpha(1);
    if (!m_isZoomPopUp) {
        // A width-1 line centred half a point inside the edge fills exactly the last column.
        DLControlKitStrokeSideLine(*c, frame.maxX() - 0.5, DLLooksmith::separatorColor());
        DLControlKitStrokeSideLine(*c, 0.5, Color::colorWithWhite(1, 0.4));
    }
    c->restoreGState();
}

void DLDarkPopUpButtonCell::drawImageWithFrame(const Rect& frame)
{
    Context* c = Context::current();
    if (!c || !image())
        return;
    const platform::Image::Representation* picture = image()->bestRepresentationForScale(1);
    // A picture without pixels is skipped just like a missing one.
    if (picture && !picture->bitmap.isNull())
        c->drawImage(picture->bitmap, imageRectForBounds(frame));
}

void DLDarkPopUpButtonCell::drawTitleWithFrame(const Rect& frame)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // The same strength as the arrows in the bezel, so title and symbol fade together.
    c->setAlpha(isEnabled() ? 1 : 0.3);
    DLControlKitSetEmboss(*c);
    const platform::Font font = platform::Font::fontForRole(platform::FontRole::ControlContent, 11);
    // One line, centred on the strip's height (the button is as wide as its
    // title needs, so nothing is cut but a title set wider from elsewhere).
    platform::ParagraphStyle style;
    style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
    if (m_isZoomPopUp) {
        // The zoom levels' titles stand centred, a point left of the middle.
        style.alignment = platform::TextAlignment::Center;
        drawPopUpText(*c, title(), font, DLLooksmith::staticTextColor(), style, frame.integral().offsetBy(-1, 0));
    } else {
        style.alignment = alignment();
        Rect r = titleRectForBounds(frame);
        // The title may run up to the double arrow.
        r.size.width = std::max(0.0, frame.maxX() - kDarkArrowRoom - r.minX());
        // The arrows begin 14 from the right edge and the title stops at 16, so 2 points stay
        // between them. A frame too narrow for both gives width 0 rather than a negative one.
        drawPopUpText(*c, title(), font, DLLooksmith::staticTextColor(), style, r.integral());
    }
    c->restoreGState();
}

void DLDarkPopUpButtonCell::drawSharpPopUpButtonWithFrame(const Rect& frame, bool highlighted)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // Moving the body in by half a point keeps the width-1 outline inside the frame and on whole
    // points.
    const Rect r(frame.origin.x + 0.5, frame.origin.y + 0.5, frame.width() - 1, frame.height() - 1);
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(r, 3, 3);
    DLFillWithGradient(body, DLLooksmith::inspectorButtonGradient(), 90);
    c->setLineWidth(1);
    c->setStrokeColor(DLLooksmith::borderColor());
    c->strokePath(body);
    const double x = frame.maxX();
    const double y = frame.origin.y;
    const double h = frame.height();
    // These arrows scale with the height, unlike the toolbar cell's: at 20 the lower one spans 5
    // to 9 and the upper one 11 to 15. Their width stays 5.
    BezierPath arrows = DLClosedPolygon({{x - 8.5, y + 0.25 * h}, {x - 11, y + 0.45 * h}, {x - 6, y + 0.45 * h}});
    arrows.appendBezierPath(DLClosedPolygon({{x - 8.5, y + 0.75 * h}, {x - 11, y + 0.55 * h}, {x - 6, y + 0.55 * h}}));
    c->setFillColor(DLLooksmith::buttonSymbolColor());
    c->fillPath(arrows);
    if (highlighted) {
        // Painted last, so the overlay covers the border and the arrows along with the gradient.
        c->setFillColor(DLLooksmith::darkHighlightOverlay());
        c->fillPath(BezierPath::bezierPathWithRoundedRect(frame.insetBy(1, 1), 2, 2));
    }
    c->restoreGState();
}

// ---- buttons ----------------------------------------------------------------------------

DLPopUpButton::DLPopUpButton(QWidget* parent) : PopUpButton(parent)
{
    setCell(std::make_unique<DLPopUpButtonCell>());
}

void DLPopUpButton::setTextColor(std::optional<Color> color)
{
    // The cell reads the color each time it draws, so a repaint is enough; an empty value brings
    // the theme's color back.
    m_textColor = std::move(color);
    update();
}

DLPlainPopUpButton::DLPlainPopUpButton(QWidget* parent) : PopUpButton(parent)
{
    setCell(std::make_unique<DLPlainPopUpButtonCell>());
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // go unnoticed between entering and leaving.
    setMouseTracking(true);
}

void DLPlainPopUpButton::popUpMenu()
{
    if (menu() && cell()) {
        // Set at every opening, so the menu follows the cell's current control size.
        const double size = platform::ui::systemFontSizeForControlSize(cell()->controlSize());
        menu()->setFont(platform::Font::systemFont(size).fontName(), size);
    }
    // (9, 3) from the bottom-left corner.
    popUpHighlighted(QPoint(9, height() - 3));
}

void DLPlainPopUpButton::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on an enabled button opens the menu here; everything else is left to the
    // base class.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        PopUpButton::mousePressEvent(event);
        return;
    }
    popUpMenu();
}

void DLPlainPopUpButton::enterEvent(QEnterEvent* event)
{
    PopUpButton::enterEvent(event);
    update();
}

void DLPlainPopUpButton::leaveEvent(QEvent* event)
{
    PopUpButton::leaveEvent(event);
    update();
}

void DLPlainPopUpButton::mouseMoveEvent(QMouseEvent* event)
{
    PopUpButton::mouseMoveEvent(event);
    update();
}

DLDarkPopUpButton::DLDarkPopUpButton(QWidget* parent) : PopUpButton(parent)
{
    setCell(std::make_unique<DLDarkPopUpButtonCell>());
    // The handler is added to this very button, which is what makes the static cast valid.
    addWillPopUpHandler([](PopUpButton& button) { static_cast<DLDarkPopUpButton&>(button).updateMenu(); });
}

void DLDarkPopUpButton::updateMenu()
{
    if (!menu())
        return;
    const double size = platform::ui::systemFontSizeForControlSize(platform::ui::ControlSize::Small);
    menu()->setFont(platform::Font::systemFont(size).fontName(), size);
}

double DLDarkPopUpButton::widthForTitle(const QString& title) const
{
    platform::ParagraphStyle style;
    if (cell())
        style.alignment = cell()->alignment();
    // The font has to match the one in drawTitleWithFrame, or the button would be sized for a
    // different text than it shows.
    const double measured =
        popUpTextWidth(title, platform::Font::fontForRole(platform::FontRole::ControlContent, 11), style);
    // A title measuring 50.3 gives 77.3, rounded to 77. An empty title gives 27.
    return std::round(measured + 27);
}

void DLDarkPopUpButton::refreshSizeToFit()
{
    // Without a selected item the width is that of an empty title; the height is kept in either
    // case.
    const auto item = selectedItem();
    resize(int(widthForTitle(item ? item->title() : QString())), height());
    auto* toolbar = dynamic_cast<DLToolbarView*>(parentWidget());
    // When the toolbar's layout selects an item in this button, the nested call resizes it and
    // returns here, so the toolbar is not asked a second time.
    if (!toolbar || m_askingToolbar)
        return;
    // The toolbar's layout selects its pop-ups' items again.
    m_askingToolbar = true;
    // The button may be gone after the toolbar's refresh; the guarded pointer then reads null and
    // the flag is not touched.
    QPointer<DLDarkPopUpButton> self(this);
    toolbar->refreshButtons();
    if (self)
        m_askingToolbar = false;
}

void DLDarkPopUpButton::selectItemAtIndex(int index)
{
    // The base class selects first, since the new width is taken from the selected item.
    PopUpButton::selectItemAtIndex(index);
    refreshSizeToFit();
}

void DLDarkPopUpButton::sendAction()
{
    // The action may change the selection or its title, so measuring comes after it.
    PopUpButton::sendAction();
    refreshSizeToFit();
}

void DLDarkPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        PopUpButton::mousePressEvent(event);
        return;
    }
    popUpHighlighted(QPoint(0, 0));
}

// ---- menu selectors ------------------------------------------------------------------------

void DLPopUpMenuSelector::setMenuForButtonCell()
{
    // A missing cell or one of another class gets no menu.
    auto* cell = dynamic_cast<DLPopUpButtonCell*>(m_buttonCell);
    if (!cell)
        return;
    auto menu = std::make_shared<platform::Menu>(menuTitle());
    menu->setShowsStateColumn(false);
    for (const Choice& choice : choices()) {
        // The theme keeps the picture in the registry under its name.
        choice.image();
        auto item = menu->addItem(QString::fromLatin1(choice.title));
        // Only the name is stored in the item, so it must be the one under which the getter called
        // above registers its picture.
        item->setIconName(QString::fromLatin1(choice.imageName));
        item->setKeyEquivalent(QString());
    }
    cell->setMenu(std::move(menu));
}

QString DLPopUpCapMenuSelector::menuTitle() const { return QStringLiteral("Cap Menu"); }

std::vector<DLPopUpMenuSelector::Choice> DLPopUpCapMenuSelector::choices() const
{
    // Each row holds the item's title, the getter that makes its picture and that picture's name;
    // items are added in this order.
    return {{"Square", &DLStyle::capSquare, "capSquare"},
            {"Butt", &DLStyle::capButt, "capButt"},
            {"Round", &DLStyle::capRound, "capRound"}};
}

QString DLPopUpJoinMenuSelector::menuTitle() const { return QStringLiteral("Join Menu"); }

std::vector<DLPopUpMenuSelector::Choice> DLPopUpJoinMenuSelector::choices() const
{
    // "Round" is a title in the cap menu too; the distinct picture names keep the two icons apart.
    return {{"Miter", &DLStyle::joinMiter, "joinMiter"},
            {"Bevel", &DLStyle::joinBevel, "joinBevel"},
            {"Round", &DLStyle::joinRound, "joinRound"}};
}
