// The macOS file-system result codes, and the one place where a POSIX errno
// becomes the code a Mac would report for the same failure, so that the
// "; MacError: " texts read as they do on a Mac.
#pragma once

#include "standin/apple/MacTypes.h"

extern "C" {

enum {
    dirFulErr = -33,     // directory full
    dskFulErr = -34,     // disk full
    nsvErr = -35,        // no such volume
    ioErr = -36,         // I/O error (anything without a closer code)
    bdNamErr = -37,      // bad file name
    tmfoErr = -42,       // too many files open
    fnfErr = -43,        // file not found
    wPrErr = -44,        // disk write-protected
    fLckdErr = -45,      // file locked
    vLckdErr = -46,      // volume locked
    fBsyErr = -47,       // file or folder busy (also: folder not empty)
    dupFNErr = -48,      // duplicate file name
    paramErr = -50,      // parameter error
    volOffLinErr = -53,  // volume off line
    permErr = -54,       // permission error
    nsDrvErr = -56,      // no such drive
    wrPermErr = -61,     // write permission error
    memFullErr = -108,   // out of memory
    dirNFErr = -120,     // directory not found
    volGoneErr = -124    // server volume disconnected
};

}  // extern "C"

// ENOENT -43, EEXIST -48, ENOTDIR -120, EACCES/EPERM -54, EROFS -44,
// ENOSPC -34, EMFILE/ENFILE -42, EBUSY/ENOTEMPTY -47, EINVAL -50; any other
// errno is the general I/O error -36. 0 stays noErr.
OSErr macErrorFromErrno(int errnoValue);
