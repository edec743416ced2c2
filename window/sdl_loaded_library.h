#pragma once

// A library SDL's video driver has already loaded, looked into for the few names the window
// calls itself. Nothing here loads a library: where SDL did not load it, the clock goes without.

#include <dlfcn.h>

class SdlLoadedLibrary {
 public:
  explicit SdlLoadedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_NOLOAD)) {}
  SdlLoadedLibrary(const SdlLoadedLibrary&) = delete;
  SdlLoadedLibrary& operator=(const SdlLoadedLibrary&) = delete;
  // SDL keeps the library loaded; only the reference taken here is dropped.
  ~SdlLoadedLibrary() {
    if (handle_ != nullptr) {
      dlclose(handle_);
    }
  }

  explicit operator bool() const { return handle_ != nullptr; }

  // Sets the pointer to the named function or object; false where the library lacks it.
  template <typename Pointer>
  bool find(Pointer& symbol, const char* name) const {
    symbol = handle_ == nullptr ? nullptr : reinterpret_cast<Pointer>(dlsym(handle_, name));
    return symbol != nullptr;
  }

 private:
  void* handle_;
};
