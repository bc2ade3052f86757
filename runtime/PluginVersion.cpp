// Version and VersionAutoUpdate: the plug-in's version as text and as an
// eight-digit number; Version also leads on to Configure and VersionAutoUpdate.
#include "PluginCallFrame.h"
#include "PluginCallbacks.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

// Both host callbacks pass their work as a lambda to pluginFunctionFrame, together with a name and
// the parameters. versionBody picks a branch from the first parameter: a few option words hand the
// call on to another callback, and anything else puts the version string into call.result. A
// callback that is handed the call writes straight to the same outResult, so those branches set
// wroteHostResult. versionNumber supplies the digits for VersionAutoUpdate.
ucstring firstParameterText(const MoxVariableArray& params)
{
    MoxVariableArray::const_iterator position;
    if (params.size() == 0 || !params.variableAtIndex(0, &position))
        return ucstring();
    return position->variableAsString();
}

// Two digits per component, the leading zero kept: 2.1.0.0 gives 02010000.
// Made once: it never changes, and VersionAutoUpdate is called often.
const ucstring& versionNumber()
{
    // The static local is built by the first call, which C++ guards against concurrent threads;
    // later calls return a reference to the same string.
    static const ucstring number = [] {
        // Pads first and cuts afterwards: 1 becomes "001" and then "01", 12 becomes "0012" and
        // then "12". A component has to stay within 0 to 99 to keep all its digits.
        auto piece = [](int component) {
            return stringRight(ucstringFromUTF8String("00" + stringFromInteger(component)), 2);
        };
        return ucstring(StrCatSeed() + piece(kPluginVersionComponents[0]) + piece(kPluginVersionComponents[1]) +
                        piece(kPluginVersionComponents[2]) + piece(kPluginVersionComponents[3]));
    }();
    return number;
}

void versionBody(PluginFunctionCall& call)
{
    // The words below are matched exactly against normalized text, so a new option must be spelled
    // in the form stringNormalize yields. A call without parameters matches none of them and ends
    // in the last branch.
    const ucstring option = stringNormalize(firstParameterText(call.params));
    if (option == u8text("ABOUT") || option == u8text("CONFIGURE")) {
        // Stays empty for CONFIGURE; for ABOUT it carries that one word as its only element.
        fmx::DataVectAutoPtr arguments;
        if (option == u8text("ABOUT")) {
            fmx::TextAutoPtr about;
            // The length is passed in UTF-16 units, so the text needs no terminator.
            about->AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(option.data()),
                                           static_cast<fmx::uint32>(option.size()));
            fmx::LocaleAutoPtr locale;
            fmx::DataAutoPtr value;
            value->SetAsText(*about, *locale, fmx::kDTText);
            arguments->PushBack(*value);
        }
        ConfigureFunctionCallback(0, call.environment, *arguments, call.outResult);
        call.wroteHostResult = true;
    } else if (option == u8text("SET") || option == u8text("GET")) {
        // The caller's own parameters are passed on whole, so Configure still sees SET or GET as
        // its first one.
        ConfigureFunctionCallback(0, call.environment, call.inParams, call.outResult);
        call.wroteHostResult = true;
    } else if (option == u8text("AUTO UPDATE") || option == u8text("AUTOUPDATE")) {
        VersionAutoUpdateFunctionCallback(0, call.environment, call.inParams, call.outResult);
        call.wroteHostResult = true;
    } else {
        call.result.setStringValue(u8text(kPluginVersionString));
    }
}

}  // namespace

fmx::errcode VersionFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                     fmx::Data& outResult)
{
    return pluginFunctionFrame("Version", __LINE__, environment, inParams, outResult,
                               [](PluginFunctionCall& call) { versionBody(call); });
}

fmx::errcode VersionAutoUpdateFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                               const fmx::DataVect& inParams, fmx::Data& outResult)
{
    return pluginFunctionFrame("VersionAutoUpdate", __LINE__, environment, inParams, outResult,
                               [](PluginFunctionCall& call) { call.result.setStringValue(versionNumber()); });
}
