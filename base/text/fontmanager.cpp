/*
 * Turns font descriptions into scene objects that texts can show. loadFont reads the XML into a
 * font record with a table from character code to character, and initFont then finds or builds an
 * object for the mapped characters: a textured quad in the newer format, a loaded model in the
 * older one. The objects sit in one list, keyed by material and object name, which the fonts
 * share. Locks are counted on that list, and releaseUnlockedObjects takes unlocked entries out of
 * the pool. A font itself stays until the manager goes, and loading it again restores objects that
 * were released.
 */
#include "base/text/fontmanager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/config/xmlprocessor.h"
#include "base/level/kbfloader.h"
#include "base/level/kmfloader.h"
#include "base/resource/tightpackedgeometry.h"
#include "base/text/text.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iinstancepool.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "kernel/dependencygraph.h"

namespace {

using tNode = IXmlProcessor::IXmlNode;

// Frees the old string before copying, so value must not point into it.
void replaceText(char*& target, const char* value)
{
    delete[] target;
    target = duplicateString(value);
}

} // namespace

cFontManager::cFontManager()
{
    classId = ClassID::FONT_MANAGER;
    fontFolder = duplicateString("fonts");
    kmfFolder = duplicateString("objects");
    kbfFolder = duplicateString("objects");
}

cFontManager::~cFontManager()
{
    // The fonts can go first: the object entries hold their own key copies and do not point at
    // characters.
    for (uint8_t i = 0; i < fonts.count; ++i) freeFont(fonts.items[i]);
    fonts.clear();
    // The character objects die with the manager; locking only protects them from an early release.
    for (uint32_t i = 0; i < objects.count; ++i) objects.items[i].locked = 0;
    releaseUnlockedObjects();
    delete[] fontFolder;
    delete[] kmfFolder;
    delete[] kbfFolder;
}

// Frees the record with the strings it owns. Scene objects are left alone, since other fonts may
// use them; the object list answers for those.
void cFontManager::freeFont(tFont* font)
{
    for (uint8_t i = 0; i < font->characters.count; ++i) delete[] font->characters.items[i].objectName;
    delete[] font->name;
    delete[] font->materialName;
    delete font;
}

void cFontManager::setFontFolder(const char* folder) { replaceText(fontFolder, folder); }
// The model folders are read when an older-format character is built, so a change reaches later
// builds and leaves registered objects as they are.
void cFontManager::setKmfModelFolder(const char* folder) { replaceText(kmfFolder, folder); }
void cFontManager::setKbfModelFolder(const char* folder) { replaceText(kbfFolder, folder); }

// Case matters here, unlike in the object keys. The name must not be null, which the callers test
// first. The result is signed and wider than 8 bits so that -1 can mean none.
int32_t cFontManager::findFontIndex(const char* fontName) const
{
    for (uint8_t i = 0; i < fonts.count; ++i)
        if (std::strcmp(fonts.items[i]->name, fontName) == 0) return i;
    return -1;
}

const tFont* cFontManager::findFont(const char* fontName) const
{
    if (!fontName) return nullptr;
    const int32_t i = findFontIndex(fontName);
    return i < 0 ? nullptr : fonts.items[i];
}

