// The macOS form links the host library's newer functions directly.
void rtcoreBindNewerHostFunctions() {}
