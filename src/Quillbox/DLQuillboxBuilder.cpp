/*
 * Converts the document model into a graph of QB objects: documents hold desks, desks hold
 * canvases, and canvases hold the items and symbols they use. DLQuillboxBuilder finds a conversion
 * for an object by its class name, runs it and remembers the result; the conversions call back
 * into the builder for whatever their object refers to, so shared objects are converted once. A
 * change set, when given, limits only the heavy parts, image data and canvas backgrounds, while
 * names, values and structure are written in either case. The helpers of DLQuillbox supply item
 * types, value ranges and image bytes.
 */
#include "Quillbox/DLQuillboxBuilder.h"

#include "Quillbox/QBDocument.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"
#include "Quillbox/QBX/QBXBytecode.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "foundation/ApplicationInfo.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLFrameParameterRect.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Value;

// Registered as well, because conversionForClass tests candidates against this class.
DL_DEFINE_CLASS(DLQuillboxConversion)

std::shared_ptr<QBObject> DLQuillboxConversion::quillboxWithBuilder(const platform::ObjectPtr&,
                                                                    DLQuillboxBuilder&) const
{
    // The base converts nothing; the builder passes the null on and does not store it.
    return nullptr;
}

namespace {

// Stands for "no limit" in the value ranges below.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One instance per conversion class, made on first use and kept until the program ends.
// conversionForClass relies on that lifetime when it returns a plain pointer.
template <class T>
platform::ObjectPtr sharedConversion()
{
    static const std::shared_ptr<T> instance = std::make_shared<T>();
    return instance;
}

// Registers the class with sharedConversion as its factory, so createInstance() gives the shared
// instance instead of a new one.
#define DL_DEFINE_QUILLBOX_CONVERSION(Class) \
    DL_DEFINE_CLASS(Class, [](auto& c) { c.factory(&sharedConversion<Class>); })

// Declares a conversion without any fields. Since one instance serves every builder, state that
// belongs to a single build has to live in the builder passed in.
#define DL_DECLARE_QUILLBOX_CONVERSION(Class)                                                            \
    class Class : public DLQuillboxConversion {                                                          \
        DL_OBJECT(Class, DLQuillboxConversion)                                                           \
                                                                                                         \
    public:                                                                                              \
        std::shared_ptr<QBObject> quillboxWithBuilder(const platform::ObjectPtr& object,                 \
                                                      DLQuillboxBuilder& builder) const override;        \
    };

} // namespace

// The names are part of the lookup: what follows "DLQuillbox_" must be the model class's name
// without its first two letters. A new conversion needs both a declaration here and a definition
// below, or the registry will not find it.
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Document)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Desk)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Canvas)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Color)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Gradient)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Shadow)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Image)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Variable)
DL_DECLARE_QUILLBOX_CONVERSION(DLQuillbox_Frame)

DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Document)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Desk)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Canvas)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Color)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Gradient)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Shadow)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Image)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Variable)
DL_DEFINE_QUILLBOX_CONVERSION(DLQuillbox_Frame)

// ---- the builder ---------------------------------------------------------------------------

std::unique_ptr<DLQuillboxBuilder> DLQuillboxBuilder::builderForFullDocument()
{
    // Without changes the build is full, and scale 0 switches off the preferred-scale test in
    // dataWithScale, so each scale the image has is written.
    return std::make_unique<DLQuillboxBuilder>(nullptr, 0);
}

std::unique_ptr<DLQuillboxBuilder> DLQuillboxBuilder::builderWithChanges(
    const std::shared_ptr<DLDocumentChanges>& changes, double preferredImageScale)
{
    return std::make_unique<DLQuillboxBuilder>(changes, preferredImageScale);
}

DLQuillboxBuilder::DLQuillboxBuilder(const std::shared_ptr<DLDocumentChanges>& changes, double preferredImageScale)
    : m_preferredImageScale(preferredImageScale)
{
    // Goes through the setter so that the two derived sets are filled along with m_changes.
    setChanges(changes);
}

