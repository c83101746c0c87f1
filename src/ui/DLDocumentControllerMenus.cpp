// The application's menus: File, Edit, View and Help of a document window,
// and their validation before they show.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLUndoManager.h"
#include "canvas/DLCanvasView.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLFont.h"
#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/ui/FontManager.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"
#include "ui/foundation/DLUpdateController.h"
#include "ui/render/DLPreviewController.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

using platform::Menu;
using platform::MenuItem;

// These titles are also lookup keys: validateMainMenu finds the Open Recent and Canvas items by
// title, since they are added without an action name, and refreshCanvasMenu finds New the same
// way. Building and validation must share the constants. If an item got another title, its submenu
// would no longer be refreshed.
const QString kOpenRecentMenuTitle = QStringLiteral("Open Recent");
const QString kCanvasMenuTitle = QStringLiteral("Canvas");
const QString kNewCanvasTitle = QStringLiteral("New");

// Canvas > New: enabled while a canvas can be added to the selected desk,
// its sizes made afresh; the first (tag 1) offers the selected canvas's size.
void refreshCanvasMenu(DLDocumentWindow& window, DLDocument& document, Menu& canvasMenu)
{
    for (const auto& item : canvasMenu.items()) {
        if (item->title() != kNewCanvasTitle)
            continue;
        // The flag is set before the desk is looked up, so New gets a current enabled state even
        // when no desk is selected. In that case the loop moves on and the item keeps the submenu
        // it already had.
        item->setEnabled(document.validateMenuItem(*item));
        const auto desk = document.selectedDesk();
        if (!desk)
            continue;
        auto sizes = desk->menuForCanvasCreationAtPoint({});
        // The actions stored below can outlive this call and even the window. The QPointer turns
        // null when the window is destroyed, and the document is asked for only when a size is
        // chosen, so the action does nothing once either is gone.
        QPointer<DLDocumentWindow> w(&window);
        bool first = true;
        for (const auto& entry : sizes->items()) {
            // Entries of another type, such as separators, stay as the desk made them and do not
            // count as the first size. The cast also backs the static_cast in the action: only
            // items proved here to be canvas sizes receive that action.
            auto* size = dynamic_cast<DLMenuItemCanvasSize*>(entry.get());
            if (!size)
                continue;
            // The canvas view finds the new canvas its place.
            size->setHasPosition(false);
            size->setAction([w](MenuItem& sender) {
                if (auto d = w ? w->document() : nullptr)
                    d->addNewCanvas(static_cast<DLMenuItemCanvasSize&>(sender));
            });
            if (first) {
                // The tag has to be in place before the document validates the item, because the
                // tag marks this entry as the one for the selected canvas's size. The flag then
                // drops, so later sizes keep the tags they came with.
                size->setTag(1);
                document.validateMenuItem(*size);
                first = false;
            }
        }
        // Replacing the whole submenu, not adding to it, keeps sizes from piling up when the menu
        // is validated again. Pointers to items of the former submenu must not be kept across a
        // validation.
        item->setSubmenu(sizes);
    }
}

// The items of a document's submenu (Combine) are enabled by the document.
void validateSubmenuItems(DLDocument& document, Menu& menu)
{
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem())
            continue;
        // An item that opens a submenu gets its own flag first, and then its children are visited
        // whatever that flag is. The recursion follows submenus to any depth, so a menu must not
        // contain itself.
        item->setEnabled(document.validateMenuItem(*item));
        if (item->hasSubmenu())
            validateSubmenuItems(document, *item->submenu());
    }
}

// The font panel's change reaches the document of the window that opened it.
void showFontPanel(DLDocumentWindow& window)
{
    QPointer<DLDocumentWindow> w(&window);
    // Stays a default font when there is no document, no single selected canvas or no selected
    // graphic that supports text. The panel opens in those cases too.
    platform::Font initial;
    if (auto document = window.document())
        if (auto canvas = document->singleSelectedCanvas())
            for (const auto& graphic : canvas->selection())
                if (auto text = std::dynamic_pointer_cast<DLPathGraphic>(graphic); text && text->supportsText()) {
                    // The first graphic in the selection that supports text sets the panel's
                    // starting font, and the rest are not looked at. A text graphic without a font
                    // passes an empty name but still its own size.
                    initial = platform::Font::fontWithName(text->font() ? text->font()->fontName() : QString(),
                                                           text->fontSize());
                    break;
                }
    // The document is looked up at each change of the panel, not when it opens, so the change goes
    // to whatever document the window has then. The document receives a conversion instead of a
    // finished font, and can apply it to each font it holds.
    platform::ui::FontManager::shared().orderFrontFontPanel(&window, initial, [w](platform::ui::FontManager& fonts) {
        if (auto document = w ? w->document() : nullptr)
            document->changeFont([&fonts](const platform::Font& font) { return fonts.convertFont(font); });
    });
}

} // namespace

