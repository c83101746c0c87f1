/*
 * Shows one attribute's library item and turns clicks, menu choices and new items into changes of
 * that attribute. Values come in through the two bindings made in awakeFromNib and reach setItem
 * and setObjects by way of takeValueForBinding. Changes go out through setItemValue, which writes
 * to the target's key path and leaves m_item alone, so openEditor sees a new item only once the
 * binding has brought it back. The provider, target and key path must therefore be set before
 * awakeFromNib, and the well holds them and the editor without owning them, apart from the key
 * path string.
 */
#include "ui/inspector/DLLibraryItemWell.h"

#include "artwork/DLLooksmith.h"
#include "foundation/DLGeometry.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/library/DLColorPalettes.h"

#include <QCursor>
#include <QPointer>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

const QString kWellItemBinding = QStringLiteral("item");
const QString kWellObjectsBinding = QStringLiteral("objects");

template <class T>
std::shared_ptr<T> wellItemExactly(const std::shared_ptr<DLLibraryItem>& item)
{
    // Compares the class itself, so an instance of a subclass does not match as it would with a
    // dynamic cast. The match is also what makes the static cast valid.
    if (item && &item->classInfo() == &T::staticClassInfo())
        return std::static_pointer_cast<T>(item);
    return nullptr;
}

// What a well shows for an item: the item's own preview, a variable's value's.
void drawWellPreview(const std::shared_ptr<DLLibraryItem>& item, const Rect& rect)
{
    if (!item)
        return;
    if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
        // Follows a variable one step only, and draws nothing when its value is not a library
        // item.
        if (const auto shown = variable->value().objectAs<DLLibraryItem>())
            shown->drawPreviewInRect(rect);
        return;
    }
    item->drawPreviewInRect(rect);
}

} // namespace

DLLibraryItemWell::DLLibraryItemWell(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    // Qt otherwise reports moves only while a button is held, and the close symbol's hover look,
    // worked out in drawRect, would not follow the pointer.
    setMouseTracking(true);
}

DLLibraryItemWell::~DLLibraryItemWell()
{
    // The observer's callbacks capture this, so they go first; the bindings are then undone while
    // the members they write to still exist.
    m_observer.reset();
    platform::unbindAll(this);
}

std::shared_ptr<DLDocument> DLLibraryItemWell::document() const
{
    return m_documentProvider ? m_documentProvider->document() : nullptr;
}

std::shared_ptr<DLLibrary> DLLibraryItemWell::library() const
{
    const auto doc = document();
    return doc ? doc->library() : nullptr;
}

QString DLLibraryItemWell::selectedObjectsKeyPath() const
{
    // "items.selection.fill" splits into three parts, loses "selection" and "fill", and becomes
    // "items.selectedObjects". A path of two parts, such as "selection.fill", gives plain
    // "selectedObjects".
    QStringList components = m_itemKeyPath.split(QLatin1Char('.'));
    if (components.size() < 2)
        return QString();
    components.removeLast();
    components.removeLast();
    components.append(QStringLiteral("selectedObjects"));
    return components.join(QLatin1Char('.'));
}

void DLLibraryItemWell::awakeFromNib()
{
    const auto doc = document();
    m_observer = std::make_unique<NRVObserver>();
    DLLibraryItemMenus::observeDocumentForPicker(
        *m_observer, doc,
        [this](const DLDocumentChanges& changes) {
            // A change to other library items does not redraw this well.
            if (m_item && changes.libraryItemsWithChangedValue().contains(m_item))
                setNeedsDisplay();
        },
        [this] { setNeedsDisplay(); });
    if (!m_itemTarget || m_itemKeyPath.isEmpty())
        return;
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    platform::bind(this, kWellItemBinding, m_itemTarget, m_itemKeyPath, options);
    const QString objectsPath = selectedObjectsKeyPath();
    if (!objectsPath.isEmpty())
        platform::bind(this, kWellObjectsBinding, m_itemTarget, objectsPath, options);
}

bool DLLibraryItemWell::takeValueForBinding(const QString& binding, const Value& value,
                                            const platform::BindingValueInfo& info)
{
    if (binding == kWellItemBinding) {
        // A mixed selection shows no item.
        setItem(info.isMarker() ? nullptr : value.objectAs<DLLibraryItem>());
        return true;
    }
    if (binding == kWellObjectsBinding) {
        // Anything but an array empties the list, so slices of an earlier selection do not linger.
        setObjects(value.type() == Value::Type::Array ? value.toArray() : platform::ValueArray());
        return true;
    }
    return false;
}

