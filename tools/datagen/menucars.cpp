// The fifteen cars of the racing menu's car table (car selection, free play,
// the LAN lobby). Each is one of the three sample shapes under the menu's
// name, with the wheels "<car>_wheel" and the car file of its shape.
#include <fstream>
#include <sstream>
#include <string>

#include "output.h"
#include "parts.h"

namespace datagen {

namespace {

const char* const MENU_CARS[15] = {
    "car_DETROIT_Raptor", "car_DETROIT_Ingenia", "car_OKINAWA_Taro",    "car_DETROIT_Tanius", "car_MODENA_Primo",
    "car_OKINAWA_Raiden", "car_OKINAWA_Junko",   "car_HESSEN_Platinum", "car_HESSEN_Silver",  "car_MODENA_Evoluto",
    "car_HESSEN_Rainbow", "car_MODENA_Rapido",   "car_OKINAWA_Saburo",  "car_DETROIT_Belodon", "car_MODENA_Lampo"};

// The hand-written car file of sample car "0<n>", from the source tree.
bool readSampleCarFile(uint32_t shape, std::string& text)
{
    std::ifstream in(std::string(DATAGEN_CAR_FILES) + "/0" + std::to_string(shape + 1) + ".ini", std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

} // namespace

bool generateMenuCars(cOutput& out)
{
    bool ok = true;
    for (uint32_t k = 0; k < 15; ++k) {
        const std::string name = MENU_CARS[k];
        const uint32_t shape = k % 3;
        ok &= writeSampleCarAs(out, shape, name, name + "_wheel");
        std::string carFile;
        if (!readSampleCarFile(shape, carFile)) return false;
        ok &= out.write("ini/cars/" + name.substr(4) + ".ini",
                        "// " + name + ": the menu's car, built like sample car 0" + std::to_string(shape + 1) +
                            ".\n" + carFile);
    }
    return ok;
}

} // namespace datagen
