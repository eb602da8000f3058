/*
 * Turns menu XML documents into pages of items and labels, builds their levels, texts and script
 * components, and shows one current page at a time. loadXml() fills the page list, insert()
 * supplies the dependency graph, and load() then creates the live parts, which unload() destroys
 * again while pages and documents stay. Pages, items and labels keep pointers to nodes inside the
 * parsed documents, so the documents must outlive them. After load() every page is hidden;
 * switchToPage() shows one, and each resolve() pass refreshes its label texts and hit areas.
 * unload() has to run before remove(), since it does nothing without a graph.
 */
#include "base/menu/menu.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/config/lockit.h"
#include "base/defaultmenuscripts/defaultmenuscripts.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"

namespace {

// These names are used when a page or item node has no "script" property.
const char* const DEFAULT_PAGE_SCRIPT = "defaultPageScript";
const char* const DEFAULT_ITEM_SCRIPT = "defaultButtonScript";

bool named(cMenu::tXmlNode* node, const char* name)
{
    const char* own = node ? node->getName() : nullptr;
    return own && std::strcmp(own, name) == 0;
}

// Two missing strings are not equal here, so an item without an id is never found by a lookup that
// has no name either.
bool sameText(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// Native-struct members of pointer types are untyped blocks of pointer size;
// both they and the pointer parameters take a pointer.
bool writePointer(IScriptEnvironment* environment, const char* name, const void* pointer)
{
    return environment && environment->hasParameter(name) &&
           environment->writeField(name, pointer, "cMenu::writePointer");
}

} // namespace

cMenu::cMenu()
{
    classId = ClassID::MENU;
    static const tKeymapEntry defaults[N_KEYMAP] = {
        {KeyCode::ANY_KEY, 0},   {KeyCode::MOUSE_X, MOD_ANY},     {KeyCode::MOUSE_Y, MOD_ANY},
        {KeyCode::MOUSE_LEFT, MOD_ANY}, {KeyCode::MOUSE_RIGHT, MOD_ANY}, {KeyCode::ANY_JOYSTICK, 0},
    };
    for (const tKeymapEntry& entry : defaults) keymap.append(entry);
    registerDefaultMenuScripts();
}

cMenu::~cMenu()
{
    if (image) deleteImage();
    // A menu destroyed while built still gives back what it made.
    for (uint8_t i = 0; i < pages.count; ++i) destroyPageParts(pages[i]);
    if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER))
        for (uint8_t i = 0; i < levels.count; ++i) loader->releaseLevel(levels[i].level);
    levels.clear();
    // remove() clears dependencyGraph, which the teardown of scripts and texts above needs to
    // unlink them, so it has to come after that.
    if (dependencyGraph) remove(dependencyGraph);

    // The names are copies made by addCommonScriptParameterVoid(); the values belong to whoever
    // registered them and are left alone.
    for (uint16_t i = 0; i < commonParameters.count; ++i) delete[] commonParameters[i].name;
    for (uint8_t i = 0; i < pages.count; ++i) freePage(pages[i]);
    for (uint8_t i = 0; i < menuSequences.count; ++i) freeBlock(menuSequences[i]);
    for (uint8_t i = 0; i < menuFunctions.count; ++i) freeBlock(menuFunctions[i]);
    // Documents go after the pages, whose node and groupName pointers lead into them.
    for (uint8_t i = 0; i < documents.count; ++i) {
        delete[] documents[i].fileName;
        releaseKernelObject(documents[i].document);
    }
    delete[] taskText;
    setName(nullptr);
}

// The two statement arrays run in parallel, nStatement entries each, and every string in them is
// owned by the block.
void cMenu::freeBlock(tBlock* block)
{
    if (!block) return;
    for (uint32_t i = 0; i < block->nStatement; ++i) {
        delete[] block->statementNames[i];
        delete[] block->statementParameters[i];
    }
    delete[] block->statementNames;
    delete[] block->statementParameters;
    delete[] block->name;
    delete block;
}

// Frees the parsed structure alone. Scripts, texts and the label arrays must have gone through
// destroyPageParts() first, because their pointers are lost with the items and labels.
void cMenu::freePage(tPage* page)
{
    for (uint8_t i = 0; i < page->sequences.count; ++i) freeBlock(page->sequences[i]);
    for (uint8_t i = 0; i < page->functions.count; ++i) freeBlock(page->functions[i]);
    delete[] page->items;
    delete[] page->labels;
    delete page;
}

// ---- documents and pages ----

