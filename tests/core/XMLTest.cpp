/*
 * Feeds short XML texts to the parser and checks the tree it builds, the error left in the
 * document, and the operations that search, copy, extend and shrink a tree. Documents are filled
 * through ParseText, while a few tests call Parse on a lone XMLElement. Value and AttributeValue
 * read results in a form that survives a failed lookup. The parser is lenient in places, such as
 * end tags in another letter case, and strict in others, such as an attribute without a value, and
 * the tables record which is which.
 */
#include "core/HashStringCache.h"
#include "core/XMLDeclaration.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using XML::XMLAttribute;
using XML::XMLDocument;
using XML::XMLElement;
using XML::XMLNode;

// Parses from a heap block exactly as long as the text, without a terminator,
// so that a read past the end shows up under the address sanitizer.
bool ParseText(XMLDocument& document, std::string_view text)
{
    // The block is freed on return while the document lives on, so nodes that kept pointers into
    // the text would be caught as well.
    const std::vector<char> bytes(text.begin(), text.end());
    return document.Parse(bytes.data(), bytes.data() + bytes.size()) != nullptr;
}

// A missing node becomes the text "<null>", so a failed lookup shows up as a readable mismatch and
// not as a crash.
std::string Value(const XMLNode* node)
{
    return node != nullptr ? node->GetValue().c_str() : "<null>";
}

// Looks the name up with exact case, and reports a missing element and a missing attribute alike
// as "<null>".
std::string AttributeValue(const XMLElement* element, const char* name)
{
    const XMLAttribute* attribute = element != nullptr ? element->FindAttribute(name, true) : nullptr;
    return attribute != nullptr ? attribute->GetValue().c_str() : "<null>";
}

// Nested(2) gives "<a><a></a></a>": well-formed text whose only difficulty is its depth.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

struct ErrorCase
{
    // A std::string and not a literal, because the nesting case is built at run time.
    std::string text;
    int error;
    const char* errorText;
};

TEST(XMLDocument, MalformedDocumentsGiveTheirErrors)
{
    // The number tells how far the parser got. Text that ends inside an element gives 6, a wrong
    // end tag gives 9, even for a mere space in "</a >", and text that ends inside the tag after a
    // complete attribute gives 7. An attribute that lacks its value, closing quote or name gives
    // 4, and so does an element one level too deep.
    const ErrorCase cases[] = {
        {"", 13, "Error document empty."},
        {"<a>", 6, "Error reading Element value."},
        {"<a><b/>text", 6, "Error reading Element value."},
        {"<a></b>", 9, "Error reading end tag."},
        {"<a><b></a>", 9, "Error reading end tag."},
        {"<a></a >", 9, "Error reading end tag."},
        {"<a x='1'", 7, "Error reading Attributes."},
        {"<a / >", 8, "Error: empty tag."},
        {"<a x>", 4, "Error parsing Element."},
        {"<a x='1>", 4, "Error parsing Element."},
        {"<a =1/>", 4, "Error parsing Element."},
        {"<!DOCTYPE a", 10, "Error parsing Unknown."},
        {"<a><!x", 10, "Error parsing Unknown."},
        {"<?xml version ?>", 12, "Error parsing Declaration."},
        {Nested(XMLElement::kMaxDepth + 1), 4, "Error parsing Element."},
    };
    for (const ErrorCase& c : cases)
    {
        // Cut to 40 characters, so that the deeply nested text does not flood the failure message.
        SCOPED_TRACE(c.text.substr(0, 40));
        XMLDocument document;
        EXPECT_FALSE(ParseText(document, c.text));
        EXPECT_EQ(document.GetError(), c.error);
        EXPECT_STREQ(document.GetErrorText(), c.errorText);
    }
}

