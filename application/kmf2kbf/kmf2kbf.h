#pragma once
#include <string>

#include "application/tool.h"

// Converts a kmf text model into a kbf binary model: "<program> <source>
// <destination> [options]", where the options go to the kbf writer and
// "-verify" reads the result back.
class cKmf2kbf : public cTool {
public:
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

    // The options: what follows the first occurrence of the destination text
    // in the command line and the one character after it; empty when that
    // occurrence ends the line.
    static std::string optionsAfter(const char* commandLine, const char* destination);
};
