#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// The tools' open and save dialogs. Filters are double-NUL-terminated lists of
// description and pattern pairs; the filter index counts pairs from 1.
// Returned paths use "/" and stay valid until the next call.
class cWin32FileDialog : public cBase {
public:
    static constexpr uint32_t BUFFER_SIZE = 10000;

    cWin32FileDialog();
    ~cWin32FileDialog() override;
    void print() override {}

    // A null-terminated list of paths, or null when cancelled or failed.
    virtual const char* const* getOpenFileNames(const char* filter, uint32_t filterIndex, const char* initialFolder,
                                                const char* title, bool multiSelect);
    virtual const char* getSaveFileName(const char* filter, uint32_t filterIndex, const char* initialFolder,
                                        const char* title);

    // The selected pair's pattern without its first character, up to its first ";".
    static void defaultExtension(const char* filter, uint32_t filterIndex, char* out, uint32_t outSize);

private:
    void freeResults();
    bool ask(bool save, const char* filter, uint32_t filterIndex, const char* initialFolder, const char* title,
             bool multiSelect);

    char buffer[BUFFER_SIZE];
    char** results = nullptr;
};

cBase* createWin32FileDialog();
