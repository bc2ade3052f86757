// The function catalogue: one row per calculation function the plug-in
// registers with the host, in registration order, with everything the host is
// told about it. Registration and removal are loops over this one table; a
// row exists only for a function whose callback works.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "fmx/fmx.h"

// How the flag word of a row is chosen.
enum class CatalogueFlags {
    All,       // 0xFF01 on every host
    HostGated  // 0xFF01 on host 11 and later, 0x0001 on older hosts
};

// A text that may differ between host 11 and later and older hosts; a row
// with one text gives both the same. Lines are joined by CR (U+000D), UTF-8.
struct CatalogueText {
    const char* host11;
    const char* older;

    const char* forHost(bool host11Plus) const { return host11Plus ? host11 : older; }
};

struct CatalogueEntry {
    const char* name;  // the bare name; registered as MoxSorvane_<name>
    std::int16_t functionId;
    std::int16_t minArgs;
    std::int16_t maxArgs;  // -1: any number from minArgs on
    CatalogueFlags flags;
    fmx::ExtPluginType callback;
    CatalogueText prototype;  // begins with the bare name (GetTONames: after four blanks)
    const char* description;
    const char* searchWords;  // ends in "|"; goes in front of the description
    CatalogueText help;       // empty text: no help
};

// The flag words handed to the host.
inline constexpr std::uint32_t kCatalogueFlagsAll = 0xFF01;
inline constexpr std::uint32_t kCatalogueFlagsOlderHost = 0x0001;
std::uint32_t catalogueFlagWord(const CatalogueEntry& entry, bool host11Plus);

// The rows, in registration order.
std::span<const CatalogueEntry> functionCatalogue();

// The creator ID: the plug-in identifier under which every function is
// registered and removed.
inline constexpr char kCreatorID[4] = {'T', 'v', 'l', 'x'};
// Registered names and prototypes are this, "_" and the bare text.
inline constexpr char kRegisteredNamePrefix[] = "MoxSorvane";

// The shared core's file-function family: removed at every removal, in this
// order, though this plug-in never registers any of them.
inline constexpr std::array<std::int16_t, 21> kFileFunctionNumbers = {
    2010, 2020, 2030, 2035, 2040, 2050, 2055, 2065, 2060, 2070, 2075,
    2080, 2085, 2090, 2095, 2100, 2115, 2116, 2110, 2120, 2130,
};
