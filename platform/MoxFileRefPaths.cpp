// Parsing path texts of every notation into item lists, and the canonical
// rendering; the native renderings are in the per-system sources.

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxPathSeams.h"

#include "text/StringList.h"
#include "text/StringUtils.h"

#include <memory>
#include <mutex>

namespace moxpath {

ucstring U(const char* ascii)
{
    return ucstringFromUTF8CStr(ascii, false);
}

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

bool isVolumesItem(const ucstring& item) { return equalsASCIINoCase(item, "Volumes"); }
bool isNetworkItem(const ucstring& item) { return equalsASCIINoCase(item, "Network"); }
bool isHomeItem(const ucstring& item) { return item.size() == 1 && item[0] == '~'; }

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
            out += U("%25");
        else if (c == '\\')
            out += U("%5C");
        else if (c == ':')
            out += U("%2F");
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

ucstringlist splitPathItems(const ucstring& text, bool resolveParents)
{
    ucstringlist pieces;
    stringlistSplitString(&pieces, text, '/', StringListTrimLineTypeNone, false);
    ucstringlist items;
    items.reserve(pieces.size());
    for (ucstring& piece : pieces) {
        if (piece.empty() || (piece.size() == 1 && piece[0] == '.'))
            continue;
        if (resolveParents && piece.size() == 2 && piece[0] == '.' && piece[1] == '.') {
            if (!items.empty())
                items.pop_back();
            continue;
        }
        items.push_back(std::move(piece));
    }
    return items;
}

ucstringlist expandHomeItems(const ucstringlist& homeItems, const ucstringlist& items)
{
    ucstringlist expanded;
    expanded.reserve(homeItems.size() + items.size());
    auto take = [&expanded](const ucstring& item) {
        if (isHomeItem(item))
            return;
        if (item.size() == 2 && item[0] == '.' && item[1] == '.') {
            if (!expanded.empty())
                expanded.pop_back();
            return;
        }
        expanded.push_back(item);
    };
    for (const ucstring& item : homeItems)
        take(item);
    for (const ucstring& item : items)
        take(item);
    return expanded;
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
        return U("/");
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

void logLine(const char* file, unsigned line, const ucstring& message)
{
    debugOutput(file, line, message, 0);
}

void logLine(const char* file, unsigned line, const char* message)
{
    debugOutput(file, line, std::string(message), 0);
}

}  // namespace moxpath

using moxpath::U;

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

const char* const kProtocols[] = {"file:",    "image:",    "movie:",    "filemac:", "imagemac:",
                                  "moviemac:", "filewin:", "imagewin:", "moviewin:"};

ucstring quoted(const char* lead, const ucstring& text)
{
    return U(lead) + U("\"") + text + U("\"");
}

// Steps after the transformations: the text starts with "~", "//" or "/" (or
// fails), and the volume list is at hand.
bool itemsOfPath(const ucstring& text, const ucstringlist& volumes, ucstringlist* outItems, ucstring* outError)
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
            items = moxpath::splitPathItems(rest, false);
        items.insert(items.begin(), U("~"));
        return true;
    }
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/') {
        ucstring rest = text.substr(2);
        if (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        if (!rest.empty())
            items = moxpath::splitPathItems(rest, true);
        // "//.." leaves no server either: a network list needs one.
        if (items.empty()) {
            *outError = U("UNC Path does not appear to be complete (missing server name and share name).");
            return false;
        }
        items.insert(items.begin(), U("Network"));
        return true;
    }
    if (text.empty() || text[0] != '/') {
        *outError = U("Path does not start with / or ~");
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
            items = {U("Volumes"), startupItem};
        return true;
    }
    items = moxpath::splitPathItems(rest, true);
    if (items.empty())
        return true;  // the root
    if (moxpath::isVolumesItem(items.front())) {
        items.erase(items.begin());
        if (items.empty())
            return true;
    }
    ucstring& first = items.front();
    for (const ucstring& entry : volumes) {
        ucstring name = moxpath::volumeEntryItem(entry);
        if (stringNormalizeUnicodeUpperCaseCompare(first, name)) {
            items.insert(items.begin(), U("Volumes"));
            return true;
        }
        ucstring value = moxpath::volumeEntryValue(entry);
        if (!value.empty() && !name.empty()) {
            if (stringNormalizeUnicodeUpperCaseCompare(first, moxpath::posixItem(moxpath::lastPathComponent(value)))) {
                first = name;
                items.insert(items.begin(), U("Volumes"));
                return true;
            }
        }
    }
    // Not a volume: a path on the start-up volume (without one, the first
    // item stands for the volume).
    if (!startupItem.empty())
        items.insert(items.begin(), startupItem);
    items.insert(items.begin(), U("Volumes"));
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
        mErrorString = U("No path or file name was specified.");
    } else {
        mProtocol.clear();
        for (const char* protocol : kProtocols) {
            if (!moxpath::startsWithASCIINoCase(text, protocol))
                continue;
            std::size_t length = std::char_traits<char>::length(protocol);
            mProtocol = U(protocol).substr(0, length - 1);
            text.erase(0, length);
            stringReplaceAllInPlace(&text, U(":/"), U("/"), false);
            if (scope)
                scope->output(__LINE__, U("Found FM protocol:") + mProtocol);
            break;
        }
        if (text.empty())
            mErrorString = U("No path or file name was specified.");
    }

    if (mErrorString.empty()) {
        normalizePathDelimiters(&text);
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
            text = U("//") + text.substr(9);
        if (scope)
            scope->output(__LINE__, quoted("Transformed path: ", text));

        ucstringlist volumes;
        if (!volumeNames(&volumes)) {
            mErrorString = U("Could not get Volume Names.");
        } else {
            mPathList.clear();
            ok = itemsOfPath(text, volumes, &mPathList, &mErrorString);
        }
    }

    if (scope) {
        if (!mErrorString.empty())
            scope->output(__LINE__, U("Error: ") + mErrorString);
        else
            scope->output(__LINE__, U("Final Path: ") + moxpath::canonicalPath(mPathList, true));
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
    case MoxFileRefPathStyleFileMaker:
        return moxpath::renderNativePath(*this, inStyle, includeLastItem);
    default:
        return ucstring();
    }
}
