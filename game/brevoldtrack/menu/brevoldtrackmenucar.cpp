// The car page of the racing menu: the chosen car in 3D on the menu level,
// its paint, the grid of small car pictures and the lock and new marks.
#include "game/brevoldtrack/menu/brevoldtrackmenucar.h"

#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// Keeps the 3D car, its paint and the car page's pictures and labels in step with the car and
// paint IDs in the menu record. Work starts in step, which compares the active page, the car and
// the paint with the values last handled and calls enterCarSelect, changeCar or applyPaint where
// they differ. changeCar swaps the world's car through loadMenuCar and then applies the paint,
// while the profile is told what was viewed and tried. Its answers drive the NEW marks and the
// pulsing pictures.
constexpr int32_t NO_CAR = -1;
// Car IDs fill the grid row by row: car 7 sits in row 1, column 2, since 1 * 5 + 2 = 7. The two
// sizes also serve changeCar as the row and column of a car outside the grid.
constexpr int32_t GRID_ROWS = 3, GRID_COLUMNS = 5;
constexpr uint8_t NOT_IN_GRID = 255;

// Indexed by car ID, so the order must stay the same as in CAR_CLASS_MARKS. applyPaint relies on
// the four characters of "car_" in front when it looks up a paint description.
const char* const CAR_ASSET_NAMES[NUM_MENU_CARS] = {
    "car_DETROIT_Raptor", "car_DETROIT_Ingenia", "car_OKINAWA_Taro",    "car_DETROIT_Tanius",
    "car_MODENA_Primo",   "car_OKINAWA_Raiden",  "car_OKINAWA_Junko",   "car_HESSEN_Platinum",
    "car_HESSEN_Silver",  "car_MODENA_Evoluto",  "car_HESSEN_Rainbow",  "car_MODENA_Rapido",
    "car_OKINAWA_Saburo", "car_DETROIT_Belodon", "car_MODENA_Lampo"};

// Values 1 to 3 choose which of three objects refreshCarPictures shows: car 2 has mark 3 and so
// gets carsel_04a.003.
const uint8_t CAR_CLASS_MARKS[NUM_MENU_CARS] = {2, 2, 3, 2, 1, 3, 3, 1, 1, 2, 1, 3, 3, 2, 1};

const float SELECTED_MINICAR_COLOUR[4] = {0.9921569f, 0.8901961f, 0.0f, 1.0f};
const float MINICAR_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A missing text comes back as the key itself and a null key as an empty string, so the result is
// never null. applyPaint compares the result with the key to notice a missing text.
const char* localised(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit && key ? locKit->getLocText(key) : nullptr;
    return text ? text : (key ? key : "");
}

bool validCar(int32_t car) { return car >= 0 && car < int32_t(NUM_MENU_CARS); }

// A triangle pulse between 0 and 1.
void stepPulse(float& value, bool& rising, float frameTime)
{
    value += rising ? frameTime : -frameTime;
    // An overshoot is cut off, not reflected: 0.95 rising by 0.1 becomes 1.0, and the next step
    // falls from there.
    if (value > 1.0f) {
        value = 1.0f;
        rising = false;
    } else if (value < 0.0f) {
        value = 0.0f;
        rising = true;
    }
}

} // namespace

const char* cBrevoldTrackMenuCarPage::carName(int32_t car) const
{
    return validCar(car) ? CAR_ASSET_NAMES[car] : "";
}

bool cBrevoldTrackMenuCarPage::onPage(const char* name) const
{
    const tMenuPage* page = pages.getActivePage();
    return page && page->name == name;
}

void cBrevoldTrackMenuCarPage::setLabel(const char* pageName, const char* label, const char* text)
{
    // The active page's label goes through the pages; another page's directly.
    if (!pageName || onPage(pageName)) {
        pages.setLabelText(label, text);
        return;
    }
    for (tMenuPage& page : description.getPages()) {
        if (page.name != pageName) continue;
        if (tMenuLabel* found = page.findLabel(label)) {
            // Plain text replaces whatever the label showed, so the flags for a referenced value
            // and a format are cleared with it.
            found->value = text;
            found->hasRefValue = 0;
            found->hasFormat = false;
            found->needsRefresh = 1;
        }
    }
}

