// Operating-system queries and file dates of the Windows form.
#pragma once

#include <string>

#include "MoxDateTime.h"
#include "standin/clr/DateTime.h"
#include "standin/clr/OperatingSystem.h"

// "Windows 7 (Build 7601) Service Pack 1" for the running system, or "Other ("
// + the runtime's description + ")" for a version the table does not name.
std::string winOSVersion();
std::string winOSVersion(const clr::OperatingSystem& system);

// The runtime's date-time value, milliseconds kept.
void setDateTime(MoxDateTime& target, const clr::DateTime& value);
