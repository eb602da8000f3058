/*
 * Asks the platform layer for file names to open or save and keeps the answer in this object. Both
 * public calls go through ask, which drops the previous answer, builds the request from the filter
 * and folder, and stores the chosen paths with forward slashes. Opening returns the results array
 * and saving returns buffer; the object owns both, so a caller must copy what it needs before the
 * next call or the object's destruction.
 */
#include "kernel/win32/filedialog.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "platform/os/filedialog.h"

namespace {

constexpr uint32_t DIALOG_FAILURE = 0xFFFF;

// The filter is a run of zero-terminated label and pattern pairs, closed by an empty label, and
// the index counts from 1. For the pairs "Maps", "*.map" and "All", "*.*", index 2 gives "*.*".
// Index 0 or one past the last pair gives null.
const char* patternOf(const char* filter, uint32_t filterIndex)
{
    if (!filter || filterIndex == 0) return nullptr;
    const char* at = filter;
    for (uint32_t pair = 1; *at; ++pair) {
        const char* pattern = at + std::strlen(at) + 1;
        if (pair == filterIndex) return pattern;
        if (!*pattern) return nullptr;
        at = pattern + std::strlen(pattern) + 1;
    }
    return nullptr;
}

std::string slashes(std::string text)
{
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

} // namespace

cWin32FileDialog::cWin32FileDialog()
{
    classId = ClassID::FILE_DIALOG;
    buffer[0] = 0;
}

cWin32FileDialog::~cWin32FileDialog()
{
    freeResults();
}

// Relies on the null entry that ends the array, which ask must therefore store after the last
// path.
void cWin32FileDialog::freeResults()
{
    if (!results) return;
    for (char** at = results; *at; ++at) delete[] *at;
    delete[] results;
    results = nullptr;
}

void cWin32FileDialog::defaultExtension(const char* filter, uint32_t filterIndex, char* out, uint32_t outSize)
{
    if (!out || outSize == 0) return;
    out[0] = 0;
    const char* pattern = patternOf(filter, filterIndex);
    if (!pattern || !*pattern) return;
    // Skips the pattern's first character, taken to be the star, and keeps the text up to the
    // first semicolon: "*.map;*.txt" gives ".map".
    std::string extension(pattern + 1);
    extension = extension.substr(0, extension.find(';'));
    std::strncpy(out, extension.c_str(), outSize - 1);
    // strncpy adds no zero when the text fills the space, so it is set here.
    out[outSize - 1] = 0;
}

bool cWin32FileDialog::ask(bool save, const char* filter, uint32_t filterIndex, const char* initialFolder,
                           const char* title, bool multiSelect)
{
    buffer[0] = 0;
    freeResults();
    char extension[260];
    defaultExtension(filter, filterIndex, extension, sizeof extension);
    platform::tFileDialogRequest request;
    request.save = save;
    // Saving yields one name, so multiple selection is dropped.
    request.multiSelect = multiSelect && !save;
    request.title = title ? title : "";
    // At most 259 characters of the folder, as the system's dialogs take.
    request.initialFolder = slashes(std::string(initialFolder ? initialFolder : "").substr(0, 259));
    const char* pattern = patternOf(filter, filterIndex);
    request.pattern = pattern ? pattern : "";

    std::vector<std::string> names;
    platform::tDialogResult result = platform::askFileNames(request, names);
    if (result == platform::tDialogResult::CANCELLED) return false;
    if (result == platform::tDialogResult::FAILED) {
        KLOG_ERR(MODULE_KERNEL, "cWin32FileDialog::getFileName",
                 "Error occurred during win32FileDialog::getFileName: 0x%X. See cderr.h for error constants.",
                 DIALOG_FAILURE);
        return false;
    }
    // Counts each name with its zero plus one closing zero: names of 10 and 20 characters need 11
    // + 21 + 1 = 33. An answer that is too large is refused whole, before results is allocated.
    size_t required = 1;
    for (auto& name : names) required += name.size() + 1;
    if (required > BUFFER_SIZE) {
        KLOG_WRN(MODULE_KERNEL, "cWin32FileDialog::getFileName", "Buffer too small: %u\t Required buffer size: %u",
                 BUFFER_SIZE, unsigned(required));
        return false;
    }
    // One entry more than the names, for the closing null.
    results = new char*[names.size() + 1];
    size_t n = 0;
    for (auto& name : names) {
        std::string path = slashes(name);
        // A saved name without an extension gets the filter's.
        if (save && *extension && *extension != '*' && path.find('.', path.find_last_of('/') + 1) == std::string::npos &&
            std::strchr(extension, '*') == nullptr)
            path += extension;
        results[n++] = duplicateString(path.c_str());
    }
    results[n] = nullptr;
    // Only the first path is copied; the others are reached through results.
    std::strncpy(buffer, results[0] ? results[0] : "", BUFFER_SIZE - 1);
    buffer[BUFFER_SIZE - 1] = 0;
    // An empty answer counts as no choice, so the callers return null.
    return n > 0;
}

const char* const* cWin32FileDialog::getOpenFileNames(const char* filter, uint32_t filterIndex, const char* initialFolder,
                                                      const char* title, bool multiSelect)
{
    if (!ask(false, filter, filterIndex, initialFolder, title, multiSelect)) return nullptr;
    return results;
}

const char* cWin32FileDialog::getSaveFileName(const char* filter, uint32_t filterIndex, const char* initialFolder,
                                              const char* title)
{
    if (!ask(true, filter, filterIndex, initialFolder, title, false)) return nullptr;
    // This is the same array on each call, so a later request overwrites the text behind a pointer
    // returned earlier.
    return buffer;
}

cBase* createWin32FileDialog()
{
    return new cWin32FileDialog();
}