IXmlProcessor* cMenu::parseDocument(const char* fileName)
{
    // On success the caller owns the document: it must either store it in the documents list or
    // hand it to releaseKernelObject().
    auto* document = createKernelObject<IXmlProcessor>(ClassID::XML_PROCESSOR);
    if (!KCHECK(MODULE_BASE, "cMenu::parseDocument", document != NULL)) return nullptr;
    // A document the parser stopped in the middle of is refused whole, so a
    // broken file never makes a half page.
    if (!document->parseFromFile(fileName) || !document->getRootNode()) {
        releaseKernelObject(document);
        return nullptr;
    }
    return document;
}

// Names are compared character by character, so two spellings of one path count as two files.
bool cMenu::hasDocument(const char* fileName) const
{
    for (uint8_t i = 0; i < documents.count; ++i)
        if (std::strcmp(documents[i].fileName, fileName) == 0) return true;
    return false;
}

void cMenu::loadXml(const char* fileName)
{
    static const char* method = "cMenu::loadXml";
    if (!KCHECK(MODULE_BASE, method, fileName != NULL)) return;
    const uint64_t start = getPerformanceTime();
    IXmlProcessor* document = parseDocument(fileName);
    if (!document) {
        KLOG_ERR(MODULE_BASE, method, "No menu in <%s>", fileName);
        return;
    }
    // Loading a file a second time is silently ignored: the fresh copy is released and the pages
    // of the first load stay. The check follows the parse, so a file that cannot be read is
    // reported even if its name is already known.
    if (hasDocument(fileName)) {
        releaseKernelObject(document);
        return;
    }
    if (!documents.append(tDocument{duplicateString(fileName), document})) {
        KLOG_ERR(MODULE_BASE, method, "Too many documents, <%s> not loaded", fileName);
        releaseKernelObject(document);
        return;
    }
    // From here the documents list owns the document, and the nodes read below stay valid until
    // the destructor releases it.
    tXmlNode* root = document->getRootNode();
    for (uint32_t i = 0; i < root->getNChilds(); ++i) {
        tXmlNode* child = root->getChild(i);
        if (!named(child, "page") || !child->isProperty("source")) continue;
        const char* source = child->getPropertyString("source");
        // The result is not used: a page that fails to load has logged its error, and the
        // remaining pages are still tried.
        if (source) loadPageXml(source);
    }
    for (uint32_t i = 0; i < root->getNChilds(); ++i) {
        tXmlNode* child = root->getChild(i);
        if (named(child, "script")) parseScript(child->getText(), &menuSequences, &menuFunctions);
    }
    const uint64_t now = getPerformanceTime();
    KLOG_DBG(MODULE_BASE, method, DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(now - start));
}

