// The calculation functions of the runtime itself: Configure, Version and
// VersionAutoUpdate. Each answers 0 to the host on every path and writes its
// answer (or an "ERROR: " text) into outResult.
#pragma once

#include "fmx/fmx.h"

fmx::errcode ConfigureFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                       fmx::Data& outResult);
fmx::errcode VersionFunctionCallback(short functionID, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                                     fmx::Data& outResult);
fmx::errcode VersionAutoUpdateFunctionCallback(short functionID, const fmx::ExprEnv& environment,
                                               const fmx::DataVect& inParams, fmx::Data& outResult);

// The texts Version and VersionAutoUpdate answer.
inline constexpr char kPluginVersionString[] = "Mox Sorvane v.2.1.0 (Mox Core v.5.4.4.1)";
inline constexpr int kPluginVersionComponents[4] = {2, 1, 0, 0};
