#include "rulegraft/DGPrinter.h"

#include "rulegraft/DGStringAdditions.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGTreeDescription.h"

#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

DGPrinter::DGPrinter() { setDefaultConstants(); }

void DGPrinter::setDefaultConstants()
{
    m_constantYes = QStringLiteral("Yes");
    m_constantNo = QStringLiteral("No");
    m_constantNil = QStringLiteral("Nil");
    m_constantNaN = QStringLiteral("NaN");
    m_constantInfinity = QStringLiteral("Infinity");
}

DGTreeRef DGPrinter::constants()
{
    static const DGKey yes("Yes"), no("No"), nil("Nil"), nan("NaN"), infinity("Infinity");
    return DGNode::createWithChildren(u"PrinterConstants",
                                      {{yes, DGNode::create(DGNode_classForType(u"Yes"))},
                                       {no, DGNode::create(DGNode_classForType(u"No"))},
                                       {nil, DGNode::create(DGNode_classForType(u"Nil"))},
                                       {nan, DGNode::create(DGNode_classForType(u"NaN"))},
                                       {infinity, DGNode::create(DGNode_classForType(u"Infinity"))}});
}

void DGPrinter::setConstants(const DGTree* constants)
{
    if (!constants) {
        setDefaultConstants();
        return;
    }
    static const DGKey yes("Yes"), no("No"), nil("Nil"), nan("NaN"), infinity("Infinity");
    const DGNode* node = constants->asNode();
    auto text = [node](DGKey key) -> std::optional<QString> {
        const DGTree* child = DGNodeChildForKey(node, key);
        return child ? child->string() : std::nullopt;
    };
    m_constantYes = text(yes);
    m_constantNo = text(no);
    m_constantNil = text(nil);
    m_constantNaN = text(nan);
    m_constantInfinity = text(infinity);
}

void DGPrinter::setConfiguration(std::optional<DGPrinterConfiguration> configuration)
{
    m_configuration = std::move(configuration);
}

QString DGPrinter::codeFromTree(const DGTree* tree)
{
    QString code;
    m_isIndentationPending = true;
    updateIndentation();
    m_unprinted.clear();
    print(code, tree);
    reportUnprintedRepeats();
    return code;
}

void DGPrinter::updateIndentation()
{
    static const QString noUnit;
    const QString& unit = m_configuration ? m_configuration->indentationString : noUnit;
    const bool sameUnit = unit.size() == m_builtIndentationUnit.size() &&
                          (unit.constData() == m_builtIndentationUnit.constData() || unit == m_builtIndentationUnit);
    if (m_indentationLevel == m_builtIndentationLevel && sameUnit)
        return;
    if (!sameUnit) {
        m_indentationByLevel.clear();
        m_builtIndentationUnit = unit;
    }
    // Levels up to a depth code reaches are kept; a level below 0 is
    // reported by the repeat and indents with nothing.
    constexpr std::int64_t keptLevels = 64;
    if (m_indentationLevel >= 0 && m_indentationLevel < keptLevels) {
        const auto level = std::size_t(m_indentationLevel);
        while (m_indentationByLevel.size() <= level)
            m_indentationByLevel.push_back(
                DGStringHelpers::stringByRepeating(unit, std::int64_t(m_indentationByLevel.size())));
        m_fullIndentationString = m_indentationByLevel[level];
    } else {
        m_fullIndentationString = DGStringHelpers::stringByRepeating(unit, m_indentationLevel);
    }
    m_builtIndentationLevel = m_indentationLevel;
}

// The walk keeps its own stack of open sequences, so a deeply nested tree
// costs heap, never the thread's stack.
void DGPrinter::print(QString& code, const DGTree* tree)
{
    if (!tree)
        return;
    if (tree->kind() != DGTreeClass::Kind::Sequence) {
        printLeafOrMarker(code, tree);
        return;
    }
    struct Open {
        const DGTree* const* next;
        const DGTree* const* end;
    };
    std::vector<Open> open;
    const auto* sequence = static_cast<const DGSequence*>(tree);
    open.push_back({sequence->begin(), sequence->end()});
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.end) {
            open.pop_back();
            continue;
        }
        const DGTree* element = *top.next++;
        if (element->kind() == DGTreeClass::Kind::Sequence) {
            const auto* inner = static_cast<const DGSequence*>(element);
            open.push_back({inner->begin(), inner->end()});
        } else {
            printLeafOrMarker(code, element);
        }
    }
}

