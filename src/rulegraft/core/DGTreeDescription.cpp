// Debugging texts of trees, and the literal escaping they share with the printer.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGStringHelpers.h"
#include "rulegraft/core/DGTreeDescription.h"

#include "platform/NumberFormat.h"
#include "platform/StackSpace.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <utility>

QString DGStringHelpers::escapedStringForObjectiveC(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'"':
            escaped += QStringLiteral("\\\"");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (const qsizetype terminator = DGStringHelpers::lineTerminatorLength(text, i)) {
                i += terminator - 1;
                escaped += QStringLiteral("\\n");
                break;
            }
            escaped += c;
            break;
        }
    }
    return escaped;
}

namespace {

// Writes the tree's text into `out`, its first line already begun by the
// caller; every further line starts with `indent`, which the walk extends
// and restores in place. One pass over the output: copying each subtree's
// text into its parent's would cost the cube of the depth.
void dgDescribeInto(QString& out, const DGTree* tree, QString& indent);

// The length past which entries are left out; the largest for none.
thread_local qsizetype t_describedLengthLimit = std::numeric_limits<qsizetype>::max();

QString dgDescribeNumber(const DGNumber* number)
{
    QString text = platform::formatG(number->value(), 6);
    const DGNumberAttributes attributes = number->attributes();
    QStringList notes;
    if (attributes.hasPrecision())
        notes << QStringLiteral("precision: %1").arg(attributes.precision);
    if (attributes.forceFloat)
        notes << QStringLiteral("forced float");
    if (!notes.isEmpty())
        text += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + u')';
    return text;
}

// One entry of a container, drawn under the container's branch.
template <class Label>
void dgAppendEntry(QString& out, QString& indent, const Label& label, const DGTree* child, bool last)
{
    if (out.size() >= t_describedLengthLimit) {
        // One mark for the entries left out of a container.
        if (!out.endsWith(u"…\n")) {
            out += indent;
            out += u" …\n";
        }
        return;
    }
    out += indent;
    out += last ? u" └─" : u" ├─";
    label(out);
    out += u": ";
    indent += last ? u"   " : u" │ ";
    dgDescribeInto(out, child, indent);
    indent.chop(3);
    if (!out.endsWith(u'\n'))
        out += u'\n';
}

void dgDescribeInto(QString& out, const DGTree* tree, QString& indent)
{
    if (!tree) {
        out += u"(null)";
        return;
    }
    switch (tree->kind()) {
    case DGTreeClass::Kind::Null:
        out += u"nil";
        return;
    case DGTreeClass::Kind::Boolean:
        out += tree->boolean() ? u"YES" : u"NO";
        return;
    case DGTreeClass::Kind::Number:
        out += dgDescribeNumber(tree->asNumber());
        return;
    case DGTreeClass::Kind::String:
        out += u'"';
        out += DGStringHelpers::escapedStringForObjectiveC(tree->asString()->text());
        out += u'"';
        return;
    case DGTreeClass::Kind::Data:
        out += QLocale::c().formattedDataSize(tree->asData()->bytes().size(), 2, QLocale::DataSizeTraditionalFormat);
        return;
    case DGTreeClass::Kind::Meta: {
        const DGTreeClass* represented = tree->asMeta()->representedClass();
        out += u'@';
        out += represented ? represented->name() : QStringLiteral("(null)");
        return;
    }
    default:
        break;
    }
    // Containers recurse; a tree too deep for this thread's stack is cut off.
    if (!platform::stackHasRoom()) {
        out += u"…";
        return;
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const auto* sequence = static_cast<const DGSequence*>(tree);
        if (sequence->isEmpty()) {
            out += u"[]";
            return;
        }
        out += QStringLiteral("%1 child%2\n").arg(sequence->count()).arg(sequence->count() == 1 ? "" : "ren");
        for (std::size_t i = 0; i < sequence->count(); ++i)
            dgAppendEntry(
                out, indent, [i](QString& text) { text += QString::number(i); }, sequence->at(std::int64_t(i)),
                i + 1 == sequence->count());
        return;
    }
    const DGNode* node = tree->asNode();
    out += u'<';
    out += node->type().isNull() ? QStringLiteral("(null)") : node->type();
    out += u'>';
    if (node->count() == 0)
        return;
    out += u'\n';
    for (std::size_t i = 0; i < node->count(); ++i) {
        const DGNode::Pair& pair = node->pairAt(i);
        dgAppendEntry(
            out, indent, [&pair](QString& text) { text += pair.key.string(); }, pair.child, i + 1 == node->count());
    }
}

} // namespace

QString DGTree::description() const
{
    QString text;
    QString indent;
    dgDescribeInto(text, this, indent);
    return text;
}

QString DGTreeDescriptionCut(const DGTree* tree, qsizetype maximumLength)
{
    const qsizetype outer = std::exchange(t_describedLengthLimit, std::max<qsizetype>(maximumLength, 0));
    QString text;
    QString indent;
    dgDescribeInto(text, tree, indent);
    t_describedLengthLimit = outer;
    return text;
}
