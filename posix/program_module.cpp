#include "posix/program_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "posix/running_program.h"

namespace zizivi {

namespace {

// The loader maps a module file as its headers say, and the first touch of
// a page beyond the file's end kills the program with SIGBUS. So a file cut
// short (an interrupted copy or install) is found first: its headers must
// be whole, every segment to load must lie within it, and so must the
// section table, which a linker puts at the very end. "" when it is whole.
std::string CheckModuleFile(const std::string& path, const char* package) {
  // Not waiting for a writer, should it be a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot read " + path + ": " + std::strerror(errno);
  struct stat file {};
  ElfW(Ehdr) header{};
  bool whole = fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
               pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
               std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0;
  const auto size = static_cast<uint64_t>(whole ? file.st_size : 0);
  auto within = [size](uint64_t offset, uint64_t length) {
    return offset <= size && length <= size - offset;
  };
  whole = whole && within(header.e_phoff, uint64_t{header.e_phnum} * header.e_phentsize) &&
          within(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize) &&
          header.e_phentsize == sizeof(ElfW(Phdr));
  for (int index = 0; whole && index < header.e_phnum; ++index) {
    ElfW(Phdr) segment{};
    const auto at = static_cast<off_t>(header.e_phoff + uint64_t{header.e_phentsize} * index);
    whole = pread(fd, &segment, sizeof segment, at) == static_cast<ssize_t>(sizeof segment) &&
            (segment.p_type != PT_LOAD || within(segment.p_offset, segment.p_filesz));
  }
  close(fd);
  if (whole) return "";
  return path + " is cut short or damaged; reinstall the " + std::string(package) + " package";
}

}  // namespace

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
  error = CheckModuleFile(path, package);
  if (!error.empty()) return nullptr;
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
