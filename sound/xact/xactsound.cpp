/*
 * Runs the game's sound on an XACT engine: loads settings, wave bank and sound bank, plays cues,
 * places instances in 3D and hands music calls on to a separate player. The directory and bank
 * name are set first, then initialise loads the files and starts a work thread that drives the
 * engine; until that succeeds, most playing calls return without effect. A recursive service lock
 * guards the shared state, while two atomic flags keep the work thread's engine call and a 3D
 * update apart. The engine's stream reads reach the music player through a global pointer, without
 * that lock.
 */
#include "sound/xact/xactsound.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/clock.h"
#include "platform/os/threads.h"
#include "sound/soundhooks.h"
#include "sound/soundxmlloader.h"
#include "sound/xact/xactmusic.h"
#include "sound/xact/xactsoundinstance.h"

using namespace platform;

namespace {

// Gains for 2 source channels times 8 output channels; the delay array takes 16 / 2 = 8 entries,
// one for an output channel.
constexpr uint32_t DSP_MATRIX_FLOATS = 16;
constexpr uint32_t DSP_SOURCE_CHANNELS = 2;
// Counts the terminator, hence the "%.255s" in the paths that initialise builds.
constexpr size_t NAME_BUFFER = 256;
// The position is the volume kind: initialise stores the category ids in this order and setVolume
// picks them by kind, so the order must agree with VOLUME_GLOBAL, VOLUME_DEFAULT and VOLUME_MUSIC.
const char* const CATEGORY_NAMES[3] = {"Global", "Default", "Music"};

// The service whose engine is initialised: the engine's read callback gets no
// pointer of ours, only the file handle of the stream.
std::atomic<cXACTSound*> activeSound{nullptr};
// The player that readFileCallback asks for stream data. It is null while no service is
// initialised, and the callback then delivers silence.
std::atomic<ISoundMusic*> activeMusic{nullptr};

// The whole file through the file manager, copied into a block from
// `allocate` only once it is read in full; null when it cannot be opened
// (`opened` false) or read (logged).
template <typename Allocate>
uint8_t* loadBlock(const char* file, uint32_t& size, bool& opened, const char* method, Allocate allocate)
{
    // Callers tell two failures apart by this flag. A file that cannot be opened makes the load
    // fail, while one that opens but cannot be read gives a null block with `opened` true, and
    // both callers then still report success.
    opened = false;
    size = 0;
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    std::vector<uint8_t> bytes;
    if (!files || !files->readWholeFile(file, bytes, &opened)) {
        if (opened) KLOG_ERR(MODULE_SOUND, method, "XACT: Can't read file '%s'!", file);
        return nullptr;
    }
    // The allocator is the caller's because the way of freeing differs: the settings block must
    // come from CoTaskMemAlloc, the sound bank is freed with delete[].
    uint8_t* block = allocate(uint32_t(bytes.size()));
    KASSERT(MODULE_SOUND, method, block != NULL);
    if (!block) return nullptr;
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    // Set last, so the size stays 0 on the paths that return null.
    size = uint32_t(bytes.size());
    return block;
}

} // namespace

cXACTSound::cXACTSound()
{
    classId = ClassID::SOUND;
    cueSettings = new cSoundXmlCueSettings();

    // Success includes S_FALSE, for a thread that had COM already, and it too must be paired with
    // one CoUninitialize; comInitialized remembers that for the destructor. A refusal leaves the
    // service without an engine, which later methods test for.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (!SUCCEEDED(hr)) {
        KLOG_ERR(MODULE_SOUND, "cXACTSound::cXACTSound", "CoInitializeEx(NULL, COINIT_MULTITHREADED) - FAILED!");
    } else {
        comInitialized = true;
        if (!SUCCEEDED(XACT3CreateEngine(0, &engine))) {
            engine = nullptr;
            KLOG_ERR(MODULE_SOUND, "cXACTSound::cXACTSound", "XACTCreateEngine(dwCreationFlags, &engine) - FAILED!");
        }
    }

    // Looking along +Z with +Y up. setListener changes the front and the position but leaves the
    // top as it is here.
    listener.OrientFront = {0.0f, 0.0f, 1.0f};
    listener.OrientTop = {0.0f, 1.0f, 0.0f};
    emitter.OrientFront = listener.OrientFront;
    emitter.OrientTop = listener.OrientTop;
    emitter.Position = listener.Position;
    emitter.Velocity = listener.Velocity;
    // Must equal SrcChannelCount below, since the 3D calculation fills one row of gains for an
    // emitter channel.
    emitter.ChannelCount = 2;
    emitter.ChannelRadius = 1.0f;
    emitter.CurveDistanceScaler = 1.0f;
    emitter.DopplerScaler = 1.0f;
    dspSettings.SrcChannelCount = DSP_SOURCE_CHANNELS;
    music = new cXACTMusic(this);
}

