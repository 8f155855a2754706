#pragma once
// A folder of the test's own under the system's temporary folder, removed
// with everything in it when it goes (made writable again first, should the
// test have taken that away).

#include <filesystem>
#include <string>
#include <string_view>

namespace zizivi::testing {

class TempFolder {
 public:
  // <temporary folder>/zizivi-<name>-XXXXXX; throws std::runtime_error when
  // it cannot be made.
  explicit TempFolder(std::string_view name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zizivi::testing
