// qzr-mobile's two runs besides the plain headless one: the client in the desktop window,
// and a scripted walk without a display (--headless --walk FILE --out DIR). Both launch the
// client as a user starts it (QzrAppRun) against the configured servers.
#pragma once

struct QzrAppOptions;

// Exit status of a run that could not open its window (no display, no SDL).
inline constexpr int kQzrNoWindowStatus = 3;

// The client in a window until the window is closed; answers 0, kQzrNoWindowStatus when no
// window can be opened, 2 for a bad option value, kQzrReadOnlyHomeStatus (app_run.h) after a
// run whose home could not be written.
int qzrRunWindow(const QzrAppOptions& options);
// The walk in options.walk after launch, pictures into options.out; answers 0 when every
// step passed, 1 when one failed (its line is printed), 2 for a bad option value,
// kQzrReadOnlyHomeStatus when every step passed but the home could not be written.
int qzrRunWalkHeadless(const QzrAppOptions& options);
