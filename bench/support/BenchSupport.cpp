#include "support/BenchSupport.h"

#include "app/DLAppDelegate.h"
#include "app/DLDocument.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace benchsupport {

void useTemporaryUserDefaults()
{
    static QTemporaryDir dir;
    static const auto defaults = [] {
        auto d = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(d);
        DLAppDelegate::registerDefaults(*d);
        return d;
    }();
    (void)defaults;
}

std::shared_ptr<DLDocument> newDocument()
{
    useTemporaryUserDefaults();
    auto document = DLDocument::document();
    document->finishLoading();
    return document;
}

} // namespace benchsupport
