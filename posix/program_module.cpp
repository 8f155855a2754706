#include "posix/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "posix/running_program.h"

namespace zizivi {

void* OpenProgramModule(const char* file_name, const char* package, std::string& error) {
  std::error_code read_error;
  const std::filesystem::path program = posix::RunningProgram(read_error);
  if (read_error) {
    error = "cannot find the program's folder: " + read_error.message();
    return nullptr;
  }
  const std::string path = (program.parent_path() / ZIZIVI_MODULE_DIR_FROM_PROGRAM /
                            (std::string(file_name) + ZIZIVI_MODULE_SUFFIX))
                               .lexically_normal();
  if (!std::filesystem::exists(path, read_error)) {
    error = std::string("the ") + package + " package is not installed";
    return nullptr;
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) error = dlerror();
  return module;
}

void* ModuleFunction(void* module, const char* name, std::string& error) {
  void* function = dlsym(module, name);
  if (function == nullptr) error = std::string("the module has no ") + name;
  return function;
}

}  // namespace zizivi
