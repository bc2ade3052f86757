// Looks a name up among the exports of the host library the test runs on.
#pragma once

namespace hosttest {
void* hostLibrarySymbol(const char* name);
}
