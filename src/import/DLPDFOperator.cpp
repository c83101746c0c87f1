/*
 * Carries out the operators of a PDF content stream on the DLPDFContent being built, and words
 * operands, colours and geometry for logs and descriptions. The builders pair each symbol with a
 * callback and a handler; addToTable registers the callback's function, and
 * handleOperatorForCallbackName finds the operator again by the callback's name and runs the
 * handler. Handlers take their operands from the content's stack, last one first, then change the
 * graphics state, the current path, the text run or the layers. Compound operators push operands
 * back and invoke simpler ones. Whatever is left on the stack is logged and dropped before the
 * next operator.
 */
#include "import/DLPDFOperator.h"

#include "import/DLPDFColorNames.h"
#include "import/DLPDFContent.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFOperatorSupport.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <numbers>

// ---- Text forms ---------------------------------------------------------------------

QString DLPDFNumberText(double number)
{
    return DLPDFFormatNumber(number);
}

// Takes radians and shows degrees: pi / 2 is turned into 90 before it is formatted.
QString DLPDFAngleText(double radians)
{
    return DLPDFNumberText(radians / std::numbers::pi * 180) + QStringLiteral("\u00B0");
}

// The suffix follows both numbers, not the pair: scales of 2 and 3 with the suffix of
// DLPDFScaleText read {2×, 3×}.
QString DLPDFPairText(const QString& first, const QString& second, const QString& suffix)
{
    return QStringLiteral("{") + first + suffix + QStringLiteral(", ") + second + suffix + QStringLiteral("}");
}

QString DLPDFPointText(platform::Point point)
{
    return DLPDFPairText(DLPDFNumberText(point.x), DLPDFNumberText(point.y));
}

QString DLPDFSizeText(platform::Size size)
{
    return DLPDFPairText(DLPDFNumberText(size.width), DLPDFNumberText(size.height));
}

QString DLPDFScaleText(platform::Size scale)
{
    return DLPDFPairText(DLPDFNumberText(scale.width), DLPDFNumberText(scale.height), QStringLiteral("\u00D7"));
}

QString DLPDFRectText(const platform::Rect& rect)
{
    // Nests two pairs, origin first, then size: {{10, 20}, {300, 40}}.
    return QStringLiteral("{") + DLPDFPointText(rect.origin) + QStringLiteral(", ") + DLPDFSizeText(rect.size)
           + QStringLiteral("}");
}

QString DLPDFTransformText(const platform::AffineTransform& transform)
{
    // The angle comes from rotation(), the scales from the decomposition and the offset straight
    // from tx and ty. These are five numbers for the six of a transform, so the text is for
    // reading and can't be turned back into the matrix.
    const platform::AffineTransform::Decomposition parts = transform.decompose();
    return DLPDFAngleText(transform.rotation()) + QLatin1Char(' ')
           + DLPDFScaleText(platform::Size{parts.scaleX, parts.scaleY}) + QLatin1Char(' ')
           + DLPDFPointText(platform::Point{transform.tx, transform.ty});
}

QString DLPDFShadowText(const platform::Shadow& shadow)
{
    // A shadow without a colour reads "clear, 0%", so the offset and the blur keep their places in
    // the text.
    const std::optional<platform::Color>& color = shadow.shadowColor();
    return (color ? DLPDFNaturalName(*color) : QStringLiteral("clear")) + QStringLiteral(", ")
           + DLPDFNumberText(color ? color->alphaComponent() * 100 : 0) + QStringLiteral("%, ")
           + DLPDFSizeText(shadow.shadowOffset()) + QStringLiteral(", blur ")
           + DLPDFNumberText(shadow.shadowBlurRadius());
}

QString DLPDFPercentText(double opacity)
{
    return DLPDFNumberText(opacity * 100) + QLatin1Char('%');
}

// ---- Operators -----------------------------------------------------------------------

std::shared_ptr<DLPDFOperatorCallback> DLPDFOperatorCallback::callbackWithName(const QString& name,
                                                                               platform::PDFOperatorFunction function)
{
    return std::make_shared<DLPDFOperatorCallback>(name, function);
}

std::shared_ptr<DLPDFOperator> DLPDFOperator::makeOperator(const QString& name, const QString& symbol,
                                                           std::shared_ptr<DLPDFOperatorCallback> callback,
                                                           Handler handler)
{
    return std::make_shared<DLPDFOperator>(name, symbol, std::move(callback), std::move(handler));
}

DLPDFOperator::DLPDFOperator(const QString& name, const QString& symbol, std::shared_ptr<DLPDFOperatorCallback> callback,
                             Handler handler)
    : m_name(name), m_symbol(symbol), m_handler(std::move(handler)), m_callback(std::move(callback))
{
}

// Runs the builders in the order of the table and joins their operators into one list. The
// category is given here, from the table, so the builders need not repeat it for each operator.
std::vector<std::shared_ptr<DLPDFOperator>> DLPDFOperator::buildOperators()
{
    // The builders with their category words, listed once: a new category
    // is one more line here.
    using Builder = std::vector<std::shared_ptr<DLPDFOperator>> (*)();
    static const struct {
        const char* category;
        Builder build;
    } builders[] = {
        {"TextObject", &DLPDFOperator::buildTextObjectOperators},
        {"TextState", &DLPDFOperator::buildTextStateOperators},
        {"TextPositioning", &DLPDFOperator::buildTextPositioningOperators},
        {"TextShowing", &DLPDFOperator::buildTextShowingOperators},
        {"GraphicsState", &DLPDFOperator::buildGraphicsStateOperators},
        {"Color", &DLPDFOperator::buildColorOperators},
        {"PathConstruction", &DLPDFOperator::buildPathConstructionOperators},
        {"PathPainting", &DLPDFOperator::buildPathPaintingOperators},
        {"ClippingPath", &DLPDFOperator::buildClippingPathOperators},
        {"Shading", &DLPDFOperator::buildShadingOperators},
        {"XObject", &DLPDFOperator::buildXObjectOperators},
        {"InlineImage", &DLPDFOperator::buildInlineImageOperators},
        {"MarkedContent", &DLPDFOperator::buildMarkedContentOperators},
        {"Compatibility", &DLPDFOperator::buildCompatibilityOperators},
    };
    std::vector<std::shared_ptr<DLPDFOperator>> all;
    for (const auto& builder : builders) {
        // The vector a builder returns lives until this loop is over, so its pointers can be moved
        // out of it. The category has to be set before the move, which leaves op null.
        for (std::shared_ptr<DLPDFOperator>& op : builder.build()) {
            op->m_category = QString::fromLatin1(builder.category);
            all.push_back(std::move(op));
        }
    }
    return all;
}