void cBrevoldTrackMenuCarPage::setLabelSkipped(const char* label, bool skipped)
{
    tMenuPage* page = pages.getActivePage();
    tMenuLabel* found = page ? page->findLabel(label) : nullptr;
    if (!found) return;
    found->skipOnNavigation = skipped ? 1 : 0;
    found->needsRefresh = 1;
}

bool cBrevoldTrackMenuCarPage::isCarUnlocked(int32_t car)
{
    if (!validCar(car)) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::isCarUnlocked", "ASSERT %s %s:%d",
                 "carID < NUM_BREVOLDTRACK_CARS", __FILE__, __LINE__);
        return false;
    }
    // Without the unlock tables or state every valid car counts as unlocked.
    if (!unlockTables || !unlockState) return true;
    return unlockTables->isCarUnlocked(uint8_t(car), *unlockState);
}

void cBrevoldTrackMenuCarPage::step(float frameTime)
{
    if (!record) return;
    const tMenuPage* page = pages.getActivePage();
    // The page tests run once per page change, not on each step. lastPage must keep the page just
    // left until the lights have been tested, because they come back on here only when MainMenu
    // directly follows Multiplayer.
    if (page != lastPage) {
        // The car's lights are off while the multiplayer page is shown.
        if (page && page->name == "Multiplayer") setCarLightsVisible(false);
        if (page && page->name == "MainMenu" && lastPage && lastPage->name == "Multiplayer") setCarLightsVisible(true);
        lastPage = page;
        // The campaign map and the free-play page show the map, not the car.
        if (page && (page->name == "Campaign" || page->name == "FreePlay")) setMenuCarVisible(false);
        if (page && page->name == "CarSelect") enterCarSelect();
    }
    if (record->currCarID != record->prevCurrCarID) changeCar();
    // changeCar applies the paint itself and leaves appliedPaint equal to the record's paint, so
    // this catches a new paint on an unchanged car.
    if (record->currCarPaintID != appliedPaint && validCar(record->currCarID)) {
        applyPaint();
        if (onPage("CarSelect")) updatePaintLockLabels();
    }
    stepCarPagePulses(frameTime);
}

// Unloads through changeCar by choosing NO_CAR for a moment, then puts the player's choice back.
// With car 4 loaded, the car is destroyed, currCarID returns to 4 and prevCurrCarID is -1, so the
// next step sees a difference and loads car 4 anew. Clearing lastPage makes that step treat its
// page as newly entered.
void cBrevoldTrackMenuCarPage::removeCar()
{
    if (!record) return;
    const int32_t chosen = record->currCarID;
    record->currCarID = NO_CAR;
    changeCar();
    record->currCarID = chosen;
    // The next menu shows the car again.
    record->prevCurrCarID = NO_CAR;
    lastPage = nullptr;
}

void cBrevoldTrackMenuCarPage::enterCarSelect()
{
    setMenuCarVisible(true);
    // Called even for an unchanged car, because the name and the property bars are filled in only
    // while CarSelect is the active page. The pictures come afterwards, since they read the grid
    // row that changeCar works out.
    changeCar();
    refreshCarPictures();
}

