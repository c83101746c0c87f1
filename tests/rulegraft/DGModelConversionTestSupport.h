#pragma once
// A one-line form of converted model trees for the conversion tests:
// Type{key: child, …} in the node's key order, [a, b] for sequences, numbers
// in their shortest form, texts quoted, nil, YES and NO. A library item's own
// node is abbreviated to its type and identifier (LibraryColor(red)), so a
// reference reads LibraryItemReference{item: LibraryColor(red)}.

#include "rulegraft/core/DGContainers.h"

#include "platform/NumberFormat.h"

#include <QString>

namespace dgmodeltest {

inline bool isLibraryItemNode(const DGNode& node)
{
    const QString type = node.type();
    return type == u"LibraryColor" || type == u"LibraryGradient" || type == u"LibraryShadow"
           || type == u"LibraryImage" || type == u"LibraryVariable";
}

inline QString brief(const DGTree* tree)
{
    if (!tree)
        return QStringLiteral("(none)");
    switch (tree->kind()) {
    case DGTreeClass::Kind::Null: return QStringLiteral("nil");
    case DGTreeClass::Kind::Boolean: return tree->boolean() ? QStringLiteral("YES") : QStringLiteral("NO");
    case DGTreeClass::Kind::Number: return platform::formatG(tree->real(), 10);
    case DGTreeClass::Kind::String: return u'"' + tree->asString()->text() + u'"';
    case DGTreeClass::Kind::Data: return QStringLiteral("%1 bytes").arg(tree->asData()->bytes().size());
    case DGTreeClass::Kind::Sequence: {
        QStringList elements;
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            elements << brief(element);
        return u'[' + elements.join(QStringLiteral(", ")) + u']';
    }
    case DGTreeClass::Kind::Node: {
        const DGNode& node = *tree->asNode();
        if (isLibraryItemNode(node))
            return node.type() + u'(' + DGNodeStringForKey(&node, DGKey("identifier")).value_or(QString()) + u')';
        QStringList pairs;
        for (std::size_t i = 0; i < node.count(); ++i)
            pairs << node.pairAt(i).key.string() + QStringLiteral(": ") + brief(node.pairAt(i).child);
        return node.type() + u'{' + pairs.join(QStringLiteral(", ")) + u'}';
    }
    default: return QStringLiteral("?");
    }
}

} // namespace dgmodeltest
