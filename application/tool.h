#pragma once
#include "implementation/kernel/base.h"

class cPerspective;
class IView;

// Base of every tool object. The tool application calls init once, after every
// service is up and before the main loop; perspective and view are null for
// tools without a window. A batch tool ends the process from init: it records
// the exit code, and the application then skips the main loop, tears down and
// returns that code.
class cTool : public cBase {
public:
    void print() override {}
    virtual void init(const char* commandLine, cPerspective* perspective, IView* view) = 0;

    bool hasEnded() const { return ended; }
    int getExitCode() const { return exitCode; }

protected:
    void endProcess(int code)
    {
        ended = true;
        exitCode = code;
    }

private:
    bool ended = false;
    int exitCode = 0;
};
