#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "implementation/kernel/log.h"

// A logger that records every line instead of printing it, installed as the
// global logger for the fixture's lifetime. Tests that expect an error assert
// on the recorded text. Threads may log at the same time: each assembles its
// own line, and whole lines are recorded one at a time.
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
    void clear()
    {
        std::lock_guard<std::mutex> guard(recordLock);
        recorded.clear();
    }
    std::string all() const;

protected:
    void beginLine(uint32_t level) override;
    void writePiece(const char* text, uint32_t length) override;
    void endLine(uint32_t level) override;

private:
    std::vector<tLine> recorded;
    mutable std::mutex recordLock;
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