// Built by the first call and kept until the program ends, so later calls share the same operator
// objects. The initialisation runs once, even when several threads make the first call together.
const std::vector<std::shared_ptr<DLPDFOperator>>& DLPDFOperator::knownOperators()
{
    static const std::vector<std::shared_ptr<DLPDFOperator>> operators = buildOperators();
    return operators;
}

// Goes through the list until a symbol fits and gives null when none does. Case counts: "W" clips
// while "w" sets the line width.
std::shared_ptr<DLPDFOperator> DLPDFOperator::operatorForSymbol(const QString& symbol)
{
    for (const std::shared_ptr<DLPDFOperator>& op : knownOperators()) {
        if (op->symbol() == symbol)
            return op;
    }
    return nullptr;
}

// Finds an operator by the name of its callback through a hash that the first call builds from
// knownOperators(). An unknown name gives a null pointer.
std::shared_ptr<DLPDFOperator> DLPDFOperator::operatorForCallbackName(const QString& name)
{
    static const QHash<QString, std::shared_ptr<DLPDFOperator>> byCallbackName = [] {
        QHash<QString, std::shared_ptr<DLPDFOperator>> map;
        // A later insert replaces an earlier one with the same key, so callback names have to be
        // unique over all the builders. The callback is used without a test, so an operator needs
        // one to be in the list.
        for (const std::shared_ptr<DLPDFOperator>& op : knownOperators())
            map.insert(op->callback()->name(), op);
        return map;
    }();
    return byCallbackName.value(name);
}

namespace {

// Names a value's type in PDF terms for the log of leftover operands. PDF names arrive here as
// String and PDF strings as Data, which is why the words seem to be swapped. Booleans count as
// numbers.
QString className(const platform::Value& value)
{
    using Type = platform::Value::Type;
    switch (value.type()) {
    case Type::Null:
        return QStringLiteral("Null");
    case Type::Bool:
    case Type::Integer:
    case Type::Real:
        return QStringLiteral("Number");
    case Type::String:
        return QStringLiteral("Name");
    case Type::Data:
        return QStringLiteral("String");
    case Type::Array:
        return QStringLiteral("Array");
    case Type::Dictionary:
        return QStringLiteral("Dictionary");
    case Type::Object:
        // A stream travels as an object inside a value, so only the cast can tell it from other
        // objects.
        return value.objectAs<DLPDFStream>() ? QStringLiteral("Stream") : QStringLiteral("Object");
    default:
        return QStringLiteral("Value");
    }
}

// The short form that stands beside className in the log. Arrays and dictionaries give only their
// number of entries, and types without a text form give an empty string.
QString valueText(const platform::Value& value)
{
    using Type = platform::Value::Type;
    switch (value.type()) {
    case Type::Bool:
    case Type::Integer:
    case Type::Real:
        return DLPDFFormatNumber(value.toDouble());
    case Type::String:
        return value.toString();
    case Type::Data:
        // PDF strings may hold any bytes. Latin-1 maps each byte to one character, so the
        // conversion can't fail, and the cut at 100 bytes keeps the log line short.
        return QString::fromLatin1(value.toData().left(100));
    case Type::Array:
        return QStringLiteral("[%1 elements]").arg(value.toArray().size());
    case Type::Dictionary:
        return QStringLiteral("<<%1 entries>>").arg(value.toDictionary().count());
    default:
        return QString();
    }
}

} // namespace

// Runs one operator from start to end: look up, invoke, clear the operand stack, do what was put
// off, and stop the scanner if asked to. The order of these steps matters, as each one relies on
// the one before being done.
void DLPDFOperator::handleOperatorForCallbackName(const QString& name, void* context)
{
    // The context comes as a bare pointer, and the cast can't check what it points to. The
    // precondition after it is the only test that it really is a DLPDFContent.
    auto* content = static_cast<DLPDFContent*>(context);
    DL_PRECONDITION(content && content->isContent());
    std::shared_ptr<DLPDFOperator> op = operatorForCallbackName(name);
    // A known operator answers with its name at least, so an empty answer means that the lookup
    // found nothing. Its operands are still cleared below.
    const QString answer = op ? op->invokeInContext(*content) : QString();
    if (answer.isEmpty())
        DLPDFLogImportError(QStringLiteral("Operator for callback %1 is unknown").arg(DLPDFQuoted(name)));
    // Operands the handler did not take never reach the next operator.
    while (std::optional<platform::Value> left = content->popObject())
        DLPDFLogImportError(QStringLiteral("Value left on stack: %1 %2").arg(className(*left), valueText(*left)));
    // Comes after the handler has returned and the stack has been emptied, so operations that were
    // put off don't find operands of this operator.
    content->executePendingOperations();
    // A handler can ask for a stop in the middle of its work; the scanner is ended only here, when
    // the operator is complete. Content without a scanner has nothing to end.
    if (content->isStopped() && content->scanner())
        content->scanner()->terminate();
}

// Lets the handler do its work and gives back a line that tells what was done. A handler that sets
// no description leaves the bare name, as in "Show Text"; one that does gives "Set Line Width: 2".
QString DLPDFOperator::invokeInContext(DLPDFContent& content) const
{
    QString description;
    if (m_handler)
        m_handler(content, &description);
    if (description.isEmpty())
        return m_name;
    return m_name + QStringLiteral(": ") + description;
}

// The scanner's table knows symbols and plain functions only, so the handler is not registered
// itself. It is reached later through the callback's name.
void DLPDFOperator::addToTable(platform::PDFOperatorTable& table) const
{
    table.add(m_symbol.toLatin1(), m_callback->function());
}

// Writes out the short keys allowed in inline images, so "BPC" becomes "BitsPerComponent". A key
// that is not in the table comes back unchanged, so full names such as "Width" pass through.
QString DLPDFOperator::keyFromInlineImageKeyAbbreviation(const QString& key)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("BPC"), QStringLiteral("BitsPerComponent")}, {QStringLiteral("CS"), QStringLiteral("ColorSpace")},
        {QStringLiteral("D"), QStringLiteral("Decode")},             {QStringLiteral("DP"), QStringLiteral("DecodeParms")},
        {QStringLiteral("F"), QStringLiteral("Filter")},             {QStringLiteral("H"), QStringLiteral("Height")},
        {QStringLiteral("IM"), QStringLiteral("ImageMask")},         {QStringLiteral("I"), QStringLiteral("Interpolate")},
        {QStringLiteral("W"), QStringLiteral("Width")},
    };
    return keys.value(key, key);
}

