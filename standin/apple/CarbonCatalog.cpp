/*
 * Lists the names in a folder through opendir and readdir behind the Carbon iterator calls. An
 * iterator owns one DIR stream: opened from a folder's path, read forward in batches, then closed
 * and freed together by FSCloseIterator. The stream's own position is the only record of how far a
 * listing has come, so each bulk call carries on where the last one stopped. One counter of bulk
 * calls is shared by all iterators.
 */
#include "standin/apple/CarbonCatalog.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include <dirent.h>

#include <unicode/ustring.h>

struct OpaqueFSIterator {
    DIR* folder = nullptr;
};

namespace {

std::atomic<unsigned long> gBulkCalls{0};

// The POSIX leaf as a display name ("/" for ":"), cut at 255 units.
void displayName(const char* leaf, HFSUniStr255* out)
{
    UChar units[255];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units, 255, &length, leaf, -1, 0xFFFD, nullptr, &status);
    // On overflow length holds the units the whole name needs, so a 300-unit name reports 300 and
    // is brought back to the 255 written. Exactly 255 units fit without a terminator, which the
    // struct does not need.
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING)
        length = 255;
    else if (U_FAILURE(status))
        length = 0;
    out->length = static_cast<UInt16>(length);
    for (int32_t i = 0; i < length; ++i)
        out->unicode[i] = units[i] == ':' ? UniChar('/') : static_cast<UniChar>(units[i]);
}

}  // namespace

namespace standin {
unsigned long catalogBulkCallCount()
{
    return gBulkCalls.load();
}
}  // namespace standin

extern "C" {

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator)
{
    if (iterator == nullptr)
        return paramErr;
    *iterator = nullptr;
    if (container == nullptr || container->path[0] != '/' ||
        std::memchr(container->path, 0, sizeof container->path) == nullptr || iteratorFlags != kFSIterateFlat)
        return paramErr;
    DIR* folder = ::opendir(container->path);
    if (folder == nullptr)
        return macErrorFromErrno(errno);
    auto* it = new (std::nothrow) OpaqueFSIterator;
    if (it == nullptr) {
        ::closedir(folder);
        return memFullErr;
    }
    it->folder = folder;
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    if (iterator == nullptr)
        return paramErr;
    ::closedir(iterator->folder);
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpecPtr specs, HFSUniStr255* names)
{
    // Counted before the arguments are checked, so refused calls count too.
    gBulkCalls.fetch_add(1);
    if (actualObjects)
        *actualObjects = 0;
    if (containerChanged)
        *containerChanged = false;
    if (iterator == nullptr || actualObjects == nullptr || maximumObjects == 0)
        return paramErr;
    // Only names are carried out here.
    if (whichInfo != kFSCatInfoNone || catalogInfos || refs || specs)
        return paramErr;
    ItemCount count = 0;
    while (count < maximumObjects) {
        // readdir answers null both at the end and on failure; clearing errno first tells them
        // apart.
        errno = 0;
        dirent* entry = ::readdir(iterator->folder);
        if (entry == nullptr) {
            *actualObjects = count;
            return errno == 0 ? static_cast<OSErr>(errFSNoMoreItems) : macErrorFromErrno(errno);
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (names)
            displayName(entry->d_name, &names[count]);
        ++count;
    }
    *actualObjects = count;
    // Five items read two at a time come back as 2, 2, then 1 with errFSNoMoreItems; with four,
    // the end shows only on a third call that returns none.
    return noErr;
}

}  // extern "C"
