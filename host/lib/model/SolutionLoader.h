// Loading the sample solution: a folder of solution text files (one hosted
// file each, extension ".mxsolution") or a single such file.
//
// Solution text format, one directive per line ('#' starts a comment line,
// blank lines are ignored, names are double-quoted with "" for a quote):
//   table "Contacts"                      a base table, with a table occurrence of its name
//     field "Name" text [global] [calculated|summary]
//                                          types: text number date time timestamp container
//   occurrence "Billing Contacts" of "Contacts"
//   layout "Contact Details" on "Contacts" fields "Name", "Invoices::Total"
//   record "Contacts" values 'Ann', 12.5, DATE '2024-01-02', NULL
//                                          values are host SQL literals, in field order
//   sql <statement>                        any statement in the host's SQL dialect
#pragma once

#include "HostFile.h"

#include <memory>
#include <string>
#include <vector>

namespace moxhost {

// Loads every solution file of a folder (sorted by name) or the one file
// given. On failure answers an empty list and errorText names the file, the
// line and the reason.
std::vector<std::unique_ptr<HostFile>> loadSolution(const std::string& utf8Path, std::u16string& errorText);

constexpr const char* kSolutionFileExtension = ".mxsolution";

}  // namespace moxhost
