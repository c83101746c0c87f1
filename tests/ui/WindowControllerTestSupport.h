#pragma once
// Shared set-up of the tests that open document windows through the document
// controller: the registered defaults in a temporary file, scripted sheets and
// file panels, a manual background executor, a recording URL opener and a
// settable modifier state, torn down in the reverse order.

#include "app/DLAppDelegate.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "ui/DLDocumentController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(m_defaults);
        DLAppDelegate::registerDefaults(*m_defaults);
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
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("after.cbor"))));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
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
