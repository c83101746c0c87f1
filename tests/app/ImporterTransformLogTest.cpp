#include "foundation/AffineTransformAdditions.h"
#include "import/DLImporter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// While an import runs, the transform helpers' warnings go to the importer's
// error log; outside an import they go nowhere.
TEST(ImporterTransformLog, WarningsOfTransformHelpersReachTheImportLogDuringAnImport)
{
    const QString name = QStringLiteral("rotating");
    DLImporter::registerImporterKind(
        {name, QStringLiteral("com.example.rotating"), {},
         [](const QByteArray&, const QString&, const QString&, const std::shared_ptr<DLDocument>&,
            const std::shared_ptr<DLCanvas>&, platform::Point, DLImporterDelegate*) {
             foundation::transformRect(platform::AffineTransform::rotationByDegrees(30), platform::Rect(0, 0, 4, 4));
             return true;
         }});
    testsupport::LogCapture log;
    EXPECT_TRUE(DLImporter::importData(QByteArray("x"), QStringLiteral("com.example.rotating"), nullptr, nullptr,
                                       platform::Point{}, nullptr));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("PDF Import Error: Rotating a rectangle may have unexpected result.")});
    log.lines.clear();
    foundation::transformRect(platform::AffineTransform::rotationByDegrees(30), platform::Rect(0, 0, 4, 4));
    EXPECT_TRUE(log.lines.isEmpty());
    DLImporter::unregisterImporterKind(name);
}
