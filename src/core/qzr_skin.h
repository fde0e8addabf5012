#include "core/qzr_notification_names.h"
// The process-wide skin: index 0 dark (the value at start), 1 light, and the dark-skin flag
// set with it. Views and image lookup read both at each use; whoever changes the skin posts
// kQzrNotifiChangeTheme.
#pragma once
#include <cstdint>



int32_t qzrSkinIndex();
int32_t qzrDarkSkinFlag();
// Sets the index and the flag together (flag 1 with the dark skin, 0 with the light one);
// a value other than 0 or 1 changes nothing. Answers whether the value was taken.
bool qzrSetSkinIndex(int32_t index);
