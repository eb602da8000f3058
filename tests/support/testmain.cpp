#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Numbers are parsed and printed in the C locale whatever the user's is.
    std::setlocale(LC_ALL, "C");
    // Headless: no display and no sound card is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    // The disk driver's output goes nowhere unless a test asks for it (by
    // default it is a file in the working folder, which may be the data's).
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