void cBrevoldTrackMenuCarPage::updateCarLockLabels()
{
    if (!record) return;
    const int32_t car = record->currCarID;
    if (car == NO_CAR) {
        // No car counts as unlocked, so neither the lock mark nor the locked look is asked for.
        record->currCarUnlocked = 1;
        setLabel(nullptr, "carsel_13", "");
        setLabel(nullptr, "carsel_02new", "");
        return;
    }
    const bool unlocked = isCarUnlocked(car);
    record->currCarUnlocked = unlocked ? 1 : 0;
    setLabel(nullptr, "carsel_13", unlocked ? "" : "LOCKED");
    // The NEW mark asks whether the car was used, while the small pictures ask whether it was
    // viewed; looking at a car does not by itself clear this one.
    const bool fresh = !record->carSelectFromFreePlay && !record->carSelectFromLobbyScreen && unlocked &&
                       profile && validCar(car) && !profile->isCarUsed(uint8_t(car));
    setLabel(nullptr, "carsel_02new", fresh ? "NEW" : "");
}

void cBrevoldTrackMenuCarPage::changeCar()
{
    static const char* method = "cBrevoldTrackMenuScript::changeCar";
    if (!record) return;
    // NO_CAR is a legal choice here; anything else outside the table falls back to car 0 before it
    // is used as an index.
    if (record->currCarID != NO_CAR && !validCar(record->currCarID)) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "stmp->currCarID < NUM_BREVOLDTRACK_CARS", __FILE__,
                 __LINE__);
        record->currCarID = 0;
    }
    const int32_t car = record->currCarID;
    // Must come first: it sets currCarUnlocked, which decides the lock mark below and the locked
    // look of a newly loaded car.
    updateCarLockLabels();
    showLockMark(!(car == NO_CAR || record->currCarUnlocked));

    if (car != record->prevCurrCarID) {
        if (car != NO_CAR && car == record->loadedCarID) {
            setMenuCarVisible(true);
        } else {
            // The old car is only unhooked at first and destroyed once the new one has been built,
            // so neither menuCar nor the record's menuCarData is left pointing at a destroyed car.
            void* oldCar = menuCar;
            if (record->loadedCarID != NO_CAR) {
                if (!menuCar) KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "stmp->menuCarData != NULL",
                                       __FILE__, __LINE__);
                if (world) {
                    // The locked look and the held paint materials go by asset name, so they are
                    // released while loadedCarID still names the old car.
                    world->setLockedLook(carName(record->loadedCarID), false);
                    world->holdPaintMaterials(nullptr);
                }
                menuCar = nullptr;
                record->menuCarData = nullptr;
                record->loadedCarID = NO_CAR;
                menuCarVisible = false;
            }
            if (car != NO_CAR) {
                if (world && !record->currCarUnlocked) world->setLockedLook(carName(car), true);
                if (onPage("CarSelect")) refreshCarPictures();
                loadMenuCar();
                // loadMenuCar leaves menuCar null when there is no level or the build fails, hence
                // the second test.
                if (world && menuCar) world->holdPaintMaterials(carName(car));
            }
            if (oldCar && world) world->destroyCar(oldCar);
        }
        // Set even when loading failed, so that step does not try again on every call. Another
        // attempt follows a different car ID or removeCar.
        record->prevCurrCarID = car;
    }
    carLabelBlinkTimer = 0.0f;
    if (car == NO_CAR) {
        appliedPaint = -1;
        return;
    }

    if (onPage("CarSelect")) {
        // The record's own name wins if it has one for this car; otherwise the asset name is shown
        // with spaces, as in "car MODENA Primo".
        const char* name = record->carNames && car < record->nCarProperty && record->carNames[car]
                               ? record->carNames[car]
                               : carName(car);
        std::snprintf(record->currCarName, sizeof(record->currCarName), "%s", name);
        for (char* c = record->currCarName; *c; ++c)
            if (*c == '_') *c = ' ';
        const int32_t* const values[3] = {record->carHandlings, record->carAccelerations, record->carMaxSpeeds};
        const char* const bars[3] = {"carsel_04%c", "carsel_06%c", "carsel_08%c"};
        for (int32_t b = 0; b < 3; ++b) {
            // A car without property data gets all five segments. A value of 3 shows the segments
            // a, b and c and hides d and e.
            const int32_t value = values[b] && car < record->nCarProperty ? values[b][car] : 5;
            for (int32_t i = 0; i < 5; ++i) {
                char object[24];
                std::snprintf(object, sizeof(object), bars[b], char('a' + i));
                scene.setObjectVisible(object, i < value);
            }
        }
    }
    if (profile) profile->setCarViewed(uint8_t(car));
    applyPaint();

    // Row 3 and column 5 lie just outside the grid and stay if the car is not found, and the
    // placing below then skips both selection frames. Car 7 is found at row 1, column 2.
    record->currTypeID = GRID_ROWS;
    record->currModelID = GRID_COLUMNS;
    for (int32_t r = 0; r < GRID_ROWS; ++r)
        for (int32_t c = 0; c < GRID_COLUMNS; ++c)
            if (r * GRID_COLUMNS + c == car && record->currTypeID == GRID_ROWS) {
                record->currTypeID = r;
                record->currModelID = c;
            }
    KLOG(trigger, MODULE_GAME, method, "Select car: %s", record->currCarName);
    // A freshly loaded car is visible, and step hides it only when the page changes, so a car
    // changed on a map page must be hidden again here.
    if (onPage("Campaign") || onPage("FreePlay")) setMenuCarVisible(false);
    for (uint32_t i = 0; i < NUM_MENU_CARS; ++i) {
        char object[24];
        std::snprintf(object, sizeof(object), "minicars.%03u", unsigned(i));
        scene.setObjectColour(object, int32_t(i) == car ? SELECTED_MINICAR_COLOUR : MINICAR_COLOUR);
    }
    if (world) {
        char anchor[24];
        if (record->currTypeID < GRID_ROWS) {
            // Row anchors are numbered from 2 and column anchors from 0: car 7 takes carsel_02.003
            // and minicarpos.002.
            std::snprintf(anchor, sizeof(anchor), "carsel_02.00%d", int(record->currTypeID + 2));
            world->placeObjectAt("minicars_sel", anchor);
        }
        if (record->currModelID < GRID_COLUMNS) {
            std::snprintf(anchor, sizeof(anchor), "minicarpos.%03d", int(record->currModelID));
            world->placeObjectAt("minicars_sel.002", anchor);
        }
    }
}

