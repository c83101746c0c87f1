// The small command menus the document builds for its toolbar and main menu
// (shapes, combine, align, symbol providers), the tool and display-mode
// commands, the font change, and the toggles that the window carries out.
//
// Every menu is built anew each time it is shown: its titles and enabled
// flags describe the document as it is then. The items run their commands
// through closures that hold the document weakly.

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "foundation/MenuAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLFont.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/Font.h"
#include "platform/Menu.h"

namespace {

using platform::Menu;
using platform::MenuItem;

// The item colours the menus' icons are drawn in, as the getters' names take them.
const QString kGreenItemColors = QStringLiteral("(greenItem,secondaryGreenItem)");
const QString kBlueItemColors = QStringLiteral("(blueItem,secondaryBlueItem)");

// The menus of the toolbar use the small control size's system font.
constexpr double kSmallControlFontSize = 11;

void setSmallSystemFont(Menu& menu)
{
    menu.setFont(platform::Font::systemFont(kSmallControlFontSize).fontName(), kSmallControlFontSize);
}

// A new menu without a state column.
std::shared_ptr<Menu> commandMenu(const QString& title)
{
    auto menu = std::make_shared<Menu>(title);
    menu->setShowsStateColumn(false);
    return menu;
}

// An item whose key equivalent is the bare key, running `run` on the document.
std::shared_ptr<MenuItem> addCommandItem(Menu& menu, const QString& title, const QString& action, const QString& key,
                                         qint64 tag, const std::weak_ptr<DLDocument>& weak,
                                         std::function<void(DLDocument&, MenuItem&)> run)
{
    auto item = menu.addItem(title, action, key);
    item->setKeyEquivalentModifierMask(0);
    item->setTag(tag);
    item->setAction([weak, run = std::move(run)](MenuItem& sender) {
        if (const auto document = weak.lock())
            run(*document, sender);
    });
    return item;
}

} // namespace

// ---- menus -----------------------------------------------------------------------------------

std::shared_ptr<Menu> DLDocument::menuWithShapes()
{
    struct Row {
        const char* title;
        const char* key;
        qint64 tool;
        const char* icon; // the shape tool's light icon, by getter name
    };
    static constexpr Row kRows[] = {
        {"Rectangle", "r", 1, "imageOfMRectWithItemColor"}, {"Oval", "o", 3, "imageOfMOvalWithItemColor"},
        {"Text", "t", 4, "imageOfMTextWithItemColor"},      {"Polygon", "", 7, "imageOfMPolygonWithItemColor"},
        {"Star", "", 8, "imageOfMStarWithItemColor"},
    };
    auto menu = commandMenu(QStringLiteral("Shapes Menu"));
    setSmallSystemFont(*menu);
    const std::weak_ptr<DLDocument> weak = self();
    // The canvas view takes the item's tag as its tool; it validates nothing,
    // so the items are always enabled.
    const auto insertShape = [](DLDocument& document, MenuItem& sender) {
        document.windowSupport().setCanvasViewTool(sender.tag());
    };
    for (const Row& row : kRows)
        addCommandItem(*menu, QString::fromUtf8(row.title), QStringLiteral("insertShape:"), QString::fromUtf8(row.key),
                       row.tool, weak, insertShape)
            ->setIconName(QString::fromUtf8(row.icon) + kGreenItemColors);
    menu->addSeparator();
    addCommandItem(*menu, QStringLiteral("Bezier"), QStringLiteral("insertShape:"), QStringLiteral("b"), 5, weak,
                   insertShape)
        ->setIconName(QStringLiteral("imageOfMBezierWithItemColor") + kGreenItemColors);
    return menu;
}

std::shared_ptr<Menu> DLDocument::menuWithBooleans()
{
    static const char* const kTitles[] = {"Union", "Intersection", "Difference"};
    static const char* const kIcons[] = {"imageOfMUnionWithItemColor", "imageOfMIntersectionWithItemColor",
                                         "imageOfMDifferenceWithItemColor"};
    auto menu = commandMenu(QStringLiteral("Combine Menu"));
    setSmallSystemFont(*menu);
    const std::weak_ptr<DLDocument> weak = self();
    const bool enabled = canPerformBooleanOperationOnSelection();
    for (qint64 tag = 0; tag < 3; ++tag) {
        auto item = addCommandItem(*menu, QString::fromUtf8(kTitles[tag]), QStringLiteral("booleanOperation:"),
                                   QString(), tag, weak,
                                   [](DLDocument& document, MenuItem& sender) { document.booleanOperation(sender.tag()); });
        item->setEnabled(enabled);
        item->setIconName(QString::fromUtf8(kIcons[tag]) + kBlueItemColors);
    }
    return menu;
}

