#pragma once
#include <cstdint>

#include "application/tool.h"

class cObjectViewerCamera;
class ICursor;
class IMaterial;
class IPerspective;
class IRenderTarget;
class IScriptComponent;

// Shows the sprites of a 2D asset ini (and its ".psd" texture) one at a time:
// "korvane <asset.ini>" with the init command "initObjectViewer();".
class cObjectViewer : public cTool {
public:
    static constexpr uint16_t WIDTH = 1280;
    static constexpr uint16_t HEIGHT = 800;

    cObjectViewer() = default;
    ~cObjectViewer() override;
    cObjectViewer(const cObjectViewer&) = delete;
    cObjectViewer& operator=(const cObjectViewer&) = delete;

    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

    IScriptComponent* getScriptComponent() const { return scriptComponent; }
    cObjectViewerCamera* getCamera() const { return camera; }

private:
    void initObjectViewerScript(const char* assetName);
    void killObjectViewerScript();

    ICursor* cursor = nullptr;
    IMaterial* cursorMaterial = nullptr;
    cObjectViewerCamera* camera = nullptr;
    cPerspective* perspective = nullptr;
    IView* view = nullptr;
    IRenderTarget* renderTarget = nullptr;
    IScriptComponent* scriptComponent = nullptr;
    IMaterial* objectViewerLineMaterial = nullptr;
};
