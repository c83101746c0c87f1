// Forms, soft masks, tiling patterns and marked content: the parts of a
// content stream that are scanned as child contents or change what the
// layers painted next receive.
#include "import/DLPDFContent.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"
#include "platform/StackSpace.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives an empty string for a missing or differently typed value, so every name comparison below
// fails cleanly instead of matching converted text.
QString nameOf(const platform::Value& value)
{
    return value.type() == platform::Value::Type::String ? value.toString() : QString();
}

// Used for the text of log messages. Data is read as Latin-1 because each byte then yields exactly
// one character, whatever the bytes are.
QString textOf(const platform::Value& value)
{
    if (value.type() == platform::Value::Type::Data)
        return QString::fromLatin1(value.toData());
    return value.toString();
}

} // namespace

namespace {

// The one slot shared by all contents. Being a local static, it is built on first use, so
// setImageMaker works even when called during static initialisation. It holds an empty function
// until then.
DLPDFContent::ImageMaker& installedImageMaker()
{
    static DLPDFContent::ImageMaker maker;
    return maker;
}

} // namespace

void DLPDFContent::setImageMaker(ImageMaker maker)
{
    installedImageMaker() = std::move(maker);
}

const DLPDFContent::ImageMaker& DLPDFContent::imageMaker()
{
    return installedImageMaker();
}

std::shared_ptr<DLPDFImageLayer> DLPDFContent::imageLayerFromData(const QByteArray& data,
                                                                  const platform::ValueDictionary& dictionary)
{
    // Without an installed maker the result is null. The test is needed because calling an empty
    // std::function throws.
    const ImageMaker& maker = imageMaker();
    return maker ? maker(*this, data, dictionary) : nullptr;
}

bool DLPDFContent::isFormXObject(const DLPDFStream& stream)
{
    return nameOf(stream.dictionary().value(QStringLiteral("Subtype"))) == QLatin1String("Form");
}

bool DLPDFContent::isImageXObject(const DLPDFStream& stream)
{
    return nameOf(stream.dictionary().value(QStringLiteral("Subtype"))) == QLatin1String("Image");
}

// Gate for the form and tiling pattern operations, asked inside the operation, just before the
// child content is made. A refusal means the child is skipped while the scan of this content goes
// on; both refusals that concern the stream itself are reported on the page.
bool DLPDFContent::mayScanChild(const DLPDFStream& stream)
{
    // A stopped session refuses without a report of its own.
    if (m_session->stopped)
        return false;
    const std::uint64_t identity = stream.underlying().identity();
    const std::vector<std::uint64_t>& chain = m_session->streams;
    // Finds cycles by identity: with 7 and 12 in the chain, stream 12 is refused and stream 9 goes
    // on. Identity 0 is not compared, so such streams are bounded only by the nesting check below.
    if (identity != 0 && std::find(chain.begin(), chain.end(), identity) != chain.end()) {
        m_page->reportLimitedSupport(QStringLiteral("forms and patterns that draw themselves"));
        return false;
    }
    const int maximum = m_session->limits.maximumPDFContentNesting;
    // The level tested is the child's. With a maximum of 10, a content at level 9 may still open a
    // child at level 10, but one at level 10 may not. The stack test can refuse earlier, since
    // each level scans inside the scan of its parent.
    if (m_nestingLevel + 1 > maximum || !platform::stackHasRoom()) {
        m_page->reportLimitedSupport(QStringLiteral("forms and patterns nested over %1 deep").arg(maximum));
        return false;
    }
    return true;
}

