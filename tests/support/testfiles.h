#pragma once
#include <string>

// A fresh folder under the system's temporary folder, removed with the object.
class cTempFolder {
public:
    cTempFolder();
    ~cTempFolder();
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    // Writes the bytes to the named file inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string folder;
};

std::string readWholeFile(const std::string& path);

// The source and build trees, as CTest hands them to every test.
std::string sourceDir();
std::string binaryDir();
