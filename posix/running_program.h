#pragma once
// The file of the running program, links resolved: where its modules are
// found from. POSIX has no call for it; each system has its own (one file
// each: running_program_<system>.cpp).

#include <filesystem>
#include <system_error>

namespace zizivi::posix {

std::filesystem::path RunningProgram(std::error_code& error);

}  // namespace zizivi::posix