// Returns true when the page is in place, which includes a file that was loaded before; that one
// adds no second page.
bool cMenu::loadPageXml(const char* fileName)
{
    static const char* method = "cMenu::loadPageXml";
    IXmlProcessor* document = parseDocument(fileName);
    if (!document) {
        KLOG_ERR(MODULE_BASE, method, "No page in <%s>", fileName);
        return false;
    }
    if (hasDocument(fileName)) {
        releaseKernelObject(document);
        return true;
    }
    KASSERT(MODULE_BASE, method, pages.count < 255);
    // The page limit is tested before the document is stored, so a refused page leaves no document
    // behind in the list. Page indices are 8-bit, hence the 255.
    if (pages.count >= 255 || !documents.append(tDocument{duplicateString(fileName), document})) {
        KLOG_ERR(MODULE_BASE, method, "No room for page <%s>", fileName);
        releaseKernelObject(document);
        return false;
    }
    tXmlNode* root = document->getRootNode();
    auto* page = new tPage();
    page->node = root;
    page->groupName = root->getPropertyString("groupName");

    // The first pass counts so that both arrays can be allocated at their final size. initItem,
    // backItem and item->label point into them, so they must not be reallocated later. Labels come
    // from two places: directly under the page, and one inside an item. Two items with a label
    // each plus one page label give nItem = 2 and nLabel = 3.
    uint32_t nItem = 0, nLabel = 0;
    for (uint32_t i = 0; i < root->getNChilds(); ++i) {
        tXmlNode* child = root->getChild(i);
        if (named(child, "item")) {
            ++nItem;
            if (child->getChild("label")) ++nLabel;
        } else if (named(child, "label")) {
            ++nLabel;
        }
    }
    // The counts are 8-bit; what lies beyond them is left out rather than written past the arrays.
    if (nItem > 255 || nLabel > 255) {
        KLOG_ERR(MODULE_BASE, method, "Page <%s> has more than 255 items or labels; the rest are ignored", fileName);
    }
    page->nItem = uint8_t(nItem > 255 ? 255 : nItem);
    page->nLabel = uint8_t(nLabel > 255 ? 255 : nLabel);
    page->items = page->nItem ? new tItem[page->nItem]() : nullptr;
    page->labels = page->nLabel ? new tLabel[page->nLabel]() : nullptr;

    // The second pass must recognise the same nodes as the first. Labels share one running index,
    // so page labels and item labels are stored mixed, in document order.
    uint32_t itemIndex = 0, labelIndex = 0;
    for (uint32_t i = 0; i < root->getNChilds(); ++i) {
        tXmlNode* child = root->getChild(i);
        if (named(child, "label")) {
            if (labelIndex < page->nLabel) page->labels[labelIndex++].node = child;
            continue;
        }
        if (!named(child, "item") || itemIndex >= page->nItem) continue;
        tItem* item = &page->items[itemIndex++];
        item->node = child;
        // NONE means that the neighbour is not resolved yet; the tab loop further down relies on
        // it.
        item->tabPrev = item->tabNext = NONE;
        // The presence of the property is what counts here; its value is not read. The same goes
        // for "backItem", whereas "dynamic" must also be true.
        if (child->isProperty("initItem")) {
            KASSERT(MODULE_BASE, method, page->initItem == NULL);
            page->initItem = item;
        }
        if (child->isProperty("backItem")) {
            KASSERT(MODULE_BASE, method, page->backItem == NULL);
            page->backItem = item;
        }
        if (child->isProperty("dynamic") && child->getPropertyBool("dynamic")) item->dynamic = 1;
        if (tXmlNode* label = child->getChild("label")) {
            // When the label array is full the item is kept and its label pointer stays null,
            // which later code tests for.
            if (labelIndex < page->nLabel) {
                page->labels[labelIndex].node = label;
                item->label = &page->labels[labelIndex++];
            }
        }
    }
    const uint8_t n = page->nItem;
    // Without explicit marks the first item becomes the initial one and the last item the back
    // one. A page without items keeps both null.
    if (n) {
        if (!page->initItem) page->initItem = &page->items[0];
        if (!page->backItem) page->backItem = &page->items[n - 1];
    }
    for (uint8_t j = 0; j < n; ++j) {
        tItem* item = &page->items[j];
        const char* prevName = item->node->getPropertyString("tabPrev");
        const char* nextName = item->node->getPropertyString("tabNext");
        // Without a named neighbour the tab order follows the document and wraps around. With n =
        // 3, item 0 gets tabPrev 2 and tabNext 1, and item 2 gets tabPrev 1 and tabNext 0. The
        // sums are done in int, so j = 254 with n = 255 gives 255 % 255 = 0 without overflow.
        if (!item->node->isProperty("tabPrev")) item->tabPrev = uint8_t(j == 0 ? n - 1 : j - 1);
        if (!item->node->isProperty("tabNext")) item->tabNext = uint8_t((j + 1) % n);
        // Looks up the neighbours given by id. The first item with a matching id wins, and the
        // search stops once both are known. An id that no item has leaves the value at NONE.
        for (uint8_t k = 0; k < n && (item->tabPrev == NONE || item->tabNext == NONE); ++k) {
            const char* id = page->items[k].node->getPropertyString("id");
            if (item->tabPrev == NONE && sameText(id, prevName)) item->tabPrev = k;
            if (item->tabNext == NONE && sameText(id, nextName)) item->tabNext = k;
        }
    }
    // A page's script block goes into the page's own lists, apart from those that loadXml() fills
    // for the whole menu.
    if (tXmlNode* script = root->getChild("script")) parseScript(script->getText(), &page->sequences, &page->functions);
    pages.append(page);
    return true;
}

// Pages without an id cannot be found this way, and among pages with the same id the one loaded
// first is returned.
cMenu::tPage* cMenu::findPage(const char* id) const
{
    if (!id) return nullptr;
    for (uint8_t i = 0; i < pages.count; ++i)
        if (sameText(pages[i]->node->getPropertyString("id"), id)) return pages[i];
    return nullptr;
}

// ---- configuration ----

void cMenu::setMenuScriptComponent(IScriptComponent* scriptComponent)
{
    menuScriptComponent = scriptComponent;
    addCommonScriptParameterVoid("menuScriptComponent", scriptComponent);
}

void cMenu::addRenderTarget(IRenderTarget* renderTarget)
{
    static const char* method = "cMenu::addRenderTarget";
    KASSERT(MODULE_BASE, method, renderTarget != NULL);
    // A null entry would end the null-terminated list early, so it is refused.
    if (!renderTarget) return;
    for (uint8_t i = 0; i < renderTargets.count; ++i) {
        if (renderTargets[i] == renderTarget) {
            KLOG_WRN(MODULE_BASE, method, "RenderTarget already added!");
            return;
        }
    }
    // The count includes the terminator. For the first target the list grows to one null, then to
    // two, and index 2 - 2 = 0 takes the target: {a, null}. A second target makes the count 3 and
    // goes to index 1: {a, b, null}. If there is no room, the old list is still properly
    // terminated.
    if (renderTargets.count == 0 && !renderTargets.append(nullptr)) return;
    if (!renderTargets.append(nullptr)) {
        KLOG_ERR(MODULE_BASE, method, "No room for another render target");
        return;
    }
    renderTargets[uint8_t(renderTargets.count - 2)] = renderTarget;
}

