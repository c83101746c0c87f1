/*
 * Wraps pugixml so that callers see Qt strings and light node handles. A document owns the parsed
 * tree; a node holds a pointer into it and is turned back into a pugixml node for each call, so
 * handles must not outlive their document. Stepping past the edge of the tree gives a null node,
 * whose queries answer empty instead of failing. The two editing methods first check that the
 * nodes passed in belong to this document.
 */
#include "platform/XMLDocument.h"

#include <pugixml.hpp>

namespace platform {

namespace {

QString xmlText(const pugi::char_t* text)
{
    return QString::fromUtf8(text);
}

} // namespace

XMLNodeKind XMLNode::kind() const
{
    switch (pugi::xml_node(m_node).type()) {
    case pugi::node_element:
        return XMLNodeKind::Element;
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return XMLNodeKind::Text;
    case pugi::node_comment:
        return XMLNodeKind::Comment;
    case pugi::node_pi:
        return XMLNodeKind::ProcessingInstruction;
    case pugi::node_declaration:
        return XMLNodeKind::Declaration;
    default:
        return XMLNodeKind::Other;
    }
}

QString XMLNode::name() const
{
    return xmlText(pugi::xml_node(m_node).name());
}

// An element has no value of its own, since its text sits in child nodes; textContent gathers
// that.
QString XMLNode::value() const
{
    return xmlText(pugi::xml_node(m_node).value());
}

std::vector<std::pair<QString, QString>> XMLNode::attributes() const
{
    std::vector<std::pair<QString, QString>> result;
    for (const pugi::xml_attribute& attribute : pugi::xml_node(m_node).attributes())
        result.emplace_back(xmlText(attribute.name()), xmlText(attribute.value()));
    return result;
}

std::optional<QString> XMLNode::attribute(const QString& name) const
{
    const QByteArray key = name.toUtf8();
    const pugi::xml_attribute attribute = pugi::xml_node(m_node).attribute(key.constData());
    // Keeps a missing attribute apart from one that is present but empty, which returns an empty
    // string.
    if (!attribute)
        return std::nullopt;
    return xmlText(attribute.value());
}

XMLNode XMLNode::parent() const
{
    return XMLNode(pugi::xml_node(m_node).parent().internal_object());
}

XMLNode XMLNode::firstChild() const
{
    return XMLNode(pugi::xml_node(m_node).first_child().internal_object());
}

XMLNode XMLNode::nextSibling() const
{
    return XMLNode(pugi::xml_node(m_node).next_sibling().internal_object());
}

std::vector<XMLNode> XMLNode::children() const
{
    std::vector<XMLNode> result;
    for (XMLNode child = firstChild(); child; child = child.nextSibling())
        result.push_back(child);
    return result;
}

QString XMLNode::textContent() const
{
    // Walked without recursion: documents may nest deeply.
    QByteArray text;
    const pugi::xml_node top(m_node);
    if (!top)
        return {};
    if (top.type() == pugi::node_pcdata || top.type() == pugi::node_cdata)
        return xmlText(top.value());
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs until an ancestor has a following sibling. The test against top keeps the walk
        // inside the starting node; without it, text after that node would be added. For an
        // element holding x, a child b with y inside, and z, the walk takes x, enters b for y,
        // climbs back to b, takes z, and ends at top with "xyz".
        while (node && node != top && !node.next_sibling())
            node = node.parent();
        if (!node || node == top)
            break;
        node = node.next_sibling();
    }
    return QString::fromUtf8(text);
}

XMLDocument::XMLDocument() : m_document(std::make_unique<pugi::xml_document>()) {}
XMLDocument::~XMLDocument() = default;
XMLDocument::XMLDocument(XMLDocument&&) noexcept = default;
XMLDocument& XMLDocument::operator=(XMLDocument&&) noexcept = default;

std::optional<XMLDocument> XMLDocument::documentWithData(const QByteArray& data, XMLParseError* error)
{
    XMLDocument document;
    // The default options: no white-space-only text, attribute white space
    // as spaces, predefined entities replaced, DOCTYPE skipped.
    const pugi::xml_parse_result result =
        document.m_document->load_buffer(data.constData(), size_t(data.size()), pugi::parse_default,
                                         pugi::encoding_auto);
    if (!result) {
        if (error)
            *error = {QString::fromUtf8(result.description()), static_cast<long long>(result.offset)};
        return std::nullopt;
    }
    // A root element is required here, so rootElement is not null for a document this function
    // returned. The offset is 0 because there is no single place in the input to point at.
    if (!document.m_document->document_element()) {
        if (error)
            *error = {QStringLiteral("No document element"), 0};
        return std::nullopt;
    }
    return document;
}

XMLNode XMLDocument::rootElement() const
{
    return XMLNode(m_document->document_element().internal_object());
}

QString XMLDocument::errorText(const XMLParseError& error)
{
    return QStringLiteral("%1 at offset %2").arg(error.description).arg(error.offset);
}

namespace {

// root() leads to the document node, so a handle from another document is refused, as is a null
// one.
bool xmlNodeBelongsTo(const pugi::xml_document& document, pugi::xml_node node)
{
    return node && node.root() == document;
}

} // namespace

bool XMLDocument::replaceChildrenWithText(XMLNode element, const QString& text)
{
    pugi::xml_node node(element.m_node);
    if (!xmlNodeBelongsTo(*m_document, node) || node.type() != pugi::node_element)
        return false;
    // Handles to the removed children and their descendants are invalid after this; the attributes
    // stay. Empty text leaves the element with no child at all.
    node.remove_children();
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    return true;
}

bool XMLDocument::appendCopiesOfChildren(XMLNode source, XMLNode target)
{
    const pugi::xml_node from(source.m_node);
    pugi::xml_node to(target.m_node);
    if (!xmlNodeBelongsTo(*m_document, from) || !xmlNodeBelongsTo(*m_document, to)
        || to.type() != pugi::node_element)
        return false;
    // Copied from a list taken first, so copies appended into the source
    // itself are not copied again.
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = from.first_child(); child; child = child.next_sibling())
        children.push_back(child);
    // Each copy is deep and goes after the children the target already has; with source and target
    // the same, children a and b become a, b, a, b.
    for (const pugi::xml_node& child : children)
        to.append_copy(child);
    return true;
}

} // namespace platform
