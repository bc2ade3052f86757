// Registration and removal of the catalogue against the test host: the rows
// themselves, where host errors stop a run, and what the host is asked.
#include "FunctionCatalogue.h"
#include "Host.h"
#include "HostConstants.h"
#include "PluginLifecycle.h"
#include "PluginRegistration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using moxhost::Host;
using moxhost::RecordEntry;

namespace {

// The host is a single instance shared by all tests. Injected failures, the record and registered
// functions would carry over from one test to the next, so they are cleared here on both sides of
// each test.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        host().clearFailures();
        host().clearRecord();
        // No plug-in store here: AddHelp reads as on.
        setFMHostConstants(56, 3, ucstringFromUTF8CStr("Server 19.6.3"));
        // As start-up does before it registers (the Windows form's forwarders).
        pluginBindHostFunctions();
    }
    void TearDown() override
    {
        // Failures go first: one left over from a test that ended early would otherwise stop the
        // removal below.
        host().clearFailures();
        // An exception from the removal is swallowed so that the host functions are still released
        // and the constants reset. The release has to follow the removal, which still calls the
        // host.
        try {
            pluginUnregisterFunctions();
        } catch (...) {
        }
        pluginReleaseHostFunctions();
        setFMHostConstants(0, 0, ucstring());
    }
    static Host& host() { return Host::instance(); }

    // Picks the removal requests out of the host's record and keeps their order, so that tests can
    // compare both order and number.
    static std::vector<std::u16string> removed()
    {
        std::vector<std::u16string> out;
        for (const auto& e : host().record())
            if (e.kind == RecordEntry::Kind::Unregister)
                out.push_back(e.text);
        return out;
    }
    // What the host records for a removal of a number nobody registered.
    static std::u16string request(int number) { return u"Tvlx " + moxhost::hostUtf16(std::to_string(number)); }
};

}  // namespace

TEST(Catalogue, RowsAreWellFormedAndApartFromTheFileFamily)
{
    std::set<int> ids;
    std::set<std::string> names;
    for (const CatalogueEntry& e : functionCatalogue()) {
        SCOPED_TRACE(e.name);
        // insert() reports false for a value already in the set, which is how a duplicate is
        // found.
        EXPECT_TRUE(ids.insert(e.functionId).second) << "function ID used twice";
        EXPECT_TRUE(names.insert(e.name).second) << "name used twice";
        EXPECT_NE(e.callback, nullptr);
        EXPECT_GE(e.minArgs, 0);
        // A maximum of -1 is the only one allowed to lie below the minimum.
        EXPECT_TRUE(e.maxArgs == -1 || e.maxArgs >= e.minArgs);
        const std::string words = e.searchWords;
        // Guards the call of back() in the next check, which an empty string does not allow.
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), '|');
        // A prototype begins with the bare name, after GetTONames' four blanks.
        const std::string lead = std::string(e.name) == "GetTONames" ? "    " : "";
        // rfind with position 0 can only match at the very start, so a result of 0 means that the
        // text begins with the name.
        EXPECT_EQ(std::string(e.prototype.host11).rfind(lead + e.name, 0), 0u)
            << "a prototype begins with the bare name";
        EXPECT_EQ(std::string(e.prototype.older).rfind(lead + e.name, 0), 0u);
    }
    // Removal sends the numbers of both lists to the host, so a number in both would be asked for
    // twice.
    for (std::int16_t n : kFileFunctionNumbers)
        EXPECT_EQ(ids.count(n), 0u) << n;
    EXPECT_EQ(std::set<std::int16_t>(kFileFunctionNumbers.begin(), kFileFunctionNumbers.end()).size(), 21u);
}

// Removal does not look at what was registered: it sends a request for each number of both lists,
// the file family first. A second run must therefore ask for exactly the same, which also shows
// that the first one left no state behind.
TEST_F(Registration, RemovalAsksForTheFileFamilyThenEveryRowInRegistrationOrder)
{
    // Twice in a row, with nothing registered: the same requests each time.
    for (int run = 0; run < 2; ++run) {
        host().clearRecord();
        pluginUnregisterFunctions();
        std::vector<std::u16string> want;
        for (std::int16_t n : kFileFunctionNumbers)
            want.push_back(request(n));
        for (const CatalogueEntry& e : functionCatalogue())
            want.push_back(request(e.functionId));
        EXPECT_EQ(removed(), want);
    }
}

TEST_F(Registration, AHostErrorEndsARemovalAtItsRequest)
{
    // Requests are counted from 1 across both lists. The file family has 21 numbers, so request 22
    // is the first catalogue row and the total is the very last one.
    const std::size_t total = kFileFunctionNumbers.size() + functionCatalogue().size();
    struct Case {
        int failingRequest;
        int code;
        bool raises;
        bool badAlloc;
    } cases[] = {
        {1, 2, true, false},                        // the first request of the file family
        {7, 1, true, true},                         // 2055: 2065 and later are not asked for
        {18, 2, true, false},                       // 2116: 2115 was asked, 2110 not
        {22, 1, true, true},                        // the first catalogue row
        {static_cast<int>(total), 2, true, false},  // the last row
        {5, 3, false, false},                       // any other code is no failure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.failingRequest) + "/" + std::to_string(c.code));
        host().clearRecord();
        host().injectFailure("FM_ExprEnv_UnRegisterExternalFunction", c.failingRequest, c.code);
        bool badAlloc = false, other = false;
        // std::bad_alloc is itself a std::exception, so its handler has to come first. Code 1 is
        // expected there and code 2 in the general handler.
        try {
            pluginUnregisterFunctions();
        } catch (const std::bad_alloc&) {
            badAlloc = true;
        } catch (const std::exception&) {
            other = true;
        }
        host().clearFailures();
        EXPECT_EQ(badAlloc, c.raises && c.badAlloc);
        EXPECT_EQ(other, c.raises && !c.badAlloc);
        // The host records only the requests it carried out.
        EXPECT_EQ(removed().size(), c.raises ? static_cast<std::size_t>(c.failingRequest - 1) : total - 1);
    }
}