std::shared_ptr<Menu> DLDocument::menuWithAlignmentsStylized(bool stylized)
{
    const auto canvas = singleSelectedCanvas();
    // Frames count here, though the align commands leave them out.
    const qint64 selected = canvas ? canvas->selection().count() : 0;
    const QString prefix = selected == 1 ? QStringLiteral("Canvas ") : QString();
    auto menu = commandMenu(QStringLiteral("Align Menu"));
    if (stylized)
        setSmallSystemFont(*menu);
    const std::weak_ptr<DLDocument> weak = self();

    using Command = void (DLDocument::*)();
    struct Row {
        const char* title; // empty: a separator
        const char* action;
        Command command;
        bool distributes;
        const char* icon; // by getter name; the alignments show the canvas when it is the reference
    };
    static const Row kRows[] = {
        {"Align to %1Top", "alignToTop:", &DLDocument::alignToTop, false, "imageOfMAlignVTopWithItemColor"},
        {"Align to %1Center", "alignToCenterVertically:", &DLDocument::alignToCenterVertically, false,
         "imageOfMAlignVCenterWithItemColor"},
        {"Align to %1Bottom", "alignToBottom:", &DLDocument::alignToBottom, false, "imageOfMAlignVBottomWithItemColor"},
        {"", "", nullptr, false, ""},
        {"Align to %1Left", "alignToLeft:", &DLDocument::alignToLeft, false, "imageOfMAlignHLeftWithItemColor"},
        {"Align to %1Center", "alignToCenterHorizontally:", &DLDocument::alignToCenterHorizontally, false,
         "imageOfMAlignHCenterWithItemColor"},
        {"Align to %1Right", "alignToRight:", &DLDocument::alignToRight, false, "imageOfMAlignHRightWithItemColor"},
        {"", "", nullptr, false, ""},
        {"Distribute Vertically", "distributeVertically:", &DLDocument::distributeVertically, true,
         "imageOfMAlignVDistributeWithItemColor"},
        {"Distribute Horizontally", "distributeHorizontally:", &DLDocument::distributeHorizontally, true,
         "imageOfMAlignHDistributeWithItemColor"},
    };
    // One selected graphic aligns to its canvas, which the icons then show.
    const QString alignmentColors = selected == 1 ? QStringLiteral("(blueItem,secondaryBlueItem,YES)")
                                                  : QStringLiteral("(blueItem,secondaryBlueItem,NO)");
    for (const Row& row : kRows) {
        if (!row.command) {
            menu->addSeparator();
            continue;
        }
        const QString title = row.distributes ? QString::fromUtf8(row.title) : QString::fromUtf8(row.title).arg(prefix);
        auto item = addCommandItem(*menu, title, QString::fromUtf8(row.action), QString(), 0, weak,
                                   [command = row.command](DLDocument& document, MenuItem&) { (document.*command)(); });
        item->setEnabled(!row.distributes || selected != 1);
        item->setIconName(QString::fromUtf8(row.icon) + (row.distributes ? kBlueItemColors : alignmentColors));
    }
    return menu;
}

std::shared_ptr<Menu> DLDocument::menuWithSymbolProvidersForPlacing()
{
    std::shared_ptr<Menu> menu = menuWithSymbolProviders(nullptr);
    if (!menu)
        return menu;
    const std::weak_ptr<DLDocument> weak = self();
    foundation::eachMenuItem(*menu, [&weak](MenuItem& item) {
        if (item.hasSubmenu())
            return;
        item.setActionName(QStringLiteral("didSelectSymbol:"));
        item.setTag(10);
        item.setAction([weak](MenuItem& sender) {
            if (const auto document = weak.lock())
                document->didSelectSymbol(sender);
        });
    });
    return menu;
}

// ---- tools and display mode ------------------------------------------------------------------

void DLDocument::changeTool(MenuItem& sender)
{
    DLDocumentWindowSupport& window = windowSupport();
    // The provider is armed first, so the symbol tool's preview shows it at once.
    if (sender.tag() == 10) {
        const auto provider = sender.representedObject().objectAs<DLSymbolProviderID>();
        window.setCanvasViewSymbolProviderIDForNewSymbol(provider ? provider->key() : QString());
    }
    window.setCanvasViewTool(sender.tag());
    sender.setState(MenuItem::State::On);
}

qint64 DLDocument::nextDisplayMode(qint64 mode)
{
    switch (mode) {
    case 0: return 1;
    case 1: return 3;
    case 3: return 2;
    default: return 0;
    }
}

void DLDocument::toggleDisplayMode()
{
    setDisplayMode(nextDisplayMode(displayMode()));
}

// ---- font ------------------------------------------------------------------------------------

void DLDocument::changeFont(const FontConversion& convertFont)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas || !convertFont)
        return;
    {
        DLChangeBracket bracket(*this);
        for (const auto& graphic : canvas->allGraphics()) {
            if (!canvas->selection().contains(graphic))
                continue;
            const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
            if (!shape || !shape->supportsText())
                continue;
            const platform::Font current = shape->font() ? shape->font()->nsFont() : platform::Font();
            const platform::Font chosen = convertFont(current);
            std::shared_ptr<DLFont> model = chosen.isNull() ? nullptr : DLFont::fontForNSFont(chosen);
            if (!model)
                model = DLFont::osxSystemFont();
            shape->setFont(model);
            if (!chosen.isNull())
                shape->setFontSize(chosen.pointSize());
        }
    }
    undoManager().setActionName(QStringLiteral("Change Font"));
}

// ---- what the window carries out -------------------------------------------------------------

void DLDocument::deleteInCanvasView() { windowSupport().deleteCanvasViewSelection(); }
void DLDocument::addNewCanvas(const DLMenuItemCanvasSize& item) { windowSupport().addNewCanvas(item); }
void DLDocument::toggleDocumentCodePart() { windowSupport().toggleCodePart(); }
void DLDocument::toggleDocumentLibraryPart() { windowSupport().toggleLibraryPart(); }
void DLDocument::togglePreviewWindow() { windowSupport().togglePreviewWindow(); }
void DLDocument::toggleLock() { windowSupport().togglePreviewLock(); }
bool DLDocument::togglePreviewAsDockTile(bool on) { return windowSupport().togglePreviewAsDockTile(on); }