void cFontManager::loadFont(const char* fontName)
{
    static const char* method = "cFontManager::loadFont";
    if (!KCHECK(MODULE_BASE, method, fontName != NULL)) return;
    const int32_t existing = findFontIndex(fontName);
    // A listed font is not read again, but its characters are looked up anew, which rebuilds
    // objects dropped by releaseUnlockedObjects.
    if (existing >= 0) {
        initFont(fonts.items[existing]);
        return;
    }

    char path[256];
    // The name is cut at 127 characters, and a path too long for the buffer is cut to fit.
    std::snprintf(path, sizeof(path), "%s/%.127s.xml", fontFolder ? fontFolder : "", fontName);
    IXmlProcessor* xml = createKernelObject<IXmlProcessor>(ClassID::XML_PROCESSOR);
    if (!xml) return;
    const bool parsed = xml->parseFromFile(path);
    tNode* root = xml->getRootNode();
    // A malformed file leaves a partial tree behind; half a font is not loaded.
    if (root && !parsed) KLOG_ERR(MODULE_BASE, method, "Failed to parse font file <%s>!", path);
    if (!root || !parsed) {
        releaseKernelObject(xml);
        return;
    }
    const uint32_t nFont = fonts.count;
    // Texts hold a font's position in 8 bits and 255 stands for none.
    if (!KCHECK(MODULE_BASE, method, nFont < 255)) {
        releaseKernelObject(xml);
        return;
    }
    tFont* font = new tFont{};
    // Index 0 is a real character, so a zeroed table would map every code to it; 255 marks them
    // all as missing.
    std::memset(font->table, tFont::NO_CHARACTER, sizeof(font->table));
    font->name = duplicateString(fontName);
    // Listed before its contents are read: a description without a material leaves an empty font
    // that can still be found by name, and initFont passes over it.
    if (!fonts.append(font)) {
        freeFont(font);
        releaseKernelObject(xml);
        return;
    }
    const char* version = root->isProperty("version") ? root->getPropertyString("version") : nullptr;
    // Exactly 1.1 selects the newer format; a missing version or any other text is read as the
    // older one.
    if (version && std::strcmp(version, "1.1") == 0)
        load_v1_1(font, root);
    else
        load_v1_0(font, root);
    // The loaders have copied the strings they keep, so the document can go before the objects are
    // built.
    releaseKernelObject(xml);
    initFont(font);
}

// Reads characters described as a rectangle in the texture plus the size of the quad to show it
// on. A character that cannot be stored ends the loop, and those already read stay usable.
void cFontManager::load_v1_1(tFont* font, tNode* root)
{
    static const char* method = "cFontManager::load_v1_1";
    font->newerFormat = true;
    const char* material = root->isProperty("materialName") ? root->getPropertyString("materialName") : nullptr;
    if (!material) {
        KLOG_ERR(MODULE_BASE, method, "Font <%s> has no materialName!", font->name);
        return;
    }
    font->materialName = duplicateString(material);
    font->fixSize = root->getPropertyFloat("fixSize");
    for (uint32_t i = 0; i < root->getNChilds(); ++i) {
        tNode* child = root->getChild(i);
        if (!child || std::strcmp(child->getName(), "char") != 0) continue;
        // The table holds 8-bit indices and 255 marks a missing character.
        if (!KCHECK(MODULE_BASE, method, font->nCharacter < 255)) break;
        tFontCharacter ch{};
        ch.objectID = -1;
        // Keeps the low 8 bits so that the code fits the table: 321 becomes 65.
        const uint8_t code = uint8_t(child->getPropertyInt("ccode") & 0xFF);
        const char* objectName = child->isProperty("objectName") ? child->getPropertyString("objectName") : nullptr;
        ch.objectName = duplicateString(objectName);
        ch.posX = child->getPropertyFloat("posX");
        ch.posY = child->getPropertyFloat("posY");
        ch.uvSizeX = child->getPropertyFloat("uvSizeX");
        ch.uvSizeY = child->getPropertyFloat("uvSizeY");
        ch.sizeX = child->getPropertyFloat("sizeX");
        ch.sizeY = child->getPropertyFloat("sizeY");
        ch.advanceX = child->getPropertyFloat("advanceX");
        ch.offsetX = child->getPropertyFloat("offsetX");
        // Taken before the append, the count is the position the new entry will get.
        const uint8_t index = font->nCharacter;
        if (!font->characters.append(ch)) {
            delete[] ch.objectName;
            break;
        }
        font->nCharacter = font->characters.count;
        // Set only after the append has succeeded, so the table cannot point past the array. When
        // a code occurs twice the later entry wins, and initFont no longer reaches the earlier
        // one.
        font->table[code] = index;
    }
}

