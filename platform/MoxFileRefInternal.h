#pragma once
// Helpers shared by the portable and the per-system halves of MoxFileRef:
// root-prefix tests, volume-list entries and the path-item splitting. Not part
// of the public interface.

#include "MoxDebug.h"
#include "MoxFileRef.h"

#include <functional>

namespace moxpath {

// True when the text equals the ASCII word, ignoring ASCII case.
bool equalsASCIINoCase(const ucstring& text, const char* ascii);
// True when the text starts with the ASCII word, ignoring ASCII case.
bool startsWithASCIINoCase(const ucstring& text, const char* ascii);

bool isVolumesItem(const ucstring& item);  // "Volumes", any ASCII case
bool isNetworkItem(const ucstring& item);  // "Network", any ASCII case
bool isHomeItem(const ucstring& item);     // "~" exactly

// Items a list needs before it names anything below its root prefix:
// 2 for "~", 3 for "Volumes" and "Network", 0 for a list without a prefix.
std::size_t minimumItemsBelowRoot(const ucstringlist& items);

// Volume-list entries read "name=value". A name may hold "=" itself, a value
// never starts with one: it is empty, a mount path starting with "/" or a
// drive letter, so the name ends at the first "=" that such a value follows
// (else at the first "="). The name (trimmed), the name as a path item
// (escaped, so a volume name holding "/" or "%" cannot break the item list)
// and the value.
std::size_t volumeEntryNameEnd(const ucstring& entry);
ucstring volumeEntryName(const ucstring& entry);
ucstring volumeEntryItem(const ucstring& entry);
ucstring volumeEntryValue(const ucstring& entry);
// A native POSIX text in escaped form: "%" -> %25, "\\" -> %5C, ":" -> %2F
// (escapes already in it are not recognised).
ucstring posixItem(const ucstring& text);
// The text after the last "/" of a mount path (the whole text without one).
ucstring lastPathComponent(const ucstring& path);
// The first entry whose name matches the item after Unicode normalisation
// and ignoring ASCII case, or end().
ucstringlist::const_iterator findVolumeByName(const ucstringlist& volumes, const ucstring& item);

// The notation normalizePathDelimiters found: none (no delimiter), POSIX,
// POSIX with a drive letter in front (C:/x, /C:/x), Windows (backslashes,
// C:\x) or colon; and the normalisation itself.
enum class PathNotation { none, posix, driveLetter, windows, colon };
PathNotation normalizeDelimiters(ucstring* ioPath);

// Splits at "/" without trimming; drops empty and "." items; ".." items stay.
ucstringlist splitPathItems(const ucstring& text);

// How many leading items of a list form its root part (0 while it has none).
using RootLength = std::function<std::size_t(const ucstringlist& itemsSoFar)>;
// Each ".." removes itself and the item before it, never an item of the root
// part: at the root it is dropped. The root part is measured on the items
// taken so far, so it is known from the moment it is complete.
ucstringlist resolveParentItems(const ucstringlist& items, const RootLength& rootLength);
// The root part of an item list that already carries its prefix: "Volumes"
// and the volume, "Network", server and share, "~".
std::size_t prefixedRootLength(const ucstringlist& items);

// A "~" list expanded over the home folder's items: each "~" is dropped and
// each ".." removes itself and the item before it, but never the root part of
// the home folder's list (its volume, or server and share).
ucstringlist expandHomeItems(const ucstringlist& homeItems, const ucstringlist& items);

// Adds the delimiter and each item from `first` on, the last one left out
// when includeLastItem is false (never one before `first`).
void appendItems(ucstring* ioText, const ucstringlist& items, std::size_t first, bool includeLastItem,
                 unichar delimiter);

// The canonical text, shared by every form.
ucstring canonicalPath(const ucstringlist& items, bool includeLastItem);

// ---- each form defines these (mac/MoxFileRef_mac.cpp, win/MoxFileRef_win.cpp)
// The renderings of styles 1, 2 and 3 of a defined reference.
ucstring renderNativePath(const MoxFileRef& ref, MoxFileRefPathStyle style, bool includeLastItem);
// The volume list, built afresh (no cache). Non-zero on success.
short buildVolumeNames(ucstringlist* outNames);
// The start-up volume name, found afresh (no cache).
ucstring findRootVolumeName();
// ---- end of what each form defines

// Callers test debugModeOn() before composing a message.
bool debugModeOn();

}  // namespace moxpath
