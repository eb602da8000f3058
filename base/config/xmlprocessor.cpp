/*
 * Reads a small subset of XML into a tree of nodes and writes such a tree back as text. The parser
 * is one state machine over a NUL-terminated string: each state gathers characters in a buffer
 * and, at a delimiter, moves the finished name, value or text into an arena. Nodes, their child
 * and attribute arrays, names and texts live in that arena and go together when it is released,
 * which parse does before it reads. The writer first tests names, version and string lengths
 * against the parser's own rules and refuses a document that fails. It writes every attribute
 * quoted, so numbers come back as strings, which the typed getters convert.
 */
#include "base/config/xmlprocessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/config/configfile.h"
#include "base/config/numbertext.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

// The parser's character classes, looked up rather than compared.
enum : uint8_t { WHITESPACE = 1, ORDINARY = 2 };

// Filled at compile time. NUL has class 0, so a loop that runs over ordinary characters or over
// blanks stops at the end of the text without a separate check.
constexpr struct tCharClasses {
    uint8_t of[256] = {};
    constexpr tCharClasses()
    {
        // The order of these loops matters: every byte starts as ordinary, those of multi-byte
        // UTF-8 characters included, and the next two loops then take the special ones out.
        for (int c = 0; c < 256; ++c) of[c] = ORDINARY;
        for (unsigned char c : {' ', '\t', '\r', '\n'}) of[c] = WHITESPACE;
        // A character that no parser rule looks at inside a tag is ordinary.
        for (unsigned char c : {'\0', '<', '>', '&', '"', '\'', '/', '='}) of[c] = 0;
    }
} charClasses;

bool isWhitespace(char c)
{
    // The cast matters where char is signed: byte 0xC3 would otherwise index the table at -61.
    return charClasses.of[uint8_t(c)] & WHITESPACE;
}

bool isOrdinary(char c)
{
    return charClasses.of[uint8_t(c)] & ORDINARY;
}

// The writer escapes these four so that a name or value typed by a user
// cannot add markup to a saved file; the parser turns them back.
void appendEscaped(std::string& out, const char* text)
{
    // A null text adds nothing; saveNode relies on this for an element that has children but no
    // text.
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
    // The length counts as written, since the parser applies its limit before it decodes: "a&b" is
    // written "a&amp;b" and counts as 7 characters, not 3.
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
    // strncmp stops at a NUL, so an entity cut off by the end of the text is compared without
    // reading past it. On no match `decoded` is left untouched, and the attribute parser depends
    // on that to keep the plain "&".
    for (const auto& e : entities) {
        if (std::strncmp(p, e.entity, e.length) == 0) {
            *decoded = e.character;
            return e.length;
        }
    }
    return 0;
}

// Decodes the range into `out`, which holds at least `length` + 1 bytes;
// answers the decoded length (entities only shrink the text).
size_t decodeInto(char* out, const char* text, size_t length)
{
    // Most direct path: with no "&" in the range there is nothing to decode and one memcpy does.
    if (!std::memchr(text, '&', length)) {
        std::memcpy(out, text, length);
        out[length] = '\0';
        return length;
    }
    size_t n = 0;
    // One pass, and decoded characters are not looked at again: "&amp;lt;" becomes "&lt;" and
    // stays so. This is what lets a text that itself contains an entity survive saving and
    // reading.
    for (size_t i = 0; i < length;) {
        char decoded = 0;
        uint32_t used = text[i] == '&' ? decodeEntity(text + i, &decoded) : 0;
        // decodeEntity may look beyond the range, because the source goes on after it. An entity
        // that crosses the end is therefore copied as plain text: "&lt;" with a length of 3 yields
        // "&lt".
        if (used && i + used <= length) {
            out[n++] = decoded;
            i += used;
        } else {
            out[n++] = text[i++];
        }
    }
    out[n] = '\0';
    return n;
}


