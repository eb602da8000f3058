/*
 * Checks which object pictures are swapped for another language, by handing the static localiser a
 * material manager that records the name pairs it receives.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/resource/materialmanager.h"
#include "game/tarmol2/tarmol2.h"
#include "support/logcapture.h"

namespace {

// Keeps the material changes it is given.
class cRecordingMaterials : public cMaterialManager {
public:
    void setMaterialChange(const char* name, const char* replacement) override
    {
        changes.emplace_back(name, replacement);
    }
    std::vector<std::pair<std::string, std::string>> changes;
};

} // namespace

TEST(Tarmol2Localisation, OtherLanguagesDrawTheTextPicturesOfTheirLanguage)
{
    cRecordingMaterials german;
    cTarmol2::localiseObjects(&german, "ger");
    // The count is asserted first because the loop below would pass on an empty list.
    ASSERT_EQ(german.changes.size(), 17u);
    for (const auto& [name, replacement] : german.changes) {
        EXPECT_TRUE(cTarmol2::isLocalisedObject(name.c_str())) << name;
        // The replacement is the name plus an underscore and the language: /Windows/perfect would
        // pair with /Windows/perfect_ger.
        EXPECT_EQ(replacement, name + "_ger");
    }
    EXPECT_TRUE(cTarmol2::isLocalisedObject("/Windows/perfect"));
    EXPECT_FALSE(cTarmol2::isLocalisedObject("/Windows/hud"));
    EXPECT_FALSE(cTarmol2::isLocalisedObject(nullptr));

    cRecordingMaterials english;
    cTarmol2::localiseObjects(&english, "eng");
    EXPECT_TRUE(english.changes.empty());
    // Without a manager there is nothing to inspect; the call just has to return.
    cTarmol2::localiseObjects(nullptr, "ger");

    // A language name that does not fit a picture's name changes nothing.
    LogScope log;
    cRecordingMaterials odd;
    cTarmol2::localiseObjects(&odd, std::string(200, 'x').c_str());
    EXPECT_TRUE(odd.changes.empty());
    EXPECT_TRUE(log->contains("Language name too long"));
}
