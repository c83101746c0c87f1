// The canvas view's touch bar: the interface file "DLCanvasTouchBar" lays
// out the bars, the view switches the sub-bars with the editing state and
// runs the items' commands.
//
// The main bar: "doneEditing" (only ever in the Escape key's place), the left
// and centre groups, the zoom control and the density popover. The groups
// show the desk bar (no canvas selected), the single-canvas bar with the
// canvas settings or the shape actions, the bar for several canvases, or the
// point commands while a Bézier's points are edited.

#include "canvas/DLCanvasView.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/paths/DLPath.h"
#include "platform/Nib.h"
#include "platform/ui/TouchBar.h"

#include <QPointer>

#include <algorithm>

using platform::ui::ColorPickerTouchBarItem;
using platform::ui::ControlTouchBarItem;
using platform::ui::GroupTouchBarItem;
using platform::ui::PopoverTouchBarItem;
using platform::ui::TouchBar;
using platform::ui::TouchBarButton;
using platform::ui::TouchBarSegmentedControl;

namespace {

// loadTouchBar uses this one name both to register the builder and to load it, so the two calls
// have to agree on it.
const QString kCanvasTouchBarFile = QStringLiteral("DLCanvasTouchBar");
// The same identifier names the template item, its place in the main bar's first default list and
// the Escape key's replacement. updateTouchBar finds the item by it in order to move it between
// those places.
const QString kDoneEditing = QStringLiteral("doneEditing");

// Artwork arguments: the blue and green item colours of the interface icons.
const QString kBlue = QStringLiteral("(blueItem,secondaryBlueItem)");
// These arguments are appended directly to an image name: "imageOfTouchBarCreateOvalWithItemColor"
// plus this gives "imageOfTouchBarCreateOvalWithItemColor(greenItem,secondaryGreenItem)".
const QString kGreen = QStringLiteral("(greenItem,secondaryGreenItem)");
// The six vertical and horizontal alignment pictures take this form with a third argument; the two
// distribution pictures take the plain kBlue.
const QString kBlueNoCanvas = QStringLiteral("(blueItem,secondaryBlueItem,NO)");

} // namespace

// ---- the interface file ------------------------------------------------------------------------------

