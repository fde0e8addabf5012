/*
 * Opens a colon-separated list of libraries with dlopen() and looks functions up across the open
 * handles in list order. Failures do not throw: the first message stays in error_, which
 * loadCallsOrStop() checks after its lookups.
 */
#include "platform/sys/loaded_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sys/queue.h"

namespace sys {

LoadedLibraries::LoadedLibraries(std::string_view names) {
  // Making a thread waits while a library is being opened: the workers start-up prepares
  // are made first.
  Queue::waitForPreparedWorkers();
  while (!names.empty()) {
    const std::size_t end = names.find(':');
    const std::string name(names.substr(0, end));
    // For "a:b" the first pass takes "a" and leaves "b"; the second finds no ':' and leaves an
    // empty view, which ends the loop.
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
    if (name.empty()) continue;
    // RTLD_NOW makes an unresolved symbol fail here, where it is recorded, and not at a later
    // call.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      if (error_.empty()) {
        const char* why = dlerror();
        error_ = why ? why : "cannot open " + name;
      }
      continue;
    }
    handles_.push_back(handle);
  }
}

void* LoadedLibraries::symbol(const char* name) {
  void* address = optionalSymbol(name);
  if (!address && error_.empty()) error_ = std::string("no function ") + name + " in the loaded libraries";
  return address;
}

void* LoadedLibraries::optionalSymbol(const char* name) {
  for (void* handle : handles_) {
    if (void* address = dlsym(handle, name)) return address;
  }
  return nullptr;
}

void stopForMissingLibrary(const char* what, const std::string& error) {
  std::fprintf(stderr, "qzr: %s could not be loaded: %s\n", what, error.c_str());
  std::abort();
}

}  // namespace sys