TEST(XMLDocument, WellFormedOddities)
{
    struct OkCase
    {
        std::string text;
        int children;
    };
    // The count covers top-level nodes only, so the deepest permitted nesting still counts as 1.
    // Text at the top level stops parsing without an error: "<a/> text <b/>" keeps a and never
    // reaches b.
    const OkCase cases[] = {
        {" \t\r\n ", 0},       // only whitespace
        {"<a></A>", 1},        // end tags match without regard to case
        {"<SHIP></ship>", 1},  //
        {"text <a/>", 0},      // text outside elements ends the document
        {"<a/> text <b/>", 1}, //
        {"<1a>", 1},           // a name starting with a digit is unknown markup
        {"< a/>", 1},          //
        {"<!-- open", 1},      // a comment runs to the end
        {Nested(XMLElement::kMaxDepth), 1},
    };
    for (const OkCase& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        XMLDocument document;
        EXPECT_TRUE(ParseText(document, c.text));
        EXPECT_EQ(document.GetError(), 0);
        EXPECT_STREQ(document.GetErrorText(), "No error");
        EXPECT_EQ(document.GetChildCount(), c.children);
    }
}

TEST(XMLDocument, NodeTypes)
{
    XMLDocument document;
    ASSERT_TRUE(ParseText(document, "<?xml version='1.0'?><!-- c --><!DOCTYPE x><r>t<e/></r><9/>"));
    // Declaration, comment, unknown markup, the element r and again unknown markup, since a name
    // may not start with 9.
    ASSERT_EQ(document.GetChildCount(), 5);
    EXPECT_EQ(document.GetType(), XMLNode::kDocumentNode);
    EXPECT_EQ(document.GetChild(0)->GetType(), XMLNode::kDeclarationNode);
    EXPECT_EQ(document.GetChild(1)->GetType(), XMLNode::kCommentNode);
    EXPECT_EQ(document.GetChild(2)->GetType(), XMLNode::kUnknownNode);
    // Unknown markup keeps everything between the angle brackets, but not the brackets themselves.
    EXPECT_EQ(Value(document.GetChild(2)), "!DOCTYPE x");
    EXPECT_EQ(document.GetChild(3)->GetType(), XMLNode::kElementNode);
    EXPECT_EQ(document.GetChild(3)->GetChild(0)->GetType(), XMLNode::kTextNode);
    EXPECT_EQ(document.GetChild(3)->GetChild(1)->GetType(), XMLNode::kElementNode);
    EXPECT_EQ(Value(document.GetChild(4)), "9/");
    // GetDocument climbs the whole way up from any depth, while GetParent goes a single step.
    EXPECT_EQ(document.GetChild(3)->GetChild(1)->GetDocument(), &document);
    EXPECT_EQ(document.GetChild(3)->GetParent(), &document);
}

TEST(XMLDocument, FailedDocumentKeepsWhatWasBuilt)
{
    XMLDocument document;
    // The wrong end tag belongs to b, yet b and its child c are in the tree already. A caller that
    // goes on after a failure therefore sees a partial tree, not an empty one.
    EXPECT_FALSE(ParseText(document, "<a/><b><c/></d>"));
    EXPECT_EQ(document.GetError(), 9);
    ASSERT_EQ(document.GetChildCount(), 2);
    EXPECT_EQ(Value(document.GetChild(1)->GetChild(0)), "c");
}

TEST(XMLElement, RepeatedAttributeKeepsFirstSpellingAndLastValue)
{
    XMLDocument document;
    // Attribute names are matched without regard to case while parsing, so the second one
    // overwrites the value of the first and adds no entry.
    ASSERT_TRUE(ParseText(document, "<Ship Name=\"Hawk\" name=\"x\"/>"));
    const XMLElement* ship = document.FirstChildElement();
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(ship->GetAttributeCount(), 1);
    EXPECT_STREQ(ship->GetAttribute(0)->GetName().c_str(), "Name");
    EXPECT_EQ(std::string(ship->GetAttribute(0)->GetValue().c_str()), "x");
    EXPECT_EQ(ship->FindAttribute("NAME", false), ship->GetAttribute(0));
    // The search that ignores case also ignores blanks and tabs around the name.
    EXPECT_EQ(ship->FindAttribute(" name\t", false), ship->GetAttribute(0));
    EXPECT_EQ(ship->FindAttribute("NAME", true), nullptr);
    EXPECT_EQ(ship->FindAttribute("Name", true), ship->GetAttribute(0));
}