void cBrevoldTrackMenuCarPage::refreshCarPictures()
{
    if (!record || !validCar(record->currCarID)) return;
    bool rowOpen[GRID_ROWS] = {};
    for (int32_t r = 0; r < GRID_ROWS; ++r)
        for (int32_t c = 0; c < GRID_COLUMNS; ++c) {
            const int32_t k = r * GRID_COLUMNS + c;
            // The chosen car shows its picture instead of the lock even when it is locked, and it
            // also keeps its row open.
            const bool unlocked = k == record->currCarID || isCarUnlocked(k);
            char name[24];
            std::snprintf(name, sizeof(name), "minicarnew.0%02d", int(k));
            // Cleared for the whole grid; stepCarPagePulses writes NEW again for unlocked,
            // unviewed cars in the current row.
            setLabel(nullptr, name, "");
            const bool row = r == record->currTypeID;
            std::snprintf(name, sizeof(name), "minicars.%03d", int(k));
            scene.setObjectVisible(name, row && unlocked);
            std::snprintf(name, sizeof(name), "minicarslock.%03d", int(k));
            scene.setObjectVisible(name, row && !unlocked);
            rowOpen[r] = rowOpen[r] || unlocked;
        }
    const uint8_t mark = CAR_CLASS_MARKS[record->currCarID];
    scene.setObjectVisible("carsel_04a.001", mark == 1);
    scene.setObjectVisible("carsel_04a.002", mark == 2);
    scene.setObjectVisible("carsel_04a.003", mark == 3);
    tMenuPage* page = pages.getActivePage();
    for (int32_t r = 0; r < GRID_ROWS; ++r) {
        char name[24];
        std::snprintf(name, sizeof(name), "carsel_02.00%d", int(r + 2));
        tMenuLabel* label = page ? page->findLabel(name) : nullptr;
        if (!label) continue;
        // Navigation passes over a row only if it is not the current one and holds no unlocked
        // car.
        label->skipOnNavigation = 0;
        const char* colour = "characterset_DEX_LAR";
        if (r == record->currTypeID)
            colour = "characterset_DEX_LAR_orange";
        else if (!rowOpen[r])
            label->skipOnNavigation = 1;
        float rgba[4];
        // If the material is not found, the label keeps the colour it had.
        if (world && world->getMaterialColour(colour, rgba)) std::memcpy(label->colour, rgba, sizeof(rgba));
        label->needsRefresh = 1;
    }
}

