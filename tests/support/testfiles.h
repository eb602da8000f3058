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

// Points the documents folder ($XDG_DOCUMENTS_DIR) at a fresh temporary
// folder while the object lives, so no test touches the user's own files.
class cTempDocumentsFolder {
public:
    cTempDocumentsFolder();
    ~cTempDocumentsFolder();
    const cTempFolder& folder() const { return documents; }
    // "Korvane/" under it, with its slash.
    std::string shared() const { return documents.path() + "/Korvane/"; }

private:
    cTempFolder documents;
    std::string previous;
    bool hadPrevious = false;
};

std::string readWholeFile(const std::string& path);

// The source and build trees, as CTest hands them to every test.
std::string sourceDir();
std::string binaryDir();