void appendFloat(std::string& out, float value)
{
    char buffer[64];
    // The returned length is the one the whole number needs, even if the buffer was too small. A
    // length of 64 or more thus means the text was cut, and it is formatted again into a string of
    // exactly that size plus the NUL. Zero or a negative length appends nothing.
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
    // Reading p[1] is in bounds because *p is not the terminator. A version such as "1.0 >" is
    // turned down, while a single blank between two other characters passes.
    for (const char* p = version; *p; ++p)
        if (*p == '"' || (isWhitespace(*p) && (p[1] == *p || p[1] == '>'))) return false;
    return true;
}

} // namespace

namespace {

constexpr size_t ARENA_BLOCK = size_t(64) << 10;
// Bytes kept free at the start of each block for its tBlock header; the assertion in allocate
// breaks the build if the header outgrows them.
constexpr size_t ARENA_HEADER = 32;

// Blocks of documents gone, kept for the next document of the thread: the
// C library would hand the memory back to the system at every teardown of
// a large document and fault it in again page by page for the next one.
struct tBlockCache {
    // Free blocks form a list through their own first bytes: each begins with the pointer to the
    // next, so the cache needs no memory of its own.
    void* head = nullptr;
    size_t count = 0;
    static constexpr size_t LIMIT = 256; // 16 MB
    ~tBlockCache()
    {
        while (head) {
            void* next = *static_cast<void**>(head);
            std::free(head);
            head = next;
        }
    }
};
// One cache per thread, so taking and returning blocks needs no lock. A block goes to the cache of
// the thread that releases the arena, which need not be the one that allocated it.
thread_local tBlockCache blockCache;

} // namespace

// Bumps an offset in the newest block and starts another block when the request does not fit;
// older blocks are not tried again. Alignment must be a power of two for the mask to work. Nothing
// is freed singly and no destructor is run on what is placed here, so an object in the arena must
// not own heap memory. Answers null when malloc fails.
void* cXmlArena::allocate(size_t size, size_t alignment)
{
    static_assert(sizeof(tBlock) <= ARENA_HEADER);
    if (head) {
        // Rounds the offset up to the alignment: with 33 bytes used and an alignment of 8, (33 +
        // 7) & ~7 gives 40. The offset counts from the block's start, so the result is no better
        // aligned than the block itself.
        size_t at = (head->used + alignment - 1) & ~(alignment - 1);
        if (at + size <= head->size) {
            head->used = at + size;
            return reinterpret_cast<char*>(head) + at;
        }
    }
    // A request larger than a block gets a block of its own.
    size_t blockSize = std::max(ARENA_BLOCK, ARENA_HEADER + size + alignment);
    void* memory = nullptr;
    // Only blocks of the standard size are cached, so a cached block is known to be ARENA_BLOCK
    // bytes long without storing its size.
    if (blockSize == ARENA_BLOCK && blockCache.head) {
        memory = blockCache.head;
        blockCache.head = *static_cast<void**>(memory);
        --blockCache.count;
    } else {
        memory = std::malloc(blockSize);
    }
    if (!memory) return nullptr;
    auto* block = static_cast<tBlock*>(memory);
    block->next = head;
    block->size = blockSize;
    head = block;
    size_t at = (ARENA_HEADER + alignment - 1) & ~(alignment - 1);
    block->used = at + size;
    return reinterpret_cast<char*>(block) + at;
}

// The extra byte holds a terminator, so the range given need not end in one.
char* cXmlArena::copy(const char* text, size_t length)
{
    auto* out = static_cast<char*>(allocate(length + 1, 1));
    if (!out) return nullptr;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return out;
}