// Null is ignored because removing it would take away the terminator.
void cMenu::removeRenderTarget(IRenderTarget* renderTarget)
{
    // The list stays null-terminated, in order.
    if (renderTarget) renderTargets.removeKeepingOrder(renderTarget);
}

// Registering a known name replaces its value in place, so a name occurs once. The name is copied,
// the value is kept as a bare pointer that must stay valid for the scripts that receive it.
// Components that already exist keep the old value.
void cMenu::addCommonScriptParameterVoid(const char* paramName, void* value)
{
    static const char* method = "cMenu::addCommonScriptParameterVoid";
    KASSERT(MODULE_BASE, method, paramName != NULL);
    if (!paramName) return;
    for (uint16_t i = 0; i < commonParameters.count; ++i) {
        if (std::strcmp(commonParameters[i].name, paramName) == 0) {
            commonParameters[i].type = 0;
            commonParameters[i].value = value;
            return;
        }
    }
    char* copy = duplicateString(paramName);
    if (!commonParameters.append(tCommonParameter{copy, 0, value})) {
        KLOG_ERR(MODULE_BASE, method, "No room for parameter <%s>", paramName);
        delete[] copy;
    }
}

// The first matching id ends the search, even if its script is null, as it is before load() and
// after unload(). A page is compared before its own items.
IScriptComponent* cMenu::findScriptComponentById(const char* id)
{
    if (!id) return nullptr;
    for (uint8_t i = 0; i < pages.count; ++i) {
        tPage* page = pages[i];
        if (sameText(page->node->getPropertyString("id"), id)) return page->script;
        for (uint8_t j = 0; j < page->nItem; ++j)
            if (sameText(page->items[j].node->getPropertyString("id"), id)) return page->items[j].script;
    }
    return nullptr;
}

// ---- building and tearing down ----

void cMenu::load()
{
    static const char* method = "cMenu::load";
    KASSERT(MODULE_BASE, method, dependencyGraph != NULL);
    if (!dependencyGraph) return;

    // Group names are gathered from all pages before any level is loaded, because one level can
    // serve several pages and needs their groups together. Duplicates are left out and a null ends
    // the list.
    groupNames.clear();
    for (uint8_t i = 0; i < pages.count; ++i) {
        const char* group = pages[i]->groupName;
        if (!group) continue;
        bool known = false;
        for (uint16_t g = 0; g < groupNames.count; ++g) known = known || std::strcmp(groupNames[g], group) == 0;
        if (!known) groupNames.append(group);
    }
    groupNames.append(nullptr);
    // Without any render target the level still gets a valid list, made of the terminator alone.
    if (renderTargets.count == 0) renderTargets.append(nullptr);

    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    for (uint8_t i = 0; i < pages.count; ++i) {
        tPage* page = pages[i];
        const char* source = page->node->getPropertyString("source");
        if (source) {
            // Pages with the same source share one level: three pages naming one file lead to a
            // single loadLevel() call. That is why levels are owned by the levels list and not by
            // the page.
            for (uint8_t l = 0; l < levels.count && !page->level; ++l)
                if (std::strcmp(levels[l].source, source) == 0) page->level = levels[l].level;
            if (!page->level) {
                ILevel* level = loader ? loader->loadLevel(source, 0, 0, 0) : nullptr;
                if (!level) {
                    const char* id = page->node->getPropertyString("id");
                    KLOG_ERR(MODULE_BASE, method, "Failed to load level <%s>, skip loading of page <%s>!", source,
                             id ? id : "N/A");
                    // The page keeps a null level and gets no texts or scripts; the others go on
                    // loading.
                    continue;
                }
                level->setObjectFolder("objects");
                level->setTextureFolder("objects");
                level->setRenderTargets(renderTargets.items);
                level->setActiveGroups(groupNames.items);
                level->loadAll();
                if (!levels.append(tLevelEntry{source, level})) {
                    KLOG_ERR(MODULE_BASE, method, "No room for level <%s>", source);
                    // A level that is not in the list would never be released by unload() or the
                    // destructor, so it goes back at once.
                    if (loader) loader->releaseLevel(level);
                    continue;
                }
                page->level = level;
            }
        }
        // Texts come first: the item scripts are given their label's text, and the page script is
        // given an array of all the page's texts.
        for (uint8_t l = 0; l < page->nLabel; ++l) createTextForLabel(page, &page->labels[l]);
        for (uint8_t t = 0; t < page->nItem; ++t) createScriptForItem(page, &page->items[t]);
        createScriptForPage(page);
    }

    if (menuScriptComponent && levels.count) {
        IScriptEnvironment* environment = menuScriptComponent->getEnvironment();
        // The menu-wide script sees the first loaded level, even when the pages use several.
        if (environment && environment->hasParameter("level")) writePointer(environment, "level", levels[0].level);
    }
    // Hides without events, so that no script receives onHide for a page that was never shown.
    for (uint8_t i = 0; i < pages.count; ++i) showPage(pages[i], false, false);
    makeActive();
}

