#include "app_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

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
  if (ec != std::errc() || stop != end || !std::isfinite(seconds) || seconds < 0) return false;
  options.seconds = seconds;
  return true;
}

constexpr AppOptionRow kAppOptionRows[] = {
    {"--headless", "", "run without a window: the start-up screen's steps and tips (balancing,\n"
                       "the links, the market menu), then one request per server role, each\n"
                       "link's state changes and one request's answer printed as they happen",
     [](QzrAppOptions& o, const std::string&) { return o.headless = true; }},
    {"--seconds", "N", "with --headless: stop N seconds after start (balancing included);\n"
                       "without it the run lasts until SIGINT (Ctrl-C) or SIGTERM",
     readAppSeconds},
    {"--png", "FILE", "with --headless: write the start-up screen to FILE when start-up has\n"
                      "finished (default: startup-screen.png in the home folder)",
     [](QzrAppOptions& o, const std::string& v) {
       o.png = v;
       return !v.empty();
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

std::optional<QzrAppOptions> qzrParseAppOptions(const std::vector<std::string>& args, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<QzrAppOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  QzrAppOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i] == "-h" ? std::string("--help") : args[i];
    const AppOptionRow* row = nullptr;
    for (const AppOptionRow& candidate : kAppOptionRows) {
      if (candidate.name == arg) row = &candidate;
    }
    if (!row) return fail("unknown option \"" + args[i] + "\"");
    std::string value;
    if (!row->value.empty()) {
      if (i + 1 >= args.size()) return fail(arg + " needs a value (" + std::string(row->value) + ")");
      value = args[++i];
    }
    if (!row->apply(options, value)) return fail("bad value \"" + value + "\" for " + arg);
  }
  return options;
}

std::string qzrAppUsage() {
  std::string text =
      "usage: qzr-mobile [--headless [--seconds N] [--png FILE]] [--home DIR] [--list-classes]\n"
      "                  [--version] [--help]\n"
      "\n"
      "The qzr brokerage client. With --headless it runs start-up and the server links against\n"
      "the configured servers (qzr-sim on 127.0.0.1 in the demo set-up) and prints what happens.\n"
      "\n";
  constexpr std::size_t kColumn = 18;
  for (const AppOptionRow& row : kAppOptionRows) {
    std::string head = "  " + std::string(row.name);
    if (!row.value.empty()) head += " " + std::string(row.value);
    head.resize(std::max(head.size() + 1, kColumn), ' ');
    text += head;
    // Continuation lines of the help start under its first line.
    for (char c : row.help) {
      text += c;
      if (c == '\n') text += std::string(kColumn, ' ');
    }
    text += '\n';
  }
  return text;
}
