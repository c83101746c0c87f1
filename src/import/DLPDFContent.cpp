/*
 * Runs the operators of one content stream, a page's own or a nested stream's, against a graphics
 * state and a stack of group layers. scan() hands the bytes to a scanner with an operator table;
 * operators take their operands back through the pop methods, look up resources by name and change
 * the current state. A nested content copies its parent's group stack, merges its resources over
 * the parent's and shares the parent's session, which carries the limits, the operator count and
 * the stop flag for the whole nest. Pushes and pops of graphics states must balance within one
 * content, since a pop may not reach into the parent's groups. Operands that code pushes itself
 * are taken before those of the scanner, so one operator can be carried out by invoking others.
 */
#include "import/DLPDFContent.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFBridge.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFOperator.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// PDF names are held as String values and PDF strings as Data values, so the String class tests
// for Data. popName and popString rely on the same split.
bool DLPDFOperandIsOfClass(const platform::Value& operand, DLPDFOperandClass kind)
{
    using Type = platform::Value::Type;
    switch (kind) {
    case DLPDFOperandClass::Any:
        return true;
    case DLPDFOperandClass::Number:
        return operand.isNumber();
    case DLPDFOperandClass::Name:
        return operand.type() == Type::String;
    case DLPDFOperandClass::String:
        return operand.type() == Type::Data;
    case DLPDFOperandClass::Array:
        return operand.type() == Type::Array;
    case DLPDFOperandClass::Dictionary:
        return operand.type() == Type::Dictionary;
    case DLPDFOperandClass::Stream:
        return operand.objectAs<DLPDFStream>() != nullptr;
    }
    return false;
}

// %g keeps six significant digits: 0.1234567 reads "0.123457" and 1234567 reads "1.23457e+06". The
// result is for descriptions, not for calculating on.
QString DLPDFFormatNumber(double number)
{
    // Negative zero also equals 0, so it is shown as "0" and not as "-0".
    if (number == 0)
        return QStringLiteral("0");
    return QString::asprintf("%g", number);
}

// A missing text gives an empty pair of quotes, the same as an empty one.
QString DLPDFQuoted(const std::optional<QString>& text)
{
    return QStringLiteral("\u201C") + text.value_or(QString()) + QStringLiteral("\u201D");
}

namespace {

std::optional<platform::ValueDictionary> dictionaryValue(const platform::Value& value)
{
    if (value.type() != platform::Value::Type::Dictionary)
        return std::nullopt;
    return value.toDictionary();
}

} // namespace

// ---- Creation ---------------------------------------------------------------------

std::shared_ptr<DLPDFContent> DLPDFContent::contentWithPage(DLPDFPage* page)
{
    return std::make_shared<DLPDFContent>(page);
}

std::shared_ptr<DLPDFContent> DLPDFContent::contentWithPage(DLPDFPage* page, const std::shared_ptr<DLPDFStream>& stream,
                                                            DLPDFContent* parent, bool resetGraphicsState)
{
    return std::make_shared<DLPDFContent>(page, stream, parent, resetGraphicsState);
}

void DLPDFContent::initialiseCommon()
{
    // Both constructors need this layer before they put it on the group stack and hand it to the
    // graphics state.
    m_rootGroupLayer = DLPDFGroupLayer::layer();
}

DLPDFContent::DLPDFContent(DLPDFPage* page)
{
    DL_PRECONDITION(page);
    initialiseCommon();
    m_page = page;
    // A page's content starts a new session. Contents nested below it take over this pointer, so a
    // stop or an operator counted in one of them holds for all.
    m_session = std::make_shared<Session>();
    m_underlyingOwner = page->underlying().dictionary();
    m_underlyingBytes = page->contentData();
    if (page->resources())
        m_resources = *page->resources();
    m_rect = page->rectForBox(platform::PDFBox::Crop);
    m_nestedGroups.push_back(m_rootGroupLayer);
    m_rootIndex = 0;
    m_graphicsState = DLPDFGraphicsState::graphicStateWithContent(*this);
    // Until scan() takes its copy, this is the same object as the current state and not a snapshot
    // of it.
    m_originalGraphicsState = m_graphicsState;
}