TEST_F(Registration, NoRequestIsSentWhenTheIdentifierCannotBeMade)
{
    // The identifier is needed before the first request, so this failure has to end the run with
    // an empty record. Code 1 arrives as std::bad_alloc, as it does for the requests.
    host().injectFailure("FM_QuadChar_Constructor2", 1, 1);
    EXPECT_THROW(pluginUnregisterFunctions(), std::bad_alloc);
    host().clearFailures();
    EXPECT_TRUE(removed().empty());
}

TEST_F(Registration, WithoutAPreferencesStoreEveryPrototypeCarriesItsHelp)
{
    ASSERT_EQ(pluginRegisterFunctions(), 0);
    auto functions = host().registeredFunctions();
    // The loop uses one index for both lists, so their sizes must agree before it starts.
    ASSERT_EQ(functions.size(), functionCatalogue().size());
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const CatalogueEntry& e = functionCatalogue()[i];
        // The two flags are AddHelp and the newer host form. SetUp's host constants and the
        // absence of a preferences store are expected to lead registration to the same choice.
        const RegistrationTexts texts = registrationTexts(e, true, true);
        EXPECT_EQ(functions[i].functionId, e.functionId);
        EXPECT_EQ(moxhost::hostUtf8(functions[i].prototype), ucstringToUTF8String(texts.prototype));
        EXPECT_NE(functions[i].prototype.find(u"/* "), std::u16string::npos);
    }
}

TEST_F(Registration, ComposedTextsByAddHelpAndHostVersion)
{
    // The expected texts take the line break from the same function as the registration, so they
    // do not fix its value here.
    const std::string br = registrationLineBreak();
    const CatalogueEntry* version = nullptr;
    for (const CatalogueEntry& e : functionCatalogue())
        if (std::string(e.name) == "Version")
            version = &e;
    ASSERT_NE(version, nullptr);
    // For this function the host version makes no difference; only AddHelp does, by adding the
    // break and the help to the prototype. Name and description are the same in all four cases.
    struct Case {
        bool addHelp;
        bool host11;
        std::string prototype;
    } cases[] = {
        {true, true, "MoxSorvane_Version" + br + "/* Returns the version of the plug-in. */"},
        {true, false, "MoxSorvane_Version" + br + "/* Returns the version of the plug-in. */"},
        {false, true, "MoxSorvane_Version"},
        {false, false, "MoxSorvane_Version"},
    };
    for (const auto& c : cases) {
        const RegistrationTexts texts = registrationTexts(*version, c.addHelp, c.host11);
        EXPECT_EQ(ucstringToUTF8String(texts.name), "MoxSorvane_Version");
        EXPECT_EQ(ucstringToUTF8String(texts.prototype), c.prototype);
        EXPECT_EQ(ucstringToUTF8String(texts.description),
                  "Version MoxSorvane Mox Sorvane|Returns the version of the plug-in.");
    }
}

// When the second registration call fails, one function is already with the host. The exception
// leaves that one in place, so the caller has to run the removal, and afterwards the host must
// hold none.
TEST_F(Registration, AHostErrorWhileRegisteringLeavesTheRun)
{
    struct Case {
        const char* function;
        int nth;
        int code;
    } cases[] = {
        {"FM_ExprEnv_RegisterExternalFunctionEx", 2, 1},
        {"FM_ExprEnv_RegisterExternalFunctionEx", 1, 2},
        {"FM_Text_AssignUnicodeWithLength", 4, 2},
        {"FM_QuadChar_Constructor2", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + "/" + std::to_string(c.nth));
        host().clearRecord();
        host().injectFailure(c.function, c.nth, c.code);
        // Code 1 has to arrive as std::bad_alloc, while any standard exception will do for code 2.
        if (c.code == 1)
            EXPECT_THROW(pluginRegisterFunctions(), std::bad_alloc);
        else
            EXPECT_THROW(pluginRegisterFunctions(), std::exception);
        // The failure must be gone before the removal, which also needs the identifier and would
        // be stopped by the same error.
        host().clearFailures();
        pluginUnregisterFunctions();
        EXPECT_TRUE(host().registeredFunctions().empty());
    }
}

// Every row takes its turn as the refused one. With k = 3 the host is asked four times and holds
// three functions: the refused request is recorded, nothing follows it, and the earlier ones are
// not taken back. The host's answer, 17, is returned unchanged.
TEST_F(Registration, ARefusalStopsTheRunAndIsItsAnswer)
{
    for (std::size_t k = 0; k < functionCatalogue().size(); ++k) {
        SCOPED_TRACE(k);
        host().clearRecord();
        host().refuseRegistration(functionCatalogue()[k].functionId, 17);
        EXPECT_EQ(pluginRegisterFunctions(), 17);
        // An answer of 0 lifts the refusal, so that this row registers normally in the later
        // rounds.
        host().refuseRegistration(functionCatalogue()[k].functionId, 0);
        std::size_t asked = 0;
        for (const auto& e : host().record())
            asked += e.kind == RecordEntry::Kind::Register;
        EXPECT_EQ(asked, k + 1);
        EXPECT_EQ(host().registeredFunctions().size(), k);
        // Removes the k functions of this round, since the next one counts from an empty host.
        pluginUnregisterFunctions();
    }
}