void DGPrinter::printLeafOrMarker(QString& code, const DGTree* tree)
{
    switch (tree->kind()) {
    case DGTreeClass::Kind::String:
        emitText(code, tree->asString()->text());
        return;
    case DGTreeClass::Kind::Number:
        withNumberText(tree->asNumber(), [&](QStringView text) { emitText(code, text); });
        return;
    case DGTreeClass::Kind::Boolean:
        if (const auto& constant = tree->boolean() ? m_constantYes : m_constantNo)
            emitText(code, *constant);
        return;
    case DGTreeClass::Kind::Null:
        if (m_constantNil)
            emitText(code, *m_constantNil);
        return;
    default:
        break;
    }
    const DGTreeClass* treeClass = tree->treeClass();
    if (treeClass->isNodeClass() && treeClass->superclass() == DGTreeClass::Node()) {
        if (treeClass == DGTreeClass::NewLine()) {
            lineBreak(code);
        } else if (treeClass == DGTreeClass::IndentBegin()) {
            ++m_indentationLevel;
            updateIndentation();
        } else if (treeClass == DGTreeClass::IndentEnd()) {
            --m_indentationLevel;
            updateIndentation();
        } else if (treeClass == DGTreeClass::InlineBegin()) {
            ++m_inlining;
        } else if (treeClass == DGTreeClass::InlineEnd()) {
            --m_inlining;
        } else {
            // A node the unparsing rules left behind: reported, not printed,
            // its children not visited.
            reportUnprintedNode(tree);
        }
        return;
    }
    // A data leaf, a class marker or an untyped node.
    DGLogAssertionFailure(u"DGPrinter::printToCode",
                          QStringLiteral("Failed: Unsupported tree in printer: %1").arg(tree->description()));
}

// An unprinted node can hold a whole drawing: its logged tree is cut short.
constexpr qsizetype unprintedTreeLogLength = 4096;

void DGPrinter::reportUnprintedNode(const DGTree* tree)
{
    const DGTreeClass* treeClass = tree->treeClass();
    for (Unprinted& seen : m_unprinted) {
        if (seen.treeClass == treeClass) {
            ++seen.repeats;
            return;
        }
    }
    m_unprinted.push_back({treeClass, 0});
    platform::logLine(QStringLiteral("DGPrinter::printToCode: Unsupported node in printer: %1\n%2")
                          .arg(treeClass->type(), DGTreeDescriptionCut(tree, unprintedTreeLogLength)));
}

void DGPrinter::reportUnprintedRepeats()
{
    for (const Unprinted& seen : m_unprinted) {
        if (seen.repeats != 0)
            platform::logLine(QStringLiteral("DGPrinter::printToCode: %1 more unsupported %2 node%3 left out of the same text")
                                  .arg(seen.repeats)
                                  .arg(seen.treeClass->type(), seen.repeats == 1 ? QString() : QStringLiteral("s")));
    }
    m_unprinted.clear();
}

void DGPrinter::emitText(QString& code, QStringView text)
{
    if (text.isEmpty())
        return;
    if (text.size() == 1 && text[0] == u'\n') {
        lineBreak(code);
        return;
    }
    if (m_isIndentationPending) {
        m_isIndentationPending = false;
        code += m_fullIndentationString;
    }
    if (m_inlining > 0) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (DGStringHelpers::lineTerminatorLength(text, i)) {
                code += DGStringHelpers::singleLineString(text);
                return;
            }
        }
    }
    code += text;
}

