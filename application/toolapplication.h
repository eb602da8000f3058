#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class cApplicationDescriptor;
class cPerspective;
class cTool;
class IView;

// Runs one development tool: brings the engine up (no network, no physics),
// builds the display the tool's descriptor asks for, hands the tool the
// command line, runs the main loop unless the tool has already ended, and
// tears everything down again.
class cToolApplication : public cBase {
public:
    explicit cToolApplication(uint32_t toolNumber);
    ~cToolApplication() override;
    cToolApplication(const cToolApplication&) = delete;
    cToolApplication& operator=(const cToolApplication&) = delete;
    void print() override {}

    virtual void setCommandLine(const char* text);
    // The process exit code: the tool's, or non-zero when there is no tool.
    virtual int run();

    // The display set-up: solver, graph and timer wiring always; the window,
    // perspective and main view only when the descriptor asks for a window.
    void initWindow();
    void shutdownWindow();

    uint32_t getToolNumber() const { return toolNumber; }
    const char* getCommandLine() const { return commandLine; }
    cPerspective* getPerspective() const { return perspective; }
    IView* getView() const { return view; }
    cApplicationDescriptor* getDescriptor() const { return descriptor; }
    void setDescriptor(cApplicationDescriptor* owned);

private:
    uint32_t toolNumber;
    char* commandLine = nullptr;
    cPerspective* perspective = nullptr;
    IView* view = nullptr;
    cApplicationDescriptor* descriptor = nullptr;
};

// The tool object of a tool number (0-8), or null for any other number.
cTool* createTool(uint32_t toolNumber);
