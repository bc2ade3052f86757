// The host's plug-in interface as the plug-in sees it: include this one header.
#pragma once

#include "fmx/FMXTypes.h"
#include "fmx/FMXCalls.h"
#include "fmx/FMXClasses.h"
#include "fmx/FMXExtern.h"
