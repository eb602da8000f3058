#pragma once
#include "application/tool.h"

// The model viewer has nothing to do yet: its init returns at once and the
// process idles in the main loop until it is stopped from outside.
class cModelViewerTool : public cTool {
public:
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
};

// The geometry optimiser ends the process at once.
class cGeomOptTool : public cTool {
public:
    cGeomOptTool();
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
};
