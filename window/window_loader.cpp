#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "window/window_module.h"

namespace zizivi {

namespace {

Outcome Refuse(const std::string& why) {
  return Outcome::Failed(exit_code::kBadEnvironment, "cannot open a window: " + why);
}

}  // namespace

// The module is looked for only where it is installed beside the program
// (ZIZIVI_MODULE_DIR_FROM_PROGRAM, relative to the program's own folder),
// never on a search path or in the working directory, so nothing outside
// can change what is loaded.
Outcome RunInWindowModule(const WindowSettings& settings) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Refuse("cannot find the program's folder: " + error.message());
  const std::string module =
      (program.parent_path() / ZIZIVI_MODULE_DIR_FROM_PROGRAM / kWindowModuleFile)
          .lexically_normal()
          .string();
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return Refuse(dlerror());
  // Kept loaded to the end: SDL2 and its libraries may run code at exit.
  const auto entry = reinterpret_cast<WindowEntry>(dlsym(handle, kWindowEntryName));
  if (entry == nullptr) return Refuse(module + " has no " + kWindowEntryName);
  char error_text[kWindowErrorSize] = "";
  const int code = entry(&settings, error_text, sizeof error_text);
  return Outcome::Failed(code, error_text);
}

}  // namespace zizivi