void DLCanvasView::buildTouchBarInterface(platform::NibLoader& nib)
{
    // The builder works on the loader's owner, not on this. If the owner is not a canvas view
    // nothing is built, the outlets stay unset and loadTouchBar stops after the load.
    DLCanvasView* owner = nib.owner<DLCanvasView>();
    if (!owner)
        return;
    // Every action holds this guarded pointer instead of the raw owner. It turns null when the
    // view is destroyed, so an item that outlives the view does nothing when it is pressed.
    QPointer<DLCanvasView> view(owner);
    // A reference, not a copy: the connections made below have to land in the view's own outlets.
    TouchBarOutlets& o = owner->m_touchBar;

    auto bar = [&nib](const QString& identifier) { return nib.create<TouchBar>(identifier); };
    // Creates a button, adds it to the holder as a template item and connects its outlet. The
    // control is returned so that the caller can go on to set a title, a tag or the on/off kind.
    // Adding a template only makes the item available; a bar's default identifiers decide whether
    // it shows and where.
    auto button = [&](TouchBar& holder, const QString& identifier, QPointer<TouchBarButton>& outlet,
                      std::function<void(DLCanvasView&, TouchBarButton&)> action) {
        auto* control = new TouchBarButton();
        control->setObjectName(identifier);
        // The view pointer and the command are captured by value, because the handler is called
        // long after this function and its local variables are gone.
        control->setAction([view, action](TouchBarButton& sender) {
            if (view)
                action(*view, sender);
        });
        holder.addTemplateItem(std::make_shared<ControlTouchBarItem>(identifier, control));
        nib.connect(outlet, QPointer<TouchBarButton>(control));
        return control;
    };
    // The tag list also fixes the number of segments: {0, 1, 2} makes three. Handlers may read
    // either the selected segment or its tag, which differ where the tags are not in counting
    // order.
    auto segments = [&](TouchBar& holder, const QString& identifier, QPointer<TouchBarSegmentedControl>& outlet,
                        std::vector<qint64> tags,
                        std::function<void(DLCanvasView&, TouchBarSegmentedControl&)> action) {
        auto* control = new TouchBarSegmentedControl(int(tags.size()));
        control->setObjectName(identifier);
        // Tag i goes to segment i. For the density control's {0, 1, 3, 2} the third segment, index
        // 2, carries tag 3 and the last, index 3, carries tag 2.
        for (size_t i = 0; i < tags.size(); ++i)
            control->setTag(tags[i], int(i));
        control->setAction([view, action](TouchBarSegmentedControl& sender) {
            if (view)
                action(*view, sender);
        });
        holder.addTemplateItem(std::make_shared<ControlTouchBarItem>(identifier, control));
        nib.connect(outlet, QPointer<TouchBarSegmentedControl>(control));
        return control;
    };
    // Unlike the two helpers above, this one leaves the outlet to the caller, which connects the
    // returned item itself.
    auto popover = [&](TouchBar& holder, const QString& identifier, const std::shared_ptr<TouchBar>& content) {
        auto item = std::make_shared<PopoverTouchBarItem>(identifier, content);
        holder.addTemplateItem(item);
        return item;
    };

    // The main bar.
    auto main = bar(QStringLiteral("touchBar"));
    nib.connect(o.touchBar, main);
    // Done ends point or text editing through cancelOperation, the view's general cancel command.
    button(*main, kDoneEditing, o.doneEditingButton, [](DLCanvasView& v, TouchBarButton&) { v.cancelOperation(); })
        ->setTitle(QStringLiteral("Done"));
    // Both groups start without an inner bar. updateTouchBar puts one in according to the
    // selection and the editing state.
    auto left = std::make_shared<GroupTouchBarItem>(QStringLiteral("leftGroup"), nullptr);
    auto centre = std::make_shared<GroupTouchBarItem>(QStringLiteral("centerGroup"), nullptr);
    main->addTemplateItem(left);
    main->addTemplateItem(centre);
    nib.connect(o.touchBarLeftGroup, left);
    nib.connect(o.touchBarCenterGroup, centre);
    // Here the tags equal the segment indexes, and the handler goes by the index: 0 zooms out and
    // 1 zooms in.
    segments(*main, QStringLiteral("zoom"), o.touchBarZoomControl, {0, 1},
             [](DLCanvasView& v, TouchBarSegmentedControl& s) { v.touchBarZoomControlTapped(s); });
    auto densityBar = bar(QStringLiteral("densityBar"));
    // The tags are the display modes: 1×, 2×, 3×, infinite density.
    segments(*densityBar, QStringLiteral("densityControl"), o.touchBarDensityControl, {0, 1, 3, 2},
             [](DLCanvasView& v, TouchBarSegmentedControl& s) { v.touchBarDensitySelected(s); });
    densityBar->setDefaultItemIdentifiers({QStringLiteral("densityControl")});
    nib.connect(o.touchBarDensityPopover, popover(*main, QStringLiteral("density"), densityBar));
    // The order here is the order in the bar. Done is listed at first, but the first
    // updateTouchBar takes it out and from then on offers it only as the Escape key's replacement.
    main->setDefaultItemIdentifiers({kDoneEditing, QStringLiteral("leftGroup"), TouchBar::fixedSpaceSmallIdentifier,
                                     QStringLiteral("centerGroup"), TouchBar::flexibleSpaceIdentifier,
                                     QStringLiteral("zoom"), QStringLiteral("density")});

    // No canvas selected.
    auto desk = bar(QStringLiteral("touchBarForDesk"));
    nib.connect(o.touchBarForDesk, desk);
    button(*desk, QStringLiteral("createCanvas"), o.touchBarCreateCanvasButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarCreateCanvas(); });
    desk->setDefaultItemIdentifiers({QStringLiteral("createCanvas")});

    // One canvas: the shape tools in a popover.
    auto single = bar(QStringLiteral("touchBarForSingleCanvas"));
    nib.connect(o.touchBarForSingleCanvas, single);
    auto shapes = bar(QStringLiteral("createShapeBar"));
    // The outlet is a pointer to member, so the static table holds no reference to a particular
    // view. Each build resolves it against its own owner's outlets with o.*tool.outlet.
    struct Tool {
        const char* identifier;
        QPointer<TouchBarButton> TouchBarOutlets::*outlet;
        qint64 tool;
    };
    // The third column becomes the button's tag, which touchBarCreateShape passes to setTool. A
    // new shape tool needs a row here, an outlet and a picture in loadTouchBar.
    static const Tool kTools[] = {
        {"createRect", &TouchBarOutlets::touchBarCreateRectButton, ToolRectangle},
        {"createOval", &TouchBarOutlets::touchBarCreateOvalButton, ToolOval},
        {"createText", &TouchBarOutlets::touchBarCreateTextButton, ToolText},
        {"createPoly", &TouchBarOutlets::touchBarCreatePolyButton, ToolPolygon},
        {"createStar", &TouchBarOutlets::touchBarCreateStarButton, ToolStar},
        {"createBezier", &TouchBarOutlets::touchBarCreateBezierButton, ToolPen},
        {"createFrame", &TouchBarOutlets::touchBarCreateFrameButton, ToolFrame},
    };
    QStringList toolIdentifiers;
    // One handler serves all the tools, since each button carries its tool as its tag. The
    // identifiers are collected on the way, so the popover shows the buttons in table order.
    for (const Tool& tool : kTools) {
        const QString identifier = QString::fromLatin1(tool.identifier);
        button(*shapes, identifier, o.*tool.outlet,
               [](DLCanvasView& v, TouchBarButton& sender) { v.touchBarCreateShape(sender); })
            ->setTag(tool.tool);
        toolIdentifiers << identifier;
    }
    shapes->setDefaultItemIdentifiers(toolIdentifiers);
    nib.connect(o.createShapePopover, popover(*single, QStringLiteral("createShape"), shapes));
    single->setDefaultItemIdentifiers({QStringLiteral("createShape")});

    // Several canvases: arranging them.
    auto multiple = bar(QStringLiteral("touchBarForMultipleCanvases"));
    nib.connect(o.touchBarForMultipleCanvases, multiple);
    auto arrangeBar = bar(QStringLiteral("arrangeBar"));
    // The tags are passed unchanged to the desk's alignCanvases. Their order also has to match the
    // pictures set in loadTouchBar: row, column, grid.
    segments(*arrangeBar, QStringLiteral("arrangeControl"), o.touchBarArrangeControl, {0, 1, 2},
             [](DLCanvasView& v, TouchBarSegmentedControl& s) { v.touchBarArrangeCanvases(s); });
    arrangeBar->setDefaultItemIdentifiers({QStringLiteral("arrangeControl")});
    nib.connect(o.arrangePopover, popover(*multiple, QStringLiteral("arrange"), arrangeBar));
    multiple->setDefaultItemIdentifiers({QStringLiteral("arrange")});

    // Canvases without selected graphics: background colour and grid.
    auto settings = bar(QStringLiteral("touchBarForCanvasSettings"));
    nib.connect(o.touchBarForCanvasSettings, settings);
    auto picker = std::make_shared<ColorPickerTouchBarItem>(QStringLiteral("colorPicker"));
    // The picker is not made by the button or segment helpers, so it repeats their check for a
    // view that is gone.
    picker->setAction([view](ColorPickerTouchBarItem& sender) {
        if (view)
            view->touchBarPickedCanvasBackgroundColor(sender);
    });
    settings->addTemplateItem(picker);
    nib.connect(o.colorPicker, picker);
    // touchBarToggleGrid reads the wanted grid state from the button itself, which is why this has
    // to be an on/off button.
    button(*settings, QStringLiteral("toggleGrid"), o.touchBarToggleGridButton,
           [](DLCanvasView& v, TouchBarButton& sender) { v.touchBarToggleGrid(sender); })
        ->setOnOffButton(true);
    settings->setDefaultItemIdentifiers({QStringLiteral("colorPicker"), QStringLiteral("toggleGrid")});

    // Selected graphics.
    auto actions = bar(QStringLiteral("touchBarForShapeActions"));
    nib.connect(o.touchBarForShapeActions, actions);
    // This is an on/off button too, but its handler ignores the button's state and works out what
    // to do from the selection.
    button(*actions, QStringLiteral("shapeVisibility"), o.touchBarToggleVisibilityButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarToggleShapeVisibility(); })
        ->setOnOffButton(true);
    button(*actions, QStringLiteral("shapeGroup"), o.touchBarGroupShapesButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarGroupSelection(); });
    button(*actions, QStringLiteral("shapeUngroup"), o.touchBarUngroupShapesButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarUngroupSelection(); });
    auto alignBar = bar(QStringLiteral("alignBar"));
    // The three alignment controls share this handler. Their tags run on from 0 to 7 and index the
    // command table in touchBarAlign, so the second segment of the horizontal control has tag 4
    // and runs alignToCenterHorizontally. Renumbering one control means reordering that table.
    auto align = [](DLCanvasView& v, TouchBarSegmentedControl& s) { v.touchBarAlign(s); };
    segments(*alignBar, QStringLiteral("alignVertical"), o.touchBarAlignVerticalControl, {0, 1, 2}, align);
    segments(*alignBar, QStringLiteral("alignHorizontal"), o.touchBarAlignHorizontalControl, {3, 4, 5}, align);
    segments(*alignBar, QStringLiteral("alignDistribute"), o.touchBarAlignDistributeControl, {6, 7}, align);
    alignBar->setDefaultItemIdentifiers(
        {QStringLiteral("alignVertical"), QStringLiteral("alignHorizontal"), QStringLiteral("alignDistribute")});
    nib.connect(o.shapeAlignPopover, popover(*actions, QStringLiteral("shapeAlign"), alignBar));
    button(*actions, QStringLiteral("editBezier"), o.touchBarEditBezierButton,
           [](DLCanvasView& v, TouchBarButton&) { v.editBezier(); });
    button(*actions, QStringLiteral("editText"), o.touchBarEditTextButton,
           [](DLCanvasView& v, TouchBarButton&) { v.editText(); });
    // Only the visibility button is listed to begin with. updateTouchBarShapeActions adds
    // grouping, alignment and editing items as the selection allows.
    actions->setDefaultItemIdentifiers({QStringLiteral("shapeVisibility")});

    // A Bézier's points being edited.
    auto points = bar(QStringLiteral("touchBarForBezierEditing"));
    nib.connect(o.touchBarForBezierEditing, points);
    segments(*points, QStringLiteral("sharpness"), o.touchBarVertexSharpnessControl, {0, 1},
             [](DLCanvasView& v, TouchBarSegmentedControl& s) { v.touchBarMakeVertexSharpOrRound(s); });
    button(*points, QStringLiteral("duplicate"), o.touchBarVertexDuplicateButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarDuplicateVertexAndOpenPath(); });
    button(*points, QStringLiteral("merge"), o.touchBarVertexMergeButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarMergeVertexes(); });
    button(*points, QStringLiteral("extend"), o.touchBarVertexExtendButton,
           [](DLCanvasView& v, TouchBarButton&) { v.touchBarExtendPath(); })
        ->setOnOffButton(true);
    // updateTouchBarVertexEditing later adds a space and exactly one of the extend, merge and
    // duplicate buttons to this list.
    points->setDefaultItemIdentifiers({QStringLiteral("sharpness")});
}

