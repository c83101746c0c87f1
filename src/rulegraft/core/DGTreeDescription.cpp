// Debugging texts of trees, and the literal escaping they share with the printer.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGStringHelpers.h"

#include "platform/NumberFormat.h"
#include "platform/StackSpace.h"

#include <QLocale>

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

QString dgDescribe(const DGTree* tree);

// Appends one entry of a container, its lines drawn under the tree's branch.
void dgAppendEntry(QString& text, const QString& entry, bool last)
{
    qsizetype start = 0;
    bool first = true;
    while (start < entry.size()) {
        qsizetype end = entry.indexOf(u'\n', start);
        if (end < 0)
            end = entry.size();
        const QStringView line = QStringView(entry).mid(start, end - start);
        text += first ? (last ? u" └─" : u" ├─") : (last ? u"   " : u" │ ");
        text += line;
        text += u'\n';
        first = false;
        start = end + 1;
    }
    if (first)
        text += last ? u" └─\n" : u" ├─\n";
}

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

QString dgDescribe(const DGTree* tree)
{
    if (!tree)
        return QStringLiteral("(null)");
    switch (tree->kind()) {
    case DGTreeClass::Kind::Null:
        return QStringLiteral("nil");
    case DGTreeClass::Kind::Boolean:
        return tree->boolean() ? QStringLiteral("YES") : QStringLiteral("NO");
    case DGTreeClass::Kind::Number:
        return dgDescribeNumber(tree->asNumber());
    case DGTreeClass::Kind::String:
        return u'"' + DGStringHelpers::escapedStringForObjectiveC(tree->asString()->text()) + u'"';
    case DGTreeClass::Kind::Data:
        return QLocale::c().formattedDataSize(tree->asData()->bytes().size(), 2, QLocale::DataSizeTraditionalFormat);
    case DGTreeClass::Kind::Meta: {
        const DGTreeClass* represented = tree->asMeta()->representedClass();
        return u'@' + (represented ? represented->name() : QStringLiteral("(null)"));
    }
    default:
        break;
    }
    // Containers recurse; a tree too deep for this thread's stack is cut off.
    if (!platform::stackHasRoom())
        return QStringLiteral("…");
    QString text;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const auto* sequence = static_cast<const DGSequence*>(tree);
        if (sequence->isEmpty())
            return QStringLiteral("[]");
        text = QStringLiteral("%1 child%2\n").arg(sequence->count()).arg(sequence->count() == 1 ? "" : "ren");
        for (std::size_t i = 0; i < sequence->count(); ++i)
            dgAppendEntry(text, QString::number(i) + QStringLiteral(": ") + dgDescribe(sequence->at(std::int64_t(i))),
                          i + 1 == sequence->count());
        return text;
    }
    const DGNode* node = tree->asNode();
    text = u'<' + (node->type().isNull() ? QStringLiteral("(null)") : node->type()) + u'>';
    if (node->count() == 0)
        return text;
    text += u'\n';
    for (std::size_t i = 0; i < node->count(); ++i) {
        const DGNode::Pair& pair = node->pairAt(i);
        dgAppendEntry(text, pair.key.string() + QStringLiteral(": ") + dgDescribe(pair.child), i + 1 == node->count());
    }
    return text;
}

} // namespace

QString DGTree::description() const { return dgDescribe(this); }