void DLPDFContent::loadFormXObject(const std::shared_ptr<DLPDFStream>& form,
                                   std::function<void(const std::shared_ptr<DLPDFGroupLayer>&, bool)> handler)
{
    DL_PRECONDITION(form && isFormXObject(*form));
    // The lambda owns the form through its shared pointer and works on the content it is handed.
    // The handler runs only after the child has been scanned, with the finished root and a flag
    // that is true for a form that is not a transparency group.
    addOperation([form, handler = std::move(handler)](DLPDFContent& content) {
        if (!content.mayScanChild(*form))
            return;
        bool transparency = false;
        const platform::Value group = form->dictionary().value(QStringLiteral("Group"));
        if (group.type() == platform::Value::Type::Dictionary) {
            const platform::ValueDictionary& attributes = group.toDictionary();
            // Only a Group dictionary whose S is Transparency counts; any other Group leaves the
            // form a plain one. Knockout is merely reported, and the form is still imported.
            transparency = nameOf(attributes.value(QStringLiteral("S"))) == QLatin1String("Transparency");
            const platform::Value knockout = attributes.value(QStringLiteral("K"));
            if (transparency && knockout.isNumber() && knockout.toBool())
                content.page()->reportUnsupportedFeature(QStringLiteral("Knockout Attribute"));
        }
        std::shared_ptr<DLPDFContent> child = contentWithPage(content.page(), form, &content, false);
        if (transparency) {
            // A transparency group is composed on its own first, so its content starts with normal
            // blending (code 0), full opacity and no mask. The opacity of its use goes on the root
            // afterwards: if 0.5 also stayed in the child's fill, a filled shape would end at
            // 0.25.
            DLPDFGraphicsState& state = *child->graphicsState();
            state.setBlendMode(0);
            state.stroke().setOpacity(1);
            state.fill().setOpacity(1);
            state.setMask(nullptr);
        } else {
            // The layers of a plain form are painted as part of the surrounding content, so the
            // child takes over the current shadow. This must precede the scan, which creates those
            // layers.
            child->setShadow(content.shadow());
        }
        child->scan();
        const std::shared_ptr<DLPDFGroupLayer>& root = child->rootGroupLayer();
        // The bounding-box clip is dropped; the form shows with the fill opacity of its use.
        root->setClip(nullptr);
        root->setOpacity(content.graphicsState()->fill().opacity());
        if (handler)
            handler(root, !transparency);
    });
}

void DLPDFContent::applyMaskXObject(const platform::Value& object)
{
    // Three outcomes lead to beginGroupWithMask: a form through the handler once it is scanned, an
    // image at once, and everything else with no mask.
    auto stream = object.objectAs<DLPDFStream>();
    if (stream && isFormXObject(*stream)) {
        loadFormXObject(stream, [this](const std::shared_ptr<DLPDFGroupLayer>& root, bool) { beginGroupWithMask(root); });
        return;
    }
    if (stream && isImageXObject(*stream)) {
        // The mask is passed as a group, so a single image is wrapped in one of its own.
        auto group = DLPDFGroupLayer::layer();
        group->mutableSublayers().push_back(imageLayerFromImageXObject(*stream));
        beginGroupWithMask(group);
        return;
    }
    // Anything else masks nothing: the layers that follow are not masked.
    beginGroupWithMask(nullptr);
}

std::shared_ptr<DLPDFStream> DLPDFContent::tilingPatternForName(const std::optional<QString>& name, bool* colored)
{
    // Cleared first, so every failing path below leaves the caller with false.
    if (colored)
        *colored = false;
    // A missing name, a missing Pattern dictionary and an unknown entry all leave this value null,
    // and so meet at the one report at the end.
    platform::Value value;
    if (name) {
        const platform::Value patterns = m_resources.value(QStringLiteral("Pattern"));
        if (patterns.type() == platform::Value::Type::Dictionary)
            value = patterns.toDictionary().value(*name);
    }
    auto stream = value.objectAs<DLPDFStream>();
    if (stream) {
        const platform::ValueDictionary& dictionary = stream->dictionary();
        const platform::Value type = dictionary.value(QStringLiteral("PatternType"));
        // In PDF, pattern type 1 is a tiling pattern and type 2 a shading pattern. Only type 1 is
        // returned from here; a shading pattern ends in the report like a missing one.
        if (type.isNumber() && type.toDouble() == 1) {
            const platform::Value paintType = dictionary.value(QStringLiteral("PaintType"));
            // Paint type 1 means the pattern brings its own colours. A missing or non-numeric
            // PaintType counts as uncoloured.
            if (colored)
                *colored = paintType.isNumber() && paintType.toDouble() == 1;
            return stream;
        }
    }
    m_page->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
    return nullptr;
}

