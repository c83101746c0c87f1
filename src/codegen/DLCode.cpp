#include "codegen/DLCode.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "codegen/targets/DLCodeOSXSwift.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeSVG.h"
#include "codegen/targets/DLCodeHTMLCSS.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGraphicKind.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <vector>

DL_DEFINE_CLASS(DLCode)

namespace {

const QString kIndentLevel = QStringLiteral("    ");

} // namespace

DLCodeTargetFactories& DLCode::targetFactories()
{
    // The generators built into the program install themselves here first.
    static DLCodeTargetFactories factories = [] {
        DLCodeTargetFactories installed;
        installObjectiveCTargetFactories(installed);
        installSwiftTargetFactories(installed);
        installCanvasJavaScriptTargetFactories(installed);
        installSVGTargetFactories(installed);
        installHTMLCSSTargetFactory(installed);
        installIOSMonoTouchTargetFactory(installed);
        installRulegraftTargetFactory(installed);
        return installed;
    }();
    return factories;
}

std::shared_ptr<DLCode> DLCode::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                              const std::shared_ptr<DLLibrary>& library, quint64 operatingSystem,
                                              qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion,
                                              qint64 swiftVersion, qint64 resolutionBehavior,
                                              const QString& looksmithIdentifier)
{
    const DLCodeTargetFactories& f = targetFactories();
    switch (operatingSystem) {
    case DLDocument::TargetOSXObjectiveC:
        if (f.osxObjectiveC)
            return f.osxObjectiveC(canvas, selection, library, memoryManagement, osxVersion, looksmithIdentifier);
        break;
    case DLDocument::TargetIOSObjectiveC:
        if (f.iosObjectiveC)
            return f.iosObjectiveC(canvas, selection, library, memoryManagement, iosVersion, looksmithIdentifier);
        break;
    case DLDocument::TargetIOSMonoTouch:
        if (f.iosMonoTouch)
            return f.iosMonoTouch(canvas, selection, library, looksmithIdentifier, iosVersion);
        break;
    case DLDocument::TargetJavaScript:
        if (f.canvasJavaScript)
            return f.canvasJavaScript(canvas, selection, library, resolutionBehavior, looksmithIdentifier);
        break;
    case DLDocument::TargetHTMLCSS:
        if (f.htmlCSS)
            return f.htmlCSS(canvas, selection, library);
        break;
    case DLDocument::TargetSVG:
        if (f.svg)
            return f.svg(canvas, selection, library);
        break;
    case DLDocument::TargetOSXSwift:
        // The Swift code is written for one fixed desktop version.
        if (f.osxSwift)
            return f.osxSwift(canvas, selection, library, looksmithIdentifier, 120, swiftVersion);
        break;
    case DLDocument::TargetIOSSwift:
        if (f.iosSwift)
            return f.iosSwift(canvas, selection, library, looksmithIdentifier, 90, swiftVersion);
        break;
    case DLDocument::TargetAndroidJava:
    case DLDocument::TargetAndroidDrawables:
        if (f.rulegraft)
            return f.rulegraft(canvas);
        break;
    default:
        break;
    }
    return nullptr;
}

void DLCode::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                            const std::shared_ptr<DLLibrary>& library)
{
    // One walk over the canvas serves every list: a canvas of thousands of
    // graphics is otherwise walked once per list.
    initWithCanvasGraphics(canvas, selection, library, canvas ? canvas->allGraphics() : GraphicList());
}

