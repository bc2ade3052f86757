// Catalog iteration of the Carbon File Manager: the names of a folder's items
// in bulk, as the folder listing asks for them. Carried out over POSIX
// directory reading; names come in display form ("/" where POSIX shows ":").
#pragma once

#include "standin/apple/CarbonFiles.h"

extern "C" {

typedef UInt32 ItemCount;
typedef UInt32 FSIteratorFlags;
typedef struct OpaqueFSIterator* FSIterator;
typedef struct FSSpec* FSSpecPtr;

enum { kFSIterateFlat = 0, kFSIterateSubtree = 1 };
// The end of a folder's items; names returned with it are still valid.
enum { errFSNoMoreItems = -1417 };

// Only flat iteration is offered here (paramErr otherwise).
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Up to maximumObjects items; the arrays given must hold that many. Answers
// errFSNoMoreItems with the last items (perhaps none).
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpecPtr specs, HFSUniStr255* names);

}  // extern "C"

namespace standin {
// How many bulk calls have been made so far (for tests of the batch size).
unsigned long catalogBulkCallCount();
}  // namespace standin