TEST(XMLElement, AttributeValues)
{
    struct ValueCase
    {
        const char* text;
        const char* value;
    };
    // A reference that cannot be decoded is no error: it stays in the value letter for letter,
    // ampersand included. A hexadecimal reference needs exactly two digits, as in "&#x41;" for A.
    const ValueCase cases[] = {
        {"<a v=\"&lt;&#x41;&unknown;\"/>", "<A&unknown;"},
        {"<a v='&amp;&lt;&gt;&quot;&apos;'/>", "&<>\"'"},
        {"<a v = ' two  spaces\t'/>", " two  spaces\t"},
        {"<a v=\"it's\"/>", "it's"},
        {"<a v=abc&amp;/>", "abc&amp;"},     // unquoted: not decoded, ends at "/"
        {"<a v=abc>x</a>", "abc"},           // ... or at ">"
        {"<a v=\"&#x4\"/>", "&#x4"},         // too few hex digits
        {"<a v=\"&#xG1;\"/>", "&#xG1;"},     // not hex
        {"<a v=\"&#x00;\"/>", "&#x00;"},     // a NUL would end the text
        {"<a v=\"&#xe9;\"/>", "\xE9"},       // any byte
        {"<a v=\"&AMP;\"/>", "&AMP;"},       // entity names are exact
        {"<a v=\"\xC0\xE1\"/>", "\xC0\xE1"}, // CP1251 bytes pass through
    };
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        XMLDocument document;
        ASSERT_TRUE(ParseText(document, c.text));
        EXPECT_EQ(AttributeValue(document.FirstChildElement(), "v"), c.value);
    }
}

TEST(XMLElement, EntityCutOffAtTheEndOfTheText)
{
    // The results are ignored in this loop because they differ: an open comment is accepted, an
    // open element is not. What counts is that the decoder looks for its digits and semicolon only
    // within the exactly sized block.
    for (const char* text : {"<a>&#x4", "<a>&#x41", "<a>&", "<a v='&#x4", "<!--&#x4"})
    {
        SCOPED_TRACE(text);
        XMLDocument document;
        ParseText(document, text); // must not read past the end
    }
    XMLDocument document;
    EXPECT_FALSE(ParseText(document, "<a>&#x4"));
    // The cut-off reference itself raises no error. The 6 comes from the element that never ends.
    EXPECT_EQ(document.GetError(), 6);
}

TEST(XMLElement, TextIsCollapsed)
{
    struct TextCase
    {
        const char* text;
        const char* value; // of the first child, or null when none is kept
    };
    // Runs of whitespace shrink to one space and the ends are trimmed. References are decoded
    // before the check for blank text, which is why "&#x20;" leaves no node.
    const TextCase cases[] = {
        {"<a>  a \r\n b  </a>", "a b"},
        {"<a>  \r\n\t </a>", nullptr},
        {"<a>x&amp;y &lt;z&gt;</a>", "x&y <z>"},
        {"<a>&#x20;</a>", nullptr}, // nothing but whitespace, once decoded
        {"<a>one\ttwo\r\nthree</a>", "one two three"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        XMLDocument document;
        ASSERT_TRUE(ParseText(document, c.text));
        const XMLElement* a = document.FirstChildElement();
        ASSERT_NE(a, nullptr);
        // Null stands for no text node at all, as opposed to a node with empty text.
        if (c.value == nullptr)
        {
            EXPECT_EQ(a->GetChildCount(), 0);
            continue;
        }
        ASSERT_EQ(a->GetChildCount(), 1);
        EXPECT_EQ(a->GetChild(0)->GetType(), XMLNode::kTextNode);
        EXPECT_EQ(Value(a->GetChild(0)), c.value);
    }
}

TEST(XMLElement, NamesAsWrittenAndLowerCased)
{
    XMLDocument document;
    // Names may start with an underscore or a byte above 0x7F, and may go on with "-", ".", ":"
    // and digits.
    ASSERT_TRUE(ParseText(document, "<r><a-b.c:d_1/><_X/><\xC0\xE1\xE2/></r>"));
    const XMLElement* r = document.FirstChildElement();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetChildCount(), 3);
    EXPECT_STREQ(r->GetChild(0)->GetName().c_str(), "a-b.c:d_1");
    EXPECT_STREQ(r->GetChild(1)->GetName().c_str(), "_X");
    EXPECT_STREQ(r->GetChild(1)->GetLowerName().c_str(), "_x");
    EXPECT_EQ(Value(r->GetChild(2)), "\xC0\xE1\xE2");
    // Lower case follows CP1251, where a capital such as 0xC0 has its small letter 0x20 higher, at
    // 0xE0. The other two bytes are small letters already.
    EXPECT_STREQ(r->GetChild(2)->GetLowerName().c_str(), "\xE0\xE1\xE2");
    // The wanted name is small where the document has a capital and the other way round, so both
    // sides have to be lowered before they are compared.
    EXPECT_EQ(r->FindChildElement("\xE0\xC1\xE2", false), r->GetChild(2));
}

