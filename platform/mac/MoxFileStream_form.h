// The macOS form's data of MoxFileStream: the number of the open fork. The
// primitives over it are declared in MoxFileStream.h.
#pragma once

#include <cstdint>

#include "MoxFileRef.h"
#include "text/ucstring.h"

// The style of the file paths that the stream and the string-list files name
// in their texts.
inline constexpr MoxFileRefPathStyle kMoxFileStreamPathStyle = MoxFileRefPathStylePOSIX;

class MoxFileStreamForm {
public:
    MoxFileStreamForm() = default;
    MoxFileStreamForm(const MoxFileStreamForm&) = delete;
    MoxFileStreamForm& operator=(const MoxFileStreamForm&) = delete;
    virtual ~MoxFileStreamForm();
    virtual void setForkRefNum(int newValue);
    virtual int forkRefNum() const;

protected:
    int _forkRefNum = -1;
};