// Does the same for names used as values. The tables have to stay apart because "I" is
// "Interpolate" as a key but "Indexed" as a value.
QString DLPDFOperator::valueFromInlineImageValueAbbreviation(const QString& value)
{
    static const QHash<QString, QString> values{
        {QStringLiteral("G"), QStringLiteral("DeviceGray")},       {QStringLiteral("RGB"), QStringLiteral("DeviceRGB")},
        {QStringLiteral("CMYK"), QStringLiteral("DeviceCMYK")},    {QStringLiteral("I"), QStringLiteral("Indexed")},
        {QStringLiteral("AHx"), QStringLiteral("ASCIIHexDecode")}, {QStringLiteral("A85"), QStringLiteral("ASCII85Decode")},
        {QStringLiteral("LZW"), QStringLiteral("LZWDecode")},      {QStringLiteral("Fl"), QStringLiteral("FlateDecode")},
        {QStringLiteral("RL"), QStringLiteral("RunLengthDecode")}, {QStringLiteral("CCF"), QStringLiteral("CCITTFaxDecode")},
        {QStringLiteral("DCT"), QStringLiteral("DCTDecode")},
    };
    return values.value(value, value);
}

// Lists the components of a platform colour without the last one, followed by the colour's name:
// of four components, three are shown. The overload for DLPDFColor lists them all.
QString DLPDFOperator::descriptionOfColor(const std::optional<platform::Color>& color)
{
    if (!color)
        return QStringLiteral("none");
    const int count = color->numberOfComponents();
    // A negative count has to be caught before the cast, which would turn it into a huge size.
    std::vector<double> components(size_t(std::max(count, 0)));
    if (count > 0)
        color->getComponents(components.data());
    QStringList texts;
    for (int i = 0; i + 1 < count; ++i)
        texts << DLPDFNumberText(components[size_t(i)]);
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" (") + DLPDFNaturalName(*color) + QStringLiteral(")");
}

// The numbers are the components as the PDF colour holds them, while the name is found from the
// platform colour it converts to.
QString DLPDFOperator::descriptionOfColor(const std::optional<DLPDFColor>& color)
{
    if (!color)
        return QStringLiteral("none");
    QStringList texts;
    for (double component : color->components())
        texts << DLPDFNumberText(component);
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" (") + DLPDFNaturalName(color->color()) + QStringLiteral(")");
}

// ---- Builders --------------------------------------------------------------------------

namespace {

using Operators = std::vector<std::shared_ptr<DLPDFOperator>>;

QString unitsText(double value)
{
    return DLPDFNumberText(value) + QStringLiteral(" units");
}

// Refers into the graphics state that is current at the time of the call. Handlers fetch it when
// they need it; the reference should not be kept over a push or pop of the state.
DLPDFTextState& textState(DLPDFContent& content)
{
    return content.graphicsState()->text();
}

} // namespace

// BT and ET frame a text object. The baseline transform is set for as long as the object is open
// and is empty outside of it.
Operators DLPDFOperator::buildTextObjectOperators()
{
    return {
        DLPDF_OPERATOR("Begin Text", "BT", "beginTextObject",
                       [](DLPDFContent& content, QString*) {
                           // The identity is set before the run begins, so the new run doesn't
                           // start with a baseline left from earlier text.
                           textState(content).setBaselineTransform(platform::AffineTransform());
                           content.beginText();
                       }),
        DLPDF_OPERATOR("End Text", "ET", "endTextObject",
                       [](DLPDFContent& content, QString*) {
                           // The run has to end while its baseline is still there. Cleared first,
                           // the transform would be gone by the time endText() is called.
                           content.endText();
                           textState(content).setBaselineTransform(std::nullopt);
                       }),
    };
}

// These set parameters of the text state. Tr is the only one that may also end the run and begin a
// new one, because its mode decides what kind of layer the text becomes.
Operators DLPDFOperator::buildTextStateOperators()
{
    return {
        DLPDF_OPERATOR("Set Character Spacing", "Tc", "setCharacterSpacing",
                       [](DLPDFContent& content, QString* description) {
                           // The limit below works in both directions and on the value as it
                           // stands in the file: 0.5 and -0.5 are kept, 0.6 and -0.6 become 0. The
                           // description then shows the 0 that was set.
                           double spacing = content.popNumber();
                           // Wider spacing is taken as a layout trick of the producer, not as spacing.
                           if (std::fabs(spacing) > 0.5)
                               spacing = 0;
                           textState(content).setCharacterSpacing(spacing);
                           *description = unitsText(spacing);
                       }),
        DLPDF_OPERATOR("Set Word Spacing", "Tw", "setWordSpacing",
                       [](DLPDFContent& content, QString* description) {
                           // Word spacing is taken as it is, without the limit that character
                           // spacing has.
                           const double spacing = content.popNumber();
                           textState(content).setWordSpacing(spacing);
                           *description = unitsText(spacing);
                       }),
        DLPDF_OPERATOR("Set Horizontal Scaling", "Tz", "setHorizontalScaling",
                       [](DLPDFContent& content, QString* description) {
                           // The operand is in percent and the state holds a factor, so 80 is
                           // stored as 0.8. The description keeps the percentage.
                           const double percent = content.popNumber();
                           textState(content).setHorizontalScale(percent / 100);
                           *description = DLPDFNumberText(percent) + QStringLiteral("%");
                       }),
        DLPDF_OPERATOR("Set Text Leading", "TL", "setLeading",
                       [](DLPDFContent& content, QString* description) {
                           // Stored only; nothing moves until T* reads it.
                           const double leading = content.popNumber();
                           textState(content).setLeading(leading);
                           *description = unitsText(leading);
                       }),
        DLPDF_OPERATOR("Set Font", "Tf", "setFont",
                       [](DLPDFContent& content, QString* description) {
                           // The font's name is written before the size, so the size lies on top
                           // of the stack and is taken first.
                           const double size = content.popNumber();
                           const std::optional<QString> name = content.popName();
                           *description = content.useFontDictionary(content.fontDictionaryForName(name), size);
                       }),
        DLPDF_OPERATOR("Set Text Rendering Mode", "Tr", "setRenderingMode",
                       [](DLPDFContent& content, QString* description) {
                           const double mode = content.popNumber();
                           // Converting a double outside the range of int is undefined, so large
                           // values become mode 0. NaN fails the comparison and becomes 0 as well.
                           // A fraction is cut off: 2.7 gives 2.
                           const int integer = std::fabs(mode) < 1e6 ? int(mode) : 0;
                           // Clipping text and painted text make different layers: the
                           // run so far ends in the mode it was shown in.
                           const bool restart = content.text() && textState(content).isClipped()
                                                                      != DLPDFTextState::isRenderingModeClipped(integer);
                           // The run ends before the mode changes and a new one begins after it.
                           // When both modes clip, or neither does, the open run goes on through
                           // the change.
                           if (restart)
                               content.endText();
                           // From here on isClipped() answers for the new mode, so the comparison
                           // above has to be made before this line.
                           textState(content).setRenderingMode(integer);
                           if (restart)
                               content.beginText();
                           *description = DLPDFTextState::descriptionForRenderingMode(integer);
                       }),
        DLPDF_OPERATOR("Set Text Rise", "Ts", "setRise",
                       [](DLPDFContent& content, QString* description) {
                           const double rise = content.popNumber();
                           textState(content).setRise(rise);
                           *description = unitsText(rise);
                       }),
    };
}