// Here the material stands in the name property and there is no texture rectangle, because the
// shape comes from a model file. The sizeX property serves as the advance width.
void cFontManager::load_v1_0(tFont* font, tNode* root)
{
    static const char* method = "cFontManager::load_v1_0";
    font->newerFormat = false;
    const char* material = root->isProperty("name") ? root->getPropertyString("name") : nullptr;
    if (!material) {
        KLOG_ERR(MODULE_BASE, method, "Font <%s> has no name!", font->name);
        return;
    }
    font->materialName = duplicateString(material);
    font->fixSize = root->getPropertyFloat("fixSize");
    for (uint32_t i = 0; i < root->getNChilds(); ++i) {
        tNode* child = root->getChild(i);
        if (!child || std::strcmp(child->getName(), "char") != 0) continue;
        const char* code = child->isProperty("code") ? child->getPropertyString("code") : nullptr;
        // An entry without a code has no place in the table.
        if (!code) continue;
        if (!KCHECK(MODULE_BASE, method, font->nCharacter < 255)) break;
        tFontCharacter ch{};
        ch.objectID = -1;
        const char* objectName = child->isProperty("objectName") ? child->getPropertyString("objectName") : nullptr;
        ch.objectName = duplicateString(objectName);
        ch.advanceX = child->getPropertyFloat("sizeX");
        ch.sizeY = child->getPropertyFloat("sizeY");
        ch.offsetX = child->getPropertyFloat("offsetX");
        const uint8_t index = font->nCharacter;
        if (!font->characters.append(ch)) {
            delete[] ch.objectName;
            break;
        }
        font->nCharacter = font->characters.count;
        // Only the first byte counts, and the cast keeps a byte above 127 from becoming a negative
        // index where char is signed.
        font->table[uint8_t(code[0])] = index;
    }
}

void cFontManager::initFont(tFont* font)
{
    // Without a material the loader stopped before reading any character.
    if (!font->materialName) return;
    for (int32_t code = 0; code < 256; ++code) {
        if (font->table[code] == tFont::NO_CHARACTER) continue;
        tFontCharacter* ch = &font->characters.items[font->table[code]];
        if (!ch->objectName) continue;
        // Also run for characters that already have an object: while the key is still listed, the
        // same id is simply stored again.
        loadCharacterObject(font, ch);
        // Nothing to register the objects with: every character is knowingly still without one.
        if (!kernelService<IInstancePool>(ClassID::INSTANCE_POOL)) continue;
        if (ch->objectID == -1 && globalLog)
            globalLog->assert_(MODULE_BASE, "cFontManager::initFont", __FILE__, __LINE__, "ASSERT %s %s:%d",
                               "ch->objectID != 0xffffffff", __FILE__, __LINE__);
    }
}

void cFontManager::loadCharacterObject(tFont* font, tFontCharacter* character)
{
    static const char* method = "cFontManager::loadCharacterObject";
    char key[256];
    // Fonts with the same material share objects through this key. Case is ignored, so Gold/A and
    // gold/a are one object, and the first to register it decides its geometry.
    std::snprintf(key, sizeof(key), "%s/%s", font->materialName, character->objectName);
    for (uint32_t i = 0; i < objects.count; ++i) {
        if (strcasecmp(objects.items[i].key, key) != 0) continue;
        character->objectID = objects.items[i].objectID;
        return;
    }
    auto* pool = kernelService<IInstancePool>(ClassID::INSTANCE_POOL);
    if (!pool) {
        KLOG_DBG(MODULE_BASE, method, DBG_0, "No instance pool: <%s> gets no scene object", key);
        return;
    }
    if (!font->newerFormat) {
        registerCharacter(character, key, loadCharacterModel(key, character->objectName));
        return;
    }

    const tFactory ordinary = getKernelFactory(ClassID::GEOMETRY);
    // The factory is swapped for this one creation, so that the geometry class yields the tightly
    // packed kind. It is put back before the null test; otherwise a failed creation would leave
    // later geometries with the wrong factory.
    setKernelFactory(ClassID::GEOMETRY, createKmfGeometryTightPacked);
    auto* geometry = createKernelObject<cKmfGeometryTightPacked>(ClassID::GEOMETRY);
    setKernelFactory(ClassID::GEOMETRY, ordinary);
    if (!geometry) return;

    const tFontCharacter& c = *character;
    // The quad is centred on the origin: a size of 2 by 4 gives x from -1 to 1 and y from -2 to 2.
    // Vertices run top left, top right, bottom left, bottom right.
    const float hx = c.sizeX / 2.0f, hy = c.sizeY / 2.0f;
    geometry->setVertexPosition(0, -hx, hy, 0.0f);
    geometry->setVertexPosition(1, hx, hy, 0.0f);
    geometry->setVertexPosition(2, -hx, -hy, 0.0f);
    geometry->setVertexPosition(3, hx, -hy, 0.0f);
    // The position is the texture corner for the top left vertex: posX 0.25 with uvSizeX 0.125
    // spans u from 0.25 to 0.375.
    const float u0 = c.posX, v0 = c.posY, u1 = c.posX + c.uvSizeX, v1 = c.posY + c.uvSizeY;
    // The triangles share the diagonal between vertices 1 and 2 and have the same winding,
    // clockwise seen from positive z. The uv rows below follow this corner order, so the two
    // tables must change together.
    const uint32_t corners[2][3] = {{0, 1, 2}, {3, 2, 1}};
    const float uv[2][3][2] = {{{u0, v0}, {u1, v0}, {u0, v1}}, {{u1, v1}, {u0, v1}, {u1, v0}}};
    for (int t = 0; t < 2; ++t) {
        const uint32_t triangle = geometry->addTriangle();
        for (uint32_t corner = 0; corner < 3; ++corner) {
            uint32_t vertex = corners[t][corner];
            geometry->addVertexToTriangle(triangle, corner, vertex);
            geometry->addUV(triangle, corner, &vertex, 0, uv[t][corner][0], uv[t][corner][1]);
        }
    }

    registerCharacter(character, key, {geometry, duplicateString(font->materialName)});
}

