// The Windows form of the path model: the volume list from the runtime's
// drive list, the home folder from the desktop folder, and the Windows and
// host renderings.

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"

#include "standin/clr/DriveInfo.h"
#include "standin/clr/Environment.h"

#include "text/StringList.h"
#include "text/StringUtils.h"
#include "text/win/ucstring_win.h"

namespace {

void log(const char* message)
{
    // __FILE__ and __LINE__ expand in this helper, so a logged line carries the place of this
    // call, and the message text has to tell which step wrote it.
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, message);
}

// Callers join the message before the debug check is made, so the string work is done even when
// nothing gets logged.
void log(const ucstring& message)
{
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, message);
}

// Whether a drive of this kind and state goes into the list.
bool driveIsUsable(const clr::DriveInfo& drive)
{
    // Fixed, network and RAM drives are accepted without a readiness check, so a network drive
    // that does not answer still gets an entry, at worst under its letter.
    switch (drive.GetDriveType()) {
    case clr::DriveType::Fixed:
    case clr::DriveType::Network:
    case clr::DriveType::Ram:
        log("MoxFileRef::volumeNames: ...Drive is a Fixed, Network, or RamDisk Drive");
        return true;
    case clr::DriveType::Removable:
    case clr::DriveType::CDRom:
        log("MoxFileRef::volumeNames: ...Drive is a Removable or CDRom Drive");
        // Removable and CD drives stay in the system's drive list with no medium in them, so an
        // empty one is left out here.
        if (!drive.IsReady())
            return false;
        log("MoxFileRef::volumeNames: ...Removable Drive is Ready/Available; adding to list");
        return true;
    default: return false;
    }
}

// Whether an entry already has the name, ignoring ASCII case; the entries'
// names are read as the path model reads them (a label may hold "=").
bool nameTaken(const ucstringlist& names, const ucstring& name)
{
    for (const ucstring& entry : names) {
        // Entries have the form "name=letter", so the name part has to be taken out before it can
        // be compared.
        const ucstring taken = moxpath::volumeEntryName(entry);
        // A prefix match between texts of equal length is a full match. Without the length test,
        // the entry "Database" would count as taking the name "Data".
        if (taken.size() == name.size() && stringStartsWith(taken, name, true))
            return true;
    }
    return false;
}

// The first drive with a label keeps it plain and later ones get a number, so three drives
// labelled "Data" become "Data", "Data (2)" and "Data (3)". The names therefore depend on the
// order of the drives. The loop ends because the list is finite, and it steps over a number that a
// real label already uses.
ucstring uniqueLabel(const ucstringlist& names, const ucstring& label)
{
    if (!nameTaken(names, label))
        return label;
    for (int number = 2;; ++number) {
        ucstring candidate = label + u8text(" (") + ucstringFromString(stringFromInteger(number)) + u8text(")");
        if (!nameTaken(names, candidate))
            return candidate;
    }
}

}  // namespace