// Td and Tm end the run, change the baseline transform and begin a new run. TD is put together
// from TL and Td, and T* stays within the run.
Operators DLPDFOperator::buildTextPositioningOperators()
{
    return {
        DLPDF_OPERATOR("Move To Next Line By", "Td", "moveToNextLineBy",
                       [](DLPDFContent& content, QString* description) {
                           // The operands are written as tx ty, so ty is on top.
                           const double ty = content.popNumber();
                           const double tx = content.popNumber();
                           // Ended first, so the text shown so far keeps the baseline it was shown
                           // with. The new run begins only when the moved transform is in place.
                           content.endText();
                           DLPDFTextState& text = textState(content);
                           // Outside a text object there is no baseline transform, and the move
                           // then starts from the identity.
                           platform::AffineTransform baseline = text.baselineTransform().value_or(platform::AffineTransform());
                           baseline.translate(tx, ty);
                           text.setBaselineTransform(baseline);
                           content.beginText();
                           *description = DLPDFPointText(platform::Point{tx, ty});
                       }),
        DLPDF_OPERATOR("Move To Next Line with Leading", "TD", "moveToNextLineWithLeading",
                       [](DLPDFContent& content, QString* description) {
                           // The same as TL with -ty and Td with both operands: "0 -14 TD" sets a
                           // leading of 14 and moves by {0, -14}. The operands are pushed in the
                           // order in which a stream would write them, since Td takes them from
                           // the end.
                           const double ty = content.popNumber();
                           const double tx = content.popNumber();
                           *description = content.pushOperandsAndInvokeOperator({platform::Value(-ty)}, "TL")
                                          + QStringLiteral(", ")
                                          + content.pushOperandsAndInvokeOperator(
                                              {platform::Value(tx), platform::Value(ty)}, "Td");
                       }),
        DLPDF_OPERATOR("Set Text Transform", "Tm", "setTextTransform",
                       [](DLPDFContent& content, QString* description) {
                           // Replaces the baseline transform, where Td moves the one that is
                           // there. What earlier Td operators added up is gone after it.
                           const platform::AffineTransform t = content.popTransform();
                           content.endText();
                           textState(content).setBaselineTransform(t);
                           content.beginText();
                           *description = DLPDFTransformText(t);
                       }),
        DLPDF_OPERATOR("Move To Next Line", "T*", "moveToNextLine",
                       [](DLPDFContent& content, QString*) {
                           // One run goes on over the lines, as paragraphs.
                           content.appendNewLine();
                           // Neither the run nor the baseline transform is replaced, unlike in Td.
                           // The distance between the lines is the leading that TL or TD set last.
                           content.setLeading(textState(content).leading(), 0);
                       }),
    };
}

// Tj and TJ add to the open run; the two quote operators are made of simpler operators and reach
// the text through Tj.
Operators DLPDFOperator::buildTextShowingOperators()
{
    return {
        DLPDF_OPERATOR("Show Text", "Tj", "showText",
                       [](DLPDFContent& content, QString*) {
                           // The operand holds character codes, not text, so the bytes are decoded
                           // before they are added to the run.
                           content.appendString(content.decodeString(content.popString()));
                       }),
        DLPDF_OPERATOR("Show Text on New Line", "'", "showTextOnNewLine",
                       [](DLPDFContent& content, QString* description) {
                           // The string is taken off before T* is invoked and pushed again for Tj.
                           // A missing string goes on as a null value, so Tj is still invoked.
                           const std::optional<QByteArray> text = content.popString();
                           *description = content.invokeOperators({"T*"}) + QStringLiteral(", ")
                                          + content.pushOperandsAndInvokeOperator(
                                              {text ? platform::Value(*text) : platform::Value()}, "Tj");
                       }),
        DLPDF_OPERATOR("Show Text on New Line with Spacing", "\"", "showTextOnNewLineWithSpacing",
                       [](DLPDFContent& content, QString* description) {
                           // The stream writes word spacing, character spacing and string in this
                           // order, so they come off the stack the other way round.
                           const std::optional<QByteArray> text = content.popString();
                           const double characterSpacing = content.popNumber();
                           const double wordSpacing = content.popNumber();
                           QStringList parts;
                           // Each invocation is a statement of its own, which fixes the order:
                           // both spacings have to be in the state before the text is shown. They
                           // stay in effect afterwards, as if Tw and Tc had been written out.
                           parts << content.pushOperandsAndInvokeOperator({platform::Value(wordSpacing)}, "Tw");
                           parts << content.pushOperandsAndInvokeOperator({platform::Value(characterSpacing)}, "Tc");
                           parts << content.pushOperandsAndInvokeOperator(
                               {text ? platform::Value(*text) : platform::Value()}, "'");
                           *description = parts.join(QStringLiteral(", "));
                       }),
        DLPDF_OPERATOR("Show Text with Individual Spacing", "TJ", "showTextWithIndividualSpacing",
                       [](DLPDFContent& content, QString*) {
                           const std::optional<platform::Value> operand = content.popObject();
                           // Without an array there is nothing to show. The description stays
                           // empty, and the answer is the operator's name alone.
                           if (!operand || operand->type() != platform::Value::Type::Array)
                               return;
                           for (const platform::Value& element : operand->toArray()) {
                               // Strings and numbers come mixed in the array. Strings are shown
                               // like the operand of Tj, numbers shift what follows, and elements
                               // of other types are passed over.
                               if (element.type() == platform::Value::Type::Data) {
                                   content.appendString(content.decodeString(element.toData()));
                               } else if (element.isNumber() && std::isfinite(element.toDouble())) {
                                   // Adjustments of half a thousandth of an em or less are rounding.
                                   const double adjustment = element.toDouble();
                                   // Adjustments are in thousandths of the text scale and count
                                   // against the direction of writing, hence the division by
                                   // -1000. At a scale width of 12, -250 adds a space of 3 and 250
                                   // takes 3 back.
                                   if (std::fabs(adjustment) > 0.5)
                                       content.appendSpace(textState(content).scale().width * (adjustment / -1000));
                               }
                           }
                       }),
    };
}

