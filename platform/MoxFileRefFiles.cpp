// The file-system operations of MoxFileRef that read the same in both forms.

#include "MoxFileRef.h"

#include "MoxFileRefInternal.h"

using moxpath::U;

bool MoxFileRef::selectFileName(const ucstring& inFileName)
{
    ucstring escaped = inFileName;
    encodeSlashes(&escaped);
    if (moxpath::debugModeOn())
        moxpath::logLine(__FILE__, __LINE__, U("MoxFileRef::selectFileName: Selecting: ") + escaped);
    // An empty name tests the folder itself as a file, which fails.
    const bool found = dirExists(nullptr) && fileExists(&inFileName);
    if (found)
        mPathList.push_back(escaped);
    if (moxpath::debugModeOn())
        moxpath::logLine(__FILE__, __LINE__,
                         U("MoxFileRef::selectFileName: ") + U(found ? "FileName Existed" : "FileName did not Exist"));
    setDefined(found);
    return found;
}
