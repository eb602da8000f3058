#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Words typed on the keyboard anywhere in the menu, each running its
// callback when its last letter comes. Every key event is fed to all words
// before the menu does anything else with it.
class cBrevoldTrackTypedCommands {
public:
    using tCallback = void (*)(void* context, void* argument);
    static constexpr size_t MAX_COMMANDS = 255;

    struct tTypedCommand {
        uint8_t progress = 0;
        std::string word;
        void* context = nullptr;
        void* argument = nullptr;
        tCallback callback = nullptr;
    };

    // False (logged) when the list is full or the word is empty.
    bool addTypedCommand(const char* word, tCallback callback, void* context, void* argument);
    // K is the event's key code without its modifier bits.
    void feedTypedCommands(uint32_t key);
    const std::vector<tTypedCommand>& getCommands() const { return commands; }

    // The character a key feeds (upper-case letters, digits and a few
    // signs); 0 for every other key, which leaves the words as they are.
    static char characterOfKey(uint32_t key);

private:
    std::vector<tTypedCommand> commands;
};
