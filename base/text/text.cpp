/*
 * Lays out a line of characters as pooled level objects and measures the box they fill. The
 * setters only store a value and raise layoutChanged or colorChanged; resolve() later does the
 * work. A new layout returns the instances of shownText to their pools, takes or creates one for
 * each character the font has, and places them with the same steps measure() uses for the width.
 * That needs both a font and a level, and layoutChanged stays raised until both are there.
 */
#include "base/text/text.h"

#include <cstdio>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "base/text/fontmanager.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {

const cObject::tMethodNames* textNames()
{
    static const cObject::tMethodNames names = {"cText::setObjectName", "cText::reset", "cText::~cText"};
    return &names;
}

} // namespace

cText::cText() : cObject("Text", textNames())
{
    classId = ClassID::TEXT;
    if (transform) {
        transform->registerUpdatePointer(&worldTranslation, UPDATE_WORLD_TRANSLATION);
        transform->registerUpdatePointer(&worldRotation, UPDATE_WORLD_ROTATION);
    }
    IComponent* tree = createKernelObject<IComponent>(ClassID::OBJECT_TREE_COMPONENT);
    if (tree) setComponent(OBJECT_TREE_COMPONENT, tree);
}

cText::~cText()
{
    for (auto& pool : pools) {
        for (uint32_t i = 0; i < pool.count; ++i) {
            // Instances only come from a level, so a text with instances has one.
            if (level && pool.items[i].object) level->releaseInstance(pool.items[i].object);
        }
        pool.clear();
    }
    // The constructor gave the transform the addresses of these two members, so they are withdrawn
    // before the members go away.
    if (transform) {
        transform->unRegisterUpdatePointer(&worldTranslation);
        transform->unRegisterUpdatePointer(&worldRotation);
    }
}

void cText::insert(cDependencyGraph* graph, int32_t value)
{
    // A null graph leaves inserted at 0, so a later call with a graph can still link the text. A
    // second insert does nothing.
    if (inserted || !KCHECK(MODULE_BASE, "cText::insert", graph != NULL)) return;
    inserted = 1;
    insertLinks(graph, value, true);
    if (IComponent* tree = component[OBJECT_TREE_COMPONENT]) graph->addLink(this, tree, 1, 0);
}

void cText::remove(cDependencyGraph* graph)
{
    if (!inserted || !KCHECK(MODULE_BASE, "cText::remove", graph != NULL)) return;
    inserted = 0;
    if (IComponent* tree = component[OBJECT_TREE_COMPONENT]) graph->removeLink(this, tree);
    removeLinks(graph, true);
}

void cText::setTransform(ITransform*)
{
    // The text's transform feeds its own placement values; it cannot be swapped.
    KASSERT_FAILED(MODULE_BASE, "cText::setTransform");
}

const tFont* cText::font() const
{
    if (fontIndex == NO_FONT) return nullptr;
    auto* manager = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    return manager ? manager->getFont(fontIndex) : nullptr;
}

float cText::halfAdvance(const tFont& f, uint8_t characterIndex) const
{
    // A fixed advance of 0 means none is set, and the character's own advance counts.
    const float advance = fixedAdvance != 0.0f ? fixedAdvance : f.characters.items[characterIndex].advanceX;
    return advance * 0.5f;
}

// Spacing scales only the second half of each advance, and the last character's second half stays
// unscaled so that no gap trails the text. Two characters with advance 10, offsetX 1 and spacing
// 1.5 give 5 + 7.5 for the first and 1 + 5 + 5 for the second, 23.5 in all. The height is that of
// the tallest character.
void cText::measure(const tFont& f, const char* string, float* width, float* height) const
{
    *width = 0.0f;
    *height = 0.0f;
    const size_t length = std::strlen(string);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t index = f.table[uint8_t(string[i])];
        if (index == tFont::NO_CHARACTER) continue;
        const tFontCharacter& ch = f.characters.items[index];
        const float half = halfAdvance(f, index);
        *width += (i > 0 ? ch.offsetX : 0.0f) + half;
        *width += i + 1 == length ? half : spacing * half;
        if (ch.sizeY > *height) *height = ch.sizeY;
    }
}

// Needs a level and a code that the font's table maps to a character; resolve() checks both before
// calling. An idle instance of the same code is taken first, and null comes back only when a new
// one cannot be made or recorded.
IObject* cText::getInstance(const tFont& f, uint8_t code)
{
    tCountedArray<tPoolEntry>& pool = pools[code];
    IObject* object = nullptr;
    for (uint32_t i = 0; i < pool.count && !object; ++i) {
        if (pool.items[i].inUse) continue;
        pool.items[i].inUse = 1;
        object = pool.items[i].object;
        level->showObject(object, 0);
    }
    if (!object) {
        char name[64];
        std::snprintf(name, sizeof(name), "font%d.'%c' char", fontIndex, char(code));
        object = level->createInstance(f.characters.items[f.table[code]].objectID, name, this);
        // An instance the pool cannot record is released at once, since hiding, recolouring and
        // the destructor find instances only through the pools.
        if (!object || !pool.append(tPoolEntry{object, 1})) {
            if (object) level->releaseInstance(object);
            return nullptr;
        }
    }
    // Reused instances need this too: a colour change in resolve() reaches only those in use, so
    // an idle one may hold an old colour.
    if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        render->setColor(color[0], color[1], color[2], color[3]);
    return object;
}

