// The Carbon fork calls of the macOS file stream: fork names, opening and
// closing a fork, its length and offset, reading and writing. Declared here for
// the build without Apple frameworks and carried out over POSIX, where a file
// has only its data, so the data fork is the file itself and every other fork
// (the resource fork, named forks) is refused with errFSForkNotFound.
#pragma once

#include "standin/apple/CarbonFiles.h"

extern "C" {

typedef int FSIORefNum;
typedef unsigned long ByteCount;

enum {
    eofErr = -39,              // a read or a position ran into the end of the fork
    posErr = -40,              // a position before the start of the fork
    rfNumErr = -51,            // no open fork has this number
    notAFileErr = -1302,       // the item is a folder
    errFSBadForkName = -1405,  // a fork name longer than 255 units
    errFSForkNotFound = -1409  // the fork does not exist (and cannot be made here)
};

// Permissions of FSOpenFork.
enum { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
// Position modes: at the fork's current offset, from its start, from its end,
// from its current offset.
enum { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// The data fork's name is empty; the resource fork's is "RESOURCE_FORK".
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
// Setting the size moves an offset past the new end to it.
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
// A position past the end gives eofErr and leaves the offset at the end; one
// before the start gives posErr and leaves it where it was.
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Fewer bytes than asked for because the end came first: eofErr, with
// *actualCount telling how many were read.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);

}  // extern "C"
