#include "FunctionCatalogue.h"

#include "PluginCallbacks.h"

namespace {

constexpr CatalogueText one(const char* text) { return CatalogueText{text, text}; }

constexpr CatalogueEntry kCatalogue[] = {
    {"Configure", 1002, 0, -1, CatalogueFlags::All, ConfigureFunctionCallback,
     one("Configure{( Option {; PrefName {; PrefValue }} )}"),
     "Allows you to configure the plug-in either with its configuration dialog or by directly setting preferences.",
     "Configure MoxSorvane Mox Sorvane|",
     one("    Calling this function with no parameters will show the Configuration Dialog.\r"
         "    Option = Specify the name of a Tab in the Configuration Dialog to show it opened to that Tab.\r"
         "             Specify \"Get\" with the PrefName parameter to get a preference value. [If not found, and PrefValue is defined, PrefValue will be returned.]\r"
         "             Specify \"Set\" with the PrefName and PrefValue parameters to set a preference value.\r"
         "    PrefName = The table occurrence of the Preference to Get or Set.\r"
         "    PrefValue = The Value of the Preference to Set.")},
    {"Version", 1000, 0, -1, CatalogueFlags::All, VersionFunctionCallback,
     one("Version"),
     "Returns the version of the plug-in.",
     "Version MoxSorvane Mox Sorvane|",
     one("")},
    {"VersionAutoUpdate", 1003, 0, 0, CatalogueFlags::All, VersionAutoUpdateFunctionCallback,
     one("VersionAutoUpdate"),
     "Returns the version of the plug-in in number only format that can easily be used in auto updating plug-ins.",
     "Version Auto Update vau MoxSorvane Mox Sorvane|",
     one("")},
};

}  // namespace

std::span<const CatalogueEntry> functionCatalogue()
{
    return kCatalogue;
}

std::uint32_t catalogueFlagWord(const CatalogueEntry& entry, bool host11Plus)
{
    if (entry.flags == CatalogueFlags::HostGated && !host11Plus)
        return kCatalogueFlagsOlderHost;
    return kCatalogueFlagsAll;
}