cFontManager::tCharacterModel cFontManager::loadCharacterModel(const char* key, const char* objectName)
{
    static const char* method = "cFontManager::loadCharacterObject";
    char kmfPath[512], kbfPath[512];
    // The key doubles as a relative path: folder objects, material gold and object a give
    // objects/gold/a.kmf.
    std::snprintf(kmfPath, sizeof(kmfPath), "%s/%s.kmf", kmfFolder ? kmfFolder : "", key);
    std::snprintf(kbfPath, sizeof(kbfPath), "%s/%s.kbf", kbfFolder ? kbfFolder : "", key);
    cKmfLoader::tObject* model = loadNewerModel(kmfPath, kbfPath);
    tCharacterModel found;
    if (model && model->nSurface > 0 && model->surfaces[0].geometry) {
        // The character takes the first surface over; the rest of the model goes.
        found.geometry = model->surfaces[0].geometry;
        // Detached, so that destroying the model cannot release the geometry the character now
        // uses.
        model->surfaces[0].geometry = nullptr;
        // Copied while the model still exists. The material is the one named by the surface, not
        // the font's.
        found.material = duplicateString(model->surfaces[0].name);
    }
    if (model) {
        destroyKmfObject(model);
        delete model;
    }
    if (!found.geometry) {
        KLOG_WRN(MODULE_BASE, method, "Failed to load geometry from <%s>!", objectName);
        // The fallback is shared, so registerCharacter and releaseUnlockedObjects compare with it
        // before releasing a geometry. The material stays null in this case.
        found.geometry = kernelService<IGeometry>(ClassID::ERROR_GEOMETRY);
    }
    return found;
}

void cFontManager::registerCharacter(tFontCharacter* character, const char* key, tCharacterModel model)
{
    auto* pool = kernelService<IInstancePool>(ClassID::INSTANCE_POOL);
    IGeometry* errorGeometry = kernelService<IGeometry>(ClassID::ERROR_GEOMETRY);
    // Releases a geometry that was made for this character and spares the shared error geometry.
    auto dropGeometry = [&] {
        if (model.geometry && model.geometry != errorGeometry) releaseKernelObject(model.geometry);
    };
    // Without a geometry the pool puts its error geometry in.
    if (!pool) {
        dropGeometry();
        delete[] model.material;
        return;
    }
    const char* materialNames[1] = {model.material};
    IGeometry* geometries[1] = {model.geometry};
    IInstancePool::tObjectDescription description = {materialNames, geometries, nullptr, nullptr, 0, nullptr, 1};
    const int32_t id = int32_t(pool->addObject(description, key));
    delete[] model.material;
    // The entry is what lets releaseUnlockedObjects find the object later. If it cannot be stored,
    // the object is withdrawn at once, from the pool first and then the geometry it was registered
    // with.
    if (!objects.append(tLoadedObject{id, duplicateString(key), model.geometry, 0})) {
        pool->removeObject(uint32_t(id));
        dropGeometry();
        return;
    }
    // Set last, so a failure above leaves the id as it was.
    character->objectID = id;
}

