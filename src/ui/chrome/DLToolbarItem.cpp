#include "ui/chrome/DLToolbarItem.h"

#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ImageRegistry.h"

namespace {

// Until the artwork draws these icons, a flat rounded tile without a symbol
// of the toolbar icons' size stands in, registered under the getter's name.
void registerToolbarStandIn(const QString& name)
{
    if (DLLooksmith::imageNamed(name))
        return;
    platform::registeredImageNamed(name, [] {
        return DLLooksmith::imageWithDrawing(platform::Size{32, 32}, [] {
            platform::Context* c = platform::Context::current();
            if (!c)
                return;
            c->setFillColor(DLLooksmith::silverItem());
            c->fillPath(platform::BezierPath::bezierPathWithRoundedRect(platform::Rect(4, 4, 24, 24), 5, 5));
        });
    });
}

} // namespace

QString DLToolbarItem::imageNameForIdentifier(const QString& identifier)
{
    if (identifier == QLatin1String("DLToolbarItemExportPNG"))
        return QStringLiteral("imageOfImages");
    if (identifier == QLatin1String("DLToolbarItemExportLooksmith"))
        return QStringLiteral("imageOfLooksmith");
    return {};
}

void DLToolbarItem::awakeFromNib()
{
    const QString name = imageNameForIdentifier(itemIdentifier());
    if (name.isEmpty())
        return;
    registerToolbarStandIn(name);
    setImageName(name);
}