void DLCode::initWithCanvasGraphics(const std::shared_ptr<DLCanvas>& canvas, Selection selection,
                                    const std::shared_ptr<DLLibrary>& library, const GraphicList& all)
{
    m_canvas = canvas;
    m_library = library;
    m_warnings.clear();
    m_groupsOptimizedAway.clear();

    DLGraphicKindMemo kinds;
    Selection widened = std::move(selection);
    if (canvas) {
        // The graphics that selected frames resize come along.
        GraphicList selectedFrames;
        for (const auto& graphic : all)
            if (graphic && kinds.kindOf(*graphic) == DLGraphicKind::Frame && widened.contains(graphic))
                selectedFrames.push_back(graphic);
        for (const auto& graphic : allGraphicsDependingOnSomeOfFrames(selectedFrames))
            widened.insert(graphic);
    }
    // A selected clipping graphic brings its group, and a selected group
    // all its visible content. Each step looks at the members the set had
    // before it; what a step adds goes to the end.
    const std::size_t beforeClips = widened.size();
    for (std::size_t i = 0; i < beforeClips; ++i) {
        const GraphicPtr graphic = widened.at(i);
        const auto group = graphic->group();
        if (group && group->clip() == graphic)
            widened.insert(group);
    }
    const std::size_t beforeGroups = widened.size();
    for (std::size_t i = 0; i < beforeGroups; ++i) {
        const GraphicPtr graphic = widened.at(i);
        // The memo answers for the graphics' few classes: no cast that fails
        // for every shape.
        if (kinds.kindOf(*graphic) != DLGraphicKind::Group)
            continue;
        for (const auto& member : static_cast<const DLGroup&>(*graphic).allNonHiddenGraphicsRecursive())
            widened.insert(member);
    }
    m_selection = std::move(widened);
    m_indentString.clear();

    m_graphics.clear();
    m_shapes.clear();
    m_frames.clear();
    // The selected non-hidden graphics in canvas order; the shapes among
    // them; the groups, then the frames. At most as many as selected: the
    // lists grow once.
    const std::size_t most = std::min(all.size(), m_selection.size());
    m_graphics.reserve(most);
    m_shapes.reserve(most);
    GraphicList selectedFrames;
    // A graphic is transitively non-hidden when it is not hidden and its
    // group is transitively non-hidden. The list holds a group's members one
    // after another, so the answer for the last group asked is kept: each
    // graphic then asks only itself, not its whole chain of groups.
    const DLGroup* lastGroup = nullptr;
    bool lastGroupNonHidden = false;
    for (const auto& graphic : all) {
        if (graphic->isHidden())
            continue;
        if (const auto group = graphic->group()) {
            if (group.get() != lastGroup) {
                lastGroup = group.get();
                lastGroupNonHidden = group->isTransitivelyNonHidden();
            }
            if (!lastGroupNonHidden)
                continue;
        }
        if (!m_selection.contains(graphic))
            continue;
        m_graphics.push_back(graphic);
        const DLGraphicKind kind = kinds.kindOf(*graphic);
        const bool isGroup = kind == DLGraphicKind::Group;
        const bool isFrame = kind == DLGraphicKind::Frame;
        if (!isGroup && !isFrame)
            m_shapes.push_back(graphic);
        if (isGroup)
            m_frames.push_back(graphic);
        if (isFrame)
            selectedFrames.push_back(graphic);
    }
    m_frames.insert(m_frames.end(), selectedFrames.begin(), selectedFrames.end());

    m_rootFrames.clear();
    m_childrenOfFrame.clear();
    m_frameOfGraphic.clear();
    m_optimizedFrameForFrame.clear();
    m_resources = platform::ValueDictionary();
    m_resources.insert(QStringLiteral("main"), platform::Value(QString()));
    m_imageFileOwners.clear();
}

DLCode::GraphicPtr DLCode::frameOfGraphic(const DLGraphic& graphic) const
{
    return m_frameOfGraphic.value(graphic.key());
}

DLCode::GraphicList DLCode::allGraphicsDependingOnSomeOfFrames(const GraphicList& frames) const
{
    if (!m_canvas || frames.empty())
        return {};
    // Frame key to the graphics that depend on it, in canvas order.
    QHash<platform::ObjectKey, GraphicList> dependants;
    for (const auto& graphic : m_canvas->allNonHiddenGraphics()) {
        if (!graphic)
            continue;
        for (const platform::ObjectKey frameKey : keysOfFramesBoundToGraphic(*graphic))
            dependants[frameKey].push_back(graphic);
        if (const auto parent = graphic->autoresizingFrameIgnoringAutoresizingInProgress())
            dependants[parent->key()].push_back(graphic);
    }

    GraphicList result;
    GraphicList stack;
    for (const auto& frame : frames)
        if (frame)
            stack.push_back(frame);
    // Frames do not enclose each other in a cycle; a damaged document that
    // says otherwise still ends the walk, since each frame is expanded once.
    QSet<platform::ObjectKey> expanded;
    while (!stack.empty()) {
        const GraphicPtr frame = stack.back();
        stack.pop_back();
        if (expanded.contains(frame->key()))
            continue;
        expanded.insert(frame->key());
        const auto it = dependants.constFind(frame->key());
        if (it == dependants.constEnd())
            continue;
        for (const auto& dependant : it.value()) {
            result.push_back(dependant);
            if (dynamic_cast<const DLFrame*>(dependant.get()))
                stack.push_back(dependant);
        }
    }
    return result;
}