// Conversions, boolean combinations, symbols, grouping, stacking order,
// mirroring, inset and expand, alignment and fonts of the selection; the Align submenu is made afresh
// each time the menu validates.
std::shared_ptr<Menu> DLDocumentController::makeObjectMenu(DLDocumentWindow& window)
{
    // Items hold the window weakly and ask it for its document when chosen. Capturing the document
    // here would keep the menu tied to the one present at build time.
    QPointer<DLDocumentWindow> w(&window);
    auto object = std::make_shared<Menu>(QStringLiteral("Object"));
    // Adds an item whose choice runs the given work on the window's document, and returns it so
    // that callers can set a tag. The action name plays no part in running the work; validation
    // uses it to recognise the item. The helper refers to the local menu by reference and must not
    // leave this function, while the stored action copies only the window pointer and the work.
    auto add = [w, &object](const QString& title, const QString& action, const QString& key,
                            std::function<void(DLDocument&)> run, quint64 modifiers = platform::ModifierFlag::Command) {
        auto item = object->addItem(title, action, key);
        item->setKeyEquivalentModifierMask(modifiers);
        item->setAction([w, run](MenuItem&) {
            if (auto document = w ? w->document() : nullptr)
                run(*document);
        });
        return item;
    };
    const quint64 shifted = platform::ModifierFlag::Command | platform::ModifierFlag::Shift;
    // Canvas > New lists the sizes a new canvas can take, made afresh each
    // time the menu validates (the first offers the selected canvas's size).
    auto canvas = object->addItem(kCanvasMenuTitle);
    auto canvasMenu = std::make_shared<Menu>(kCanvasMenuTitle);
    // An empty placeholder: validateMainMenu passes the Canvas menu to refreshCanvasMenu, which
    // puts the real list of sizes in its place. Until the first validation there is nothing to
    // choose under New.
    canvasMenu->addItem(kNewCanvasTitle)->setSubmenu(std::make_shared<Menu>(QStringLiteral("Add Canvas Menu")));
    canvas->setSubmenu(canvasMenu);
    // The drawing tools, as the toolbar's Shapes button offers them. Their
    // keys belong to the canvas view, which takes them while it has the
    // keyboard; here they would also fire in lists and fields.
    if (auto document = window.document()) {
        // Shapes and the contents of Combine come from the document the window has while the menu
        // is built. Without one, Shapes is left out and Combine has no submenu, and validation
        // adds neither later, so the window should have its document before its menus are made.
        auto shapes = document->menuWithShapes();
        shapes->setTitle(QStringLiteral("Shapes"));
        shapes->setFont(QString(), 0);
        for (const auto& item : shapes->items())
            item->setKeyEquivalent(QString());
        object->addItem(QStringLiteral("Shapes"))->setSubmenu(shapes);
    }
    // The point-editing tool, for the one selected Bézier path.
    auto editPoints = object->addItem(QStringLiteral("Edit Points"), QStringLiteral("changeTool:"));
    // changeTool receives only the menu item, so the tag is what carries the tool to it.
    editPoints->setTag(DLCanvasView::ToolEdit);
    editPoints->setAction([w](MenuItem& sender) {
        if (auto document = w ? w->document() : nullptr)
            document->changeTool(sender);
    });
    object->addSeparator();
    add(QStringLiteral("Convert to Bezier"), QStringLiteral("convertSelectionToBezier:"), QStringLiteral("b"),
        [](DLDocument& d) { d.convertSelectionToBezier(); }, shifted);
    add(QStringLiteral("Convert Stroke to Bezier"), QStringLiteral("convertSelectionStrokeToBezier:"), QString(),
        [](DLDocument& d) { d.convertSelectionStrokeToBezier(); });
    add(QStringLiteral("Convert Text to Bezier"), QStringLiteral("convertSelectionTextToBezier:"), QString(),
        [](DLDocument& d) { d.convertSelectionTextToBezier(); });
    auto combine = object->addItem(QStringLiteral("Combine"));
    if (auto document = window.document()) {
        auto booleans = document->menuWithBooleans();
        booleans->setTitle(QStringLiteral("Combine"));
        // In the menu bar the items read like their neighbours, not like the toolbar's pop-up.
        booleans->setFont(QString(), 0);
        combine->setSubmenu(booleans);
    }
    add(QStringLiteral("Sharpen"), QStringLiteral("sharpen:"), QString(), [](DLDocument& d) { d.sharpen(); });
    object->addSeparator();
    add(QStringLiteral("Convert to Symbol"), QStringLiteral("convertSelectionToSymbol:"), QString(),
        [](DLDocument& d) { d.convertSelectionToSymbol(); });
    object->addSeparator();
    // The keys the canvas's context menu shows for grouping work from here.
    add(QStringLiteral("Group"), QStringLiteral("group:"), QStringLiteral("g"), [](DLDocument& d) { d.group(); });
    // Group and Ungroup share the letter g and differ only in the modifiers: Command for Group,
    // Command with Shift for Ungroup. Dropping the last argument would give both the same
    // shortcut.
    add(QStringLiteral("Ungroup"), QStringLiteral("ungroup:"), QStringLiteral("g"), [](DLDocument& d) { d.ungroup(); },
        shifted);
    object->addSeparator();
    add(QStringLiteral("Bring to Front"), QStringLiteral("bringToFront:"), QString(),
        [](DLDocument& d) { d.bringToFront(); });
    add(QStringLiteral("Bring Forward"), QStringLiteral("bringForward:"), QString(),
        [](DLDocument& d) { d.bringForward(); });
    add(QStringLiteral("Send Backward"), QStringLiteral("sendBackward:"), QString(),
        [](DLDocument& d) { d.sendBackward(); });
    add(QStringLiteral("Send to Back"), QStringLiteral("sendToBack:"), QString(),
        [](DLDocument& d) { d.sendToBack(); });
    object->addSeparator();
    // Each pair shares one command told apart by the item's tag, as the
    // commands' own undo names are (tag 0 mirrors x, "Flip Vertically").
    add(QStringLiteral("Flip Vertically"), QStringLiteral("flip:"), QString(), [](DLDocument& d) { d.flip(0); })
        ->setTag(0);
    // The closure passes its own constant and does not read the tag, while validation hands the
    // document the item with its tag. The two numbers must therefore agree: 1 in both places here,
    // 0 in both for the item above. The same holds for Inset and Expand.
    add(QStringLiteral("Flip Horizontally"), QStringLiteral("flip:"), QString(), [](DLDocument& d) { d.flip(1); })
        ->setTag(1);
    // Shift held while choosing moves the edges 10 units instead of 1.
    add(QStringLiteral("Inset"), QStringLiteral("insetOrExpand:"), QString(),
        [](DLDocument& d) { d.insetOrExpand(0); })
        ->setTag(0);
    add(QStringLiteral("Expand"), QStringLiteral("insetOrExpand:"), QString(),
        [](DLDocument& d) { d.insetOrExpand(1); })
        ->setTag(1);
    object->addSeparator();
    // Starts empty and has no action of its own. validateMainMenu recognises the item by its
    // action name and replaces this submenu with the document's alignments.
    object->addItem(QStringLiteral("Align"), QStringLiteral("showAlign:"))
        ->setSubmenu(std::make_shared<Menu>(QStringLiteral("Align")));
    object->addSeparator();
    // Needs only the window, not a document, so it bypasses the helper above; showFontPanel copes
    // with a window that has no document.
    object->addItem(QStringLiteral("Show Fonts"), QStringLiteral("orderFrontFontPanel:"), QStringLiteral("t"))
        ->setAction([w](MenuItem&) {
            if (w)
                showFontPanel(*w);
        });
    return object;
}

