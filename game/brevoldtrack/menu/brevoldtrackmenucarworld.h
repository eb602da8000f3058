#pragma once
#include <string>

#include "game/brevoldtrack/menu/brevoldtrackmenucar.h"

class cDependencyGraph;
class IMaterial;
struct cBrevoldTrackMenuScriptNativeStruct;

// The car page's 3D car in the menu level of the record: built by the
// game's car construction, its parts found in the level by name.
class cBrevoldTrackMenuLevelCarWorld : public IBrevoldTrackMenuCarWorld {
public:
    void setRecord(cBrevoldTrackMenuScriptNativeStruct* newRecord) { record = newRecord; }
    void setGraph(cDependencyGraph* newGraph) { graph = newGraph; }

    bool hasLevel() override;
    void* createCar(const char* carName, const char* wheelName) override;
    void destroyCar(void* car) override;
    bool placeCar(void* car, const char* anchorName, float lift) override;
    void setCarVisible(void* car, bool visible) override;
    void setCarLightsVisible(void* car, bool visible) override;
    void paintCar(void* car, const char* bodyMaterial, const char* glassMaterial) override;
    void setLockedLook(const char* carName, bool locked) override;
    void holdPaintMaterials(const char* carName) override;
    std::string getPaintDescriptionKey(const char* carName, uint8_t paint) override;
    void setObjectOpacity(const char* name, float alpha) override;
    bool getMaterialColour(const char* name, float colour[4]) override;
    void placeObjectAt(const char* objectName, const char* anchorName) override;

private:
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    cDependencyGraph* graph = nullptr;
    std::string lockedCar; // the car whose wheels and interior show the locked look
};

// What the car page keeps in the profile file's active player.
class cBrevoldTrackMenuCarProfileFile : public IBrevoldTrackMenuCarProfile {
public:
    bool isCarViewed(uint8_t car) override;
    void setCarViewed(uint8_t car) override;
    bool isCarUsed(uint8_t car) override;
    bool isPaintUsed(uint8_t car, uint8_t paint) override;
    void setPaintUsed(uint8_t car, uint8_t paint) override;
    bool getPaintMarker(uint8_t car, uint8_t paint) override;
    void setPaintMarker(uint8_t car, uint8_t paint) override;
    uint8_t getNumUnlockedPaints(uint8_t car) override;
};
