// The fork calls over POSIX file descriptors: a fork reference number is the
// descriptor of the open file. Only the data fork exists here.
#include "standin/apple/CarbonForks.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kResourceForkName[] = "RESOURCE_FORK";

// Runs a system call again while a signal interrupts it.
template <class Call>
auto retrying(Call call)
{
    // A call that fails with EINTR is run again from the start, so it must be repeatable as it
    // stands. A transfer cut short by a signal returns its count and is not repeated here.
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

// The forks FSOpenFork opened and the offset each stands at. A read loop
// then asks the system only to read: whether a number names an open fork,
// and where it stands, are known here instead of asked with fcntl and lseek
// at every call. Only these calls move a fork's descriptor.
class OpenForks {
public:
    void opened(FSIORefNum refNum)
    {
        const std::lock_guard<std::mutex> hold(_lock);
        // Assigns rather than inserts: the system reuses closed numbers, and a newly opened file
        // stands at 0.
        _offsets[refNum] = 0;
    }
    void closed(FSIORefNum refNum)
    {
        const std::lock_guard<std::mutex> hold(_lock);
        _offsets.erase(refNum);
    }
    bool offset(FSIORefNum refNum, SInt64* outOffset)
    {
        const std::lock_guard<std::mutex> hold(_lock);
        const auto found = _offsets.find(refNum);
        if (found == _offsets.end())
            return false;
        // A null outOffset asks only whether the fork is open, as openFork does.
        if (outOffset)
            *outOffset = found->second;
        return true;
    }
    void moved(FSIORefNum refNum, SInt64 newOffset)
    {
        const std::lock_guard<std::mutex> hold(_lock);
        const auto found = _offsets.find(refNum);
        // An unknown number is ignored, so a late report cannot bring a closed fork back into the
        // table.
        if (found != _offsets.end())
            found->second = newOffset;
    }

private:
    // Held for one table access at a time, never across a system call.
    std::mutex _lock;
    std::unordered_map<FSIORefNum, SInt64> _offsets;
};

OpenForks& openForks()
{
    static auto* forks = new OpenForks;  // never destroyed: a fork may close during exit
    return *forks;
}

// Goes by the table alone: a descriptor opened by other means is refused even when the system
// knows it.
bool openFork(FSIORefNum refNum)
{
    return refNum >= 0 && openForks().offset(refNum, nullptr);
}

OSErr forkLength(FSIORefNum refNum, SInt64* length)
{
    struct stat info;
    if (fstat(refNum, &info) != 0)
        return macErrorFromErrno(errno);
    *length = info.st_size;
    return noErr;
}

OSErr forkOffset(FSIORefNum refNum, SInt64* offset)
{
    return openForks().offset(refNum, offset) ? OSErr(noErr) : OSErr(rfNumErr);
}

// Puts the descriptor at the offset; no system call when it is there already.
OSErr seekTo(FSIORefNum refNum, SInt64 target)
{
    SInt64 at = 0;
    if (forkOffset(refNum, &at) == noErr && at == target)
        return noErr;
    if (lseek(refNum, static_cast<off_t>(target), SEEK_SET) == static_cast<off_t>(-1))
        return macErrorFromErrno(errno);
    // Recorded only after lseek succeeds; on failure the table keeps the old offset, which is
    // still the descriptor's.
    openForks().moved(refNum, target);
    return noErr;
}

// The offset a position mode names; posErr for one before the start.
OSErr resolvePosition(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset, SInt64* target)
{
    SInt64 base = 0;
    OSErr err = noErr;
    switch (positionMode) {
    // positionOffset is ignored in this mode.
    case fsAtMark: return forkOffset(refNum, target);
    case fsFromStart: base = 0; break;
    case fsFromLEOF: err = forkLength(refNum, &base); break;
    case fsFromMark: err = forkOffset(refNum, &base); break;
    default: return paramErr;
    }
    if (err != noErr)
        return err;
    // base is not negative, so only a positive offset can overflow, and that is tested before the
    // sum is formed. With base 100, an offset of -100 gives 0 and -101 gives posErr, as does a sum
    // beyond INT64_MAX.
    if ((positionOffset > 0 && base > INT64_MAX - positionOffset) || base + positionOffset < 0)
        return posErr;
    *target = base + positionOffset;
    return noErr;
}

// Moves the offset for FSSetForkPosition and FSReadFork, but not beyond the end. In a fork of 100
// bytes, 150 from the start puts the offset at 100 and answers eofErr, while 100 itself gives
// noErr.
OSErr moveTo(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset)
{
    SInt64 target = 0, length = 0;
    OSErr err = resolvePosition(refNum, positionMode, positionOffset, &target);
    if (err == noErr)
        err = forkLength(refNum, &length);
    if (err != noErr)
        return err;
    const bool past = target > length;
    err = seekTo(refNum, past ? length : target);
    if (err != noErr)
        return err;
    return past ? OSErr(eofErr) : OSErr(noErr);
}

// Widens each char to one unit, so ascii must be plain ASCII of at most 255 characters.
void setName(HFSUniStr255* name, const char* ascii)
{
    name->length = 0;
    for (const char* c = ascii; *c; ++c)
        name->unicode[name->length++] = static_cast<UniChar>(*c);
}

}  // namespace

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    if (!dataForkName)
        return paramErr;
    setName(dataForkName, "");
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (!resourceForkName)
        return paramErr;
    setName(resourceForkName, kResourceForkName);
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum)
{
    if (!ref || !forkRefNum || ref->path[0] != '/' || (forkNameLength > 0 && !forkName))
        return paramErr;
    *forkRefNum = -1;
    if (forkNameLength > 255)
        return errFSBadForkName;
    // A POSIX file has no fork besides its data.
    if (forkNameLength > 0)
        return errFSForkNotFound;
    struct stat info;
    if (stat(ref->path, &info) != 0)
        return macErrorFromErrno(errno);
    // Needed because open with O_RDONLY would accept a folder.
    if (S_ISDIR(info.st_mode))
        return notAFileErr;
    int flags = O_RDWR;
    if (permissions == fsRdPerm)
        flags = O_RDONLY;
    else if (permissions == fsWrPerm)
        flags = O_WRONLY;
    int fd = retrying([&] { return open(ref->path, flags | O_CLOEXEC); });
    // fsCurPerm takes what access there is, falling back to reading when writing is denied or the
    // file system is read-only. An explicit fsRdWrPerm gets the error instead.
    if (fd == -1 && permissions == fsCurPerm && (errno == EACCES || errno == EROFS))
        fd = retrying([&] { return open(ref->path, O_RDONLY | O_CLOEXEC); });
    if (fd == -1)
        return macErrorFromErrno(errno);
    openForks().opened(fd);
    *forkRefNum = fd;
    return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum)
{
    if (!openFork(forkRefNum))
        return rfNumErr;
    // The descriptor is gone whatever close answers; an interrupted close is not retried.
    openForks().closed(forkRefNum);
    // The entry was erased first because close frees the number: another thread's open could get
    // it at once, and erasing afterwards would drop the new fork's entry.
    return close(forkRefNum) == 0 ? OSErr(noErr) : macErrorFromErrno(errno);
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    if (!forkSize)
        return paramErr;
    if (!openFork(forkRefNum))
        return rfNumErr;
    return forkLength(forkRefNum, forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    if (!openFork(forkRefNum))
        return rfNumErr;
    SInt64 length = 0, offset = 0;
    // The position names the new length: fsAtMark ends the fork at its current offset, and
    // fsFromLEOF with -20 takes 20 bytes off the end.
    OSErr err = resolvePosition(forkRefNum, positionMode, positionOffset, &length);
    if (err == noErr)
        err = forkOffset(forkRefNum, &offset);
    if (err != noErr)
        return err;
    if (retrying([&] { return ftruncate(forkRefNum, static_cast<off_t>(length)); }) != 0)
        return macErrorFromErrno(errno);
    // ftruncate leaves the descriptor's offset alone. Cutting 100 bytes to 50 with the offset at
    // 80 moves it to 50; at 30, or when the fork grows, it stays.
    return offset > length ? seekTo(forkRefNum, length) : OSErr(noErr);
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    if (!position)
        return paramErr;
    if (!openFork(forkRefNum))
        return rfNumErr;
    return forkOffset(forkRefNum, position);
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    if (!openFork(forkRefNum))
        return rfNumErr;
    return moveTo(forkRefNum, positionMode, positionOffset);
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount)
{
    if (actualCount)
        *actualCount = 0;
    if (!buffer && requestCount > 0)
        return paramErr;
    if (!openFork(forkRefNum))
        return rfNumErr;
    if (positionMode != fsAtMark) {
        // An eofErr from moveTo ends the call before a byte is read, with *actualCount still 0.
        const OSErr err = moveTo(forkRefNum, positionMode, positionOffset);
        if (err != noErr)
            return err;
    }
    SInt64 at = 0;
    (void)forkOffset(forkRefNum, &at);
    ByteCount done = 0;
    // read may return fewer bytes than asked, so the loop goes on until the request is met or the
    // end is reached. A requestCount of 0 skips it and gives noErr.
    while (done < requestCount) {
        const ssize_t got =
            retrying([&] { return read(forkRefNum, static_cast<char*>(buffer) + done, requestCount - done); });
        if (got < 0)
            return macErrorFromErrno(errno);
        if (got == 0)
            break;
        done += static_cast<ByteCount>(got);
        // Updated after every chunk, so when a later read fails the table still matches the
        // descriptor.
        openForks().moved(forkRefNum, at + static_cast<SInt64>(done));
        if (actualCount)
            *actualCount = done;
    }
    return done < requestCount ? OSErr(eofErr) : OSErr(noErr);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount)
{
    if (actualCount)
        *actualCount = 0;
    if (!buffer && requestCount > 0)
        return paramErr;
    if (!openFork(forkRefNum))
        return rfNumErr;
    // Unlike a read, a write may start past the end: seekTo is used without moveTo's limit, and
    // POSIX shows the gap as zeros. Writing at 150 in a 100-byte fork leaves bytes 100 to 149
    // zero.
    if (positionMode != fsAtMark) {
        SInt64 target = 0;
        OSErr err = resolvePosition(forkRefNum, positionMode, positionOffset, &target);
        if (err == noErr)
            err = seekTo(forkRefNum, target);
        if (err != noErr)
            return err;
    }
    SInt64 at = 0;
    (void)forkOffset(forkRefNum, &at);
    ByteCount done = 0;
    while (done < requestCount) {
        const ssize_t put =
            retrying([&] { return write(forkRefNum, static_cast<const char*>(buffer) + done, requestCount - done); });
        if (put < 0)
            return macErrorFromErrno(errno);
        done += static_cast<ByteCount>(put);
        // at stays the starting offset while done grows: from 40, writes of 10 and 5 record 50 and
        // then 55.
        openForks().moved(forkRefNum, at + static_cast<SInt64>(done));
        if (actualCount)
            *actualCount = done;
    }
    return noErr;
}
