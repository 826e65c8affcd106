// "Maßstab setzen": two clicks anywhere on the screen set the pixel field to the straight
// distance between them in whole pixels.
#pragma once

void RunScaleSetting();
