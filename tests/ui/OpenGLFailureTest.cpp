// No OpenGL context: the critical alert with its two buttons (Support opens
// the support mail address), then a Save / Don't Save question for each
// edited document, and the process ends with a non-zero status.

#include "ui/WindowControllerTestSupport.h"
#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "ui/DLDocumentController.h"
#include "ui/render/DLOpenGL.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using platform::ui::ModalResponseCode::AlertFirstButton;
using platform::ui::ModalResponseCode::AlertSecondButton;

// Both tests work through what the base fixture provides: documents come from `controller`,
// `sheets` plays back scripted answers and keeps each request it was given, and `urls` keeps the
// addresses that were opened.
class OpenGLFailureTest : public WindowControllerTest {
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        controller->setShowsWindows(false);
    }
    // Renaming the first canvas is what makes the document count as edited. `front()` relies on a
    // new untitled document having at least one canvas.
    std::shared_ptr<DLDocument> editedDocument()
    {
        auto document = controller->openUntitledDocument();
        document->allCanvases().front()->setName(QStringLiteral("Edited"));
        // Ends the undo group that collected the rename, so the change stands as a finished step
        // before the alert runs.
        document->undoManager().endAutomaticGrouping();
        return document;
    }

};

// Both passes use the same two documents. Answering Don't Save leaves the edited one edited, so
// the second pass has to ask about it again.
TEST_F(OpenGLFailureTest, AlertOffersSupportThenAsksAboutEachEditedDocument)
{
    struct Case {
        platform::ui::ModalResponse button;
        bool opensSupport;
    } const cases[] = {{AlertFirstButton, false}, {AlertSecondButton, true}};
    auto edited = editedDocument();
    // Stays open through both passes without a change. A question about it as well would make
    // three requests instead of two.
    auto untouched = controller->openUntitledDocument();
    ASSERT_TRUE(controller->isDocumentEdited(*edited));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opensSupport);
        // Requests and opened addresses pile up over the passes, so each pass counts from where it
        // began. Starting from 0 requests, the first pass ends at 2 and the second looks at
        // entries 2 and 3.
        const size_t before = sheets->requests().size();
        const size_t opened = urls->openedUrls().size();
        // Answers are used in the order asked, so they are scripted before the run: the case's
        // button for the alert, then the second button, Don't Save, for the question.
        sheets->scriptResponses({c.button, AlertSecondButton});
        EXPECT_NE(DLRunOpenGLFailureAlert(), 0) << "the run failed: it must not report success";
        // Stops the test on a wrong count, because entries `before` and `before + 1` are read
        // below.
        ASSERT_EQ(sheets->requests().size(), before + 2) << "the alert and one question, for the edited document";
        const auto& alert = sheets->requests()[before];
        EXPECT_EQ(alert.messageText, QStringLiteral("Drawlume failed to create OpenGL context and needs to quit."));
        EXPECT_TRUE(alert.informativeText.startsWith(QStringLiteral("If you are running Drawlume in a virtual machine")));
        EXPECT_EQ(alert.buttonTitles, (QStringList{QStringLiteral("Quit"), QStringLiteral("Support")}));
        const auto& question = sheets->requests()[before + 1];
        EXPECT_TRUE(question.messageText.startsWith(QStringLiteral("Do you want to save the changes")));
        EXPECT_EQ(question.buttonTitles, (QStringList{QStringLiteral("Save"), QStringLiteral("Don't Save")}));
        EXPECT_EQ(urls->openedUrls().size(), opened + (c.opensSupport ? 1 : 0));
        // `back()` needs at least one entry, and after Quit in the first pass the list may still
        // be empty.
        if (c.opensSupport)
            EXPECT_EQ(urls->openedUrls().back().toString(), QStringLiteral("mailto:support@norvane.com"));
    }
    EXPECT_EQ(sheets->unansweredModalCount(), 0);
}

// The exit would take the test runner with it, so the statement runs in a child process whose
// status and stderr are then matched. The hook and the forced failure set there do not reach the
// other tests.
TEST_F(OpenGLFailureTest, ForcedContextFailureEndsWithNonZeroStatus)
{
    // This style starts the test program afresh for the child instead of going on from a bare
    // fork, which is unreliable once other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            editedDocument();
            sheets->scriptResponses({AlertSecondButton, AlertSecondButton});
            // Report what was asked before the process ends.
            DLSetOpenGLFailureExit([this](int status) {
                // Requests are printed before addresses, whatever order they happened in, and the
                // expected pattern follows that order.
                for (const auto& request : sheets->requests())
                    std::fprintf(stderr, "asked: %s [%s]\n", qPrintable(request.messageText),
                                 qPrintable(request.buttonTitles.join(QLatin1Char('/'))));
                for (const QUrl& url : urls->openedUrls())
                    std::fprintf(stderr, "opened: %s\n", qPrintable(url.toString()));
                std::fflush(stderr);
                // Leaves at once, without destructors or exit handlers. If this hook were not
                // reached or returned, the statement would go on to its own exit with 0 and the
                // status check would fail.
                std::_Exit(status);
            });
            DLOpenGLTextureStore::setContextCreationFails(true);
            DLOpenGLTextureStore store(nullptr);
            std::fprintf(stderr, "went on without a context\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(kDLOpenGLFailureExitStatus),
        "asked: Drawlume failed to create OpenGL context and needs to quit\\. \\[Quit/Support\\].*"
        "asked: Do you want to save the changes made to the document .*\\[Save/Don't Save\\].*"
        "opened: mailto:support@norvane\\.com");
}

// The canvas view draws with OpenGL only on a graphics processor: the
// renderer names of software rasterisers send it to the cairo compositor.
TEST(OpenGLRendererTest, SoftwareRenderersAreToldFromGraphicsProcessors)
{
    // The names overlap on purpose: LLVM also appears in the AMD name and Mesa in the Intel one,
    // so neither word alone marks a software renderer. An empty name counts as not software.
    struct Case {
        const char* renderer;
        bool software;
    } const cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"SWR (LLVM 12.0.0, 256 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics (TGL GT2))", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLOpenGLRendererIsSoftware(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

// Mesa told to draw in software: no graphics processor, whatever devices
// there are (and nothing of OpenGL loaded to find out).
TEST(OpenGLRendererTest, MesaToldToDrawInSoftwareMeansNoGraphicsProcessor)
{
    struct Case {
        const char* variable;
        const char* value;
    } const cases[] = {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"LIBGL_ALWAYS_SOFTWARE", "true"},
                       {"GALLIUM_DRIVER", "llvmpipe"}, {"GALLIUM_DRIVER", "softpipe"}};
    for (const Case& c : cases) {
        // The environment belongs to the whole process, so the old value is put back for later
        // cases and tests. `qgetenv` gives an empty array for an unset variable as well as an
        // empty one, hence the separate question.
        const QByteArray kept = qgetenv(c.variable);
        const bool wasSet = qEnvironmentVariableIsSet(c.variable);
        qputenv(c.variable, c.value);
        // A failed EXPECT lets the loop go on, so the variable is still restored.
        EXPECT_FALSE(DLOpenGLMayBeHardwareAccelerated()) << c.variable << "=" << c.value;
        if (wasSet)
            qputenv(c.variable, kept);
        else
            qunsetenv(c.variable);
    }
}

} // namespace
