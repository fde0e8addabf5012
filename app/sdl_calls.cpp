/*
 * Fills a table of SDL function pointers from a library opened at run time, and hands out either
 * the table or the reason it could not be filled.
 */
#include "sdl_calls.h"

#include "platform/sys/loaded_library.h"

namespace qzrsdl {

namespace {

struct LoadedSdl {
  Calls calls;
  std::string error;
};

LoadedSdl loadSdl() {
  LoadedSdl loaded;
  sys::LoadedLibraries libraries(QZR_SDL2_LIBRARIES);
#define QZR_SDL_BIND(name) libraries.bind(loaded.calls.name##_, #name);
  QZR_SDL_FUNCTIONS(QZR_SDL_BIND)
#undef QZR_SDL_BIND
  if (!libraries.ok()) loaded.error = "SDL2 could not be loaded: " + libraries.error();
  return loaded;
}

}  // namespace

const Calls* calls(std::string* error) {
  // A failed load is kept as well, so later calls repeat its error without trying again.
  static const LoadedSdl loaded = loadSdl();
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace qzrsdl
