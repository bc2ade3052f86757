// The runtime-core tests that run against the test host: a host with one file
// and sessions on it, the two stores set up as the plug-in thread would, and
// the newer host functions bound as the plug-in's start-up binds them.
#pragma once

#include "Host.h"
#include "HostConstants.h"
#include "PluginConfig.h"
#include "PluginVariables.h"
#include "RuntimeCoreSupport.h"
#include "fmx/fmx.h"
#include "platform/MoxConfig.h"
#include "runtime/PluginSeams.h"

// The form's binding of the newer host functions (the Windows form's
// forwarders); nothing in the macOS form.
void rtcoreBindNewerHostFunctions();

namespace rtcore {

inline void assign(fmx::Text& t, const std::u16string& s)
{
    t.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(s.data()), static_cast<fmx::uint32>(s.size()));
}

inline std::u16string textOf(const fmx::Text& t)
{
    std::u16string s(t.GetSize(), u'\0');
    if (!s.empty())
        t.GetUnicode(reinterpret_cast<fmx::unichar16*>(s.data()), 0, static_cast<fmx::uint32>(s.size()));
    return s;
}

class HostStoreFixture : public InstallationFixture {
protected:
    virtual std::int16_t apiVersion() const { return 56; }

    void SetUp() override
    {
        InstallationFixture::SetUp();
        auto& h = moxhost::Host::instance();
        h.unloadPlugin();
        h.closeAllFiles();
        h.clearFailures();
        h.setSwitches(moxhost::HostSwitches{});
        std::u16string error;
        ASSERT_NE(h.addFileFromText("table \"T\"\n  field \"F\" text\n", u"People", u"/data/People.fmp12", error), 0u);
        sessionA = h.createSession(u"People");
        sessionB = h.createSession(u"People");
        setMoxMultiThreaded(true);
        moxConfigInit();
        pluginConfigInit(apiVersion(), 3, uc("Server 19.6.3"));
        rtcoreBindNewerHostFunctions();
    }
    void TearDown() override
    {
        setPluginConfigLockWait(0);
        pluginVariablesReset();
        pluginConfigShutdown();
        moxConfigShutdown();
        setMoxMultiThreaded(false);
        auto& h = moxhost::Host::instance();
        h.clearFailures();
        h.closeAllFiles();
        InstallationFixture::TearDown();
    }
    static moxhost::Host& host() { return moxhost::Host::instance(); }

    std::uint64_t sessionA = 0, sessionB = 0;
};

}  // namespace rtcore
