#pragma once
// Shared set-up of the tests that open document windows through the document
// controller: the document tests' temporary defaults, scripted sheets and file
// panels, a manual background executor, a recording URL opener and a settable
// modifier state, torn down in the reverse order.

#include "app/AppTestSupport.h"
#include "platform/Services.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "ui/DLDocumentController.h"

#include <memory>

class WindowControllerTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
        panels = std::make_shared<platform::ui::ScriptedFilePanels>();
        m_sheetScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{sheets, nullptr, nullptr});
        m_panelScope = std::make_unique<platform::ui::FilePanelsScope>(panels);
        executor = std::make_shared<platform::ManualExecutor>();
        urls = std::make_shared<platform::UrlOpener>();
        modifiers = std::make_shared<platform::ModifierState>();
        m_services = std::make_unique<platform::ServicesScope>(
            platform::Services{modifiers, nullptr, nullptr, executor, nullptr, urls});
        controller = std::make_unique<DLDocumentController>();
    }
    void TearDown() override
    {
        controller.reset();
        m_services.reset();
        m_panelScope.reset();
        m_sheetScope.reset();
        DocumentTest::TearDown();
    }

    std::shared_ptr<platform::ui::ScriptedSheetPresenter> sheets;
    std::shared_ptr<platform::ui::ScriptedFilePanels> panels;
    std::shared_ptr<platform::ManualExecutor> executor;
    std::shared_ptr<platform::UrlOpener> urls;
    std::shared_ptr<platform::ModifierState> modifiers;
    std::unique_ptr<platform::ui::UiServicesScope> m_sheetScope;
    std::unique_ptr<platform::ui::FilePanelsScope> m_panelScope;
    std::unique_ptr<platform::ServicesScope> m_services;
    std::unique_ptr<DLDocumentController> controller;
};