void DLCanvasView::awakeFromNib()
{
    // The view's own setup is its constructor's; loading its touch bar
    // must not run anything a second time.
    if (m_ignoreAwakeFromNib)
        return;
}

// Loading comes first because it fills the outlets in m_touchBar; the pictures are then set
// through those outlets. Each outlet is checked before use, so a control that is absent from the
// interface is passed over.
void DLCanvasView::loadTouchBar()
{
    // The registration is looked up by name and not kept per view, so a second canvas view finds
    // the builder already there and goes straight to loading.
    if (!platform::Nib::hasBuilder(kCanvasTouchBarFile))
        platform::Nib::registerBuilder(kCanvasTouchBarFile, &DLCanvasView::buildTouchBarInterface);
    // The flag is up only while the interface loads, which is when awakeFromNib may be called on
    // the view as the owner.
    m_ignoreAwakeFromNib = true;
    try {
        m_touchBarObjects = platform::Nib::load(kCanvasTouchBarFile, this);
    } catch (...) {
        // The flag has to come down on failure as well, or it would stay up for the rest of the
        // view's life. The exception then goes on to the caller.
        m_ignoreAwakeFromNib = false;
        throw;
    }
    m_ignoreAwakeFromNib = false;
    TouchBarOutlets& o = m_touchBar;
    // Without a main bar the builder did not run to effect, and there is nothing to give pictures
    // to.
    if (!o.touchBar)
        return;

    // Pictures only: every title and label is cleared.
    auto images = [](TouchBarSegmentedControl* control, const QStringList& names) {
        if (!control)
            return;
        // Name i goes to segment i, whatever that segment's tag is, so every list passed below has
        // to follow the order in which the segments were created.
        for (int i = 0; i < names.size(); ++i) {
            control->setLabel(QString(), i);
            control->setImageName(names[i], i);
        }
    };
    // The Done button is never passed to this helper and so keeps its title.
    auto picture = [](TouchBarButton* button, const QString& name) {
        if (!button)
            return;
        button->setTitle(QString());
        button->setImageName(name);
    };
    images(o.touchBarZoomControl, {QStringLiteral("imageOfTouchBarZoomOut"), QStringLiteral("imageOfTouchBarZoomIn")});
    if (o.touchBarDensityPopover)
        o.touchBarDensityPopover->setCollapsedRepresentationLabel(QString());
    // The names follow the segments and not the tags: the 3x picture belongs to segment 2, whose
    // tag is 3. updateTouchBarDensity later reads these names back for the popover.
    images(o.touchBarDensityControl,
           {QStringLiteral("imageOfTouchBarDensity1x"), QStringLiteral("imageOfTouchBarDensity2x"),
            QStringLiteral("imageOfTouchBarDensity3x"), QStringLiteral("imageOfTouchBarDensityInfinite")});
    picture(o.touchBarCreateCanvasButton, QStringLiteral("imageOfTouchBarNewCanvas"));
    picture(o.touchBarToggleGridButton, QStringLiteral("imageOfTouchBarGrid"));
    if (o.createShapePopover)
        o.createShapePopover->setCollapsedRepresentationImageName(QStringLiteral("imageOfTouchBarCreateShapeWithItemColor")
                                                                  + kGreen);
    picture(o.touchBarCreateRectButton, QStringLiteral("imageOfTouchBarCreateRectangleWithItemColor") + kGreen);
    picture(o.touchBarCreateOvalButton, QStringLiteral("imageOfTouchBarCreateOvalWithItemColor") + kGreen);
    picture(o.touchBarCreateTextButton, QStringLiteral("imageOfTouchBarCreateTextWithItemColor") + kGreen);
    picture(o.touchBarCreatePolyButton, QStringLiteral("imageOfTouchBarCreatePolygonWithItemColor") + kGreen);
    picture(o.touchBarCreateStarButton, QStringLiteral("imageOfTouchBarCreateStarWithItemColor") + kGreen);
    picture(o.touchBarCreateBezierButton, QStringLiteral("imageOfTouchBarCreateBezierWithItemColor") + kGreen);
    picture(o.touchBarCreateFrameButton, QStringLiteral("imageOfTouchBarCreateFrameWithItemColor") + kGreen);
    images(o.touchBarArrangeControl, {QStringLiteral("imageOfIconArrangeInRow"),
                                      QStringLiteral("imageOfIconArrangeInColumn"),
                                      QStringLiteral("imageOfIconArrangeInGrid")});
    // This button gets a second picture and an emptied second title, because it shows whether the
    // whole selection is hidden; updateTouchBarShapeActions sets that state.
    if (auto* visibility = o.touchBarToggleVisibilityButton.data()) {
        picture(visibility, QStringLiteral("imageOfTouchBarVisibilityWithIsPressed(NO)"));
        visibility->setAlternateTitle(QString());
        visibility->setAlternateImageName(QStringLiteral("imageOfTouchBarVisibilityWithIsPressed(YES)"));
    }
    picture(o.touchBarGroupShapesButton, QStringLiteral("imageOfTouchBarGroupWithItemColor") + kBlue);
    picture(o.touchBarUngroupShapesButton, QStringLiteral("imageOfTouchBarUngroupWithItemColor") + kBlue);
    if (o.shapeAlignPopover) {
        o.shapeAlignPopover->setCollapsedRepresentationLabel(QString());
        o.shapeAlignPopover->setCollapsedRepresentationImageName(QStringLiteral("imageOfTouchBarAlignWithItemColor")
                                                                 + kBlue);
    }
    // Top, centre and bottom match tags 0 to 2, and the horizontal control's left, centre and
    // right below match tags 3 to 5.
    images(o.touchBarAlignVerticalControl, {QStringLiteral("imageOfMAlignVTopWithItemColor") + kBlueNoCanvas,
                                            QStringLiteral("imageOfMAlignVCenterWithItemColor") + kBlueNoCanvas,
                                            QStringLiteral("imageOfMAlignVBottomWithItemColor") + kBlueNoCanvas});
    images(o.touchBarAlignHorizontalControl, {QStringLiteral("imageOfMAlignHLeftWithItemColor") + kBlueNoCanvas,
                                              QStringLiteral("imageOfMAlignHCenterWithItemColor") + kBlueNoCanvas,
                                              QStringLiteral("imageOfMAlignHRightWithItemColor") + kBlueNoCanvas});
    // Vertical distribution comes first here, as tag 6 does in the command table.
    images(o.touchBarAlignDistributeControl, {QStringLiteral("imageOfMAlignVDistributeWithItemColor") + kBlue,
                                              QStringLiteral("imageOfMAlignHDistributeWithItemColor") + kBlue});
    picture(o.touchBarEditBezierButton, QStringLiteral("imageOfTouchBarEditBezierWithItemColor") + kBlue);
    picture(o.touchBarEditTextButton, QStringLiteral("imageOfTouchBarEditText"));
    images(o.touchBarVertexSharpnessControl,
           {QStringLiteral("imageOfBezierIconSharpPoint"), QStringLiteral("imageOfBezierIconRoundPoint")});
    picture(o.touchBarVertexDuplicateButton, QStringLiteral("imageOfBezierIconDuplicatePoint"));
    picture(o.touchBarVertexMergeButton, QStringLiteral("imageOfBezierIconMergePoints"));
    picture(o.touchBarVertexExtendButton, QStringLiteral("imageOfBezierIconExtendPath"));
    // This has to follow the density control's pictures, since the popover's collapsed picture is
    // copied from the selected segment.
    updateTouchBarDensity();
}