void DGPrinter::lineBreak(QString& code)
{
    if (m_isIndentationPending) {
        m_isIndentationPending = false;
        code += m_fullIndentationString;
    }
    if (m_inlining > 0) {
        code += u' ';
        return;
    }
    // Spaces ending the line go, unless the line is nothing but spaces (such
    // as indentation) or it is the first line of the text.
    const qsizetype lineFeed = code.lastIndexOf(u'\n');
    if (lineFeed >= 0 && lineFeed + 1 < code.size()) {
        const qsizetype lineLength = code.size() - lineFeed - 1;
        qsizetype spaces = 0;
        while (spaces < lineLength && code[code.size() - 1 - spaces] == u' ')
            ++spaces;
        if (spaces != 0 && spaces != lineLength)
            code.chop(spaces);
    }
    code += u'\n';
    m_isIndentationPending = true;
}

// ---- numbers ------------------------------------------------------------------

std::int64_t DGPrinter::fractionDigitsOfNumber(double value, std::uint64_t maximum, bool forceFloat)
{
    if (maximum > std::uint64_t(significantDigits)) {
        DGLogAssertionFailure(u"DGPrinter::fractionDigitsOfNumber", QStringLiteral("Too precise to be represented correctly."));
        maximum = significantDigits;
    }
    // Integer digits; 0 below 1. A finite double has at most 309.
    const std::int64_t integerDigits = std::int64_t(std::ceil(std::log10(std::floor(std::fabs(value)) + 1)));
    const std::int64_t upper = significantDigits - integerDigits;
    if (forceFloat)
        return std::min(std::max<std::int64_t>(1, upper), std::max<std::int64_t>(std::int64_t(maximum), 1));
    return std::min(upper, std::int64_t(maximum));
}

