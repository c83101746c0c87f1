#include "model/graphics/DLGraphic.h"

#include "app/DLCanvas.h"
#include "foundation/StringAdditions.h"

DL_DEFINE_CLASS(DLGraphic)

DLGraphic::DLGraphic() = default;
DLGraphic::~DLGraphic() = default;

QString DLGraphic::defaultName() const
{
    return QStringLiteral("Graphic");
}

void DLGraphic::setName(const QString& name)
{
    auto canvas = m_canvas.lock();
    auto self = std::static_pointer_cast<DLGraphic>(shared_from_this());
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