void cMenu::unload()
{
    if (!dependencyGraph) return;
    // Pending links are applied while the scripts and texts they may refer to still exist.
    dependencyGraph->applyPendingLinks();
    for (uint8_t i = 0; i < pages.count; ++i) destroyPageParts(pages[i]);
    // Levels follow the page parts, since texts and scripts were given pointers to a level and its
    // objects.
    if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER))
        for (uint8_t i = 0; i < levels.count; ++i) loader->releaseLevel(levels[i].level);
    levels.clear();
    groupNames.clear();
    // Takes input away from the menu, undoing makeActive().
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->setActiveInputComponent(0, NONE);
    // Cleared directly, without onMouseLeave, because the item's script is already destroyed.
    // selectedItem is kept, so the page opens on it again after another load().
    if (currentPage) currentPage->activeItem = nullptr;
    currentPage = nullptr;
}

// Reverses makeScriptComponent(): out of the graph first, released last. Null is accepted, so
// items without a script need no check by the caller.
void cMenu::destroyScriptComponent(IScriptComponent* component)
{
    if (!component) return;
    if (dependencyGraph) {
        component->remove(dependencyGraph);
        dependencyGraph->removeLink(this, component);
    }
    releaseKernelObject(component);
}

// Each pointer is set to null after its object is gone, so the destructor can run this again after
// unload() without harm.
void cMenu::destroyPageParts(tPage* page)
{
    for (uint8_t i = 0; i < page->nItem; ++i) {
        destroyScriptComponent(page->items[i].script);
        page->items[i].script = nullptr;
    }
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    for (uint8_t i = 0; i < page->nLabel; ++i) {
        cText* text = page->labels[i].text;
        if (!text) continue;
        if (dependencyGraph) dependencyGraph->removeLink(this, text);
        // Texts made by the font manager go back to it; the direct release is for the case that
        // the service is no longer there.
        if (fonts)
            fonts->destroyText(text);
        else
            releaseKernelObject(text);
        page->labels[i].text = nullptr;
    }
    delete[] page->labelNodes;
    delete[] page->labelTexts;
    page->labelNodes = nullptr;
    page->labelTexts = nullptr;
    destroyScriptComponent(page->script);
    page->script = nullptr;
    // The level is just forgotten here. Other pages may share it, and whoever walks the levels
    // list releases it.
    page->level = nullptr;
}

void cMenu::createTextForLabel(tPage* page, tLabel* label)
{
    static const char* method = "cMenu::createTextForLabel";
    KASSERT(MODULE_BASE, method, label != NULL);
    if (!label || !label->node) return;
    tXmlNode* node = label->node;
    const char* font = node->getPropertyString("font");
    // A label without a font gets no text object. Its text pointer stays null and the refresh and
    // show code skips it.
    if (!font) return;
    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    cText* text = fonts ? fonts->createText(font) : nullptr;
    if (!text) return;
    label->text = text;

    const char* objectName = node->getPropertyString("object");
    // The text takes its place from a named object in the level. Without a level, or if the object
    // gives no placement, the text keeps its own default position and rotation.
    if (objectName && page->level) {
        Vector4 position;
        Matrix3 rotation = Matrix3::identity();
        if (page->level->getInstancePlacement(objectName, &position, &rotation)) {
            text->setPosition(Vector3(position.x, position.y, position.z));
            text->setRotation(rotation);
        }
    }
    if (const char* align = node->getPropertyString("align")) {
        if (std::strcmp(align, "left") == 0)
            text->setAlignment(cText::ALIGN_LEFT);
        else if (std::strcmp(align, "middle") == 0 || std::strcmp(align, "center") == 0)
            text->setAlignment(cText::ALIGN_CENTER);
        else if (std::strcmp(align, "right") == 0)
            text->setAlignment(cText::ALIGN_RIGHT);
        else {
            KLOG_ERR(MODULE_BASE, method, "Not supported alignment: %s", align);
            KASSERT_FAILED(MODULE_BASE, method);
        }
    }
    // A missing property counts as 1.0, for spacing as well as for colour. A label with just
    // colorG set to 0 therefore gets (1, 0, 1), and one without any colour is white.
    auto channel = [node](const char* name) { return node->isProperty(name) ? node->getPropertyFloat(name) : 1.0f; };
    text->setColor(channel("colorR"), channel("colorG"), channel("colorB"), 1.0f);
    text->setSpacing(channel("spacing"));
    text->setLevel(page->level);
    if (dependencyGraph) dependencyGraph->addLink(this, text, 1, 0);
}

