/*
 * Makes a uniquely named folder on construction and removes it on destruction.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zizivi::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view name) {
  std::string pattern =
      (fs::temp_directory_path() / ("zizivi-" + std::string(name) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Taking an error code keeps these calls from throwing filesystem errors out of the destructor.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

}  // namespace zizivi::testing