// Builds the menus once for a window; validateMainMenu later adjusts titles, flags and the
// changing submenus in place. Actions hold the window weakly but the controller by plain pointer,
// so the menus must not be used after the controller has ended. An item added here is recognised
// in validation by its action name, and one with no branch of its own there is put to the
// document.
std::vector<std::shared_ptr<Menu>> DLDocumentController::makeMainMenu(DLDocumentWindow& window)
{
    QPointer<DLDocumentWindow> w(&window);
    // An item whose closure acts on the window's document.
    auto command = [this, w](Menu& menu, const QString& title, const QString& action, const QString& key,
                             std::function<void(DLDocumentController&, const std::shared_ptr<DLDocument>&)> run,
                             quint64 modifiers = platform::ModifierFlag::Command) {
        auto item = menu.addItem(title, action, key);
        item->setKeyEquivalentModifierMask(modifiers);
        // The local shared pointer keeps the document alive until the command returns, even if the
        // command makes the controller or the window let go of it.
        item->setAction([this, w, run](MenuItem&) {
            if (auto document = w ? w->document() : nullptr)
                run(*this, document);
        });
        return item;
    };
    using C = DLDocumentController;
    using D = std::shared_ptr<DLDocument>;
    // A letter may serve two items when their modifiers differ, also across menus: v is Paste with
    // Command and Show Variables with Command and Shift. Check all the menus of the window before
    // giving out a new key.
    const quint64 shifted = platform::ModifierFlag::Command | platform::ModifierFlag::Shift;

    auto file = std::make_shared<Menu>(QStringLiteral("File"));
    file->addItem(QStringLiteral("New"), QStringLiteral("newDocument:"), QStringLiteral("n"))
        ->setAction([this](MenuItem&) { openUntitledDocument(); });
    file->addItem(QStringLiteral("Open\u2026"), QStringLiteral("openDocument:"), QStringLiteral("o"))
        ->setAction([this](MenuItem&) { openDocumentFromPanel(); });
    auto recent = file->addItem(kOpenRecentMenuTitle);
    // Left empty here but needed: validation fills the recent documents into this submenu and
    // skips an Open Recent item that has none.
    recent->setSubmenu(std::make_shared<Menu>(kOpenRecentMenuTitle));
    file->addSeparator();
    command(*file, QStringLiteral("Close"), QStringLiteral("performClose:"), QStringLiteral("w"),
            [](C& c, const D& d) { c.performClose(d); });
    command(*file, QStringLiteral("Save"), QStringLiteral("saveDocument:"), QStringLiteral("s"),
            [](C& c, const D& d) { c.saveDocument(d); });
    command(*file, QStringLiteral("Save As\u2026"), QStringLiteral("saveDocumentAs:"), QStringLiteral("s"),
            [](C& c, const D& d) { c.saveDocumentAs(d); }, shifted);
    command(*file, QStringLiteral("Revert to Saved"), QStringLiteral("revertDocumentToSaved:"), QString(),
            [](C& c, const D& d) { c.revertDocumentToSaved(d); });
    file->addSeparator();
    command(*file, QStringLiteral("Import\u2026"), QStringLiteral("import:"), QStringLiteral("i"),
            [](C& c, const D& d) { c.importFiles(d); }, shifted);
    command(*file, QStringLiteral("Export\u2026"), QStringLiteral("openExportSheet:"), QStringLiteral("e"),
            [](C& c, const D& d) { c.openExportSheet(d); });
    command(*file, QStringLiteral("Export Again"), QStringLiteral("exportAgain:"), QStringLiteral("e"),
            [](C& c, const D& d) { c.exportAgain(d); }, shifted);
    file->addSeparator();
    file->addItem(QStringLiteral("Quit Drawlume"), QStringLiteral("terminate:"), QStringLiteral("q"))
        ->setAction([this](MenuItem&) { quit(); });

    auto edit = std::make_shared<Menu>(QStringLiteral("Edit"));
    command(*edit, QStringLiteral("Undo"), QStringLiteral("undo:"), QStringLiteral("z"), [](C&, const D& d) {
        auto& undo = d->undoManager();
        // The open automatic group is ended first, so that canUndo and undo work on a closed
        // group. canUndo is asked again because the item's enabled state dates from the last
        // validation and the stack may have changed since.
        if (undo.isAutomaticGroupOpen())
            undo.endAutomaticGrouping();
        if (undo.canUndo())
            undo.undo();
    });
    command(*edit, QStringLiteral("Redo"), QStringLiteral("redo:"), QStringLiteral("z"), [](C&, const D& d) {
        auto& undo = d->undoManager();
        // Redo closes the open group too before it asks canRedo, for the same order of steps as
        // Undo.
        if (undo.isAutomaticGroupOpen())
            undo.endAutomaticGrouping();
        if (undo.canRedo())
            undo.redo();
    }, shifted);
    edit->addSeparator();
    command(*edit, QStringLiteral("Cut"), QStringLiteral("cut:"), QStringLiteral("x"), [](C&, const D& d) { d->cut(); });
    command(*edit, QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("c"), [](C&, const D& d) { d->copy(); });
    command(*edit, QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("v"),
            [](C&, const D& d) { d->paste(); });
    command(*edit, QStringLiteral("Duplicate"), QStringLiteral("duplicate:"), QStringLiteral("d"),
            [](C&, const D& d) { d->duplicate(); });
    command(*edit, QStringLiteral("Duplicate in Place"), QStringLiteral("duplicateInPlace:"), QStringLiteral("d"),
            [](C&, const D& d) { d->duplicateInPlace(); }, shifted);
    command(*edit, QStringLiteral("Delete"), QStringLiteral("delete:"), QString(),
            [](C&, const D& d) { d->deleteInCanvasView(); }, 0);
    edit->addSeparator();
    // A text field, the code view or the canvas's text editor with the focus
    // selects its own text (the key itself never reaches the menu there);
    // otherwise the canvas selects its active group's visible graphics, or
    // every point of the Bézier being edited.
    edit->addItem(QStringLiteral("Select All"), QStringLiteral("selectAll:"), QStringLiteral("a"))
        ->setAction([w](MenuItem&) {
            if (!w)
                return;
            // The focus widget is the one of the whole application, so it counts only if it sits
            // in this menu's window. With the focus in a separate panel, the command goes to the
            // document instead.
            if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == w->window()) {
                if (auto* line = qobject_cast<QLineEdit*>(focus)) {
                    line->selectAll();
                    return;
                }
                if (auto* text = qobject_cast<QTextEdit*>(focus)) {
                    text->selectAll();
                    return;
                }
                // QPlainTextEdit does not derive from QTextEdit, so the cast above misses it and
                // it needs a test of its own. Each branch returns, so that selecting text leaves
                // the canvas selection alone.
                if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
                    plain->selectAll();
                    return;
                }
            }
            if (auto document = w->document())
                document->selectAll();
        });

    auto view = std::make_shared<Menu>(QStringLiteral("View"));
    // Takes a member function of the canvas view, so the zoom items differ only in the pointer
    // they pass. The view is looked up on each choice, and without one nothing happens.
    auto canvasCommand = [w](Menu& menu, const QString& title, const QString& action, const QString& key,
                             void (DLCanvasView::*run)()) {
        menu.addItem(title, action, key)->setAction([w, run](MenuItem&) {
            if (w && w->canvasView()) {
                // Comes before every zoom, Zoom to Fit included, so that fitting on a later resize
                // does not replace the zoom chosen here.
                w->stopFittingOnResize();
                (w->canvasView()->*run)();
            }
        });
    };
    canvasCommand(*view, QStringLiteral("Zoom In"), QStringLiteral("zoomIn:"), QStringLiteral("="), &DLCanvasView::zoomIn);
    canvasCommand(*view, QStringLiteral("Zoom Out"), QStringLiteral("zoomOut:"), QStringLiteral("-"),
                  &DLCanvasView::zoomOut);
    canvasCommand(*view, QStringLiteral("Actual Size"), QStringLiteral("zoomActual:"), QStringLiteral("0"),
                  &DLCanvasView::zoomActual);
    canvasCommand(*view, QStringLiteral("Zoom to Fit"), QStringLiteral("zoomToFitDesk:"), QStringLiteral("9"),
                  &DLCanvasView::zoomToFitDesk);
    view->addSeparator();
    // Sets the opposite of the split view's present state instead of keeping a flag in the menu,
    // so the command stays right when the code part was collapsed or opened by other means.
    view->addItem(QStringLiteral("Show Code"), QStringLiteral("toggleCodePart:"))->setAction([w](MenuItem&) {
        if (w)
            w->splitView()->setCodePartCollapsed(!w->splitView()->isCodePartCollapsed());
    });
    view->addItem(QStringLiteral("Default Size"), QStringLiteral("changeToDefaultSize:"))->setAction([w](MenuItem&) {
        if (w)
            w->changeToDefaultSize();
    });
    command(*view, QStringLiteral("Show Library"), QStringLiteral("toggleDocumentLibraryPart:"), QString(),
            [](C&, const D& d) { d->toggleDocumentLibraryPart(); }, 0);
    command(*view, QStringLiteral("Switch to 2\u00d7 Display"), QStringLiteral("toggleDisplayMode:"), QStringLiteral("r"),
            [](C&, const D& d) { d->toggleDisplayMode(); }, shifted);
    view->addSeparator();
    // The document's view toggles; validation gives each its title or check mark.
    command(*view, QStringLiteral("Show Grid"), QStringLiteral("toggleGrid:"), QStringLiteral("'"),
            [](C&, const D& d) { d->toggleGrid(); });
    command(*view, QStringLiteral("Snap to Pixel Grid"), QStringLiteral("toggleUsePixelGrid:"), QStringLiteral("p"),
            [](C&, const D& d) { d->toggleUsePixelGrid(); }, shifted);
    command(*view, QStringLiteral("Snap to Guides"), QStringLiteral("toggleUseGuides:"), QStringLiteral(";"),
            [](C&, const D& d) { d->toggleUseGuides(); });
    command(*view, QStringLiteral("Show Custom Guides"), QStringLiteral("toggleCustomGuides:"), QStringLiteral("k"),
            [](C&, const D& d) { d->toggleCustomGuides(); }, shifted);
    command(*view, QStringLiteral("Outlines Only"), QStringLiteral("toggleDrawOutlinesOnly:"), QStringLiteral("y"),
            [](C&, const D& d) { d->toggleDrawOutlinesOnly(); });
    command(*view, QStringLiteral("Show Variables"), QStringLiteral("toggleVariables:"), QStringLiteral("v"),
            [](C&, const D& d) { d->toggleVariables(); }, shifted);
    command(*view, QStringLiteral("Show Contour Orientation"), QStringLiteral("toggleShowContourOrientation:"),
            QStringLiteral("o"), [](C&, const D& d) { d->toggleShowContourOrientation(); }, shifted);
    view->addSeparator();
    // The preview controller is reached through the window, not the document, so the three preview
    // items capture the window directly.
    view->addItem(QStringLiteral("Show Preview"), QStringLiteral("togglePreviewWindow:"))->setAction([w](MenuItem&) {
        if (w)
            w->previewController()->togglePreviewWindow();
    });
    view->addItem(QStringLiteral("Lock Preview"), QStringLiteral("toggleLock:"))->setAction([w](MenuItem&) {
        if (w)
            w->previewController()->toggleLock();
    });
    view->addItem(QStringLiteral("Preview as Application Icon"), QStringLiteral("togglePreviewAsDockTile:"))
        ->setAction([w](MenuItem& sender) {
            // The controller gets the present state and answers with the new one, which becomes
            // the check mark. With the item off it is passed false; if it answers true the mark
            // goes on, and if it answers false the item stays off.
            if (w)
                sender.setState(w->previewController()->togglePreviewAsDockTile(sender.state() == MenuItem::State::On)
                                    ? MenuItem::State::On
                                    : MenuItem::State::Off);
        });

    auto object = makeObjectMenu(window);

    auto help = std::make_shared<Menu>(QStringLiteral("Help"));
    help->addItem(QStringLiteral("Documentation"), QStringLiteral("showDocumentation:"))
        ->setAction([this](MenuItem&) { showDocumentation(); });
    help->addItem(QStringLiteral("Examples"), QStringLiteral("showExamples:"))
        ->setAction([this](MenuItem&) { showExamples(); });
    help->addItem(QStringLiteral("Videos"), QStringLiteral("showVideos:"))
        ->setAction([this](MenuItem&) { showVideos(); });
    help->addItem(QStringLiteral("Check for Updates\u2026"), QStringLiteral("checkForUpdates:"))
        ->setAction([w](MenuItem&) { DLUpdateController::shared().checkForUpdates(w); });

    return {file, edit, view, object, help};
}