// Returns null if the script or the component is not available; the item or page then simply runs
// without a script. The menu is linked as the blocker and the component as the dependent.
IScriptComponent* cMenu::makeScriptComponent(const char* scriptName)
{
    static const char* method = "cMenu::makeScriptComponent";
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    IScriptResource* resource = scripts ? scripts->getScriptResource(scriptName) : nullptr;
    if (!resource) {
        KLOG_WRN(MODULE_BASE, method, "Script not found: %s", scriptName);
        return nullptr;
    }
    auto* component = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
    if (!KCHECK(MODULE_BASE, method, component != NULL)) return nullptr;
    component->setResource(resource);
    if (dependencyGraph) {
        component->insert(dependencyGraph, graphValue);
        dependencyGraph->addLink(this, component, 1, 0);
    }
    return component;
}

// Runs last in both script set-up methods, so a common parameter that shares a name such as
// "level" replaces the value written just before. Names the script does not declare are skipped.
void cMenu::fillCommonParameters(IScriptEnvironment* environment)
{
    for (uint16_t i = 0; i < commonParameters.count; ++i)
        writePointer(environment, commonParameters[i].name, commonParameters[i].value);
}

void cMenu::createScriptForPage(tPage* page)
{
    KASSERT(MODULE_BASE, "cMenu::createScriptForPage", page != NULL);
    if (!page) return;
    const char* name = page->node->getPropertyString("script");
    page->script = makeScriptComponent(name ? name : DEFAULT_PAGE_SCRIPT);
    if (!page->script) return;
    IScriptEnvironment* environment = page->script->getEnvironment();
    if (!environment) return;
    writePointer(environment, "node", page->node);
    writePointer(environment, "level", page->level);
    if (environment->hasParameter("nLabel")) environment->setInt32("nLabel", page->nLabel);
    if (page->nLabel) {
        // Parallel arrays with the same index as page->labels. They belong to the page and not to
        // this method, because the script keeps pointers to them until destroyPageParts(). An
        // entry in labelTexts is null for a label without a text.
        page->labelNodes = new tXmlNode*[page->nLabel];
        page->labelTexts = new cText*[page->nLabel];
        for (uint8_t i = 0; i < page->nLabel; ++i) {
            page->labelNodes[i] = page->labels[i].node;
            page->labelTexts[i] = page->labels[i].text;
        }
    }
    writePointer(environment, "labelNodes", page->labelNodes);
    writePointer(environment, "labelTexts", page->labelTexts);
    fillCommonParameters(environment);
}

void cMenu::createScriptForItem(tPage* page, tItem* item)
{
    KASSERT(MODULE_BASE, "cMenu::createScriptForItem", item != NULL);
    if (!item) return;
    const char* name = item->node->getPropertyString("script");
    item->script = makeScriptComponent(name ? name : DEFAULT_ITEM_SCRIPT);
    if (!item->script) return;
    IScriptEnvironment* environment = item->script->getEnvironment();
    if (!environment) return;
    writePointer(environment, "node", item->node);
    writePointer(environment, "level", page->level);
    const char* objectName = item->node->getPropertyString("object");
    // Lets the script work on the level object that represents the item; the name is looked up in
    // the page's own level.
    if (objectName && page->level) writePointer(environment, "object", page->level->getInstanceByName(objectName));
    if (item->label && item->label->text) writePointer(environment, "text", item->label->text);
    fillCommonParameters(environment);
}

// ---- showing pages ----

