#include "base/config/xmlprocessor.h"

#include <cstring>
#include <string>

#include "base/config/configfile.h"
#include "base/config/numbertext.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character that no parser rule looks at inside a tag.
bool isOrdinary(char c)
{
    switch (c) {
    case '\0': case ' ': case '\t': case '\r': case '\n': case '<': case '>': case '&':
    case '"': case '\'': case '/': case '=':
        return false;
    default:
        return true;
    }
}

// The writer escapes these four so that a name or value typed by a user
// cannot add markup to a saved file; the parser turns them back.
void appendEscaped(std::string& out, const char* text)
{
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(*p); break;
        }
    }
}

// Whether the reader takes `name`, written escaped, back as the same name:
// it ends a name at a blank (an attribute's also at "="), reads at most
// MAX_NAME_LENGTH characters as written, and an empty one names nothing.
bool readsBackAsName(const char* name, bool attribute)
{
    if (!name || !*name) return false;
    std::string written;
    appendEscaped(written, name);
    if (written.size() > cXmlProcessor::MAX_NAME_LENGTH) return false;
    for (char c : written)
        if (isWhitespace(c) || (attribute && c == '=')) return false;
    return true;
}

// The character an entity at `p` stands for and its length; 0 for text that
// is no known entity (it stays as written).
uint32_t decodeEntity(const char* p, char* decoded)
{
    static const struct {
        const char* entity;
        uint32_t length;
        char character;
    } entities[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}};
    for (const auto& e : entities) {
        if (std::strncmp(p, e.entity, e.length) == 0) {
            *decoded = e.character;
            return e.length;
        }
    }
    return 0;
}

std::string decodeRange(const char* text, size_t length)
{
    if (!std::memchr(text, '&', length)) return std::string(text, length);
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        char decoded = 0;
        uint32_t used = text[i] == '&' ? decodeEntity(text + i, &decoded) : 0;
        if (used && i + used <= length) {
            out.push_back(decoded);
            i += used;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

void appendFloat(std::string& out, float value)
{
    char buffer[64];
    int32_t length = numbertext::formatFloat(buffer, sizeof(buffer), value);
    if (length >= int32_t(sizeof(buffer))) {
        std::string big(size_t(length) + 1, '\0');
        numbertext::formatFloat(big.data(), uint32_t(big.size()), value);
        big.resize(size_t(length));
        out += big;
    } else if (length > 0) {
        out.append(buffer, size_t(length));
    }
}

// Whether the reader takes the declaration's version back as it is: it ends
// the value at a quote, keeps one of two equal blanks in a row and drops a
// blank before ">".
bool readsBackAsVersion(const char* version)
{
    for (const char* p = version; *p; ++p)
        if (*p == '"' || (isWhitespace(*p) && (p[1] == *p || p[1] == '>'))) return false;
    return true;
}

} // namespace

cXmlProcessor::cXmlNode::cXmlNode(const char* nodeName, cXmlNode* parentNode) : parent(parentNode)
{
    name = duplicateString(nodeName ? nodeName : "");
}

cXmlProcessor::cXmlNode::~cXmlNode()
{
    for (uint32_t i = 0; i < children.count; ++i) delete children[i];
    for (uint16_t i = 0; i < properties.count; ++i) {
        delete[] properties[i].name;
        if (properties[i].type == TYPE_STRING) delete[] properties[i].stringValue;
    }
    delete[] text;
    delete[] name;
}

void cXmlProcessor::cXmlNode::setName(const char* nodeName)
{
    delete[] name;
    name = duplicateString(nodeName ? nodeName : "");
}

IXmlProcessor::IXmlNode* cXmlProcessor::cXmlNode::getChild(uint32_t idx)
{
    uint32_t nChilds = children.count;
    if (!KCHECK(MODULE_BASE, "cXmlProcessor::cXmlNode::getChild", idx < nChilds)) return nullptr;
    return children[idx];
}

IXmlProcessor::IXmlNode* cXmlProcessor::cXmlNode::getChild(const char* childName)
{
    if (!childName) return nullptr;
    for (uint32_t i = 0; i < children.count; ++i)
        if (std::strcmp(children[i]->name, childName) == 0) return children[i];
    return nullptr;
}

bool cXmlProcessor::cXmlNode::isProperty(const char* propertyName)
{
    if (!propertyName) return false;
    for (uint16_t i = 0; i < properties.count; ++i)
        if (std::strcmp(properties[i].name, propertyName) == 0) return true;
    return false;
}

bool cXmlProcessor::cXmlNode::getPropertyBool(const char* propertyName)
{
    if (!propertyName) return false;
    for (uint16_t i = 0; i < properties.count; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_BOOL) return p.boolValue != 0;
        if (p.type == TYPE_STRING) {
            if (std::strcmp(p.stringValue, "true") == 0) return true;
            if (std::strcmp(p.stringValue, "false") == 0) return false;
            continue;
        }
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyBool", "%s type is not bool!", propertyName);
    }
    return false;
}

