/*
 * Turns script text into blocks and carries out their statements. parseScript makes one scan for
 * sequences and one for functions, and each block's body is cut into pairs of name and parameter
 * text. Once per pass runSequencePass feeds statements to runStatement, which tries the built-in
 * commands and hands any other name to sendMessage for the scripts. A command that needs more time
 * returns RESULT_PENDING and is called again with the same text on the next pass, with its
 * progress held in members of the menu. Parameters stay plain text until the command that uses
 * them reads them.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/menu/menu.h"
#include "base/resource/geometry.h"
#include "base/resource/materialmanager.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "script/scriptsystem.h"

namespace {

constexpr size_t BLOCK_NAME_BUFFER = 32; // sequence, function and page names
constexpr size_t NAME_BUFFER = 64;       // every other name
// A sequence that keeps starting sequences yields the pass after this many starts.
constexpr uint32_t MAX_SEQUENCE_STARTS_PER_PASS = 255;
// Functions calling functions deeper than this are refused, so a function that calls itself cannot overflow the stack.
constexpr uint8_t MAX_FUNCTION_DEPTH = 16;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text between the first and the last apostrophe, or the whole text
// without any; `stop` ends an unquoted name early (the setPage flag).
bool quotedName(const char* parameters, char* out, size_t size, char stop = '\0', const char** rest = nullptr)
{
    static const char* method = "cMenu::quotedName";
    if (!parameters) parameters = "";
    const char* first = std::strchr(parameters, '\'');
    const char* last = std::strrchr(parameters, '\'');
    const char* begin = parameters;
    const char* end;
    // With quotes, "'main', false" gives the name main and leaves rest at ", false". Without
    // quotes and with a comma as stop, "main,false" gives the same name and leaves rest at
    // ",false". Blanks around an unquoted name are kept as part of it.
    if (!first) {
        end = stop ? std::strchr(parameters, stop) : nullptr;
        if (!end) end = parameters + std::strlen(parameters);
    } else {
        // A lone apostrophe has no partner, so the text is refused rather than read as an unquoted
        // name.
        if (first == last) return false;
        begin = first + 1;
        end = last;
    }
    if (rest) *rest = first ? last + 1 : end;
    const size_t length = size_t(end - begin);
    // The terminator needs a byte too, so a 32-byte buffer takes names of up to 31 characters. A
    // longer name is refused instead of being cut, as a shortened one could match something else.
    if (length >= size) {
        KLOG_ERR(MODULE_BASE, method, "Buffer too small!");
        KASSERT(MODULE_BASE, method, length < size);
        return false;
    }
    std::memcpy(out, begin, length);
    out[length] = '\0';
    return true;
}

// "seconds, word": false without both.
bool numberAndWord(const char* parameters, float* seconds, bool* word)
{
    if (!parameters) return false;
    char* end = nullptr;
    const double value = std::strtod(parameters, &end);
    // strtod leaves end at the start when it finds no number, which tells missing input from a
    // real 0.
    if (end == parameters) return false;
    while (isBlank(*end)) ++end;
    if (*end != ',') return false;
    ++end;
    while (isBlank(*end)) ++end;
    // The word must be there, but anything other than "true" counts as false and is no error.
    // "1.5, true" gives 1.5 and true, while "1.5, trueish" gives 1.5 and false because the word
    // goes on after its fourth letter.
    if (!*end) return false;
    *seconds = float(value);
    *word = std::strncmp(end, "true", 4) == 0 && (end[4] == '\0' || isBlank(end[4]));
    return true;
}

ISound* soundService()
{
    return kernelService<ISound>(ClassID::SOUND);
}

void parseBody(const char* body, size_t length, cMenu::tBlock* block)
{
    static const char* method = "cMenu::parseScript";
    const char* p = body;
    const char* end = body + length;
    // These arrays collect the copied strings while the number of statements is unknown; the
    // pointers then move to the block, which owns them from there on.
    tCountedArray<char*> names, parameters;
    for (;;) {
        while (p < end && isBlank(*p)) ++p;
        if (p >= end) break;
        const char* open = static_cast<const char*>(std::memchr(p, '(', size_t(end - p)));
        // A '(' right at the start means an empty name. Here, as with the other syntax errors,
        // parsing stops but the statements read so far stay in the block.
        if (!open || open == p) {
            KLOG_WRN(MODULE_BASE, method, "Bad function name in script");
            break;
        }
        // The first ')' ends the parameters, quoted or not, so a parameter text cannot contain
        // one.
        const char* close = static_cast<const char*>(std::memchr(open, ')', size_t(end - open)));
        if (!close) {
            KLOG_WRN(MODULE_BASE, method, "Missing ')' after function parameters in script");
            break;
        }
        // The bound is tested first, so that close[1] is not read beyond the body. The semicolon
        // must follow directly: "wait(1) ;" ends the parsing.
        if (close + 1 >= end || close[1] != ';') {
            KLOG_WRN(MODULE_BASE, method, "Missing ';' after ')' in script");
            break;
        }
        // The name reaches right up to the '(', so "wait (1);" yields "wait " with its blank,
        // which matches no built-in command.
        char* name = duplicateRange(p, size_t(open - p));
        char* parameter = duplicateRange(open + 1, size_t(close - open - 1));
        if (!names.append(name) || !parameters.append(parameter)) {
            KLOG_ERR(MODULE_BASE, method, "Too many statements in <%s>", block->name);
            // If the name went in but the parameter did not, the name is taken out again. This
            // keeps the arrays equally long, and the entry would otherwise point to the string
            // deleted below.
            if (names.count > parameters.count) names.count--;
            delete[] name;
            delete[] parameter;
            break;
        }
        p = close + 2;
    }
    block->nStatement = names.count;
    // At least one slot is allocated, so an empty body has valid arrays as well.
    block->statementNames = new char*[names.count ? names.count : 1];
    block->statementParameters = new char*[names.count ? names.count : 1];
    for (uint32_t i = 0; i < names.count; ++i) {
        block->statementNames[i] = names[i];
        block->statementParameters[i] = parameters[i];
    }
}

void parseBlocks(const char* text, const char* keyword, tCountedArray<cMenu::tBlock*, uint8_t>* blocks)
{
    static const char* method = "cMenu::parseScript";
    const size_t keywordLength = std::strlen(keyword);
    const char* search = text;
    for (;;) {
        const char* start = std::strstr(search, keyword);
        if (!start) return;
        // The name is whatever stands between the keyword and the next "()". From "sequence
        // intro() { wait(1); }" it becomes "intro".
        const char* paren = std::strstr(start + keywordLength, "()");
        if (!paren) return;
        // Skips the single character that separates keyword and name. For "sequence()" this would
        // land behind the parenthesis, so the next line pulls it back and the name is empty
        // instead of having a negative length.
        const char* nameBegin = start + keywordLength + 1;
        if (nameBegin > paren) nameBegin = paren;
        auto* block = new cMenu::tBlock();
        block->name = duplicateRange(nameBegin, size_t(paren - nameBegin));
        const char* open = std::strchr(paren + 2, '{');
        // The first '}' closes the block, so bodies cannot contain nested braces.
        const char* close = open ? std::strchr(open + 1, '}') : nullptr;
        if (open && close) {
            parseBody(open + 1, size_t(close - open - 1), block);
            search = close + 1;
        } else {
            // Without a complete pair of braces the block is kept with no statements; nStatement
            // is already 0 from the value initialisation above. The search goes on just behind the
            // "()".
            block->statementNames = new char*[1];
            block->statementParameters = new char*[1];
            search = paren + 2;
        }
        if (!blocks->append(block)) {
            KLOG_ERR(MODULE_BASE, method, "Too many blocks, <%s> dropped", block->name);
            cMenu::freeBlock(block);
        }
    }
}

// When a list holds several blocks with the same name, the first one wins.
const cMenu::tBlock* findIn(const tCountedArray<cMenu::tBlock*, uint8_t>& blocks, const char* name)
{
    for (uint8_t i = 0; i < blocks.count; ++i)
        if (std::strcmp(blocks[i]->name, name) == 0) return blocks[i];
    return nullptr;
}

} // namespace

void cMenu::parseScript(const char* text, tCountedArray<tBlock*, uint8_t>* sequences,
                        tCountedArray<tBlock*, uint8_t>* functions)
{
    if (!text) return;
    // Each scan reads the whole text from its start, so sequences and functions may be mixed in
    // any order. New blocks are appended to whatever the arrays already hold.
    parseBlocks(text, "sequence", sequences);
    parseBlocks(text, "function", functions);
}

const cMenu::tBlock* cMenu::findBlock(const char* name, bool sequence) const
{
    if (!name) return nullptr;
    // A page's own block hides a menu-wide one of the same name.
    if (currentPage) {
        if (const tBlock* block = findIn(sequence ? currentPage->sequences : currentPage->functions, name))
            return block;
    }
    return findIn(sequence ? menuSequences : menuFunctions, name);
}

int32_t cMenu::runCommand(const char* name, const char* parameters)
{
    if (!KCHECK(MODULE_BASE, "cMenu::runCommand", name != NULL)) return RESULT_FAILED;
    return runStatement(name, parameters ? parameters : "", nullptr);
}

void cMenu::runSequencePass()
{
    if (!runningSequence) return;
    // The cursor stays in state 0 over all passes of a sequence, and goes to state 1 when the last
    // statement is done.
    if (cursor) cursor->setCursorState(0);
    uint32_t starts = 0;
    while (runningSequence && statementIndex < runningSequence->nStatement) {
        const tBlock* block = runningSequence;
        const uint32_t index = statementIndex;
        // Cleared before each statement because a runSequence issued through runCommand also
        // leaves the mark set. With a stale mark, the first statement would look like a restart
        // and be run twice.
        sequenceRestarted = 0;
        const int32_t result = runStatement(block->statementNames[index], block->statementParameters[index], nullptr);
        // The statement has already put statementIndex at 0 of the new sequence. Going on without
        // adding 1 makes sure that its first statement is not skipped.
        if (sequenceRestarted) {
            sequenceRestarted = 0;
            // Sequences that start each other without waiting would never leave this loop. After
            // 255 starts the pass ends with the new sequence still set, and the next pass carries
            // on from there.
            if (++starts >= MAX_SEQUENCE_STARTS_PER_PASS) return;
            continue;
        }
        // The index is left alone, so the same statement runs again on the next pass. Every other
        // result moves on, which means that a failed or unhandled statement does not stop the
        // sequence.
        if (result == RESULT_PENDING) return;
        ++statementIndex;
    }
    runningSequence = nullptr;
    statementIndex = 0;
    if (cursor) cursor->setCursorState(1);
}

int32_t cMenu::sendMessage(const char* name, const char* parameters, tItem* item)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!scripts) return RESULT_NOT_HANDLED;
    // Ordered from the most specific script to the most general; the null entries are passed over.
    IScriptComponent* targets[3] = {item ? item->script : nullptr, currentPage ? currentPage->script : nullptr,
                                    menuScriptComponent};
    for (IScriptComponent* target : targets) {
        if (!target) continue;
        const int32_t result = scripts->callFunction(target, name, parameters);
        // The first script that gives any other answer ends the search. A script function can also
        // return RESULT_PENDING, which holds the running sequence at this statement until a later
        // call answers differently.
        if (result != RESULT_NOT_HANDLED) return result;
    }
    return RESULT_NOT_HANDLED;
}

int32_t cMenu::runStatement(const char* name, const char* parameters, tItem* item)
{
    static const char* method = "cMenu::runStatement";
    char buffer[NAME_BUFFER];
    if (std::strcmp(name, "runSequence") == 0) {
        if (!quotedName(parameters, buffer, BLOCK_NAME_BUFFER)) return RESULT_FAILED;
        const tBlock* block = findBlock(buffer, true);
        if (!block) {
            KLOG_WRN(MODULE_BASE, method, "Sequence not found with name: %s", buffer);
            return RESULT_FAILED;
        }
        // Replaces a sequence that is still running, and the rest of that one is dropped. Nothing
        // of the new sequence runs here; runSequencePass takes it up.
        runningSequence = block;
        statementIndex = 0;
        sequenceRestarted = 1;
        return RESULT_DONE;
    }
    if (std::strcmp(name, "runFunction") == 0) {
        if (!quotedName(parameters, buffer, BLOCK_NAME_BUFFER)) return RESULT_FAILED;
        const tBlock* block = findBlock(buffer, false);
        if (!block) {
            KLOG_WRN(MODULE_BASE, method, "Function not found with name: %s", buffer);
            return RESULT_FAILED;
        }
        if (functionDepth >= MAX_FUNCTION_DEPTH) {
            KLOG_WRN(MODULE_BASE, method, "Functions nested too deeply at: %s", buffer);
            return RESULT_FAILED;
        }
        ++functionDepth;
        // The results are not looked at, so each statement gets one call per run of the function.
        // The active item is read anew for every statement: after a setActiveItem in the function,
        // the messages that follow go to the new item.
        for (uint32_t i = 0; i < block->nStatement; ++i)
            runStatement(block->statementNames[i], block->statementParameters[i],
                         currentPage ? currentPage->activeItem : nullptr);
        --functionDepth;
        return RESULT_DONE;
    }
    if (std::strcmp(name, "setPage") == 0) return commandSetPage(parameters);
    if (std::strcmp(name, "setActiveItem") == 0) return commandSetActiveItem(parameters);
    if (std::strcmp(name, "playSound") == 0 || std::strcmp(name, "playMusic") == 0) {
        if (!quotedName(parameters, buffer, NAME_BUFFER)) return RESULT_FAILED;
        ISound* sound = soundService();
        if (!sound) return RESULT_FAILED;
        // The fifth letter tells the two names apart: 'S' in playSound, 'M' in playMusic.
        if (name[4] == 'S')
            sound->playSound(buffer);
        else
            sound->playMusic(buffer, false);
        return RESULT_DONE;
    }
    if (std::strcmp(name, "fadeOut") == 0) return commandFade(parameters, true);
    if (std::strcmp(name, "fadeIn") == 0) return commandFade(parameters, false);
    if (std::strcmp(name, "exit") == 0) {
        if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER))
            scheduler->stop();
        else
            cScheduler::requestStop();
        return RESULT_DONE;
    }
    if (std::strcmp(name, "wait") == 0) return commandWait(parameters);
    if (std::strcmp(name, "waitFrame") == 0) return commandWaitFrame(parameters);
    if (std::strcmp(name, "initMenu") == 0 || std::strcmp(name, "killMenu") == 0 ||
        std::strcmp(name, "initGame") == 0 || std::strcmp(name, "killGame") == 0)
        return commandGameTask(name, parameters);
    if (std::strcmp(name, "loadImage") == 0) {
        if (!quotedName(parameters, buffer, NAME_BUFFER)) return RESULT_FAILED;
        loadImage(buffer);
        // loadImage returns nothing, but it removes the old image first and sets the pointer only
        // at its end. A null pointer here therefore means that the load failed.
        return image ? RESULT_DONE : RESULT_FAILED;
    }
    if (std::strcmp(name, "deleteImage") == 0) {
        // deleteImage asserts a view and a dependency graph before it looks at the image, so a
        // menu without an image does not call it. Having nothing to delete counts as done.
        if (image) deleteImage();
        return RESULT_DONE;
    }
    if (std::strcmp(name, "unbindMaterial") == 0) {
        if (!quotedName(parameters, buffer, NAME_BUFFER)) return RESULT_FAILED;
        auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
        IMaterial* material = materials ? materials->getMaterial(buffer, -1.0f) : nullptr;
        if (!material) return RESULT_FAILED;
        if (IRender* render = getRender()) render->unbindMaterial(material);
        // Gives back what getMaterial handed out a few lines above, which was needed just to find
        // the material by its name.
        materials->releaseMaterial(material);
        return RESULT_DONE;
    }
    if (std::strcmp(name, "showObject") == 0) return commandShowObject(parameters, true);
    if (std::strcmp(name, "hideObject") == 0) return commandShowObject(parameters, false);
    // Reached when no built-in name matched. A script function that has the name of a built-in
    // command is therefore not called from here.
    return sendMessage(name, parameters, item);
}

int32_t cMenu::commandSetPage(const char* parameters)
{
    static const char* method = "cMenu::commandSetPage";
    char id[BLOCK_NAME_BUFFER];
    const char* rest = nullptr;
    bool hidePrevious = true;
    bool good = quotedName(parameters, id, sizeof(id), ',', &rest);
    // What follows the name may be nothing, or a comma and exactly "true" or "false"; without the
    // flag the previous page is hidden. "'main', false" opens main and keeps the previous page
    // shown, while "'main', false " is refused for its trailing blank. The page is switched after
    // all of this has passed, so bad parameters change nothing.
    if (good && rest) {
        while (isBlank(*rest)) ++rest;
        if (*rest == ',') {
            ++rest;
            while (isBlank(*rest)) ++rest;
            if (std::strcmp(rest, "true") == 0)
                hidePrevious = true;
            else if (std::strcmp(rest, "false") == 0)
                hidePrevious = false;
            else
                good = false;
        } else if (*rest) {
            good = false;
        }
    }
    if (!good) {
        KLOG_WRN(MODULE_BASE, method, "Bad parameters: setPage(%s);", parameters ? parameters : "");
        return RESULT_FAILED;
    }
    tPage* page = findPage(id);
    if (!page) {
        KLOG_WRN(MODULE_BASE, method, "Page not found: %s", id);
        return RESULT_FAILED;
    }
    switchToPage(page, hidePrevious);
    return RESULT_DONE;
}

int32_t cMenu::commandSetActiveItem(const char* parameters)
{
    char id[NAME_BUFFER];
    if (!currentPage || !quotedName(parameters, id, sizeof(id))) return RESULT_FAILED;
    for (uint8_t i = 0; i < currentPage->nItem; ++i) {
        tItem* item = &currentPage->items[i];
        const char* own = item->node->getPropertyString("id");
        // Items without an id are passed over, and the first item with a matching id is taken.
        if (!own || std::strcmp(own, id) != 0) continue;
        // Sent before activateItem changes the active item, since sendItemEvent gets just the
        // event name and no item to address. It also goes out when the chosen item is already the
        // active one.
        if (currentPage->activeItem) sendItemEvent("onMouseLeave");
        activateItem(currentPage, item);
        return RESULT_DONE;
    }
    return RESULT_FAILED;
}

int32_t cMenu::commandShowObject(const char* parameters, bool visible)
{
    char name[NAME_BUFFER];
    if (!quotedName(parameters, name, sizeof(name))) return RESULT_FAILED;
    bool found = false;
    // The search does not stop at the first match: an object of this name is shown or hidden in
    // each level that has one, and a single match is enough for success.
    for (uint8_t i = 0; i < levels.count; ++i) {
        ILevel* level = levels[i].level;
        IObject* instance = level ? level->getInstanceByName(name) : nullptr;
        if (!instance) continue;
        found = true;
        if (visible)
            level->showObject(instance, 0);
        else
            level->hideObject(instance, 0);
    }
    return found ? RESULT_DONE : RESULT_FAILED;
}

int32_t cMenu::commandFade(const char* parameters, bool fadeOut)
{
    float seconds = 0.0f;
    bool withSound = false;
    if (!numberAndWord(parameters, &seconds, &withSound)) return RESULT_FAILED;
    ISound* sound = withSound ? soundService() : nullptr;
    // Noted on the first step only, while the clock is still 0. On later steps the volume is
    // already lowered, and saving it then would make the sound fade from an ever smaller value.
    if (fadeOut && sound && fadeClock == 0.0f) savedVolume = sound->getVolume(ISound::VOLUME_GLOBAL);
    fadeClock += cWin32KernelTimer::frameSeconds();
    float brightness;
    // Halfway example: with 2 seconds and the clock at 0.5, fadeOut gives 0.75 and fadeIn 0.25; a
    // saved volume of 0.8 becomes 0.6 and 0.2. A length of 0 takes the other branch, which avoids
    // the division and ends the fade in one call.
    if (fadeClock < seconds)
        brightness = fadeOut ? 1.0f - fadeClock / seconds : fadeClock / seconds;
    else
        brightness = fadeOut ? 0.0f : 1.0f;
    if (IRender* render = getRender()) render->setFade(brightness);
    if (sound) sound->setVolume(savedVolume * brightness, ISound::VOLUME_GLOBAL, nullptr);
    if (fadeClock >= seconds) {
        fadeClock = 0.0f;
        return RESULT_DONE;
    }
    return RESULT_PENDING;
}

int32_t cMenu::commandWait(const char* parameters)
{
    if (!parameters) return RESULT_FAILED;
    char* end = nullptr;
    const double seconds = std::strtod(parameters, &end);
    if (end == parameters) return RESULT_FAILED;
    bool skippable = false;
    // The comma has to follow the number directly. Without it, or with any word but "true", the
    // wait cannot be skipped.
    if (*end == ',') {
        ++end;
        while (isBlank(*end)) ++end;
        // Five characters are copied into six zeroed bytes, so the word is terminated even though
        // strncpy may add no zero. The fifth character is what tells "true" from a longer word.
        char word[6] = {};
        std::strncpy(word, end, 5);
        skippable = std::strcmp(word, "true") == 0;
    }
    waitClock += cWin32KernelTimer::frameSeconds();
    if (skippable) {
        makeActive();
        if (skip) {
            skip = 0;
            // The clock is shared by all waits, so a skipped one must reset it as well, or the
            // next wait would start with this time already counted.
            waitClock = 0.0f;
            return RESULT_DONE;
        }
    }
    if (double(waitClock) >= seconds) {
        waitClock = 0.0f;
        return RESULT_DONE;
    }
    return RESULT_PENDING;
}

int32_t cMenu::commandWaitFrame(const char* parameters)
{
    const unsigned long frames = parameters ? std::strtoul(parameters, nullptr, 10) : 0;
    ++frameCounter;
    // Counting comes before the test, so waitFrame(3) is pending for three calls and done on the
    // fourth. With 0 or no number the first call is already done.
    if (frameCounter > frames) {
        frameCounter = 0;
        return RESULT_DONE;
    }
    return RESULT_PENDING;
}

int32_t cMenu::commandGameTask(const char* name, const char* parameters)
{
    if (!menuScriptComponent) return RESULT_FAILED;
    // Second call for the same statement: the task was queued on the earlier one, so the sequence
    // may go on. Without this flag the task would be queued again on every pass.
    if (taskPending) {
        taskPending = 0;
        return RESULT_DONE;
    }
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    if (!scheduler) return RESULT_FAILED;
    // The scheduler keeps the function name by pointer: use the literal, not the statement's copy.
    static const char* const names[] = {"initMenu", "killMenu", "initGame", "killGame"};
    // Ends up non-null, because runStatement calls this method for just the four names in the
    // list.
    const char* function = nullptr;
    for (const char* candidate : names)
        if (std::strcmp(candidate, name) == 0) function = candidate;
    const bool withText = std::strcmp(name, "initGame") == 0;
    // The text of the previous task is freed here and not when its command finished, as the
    // scheduler may go on reading it after that. Only initGame passes its parameters on; the
    // others leave the pointer null.
    delete[] taskText;
    taskText = withText ? duplicateString(parameters ? parameters : "") : nullptr;
    scheduler->addScriptTask(0, menuScriptComponent, function, taskText, false);
    taskPending = 1;
    return RESULT_PENDING;
}

// ---- the full-view image ----

void cMenu::loadImage(const char* materialName)
{
    static const char* method = "cMenu::loadImage";
    if (image) deleteImage();
    KASSERT(MODULE_BASE, method, dependencyGraph != NULL);
    KASSERT(MODULE_BASE, method, view != NULL);
    IRenderTarget* target = view ? view->getRenderTarget() : nullptr;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!dependencyGraph || !target || !materials) return;

    auto* object = createKernelObject<IObject>(ClassID::OBJECT);
    auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    auto* lod = createKernelObject<ILodData>(ClassID::LOD_DATA);
    auto* geometry = createKernelObject<cGeometry>(ClassID::GEOMETRY);
    if (!object || !render || !lod || !geometry) {
        KLOG_ERR(MODULE_BASE, method, "Cannot make the image of <%s>", materialName);
        releaseKernelObject(object);
        releaseKernelObject(render);
        releaseKernelObject(lod);
        releaseKernelObject(geometry);
        return;
    }
    // A unit square of two triangles that share the edge between corners 1 and 2. The index orders
    // 0, 1, 2 and 3, 2, 1 turn the same way, so both halves face the same side. Each corner's pair
    // of values serves as its position and also as a vertex property.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& corner : corners) {
        const uint32_t v = geometry->addVertex(Vector4(corner[0], corner[1], 0.1f, 0.0f));
        geometry->addVertexProperty(v, 3, 2, corner);
    }
    geometry->addTriangle(0, 1, 2);
    geometry->addTriangle(3, 2, 1);
    IMaterial* material = materials->getMaterial(materialName, -1.0f);
    lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
    render->setLodData(lod);
    object->setComponent(OBJECT_RENDER_COMPONENT, render);
    object->insert(dependencyGraph, graphValue);
    target->addRenderComponent(render);
    if (auto* container = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) container->preload();
    // The members are set after everything is linked, so the early returns above leave them null
    // and deleteImage finds nothing to undo.
    image = object;
    imageRender = render;
    imageLod = lod;
    imageGeometry = geometry;
    imageMaterial = material;
}

void cMenu::deleteImage()
{
    static const char* method = "cMenu::deleteImage";
    KASSERT(MODULE_BASE, method, view != NULL);
    KASSERT(MODULE_BASE, method, dependencyGraph != NULL);
    if (!image) return;
    IRenderTarget* target = view ? view->getRenderTarget() : nullptr;
    // The image is taken off the target and unbound from the renderer first, while its parts still
    // exist. Releasing them earlier would leave both with pointers to freed objects.
    if (target) target->removeRenderComponent(imageRender);
    if (IRender* render = getRender()) {
        render->unbindGeometry(imageGeometry);
        if (imageMaterial) render->unbindMaterial(imageMaterial);
    }
    // The level refers to the geometry and the material, so it is removed before those two are
    // released.
    imageLod->removeLevel(LOD_KEY_DEFAULT);
    releaseKernelObject(imageGeometry);
    if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
        if (imageMaterial) materials->releaseMaterial(imageMaterial);
    // Detaching the render component takes it out of the object's hands, so that it is released on
    // its own below, separately from the object.
    IComponent* detached = image->detachComponent(OBJECT_RENDER_COMPONENT);
    if (dependencyGraph) image->remove(dependencyGraph);
    releaseKernelObject(imageLod);
    releaseKernelObject(detached);
    releaseKernelObject(image);
    // Cleared so that a second call returns early and a new image can be loaded.
    image = nullptr;
    imageRender = nullptr;
    imageLod = nullptr;
    imageGeometry = nullptr;
    imageMaterial = nullptr;
}
