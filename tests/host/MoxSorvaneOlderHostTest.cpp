// The built plug-in in a host whose library lacks the newer functions, among
// them the registration call with a description: it still loads on a host
// that reports interface version 56, registering without descriptions and
// answering calls without session IDs.
#include "HostTestSupport.h"

using MoxSorvaneOlderHost = hosttest::HostFixture;

TEST_F(MoxSorvaneOlderHost, RegistersWithoutDescriptionsWhenTheHostLacksTheCall)
{
    for (int16_t api : {55, 56}) {
        SCOPED_TRACE(api);
        std::string error;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        host().setSwitches(moxhost::HostSwitches{u"Server 15.0.1", api, 3});
        ASSERT_EQ(host().sendInit(), 56);
        auto functions = host().registeredFunctions();
        // The whole catalogue; its count is checked with the texts elsewhere.
        ASSERT_FALSE(functions.empty());
        for (const auto& f : functions)
            EXPECT_FALSE(f.withDescription) << moxhost::hostUtf8(f.name);
        // From 56 on the plug-in asks for session IDs, which this library lacks:
        // the call must still answer.
        auto a = host().evaluate(session, u"MoxSorvane_VersionAutoUpdate");
        EXPECT_EQ(moxhost::hostValueDisplayText(a.value), u"02010000");
        host().unloadPlugin();
    }
}