void cMenu::refreshLabelText(tPage* page, tLabel* label)
{
    static const char* method = "cMenu::refreshLabelText";
    KASSERT(MODULE_BASE, method, label != NULL);
    if (!label || !label->text || !label->node) return;
    const char* content = label->node->getText();
    if (!content) return;
    auto* lockit = kernelService<cLocKit>(ClassID::LOC_KIT);
    // The node's text serves as the key for the localisation service, and as the literal text when
    // that service is absent.
    const char* format = lockit ? lockit->getLocText(content) : content;
    if (!format) return;
    IScriptEnvironment* environment = page && page->script ? page->script->getEnvironment() : nullptr;

    char out[1024];
    size_t used = 0;
    auto put = [&](const char* piece, size_t n) {
        // One byte is always reserved for the terminator, so at most 1023 characters are kept and
        // the rest is cut off.
        const size_t room = sizeof(out) - 1 - used;
        if (n > room) n = room;
        std::memcpy(out + used, piece, n);
        used += n;
    };
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            put(p++, 1);
            continue;
        }
        if (p[1] == '%') {
            put("%", 1);
            p += 2;
            continue;
        }
        // The search runs over the rest of the string, so a single "%" meant literally swallows
        // text up to the next placeholder. "50% of %d$(max)" gives the conversion "% of %d", which
        // is refused at the "o"; it has to be written "50%% of %d$(max)".
        const char* open = std::strstr(p, "$(");
        const char* close = open ? std::strchr(open + 2, ')') : nullptr;
        KASSERT(MODULE_BASE, method, open != NULL && close != NULL);
        if (!open || !close) return;
        const size_t conversionLength = size_t(open - p);
        const size_t nameLength = size_t(close - (open + 2));
        // The limits leave room for the terminator in the arrays of 16 and 128 bytes below.
        if (conversionLength > 15 || nameLength > 127) {
            KLOG_WRN(MODULE_BASE, method, "Invalid format: %s", format);
            return;
        }
        char conversion[16], name[128];
        std::memcpy(conversion, p, conversionLength);
        conversion[conversionLength] = '\0';
        std::memcpy(name, open + 2, nameLength);
        name[nameLength] = '\0';
        p = close + 1;

        // The text comes from a data file: only flags, width and precision may
        // stand between the "%" and the conversion.
        const char last = conversionLength > 1 ? conversion[conversionLength - 1] : '\0';
        bool plain = last == 'd' || last == 'f' || last == 's';
        // Checks what lies between the "%" and the final letter. "*" is not in the set, so
        // snprintf never expects a second argument, and length modifiers such as "l" fail too,
        // which keeps the conversion in step with the int, double or string passed.
        for (size_t k = 1; plain && k + 1 < conversionLength; ++k)
            plain = std::strchr("-+ #0123456789.", conversion[k]) != nullptr;
        if (!plain) {
            KLOG_WRN(MODULE_BASE, method, "Invalid format: %s", conversion);
            return;
        }
        void* value = environment && environment->hasParameter(name) ? environment->getParameter(name) : nullptr;
        // An unknown parameter prints nothing, while the text around it still appears.
        if (!value) continue;
        const uint32_t size = environment->getParameterSize(name);
        char piece[256];
        int written = 0;
        // The parameter must be at least as large as the type read from it, otherwise the
        // placeholder stays empty. Copying with memcpy avoids any demand on the alignment of the
        // script's memory.
        if (last == 'd' && size >= sizeof(int32_t)) {
            int32_t v;
            std::memcpy(&v, value, sizeof(v));
            written = std::snprintf(piece, sizeof(piece), conversion, v);
        } else if (last == 'f' && size >= sizeof(float)) {
            float v;
            std::memcpy(&v, value, sizeof(v));
            written = std::snprintf(piece, sizeof(piece), conversion, double(v));
        } else if (last == 's' && size > 0) {
            char textValue[SCRIPT_TEXT_LENGTH + 1];
            // The parameter block need not hold a terminator, so at most SCRIPT_TEXT_LENGTH bytes
            // are copied and one is added.
            const uint32_t n = size < SCRIPT_TEXT_LENGTH ? size : SCRIPT_TEXT_LENGTH;
            std::memcpy(textValue, value, n);
            textValue[n] = '\0';
            written = std::snprintf(piece, sizeof(piece), conversion, textValue);
        }
        // snprintf returns the length it wanted to write, not what fitted. "%300d" reports 300, of
        // which the 255 characters really in the buffer are used.
        if (written > 0) put(piece, size_t(written) < sizeof(piece) ? size_t(written) : sizeof(piece) - 1);
    }
    out[used] = '\0';
    label->text->setText(out);
}

