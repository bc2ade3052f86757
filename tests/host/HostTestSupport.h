// Shared set-up of the host tests: a clean host with one small file open and
// a session on it, and helpers between host texts and std::u16string.
#pragma once

#include "Host.h"
#include "fmx/fmx.h"

#include <gtest/gtest.h>

#include <string>

namespace hosttest {

inline const char* kSolution = R"(
table "People"
  field "Name" text
  field "Age" number
  field "Born" date
  field "Photo" container
occurrence "Friends" of "People"
layout "People List" on "People" fields "Name", "Age"
record "People" values 'Ann', 41, DATE '1983-05-01', x'01020304'
record "People" values 'Bob', 7, NULL, NULL
)";

inline std::u16string textOf(const fmx::Text& t)
{
    std::u16string s(t.GetSize(), u'\0');
    if (!s.empty())
        t.GetUnicode(s.data(), 0, static_cast<fmx::uint32>(s.size()));
    return s;
}

inline void assign(fmx::Text& t, const std::u16string& s)
{
    t.AssignUnicodeWithLength(s.data(), static_cast<fmx::uint32>(s.size()));
}

// A host with the small file "People" (and a second file "Other") open and
// one session on People; the plug-in, record and injected failures cleared.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& h = moxhost::Host::instance();
        h.unloadPlugin();
        h.closeAllFiles();
        h.clearFailures();
        h.clearRecord();
        h.setSwitches(moxhost::HostSwitches{});
        std::u16string error;
        peopleId = h.addFileFromText(kSolution, u"People", u"/data/People.fmp12", error);
        ASSERT_NE(peopleId, 0u) << moxhost::hostUtf8(error);
        otherId = h.addFileFromText("table \"Things\"\n  field \"What\" text\nrecord \"Things\" values 'lamp'\n",
                                    u"Other", u"/data/Other.fmp12", error);
        ASSERT_NE(otherId, 0u) << moxhost::hostUtf8(error);
        session = h.createSession(u"People");
        ASSERT_NE(session, 0u);
    }
    void TearDown() override
    {
        auto& h = moxhost::Host::instance();
        h.clearFailures();
        h.unloadPlugin();
        h.closeAllFiles();
    }
    moxhost::Host& host() { return moxhost::Host::instance(); }
    // A calculation in the session that must succeed, and its display text.
    moxhost::HostAnswer call(const std::u16string& calc)
    {
        auto a = host().evaluate(session, calc);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(calc) << ": " << moxhost::hostUtf8(a.errorText);
        return a;
    }
    std::u16string eval(const std::u16string& calc) { return moxhost::hostValueDisplayText(call(calc).value); }

    uint64_t peopleId = 0, otherId = 0, session = 0;
};

}  // namespace hosttest
