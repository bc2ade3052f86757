// The certificate-authority bundle that the plug-in installs in its
// preferences product folder at every start: "curl-ca-bundle.crt", copied
// from the resource of that name shipped with the plug-in, with two comment
// lines in front and CR LF between lines.
#pragma once

#include <string>
#include <vector>

#include "platform/MoxFileRef.h"
#include "text/ucstring.h"

inline constexpr char kCURLCAFileName[] = "curl-ca-bundle.crt";

// Error text, empty on success; on success *outPathStr (when given) is the
// written file's native path as UTF-8.
[[nodiscard]] ucstring exportCURLCAFile(const MoxFileRef& path, std::string* outPathStr);

// The shared steps around each form's resource lookup.
namespace plugincertbundle {
// The folder must exist; an old copy is removed. The working
// reference then names the target file.
[[nodiscard]] ucstring prepareTarget(const MoxFileRef& path, MoxFileRefPathStyle nativeStyle, MoxFileRef* outTarget);
// Writes the two comment lines, then the resource's lines, CR LF between.
[[nodiscard]] ucstring writeBundle(const std::vector<std::string>& resourceLines, const MoxFileRef& target,
                                   MoxFileRefPathStyle nativeStyle, std::string* outPathStr);
}  // namespace plugincertbundle
