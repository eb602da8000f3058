#pragma once
#include <cstdint>
#include <string>

class cBrevoldTrackMenuDescription;
class cBrevoldTrackMenuOptionPages;
class IBrevoldTrackMenuScene;
class IBrevoldTrackUnlockState;
struct cBrevoldTrackMenuScriptNativeStruct;
struct tBrevoldTrackUnlockTables;
struct tMenuPage;

// What the car page keeps of the active player's cars: which were viewed and
// raced, which paints were tried and how many are open.
class IBrevoldTrackMenuCarProfile {
public:
    virtual ~IBrevoldTrackMenuCarProfile() = default;
    virtual bool isCarViewed(uint8_t car) = 0;
    virtual void setCarViewed(uint8_t car) = 0;
    virtual bool isCarUsed(uint8_t car) = 0;
    virtual bool isPaintUsed(uint8_t car, uint8_t paint) = 0;
    virtual void setPaintUsed(uint8_t car, uint8_t paint) = 0;
    virtual bool getPaintMarker(uint8_t car, uint8_t paint) = 0;
    virtual void setPaintMarker(uint8_t car, uint8_t paint) = 0;
    virtual uint8_t getNumUnlockedPaints(uint8_t car) = 0;
};

// The 3D car of the car page in the menu level: made through the game's car
// construction, placed on an anchor, painted, shown, hidden and destroyed.
// A car is a handle the world gave out; null when it could not be made.
class IBrevoldTrackMenuCarWorld {
public:
    virtual ~IBrevoldTrackMenuCarWorld() = default;
    // False while there is no menu level to stand the car in.
    virtual bool hasLevel() = 0;
    virtual void* createCar(const char* carName, const char* wheelName) = 0;
    virtual void destroyCar(void* car) = 0;
    // Stands the car on the anchor object raised by `lift`; false when the level has no such anchor.
    virtual bool placeCar(void* car, const char* anchorName, float lift) = 0;
    virtual void setCarVisible(void* car, bool visible) = 0;
    virtual void setCarLightsVisible(void* car, bool visible) = 0;
    // Gives the car's body and glass parts the two materials.
    virtual void paintCar(void* car, const char* bodyMaterial, const char* glassMaterial) = 0;
    // The wheels and the interior of the car in the locked look, or back to their own.
    virtual void setLockedLook(const char* carName, bool locked) = 0;
    // Keeps the car's five paints loaded (null: lets them go).
    virtual void holdPaintMaterials(const char* carName) = 0;
    // The description key of a paint ("configuration<n>" of the car's ini), "NULL" without one.
    virtual std::string getPaintDescriptionKey(const char* carName, uint8_t paint) = 0;
    virtual void setObjectOpacity(const char* name, float alpha) = 0;
    // The diffuse colour of a menu material ("custom/<name>"); false without it.
    virtual bool getMaterialColour(const char* name, float colour[4]) = 0;
    // The object takes the anchor's position and rotation.
    virtual void placeObjectAt(const char* objectName, const char* anchorName) = 0;
};

// The car page of the menu: the chosen car standing in the menu level with
// its paint, the small car pictures of the grid, the paint swatches, the
// lock and new marks and the bars of the car's values. The menu script
// steps it once per pass; it follows the record's car and paint choice.
class cBrevoldTrackMenuCarPage {
public:
    static constexpr const char* CAR_ANCHOR = "car_on_road";
    static constexpr float CAR_LIFT = 1.0f;

    cBrevoldTrackMenuCarPage(cBrevoldTrackMenuDescription& description, cBrevoldTrackMenuOptionPages& pages,
                             IBrevoldTrackMenuScene& scene)
        : description(description), pages(pages), scene(scene)
    {
    }
    void setRecord(cBrevoldTrackMenuScriptNativeStruct* newRecord) { record = newRecord; }
    void setWorld(IBrevoldTrackMenuCarWorld* newWorld) { world = newWorld; }
    void setProfile(IBrevoldTrackMenuCarProfile* newProfile) { profile = newProfile; }
    void setUnlocks(const tBrevoldTrackUnlockTables* tables, IBrevoldTrackUnlockState* state)
    {
        unlockTables = tables;
        unlockState = state;
    }

    // Once per menu pass: the car page opened, the car or the paint changed,
    // and the pulses of the new marks.
    void step(float frameTime);
    // Takes the car out of the level (leaving the menu); the choice stays.
    void removeCar();

    bool isCarUnlocked(int32_t car);
    void enterCarSelect();
    void changeCar();
    void applyPaint();
    void refreshPaintSelector();
    void updateCarLockLabels();
    void refreshCarPictures();
    void loadMenuCar();
    void setMenuCarVisible(bool visible);
    void setCarLightsVisible(bool visible);
    void stepCarPagePulses(float frameTime);
    // The lock marks of the paint choice: a paint that is not open cannot be started.
    void updatePaintLockLabels();

    bool isMenuCarVisible() const { return menuCarVisible; }
    float getNewMarkPulse() const { return newMarkPulse; }
    void* getMenuCar() const { return menuCar; }
    // Restarted whenever the car page's lock and new marks change (their labels blink from it).
    float getCarLabelBlinkTimer() const { return carLabelBlinkTimer; }
    // The blink runs over two seconds and starts again.
    void advanceCarLabelBlinkTimer(float frameTime)
    {
        carLabelBlinkTimer += frameTime;
        if (carLabelBlinkTimer > 2.0f) carLabelBlinkTimer = 0.0f;
    }

private:
    bool onPage(const char* name) const;
    void setLabel(const char* page, const char* label, const char* text);
    void setLabelSkipped(const char* label, bool skipped);
    // The car page's LOCKED mark, and its start points skipped while it shows.
    void showLockMark(bool locked);
    const char* carName(int32_t car) const;

    cBrevoldTrackMenuDescription& description;
    cBrevoldTrackMenuOptionPages& pages;
    IBrevoldTrackMenuScene& scene;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
    IBrevoldTrackMenuCarWorld* world = nullptr;
    IBrevoldTrackMenuCarProfile* profile = nullptr;
    const tBrevoldTrackUnlockTables* unlockTables = nullptr;
    IBrevoldTrackUnlockState* unlockState = nullptr;
    void* menuCar = nullptr;
    bool menuCarVisible = false;
    bool noLevelLogged = false;
    const tMenuPage* lastPage = nullptr;
    int32_t appliedPaint = -1;
    float carLabelBlinkTimer = 0.0f;
    float newMarkPulse = 0.0f;
    bool newMarkPulseRising = false;
    float paintPulse = 0.0f;
    bool paintPulseRising = false;
};