// Shows or hides the page's object group and its labels, and on request tells the scripts. It does
// not touch currentPage; that is the job of switchToPage().
void cMenu::showPage(tPage* page, bool visible, bool events)
{
    if (!page) return;
    if (page->groupName && page->level) {
        const uint8_t group = page->level->getActiveGroupIndex(page->groupName);
        // If the level does not know the group, the call ends here, before labels and events.
        if (group == ILevel::NO_GROUP) return;
        const uint32_t n = page->level->getNObjectInGroup(group);
        for (uint32_t i = 0; i < n; ++i) {
            IObject* object = page->level->getObjectFromGroup(group, i);
            auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT))
                                  : nullptr;
            if (render) render->setHidden(!visible);
        }
    }
    for (uint8_t i = 0; i < page->nLabel; ++i) {
        tLabel* label = &page->labels[i];
        if (!label->text) continue;
        if (visible)
            refreshLabelText(page, label);
        else
            label->text->setText("");
    }
    if (!events) return;
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!scripts) return;
    const char* event = visible ? "onShow" : "onHide";
    // The page script gets the event before its items do.
    if (page->script) scripts->callFunction(page->script, event, nullptr);
    for (uint8_t i = 0; i < page->nItem; ++i)
        if (page->items[i].script) scripts->callFunction(page->items[i].script, event, nullptr);
}

void cMenu::switchToPage(tPage* page, bool hidePrevious)
{
    // Switching to the page already shown does nothing, so it sends no second onShow.
    if (!page || page == currentPage) return;
    if (currentPage) {
        if (currentPage->activeItem) {
            // Sent while currentPage and activeItem still refer to the item being left.
            sendItemEvent("onMouseLeave");
            currentPage->activeItem = nullptr;
        }
        // With hidePrevious false the old page stays visible under the new one and its scripts
        // receive no onHide.
        if (hidePrevious) showPage(currentPage, false, true);
    }
    // Set before showPage(), so onShow handlers already run with the new page as the current one.
    currentPage = page;
    // Tests and support read the page changes off the log, the menu being
    // otherwise silent between its pages.
    const char* id = page->node ? page->node->getPropertyString("id") : nullptr;
    KLOG_MSG(MODULE_BASE, "cMenu::switchToPage", "Menu page: %s", id ? id : "");
    showPage(page, true, true);
    // The hit areas are marked invalid before the boxes are calculated, so none from an earlier
    // showing is taken over.
    for (uint8_t i = 0; i < page->nItem; ++i) page->items[i].hitAreaValid = 0;
    calculateBoundingBoxes();
    // An item that became active during onShow is kept. Otherwise the item selected earlier is
    // preferred to the initial one, and a page without items activates nothing.
    if (!page->activeItem) {
        tItem* item = page->selectedItem ? page->selectedItem : page->initItem;
        if (item) activateItem(page, item);
    }
}

// ---- dependency node ----

void cMenu::insert(cDependencyGraph* graph, int32_t value)
{
    // A second insert would register the menu twice with the input service, so it is ignored until
    // remove() has run.
    if (inserted || !graph) return;
    inserted = 1;
    dependencyGraph = graph;
    // Kept because the script components made later in load() are inserted with the same value.
    graphValue = value;
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        graph->addLink(input, this, uint8_t(value), 0);
        // The index is what makeActive() later passes to the input service.
        inputComponentIndex = input->registerInputComponent(this, 0);
    }
    if (auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER)) {
        outlineRender = manager->createIntermediateRender();
        if (outlineRender) {
            outlineRender->setName("MenuIntermediateRender");
            outline = outlineRender->getLineObject();
            if (outline) outline->setColor(1.0f, 0.0f, 0.0f, 1.0f);
        }
    }
}

// Undoes insert() with the graph stored there. Afterwards load() and unload() return early, and
// the outline pointer is dropped along with the render object it came from.
void cMenu::remove(cDependencyGraph* graph)
{
    if (!inserted) return;
    KASSERT(MODULE_BASE, "cMenu::remove", dependencyGraph == graph);
    inserted = 0;
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        if (dependencyGraph) dependencyGraph->removeLink(input, this);
        input->unregisterInputComponent(this, 0);
    }
    inputComponentIndex = NONE;
    dependencyGraph = nullptr;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    if (manager && outlineRender) manager->releaseIntermediateRender(outlineRender);
    outlineRender = nullptr;
    outline = nullptr;
}

bool cMenu::resolve()
{
    // Runs before currentPage is read, so if a sequence changes the page, the new page is
    // refreshed in the same pass.
    runSequencePass();
    if (currentPage) {
        // Texts are rebuilt on each pass so that placeholders follow the current script values.
        // The bounding boxes come afterwards, when the new texts are in place.
        for (uint8_t i = 0; i < currentPage->nLabel; ++i) refreshLabelText(currentPage, &currentPage->labels[i]);
        calculateBoundingBoxes();
    }
    valid = 1;
    return true;
}

// Directs input to this menu. insert() must have registered it first, since inputComponentIndex
// comes from there.
void cMenu::makeActive()
{
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->setActiveInputComponent(0, inputComponentIndex);
}

cBase* createMenu()
{
    // The cast chooses the base through which the cBase pointer is reached. The caller owns the
    // new menu.
    return static_cast<tNodeState<IInputComponent>*>(new cMenu());
}