float cXmlProcessor::cXmlNode::getPropertyFloat(const char* propertyName)
{
    if (!propertyName) return 0.0f;
    for (uint16_t i = 0; i < properties.count; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_FLOAT) return p.floatValue;
        if (p.type == TYPE_STRING) return float(numbertext::parseDouble(p.stringValue));
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyFloat", "%s type is not float!", propertyName);
    }
    return 0.0f;
}

int32_t cXmlProcessor::cXmlNode::getPropertyInt(const char* propertyName)
{
    if (!propertyName) return 0;
    for (uint16_t i = 0; i < properties.count; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_INTEGER) return p.intValue;
        if (p.type == TYPE_STRING) return numbertext::parseInt(p.stringValue);
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyInt", "%s type is not integer!", propertyName);
    }
    return 0;
}

const char* cXmlProcessor::cXmlNode::getPropertyString(const char* propertyName)
{
    if (!propertyName) return nullptr;
    for (uint16_t i = 0; i < properties.count; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_STRING) return p.stringValue;
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyString", "%s type is not string!", propertyName);
    }
    return nullptr;
}

IXmlProcessor::IXmlNode* cXmlProcessor::cXmlNode::addChild(const char* childName)
{
    cXmlNode* child = new cXmlNode(childName, this);
    if (!children.append(child)) {
        delete child;
        return nullptr;
    }
    return child;
}

bool cXmlProcessor::cXmlNode::appendProperty(const tProperty& property)
{
    if (properties.append(property)) return true;
    KLOG_ERR(MODULE_BASE, "cXmlProcessor::cXmlNode::setProperty", "Too many attributes in <%s>", name);
    delete[] property.name;
    if (property.type == TYPE_STRING) delete[] property.stringValue;
    return false;
}

