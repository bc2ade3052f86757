// The version gates only the Windows form has, used where it binds the newer
// host functions.
#pragma once

bool envIsFM_13_0_Plus();  // interface version 54 or more
bool envIsFM_14_0_Plus();  // interface version 55 or more