DLQuillboxBuilder::~DLQuillboxBuilder() = default;

void DLQuillboxBuilder::setChanges(const std::shared_ptr<DLDocumentChanges>& changes)
{
    // The sets below are derived from the changes and are emptied first, so nothing from an
    // earlier change set survives, even when the new one is null.
    m_changes = changes;
    m_changedImages = {};
    m_changedCanvasBackgrounds = {};
    if (!changes)
        return;
    // An image counts as changed when either its name or its value did, so a renamed image has its
    // data written again. Library items of other kinds are passed over, as they have no bulky data
    // to hold back.
    for (const auto* items : {&changes->libraryItemsWithChangedName(), &changes->libraryItemsWithChangedValue()})
        for (const auto& item : *items)
            if (auto image = std::dynamic_pointer_cast<DLImage>(item))
                m_changedImages.insert(image);
    // Likewise, a canvas that was only renamed has its background image written again.
    for (const auto* canvases : {&changes->canvasesWithChangedName(), &changes->canvasesWithChangedBackgroundImage()})
        for (const auto& canvas : *canvases)
            m_changedCanvasBackgrounds.insert(canvas);
}

bool DLQuillboxBuilder::shouldBuildIncrementalQuillbox() const
{
    // False without a change set; such a builder makes the full form instead.
    return m_changes && shouldBuildQuillboxForChanges(*m_changes);
}

// Any single listed change is enough. A new kind of change has to be added to this list, or it
// will not by itself lead to an incremental build.
bool DLQuillboxBuilder::shouldBuildQuillboxForChanges(const DLDocumentChanges& c)
{
    return c.metadataDidChange() || c.selectedDeskDidChange() || c.desksStructureDidChange() ||
           !c.desksWithChangedName().isEmpty() || !c.desksWithChangedStructure().isEmpty() ||
           !c.desksWithChangedSelectedCanvas().isEmpty() || !c.canvasesWithInvalidatedSymbolCache().isEmpty() ||
           !c.canvasesWithChangedBackgroundImage().isEmpty() || c.libraryChangedUsageStructure() ||
           c.libraryChangedColorsHierarchy() || !c.libraryItemsWithChangedName().isEmpty() ||
           !c.libraryItemsWithChangedValue().isEmpty() || !c.libraryItemsWithChangedUsage().isEmpty() ||
           !c.variablesWithChangedKind().isEmpty() || !c.libraryClassesWithChangedStructure().isEmpty();
}

// Walks from the object's own class up through its superclasses and takes the first conversion
// found, so a subclass without one of its own uses that of its nearest ancestor.
const DLQuillboxConversion* DLQuillboxBuilder::conversionForClass(const platform::ClassInfo& info)
{
    for (const platform::ClassInfo* c = &info; c; c = c->superclass()) {
        const QString& name = c->name();
        // Two characters or fewer would leave nothing after the prefix is cut, and the lookup
        // would ask for the bare "DLQuillbox_".
        if (name.size() <= 2)
            continue;
        // For example, DLCanvas is looked up as DLQuillbox_Canvas.
        const platform::ClassInfo* conversion =
            platform::ClassRegistry::shared().classNamed(QStringLiteral("DLQuillbox_") + name.mid(2));
        // The static_cast below depends on this test: a registered class that merely has a fitting
        // name is ignored and the walk goes on.
        if (conversion && conversion->isSubclassOf(DLQuillboxConversion::staticClassInfo()))
            // The registry hands out each conversion's one shared instance.
            return static_cast<const DLQuillboxConversion*>(conversion->createInstance().get());
    }
    // No class on the way up has a portable form. Canvas conversion uses this answer to pass over
    // such items quietly, whereas quillboxFromObject reports it.
    return nullptr;
}

