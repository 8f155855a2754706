/*
 * Opens the window module, looks up its entry by name and makes an Outcome of the code and text
 * that the call gives back.
 */
#include <string>

#include "posix/program_module.h"
#include "window/window_module.h"

namespace zizivi {

namespace {

Outcome Refuse(const std::string& why) {
  return Outcome::Failed(exit_code::kBadEnvironment, "cannot open a window: " + why);
}

}  // namespace

Outcome RunInWindowModule(const WindowSettings& settings) {
  std::string error;
  void* module = OpenProgramModule(kWindowModuleFile, ZIZIVI_WINDOW_PACKAGE, error);
  if (module == nullptr) return Refuse(error);
  const auto entry =
      reinterpret_cast<WindowModuleEntry>(ModuleFunction(module, kWindowModuleEntryName, error));
  if (entry == nullptr) return Refuse(error);
  char error_text[kWindowModuleErrorSize] = "";
  const int code = entry(&settings, error_text, sizeof error_text);
  // A show that ended without an error passes here too, with an empty text.
  return Outcome::Failed(code, error_text);
}

}  // namespace zizivi