TEST(XMLNode, ChildElementSearch)
{
    XMLDocument document;
    // Seven children: text, comment, s, text, t, S and s. The numbers in n tell apart the three
    // elements whose names match without regard to case.
    ASSERT_TRUE(ParseText(document, "<r>text<!--c--><s n='1'/>more<t/><S n='2'/><s n='3'/></r>"));
    const XMLElement* r = document.FirstChildElement();
    ASSERT_NE(r, nullptr);

    // Next skips text and comments.
    const XMLElement* first = r->FirstChildElement();
    EXPECT_EQ(AttributeValue(first, "n"), "1");
    // A null start means from the beginning. Any other start has to be a child of r, though not
    // necessarily an element, as the text node below shows.
    EXPECT_EQ(r->NextChildElement(nullptr), first);
    EXPECT_EQ(Value(r->NextChildElement(first)), "t");
    EXPECT_EQ(r->NextChildElement(r->GetChild(0)), first);
    EXPECT_EQ(r->NextChildElement(&document), nullptr); // not a child

    // Exact case passes over the first s and finds the second, while the search below ignores case
    // and stops at the first.
    EXPECT_EQ(AttributeValue(r->FindChildElement("S", true), "n"), "2");
    EXPECT_EQ(AttributeValue(r->FindChildElement(" S ", false), "n"), "1");
    EXPECT_EQ(r->FindChildElement("u", false), nullptr);
    // The overload for String must treat case just as the one for plain text does.
    EXPECT_EQ(r->FindChildElement(String("T"), true), nullptr);
    EXPECT_EQ(Value(r->FindChildElement(String("T"), false)), "t");

    // Continuing after a given child walks every match in document order.
    std::string found;
    // Each match is the start of the next search, which begins behind it. Starting from the same
    // child again would find the same match forever.
    for (const XMLElement* s = r->FindChildElement(nullptr, "s", false); s != nullptr;
         s = r->FindChildElement(s, "s", false))
        found += AttributeValue(s, "n");
    EXPECT_EQ(found, "123");
    // Behind the first s, exact case skips S and reaches number 3.
    EXPECT_EQ(AttributeValue(r->FindChildElement(first, "s", true), "n"), "3");
    EXPECT_EQ(r->FindChildElement(&document, "s", false), nullptr);
}

TEST(XMLDeclaration, KeywordsAreReadAndOtherWordsSkipped)
{
    XMLDocument document;
    // The word foo has no value and is passed over without an error. The value of standalone has
    // no quotes and ends at the blank.
    ASSERT_TRUE(
        ParseText(document, "<?xml version=\"1.0\" foo encoding='windows-1251' standalone=yes ?>\n<a/>"));
    // The line end after the declaration makes no node of its own.
    ASSERT_EQ(document.GetChildCount(), 2);
    ASSERT_EQ(document.GetChild(0)->GetType(), XMLNode::kDeclarationNode);
    const auto* declaration = static_cast<const XML::XMLDeclaration*>(document.GetChild(0));
    EXPECT_STREQ(declaration->GetVersion().c_str(), "1.0");
    EXPECT_STREQ(declaration->GetEncoding().c_str(), "windows-1251");
    EXPECT_STREQ(declaration->GetStandalone().c_str(), "yes");
}

