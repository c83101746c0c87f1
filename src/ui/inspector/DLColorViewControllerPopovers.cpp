/*
 * Fills five sidebar popovers with editors that fetch their item late. DLInstallLibraryItemEditors
 * pairs each popover kind with a section and the editor's setter; the template keeps that pairing
 * and an editor of its own. No item is loaded at installation: each call of contentView takes the
 * document and the section's current content from the sidebar and passes them on, so the item is
 * as fresh as the last call. The variable editor adds only an error report.
 */
#include "ui/inspector/DLColorViewControllerPopovers.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/ui/View.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/inspector/DLColorViewController.h"
#include "ui/inspector/DLGradientViewController.h"
#include "ui/inspector/DLImageViewController.h"
#include "ui/inspector/DLShadowViewController.h"
#include "ui/inspector/DLVariableViewController.h"

namespace {

// One editor in one sidebar popover; `show` hands it the section's item.
template <class Editor, class Item>
class DLLibraryItemEditorContent : public DLLibraryPopoverContent {
public:
    using Show = void (Editor::*)(const std::shared_ptr<Item>&);
    // The constructor already asks the sidebar for its popover, so the sidebar must be able to
    // answer popover(kind) before setPopoverContent is called.
    DLLibraryItemEditorContent(DLLibrarySidebarViewController& sidebar, DLLibrarySidebarViewController::PopoverKind kind,
                               DLLibrarySection section, Show show)
        : m_sidebar(sidebar), m_kind(kind), m_section(section), m_show(show)
    {
        m_editor.setPopover(&sidebar.popover(kind));
    }
    QWidget* contentView() override
    {
        // The document goes in before the item, the same order the inspector panel keeps. The
        // content is asked for as Item, so the section given to the constructor must be the one
        // that holds that type.
        m_editor.setDocument(m_sidebar.document());
        (m_editor.*m_show)(m_sidebar.controllerOfSection(m_section).content().template objectAs<Item>());
        return m_editor.view();
    }
    // The editor makes its bar with its view, showing the section's item.
    std::shared_ptr<platform::ui::TouchBar> touchBar() override
    {
        // Decided at compile time for each Editor: one without a touchBar member gets the null
        // answer, so a new editor type needs no stub.
        if constexpr (requires(Editor& e) { e.touchBar(); }) {
            contentView();
            return m_editor.touchBar();
        }
        return nullptr;
    }
    Editor& editor() { return m_editor; }
    const Editor& editor() const { return m_editor; }

private:
    // Held by reference, so the sidebar has to outlive this content.
    DLLibrarySidebarViewController& m_sidebar;
    DLLibrarySidebarViewController::PopoverKind m_kind;
    DLLibrarySection m_section;
    Show m_show;
    Editor m_editor;
};

// The variable editor stays open on a request to close every popover while
// its expression shows an error.
class DLLibraryVariableEditorContent : public DLLibraryItemEditorContent<DLVariableViewController, DLVariable> {
public:
    using DLLibraryItemEditorContent::DLLibraryItemEditorContent;
    bool hasError() const override { return editor().hasError(); }
};

} // namespace

// Each setter must match Show for its Item, so pairing setColor with DLGradient fails to compile.
// The section is a plain value, and a wrong one would compile.
void DLInstallLibraryItemEditors(DLLibrarySidebarViewController& sidebar)
{
    using Sidebar = DLLibrarySidebarViewController;
    sidebar.setPopoverContent(Sidebar::ColorPopover,
                              std::make_shared<DLLibraryItemEditorContent<DLColorViewController, DLColor>>(
                                  sidebar, Sidebar::ColorPopover, DLLibrarySection::Colors,
                                  &DLColorViewController::setColor));
    sidebar.setPopoverContent(Sidebar::GradientPopover,
                              std::make_shared<DLLibraryItemEditorContent<DLGradientViewController, DLGradient>>(
                                  sidebar, Sidebar::GradientPopover, DLLibrarySection::Gradients,
                                  &DLGradientViewController::setGradient));
    sidebar.setPopoverContent(Sidebar::ShadowPopover,
                              std::make_shared<DLLibraryItemEditorContent<DLShadowViewController, DLShadow>>(
                                  sidebar, Sidebar::ShadowPopover, DLLibrarySection::Shadows,
                                  &DLShadowViewController::setShadow));
    sidebar.setPopoverContent(Sidebar::ImagePopover,
                              std::make_shared<DLLibraryItemEditorContent<DLImageViewController, DLImage>>(
                                  sidebar, Sidebar::ImagePopover, DLLibrarySection::Images,
                                  &DLImageViewController::setImage));
    sidebar.setPopoverContent(Sidebar::VariablePopover,
                              std::make_shared<DLLibraryVariableEditorContent>(sidebar, Sidebar::VariablePopover,
                                                                               DLLibrarySection::Variables,
                                                                               &DLVariableViewController::setVariable));
}