// q and Q save and restore the state; the others change single values of the current one. Where a
// number has to become an integer or a list, unusable input is replaced here before it is stored.
Operators DLPDFOperator::buildGraphicsStateOperators()
{
    return {
        DLPDF_OPERATOR("Save Graphics State", "q", "saveState",
                       [](DLPDFContent& content, QString*) { content.pushGraphicsState(); }),
        DLPDF_OPERATOR("Restore Graphics State", "Q", "restoreState",
                       [](DLPDFContent& content, QString*) { content.popGraphicsState(); }),
        DLPDF_OPERATOR("Concat CTM", "cm", "concatCTM",
                       [](DLPDFContent& content, QString* description) {
                           // The new matrix applies before the one in effect, so it works in the
                           // current coordinates: under a scale of 2, a translation by 10 moves
                           // what follows by 20 on the outside. The description shows the operand,
                           // not the product, even if the product is refused.
                           const platform::AffineTransform t = content.popTransform();
                           const platform::AffineTransform combined =
                               content.graphicsState()->transform().prepended(t);
                           // A product past double's range would carry infinities into every layer.
                           if (combined.isFinite())
                               content.graphicsState()->mutableTransform() = combined;
                           else
                               DLPDFLogImportError(QStringLiteral("Transform out of range is ignored."));
                           *description = DLPDFTransformText(t);
                       }),
        DLPDF_OPERATOR("Set Line Width", "w", "setLineWidth",
                       [](DLPDFContent& content, QString* description) {
                           const double width = content.popNumber();
                           content.graphicsState()->setLineWidth(width);
                           *description = DLPDFNumberText(width);
                       }),
        DLPDF_OPERATOR("Set Line Cap", "J", "setLineCap",
                       [](DLPDFContent& content, QString* description) {
                           const double cap = content.popNumber();
                           // The test has to come before the cast, because converting a negative,
                           // NaN or too large double to an unsigned integer is undefined. Such
                           // values become 0, and 1.9 becomes 1. The description is read back from
                           // the state, so it tells what was stored.
                           content.graphicsState()->setLineCap(cap >= 0 && cap < 1e9 ? std::uint64_t(cap) : 0);
                           *description = DLPDFGraphicsState::descriptionForLineCap(content.graphicsState()->lineCap());
                       }),
        DLPDF_OPERATOR("Set Line Join", "j", "setLineJoin",
                       [](DLPDFContent& content, QString* description) {
                           const double join = content.popNumber();
                           // Goes by the same range rule as the line cap.
                           content.graphicsState()->setLineJoin(join >= 0 && join < 1e9 ? std::uint64_t(join) : 0);
                           *description = DLPDFGraphicsState::descriptionForLineJoin(content.graphicsState()->lineJoin());
                       }),
        DLPDF_OPERATOR("Set Miter Limit", "M", "setMiterLimit",
                       [](DLPDFContent& content, QString* description) {
                           const double limit = content.popNumber();
                           content.graphicsState()->setMiterLimit(limit);
                           *description = DLPDFNumberText(limit);
                       }),
        DLPDF_OPERATOR("Set Dash Pattern", "d", "setDashPattern",
                       [](DLPDFContent& content, QString* description) {
                           // The phase is written after the array and so comes off first.
                           const double phase = content.popNumber();
                           const std::optional<platform::Value> array = content.popObject();
                           std::vector<double> pattern;
                           // The texts are collected beside the numbers because the pattern is
                           // moved into the state before the description is put together.
                           QStringList lengths;
                           if (array && array->type() == platform::Value::Type::Array) {
                               for (const platform::Value& length : array->toArray()) {
                                   // An unusable length becomes 0 instead of being left out.
                                   // Dashes and gaps take turns, so a missing entry would swap
                                   // them from there on: with a name in the middle, three elements
                                   // such as 3, /x, 5 give 3, 0, 5.
                                   const double v =
                                       length.isNumber() && std::isfinite(length.toDouble()) ? length.toDouble() : 0;
                                   pattern.push_back(v);
                                   lengths << DLPDFNumberText(v);
                               }
                           }
                           content.graphicsState()->setDashPhase(phase);
                           // An operand that is missing or no array leaves the pattern empty,
                           // which replaces the dashes set before.
                           content.graphicsState()->setDashPattern(std::move(pattern));
                           *description = QStringLiteral("[") + lengths.join(QStringLiteral(", "))
                                          + QStringLiteral("] from ") + DLPDFNumberText(phase);
                       }),
        DLPDF_OPERATOR("Set Coloring Intent", "ri", "setColorIntent",
                       [](DLPDFContent& content, QString* description) {
                           // The intent has no effect, but its operand is still taken, or it would
                           // be logged as a value left on the stack.
                           const std::optional<QString> name = content.popName();
                           *description = QStringLiteral("Ignored (") + name.value_or(QString()) + QStringLiteral(")");
                       }),
        DLPDF_OPERATOR("Set Flatness", "i", "setFlatness",
                       [](DLPDFContent& content, QString* description) {
                           const double flatness = content.popNumber();
                           content.graphicsState()->setFlatness(flatness);
                           *description = DLPDFNumberText(flatness);
                       }),
        DLPDF_OPERATOR("Set Graphics State", "gs", "setGraphicState",
                       [](DLPDFContent& content, QString* description) {
                           const std::optional<QString> name = content.popName();
                           // The returned text tells what the dictionary changed and is added in
                           // parentheses. When it is empty, the description is the name alone.
                           const QString applied =
                               content.loadExternalGraphicsState(content.externalGraphicsStateForName(name));
                           *description = name.value_or(QString());
                           if (!applied.isEmpty())
                               *description += QStringLiteral(" (") + applied + QStringLiteral(")");
                       }),
    };
}

