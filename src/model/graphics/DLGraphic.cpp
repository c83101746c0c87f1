#include "model/graphics/DLGraphic.h"

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "platform/KeyedArchiver.h"

DL_DEFINE_CLASS(DLGraphic, [](auto& c) {
    c.property("name", &DLGraphic::name, &DLGraphic::setName);
    c.property("isHidden", &DLGraphic::isHidden, &DLGraphic::setIsHidden);
})

void registerGraphicClasses()
{
    DLGraphic::staticClassInfo();
    DLRectangularGraphic::staticClassInfo();
    DLPathGraphic::staticClassInfo();
    DLGroup::staticClassInfo();
    DLFrame::staticClassInfo();
    DLSymbol::staticClassInfo();
}

DLGraphic::DLGraphic() = default;
DLGraphic::~DLGraphic() = default;

QString DLGraphic::defaultName() const
{
    return QStringLiteral("Graphic");
}

std::shared_ptr<DLDocument> DLGraphic::document() const
{
    auto canvas = m_canvas.lock();
    return canvas ? canvas->document() : nullptr;
}

DLUndoManager* DLGraphic::undoManager() const
{
    auto doc = document();
    return doc ? &doc->undoManager() : nullptr;
}

void DLGraphic::registerUndo(const QString& actionName, std::function<void(DLGraphic&)> inverse,
                             const QString& coalescingIdentifier)
{
    DLUndoManager* um = undoManager();
    if (!um || !um->isUndoRegistrationEnabled())
        return;
    std::shared_ptr<DLGraphic> keep = selfGraphic();
    auto action = [keep, inverse = std::move(inverse)] { inverse(*keep); };
    if (!coalescingIdentifier.isEmpty()) {
        um->registerCoalescedUndo(*this, coalescingIdentifier, actionName, action);
        return;
    }
    um->registerUndo(*this, action);
    um->setActionName(actionName);
}

void DLGraphic::setName(const QString& name)
{
    auto canvas = m_canvas.lock();
    auto self = selfGraphic();
    registerUndo(QStringLiteral("Change Graphic Name"), [old = m_name](DLGraphic& g) { g.setName(old); });
    const QString oldIdentifier = identifier();
    const QString newIdentifier = foundation::identifierString(name);
    if (canvas)
        canvas->graphicWillChangeName(self, oldIdentifier, newIdentifier);
    m_name = name;
    if (canvas)
        canvas->graphicDidChangeName(self, oldIdentifier, newIdentifier);
}

QString DLGraphic::identifier() const
{
    return foundation::identifierString(m_name);
}

void DLGraphic::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    m_canvas = canvas;
}

void DLGraphic::setIsHidden(bool hidden)
{
    registerUndo(QStringLiteral("Change Graphic Visibility"), [old = m_isHidden](DLGraphic& g) { g.setIsHidden(old); });
    willChange();
    m_isHidden = hidden;
    didChange();
}

bool DLGraphic::isTransitivelyVisible() const
{
    if (!isVisible())
        return false;
    auto parent = group();
    return !parent || parent->isTransitivelyVisible();
}

bool DLGraphic::isTransitivelyNonHidden() const
{
    if (m_isHidden)
        return false;
    auto parent = group();
    return !parent || parent->isTransitivelyNonHidden();
}

void DLGraphic::willChange()
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicWillChange(selfGraphic());
}

void DLGraphic::didChange()
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicDidChange(selfGraphic());
}

void DLGraphic::willChangeInterface()
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicWillChangeInterface(selfGraphic());
}

void DLGraphic::didChangeInterface()
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicDidChangeInterface(selfGraphic());
}

void DLGraphic::moveByOffset(const platform::Point&) {}

void DLGraphic::migrateFromVersion(qint64) {}

void DLGraphic::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeBool(m_isHidden, QStringLiteral("isHidden"));
}

void DLGraphic::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = coder.containsValueForKey(QStringLiteral("name")) ? coder.decodeString(QStringLiteral("name"))
                                                               : defaultName();
    m_isHidden = coder.decodeBool(QStringLiteral("isHidden"));
}
