// The settings store: one named text value at a time in an INI file, through the Win32
// profile functions.
#pragma once
#include "runtime/values/rt_string.h"

RtString ReadSetting(RtString file, RtString section, RtString key);  // "" when missing
void WriteSetting(RtString file, RtString section, RtString key, RtString value);
