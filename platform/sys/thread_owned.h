// sys::threadOwned<T>(): the calling thread's own T, made on its first use there and
// destroyed when the thread ends. Use it instead of a function-local `thread_local T` when T
// has a destructor.
//
// Why: the first use of a thread_local with a destructor registers it through
// __cxa_thread_atexit, which takes the dynamic loader's lock. While another thread opens a
// shared library (start-up opens the drawing libraries and libcurl on workers), a thread
// touching such a variable for the first time waits for the whole opening: the main thread
// encoding its first frame stood still for hundreds of milliseconds that way. Here the
// thread_local is a plain pointer and the destructor is registered with a pthread key,
// neither of which takes that lock. The main thread's object is left to the end of the
// process (pthread keys' destructors run when a thread ends, not at exit).
#pragma once
#include <pthread.h>

namespace sys {

template <class T>
T& threadOwned() {
  thread_local T* owned = nullptr;
  static const struct Key {
    pthread_key_t key{};
    bool made = false;
    Key() {
      made = pthread_key_create(&key, [](void* object) {
               owned = nullptr;  // a destructor that asks again gets a new one
               delete static_cast<T*>(object);
             }) == 0;
    }
  } key;
  if (!owned) {
    owned = new T();
    if (key.made) pthread_setspecific(key.key, owned);
  }
  return *owned;
}

}  // namespace sys
