/*
 * Keeps a TCP link to a race-control station and translates between its UTF-8 lines and the game's
 * one-byte character codes. connect opens the link; after that step does the traffic: it takes in
 * at most one waiting message, which handleMessage turns into flags, names or leaderboard rows,
 * and then sends the queued results. The getters work on that stored state, so nothing new arrives
 * unless step is called repeatedly. The socket service owns the connection, so the raw pointer
 * goes through liveConnection before use.
 */
#include "network/vyrantremoteclient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "network/gameserver.h"
#include "network/network.h"

namespace {

constexpr uint8_t FIRST_TABLE_CODE = 127;

// Entry i has the code 127 + i.
constexpr uint16_t CODE_TABLE[] = {
    0x00D6, 0x00F6, 0x00E4, 0x00DC, 0x00C4, 0x00FC, 0x00DF, 0x00E8, 0x00E0, 0x00C0, 0x00D9, 0x00E9,
    0x00CC, 0x00B0, 0x00F9, 0x00C8, 0x00ED, 0x00BF, 0x00E1, 0x00DA, 0x00D1, 0x00C9, 0x00D3, 0x00C1,
    0x00CD, 0x00F1, 0x00FA, 0x00F3, 0x00A1, 0x00BA, 0x00A0, 0x00D4, 0x00F4, 0x00EA, 0x00EE, 0x00E7,
    0x00CA, 0x00E2, 0x00FB, 0x0130, 0x015F, 0x015E, 0x011F, 0x00C7, 0x0131, 0x011E, 0x2026, 0x0143,
    0x0105, 0x0107, 0x015B, 0x017C, 0x0141, 0x015A, 0x0104, 0x0118, 0x0106, 0x017B, 0x0142, 0x0144,
    0x017A, 0x0119, 0x0179, 0x0151, 0x0171, 0x0150, 0x0170,
};
constexpr size_t CODE_TABLE_SIZE = sizeof(CODE_TABLE) / sizeof(CODE_TABLE[0]);
// With 67 entries the codes run from 127 to 193, which fits a byte; 194 to 255 stand for no
// character.
static_assert(CODE_TABLE_SIZE == 67);

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

cNetwork* socketService()
{
    return kernelService<cNetwork>(ClassID::NETWORK);
}

// One code point from UTF-8; a malformed sequence yields the replacement
// character and moves on by one byte.
uint32_t decodeUtf8(const uint8_t*& p)
{
    uint8_t lead = *p++;
    if (lead < 0x80) return lead;
    int32_t extra;
    // minimum is the smallest code point that needs this many bytes; it exposes overlong forms
    // such as C0 AF, which decodes to 0x2F although that fits one byte.
    uint32_t cp, minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return REPLACEMENT_CHARACTER;
    }
    // A second pointer reads ahead, so that p passes the continuation bytes only once the whole
    // sequence is accepted. The bytes C3 96 give 0x03 << 6 | 0x16 = 0xD6.
    const uint8_t* q = p;
    for (int32_t i = 0; i < extra; ++i, ++q) {
        if ((*q & 0xC0) != 0x80) return REPLACEMENT_CHARACTER; // also stops at the terminating zero
        cp = (cp << 6) | (*q & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return REPLACEMENT_CHARACTER;
    p = q;
    return cp;
}

// Looks the UTF-16 unit up in the table first; a unit not found there keeps just its low seven
// bits. ASCII letters therefore stay as they are, while 0x20AC becomes 0x2C, a comma, and 0x0100
// becomes 0, which ends the text in raceControlTextToCodes.
uint8_t toCode(uint16_t unit)
{
    for (size_t i = 0; i < CODE_TABLE_SIZE; ++i)
        if (CODE_TABLE[i] == unit) return uint8_t(FIRST_TABLE_CODE + i);
    return uint8_t(unit & 0x7F);
}

// Three bytes are the most this needs, because its input is a table entry or a code below 127;
// 0x2026 becomes E2 80 A6.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

size_t utf8Length(uint32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

std::string raceControlTextToCodes(const char* utf8)
{
    std::string codes;
    if (!utf8) return codes;
    // Counted in UTF-16 units, so a character beyond the first plane takes two.
    uint16_t units[cVyrantRemoteClient::MAX_TEXT];
    size_t nUnit = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
    while (*p) {
        uint32_t cp = decodeUtf8(p);
        if (cp >= 0x10000) {
            if (nUnit + 2 > cVyrantRemoteClient::MAX_TEXT) break;
            cp -= 0x10000;
            units[nUnit++] = uint16_t(0xD800 + (cp >> 10));
            units[nUnit++] = uint16_t(0xDC00 + (cp & 0x3FF));
        } else {
            if (nUnit + 1 > cVyrantRemoteClient::MAX_TEXT) break;
            units[nUnit++] = uint16_t(cp);
        }
    }
    for (size_t i = 0; i < nUnit; ++i) {
        uint8_t code = toCode(units[i]);
        if (code == 0) break; // the text ends at its first zero
        codes += char(code);
    }
    return codes;
}

std::string raceControlCodesToText(const char* codes)
{
    std::string text;
    if (!codes) return text;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(codes); *p; ++p) {
        uint32_t cp = *p;
        if (cp >= FIRST_TABLE_CODE) {
            size_t entry = cp - FIRST_TABLE_CODE;
            if (entry >= CODE_TABLE_SIZE) continue; // no character has this code
            cp = CODE_TABLE[entry];
        }
        // MAX_TEXT counts bytes here, and the test comes before the append so that a multi-byte
        // character is never cut in two.
        if (text.size() + utf8Length(cp) > cVyrantRemoteClient::MAX_TEXT) break;
        appendUtf8(text, cp);
    }
    return text;
}

cVyrantRemoteClient::cVyrantRemoteClient()
{
    classId = ClassIDs::REMOTE_CLIENT;
}

// The connection belongs to the socket service, which closes what is left.
cVyrantRemoteClient::~cVyrantRemoteClient() = default;

// Forgets a connection that the socket service no longer holds, or when the service itself is
// gone, so that no caller uses a stale pointer.
cConnection* cVyrantRemoteClient::liveConnection()
{
    cNetwork* network = socketService();
    if (connection && (!network || !network->hasConnection(connection))) connection = nullptr;
    return connection;
}

int32_t cVyrantRemoteClient::connect(const char* host)
{
    cNetwork* network = socketService();
    if (!network) {
        KLOG_ERR(MODULE_NETWORK, "cVyrantRemoteClient::connect", "No socket service!");
        return 0;
    }
    // A second connect replaces the first link instead of leaving it open.
    if (liveConnection()) network->closeConnection(connection);
    connection = network->initConnection(host, RACE_CONTROL_PORT, CONNECTION_MODE_TCP);
    return connection ? connection->getState() : 0;
}

// Reading consumes the flag: a restart order is reported once, then 0 until the next such message.
// getFinish works the same way, while isStarted and isPanic leave their flags standing.
uint8_t cVyrantRemoteClient::getRestart()
{
    uint8_t flag = restartFlag;
    restartFlag = 0;
    return flag;
}

uint8_t cVyrantRemoteClient::getFinish()
{
    uint8_t flag = finishFlag;
    finishFlag = 0;
    return flag;
}

void cVyrantRemoteClient::step()
{
    cNetwork* network = socketService();
    if (!network) return;
    network->resolve();
    cConnection* c = liveConnection();
    // Results queued while the link is not yet up stay in pendingResults, because this return
    // comes before the loop that sends and clears them.
    if (!c || c->getState() != CONNECTION_CONNECTED) return;

    if (c->getReceiveQueueSize(CLIENT_RACE_CONTROL) > 0) {
        // The station's zero is not trusted: one is added after the payload.
        std::vector<char> message(size_t(c->getReceiveQueueElementSize(CLIENT_RACE_CONTROL)) + 1, '\0');
        c->receiveData(CLIENT_RACE_CONTROL, message.data());
        handleMessage(message.data());
    }

    for (const tResult& result : pendingResults) {
        std::string text = raceControlCodesToText(result.text.c_str());
        // The first snprintf only measures. The second needs length + 1 bytes for its terminating
        // zero, which lands on the string's own terminator.
        int32_t length = std::snprintf(nullptr, 0, " %s %f %d\n", text.c_str(), double(result.value), uid);
        if (length < 0) continue;
        std::string line(size_t(length), '\0');
        std::snprintf(line.data(), line.size() + 1, " %s %f %d\n", text.c_str(), double(result.value), uid);
        sendText(c, line);
    }
    pendingResults.clear();
}

// Messages are told apart by their beginning, with case, so panic and nopanic or Leaderboard and
// leaderboard start do not collide. The offsets added to text skip the prefix: 10 for the uid, 12
// for a name and 13 for a row. Text that matches nothing is ignored.
void cVyrantRemoteClient::handleMessage(const char* text)
{
    if (startsWith(text, "start")) {
        startFlag = 1;
    } else if (startsWith(text, "panic")) {
        panicFlag = 1;
    } else if (startsWith(text, "nopanic")) {
        panicFlag = 0;
    } else if (startsWith(text, "restart")) {
        restartFlag = 1;
    } else if (startsWith(text, "your uid: ")) {
        int32_t value = 0;
        if (std::sscanf(text + 10, "%d", &value) == 1) uid = value;
    } else if (startsWith(text, "player0Name:")) {
        playerName[0] = raceControlTextToCodes(text + 12);
    } else if (startsWith(text, "player1Name:")) {
        playerName[1] = raceControlTextToCodes(text + 12);
    } else if (startsWith(text, "FINISH")) {
        finishFlag = 1;
    } else if (startsWith(text, "Leaderboard: ")) {
        // Rows beyond the ninth are dropped until a leaderboard start message sets the count back
        // to 0.
        if (leaderboardCount < MAX_LEADERBOARD_ROWS) addLeaderboardRow(text + 13);
    } else if (startsWith(text, "leaderboard start:")) {
        leaderboardCount = 0;
        for (tRow& row : leaderboard) {
            row.hasName = false;
            row.name.clear();
        }
        KLOG_DBG(MODULE_NETWORK, "cVyrantRemoteClient::step", DBG_0, "Leaderboard reset");
    }
}

// Expects room in the table, which handleMessage has checked. From "3. Bob : 71.5" the spaces at 2
// and 6 enclose the name Bob, the first colon followed by a space gives the time 71.5, and the
// leading number gives position 3. A part that is absent leaves its default: no name, time 0 or
// position 0.
void cVyrantRemoteClient::addLeaderboardRow(const char* utf8)
{
    std::string t = raceControlTextToCodes(utf8);
    tRow& row = leaderboard[leaderboardCount];
    row = tRow();
    size_t first = t.find(' ');
    size_t second = first == std::string::npos ? first : t.find(' ', first + 1);
    if (second != std::string::npos) {
        // The row keeps at most 63 characters of a name; the rest is cut.
        row.name = t.substr(first + 1, std::min(second - first - 1, MAX_LEADERBOARD_NAME));
        row.hasName = true;
    }
    size_t colon = t.find(": ");
    if (colon != std::string::npos) {
        if (std::sscanf(t.c_str() + colon + 2, "%f", &row.time) != 1) row.time = 0.0f;
    }
    if (std::sscanf(t.c_str(), "%d.", &row.position) != 1) row.position = 0;
    if (t.find(":-PLAYER-:") != std::string::npos) {
        playerRow = leaderboardCount;
        row.name = "YOU";
        row.hasName = true;
    }
    ++leaderboardCount;
}

void cVyrantRemoteClient::sendText(cConnection* c, const std::string& text)
{
    c->sendData(CLIENT_RACE_CONTROL, text.c_str(), uint16_t(text.size() + 1));
}

// The pointer is valid only until that name is next assigned.
const char* cVyrantRemoteClient::getPlayerName(uint8_t index)
{
    return index < 2 ? playerName[index].c_str() : nullptr;
}

void cVyrantRemoteClient::setPlayerName(const char* name)
{
    auto* gameServer = kernelService<cGameServer>(ClassID::GAME_SERVER);
    if (!gameServer) return;
    uint8_t userId = gameServer->getUserId();
    if (userId < 2) playerName[userId] = name ? name : "";
}

void cVyrantRemoteClient::addResult(const char* text, float value)
{
    pendingResults.push_back({text ? text : "", value});
}

const char* cVyrantRemoteClient::getLeaderboardName(uint8_t row)
{
    if (row >= MAX_LEADERBOARD_ROWS || !leaderboard[row].hasName) return nullptr;
    return leaderboard[row].name.c_str();
}

int32_t cVyrantRemoteClient::getLeaderboardPosition(uint8_t row)
{
    return row < MAX_LEADERBOARD_ROWS ? leaderboard[row].position : 0;
}

float cVyrantRemoteClient::getLeaderboardTime(uint8_t row)
{
    return row < MAX_LEADERBOARD_ROWS ? leaderboard[row].time : 0.0f;
}

// Sends the line at most once per object. It goes out with uid -1 if the station has not assigned
// one yet; the longest line has 20 characters and fits the buffer.
void cVyrantRemoteClient::sendReady()
{
    if (readySent) return;
    cConnection* c = liveConnection();
    if (!c || c->getState() == CONNECTION_FAILED) return;
    char line[32];
    std::snprintf(line, sizeof line, " Ready: %d\n", uid);
    sendText(c, line);
    readySent = 1;
}

cBase* createRemoteClient()
{
    return new cVyrantRemoteClient();
}