// Gives equal names one shared copy, through a hash table with linear probing. The pointer stays
// valid until release, even when the table grows, because the table holds only pointers to text in
// the arena. As the copy is shared, nobody may write through it.
const char* cXmlArena::intern(const char* text, size_t length)
{
    const uint32_t hash = hashText(text, length);
    // Keeps the table at most half full, so a probe always meets an empty slot and ends. With 64
    // slots the 33rd name makes 2 * 33 = 66 and doubles the table to 128. Sizes stay powers of
    // two, which the index masks need.
    if (2 * (nNames + 1) > names.size()) {
        std::vector<tName> old(names.empty() ? 64 : names.size() * 2);
        // After the swap `names` is the new, empty table and `old` holds the entries to be placed
        // again. The stored hashes spare hashing the names a second time.
        old.swap(names);
        for (const tName& name : old) {
            if (!name.text) continue;
            size_t i = name.hash & (names.size() - 1);
            while (names[i].text) i = (i + 1) & (names.size() - 1);
            names[i] = name;
        }
    }
    size_t i = hash & (names.size() - 1);
    for (; names[i].text; i = (i + 1) & (names.size() - 1)) {
        const tName& name = names[i];
        // Hash and length are compared first, so memcmp runs only on a likely match and over equal
        // lengths.
        if (name.hash == hash && name.length == length && std::memcmp(name.text, text, length) == 0) return name.text;
    }
    char* kept = copy(text, length);
    if (!kept) return nullptr;
    names[i] = {kept, uint32_t(length), hash};
    ++nNames;
    return kept;
}

// Ends the life of all nodes, names and texts at once; pointers to them held elsewhere dangle
// afterwards.
void cXmlArena::release()
{
    // The table must go with the blocks, since its entries point into them.
    names.clear();
    nNames = 0;
    while (head) {
        // Read before the block is cached: the cache's link is written over the start of the
        // header, and the block may also be freed.
        tBlock* next = head->next;
        if (head->size == ARENA_BLOCK && blockCache.count < tBlockCache::LIMIT) {
            *reinterpret_cast<void**>(head) = blockCache.head;
            blockCache.head = head;
            ++blockCache.count;
        } else {
            std::free(head);
        }
        head = next;
    }
}

cXmlProcessor::cXmlNode::cXmlNode(cXmlArena& store, const char* nodeName, cXmlNode* parentNode)
    : arena(store), parent(parentNode)
{
    if (nodeName) name = keepName(nodeName, std::strlen(nodeName));
}

// Falls back to an empty string when memory runs out, so a name can go to strcmp without a null
// test.
const char* cXmlProcessor::cXmlNode::keepName(const char* value, size_t length)
{
    const char* kept = arena.intern(value, length);
    return kept ? kept : "";
}

// Values get a copy of their own, unlike names, which are interned because they repeat.
const char* cXmlProcessor::cXmlNode::keep(const char* value, size_t length)
{
    const char* copy = arena.copy(value, length);
    return copy ? copy : "";
}

// The array grows 4, 8, 16 and so on. An outgrown array is not given back but stays in the arena
// until release; doubling keeps that waste below the size of the current one. On failure the node
// keeps the children it had.
bool cXmlProcessor::cXmlNode::appendChild(cXmlNode* child)
{
    if (nChildren == childCapacity) {
        if (childCapacity == UINT32_MAX) return false;
        uint32_t capacity = childCapacity ? uint32_t(std::min<uint64_t>(uint64_t(childCapacity) * 2, UINT32_MAX)) : 4;
        auto* grown = static_cast<cXmlNode**>(arena.allocate(sizeof(cXmlNode*) * capacity, alignof(cXmlNode*)));
        if (!grown) return false;
        if (nChildren) std::memcpy(grown, children, sizeof(cXmlNode*) * nChildren);
        children = grown;
        childCapacity = capacity;
    }
    children[nChildren++] = child;
    return true;
}

IXmlProcessor::IXmlNode* cXmlProcessor::cXmlNode::getChild(uint32_t idx)
{
    uint32_t nChilds = nChildren;
    if (!KCHECK(MODULE_BASE, "cXmlProcessor::cXmlNode::getChild", idx < nChilds)) return nullptr;
    return children[idx];
}

