// MoxFileRef: fields, accessors, escaping of names into path items and back,
// delimiter normalisation and the item operations.

#include "MoxFileRef.h"

#include "MoxFileRefInternal.h"

#include "text/StringUtils.h"

namespace {

// Marks an escape that is already made, so that it is not escaped again.
constexpr unichar kEscapeMarker = 0xF000;

unichar asciiUpper(unichar c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unichar>(c - 'a' + 'A') : c;
}

// "%" at pos followed by 25, 5C or 2F in either case of hex digit.
bool isMadeEscape(const ucstring& s, std::size_t pos)
{
    if (pos + 2 >= s.size())
        return false;
    unichar a = asciiUpper(s[pos + 1]);
    unichar b = asciiUpper(s[pos + 2]);
    return (a == '2' && b == '5') || (a == '5' && b == 'C') || (a == '2' && b == 'F');
}

void appendASCII(ucstring& out, const char* ascii)
{
    for (; *ascii; ++ascii)
        out.push_back(static_cast<unichar>(*ascii));
}

// A U+F000 already in the text would turn back into a bare "%" and leave an
// item that is not validly escaped (and reads differently when parsed again);
// it is read as the "%" it would have become, and escaped like one.
void readMarkersAsPercent(ucstring* ioText)
{
    for (unichar& c : *ioText)
        if (c == kEscapeMarker)
            c = '%';
}

bool isASCIILetter(unichar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// How each delimiter character is written once the path's notation is known.
enum class Mode { undecided, posix, windows, colon };

// The second half of both scans: every character mapped at once (so that the
// escapes just made are never escaped again), the markers back to "%", and
// the hex digits of a typed escape in upper case.
void rewriteEscaped(ucstring* ioText, Mode mode, std::size_t growth)
{
    const ucstring& in = *ioText;
    ucstring out;
    out.reserve(in.size() + 2 * growth + 4);
    for (unichar c : in) {
        switch (c) {
        case '%': appendASCII(out, "%25"); break;
        case '\\':
            if (mode == Mode::windows)
                out.push_back('/');
            else if (mode == Mode::undecided)
                out.push_back(c);
            else
                appendASCII(out, "%5C");
            break;
        case '/':
            if (mode == Mode::posix)
                out.push_back(c);
            else if (mode == Mode::undecided)
                out.push_back(c);
            else
                appendASCII(out, "%2F");
            break;
        case ':':
            if (mode == Mode::posix)
                appendASCII(out, "%2F");
            else if (mode == Mode::colon)
                out.push_back('/');
            else
                out.push_back(c);
            break;
        case kEscapeMarker: out.push_back('%'); break;
        default: out.push_back(c);
        }
    }
    // Only an escape typed by the user can be in lower case here.
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] != '%')
            continue;
        if ((out[i + 1] == '5' && out[i + 2] == 'c') || (out[i + 1] == '2' && out[i + 2] == 'f'))
            out[i + 2] = asciiUpper(out[i + 2]);
    }
    ioText->swap(out);
}

}  // namespace

MoxFileRef::MoxFileRef() : mDefined(false) {}

MoxFileRef::MoxFileRef(const ucstring& inPath) : mDefined(false)
{
    parsePath(inPath);
}

MoxFileRef::~MoxFileRef() = default;
MoxFileRefEx::~MoxFileRefEx() = default;

void MoxFileRef::setDefined(bool inDefined)
{
    mDefined = inDefined;
}
bool MoxFileRef::defined() const
{
    return mDefined;
}
ucstringlist& MoxFileRef::mutablePathList()
{
    return mPathList;
}
const ucstringlist& MoxFileRef::pathList() const
{
    return mPathList;
}
ucstring& MoxFileRef::mutableErrorString()
{
    return mErrorString;
}
const ucstring& MoxFileRef::errorString() const
{
    return mErrorString;
}
ucstring& MoxFileRef::mutableProtocol()
{
    return mProtocol;
}
const ucstring& MoxFileRef::protocol() const
{
    return mProtocol;
}

void MoxFileRef::clear()
{
    mDefined = false;
    mPathList.clear();
    mErrorString.clear();
    mProtocol.clear();
}

void MoxFileRef::assign(const MoxFileRef& inOther)
{
    if (&inOther == this) {
        // Keep the items; only the protocol and the error text go.
        mErrorString.clear();
        mProtocol.clear();
        mDefined = true;
        return;
    }
    clear();
    mDefined = true;
    mPathList = inOther.mPathList;
}

void MoxFileRef::normalizePathDelimiters(ucstring* ioPath)
{
    moxpath::normalizeDelimiters(ioPath);
}

