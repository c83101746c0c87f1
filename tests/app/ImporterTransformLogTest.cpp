/*
 * Runs one import through a fake importer whose callback rotates a rectangle, and checks where the
 * resulting warning ends up. The same helper call is made twice: inside the import its warning
 * arrives with the import error prefix, and after the import it leaves no line. The log capture
 * must exist before importData runs, because it collects the lines that both checks read.
 */
#include "foundation/AffineTransformAdditions.h"
#include "import/DLImporter.h"
#include "support/ImporterTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// While an import runs, the transform helpers' warnings go to the importer's
// error log; outside an import they go nowhere.
TEST(ImporterTransformLog, WarningsOfTransformHelpersReachTheImportLogDuringAnImport)
{
    importertest::ImmediateBatches batches;
    importertest::FakePlace svg(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"), {QStringLiteral("DLImporter")},
                                QStringLiteral("public.svg-image"), {}, [](importertest::FakeImporter& importer) {
                                    importer.fakeWantsCanvas = false;
                                    importer.onImport = [](importertest::FakeImporter&) {
                                        // A turn of 30 degrees does not leave the sides parallel
                                        // to the axes, which is what triggers the warning.
                                        foundation::transformRect(platform::AffineTransform::rotationByDegrees(30),
                                                                  platform::Rect(0, 0, 4, 4));
                                        return true;
                                    };
                                });
    auto document = DLDocument::document();
    testsupport::LogCapture log;
    EXPECT_TRUE(DLImporter::importData(QByteArray("x"), QStringLiteral("public.svg-image"), document, nullptr,
                                       platform::Point{}, nullptr));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("PDF Import Error: Rotating a rectangle may have unexpected result.")});
    // Emptied so that the last check sees just what the call outside the import adds.
    log.lines.clear();
    foundation::transformRect(platform::AffineTransform::rotationByDegrees(30), platform::Rect(0, 0, 4, 4));
    EXPECT_TRUE(log.lines.isEmpty());
}
