/*
 * Hands out shared waves by file name and counts their users. getWave makes a missing wave without
 * loading it and adds a use; releaseWave takes one off and unloads the wave at zero, but keeps its
 * entry for the next getWave. The bank deletes only waves it made itself, not those given to
 * addWave.
 */
#include "sound/wavebank.h"

#include "sound/filewave.h"

cWaveBank::cWaveBank()
{
    classId = ClassID::WAVE_BANK;
}

cWaveBank::~cWaveBank()
{
    for (tEntry& entry : entries)
        if (entry.owned) delete entry.wave;
}

int32_t cWaveBank::find(const cFileWave* wave) const
{
    for (int32_t i = 0; i < nWave; ++i)
        if (entries[size_t(i)].wave == wave) return i;
    return -1;
}

int32_t cWaveBank::getUseCount(const cFileWave* wave) const
{
    int32_t i = find(wave);
    return i < 0 ? 0 : entries[size_t(i)].useCount;
}

cFileWave* cWaveBank::getWave(const char* fileName)
{
    if (!fileName) return nullptr;
    int32_t i = 0;
    while (i < nWave && entries[size_t(i)].fileName != fileName) ++i;
    if (i == nWave) {
        auto* wave = new cFileWave();
        wave->setFileName(fileName);
        entries.push_back({wave, 0, fileName, true});
        ++nWave;
    }
    tEntry& entry = entries[size_t(i)];
    ++entry.useCount;
    return entry.wave;
}

void cWaveBank::releaseWave(cFileWave* wave)
{
    int32_t i = find(wave);
    if (i < 0) return;
    tEntry& entry = entries[size_t(i)];
    if (entry.useCount > 0) --entry.useCount;
    if (entry.useCount == 0) entry.wave->unload();
}

void cWaveBank::addWave(cFileWave* wave, const char* fileName)
{
    if (!wave) return;
    entries.push_back({wave, 0, fileName ? fileName : "", false});
    ++nWave;
}

void cWaveBank::removeWave(cFileWave* wave)
{
    int32_t i = find(wave);
    if (i < 0) return;
    // The last entry fills the gap, so removal changes the order of entries. A wave already in
    // last place is just popped, which avoids moving an entry onto itself.
    if (i != nWave - 1) entries[size_t(i)] = std::move(entries.back());
    entries.pop_back();
    --nWave;
}

void cWaveBank::unloadAll()
{
    for (tEntry& entry : entries) entry.wave->unload();
}

cBase* createWaveBank()
{
    return new cWaveBank();
}
