#include "HostConstants.h"

#include "PluginLocations.h"
#include "fmx/fmx.h"
#include "platform/MoxDebugLog.h"
#include "platform/MoxSeams.h"

#include "StrCat.h"
#include "StringUtils.h"

std::atomic<FMX_ExternCallStruct*> gFMX_ExternCallPtr{nullptr};

namespace {

std::atomic<std::int16_t> gAPIVersion{0};
std::atomic<std::uint8_t> gProduct{0};
// Written once, on the plug-in thread, before any host thread is let in.
ucstring gVersionStr;

constexpr unichar kDot = '.';
constexpr unichar kBlank = ' ';
constexpr unichar kOldRevisionMark = 'v';

std::uint16_t leadingNumber(const ucstring& text)
{
    return static_cast<std::uint16_t>(stringToInteger(text, 10));
}

// Removes everything up to and including the separator. A missing separator
// means the numbers after it are missing too, so nothing is left to read
// (otherwise "Server 12" would read as 12.12.12).
void eraseThrough(ucstring* text, unichar separator)
{
    const std::size_t at = text->find(separator);
    if (at == ucstring::npos)
        text->clear();
    else
        text->erase(0, at + 1);
}

}  // namespace

void setFMHostConstants(std::int16_t apiVersion, std::uint8_t product, const ucstring& versionStr)
{
    gVersionStr = versionStr;
    gProduct.store(product);
    gAPIVersion.store(apiVersion);
}

short constFMAPIVersion()
{
    return gAPIVersion.load();
}

unsigned char constFMProduct()
{
    return gProduct.load();
}

const ucstring& constFMVersionStr()
{
    return gVersionStr;
}

ucstring fmVersion(std::uint16_t* outMajor, std::uint16_t* outMinor, std::uint16_t* outRevision)
{
    ucstring working = constFMVersionStr();

    // The product words end at the last blank before the first dot.
    const std::size_t firstDot = working.find(kDot);
    const std::size_t blank = working.rfind(kBlank, firstDot);
    if (blank != ucstring::npos)
        working.erase(0, blank + 1);

    const std::uint16_t major = leadingNumber(working);
    eraseThrough(&working, kDot);

    // Older hosts write 12.0v3.
    const unichar separator = major >= 14 ? kDot : kOldRevisionMark;
    const std::uint16_t minor = leadingNumber(working);
    eraseThrough(&working, separator);

    const std::uint16_t revision = leadingNumber(working);

    if (outMajor != nullptr)
        *outMajor = major;
    if (outMinor != nullptr)
        *outMinor = minor;
    if (outRevision != nullptr)
        *outRevision = revision;
    return ucstringFromUTF8String(StrCatSeed() + stringFromInteger(major) + '.' + stringFromInteger(minor) + '.' +
                                  stringFromInteger(revision));
}

bool envIsFM_8_5_Plus()
{
    std::uint16_t major = 0, minor = 0;
    fmVersion(&major, &minor, nullptr);
    return major > 8 || (major == 8 && minor > 4);
}

bool envIsFM_8_0_2_Or_8_0_3()
{
    std::uint16_t major = 0, minor = 0, revision = 0;
    fmVersion(&major, &minor, &revision);
    return major == 8 && minor == 0 && (revision == 2 || revision == 3);
}

bool envIsFM_11_0_Plus()
{
    return constFMAPIVersion() > 51;
}

bool envIsFM_15_0_Plus()
{
    return constFMAPIVersion() > 55;
}

namespace {

// The debug log (platform, below this layer) writes the host's constants and
// session and goes beside the plug-in; it asks for them through what is lent
// here. Lent while the plug-in loads, since the entry point logs before
// start-up does.
const bool gDebugLogHostLent = [] {
    setMoxDebugLogHost({
        [] {
            return MoxDebugLogHostConstants{constFMAPIVersion(), constFMProduct(), constFMVersionStr()};
        },
        &envIsFM_15_0_Plus,
        [](std::uint64_t* outSessionID) {
            FMX_ExternCallStruct* call = gFMX_ExternCallPtr.load();
            if (call == nullptr || call->cCurrentEnv == nullptr)
                return false;
            fmx::ExprEnvAutoPtr env;
            if (call->cCurrentEnv(env.get()) != 0)
                return false;
            *outSessionID = env->SessionID();
            return true;
        },
        &pluginLocation,
    });
    return true;
}();

}  // namespace
