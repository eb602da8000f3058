/*
 * Runs the menu's car page against fakes of the level, scene, profile and unlock state, and checks
 * which calls it makes and what it writes to the record and labels. Everything hangs on car.step:
 * a test changes the active page or a field of the record, calls step, and then reads what the
 * fakes stored. The level fake logs its calls as text, while the scene fake keeps the last value
 * per object name.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenucar.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "support/logcapture.h"
#include "game/brevoldtrack/menufakes.h"

namespace {

// Keeps the last visibility and colour per object name. Reading a name that was never set yields
// false, or an empty vector, so a colour must have been set before one of its components is read.
struct tFakeScene : menufakes::tQuietScene {
    std::map<std::string, bool> visible;
    std::map<std::string, std::vector<float>> colours;
    void setObjectVisible(const char* name, bool shown) override { visible[name] = shown; }
    void setObjectColour(const char* name, const float* c) override { colours[name] = {c[0], c[1], c[2], c[3]}; }
};

using menufakes::tNoHost;

// The level as the car page uses it: every call is written down.
struct tFakeWorld : IBrevoldTrackMenuCarWorld {
    bool level = true;
    // Cars are handed out as small integers dressed up as pointers, which must never be
    // dereferenced. Counting starts at 1 so that the first handle is not null; the second car is
    // 2, and the call log uses the same numbers.
    int nextCar = 1;
    std::vector<std::string> calls;
    std::map<std::string, std::string> descriptions; // "<car>/<paint>" -> key
    std::map<std::string, float> opacity;
    // Handles created and not yet destroyed, so a leaked or wrongly destroyed car shows up as a
    // difference in this set.
    std::set<intptr_t> alive;
    std::string locked;

    bool hasLevel() override { return level; }
    void* createCar(const char* car, const char* wheel) override
    {
        calls.push_back(std::string("create ") + car + " " + wheel);
        alive.insert(nextCar);
        return reinterpret_cast<void*>(intptr_t(nextCar++));
    }
    void destroyCar(void* car) override
    {
        calls.push_back("destroy " + std::to_string(intptr_t(car)));
        alive.erase(intptr_t(car));
    }
    bool placeCar(void* car, const char* anchor, float lift) override
    {
        // The lift is cut to a whole number for the log, so "place 1 car_on_road 1" stands for any
        // lift from 1 up to but not including 2.
        calls.push_back("place " + std::to_string(intptr_t(car)) + " " + anchor + " " + std::to_string(int(lift)));
        return true;
    }
    void setCarVisible(void* car, bool shown) override
    {
        calls.push_back((shown ? "show " : "hide ") + std::to_string(intptr_t(car)));
    }
    void setCarLightsVisible(void*, bool shown) override { calls.push_back(shown ? "lights on" : "lights off"); }
    void paintCar(void*, const char* body, const char* glass) override
    {
        calls.push_back(std::string("paint ") + body + " " + glass);
    }
    // Holds a single car name; switching the look off clears it whichever car is named.
    void setLockedLook(const char* car, bool on) override { locked = on ? car : ""; }
    void holdPaintMaterials(const char*) override {}
    std::string getPaintDescriptionKey(const char* car, uint8_t paint) override
    {
        // The paint number is written in decimal, giving keys such as "OKINAWA_Raiden/1". An
        // unknown pair answers with the text "NULL", for which the page leaves the description
        // lines empty.
        auto found = descriptions.find(std::string(car) + "/" + std::to_string(paint));
        return found == descriptions.end() ? "NULL" : found->second;
    }
    void setObjectOpacity(const char* name, float alpha) override { opacity[name] = alpha; }
    bool getMaterialColour(const char*, float colour[4]) override
    {
        // Every material is the same grey, so a component that reads 0 in a test comes from the
        // page's own colouring and not from here.
        colour[0] = colour[1] = colour[2] = colour[3] = 0.5f;
        return true;
    }
    void placeObjectAt(const char* object, const char* anchor) override
    {
        calls.push_back(std::string("at ") + object + " " + anchor);
    }
    bool called(const std::string& call) const
    {
        // Compares whole lines and ignores their position; a test that cares about order looks at
        // calls directly.
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// A car and paint pair is stored as car * 10 + paint, so car 5 with paint 1 is 51. This stays
// unique only while paint numbers are below 10: car 5 with paint 10 would equal car 6 with paint
// 0.
struct tFakeCarProfile : IBrevoldTrackMenuCarProfile {
    std::set<int> viewed, used, paintsUsed, markers;
    // A count, not an index: two unlocked paints means that IDs 0 and 1 are open and ID 2 is
    // locked.
    uint8_t paints = 2;
    bool isCarViewed(uint8_t car) override { return viewed.count(car) != 0; }
    void setCarViewed(uint8_t car) override { viewed.insert(car); }
    bool isCarUsed(uint8_t car) override { return used.count(car) != 0; }
    bool isPaintUsed(uint8_t car, uint8_t paint) override { return paintsUsed.count(car * 10 + paint) != 0; }
    void setPaintUsed(uint8_t car, uint8_t paint) override { paintsUsed.insert(car * 10 + paint); }
    bool getPaintMarker(uint8_t car, uint8_t paint) override { return markers.count(car * 10 + paint) != 0; }
    void setPaintMarker(uint8_t car, uint8_t paint) override { markers.insert(car * 10 + paint); }
    uint8_t getNumUnlockedPaints(uint8_t) override { return paints; }
};

// Both sets start empty, so no race counts as completed unless a test says so, and a car that
// depends on a race stays closed.
struct tFakeState : IBrevoldTrackUnlockState {
    std::set<int> completed, carsUnlocked;
    bool isRaceCompleted(uint8_t race) override { return completed.count(race) != 0; }
    bool isRaceUnlockedByProfile(uint8_t) override { return false; }
    bool isCarUnlockedByProfile(uint8_t car) override { return carsUnlocked.count(car) != 0; }
};

// CarSelect carries the labels that the tests inspect. The other pages are empty and serve only as
// places to switch to.
const char* const kCarPages = R"(<page name="CarSelect" groupName="carsel">
  <label name="carsel_13" dynamic="true" align="left" fixSize=0 charset="f" material="w" value="" />
  <label name="carsel_02new" dynamic="true" align="left" fixSize=0 charset="f" material="w" value="" />
  <label name="carsel_09new" dynamic="true" align="left" fixSize=0 charset="f" material="w" value="" />
  <label name="carsel_11" dynamic="false" align="left" fixSize=0 charset="f" material="w" value="START" />
  <label name="carsel_12" dynamic="false" align="left" fixSize=0 charset="f" material="w" value="BACK" />
  <label name="carsel_02.003" dynamic="false" align="left" fixSize=0 charset="f" material="w" value="Street" />
  <label name="car_name" dynamic="true" align="left" fixSize=0 charset="f" material="w" refValue="currCarName" />
</page>
<page name="Campaign" groupName="level">
</page>
<page name="MainMenu" groupName="mainmenu">
</page>
<page name="Multiplayer" groupName="multiplayer">
</page>
)";

// The description, pages, scene, record and log are inherited from tParsedMenu. As a base class it
// is complete before the car member, which is constructed from three of them.
class MenuCar : public ::testing::Test, public menufakes::tParsedMenu<tFakeScene, cBrevoldTrackMenuOptionPages> {
protected:
    MenuCar() : tParsedMenu(kCarPages)
    {
        // Cars 0 and 5 are open outright; car 6 waits for race 3.
        state.carsUnlocked = {0, 5};
        tables.cars[6].dependencies = {3};
        // Every other car from 1 to 14 waits for race 4, which is never completed here. Car 0 is
        // left out because it is open.
        for (int c = 1; c < 15; ++c)
            if (c != 5 && c != 6) tables.cars[c].dependencies = {4};
        car.setRecord(record.get());
        car.setWorld(&world);
        car.setProfile(&profile);
        car.setUnlocks(&tables, &state);
        record->currCarID = 5;
        // -1 means that no car is loaded, so the first step sees a difference from car 5 and
        // builds it.
        record->loadedCarID = record->prevCurrCarID = -1;
    }
    // Searches CarSelect whichever page is active, and must be given a name that exists in
    // kCarPages.
    tMenuLabel* label(const char* name) { return description.findPage("CarSelect")->findLabel(name); }

    tFakeWorld world;
    tFakeCarProfile profile;
    tBrevoldTrackUnlockTables tables;
    tFakeState state;
    // Declared last so that it is destroyed first, while the world, profile, tables and state it
    // was pointed at still exist.
    cBrevoldTrackMenuCarPage car{description, pages, scene};
};

TEST_F(MenuCar, TheChosenCarStandsOnItsAnchorWithItsPaint)
{
    ASSERT_TRUE(pages.setActivePage("CarSelect"));
    // No time needs to pass: loading, painting and labels follow from the state alone, and elapsed
    // time matters only for the pulse.
    car.step(0.0f);
    EXPECT_TRUE(world.called("create car_OKINAWA_Raiden car_OKINAWA_Raiden_wheel"));
    EXPECT_TRUE(world.called("place 1 car_on_road 1"));
    // Paint IDs count from 0 but material names from 1, so ID 0 uses the "_01" materials and ID 1,
    // further down, the "_02" ones.
    EXPECT_TRUE(world.called("paint custom/car_OKINAWA_Raiden_body_01 custom/car_OKINAWA_Raiden_glass_01"));
    EXPECT_TRUE(world.called("at paintsel carsel_10_1a"));
    EXPECT_TRUE(world.called("at minicars_sel carsel_02.003"));
    EXPECT_TRUE(world.called("at minicars_sel.002 minicarpos.000"));
    EXPECT_EQ(record->loadedCarID, 5);
    EXPECT_EQ(record->currTypeID, 1);
    EXPECT_EQ(record->currModelID, 0);
    // The display name is the object name with its underscores turned into spaces; the "car"
    // prefix stays.
    EXPECT_STREQ(record->currCarName, "car OKINAWA Raiden");
    // The profile started empty, so it was the step itself that marked the car as viewed.
    EXPECT_TRUE(profile.isCarViewed(5));
    EXPECT_TRUE(car.isMenuCarVisible());
    EXPECT_EQ(label("carsel_02new")->value, "NEW"); // open and never raced
    EXPECT_EQ(label("carsel_13")->value, "");
    // The row of the car: open cars shown, closed ones behind their lock; the row header is orange.
    EXPECT_TRUE(scene.visible["minicars.005"]);
    EXPECT_FALSE(scene.visible["minicars.007"]);
    EXPECT_TRUE(scene.visible["minicarslock.007"]);
    EXPECT_FALSE(scene.visible["minicars.000"]); // another row
    EXPECT_FALSE(label("carsel_02.003")->skipOnNavigation);
    // Index 2 is the blue component; yellow is red and green without blue.
    EXPECT_EQ(scene.colours["minicars.005"][2], 0.0f); // the selected car is yellow
    // Two paints open: the current one framed, the next a swatch, the rest locked.
    EXPECT_TRUE(scene.visible["carsel_10_1b"]);
    EXPECT_TRUE(scene.visible["carsel_10_2a"]);
    EXPECT_TRUE(scene.visible["carsel_10_3c"]);
    EXPECT_EQ(label("carsel_09new")->value, "NEW"); // paint 2 was never tried

    // The paint steps: the car is painted again, the description comes from the car's ini.
    world.descriptions["OKINAWA_Raiden/1"] = "raiden_sport";
    record->currCarPaintID = 1;
    car.step(0.0f);
    EXPECT_TRUE(world.called("paint custom/car_OKINAWA_Raiden_body_02 custom/car_OKINAWA_Raiden_glass_02"));
    // The page builds both lines from the one key by adding "_line1" and "_line2".
    EXPECT_STREQ(record->currConfigDescriptionLine0, "raiden_sport_line1");
    EXPECT_STREQ(record->currConfigDescriptionLine1, "raiden_sport_line2");
    record->currCarPaintID = 2; // not open, and without a description
    car.step(0.0f);
    EXPECT_STREQ(record->currConfigDescriptionLine0, "");
    EXPECT_EQ(label("carsel_13")->value, "LOCKED");
    // A locked paint is enough to close START, even on an open car, while BACK must stay reachable
    // so that the player can leave.
    EXPECT_TRUE(label("carsel_11")->skipOnNavigation);
    EXPECT_FALSE(label("carsel_12")->skipOnNavigation);
}

TEST_F(MenuCar, SteppingCarsBuildsTheNewOneBeforeTheOldGoesAndTheSameCarIsOnlyShown)
{
    ASSERT_TRUE(pages.setActivePage("CarSelect"));
    car.step(0.0f);
    // Drops the calls of the first load, so index 0 below is the first call of the car change.
    world.calls.clear();
    record->currCarID = 6; // waits for race 3: locked, but shown in the locked look
    car.step(0.0f);
    // Stops the test before calls[0] is read from a list that is too short.
    ASSERT_EQ(world.calls.size() >= 2, true);
    EXPECT_EQ(world.calls[0], "create car_OKINAWA_Junko car_OKINAWA_Junko_wheel");
    EXPECT_TRUE(world.called("destroy 1"));
    // Handle 2 is the only one left: the new car was created before car 1 was destroyed, and
    // nothing else was built on the way.
    EXPECT_EQ(world.alive, std::set<intptr_t>{2});
    EXPECT_EQ(world.locked, "car_OKINAWA_Junko");
    EXPECT_EQ(record->currCarUnlocked, 0);
    EXPECT_EQ(label("carsel_13")->value, "LOCKED");
    EXPECT_TRUE(label("carsel_11")->skipOnNavigation);
    // On a locked car even the first paint shows its locked swatch, with the open and framed
    // versions hidden.
    EXPECT_TRUE(scene.visible["carsel_10_1c"]);
    EXPECT_FALSE(scene.visible["carsel_10_1a"]);
    EXPECT_FALSE(scene.visible["carsel_10_1b"]);
    EXPECT_EQ(label("carsel_02new")->value, "");

    // Back to the campaign map the car is hidden; the car already loaded is only shown again.
    ASSERT_TRUE(pages.setActivePage("Campaign"));
    // This step lets the car page act on Campaign and hide the car before CarSelect becomes active
    // again.
    car.step(0.0f);
    ASSERT_TRUE(pages.setActivePage("CarSelect"));
    world.calls.clear();
    car.step(0.0f);
    EXPECT_FALSE(world.called("create car_OKINAWA_Junko car_OKINAWA_Junko_wheel"));
    EXPECT_TRUE(world.called("show 2"));

    // Leaving the menu takes the car away and keeps the choice.
    car.removeCar();
    EXPECT_TRUE(world.alive.empty());
    EXPECT_EQ(world.locked, "");
    // Back to the fixture's starting value for no loaded car, while currCarID still holds the
    // selection.
    EXPECT_EQ(record->loadedCarID, -1);
    EXPECT_EQ(record->menuCarData, nullptr);
    EXPECT_EQ(record->currCarID, 6);
}

TEST_F(MenuCar, WithoutALevelTheCarIsLeftOutWithOneWarning)
{
    world.level = false;
    ASSERT_TRUE(pages.setActivePage("CarSelect"));
    // The car changes between steps: 5, then 0, then 5 again. Both are open, so only the absent
    // level holds them back, and three attempts must still give a single warning.
    for (int i = 0; i < 3; ++i) {
        car.step(0.1f);
        record->currCarID = i % 2 ? 5 : 0;
    }
    EXPECT_TRUE(world.alive.empty());
    EXPECT_EQ(log->count("No menu level; the car"), 1u);
    EXPECT_FALSE(log->contains("ASSERT"));
}

TEST_F(MenuCar, NewMarksPulseOnTheCarPageOnly)
{
    ASSERT_TRUE(pages.setActivePage("CarSelect"));
    car.step(0.0f);
    for (int i = 0; i < 3; ++i) car.step(0.25f); // the pulse starts falling at 0: it turns at once
    EXPECT_FLOAT_EQ(car.getNewMarkPulse(), 0.5f);
    // Marks that are no longer new are written with full opacity; the others get the current value
    // of the pulse.
    EXPECT_FLOAT_EQ(world.opacity["minicars.005"], 1.0f); // viewed
    EXPECT_FLOAT_EQ(world.opacity["carsel_10_1a"], 1.0f);  // paint 1 tried
    EXPECT_FLOAT_EQ(world.opacity["carsel_10_2a"], 0.5f);  // paint 2 not yet
    ASSERT_TRUE(pages.setActivePage("MainMenu"));
    car.step(0.25f);
    // Leaving the car page resets the pulse even though a quarter of a second was passed in.
    EXPECT_FLOAT_EQ(car.getNewMarkPulse(), 0.0f);
    // The multiplayer page switches the car's lights off, the main menu on again.
    ASSERT_TRUE(pages.setActivePage("Multiplayer"));
    car.step(0.0f);
    ASSERT_TRUE(pages.setActivePage("MainMenu"));
    car.step(0.0f);
    EXPECT_TRUE(world.called("lights off"));
    EXPECT_TRUE(world.called("lights on"));
}

} // namespace
