/*
 * Checks that interface version 54 opens the first of two host version gates and 55 the second as
 * well, then sets the host constants back to zero for later tests.
 */
#include "HostConstants.h"
#include "win/HostConstants_win.h"

#include <gtest/gtest.h>

namespace {

TEST(HostConstantsWin, BindingGatesFollowTheInterfaceVersion)
{
    const struct {
        std::int16_t apiVersion;
        bool fm13Plus;
        bool fm14Plus;
    } cases[] = {{52, false, false}, {53, false, false}, {54, true, false}, {55, true, true}, {56, true, true}};
    for (const auto& c : cases) {
        setFMHostConstants(c.apiVersion, 5, ucstring());
        EXPECT_EQ(envIsFM_13_0_Plus(), c.fm13Plus) << c.apiVersion;
        EXPECT_EQ(envIsFM_14_0_Plus(), c.fm14Plus) << c.apiVersion;
    }
    setFMHostConstants(0, 0, ucstring());
}

}  // namespace
