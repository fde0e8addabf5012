// Scripted walks: a text file of steps, one a line, run against the client without a
// display (`qzr-mobile --headless --walk FILE --out DIR`). The steps are the rows of
// app/device_actions.h ("wait page CLASS", "tap \"text\"", "shot NAME", ...); words are
// separated by blanks, a word in double quotes may hold blanks and the escapes \" \\ \n \b;
// "#" starts a comment line. A walk is data: nothing in it reaches a shell, and pictures
// stay inside the out folder.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device_actions.h"

// One line cut into its step and words; nothing for a blank or comment line, and nothing
// with *error set for a line that cannot be read (an open quote).
struct QzrWalkLine {
  std::string step;
  QzrActionCall call;
};
std::optional<QzrWalkLine> qzrParseWalkLine(std::string_view line, std::string* error);

// After each step the client runs this long before the next, seconds (pages slide in, answers
// arrive).
inline constexpr double kQzrWalkStepPause = 0.5;

// How a walk goes from one step to the next: a person's pace pauses the whole step pause after
// every step; the quick pace ends the pause as soon as the client has settled (nothing posted,
// no timed work due before the pause would end, no work in flight, no server request on its
// way, no web page loading), so a walk run as a test takes as long as the client needs.
enum class QzrWalkPace { Person, Quick };

struct QzrWalkOutcome {
  int status = 0;         // 0 when every step passed
  int failedLine = 0;     // the line of the step that failed
  std::string message;    // "FILE:LINE: STEP: what went wrong"
};

// Runs the steps of a walk file in order, each through its row of the device actions;
// stops at the first step that fails (an unknown step, bad words, a wait that runs out).
QzrWalkOutcome qzrRunWalk(const std::filesystem::path& file, QzrActionContext& context,
                          double stepPause = kQzrWalkStepPause, QzrWalkPace pace = QzrWalkPace::Person);
QzrWalkOutcome qzrRunWalkText(std::string_view text, std::string_view fileName, QzrActionContext& context,
                              double stepPause = kQzrWalkStepPause, QzrWalkPace pace = QzrWalkPace::Person);

// Whether the client has settled: nothing posted to the main loop, no timed work due before
// `until` (a time on sys::Clock), nothing in flight (sys::Activity), no server request on its
// way (sent and not answered, or shown by the network activity indicator), no web view
// loading and no transient notice over the screen.
bool qzrWalkClientSettled(double until);
