// The Windows form's data of MoxFileStream: the runtime's file stream in place
// of a fork. The primitives over it are declared in MoxFileStream.h.
#pragma once

#include <cstdint>

#include "MoxFileRef.h"
#include "text/ucstring.h"

namespace clr {
class FileStream;
}

// The style of the file paths that the stream and the string-list files name
// in their texts.
inline constexpr MoxFileRefPathStyle kMoxFileStreamPathStyle = MoxFileRefPathStyleWindows;

class MoxFileStreamForm {
public:
    MoxFileStreamForm() = default;
    MoxFileStreamForm(const MoxFileStreamForm&) = delete;
    MoxFileStreamForm& operator=(const MoxFileStreamForm&) = delete;
    virtual ~MoxFileStreamForm();
    // A plain store; the stream closes and frees what it holds when detached.
    virtual void setFileStream(clr::FileStream* newValue);
    virtual clr::FileStream* fileStream() const;
    bool fileStreamIsNull() const;

protected:
    clr::FileStream* _fileStream = nullptr;
};
