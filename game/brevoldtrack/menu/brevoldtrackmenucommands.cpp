/*
 * Matches typed keys against a list of words and calls a word's callback when its last character
 * arrives. Words are registered first; each key is then turned into a character and offered to
 * every command. No typed text is stored: each command's own progress is the state kept between
 * keys.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenucommands.h"

#include "implementation/kernel/log.h"

// Letters come out in upper case, so a word with lower-case letters can never complete. Zero means
// the key has no character.
char cBrevoldTrackTypedCommands::characterOfKey(uint32_t key)
{
    if (key >= 2 && key <= 10) return char('1' + (key - 2));
    if (key >= 16 && key <= 25) return "QWERTYUIOP"[key - 16];
    if (key >= 30 && key <= 38) return "ASDFGHJKL"[key - 30];
    if (key >= 44 && key <= 50) return "ZXCVBNM"[key - 44];
    switch (key) {
    case 11: return '0';
    case 13: return '=';
    case 39: return ';';
    case 41: return '`';
    case 83: return '.';
    default: return 0;
    }
}

// Duplicate words are accepted and each fires; context and argument must stay valid while the
// command is listed.
bool cBrevoldTrackTypedCommands::addTypedCommand(const char* word, tCallback callback, void* context, void* argument)
{
    static const char* method = "cBrevoldTrackMenuScript::addTypedCommand";
    if (!word || !word[0] || !callback) {
        KLOG_WRN(MODULE_GAME, method, "A typed command needs a word and a callback");
        return false;
    }
    if (commands.size() >= MAX_COMMANDS) {
        KLOG_WRN(MODULE_GAME, method, "No room for the typed command <%s>", word);
        return false;
    }
    tTypedCommand command;
    command.word = word;
    command.context = context;
    command.argument = argument;
    command.callback = callback;
    commands.push_back(std::move(command));
    return true;
}

void cBrevoldTrackTypedCommands::feedTypedCommands(uint32_t key)
{
    // Only the low 12 bits count: 0x1010 becomes 16, which is Q.
    const char typed = characterOfKey(key & 0xFFFu);
    // Keys without a character leave the progress untouched.
    if (!typed) return;
    // A callback may not change the list: the commands are fed by index.
    for (size_t i = 0; i < commands.size(); ++i) {
        tTypedCommand& command = commands[i];
        if (command.progress < command.word.size() && command.word[command.progress] == typed) {
            ++command.progress;
            if (command.progress == command.word.size()) {
                // Reset before the call, so the word can be typed again.
                command.progress = 0;
                command.callback(command.context, command.argument);
            }
        } else {
            command.progress = 0;
        }
    }
}