// Locked entries are moved to the front in their old order and the tail is cut afterwards. With
// five entries of which 1 and 3 are locked, they end up in slots 0 and 1 and three are erased.
void cFontManager::releaseUnlockedObjects()
{
    auto* pool = kernelService<IInstancePool>(ClassID::INSTANCE_POOL);
    auto* render = kernelService<IRender>(ClassID::RENDER);
    cBase* errorGeometry = getKernelService(ClassID::ERROR_GEOMETRY);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < objects.count; ++i) {
        tLoadedObject& entry = objects.items[i];
        if (entry.locked) {
            objects.items[kept++] = entry;
            continue;
        }
        // The object leaves the pool and the renderer lets go of the geometry before it is
        // released, so neither is left with a freed one.
        if (pool) pool->removeObject(uint32_t(entry.objectID));
        delete[] entry.key;
        if (entry.geometry && entry.geometry != errorGeometry) {
            if (render) render->unbindGeometry(entry.geometry);
            releaseKernelObject(entry.geometry);
        }
    }
    while (objects.count > kept) objects.eraseKeepingOrder(objects.count - 1);
}

void cFontManager::setFontLocked(const char* fontName, bool locked)
{
    if (!KCHECK(MODULE_BASE, "cFontManager::setFontLocked", fontName != NULL)) return;
    const tFont* font = findFont(fontName);
    if (!font) {
        KLOG_WRN(MODULE_BASE, "cFontManager::setFontLocked", "Font not found <%s>!", fontName);
        return;
    }
    // Goes by character code, so an object that two codes of the font share is counted twice.
    // Unlocking takes the same walk and takes both counts back.
    for (int32_t code = 0; code < 256; ++code) {
        const tFontCharacter* ch = font->find(uint8_t(code));
        if (!ch) continue;
        for (uint32_t i = 0; i < objects.count; ++i)
            if (objects.items[i].objectID == ch->objectID) {
                // The count stops at 255 and at 0. Wrapping from 255 to 0 would make a locked
                // object look free, and wrapping below 0 would hold it without a user.
                uint8_t& count = objects.items[i].locked;
                if (locked)
                    count = count < UINT8_MAX ? uint8_t(count + 1) : count;
                else
                    count = count > 0 ? uint8_t(count - 1) : 0;
            }
    }
}

// Gives null only when the text itself cannot be created. With a null or unknown font name the
// text is still returned, already in the dependency graph but without a font set here, and the
// caller has to hand it to destroyText all the same.
cText* cFontManager::createText(const char* fontName)
{
    static const char* method = "cFontManager::createText";
    auto* text = createKernelObject<cText>(ClassID::TEXT);
    if (!text) return nullptr;
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) text->insert(graph, 1);
    if (!KCHECK(MODULE_BASE, method, fontName != NULL)) return text;
    const int32_t index = findFontIndex(fontName);
    if (index < 0) {
        KLOG_WRN(MODULE_BASE, method, "Font not found <%s>!", fontName);
        return text;
    }
    // The cast loses nothing: loadFont lists at most 255 fonts, so the last index is 254.
    text->setFontIndex(uint8_t(index));
    text->setFixedAdvance(fonts.items[index]->fixSize);
    return text;
}

// Undoes createText in reverse: the text leaves the graph before it is released, so that the graph
// does not keep a node that is gone.
void cFontManager::destroyText(cText* text)
{
    if (!KCHECK(MODULE_BASE, "cFontManager::destroyText", text != NULL)) return;
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) text->remove(graph);
    releaseKernelObject(text);
}

cBase* createFontManager()
{
    return new cFontManager();
}
