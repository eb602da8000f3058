/*
 * Covers an XML reader and writer with its own dialect: how attributes get their types, which
 * input is refused and with which log message, and whether a saved tree reads back unchanged.
 * Trees come either from parsing text or from building nodes by hand, and are checked through
 * getters on the nodes. The limits on the reading side also bind the writing side: save returns
 * null for a tree whose text the reader would refuse or change. Log checks open their scope right
 * before the calls they observe, so earlier messages stay out.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/xmlprocessor.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

using tNode = IXmlProcessor::IXmlNode;

// save hands over a new[] buffer, or null when it refuses the tree. The copy lets callers compare
// without freeing, and the placeholder text avoids building a string from null.
std::string saved(cXmlProcessor& xml)
{
    char* text = xml.save();
    if (!text) return "(not saved)";
    std::string copy = text;
    delete[] text;
    return copy;
}

} // namespace

TEST(XmlProcessor, AttributeTyping)
{
    cXmlProcessor xml;
    ASSERT_TRUE(xml.parse("<a x=\"1\" y=2 z=2.5 w=true v=\"true\" s='it''s' f />"));
    tNode* a = xml.getRootNode();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getName(), "a");
    // Quotes decide the type: a quoted value is a string even when it looks like a number or a
    // bool, while a bare value is typed by its content. A name without a value counts as a bool.
    const struct {
        const char* name;
        const char* type;
    } expected[] = {{"x", "string"}, {"y", "integer"}, {"z", "float"}, {"w", "bool"},
                    {"v", "string"}, {"s", "string"},  {"f", "bool"}};
    ASSERT_EQ(a->getNProperties(), 7);
    for (uint16_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(a->getPropertyName(i), expected[i].name);
        EXPECT_STREQ(a->getPropertyType(i), expected[i].type) << expected[i].name;
    }
    EXPECT_STREQ(a->getPropertyString("x"), "1");
    // The integer getter converts a string, which matters after a save and reload, when all values
    // come back quoted.
    EXPECT_EQ(a->getPropertyInt("x"), 1);
    EXPECT_EQ(a->getPropertyInt("y"), 2);
    EXPECT_FLOAT_EQ(a->getPropertyFloat("z"), 2.5f);
    EXPECT_TRUE(a->getPropertyBool("w"));
    EXPECT_TRUE(a->getPropertyBool("v"));
    // The attribute exists but has no value, and reads as false rather than true.
    EXPECT_FALSE(a->getPropertyBool("f"));
    // One leading and one trailing quote go; the quotes inside stay.
    EXPECT_STREQ(a->getPropertyString("s"), "it''s");
    EXPECT_TRUE(a->isProperty("f"));
    // Names are case-sensitive.
    EXPECT_FALSE(a->isProperty("F"));
}

TEST(XmlProcessor, TypeWarnings)
{
    cXmlProcessor xml;
    xml.parse("<a y=2 z=2.5 w=true s=\"abc\" />");
    tNode* a = xml.getRootNode();
    LogScope log;
    EXPECT_FALSE(a->getPropertyBool("y"));
    EXPECT_EQ(a->getPropertyString("y"), nullptr);
    EXPECT_EQ(a->getPropertyFloat("w"), 0.0f);
    // A float is not cut down to 2: the wrong type yields 0 and a warning.
    EXPECT_EQ(a->getPropertyInt("z"), 0);
    EXPECT_TRUE(log->contains("WRN y type is not bool!"));
    EXPECT_TRUE(log->contains("y type is not string!"));
    EXPECT_TRUE(log->contains("w type is not float!"));
    EXPECT_TRUE(log->contains("z type is not integer!"));
    // Emptied so that the check on no lines below covers only the next two reads.
    log->clear();
    // A string that is neither "true" nor "false" is passed over silently.
    EXPECT_FALSE(a->getPropertyBool("s"));
    EXPECT_FALSE(a->getPropertyBool("missing"));
    EXPECT_TRUE(log->lines().empty()) << log->all();
}

TEST(XmlProcessor, DialectDetails)
{
    {
        // Once an element's content starts with text, everything up to the closing tag is text.
        // The inner tag stays as characters and no child is made.
        SCOPED_TRACE("text content keeps the markup inside it");
        cXmlProcessor xml;
        xml.parse("<a>hello <b/></a>");
        EXPECT_STREQ(xml.getRootNode()->getText(), "hello <b/>");
        EXPECT_EQ(xml.getRootNode()->getNChilds(), 0u);
    }
    {
        SCOPED_TRACE("quoted value directly before /> closes the element");
        cXmlProcessor xml;
        // The closing quote ends the value, so the slash needs no blank before it; a bare name
        // such as b does.
        ASSERT_TRUE(xml.parse("<r><a value=\"v\"/><b /></r>"));
        tNode* r = xml.getRootNode();
        ASSERT_EQ(r->getNChilds(), 2u);
        EXPECT_STREQ(r->getChild(0u)->getPropertyString("value"), "v");
        EXPECT_STREQ(r->getChild(1u)->getName(), "b");
        EXPECT_EQ(r->getChild("b"), r->getChild(1u));
    }
    {
        SCOPED_TRACE("whitespace runs, entities and the declaration");
        cXmlProcessor xml;
        ASSERT_TRUE(xml.parse("<?xml version=\"1.0\" x=\"x\"?>\n<!-- note -->\n<a v=\"x  y\" e=\"a&amp;b\" o=\"&foo;\">\n"
                              "\t<b  k = 1 />\n</a>\n"));
        // The values of both declaration attributes are joined: 1.0 and x give 1.0x.
        EXPECT_STREQ(xml.getVersion(), "1.0x");
        tNode* a = xml.getRootNode();
        // A run of blanks inside a value shrinks to a single one.
        EXPECT_STREQ(a->getPropertyString("v"), "x y");
        EXPECT_STREQ(a->getPropertyString("e"), "a&b");
        // An unknown entity stays as written instead of failing the parse.
        EXPECT_STREQ(a->getPropertyString("o"), "&foo;");
        ASSERT_EQ(a->getNChilds(), 1u);
        EXPECT_EQ(a->getChild(0u)->getPropertyInt("k"), 1);
    }
    {
        // A tag name runs to the next blank or closing bracket, so the slash becomes part of the
        // name and the element waits for a closing tag. The next element lands inside it, and the
        // closing tag for r meets b/ instead, which leaves r open at the end.
        SCOPED_TRACE("an empty element without a blank before /> stays open");
        LogScope log;
        cXmlProcessor xml;
        EXPECT_FALSE(xml.parse("<r><b/><c /></r>"));
        tNode* b = xml.getRootNode()->getChild(0u);
        EXPECT_STREQ(b->getName(), "b/");
        ASSERT_EQ(b->getNChilds(), 1u);
        EXPECT_STREQ(b->getChild(0u)->getName(), "c");
        EXPECT_TRUE(log->contains("Closing tag </r> does not match <b/>"));
        EXPECT_TRUE(log->contains("Document ends inside <r>"));
    }
}

TEST(XmlProcessor, SaveLayout)
{
    cXmlProcessor xml;
    xml.setVersion("1.0");
    tNode* level = xml.setRootNode("level");
    level->addChild("properties");
    // The writer puts a blank before the slash of an empty element, because without it the reader
    // would take the slash into the name.
    EXPECT_EQ(saved(xml), "<?xml version=\"1.0\"?>\n<level>\n\t<properties />\n</level>\n");

    cXmlProcessor typed;
    tNode* root = typed.setRootNode("r");
    root->setPropertyBool("b", true);
    root->setPropertyFloat("f", 2.5f);
    root->setPropertyInt("i", -3);
    root->setPropertyString("s", "x");
    root->addChild("t")->setText("hi");
    // Without a version no declaration line is written. Attributes keep the order in which they
    // were set, values are quoted whatever their type, and floats get six decimals, so 2.5 becomes
    // 2.500000.
    EXPECT_EQ(saved(typed), "<r b=\"true\" f=\"2.500000\" i=\"-3\" s=\"x\">\n\t<t>hi</t>\n</r>\n");
}

TEST(XmlProcessor, RoundTripEscapesMarkup)
{
    cXmlProcessor xml;
    xml.setVersion("1.0");
    tNode* root = xml.setRootNode("menu");
    tNode* item = root->addChild("item");
    // A name typed by a user that tries to add an attribute and an element.
    item->setPropertyString("name", "Bob\" admin=\"true\"/><x a=\"1");
    item->setPropertyString("path", "a & b < c > d");
    // 0.125 is exact in six decimals, so it survives the trip through text without loss.
    item->setPropertyFloat("scale", 0.125f);
    item->setPropertyInt("count", 7);
    item->setPropertyBool("on", false);
    root->addChild("note")->setText("1 < 2 & </menu> \"q\"");
    root->addChild("empty");
    tNode* odd = root->addChild("we<ird");
    odd->setPropertyInt("odd&name", 1);
    odd->setText("t");

    std::string first = saved(xml);
    cXmlProcessor again;
    ASSERT_TRUE(again.parse(first.c_str()));
    // Saving the reread tree gives identical text, although its numbers and bools are now stored
    // as strings.
    EXPECT_EQ(saved(again), first);
    tNode* r = again.getRootNode();
    ASSERT_EQ(r->getNChilds(), 4u);
    ASSERT_NE(r->getChild("we<ird"), nullptr);
    EXPECT_EQ(r->getChild("we<ird")->getPropertyInt("odd&name"), 1);
    EXPECT_STREQ(r->getChild("we<ird")->getText(), "t");
    tNode* readItem = r->getChild(0u);
    // Exactly the five attributes set above; an unescaped quote in the name would have added
    // admin.
    EXPECT_EQ(readItem->getNProperties(), 5);
    EXPECT_STREQ(readItem->getPropertyString("name"), "Bob\" admin=\"true\"/><x a=\"1");
    EXPECT_STREQ(readItem->getPropertyString("path"), "a & b < c > d");
    EXPECT_FLOAT_EQ(readItem->getPropertyFloat("scale"), 0.125f);
    EXPECT_EQ(readItem->getPropertyInt("count"), 7);
    EXPECT_FALSE(readItem->isProperty("admin"));
    EXPECT_STREQ(r->getChild("note")->getText(), "1 < 2 & </menu> \"q\"");
}

TEST(XmlProcessor, MalformedDocuments)
{
    // 200 characters are well over the limit of 127; the exact border has its own test.
    const std::string longValue(200, 'v');
    const std::string longName(200, 'n');
    // A refused document can still leave a partial tree. An empty root name means the node was
    // created before its name had been read in full, while a null one means no element was opened
    // at all.
    const struct {
        const char* what;
        std::string text;
        const char* logged;
        const char* rootName; // null: no tree at all
    } cases[] = {
        {"ends inside an element", "<a><b>", "Document ends inside <b>", "a"},
        {"ends inside a value", "<a x=\"1", "Document ends inside <a>", "a"},
        {"ends inside a tag name", "<abc", "Document ends inside <", ""},
        {"over-long attribute value", "<a x=\"" + longValue + "\" />", "is longer than 127 characters", "a"},
        {"over-long element name", "<" + longName + " />", "Element name longer than 127", ""},
        {"over-long attribute name", "<a " + longName + "=1 />", "Attribute name in <a> longer", "a"},
        {"mismatched closing tag", "<a></b>", "Closing tag </b> does not match <a>", "a"},
        {"closing tag longer than the name", "<a></abcdefgh>", "does not match <a>", "a"},
        {"closing tag without an element", "</a>", "without an open element", nullptr},
        {"unterminated comment", "<a><!-- x", "Unterminated comment", "a"},
        {"text without its closing tag", "<a>text", "Text of <a> has no closing tag", "a"},
        {"second root element", "<a />\n<b />", "A second root element after <a>", "a"},
        {"unterminated declaration", "<?xml version=\"1", "Document ends inside <?xml>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scope for each case, so a message from an earlier case cannot satisfy this one.
        LogScope log;
        cXmlProcessor xml;
        EXPECT_FALSE(xml.parse(c.text.c_str()));
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        if (c.rootName) {
            // Fatal, because the next line reads the node.
            ASSERT_NE(xml.getRootNode(), nullptr);
            EXPECT_STREQ(xml.getRootNode()->getName(), c.rootName);
        } else {
            EXPECT_EQ(xml.getRootNode(), nullptr);
        }
    }
}

TEST(XmlProcessor, FilesAndIndexChecks)
{
    cTempFolder folder;
    std::string path = folder.write("graph.xml", "<graph><node id=1 /></graph>");
    cXmlProcessor xml;
    ASSERT_TRUE(xml.parseFromFile(path.c_str()));
    tNode* graph = xml.getRootNode();
    EXPECT_EQ(graph->getChild(0u)->getPropertyInt("id"), 1);

    LogScope log;
    // The graph has one child, so index 1 is the first one out of range: the getter logs and
    // returns null instead of stopping the program.
    EXPECT_EQ(graph->getChild(1u), nullptr);
    EXPECT_TRUE(log->contains("ASSERT idx < nChilds"));
    // The graph element has no attributes, which makes even index 0 invalid.
    EXPECT_EQ(graph->getPropertyName(0), nullptr);
    EXPECT_TRUE(log->contains("ASSERT idx < nProperties"));

    cXmlProcessor missing;
    std::string absent = folder.file("absent.xml");
    EXPECT_FALSE(missing.parseFromFile(absent.c_str()));
    EXPECT_TRUE(log->contains("Failed to open file <" + absent + ">!"));

    // A second root replaces the first after the logged assertion.
    xml.setRootNode("other");
    EXPECT_TRUE(log->contains("ASSERT rootNode == NULL"));
    EXPECT_STREQ(xml.getRootNode()->getName(), "other");
}

TEST(XmlProcessor, LengthLimitsAreExact)
{
    // The value buffer holds 127 characters, its quotes included; names 127.
    const struct {
        // For a quoted value 125 characters plus two quotes make 127 and fit, while 126 plus two
        // make 128 and fail. A bare value has no quotes and may use all 127. The bracket before a
        // name does not count towards it.
        std::string text;
        bool ok;
    } cases[] = {
        {"<a v=\"" + std::string(125, 'v') + "\" />", true},
        {"<a v=\"" + std::string(126, 'v') + "\" />", false},
        {"<a v=" + std::string(127, '7') + " />", true},
        {"<" + std::string(127, 'n') + " />", true},
        {"<" + std::string(128, 'n') + " />", false},
        {"<a " + std::string(127, 'k') + "=1 />", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        LogScope log;
        cXmlProcessor xml;
        EXPECT_EQ(xml.parse(c.text.c_str()), c.ok) << log->all();
    }
}

// The tree's arrays grow while a document is read and while it is edited:
// every entry keeps its place, names repeat without mixing up, and a second
// document read by the same processor starts from nothing.
TEST(XmlProcessor, LargeTreesKeepTheirOrderThroughGrowthAndEdits)
{
    // Builds 1000 items with 11 attributes each: n, then a0 to a63 in steps of 7. Attribute a of
    // item i has the value v followed by i + a, so a63 of item 37 reads v100. Items whose number
    // divides by 3 carry text, the others are empty elements.
    std::string text = "<list>";
    for (int i = 0; i < 1000; ++i) {
        text += "<item n=" + std::to_string(i);
        for (int a = 0; a < 70; a += 7) text += " a" + std::to_string(a) + "=\"v" + std::to_string(i + a) + "\"";
        text += (i % 3 ? " />" : ">t" + std::to_string(i) + "</item>");
    }
    text += "</list>";
    cXmlProcessor xml;
    ASSERT_TRUE(xml.parse(text.c_str()));
    tNode* list = xml.getRootNode();
    ASSERT_EQ(list->getNChilds(), 1000u);
    // Steps of 37 visit both ends, as 27 * 37 = 999, and hit items with text as well as without.
    for (uint32_t i = 0; i < 1000; i += 37) {
        tNode* item = list->getChild(i);
        EXPECT_STREQ(item->getName(), "item");
        ASSERT_EQ(item->getNProperties(), 11);
        EXPECT_EQ(item->getPropertyInt("n"), int32_t(i));
        // Index 10 is the last of the 11 attributes, so the order of the document has been kept.
        EXPECT_STREQ(item->getPropertyName(10), "a63");
        EXPECT_STREQ(item->getPropertyString("a63"), ("v" + std::to_string(i + 63)).c_str());
        if (i % 3 == 0) {
            EXPECT_STREQ(item->getText(), ("t" + std::to_string(i)).c_str());
        }
    }

    // Edits of a read node grow its arrays past what the reading made.
    tNode* first = list->getChild(0u);
    for (int a = 0; a < 40; ++a) first->setPropertyInt(("extra" + std::to_string(a)).c_str(), a);
    for (int c = 0; c < 40; ++c) first->addChild(("child" + std::to_string(c)).c_str());
    // 11 attributes read plus 40 added. The first new one takes index 11, right behind those from
    // the document.
    ASSERT_EQ(first->getNProperties(), 51);
    EXPECT_EQ(first->getPropertyInt("extra39"), 39);
    EXPECT_STREQ(first->getPropertyName(11), "extra0");
    ASSERT_EQ(first->getNChilds(), 40u);
    EXPECT_STREQ(first->getChild(39u)->getName(), "child39");
    list->addChild("tail");
    // The new child goes behind the 1000 read ones, and the old last one stays at index 999.
    EXPECT_STREQ(list->getChild(1000u)->getName(), "tail");
    EXPECT_STREQ(list->getChild(999u)->getName(), "item");

    // This parse replaces the tree, so list and first, which point into the old one, are not used
    // past here.
    ASSERT_TRUE(xml.parse("<other k=2 />"));
    EXPECT_STREQ(xml.getRootNode()->getName(), "other");
    EXPECT_EQ(xml.getRootNode()->getNChilds(), 0u);
    EXPECT_EQ(xml.getRootNode()->getPropertyInt("k"), 2);
}

TEST(XmlProcessor, AttributesStopAtTheirCountsLimit)
{
    cXmlProcessor xml;
    tNode* root = xml.setRootNode("r");
    // Setting a name again adds another entry instead of replacing the first, so one name is
    // enough to fill the list. 65535 is the largest count 16 bits can hold; one more would wrap to
    // 0.
    for (uint32_t i = 0; i < 65535; ++i) root->setPropertyBool("b", true);
    EXPECT_EQ(root->getNProperties(), 65535);
    LogScope log;
    root->setPropertyInt("over", 1);
    // The extra attribute is dropped with a log line and the count stays put.
    EXPECT_EQ(root->getNProperties(), 65535);
    EXPECT_TRUE(log->contains("Too many attributes in <r>")) << log->all();
    EXPECT_FALSE(root->isProperty("over"));
}

TEST(XmlProcessor, MixedContentSavesChildrenBeforeTextAndReadsBack)
{
    cXmlProcessor xml;
    ASSERT_TRUE(xml.parse("<p><a x=\"1\"/> y &amp; z</p>"));
    std::string first = saved(xml);
    // The child comes first on its own line, then the text without the blank that led it, with the
    // ampersand escaped again. A child written after the text would be swallowed by it when read.
    EXPECT_EQ(first, "<p>\n\t<a x=\"1\" />\n\ty &amp; z</p>\n");
    cXmlProcessor again;
    ASSERT_TRUE(again.parse(first.c_str()));
    tNode* p = again.getRootNode();
    ASSERT_EQ(p->getNChilds(), 1u);
    EXPECT_STREQ(p->getChild(0u)->getName(), "a");
    EXPECT_EQ(p->getChild(0u)->getPropertyInt("x"), 1);
    EXPECT_STREQ(p->getText(), "y & z");
    EXPECT_EQ(saved(again), first);

    // Built in the other order, it still saves the one form the reader takes.
    cXmlProcessor built;
    tNode* root = built.setRootNode("r");
    // The text is set before the child is added, yet the child must still be written first for the
    // reader to see it as an element.
    root->setText("after");
    root->addChild("c")->addChild("d")->setText("deep");
    cXmlProcessor read;
    ASSERT_TRUE(read.parse(saved(built).c_str()));
    EXPECT_STREQ(read.getRootNode()->getText(), "after");
    EXPECT_STREQ(read.getRootNode()->getChild(0u)->getChild(0u)->getText(), "deep");
}

TEST(XmlProcessor, NamesThatWouldNotReadBackAreNotSaved)
{
    // These names are short enough to be read raw, but escaping lengthens them: 40 ampersands at
    // five characters each take 200, and 60 quotes at six take 360, both over the 127 a name may
    // have.
    const struct {
        const char* what;
        std::string document; // read as it stands; empty: built below
        const char* logged;
    } cases[] = {
        // 30 quotes read as a name, but escaped they take 180 characters.
        {"quotes", "<" + std::string(30, '"') + " />", "Element name"},
        {"ampersands", "<r><" + std::string(40, '&') + " /></r>", "Element name"},
        {"attribute", "<r " + std::string(60, '"') + "=1 />", "Attribute name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cXmlProcessor xml;
        ASSERT_TRUE(xml.parse(c.document.c_str()));
        LogScope log;
        // The refusal comes from save as a whole: it returns null and no partial text.
        EXPECT_EQ(xml.save(), nullptr);
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        EXPECT_TRUE(log->contains("would not read back")) << log->all();
    }
    // A blank would end the name early, an empty name leaves nothing to read, and an equals sign
    // would start the value. The setter accepts all three; only save checks them.
    for (const char* name : {"two words", "", "a=b"}) {
        SCOPED_TRACE(name);
        cXmlProcessor xml;
        tNode* root = xml.setRootNode("r");
        root->setPropertyInt(name, 1);
        LogScope log;
        EXPECT_EQ(xml.save(), nullptr);
        EXPECT_TRUE(log->contains("would not read back"));
    }
    // A version or a value the reader would change.
    {
        cXmlProcessor xml;
        // The reader shrinks the two blanks to one, so the version would come back changed.
        xml.setVersion("1.0  beta");
        xml.setRootNode("r");
        LogScope log;
        EXPECT_EQ(xml.save(), nullptr);
        EXPECT_TRUE(log->contains("Version <1.0  beta> would not read back"));
    }
    // The same border as in reading: 125 characters and two quotes fill the 127 places, 126 do not
    // fit.
    for (size_t length : {125u, 126u}) {
        cXmlProcessor xml;
        xml.setRootNode("r")->setPropertyString("v", std::string(length, 'v').c_str());
        LogScope log;
        char* text = xml.save();
        EXPECT_EQ(text != nullptr, length == 125u) << length;
        if (text) {
            cXmlProcessor read;
            EXPECT_TRUE(read.parse(text));
            EXPECT_EQ(std::string(read.getRootNode()->getPropertyString("v")), std::string(length, 'v'));
        }
        // Also runs for the refused length, where text is null and delete[] does nothing.
        delete[] text;
    }
    // Markup characters within the length are escaped and read back.
    cXmlProcessor odd;
    // Markup alone is no reason to refuse a name. Even with its four marks escaped, this element
    // name takes at most 21 characters, far below the limit.
    odd.setRootNode("a\"&<>b")->setPropertyInt("k\"&", 2);
    cXmlProcessor read;
    ASSERT_TRUE(read.parse(saved(odd).c_str()));
    EXPECT_STREQ(read.getRootNode()->getName(), "a\"&<>b");
    EXPECT_EQ(read.getRootNode()->getPropertyInt("k\"&"), 2);
}