TEST(XMLDeclaration, OnlyTheFirstLetterIgnoresCase)
{
    struct DeclarationCase
    {
        const char* text;
        int type;
        const char* version;
    };
    // "Version" is read as the version and "VERSION" is not, though its node is still a
    // declaration. With "<?XML" the whole node is only unknown markup.
    const DeclarationCase cases[] = {
        {"<?xml Version='2'?>", XMLNode::kDeclarationNode, "2"},
        {"<?xml VERSION='2'?>", XMLNode::kDeclarationNode, ""},
        {"<?XML version='2'?>", XMLNode::kUnknownNode, nullptr},
    };
    for (const DeclarationCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        XMLDocument document;
        ASSERT_TRUE(ParseText(document, c.text));
        ASSERT_EQ(document.GetChildCount(), 1);
        ASSERT_EQ(document.GetChild(0)->GetType(), c.type);
        // Null marks the case whose node is no declaration, where the cast below would be invalid.
        if (c.version != nullptr)
        {
            EXPECT_STREQ(static_cast<const XML::XMLDeclaration*>(document.GetChild(0))->GetVersion().c_str(),
                         c.version);
        }
    }
}

TEST(XMLComment, KeepsWhitespaceAndDecodesEntities)
{
    XMLDocument document;
    // Only "-->" ends a comment, so the " -- " inside remains part of the text. Nothing is trimmed
    // or collapsed here, unlike in element text.
    ASSERT_TRUE(ParseText(document, "<!--  a &lt; b\r\n -- c-->"));
    ASSERT_EQ(document.GetChildCount(), 1);
    EXPECT_EQ(Value(document.GetChild(0)), "  a < b\r\n -- c");
}

TEST(XMLNode, CloneIsDeepAndIndependent)
{
    auto document = std::make_unique<XMLDocument>("ships.xml");
    ASSERT_TRUE(
        ParseText(*document, "<?xml version='1.0' encoding='x'?><r><Ship Name='Hawk'>fast<m/></Ship></r>"));
    // Set by hand after a successful parse, to see that the clone takes over the error along with
    // the tree.
    document->SetError(5);
    const std::unique_ptr<XMLNode> clone = document->Clone();
    // The original goes before the first look at the clone, so anything still shared between them
    // would be read after it was freed.
    document.reset();

    ASSERT_EQ(clone->GetType(), XMLNode::kDocumentNode);
    const auto& copy = static_cast<const XMLDocument&>(*clone);
    EXPECT_EQ(copy.GetError(), 5);
    EXPECT_EQ(Value(&copy), "ships.xml");
    ASSERT_EQ(copy.GetChildCount(), 2);
    EXPECT_STREQ(static_cast<const XML::XMLDeclaration*>(copy.GetChild(0))->GetEncoding().c_str(), "x");
    const XMLElement* ship = copy.FirstChildElement()->FindChildElement("ship", false);
    ASSERT_NE(ship, nullptr);
    EXPECT_STREQ(ship->GetName().c_str(), "Ship");
    EXPECT_EQ(AttributeValue(ship, "Name"), "Hawk");
    // The lookup without regard to case must work in the copy too.
    EXPECT_NE(ship->FindAttribute("name", false), nullptr);
    EXPECT_EQ(Value(ship->GetChild(0)), "fast");
    EXPECT_EQ(Value(ship->FirstChildElement()), "m");
    // The links upwards must lead to the copy and not back to the source.
    EXPECT_EQ(ship->GetDocument(), &copy);
    EXPECT_EQ(ship->GetParent()->GetParent(), &copy);

    // A clone of an inner element stands alone.
    const std::unique_ptr<XMLNode> lone = ship->Clone();
    EXPECT_EQ(lone->GetParent(), nullptr);
    EXPECT_EQ(lone->GetDocument(), nullptr);
    // The text "fast" and the element m come along, although the parent does not.
    EXPECT_EQ(lone->GetChildCount(), 2);
}

TEST(XMLNode, CopyIntoReplacesTheTarget)
{
    XMLDocument source;
    ASSERT_TRUE(ParseText(source, "<a x='1'><b/></a>"));
    const std::string targetText = "<c y='2' z='3'><d/><e/></c>";
    XMLElement c;
    // An element can parse without any document around it, and like the document it returns null
    // on failure.
    ASSERT_NE(c.Parse(targetText.data(), targetText.data() + targetText.size()), nullptr);
    ASSERT_EQ(c.GetChildCount(), 2);

    // The target's attributes y and z and its children d and e must vanish. Merging would leave
    // three attributes and three children.
    source.FirstChildElement()->CopyInto(c);
    EXPECT_EQ(Value(&c), "a");
    EXPECT_STREQ(c.GetLowerName().c_str(), "a");
    ASSERT_EQ(c.GetAttributeCount(), 1);
    EXPECT_EQ(AttributeValue(&c, "x"), "1");
    ASSERT_EQ(c.GetChildCount(), 1);
    EXPECT_EQ(Value(c.GetChild(0)), "b");
    // Copied children have to name the target as their parent, not the element they were copied
    // from.
    EXPECT_EQ(c.GetChild(0)->GetParent(), &c);
}

