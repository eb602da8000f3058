#pragma once
#include <string>

#include "application/tool.h"

// Writes the scrambled ".dat" cache of one ini file, named by the second word
// of the command line.
class cIni2datTool : public cTool {
public:
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

    // The second word of the command line: after the first blank, further
    // blanks are skipped and the word runs to the next blank or the end.
    static std::string sourceName(const char* commandLine);
};