namespace {

// The step of the last printed digit for a digit count: 0.1^digits snapped
// to the 1e-13 grid. Counts run from -296 (the largest doubles) to 13; the
// table holds exactly what the expression gives, computed once.
double dgPrinterStep(std::int64_t digits)
{
    constexpr std::int64_t lowest = -300;
    constexpr std::int64_t highest = DGPrinter::significantDigits;
    static const std::vector<double> steps = [] {
        std::vector<double> table;
        for (std::int64_t d = lowest; d <= highest; ++d)
            table.push_back(std::round(std::pow(0.1, double(d)) / 1e-13) * 1e-13);
        return table;
    }();
    if (digits >= lowest && digits <= highest)
        return steps[std::size_t(digits - lowest)];
    return std::round(std::pow(0.1, double(digits)) / 1e-13) * 1e-13;
}

// The clean-up on a formatted number in place; answers the new length.
qsizetype dgCleanFormattedNumber(char16_t* text, qsizetype length, bool allowNoIntegerDigit, bool forceFloat)
{
    if (std::find(text, text + length, u'.') == text + length)
        return length;
    qsizetype last = length - 1;
    while (last >= 0 && text[last] == u'0')
        --last;
    qsizetype start = last + 1;
    if (last >= 0 && text[last] == u'.')
        start = forceFloat ? last + 2 : last;
    if (start > length) {
        DGLogAssertionFailure(u"DGPrinter::cleanFormattedNumber", QStringLiteral("Range out of string"));
        start = length;
    }
    length = start;
    if (allowNoIntegerDigit) {
        if (length >= 2 && text[0] == u'0' && text[1] == u'.') {
            std::copy(text + 1, text + length, text);
            --length;
        } else if (length >= 3 && text[0] == u'-' && text[1] == u'0' && text[2] == u'.') {
            std::copy(text + 2, text + length, text + 1);
            --length;
        }
    }
    return length;
}

// The fixed-point text of `count` steps of 10^-decimals, for a whole count
// below 10^14 in size: the count's digits with the point set in. That is
// what std::to_chars writes of count × step with `decimals` digits (the
// product lies far nearer that decimal than half a step), for a tenth of the
// work; a negative zero keeps its sign there too. Answers the length.
int dgFormatWholeSteps(char* out, double count, int decimals)
{
    std::uint64_t n = std::uint64_t(std::fabs(count));
    char reversed[32];
    int digits = 0;
    do {
        reversed[digits++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (digits < decimals + 1)
        reversed[digits++] = '0';
    int length = 0;
    if (std::signbit(count))
        out[length++] = '-';
    for (int i = digits - 1; i >= 0; --i) {
        out[length++] = reversed[i];
        if (i == decimals && decimals > 0)
            out[length++] = '.';
    }
    return length;
}

// Counts of steps below this print through dgFormatWholeSteps.
constexpr double dgWholeStepsLimit = 1e14;

} // namespace

QString DGPrinter::cleanFormattedNumber(QString text, bool allowNoIntegerDigit, bool forceFloat)
{
    text.detach();
    auto* units = reinterpret_cast<char16_t*>(text.data());
    text.truncate(dgCleanFormattedNumber(units, text.size(), allowNoIntegerDigit, forceFloat));
    return text;
}

QString DGPrinter::numberText(const DGNumber* number) const
{
    QString result;
    withNumberText(number, [&result](QStringView text) { result = text.toString(); });
    return result;
}

template <class Use>
void DGPrinter::withNumberText(const DGNumber* number, Use&& use) const
{
    const double x = number->value();
    if (std::isnan(x)) {
        use(QStringView(m_constantNaN ? *m_constantNaN : QString()));
        return;
    }
    if (std::isinf(x)) {
        const QString infinity = m_constantInfinity.value_or(QString());
        use(x < 0 ? QStringView(QStringLiteral("-") + infinity) : QStringView(infinity));
        return;
    }

    const DGNumberAttributes attributes = number->attributes();
    const bool forced = attributes.forceFloat || (m_configuration && m_configuration->forceFloat);
    const std::uint64_t maximum = attributes.hasPrecision() ? attributes.precision
                                  : m_configuration       ? m_configuration->defaultPrecision
                                                          : 0;
    const std::int64_t digits = fractionDigitsOfNumber(x, maximum, forced);

    // The value on the grid of the last printed digit, halves away from
    // zero. Only values of 10^308 and more make the step overflow; they
    // print as they are.
    const double step = dgPrinterStep(digits);
    const double steps = std::isfinite(step) ? std::round(x / step) : 0;
    const double rounded = std::isfinite(step) ? steps * step : x;

    // A negative digit count formats with six fraction digits, all zeros on
    // the rounded value, which the clean-up removes. (A finite double with
    // 13 fraction digits takes at most 309 + 14 characters.)
    const int decimals = digits >= 0 ? int(digits) : 6;
    constexpr int capacity = 400;
    char formatted[capacity];
    int length = digits >= 0 && std::isfinite(step) && std::fabs(steps) < dgWholeStepsLimit
                     ? dgFormatWholeSteps(formatted, steps, decimals)
                     : platform::formatFixedTo(formatted, capacity, rounded, decimals);
    QString fallback;
    if (length < 0) {
        fallback = platform::formatFixed(rounded, decimals);
        length = int(std::min<qsizetype>(fallback.size(), capacity));
        for (int i = 0; i < length; ++i)
            formatted[i] = char(fallback[i].unicode());
    }
    const QString* suffix =
        !attributes.disableSuffix && m_configuration && !m_configuration->numberSuffix.isEmpty() ? &m_configuration->numberSuffix : nullptr;
    char16_t text[capacity + 64];
    for (int i = 0; i < length; ++i)
        text[i] = char16_t(static_cast<unsigned char>(formatted[i]));
    qsizetype size =
        dgCleanFormattedNumber(text, length, m_configuration && m_configuration->allowNoIntegerDigit, forced);
    if (!suffix) {
        use(QStringView(text, size));
        return;
    }
    if (suffix->size() <= 64) {
        std::copy(suffix->utf16(), suffix->utf16() + suffix->size(), text + size);
        use(QStringView(text, size + suffix->size()));
        return;
    }
    use(QStringView(QStringView(text, size).toString() + *suffix));
}