void cText::hideShown()
{
    // This walks shownText, not text, which may already hold the new string. Each character frees
    // one entry, so "aa" frees two, and a character the font lacked finds no entry in use.
    for (const char* p = shownText; *p; ++p) {
        tCountedArray<tPoolEntry>& pool = pools[uint8_t(*p)];
        for (uint32_t i = 0; i < pool.count; ++i) {
            if (!pool.items[i].inUse) continue;
            pool.items[i].inUse = 0;
            level->hideObject(pool.items[i].object, 0);
            break;
        }
    }
}

bool cText::resolve()
{
    valid = 1;
    const tFont* f = font();
    if (!f) return true;
    if (transform) transform->update();

    // Without a level there is nowhere to make instances: the layout waits for one.
    if (layoutChanged && level) {
        cornersValid = false;
        // The old instances go back first so that the new string can reuse them.
        hideShown();
        float width, height;
        measure(*f, text, &width, &height);
        // x starts at the left edge of the text. With the width of 23.5 from the example at
        // measure(), centred text starts at -11.75 and its two characters land at -6.75 and 6.75.
        float x = alignment == ALIGN_CENTER ? -width / 2.0f : alignment == ALIGN_RIGHT ? -width : 0.0f;
        for (size_t i = 0; text[i]; ++i) {
            const uint8_t code = uint8_t(text[i]);
            const uint8_t index = f->table[code];
            if (index == tFont::NO_CHARACTER) {
                KLOG_WRN(MODULE_BASE, "cText::resolve", "No '%c' character object found!", text[i]);
                continue;
            }
            const float half = halfAdvance(*f, index);
            x += (i > 0 ? f->characters.items[index].offsetX : 0.0f) + half;
            IObject* instance = getInstance(*f, code);
            if (instance && instance->getTransform())
                instance->getTransform()->setPosition(Vector4(x, 0.0f, 0.0f, 0.0f));
            // The position moves on even when no instance could be made, which leaves a gap
            // instead of shifting the rest.
            x += spacing * half;
        }
        std::memcpy(shownText, text, sizeof(shownText));
        layoutChanged = false;
        // getInstance() has just coloured every instance now in use, so a pending colour change is
        // done as well.
        colorChanged = false;
    } else if (colorChanged) {
        for (auto& pool : pools) {
            for (uint32_t i = 0; i < pool.count; ++i) {
                if (!pool.items[i].inUse) continue;
                auto* render =
                    dynamic_cast<IRenderComponent*>(pool.items[i].object->getComponent(OBJECT_RENDER_COMPONENT));
                if (render) render->setColor(color[0], color[1], color[2], color[3]);
            }
        }
        colorChanged = false;
    }
    return true;
}

void cText::setText(const char* string)
{
    char next[MAX_TEXT_LENGTH + 1];
    // Null counts as empty and longer strings are cut to 127 characters. The comparison comes
    // after the cut, so a string that differs only beyond it causes no new layout.
    std::snprintf(next, sizeof(next), "%s", string ? string : "");
    if (std::strcmp(next, text) == 0) return;
    std::memcpy(text, next, sizeof(text));
    layoutChanged = true;
}

void cText::setAlignment(int32_t value)
{
    if (value == alignment) return;
    alignment = value;
    layoutChanged = true;
}

void cText::setAlpha(float alpha)
{
    if (alpha == color[3]) return;
    color[3] = alpha;
    colorChanged = true;
}

void cText::setColor(float r, float g, float b, float a)
{
    if (r == color[0] && g == color[1] && b == color[2] && a == color[3]) return;
    color[0] = r, color[1] = g, color[2] = b, color[3] = a;
    colorChanged = true;
}

void cText::setSpacing(float factor)
{
    spacing = factor;
    layoutChanged = true;
}

void cText::setPosition(const Vector3& position)
{
    if (transform) transform->setPosition(Vector4(position, 0.0f));
}

void cText::setRotation(const Matrix3& rotation)
{
    if (transform) transform->setRotation(rotation);
}

const Vector4* cText::getCorners()
{
    // While a layout is pending the stored corners may belong to an older string, so they are
    // computed again on each call.
    if (cornersValid && !layoutChanged) return corners;
    float width = 0.0f, height = 0.0f;
    if (const tFont* f = font()) measure(*f, text, &width, &height);
    const float w = width / 2.0f, h = height / 2.0f;
    const Vector3 xAxis = worldRotation.col[0], yAxis = worldRotation.col[1];
    // The text's origin is its left edge, middle or right edge, depending on the alignment. For a
    // width of 10, left-aligned text has its centre moved by 5, so the box runs from 0 to 10 along
    // the x axis.
    const float shift = alignment == ALIGN_LEFT ? w : alignment == ALIGN_RIGHT ? -w : 0.0f;
    const Vector3 centre = worldTranslation.getXYZ() + xAxis * shift;
    const float cx[4] = {-w, w, w, -w}, cy[4] = {h, h, -h, -h};
    for (int i = 0; i < 4; ++i) corners[i] = Vector4(centre + xAxis * cx[i] + yAxis * cy[i], 1.0f);
    cornersValid = true;
    return corners;
}

cBase* createText()
{
    return new cText();
}