QList<platform::ObjectKey> DLCode::keysOfFramesBoundToGraphic(const DLGraphic&) const
{
    // Control points bound to frames come with the Bézier graphic.
    return {};
}

namespace {

// The flags a group has when it adds nothing to the placement of its
// children: fixed to the left and top of a frame, and not stretching.
bool hasPlainResizingFlags(const DLRectangularGraphic& group)
{
    return !group.flexibleMinX() && group.flexibleMaxX() && group.flexibleMinY() && !group.flexibleMaxY()
        && (group.frameCompatibility() == 1 || (!group.flexibleWidth() && !group.flexibleHeight()));
}

} // namespace

void DLCode::updateUsedFrames()
{
    // 1. The frames graphics are placed in (and those Bézier points are
    // bound to), and each graphic's placement. Step 2 reads the placements
    // of groups only, from the table; the others wait in a list for step 3,
    // which sets every graphic's entry (a table entry made and removed
    // again for each of a canvas's shapes was most of the time here).
    Selection usedFrames;
    DLGraphicKindMemo kinds;
    std::vector<GraphicPtr> placements;
    placements.reserve(m_graphics.size());
    const DLGraphic* lastUsedFrame = nullptr;
    for (const auto& graphic : m_graphics) {
        if (graphic->frameCompatibility() == 2) {
            const QList<platform::ObjectKey> boundKeys = keysOfFramesBoundToGraphic(*graphic);
            if (!boundKeys.isEmpty())
                for (const auto& frame : m_frames)
                    if (boundKeys.contains(frame->key())) {
                        usedFrames.insert(frame);
                        lastUsedFrame = frame.get();
                    }
        }
        GraphicPtr parent = graphic->autoresizingFrameIgnoringAutoresizingInProgress();
        if (kinds.kindOf(*graphic) == DLGraphicKind::Group) {
            if (parent)
                m_frameOfGraphic.insert(graphic->key(), parent);
            else
                m_frameOfGraphic.remove(graphic->key());
        }
        // Siblings share their frame: it is in the set already.
        if (parent && parent.get() != lastUsedFrame) {
            usedFrames.insert(parent);
            lastUsedFrame = parent.get();
        }
        placements.push_back(std::move(parent));
    }

    // 2. The frame that stands for each selected group or frame.
    for (const auto& frame : m_frames) {
        GraphicPtr optimized;
        if (dynamic_cast<const DLFrame*>(frame.get())) {
            optimized = frame;
        } else if (dynamic_cast<const DLGroup*>(frame.get())) {
            GraphicPtr current = frame;
            while (current) {
                const auto* group = static_cast<const DLRectangularGraphic*>(current.get());
                if (group->needsTransformation())
                    break;  // carries its own transformation: no frame stands for it
                const GraphicPtr parent = m_frameOfGraphic.value(current->key());
                const bool parentIsGroup = dynamic_cast<const DLGroup*>(parent.get()) != nullptr;
                if (parent && m_selection.contains(parent) && !parentIsGroup && !hasPlainResizingFlags(*group)) {
                    optimized = current;
                    break;
                }
                m_groupsOptimizedAway.insert(current->key());
                current = parent;
                if (!parentIsGroup) {
                    optimized = parent;
                    break;
                }
            }
        }
        if (optimized && m_selection.contains(optimized))
            m_optimizedFrameForFrame.insert(frame->key(), optimized);
        else
            m_optimizedFrameForFrame.remove(frame->key());
    }

    // 3. Each graphic moves to the frame that stands for its placement frame.
    for (std::size_t i = 0; i < m_graphics.size(); ++i) {
        const GraphicPtr& graphic = m_graphics[i];
        const GraphicPtr& placement = placements[i];
        const GraphicPtr optimized = placement ? m_optimizedFrameForFrame.value(placement->key()) : GraphicPtr();
        if (optimized)
            m_frameOfGraphic.insert(graphic->key(), optimized);
        else
            m_frameOfGraphic.remove(graphic->key());
    }

    // 4. The frames the code declares.
    m_optimizedUsedFrames.clear();
    for (const auto& used : usedFrames)
        m_optimizedUsedFrames.insert(m_optimizedFrameForFrame.value(used->key()));

    // 5. Their tree, each level in reverse canvas order.
    m_rootFrames.clear();
    m_childrenOfFrame.clear();
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        const GraphicPtr& declared = *it;
        if (!m_optimizedUsedFrames.contains(declared))
            continue;
        if (const GraphicPtr parent = frameOfGraphic(*declared))
            m_childrenOfFrame[parent->key()].push_back(declared);
        else
            m_rootFrames.push_back(declared);
    }
}

