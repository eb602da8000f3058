#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

// The engine's small XML dialect: elements, typed attributes, text content,
// comments and the declaration.
class IXmlProcessor : public cBase {
public:
    class IXmlNode {
    public:
        virtual ~IXmlNode() = default;
        virtual const char* getName() = 0;
        virtual uint32_t getNChilds() = 0;
        virtual IXmlNode* getChild(uint32_t index) = 0;
        virtual IXmlNode* getChild(const char* name) = 0;
        virtual bool isProperty(const char* name) = 0;
        virtual bool getPropertyBool(const char* name) = 0;
        virtual float getPropertyFloat(const char* name) = 0;
        virtual int32_t getPropertyInt(const char* name) = 0;
        virtual const char* getPropertyString(const char* name) = 0;
        virtual const char* getText() = 0;
        virtual IXmlNode* addChild(const char* name) = 0;
        virtual void setPropertyBool(const char* name, bool value) = 0;
        virtual void setPropertyFloat(const char* name, float value) = 0;
        virtual void setPropertyInt(const char* name, int32_t value) = 0;
        virtual void setPropertyString(const char* name, const char* value) = 0;
        virtual void setText(const char* text) = 0;
        virtual uint16_t getNProperties() = 0;
        virtual const char* getPropertyName(uint16_t index) = 0;
        virtual const char* getPropertyType(uint16_t index) = 0;
    };

    void print() override {}
    // False when the text was malformed; whatever was read before stays.
    virtual bool parse(const char* text) = 0;
    virtual bool parseFromFile(const char* name) = 0;
    // The document as a new heap text (free with delete[]); null, with a logged
    // error, when a name in it would not read back as it is.
    virtual char* save() = 0;
    virtual void reserved(void* argument) = 0;
    virtual void setVersion(const char* version) = 0;
    virtual const char* getVersion() = 0;
    virtual IXmlNode* setRootNode(const char* name) = 0;
    virtual IXmlNode* getRootNode() = 0;
};

// Bump storage for one document: its nodes, names, values and texts, and
// the child and attribute arrays, in pooled blocks; everything goes at once
// when the document does.
class cXmlArena {
public:
    cXmlArena() = default;
    ~cXmlArena() { release(); }
    cXmlArena(const cXmlArena&) = delete;
    cXmlArena& operator=(const cXmlArena&) = delete;

    // Null when memory ran out.
    void* allocate(size_t size, size_t alignment = alignof(std::max_align_t));
    // A NUL-terminated copy of the range, or null.
    char* copy(const char* text, size_t length);
    // The one copy of a name: a document names its elements and attributes
    // with few words, so each is kept once.
    const char* intern(const char* text, size_t length);
    void release();

private:
    struct tBlock {
        tBlock* next;
        size_t size;
        size_t used;
    };
    struct tName {
        const char* text = nullptr;
        uint32_t length = 0;
        uint32_t hash = 0;
    };
    tBlock* head = nullptr;
    std::vector<tName> names; // open addressing, at most half full
    size_t nNames = 0;
};

class cXmlProcessor : public IXmlProcessor {
public:
    // Names and attribute values longer than this are refused.
    static constexpr uint32_t MAX_NAME_LENGTH = 127;
    static constexpr uint32_t VALUE_BUFFER_SIZE = 128;

    enum tPropertyType : uint8_t { TYPE_BOOL = 0, TYPE_FLOAT = 1, TYPE_INTEGER = 2, TYPE_STRING = 3 };

    // Nodes live in their document's arena and are never deleted one by one.
    class cXmlNode : public IXmlNode {
    public:
        cXmlNode(cXmlArena& arena, const char* name, cXmlNode* parent);
        ~cXmlNode() override = default;
        cXmlNode(const cXmlNode&) = delete;
        cXmlNode& operator=(const cXmlNode&) = delete;

        const char* getName() override { return name; }
        uint32_t getNChilds() override { return nChildren; }
        IXmlNode* getChild(uint32_t index) override;
        IXmlNode* getChild(const char* name) override;
        bool isProperty(const char* name) override;
        bool getPropertyBool(const char* name) override;
        float getPropertyFloat(const char* name) override;
        int32_t getPropertyInt(const char* name) override;
        const char* getPropertyString(const char* name) override;
        const char* getText() override { return text; }
        IXmlNode* addChild(const char* name) override;
        void setPropertyBool(const char* name, bool value) override;
        void setPropertyFloat(const char* name, float value) override;
        void setPropertyInt(const char* name, int32_t value) override;
        void setPropertyString(const char* name, const char* value) override;
        void setText(const char* text) override;
        uint16_t getNProperties() override { return nProperties; }
        const char* getPropertyName(uint16_t index) override;
        const char* getPropertyType(uint16_t index) override;

        cXmlNode* getParent() const { return parent; }

    private:
        friend class cXmlProcessor;
        struct tProperty {
            char* name;
            tPropertyType type;
            union {
                uint8_t boolValue;
                float floatValue;
                int32_t intValue;
                char* stringValue;
            };
        };
        bool appendProperty(const tProperty& property);
        bool appendChild(cXmlNode* child);
        // A copy of the value in the arena, or the one copy of the name;
        // "" when memory ran out.
        const char* keep(const char* text, size_t length);
        const char* keepName(const char* text, size_t length);
        void setTextRange(const char* text, uint32_t length);

        cXmlArena& arena;
        const char* name = "";
        cXmlNode** children = nullptr;
        uint32_t nChildren = 0;
        uint32_t childCapacity = 0;
        cXmlNode* parent = nullptr;
        tProperty* properties = nullptr;
        uint16_t nProperties = 0;
        uint16_t propertyCapacity = 0;
        char* text = nullptr;
        uint32_t textLength = 0;
    };

    cXmlProcessor();
    ~cXmlProcessor() override;
    cXmlProcessor(const cXmlProcessor&) = delete;
    cXmlProcessor& operator=(const cXmlProcessor&) = delete;

    bool parse(const char* text) override;
    bool parseFromFile(const char* name) override;
    char* save() override;
    void reserved(void*) override {}
    void setVersion(const char* version) override;
    const char* getVersion() override { return version; }
    IXmlNode* setRootNode(const char* name) override;
    IXmlNode* getRootNode() override { return rootNode; }

private:
    static bool saveNode(std::string& out, cXmlNode* node, uint32_t depth);
    cXmlNode* newNode(const char* name, size_t length, cXmlNode* parent);

    cXmlArena arena;
    cXmlNode* rootNode = nullptr;
    char* version = nullptr;
};

cBase* createXmlProcessor();

class IDependencyNode;
// The dependency graph's dump as the graph's printXml hands it out: "dependency
// graph" > "rootNode" (ClassID) > "dependent" (N, ClassID, pointer) for the
// root's first level; null without the XML processor's factory. The base
// start-up installs it as the graph's writer.
IXmlProcessor* writeDependencyGraphXml(IDependencyNode* root);