// The order matters: shutdown ends the work thread and the engine's use of the bank memory, the
// engine is released after that, and COM is left last because the engine was created under it.
cXACTSound::~cXACTSound()
{
    shutdown();
    if (engine) engine->Release();
    engine = nullptr;
    delete[] soundDirectory;
    delete[] soundBankName;
    delete cueSettings;
    delete music;
    if (comInitialized) CoUninitialize();
}

// Takes ownership of the settings and deletes the previous ones. Passing the current object again
// changes nothing; without that test it would be deleted and then kept. Null is accepted, and cues
// then have no configuration.
void cXACTSound::setCueSettings(ISoundCueSettings* settings)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (settings == cueSettings) return;
    delete cueSettings;
    cueSettings = settings;
}

// Takes ownership of the player and deletes the previous one. Null leaves the service without
// music, so the uses of the pointer test it. On an initialised service the old player is shut down
// and the new one started here; otherwise initialise starts it.
void cXACTSound::setMusic(ISoundMusic* player)
{
    if (player == music) return;
    // The work thread runs the fade step of the current player: it pauses for the swap.
    const bool running = workThreadRunning.load() != 0;
    // Joined before the lock is taken: a fade step waiting for the service lock would otherwise
    // keep the thread from ending while this call waits for it.
    stopWorkThread();
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (music && soundSystemInitialized) music->shutdown();
    delete music;
    music = player;
    activeMusic.store(soundSystemInitialized ? music : nullptr);
    if (soundSystemInitialized && music) music->start();
    if (running) {
        workThreadRunning.store(1);
        workThread = std::thread(&cXACTSound::workLoop, this);
    }
}

// Keeps a copy of the string. The directory is read in initialise, so it has to be set before
// that, or between a shutdown and the next initialise.
void cXACTSound::setSoundDirectory(const char* directory)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    KASSERT(MODULE_SOUND, "cXACTSound::setSoundDirectory", !soundSystemInitialized);
    delete[] soundDirectory;
    soundDirectory = duplicateString(directory);
}

void cXACTSound::setSoundBank(const char* bankName)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    KASSERT(MODULE_SOUND, "cXACTSound::setSoundBank", !soundSystemInitialized);
    delete[] soundBankName;
    soundBankName = duplicateString(bankName);
}

// Loads the three files named after the bank, such as "dir/bank.xgs", ".xwb" and ".xsb", and
// starts the threads only if the three loads report success. A call on an initialised service
// returns at once.
void cXACTSound::initialise()
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (soundSystemInitialized) return;
    const char* directory = soundDirectory ? soundDirectory : "";

    char name[NAME_BUFFER + 8];
    std::snprintf(name, sizeof(name), "%.255s/sound.xml", directory);
    // A second initialise (after a shutdown) reads the same file again.
    if (cueSettings) {
        if (cueSettings->isLoaded())
            cueSettings->reload();
        else
            cueSettings->load(name);
    }

    // Long enough for both names cut to 255 characters: 255 + 1 + 255 and the terminator make 512
    // of the 520 bytes, and `file` adds room for the extension.
    char base[2 * NAME_BUFFER + 8];
    std::snprintf(base, sizeof(base), "%.255s/%.255s", directory, soundBankName ? soundBankName : "");
    char file[sizeof(base) + 8];
    std::snprintf(file, sizeof(file), "%s.xgs", base);
    // The settings come first because they initialise the engine, which has to happen before banks
    // are created on it. Each result is kept in its own variable, so a failed load does not keep
    // the next from being tried and logged.
    bool settingsOk = loadGlobalSettings(file);
    std::snprintf(file, sizeof(file), "%s.xwb", base);
    bool waveBankOk = loadWaveBank(file);
    std::snprintf(file, sizeof(file), "%s.xsb", base);
    bool soundBankOk = loadSoundBank(file);

    if (engine)
        for (int32_t i = 0; i < 3; ++i) {
            // Categories are defined in the global settings, so they can be looked up only after
            // those are loaded. A missing one is kept as -1.
            XACTCATEGORY category = engine->GetCategory(CATEGORY_NAMES[i]);
            categories[i] = category == XACTCATEGORY_INVALID ? int16_t(-1) : int16_t(category);
        }

    soundSystemInitialized = settingsOk && waveBankOk && soundBankOk;
    if (!soundSystemInitialized) return;

    // Both pointers are published before the work thread starts, so a read made by its first
    // engine call already finds the player.
    activeSound.store(this);
    activeMusic.store(music);
    if (!workThreadRunning.load()) {
        workThreadRunning.store(1);
        workThread = std::thread(&cXACTSound::workLoop, this);
    }
    if (music) music->start();
}

