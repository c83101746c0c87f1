// The XML document tree: names as written, attributes in order, node kinds,
// text content, the reading options and errors.
#include "platform/XMLDocument.h"

#include <gtest/gtest.h>

using platform::XMLDocument;
using platform::XMLNode;
using platform::XMLNodeKind;

namespace {

// A failed parse is recorded with EXPECT_TRUE, which lets the test go on, so an empty document is
// returned in that case. The error text is only built when the check fails.
XMLDocument xmlDocumentOf(const QByteArray& bytes)
{
    platform::XMLParseError error;
    auto document = XMLDocument::documentWithData(bytes, &error);
    EXPECT_TRUE(document) << XMLDocument::errorText(error).toStdString();
    return document ? std::move(*document) : XMLDocument();
}

} // namespace

TEST(XMLDocument, KeepsNamesAttributeOrderAndNodeKinds)
{
    // The attributes stand as b, a, xlink:href, which is not alphabetical, so a reader that sorted
    // them would fail the checks below.
    const XMLDocument document = xmlDocumentOf(
        "<?xml version=\"1.0\"?>\n<!-- before -->\n<svg:Root b=\"2\" a=\"1\" xlink:href=\"#x\">"
        "<linearGradient id=\"g\"/><!-- c --><?pi data?>text &amp; more<![CDATA[<raw>]]></svg:Root>");
    const XMLNode root = document.rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), u"svg:Root");
    const auto attributes = root.attributes();
    // ASSERT stops the test here, because the indexing that follows would read past the end of a
    // shorter list.
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[0], (std::pair<QString, QString>{"b", "2"}));
    EXPECT_EQ(attributes[1], (std::pair<QString, QString>{"a", "1"}));
    EXPECT_EQ(attributes[2], (std::pair<QString, QString>{"xlink:href", "#x"}));
    EXPECT_EQ(root.attribute("a"), QString("1"));
    // Lookup is case-sensitive: "a" is found, "A" is not.
    EXPECT_FALSE(root.attribute("A"));

    // Comments and processing instructions are not delivered.
    const auto children = root.children();
    // The root holds five pieces in the source: an element, a comment, a processing instruction,
    // text and a CDATA section. Three remain, and the CDATA section stays a text node of its own
    // instead of joining the text before it.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].kind(), XMLNodeKind::Element);
    EXPECT_EQ(children[0].name(), u"linearGradient");
    EXPECT_EQ(children[0].parent(), root);
    EXPECT_EQ(children[1].kind(), XMLNodeKind::Text);
    EXPECT_EQ(children[1].value(), u"text & more");
    EXPECT_EQ(children[2].kind(), XMLNodeKind::Text);
    EXPECT_EQ(children[2].value(), u"<raw>");
    EXPECT_FALSE(children[0].hasChildren());
    EXPECT_TRUE(XMLNode().isNull());
}

TEST(XMLDocument, TextContentGathersEveryDescendantInOrder)
{
    const XMLDocument document = xmlDocumentOf("<text>one <tspan>two <b>three</b></tspan> four<!--x--></text>");
    const XMLNode text = document.rootElement();
    // The parts are joined exactly as they stand: "one " + "two " + "three" + " four". The comment
    // at the end adds nothing.
    EXPECT_EQ(text.textContent(), u"one two three four");
    EXPECT_EQ(text.firstChild().textContent(), u"one ");
    EXPECT_EQ(text.firstChild().nextSibling().textContent(), u"two three");
}

TEST(XMLDocument, ReadingOptions)
{
    // White space between elements is not delivered; inside attributes,
    // tabs and line breaks arrive as spaces.
    const XMLDocument blank = xmlDocumentOf("<g>\n  <a/>\n\t<b/>  </g>");
    // The three runs of white space around a and b would make five children if they were kept.
    EXPECT_EQ(blank.rootElement().children().size(), 2u);
    const XMLDocument spaced = xmlDocumentOf("<p d=\"M 0 0\n\tL 1 1\r\nZ\"/>");
    // The line break and the tab each become a space, giving two before L. The pair \r\n counts as
    // one line end and gives a single space before Z.
    EXPECT_EQ(spaced.rootElement().attribute("d"), QString("M 0 0  L 1 1 Z"));

    // A DTD's entities stay unexpanded and nothing is fetched.
    const XMLDocument entities = xmlDocumentOf(
        "<!DOCTYPE svg [<!ENTITY big \"BIG\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        "<svg a=\"&big;\">&ext;</svg>");
    // The reference survives as it was written, ampersand and semicolon included, in the attribute
    // as well as in the element's content.
    EXPECT_EQ(entities.rootElement().attribute("a"), QString("&big;"));
    EXPECT_EQ(entities.rootElement().textContent(), u"&ext;");

    // Latin-1 by the declaration, UTF-16 by its byte-order mark.
    const XMLDocument latin1 = xmlDocumentOf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>caf\xe9</t>");
    // The single byte E9 of the input must come out as the same character that the two UTF-8 bytes
    // C3 A9 stand for.
    EXPECT_EQ(latin1.rootElement().textContent(), QString::fromUtf8("caf\xc3\xa9"));
    const QString utf16Text = QStringLiteral("<t>\u00e9\u4e2d</t>");
    // The bytes FF FE mark little-endian order. The text is appended in the host's own order, so
    // mark and text agree on a little-endian machine.
    QByteArray utf16("\xff\xfe", 2);
    // QString counts 16-bit units, so the byte length is twice its size.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    EXPECT_EQ(xmlDocumentOf(utf16).rootElement().textContent(), QStringLiteral("\u00e9\u4e2d"));
}

