#include "FunctionCatalogue.h"

#include "FunctionCallbacks.h"
#include "PluginCallbacks.h"

namespace {

constexpr CatalogueText one(const char* text) { return CatalogueText{text, text}; }
constexpr CatalogueText pair(const char* host11, const char* older) { return CatalogueText{host11, older}; }

constexpr CatalogueEntry kCatalogue[] = {
    {"EscapeQuotes", 40, 1, 1, CatalogueFlags::All, EscapeQuotesFunctionCallback,
     one("EscapeQuotes( Text )"),
     "Conforms raw text to the ExecuteSQL text format.",
     "Escape Quotes eq MoxSorvane Mox Sorvane|",
     one("    Text = The text that needs to be conformed to the ExecuteSQL text format.")},
    {"GetAsSQLDate", 71, 1, 1, CatalogueFlags::All, GetAsSQLDateFunctionCallback,
     one("GetAsSQLDate( FMPDate )"),
     "Converts a FileMaker Pro Date value into the SQL Date format.",
     "Get As SQL Date gasqld MoxSorvane Mox Sorvane|",
     one("    FMPDate = The FileMaker Pro date to convert to an SQL formatted date.")},
    {"GetAsSQLTime", 72, 1, 1, CatalogueFlags::All, GetAsSQLTimeFunctionCallback,
     one("GetAsSQLTime( FMPTime )"),
     "Converts a FileMaker Pro Time value into the SQL Time format.",
     // GetAsSQLDate's search words: this function has none of its own.
     "Get As SQL Date gasqld MoxSorvane Mox Sorvane|",
     one("    FMPTime = The FileMaker Pro time to convert to an SQL formatted time.")},
    {"GetAsSQLTimestamp", 73, 1, 1, CatalogueFlags::All, GetAsSQLTimestampFunctionCallback,
     one("GetAsSQLTimestamp( FMPTimestamp )"),
     "Converts a FileMaker Pro Timestamp value into the SQL Timestamp format.",
     "Get As SQL Timestamp gasqlt MoxSorvane Mox Sorvane|",
     one("    FMPTimestamp = The FileMaker Pro timestamp to convert to an SQL formatted timestamp.")},
    {"GetFMErrorText", 110, 1, 1, CatalogueFlags::All, GetFMErrorTextFunctionCallback,
     one("GetFMErrorText( ErrorNumber )"),
     "Returns the error text associated with a given FileMaker Pro error number.",
     "Get FM Error Text gfmet MoxSorvane Mox Sorvane|",
     one("    ErrorNumber = Specify the FileMaker error number for the error text you want to return.")},
    // Both prototypes begin with four blanks, as registered.
    {"GetTONames", 160, 0, -1, CatalogueFlags::All, GetTONamesFunctionCallback,
     pair("    GetTONames{( FileName )}", "    GetTONames"),
     "Returns a list of table occurrence names from the database.",
     "Get TO Names gton MoxSorvane Mox Sorvane|",
     pair("    FileName = The file name of the database to retrieve the table occurrence names from.", "")},
    {"TOExists", 220, 1, 1, CatalogueFlags::All, TOExistsFunctionCallback,
     one("TOExists( TOName )"),
     "Checks for the existence of a table occurrence in the current database.",
     "TO Exists toe MoxSorvane Mox Sorvane|",
     pair("TOName = The name of the table occurrence to search for. [Optionally specify the database file name to search for the TO in the format \"FileName.TOName\".]",
          "TOName = The name of the table occurrence to search for.")},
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