bool cXACTSound::loadGlobalSettings(const char* file)
{
    const char* method = "cXACTSound::loadGlobalSettings";
    bool opened = false;
    uint32_t size = 0;
    // The block is allocated with CoTaskMemAlloc because the MANAGEDATA flag below hands it to the
    // engine, which frees it. It must not be freed here once Initialize has been given it.
    uint8_t* block = loadBlock(file, size, opened, method,
                               [](uint32_t bytes) { return static_cast<uint8_t*>(CoTaskMemAlloc(bytes)); });
    if (!opened) {
        KLOG_ERR(MODULE_SOUND, method, "XACT: Can't open file '%s'!", file);
        return false;
    }
    // Without an engine the block was not handed over and is freed here. The result is still true,
    // as it tells whether the file could be opened, not whether the engine works.
    if (!KCHECK(MODULE_SOUND, method, engine != NULL)) {
        CoTaskMemFree(block);
        return true;
    }

    XACT_RUNTIME_PARAMETERS params;
    params.lookAheadTime = LOOK_AHEAD_MS;
    params.pGlobalSettingsBuffer = block;
    // After a failed read the block is null and the engine is initialised with a size of 0.
    params.globalSettingsBufferSize = block ? size : 0;
    params.globalSettingsFlags = XACT_FLAG_GLOBAL_SETTINGS_MANAGEDATA;
    params.fileIOCallbacks.readFileCallback = readFileCallback;
    params.fileIOCallbacks.getOverlappedResultCallback = overlappedResultCallback;
    HRESULT hr = engine->Initialize(&params);
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));

    // Arrays are still here when an earlier initialise failed after this point and no shutdown
    // came between.
    delete[] dspSettings.pMatrixCoefficients;
    delete[] dspSettings.pDelayTimes;
    dspSettings.pMatrixCoefficients = new float[DSP_MATRIX_FLOATS]();
    dspSettings.pDelayTimes = new float[DSP_MATRIX_FLOATS / DSP_SOURCE_CHANNELS]();
    XACT_MIX_FORMAT format;
    hr = engine->GetFinalMixFormat(&format);
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    // The matrix holds 2 x 8 gains: a wider final mix keeps its first 8 channels.
    uint32_t channels = format.nChannels;
    dspSettings.DstChannelCount = channels < 8 ? channels : 8;

    hr = XACT3DInitialize(engine, x3dInstance);
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    return true;
}

// Maps the file instead of reading it, since the engine plays the waves straight from that memory.
// The mapping therefore has to last until the engine has shut down. A bank the engine refuses
// leaves waveBank null, yet the result is true because the file was there.
bool cXACTSound::loadWaveBank(const char* file)
{
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    // Mapping goes past the file manager's own reading, so the name has to be resolved to a real
    // path first.
    std::string path = files ? files->resolveName(file) : std::string();
    if (!files || !platform::mapFile(path.c_str(), waveBankData)) {
        KLOG_ERR(MODULE_SOUND, "cXACTSound::loadWaveBank", "XACT: Can't open file '%s'!", file);
        return false;
    }
    if (engine) {
        HRESULT hr = engine->CreateInMemoryWaveBank(waveBankData.data, uint32_t(waveBankData.size), 0, 0, &waveBank);
        KASSERT(MODULE_SOUND, "cXACTSound::loadWaveBank", SUCCEEDED(hr));
        if (!SUCCEEDED(hr)) waveBank = nullptr;
    }
    return true;
}