// Goes through the top-level items and picks a branch by action name, or by title for items
// without one. Items with no branch are put to the document, together with their submenus. Call it
// before each showing: states are computed from scratch, and the Open Recent, Canvas > New and
// Align submenus are rebuilt, so their former items must not be held on to.
void DLDocumentController::validateMainMenu(DLDocumentWindow& window, const std::vector<std::shared_ptr<Menu>>& menus)
{
    auto document = window.document();
    for (const auto& menu : menus) {
        for (const auto& item : menu->items()) {
            const QString& action = item->actionName();
            // Handled ahead of the document test below, so recent documents can be opened from a
            // window that has no document.
            if (item->title() == kOpenRecentMenuTitle && item->submenu()) {
                Menu& recent = *item->submenu();
                recent.removeAllItems();
                const std::vector<QUrl> urls = recentDocumentURLs();
                // Titles are made for the whole list at once, since a title depends on the others:
                // two files named doc1.drawlume in folders s04 and s05 become "doc1.drawlume —
                // s04" and "doc1.drawlume — s05", while a lone one shows just its name. They come
                // in the order of the URLs, which lets one index serve both below.
                const QStringList titles = recentDocumentTitles(urls);
                // Each action copies its URL instead of its index, so it opens the document its
                // title names even if the recent list has been reordered since the menu was
                // filled.
                for (size_t index = 0; index < urls.size(); ++index)
                    recent.addItem(titles[qsizetype(index)], QStringLiteral("openRecentDocument:"))
                        ->setAction([this, url = urls[index]](MenuItem&) { openDocument(url); });
                recent.addSeparator();
                auto clear = recent.addItem(QStringLiteral("Clear Menu"), QStringLiteral("clearRecentDocuments:"));
                clear->setAction([this](MenuItem&) { clearRecentDocuments(); });
                // With no recent documents the submenu holds just the separator and this disabled
                // item.
                clear->setEnabled(!urls.empty());
                continue;
            }
            // Without a document the remaining branches have nothing to ask, so the item is
            // disabled and keeps its title and submenu.
            if (!document) {
                item->setEnabled(false);
                continue;
            }
            auto& undo = document->undoManager();
            if (action == QStringLiteral("undo:")) {
                item->setTitle(undo.undoMenuItemTitle());
                item->setEnabled(undo.canUndo());
            } else if (action == QStringLiteral("redo:")) {
                item->setTitle(undo.redoMenuItemTitle());
                item->setEnabled(undo.canRedo());
            } else if (action == QStringLiteral("revertDocumentToSaved:")) {
                // Reverting needs a file to read again and changes to give up. An untitled
                // document fails the first test because an empty URL is not a local file, and one
                // just saved fails the last.
                item->setEnabled(document->fileURL().isLocalFile() && !document->wasReadByImport()
                                 && isDocumentEdited(*document));
            } else if (action == QStringLiteral("openExportSheet:")) {
                item->setEnabled(canExportImages(*document));
            } else if (action == QStringLiteral("exportAgain:")) {
                item->setEnabled(canExportAgain(*document));
            } else if (action == QStringLiteral("showDocumentation:")) {
                // The address is read from the settings at each validation, so a changed setting
                // takes effect the next time the menu shows, without rebuilding it.
                item->setEnabled(helpURL(kDocumentationURLKey).isValid());
            } else if (action == QStringLiteral("showExamples:")) {
                item->setEnabled(helpURL(kExamplesURLKey).isValid());
            } else if (action == QStringLiteral("showVideos:")) {
                item->setEnabled(helpURL(kVideosURLKey).isValid());
            } else if (action == QStringLiteral("changeToDefaultSize:")) {
                window.validateMenuItem(*item);
            } else if (action == QStringLiteral("togglePreviewAsDockTile:")) {
                // Read back from the preview controller each time, so the mark is right even when
                // the setting changed without this item being chosen.
                item->setState(window.previewController()->shouldShowDockTilePreview() ? MenuItem::State::On
                                                                                       : MenuItem::State::Off);
            } else if (item->title() == kCanvasMenuTitle && item->hasSubmenu()) {
                refreshCanvasMenu(window, *document, *item->submenu());
            } else if (action == QStringLiteral("showAlign:")) {
                // A fresh Align submenu, whose items carry their own enabled flags.
                item->setSubmenu(document->menuWithAlignmentsStylized(false));
                // Only the Align item itself is put to the document. Running validateSubmenuItems
                // on the new submenu, as the general case does, would overwrite the flags its
                // items came with.
                item->setEnabled(document->validateMenuItem(*item));
            } else {
                item->setEnabled(document->validateMenuItem(*item));
                // Reaches the items of Shapes and Combine, which the outer loop does not visit
                // because it sees top-level items only.
                if (item->hasSubmenu())
                    validateSubmenuItems(*document, *item->submenu());
            }
        }
    }
}