// The one path by which model objects become QB objects. It is re-entered by the conversions it
// runs, so the table and the in-progress set can change during a call.
std::shared_ptr<QBObject> DLQuillboxBuilder::quillboxFromObject(const platform::ObjectPtr& object)
{
    if (!object)
        return nullptr;
    const platform::ObjectKey key = object->objectKey();
    // A second request gets the same QB object back, so a colour used by a gradient and listed by
    // a canvas is one shared object in the result.
    if (const auto it = m_objectsTable.constFind(key); it != m_objectsTable.constEnd())
        return it->second;
    const DLQuillboxConversion* conversion = conversionForClass(object->classInfo());
    if (!conversion) {
        platform::softAssertionFailed(object->className());
        return nullptr;
    }
    // The entry exists only once the conversion returns: an object reached
    // again from inside its own conversion (symbols of a damaged document
    // that draw each other) is left out there instead of recursing forever.
    if (m_inProgress.contains(key))
        return nullptr;
    // Say canvas A draws B and B draws A. Converting A asks for B, which asks for A, finds it in
    // progress and gets null. B is then finished and stored without A, and A goes on to include B.
    m_inProgress.insert(key);
    std::shared_ptr<QBObject> result = conversion->quillboxWithBuilder(object, *this);
    // Has to happen whether or not there is a result, or later requests for the object would be
    // taken for recursion.
    m_inProgress.remove(key);
    // A null result is not stored, so the object is tried again at the next request.
    if (result)
        m_objectsTable.insert(key, {object, result});
    return result;
}

std::shared_ptr<QBObject> DLQuillboxBuilder::quillboxFromParameter(const DLSymbolParameter& parameter)
{
    // Takes the same path as any other object, so a parameter's object shares its table entry with
    // other uses of it.
    return quillboxFromObject(parameter.object());
}

std::vector<std::shared_ptr<QBObject>> DLQuillboxBuilder::quillboxsFromArray(
    const std::vector<platform::ObjectPtr>& objects)
{
    return quillboxsOfClass<QBObject>(objects);
}

// ---- per-class parts -----------------------------------------------------------------------

QByteArray DLQuillbox::dataWithScale(const DLImage& image, double scale, const DLQuillboxBuilder& builder)
{
    // An incremental build carries bytes only for images in the changed set. A null array means
    // "nothing for this scale", which the image conversion tests for.
    if (!builder.shouldBuildFullQuillbox() && !builder.changedImages().contains(&image))
        return QByteArray();
    // With a preferred scale only the best match for it is let through. If the best available
    // scale for 2 is 2, then scale 1 differs by 1 and is refused, and scale 2 passes; an image
    // whose best is 1 passes at 1 instead. The tolerance avoids comparing doubles for equality.
    if (builder.preferredImageScale() > 0 &&
        std::abs(image.scaleOfBestAvailableImageWithScale(builder.preferredImageScale()) - scale) >= 0.001)
        return QByteArray();
    const auto resource = image.imageResourceWithScale(scale);
    return resource ? resource->data() : QByteArray();
}

// The type numbers for variables; frames, colours, gradients, shadows and images pass theirs
// directly in their conversions. These numbers are part of the output, so changing one changes
// what a reader sees.
qint64 DLQuillbox::itemTypeForKind(int kind)
{
    switch (kind) {
    case DLVariable::KindNumber:
    case DLVariable::KindPercent:
    case DLVariable::KindFraction:
        // These three kinds share a type and differ only in their range: unbounded, 0 to 100, and
        // 0 to 1.
        return 220;
    case DLVariable::KindAngle:
        return 221;
    case DLVariable::KindText:
        return 223;
    case DLVariable::KindCondition:
        return 222;
    case DLVariable::KindPoint:
        return 226;
    case DLVariable::KindSize:
        return 227;
    case DLVariable::KindRectangle:
        return 225;
    default:
        // A kind not listed here gets type 0, and the two functions below give it no limits.
        return 0;
    }
}

