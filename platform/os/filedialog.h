#pragma once
#include <string>
#include <vector>

namespace platform {

enum class tDialogResult { CHOSEN, CANCELLED, FAILED };

struct tFileDialogRequest {
    bool save = false;
    bool multiSelect = false;
    std::string title;
    std::string initialFolder;
    std::string pattern; // the selected filter's pattern, e.g. "*.klf;*.xml"
};

// Asks for one or more file names, in this order: an answer given ahead
// (setFileDialogAnswer, e.g. from the command line), a desktop dialog (zenity)
// when a display can be reached, a name typed on the console when standard
// input is a terminal. Names come back as full paths with "/" separators.
tDialogResult askFileNames(const tFileDialogRequest& request, std::vector<std::string>& names);

// Names the next dialogs answer with, separated by "|"; empty clears it.
void setFileDialogAnswer(const std::string& names);

} // namespace platform
