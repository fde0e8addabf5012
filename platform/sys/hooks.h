// sys::Hooks: calls by name. Each class has a table of named operations taking 0, 1 or 2
// Params; a lookup follows the class's chain of registered bases (sys::ClassRegistry). An
// absent name does nothing and answers std::nullopt, so the caller takes its fallback.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/param.h"

namespace sys {

class Hooks {
public:
  // A hook receives its target and the call's arguments (missing ones read as none).
  using Fn = std::function<std::optional<Param>(Object&, const std::vector<Param>&)>;

  static void addFn(std::string className, std::string name, Fn fn);
  // Survives reset().
  static void addBuiltinFn(std::string className, std::string name, Fn fn);

  // Registers `fn` callable as fn(T&), fn(T&, const Param&) or fn(T&, const Param&, const
  // Param&), answering void (a present but empty answer), Param or std::optional<Param>.
  template <class T = Object, class F>
  static void add(std::string className, std::string name, F fn) {
    addFn(std::move(className), std::move(name), wrap<T>(std::move(fn)));
  }
  template <class T = Object, class F>
  static void addBuiltin(std::string className, std::string name, F fn) {
    addBuiltinFn(std::move(className), std::move(name), wrap<T>(std::move(fn)));
  }

  static void remove(std::string_view className, std::string_view name);
  // True when the class (or one of its bases) has the hook.
  static bool has(std::string_view className, std::string_view name);
  static bool responds(const Object& target, std::string_view name);
  // Back to the builtin hooks only.
  static void reset();

  static std::optional<Fn> find(std::string_view className, std::string_view name);

private:
  template <class R>
  static std::optional<Param> answer(R&& r) {
    if constexpr (std::is_convertible_v<R, std::optional<Param>>) return std::optional<Param>(std::forward<R>(r));
    else return Param(std::forward<R>(r));
  }

  template <class T, class F>
  static Fn wrap(F fn) {
    return [fn = std::move(fn)](Object& object, const std::vector<Param>& args) mutable -> std::optional<Param> {
      T* target = dynamic_cast<T*>(&object);
      if (!target) return std::nullopt;
      static const Param none;
      auto arg = [&](std::size_t i) -> const Param& { return i < args.size() ? args[i] : none; };
      auto call = [&](auto&&... a) -> std::optional<Param> {
        using R = std::invoke_result_t<F&, T&, decltype(a)...>;
        if constexpr (std::is_void_v<R>) {
          fn(*target, a...);
          return Param();
        } else {
          return answer(fn(*target, a...));
        }
      };
      if constexpr (std::is_invocable_v<F&, T&, const Param&, const Param&>) return call(arg(0), arg(1));
      else if constexpr (std::is_invocable_v<F&, T&, const Param&>) return call(arg(0));
      else {
        static_assert(std::is_invocable_v<F&, T&>, "a hook takes (T&), (T&, Param) or (T&, Param, Param)");
        return call();
      }
    };
  }
};

// Calls the hook `name` of `target`'s class chain with `args`; std::nullopt when there is
// no such hook (nothing is done).
std::optional<Param> perform(Object& target, std::string_view name, std::vector<Param> args = {});

}  // namespace sys