// ---- which bars show ---------------------------------------------------------------------------------

void DLCanvasView::updateTouchBar()
{
    TouchBarOutlets& o = m_touchBar;
    // Before the interface is loaded, or if it built nothing, these outlets are empty and the call
    // has no effect.
    if (!o.touchBar || !o.touchBarLeftGroup || !o.touchBarCenterGroup)
        return;
    // A bar without items, put into a group that should show nothing.
    auto empty = std::make_shared<TouchBar>();
    // The list is written back only if Done was in it. That happens on the first call after
    // loading; later calls leave the main bar's layout alone.
    QStringList identifiers = o.touchBar->defaultItemIdentifiers();
    if (identifiers.removeAll(kDoneEditing) > 0)
        o.touchBar->setDefaultItemIdentifiers(identifiers);
    auto document = this->document();
    auto desk = document ? document->selectedDesk() : nullptr;
    // No document and no desk both count as no selected canvas, so the desk bar appears in those
    // cases too.
    const size_t selected = desk ? desk->selectedCanvases().size() : 0;
    // Filled only while a Bézier or a text is edited in a single selected canvas. It is handed
    // over at the end in every case, so that leaving the editing also takes Done off the Escape
    // key.
    QString escape;
    if (selected == 0) {
        o.touchBarLeftGroup->setGroupTouchBar(o.touchBarForDesk);
        o.touchBarCenterGroup->setGroupTouchBar(empty);
    } else if (selected == 1 && !editedBezier() && !editedText()) {
        auto canvas = desk->singleSelectedCanvas();
        // If the desk returns no single canvas, this counts as an empty selection and the canvas
        // settings are shown.
        const bool hasSelection = canvas && !canvas->selection().isEmpty();
        o.touchBarLeftGroup->setGroupTouchBar(o.touchBarForSingleCanvas);
        o.touchBarCenterGroup->setGroupTouchBar(hasSelection ? o.touchBarForShapeActions
                                                             : o.touchBarForCanvasSettings);
    } else if (selected == 1) {
        // While text is edited only the Escape key changes; both groups keep the bars they had
        // before.
        if (editedBezier()) {
            o.touchBarLeftGroup->setGroupTouchBar(empty);
            o.touchBarCenterGroup->setGroupTouchBar(o.touchBarForBezierEditing);
        }
        escape = kDoneEditing;
    } else {
        // The settings bar suits several canvases as well, because a picked background is applied
        // to every selected one. The editing state is not looked at in this branch.
        o.touchBarLeftGroup->setGroupTouchBar(o.touchBarForMultipleCanvases);
        o.touchBarCenterGroup->setGroupTouchBar(o.touchBarForCanvasSettings);
    }
    o.touchBar->setEscapeKeyReplacementItemIdentifier(escape);
}

