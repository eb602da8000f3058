#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/base/nodestate.h"

class cHttpConnection;
class IBinaryFile;

// One file fetched over HTTP/1.0 into "<path>.content.temp" in the download
// folder (the file manager's root), resumed with a byte range when that file
// already holds a part, and renamed to its destination when complete.
class cHttpDownload : public tNodeState<IDependencyNode> {
public:
    enum : int32_t {
        STATE_NEW = 0,
        STATE_REQUESTING = 1,
        STATE_DONE = 2,
        STATE_NOT_FOUND = 3, // also every other answer or local failure that ends the task
    };
    static constexpr ClassID CLASS_ID = ClassID(108);

    cHttpDownload(cHttpConnection* connection, const char* path, const char* destination);
    ~cHttpDownload() override;
    cHttpDownload(const cHttpDownload&) = delete;
    cHttpDownload& operator=(const cHttpDownload&) = delete;
    void print() override {}

    // Its user links the task into the graph.
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    virtual float getProgress() { return progress; }
    virtual int32_t getState() { return state; }

    // Null once the socket service has closed it.
    cHttpConnection* getConnection() const { return connection; }
    const std::string& getTemporaryName() const { return temporaryName; }
    const std::vector<std::string>& getHeaderLines() const { return headerLines; }

    // The temporary name of a request path: separators become underscores.
    static std::string temporaryNameFor(const char* path);

private:
    void sendRequest();
    void takeChunks();
    void parseHeader();
    bool examineLine(const std::string& line);
    void handleBody();
    void finish();
    void fail();
    void closeFile();

    cHttpConnection* connection;
    uint8_t headerComplete = 0;
    std::vector<std::string> headerLines;
    IBinaryFile* file = nullptr;
    uint32_t contentLength = 0;
    uint32_t bodyReceived = 0;
    std::string path;
    std::string destination;
    std::string temporaryName;
    std::string buffer;
    float progress = 0.0f;
    int32_t state = STATE_NEW;
    uint32_t resumeFrom = 0;
    int32_t status = 0; // of the answer's status line
    bool hasContentLength = false;
};

// Downloads from one configured host. The tasks it makes are the caller's to
// link, step and hand back through `release`.
class cHttpClient : public cBase {
public:
    cHttpClient();
    ~cHttpClient() override;
    cHttpClient(const cHttpClient&) = delete;
    cHttpClient& operator=(const cHttpClient&) = delete;
    void print() override {}

    virtual void setHost(const char* text);
    // Null when the request path or the destination is not acceptable or the
    // host cannot be resolved.
    virtual cHttpDownload* download(const char* requestPath, const char* destination);
    virtual void release(cHttpDownload* task);

    const char* getHost() const { return host; }
    // Port 80 unless a setting (or a test) says otherwise.
    void setPort(uint16_t value) { port = value; }

private:
    char* host;
    uint16_t port = 80;
};

cBase* createHttpClient();