// Lower limits by kind. The value has the form the variable's own value takes: a number, a truth
// value, a point, a size or a rectangle. Keep its cases in step with itemMaximumValueForKind.
platform::Value DLQuillbox::itemMinimumValueForKind(int kind)
{
    switch (kind) {
    case DLVariable::KindNumber:
    case DLVariable::KindAngle:
        return Value(-kInfinity);
    case DLVariable::KindPercent:
    case DLVariable::KindFraction:
        return Value(qint64(0));
    case DLVariable::KindCondition:
        return Value(false);
    case DLVariable::KindPoint:
        return Value(QBPoint::pointWithX(-kInfinity, -kInfinity));
    case DLVariable::KindSize:
        // Sizes start at 1 by 1, so zero and negative extents fall outside the range.
        return Value(QBSize::sizeWithWidth(1, 1));
    case DLVariable::KindRectangle:
        // The origin may lie anywhere; only the width and height have a lower limit.
        return Value(QBRect::rectWithX(-kInfinity, -kInfinity, 1, 1));
    default:
        // Text ends up here: it has no order to bound, so the limit is an empty value.
        return Value();
    }
}

platform::Value DLQuillbox::itemMaximumValueForKind(int kind)
{
    switch (kind) {
    case DLVariable::KindNumber:
    case DLVariable::KindAngle:
        return Value(kInfinity);
    // Percent and fraction both start at 0 and part here: a half is 50 in the one and 0.5 in the
    // other.
    case DLVariable::KindPercent:
        return Value(qint64(100));
    case DLVariable::KindFraction:
        return Value(qint64(1));
    case DLVariable::KindCondition:
        return Value(true);
    case DLVariable::KindPoint:
        return Value(QBPoint::pointWithX(kInfinity, kInfinity));
    case DLVariable::KindSize:
        return Value(QBSize::sizeWithWidth(kInfinity, kInfinity));
    case DLVariable::KindRectangle:
        return Value(QBRect::rectWithX(kInfinity, kInfinity, kInfinity, kInfinity));
    default:
        return Value();
    }
}

namespace {

// Turns an untouched default text into an empty string. Only an exact match counts: "ProjectName"
// becomes empty, while "ProjectName 2" is kept.
QString unlessPlaceholder(const QString& value, const char* placeholder)
{
    return value == QLatin1String(placeholder) ? QString(QLatin1String("")) : value;
}

// Picks the items used as style classes, in library order. Null entries, items with another usage
// and items that convert to nothing are left out, so the result can be shorter than the input and
// positions do not correspond.
template <class Item>
QBItemArray styleClassItems(const std::vector<std::shared_ptr<Item>>& items, DLQuillboxBuilder& builder)
{
    QBItemArray out;
    for (const auto& item : items)
        if (item && item->usage() == DLLibraryItem::UsageStyleClass)
            if (auto q = builder.quillboxFromObjectAs<QBItem>(item))
                out.push_back(std::move(q));
    return out;
}

// Leaves the minimum and maximum unset; the variable and frame conversions add theirs afterwards.
QBItemPtr item(const QString& name, const platform::Value& value, qint64 type)
{
    auto out = QBObject::create<QBItem>();
    out->setName(name);
    out->setValue(value);
    out->setType(type);
    return out;
}

} // namespace