bool cXACTSound::loadSoundBank(const char* file)
{
    const char* method = "cXACTSound::loadSoundBank";
    bool opened = false;
    uint32_t size = 0;
    delete[] soundBankData;
    soundBankData = loadBlock(file, size, opened, method, [](uint32_t bytes) { return new uint8_t[bytes](); });
    if (!opened) {
        KLOG_ERR(MODULE_SOUND, method, "XACT: Can't open file '%s'!", file);
        return false;
    }
    if (soundBankData && engine) {
        // The bank keeps using this buffer, which is why it is a member and is freed only after
        // the engine's shutdown.
        HRESULT hr = engine->CreateSoundBank(soundBankData, size, 0, 0, &soundBank);
        KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
        if (!SUCCEEDED(hr)) soundBank = nullptr;
    }
    return true;
}

// May be called when no thread runs. The caller must not hold the service lock, which the thread
// may be waiting for in its fade step.
void cXACTSound::stopWorkThread()
{
    workThreadRunning.store(0);
    if (workThread.joinable()) workThread.join();
}

void cXACTSound::shutdown()
{
    // The work thread's fade step takes the service lock: it must end first.
    stopWorkThread();
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    // The player goes first, while the engine behind its streaming wave still exists.
    if (music) music->shutdown();
    soundSystemInitialized = false;
    activeMusic.store(nullptr);
    cXACTSound* self = this;
    activeSound.compare_exchange_strong(self, nullptr);
    // The engine's shutdown destroys both banks; cues that instances still hold
    // stay valid, stopped.
    if (engine) engine->ShutDown();
    soundBank = nullptr;
    waveBank = nullptr;
    // Freed only now, because the engine reads both banks in place until its shutdown. The
    // pointers are cleared so that the destructor's call after an explicit shutdown finds nothing
    // left to free.
    delete[] soundBankData;
    soundBankData = nullptr;
    platform::unmapFile(waveBankData);
    delete[] dspSettings.pMatrixCoefficients;
    delete[] dspSettings.pDelayTimes;
    dspSettings.pMatrixCoefficients = nullptr;
    dspSettings.pDelayTimes = nullptr;
}

// Calls the engine's DoWork about once a period and runs the music's fade step after it, until
// stopWorkThread clears the running flag.
void cXACTSound::workLoop()
{
    // The engine's work keeps the streaming waves fed: it runs as soon as it
    // is due, where the system lets it.
    platform::nameThread("xact work");
    if (int refused = platform::raiseThreadPriority(platform::tThreadPriority::TIME_CRITICAL)) {
        KLOG_WRN(MODULE_SOUND, "XACTSoundDoWork", "XACT: The engine work thread runs at normal priority (%s)",
                 strerror(refused));
    }
    KASSERT(MODULE_SOUND, "XACTSoundDoWork", engine != NULL);
    uint64_t previous = 0;
    bool first = true;
    while (workThreadRunning.load()) {
        uint64_t now = getPerformanceTime();
        if (!first && now - previous < WORK_PERIOD_US) {
            // Rounded up to whole milliseconds: 1 microsecond left gives (1 + 999) / 1000 = 1 ms,
            // where plain division would give 0 and no wait.
            platform::sleepMilliseconds(uint32_t((WORK_PERIOD_US - (now - previous) + 999) / 1000));
        }
        first = false;
        previous = now;
        // Announce the work, then look whether a 3D update holds the engine.
        while (workThreadRunning.load()) {
            engineWorkInProgress.store(1);
            if (ready3D.load()) break;
            engineWorkInProgress.store(0);
            platform::sleepMilliseconds(10);
        }
        // The stop may come after the inner loop has left with the flag at 1. It must go back to
        // 0, or a later setInstanceProperties would spin on it without end.
        if (!workThreadRunning.load()) {
            engineWorkInProgress.store(0);
            break;
        }
        if (engine) engine->DoWork();
        // Cleared before the service lock is taken below. setInstanceProperties holds that lock
        // while it waits for this flag, so keeping it set across the fade step would block both
        // threads.
        engineWorkInProgress.store(0);
        workCount.fetch_add(1);
        // Asked without the lock, so a pass with no fade pending does not wait for other callers.
        // The pointer can be read here because setMusic ends this thread before it replaces the
        // player.
        if (music && music->fadeRequested()) {
            std::lock_guard<std::recursive_mutex> guard(serviceLock);
            music->fadeStep();
        }
    }
}