void DLCode::indent()
{
    m_indentString.prepend(kIndentLevel);
}

void DLCode::dedent()
{
    DL_SOFT_ASSERT(m_indentString.size() >= kIndentLevel.size(), QStringLiteral("Dedent without indentation"));
    m_indentString.remove(0, kIndentLevel.size());
}

void DLCode::addWarningWithMessage(const QString& message, const DLCodeWarning::Objects& affectedObjects,
                                   bool coalesce)
{
    auto warning = DLCodeWarning::warningWithMessage(message, affectedObjects);
    if (coalesce)
        m_warnings = DLCodeWarning::coalesceWarning(warning, std::move(m_warnings));
    else
        m_warnings.push_back(warning);
}

void DLCode::addToResourcesImage(const std::shared_ptr<DLImage>& image)
{
    if (!image || image->usage() == DLLibraryItem::UsageParameter)
        return;
    const QString url = urlForImage(*image, 1, isWebTarget());
    if (m_resources.contains(url)) {
        // Written already; by another image only when a damaged document
        // gives two images one identifier. The first one's files stay.
        const auto owner = m_imageFileOwners.value(url);
        if (owner && owner->key() != image->key()) {
            DLCodeWarning::Objects both;
            both.insert(owner);
            both.insert(image);
            addWarningWithMessage(
                QStringLiteral("Several images have the identifier \"%1\"; only the first one's files are written.")
                    .arg(image->identifier()),
                both, true);
        }
        return;
    }
    m_imageFileOwners.insert(url, image);
    if (image->imageResources().empty()) {
        DLCodeWarning::Objects affected;
        affected.insert(image);
        addWarningWithMessage(QStringLiteral("Missing images for all resolutions."), affected, false);
    }
    m_resources.insert(url, platform::Value(image->imageDataWithScale(1)));
    for (const auto& resource : image->imageResources()) {
        if (!resource || DLNearlyEqual(resource->scale(), 1))
            continue;
        m_resources.insert(urlForImage(*image, resource->scale(), isWebTarget()), platform::Value(resource->data()));
    }
}

QString DLCode::urlForImage(const DLImage& image, double scale, bool isWebTarget)
{
    QString suffix;
    if (!DLNearlyEqual(scale, 1))
        suffix = (isWebTarget ? QStringLiteral("_") : QStringLiteral("@")) + platform::formatFixed(scale, 0)
            + QStringLiteral("x");
    return QStringLiteral("images/%1%2.%3").arg(image.identifier(), suffix, image.extensionForScale(scale));
}

double DLCode::flipAwareAngle(double angle, bool isFlipped)
{
    return isFlipped ? -angle : angle;
}

double DLCode::flipAwareSmallAngle(double angle, bool isFlipped)
{
    if (!isFlipped)
        return angle;
    double a = 360 - angle;
    if (a > 360 || DLNearlyEqual(a, 360))
        a -= 360;
    if (a > 180 || DLNearlyEqual(a, 180))
        a -= 360;
    if (DLNearlyEqual(a, -180))
        return 180;
    return a;
}

platform::Point DLCode::originAwarePointForPoint(platform::Point point, bool isFlipped)
{
    return isFlipped ? platform::Point{point.x, -point.y} : point;
}
