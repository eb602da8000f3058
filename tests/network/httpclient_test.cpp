/*
 * Plays a web server by hand on a loopback socket and checks what the download client requests,
 * writes to disk and reports. Client and server share one thread, so a download moves on while the
 * test turns the network service and the task. A test normally calls start(), which begins the
 * download, accepts the connection and returns the request, then feeds the response through
 * answer() and pumps until the expected state shows. The folder outlives a single download, so a
 * second task can resume from the part that the first one left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/pc/binaryfile.h"
#include "kernel/win32/filemanager.h"
#include "network/gameserver.h"
#include "network/httpclient.h"
#include "network/httpconnection.h"
#include "network/network.h"
#include "network/networkinit.h"
#include "platform/net/sockets.h"
#include "platform/os/clock.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

uint32_t loopback()
{
    uint32_t address = 0;
    platform::netParseDotted("127.0.0.1", address);
    return address;
}

// A socket service, a file manager rooted in a fresh folder and a plain
// listening socket that plays the web server by hand.
class HttpClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        network = new cNetwork();
        setKernelService(ClassID::NETWORK, network);
        files = new cWin32FileManager();
        files->setRootDirectory(folder.path().c_str());
        setKernelService(ClassID::FILE_MANAGER, files);
        listener = platform::netSocket(true);
        // Port 0 lets the system pick a free port; netBoundPort reads the choice back for the
        // client below.
        ASSERT_TRUE(platform::netBind(listener, loopback(), 0));
        ASSERT_TRUE(platform::netListen(listener, 4));
        // The accept is polled on the same thread that turns the client, so a blocking one would
        // stop both sides.
        platform::netSetNonBlocking(listener);
        client.setHost("127.0.0.1");
        client.setPort(platform::netBoundPort(listener));
    }
    // The task goes first, while the network and file services it works with are still registered.
    // The services are then unset before they are deleted, so the context is not left with
    // pointers to dead objects.
    void TearDown() override
    {
        if (task) client.release(task);
        if (peer >= 0) platform::netClose(peer);
        platform::netClose(listener);
        setKernelService(ClassID::NETWORK, nullptr);
        setKernelService(ClassID::FILE_MANAGER, nullptr);
        delete network;
        delete files;
        destroyKernelContext();
    }

    // One turn of the client side: the network service first, then the task, which may be null
    // between downloads.
    void pass()
    {
        network->resolve();
        if (task) task->resolve();
    }
    // Checks the condition after a pass, so at least one pass runs even if it already holds. It
    // gives up after 400 passes, at least 0.4 seconds of sleeping, and returns false so that the
    // caller can fail the test instead of hanging.
    bool pumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400; ++i) {
            pass();
            if (done()) return true;
            platform::sleepMilliseconds(1);
        }
        return false;
    }

    // Starts the download and answers until the request is in; returns it.
    std::string start(const char* path = "/a/b.dat", const char* destination = "b.dat")
    {
        task = client.download(path, destination);
        EXPECT_NE(task, nullptr);
        if (!task) return "";
        uint32_t from = 0;
        // The lambda stores the accepted socket in peer as it polls; a negative value means that
        // no connection is waiting yet.
        EXPECT_TRUE(pumpUntil([&] { return (peer = platform::netAccept(listener, from)) >= 0; }));
        std::string request;
        // The request may arrive in pieces, so they are joined until the closing line breaks are
        // in. The client sends three in a row; stopping at two could return before the last one
        // was read.
        EXPECT_TRUE(pumpUntil([&] {
            char buffer[512];
            long got = platform::netRecv(peer, buffer, sizeof buffer);
            if (got > 0) request.append(buffer, size_t(got));
            return request.find("\r\n\r\n\r\n") != std::string::npos;
        }));
        return request;
    }
    // One piece of the answer, then passes until the task has taken it.
    void answer(const std::string& bytes)
    {
        // A short send would make later checks misleading, so the full count is required. The five
        // passes that follow are a fixed allowance and check no state; tests that need a certain
        // state pump for it afterwards.
        ASSERT_EQ(platform::netSend(peer, bytes.data(), bytes.size()), long(bytes.size()));
        for (int i = 0; i < 5; ++i) {
            pass();
            platform::sleepMilliseconds(1);
        }
    }
    // Resetting peer to -1 keeps TearDown from closing the same socket twice.
    void hangUp()
    {
        platform::netClose(peer);
        peer = -1;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(folder.file(name)); }
    std::string content(const std::string& name) { return readWholeFile(folder.file(name)); }

    LogScope log;
    cTempFolder folder;
    cNetwork* network = nullptr;
    cWin32FileManager* files = nullptr;
    // As a member it is destroyed after TearDown, when both services are already deleted.
    cHttpClient client;
    cHttpDownload* task = nullptr;
    int32_t listener = -1;
    int32_t peer = -1;
};

TEST_F(HttpClient, DownloadsThroughTheTemporaryFileAndMovesItInPlace)
{
    // Slashes of either kind become underscores, which turns a request path into one flat file
    // name.
    EXPECT_EQ(cHttpDownload::temporaryNameFor("/a/b.dat"), "_a_b.dat.content.temp");
    EXPECT_EQ(cHttpDownload::temporaryNameFor("\\x\\y"), "_x_y.content.temp");

    EXPECT_EQ(start(), "GET /a/b.dat HTTP/1.0\r\n\r\n\r\n");
    EXPECT_EQ(task->getTemporaryName(), "_a_b.dat.content.temp");
    EXPECT_EQ(task->getState(), cHttpDownload::STATE_REQUESTING);
    // The header is split inside a line; the body starts in the same read as its end.
    answer("HTTP/1.0 200 OK\r\nContent-Le");
    // One line so far: the status line is complete, while "Content-Le" still waits for its line
    // break.
    EXPECT_EQ(task->getHeaderLines().size(), 1u);
    answer("ngth: 6\r\n\r\nabc");
    // Three of the six announced bytes have arrived: 3 / 6 = 0.5.
    EXPECT_FLOAT_EQ(task->getProgress(), 0.5f);
    EXPECT_EQ(content("_a_b.dat.content.temp"), "abc");
    answer("def");
    hangUp();
    ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_DONE; }));
    EXPECT_FLOAT_EQ(task->getProgress(), 1.0f);
    EXPECT_EQ(content("b.dat"), "abcdef");
    EXPECT_FALSE(exists("_a_b.dat.content.temp"));
    // The blank line that ends the header is counted too: status, length, blank.
    ASSERT_EQ(task->getHeaderLines().size(), 3u);
    EXPECT_EQ(task->getHeaderLines()[1], "Content-Length: 6");
}

TEST_F(HttpClient, AnInterruptedDownloadResumesWithARange)
{
    EXPECT_EQ(start(), "GET /a/b.dat HTTP/1.0\r\n\r\n\r\n");
    answer("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\n");
    answer("abc");
    hangUp();
    // The service closes the connection; the task keeps its part and its state.
    ASSERT_TRUE(pumpUntil([&] { return task->getConnection() == nullptr; }));
    // More passes without a connection must not turn the partial file into a finished one: 3 of 6
    // bytes are there, so the close does not end the body.
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(task->getState(), cHttpDownload::STATE_REQUESTING);
    // Releasing the task leaves its temporary file on disk, and the next download takes its offset
    // from that file.
    client.release(task);
    task = nullptr;
    EXPECT_EQ(content("_a_b.dat.content.temp"), "abc");

    // The part holds 3 bytes, numbered 0 to 2, so the request continues at byte 3.
    EXPECT_EQ(start(), "GET /a/b.dat HTTP/1.0\r\nRange: bytes=3-\r\n\r\n\r\n");
    answer("HTTP/1.0 206 Partial Content\r\nContent-Length: 3\r\n\r\n");
    answer("de");
    // Progress covers the current answer alone: 2 of its 3 bytes, not 5 of the whole 6.
    EXPECT_FLOAT_EQ(task->getProgress(), 2.0f / 3.0f);
    answer("f");
    // The server has not hung up here; reaching the announced length is enough to finish.
    ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_DONE; }));
    EXPECT_EQ(content("b.dat"), "abcdef");
}

// Files on a disk with `room` bytes left: a write takes what fits.
class cFullDiskFile : public cBinaryFile {
public:
    // Keeps a pointer to the manager's counter, so the manager must outlive the files it opens.
    explicit cFullDiskFile(uint32_t* room) : room(room) {}
    uint32_t write(const void* buffer, uint32_t bytes) override
    {
        // With 4 bytes of room, a write of 6 stores 4, returns 4 and leaves 0; a further write
        // returns 0 without reaching the base class.
        const uint32_t n = bytes < *room ? bytes : *room;
        *room -= n;
        return n ? cBinaryFile::write(buffer, n) : 0;
    }

private:
    uint32_t* room;
};
// Hands out files that share one room counter, so what one file writes leaves less for the others.
class cFullDiskFileManager : public cWin32FileManager {
public:
    // The caller gets ownership of the returned file; if opening fails the object is deleted here
    // and null is returned.
    IBinaryFile* openBinaryFile(const char* filename, uint32_t mode) override
    {
        auto* file = new cFullDiskFile(&room);
        if (file->open(resolveName(filename).c_str(), fileModeText(mode))) return file;
        delete file;
        return nullptr;
    }
    // Smaller than the six-byte body in the test below, so that its write falls short.
    uint32_t room = 4;
};

TEST_F(HttpClient, AFailedWriteEndsTheTaskAndKeepsThePart)
{
    cFullDiskFileManager fullDisk;
    fullDisk.setRootDirectory(folder.path().c_str());
    setKernelService(ClassID::FILE_MANAGER, &fullDisk);
    start();
    answer("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\n");
    answer("abcdef");
    hangUp();
    ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_NOT_FOUND; }));
    // The server has closed after sending the whole body, and further passes must still not report
    // success.
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(task->getState(), cHttpDownload::STATE_NOT_FOUND) << "not done with a truncated file";
    EXPECT_TRUE(log->contains("cannot write <_a_b.dat.content.temp>: 4 of 6 bytes written")) << log->all();
    EXPECT_EQ(content("_a_b.dat.content.temp"), "abcd");
    EXPECT_FALSE(exists("b.dat"));
    // The manager is a local variable, so the task is released and the fixture's manager put back
    // before it goes out of scope.
    client.release(task);
    task = nullptr;
    setKernelService(ClassID::FILE_MANAGER, files);
}

TEST_F(HttpClient, ADestinationInAFolderIsNamedAsTheDataWritesIt)
{
    // The folder is created as "Levels" while the download asks for "levels\\new.klf", so both the
    // letter case and the backslash have to be resolved to the existing folder.
    std::filesystem::create_directories(folder.file("Levels"));
    start("/l.klf", "levels\\new.klf");
    answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_DONE; }));
    EXPECT_EQ(content("Levels/new.klf"), "ok");
}

TEST_F(HttpClient, AServerThatIgnoresTheRangeReplacesThePart)
{
    folder.write("_a_b.dat.content.temp", "abc");
    EXPECT_NE(start().find("Range: bytes=3-"), std::string::npos);
    // Status 200 instead of 206 means that the body starts at byte 0. Appending it to the old part
    // would give "abcabcdef".
    answer("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nabcdef");
    ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_DONE; }));
    EXPECT_EQ(content("b.dat"), "abcdef");
}

TEST_F(HttpClient, TheBodyEndsWhereTheServerSaysOrWhereItCloses)
{
    struct tCase {
        const char* what;
        const char* response;
        const char* file;
    };
    const tCase cases[] = {
        {"bytes past the length are not the file's", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
        {"no length: the close ends the body", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nhello", "hello"},
        {"an empty file", "HTTP/1.0 200 OK\r\ncontent-length: 0\r\n\r\n", ""},
    };
    // The cases share one folder, so b.dat from the previous case is still there and has to be
    // replaced: "hello" must give way to the empty file.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        answer(c.response);
        hangUp();
        ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_DONE; }));
        EXPECT_EQ(content("b.dat"), c.file);
        client.release(task);
        task = nullptr;
    }
}

TEST_F(HttpClient, ErrorAnswersEndTheTaskAndKeepThePart)
{
    const char* answers[] = {
        "HTTP/1.0 404 Not Found\r\n\r\nno such file",
        "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops",
        "HTTP/1.0 200 OK\r\nContent-Length: -4\r\n\r\n",
    };
    // The part exists before the first answer and must survive every one of them, so an error text
    // such as "no such file" may not be appended to it.
    folder.write("_a_b.dat.content.temp", "abc");
    for (const char* response : answers) {
        SCOPED_TRACE(response);
        start();
        answer(response);
        // The server still holds the connection open at this point, so the task has to end on the
        // answer itself and not on a close.
        ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_NOT_FOUND; }));
        for (int i = 0; i < 3; ++i) pass();
        EXPECT_EQ(content("_a_b.dat.content.temp"), "abc");
        EXPECT_FALSE(exists("b.dat"));
        client.release(task);
        task = nullptr;
        hangUp();
    }
    // An endless header is not collected.
    start();
    // No line break occurs in these bytes, so not even the first header line can be completed.
    answer(std::string(20000, 'x'));
    ASSERT_TRUE(pumpUntil([&] { return task->getState() == cHttpDownload::STATE_NOT_FOUND; }));
    EXPECT_TRUE(log->contains("too long"));
}

TEST_F(HttpClient, RefusesNamesThatWouldLeaveTheRequestOrTheFolder)
{
    struct tCase {
        const char* path;
        const char* destination;
    };
    // Climbing has to be judged over the whole name: "x/../../b.dat" enters x, returns to the root
    // and then goes one level above it. "folder/" is refused because it names no file.
    const tCase cases[] = {
        {"/a b", "b.dat"},             // a blank would end the request path
        {"/a\r\nHost: evil", "b.dat"}, // a line break would add a header
        {"", "b.dat"},
        {"/a", "../b.dat"},
        {"/a", "x/../../b.dat"},
        {"/a", "x\\..\\..\\b.dat"},
        {"/a", "/etc/b.dat"},
        {"/a", "c:/b.dat"},
        {"/a", ""},
        {"/a", "folder/"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " -> " + c.destination);
        // Clearing the log ties the "refused" message to the current case.
        log->clear();
        EXPECT_EQ(client.download(c.path, c.destination), nullptr);
        EXPECT_TRUE(log->contains("refused")) << log->all();
    }
    // The path has harmless characters, so its length of 1100 is the reason for the null result.
    std::string longPath(1100, 'p');
    EXPECT_EQ(client.download(longPath.c_str(), "b.dat"), nullptr);

    client.setHost(nullptr);
    EXPECT_EQ(client.download("/a", "b.dat"), nullptr);
}

TEST(NetworkInitRows, MakeTheGameServerAndTheHttpClient)
{
    createKernelContext();
    initNetwork();
    cBase* server = getKernelService(ClassID::GAME_SERVER);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->classId, ClassID::GAME_SERVER);
    EXPECT_EQ(static_cast<cGameServer*>(server)->getUserId(), LAN_NO_USER_ID);
    cBase* http = getKernelService(ClassIDs::HTTP_CLIENT);
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->classId, ClassIDs::HTTP_CLIENT);
    shutdownNetwork();
    EXPECT_EQ(getKernelService(ClassID::GAME_SERVER), nullptr);
    EXPECT_EQ(getKernelService(ClassIDs::HTTP_CLIENT), http); // stays, as the start-up table says
    // These two registrations outlast shutdownNetwork, so the test removes them itself before the
    // context goes.
    unregisterKernelClass(ClassIDs::REMOTE_CLIENT);
    unregisterKernelClass(ClassIDs::HTTP_CLIENT);
    destroyKernelContext();
}

} // namespace