IXmlProcessor::IXmlNode* cXmlProcessor::cXmlNode::getChild(const char* childName)
{
    if (!childName) return nullptr;
    for (uint32_t i = 0; i < nChildren; ++i)
        if (std::strcmp(children[i]->name, childName) == 0) return children[i];
    return nullptr;
}

// Matches the name alone, whatever the attribute's type.
bool cXmlProcessor::cXmlNode::isProperty(const char* propertyName)
{
    if (!propertyName) return false;
    for (uint16_t i = 0; i < nProperties; ++i)
        if (std::strcmp(properties[i].name, propertyName) == 0) return true;
    return false;
}

// An attribute read from a quoted value is a string, so the words "true" and "false" are accepted
// as well as a real bool. With another string or another type the search goes on to a later
// attribute of the same name, and false is the answer when none fits.
bool cXmlProcessor::cXmlNode::getPropertyBool(const char* propertyName)
{
    if (!propertyName) return false;
    for (uint16_t i = 0; i < nProperties; ++i) {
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
    for (uint16_t i = 0; i < nProperties; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_FLOAT) return p.floatValue;
        // The first string of that name decides, whatever it holds; unlike the bool getter, this
        // one does not look further.
        if (p.type == TYPE_STRING) return float(numbertext::parseDouble(p.stringValue));
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyFloat", "%s type is not float!", propertyName);
    }
    return 0.0f;
}

int32_t cXmlProcessor::cXmlNode::getPropertyInt(const char* propertyName)
{
    if (!propertyName) return 0;
    for (uint16_t i = 0; i < nProperties; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_INTEGER) return p.intValue;
        if (p.type == TYPE_STRING) return numbertext::parseInt(p.stringValue);
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyInt", "%s type is not integer!", propertyName);
    }
    return 0;
}