void DLCanvasView::updateTouchBarCanvasSettings()
{
    if (!m_touchBar.colorPicker)
        return;
    auto document = this->document();
    auto desk = document ? document->selectedDesk() : nullptr;
    std::shared_ptr<DLCanvas> first;
    // The walk follows the desk's order, not the order of selection. With canvases A, B and C, of
    // which C and then B were selected, the picker shows B's colour.
    if (desk)
        for (const auto& canvas : desk->canvases())
            if (desk->selectedCanvases().contains(canvas)) {
                first = canvas;
                break;
            }
    // A canvas without a background (a clear one) shows white, as none does.
    platform::Color color = platform::Color::whiteColor();
    // Only an alpha of zero falls back to white; a half-transparent background is shown as it is.
    if (first && first->backgroundColor().alphaComponent() > 0)
        color = first->backgroundColor();
    m_touchBar.colorPicker->setColor(color);
}

// Builds the item list anew from the selection and then sets the states of the visibility and
// distribution controls. Visibility is always listed first; two graphics that can be both grouped
// and aligned give visibility, group, align.
void DLCanvasView::updateTouchBarShapeActions()
{
    TouchBarOutlets& o = m_touchBar;
    if (!o.touchBarForShapeActions)
        return;
    auto document = this->document();
    const auto selection = orderedSelection();
    QStringList identifiers{QStringLiteral("shapeVisibility")};
    if (document) {
        // Group and ungroup never show together. A single graphic that can be ungrouped gets
        // ungroup; with two groups selected the size test fails, and group is offered if the
        // document permits it.
        if (document->canUngroupSelection() && selection.size() == 1)
            identifiers << QStringLiteral("shapeUngroup");
        else if (document->canGroupSelection())
            identifiers << QStringLiteral("shapeGroup");
        if (document->canAlignSelection())
            identifiers << QStringLiteral("shapeAlign");
    }
    // The editing items need exactly one graphic. The two tests are independent, so a graphic that
    // passes both gets both items.
    if (selection.size() == 1) {
        if (std::dynamic_pointer_cast<DLBezier>(selection.front()))
            identifiers << QStringLiteral("editBezier");
        if (const auto path = std::dynamic_pointer_cast<DLPathGraphic>(selection.front()); path && path->hasTextContent())
            identifiers << QStringLiteral("editText");
    }
    // The comparison includes the order. An unchanged list is not set again, so a mere state
    // update does not rebuild the bar.
    if (identifiers != o.touchBarForShapeActions->defaultItemIdentifiers())
        o.touchBarForShapeActions->setDefaultItemIdentifiers(identifiers);
    if (o.touchBarToggleVisibilityButton)
        o.touchBarToggleVisibilityButton->setOn(isAllInSelectionHidden(selection));
    // Distribution needs at least two graphics. The other two alignment controls are left as they
    // are.
    if (o.touchBarAlignDistributeControl)
        o.touchBarAlignDistributeControl->setEnabled(selection.size() > 1);
}

