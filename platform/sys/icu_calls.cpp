#include "platform/sys/icu_calls.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sys/loaded_library.h"

// The exported (versioned) name of an ICU function: its macro expanded, then spelled.
#define QZR_ICU_SPELL(name) #name
#define QZR_ICU_EXPORTED(name) QZR_ICU_SPELL(name)

namespace sys::icucalls {

Calls loadCalls() {
  Calls calls;
  sys::LoadedLibraries libraries(QZR_ICU_LIBRARIES);
#define QZR_ICU_BIND(name) libraries.bind(calls.name##_, QZR_ICU_EXPORTED(name));
  QZR_ICU_FUNCTIONS(QZR_ICU_BIND)
#undef QZR_ICU_BIND
  if (!libraries.ok()) {
    std::fprintf(stderr, "qzr: ICU could not be loaded: %s\n", libraries.error().c_str());
    std::abort();
  }
  return calls;
}

}  // namespace sys::icucalls
