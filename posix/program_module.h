#pragma once
// Modules the program loads only when a show needs them (the window, the
// video encoder), each bringing libraries a show in the terminal should not
// pay for at every start.

#include <string>

namespace zizivi {

// Loads `file_name` (without the system's suffix for modules, such as .so)
// from the program's own module folder, found relative to
// the running program (the installed folders' relation, which the build tree
// repeats), never on a search path or in the working directory, so nothing
// outside can change what is loaded. Returns the handle, or nullptr with why
// in `error`: where the module is not there at all, that its `package` (the
// one that installs it) is not installed. A module stays loaded to the end:
// its libraries may run code at exit.
void* OpenProgramModule(const char* file_name, const char* package, std::string& error);

// The function `name` of a module opened above, or nullptr with why in `error`.
void* ModuleFunction(void* module, const char* name, std::string& error);

}  // namespace zizivi
