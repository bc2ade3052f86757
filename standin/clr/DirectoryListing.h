// The managed runtime's Path.GetTempPath and DirectoryInfo's listing of its
// entries, as the Windows form's system folders and folder listing use them,
// over Win32. Failures throw as the runtime does, with the path and the
// Win32 error in the message.
#pragma once

#include "standin/clr/ClrString.h"
#include "standin/clr/FileSystem.h"

#include <vector>

namespace clr {

class Path {
public:
    // The user's temporary folder, with its trailing backslash.
    static String GetTempPath();
};

// One entry of a folder: a file or a folder.
struct FileSystemInfo {
    String Name;      // the entry's own name
    String FullName;  // the folder's path, "\" and the name
};

// Every entry of the folder except "." and "..", in the system's order.
// Throws DirectoryNotFoundException for a missing folder, IOException for
// any other failure.
std::vector<FileSystemInfo> GetFileSystemInfos(const DirectoryInfo& directory);

}  // namespace clr
