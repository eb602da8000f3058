#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/base.h"

// Turns an ini path into a new config resource of the class its beginning
// names. The caller owns the resource: it sets the bases, calls `load`, keeps
// it while the configured objects live and deletes it.
class cConfigLoader : public cBase {
public:
    // The composed file name is at most this long; a longer one is refused.
    static constexpr uint32_t MAX_PATH_LENGTH = 1023;

    cConfigLoader();
    ~cConfigLoader() override;
    cConfigLoader(const cConfigLoader&) = delete;
    cConfigLoader& operator=(const cConfigLoader&) = delete;

    void print() override {}
    virtual void hook() {}
    virtual IConfigResource* load(const char* path);
    virtual void setBasePath(const char* path);

    const char* getBasePath() const { return basePath; }

private:
    char* basePath = nullptr;
};

cBase* createConfigLoader();
