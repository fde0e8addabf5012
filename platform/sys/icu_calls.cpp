#include "platform/sys/icu_calls.h"

#include "platform/sys/loaded_library.h"

// The exported (versioned) name of an ICU function: its macro expanded, then spelled.
#define QZR_ICU_SPELL(name) #name
#define QZR_ICU_EXPORTED(name) QZR_ICU_SPELL(name)

namespace sys::icucalls {

Calls loadCalls() {
  return loadCallsOrStop<Calls>(QZR_ICU_LIBRARIES, "ICU", [](LoadedLibraries& libraries, Calls& calls) {
#define QZR_ICU_BIND(name) libraries.bind(calls.name##_, QZR_ICU_EXPORTED(name));
    QZR_ICU_FUNCTIONS(QZR_ICU_BIND)
#undef QZR_ICU_BIND
  });
}

}  // namespace sys::icucalls
