/*
 * Turns the host's interface version into yes-or-no gates; 54 passes only the first.
 */
#include "win/HostConstants_win.h"

#include "HostConstants.h"

bool envIsFM_13_0_Plus()
{
    return constFMAPIVersion() >= 54;
}

bool envIsFM_14_0_Plus()
{
    return constFMAPIVersion() >= 55;
}