namespace {

// Shared by CS and cs, which differ only in the paint they pass.
void setColorSpace(DLPDFContent& content, DLPDFPaint& paint, QString* description)
{
    const std::optional<QString> name = content.popName();
    paint.setColorSpace(content.colorSpaceForName(name));
    *description = name.value_or(QString());
    // The paint is asked after the change, so the note appears when it has ended up without a
    // colour space.
    if (!paint.colorSpace())
        *description += QStringLiteral(" (unsupported)");
}

// Takes the operands as a colour for this paint. The colour space has to be set on the paint
// before the call.
void setColor(DLPDFContent& content, DLPDFPaint& paint, QString* description)
{
    *description = DLPDFOperator::descriptionOfColor(content.popColorToPaint(paint));
}

// Shared by the operators that name a device space and a colour at once. The space goes in first,
// so that the operands are read as components of that space and not of the one set before.
void setDeviceColor(DLPDFContent& content, DLPDFPaint& paint, const DLPDFColorSpace& space, QString* description)
{
    paint.setColorSpace(space);
    setColor(content, paint, description);
}

// A colour operand list that may end in a pattern name.
void setSpecialColor(DLPDFContent& content, bool stroke, QString* description)
{
    // Works directly on the paint in the graphics state, so the result holds for what is painted
    // later, until it is set again or the state is restored.
    DLPDFPaint& paint = stroke ? content.graphicsState()->stroke() : content.graphicsState()->fill();
    // A name on top names a pattern; a shading pattern becomes a gradient
    // paint (after which the paint is no pattern paint any more, so the name
    // is what tells the next one).
    if (std::optional<platform::Value> top = content.popObject()) {
        // This was only a look at the top. The value goes back at once because the branches below,
        // and SC or sc, take their operands from the stack themselves.
        content.pushObject(*top);
        if (top->type() == platform::Value::Type::String) {
            // A name that is no shading pattern falls through and is tried as a tiling pattern, if
            // the paint is a pattern paint.
            if (std::optional<platform::ValueDictionary> shading = content.shadingPatternForName(top->toString())) {
                (void)content.popName();
                // Has to come before the description is made, which is that of the gradient now
                // loaded into the paint.
                content.loadShadingPattern(*shading, paint);
                *description = top->toString() + QStringLiteral(" (") + paint.description() + QStringLiteral(")");
                return;
            }
        }
    }
    // Without a pattern space the operands are plain components, so the work is left to SC or sc.
    if (!paint.isPattern()) {
        *description = content.invokeOperators({stroke ? "SC" : "sc"});
        return;
    }
    // An uncoloured pattern is written as components followed by the name, so the name has to be
    // off the stack before the colour can be taken.
    const std::optional<QString> name = content.popName();
    bool colored = false;
    // The lookup also tells, through its second argument, whether the pattern brings its own
    // colours.
    std::shared_ptr<DLPDFStream> pattern = content.tilingPatternForName(name, &colored);
    std::optional<platform::Color> color;
    // Only an uncoloured pattern needs a colour from the operands. For a coloured one nothing is
    // taken and color stays empty.
    if (pattern && !colored) {
        if (std::optional<DLPDFColor> popped = content.popColorWithColorSpace(paint.colorSpace()))
            color = popped->color();
    }
    content.loadTilingPattern(pattern, color, &paint);
    *description = name.value_or(QString());
    if (color)
        *description += QStringLiteral(" (") + DLPDFOperator::descriptionOfColor(color) + QStringLiteral(")");
}

} // namespace

// Capital letters set the stroke paint and small ones the fill paint. The handlers only choose the
// paint, and the device space where there is one; the helpers above do the rest.
Operators DLPDFOperator::buildColorOperators()
{
    return {
        DLPDF_OPERATOR("Set Stroke Color Space", "CS", "setStrokeCS",
                       [](DLPDFContent& content, QString* description) {
                           setColorSpace(content, content.graphicsState()->stroke(), description);
                       }),
        DLPDF_OPERATOR("Set Fill Color Space", "cs", "setFillCS",
                       [](DLPDFContent& content, QString* description) {
                           setColorSpace(content, content.graphicsState()->fill(), description);
                       }),
        DLPDF_OPERATOR("Set Stroke Color", "SC", "setStrokeColor",
                       [](DLPDFContent& content, QString* description) {
                           setColor(content, content.graphicsState()->stroke(), description);
                       }),
        DLPDF_OPERATOR("Set Fill Color", "sc", "setFillColor",
                       [](DLPDFContent& content, QString* description) {
                           setColor(content, content.graphicsState()->fill(), description);
                       }),
        DLPDF_OPERATOR("Set Special Stroke Color", "SCN", "setSpecialStrokeColor",
                       [](DLPDFContent& content, QString* description) { setSpecialColor(content, true, description); }),
        DLPDF_OPERATOR("Set Special Fill Color", "scn", "setSpecialFillColor",
                       [](DLPDFContent& content, QString* description) { setSpecialColor(content, false, description); }),
        DLPDF_OPERATOR("Set Gray Stroke Color", "G", "setGrayStrokeColor",
                       [](DLPDFContent& content, QString* description) {
                           setDeviceColor(content, content.graphicsState()->stroke(), DLPDFColorSpace::deviceGray(),
                                          description);
                       }),
        DLPDF_OPERATOR("Set Gray Fill Color", "g", "setGrayFillColor",
                       [](DLPDFContent& content, QString* description) {
                           setDeviceColor(content, content.graphicsState()->fill(), DLPDFColorSpace::deviceGray(),
                                          description);
                       }),
        DLPDF_OPERATOR("Set RGB Stroke Color", "RG", "setRGBStrokeColor",
                       [](DLPDFContent& content, QString* description) {
                           setDeviceColor(content, content.graphicsState()->stroke(), DLPDFColorSpace::deviceRGB(),
                                          description);
                       }),
        DLPDF_OPERATOR("Set RGB Fill Color", "rg", "setRGBFillColor",
                       [](DLPDFContent& content, QString* description) {
                           setDeviceColor(content, content.graphicsState()->fill(), DLPDFColorSpace::deviceRGB(),
                                          description);
                       }),
        DLPDF_OPERATOR("Set CMYK Stroke Color", "K", "setCMYKStrokeColor",
                       [](DLPDFContent& content, QString* description) {
                           setDeviceColor(content, content.graphicsState()->stroke(), DLPDFColorSpace::deviceCMYK(),
                                          description);
                       }),
        DLPDF_OPERATOR("Set CMYK Fill Color", "k", "setCMYKFillColor",
                       [](DLPDFContent& content, QString* description) {
                           setDeviceColor(content, content.graphicsState()->fill(), DLPDFColorSpace::deviceCMYK(),
                                          description);
                       }),
    };
}

namespace {

// Content may draw without moving first: such a point starts the path.
void lineOrMoveTo(platform::BezierPath& path, platform::Point point)
{
    if (path.isEmpty())
        path.moveToPoint(point);
    else
        path.lineToPoint(point);
}

// As with a line, a curve on an empty path only sets the starting point. That point is the curve's
// end, and both control points are dropped.
void curveOrMoveTo(platform::BezierPath& path, platform::Point end, platform::Point control1, platform::Point control2)
{
    if (path.isEmpty())
        path.moveToPoint(end);
    else
        path.curveToPoint(end, control1, control2);
}

// Names the end first and the control points after it, while the stream writes the end last.
QString curveText(platform::Point end, platform::Point control1, platform::Point control2)
{
    return DLPDFPointText(end) + QStringLiteral(" through ") + DLPDFPointText(control1) + QStringLiteral(", ")
           + DLPDFPointText(control2);
}

} // namespace