void cXmlProcessor::cXmlNode::setPropertyBool(const char* propertyName, bool value)
{
    tProperty p{};
    p.name = duplicateString(propertyName ? propertyName : "");
    p.type = TYPE_BOOL;
    p.boolValue = value ? 1 : 0;
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setPropertyFloat(const char* propertyName, float value)
{
    tProperty p{};
    p.name = duplicateString(propertyName ? propertyName : "");
    p.type = TYPE_FLOAT;
    p.floatValue = value;
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setPropertyInt(const char* propertyName, int32_t value)
{
    tProperty p{};
    p.name = duplicateString(propertyName ? propertyName : "");
    p.type = TYPE_INTEGER;
    p.intValue = value;
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setPropertyString(const char* propertyName, const char* value)
{
    tProperty p{};
    p.name = duplicateString(propertyName ? propertyName : "");
    p.type = TYPE_STRING;
    p.stringValue = duplicateString(value ? value : "");
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setText(const char* newText)
{
    if (!newText) {
        delete[] text;
        text = nullptr;
        textLength = 0;
        return;
    }
    setTextRange(newText, uint32_t(std::strlen(newText)));
}

void cXmlProcessor::cXmlNode::setTextRange(const char* newText, uint32_t length)
{
    delete[] text;
    text = new char[length + 1];
    std::memcpy(text, newText, length);
    text[length] = '\0';
    textLength = length;
}

const char* cXmlProcessor::cXmlNode::getPropertyName(uint16_t idx)
{
    uint16_t nProperties = properties.count;
    if (!KCHECK(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyName", idx < nProperties)) return nullptr;
    return properties[idx].name;
}

const char* cXmlProcessor::cXmlNode::getPropertyType(uint16_t idx)
{
    static const char* const typeNames[] = {"bool", "float", "integer", "string"};
    uint16_t nProperties = properties.count;
    if (!KCHECK(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyType", idx < nProperties)) return nullptr;
    return typeNames[properties[idx].type];
}

cXmlProcessor::cXmlProcessor()
{
    classId = ClassID::XML_PROCESSOR;
}

cXmlProcessor::~cXmlProcessor()
{
    delete[] version;
    delete rootNode;
}

void cXmlProcessor::setVersion(const char* text)
{
    delete[] version;
    version = duplicateString(text);
}

IXmlProcessor::IXmlNode* cXmlProcessor::setRootNode(const char* name)
{
    KASSERT(MODULE_BASE, "cXmlProcessor::setRootNode", rootNode == NULL);
    delete rootNode;
    rootNode = new cXmlNode(name, nullptr);
    return rootNode;
}

namespace {

enum tParseState { CONTENT, DECLARATION, DECLARATION_VALUE, ELEMENT_NAME, ATTRIBUTE_NAME, ATTRIBUTE_VALUE, CLOSING_TAG };

} // namespace

bool cXmlProcessor::parse(const char* source)
{
    static const char* method = "cXmlProcessor::parse";
    delete[] version;
    version = nullptr;
    // A processor reads one document; a second parse starts from nothing.
    delete rootNode;
    rootNode = nullptr;
    if (!source) return false;

    tParseState state = CONTENT;
    cXmlNode* currentNode = nullptr;
    std::string versionText;
    bool haveVersion = false;
    std::string nameBuffer;      // element name, attribute name or closing tag
    std::string propertyStrValue; // attribute value as written (quotes kept, entities decoded)
    char quote = 0;
    bool leadingQuote = false;
    bool trailingQuote = false;
    bool sawQuote = false;
    bool failed = false;
    bool mismatched = false; // logged, but reading goes on

    auto addAttribute = [&](bool withValue) {
        cXmlNode::tProperty p{};
        p.name = duplicateString(decodeRange(nameBuffer.data(), nameBuffer.size()).c_str());
        if (!withValue) {
            p.type = TYPE_BOOL;
            p.boolValue = 0;
        } else if (sawQuote) {
            std::string value = propertyStrValue;
            if (trailingQuote && !value.empty()) value.pop_back();
            if (leadingQuote && !value.empty()) value.erase(0, 1);
            p.type = TYPE_STRING;
            p.stringValue = duplicateString(value.c_str());
        } else if (propertyStrValue == "true" || propertyStrValue == "false") {
            p.type = TYPE_BOOL;
            p.boolValue = propertyStrValue == "true" ? 1 : 0;
        } else if (propertyStrValue.find('.') != std::string::npos) {
            p.type = TYPE_FLOAT;
            p.floatValue = float(numbertext::parseDouble(propertyStrValue.c_str()));
        } else {
            p.type = TYPE_INTEGER;
            p.intValue = numbertext::parseInt(propertyStrValue.c_str());
        }
        nameBuffer.clear();
        return currentNode->appendProperty(p);
    };
    auto closeElement = [&]() { currentNode = currentNode->parent; };

    const char* p = source;
    while (*p && !failed) {
        char c = p[0];
        char n1 = p[1];
        char n2 = n1 ? p[2] : '\0';

        if (isWhitespace(c) && (n1 == c || n1 == '>')) {
            ++p;
            continue;
        }
        if (c == '<' && n1 == '!' && n2 == '-') {
            const char* end = std::strstr(p + 3, "-->");
            if (!end) {
                KLOG_ERR(MODULE_BASE, method, "Unterminated comment");
                failed = true;
                break;
            }
            p = end + 3;
            while (isWhitespace(*p)) ++p;
            continue;
        }

        // Runs of ordinary characters inside tags meet none of the rules
        // above or below but the append: take them whole.
        if ((state == ELEMENT_NAME || state == ATTRIBUTE_NAME || state == ATTRIBUTE_VALUE) && isOrdinary(c)) {
            const char* run = p + 1;
            while (isOrdinary(*run)) ++run;
            size_t length = size_t(run - p);
            std::string& buffer = state == ATTRIBUTE_VALUE ? propertyStrValue : nameBuffer;
            size_t limit = state == ATTRIBUTE_VALUE ? VALUE_BUFFER_SIZE - 1 : MAX_NAME_LENGTH;
            if (buffer.size() + length <= limit) {
                buffer.append(p, length);
                trailingQuote = false;
                p = run;
                continue;
            }
        }

        switch (state) {
        case CONTENT:
            if (isWhitespace(c)) {
                ++p;
            } else if (c == '<' && n1 == '/') {
                state = CLOSING_TAG;
                nameBuffer.clear();
                p += 2;
            } else if (c == '<' && n1 == '?') {
                state = DECLARATION;
                p += 2;
            } else if (c == '<') {
                if (!currentNode && rootNode) {
                    KLOG_ERR(MODULE_BASE, method, "A second root element after <%s>", rootNode->name);
                    failed = true;
                    break;
                }
                cXmlNode* node = new cXmlNode("", currentNode);
                if (!rootNode) {
                    rootNode = node;
                } else if (!currentNode->children.append(node)) {
                    delete node;
                    KLOG_ERR(MODULE_BASE, method, "Too many children in <%s>", currentNode->name);
                    failed = true;
                    break;
                }
                currentNode = node;
                state = ELEMENT_NAME;
                nameBuffer.clear();
                ++p;
            } else if (!currentNode) {
                // Text outside every element belongs to nothing.
                while (*p && *p != '<') ++p;
            } else {
                std::string closing = "</";
                appendEscaped(closing, currentNode->name);
                const char* end = std::strstr(p, closing.c_str());
                if (!end) {
                    KLOG_ERR(MODULE_BASE, method, "Text of <%s> has no closing tag", currentNode->name);
                    failed = true;
                    break;
                }
                std::string decoded = decodeRange(p, size_t(end - p));
                currentNode->setTextRange(decoded.data(), uint32_t(decoded.size()));
                p = end;
            }
            break;

        case DECLARATION:
            if (c == '?' && n1 == '>') {
                state = CONTENT;
                p += 2;
            } else {
                if (c == '"') {
                    state = DECLARATION_VALUE;
                    haveVersion = true;
                }
                ++p;
            }
            break;

        case DECLARATION_VALUE:
            if (c == '"')
                state = DECLARATION;
            else
                versionText.push_back(c);
            ++p;
            break;

        case ELEMENT_NAME:
            if (isWhitespace(c) || c == '>') {
                currentNode->setName(decodeRange(nameBuffer.data(), nameBuffer.size()).c_str());
                nameBuffer.clear();
                state = c == '>' ? CONTENT : ATTRIBUTE_NAME;
            } else if (nameBuffer.size() >= MAX_NAME_LENGTH) {
                KLOG_ERR(MODULE_BASE, method, "Element name longer than %u characters", MAX_NAME_LENGTH);
                failed = true;
                break;
            } else {
                nameBuffer.push_back(c);
            }
            ++p;
            break;

        case ATTRIBUTE_NAME:
            if (c == '/' && n1 == '>') {
                if (!nameBuffer.empty()) addAttribute(false);
                closeElement();
                state = CONTENT;
                p += 2;
            } else if (c == '>') {
                if (!nameBuffer.empty()) addAttribute(false);
                state = CONTENT;
                ++p;
            } else if (isWhitespace(c) && nameBuffer.empty()) {
                ++p;
            } else if (isWhitespace(c) || c == '=') {
                const char* q = p;
                bool hasValue = c == '=';
                if (!hasValue) {
                    while (isWhitespace(*q)) ++q;
                    hasValue = *q == '=';
                }
                if (hasValue) {
                    ++q;
                    while (isWhitespace(*q)) ++q;
                    propertyStrValue.clear();
                    quote = 0;
                    leadingQuote = trailingQuote = sawQuote = false;
                    state = ATTRIBUTE_VALUE;
                } else {
                    if (!addAttribute(false)) failed = true;
                }
                p = q;
            } else if (nameBuffer.size() >= MAX_NAME_LENGTH) {
                KLOG_ERR(MODULE_BASE, method, "Attribute name in <%s> longer than %u characters", currentNode->name,
                         MAX_NAME_LENGTH);
                failed = true;
            } else {
                nameBuffer.push_back(c);
                ++p;
            }
            break;

        case ATTRIBUTE_VALUE: {
            bool ends = !quote && (isWhitespace(c) || c == '>' || (c == '/' && n1 == '>'));
            if (ends) {
                if (!addAttribute(true)) {
                    failed = true;
                    break;
                }
                if (c == '/') {
                    closeElement();
                    state = CONTENT;
                    p += 2;
                } else {
                    state = c == '>' ? CONTENT : ATTRIBUTE_NAME;
                    ++p;
                }
                break;
            }
            char stored = c;
            uint32_t used = 1;
            bool isQuote = false;
            if (c == '&') {
                uint32_t entity = decodeEntity(p, &stored);
                if (entity) used = entity;
            } else if (quote ? c == quote : (c == '"' || c == '\'')) {
                isQuote = true;
                if (!quote) {
                    if (propertyStrValue.empty()) leadingQuote = true;
                    sawQuote = true;
                    quote = c;
                } else {
                    quote = 0;
                }
            }
            uint32_t propertyStrValueLength = uint32_t(propertyStrValue.size());
            if (propertyStrValueLength + 1 >= VALUE_BUFFER_SIZE) {
                KLOG_ERR(MODULE_BASE, method, "Value of attribute <%s> in <%s> is longer than %u characters",
                         nameBuffer.c_str(), currentNode->name, VALUE_BUFFER_SIZE - 1);
                failed = true;
                break;
            }
            propertyStrValue.push_back(stored);
            trailingQuote = isQuote && !quote;
            p += used;
            break;
        }

        case CLOSING_TAG:
            if (c == '>') {
                if (!currentNode) {
                    KLOG_ERR(MODULE_BASE, method, "Closing tag </%s> without an open element", nameBuffer.c_str());
                    failed = true;
                    break;
                }
                std::string closing = decodeRange(nameBuffer.data(), nameBuffer.size());
                if (closing != currentNode->name) {
                    mismatched = true;
                    KLOG_ERR(MODULE_BASE, method, "Closing tag </%s> does not match <%s>", closing.c_str(),
                             currentNode->name);
                }
                closeElement();
                state = CONTENT;
            } else if (nameBuffer.size() <= MAX_NAME_LENGTH * 6) {
                nameBuffer.push_back(c);
            }
            ++p;
            break;
        }
    }

    if (!failed && (state != CONTENT || currentNode)) {
        KLOG_ERR(MODULE_BASE, method, "Document ends inside <%s>", currentNode ? currentNode->name : "?xml");
        failed = true;
    }
    if (haveVersion) version = duplicateString(versionText.c_str());
    return !failed && !mismatched;
}

bool cXmlProcessor::parseFromFile(const char* name)
{
    size_t size = 0;
    char* text = configfile::readWhole(name, &size);
    if (!text) {
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::parseFromFile", "Failed to open file <%s>!", name ? name : "(null)");
        return false;
    }
    bool ok = parse(text);
    delete[] text;
    return ok;
}

bool cXmlProcessor::saveNode(std::string& out, cXmlNode* node, uint32_t depth)
{
    const char* method = "cXmlProcessor::save";
    if (!readsBackAsName(node->name, false)) {
        KLOG_ERR(MODULE_BASE, method, "Element name <%s> would not read back; the document is not saved", node->name);
        return false;
    }
    out.append(depth, '\t');
    out.push_back('<');
    appendEscaped(out, node->name);
    for (uint16_t i = 0; i < node->properties.count; ++i) {
        const cXmlNode::tProperty& property = node->properties[i];
        if (!readsBackAsName(property.name, true)) {
            KLOG_ERR(MODULE_BASE, method, "Attribute name <%s> in <%s> would not read back; the document is not saved",
                     property.name, node->name);
            return false;
        }
        // The reader's value buffer holds the quotes too.
        if (property.type == TYPE_STRING && property.stringValue &&
            std::strlen(property.stringValue) + 2 > VALUE_BUFFER_SIZE - 1) {
            KLOG_ERR(MODULE_BASE, method, "Value of <%s> in <%s> would not read back; the document is not saved",
                     property.name, node->name);
            return false;
        }
        out.push_back(' ');
        appendEscaped(out, property.name);
        out += "=\"";
        switch (property.type) {
        case TYPE_BOOL: out += property.boolValue ? "true" : "false"; break;
        case TYPE_FLOAT: appendFloat(out, property.floatValue); break;
        case TYPE_INTEGER: out += std::to_string(property.intValue); break;
        case TYPE_STRING: appendEscaped(out, property.stringValue); break;
        }
        out.push_back('"');
    }
    uint32_t nChilds = node->children.count;
    if (!nChilds && !node->text) {
        out += " />\n";
        return true;
    }
    out.push_back('>');
    // The reader takes everything from the first text up to the closing tag
    // as text, so text goes after the children, where a document read has it.
    if (nChilds) {
        out.push_back('\n');
        for (uint32_t i = 0; i < nChilds; ++i)
            if (!saveNode(out, node->children[i], depth + 1)) return false;
        out.append(node->text ? depth + 1 : depth, '\t');
    }
    appendEscaped(out, node->text);
    out += "</";
    appendEscaped(out, node->name);
    out += ">\n";
    return true;
}

char* cXmlProcessor::save()
{
    std::string out;
    if (version && !readsBackAsVersion(version)) {
        KLOG_ERR(MODULE_BASE, "cXmlProcessor::save", "Version <%s> would not read back; the document is not saved",
                 version);
        return nullptr;
    }
    if (version) {
        out += "<?xml version=\"";
        out += version;
        out += "\"?>\n";
    }
    if (rootNode && !saveNode(out, rootNode, 0)) return nullptr;
    char* text = new char[out.size() + 1];
    std::memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

cBase* createXmlProcessor()
{
    return new cXmlProcessor();
}
