// The running program's file, as Linux's /proc names it.

#include <filesystem>
#include <system_error>

#include "posix/running_program.h"

namespace zizivi::posix {

std::filesystem::path RunningProgram(std::error_code& error) {
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace zizivi::posix
