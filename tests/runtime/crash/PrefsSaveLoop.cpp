// The crash test's helper program, in one of two roles on the preferences
// of the installation whose host application stands in the folder given:
//   save <app folder> <failure file>  saves round after round, each one more
//       than the round the file held, until it is ended from outside;
//   load <app folder> <failure file> <stop file>  loads again and again until
//       the stop file appears, checking that each load gives one round whole.
// A failed save or a torn load is written to the failure file, and the
// program ends with 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PluginPrefs.h"
#include "PrefsRounds.h"
#include "runtime/PluginSeams.h"

namespace {

int failed(const std::string& failureFile, const std::string& reason)
{
    std::ofstream(failureFile, std::ios::app) << reason << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string role = argv[1], app = argv[2], failureFile = argv[3];
    setPluginPrefsAppLocation([app](MoxFileRef* out) { return out->parsePath(ucstringFromUTF8String(app)); });

    if (role == "save") {
        PluginPrefs prefs;
        prefs.load(true);
        long round = prefsrounds::roundOf(prefs.systemPrefs());
        if (round < 0)
            return failed(failureFile, "the saver found a torn file");
        // Bounded, in case nobody ends it.
        for (long n = 0; n < 1000000; ++n) {
            ++round;
            for (int i = 0; i < prefsrounds::kRoundPrefs; ++i)
                if (!prefs.setStringPref(prefsrounds::prefName(i), prefsrounds::prefValue(round, i)).empty())
                    return failed(failureFile, "a preference was refused");
            ucstring error;
            if (!prefs.save(&error))
                return failed(failureFile, "round " + std::to_string(round) + ": " + ucstringToUTF8String(error));
        }
        return 0;
    }
    if (role == "load" && argc >= 5) {
        const std::filesystem::path stopFile = std::filesystem::u8path(argv[4]);
        while (!std::filesystem::exists(stopFile)) {
            PluginPrefs prefs;
            prefs.load(true);
            if (prefsrounds::roundOf(prefs.systemPrefs()) < 0)
                return failed(failureFile, "the loader found a torn file");
        }
        return 0;
    }
    return 2;
}
