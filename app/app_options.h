// The command line of qzr-mobile: one table of options, read by the parser and written out
// by the usage text, so --help lists every option the program takes.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct QzrAppOptions {
  bool help = false;
  bool version = false;
  bool listClasses = false;
  bool headless = false;
  double seconds = -1;     // < 0: run until a signal
  std::string home;        // empty: the default home folder
  std::string device;      // "phone" or "tablet"; empty: the phone
  std::string openURL;     // handed to the application right after its launch
  std::string pushJson;    // a file holding the push that launched the application
  std::string shots;       // the pictures' folder; empty: the home folder
  std::string walk;        // with --headless: a walk file to run
  std::string out;         // the walk's pictures' folder; empty: "walk" in the home folder
  bool quickWalk = false;  // the walk goes on from a step once the client has settled
  int zoom = 0;            // the window's zoom, 1 or 2; 0: by the display's density
};

// Reads the arguments after the program name; nothing (and *error) when one is unknown,
// lacks its value or has a bad one.
std::optional<QzrAppOptions> qzrParseAppOptions(const std::vector<std::string>& args, std::string* error);

// The usage text: a line of synopsis, what the program does, then every option.
std::string qzrAppUsage();