void cBrevoldTrackMenuCarPage::loadMenuCar()
{
    static const char* method = "cBrevoldTrackMenuScript::loadMenuCar";
    if (!record || !validCar(record->currCarID)) return;
    // The names are written before the level is tested, because applyPaint builds its material
    // names and description key from playerCarName even when no car stands in the level.
    std::snprintf(record->playerCarName, sizeof(record->playerCarName), "%s", carName(record->currCarID));
    // At most 25 characters of the car name are kept, so the result never exceeds 31 characters
    // plus the terminator.
    std::snprintf(record->playerWheelName, sizeof(record->playerWheelName), "%.25s_wheel", record->playerCarName);
    if (!world || !world->hasLevel()) {
        // The menu goes on without the car until it has a level to stand it in.
        if (!noLevelLogged)
            KLOG_WRN(MODULE_GAME, method, "No menu level; the car <%s> is not shown", record->playerCarName);
        noLevelLogged = true;
        return;
    }
    menuCar = world->createCar(record->playerCarName, record->playerWheelName);
    if (!menuCar) {
        KLOG_ERR(MODULE_GAME, method, "The menu car <%s> could not be built", record->playerCarName);
        return;
    }
    record->menuCarData = menuCar;
    if (!world->placeCar(menuCar, CAR_ANCHOR, CAR_LIFT))
        KLOG_WRN(MODULE_GAME, method, "The menu level has no <%s>; the car stands where it was built", CAR_ANCHOR);
    // Set only after a successful build, so loadedCarID other than NO_CAR means there is a car for
    // changeCar to take down. A missing anchor does not count as failure.
    record->loadedCarID = record->currCarID;
    menuCarVisible = true;
}

void cBrevoldTrackMenuCarPage::setMenuCarVisible(bool visible)
{
    // Once changeCar has dropped the car the flag is false, so a call to hide ends here and only a
    // call to show reaches the test for a missing car.
    if (visible == menuCarVisible) return;
    if (!menuCar) {
        // Without a car there is nothing to show; not worth a message while no level has been loaded.
        if (world && world->hasLevel())
            KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::setMenuCarVisible", "ASSERT %s %s:%d",
                     "stmp->menuCarData != NULL", __FILE__, __LINE__);
        return;
    }
    if (world) world->setCarVisible(menuCar, visible);
    menuCarVisible = visible;
}

void cBrevoldTrackMenuCarPage::setCarLightsVisible(bool visible)
{
    if (menuCar && world) world->setCarLightsVisible(menuCar, visible);
}

