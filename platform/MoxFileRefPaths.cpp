// Parsing path texts of every notation into item lists, and the canonical
// rendering; the native renderings are in the per-system sources.

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxSeams.h"

#include "text/StringList.h"
#include "text/StringUtils.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace moxpath {

namespace {
unichar asciiUpper(unichar c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unichar>(c - 'a' + 'A') : c;
}
}  // namespace

bool startsWithASCIINoCase(const ucstring& text, const char* ascii)
{
    std::size_t i = 0;
    for (; ascii[i]; ++i) {
        if (i >= text.size() || asciiUpper(text[i]) != asciiUpper(static_cast<unichar>(ascii[i])))
            return false;
    }
    return true;
}

bool equalsASCIINoCase(const ucstring& text, const char* ascii)
{
    return startsWithASCIINoCase(text, ascii) && text.size() == std::char_traits<char>::length(ascii);
}

bool isVolumesItem(const ucstring& item)
{
    return equalsASCIINoCase(item, "Volumes");
}
bool isNetworkItem(const ucstring& item)
{
    return equalsASCIINoCase(item, "Network");
}
bool isHomeItem(const ucstring& item)
{
    return item.size() == 1 && item[0] == '~';
}

std::size_t minimumItemsBelowRoot(const ucstringlist& items)
{
    if (items.empty())
        return 0;
    if (isHomeItem(items.front()))
        return 2;
    if (isVolumesItem(items.front()) || isNetworkItem(items.front()))
        return 3;
    return 0;
}

std::size_t volumeEntryNameEnd(const ucstring& entry)
{
    for (std::size_t at = entry.find('='); at != ucstring::npos; at = entry.find('=', at + 1)) {
        const std::size_t rest = entry.size() - at - 1;
        if (rest == 0 || entry[at + 1] == '/')
            return at;
        const unichar next = entry[at + 1];
        if (rest == 1 && ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z')))
            return at;
    }
    return entry.find('=');
}

ucstring volumeEntryName(const ucstring& entry)
{
    const std::size_t at = volumeEntryNameEnd(entry);
    return at == ucstring::npos ? ucstring() : stringTrim(entry.substr(0, at));
}

ucstring volumeEntryItem(const ucstring& entry)
{
    ucstring name = volumeEntryName(entry);
    MoxFileRef::encodeSlashes(&name);
    return name;
}

ucstring volumeEntryValue(const ucstring& entry)
{
    const std::size_t at = volumeEntryNameEnd(entry);
    return at == ucstring::npos ? ucstring() : entry.substr(at + 1);
}

ucstring posixItem(const ucstring& text)
{
    ucstring out;
    out.reserve(text.size() + 4);
    for (unichar c : text) {
        if (c == '%')
            out += u8text("%25");
        else if (c == '\\')
            out += u8text("%5C");
        else if (c == ':')
            out += u8text("%2F");
        else
            out.push_back(c);
    }
    return out;
}

ucstring lastPathComponent(const ucstring& path)
{
    std::size_t slash = path.rfind(static_cast<unichar>('/'));
    return slash == ucstring::npos ? path : path.substr(slash + 1);
}

ucstringlist::const_iterator findVolumeByName(const ucstringlist& volumes, const ucstring& item)
{
    // Compared as the parse compared it, so that a volume item the parse
    // accepted (spelled decomposed, say) is found again when rendered.
    for (auto it = volumes.begin(); it != volumes.end(); ++it) {
        if (stringNormalizeUnicodeUpperCaseCompare(volumeEntryItem(*it), item))
            return it;
    }
    return volumes.end();
}

ucstringlist splitPathItems(const ucstring& text)
{
    ucstringlist pieces;
    stringlistSplitString(&pieces, text, '/', StringListTrimLineTypeNone, false);
    ucstringlist items;
    items.reserve(pieces.size());
    for (ucstring& piece : pieces) {
        if (piece.empty() || (piece.size() == 1 && piece[0] == '.'))
            continue;
        items.push_back(std::move(piece));
    }
    return items;
}

namespace {
bool isParentItem(const ucstring& item)
{
    return item.size() == 2 && item[0] == '.' && item[1] == '.';
}
}  // namespace

ucstringlist resolveParentItems(const ucstringlist& items, const RootLength& rootLength)
{
    ucstringlist resolved;
    resolved.reserve(items.size());
    std::size_t root = 0;
    for (const ucstring& item : items) {
        if (isParentItem(item)) {
            if (resolved.size() > root)
                resolved.pop_back();
            continue;
        }
        resolved.push_back(item);
        root = std::max(root, rootLength(resolved));
    }
    return resolved;
}

std::size_t prefixedRootLength(const ucstringlist& items)
{
    if (items.empty())
        return 0;
    if (isHomeItem(items.front()))
        return 1;
    if (isVolumesItem(items.front()))
        return std::min<std::size_t>(items.size(), 2);
    if (isNetworkItem(items.front()))
        return std::min<std::size_t>(items.size(), 3);
    return 0;
}

ucstringlist expandHomeItems(const ucstringlist& homeItems, const ucstringlist& items)
{
    ucstringlist combined;
    combined.reserve(homeItems.size() + items.size());
    for (const ucstringlist* list : {&homeItems, &items})
        for (const ucstring& item : *list)
            if (!isHomeItem(item))
                combined.push_back(item);
    // The root part is the home folder's own; a list without one (no home
    // folder found) has none to keep.
    const std::size_t homeRoot = prefixedRootLength(homeItems);
    return resolveParentItems(
        combined, [homeRoot](const ucstringlist& soFar) { return soFar.size() >= homeRoot ? homeRoot : 0; });
}

void appendItems(ucstring* ioText, const ucstringlist& items, std::size_t first, bool includeLastItem,
                 unichar delimiter)
{
    std::size_t end = items.size();
    if (!includeLastItem && end > first)
        --end;
    for (std::size_t i = first; i < end; ++i) {
        ioText->push_back(delimiter);
        *ioText += items[i];
    }
}

ucstring canonicalPath(const ucstringlist& items, bool includeLastItem)
{
    if (items.empty())
        return u8text("/");
    ucstring result;
    std::size_t first = 0;
    if (isHomeItem(items.front())) {
        result.push_back('~');
        first = 1;
    }
    appendItems(&result, items, first, includeLastItem, '/');
    if (result.empty())
        result.push_back('/');
    return result;
}

bool debugModeOn()
{
    return debugMode() != 0;
}

}  // namespace moxpath

