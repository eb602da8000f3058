/*
 * Fetches a file over HTTP/1.0 in small steps, driven by repeated calls to resolve(). cHttpClient
 * checks the names, has the socket service open a connection and hands both to a task. The task
 * waits until the connection is up, sends one GET, then gathers received chunks in a buffer from
 * which it first cuts header lines and later writes body bytes to the temporary file. A complete
 * body is renamed to its destination, and an error ends the task in STATE_NOT_FOUND. The task and
 * its connection can go away in either order, because each clears the other's pointer to it.
 */
#include "network/httpclient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"
#include "network/httpconnection.h"
#include "network/network.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

constexpr size_t MAX_TEMPORARY_NAME = 1023;
// The request goes out as one chunk of the socket service.
constexpr size_t MAX_REQUEST_PATH = 1023;
// A header larger than this is not an answer we can use.
constexpr size_t MAX_HEADER_BYTES = 16 * 1024;
constexpr size_t MAX_HEADER_LINES = 128;

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

cWin32FileManager* fileManager()
{
    return kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
}

// The request line carries the path as it is: no blank or control character
// may change what is asked for.
bool isSafeRequestPath(const char* path)
{
    // A blank would end the path early in the request line, and a CR LF would start a new header
    // line: "/a b" is refused, "/a%20b" passes.
    if (!path || !*path || std::strlen(path) > MAX_REQUEST_PATH) return false;
    for (const char* c = path; *c; ++c)
        if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7F) return false;
    return true;
}

// The destination stays inside the download folder: relative, without a
// drive and without a ".." step.
bool isSafeDestination(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    std::string text(name);
    // Both separators count, so "a\..\b" is split just like "a/../b".
    std::replace(text.begin(), text.end(), '\\', '/');
    size_t start = 0;
    // Compares whole steps only: "a/../b" is refused at its second step, while "a..b" is one step
    // and passes.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    // A trailing separator would name a folder, not a file. The text is not empty here, so back()
    // is valid.
    return text.back() != '/';
}

} // namespace

std::string cHttpDownload::temporaryNameFor(const char* path)
{
    // "/cars/a.bin" becomes "_cars_a.bin.content.temp". The name depends on the path alone, so a
    // later task for the same path finds the part left by an earlier one.
    std::string name(path ? path : "");
    std::replace(name.begin(), name.end(), '\\', '_');
    std::replace(name.begin(), name.end(), '/', '_');
    name += ".content.temp";
    // The suffix has 13 characters, so a path of more than 1010 loses the end of it.
    if (name.size() > MAX_TEMPORARY_NAME) name.resize(MAX_TEMPORARY_NAME);
    return name;
}

cHttpDownload::cHttpDownload(cHttpConnection* connection, const char* path, const char* destination)
    : connection(connection), path(path ? path : ""), destination(destination ? destination : "")
{
    classId = CLASS_ID;
    // The connection's destructor writes null through this pointer, which is how the task learns
    // that the connection is gone.
    if (connection) connection->watch = &this->connection;
}

cHttpDownload::~cHttpDownload()
{
    // When the task goes first, the connection must not write into its freed memory later.
    if (connection) connection->watch = nullptr;
    closeFile();
}

void cHttpDownload::closeFile()
{
    // Can be called repeatedly: the pointer is cleared below, so a second call does nothing.
    // Without a file manager the task closes and deletes the file itself.
    if (!file) return;
    if (cWin32FileManager* files = fileManager()) {
        files->closeFile(file);
    } else {
        file->close();
        delete file;
    }
    file = nullptr;
}

void cHttpDownload::fail()
{
    // The temporary file stays on disk and the connection stays open until release().
    state = STATE_NOT_FOUND;
    closeFile();
}

bool cHttpDownload::resolve()
{
    // The step reports success even when the download failed; users must look at getState(). In
    // the two final states nothing more happens here.
    valid = 1;
    if (state == STATE_NEW) {
        if (connection && connection->getState() == CONNECTION_CONNECTED) sendRequest();
    } else if (state == STATE_REQUESTING) {
        // Body bytes that arrive together with the end of the header stay in the buffer until the
        // next step.
        takeChunks();
        // A step either reads the header or handles the body.
        if (!headerComplete)
            parseHeader();
        else
            handleBody();
    }
    return true;
}