void cBrevoldTrackMenuCarPage::applyPaint()
{
    if (!record) return;
    const int32_t car = record->currCarID;
    const int32_t paint = record->currCarPaintID;
    // Remembered even if the paint is out of range; otherwise step would apply it again on every
    // call.
    appliedPaint = paint;
    if (validCar(car) && paint >= 0 && paint < int32_t(NUM_MENU_PAINTS_PER_CAR)) {
        // Told to the profile before the selector is refreshed, so that the paint being tried on
        // no longer has to count as new there.
        if (profile) profile->setPaintUsed(uint8_t(car), uint8_t(paint));
        if (onPage("CarSelect")) refreshPaintSelector();
        if (profile) profile->setPaintMarker(uint8_t(car), uint8_t(paint));
    }
    // Material numbers start at 1 and have two digits: paint 2 on car_MODENA_Primo gives
    // custom/car_MODENA_Primo_body_03. The remainder keeps 99 from becoming three digits.
    std::snprintf(record->playerMaterialName, sizeof(record->playerMaterialName), "%02d", int((paint + 1) % 100));
    char body[96], glass[96];
    std::snprintf(body, sizeof(body), "custom/%s_body_%s", record->playerCarName, record->playerMaterialName);
    std::snprintf(glass, sizeof(glass), "custom/%s_glass_%s", record->playerCarName, record->playerMaterialName);
    record->currConfigDescription[0] = record->currConfigDescriptionLine0[0] = record->currConfigDescriptionLine1[0] =
        '\0';
    // The description fields were emptied just before, so paint 0 and paints without a key show no
    // text from the previous paint.
    if (paint != 0 && world && validCar(car)) {
        // The car's ini is named without the "car_" of its asset name.
        const char* file = std::strlen(record->playerCarName) > 4 ? record->playerCarName + 4 : record->playerCarName;
        const std::string key = world->getPaintDescriptionKey(file, uint8_t(paint));
        if (key != "NULL" && !key.empty()) {
            const char* text = localised(key.c_str());
            // Getting the key back means it has no text of its own, so the description is looked
            // up as two separate lines under the key with _line1 and _line2 added.
            if (std::strcmp(text, key.c_str()) != 0) {
                std::snprintf(record->currConfigDescription, sizeof(record->currConfigDescription), "%s", text);
            } else {
                char line[96];
                std::snprintf(line, sizeof(line), "%.80s_line1", key.c_str());
                std::snprintf(record->currConfigDescriptionLine0, sizeof(record->currConfigDescriptionLine0), "%s",
                              localised(line));
                std::snprintf(line, sizeof(line), "%.80s_line2", key.c_str());
                std::snprintf(record->currConfigDescriptionLine1, sizeof(record->currConfigDescriptionLine1), "%s",
                              localised(line));
            }
        }
    }
    if (menuCar && world) world->paintCar(menuCar, body, glass);
    if (world && paint >= 0 && paint < int32_t(NUM_MENU_PAINTS_PER_CAR)) {
        char swatch[24];
        std::snprintf(swatch, sizeof(swatch), "carsel_10_%da", int(paint + 1));
        world->placeObjectAt("paintsel", swatch);
    }
}

void cBrevoldTrackMenuCarPage::refreshPaintSelector()
{
    if (!record || !validCar(record->currCarID)) return;
    const uint8_t car = uint8_t(record->currCarID);
    // Paints open in order of their ID, so a count is enough: with 3 open, paints 0 to 2 can be
    // chosen. Without a profile only paint 0 is open.
    const int32_t open = profile ? profile->getNumUnlockedPaints(car) : 1;
    const bool unlocked = isCarUnlocked(car);
    bool newPaint = false;
    for (int32_t i = 0; i < int32_t(NUM_MENU_PAINTS_PER_CAR); ++i) {
        const bool selectable = i < open;
        const bool current = i == record->currCarPaintID;
        char a[24], b[24], c[24];
        std::snprintf(a, sizeof(a), "carsel_10_%da", int(i + 1));
        std::snprintf(b, sizeof(b), "carsel_10_%db", int(i + 1));
        std::snprintf(c, sizeof(c), "carsel_10_%dc", int(i + 1));
        // Exactly one of the three objects per swatch is visible. With 3 paints open and paint 1
        // current, swatches 1 and 3 show a, swatch 2 shows b and the rest show c; a locked car
        // shows c throughout.
        scene.setObjectVisible(a, unlocked && selectable && !current);
        scene.setObjectVisible(b, unlocked && selectable && current);
        scene.setObjectVisible(c, !unlocked || !selectable);
        if (selectable && profile && !profile->isPaintUsed(car, uint8_t(i))) newPaint = true;
    }
    const bool mark = !record->carSelectFromFreePlay && !record->carSelectFromLobbyScreen && unlocked && newPaint;
    setLabel(nullptr, "carsel_09new", mark ? "NEW" : "");
    carLabelBlinkTimer = 0.0f;
}