void DLPDFContent::loadTilingPattern(const std::shared_ptr<DLPDFStream>& pattern,
                                     const std::optional<platform::Color>& color, DLPDFPaint* paint)
{
    // Accepts the null result of tilingPatternForName, so a pattern that was not found leaves the
    // paint as it is.
    if (!pattern || !paint)
        return;
    // The paint belongs to a graphics state of this content: keep that state alive until the scan.
    std::shared_ptr<DLPDFGraphicsState> owner = m_graphicsState;
    // The paint is a plain pointer into the state that is current now, and capturing that state is
    // what keeps it valid. A paint from another state would not be protected by this capture.
    addOperation([pattern, color, paint, owner](DLPDFContent& content) {
        if (!content.mayScanChild(*pattern))
            return;
        std::shared_ptr<DLPDFContent> child = contentWithPage(content.page(), pattern, &content, true);
        // Frame, colour and step are known before the scan, the layer only after it. When
        // mayScanChild refuses the pattern, none of them is changed.
        paint->setPatternFrame(child->rect());
        paint->setPatternColor(color);
        const platform::ValueDictionary& dictionary = pattern->dictionary();
        const platform::Value xStep = dictionary.value(QStringLiteral("XStep"));
        const platform::Value yStep = dictionary.value(QStringLiteral("YStep"));
        // A missing or non-numeric step becomes 0 on its axis alone; the other axis keeps its
        // value.
        paint->setPatternStep(platform::Point{xStep.isNumber() ? xStep.toDouble() : 0,
                                              yStep.isNumber() ? yStep.toDouble() : 0});
        child->scan();
        paint->setPatternLayer(child->rootGroupLayer());
    });
}

// ---- Marked content ------------------------------------------------------------------

std::shared_ptr<const DLPDFMark> DLPDFContent::mark(const QString& tag,
                                                    const std::optional<platform::ValueDictionary>& properties)
{
    // Creates the mark under the innermost open one without opening it; beginMark is what puts it
    // on the stack.
    return DLPDFMark::markWithParent(m_marks.empty() ? nullptr : m_marks.back(), tag, properties);
}

std::shared_ptr<const DLPDFMark> DLPDFContent::beginMark(const QString& tag,
                                                         const std::optional<platform::ValueDictionary>& properties)
{
    std::shared_ptr<const DLPDFMark> opened = mark(tag, properties);
    // Marks are a chain through their parents: its depth is bounded like the saved states'.
    const int maximum = m_session->limits.maximumPDFStateDepth;
    // Tested before the push, so the stack never grows past the maximum here: with a limit of 3,
    // the fourth nested mark stops the scan. That mark is still returned to the caller but is not
    // on the stack, so endMark will not return it.
    if (qsizetype(m_marks.size()) >= qsizetype(maximum)) {
        stopScanWithIssue(QStringLiteral("marked-content sequences nested over %1 deep").arg(maximum));
        return opened;
    }
    m_marks.push_back(opened);
    return opened;
}

std::shared_ptr<const DLPDFMark> DLPDFContent::endMark()
{
    // An end without a matching beginning yields null and leaves the stack untouched.
    if (m_marks.empty())
        return nullptr;
    std::shared_ptr<const DLPDFMark> closed = m_marks.back();
    m_marks.pop_back();
    return closed;
}