// Builds a content for a stream drawn inside another one. The parent is read here for its session,
// resources, groups and states; what this content adds to its own group vector does not change the
// parent's.
DLPDFContent::DLPDFContent(DLPDFPage* page, const std::shared_ptr<DLPDFStream>& stream, DLPDFContent* parent,
                           bool resetGraphicsState)
{
    DL_PRECONDITION(page);
    DL_PRECONDITION(stream);
    DL_PRECONDITION(parent);
    initialiseCommon();
    m_page = page;
    m_session = parent->m_session;
    m_nestingLevel = parent->m_nestingLevel + 1;
    m_underlyingOwner = stream->underlying();
    m_streamIdentity = stream->underlying().identity();
    // Three outcomes: the decoded bytes, a stream past a limit (reported, the bytes stay empty and
    // nothing is drawn), or a damaged stream, whose readable beginning is still used.
    if (std::optional<QByteArray> bytes = stream->data()) {
        m_underlyingBytes = *bytes;
    } else if (!stream->limitLabel().isNull()) {
        page->reportStreamLimit(*stream);
    } else {
        // A damaged stream keeps what it drew before the damage.
        m_underlyingBytes = stream->dataBeforeDamage();
        page->reportParseFailure();
    }
    // The stream's entries win over the parent's of the same name; names that it doesn't define
    // are still found in the parent's resources.
    m_resources = mergedResources(stream->contentResources(), parent->m_resources);
    m_nestedGroups = parent->m_nestedGroups;
    m_nestedGroups.push_back(m_rootGroupLayer);
    // The index of this content's own root in the copied stack: with three groups in the parent it
    // is 3. popGraphicsState() refuses to go back to a group below it.
    m_rootIndex = m_nestedGroups.size() - 1;
    // With a reset, the stream starts from the state the parent had when its scan began, not from
    // what the parent's operators have made of it since.
    const std::shared_ptr<DLPDFGraphicsState>& base =
        resetGraphicsState ? parent->m_originalGraphicsState : parent->m_graphicsState;
    m_graphicsState = DLPDFGraphicsState::graphicStateWithParent(base);
    // The inherited state still names a group of the parent. What this stream draws has to land in
    // its own root layer.
    m_graphicsState->setGroupLayer(m_rootGroupLayer);
    const platform::AffineTransform matrix = transformFromArray(stream->dictionary().value(QStringLiteral("Matrix")));
    // Stream coordinates pass through Matrix first and then through the inherited transform. This
    // must be in place before scan() transforms the bounding box.
    m_graphicsState->mutableTransform().prepend(matrix);
    m_originalGraphicsState = m_graphicsState;
    // The box stays in the stream's own coordinates. Without a usable BBox it is an empty
    // rectangle at the origin.
    m_rect = rectFromArray(stream->dictionary().value(QStringLiteral("BBox")));
}

DLPDFContent::~DLPDFContent() = default;

// Merges two levels deep, category and then name. With Font {F1, F2} in the parent and Font {F2,
// F3} in the stream, the result has the parent's F1 and the stream's F2 and F3. Neither input is
// changed.
platform::ValueDictionary DLPDFContent::mergedResources(const platform::Value& streamResources,
                                                        const platform::ValueDictionary& parentResources)
{
    platform::ValueDictionary merged = parentResources;
    if (streamResources.type() != platform::Value::Type::Dictionary)
        return merged;
    for (const auto& [category, entries] : streamResources.toDictionary().entries()) {
        // A malformed category is passed over, so the parent's entries for it stay usable.
        if (entries.type() != platform::Value::Type::Dictionary)
            continue;
        const platform::Value inherited = parentResources.value(category);
        if (inherited.type() == platform::Value::Type::Dictionary) {
            platform::ValueDictionary combined = inherited.toDictionary();
            for (const auto& [name, value] : entries.toDictionary().entries())
                combined.insert(name, value);
            merged.insert(category, platform::Value(std::move(combined)));
        } else {
            merged.insert(category, entries);
        }
    }
    return merged;
}