void cHttpDownload::sendRequest()
{
    const char* method = "cHttpDownload::resolve";
    temporaryName = temporaryNameFor(path.c_str());
    cWin32FileManager* files = fileManager();
    // Append mode keeps the part already on disk, and the size read below tells where to resume.
    file = files ? files->openBinaryFile(temporaryName.c_str(), FILE_APPEND) : nullptr;
    if (!file) {
        KLOG_ERR(MODULE_NETWORK, method, "cannot open the download file <%s>", temporaryName.c_str());
        fail();
        return;
    }
    resumeFrom = file->getSize();
    std::string request = "GET " + path + " HTTP/1.0\r\n";
    // With 500 bytes on disk the line is "Range: bytes=500-", asking for everything from offset
    // 500 to the end.
    if (resumeFrom > 0) {
        char range[64];
        std::snprintf(range, sizeof range, "Range: bytes=%d-\r\n", int32_t(resumeFrom));
        request += range;
    }
    request += "\r\n\r\n";
    // A path of at most 1023 characters keeps the whole request below 1100 bytes, so the 16-bit
    // size cannot overflow.
    connection->sendData(CLIENT_HTTP, request.data(), uint16_t(request.size()));
    headerLines.clear();
    headerComplete = 0;
    state = STATE_REQUESTING;
}

