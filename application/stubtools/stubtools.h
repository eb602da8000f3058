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

// Stands in for a tool whose code is not in this build: it says so and ends
// the process with a failure.
class cUnbuiltTool : public cTool {
public:
    explicit cUnbuiltTool(const char* name) : name(name) {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

private:
    const char* name;
};