// Each operator adds to the content's current path, and nothing is painted here. Points come off
// the stack from the last to the first, so the end of a curve is taken before its control points.
Operators DLPDFOperator::buildPathConstructionOperators()
{
    return {
        DLPDF_OPERATOR("Move To", "m", "moveTo",
                       [](DLPDFContent& content, QString* description) {
                           const platform::Point point = content.popPoint();
                           content.currentPath().moveToPoint(point);
                           *description = DLPDFPointText(point);
                       }),
        DLPDF_OPERATOR("Line To", "l", "lineTo",
                       [](DLPDFContent& content, QString* description) {
                           const platform::Point point = content.popPoint();
                           lineOrMoveTo(content.currentPath(), point);
                           *description = DLPDFPointText(point);
                       }),
        DLPDF_OPERATOR("Curve To", "c", "curveTo",
                       [](DLPDFContent& content, QString* description) {
                           // For "x1 y1 x2 y2 x3 y3 c" the three calls give point 3, point 2 and
                           // point 1. Swapping them would bend the curve the wrong way without any
                           // error.
                           const platform::Point end = content.popPoint();
                           const platform::Point control2 = content.popPoint();
                           const platform::Point control1 = content.popPoint();
                           curveOrMoveTo(content.currentPath(), end, control1, control2);
                           *description = curveText(end, control1, control2);
                       }),
        DLPDF_OPERATOR("Curve (From Sharp) To", "v", "curveFirstStraightTo",
                       [](DLPDFContent& content, QString* description) {
                           const platform::Point end = content.popPoint();
                           const platform::Point control2 = content.popPoint();
                           platform::BezierPath& path = content.currentPath();
                           // With v the curve leaves from the current point without a handle, so
                           // that point serves as the first control. It has to be read before the
                           // curve is added, which moves the current point to the end.
                           const platform::Point control1 = path.currentPoint();
                           curveOrMoveTo(path, end, control1, control2);
                           *description = curveText(end, control1, control2);
                       }),
        DLPDF_OPERATOR("Curve (To Sharp) To", "y", "curveLastStraightTo",
                       [](DLPDFContent& content, QString* description) {
                           const platform::Point end = content.popPoint();
                           const platform::Point control1 = content.popPoint();
                           // With y it is the other side that has no handle: the end is passed as
                           // the second control point too.
                           curveOrMoveTo(content.currentPath(), end, control1, end);
                           *description = curveText(end, control1, end);
                       }),
        DLPDF_OPERATOR("Close", "h", "close", [](DLPDFContent& content, QString*) { content.currentPath().closePath(); }),
        DLPDF_OPERATOR("Rectangle", "re", "rect",
                       [](DLPDFContent& content, QString* description) {
                           const platform::Rect rect = content.popRect();
                           // The rectangle is added to the path as a part of its own, so several
                           // of them can be collected before they are painted or used as a clip.
                           content.currentPath().appendBezierPathWithRect(rect);
                           *description = DLPDFRectText(rect);
                       }),
    };
}

namespace {

// Turns the current path into a clip layer and begins a group under it. In PDF, a painting
// operator follows W and may still use the same path, so the path is not discarded here.
void clip(DLPDFContent& content, platform::WindingRule rule)
{
    std::optional<platform::BezierPath> path = content.finalizeCurrentPathAndDiscard(false);
    auto layer = DLPDFBezierLayer::layer();
    if (path) {
        // Set on the local copy before the layer gets it, so the rule of the clip doesn't change
        // the current path.
        path->setWindingRule(rule);
        layer->setBezierPath(*path);
    }
    // The group begins even when there was no path; its clip layer then has none set.
    content.beginGroupWithClip(layer);
}

} // namespace

Operators DLPDFOperator::buildClippingPathOperators()
{
    return {
        DLPDF_OPERATOR("Clip", "W", "clip",
                       [](DLPDFContent& content, QString*) { clip(content, platform::WindingRule::NonZero); }),
        DLPDF_OPERATOR("Clip Even-Odd", "W*", "clipEvenOdd",
                       [](DLPDFContent& content, QString*) { clip(content, platform::WindingRule::EvenOdd); }),
    };
}

namespace {

// The shading fills the clip in effect, or its own frame without a clip.
// The clip's outline is copied: the clip layer belongs to its group, and a
// second shading under the same clip paints a layer of its own.
void paintShading(DLPDFContent& content, QString* description)
{
    // Builds a gradient from the named shading and adds it as a filled path layer of its own.
    const std::optional<QString> name = content.popName();
    // A copy of the fill paint takes the gradient, so the fill in the graphics state stays as it
    // was for the paths that follow.
    DLPDFPaint paint = content.graphicsState()->fill();
    content.loadShading(content.shadingForName(name), paint);
    *description = name.value_or(QString());
    // A shading that gives no gradient (reported on the page) paints
    // nothing rather than the space's default colour over the whole clip.
    if (!paint.isGradient())
        return;
    auto layer = DLPDFBezierLayer::layer();
    // The cast gives null when there is no clip and also when the clip is no path layer. In both
    // cases the gradient's own frame is filled.
    if (auto clip = std::dynamic_pointer_cast<DLPDFBezierLayer>(content.graphicsState()->finalizeClip()))
        layer->setBezierPath(clip->bezierPath());
    else
        layer->setBezierPath(platform::BezierPath::bezierPathWithRect(paint.gradientFrame()));
    layer->setFill(paint);
    // Set before the layer is added, so that an effective shadow mark covers gradients too.
    layer->setShadow(content.shadow());
    content.addLayer(layer);
    *description += QStringLiteral(" (") + paint.description() + QStringLiteral(")");
}

} // namespace

Operators DLPDFOperator::buildShadingOperators()
{
    return {
        DLPDF_OPERATOR("Paint Gradient", "sh", "paintShading",
                       [](DLPDFContent& content, QString* description) { paintShading(content, description); }),
    };
}

// Do handles two kinds of stream, forms and images. Everything else, including a name that leads
// to no stream, is described as "Unsupported" and adds no layer.
Operators DLPDFOperator::buildXObjectOperators()
{
    return {
        DLPDF_OPERATOR("Load XObject", "Do", "loadXObject",
                       [](DLPDFContent& content, QString* description) {
                           const std::optional<QString> name = content.popName();
                           const platform::Value object = content.XObjectForName(name);
                           auto stream = object.objectAs<DLPDFStream>();
                           if (stream && DLPDFContent::isFormXObject(*stream)) {
                               DLPDFContent* target = &content;
                               // The callback keeps a plain pointer to the content, so the content
                               // has to exist until the callback has run.
                               content.loadFormXObject(stream, [target](const std::shared_ptr<DLPDFGroupLayer>& root,
                                                                        bool ordinary) {
                                   if (ordinary) {
                                       // An ordinary form needs no group: its layers join the
                                       // current ones directly, and the root is left out.
                                       target->addLayers(root->sublayers());
                                   } else {
                                       // A form that has to stay a group gets the shadow as a
                                       // whole, through its root.
                                       root->setShadow(target->shadow());
                                       target->addLayer(root);
                                   }
                               });
                               *description = name.value_or(QString()) + QStringLiteral(" (Form)");
                           } else if (stream && DLPDFContent::isImageXObject(*stream)) {
                               std::shared_ptr<DLPDFImageLayer> layer = content.imageLayerFromImageXObject(*stream);
                               content.addLayer(layer);
                               // The layer may have no image. The size in the description is then
                               // that of a default-constructed Size.
                               const platform::Size size =
                                   layer->image() ? layer->image()->size() : platform::Size();
                               *description = name.value_or(QString()) + QStringLiteral(" (Image: ")
                                              + DLPDFSizeText(size) + QStringLiteral(")");
                           } else {
                               *description = QStringLiteral("Unsupported");
                           }
                       }),
    };
}