// Fills the engine's buffer from the music player, or with zeros, which are silence in PCM, when
// there is none. It takes no service lock: setInstanceProperties waits for the engine's work with
// that lock held, so a read inside the work that asked for it would stop both.
bool cXACTSound::readFileCallback(void* file, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* overlapped)
{
    (void)file, (void)bytesRead, (void)overlapped;
    ISoundMusic* player = activeMusic.load();
    if (player) return player->readStream(buffer, bytes);
    if (buffer) std::memset(buffer, 0, bytes);
    return false;
}

// Tells the engine that a read is complete without waiting for anything.
bool cXACTSound::overlappedResultCallback(void* file, void* overlapped, uint32_t* bytes, bool wait)
{
    (void)file, (void)overlapped, (void)bytes, (void)wait;
    return true;
}

void cXACTSound::reloadSoundConfig()
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!cueSettings) return;
    cueSettings->reload();
    for (uint32_t i = 0; i < instances.count; ++i) {
        auto* instance = static_cast<cXACTSoundInstance*>(instances.items[i]);
        // The old records are gone: every instance takes what the new file says.
        const tCueConfig* config = cueSettings->find(instance->getCueName());
        // The pointer is null when the new file has no entry for the cue.
        instance->setSettings(config);
        if (config) instance->setVolume(1.0f);
    }
}

// The id is kept signed but the engine's is unsigned, so it goes through uint16_t: 40000 is stored
// as -25536 and comes back as 40000.
void cXACTSound::setCategoryVolume(int16_t category, float volume)
{
    if (!KCHECK(MODULE_SOUND, "cXACTSound::setVolume", engine != NULL)) return;
    HRESULT hr = engine->SetVolume(XACTCATEGORY(uint16_t(category)), volume);
    KASSERT(MODULE_SOUND, "cXACTSound::setVolume", SUCCEEDED(hr));
}

// Sets one of the three fixed volumes or that of a named category. A call before initialise is
// dropped, not remembered for later.
void cXACTSound::setVolume(float volume, int32_t kind, const char* categoryName)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!soundSystemInitialized) return;
    switch (kind) {
    case VOLUME_GLOBAL:
    case VOLUME_DEFAULT:
    case VOLUME_MUSIC:
        // An unchanged value reaches neither the engine nor the player.
        if (volume == volumes[kind]) return;
        volumes[kind] = volume;
        setCategoryVolume(categories[kind], volume);
        // The player gets both values whichever of the two changed; the default category does not
        // concern it.
        if (kind != VOLUME_DEFAULT && music) music->volumesChanged(volumes[VOLUME_GLOBAL], volumes[VOLUME_MUSIC]);
        return;
    case VOLUME_CATEGORY: {
        if (!KCHECK(MODULE_SOUND, "cXACTSound::setVolume", categoryName != NULL)) return;
        if (!KCHECK(MODULE_SOUND, "cXACTSound::setVolume", engine != NULL)) return;
        XACTCATEGORY category = engine->GetCategory(categoryName);
        if (category == XACTCATEGORY_INVALID) {
            KLOG_ERR(MODULE_SOUND, "cXACTSound::setVolume", "XACT: There is no sound category with name '%s'!",
                     categoryName);
            return;
        }
        // Not recorded in `volumes`, so getVolume cannot report the volume of a named category.
        setCategoryVolume(int16_t(category), volume);
        return;
    }
    default:
        return;
    }
}

float cXACTSound::getVolume(int32_t kind)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (kind >= VOLUME_GLOBAL && kind <= VOLUME_MUSIC) return volumes[kind];
    KASSERT_FAILED(MODULE_SOUND, "cXACTSound::getVolume");
    return 0.0f;
}

// Only stores the listener; it is heard when setInstanceProperties next calculates a cue. Values
// are limited by component, so a position x of 12500 becomes 10000 and a front z of -1.5 becomes
// -1.
void cXACTSound::setListener(const Vector3& position, const Vector3& front)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    listener.OrientFront = {clampFloat(front.x, -1.0f, 1.0f), clampFloat(front.y, -1.0f, 1.0f),
                            clampFloat(front.z, -1.0f, 1.0f)};
    listener.Position = {clampFloat(position.x, -10000.0f, 10000.0f), clampFloat(position.y, -10000.0f, 10000.0f),
                         clampFloat(position.z, -10000.0f, 10000.0f)};
}

