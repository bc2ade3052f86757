// The plug-in store of the SQL tests keeps its preferences inside the test
// program's own build folder, so that no other build (native, ASan) shares
// them.
#include "SQLTestSupport.h"

#include "PluginLocations.h"
#include "PluginPrefs.h"

using namespace sqltest;

namespace {

class SQLFixturePrefsTest : public SQLFixture {};

TEST_F(SQLFixturePrefsTest, ThePreferencesLiveBesideTheTestProgram)
{
    MoxFileRef program;
    ASSERT_TRUE(fmAppLocation(&program));
    ucstringlist expected = program.pathList();
    ASSERT_FALSE(expected.empty());
    expected.back() = U(kSQLTestPrefsFolder);

    MoxVariableArray::const_iterator prefsVar;
    ASSERT_EQ(utf8(getPluginConfigVar(U(u"PluginPrefs"), &prefsVar)), "");
    auto* prefs = static_cast<PluginPrefs*>(prefsVar->pointerValue());
    ASSERT_NE(prefs, nullptr);
    const ucstringlist& folder = prefs->systemPathRef().pathList();
    ASSERT_GT(folder.size(), expected.size()) << utf8(prefs->systemPath());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), folder.begin())) << utf8(prefs->systemPath());
}

}  // namespace