TEST(XMLNode, ChildrenByIndexInAnyOrder)
{
    std::string text = "<r>";
    // Each name holds its own index, so that a wrong child shows at once which one was returned.
    for (int i = 0; i < 40; ++i)
        text += "<c" + std::to_string(i) + "/>";
    text += "</r>";
    XMLDocument document;
    ASSERT_TRUE(ParseText(document, text));
    const XMLElement* r = document.FirstChildElement();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetChildCount(), 40);
    // Forwards, backwards, jumps from both ends and around the last child reached.
    const int order[] = {0, 1, 2, 39, 38, 20, 21, 19, 5, 35, 0, 39, 17, 17, 30, 3};
    for (const int index : order)
        EXPECT_EQ(Value(r->GetChild(index)), "c" + std::to_string(index));
    // An index outside 0 to 39 gives null, which callers may rely on to end a walk.
    EXPECT_EQ(r->GetChild(-1), nullptr);
    EXPECT_EQ(r->GetChild(40), nullptr);

    // Deleting a child shifts the ones after it, wherever the last walk ended.
    delete r->GetChild(10);
    ASSERT_EQ(r->GetChildCount(), 39);
    // Index 10 is where the deleted node was, so a remembered position that still pointed there
    // would show here.
    EXPECT_EQ(Value(r->GetChild(10)), "c11");
    EXPECT_EQ(Value(r->GetChild(9)), "c9");
    // With c10 gone, index 38 is c39, the last child. Deleting it moves the end of the list.
    delete r->GetChild(38);
    EXPECT_EQ(Value(r->GetChild(37)), "c38");
    EXPECT_EQ(r->GetChild(38), nullptr);
    // Deleting the head moves every index again, and the sibling walk has to start from the new
    // first child.
    delete r->GetChild(0);
    EXPECT_EQ(Value(r->GetChild(0)), "c1");
    EXPECT_EQ(Value(r->NextChildElement(r->GetChild(0))), "c2");
}

TEST(XMLNode, NodesMadeAnywhereMixInOneTree)
{
    // A parsed tree takes nodes made with new, and hands its own to unique_ptrs, before the
    // document goes: each is freed where it was made (the address sanitizer checks).
    auto document = std::make_unique<XMLDocument>();
    ASSERT_TRUE(ParseText(*document, "<r><a/><b><c/></b></r>"));
    // The accessors hand out const pointers, but the nodes are not const objects, so casting for
    // the changes below is allowed.
    auto* r = const_cast<XMLElement*>(document->FirstChildElement());
    const std::string looseText = "<loose x='1'><inner/></loose>";
    auto loose = std::make_unique<XMLElement>();
    ASSERT_NE(loose->Parse(looseText.data(), looseText.data() + looseText.size()), nullptr);
    r->AppendChild(std::move(loose));
    // Cloned when loose is already attached, so the copy holds a loose of its own. It goes in as a
    // whole document node below an element.
    r->AppendChild(document->Clone());
    // The pointer takes ownership while a is still attached, so r counts 4 children: a, b, loose
    // and the cloned document.
    std::unique_ptr<XMLNode> parsed(const_cast<XMLNode*>(r->GetChild(0)));
    ASSERT_EQ(r->GetChildCount(), 4);
    // Destroying the node also unlinks it from r. Without that, r would keep a dangling child and
    // free it a second time.
    parsed.reset();
    ASSERT_EQ(r->GetChildCount(), 3);
    EXPECT_EQ(Value(r->GetChild(1)), "loose");
    EXPECT_EQ(AttributeValue(r->FindChildElement("loose", true), "x"), "1");
    // Frees the parsed nodes together with those made by new in one go.
    document.reset();
}

