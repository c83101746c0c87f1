/*
 * Keeps the state of a portable canvas: its starting values, its links to symbol canvases, its
 * text description and its keyed archive form. Values with a default or a uniqueness rule are read
 * from an archive through the setters, so they end up as if set in code. setSymbols decides which
 * symbol links are strong and which weak, and symbols() turns them back into plain shared pointers
 * for the description and the encoder. A key used in encodeWithCoder has to be read under the same
 * name in initWithCoder.
 */
#include "Quillbox/QBCanvas.h"

#include "foundation/StringAdditions.h"

#include "platform/KeyedArchiver.h"

#include <set>

using platform::Value;

DL_DEFINE_CLASS(QBCanvas)

namespace {

// Keeps the order and the length of the input: a null pointer is wrapped like any other element,
// not skipped.
template <class T>
platform::ValueArray values(const std::vector<std::shared_ptr<T>>& objects)
{
    platform::ValueArray out;
    for (const auto& o : objects)
        out.push_back(Value(o));
    return out;
}


} // namespace

// Leaves the background colour none, whereas the member's initialiser and setBackgroundColor both
// give a colour object, so code that reads the colour after init has to allow for null.
void QBCanvas::init()
{
    m_size = QBSize::zero();
    m_origin = QBPoint::zero();
    m_backgroundColor = nullptr;
    m_backgroundImageOffset = QBPoint::zero();
    m_capInsets = QBEdgeInsets::zero();
}

QString QBCanvas::identifier() const { return foundation::identifierString(m_name); }

// The result can be shorter than m_symbols, since expired weak links are passed over. It holds
// strong references, so the canvases in it live at least as long as the array.
QBCanvasArray QBCanvas::symbols() const
{
    QBCanvasArray out;
    out.reserve(m_symbols.size());
    for (const auto& link : m_symbols)
        if (auto canvas = link.canvas())
            out.push_back(std::move(canvas));
    return out;
}

// The caller must hold this canvas for the whole call, because the walk drops strong references to
// it. The walk also rewrites links inside the other canvases it reaches, not just the ones stored
// here.
void QBCanvas::setSymbols(const QBCanvasArray& canvases)
{
    m_symbols.clear();
    for (auto& canvas : QBUniqueObjects(canvases)) {
        // The walk below looks only at the links of other canvases, so a canvas listed as its own
        // symbol has to be made weak here or it would never be freed.
        if (canvas.get() == this)
            m_symbols.push_back({nullptr, canvas});
        else
            m_symbols.push_back({std::move(canvas), {}});
    }
    // The strong links form no ring: every link back to this canvas from
    // what it reaches along them is made weak.
    std::vector<QBCanvas*> pending;
    for (const auto& link : m_symbols)
        if (link.strong)
            pending.push_back(link.strong.get());
    // A canvas reached along several paths is walked once, which also ends the loop if links lead
    // round. Example: A is given B, and B already holds A strongly. B is taken from pending, its
    // link to A becomes weak and A is not queued, which leaves A to B strong and B to A weak.
    std::set<QBCanvas*> seen;
    while (!pending.empty()) {
        QBCanvas* canvas = pending.back();
        pending.pop_back();
        if (!seen.insert(canvas).second)
            continue;
        for (auto& link : canvas->m_symbols) {
            if (link.strong.get() == this) {
                // The weak pointer is made from the strong one, so it must be set before the
                // reset.
                link.weak = link.strong;
                link.strong.reset();
            } else if (link.strong) {
                // Weak links are not followed: they own nothing and cannot close a ring of
                // ownership.
                pending.push_back(link.strong.get());
            }
        }
    }
}

QBDescription QBCanvas::quillboxSymbolsDescription() const
{
    const QBCanvasArray all = symbols();
    QBDescription d(QStringLiteral("%1 object%2").arg(all.size()).arg(all.size() == 1 ? "" : "s"));
    // The last argument is true for the final entry only; without symbols the text stays "0
    // objects".
    for (size_t i = 0; i < all.size(); ++i)
        d.appendLabel(QString::number(i), QBDescription::descriptionOf(*all[i]), i + 1 == all.size());
    return d;
}

