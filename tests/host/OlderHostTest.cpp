// A host library built without the nine newer functions, as an older host
// is: the functions are not exported at all.
#include "HostSymbol.h"
#include "HostTestSupport.h"

using hosttest::hostLibrarySymbol;

TEST(OlderHost, ExportsNoneOfTheNineNewerFunctions)
{
    fmx::TextAutoPtr used;  // the test itself imports from the library, so it is loaded
    for (const char* name : {"FM_BinaryData_Constructor4", "FM_BinaryData_AddBegin", "FM_BinaryData_AddAppend",
                             "FM_BinaryData_AddFinish", "FM_Data_GetPostscriptFontID", "FM_Data_GetPostscriptFontInfo",
                             "FM_ExprEnv_RegisterExternalFunctionEx", "FM_ExprEnv_SessionID", "FM_ExprEnv_FileID"})
        EXPECT_EQ(hostLibrarySymbol(name), nullptr) << name;
    for (const char* name : {"FM_Text_Constructor1", "FM_ExprEnv_RegisterExternalFunction", "FM_ExprEnv_Evaluate"})
        EXPECT_NE(hostLibrarySymbol(name), nullptr) << name;
}