namespace {

std::mutex gAnchorMutex;
MoxLocationFinder gFrontDatabaseFinder;
MoxLocationFinder gHostApplicationFinder;

// The folder a relative host path is read from, as a canonical text; empty
// when neither anchor can be had (the path is then read from the root).
ucstring relativePathBase(const std::unique_ptr<FunctionDebug>& scope)
{
    MoxLocationFinder frontDatabase, hostApplication;
    {
        std::lock_guard<std::mutex> guard(gAnchorMutex);
        frontDatabase = gFrontDatabaseFinder;
        hostApplication = gHostApplicationFinder;
    }
    MoxFileRef location;
    if (frontDatabase && frontDatabase(&location) && location.defined())
        return location.pathAsString(MoxFileRefPathStyleCanonical, false);
    if (scope)
        scope->output(__LINE__, std::string("Could not get Front Database Location"));
    location.clear();
    if (hostApplication && hostApplication(&location) && location.defined())
        return location.pathAsString(MoxFileRefPathStyleCanonical, false);
    if (scope)
        scope->output(__LINE__, std::string("Could not get FM App Location; using Root."));
    return ucstring();
}

const char* const kProtocols[] = {
    "file:", "image:", "movie:", "filemac:", "imagemac:", "moviemac:", "filewin:", "imagewin:", "moviewin:"};

ucstring quoted(const char* lead, const ucstring& text)
{
    return u8text(lead) + u8text("\"") + text + u8text("\"");
}

// Finds the volume an item list starts on. A list that starts with "Volumes"
// names its volume as the canonical text does (by name, then by mount path
// or drive letter). A POSIX path is claimed only by a mount path it lies
// below, never by a volume's name, so /Users stays /Users whatever the
// volumes are called. Any other notation names its volume first: by drive
// letter, then by name, then by mount folder, so a label never takes the
// drive of that letter.
class VolumeMatcher {
public:
    struct Match {
        std::size_t length = 0;  // leading items the volume stands for
        ucstring volumeItem;     // the volume's item in the list
    };

    VolumeMatcher(const ucstringlist& volumes, bool byMountPath) : mByMountPath(byMountPath)
    {
        for (const ucstring& entry : volumes) {
            Volume volume;
            volume.item = moxpath::volumeEntryItem(entry);
            if (volume.item.empty())
                continue;
            const ucstring value = moxpath::volumeEntryValue(entry);
            if (!value.empty() && value[0] == '/')
                volume.mountItems = moxpath::splitPathItems(moxpath::posixItem(value));
            else
                volume.letter = value;
            mVolumes.push_back(std::move(volume));
        }
    }

