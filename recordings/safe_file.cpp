#include "recordings/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "recordings/removal_on_signal.h"
#include "screen/utf8.h"

namespace zizivi {

namespace {

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The temporary file's name: hidden, beside the target, and unique to this
// process; a name left over from another run is skipped.
std::string TemporaryName(const std::string& target_path, int attempt) {
  const std::filesystem::path target(target_path);
  const std::string name = "." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                           std::to_string(attempt) + ".tmp";
  return (target.parent_path() / name).string();
}

}  // namespace

std::string PrintablePath(std::string_view path) {
  return PrintableText(path);
}

SafeFile::SafeFile(std::string target_path) : target_path_(std::move(target_path)) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
    temporary_path_ = TemporaryName(target_path_, attempt);
    fd_ = open(temporary_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error_number = errno;
    temporary_path_.clear();  // not ours: nothing to remove
    Fail("cannot create a file in " + PrintablePath(FolderOf(target_path_)), error_number);
  }
  removal_on_signal::Watch(temporary_path_);
}

SafeFile::~SafeFile() {
  RemoveTemporary();
}

void SafeFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail("write failed", errno);
    if (written == 0) Fail("write failed", ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
    bytes_written_ += written;
  }
}

void SafeFile::Commit() {
  if (fsync(fd_) != 0) Fail("cannot flush it to disk", errno);
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) Fail("cannot close it", errno);
  if (std::rename(temporary_path_.c_str(), target_path_.c_str()) != 0) {
    Fail("cannot put it in place", errno);
  }
  temporary_path_.clear();
  removal_on_signal::Forget();
  // The rename itself lasts only once the folder is on disk too.
  const int folder_fd = open(FolderOf(target_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
}

RecordingError SafeFile::Error(std::string_view reason) const {
  return RecordingError("cannot write " + PrintablePath(target_path_) + ": " + std::string(reason));
}

void SafeFile::Fail(std::string_view what, int error_number) {
  RemoveTemporary();
  throw Error(std::string(what) + ": " + std::strerror(error_number));
}

void SafeFile::RemoveTemporary() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_path_.empty()) unlink(temporary_path_.c_str());
  temporary_path_.clear();
  removal_on_signal::Forget();
}

}  // namespace zizivi
