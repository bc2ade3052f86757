// The macOS form's share of the preferences: the folder sits three levels
// above the host application (four inside the web publishing engine), lines
// end in CR, and the file is written private and renamed into place.
#include "PluginPrefs.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MoxFileRef.h"
#include "standin/apple/MacErrors.h"

namespace {

std::string nativePath(const MoxFileRef& file)
{
    return ucstringToUTF8String(file.pathAsString(MoxFileRefPathStylePOSIX, true));
}

// A failed system call as a Mac reports it: the errno becomes the Mac error
// number the file calls give for the same failure.
ucstring posixError(const char* what, const std::string& path, int error)
{
    return ucstringFromUTF8String(std::string(what) + path + "; MacError: ") +
           MoxFileRef::ucstringFromMacError(macErrorFromErrno(error));
}

}  // namespace

void pluginPrefsDropHostLevels(ucstringlist* ioItems)
{
    for (int i = 0; i < 3 && !ioItems->empty(); ++i)
        ioItems->pop_back();
    if (!ioItems->empty() && ioItems->back() == ucstringFromUTF8CStr("Web Publishing"))
        ioItems->pop_back();
}

StringLineEndingType pluginPrefsLineEnding()
{
    return StringLineEndingTypeCR;
}

ucstring pluginPrefsCreatePrivateFile(const MoxFileRef& file)
{
    const std::string path = nativePath(file);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return posixError("Could not create file: ", path, errno);
    // An existing file keeps its old mode through open; make it private too.
    const int chmodResult = ::fchmod(fd, 0600);
    const int chmodError = errno;
    ::close(fd);
    if (chmodResult != 0)
        return posixError("Could not protect file: ", path, chmodError);
    return ucstring();
}

ucstring pluginPrefsReplaceFile(const MoxFileRef& temp, const MoxFileRef& target)
{
    const std::string from = nativePath(temp);
    const std::string to = nativePath(target);
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return posixError("Could not open file: ", from, errno);
    int syncResult;
    do {
        syncResult = ::fsync(fd);
    } while (syncResult != 0 && errno == EINTR);
    const int syncError = errno;
    ::close(fd);
    if (syncResult != 0)
        return posixError("Could not flush file: ", from, syncError);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return posixError("Could not replace file: ", to, errno);
    return ucstring();
}
