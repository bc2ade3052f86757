// String lists as files, and the format of every such file in the system: one
// chosen line ending between lines and none after the last; reading accepts
// CR, LF and CR LF mixed. 8-bit files hold bytes as they are; 16-bit files are
// UTF-8 or UTF-16 (written big-endian), with an optional byte-order mark.
// Every routine answers an error text, empty on success, and lets no
// exception out.
#pragma once

#include <string>
#include <vector>

#include "MoxFileRef.h"
#include "MoxStream.h"
#include "text/StringList.h"
#include "text/ucstring.h"

// The loaders replace the list's contents, reading the stream from its start;
// lines read before a failure stay.
[[nodiscard]] ucstring stringlistLoadFromStream(std::vector<std::string>* outResult, MoxStream* inputStream);
// Without skipByteOrderMarkCheck, a mark (EF BB BF, FE FF, FF FE) or UTF-16
// recognised from its zero bytes decides the encoding; otherwise, and when
// nothing is recognised, inCharSet and inLittleEndian do.
[[nodiscard]] ucstring stringlistLoadFromStream(ucstringlist* outResult, MoxStream* inputStream,
                                                bool skipByteOrderMarkCheck, bool inLittleEndian, short inCharSet);
[[nodiscard]] ucstring stringlistLoadFromFile(std::vector<std::string>* outResult, const MoxFileRef& fileRef);
// charSet is the encoding to fall back on when the file shows none.
[[nodiscard]] ucstring stringlistLoadFromFile(ucstringlist* outResult, const MoxFileRef& fileRef, short charSet);

// The savers write at the stream's position, or replace the file's contents.
// An empty list writes nothing at all (no mark either).
[[nodiscard]] ucstring stringlistSaveToStream(const std::vector<std::string>& working, MoxStream* outputStream,
                                              StringLineEndingType lineEndingType);
[[nodiscard]] ucstring stringlistSaveToStream(const ucstringlist& working, MoxStream* outputStream,
                                              StringLineEndingType lineEndingType, short charSet,
                                              bool includeByteOrderMark);
[[nodiscard]] ucstring stringlistSaveToFile(const std::vector<std::string>& working, const MoxFileRef& fileRef,
                                            StringLineEndingType lineEndingType);
[[nodiscard]] ucstring stringlistSaveToFile(const ucstringlist& working, const MoxFileRef& fileRef,
                                            StringLineEndingType lineEndingType, short charSet,
                                            bool includeByteOrderMark);