void cBrevoldTrackMenuCarPage::showLockMark(bool locked)
{
    // The text reaches CarSelect even while another page is active, but the skip flags below touch
    // only the active page. changeCar runs again on entering CarSelect and sets them there. The
    // record is read without a test, so callers must have checked it.
    setLabel("CarSelect", "carsel_13", locked ? localised("LOCKED") : "");
    setLabelSkipped("carsel_11", locked);
    setLabelSkipped("carsel_12", locked && record->carSelectFromLobbyScreen != 0);
}

void cBrevoldTrackMenuCarPage::updatePaintLockLabels()
{
    if (!record || !validCar(record->currCarID)) return;
    const int32_t open = profile ? profile->getNumUnlockedPaints(uint8_t(record->currCarID)) : 1;
    // Equal to the count is already locked: with 3 paints open, paint 3 is the first locked one.
    // applyPaint must have run before, as the log prints the description it fills in.
    const bool locked = record->currCarPaintID >= open;
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackMenuScript::changePaint", "Paint %d of <%s>%s%s: <%s%s%s>",
         int(record->currCarPaintID), record->playerCarName, locked ? " locked" : "",
         record->currCarUnlocked ? "" : " (a locked car)", record->currConfigDescription,
         record->currConfigDescriptionLine0, record->currConfigDescriptionLine1);
    showLockMark(locked);
}

void cBrevoldTrackMenuCarPage::stepCarPagePulses(float frameTime)
{
    if (!record || !onPage("CarSelect")) {
        // Both pulses restart from 0 when the page is next shown. The first step then falls below
        // 0, is held there and turns the direction, so the rise begins with the step after it.
        newMarkPulse = paintPulse = 0.0f;
        newMarkPulseRising = paintPulseRising = false;
        return;
    }
    stepPulse(newMarkPulse, newMarkPulseRising, frameTime);
    if (record->currTypeID >= 0 && record->currTypeID < GRID_ROWS)
        for (int32_t c = 0; c < GRID_COLUMNS; ++c) {
            const int32_t k = record->currTypeID * GRID_COLUMNS + c;
            if (!isCarUnlocked(k)) continue;
            // Without a profile no car counts as viewed, so every unlocked car in the row is
            // marked NEW and pulses.
            const bool viewed = profile && profile->isCarViewed(uint8_t(k));
            char name[24];
            std::snprintf(name, sizeof(name), "minicarnew.0%02d", int(k));
            setLabel(nullptr, name, viewed ? "" : "NEW");
            std::snprintf(name, sizeof(name), "minicars.%03d", int(k));
            if (world) world->setObjectOpacity(name, viewed ? 1.0f : newMarkPulse);
        }
    stepPulse(paintPulse, paintPulseRising, frameTime);
    if (!validCar(record->currCarID) || !profile) return;
    const int32_t open = profile->getNumUnlockedPaints(uint8_t(record->currCarID));
    const int32_t shown = validCar(record->prevCurrCarID) ? record->prevCurrCarID : record->currCarID;
    // The unlocked count is also held to the number of swatches the page has.
    for (int32_t p = 1; p <= open && p <= int32_t(NUM_MENU_PAINTS_PER_CAR); ++p) {
        char name[24];
        std::snprintf(name, sizeof(name), "carsel_10_%da", int(p));
        // Paint markers are kept by paint id, swatch p shows paint p - 1.
        const bool tried = profile->getPaintMarker(uint8_t(shown), uint8_t(p - 1));
        if (world) world->setObjectOpacity(name, tried ? 1.0f : paintPulse);
    }
}
