#pragma once
#include <mutex>

#include "implementation/kernel/log.h"

// Prints each line to the standard output, errors in bright red and warnings
// in bright yellow when the output is a terminal.
class cConsoleLog : public ILog {
public:
    cConsoleLog();
    ~cConsoleLog() override;

protected:
    void beginLine(uint32_t level) override;
    void writePiece(const char* text, uint32_t length) override;
    void endLine(uint32_t level) override;

private:
    bool colours;
    // Whole lines, so the sound and video threads don't cut into each other's text.
    std::mutex lineLock;
};
