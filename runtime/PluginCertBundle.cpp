/*
 * Installs the CA certificate file in two steps: prepareTarget turns a folder into the file's
 * reference and tries to remove an old copy, then writeBundle saves the given lines there below a
 * two-line notice. Both return empty text on success, else the error.
 */
#include "PluginCertBundle.h"

#include "platform/MoxStringListFile.h"

namespace plugincertbundle {

ucstring prepareTarget(const MoxFileRef& path, MoxFileRefPathStyle nativeStyle, MoxFileRef* outTarget)
{
    outTarget->assign(path);
    // Must come before addItem, while outTarget still names the folder; on failure it is left that
    // way.
    if (!outTarget->dirExists())
        return ucstringFromUTF8CStr("Path does not exist: ") + outTarget->pathAsString(nativeStyle, true);
    outTarget->addItem(ucstringFromUTF8CStr(kCURLCAFileName));
    // A removal that fails is not reported: the write below empties it anyway.
    if (outTarget->fileExists())
        outTarget->removeFile();
    return ucstring();
}

ucstring writeBundle(const std::vector<std::string>& resourceLines, const MoxFileRef& target,
                     MoxFileRefPathStyle nativeStyle, std::string* outPathStr)
{
    std::vector<std::string> lines;
    lines.reserve(resourceLines.size() + 2);
    lines.emplace_back("## Installed by Mox Sorvane.");
    lines.emplace_back("## Any changes made to this file, will be overwritten on startup.");
    lines.insert(lines.end(), resourceLines.begin(), resourceLines.end());
    const ucstring error = stringlistSaveToFile(lines, target, StringLineEndingTypeCRLF);
    // On a failed save the caller's string keeps its old value; null means the path is not wanted.
    if (error.empty() && outPathStr != nullptr)
        *outPathStr = ucstringToUTF8String(target.pathAsString(nativeStyle, true));
    return error;
}

}  // namespace plugincertbundle
