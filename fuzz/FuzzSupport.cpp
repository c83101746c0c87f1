#include "FuzzSupport.h"

#include "app/DLAppDelegate.h"
#include "platform/Assert.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

QString fixturesPath()
{
    return QStringLiteral(DRAWLUME_FIXTURES);
}

bool softAssertionsAreRefusals = false;

void acceptSoftAssertionsAsRefusals()
{
    softAssertionsAreRefusals = true;
}

void initialize(int* argc, char*** argv, const std::function<bool(const SeedWriter&)>& seeds)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir scratch;
    auto defaults =
        std::make_shared<platform::UserDefaults>(QDir(scratch.path()).filePath(QStringLiteral("defaults.cbor")));
    platform::UserDefaults::setStandardUserDefaults(defaults);
    DLAppDelegate::registerDefaults(*defaults);
    platform::setLogHandler([](const QString& line) {
        if (!softAssertionsAreRefusals && line.startsWith(QLatin1String("ASSERT FAILED: "))) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            std::abort();
        }
    });

    const QString folder = qEnvironmentVariable("DRAWLUME_FUZZ_SEEDS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const bool written = seeds([&](const QString& name, const QByteArray& data) {
        QFile file(QDir(folder).filePath(name));
        return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    });
    if (!written)
        std::fprintf(stderr, "some seeds could not be written to %s\n", qPrintable(folder));
    std::exit(written ? 0 : 1);
}

} // namespace fuzzsupport
