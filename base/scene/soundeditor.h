/*
 * Declares a graph node whose state is a fade, a fixed colour table, two item tables and a growing
 * list of integers. The indexed getters check their index against the matching size and answer 0
 * or null beyond it, so callers can probe without knowing the sizes. The hooks have empty bodies
 * here and are virtual, so a derived class can override them.
 */
#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

// A component-shaped node made at start-up. Each pass its fade rises with the
// frame time up to 1; its item and value tables are kept for its callers.
class cSoundEditor : public tNodeState<IDependencyNode> {
public:
    cSoundEditor();
    ~cSoundEditor() override;
    // The destructor frees three raw arrays, so a copy would free them a second time.
    cSoundEditor(const cSoundEditor&) = delete;
    cSoundEditor& operator=(const cSoundEditor&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    virtual void hookC(int32_t) {}
    virtual uint16_t getItemCount() { return itemCount; }
    // 0 for an index past the items.
    virtual uint16_t getItemWord(uint16_t index);
    virtual uint8_t getItemByte(uint16_t index);
    virtual bool queryFlag(int32_t) { return false; }
    virtual void hookD(int32_t, int32_t) {}
    virtual void hookE(int32_t, int32_t) {}
    virtual void hookF(int32_t, int32_t) {}
    virtual void hookG(int32_t, int32_t) {}
    virtual void hookH() {}
    virtual void appendValue(int32_t value);
    // Replaces one stored number and leaves the list that appendValue grows untouched.
    virtual void setValue(int32_t v) { value = v; }

    float getFade() const { return fade; }
    const float* getColor(uint32_t index) const { return index < 10 ? colors[index] : nullptr; }
    uint8_t getValueCount() const { return values.count; }
    int32_t getValue(uint8_t index) const { return index < values.count ? values[index] : 0; }

private:
    // Length of both itemBytes and itemWords, which the getters index alike.
    uint16_t itemCount = 0;
    uint8_t flag = 0;
    float fade = 0.0f;
    uint32_t nodeCount = 0;
    float colors[10][4];
    uint8_t* itemBytes = nullptr;
    uint16_t* itemWords = nullptr;
    IDependencyNode** nodes = nullptr;
    int32_t value = 0;
    tCountedArray<int32_t, uint8_t> values;
};

cBase* createSoundEditor();
