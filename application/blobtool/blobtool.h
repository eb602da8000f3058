#pragma once
#include "application/tool.h"

// Packs the files named in a list into one blob archive. The command line
// holds "rootdir: <folder> input: <list> blob: <archive> buildVersion: <n>".
class cBlobTool : public cTool {
public:
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
};
