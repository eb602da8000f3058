#pragma once
#include <cstdint>

struct tCueConfig;
class cSoundXmlLoader;

// What the sound service needs of the per-cue settings file ("sound.xml").
// Without one, instances get no settings.
class ISoundCueSettings {
public:
    virtual ~ISoundCueSettings() = default;
    virtual bool load(const char* fileName) = 0;
    // Replaces every record: pointers found before must be looked up again.
    virtual bool reload() = 0;
    virtual bool isLoaded() const = 0;
    virtual const tCueConfig* find(const char* cueName) const = 0;
};

// The settings read by the "sound.xml" loader.
class cSoundXmlCueSettings : public ISoundCueSettings {
public:
    cSoundXmlCueSettings();
    ~cSoundXmlCueSettings() override;
    bool load(const char* fileName) override;
    bool reload() override;
    bool isLoaded() const override;
    const tCueConfig* find(const char* cueName) const override;

private:
    cSoundXmlLoader* loader;
};

// What the sound service needs of the music player (Ogg Vorbis streamed
// through one streaming wave). Without one, the music operations do nothing
// and the engine's stream reads deliver silence.
class ISoundMusic {
public:
    virtual ~ISoundMusic() = default;
    // Main thread, with the service's calls serialised.
    virtual void addToPlaylist(const char* name) = 0;
    virtual void playNextInPlaylist() = 0;
    virtual void clearPlaylist() = 0;
    virtual void playMusic(const char* name, bool fade) = 0;
    virtual void stopMusic() = 0;
    // After a successful initialise, and before the engine shuts down.
    virtual void start() = 0;
    virtual void shutdown() = 0;
    // The global or music volume changed: the music wave plays at music x global.
    virtual void volumesChanged(float global, float music) = 0;
    // Work thread: one fade step when a music change is requested, serialised
    // with the main thread's calls.
    virtual bool fadeRequested() = 0;
    virtual void fadeStep() = 0;
    // The engine's read of the streaming wave, inside its work call: bytes from
    // the decoded stream, or silence (false).
    virtual bool readStream(void* buffer, uint32_t bytes) = 0;
};