// The image arrives complete, as a single stream operand of EI, so BI has nothing to do. It is
// listed all the same, since an operator that can't be found is logged as unknown.
Operators DLPDFOperator::buildInlineImageOperators()
{
    return {
        DLPDF_OPERATOR("Begin Inline Image", "BI", "beginInlineImage", [](DLPDFContent&, QString*) {}),
        DLPDF_OPERATOR("Inline Image", "EI", "endInlineImage",
                       [](DLPDFContent& content, QString* description) {
                           const std::optional<platform::Value> operand = content.popObject();
                           auto stream = operand ? operand->objectAs<DLPDFStream>() : nullptr;
                           // Without a stream no layer is added, and the answer is the operator's
                           // name alone.
                           if (!stream)
                               return;
                           platform::ValueDictionary expanded;
                           // Builds a second dictionary with the full names, as an ordinary image
                           // would have them: /CS /G becomes ColorSpace with DeviceGray. The
                           // stream's own dictionary stays as it is.
                           for (const auto& [key, value] : stream->dictionary().entries()) {
                               const platform::Value fullKey =
                                   key.type() == platform::Value::Type::String
                                       ? platform::Value(keyFromInlineImageKeyAbbreviation(key.toString()))
                                       : key;
                               // Only names are looked up. Numbers, arrays and other values go
                               // over unchanged, and so does a name that is not in the table.
                               const platform::Value fullValue =
                                   value.type() == platform::Value::Type::String
                                       ? platform::Value(valueFromInlineImageValueAbbreviation(value.toString()))
                                       : value;
                               expanded.insert(fullKey, fullValue);
                           }
                           // Read for the byte count in the description only; a stream that gives
                           // no data counts as 0 bytes.
                           const QByteArray data = stream->data().value_or(QByteArray());
                           if (std::shared_ptr<DLPDFImageLayer> layer = content.imageLayerFromInlineImage(*stream, expanded))
                               content.addLayer(layer);
                           *description = QStringLiteral("%1 bytes").arg(data.size());
                       }),
    };
}

// MP and DP mark a single point, BMC and BDC open a sequence, and EMC closes the innermost one.
// Two kinds of sequence change how the content is built while they are open: shadow marks and
// shadow placeholders.
Operators DLPDFOperator::buildMarkedContentOperators()
{
    // Properties are a dictionary, or a name in the resources' "Properties".
    auto popProperties = [](DLPDFContent& content) -> std::optional<platform::ValueDictionary> {
        // Taken off the stack whatever its type is. An operand that is neither a dictionary nor a
        // name leaves the mark without properties, but the tag below it can still be read.
        const std::optional<platform::Value> operand = content.popObject();
        if (!operand)
            return std::nullopt;
        if (operand->type() == platform::Value::Type::Dictionary)
            return operand->toDictionary();
        if (operand->type() == platform::Value::Type::String)
            return content.propertiesForName(operand->toString());
        return std::nullopt;
    };
    // The handlers outlive this call, so they capture popProperties by value; a reference to the
    // local would dangle.
    return {
        DLPDF_OPERATOR("Marked Point", "MP", "markPoint",
                       [](DLPDFContent& content, QString* description) {
                           const QString tag = content.popName().value_or(QString());
                           (void)content.mark(tag, std::nullopt);
                           *description = tag;
                       }),
        DLPDF_OPERATOR("Marked Point With Properties", "DP", "markPointWithProperties",
                       [popProperties](DLPDFContent& content, QString* description) {
                           // The properties are written after the tag and therefore come off
                           // first.
                           const std::optional<platform::ValueDictionary> properties = popProperties(content);
                           const QString tag = content.popName().value_or(QString());
                           (void)content.mark(tag, properties);
                           *description = tag;
                       }),
        DLPDF_OPERATOR("Begin Marked Sequence", "BMC", "beginMarkedSequence",
                       [](DLPDFContent& content, QString* description) {
                           const QString tag = content.popName().value_or(QString());
                           // A tag that is missing becomes an empty one, and the sequence is
                           // opened nevertheless, so that its EMC doesn't close an outer sequence.
                           std::shared_ptr<const DLPDFMark> mark = content.beginMark(tag, std::nullopt);
                           if (DLPDFContent::isShadowPlaceholderMark(mark.get()))
                               content.setIsBuildingShadowPlaceholder(true);
                           *description = tag;
                       }),
        DLPDF_OPERATOR("Begin Marked Sequence With Properties", "BDC", "beginMarkedSequenceWithProperties",
                       [popProperties](DLPDFContent& content, QString* description) {
                           // Properties before tag here too, as in DP.
                           const std::optional<platform::ValueDictionary> properties = popProperties(content);
                           const QString tag = content.popName().value_or(QString());
                           std::shared_ptr<const DLPDFMark> mark = content.beginMark(tag, properties);
                           // The shadow is kept on the content, not on a layer. Gradients and
                           // grouped forms added while the sequence is open take it from there,
                           // until the matching EMC clears it.
                           if (std::optional<platform::Shadow> shadow = content.shadowFromMark(mark.get())) {
                               content.setShadow(shadow);
                               *description = tag + QStringLiteral(" (Shadow)");
                           } else {
                               *description = tag;
                           }
                       }),
        DLPDF_OPERATOR("End Marked Sequence", "EMC", "endMarkedSequence",
                       [](DLPDFContent& content, QString* description) {
                           // There is no mark when EMC comes without an open sequence. Nothing is
                           // reset then, and only the operator's name is answered.
                           std::shared_ptr<const DLPDFMark> mark = content.endMark();
                           if (!mark)
                               return;
                           // Only a mark that could have set the shadow is asked (asking logs malformed ones).
                           if (content.shadow() && content.isShadowMark(mark.get()))
                               content.setShadow(std::nullopt);
                           // Only the end of the placeholder itself switches the flag off. An
                           // ordinary sequence nested in it can end without any effect on it.
                           if (DLPDFContent::isShadowPlaceholderMark(mark.get()))
                               content.setIsBuildingShadowPlaceholder(false);
                           *description = mark->tag();
                       }),
    };
}

// Both are known but do nothing. Being in the list keeps them from being logged as unknown.
Operators DLPDFOperator::buildCompatibilityOperators()
{
    return {
        DLPDF_OPERATOR("Begin Compatibility Section", "BX", "beginCompatibility", [](DLPDFContent&, QString*) {}),
        DLPDF_OPERATOR("End Compatibility Section", "EX", "endCompatibility", [](DLPDFContent&, QString*) {}),
    };
}