moxpath::PathNotation moxpath::normalizeDelimiters(ucstring* ioPath)
{
    if (!ioPath)
        return PathNotation::none;
    ucstring& s = *ioPath;
    readMarkersAsPercent(&s);
    bool driveLetter = false;
    Mode mode = Mode::undecided;
    std::size_t growth = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        unichar c = s[i];
        if (c == '%') {
            if (isMadeEscape(s, i))
                s[i] = kEscapeMarker;
            else
                ++growth;
            ++i;
            continue;
        }
        if (c != '\\' && c != ':' && c != '/') {
            ++i;
            continue;
        }
        ++growth;
        if (mode == Mode::undecided) {
            if (c == '\\') {
                mode = Mode::windows;
            } else if (c == ':') {
                unichar next = i + 1 < s.size() ? s[i + 1] : 0;
                if (next == '\\' || next == '/') {
                    // A drive letter (C:\ or C:/) loses its colon.
                    driveLetter = i == 1 && isASCIILetter(s[0]);
                    s.erase(i, 1);
                    mode = next == '\\' ? Mode::windows : Mode::posix;
                    continue;
                }
                mode = Mode::colon;
            } else {
                mode = Mode::posix;
                // /C:/x names the drive C; in /a:b the ":" is part of a name.
                if (i + 2 < s.size() && s[i + 2] == ':' && isASCIILetter(s[i + 1]) &&
                    (i + 3 == s.size() || s[i + 3] == '/')) {
                    s.erase(i + 2, 1);
                    driveLetter = true;
                }
            }
        }
        ++i;
    }
    rewriteEscaped(ioPath, mode, growth);
    switch (mode) {
    case Mode::posix: return driveLetter ? PathNotation::driveLetter : PathNotation::posix;
    case Mode::windows: return PathNotation::windows;
    case Mode::colon: return PathNotation::colon;
    default: return PathNotation::none;
    }
}

void MoxFileRef::encodeSlashes(ucstring* ioName)
{
    if (!ioName || ioName->empty())
        return;
    ucstring& s = *ioName;
    readMarkersAsPercent(&s);
    std::size_t growth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unichar c = s[i];
        if (c == '%') {
            if (isMadeEscape(s, i))
                s[i] = kEscapeMarker;
            else
                ++growth;
        } else if (c == '\\' || c == '/') {
            ++growth;
        }
    }
    // A ":" stays: inside one name it is an ordinary character.
    ucstring out;
    out.reserve(s.size() + 2 * growth + 4);
    for (unichar c : s) {
        if (c == '%')
            appendASCII(out, "%25");
        else if (c == '\\')
            appendASCII(out, "%5C");
        else if (c == '/')
            appendASCII(out, "%2F");
        else if (c == kEscapeMarker)
            out.push_back('%');
        else
            out.push_back(c);
    }
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] == '%' && ((out[i + 1] == '5' && out[i + 2] == 'c') || (out[i + 1] == '2' && out[i + 2] == 'f')))
            out[i + 2] = asciiUpper(out[i + 2]);
    }
    s.swap(out);
}

void MoxFileRef::decodeSlashes(ucstring* ioText, MoxFileRefPathStyle inStyle)
{
    if (!ioText || ioText->empty())
        return;
    switch (inStyle) {
    case MoxFileRefPathStylePOSIX:
        stringReplaceAllInPlace(ioText, u8text("%5C"), u8text("\\"), false);
        stringReplaceAllInPlace(ioText, u8text("%2F"), u8text(":"), false);
        stringReplaceAllInPlace(ioText, u8text("%25"), u8text("%"), false);
        break;
    case MoxFileRefPathStyleWindows:
        stringReplaceAllInPlace(ioText, u8text("%5C"), u8text("-"), false);
        stringReplaceAllInPlace(ioText, u8text("%2F"), u8text("-"), false);
        stringReplaceAllInPlace(ioText, u8text("%25"), u8text("%"), false);
        break;
    case MoxFileRefPathStyleFileMaker: stringReplaceAllInPlace(ioText, u8text("%5C"), u8text("\\"), false); break;
    default: break;
    }
}

void MoxFileRef::addEndingPathDelimiter(ucstring* ioPath, MoxFileRefPathStyle inStyle)
{
    if (!ioPath)
        return;
    unichar delimiter;
    switch (inStyle) {
    case MoxFileRefPathStyleCanonical:
    case MoxFileRefPathStylePOSIX:
    case MoxFileRefPathStyleFileMaker: delimiter = '/'; break;
    case MoxFileRefPathStyleWindows: delimiter = '\\'; break;
    default: return;
    }
    if (ioPath->empty() || ioPath->back() != delimiter)
        ioPath->push_back(delimiter);
}

ucstring MoxFileRef::extractFileName(const ucstring& inPath)
{
    if (inPath.empty())
        return ucstring();
    ucstring path = inPath;
    normalizePathDelimiters(&path);
    std::size_t slash = path.rfind(static_cast<unichar>('/'));
    if (slash == ucstring::npos)
        return path;
    return path.substr(slash + 1);
}

ucstring MoxFileRef::extractFileExtension(const ucstring& inName)
{
    std::size_t dot = inName.rfind(static_cast<unichar>('.'));
    if (dot == ucstring::npos)
        return ucstring();
    return inName.substr(dot);
}

void MoxFileRef::addItem(const ucstring& inName)
{
    ucstring item = inName;
    encodeSlashes(&item);
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, u8text("MoxFileRef::addItem: Adding: ") + item);
    mPathList.push_back(item);
    mDefined = true;
}

void MoxFileRef::removeLastItem()
{
    if (!mDefined || mPathList.empty())
        return;
    std::size_t minimum = moxpath::minimumItemsBelowRoot(mPathList);
    if (minimum == 0)
        return;  // no root prefix: nothing is known to be safe to remove
    if (mPathList.size() >= minimum)
        mPathList.pop_back();
}

ucstring MoxFileRef::getLastItem(MoxFileRefPathStyle inStyle) const
{
    if (!mDefined || mPathList.empty())
        return ucstring();
    std::size_t minimum = moxpath::minimumItemsBelowRoot(mPathList);
    if (mPathList.size() < minimum)
        return ucstring();
    ucstring item = mPathList.back();
    decodeSlashes(&item, inStyle);
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, u8text("MoxFileRef::getLastItem: ") + item);
    return item;
}
