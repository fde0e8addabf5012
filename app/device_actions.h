// The things a person does to the device and the steps of a scripted walk, in one table:
// each row is a walk step, with the key that does the same in the desktop window where
// there is one (F2 rotates, F3 switches the network, F4 sends the application to the
// background and back, F5 delivers a sample push, F12 saves a picture).
#pragma once
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class ScreenHost;
}

// What the actions act on besides the platform's shared objects.
struct QzrActionContext {
  // Where pictures go ("shot NAME", F12).
  std::filesystem::path shots;
  // The host whose frames the pictures are.
  ui::ScreenHost* host = nullptr;
  // Whether the client's real root is built (the walk's "wait root").
  std::function<bool()> rootBuilt;
  // Reports a line (a picture written, a device change).
  std::function<void(const std::string&)> say;
  // Pictures F12 has saved, for their names.
  int keyShots = 0;
  // Pictures written, in order.
  std::vector<std::filesystem::path> pictures;
  // Why the run is being ended (a signal's name), else empty: a walk stops after the step
  // under way.
  std::function<std::string()> stopReason;
};

// How an action was asked for: by a key (no words) or by a walk line's words after the step.
struct QzrActionCall {
  std::vector<std::string> words;
  // Which words were written in quotes ("tap \"12\"" taps a text, "tap 12" a tag).
  std::vector<bool> quotedWords;
  bool fromKey = false;
  bool quoted(std::size_t index) const;
};

struct QzrDeviceAction {
  std::string_view step;   // the walk step
  std::string_view key;    // the window's key (SDL key name), empty when none
  std::string_view usage;  // the step's words, for the walk's help
  std::string_view help;
  // Does it; answers an error text, empty on success.
  std::string (*run)(QzrActionContext& context, const QzrActionCall& call);
  std::string_view keyHelp = {};  // what the key does, for the window's key help
};

std::span<const QzrDeviceAction> qzrDeviceActions();
// The row of a walk step or of a key; nullptr when none.
const QzrDeviceAction* qzrDeviceActionForStep(std::string_view step);
const QzrDeviceAction* qzrDeviceActionForKey(std::string_view keyName);
// The keys and steps, a line each, for --help and the README.
std::string qzrDeviceActionsHelp();
// The window's mouse and keys, a line each, printed when the window opens.
std::string qzrWindowKeysHelp();

// Writes the screen as a PNG named `name` (".png" added when missing) inside the context's
// shots folder; the name may not leave it. Answers an error text, empty on success.
std::string qzrSaveShot(QzrActionContext& context, std::string_view name);

// Pictures inside the client's home are private like the rest of it (files 0600, folders
// 0700); in a folder the user named elsewhere (--shots, --out) they are made as any program
// makes its files there (0666 less the process's umask).
unsigned qzrPictureMode(const std::filesystem::path& folder);
// Makes the pictures' folder (and its parents) with the modes above; true when it exists.
bool qzrMakePictureFolder(const std::filesystem::path& folder);
