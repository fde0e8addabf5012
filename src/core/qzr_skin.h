// The process-wide skin: index 0 dark (at start), 1 light, and the dark-skin flag set with it.
// Views and the image lookup read both at each use; nothing caches them.
#pragma once

int qzrSkinIndex();
bool qzrIsDarkSkin();
// Sets the index and the dark-skin flag together; values other than 0 and 1 change nothing.
// Answers whether the skin changed. Posting "QZRNotifi_ChangeTheme" is the caller's part.
bool qzrSetSkinIndex(int index);