std::shared_ptr<QBObject> DLQuillbox_Document::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                   DLQuillboxBuilder& builder) const
{
    // The unchecked cast rests on the lookup by class name, which picks this conversion for
    // DLDocument and its subclasses. The same holds for the other conversions.
    auto document = std::static_pointer_cast<DLDocument>(object);
    auto out = QBObject::create<QBDocument>();
    out->setUUID(document->UUID());
    const QUrl url = document->fileURL();
    // Only the last path component is written, not the directory; a document without a file URL
    // gets an empty name.
    out->setFileName(url.isEmpty() ? QString() : QFileInfo(url.toLocalFile()).fileName());
    out->setDocumentVersion(DLCurrentDocumentVersion);
    out->setAppName(QStringLiteral("Drawlume"));
    out->setAppVersion(DLBundleVersionNumber());
    out->setLooksmithName(unlessPlaceholder(document->looksmithName(), "LooksmithName"));
    out->setProjectName(unlessPlaceholder(document->projectName(), "ProjectName"));
    out->setAuthorName(unlessPlaceholder(document->authorName(), "AuthorName"));
    out->setCompanyName(unlessPlaceholder(document->companyName(), "CompanyName"));
    // A document without a library leaves these four lists unset.
    if (const auto& library = document->library()) {
        out->setColors(styleClassItems(library->colors(), builder));
        out->setGradients(styleClassItems(library->gradients(), builder));
        out->setShadows(styleClassItems(library->shadows(), builder));
        out->setImages(styleClassItems(library->images(), builder));
    }
    // Converting the desks pulls in their canvases and everything those use. Items already
    // converted for the lists above come from the table.
    out->setDesks(builder.quillboxsOfClass<QBDesk>(document->desks()));
    return out;
}

std::shared_ptr<QBObject> DLQuillbox_Desk::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                               DLQuillboxBuilder& builder) const
{
    auto desk = std::static_pointer_cast<DLDesk>(object);
    auto out = QBObject::create<QBDesk>();
    out->setName(desk->name());
    // Each canvas goes through the builder, so one already converted as a symbol of another canvas
    // is the same object here.
    out->setCanvases(builder.quillboxsOfClass<QBCanvas>(desk->canvases()));
    return out;
}

std::shared_ptr<QBObject> DLQuillbox_Canvas::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                 DLQuillboxBuilder& builder) const
{
    auto canvas = std::static_pointer_cast<DLCanvas>(object);
    auto out = QBObject::create<QBCanvas>();
    out->setName(canvas->name());
    out->setSize(QBSize::sizeWithCGSize(canvas->size()));
    out->setOrigin(QBPoint::pointWithCGPoint(canvas->origin()));
    out->setIsVerticalAxisDownwards(canvas->isFlipped());
    out->setBytecode(canvas->symbolBytecode());

    // Keeps the order of the canvas's parameters; null ones and those that do not convert to an
    // item are dropped.
    QBItemArray arguments;
    for (const auto& parameter : canvas->symbolParameters())
        if (parameter)
            if (auto q = std::dynamic_pointer_cast<QBItem>(builder.quillboxFromParameter(*parameter)))
                arguments.push_back(std::move(q));
    out->setArguments(arguments);

    // Lists the library items the canvas needs, including those reached through the symbols it
    // uses.
    QBItemArray external;
    for (const auto& used : canvas->allTransitivelyUsedLibraryItems()) {
        const qint64 usage = used->usage();
        const bool isImage = std::dynamic_pointer_cast<DLImage>(used) != nullptr;
        // Kinds without a portable form (fonts) have nothing a program asks
        // its host for: they are passed over rather than reported.
        if (!DLQuillboxBuilder::conversionForClass(used->classInfo()))
            continue;
        // Style-class items of every convertible kind are listed, but of the local ones only
        // images: a local image gets in, a local colour does not.
        if (usage == DLLibraryItem::UsageStyleClass || (usage == DLLibraryItem::UsageLocal && isImage))
            if (auto q = builder.quillboxFromObjectAs<QBItem>(used))
                external.push_back(std::move(q));
    }
    out->setExternalItems(external);

    // Recursion into the canvases drawn as symbols; the in-progress set in quillboxFromObject ends
    // it when they form a cycle.
    out->setSymbols(builder.quillboxsOfClass<QBCanvas>(canvas->usedSymbolProviders()));
    if (const auto frame = canvas->symbolFrameParameter())
        out->setRootFrame(std::dynamic_pointer_cast<QBItem>(builder.quillboxFromParameter(*frame)));

    out->setBackgroundColor(QBColor::colorWithNSColor(canvas->backgroundColor()));
    out->setShouldDrawBackgroundImage(canvas->useBackgroundImage());
    // In an incremental build the picture is written only for canvases in the changed set. The
    // flag above and the offset below are written regardless, so a missing picture here does not
    // mean that the canvas has none.
    if (builder.shouldBuildFullQuillbox() || builder.changedCanvasBackgrounds().contains(canvas.get()))
        out->setBackgroundImage(QBImage::imageWithNSImage(canvas->backgroundImage().get()));
    out->setBackgroundImageOffset(QBPoint::pointWithX(canvas->backgroundOffsetX(), canvas->backgroundOffsetY()));

    // Usage is a set of bits; this tests the one with value 2 and ignores the rest.
    const bool usedAsImage = canvas->usage() & 2;
    // Mode 1 gives the original form only, mode 2 the tinted form only, and any other mode both. A
    // canvas not used as an image has both flags false.
    out->setIsUsedAsOriginalImage(usedAsImage && canvas->imageRenderingMode() != 2);
    out->setIsUsedAsTintedImage(usedAsImage && canvas->imageRenderingMode() != 1);
    // Tiling needs a scissors mode in force as well as resizing mode 0; with scissors mode 0 the
    // resizing mode has no effect here.
    out->setIsResizedByTiling(canvas->scissorsMode() != 0 && canvas->resizingMode() == 0);
    // The effective positions are the insets in force: left and right under
    // bit 1 of the scissors mode, top and bottom under bit 2, else 0.
    out->setCapInsets(QBEdgeInsets::insetsWithTop(canvas->capTopEffectivePosition(),
                                                  canvas->capLeftEffectivePosition(),
                                                  canvas->capBottomEffectivePosition(),
                                                  canvas->capRightEffectivePosition()));
    return out;
}