namespace moxpath {

// Returns the number of drives listed, while the list holds one entry more, because the front slot
// is reserved for drive C. With C labelled "System" and D unlabelled the list is "System=C",
// "System=C", "D=D" and the result is 2. A null outNames still gives the count.
short buildVolumeNames(ucstringlist* outNames)
{
    std::vector<clr::DriveInfo> drives;
    try {
        drives = clr::DriveInfo::GetDrives();
    } catch (...) {
        log("MoxFileRef::volumeNames: Could not get drives.");
        // The caller's list is left as it was, so only the 0 tells that the query failed.
        return 0;
    }
    ucstringlist names;
    ucstring driveC;
    bool haveDriveC = false;
    short count = 0;
    for (const clr::DriveInfo& drive : drives) {
        const std::wstring& driveName = drive.Name().units();
        if (driveName.empty())
            continue;
        // The letter is made upper case once here, since the tests for A, B and C below and the
        // letter in the entry rely on it.
        unichar letter = stringUpperCase(ucstring(1, driveName[0]))[0];
        ucstring letterText(1, letter);
        log(u8text("MoxFileRef::volumeNames: Found Drive: ") + letterText);
        ucstring name;
        if (letter == 'A' || letter == 'B') {
            log("MoxFileRef::volumeNames: ...Drive is a Floppy Drive");
            if (letter == 'B')
                continue;
            name = letterText;  // never asked: a floppy drive may hang on it
        } else {
            if (!driveIsUsable(drive))
                continue;
            ucstring label;
            try {
                label = ucstringFromSystemString(drive.VolumeLabel());
            } catch (...) {
                // A label that cannot be read counts as no label, so the drive stays in the list
                // under its letter instead of ending the whole query.
                label.clear();
            }
            if (label.empty()) {
                name = letterText;
            } else {
                name = uniqueLabel(names, label);
                log(u8text("MoxFileRef::volumeNames: ...Drive has the Name: ") + name);
            }
        }
        ucstring entry = name + u8text("=") + letterText;
        names.push_back(entry);
        ++count;
        if (letter == 'C') {
            // This is a copy of the entry; the drive also keeps its normal place in the list.
            driveC = entry;
            haveDriveC = true;
        }
    }
    // Done after the loop, so that the extra copy is not seen by the search for taken names.
    // Without a drive C an empty entry holds the slot, which keeps the real drives starting at
    // index 1.
    names.insert(names.begin(), haveDriveC ? driveC : ucstring());
    if (outNames)
        *outNames = std::move(names);
    return count;
}

ucstring findRootVolumeName()
{
    // No query of its own: the entry in front of the volume list.
    ucstringlist names;
    // A count of 0 covers both a failed query and a system with no usable drive.
    if (!MoxFileRef::volumeNames(&names) || names.empty())
        return ucstring();
    return volumeEntryName(names.front());
}

// Builds the path front first: a network server, or a volume turned into its drive letter, then
// the remaining items. With the entry "System=C", the volume "System" starts a Windows path as
// "C:" and a host path as "/C:". The variable next marks the first item that the front has not
// used up.
ucstring renderNativePath(const MoxFileRef& ref, MoxFileRefPathStyle style, bool includeLastItem)
{
    if (style == MoxFileRefPathStylePOSIX) {
        log("MoxFileRef::pathAsString: Cannot return Mac OS X style paths on Windows.");
        return ucstring();
    }
    // Any style other than POSIX and Windows is rendered in the host form with forward slashes.
    const bool windows = style == MoxFileRefPathStyleWindows;
    const unichar delimiter = windows ? '\\' : '/';
    ucstringlist volumes;
    MoxFileRef::volumeNames(&volumes);

    ucstringlist items = ref.pathList();
    ucstring result;
    std::size_t next = 0;
    std::size_t driveLength = 0;  // the "C:" in front of a Windows path
    if (!items.empty() && isNetworkItem(items.front())) {
        result = windows ? u8text("\\\\") : u8text("//");
        if (items.size() > 1)
            result += items[1];
        // With a lone network item this index lies past the end of the list, so appendItems has to
        // accept a start beyond the last item.
        next = 2;
    } else {
        if (!items.empty() && isHomeItem(items.front())) {
            ucstringlist home;
            ref.getUserPath(&home);
            // The expansion comes before the volume steps because the home path itself starts with
            // a volume that still has to become a letter.
            items = expandHomeItems(home, items);
        }
        // The volumes item is only a container in the path model; the name after it is the volume.
        if (!items.empty() && isVolumesItem(items.front()))
            next = 1;
        if (next < items.size()) {
            const ucstring& volume = items[next];
            auto entry = findVolumeByName(volumes, volume);
            // The letter is empty both for a volume that is not in the list and for an entry
            // without a value; the cases below then fall back to the volume's own name.
            ucstring letter = entry != volumes.end() ? volumeEntryValue(*entry) : ucstring();
            if (windows) {
                // An unlisted volume is used as written, so an item "E" still gives "E:".
                result = (letter.empty() ? volume : letter) + u8text(":");
                driveLength = result.size();
            } else if (entry != volumes.end()) {
                result = u8text("/") + (letter.empty() ? volume : letter) + u8text(":");
            } else {
                // In the host form an unlisted volume gets no colon, which leaves it looking like
                // a plain top folder.
                result = u8text("/") + volume;
            }
            ++next;
        }
    }
    appendItems(&result, items, next, includeLastItem, delimiter);
    // "C:" alone is the current folder on drive C; its root is "C:\".
    if (driveLength != 0 && result.size() == driveLength)
        result.push_back('\\');
    // Reached with an empty item list, which stands for the root.
    if (result.empty())
        result = windows ? u8text("C:\\") : u8text("/");
    // The protocol goes in front of the finished path, so "file" and "/C:/Users" give
    // "file:/C:/Users". Windows paths never carry one.
    if (!windows && !ref.protocol().empty())
        result = ref.protocol() + u8text(":") + result;
    MoxFileRef::decodeSlashes(&result, style);
    return result;
}

}  // namespace moxpath

// Takes the desktop folder and drops its last item, so C:\Users\me\Desktop gives the items of
// C:\Users\me. The list is cleared before the query, so an empty list tells the caller that no
// home folder was found; a null list is ignored.
void MoxFileRef::getUserPath(ucstringlist* outList) const
{
    if (!outList)
        return;
    outList->clear();
    ucstring desktop =
        ucstringFromSystemString(clr::Environment::GetFolderPath(clr::Environment::SpecialFolder::DesktopDirectory));
    if (desktop.empty())
        return;
    // The home folder is the folder that holds the desktop.
    MoxFileRef home(desktop);
    if (!home.defined())
        return;
    home.removeLastItem();
    *outList = home.pathList();
}
