/*
 * Turns the command line into a QzrAppOptions and writes the usage text, both from one constant
 * table. The parser looks each argument up by name, takes the following argument when the row has
 * a placeholder, and lets the row's function check and store it. The first argument that fails
 * ends the parse with a message and no options. The usage text walks the same rows in order,
 * between a fixed introduction and the help for keys and walk steps.
 */
#include "app_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "device_actions.h"

namespace {

// The views point at string literals, and the lambdas capture nothing, so they convert to plain
// function pointers; both let the table be constexpr.
struct AppOptionRow {
  std::string_view name;
  std::string_view value;  // the value's placeholder; empty for a flag
  std::string_view help;
  // Stores the option; false when the value is not acceptable.
  bool (*apply)(QzrAppOptions& options, const std::string& value);
};

bool readAppSeconds(QzrAppOptions& options, const std::string& text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, seconds);
  // The whole text must be a number: "5s" stops before the end and empty text sets an error code.
  // from_chars also reads "inf" and "nan", hence the finite check. Negative values are refused
  // because a negative seconds field means running until a signal; 0 is accepted.
  if (ec != std::errc() || stop != end || !std::isfinite(seconds) || seconds < 0) return false;
  options.seconds = seconds;
  return true;
}

// A new row is at once parsed and listed by the usage text, but the synopsis at the top of
// qzrAppUsage is written by hand and needs its own edit.
constexpr AppOptionRow kAppOptionRows[] = {
    {"--headless", "", "run without a window: start-up against the configured servers,\n"
                       "then the real root; each step, tip and link state is printed,\n"
                       "the start-up screen and the first tab are written as pictures",
     [](QzrAppOptions& o, const std::string&) { return o.headless = true; }},
    {"--device", "KIND", "phone (the default) or tablet: the screen, layout and tab pages",
     [](QzrAppOptions& o, const std::string& v) {
       // Stored before it is checked, which is harmless: on false the parser returns no options at
       // all.
       o.device = v;
       return v == "phone" || v == "tablet";
     }},
    {"--seconds", "N", "stop N seconds after start (balancing included); without it\n"
                       "the run lasts until SIGINT (Ctrl-C) or SIGTERM",
     readAppSeconds},
    {"--open-url", "URL", "hand URL over as another application would, with the launch\n"
                          "(kept while start-up runs, handled once the tabs are up)",
     [](QzrAppOptions& o, const std::string& v) {
       o.openURL = v;
       return !v.empty();
     }},
    {"--push-json", "FILE", "launch as if the push in FILE had been tapped (a JSON\n"
                            "object, e.g. {\"aps\": {\"alert\": \"...\", \"att\": \"...\"}})",
     [](QzrAppOptions& o, const std::string& v) {
       o.pushJson = v;
       return !v.empty();
     }},
    {"--shots", "DIR", "with --headless: write the pictures into DIR (default: the\n"
                      "home folder)",
     [](QzrAppOptions& o, const std::string& v) {
       o.shots = v;
       return !v.empty();
     }},
    {"--walk", "FILE", "run the walk in FILE without a window (--headless or not: one\n"
                       "step a line: waits, taps, typing, swipes, device changes,\n"
                       "pictures) and end with its outcome; a failed step names its\n"
                       "line (status 1)",
     [](QzrAppOptions& o, const std::string& v) {
       o.walk = v;
       return !v.empty();
     }},
    {"--quick", "", "with --walk: go on from a step as soon as the client has settled\n"
                    "(nothing due, no request or page on its way) instead of pausing\n"
                    "half a second after every step",
     [](QzrAppOptions& o, const std::string&) { return o.quickWalk = true; }},
    {"--out", "DIR", "with --walk: write the walk's pictures into DIR (default: the\n"
                     "folder \"walk\" in the home folder)",
     [](QzrAppOptions& o, const std::string& v) {
       o.out = v;
       return !v.empty();
     }},
    {"--zoom", "ZOOM", "the window's pixels per point, 1 or 2 (default: 2 on a\n"
                       "high-density display, else 1)",
     [](QzrAppOptions& o, const std::string& v) {
       // "2" gives 2, while "3" or "1.5" gives 0, the field's value for no choice made, and so is
       // refused.
       o.zoom = v == "1" ? 1 : v == "2" ? 2 : 0;
       return o.zoom != 0;
     }},
    {"--home", "DIR", "keep the application's files (Documents, Library) under DIR",
     [](QzrAppOptions& o, const std::string& v) {
       o.home = v;
       return !v.empty();
     }},
    {"--list-classes", "", "print the registered page classes, one a line, and exit",
     [](QzrAppOptions& o, const std::string&) { return o.listClasses = true; }},
    {"--version", "", "print the version and exit",
     [](QzrAppOptions& o, const std::string&) { return o.version = true; }},
    {"--help", "", "print this text and exit (also -h)",
     [](QzrAppOptions& o, const std::string&) { return o.help = true; }},
};

}  // namespace

