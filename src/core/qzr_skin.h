#include "core/qzr_notification_names.h"
// The process-wide skin: index 0 dark (the value at start), 1 light, and the black-title
// flag (dark title bars and pages with light texts). Views and image lookup read both at
// each use; whoever changes the skin posts kQzrNotifiChangeTheme.
#pragma once
#include <cstdint>

int32_t qzrSkinIndex();
// Sets the index and the black-title flag together (on with the dark skin, off with the
// light one); a value other than 0 or 1 changes nothing. Answers whether the value was taken.
bool qzrSetSkinIndex(int32_t index);

// The black-title flag: on at start. Forms and outline tables choose their colours by it;
// the application object sets it from its launch parameter and with the skin.
bool qzrBlackTitle();
void qzrSetBlackTitle(bool on);
