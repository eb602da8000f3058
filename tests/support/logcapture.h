#pragma once
#include <string>
#include <vector>

#include "implementation/kernel/log.h"

// A logger that records every line instead of printing it, installed as the
// global logger for the fixture's lifetime. Tests that expect an error assert
// on the recorded text.
class cCaptureLog : public ILog {
public:
    struct tLine {
        uint32_t level;
        std::string text; // the assembled line without its newline
    };

    cCaptureLog();
    ~cCaptureLog() override;

    const std::vector<tLine>& lines() const { return recorded; }
    bool contains(const std::string& fragment) const;
    size_t count(const std::string& fragment) const;
    void clear() { recorded.clear(); }
    std::string all() const;

protected:
    void beginLine(uint32_t level) override;
    void writePiece(const char* text, uint32_t length) override;
    void endLine(uint32_t level) override;

private:
    std::vector<tLine> recorded;
    std::string current;
    ILog* previous;
};

// Installs a capture log for one scope: `LogScope log;` then `log->contains(...)`.
class LogScope {
public:
    LogScope() : capture(new cCaptureLog()) {}
    ~LogScope() { delete capture; }
    cCaptureLog* operator->() { return capture; }
    cCaptureLog& operator*() { return *capture; }

private:
    cCaptureLog* capture;
};
