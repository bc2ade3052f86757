#include "standin/apple/MacErrors.h"

#include <cerrno>

OSErr macErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case EEXIST: return dupFNErr;
    case ENOTDIR: return dirNFErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOSPC: return dskFulErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case EBUSY:
    case ENOTEMPTY:  // a Mac refuses to delete a folder that is not empty as "busy"
        return fBsyErr;
    case EINVAL: return paramErr;
    default: return ioErr;
    }
}
