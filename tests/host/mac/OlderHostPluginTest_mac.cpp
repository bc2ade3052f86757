// A plug-in that imports the newer functions directly, rather than binding
// them at start-up, cannot be loaded into an older host. (Wine binds missing
// imports to stubs instead of refusing the module, so the Windows form cannot
// show this.)
#include "../HostTestSupport.h"

using OlderHostPlugin = hosttest::HostFixture;

TEST_F(OlderHostPlugin, APluginImportingThemIsRefusedWithItsReason)
{
    std::string error;
    EXPECT_FALSE(host().loadPlugin(MOX_TEST_PLUGIN, error));
    EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
    EXPECT_FALSE(host().pluginLoaded());
}