void DLLibraryItemWell::setItem(const std::shared_ptr<DLLibraryItem>& item)
{
    // Changes only what is shown; the attribute itself is written by setItemValue.
    m_item = item;
    setNeedsDisplay();
}

void DLLibraryItemWell::setObjects(const platform::ValueArray& objects)
{
    m_objects = objects;
    setNeedsDisplay();
}

void DLLibraryItemWell::setIsHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
    setNeedsDisplay();
}

Rect DLLibraryItemWell::closeBounds() const
{
    const Rect b = bounds();
    // In a well of 100 by 24 at the origin this covers x 2 to 18 and y 4 to 20.
    return Rect(b.minX() + 2, b.minY() + 4, 16, 16);
}

Rect DLLibraryItemWell::contentRect() const
{
    Rect r = bounds().insetBy(4, 4);
    // Makes room for the close symbol, which is also shown for a mixed selection, where m_item is
    // null. A well of 100 by 24 gives (4, 4, 92, 16) after the inset and (20, 4, 76, 16) here. The
    // lower limit matters for narrow wells: a width of 20 leaves 12, and 12 - 16 would be
    // negative.
    if (!m_item || !m_item->isNull())
        r = Rect(r.minX() + 16, r.minY(), std::max(0.0, r.width() - 16), r.height());
    return r;
}

std::vector<std::shared_ptr<DLLibraryItem>> DLLibraryItemWell::sliceItems() const
{
    std::vector<std::shared_ptr<DLLibraryItem>> distinct;
    // The attribute key is the last part of the path: "fill" for "items.selection.fill".
    const QString key = m_itemKeyPath.section(QLatin1Char('.'), -1);
    for (const Value& value : m_objects) {
        const auto object = value.toObject();
        if (!object)
            continue;
        const auto shown = object->valueForKey(key).objectAs<DLLibraryItem>();
        // Items are compared by pointer, so two equal-looking colours count as two. Objects
        // holding A, B, A give A, B, and objects without a value are skipped.
        if (shown && std::find(distinct.begin(), distinct.end(), shown) == distinct.end())
            distinct.push_back(shown);
    }
    return distinct;
}

void DLLibraryItemWell::setItemValue(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!m_itemTarget || m_itemKeyPath.isEmpty())
        return;
    // Callers that create an item first hold a bracket of their own, so this one is then nested
    // and the creation and the assignment share the outer one.
    DLChangeBracket bracket(document());
    platform::setValueForBindingKeyPath(m_itemTarget, m_itemKeyPath, Value(platform::ObjectPtr(item)));
}

std::shared_ptr<platform::Menu> DLLibraryItemWell::pickerMenu()
{
    const auto lib = library();
    DLLibraryItemMenus::PickerOptions options;
    options.title = QStringLiteral("Library Item Well Menu");
    options.includeColors = true;
    options.includeColorPalette = true;
    // A well for solid colours still offers variables; only gradients and images are left out.
    options.includeGradients = !m_onlySolidColor;
    options.includeImages = !m_onlySolidColor;
    options.includeVariables = true;
    options.includeAddNewItems = true;
    return DLLibraryItemMenus::menuWithDocument(document(), lib.get(), options, this);
}

