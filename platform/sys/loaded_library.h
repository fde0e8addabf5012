// Libraries opened when first needed (dlopen) instead of by the dynamic loader at start: a
// run that never draws or loads a URL does not pay for mapping and linking them and their
// dependencies, which is most of a short run's start-up time.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sys {

class LoadedLibraries {
 public:
  // Opens each library named in `names` (file names as the dynamic loader takes them, e.g.
  // "libcairo.so.2", separated by ':'). The libraries stay loaded for the life of the process.
  explicit LoadedLibraries(std::string_view names);
  LoadedLibraries(const LoadedLibraries&) = delete;
  LoadedLibraries& operator=(const LoadedLibraries&) = delete;

  // Every library opened and every symbol asked for so far found.
  bool ok() const { return error_.empty(); }
  // What failed first: the loader's message for a library, or the missing symbol's name.
  const std::string& error() const { return error_; }

  // The address of a function in the first library (in the order named) that defines it,
  // or in that library's dependencies; nullptr, with error() set, when none does.
  void* symbol(const char* name);
  // The same for a function that may be missing: nullptr then, and error() is left as it is.
  void* optionalSymbol(const char* name);

  // Sets `function` to the named function of the libraries (nullptr when missing).
  template <typename F>
  void bind(F*& function, const char* name) {
    function = reinterpret_cast<F*>(symbol(name));
  }
  template <typename F>
  void bindIfPresent(F*& function, const char* name) {
    function = reinterpret_cast<F*>(optionalSymbol(name));
  }

 private:
  std::vector<void*> handles_;
  std::string error_;
};

[[noreturn]] void stopForMissingLibrary(const char* what, const std::string& error);

// A table of library functions, filled by `bind(libraries, calls)` from the libraries named
// (as for LoadedLibraries). A process without them cannot do what they are for, so it stops
// there with a message naming `what` and what is missing.
template <typename Calls, typename Bind>
Calls loadCallsOrStop(std::string_view names, const char* what, Bind bind) {
  Calls calls;
  LoadedLibraries libraries(names);
  bind(libraries, calls);
  if (!libraries.ok()) stopForMissingLibrary(what, libraries.error());
  return calls;
}

}  // namespace sys