void DLCanvasView::updateTouchBarVertexEditing()
{
    TouchBarOutlets& o = m_touchBar;
    if (!o.touchBarForBezierEditing)
        return;
    const auto bezier = editedBezier();
    const auto path = bezier ? bezier->path() : nullptr;
    // Points are taken only if there is a Bézier with a path. The code below relies on this:
    // whenever the list is not empty, path is not null, which is why the loop and the duplicate
    // and merge tests use it without a check of their own.
    const auto points = bezier && path ? bezier->selection() : std::vector<DLBezierControlPointGizmoPtr>{};
    bool sharp = false;
    bool round = false;
    // One suitable point is enough to enable a segment. With one point that can be made sharp and
    // another that can be made round, both segments are enabled.
    for (const auto& point : points) {
        sharp = sharp || (point && path->canBeMadeSharp(*point));
        round = round || (point && path->canBeMadeRound(*point));
    }
    if (o.touchBarVertexSharpnessControl) {
        o.touchBarVertexSharpnessControl->setEnabled(sharp, 0);
        o.touchBarVertexSharpnessControl->setEnabled(round, 1);
    }
    // Duplicating needs exactly one point and merging at least two, so the two are never possible
    // at once.
    const bool duplicate = points.size() == 1 && points.front() && path->canBeDuplicatedWithOpeningPath(*points.front());
    const bool merge = points.size() >= 2 && path->isSetValidForMerging(points);
    // Extending depends on the path alone, so it can be possible with no point selected.
    const bool extend = path && path->canBeExtended();
    if (o.touchBarVertexDuplicateButton)
        o.touchBarVertexDuplicateButton->setEnabled(duplicate);
    if (o.touchBarVertexMergeButton)
        o.touchBarVertexMergeButton->setEnabled(merge);
    if (o.touchBarVertexExtendButton) {
        o.touchBarVertexExtendButton->setEnabled(extend);
        o.touchBarVertexExtendButton->setOn(bezier && bezier->wantsExtension());
    }
    // One place is shared by three buttons: extend comes before merge, and merge before duplicate.
    // Three points that could be merged on a path that can be extended still show extend.
    // Duplicate is also the fallback when nothing is possible, and then shows disabled.
    const QStringList identifiers{QStringLiteral("sharpness"), TouchBar::fixedSpaceSmallIdentifier,
                                  extend  ? QStringLiteral("extend")
                                  : merge ? QStringLiteral("merge")
                                          : QStringLiteral("duplicate")};
    if (identifiers != o.touchBarForBezierEditing->defaultItemIdentifiers())
        o.touchBarForBezierEditing->setDefaultItemIdentifiers(identifiers);
}

