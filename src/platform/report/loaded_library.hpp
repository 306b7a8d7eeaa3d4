#pragma once
// A shared library loaded when it is first needed rather than when the program starts.
// Printing (CUPS) and e-mail (libcurl) are rare in a run of the program but their
// libraries and what they pull in (TLS, Kerberos, LDAP, Avahi, D-Bus: sixteen libraries)
// would be mapped and relocated in every process that links the report engine, each test
// process among them; loaded on first use they cost only the processes that print or mail.
// A library once loaded stays loaded for the life of the process.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace klv::report {

class LoadedLibrary {
 public:
  // Loads `soname` (as the linker names it, "libcups.so.2"); throws std::runtime_error
  // naming it and the loader's reason when it cannot be loaded.
  explicit LoadedLibrary(const char* soname) : soname_(soname), handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(reason("cannot be loaded"));
  }

  // The function `name` of the library, of the type of `F` (the function as its header
  // declares it: decltype(&curl_easy_init)); throws when the library has no such symbol.
  template <class F>
  F function(const char* name) const {
    void* p = ::dlsym(handle_, name);
    if (p == nullptr) throw std::runtime_error(reason(std::string("has no function ") + name));
    return reinterpret_cast<F>(p);
  }

 private:
  std::string reason(const std::string& what) const {
    const char* why = ::dlerror();
    return "the library " + soname_ + " " + what + (why != nullptr ? std::string(": ") + why : std::string());
  }

  std::string soname_;
  void* handle_;
};

}  // namespace klv::report