    Match match(const ucstringlist& items) const
    {
        Match found;
        if (items.empty())
            return found;
        if (moxpath::isVolumesItem(items.front())) {
            if (items.size() < 2)
                return found;
            if (find(items[1], &Volume::item)) {
                found = {2, items[1]};  // spelled as typed
            } else if (const Volume* byMount = longestMountPath(items, &found.length)) {
                found.volumeItem = byMount->item;
            } else if (const Volume* byLetter = find(items[1], &Volume::letter)) {
                found = {2, byLetter->item};
            }
            return found;
        }
        if (mByMountPath) {
            if (const Volume* byMount = longestMountPath(items, &found.length))
                found.volumeItem = byMount->item;
            return found;
        }
        const ucstring& first = items.front();
        if (const Volume* byLetter = find(first, &Volume::letter)) {
            found = {1, byLetter->item};
        } else if (find(first, &Volume::item)) {
            found = {1, first};  // spelled as typed
        } else {
            for (const Volume& volume : mVolumes) {
                if (!volume.mountItems.empty() && same(first, volume.mountItems.back())) {
                    found = {1, volume.item};
                    break;
                }
            }
        }
        return found;
    }

private:
    struct Volume {
        ucstring item;            // the name, escaped
        ucstring letter;          // Windows: the drive letter
        ucstringlist mountItems;  // macOS: the mount path as items (none for the start-up volume)
    };

    static bool same(const ucstring& a, const ucstring& b) { return stringNormalizeUnicodeUpperCaseCompare(a, b); }

    const Volume* find(const ucstring& item, ucstring Volume::*field) const
    {
        for (const Volume& volume : mVolumes)
            if (!(volume.*field).empty() && same(item, volume.*field))
                return &volume;
        return nullptr;
    }

    const Volume* longestMountPath(const ucstringlist& items, std::size_t* outLength) const
    {
        const Volume* best = nullptr;
        for (const Volume& volume : mVolumes) {
            const ucstringlist& mount = volume.mountItems;
            if (mount.empty() || mount.size() > items.size() || (best && mount.size() <= best->mountItems.size()))
                continue;
            if (std::equal(mount.begin(), mount.end(), items.begin(), same))
                best = &volume;
        }
        if (best)
            *outLength = best->mountItems.size();
        return best;
    }

    bool mByMountPath;
    std::vector<Volume> mVolumes;
};

// Steps after the transformations: the text starts with "~", "//" or "/" (or
// fails), and the volume list is at hand.
bool itemsOfPath(const ucstring& text, const ucstringlist& volumes, bool byMountPath, ucstringlist* outItems,
                 ucstring* outError)
{
    ucstringlist& items = *outItems;
    if (!text.empty() && text[0] == '~') {
        ucstring rest = text.substr(1);
        if (!rest.empty() && rest.front() == '/')
            rest.erase(0, 1);
        if (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        // ".." entries stay: they are resolved against the home folder when rendered.
        if (!rest.empty())
            items = moxpath::splitPathItems(rest);
        items.insert(items.begin(), u8text("~"));
        return true;
    }
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/') {
        ucstring rest = text.substr(2);
        if (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        // Server and share are the root: ".." never climbs to another share.
        if (!rest.empty())
            items = moxpath::resolveParentItems(moxpath::splitPathItems(rest), [](const ucstringlist& soFar) {
                return std::min<std::size_t>(soFar.size(), 2);
            });
        // "//.." leaves no server either: a network list needs one.
        if (items.empty()) {
            *outError = u8text("UNC Path does not appear to be complete (missing server name and share name).");
            return false;
        }
        items.insert(items.begin(), u8text("Network"));
        return true;
    }
    if (text.empty() || text[0] != '/') {
        *outError = u8text("Path does not start with / or ~");
        return false;
    }
    ucstring rest = text.substr(1);
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    ucstring startupItem = volumes.empty() ? ucstring() : moxpath::volumeEntryItem(volumes.front());
    if (rest.empty()) {
        // Without a start-up volume (no drive C) "/" is the root itself: an
        // empty volume item would read back differently.
        if (!startupItem.empty())
            items = {u8text("Volumes"), startupItem};
        return true;
    }
    const VolumeMatcher matcher(volumes, byMountPath);
    // A volume's root is the root part: ".." never leaves the volume.
    items = moxpath::resolveParentItems(moxpath::splitPathItems(rest),
                                        [&matcher](const ucstringlist& soFar) { return matcher.match(soFar).length; });
    if (items.empty())
        return true;  // the root
    const VolumeMatcher::Match found = matcher.match(items);
    if (found.length != 0) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(found.length));
        items.insert(items.begin(), {u8text("Volumes"), found.volumeItem});
        return true;
    }
    if (moxpath::isVolumesItem(items.front())) {
        items.erase(items.begin());
        if (items.empty())
            return true;
    }
    // Not a volume: a path on the start-up volume (without one, the first
    // item stands for the volume).
    if (!startupItem.empty())
        items.insert(items.begin(), startupItem);
    items.insert(items.begin(), u8text("Volumes"));
    return true;
}

}  // namespace