bool DLCanvasView::isAllInSelectionHidden(const std::vector<std::shared_ptr<DLGraphic>>& graphics)
{
    // A null entry counts as hidden, and so does an empty list as a whole.
    // touchBarToggleShapeVisibility therefore deals with an empty selection before it asks.
    return std::all_of(graphics.begin(), graphics.end(), [](const auto& g) { return !g || g->isHidden(); });
}

// ---- what other operations set ----------------------------------------------------------------------

void DLCanvasView::updateTouchBarGridAndExtendStates()
{
    // Sets just the two toggles from the model, without touching any bar's item list. No document
    // means the grid button is off, and no edited Bézier means the extend button is off.
    auto document = this->document();
    if (m_touchBar.touchBarToggleGridButton)
        m_touchBar.touchBarToggleGridButton->setOn(document && document->drawGrid());
    if (m_touchBar.touchBarVertexExtendButton) {
        const auto bezier = editedBezier();
        m_touchBar.touchBarVertexExtendButton->setOn(bezier && bezier->wantsExtension());
    }
}

void DLCanvasView::updateTouchBarDensity()
{
    auto* control = m_touchBar.touchBarDensityControl.data();
    if (!control)
        return;
    // The display mode is looked up as a tag, not used as an index: mode 3 gives segment 2 and the
    // 3x picture, mode 2 gives segment 3 and the infinite one. A negative result means that no
    // segment has this mode, and the popover then keeps its former picture.
    const int segment = control->segmentForTag(m_displayMode);
    control->setSelectedSegment(segment);
    if (m_touchBar.touchBarDensityPopover && segment >= 0)
        m_touchBar.touchBarDensityPopover->setCollapsedRepresentationImageName(control->imageNameForSegment(segment));
}

void DLCanvasView::updateTouchBarCanvasToolBezel()
{
    // The highlight follows the view's current tool, so it has to be updated when the tool changes
    // by other means than this button.
    if (m_touchBar.touchBarCreateCanvasButton)
        m_touchBar.touchBarCreateCanvasButton->setBezelHighlighted(m_tool == ToolCanvas);
}

// ---- actions ---------------------------------------------------------------------------------------------

void DLCanvasView::touchBarZoomControlTapped(TouchBarSegmentedControl& sender)
{
    // An index other than 0 or 1, such as that of no selection, does nothing.
    if (sender.selectedSegment() == 0)
        zoomOut();
    else if (sender.selectedSegment() == 1)
        zoomIn();
}

void DLCanvasView::touchBarDensitySelected(TouchBarSegmentedControl& sender)
{
    // The mode goes to the document and not to m_displayMode, which this handler leaves alone. The
    // popover closes even if there was nothing to set.
    if (auto document = this->document(); document && sender.selectedTag() >= 0)
        document->setDisplayMode(sender.selectedTag());
    if (m_touchBar.touchBarDensityPopover)
        m_touchBar.touchBarDensityPopover->dismissPopover();
}

void DLCanvasView::touchBarCreateCanvas()
{
    // This only picks the tool; no canvas is made at this point.
    setTool(ToolCanvas);
}