// Turns two corners into origin and size: [10 20 110 70] gives origin 10, 20 and size 100 × 50.
// Missing or non-numeric entries count as 0, and entries after the fourth are ignored.
platform::Rect DLPDFContent::rectFromArray(const platform::Value& array)
{
    double v[4] = {0, 0, 0, 0};
    if (array.type() == platform::Value::Type::Array) {
        const platform::ValueArray& items = array.toArray();
        for (size_t i = 0; i < 4 && i < items.size(); ++i)
            v[i] = items[i].isNumber() ? items[i].toDouble() : 0;
    }
    return platform::Rect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

// No array at all gives the default transform, whereas an entry missing from an array counts as 0:
// [2 0 0 2] doubles both axes and moves nothing.
platform::AffineTransform DLPDFContent::transformFromArray(const platform::Value& array)
{
    if (array.type() != platform::Value::Type::Array)
        return platform::AffineTransform();
    double v[6] = {0, 0, 0, 0, 0, 0};
    const platform::ValueArray& items = array.toArray();
    for (size_t i = 0; i < 6 && i < items.size(); ++i)
        v[i] = items[i].isNumber() ? items[i].toDouble() : 0;
    return platform::AffineTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// ---- Scanning ---------------------------------------------------------------------

namespace {

const platform::PDFOperatorTable& sharedOperatorTable()
{
    // Built on the first call and then reused by later scans. The content an operator acts on is
    // given to the scanner separately, so the table need not belong to one content.
    static const platform::PDFOperatorTable table = DLPDFContent::newOperatorTable();
    return table;
}

} // namespace

platform::PDFOperatorTable DLPDFContent::newOperatorTable()
{
    platform::PDFOperatorTable table;
    for (const auto& op : DLPDFOperator::knownOperators())
        op->addToTable(table);
    return table;
}

bool DLPDFContent::isStopped() const
{
    return m_session->stopped;
}

// Ends the whole nest and not just this content: the scanners running in the session are told to
// terminate, and the flag keeps later contents of the session from starting.
void DLPDFContent::stopScanWithIssue(const QString& label)
{
    m_page->reportLimitedSupport(label);
    m_session->stopped = true;
    for (platform::PDFContentScanner* scanner : m_session->scanners)
        scanner->terminate();
}

void DLPDFContent::scan()
{
    scan(sharedOperatorTable());
}

void DLPDFContent::scan(const platform::PDFOperatorTable& table)
{
    // A content can't be scanned again from within its own scan; a nested stream needs a content
    // of its own.
    DL_PRECONDITION(!m_scanner);
    if (m_session->stopped)
        return;
    // The stream's area: the page's crop box, or the bounding box in page space.
    auto clip = DLPDFBezierLayer::layer();
    // The rectangle is in stream coordinates, so it goes through the current transform, which
    // already contains the stream's Matrix.
    clip->setBezierPath(platform::BezierPath::bezierPathWithRect(m_rect).transformedBy(m_graphicsState->transform()));
    beginGroupWithClip(clip);
    // Taken after the clip group has begun, and as a copy, so operators that change the current
    // state leave it alone. Nested contents created with a reset start from it.
    m_originalGraphicsState = m_graphicsState->copy();

    Session& session = *m_session;
    platform::PDFScanLimits limits;
    limits.maximumOperands = session.limits.maximumPDFOperands;
    // The operator limit is for the session, not for each stream: with a limit of 1000 and 400
    // already counted, this scan may run 600. The lower bound keeps an exceeded count from giving
    // a negative allowance.
    limits.maximumOperators = std::max<std::int64_t>(0, session.limits.maximumPDFOperators - session.operatorCount());
    platform::PDFContentScanner scanner(m_underlyingOwner, m_underlyingBytes, table, this, limits);
    // Drops operands pushed before the scan, which would otherwise be taken ahead of the stream's
    // own.
    m_additionalOperands = platform::ValueArray();
    m_scanner = &scanner;
    session.scanners.push_back(&scanner);
    session.streams.push_back(m_streamIdentity);
    platform::PDFContentScanner::Outcome outcome = platform::PDFContentScanner::Outcome::Completed;
    {
        // The scanner is a local object, so the session and m_scanner must let go of it even if an
        // operator throws. Its count moves to the finished total at the same moment, so those
        // operators still count against the limit.
        platform::ScopeGuard cleanup([&] {
            session.scanners.pop_back();
            session.streams.pop_back();
            session.finishedOperators += scanner.operatorCount();
            m_scanner = nullptr;
            m_additionalOperands.reset();
        });
        outcome = scanner.scan();
    }
    using Outcome = platform::PDFContentScanner::Outcome;
    // By now the guard has run and this scanner is off the session's list, so a stop from here
    // terminates only the contents around it.
    switch (outcome) {
    // stopScanWithIssue() reports before it terminates the scanners, so a terminated scan needs no
    // second report.
    case Outcome::Completed:
    case Outcome::Terminated:
        break;
    // Damage is reported but doesn't stop the session: what was drawn stays and the surrounding
    // content goes on.
    case Outcome::Damaged:
        m_page->reportParseFailure();
        break;
    case Outcome::OperandLimit:
        stopScanWithIssue(QStringLiteral("operators with over %1 operands").arg(session.limits.maximumPDFOperands));
        break;
    case Outcome::OperatorLimit:
        stopScanWithIssue(QStringLiteral("pages of over %1 operators").arg(session.limits.maximumPDFOperators));
        break;
    }
}

// ---- Operand stack -----------------------------------------------------------------

std::optional<platform::Value> DLPDFContent::popObject()
{
    // Operands pushed by code lie on top of the scanner's and come off last in, first out. Once
    // they are used up, popping goes on with those of the stream.
    if (m_additionalOperands && !m_additionalOperands->empty()) {
        platform::Value value = std::move(m_additionalOperands->back());
        m_additionalOperands->pop_back();
        return value;
    }
    if (!m_scanner)
        return std::nullopt;
    std::optional<platform::PDFObject> object = m_scanner->popObject();
    if (!object)
        return std::nullopt;
    using Type = platform::PDFObject::Type;
    // Numbers and names are converted directly, names as text; the remaining types go through the
    // bridge.
    switch (object->type()) {
    case Type::Integer:
        return platform::Value(qint64(object->integerValue()));
    case Type::Real:
        return platform::Value(object->numberValue());
    case Type::Name:
        return platform::Value(QString::fromUtf8(object->name()));
    default:
        return DLPDFBridgeObject(*object);
    }
}

// Also works outside a scan, where the list doesn't exist yet. Operands left over are discarded
// when a scan begins or ends.
void DLPDFContent::pushObject(const platform::Value& operand)
{
    if (!m_additionalOperands)
        m_additionalOperands = platform::ValueArray();
    m_additionalOperands->push_back(operand);
}

// Pops count operands and returns those of the class in the order they were written. Others are
// consumed and dropped, so the result can be shorter than count: three numbers asked of "1 2 /N 3"
// pop 3, N and 2 and give [2, 3].
platform::ValueArray DLPDFContent::popObjects(int count, DLPDFOperandClass kind)
{
    platform::ValueArray out;
    for (int i = 0; i < count; ++i) {
        std::optional<platform::Value> operand = popObject();
        if (operand && DLPDFOperandIsOfClass(*operand, kind))
            out.insert(out.begin(), std::move(*operand));
    }
    return out;
}

// An operand of the wrong type is used up and reads as 0, the same as a missing one, so callers
// can't tell these from a real 0.
double DLPDFContent::popNumber()
{
    std::optional<platform::Value> operand = popObject();
    if (!operand || !operand->isNumber())
        return 0;
    const double value = operand->toDouble();
    // Content comes from anywhere: a number past double's range reads as 0.
    return std::isfinite(value) ? value : 0;
}

std::optional<QString> DLPDFContent::popName()
{
    std::optional<platform::Value> operand = popObject();
    if (!operand || operand->type() != platform::Value::Type::String)
        return std::nullopt;
    return operand->toString();
}

std::optional<QByteArray> DLPDFContent::popString()
{
    std::optional<platform::Value> operand = popObject();
    if (!operand || operand->type() != platform::Value::Type::Data)
        return std::nullopt;
    return operand->toData();
}

// Operands come off in reverse: of "10 20" the 20 is popped first and is y. The order of these two
// calls therefore matters.
platform::Point DLPDFContent::popPoint()
{
    const double y = popNumber();
    const double x = popNumber();
    return platform::Point{x, y};
}

platform::Size DLPDFContent::popSize()
{
    const double height = popNumber();
    const double width = popNumber();
    return platform::Size{width, height};
}

// The operands are written x, y, width, height, so the size has to be popped before the origin.
platform::Rect DLPDFContent::popRect()
{
    const platform::Size size = popSize();
    const platform::Point origin = popPoint();
    return platform::Rect(origin.x, origin.y, size.width, size.height);
}

// Written as a b c d tx ty and popped from the end. The six assignments replace the whole default
// transform.
platform::AffineTransform DLPDFContent::popTransform()
{
    platform::AffineTransform t;
    t.ty = popNumber();
    t.tx = popNumber();
    t.d = popNumber();
    t.c = popNumber();
    t.b = popNumber();
    t.a = popNumber();
    return t;
}

std::optional<DLPDFColor> DLPDFContent::popColorWithColorSpace(const std::optional<DLPDFColorSpace>& space)
{
    // Without a space the number of components is unknown, so nothing is popped and the operands
    // stay on the stack.
    if (!space)
        return std::nullopt;
    const int count = std::max(0, space->numberOfComponents());
    std::vector<double> components(size_t(count), 0.0);
    // Filled from the last index down, as the last component is on top. A pattern space has no
    // components, so nothing is popped and an operand such as a pattern name is left for the
    // caller.
    for (int i = count - 1; i >= 0; --i)
        components[size_t(i)] = popNumber();
    return space->colorWithComponents(components);
}

std::optional<DLPDFColor> DLPDFContent::popColorToPaint(DLPDFPaint& paint)
{
    std::optional<DLPDFColor> color = popColorWithColorSpace(paint.colorSpace());
    // The paint is also set when no colour could be made, so it doesn't silently keep the earlier
    // one.
    paint.setSolidColor(color);
    return color;
}

// ---- Invoking operators --------------------------------------------------------------

QString DLPDFContent::invokeOperators(std::initializer_list<const char*> tokens)
{
    QStringList descriptions;
    for (const char* token : tokens) {
        std::shared_ptr<DLPDFOperator> op = DLPDFOperator::operatorForSymbol(QString::fromLatin1(token));
        // Tokens come from the program and not from the file, so an unknown one is a programming
        // error.
        DL_PRECONDITION(op);
        descriptions << op->invokeInContext(*this);
    }
    return descriptions.join(QStringLiteral(", "));
}

// Pushes in written order, so the last operand ends on top, just where the operator would find it
// in a content stream.
QString DLPDFContent::pushOperandsAndInvokeOperator(const platform::ValueArray& operands, const char* token)
{
    for (const platform::Value& operand : operands)
        pushObject(operand);
    return invokeOperators({token});
}

// ---- Deferred operations ---------------------------------------------------------------

void DLPDFContent::addOperation(Operation operation)
{
    m_pendingOperations.push_back(std::move(operation));
}

void DLPDFContent::executePendingOperations()
{
    // An operation may add further ones. Swapping the list out first keeps this loop from walking
    // a vector that grows under it; additions run in the next round. If A and B are pending and A
    // adds C, the order is A, B, C.
    while (!m_pendingOperations.empty()) {
        std::vector<Operation> snapshot;
        snapshot.swap(m_pendingOperations);
        for (Operation& operation : snapshot)
            operation(*this);
    }
}

// ---- Resources -------------------------------------------------------------------------

namespace {

// Gives a null value when there is no name or the category isn't a dictionary, so callers need
// only check the type of what they get.
platform::Value resourceValue(const platform::ValueDictionary& resources, const char* category,
                              const std::optional<QString>& name)
{
    if (!name)
        return {};
    const platform::Value entries = resources.value(QString::fromLatin1(category));
    if (entries.type() != platform::Value::Type::Dictionary)
        return {};
    return entries.toDictionary().value(*name);
}

} // namespace

std::optional<platform::ValueDictionary> DLPDFContent::fontDictionaryForName(const std::optional<QString>& name) const
{
    return dictionaryValue(resourceValue(m_resources, "Font", name));
}

platform::Value DLPDFContent::XObjectForName(const std::optional<QString>& name) const
{
    return resourceValue(m_resources, "XObject", name);
}

std::optional<platform::ValueDictionary> DLPDFContent::externalGraphicsStateForName(
    const std::optional<QString>& name) const
{
    return dictionaryValue(resourceValue(m_resources, "ExtGState", name));
}

std::optional<platform::ValueDictionary> DLPDFContent::propertiesForName(const std::optional<QString>& name) const
{
    return dictionaryValue(resourceValue(m_resources, "Properties", name));
}

// A shading may be a plain dictionary or a stream. For a stream only its dictionary is returned,
// not its data.
std::optional<platform::ValueDictionary> DLPDFContent::shadingForName(const std::optional<QString>& name) const
{
    const platform::Value value = resourceValue(m_resources, "Shading", name);
    if (auto stream = value.objectAs<DLPDFStream>())
        return stream->dictionary();
    return dictionaryValue(value);
}

DLPDFColorSpaceResolver DLPDFContent::colorSpaceResolver() const
{
    DLPDFColorSpaceResolver resolver;
    // The resolver points at this content's resources, and its palette callback keeps this
    // content, so it must not outlive the content. The methods below use it within a single call.
    resolver.resources = &m_resources;
    DLPDFPage* page = m_page;
    resolver.reportUnsupportedFeature = [page](const QString& feature) { page->reportUnsupportedFeature(feature); };
    resolver.reportLimitedSupport = [page](const QString& label) { page->reportLimitedSupport(label); };
    resolver.tintPalette = [this](const platform::Value& function, const DLPDFColorSpace& space) {
        return gradientFromFunction(function, space);
    };
    return resolver;
}

std::optional<DLPDFColorSpace> DLPDFContent::colorSpaceFromObject(const platform::Value& object) const
{
    return colorSpaceResolver().colorSpaceFromObject(object);
}

std::optional<DLPDFColorSpace> DLPDFContent::colorSpaceForName(const std::optional<QString>& name) const
{
    if (!name)
        return std::nullopt;
    return colorSpaceResolver().colorSpaceForName(*name);
}

std::optional<DLPDFColorSpace> DLPDFContent::deviceColorSpaceForName(const QString& name)
{
    return DLPDFColorSpaceResolver::deviceColorSpaceForName(name);
}

std::optional<DLPDFColorSpace> DLPDFContent::CIEBasedColorSpaceForName(const QString& family)
{
    return DLPDFColorSpaceResolver::CIEBasedColorSpaceForName(family);
}

std::optional<DLPDFColorSpace> DLPDFContent::ICCBasedColorSpaceWithStream(const DLPDFStream& stream) const
{
    return colorSpaceResolver().ICCBasedColorSpaceWithStream(stream);
}

// ---- Graphics state ----------------------------------------------------------------------

void DLPDFContent::pushGraphicsState()
{
    m_graphicsState = DLPDFGraphicsState::graphicStateWithParent(m_graphicsState);
    // Checked after the push: the state that goes too deep is still made, and the scan is then
    // stopped. A negative limit counts as 0.
    if (m_graphicsState->depth() > std::uint64_t(std::max(0, m_session->limits.maximumPDFStateDepth)))
        stopScanWithIssue(
            QStringLiteral("graphics states saved over %1 deep").arg(m_session->limits.maximumPDFStateDepth));
}

// Goes back to the parent state and closes the groups opened since. The checks come before any
// change, and a failed one is a broken precondition, so operators must not pop more than was
// pushed.
void DLPDFContent::popGraphicsState()
{
    std::shared_ptr<DLPDFGraphicsState> restored = m_graphicsState->parent();
    const std::shared_ptr<DLPDFGroupLayer> group = restored ? restored->groupLayer() : nullptr;
    // Also reached when the current state has no parent.
    if (!group)
        platform::preconditionFailed(QStringLiteral("These need to be group for every Graphics State."));
    auto found = std::find(m_nestedGroups.begin(), m_nestedGroups.end(), group);
    if (found == m_nestedGroups.end())
        platform::preconditionFailed(QStringLiteral("This group is not in current stack."));
    // The first state of a nested content has a state of the parent content as its parent. Popping
    // it would lead to a group below m_rootIndex and close groups that the parent still uses.
    if (size_t(found - m_nestedGroups.begin()) < m_rootIndex)
        platform::preconditionFailed(QStringLiteral("This group is in parent content."));
    m_graphicsState = restored;
    // The restored group itself stays: with groups root, A and B and a state saved in A, only B is
    // removed.
    m_nestedGroups.erase(found + 1, m_nestedGroups.end());
}

// Applies the entries present in the dictionary to the current state and leaves the settings of
// absent ones as they are. Returns a readable list of what was set, empty without a dictionary.
QString DLPDFContent::loadExternalGraphicsState(const std::optional<platform::ValueDictionary>& dictionary)
{
    if (!dictionary)
        return {};
    QStringList parts;
    DLPDFGraphicsState& state = *m_graphicsState;
    // An absent or non-numeric entry gives none and is skipped, while a number that isn't finite
    // is applied as 0.
    auto number = [&](const char* key) -> std::optional<double> {
        const platform::Value value = dictionary->value(QString::fromLatin1(key));
        if (!value.isNumber())
            return std::nullopt;
        const double v = value.toDouble();
        return std::isfinite(v) ? v : 0;
    };
    // Converting a negative or too large double to an unsigned integer is undefined in C++, so
    // such values become 0. Fractions are cut off: 1.9 gives 1.
    auto integer = [](double v) { return v >= 0 && v < 1e9 ? std::uint64_t(v) : std::uint64_t(0); };
    if (auto v = number("LW")) {
        state.setLineWidth(*v);
        parts << QStringLiteral("Line Width: ") + DLPDFFormatNumber(*v);
    }
    if (auto v = number("LC")) {
        state.setLineCap(integer(*v));
        parts << QStringLiteral("Line Cap: ") + DLPDFGraphicsState::descriptionForLineCap(state.lineCap());
    }
    if (auto v = number("LJ")) {
        state.setLineJoin(integer(*v));
        parts << QStringLiteral("Line Join: ") + DLPDFGraphicsState::descriptionForLineJoin(state.lineJoin());
    }
    if (auto v = number("ML")) {
        state.setMiterLimit(*v);
        parts << QStringLiteral("Miter Limit: ") + DLPDFFormatNumber(*v);
    }
    const platform::Value dash = dictionary->value(QStringLiteral("D"));
    // The entry is an array of lengths followed by a phase: [[3 2] 1] sets the lengths 3 and 2
    // with phase 1 and reads "[3, 2] from 1". Without a list of lengths the pattern is set to
    // empty.
    if (dash.type() == platform::Value::Type::Array) {
        const platform::ValueArray& items = dash.toArray();
        std::vector<double> pattern;
        QStringList lengths;
        if (!items.empty() && items[0].type() == platform::Value::Type::Array) {
            for (const platform::Value& length : items[0].toArray()) {
                // A bad length becomes 0 and isn't left out, since dashes and gaps alternate and
                // the later lengths would swap roles.
                const double v = length.isNumber() && std::isfinite(length.toDouble()) ? length.toDouble() : 0;
                pattern.push_back(v);
                lengths << DLPDFFormatNumber(v);
            }
        }
        const double phase = items.size() > 1 && items[1].isNumber() && std::isfinite(items[1].toDouble())
                                 ? items[1].toDouble()
                                 : 0;
        state.setDashPattern(std::move(pattern));
        state.setDashPhase(phase);
        parts << QStringLiteral("[") + lengths.join(QStringLiteral(", ")) + QStringLiteral("] from ")
                     + DLPDFFormatNumber(phase);
    }
    if (auto v = number("FL")) {
        state.setFlatness(*v);
        parts << QStringLiteral("Flatness: ") + DLPDFFormatNumber(*v);
    }
    if (auto v = number("SM")) {
        state.setSmoothness(*v);
        parts << QStringLiteral("Smoothness: ") + DLPDFFormatNumber(*v);
    }
    const platform::Value blend = dictionary->value(QStringLiteral("BM"));
    if (blend.type() == platform::Value::Type::String) {
        state.setBlendMode(DLPDFGraphicsState::blendModeForName(blend.toString()));
        parts << QStringLiteral("Blend Mode: ") + blend.toString();
    } else if (blend.type() == platform::Value::Type::Array) {
        std::optional<QString> chosen;
        for (const platform::Value& name : blend.toArray()) {
            if (name.type() != platform::Value::Type::String)
                continue;
            const QString text = name.toString();
            // The first recognised name of the list is taken. Mode 0 stands for Normal as well as
            // for a name without a mode, so Normal has to be recognised by its text or the search
            // would run past it.
            if (DLPDFGraphicsState::blendModeForName(text) != 0 || text == QLatin1String("Normal")) {
                chosen = text;
                break;
            }
        }
        // If no name is recognised the mode still becomes 0 and doesn't keep its earlier value,
        // but nothing is added to the description.
        state.setBlendMode(chosen ? DLPDFGraphicsState::blendModeForName(*chosen) : 0);
        if (chosen)
            parts << QStringLiteral("Blend Mode: ") + *chosen;
    }
    if (auto v = number("CA")) {
        state.stroke().setOpacity(*v);
        parts << QStringLiteral("Stroke Alpha: ") + DLPDFFormatNumber(*v);
    }
    // Keys differ by case: "CA" above is for strokes, "ca" for fills.
    if (auto v = number("ca")) {
        state.fill().setOpacity(*v);
        parts << QStringLiteral("Fill Alpha: ") + DLPDFFormatNumber(*v);
    }
    const platform::Value font = dictionary->value(QStringLiteral("Font"));
    if (font.type() == platform::Value::Type::Array && !font.toArray().empty()) {
        // The size is the last element and the font the first. Without a finite size the whole
        // entry is ignored, font included.
        const platform::Value size = font.toArray().back();
        if (size.isNumber() && std::isfinite(size.toDouble())) {
            const platform::Value dictionary = font.toArray().front();
            if (dictionary.type() == platform::Value::Type::Dictionary) {
                parts << QStringLiteral("Font: ") + useFontDictionary(dictionary.toDictionary(), size.toDouble());
            } else {
                // Without a font dictionary in front only the size changes and the current font
                // stays. An array holding just a number ends here too, as that number is both
                // first and last.
                state.text().setFontSize(size.toDouble());
                parts << QStringLiteral("Font: ") + DLPDFFormatNumber(size.toDouble());
            }
        }
    }
    const platform::Value softMask = dictionary->value(QStringLiteral("SMask"));
    if (softMask.type() == platform::Value::Type::String && softMask.toString() == QLatin1String("None")) {
        // "None" passes a null value in place of a mask group.
        applyMaskXObject(platform::Value());
    } else if (softMask.type() == platform::Value::Type::Dictionary) {
        const platform::ValueDictionary& mask = softMask.toDictionary();
        const platform::Value subtype = mask.value(QStringLiteral("S"));
        if (subtype.type() == platform::Value::Type::String && subtype.toString() == QLatin1String("Alpha")) {
            const platform::Value transfer = mask.value(QStringLiteral("TR"));
            if (transfer.type() != platform::Value::Type::String || transfer.toString() != QLatin1String("Identity"))
                m_page->reportLimitedSupport(QStringLiteral("Soft Masks"));
            applyMaskXObject(mask.value(QStringLiteral("G")));
            parts << QStringLiteral("Soft Mask");
        } else {
            // Masks of other kinds are reported but not applied, and applyMaskXObject() isn't
            // called for them.
            m_page->reportLimitedSupport(QStringLiteral("Soft Masks"));
        }
    }
    return parts.join(QStringLiteral(", "));
}