// A colour refers to no other object, so the builder is not needed. Gradients and shadows take the
// QBColor back out of the item made here.
std::shared_ptr<QBObject> DLQuillbox_Color::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                DLQuillboxBuilder&) const
{
    auto color = std::static_pointer_cast<DLColor>(object);
    // The effective colour: the basic one, or what a derived colour derives.
    return item(color->name(), Value(QBColor::colorWithNSColor(color->nsColor())), 228);
}

std::shared_ptr<QBObject> DLQuillbox_Gradient::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                   DLQuillboxBuilder& builder) const
{
    auto gradient = std::static_pointer_cast<DLGradient>(object);
    auto value = QBObject::create<QBGradient>();
    for (const auto& step : gradient->allGradientStepsIncludingLinearitiesInMiddle(false)) {
        if (!step)
            continue;
        // The step's colour is converted as a library item of its own and only its value is used,
        // so its name does not appear in the gradient.
        auto stepItem = builder.quillboxFromObjectAs<QBItem>(step->color());
        // A step whose colour does not convert is still added, with a null colour, so the
        // remaining steps keep their number and locations.
        value->addColor(stepItem ? stepItem->value().objectAs<QBColor>() : nullptr, step->location());
    }
    return item(gradient->name(), Value(value), 229);
}

std::shared_ptr<QBObject> DLQuillbox_Shadow::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                 DLQuillboxBuilder& builder) const
{
    auto shadow = std::static_pointer_cast<DLShadow>(object);
    auto value = QBObject::create<QBShadow>();
    // Without a convertible colour the base colour stays unset, but the offset, alpha and radius
    // are still written.
    if (auto colorItem = builder.quillboxFromObjectAs<QBItem>(shadow->color()))
        value->setBaseColor(colorItem->value().objectAs<QBColor>());
    value->setOffset(QBPoint::pointWithOffsetAsCGSize(shadow->sizeOffsetForNSShadow()));
    // The shadow's own opacity travels beside the colour and is not multiplied into it here.
    value->setAlpha(shadow->opacity());
    value->setRadius(shadow->blurRadius());
    return item(shadow->name(), Value(value), 230);
}

