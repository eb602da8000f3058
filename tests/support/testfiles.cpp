/*
 * Gives tests throwaway folders and whole-file reading, with the documents variable redirected for
 * an object's lifetime.
 */
#include "support/testfiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

cTempFolder::cTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    // `mkdtemp` replaces the X's in place, so it needs the writable buffer.
    char* made = mkdtemp(pattern.data());
    folder = made ? made : pattern;
}

cTempFolder::~cTempFolder()
{
    std::error_code ignored;
    // The `error_code` overload reports failure without throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

std::string cTempFolder::write(const std::string& name, const std::string& bytes) const
{
    std::string path = file(name);
    // Lets `name` hold subfolders, as in "a/b.txt"; the stream would not create "a" itself.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

cTempDocumentsFolder::cTempDocumentsFolder()
{
    if (const char* before = std::getenv("XDG_DOCUMENTS_DIR")) {
        // The flag tells a variable set to nothing from one not set, so each is restored as it
        // was.
        previous = before;
        hadPrevious = true;
    }
    ::setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
}

cTempDocumentsFolder::~cTempDocumentsFolder()
{
    if (hadPrevious)
        ::setenv("XDG_DOCUMENTS_DIR", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
}

std::string readWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string sourceDir()
{
    return KORVANE_SOURCE_DIR;
}

std::string binaryDir()
{
    return KORVANE_BINARY_DIR;
}
