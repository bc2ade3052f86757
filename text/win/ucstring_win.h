// Bridges between ucstring and the managed runtime's string (Windows form).
#pragma once

#include "standin/clr/ClrString.h"
#include "text/ucstring.h"

clr::String ucstringCreateSystemString(const ucstring& convert);
ucstring ucstringFromSystemString(const clr::String& convert);