std::shared_ptr<QBObject> DLQuillbox_Image::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                DLQuillboxBuilder& builder) const
{
    auto image = std::static_pointer_cast<DLImage>(object);
    auto value = QBObject::create<QBImage>();
    value->setSize(QBSize::sizeWithCGSize(image->size()));
    // Tries each scale separately. An unchanged image in an incremental build gets no data at any
    // of them, yet its item still carries name and size.
    for (const double scale : {1.0, 2.0, 3.0}) {
        const QByteArray data = DLQuillbox::dataWithScale(*image, scale, builder);
        // Tests for null rather than empty: null is how dataWithScale says that a scale is to be
        // left out.
        if (!data.isNull())
            value->setData(data, scale);
    }
    return item(image->name(), Value(value), 231);
}

std::shared_ptr<QBObject> DLQuillbox_Variable::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                   DLQuillboxBuilder&) const
{
    auto variable = std::static_pointer_cast<DLVariable>(object);
    const int kind = variable->kind();
    // Stays empty for kinds the switch does not list; such a variable is still written, with its
    // name and type 0.
    Value value;
    switch (kind) {
    case DLVariable::KindNumber:
    case DLVariable::KindPercent:
    case DLVariable::KindFraction:
    case DLVariable::KindAngle:
        // The four numeric kinds are all read as doubles; the type and limits set below tell them
        // apart.
        value = Value(variable->doubleValue());
        break;
    case DLVariable::KindText:
        value = Value(variable->stringValue());
        break;
    case DLVariable::KindCondition:
        value = Value(variable->boolValue());
        break;
    case DLVariable::KindPoint:
        value = Value(QBPoint::pointWithCGPoint(variable->pointValue()));
        break;
    case DLVariable::KindSize:
        value = Value(QBSize::sizeWithCGSize(variable->sizeValue()));
        break;
    case DLVariable::KindRectangle:
        // A rectangle variable without a value is written as the zero rectangle, so rectValue() is
        // read only when there is something to read.
        value = Value(variable->value().isNull() ? QBRect::zero() : QBRect::rectWithCGRect(variable->rectValue()));
        break;
    default:
        break;
    }
    auto out = item(variable->name(), value, DLQuillbox::itemTypeForKind(kind));
    // The limits come from the kind alone; the value is not clamped to them.
    out->setMin(DLQuillbox::itemMinimumValueForKind(kind));
    out->setMax(DLQuillbox::itemMaximumValueForKind(kind));
    return out;
}

std::shared_ptr<QBObject> DLQuillbox_Frame::quillboxWithBuilder(const platform::ObjectPtr& object,
                                                                DLQuillboxBuilder&) const
{
    auto frame = std::static_pointer_cast<DLFrame>(object);
    // Takes the rectangle from DLFrameParameterRect, not directly from a field of the frame.
    const platform::Rect rect = DLFrameParameterRect(*frame);
    auto out = item(frame->name(),
                    Value(QBRect::rectWithX(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height)), 224);
    // Asks the frame for its smallest valid size when offered unlimited room, so the answer is not
    // held down by the rectangle it has now.
    const platform::Size minimum =
        frame->minimalValidSizeForProposedRect(platform::Rect(0, 0, kInfinity, kInfinity), false, false);
    // The limits concern the size: the origin is 0, 0 in both, while width and height run from the
    // frame's smallest valid size to infinity.
    out->setMin(Value(QBRect::rectWithX(0, 0, minimum.width, minimum.height)));
    out->setMax(Value(QBRect::rectWithX(0, 0, kInfinity, kInfinity)));
    return out;
}
