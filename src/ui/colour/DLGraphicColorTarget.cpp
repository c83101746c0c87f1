/*
 * Ties the selection of an inspector section to a colour picker and a button, in both directions.
 * refresh() re-resolves the document, reads a colour from the selection through pickerColor() and
 * hands it to whichever widgets are connected. setPickerColor() goes the other way inside a change
 * bracket, and the document's change notification leads back to refresh(). The selection is read
 * anew at each call; the observed document and the last library colour made here are remembered
 * weakly.
 */
#include "ui/colour/DLGraphicColorTarget.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLItemInspectorController.h"

DLGraphicColorTarget::DLGraphicColorTarget(DLItemInspectorController& section, Attribute attribute)
    : m_section(section), m_attribute(attribute)
{
}

// The observer's closure captures this, so the registration has to end with the object.
DLGraphicColorTarget::~DLGraphicColorTarget() { NRVNotificationCenter::removeObserver(m_observer); }

void DLGraphicColorTarget::connect(DLColorPickerController* picker, DLColorButton* button)
{
    m_picker = picker;
    m_button = button;
    refresh();
}

void DLGraphicColorTarget::observeDocument()
{
    const std::shared_ptr<DLDocument> document = m_section.document();
    // An unset or expired weak pointer locks to null, so "no document before, none now" also
    // counts as unchanged.
    if (document == m_observedDocument.lock())
        return;
    // Comes before the null check, so that losing the document also ends the old registration.
    NRVNotificationCenter::removeObserver(m_observer);
    m_observedDocument = document;
    if (!document)
        return;
    NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                       [this](const NRVNotification&) { refresh(); });
}

void DLGraphicColorTarget::refresh()
{
    observeDocument();
    if (m_picker)
        m_picker->setDocument(m_section.document());
    if (m_button)
        m_button->setDocument(m_section.document());
    const std::optional<platform::Color> color = pickerColor();
    // The button is given clear for "no colour", while the picker gets the empty optional itself.
    if (m_button)
        m_button->setColor(color.value_or(platform::Color::clearColor()));
    if (m_picker)
        m_picker->setColorGotFromTarget(color);
}

std::vector<std::shared_ptr<DLPathGraphic>> DLGraphicColorTarget::selectedGraphics() const
{
    std::vector<std::shared_ptr<DLPathGraphic>> graphics;
    const auto& items = m_section.items();
    if (!items)
        return graphics;
    for (const platform::Value& value : items->selectedObjects())
        if (auto graphic = std::dynamic_pointer_cast<DLPathGraphic>(value.toObject()))
            graphics.push_back(graphic);
    return graphics;
}

std::vector<std::shared_ptr<DLCanvas>> DLGraphicColorTarget::selectedCanvases() const
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    if (const auto& items = m_section.items())
        for (const platform::Value& value : items->selectedObjects())
            if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(value.toObject()))
                canvases.push_back(canvas);
    return canvases;
}

std::optional<platform::Color> DLGraphicColorTarget::pickerColor() const
{
    if (m_attribute == Attribute::CanvasBackground) {
        const auto canvases = selectedCanvases();
        if (canvases.empty())
            return std::nullopt;
        return canvases.front()->backgroundColor();
    }
    // Graphics whose item is null or not a DLColor are passed over: a gradient, then red, then
    // blue reads as red.
    for (const auto& graphic : selectedGraphics()) {
        const auto item = m_attribute == Attribute::Fill ? graphic->fill() : graphic->strokeColor();
        if (auto color = std::dynamic_pointer_cast<DLColor>(item))
            return color->nsColor();
    }
    return std::nullopt;
}

void DLGraphicColorTarget::setPickerColor(const platform::Color& color)
{
    if (m_attribute == Attribute::CanvasBackground) {
        const auto canvases = selectedCanvases();
        if (canvases.empty())
            return;
        const std::shared_ptr<DLDocument> document = m_section.document();
        DLChangeBracket bracket(document);
        for (const auto& canvas : canvases)
            canvas->setBackgroundColor(color);
        return;
    }
    const auto graphics = selectedGraphics();
    const std::shared_ptr<DLDocument> document = m_section.document();
    // Checked before the bracket opens, so a write that cannot happen starts no change.
    if (graphics.empty() || !document || !document->library())
        return;
    DLChangeBracket bracket(document);
    std::shared_ptr<DLColor> own = m_ownColor.lock();
    // Compares pointers, not colour values. If one of three selected graphics has since been given
    // another colour, this is false and a new colour is made for all three.
    const bool ownEverywhere = own && std::all_of(graphics.begin(), graphics.end(), [&](const auto& g) {
        const auto item = m_attribute == Attribute::Fill ? g->fill() : g->strokeColor();
        return item == own;
    });
    if (ownEverywhere && own->isEditable() && !own->isDerived()) {
        own->setBasicNSColor(color);
        return;
    }
    // A first graphic called "Star" gives "Star Color", an unnamed one "Shape Color".
    const QString base = graphics.front()->name().isEmpty() ? QStringLiteral("Shape") : graphics.front()->name();
    own = document->library()->addColorWithName(base + QStringLiteral(" Color"), color);
    // On failure the graphics and m_ownColor stay as they were.
    if (!own)
        return;
    m_ownColor = own;
    for (const auto& graphic : graphics) {
        if (m_attribute == Attribute::Fill)
            graphic->setFill(own);
        else
            graphic->setStrokeColor(own);
    }
}