void DLLibraryItemWell::clickAtPoint(Point point, quint64 modifierFlags)
{
    // mouseDown passes the point of release, so dragging out of the well before letting go cancels
    // the click.
    if (!bounds().containsPoint(point))
        return;
    // Empty means the null item, not a null pointer. A null m_item stands for a mixed selection
    // and goes on to the tests below.
    if (m_item && m_item->isNull()) {
        m_wellMenu = pickerMenu();
        if (!m_wellMenu)
            return;
        m_wellMenu->setFont(QString(), platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem));
        setIsHighlighted(true);
        QPointer<DLLibraryItemWell> self(this);
        // menuDidChangeSelection clears m_wellMenu while the menu may still be showing, so this
        // local reference keeps it alive.
        const auto menu = m_wellMenu;
        platform::ui::popUpMenu(menu, nullptr, mapFromGlobal(QCursor::pos()), this);
        // The well may have been deleted while the menu was up, and no member may be touched in
        // that case.
        if (!self)
            return;
        m_wellMenu.reset();
        setIsHighlighted(false);
        return;
    }
    if (closeBounds().containsPoint(point)) {
        // Clearing writes the null item, so the well then counts as empty and the next click opens
        // the picker. This test comes before the editor toggle, so the close symbol works while
        // the editor is open too.
        setItemValue(DLNullItem::nullItem());
        if (m_itemEditor)
            m_itemEditor->stopEditing();
        return;
    }
    // A second click on the well whose editor is open closes that editor. If the editor was opened
    // for another view, the click goes on and opens it for this one.
    if (m_itemEditor && m_itemEditor->lastViewUsedForEditingItem() == this) {
        m_itemEditor->stopEditing();
        setIsHighlighted(false);
        return;
    }
    const auto lib = library();
    if (!lib)
        return;
    const bool copy = (modifierFlags & platform::ModifierFlag::Command) != 0;
    if (const auto color = wellItemExactly<DLColor>(m_item)) {
        DLChangeBracket bracket(document());
        // Applies with or without Command, so the system colour test has to come before the copy
        // test.
        if (color->isSystem()) {
            // System colours are never edited: the attribute gets a user colour of the same look.
            setItemValue(lib->addColorWithName(QStringLiteral("Color"), color->nsColor()));
        } else if (copy) {
            const auto made = lib->addColorWithName(color->name(), color->nsColor());
            // The copy takes over the parent colour, operation and amount as well as the colour
            // value, so a derived colour stays derived.
            made->setParentColor(color->parentColor());
            made->setOperation(color->operation());
            made->setOperationAmount(color->operationAmount());
            setItemValue(made);
        }
    } else if (const auto gradient = wellItemExactly<DLGradient>(m_item)) {
        if (copy) {
            DLChangeBracket bracket(document());
            std::vector<std::shared_ptr<DLLibraryItem>> colors;
            for (const auto& c : gradient->colors())
                colors.push_back(c);
            auto made = DLGradient::gradientWithName(gradient->name(), colors, gradient->locations(), lib);
            DLGradient::LinearitySteps steps;
            // Each step is created for a particular gradient, so the copy gets new steps at the
            // same locations. The colours are not duplicated: both gradients use the same colour
            // items.
            for (const auto& step : gradient->linearitySteps())
                steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(step->location(), made));
            made->setLinearitySteps(steps);
            // Added to the library only when its steps are complete, and the attribute receives
            // whatever item addLibraryItem returns.
            setItemValue(lib->addLibraryItem(made));
        }
    } else if (const auto image = wellItemExactly<DLImage>(m_item)) {
        if (copy) {
            DLChangeBracket bracket(document());
            const auto made = lib->addImageWithName(image->name());
            made->setImageResources(image->imageResources());
            setItemValue(made);
        }
    } else if (!wellItemExactly<DLVariable>(m_item)) {
        // Reached with a mixed selection or an item of another class. A variable passes on to the
        // editor and is not copied, even with Command held.
        return;
    }
    // The brackets above end with their branches, so a copy and its assignment are complete before
    // the editor opens.
    openEditor();
}

void DLLibraryItemWell::openEditor()
{
    if (!m_itemEditor || !m_item)
        return;
    // Reads m_item afresh, so after a copy the editor gets the item the binding has delivered, not
    // the one that was clicked.
    if (const auto color = wellItemExactly<DLColor>(m_item))
        m_itemEditor->editColor(color, this);
    else if (const auto gradient = wellItemExactly<DLGradient>(m_item))
        m_itemEditor->editGradient(gradient, this);
    else if (const auto image = wellItemExactly<DLImage>(m_item))
        m_itemEditor->editImage(image, this);
    else if (const auto variable = wellItemExactly<DLVariable>(m_item))
        m_itemEditor->editVariable(variable, this);
    else
        return;
    // Stays so until the editor closes.
    setIsHighlighted(true);
}

void DLLibraryItemWell::menuDidChangeSelection(const Value& representedObject, DLSimpleLibraryItemPalette* palette)
{
    // A choice made in a palette inside the menu has to close that menu explicitly; ordinary menu
    // items pass no palette.
    if (palette)
        DLLibraryItemMenus::closeMenuHoldingView(palette);
    const auto chosen = representedObject.objectAs<DLLibraryItem>();
    if (!chosen) {
        // Logs and leaves the attribute as it was; the menu reference is still released below.
        platform::logLine(QStringLiteral("ASSERT FAILED: Represented object used in library item well must not be nil"));
    } else {
        setItemValue(chosen);
    }
    m_wellMenu.reset();
}

