// The headless runner: the start-up screen as the window's root runs start-up against the
// configured servers (balancing, the links, the market menu), printing each step and tip;
// when start-up has finished the screen is written as a PNG and one request per server role
// shows each link's state changes and round trip. Ends the given seconds after its start or
// on SIGINT/SIGTERM, whatever it is doing.
#pragma once
#include <string>

// Runs on the main thread; seconds < 0 runs until a signal. Answers the exit status.
int qzrRunHeadlessLinks(double seconds, const std::string& pngPath);