// No conversion the other way: a bool, float or integer attribute is logged and passed over, not
// turned into text. The pointer belongs to the arena and is valid until the next parse or the end
// of the document.
const char* cXmlProcessor::cXmlNode::getPropertyString(const char* propertyName)
{
    if (!propertyName) return nullptr;
    for (uint16_t i = 0; i < nProperties; ++i) {
        const tProperty& p = properties[i];
        if (std::strcmp(p.name, propertyName) != 0) continue;
        if (p.type == TYPE_STRING) return p.stringValue;
        KLOG_WRN(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyString", "%s type is not string!", propertyName);
    }
    return nullptr;
}

// The child is built in the arena and belongs to it, so callers must not delete it. If the list
// cannot grow, null is returned and the unattached node just stays in the arena until release.
IXmlProcessor::IXmlNode* cXmlProcessor::cXmlNode::addChild(const char* childName)
{
    void* place = arena.allocate(sizeof(cXmlNode), alignof(cXmlNode));
    if (!place) return nullptr;
    cXmlNode* child = new (place) cXmlNode(arena, childName, this);
    return appendChild(child) ? child : nullptr;
}

// Adds at the end without looking for the same name. The getters search from the front, so of two
// usable attributes with one name the earlier is found and both are saved.
bool cXmlProcessor::cXmlNode::appendProperty(const tProperty& property)
{
    if (nProperties == propertyCapacity) {
        constexpr uint32_t LIMIT = UINT16_MAX; // the count's type holds no more
        tProperty* grown = nullptr;
        // Capacity runs 4, 8, up to 32768; the next doubling would be 65536, which uint16_t would
        // store as 0, so it is held at 65535.
        uint32_t capacity = propertyCapacity ? std::min<uint32_t>(uint32_t(propertyCapacity) * 2, LIMIT) : 4;
        if (nProperties < LIMIT)
            grown = static_cast<tProperty*>(arena.allocate(sizeof(tProperty) * capacity, alignof(tProperty)));
        // Reached both at the limit and when the arena has no memory; the message is the same.
        if (!grown) {
            KLOG_ERR(MODULE_BASE, "cXmlProcessor::cXmlNode::setProperty", "Too many attributes in <%s>", name);
            return false;
        }
        // A plain byte copy, so tProperty must stay trivially copyable.
        if (nProperties) std::memcpy(grown, properties, sizeof(tProperty) * nProperties);
        properties = grown;
        propertyCapacity = uint16_t(capacity);
    }
    properties[nProperties++] = property;
    return true;
}

void cXmlProcessor::cXmlNode::setPropertyBool(const char* propertyName, bool value)
{
    tProperty p{};
    const char* named = propertyName ? propertyName : "";
    // The cast only suits the field's type: the interned name is shared with other nodes and must
    // not be changed through it.
    p.name = const_cast<char*>(keepName(named, std::strlen(named)));
    p.type = TYPE_BOOL;
    p.boolValue = value ? 1 : 0;
    // The setters return nothing, so an attribute that could not be added shows only in the log.
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setPropertyFloat(const char* propertyName, float value)
{
    tProperty p{};
    const char* named = propertyName ? propertyName : "";
    p.name = const_cast<char*>(keepName(named, std::strlen(named)));
    p.type = TYPE_FLOAT;
    p.floatValue = value;
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setPropertyInt(const char* propertyName, int32_t value)
{
    tProperty p{};
    const char* named = propertyName ? propertyName : "";
    p.name = const_cast<char*>(keepName(named, std::strlen(named)));
    p.type = TYPE_INTEGER;
    p.intValue = value;
    appendProperty(p);
}

void cXmlProcessor::cXmlNode::setPropertyString(const char* propertyName, const char* value)
{
    tProperty p{};
    const char* named = propertyName ? propertyName : "";
    p.name = const_cast<char*>(keepName(named, std::strlen(named)));
    p.type = TYPE_STRING;
    // A null value is stored as an empty string, so stringValue is not null for attributes made
    // here.
    const char* text = value ? value : "";
    p.stringValue = const_cast<char*>(keep(text, std::strlen(text)));
    appendProperty(p);
}

// Null removes the text, which differs from "": save writes an element without text or children in
// the short form, but one with empty text as an opening and a closing tag.
void cXmlProcessor::cXmlNode::setText(const char* newText)
{
    if (!newText) {
        text = nullptr;
        textLength = 0;
        return;
    }
    setTextRange(newText, uint32_t(std::strlen(newText)));
}

// Takes a range, so the source needs no terminator. Length and pointer are set together, leaving 0
// and null if the copy fails.
void cXmlProcessor::cXmlNode::setTextRange(const char* newText, uint32_t length)
{
    text = arena.copy(newText, length);
    textLength = text ? length : 0;
}

const char* cXmlProcessor::cXmlNode::getPropertyName(uint16_t idx)
{
    if (!KCHECK(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyName", idx < nProperties)) return nullptr;
    return properties[idx].name;
}

const char* cXmlProcessor::cXmlNode::getPropertyType(uint16_t idx)
{
    // Indexed by the attribute's type value, so the order must follow the TYPE_ constants.
    static const char* const typeNames[] = {"bool", "float", "integer", "string"};
    if (!KCHECK(MODULE_BASE, "cXmlProcessor::cXmlNode::getPropertyType", idx < nProperties)) return nullptr;
    return typeNames[properties[idx].type];
}

cXmlProcessor::cXmlProcessor()
{
    classId = ClassID::XML_PROCESSOR;
}

cXmlProcessor::~cXmlProcessor()
{
    // The version is a heap copy outside the arena and needs its own delete.
    delete[] version;
}

// Makes a node that knows its parent but is not yet in the parent's list; the caller appends it.
// The parser passes no name, because it creates the node at "<", before the name is read.
cXmlProcessor::cXmlNode* cXmlProcessor::newNode(const char* name, size_t length, cXmlNode* parent)
{
    void* place = arena.allocate(sizeof(cXmlNode), alignof(cXmlNode));
    if (!place) return nullptr;
    cXmlNode* node = new (place) cXmlNode(arena, nullptr, parent);
    if (name) node->name = node->keepName(name, length);
    return node;
}

void cXmlProcessor::setVersion(const char* text)
{
    delete[] version;
    version = duplicateString(text);
}

IXmlProcessor::IXmlNode* cXmlProcessor::setRootNode(const char* name)
{
    KASSERT(MODULE_BASE, "cXmlProcessor::setRootNode", rootNode == NULL);
    // A replaced root stays in the arena until the document goes.
    rootNode = newNode(name ? name : "", name ? std::strlen(name) : 0, nullptr);
    return rootNode;
}

namespace {

enum tParseState { CONTENT, DECLARATION, DECLARATION_VALUE, ELEMENT_NAME, ATTRIBUTE_NAME, ATTRIBUTE_VALUE, CLOSING_TAG };

} // namespace

// Returns false for null, malformed or mismatched input, but what was read until then stays in the
// tree. A text with no element at all is accepted and leaves no root. All that is kept is copied,
// so the source may be freed afterwards.
bool cXmlProcessor::parse(const char* source)
{
    static const char* method = "cXmlProcessor::parse";
    delete[] version;
    version = nullptr;
    // A processor reads one document; a second parse starts from nothing.
    rootNode = nullptr;
    // Frees the nodes of an earlier parse, so node pointers taken from this document before the
    // call must not be used after it.
    arena.release();
    if (!source) return false;

    tParseState state = CONTENT;
    cXmlNode* currentNode = nullptr;
    std::string versionText;
    bool haveVersion = false;
    std::string nameBuffer;      // element name, attribute name or closing tag
    std::string propertyStrValue; // attribute value as written (quotes kept, entities decoded)
    std::string closing;          // a closing tag, as written or decoded
    char quote = 0;
    bool leadingQuote = false;
    bool trailingQuote = false;
    bool sawQuote = false;
    bool failed = false;
    bool mismatched = false; // logged, but reading goes on

    // The one copy of the decoded name; "" when memory ran out.
    std::string decodedName;
    // The buffer is reused for each name, which works because intern copies what it keeps.
    auto decodeKept = [&](const char* text, size_t length) -> char* {
        if (std::memchr(text, '&', length)) {
            decodedName.resize(length + 1);
            length = decodeInto(decodedName.data(), text, length);
            text = decodedName.data();
        }
        const char* kept = arena.intern(text, length);
        return const_cast<char*>(kept ? kept : "");
    };
    // Turns the collected name and value into a typed attribute of the open element. Any quote in
    // the value makes it a string; without one, true or false is a bool, a dot makes a float and
    // the rest is an integer. So x=12 is an integer, x=1.5 a float and x="12" a string. A name
    // without a value becomes a bool of false.
    auto addAttribute = [&](bool withValue) {
        cXmlNode::tProperty p{};
        p.name = decodeKept(nameBuffer.data(), nameBuffer.size());
        if (!withValue) {
            p.type = TYPE_BOOL;
            p.boolValue = 0;
        } else if (sawQuote) {
            const char* value = propertyStrValue.data();
            size_t length = propertyStrValue.size();
            // The buffer still holds the quotes: "abc" arrives as 5 characters, loses the last to
            // give 4, then the first to give 3. The length is tested at each step, so a lone quote
            // cannot make it wrap.
            if (trailingQuote && length) --length;
            if (leadingQuote && length) ++value, --length;
            p.type = TYPE_STRING;
            p.stringValue = const_cast<char*>(currentNode->keep(value, length));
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
        // Looked up only if n1 is not the terminator, so nothing past the end of the text is read.
        char n2 = n1 ? p[2] : '\0';

        // Between elements, and before an attribute, blanks are passed over
        // one by one by the rules below: a run of them goes at once.
        if (isWhitespace(c) && (state == CONTENT || (state == ATTRIBUTE_NAME && nameBuffer.empty()))) {
            while (isWhitespace(*++p)) {
            }
            continue;
        }
        // Runs before the state is looked at, so it shortens blanks in the declaration's value
        // too; this is the behaviour readsBackAsVersion tests for.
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
            // A run that would exceed the limit is not taken. It falls through to the switch,
            // which appends character by character and reports the error at the exact limit.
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
                // With this test passed, either there is no root yet or an element is open, so
                // currentNode can be used below once rootNode is set.
                if (!currentNode && rootNode) {
                    KLOG_ERR(MODULE_BASE, method, "A second root element after <%s>", rootNode->name);
                    failed = true;
                    break;
                }
                cXmlNode* node = newNode(nullptr, 0, currentNode);
                if (!node) {
                    KLOG_ERR(MODULE_BASE, method, "Out of memory");
                    failed = true;
                    break;
                }
                if (!rootNode) {
                    rootNode = node;
                } else if (!currentNode->appendChild(node)) {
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
                // Text runs to the first closing tag of this element's name, and markup on the way
                // is part of it: in <a>x<b />y</a> the text of a is "x<b />y" and no node b is
                // made. The name is escaped again because it has to match the source as written.
                closing = "</";
                appendEscaped(closing, currentNode->name);
                const char* end = std::strstr(p, closing.c_str());
                if (!end) {
                    KLOG_ERR(MODULE_BASE, method, "Text of <%s> has no closing tag", currentNode->name);
                    failed = true;
                    break;
                }
                // Decoding never lengthens text, so the raw length plus a terminator is always
                // enough.
                auto* text = static_cast<char*>(arena.allocate(size_t(end - p) + 1, 1));
                currentNode->text = text;
                currentNode->textLength = text ? uint32_t(decodeInto(text, p, size_t(end - p))) : 0;
                // Stops at the closing tag rather than after it, so CLOSING_TAG checks the name
                // and closes the element.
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
                    // Tells an empty version, kept as "", from none at all, kept as null.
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
                currentNode->name = decodeKept(nameBuffer.data(), nameBuffer.size());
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
                // Looks ahead over blanks to learn whether "=" follows, so a = "b" is read like
                // a="b". If none follows, the name stands alone and q already points at what comes
                // next.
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
            // Inside quotes nothing ends the value, so it may hold blanks, "/>" and the other kind
            // of quote. The closing quote does not end it either; only a blank, ">" or "/>" after
            // it does.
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
                // A decoded quote is stored as an ordinary character and neither opens nor closes
                // a quoted value; the writer relies on this for quotes within a value.
                uint32_t entity = decodeEntity(p, &stored);
                if (entity) used = entity;
            } else if (quote ? c == quote : (c == '"' || c == '\'')) {
                isQuote = true;
                if (!quote) {
                    // Only a quote at the very start is marked for removal by addAttribute.
                    if (propertyStrValue.empty()) leadingQuote = true;
                    sawQuote = true;
                    quote = c;
                } else {
                    quote = 0;
                }
            }
            uint32_t propertyStrValueLength = uint32_t(propertyStrValue.size());
            // Quotes count here, so a quoted value can have at most VALUE_BUFFER_SIZE - 3
            // characters of its own; saveNode applies the same limit.
            if (propertyStrValueLength + 1 >= VALUE_BUFFER_SIZE) {
                KLOG_ERR(MODULE_BASE, method, "Value of attribute <%s> in <%s> is longer than %u characters",
                         nameBuffer.c_str(), currentNode->name, VALUE_BUFFER_SIZE - 1);
                failed = true;
                break;
            }
            propertyStrValue.push_back(stored);
            // True only while the closing quote is the last character stored; anything added after
            // it clears the mark, and the quote then stays in the value.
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
                closing.resize(nameBuffer.size() + 1);
                closing.resize(decodeInto(closing.data(), nameBuffer.data(), nameBuffer.size()));
                // Both sides are decoded here, so the comparison does not depend on how a
                // character was written.
                if (closing != currentNode->name) {
                    mismatched = true;
                    KLOG_ERR(MODULE_BASE, method, "Closing tag </%s> does not match <%s>", closing.c_str(),
                             currentNode->name);
                }
                // Closes the open element even if the names differ, so the nesting follows the
                // position of the tags.
                closeElement();
                // Characters past the cap are dropped, which cannot produce a false match: an
                // entity is at most 6 characters long, so 6 * MAX_NAME_LENGTH + 1 of them decode
                // to more than MAX_NAME_LENGTH, longer than any element name read.
                state = CONTENT;
            } else if (nameBuffer.size() <= MAX_NAME_LENGTH * 6) {
                nameBuffer.push_back(c);
            }
            ++p;
            break;
        }
    }

    // Reaching the end is fine only between elements with none left open.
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
    // parse has copied what it keeps, so the file's text can go at once.
    delete[] text;
    return ok;
}

// Writes one element and its children by recursion, indented by a tab per level. On false `out`
// holds a partial document, which save throws away.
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
    for (uint16_t i = 0; i < node->nProperties; ++i) {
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
        // The value is quoted whatever its type, so an integer 5 is written as "5" and read back
        // as a string.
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
    uint32_t nChilds = node->nChildren;
    if (!nChilds && !node->text) {
        // The blank is needed: the parser ends an element name only at a blank or ">", so a slash
        // directly after the name would become part of it.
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
        // Indents the text one level deeper or, without text, lines the closing tag up with the
        // opening one. The parser skips these blanks before it looks for text.
        out.append(node->text ? depth + 1 : depth, '\t');
    }
    // Nothing is put between the text and the closing tag, as the parser would count it as text.
    // Escaping "<" keeps a "</" in the text from ending it early.
    appendEscaped(out, node->text);
    out += "</";
    appendEscaped(out, node->name);
    out += ">\n";
    return true;
}

// Returns a new[] string that the caller must release with delete[], or null if something would
// not read back. A document without version and root gives an empty string.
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
        // Written unescaped, because the parser does not decode entities in the declaration.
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

// The dependency graph's dump: "dependency graph" > "rootNode" (ClassID) >
// "dependent" (N, ClassID, pointer) for the root's first level.
IXmlProcessor* writeDependencyGraphXml(IDependencyNode* root)
{
    const char* method = "cDependencyGraph::printXml";
    // Asks for the factory first, so a program without an XML processor gets null rather than a
    // failed check. The caller owns the returned document.
    if (!getKernelFactory(ClassID::XML_PROCESSOR)) return nullptr;
    auto* document = dynamic_cast<IXmlProcessor*>(getKernelObject(ClassID::XML_PROCESSOR));
    if (!KCHECK(MODULE_KERNEL, method, document != NULL)) return nullptr;
    IXmlProcessor::IXmlNode* top = document->setRootNode("dependency graph");
    IXmlProcessor::IXmlNode* rootElement = top ? top->addChild("rootNode") : nullptr;
    if (!rootElement) {
        delete document;
        return nullptr;
    }
    // Without a root the document still has its two outer elements, with nothing inside.
    if (!root) return document;
    rootElement->setPropertyString("ClassID", getClassIdName(root->classId));
    tGraphNodeData* data = root->getGraphNodeData();
    for (uint32_t i = 0; data && i < data->nDependent; ++i) {
        IDependencyNode* node = data->dependents[i]->node;
        IXmlProcessor::IXmlNode* child = rootElement->addChild("dependent");
        // The element is already added at this point, so a dependent without a node leaves an
        // empty "dependent" and N still equals the position in the list.
        if (!child || !node) continue;
        child->setPropertyInt("N", int32_t(i));
        child->setPropertyString("ClassID", getClassIdName(node->classId));
        // Addresses are written whole, as everywhere an object is named by its address.
        char pointer[32];
        // "0x" and 16 digits make 18 characters, well within the buffer. It is stored as a string
        // because an integer attribute has only 32 bits.
        std::snprintf(pointer, sizeof(pointer), "0x%016llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(node)));
        child->setPropertyString("pointer", pointer);
    }
    return document;
}