QBDescription QBCanvas::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    // A null name gives an empty Value, while an empty but non-null name is still shown as a
    // string.
    d.appendLabel(QStringLiteral("Name"), m_name.isNull() ? Value() : Value(m_name));
    d.appendLabel(QStringLiteral("Size"), Value(m_size));
    d.appendLabel(QStringLiteral("Origin"), Value(m_origin));
    d.appendLabel(QStringLiteral("Downwards"), Value(m_isVerticalAxisDownwards));
    d.appendLabel(QStringLiteral("Bytecode"), m_bytecode ? Value(m_bytecode->data()) : Value());
    d.appendLabel(QStringLiteral("Arguments"), Value(values(m_arguments)));
    d.appendLabel(QStringLiteral("External Items"), Value(values(m_externalItems)));
    d.appendLabel(QStringLiteral("Symbols"), quillboxSymbolsDescription());
    d.appendLabel(QStringLiteral("BG Color"), Value(m_backgroundColor));
    d.appendLabel(QStringLiteral("Has BG Image"), Value(m_shouldDrawBackgroundImage));
    d.appendLabel(QStringLiteral("BG Image"), Value(m_backgroundImage));
    d.appendLabel(QStringLiteral("BG Offset"), Value(m_backgroundImageOffset));
    d.appendLabel(QStringLiteral("Original Image"), Value(m_isUsedAsOriginalImage));
    d.appendLabel(QStringLiteral("Tinted Image"), Value(m_isUsedAsTintedImage));
    d.appendLabel(QStringLiteral("Tiled"), Value(m_isResizedByTiling));
    // Only this closing label passes true, so a label added after it has to take over the flag.
    d.appendLabel(QStringLiteral("Cap Insets"), Value(m_capInsets), true);
    return d;
}

void QBCanvas::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    using namespace qbarchive;
    encodeString(coder, m_name, QStringLiteral("name"));
    coder.encodeObject(m_size, QStringLiteral("size"));
    coder.encodeObject(m_origin, QStringLiteral("origin"));
    encodeBoolean(coder, m_isVerticalAxisDownwards, QStringLiteral("isVerticalAxisDownwards"));
    coder.encodeObject(m_bytecode, QStringLiteral("bytecode"));
    coder.encodeObject(m_rootFrame, QStringLiteral("rootFrame"));
    coder.encodeSet(values(m_arguments), QStringLiteral("arguments"));
    coder.encodeSet(values(m_externalItems), QStringLiteral("externalItems"));
    // Live weak links are written just like strong ones. Which links were weak is not stored;
    // setSymbols works it out again on reading.
    coder.encodeSet(values(symbols()), QStringLiteral("symbols"));
    coder.encodeObject(m_backgroundColor, QStringLiteral("backgroundColor"));
    encodeBoolean(coder, m_shouldDrawBackgroundImage, QStringLiteral("shouldDrawBackgroundImage"));
    coder.encodeObject(m_backgroundImage, QStringLiteral("backgroundImage"));
    coder.encodeObject(m_backgroundImageOffset, QStringLiteral("backgroundImageOffset"));
    encodeBoolean(coder, m_isUsedAsOriginalImage, QStringLiteral("isUsedAsOriginalImage"));
    encodeBoolean(coder, m_isUsedAsTintedImage, QStringLiteral("isUsedAsTintedImage"));
    encodeBoolean(coder, m_isResizedByTiling, QStringLiteral("isResizedByTiling"));
    coder.encodeObject(m_capInsets, QStringLiteral("capInsets"));
}

void QBCanvas::initWithCoder(platform::KeyedUnarchiver& coder)
{
    using namespace qbarchive;
    m_name = decodeString(coder, QStringLiteral("name"));
    setSize(decodeObject<QBSize>(coder, QStringLiteral("size")));
    setOrigin(decodeObject<QBPoint>(coder, QStringLiteral("origin")));
    m_isVerticalAxisDownwards = decodeBoolean(coder, QStringLiteral("isVerticalAxisDownwards"));
    // Program, root frame and background image have no default and stay none when nothing is
    // decoded.
    m_bytecode = decodeObject<QBXBytecode>(coder, QStringLiteral("bytecode"));
    m_rootFrame = decodeObject<QBItem>(coder, QStringLiteral("rootFrame"));
    setArguments(decodeArray<QBItem>(coder, QStringLiteral("arguments")).value_or(QBItemArray()));
    setExternalItems(decodeArray<QBItem>(coder, QStringLiteral("externalItems")).value_or(QBItemArray()));
    setSymbols(decodeArray<QBCanvas>(coder, QStringLiteral("symbols")).value_or(QBCanvasArray()));
    // A decoded none becomes the all-0 colour here, so a canvas read back does not keep the none
    // that init leaves.
    setBackgroundColor(decodeObject<QBColor>(coder, QStringLiteral("backgroundColor")));
    m_shouldDrawBackgroundImage = decodeBoolean(coder, QStringLiteral("shouldDrawBackgroundImage"));
    m_backgroundImage = decodeObject<QBImage>(coder, QStringLiteral("backgroundImage"));
    setBackgroundImageOffset(decodeObject<QBPoint>(coder, QStringLiteral("backgroundImageOffset")));
    m_isUsedAsOriginalImage = decodeBoolean(coder, QStringLiteral("isUsedAsOriginalImage"));
    m_isUsedAsTintedImage = decodeBoolean(coder, QStringLiteral("isUsedAsTintedImage"));
    m_isResizedByTiling = decodeBoolean(coder, QStringLiteral("isResizedByTiling"));
    setCapInsets(decodeObject<QBEdgeInsets>(coder, QStringLiteral("capInsets")));
}
