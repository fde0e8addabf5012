// The headless links runner: balancing against the configured balancing server, then one
// link per server role, each link's state changes and the round trip of one request per
// link printed as they happen; ends the given seconds after its start or on SIGINT/SIGTERM,
// whatever it is doing (balancing included).
#pragma once

// Runs on the main thread; seconds < 0 runs until a signal. Answers the exit status.
int qzrRunHeadlessLinks(double seconds);