void cHttpDownload::takeChunks()
{
    if (!connection || connection->getState() != CONNECTION_CONNECTED) return;
    std::vector<uint8_t> chunk;
    while (connection->getReceiveQueueSize(CLIENT_HTTP) > 0) {
        // receiveData copies the whole front chunk without knowing the capacity, so the vector
        // must have the exact size first.
        chunk.resize(connection->getReceiveQueueElementSize(CLIENT_HTTP));
        connection->receiveData(CLIENT_HTTP, chunk.data());
        buffer.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
}

void cHttpDownload::parseHeader()
{
    const char* method = "cHttpDownload::resolve";
    while (!headerComplete && state == STATE_REQUESTING) {
        // Only complete lines are taken. After "HTTP/1.0 200 OK\r\nContent-Le" the first line is
        // examined and "Content-Le" waits for more bytes.
        size_t end = buffer.find("\r\n");
        if (end == std::string::npos) {
            // Bounds the unfinished line still in the buffer; the number of finished lines has its
            // own limit below.
            if (buffer.size() > MAX_HEADER_BYTES) {
                KLOG_ERR(MODULE_NETWORK, method, "answer header of <%s> too long", path.c_str());
                fail();
            }
            return;
        }
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        if (headerLines.size() >= MAX_HEADER_LINES) {
            KLOG_ERR(MODULE_NETWORK, method, "answer header of <%s> has too many lines", path.c_str());
            fail();
            return;
        }
        headerLines.push_back(line);
        if (!examineLine(line)) return;
    }
}

// False when the line ended the task.
bool cHttpDownload::examineLine(const std::string& line)
{
    const char* method = "cHttpDownload::resolve";
    // The empty line ends the header.
    if (line.empty()) {
        // Counts from zero even when resuming, because the length of a 206 answer covers only the
        // part sent: with 500 of 800 bytes on disk it is 300.
        bodyReceived = 0;
        headerComplete = 1;
        // Status 206 means that the server honoured the range, so the file open for appending
        // simply continues.
        if (resumeFrom > 0 && status != 206) {
            // The server sends the whole file: the part we had is replaced,
            // not extended.
            closeFile();
            cWin32FileManager* files = fileManager();
            file = files ? files->openBinaryFile(temporaryName.c_str(), FILE_WRITE) : nullptr;
            if (!file) {
                KLOG_ERR(MODULE_NETWORK, method, "cannot open the download file <%s>", temporaryName.c_str());
                fail();
                return false;
            }
            resumeFrom = 0;
        }
        return true;
    }
    if (startsWithNoCase(line, "Content-Length:")) {
        char* end = nullptr;
        const char* digits = line.c_str() + std::strlen("Content-Length:");
        long long value = std::strtoll(digits, &end, 10);
        // Rejects a line without digits and values above the signed 32-bit range, so the cast
        // below loses nothing.
        if (end == digits || value < 0 || value > 0x7FFFFFFF) {
            KLOG_ERR(MODULE_NETWORK, method, "bad length line <%s>", line.c_str());
            fail();
            return false;
        }
        contentLength = uint32_t(value);
        hasContentLength = true;
        return true;
    }
    // Header lines other than the status and the length are kept in headerLines but otherwise
    // ignored.
    if (line.compare(0, 4, "HTTP") != 0) return true;
    size_t blank = line.find(' ');
    // "HTTP/1.1 206 Partial Content" gives 206. Without a blank the status keeps its old value,
    // initially 0, which the next test refuses.
    if (blank != std::string::npos) status = int32_t(std::strtol(line.c_str() + blank + 1, nullptr, 10));
    // Redirects such as 301 end the task too, since they are not followed.
    if (line.find("404 Not Found") != std::string::npos || status < 200 || status > 299) {
        // An error page must not become the file.
        KLOG_ERR(MODULE_NETWORK, method, "<%s> answered <%s>", path.c_str(), line.c_str());
        fail();
        return false;
    }
    return true;
}

void cHttpDownload::handleBody()
{
    // Tested before writing, so the step after the one that wrote the last byte finishes the task.
    // A length of 0 finishes here as well and never reaches the division below.
    if (hasContentLength && bodyReceived == contentLength) {
        finish();
        return;
    }
    // Without a length, HTTP/1.0 ends the body by closing the connection.
    if (!hasContentLength && !connection) {
        finish();
        return;
    }
    // With a length of 300, 250 bytes received and 80 in the buffer, 50 are written and the other
    // 30 are dropped.
    uint32_t n = uint32_t(std::min<size_t>(buffer.size(), 0x7FFFFFFF));
    // Bytes past the announced length are not part of the file.
    if (hasContentLength) n = std::min(n, contentLength - bodyReceived);
    if (n > 0) {
        // A full disk must end the task in its error state, with the part kept
        // for a later resume, never as a finished and truncated file.
        const uint32_t written = file ? file->write(buffer.data(), n) : 0;
        bodyReceived += written;
        if (hasContentLength) progress = float(bodyReceived) / float(contentLength);
        if (written != n) {
            KLOG_ERR(MODULE_NETWORK, "cHttpDownload::resolve", "cannot write <%s>: %u of %u bytes written",
                     temporaryName.c_str(), written, n);
            buffer.clear();
            fail();
            return;
        }
        file->flush();
    }
    buffer.clear();
}

void cHttpDownload::finish()
{
    // The file must be closed before it is renamed, so that all its data is out and no handle
    // holds it.
    closeFile();
    cWin32FileManager* files = fileManager();
    // The names go through the same rules as an open: "\" becomes "/", case is matched.
    std::string from =
        platform::resolvePath((files ? files->resolveName(temporaryName.c_str()) : temporaryName).c_str());
    std::string to = platform::resolvePath((files ? files->resolveName(destination.c_str()) : destination).c_str());
    if (!platform::renameFile(from.c_str(), to.c_str())) {
        KLOG_ERR(MODULE_NETWORK, "cHttpDownload::resolve", "cannot move <%s> to <%s>", from.c_str(), to.c_str());
        // The file is already closed, so setting the state is enough. The temporary file keeps the
        // complete body.
        state = STATE_NOT_FOUND;
        return;
    }
    progress = 1.0f;
    state = STATE_DONE;
}

cHttpClient::cHttpClient() : host(duplicateString(""))
{
    classId = ClassIDs::HTTP_CLIENT;
}

cHttpClient::~cHttpClient()
{
    delete[] host;
}

void cHttpClient::setHost(const char* text)
{
    // Copied before the old text is freed, so that the caller may pass the result of getHost().
    char* copy = duplicateString(text);
    delete[] host;
    host = copy;
}

cHttpDownload* cHttpClient::download(const char* requestPath, const char* destination)
{
    const char* method = "cHttpClient::download";
    if (!isSafeRequestPath(requestPath)) {
        KLOG_ERR(MODULE_NETWORK, method, "refused request path <%s>", requestPath ? requestPath : "");
        return nullptr;
    }
    if (!isSafeDestination(destination)) {
        KLOG_ERR(MODULE_NETWORK, method, "refused destination <%s>", destination ? destination : "");
        return nullptr;
    }
    // The service is read from its slot at each use: the client outlives it.
    auto* network = kernelService<cNetwork>(ClassID::NETWORK);
    if (!network || !host || !*host) {
        KLOG_ERR(MODULE_NETWORK, method, "no network or no host for <%s>", requestPath);
        return nullptr;
    }
    // The connection may still be connecting; the task sends nothing until resolve() finds it
    // connected. All the checks come first, so a refusal leaves no connection to close.
    cHttpConnection* connection = network->openHttpConnection(host, port);
    if (!connection) return nullptr;
    // The caller must give the task back through release(), because deleting it alone does not
    // close the connection.
    return new cHttpDownload(connection, requestPath, destination);
}

void cHttpClient::release(cHttpDownload* task)
{
    if (!task) return;
    auto* network = kernelService<cNetwork>(ClassID::NETWORK);
    // Skipped when the connection has already been deleted, as the task's pointer is then null.
    if (task->getConnection() && network) network->closeConnection(task->getConnection());
    delete task;
}

cBase* createHttpClient()
{
    return new cHttpClient();
}
