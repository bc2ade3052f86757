// The managed runtime's Environment as the Windows form uses it: the special
// folders, over the Win32 shell.
#pragma once

#include "standin/clr/ClrString.h"

#include <functional>

namespace clr {

class Environment {
public:
    // The runtime's numbering of the folders it names.
    enum class SpecialFolder {
        Desktop = 0,
        Personal = 5,
        Startup = 7,
        ApplicationData = 26,
        LocalApplicationData = 28,
        CommonApplicationData = 35,
        DesktopDirectory = 16,
        ProgramFiles = 38,
        System = 37,
        UserProfile = 40,
    };

    // The folder's path; empty when the system does not know it.
    static String GetFolderPath(SpecialFolder folder);

    // Tests replace the answers; the function answers true when it gives the
    // folder, false to ask the system. An empty function restores the system.
    using FolderSource = std::function<bool(SpecialFolder folder, String* outPath)>;
    static void setFolderSourceForTesting(FolderSource source);
};

}  // namespace clr
