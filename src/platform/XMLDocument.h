#pragma once
// An XML document read into a tree of nodes (over pugixml). Names are kept
// as written, attributes in file order, text as text nodes. The reading
// options are fixed: white-space-only text between elements, comments and
// processing instructions are not delivered, line breaks and tabs inside attribute values arrive as spaces,
// the five predefined entities and character references are replaced,
// entities declared in a DTD are left as written and nothing outside the
// bytes is ever fetched; UTF-8, UTF-16/32 and Latin-1 (by the declaration)
// are converted. Malformed bytes give an error with its byte offset, never
// a partial tree.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
} // namespace pugi

namespace platform {

enum class XMLNodeKind { Element, Text, Comment, ProcessingInstruction, Declaration, Other };

// A node of a document; a light handle valid while its document lives. A
// default-made node is null (none).
class XMLNode {
public:
    XMLNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    XMLNodeKind kind() const;
    bool isElement() const { return kind() == XMLNodeKind::Element; }

    // The name as written ("svg:rect", "linearGradient"); empty for text.
    QString name() const;
    // The text of a text node, comment or processing instruction.
    QString value() const;
    // The attributes in file order, names as written.
    std::vector<std::pair<QString, QString>> attributes() const;
    // The value of the attribute of exactly this name, none when absent.
    std::optional<QString> attribute(const QString& name) const;

    XMLNode parent() const;
    XMLNode firstChild() const;
    XMLNode nextSibling() const;
    bool hasChildren() const { return !firstChild().isNull(); }
    std::vector<XMLNode> children() const;

    // The text of every text node below this one, in document order.
    QString textContent() const;

    friend bool operator==(const XMLNode& a, const XMLNode& b) { return a.m_node == b.m_node; }
    // Equal for handles of the same node: a key for sets of nodes.
    const void* identity() const { return m_node; }

private:
    friend class XMLDocument;
    explicit XMLNode(pugi::xml_node_struct* node) : m_node(node) {}
    pugi::xml_node_struct* m_node = nullptr;
};

struct XMLParseError {
    QString description;
    long long offset = 0; // bytes from the start of the data
};

class XMLDocument {
public:
    XMLDocument();
    ~XMLDocument();
    XMLDocument(XMLDocument&&) noexcept;
    XMLDocument& operator=(XMLDocument&&) noexcept;

    // The document of the bytes; none (and *error set) when they are not
    // well-formed XML or hold no element.
    static std::optional<XMLDocument> documentWithData(const QByteArray& data, XMLParseError* error = nullptr);

    // The first element at the top level; null for an empty document.
    XMLNode rootElement() const;
    // "<description> at offset <n>".
    static QString errorText(const XMLParseError& error);

    // Changes to the tree of this document. Handles of the nodes a change
    // removes become invalid; every other handle stays valid.
    // The element's children are replaced by one text node (none for the
    // empty text). False when the node is not an element of this document.
    bool replaceChildrenWithText(XMLNode element, const QString& text);
    // Deep copies of the children of `source` (which may be any node of this
    // document) are appended to the element `target`; false when either is
    // null or `target` is not an element. Copying a node into itself or its
    // own subtree copies the children as they were before the call.
    bool appendCopiesOfChildren(XMLNode source, XMLNode target);

private:
    std::unique_ptr<pugi::xml_document> m_document;
};

} // namespace platform