bool DLPDFContent::isShadowMark(const DLPDFMark* mark) const
{
    // Marks with another tag or without properties are ordinary content and are turned down
    // without a log entry.
    if (!mark || mark->tag() != QLatin1String("AAPL:Style") || !mark->properties())
        return false;
    const platform::ValueDictionary& properties = *mark->properties();
    const platform::Value listType = properties.value(QStringLiteral("Type"));
    // Type is optional: absent is accepted, but a present one must match. The Type of the Style
    // dictionary below follows the same rule.
    if (!listType.isNull() && nameOf(listType) != QLatin1String("PropertyList")) {
        DLPDFLogImportError(QStringLiteral("Marked content has wrong Property List type %1").arg(DLPDFQuoted(textOf(listType))));
        return false;
    }
    const platform::Value style = properties.value(QStringLiteral("Style"));
    if (style.type() != platform::Value::Type::Dictionary)
        return false;
    const platform::Value styleType = style.toDictionary().value(QStringLiteral("Type"));
    if (!styleType.isNull() && nameOf(styleType) != QLatin1String("Style")) {
        DLPDFLogImportError(QStringLiteral("Apple Style dictionary has wrong type %1").arg(DLPDFQuoted(textOf(styleType))));
        return false;
    }
    const platform::Value subtype = style.toDictionary().value(QStringLiteral("Subtype"));
    // Unlike the types above, Subtype is required: a missing one compares as an empty name, and is
    // logged and refused.
    if (nameOf(subtype) != QLatin1String("Shadow")) {
        DLPDFLogImportError(QStringLiteral("Unsupported Apple Style subtype %1").arg(DLPDFQuoted(textOf(subtype))));
        return false;
    }
    return true;
}

bool DLPDFContent::isShadowPlaceholderMark(const DLPDFMark* mark)
{
    // Judged by the tag alone; the properties are not looked at.
    return mark && mark->tag() == QLatin1String("AAPL:StyleContent");
}

std::optional<platform::Shadow> DLPDFContent::shadowFromMark(const DLPDFMark* mark) const
{
    // This check also guarantees that the properties exist and that Style is a dictionary, which
    // the next statement relies on without testing again.
    if (!isShadowMark(mark))
        return std::nullopt;
    return shadowFromAppleStyle(mark->properties()->value(QStringLiteral("Style")).toDictionary());
}

platform::Shadow DLPDFContent::shadowFromAppleStyle(const platform::ValueDictionary& style) const
{
    // Each part falls back separately: no colour when the space or its components do not resolve,
    // a zero offset, a zero radius. A shadow is therefore returned even from an incomplete style.
    std::optional<platform::Color> color;
    if (std::optional<DLPDFColorSpace> space = colorSpaceFromObject(style.value(QStringLiteral("ColorSpace")))) {
        std::vector<double> components;
        const platform::Value values = style.value(QStringLiteral("Color"));
        if (values.type() == platform::Value::Type::Array) {
            // A component that is not a number becomes 0 rather than being dropped, so the later
            // ones keep their positions: 0.2, a name, 0.4 reads as 0.2, 0, 0.4.
            for (const platform::Value& component : values.toArray())
                components.push_back(component.isNumber() ? component.toDouble() : 0);
        }
        if (std::optional<DLPDFColor> resolved = space->colorWithComponents(components))
            color = resolved->color();
    }
    const platform::Value radius = style.value(QStringLiteral("Radius"));
    platform::Size offset{0, 0};
    const platform::Value offsets = style.value(QStringLiteral("Offset"));
    // Only an array of exactly two entries is used, which also keeps the two index accesses below
    // in range.
    if (offsets.type() == platform::Value::Type::Array && offsets.toArray().size() == 2) {
        const platform::ValueArray& items = offsets.toArray();
        offset = platform::Size{items[0].toDouble(), items[1].toDouble()};
    }
    return shadowWithColor(color, offset, radius.isNumber() ? radius.toDouble() : 0);
}

platform::Shadow DLPDFContent::shadowWithColor(const std::optional<platform::Color>& color, platform::Size offset,
                                               double radius)
{
    return platform::Shadow(color, offset, radius);
}