void DLLibraryItemWell::addNewColor()
{
    const auto lib = library();
    if (!lib)
        return;
    {
        // The inner block ends the bracket before openEditor runs, so the new colour is in the
        // library and assigned by then. The gradient and image versions keep the same order.
        DLChangeBracket bracket(document());
        setItemValue(lib->addColorWithName(QStringLiteral("Color"), platform::Color::redColor()));
    }
    openEditor();
}

void DLLibraryItemWell::addNewGradient()
{
    const auto lib = library();
    if (!lib)
        return;
    {
        DLChangeBracket bracket(document());
        setItemValue(lib->addGradientWithName(QStringLiteral("Gradient"), lib->blackColor(), lib->whiteColor()));
    }
    openEditor();
}

void DLLibraryItemWell::addNewImage()
{
    const auto lib = library();
    if (!lib)
        return;
    {
        DLChangeBracket bracket(document());
        setItemValue(lib->addImageWithName(QStringLiteral("Image")));
    }
    openEditor();
}

void DLLibraryItemWell::editingWasStopped()
{
    setIsHighlighted(false);
}

void DLLibraryItemWell::mouseDown(platform::ui::Event& event)
{
    setIsHighlighted(true);
    platform::ui::Event last = event;
    {
        platform::ui::EventTracker tracker(window(), platform::ui::EventMask::LeftMouseDragged
                                                         | platform::ui::EventMask::LeftMouseUp);
        for (;;) {
            last = tracker.next();
            // The highlight follows the pointer during the drag, showing whether a release here
            // would count as a click.
            setIsHighlighted(bounds().containsPoint(convertPointFromView(last.locationInWindow, nullptr)));
            if (last.type == platform::ui::EventType::LeftMouseUp)
                break;
        }
    }
    setIsHighlighted(false);
    QPointer<DLLibraryItemWell> self(this);
    // The tracker's block has ended by now, so it no longer takes the mouse events that a menu or
    // editor needs. Modifiers of press and release are combined: Command held at either moment
    // asks for a copy.
    clickAtPoint(convertPointFromView(last.locationInWindow, nullptr), event.modifierFlags | last.modifierFlags);
}

void DLLibraryItemWell::mouseEntered(platform::ui::Event&) { setNeedsDisplay(); }
void DLLibraryItemWell::mouseExited(platform::ui::Event&) { setNeedsDisplay(); }
// The hover look depends on the pointer's position inside the well, so entering and leaving alone
// would not be enough to update it.
void DLLibraryItemWell::mouseMoved(platform::ui::Event&) { setNeedsDisplay(); }

void DLLibraryItemWell::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    DLLooksmith::drawLibraryItemWellWithFrame(bounds(), m_isHighlighted);

    const Rect content = contentRect();
    // Saved so that the rounded clip limits the previews only, not the outline and close symbol
    // drawn later.
    c->saveGState();
    c->clipToPath(platform::BezierPath::bezierPathWithRoundedRect(content.insetBy(1, 1), 3, 3));
    if (m_item) {
        drawWellPreview(m_item, content);
    } else {
        const auto slices = sliceItems();
        if (!slices.empty()) {
            // The test for an empty list also prevents a division by zero. Four items in a content
            // width of 76 starting at x 20 get 19 each, at 20, 39, 58 and 77; three get 25.33,
            // which is why each slice is aligned to pixels.
            const double w = content.width() / double(slices.size());
            for (std::size_t i = 0; i < slices.size(); ++i) {
                const Rect slice(content.minX() + w * double(i), content.minY(), w, content.height());
                drawWellPreview(slices[i], pixelAlignedRect(slice).offsetBy(-0.5, 0));
            }
        }
    }
    c->restoreGState();

    c->saveGState();
    // Multiplying darkens the preview's edge, so its colours still show through the outline.
    c->setBlendMode(platform::BlendMode::Multiply);
    c->beginTransparencyLayer();
    c->setAlpha(0.7);
    c->setStrokeColor(DLLooksmith::thumbnailFrame());
    c->setLineWidth(1);
    c->strokePath(
        platform::BezierPath::bezierPathWithRoundedRect(pixelAlignedRect(content.insetBy(1.5, 1.5)).offsetBy(-1, -1), 2, 2));
    c->endTransparencyLayer();
    c->restoreGState();

    // Must stay the same condition as in contentRect, which reserves the 16 points this symbol
    // stands in.
    if (!m_item || !m_item->isNull()) {
        const bool overClose = underMouse() && closeBounds().containsPoint(mousePosition());
        DLLooksmith::drawConnectionCloseSymbolWithFrame(closeBounds(), overClose, true);
    }
}