void DLCanvasView::touchBarPickedCanvasBackgroundColor(ColorPickerTouchBarItem& sender)
{
    auto document = this->document();
    auto desk = document ? document->selectedDesk() : nullptr;
    if (!desk || desk->selectedCanvases().isEmpty())
        return;
    // A copy of the selection, so the loop runs over a fixed set even if a change of background
    // affects what the desk has selected.
    const auto canvases = desk->selectedCanvases();
    // The bracket lasts until the function returns and so spans the changes to all the canvases.
    // It comes after the early return, which also ensures that the document is not null, since a
    // desk was found through it.
    DLChangeBracket bracket(*document);
    for (const auto& canvas : canvases)
        canvas->setBackgroundColor(sender.color());
}

void DLCanvasView::touchBarToggleGrid(TouchBarButton& sender)
{
    if (auto document = this->document())
        document->setDrawGrid(sender.isOn());
}

void DLCanvasView::touchBarCreateShape(TouchBarButton& sender)
{
    // The tag is the tool from the builder's table, so this handler needs no case for each shape.
    setTool(sender.tag());
    if (m_touchBar.createShapePopover)
        m_touchBar.createShapePopover->dismissPopover();
}

void DLCanvasView::touchBarArrangeCanvases(TouchBarSegmentedControl& sender)
{
    auto document = this->document();
    auto desk = document ? document->selectedDesk() : nullptr;
    // The tag is tested before the cast, because a tag of -1 would turn into a huge unsigned
    // number.
    if (desk && sender.selectedTag() >= 0)
        desk->alignCanvases(desk->selectedCanvases(), quint64(sender.selectedTag()));
    if (m_touchBar.arrangePopover)
        m_touchBar.arrangePopover->dismissPopover();
}

void DLCanvasView::touchBarToggleShapeVisibility()
{
    auto document = this->document();
    const auto selection = orderedSelection();
    if (!document || selection.empty())
        return;
    // The direction is decided once for the whole selection, before anything changes. If one of
    // three graphics is hidden, the first press hides all three and the next one shows them all.
    const bool hide = !isAllInSelectionHidden(selection);
    DLChangeBracket bracket(*document);
    for (const auto& graphic : selection)
        graphic->setIsHidden(hide);
}

void DLCanvasView::touchBarGroupSelection()
{
    if (auto document = this->document())
        document->group();
}

void DLCanvasView::touchBarUngroupSelection()
{
    if (auto document = this->document())
        document->ungroup();
}

void DLCanvasView::touchBarAlign(TouchBarSegmentedControl& sender)
{
    using Command = void (DLDocument::*)();
    // The position in this table is the segment's tag: 0 to 2 align vertically, 3 to 5
    // horizontally, 6 and 7 distribute. Tag 5, for example, runs alignToRight.
    static const Command kCommands[] = {
        &DLDocument::alignToTop,  &DLDocument::alignToCenterVertically,   &DLDocument::alignToBottom,
        &DLDocument::alignToLeft, &DLDocument::alignToCenterHorizontally, &DLDocument::alignToRight,
        &DLDocument::distributeVertically, &DLDocument::distributeHorizontally,
    };
    const qint64 tag = sender.selectedTag();
    // The range test keeps a tag of no selection, or one beyond the table's eight commands, from
    // being used as an index.
    if (auto document = this->document(); document && tag >= 0 && tag < qint64(std::size(kCommands)))
        ((*document).*kCommands[tag])();
    if (m_touchBar.shapeAlignPopover)
        m_touchBar.shapeAlignPopover->dismissPopover();
}

void DLCanvasView::touchBarMakeVertexSharpOrRound(TouchBarSegmentedControl& sender)
{
    const auto bezier = editedBezier();
    if (!bezier)
        return;
    // Goes by the segment index, in the order in which updateTouchBarVertexEditing enables the
    // segments: sharp is 0 and round is 1.
    if (sender.selectedSegment() == 0)
        bezier->makePointsSharp();
    else if (sender.selectedSegment() == 1)
        bezier->makePointsRound();
}

void DLCanvasView::touchBarDuplicateVertexAndOpenPath()
{
    const auto bezier = editedBezier();
    if (!bezier)
        return;
    const auto points = bezier->selection();
    // Only the first selected point is used. The button is enabled for a selection of exactly one,
    // but the list may be empty by the time this runs.
    if (!points.empty())
        bezier->duplicatePointAndOpenPathForGizmo(points.front());
}

void DLCanvasView::touchBarMergeVertexes()
{
    if (const auto bezier = editedBezier())
        bezier->mergePoints();
}

void DLCanvasView::touchBarExtendPath()
{
    const auto bezier = editedBezier();
    if (!bezier)
        return;
    // The Bézier's own flag decides, not the button's state, so the press flips what is really in
    // force. The magnets for editing are cleared only when extension is switched off; the hovers
    // and the view are refreshed either way.
    if (bezier->wantsExtension()) {
        bezier->setWantsExtension(false);
        bezier->clearStaticMagnetsForEditing();
    } else {
        bezier->setWantsExtension(true);
    }
    refreshHovers();
    refresh();
}
