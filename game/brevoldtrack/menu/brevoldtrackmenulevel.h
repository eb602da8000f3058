#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "implementation/render/drawdata.h"
#include "platform/math/vectormath.h"

struct cBrevoldTrackMenuScriptNativeStruct;
class cBrevoldTrackMenuTransforms;
class ICamera;
class ILevel;
class IObject;
class IRenderComponent;

// Whether a level object is the instance of that name: an instance of a
// model carries the model's file in brackets after its own name
// ("back_pause.007(levels/hud/panel_award.kmf)").
bool namedAs(const char* objectName, const char* name);

// The colour of the material "custom/<name>" as the labels and objects take it;
// false when the material manager has no such material.
bool menuMaterialColour(const char* materialName, float colour[4]);

// The menu's 3D scene: the menu level with one object group per page, the
// character set levels the labels' letters are copied from, the menu camera
// that draws them into the view's target, the arrows beside the selected
// item and the screen areas the mouse picks points by.
class cBrevoldTrackMenuLevel : public IBrevoldTrackMenuPointAreas {
public:
    explicit cBrevoldTrackMenuLevel(cBrevoldTrackMenuDescription& description) : description(description) {}
    ~cBrevoldTrackMenuLevel() override = default;

    void setRecord(cBrevoldTrackMenuScriptNativeStruct* newRecord) { record = newRecord; }
    // Loads the menu level with the groups named, places the page groups by
    // their cameras, hides them and loads the character sets. False (logged)
    // when the level does not load: the menu runs without its scene.
    bool load(const std::vector<std::string>& groupNames, cBrevoldTrackMenuTransforms& transforms);
    // Takes everything the menu showed out of the view's target and unloads the levels.
    void unload(cBrevoldTrackMenuTransforms& transforms);
    bool isLoaded() const { return level != nullptr; }
    // The level whose groups (named as the menu names them) hold the pages; load() sets it.
    void setScene(ILevel* menuLevel, const std::vector<std::string>& groupNames);
    ILevel* getLevel() const { return level; }

    void setGroupVisible(const char* group, bool visible);
    void fadeGroup(const char* group, float value);
    void setObjectVisible(const char* name, bool visible);
    void setObjectColour(const char* name, const float colour[4]);
    // 1 shows the object in its own colour, less darkens and thins it, 0 hides it.
    void setObjectFade(const char* name, float value);
    void setCameraTarget(const char* cameraName);
    void queueCameras(const char* const* names, uint32_t count);
    void placeArrow(int32_t arrow, const char* objectName);
    void buildLabel(tMenuLabel& label, const char* text);
    // Every letter the label shows in its colour scaled by `alpha` (0 gone, 1 full).
    void setLabelAlpha(tMenuLabel& label, float alpha);
    bool computePointScreenAreas(tMenuPage& page) override;
    static constexpr uint32_t NUM_ACHIEVEMENT_ICONS = 30;
    void hideAchievementIcons();
    void showAchievementIcon(uint32_t id, const char* anchorName);
    IObject* getAchievementIcon(uint32_t id) const { return id < NUM_ACHIEVEMENT_ICONS ? achievementIcons[id] : nullptr; }
    // The texture offset of one of the track and car pictures (false: no such picture).
    bool setPictureOffset(const char* name, float u, float v);

    // Move objects from the scene targets into the view's target, over the scene (null: logged).
    void moveObjectToSeparateRenderTarget(IObject* object);
    void moveGroupToSeparateRenderTarget(uint8_t group);
    // Take objects out of the view's target the menu draws its pages in (null: logged).
    void removeObjectFromSeparateRenderTarget(IObject* object);
    void removeGroupFromSeparateRenderTarget(uint8_t group);
    // Unloads the character sets' levels; every letter id becomes all ones.
    void releaseCharacterSetObjects() { releaseCharacterSets(); }

    // The width of a text in the label's letters (its fixed size per letter, else their advances).
    float textWidth(const tMenuLabel& label, const char* text) const;
    // An object of the menu level by its exact name: a model instance or an anchor.
    IObject* findObject(const char* name) const;

private:
    void loadCharacterSets();
    void releaseCharacterSets();
    void freeLetters(tMenuLabel& label);
    IObject* takeLetter(tMenuLabel& label, uint8_t code);
    void showRender(IObject* object, bool visible);
    // The track and car pictures show one cell of their atlas each: a texture offset record per picture.
    void makePictureOffsets();
    // Loads the thirty icons into the menu level, hidden, drawn in the view's target.
    void loadAchievementIcons();
    void removeAchievementIcons();
    void releasePictureOffsets();

    cBrevoldTrackMenuDescription& description;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    ILevel* level = nullptr;
    std::vector<const char*> activeGroups; // the level keeps no copy of the names
    struct tPictureOffset {
        std::string name;
        IRenderComponent* render = nullptr;
        std::unique_ptr<IUvData> offset;
    };
    std::vector<tPictureOffset> pictureOffsets;
    IObject* achievementIcons[NUM_ACHIEVEMENT_ICONS] = {};
    std::vector<std::string> groupNameTexts;
};