TEST(XMLElement, AttributesReadBeforeAFailureAreKept)
{
    XMLDocument document;
    // The second x replaces the first before the z without a value stops the parse, which leaves x
    // = 3 and y = 2.
    EXPECT_FALSE(ParseText(document, "<a x='1' y='2' x='3' z>"));
    EXPECT_EQ(document.GetError(), 4);
    const XMLElement* a = document.FirstChildElement();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetAttributeCount(), 2);
    EXPECT_EQ(AttributeValue(a, "x"), "3");
    EXPECT_EQ(AttributeValue(a, "y"), "2");
}

TEST(XMLElement, ParsingAgainAddsToTheAttributes)
{
    XMLElement element;
    // Copied into a std::string so that both pointers refer to the same buffer. The second text
    // reaches the same element, which still has a and b.
    for (const std::string text : {"<e a='1' b='2'/>", "<e B='3' c='4'/>"})
        ASSERT_NE(element.Parse(text.data(), text.data() + text.size()), nullptr);
    // B counts as the existing b and replaces its value from 2 to 3, the first spelling stays, and
    // only c is new.
    ASSERT_EQ(element.GetAttributeCount(), 3);
    EXPECT_STREQ(element.GetAttribute(1)->GetName().c_str(), "b");
    EXPECT_EQ(AttributeValue(&element, "a"), "1");
    EXPECT_EQ(AttributeValue(&element, "b"), "3");
    EXPECT_EQ(AttributeValue(&element, "c"), "4");
}

TEST(XMLElement, RepeatedNamesAreInternedRightAndLetGoWithTheDocument)
{
    // Names alike in length and end letters, in several spellings, many times over.
    std::string text = "<Root>";
    // Each round adds four elements, 200 in all. Key and kEy merge into one attribute, as their
    // names differ only in case.
    for (int i = 0; i < 50; ++i)
        text += "<abc Key='1' kEy='2'/><axc/><aXc KEY='3'/><abcd/>";
    text += "</Root>";
    // The cache is shared by the whole process, so only the difference between before and after
    // says anything.
    const int32_t entriesBefore = HashStringCache::GetInstance().GetEntryCount();
    {
        // Lives in a block of its own, so that it is destroyed before the entries are counted
        // again.
        XMLDocument document;
        ASSERT_TRUE(ParseText(document, text));
        const XMLElement* root = document.FirstChildElement();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetChildCount(), 200);
        const char* names[] = {"abc", "axc", "aXc", "abcd"};
        for (int i = 0; i < 200; ++i)
        {
            const XMLNode* child = root->GetChild(i);
            ASSERT_STREQ(child->GetName().c_str(), names[i % 4]) << i;
            std::string lower = names[i % 4];
            // Only the second letter is ever a capital in these names, as in "aXc", so lowering
            // that one is enough.
            lower[1] = static_cast<char>(std::tolower(lower[1]));
            ASSERT_STREQ(child->GetLowerName().c_str(), lower.c_str()) << i;
        }
        const XMLElement* first = root->FirstChildElement();
        ASSERT_EQ(first->GetAttributeCount(), 1);
        EXPECT_STREQ(first->GetAttribute(0)->GetName().c_str(), "Key");
        EXPECT_STREQ(first->GetAttribute(0)->GetLowerName().c_str(), "key");
        // The same letters as its neighbour axc, so a lookup that ignored case would have handed
        // out the wrong spelling.
        EXPECT_STREQ(root->GetChild(2)->GetName().c_str(), "aXc");
        EXPECT_STREQ(static_cast<const XMLElement*>(root->GetChild(2))->GetAttribute(0)->GetName().c_str(),
                     "KEY");
    }
    // Every entry the document added must be gone. A higher count means that some name was never
    // released.
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), entriesBefore);
}

TEST(XMLNode, DeletingAChildLeavesItsParent)
{
    XMLDocument document;
    ASSERT_TRUE(ParseText(document, "<a/><b/><c/>"));
    // The destructor takes the node out of the document's list, and b's neighbours a and c are
    // joined.
    delete document.GetChild(1);
    ASSERT_EQ(document.GetChildCount(), 2);
    EXPECT_EQ(Value(document.GetChild(1)), "c");
    // Empties the document but leaves the document itself usable.
    document.DeleteChildren();
    EXPECT_EQ(document.GetChildCount(), 0);
}
} // namespace