void cXACTSound::playSound(const char* cueName)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!soundSystemInitialized) return;
    if (!KCHECK(MODULE_SOUND, "cXACTSound::playSound", soundBank != NULL)) return;
    XACTINDEX index = soundBank->GetCueIndex(cueName);
    if (index == XACTINDEX_INVALID) {
        KLOG_ERR(MODULE_SOUND, "cXACTSound::playSound", "XACT: There is no '%s' in sound bank!",
                 cueName ? cueName : "");
        return;
    }
    // With no cue pointer asked for, the engine keeps the cue and destroys it when it has
    // finished. A sound that must be stopped or moved needs createSoundInstance.
    HRESULT hr = soundBank->Play(index, 0, 0, nullptr);
    KASSERT(MODULE_SOUND, "cXACTSound::playSound", SUCCEEDED(hr));
}

// Gives an instance with its cue prepared but not yet playing, or null. The service keeps it in
// its list until releaseSoundInstance.
ISoundInstance* cXACTSound::createSoundInstance(const char* cueName)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!soundSystemInitialized) return nullptr;
    if (!KCHECK(MODULE_SOUND, "cXACTSound::createSoundInstance", cueName != NULL)) return nullptr;
    cBase* made = getKernelObject(ClassID::SOUND_INSTANCE);
    // The kernel's factory decides the class. One of another type is given back, since the list's
    // entries are later cast to this class without a check.
    auto* instance = dynamic_cast<cXACTSoundInstance*>(made);
    if (!instance) {
        KLOG_ERR(MODULE_SOUND, "cXACTSound::createSoundInstance", "XACT: No sound instance factory for '%s'!",
                 cueName);
        if (made) releaseKernelObject(made);
        return nullptr;
    }
    const tCueConfig* config = cueSettings ? cueSettings->find(cueName) : nullptr;
    instance->setOwner(this);
    instance->setSettings(config);
    instance->setCueName(cueName);
    // A configuration with random cues starts with the first of them: for "step" with "step_a" and
    // "step_b", "step_a" is prepared. The instance is still named "step", the name
    // reloadSoundConfig looks up.
    const char* first = config && config->nRandom > 0 && config->randoms[0] ? config->randoms[0] : cueName;
    if (!createInstanceCue(instance, first)) {
        releaseKernelObject(instance);
        return nullptr;
    }
    instances.append(instance);
    return instance;
}

// Prepares a cue and hands it to the instance. When there is no bank, no such cue or Prepare
// fails, the instance gets a null cue, which setInstanceProperties then skips. Taking the lock
// again under createSoundInstance works because it is recursive.
bool cXACTSound::createInstanceCue(cXACTSoundInstance* instance, const char* cueName)
{
    const char* method = "cXACTSound::createInstanceCue";
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!KCHECK(MODULE_SOUND, method, instance != NULL)) return false;
    if (!KCHECK(MODULE_SOUND, method, cueName != NULL)) return false;
    if (!KCHECK(MODULE_SOUND, method, soundBank != NULL)) {
        instance->setCue(nullptr);
        return false;
    }
    XACTINDEX index = soundBank->GetCueIndex(cueName);
    if (index == XACTINDEX_INVALID) {
        KLOG_WRN(MODULE_SOUND, method, "XACT: There is no '%s' in sound bank!", cueName);
        instance->setCue(nullptr);
        return false;
    }
    IXACT3Cue* cue = nullptr;
    HRESULT hr = soundBank->Prepare(index, 0, 0, &cue);
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    instance->setCue(SUCCEEDED(hr) ? cue : nullptr);
    return SUCCEEDED(hr);
}

// An instance not in the list, such as one already released, is ignored before anything is called
// on it. Removal moves the last entry into the gap, so the list's order is not kept.
void cXACTSound::releaseSoundInstance(ISoundInstance* instance)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!instance) return;
    int64_t i = instances.find(instance);
    if (i < 0) return;
    instances.eraseSwappingLast(uint32_t(i));
    instance->stop();
    releaseKernelObject(instance);
}