// An empty list gives the defaults. A repeated option overwrites the earlier value, and --help
// does not stop the parse, so a bad option after it still fails.
std::optional<QzrAppOptions> qzrParseAppOptions(const std::vector<std::string>& args, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<QzrAppOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  QzrAppOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Both arms yield a string by value, so the reference binds to a temporary that lives until
    // the end of this iteration.
    const std::string& arg = args[i] == "-h" ? std::string("--help") : args[i];
    const AppOptionRow* row = nullptr;
    for (const AppOptionRow& candidate : kAppOptionRows) {
      // The match is exact: "--seconds=5" is unknown, as the value must be a separate argument.
      if (candidate.name == arg) row = &candidate;
    }
    if (!row) return fail("unknown option \"" + args[i] + "\"");
    std::string value;
    if (!row->value.empty()) {
      if (i + 1 >= args.size()) return fail(arg + " needs a value (" + std::string(row->value) + ")");
      // Moving i on keeps the value from being read as an option next time round. It is taken
      // whatever it looks like, so "--home --quick" makes "--quick" the folder.
      value = args[++i];
    }
    if (!row->apply(options, value)) return fail("bad value \"" + value + "\" for " + arg);
  }
  return options;
}

std::string qzrAppUsage() {
  std::string text =
      "usage: qzr-mobile [--device phone|tablet] [--home DIR] [--headless] [--open-url URL]\n"
      "                  [--push-json FILE] [--seconds N] [--shots DIR] [--zoom 1|2]\n"
      "                  [--walk FILE [--out DIR] [--quick]] [--list-classes] [--version]\n"
      "                  [--help]\n"
      "\n"
      "The qzr brokerage client. It launches through its application delegate, runs start-up\n"
      "against the configured servers (qzr-sim on 127.0.0.1 in the demo set-up) and builds\n"
      "its tab pages in a desktop window; --headless prints what happens and writes pictures\n"
      "instead, or runs a scripted walk (--walk).\n"
      "\n"
      "Exit status: 0; 1 a walk step failed; 2 a bad option; 3 no window could be opened\n"
      "(no display: use --headless); 4 the home folder could not be written (the run went on\n"
      "and saved nothing).\n"
      "\n";
  constexpr std::size_t kColumn = 20;
  for (const AppOptionRow& row : kAppOptionRows) {
    std::string head = "  " + std::string(row.name);
    if (!row.value.empty()) head += " " + std::string(row.value);
    // Pads to the help column, with at least one space for a long head: "  --push-json FILE" has
    // 18 characters and gets two, one of 25 would get one.
    head.resize(std::max(head.size() + 1, kColumn), ' ');
    text += head;
    // Continuation lines of the help start under its first line.
    for (char c : row.help) {
      text += c;
      if (c == '\n') text += std::string(kColumn, ' ');
    }
    text += '\n';
  }
  text += "\nIn the window the mouse is a finger (Alt + drag or the right button: a two-finger pinch),\n"
          "the wheel scrolls, typing and Ctrl+V go to the field being edited, Escape ends editing.\n"
          "Keys and walk steps:\n" +
          qzrDeviceActionsHelp();
  return text;
}
