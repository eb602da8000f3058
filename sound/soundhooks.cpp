/*
 * Forwards each call to one cSoundXmlLoader that lives as long as the settings object; a stored
 * source name is what counts as loaded, even when the body failed to parse.
 */
#include "sound/soundhooks.h"

#include "sound/soundxmlloader.h"

cSoundXmlCueSettings::cSoundXmlCueSettings() : loader(new cSoundXmlLoader()) {}

cSoundXmlCueSettings::~cSoundXmlCueSettings()
{
    delete loader;
}

bool cSoundXmlCueSettings::load(const char* fileName)
{
    return loader->load(fileName);
}

bool cSoundXmlCueSettings::reload()
{
    return loader->reload();
}

bool cSoundXmlCueSettings::isLoaded() const
{
    return loader->getSourceFileName() != nullptr;
}

const tCueConfig* cSoundXmlCueSettings::find(const char* cueName) const
{
    return loader->find(cueName);
}