TEST(XMLDocument, RefusesMalformedBytesWithAnOffset)
{
    // The cases are a wrong end tag, no input, no element, an undefined entity with an unfinished
    // end tag, an open attribute value, an open comment and a cut-off UTF-16 text. The last
    // literal ends at its zero byte, so it holds three bytes: the mark and half a unit.
    const QByteArray cases[] = {"<a><b></a>", "", "just text", "<a>&unknown;</a", "<a b=\"1></a>", "<a><!-- </a>",
                                "\xff\xfe<\x00"};
    for (const QByteArray& bytes : cases) {
        platform::XMLParseError error;
        EXPECT_FALSE(XMLDocument::documentWithData(bytes, &error)) << bytes.toStdString();
        EXPECT_FALSE(error.description.isEmpty()) << bytes.toStdString();
        EXPECT_GE(error.offset, 0);
        // An offset equal to the size is allowed, since input can fail by ending too soon. For the
        // empty input this leaves 0 as the only valid offset.
        EXPECT_LE(error.offset, bytes.size());
        EXPECT_TRUE(XMLDocument::errorText(error).contains(u"at offset"));
    }
}

TEST(XMLDocument, DeepNestingNeedsNoRecursion)
{
    QByteArray bytes;
    // With one call frame per level, 100000 levels could exhaust the stack. Parsing, gathering the
    // text and destroying the document at the end of the test all have to cope with this depth.
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        bytes += "<g>";
    bytes += "deep";
    for (int i = 0; i < depth; ++i)
        bytes += "</g>";
    const XMLDocument document = xmlDocumentOf(bytes);
    EXPECT_EQ(document.rootElement().textContent(), u"deep");
}

TEST(XMLDocument, ReplacesTextAndCopiesChildren)
{
    auto document = XMLDocument::documentWithData("<a><b>old<c/></b><d><e x=\"1\">t</e><e/></d></a>");
    ASSERT_TRUE(document);
    const XMLNode root = document->rootElement();
    // These handles to b and d are used through all the edits below, so they must stay valid and
    // show the changed children.
    const std::vector<XMLNode> top = root.children();
    ASSERT_EQ(top.size(), 2u);
    // Both old children of b, the text and the element c, give way to one text node.
    EXPECT_TRUE(document->replaceChildrenWithText(top[0], QStringLiteral("new \u00e9")));
    ASSERT_EQ(top[0].children().size(), 1u);
    EXPECT_EQ(top[0].textContent(), QStringLiteral("new \u00e9"));
    // An empty text leaves b with no child at all, not with an empty text node.
    EXPECT_TRUE(document->replaceChildrenWithText(top[0], QString()));
    EXPECT_FALSE(top[0].hasChildren());
    // Text nodes and null nodes cannot take children.
    EXPECT_FALSE(document->replaceChildrenWithText(top[1].firstChild().firstChild(), QStringLiteral("x")));
    EXPECT_FALSE(document->replaceChildrenWithText(XMLNode(), QStringLiteral("x")));

    // Deep copies: changing the copy leaves the source as it was.
    EXPECT_TRUE(document->appendCopiesOfChildren(top[1], top[0]));
    // The source is the first argument and the target the second. b was emptied above, so its two
    // children are exactly the copies of d's two e elements.
    ASSERT_EQ(top[0].children().size(), 2u);
    EXPECT_EQ(top[0].firstChild().attribute(QStringLiteral("x")), QString("1"));
    EXPECT_TRUE(document->replaceChildrenWithText(top[0].firstChild(), QStringLiteral("changed")));
    EXPECT_EQ(top[1].textContent(), u"t");
    // Into itself: the children as they were, once.
    EXPECT_TRUE(document->appendCopiesOfChildren(top[1], top[1]));
    // The two children become four. The set to copy has to be fixed before the first copy is
    // added, or the copies would be copied in turn.
    EXPECT_EQ(top[1].children().size(), 4u);
    EXPECT_FALSE(document->appendCopiesOfChildren(XMLNode(), top[1]));

    // Nodes of another document are refused.
    auto other = XMLDocument::documentWithData("<z>o</z>");
    ASSERT_TRUE(other);
    // A foreign node is refused as the target here and as the source in the next call, and the
    // last check shows that its own document is unchanged.
    EXPECT_FALSE(document->replaceChildrenWithText(other->rootElement(), QStringLiteral("x")));
    EXPECT_FALSE(document->appendCopiesOfChildren(other->rootElement(), top[1]));
    EXPECT_EQ(other->rootElement().textContent(), u"o");
}