void setMoxRelativePathAnchors(MoxLocationFinder inFrontDatabase, MoxLocationFinder inHostApplication)
{
    std::lock_guard<std::mutex> guard(gAnchorMutex);
    gFrontDatabaseFinder = std::move(inFrontDatabase);
    gHostApplicationFinder = std::move(inHostApplication);
}

bool MoxFileRef::set(const ucstring& inPath)
{
    return parsePath(inPath);
}

bool MoxFileRef::parsePath(const ucstring& inPath)
{
    std::unique_ptr<FunctionDebug> scope;
    if (moxpath::debugModeOn()) {
        scope = functionDebugScope(__FILE__, __LINE__, "MoxFileRef::parsePath");
        if (scope)
            scope->output(__LINE__, quoted("Attempting to parse: ", inPath));
    }

    mErrorString.clear();
    bool ok = false;
    ucstring text = inPath;
    if (text.empty()) {
        mErrorString = u8text("No path or file name was specified.");
    } else {
        mProtocol.clear();
        for (const char* protocol : kProtocols) {
            if (!moxpath::startsWithASCIINoCase(text, protocol))
                continue;
            std::size_t length = std::char_traits<char>::length(protocol);
            mProtocol = u8text(protocol).substr(0, length - 1);
            text.erase(0, length);
            stringReplaceAllInPlace(&text, u8text(":/"), u8text("/"), false);
            if (scope)
                scope->output(__LINE__, u8text("Found FM protocol:") + mProtocol);
            break;
        }
        if (text.empty())
            mErrorString = u8text("No path or file name was specified.");
    }

    if (mErrorString.empty()) {
        // A POSIX path is read as the file system reads it; a host path, a
        // colon path and a Windows path name their volume first.
        const moxpath::PathNotation notation = moxpath::normalizeDelimiters(&text);
        const bool byMountPath = mProtocol.empty() && notation == moxpath::PathNotation::posix;
        // ~abc names an item ~abc at the root, not a home path.
        if (text.size() >= 2 && text[0] == '~' && text[1] != '/')
            text.insert(text.begin(), static_cast<unichar>('/'));
        if (!text.empty() && text[0] != '/' && text[0] != '~') {
            if (mProtocol.empty()) {
                text.insert(text.begin(), static_cast<unichar>('/'));
            } else {
                if (scope)
                    scope->output(__LINE__, std::string("Attempting to resolve relative filemaker path"));
                ucstring base = relativePathBase(scope);
                // One "/" between base and text, also when the base is the root.
                if (base.empty() || base.back() != '/')
                    base.push_back('/');
                text = base + text;
            }
        }
        if (moxpath::startsWithASCIINoCase(text, "/Network/"))
            text = u8text("//") + text.substr(9);
        if (scope)
            scope->output(__LINE__, quoted("Transformed path: ", text));

        ucstringlist volumes;
        if (!volumeNames(&volumes)) {
            mErrorString = u8text("Could not get Volume Names.");
        } else {
            mPathList.clear();
            ok = itemsOfPath(text, volumes, byMountPath, &mPathList, &mErrorString);
        }
    }

    if (scope) {
        if (!mErrorString.empty())
            scope->output(__LINE__, u8text("Error: ") + mErrorString);
        else
            scope->output(__LINE__, u8text("Final Path: ") + moxpath::canonicalPath(mPathList, true));
    }
    mDefined = ok;
    return ok;
}

ucstring MoxFileRef::pathAsString(MoxFileRefPathStyle inStyle, bool includeLastItem) const
{
    if (!mDefined)
        return ucstring();
    switch (inStyle) {
    case MoxFileRefPathStyleCanonical:
        // The canonical text needs no volume names, so it reads none.
        return moxpath::canonicalPath(mPathList, includeLastItem);
    case MoxFileRefPathStylePOSIX:
    case MoxFileRefPathStyleWindows:
    case MoxFileRefPathStyleFileMaker: return moxpath::renderNativePath(*this, inStyle, includeLastItem);
    default: return ucstring();
    }
}
