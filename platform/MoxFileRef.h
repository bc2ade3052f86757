#pragma once
// MoxFileRef: the one way the plug-in names a file or folder. A reference is a
// list of escaped path items under a root prefix ("Volumes" + volume name, "~",
// "Network" + server + share, or nothing for the root), whatever notation the
// path text came in. Parsing and rendering live in MoxFileRefPaths.cpp, the
// item operations in MoxFileRef.cpp, the volume list and the home folder in the
// per-system sources (mac/, win/), the file-system operations in their own files.

#include "text/ucstring.h"

#include <cstdint>

// The macOS native file reference (standin/apple/CarbonFiles.h defines it as
// `struct FSRef`); only the macOS form defines the members that take one.
struct FSRef;
class MoxDateTime;

enum MoxFileRefPathStyle : int {
    MoxFileRefPathStyleCanonical = 0,  // "/" + escaped items; re-parseable; home lists start with "~"
    MoxFileRefPathStylePOSIX = 1,      // native macOS path, escapes decoded
    MoxFileRefPathStyleWindows = 2,    // drive letter and backslashes
    MoxFileRefPathStyleFileMaker = 3   // host path: protocol, ":" and a "/"-separated path
};

// The operating system's well-known folders that a reference can be pointed at.
enum MoxFileRefSystemFolder : int {
    MoxFileRefSystemFolderSystem = 0,
    MoxFileRefSystemFolderDesktop = 1,
    MoxFileRefSystemFolderSharedDesktop = 2,
    MoxFileRefSystemFolderTrash = 3,
    MoxFileRefSystemFolderStartupItems = 4,
    MoxFileRefSystemFolderPreferences = 5,
    MoxFileRefSystemFolderApplicationSupport = 6,
    MoxFileRefSystemFolderTemporary = 7,
    MoxFileRefSystemFolderApplications = 8,
    MoxFileRefSystemFolderDocuments = 9,
    MoxFileRefSystemFolderCleanupAtStartup = 10
};

class MoxFileRef {
public:
    MoxFileRef();
    // Parses the text; the caller reads defined() to learn whether it worked.
    explicit MoxFileRef(const ucstring& inPath);
    MoxFileRef(const MoxFileRef&) = default;
    MoxFileRef& operator=(const MoxFileRef&) = default;
    virtual ~MoxFileRef();

    // Accessors, in the order callers rely on.
    virtual void setDefined(bool inDefined);
    virtual bool defined() const;
    virtual ucstringlist& mutablePathList();
    virtual const ucstringlist& pathList() const;
    virtual ucstring& mutableErrorString();
    virtual const ucstring& errorString() const;
    virtual ucstring& mutableProtocol();
    virtual const ucstring& protocol() const;

    // Undefined, no items, no error text, no protocol.
    void clear();
    // clear(), then defined with a copy of the other reference's items.
    void assign(const MoxFileRef& inOther);

    // --- Path items -------------------------------------------------------
    // Rewrites a path text in place to "/" delimiters and escaped names.
    static void normalizePathDelimiters(ucstring* ioPath);
    // Escapes one name in place: "%" -> %25, "\" -> %5C, "/" -> %2F.
    static void encodeSlashes(ucstring* ioName);
    // Undoes the escapes in place as the style needs.
    static void decodeSlashes(ucstring* ioText, MoxFileRefPathStyle inStyle);
    // Appends the style's delimiter unless the text already ends with it.
    static void addEndingPathDelimiter(ucstring* ioPath, MoxFileRefPathStyle inStyle);
    // The last item of a path text, escaped.
    static ucstring extractFileName(const ucstring& inPath);
    // From the last "." to the end, the dot included; empty when there is none.
    static ucstring extractFileExtension(const ucstring& inName);

    // Escapes the name and appends it; the reference becomes defined.
    void addItem(const ucstring& inName);
    // Removes the last item unless that would touch the root prefix.
    void removeLastItem();
    // The last item below the root prefix, decoded for the style.
    ucstring getLastItem(MoxFileRefPathStyle inStyle) const;

    // --- Volumes ----------------------------------------------------------
    // Fills the list (when given) with "name=mount path" (macOS) or
    // "label=letter" (Windows) entries, the start-up volume first.
    // Non-zero on success, 0 on failure.
    static short volumeNames(ucstringlist* outNames);
    // The start-up volume's name; empty when it cannot be found.
    static ucstring rootVolumeName();

    // --- Parsing and rendering --------------------------------------------
    bool set(const ucstring& inPath);
    // Replaces the reference by the parse of the text; on failure errorString()
    // holds the reason and the reference is undefined.
    bool parsePath(const ucstring& inPath);
    // The reference as text; without the last item it names the containing folder.
    ucstring pathAsString(MoxFileRefPathStyle inStyle, bool includeLastItem) const;
    // Appends the escaped name when the reference names a folder holding
    // such a file; otherwise the reference becomes undefined.
    bool selectFileName(const ucstring& inFileName);

    // ---- each form defines these (mac/MoxFileRef_mac.cpp, mac/MoxFileRefFiles_mac.cpp,
    // mac/MoxFileRefSystem_mac.cpp; win/ the same names with _win)

    // Replaces the list by the items of the current user's home folder; leaves
    // it empty when the folder cannot be found.
    void getUserPath(ucstringlist* outList) const;

    // --- File-system operations -------------------------------------------
    // A null or empty child name means the referenced item itself; with one,
    // the reference must name an existing folder and the item of that name
    // inside it is meant.
    bool isValid(bool* outIsDir, bool* outIsFile, bool skipNetCheck) const;
    bool fileExists(const ucstring* addFileName = nullptr);
    bool dirExists(const ucstring* addDirName = nullptr);
    bool createFile(const ucstring* addFileName, bool ignoreAlreadyExists);
    bool createDir(const ucstring* addDirName = nullptr);
    bool removeFile(const ucstring* addFileName = nullptr);
    MoxDateTime modificationDate(const ucstring* addItem = nullptr);

    // --- System folders ---------------------------------------------------
    // True when the reference now names that folder (macOS: made first when
    // it is missing). On failure errorString() holds the reason and the
    // reference is unchanged.
    bool setToSystemFolder(MoxFileRefSystemFolder inFolder);

    // ---- only the macOS form defines these (mac/): native references and
    // Mac error numbers

    // The item list of a native reference; empty on failure.
    void parseFSRef(const FSRef* inRef, ucstringlist* outList) const;
    // The reference becomes the native reference's item list.
    bool set(const FSRef& inRef);
    // The native reference of the item, or of its folder.
    bool pathAsFSRef(FSRef* outRef, bool includeLastItem) const;
    // The readable text of a Mac error number.
    static ucstring ucstringFromMacError(int inError);

protected:
    bool mDefined;
    ucstringlist mPathList;
    ucstring mErrorString;
    ucstring mProtocol;
};

// Adds folder listing (built with the system folders); otherwise a MoxFileRef.
// Each form defines listItems (mac/MoxFileRefSystem_mac.cpp,
// win/MoxFileRefSystem_win.cpp).
class MoxFileRefEx : public MoxFileRef {
public:
    using MoxFileRef::MoxFileRef;
    MoxFileRefEx() = default;
    ~MoxFileRefEx() override;

    // Replaces the list by the names of everything in the folder the
    // reference names, in the file system's order, decoded for the style.
    // True when the whole folder was listed; after an error while iterating
    // the names found before it stay in the list.
    bool listItems(ucstringlist* outList, MoxFileRefPathStyle inStyle);
};