// Calculates the gains for an instance's place and speed against the stored listener and applies
// them to its cue. The emitter and the result buffers are shared by the instances and filled anew
// on each call, under the service lock.
void cXACTSound::setInstanceProperties(const Vector3& velocity, cXACTSoundInstance* instance, const Vector3& position)
{
    const char* method = "cXACTSound::setInstanceProperties";
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!KCHECK(MODULE_SOUND, method, instance != NULL)) return;
    IXACT3Cue* cue = instance->getCue();
    if (!cue || !soundSystemInitialized || !dspSettings.pMatrixCoefficients) return;
    emitter.Position = {position.x, position.y, position.z};
    emitter.Velocity = {velocity.x, velocity.y, velocity.z};

    // Take the engine from the work thread: announce, then wait for a work call in progress.
    ready3D.store(0);
    while (engineWorkInProgress.load()) std::this_thread::yield();
    // The engine is now held here. Each side stores its own flag before it reads the other's, with
    // sequentially consistent atomics, so at least one sees the other; reading first could let
    // both go ahead.
    HRESULT hr = XACT3DCalculate(x3dInstance, &listener, &emitter, &dspSettings);
    KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    if (SUCCEEDED(hr)) {
        hr = XACT3DApply(&dspSettings, cue);
        KASSERT(MODULE_SOUND, method, SUCCEEDED(hr));
    }
    // Reached after a failure as well. If it stayed 0, the work thread would go on retrying every
    // 10 ms and do no engine work.
    ready3D.store(1);
}

// The music lives behind its hook: without one these do nothing.
void cXACTSound::addToPlaylist(const char* name)
{
    // Needs no initialised service, so a playlist can be filled before initialise.
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (music) music->addToPlaylist(name);
}

void cXACTSound::playNextInPlaylist()
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (music) music->playNextInPlaylist();
}

void cXACTSound::clearPlaylist()
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (music) music->clearPlaylist();
}

void cXACTSound::playMusic(const char* name, bool fade)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    // Unlike the playlist calls, this one is ignored until initialise has succeeded.
    if (!soundSystemInitialized) return;
    if (music) music->playMusic(name, fade);
}

void cXACTSound::stopMusic()
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (music) music->stopMusic();
}

// Gives the index for setGlobalVariableByIndex, which saves the lookup by name on repeated
// changes. The invalid index is returned before initialise or without an engine, and must not be
// passed on.
uint16_t cXACTSound::getGlobalVariableIndex(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!soundSystemInitialized) return XACTVARIABLEINDEX_INVALID;
    if (!KCHECK(MODULE_SOUND, "cXACTSound::getGlobalVariableIndex", engine != NULL)) return XACTVARIABLEINDEX_INVALID;
    return engine->GetGlobalVariableIndex(name);
}

void cXACTSound::setGlobalVariableByName(const char* name, float value)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!soundSystemInitialized) return;
    if (!KCHECK(MODULE_SOUND, "cXACTSound::setGlobalVariableByName", engine != NULL)) return;
    XACTVARIABLEINDEX index = engine->GetGlobalVariableIndex(name);
    if (index == XACTVARIABLEINDEX_INVALID) {
        KLOG_WRN(MODULE_SOUND, "cXACTSound::setGlobalVariableByName",
                 "XACT: There is no global variable with name '%s'!", name ? name : "");
        return;
    }
    HRESULT hr = engine->SetGlobalVariable(index, value);
    KASSERT(MODULE_SOUND, "cXACTSound::setGlobalVariableByName", SUCCEEDED(hr));
}

void cXACTSound::setGlobalVariableByIndex(uint16_t index, float value)
{
    std::lock_guard<std::recursive_mutex> guard(serviceLock);
    if (!soundSystemInitialized) return;
    if (!KCHECK(MODULE_SOUND, "cXACTSound::setGlobalVariableByIndex", engine != NULL)) return;
    KASSERT(MODULE_SOUND, "cXACTSound::setGlobalVariableByIndex", index != XACTVARIABLEINDEX_INVALID);
    HRESULT hr = engine->SetGlobalVariable(index, value);
    KASSERT(MODULE_SOUND, "cXACTSound::setGlobalVariableByIndex", SUCCEEDED(hr));
}

// The new service has loaded no files yet: the directory and bank name have to be set and
// initialise called before it plays.
cBase* createSound()
{
    return new cXACTSound();
}
