#include "recordings/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "recordings/removal_on_signal.h"
#include "screen/utf8.h"

namespace zizivi {

namespace {

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

constexpr std::string_view kTemporaryEnding = ".tmp";

// The temporary file's name: hidden, beside the target, and unique to this
// process (".NAME.PID-ATTEMPT.tmp"); a name left over from another run is
// skipped. The target's name is shortened as needed, at a character's
// start, so the temporary's fits wherever the target's does.
std::string TemporaryName(const std::string& target_path, int attempt) {
  const std::filesystem::path target(target_path);
  const std::string ending = "." + std::to_string(getpid()) + "-" + std::to_string(attempt) +
                             std::string(kTemporaryEnding);
  std::string name = target.filename().string();
  const std::size_t room = NAME_MAX - 1 - ending.size();
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return (target.parent_path() / ("." + name + ending)).string();
}

// The pid in a name of TemporaryName's making, or 0.
pid_t PidOfTemporary(std::string_view name) {
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kTemporaryEnding)) return 0;
  name.remove_suffix(kTemporaryEnding.size());
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  for (char c : name.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  const std::size_t dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == dash) return 0;
  long long pid = 0;
  for (char c : name.substr(dot + 1, dash - dot - 1)) {
    if (c < '0' || c > '9' || pid > INT_MAX / 10) return 0;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<pid_t>(pid);
}

bool ProcessGone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// A recording killed outright (SIGKILL, a power cut) could not remove its
// temporary file. One is stale when its process is gone and nobody holds its
// lock (a recorder in another pid namespace would); only regular files of
// this user are touched.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  const int folder_fd = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    const pid_t pid = PidOfTemporary(entry->d_name);
    if (pid <= 0 || pid == getpid() || !ProcessGone(pid)) continue;
    const int fd = openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(folder_fd, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(listing);
}

// Whether the existing target may be replaced: only when this user could
// write it, and never when nobody may (root included), as editors do.
bool Writable(const struct stat& status, const std::string& path) {
  if ((status.st_mode & 0222) == 0) return false;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The file a path names once its symbolic links are followed, the last one
// too when it dangles: that is the file to create. Nothing when a link
// cannot be read or they go round (errno says why).
std::optional<std::string> FollowLinks(std::string path) {
  constexpr int kMostLinks = 40;  // as Linux follows
  for (int links = 0;; ++links) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    if (links == kMostLinks) {
      errno = ELOOP;
      return std::nullopt;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) == sizeof target) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    // A relative link is read from the folder the link is in.
    const std::filesystem::path named(std::string(target, static_cast<std::size_t>(length)));
    path = (std::filesystem::path(path).parent_path() / named).string();
  }
}

// What a target that is not a plain file is, as messages name it.
std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

std::string PrintablePath(std::string_view path) {
  return PrintableText(path);
}

std::string TargetName(std::string_view path) {
  return path == kStandardOutputPath ? "standard output" : PrintablePath(path);
}

SafeFile::SafeFile(std::string target_path, Streaming streaming)
    : target_path_(std::move(target_path)) {
  if (is_standard_output()) {
    // A handle of its own, so closing it leaves the program's standard output.
    fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) Fail("it is closed", errno);
    straight_through_ = on_standard_output_ = true;
    return;
  }
  // As open() follows the links, the kernel's own too (/dev/stdout).
  struct stat found {};
  if (stat(target_path_.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
    OpenStraightThrough(found, streaming);
    return;
  }
  const std::optional<std::string> followed = FollowLinks(target_path_);
  if (!followed) Fail("cannot follow its link", errno);
  replaced_path_ = *followed;
  OpenTemporary();
}

// Nothing of it can be put in place later: it is opened as it is, never
// created or cut short, once it is known to take what the writer writes.
void SafeFile::OpenStraightThrough(const struct stat& found, Streaming streaming) {
  if (S_ISDIR(found.st_mode)) throw Error(std::strerror(EISDIR));
  const std::string kind = KindOf(found.st_mode);
  if (!S_ISFIFO(found.st_mode) && !S_ISCHR(found.st_mode)) {
    throw Error("it is " + kind + " (record to a file, a named pipe or a terminal)");
  }
  if (streaming == Streaming::kNone) {
    throw Error(kind +
                " cannot take this format, which is written with seeks (record it to a file)");
  }
  fd_ = open(target_path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) Fail("cannot open it", errno);
  straight_through_ = true;
  struct stat opened {};
  if (fstat(fd_, &opened) != 0 || opened.st_dev != found.st_dev || opened.st_ino != found.st_ino) {
    RemoveTemporary();
    throw Error("it was replaced while it was opened");
  }
  struct stat output {};
  on_standard_output_ = fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == opened.st_dev &&
                        output.st_ino == opened.st_ino;
  if (isatty(fd_) && streaming != Streaming::kText) {
    RemoveTemporary();
    throw Error("a terminal may be sent only text, and this format is binary");
  }
}

void SafeFile::OpenTemporary() {
  struct stat old {};
  const bool replacing = stat(replaced_path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && !Writable(old, replaced_path_)) {
    throw Error("the file is read-only (make it writable or remove it first)");
  }
  RemoveStaleTemporaries(FolderOf(replaced_path_));
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
    temporary_path_ = TemporaryName(replaced_path_, attempt);
    fd_ = open(temporary_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error_number = errno;
    temporary_path_.clear();  // not ours: nothing to remove
    Fail("cannot create a file in " + PrintablePath(FolderOf(replaced_path_)), error_number);
  }
  removal_on_signal::Watch(temporary_path_);
  // Held until the file is closed: a later recording leaves it alone.
  flock(fd_, LOCK_EX | LOCK_NB);
  if (replacing) KeepRightsOf(old);
}

// The old file's owner and group where this user may give them (root may,
// others only a group they belong to), and its mode, set before anything
// is written so the content is never readable by more than before.
void SafeFile::KeepRightsOf(const struct stat& old) {
  if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
  }
  if (fchmod(fd_, old.st_mode & 0777) != 0) Fail("cannot set its mode", errno);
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

void SafeFile::WriteAt(int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd_, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail("write failed", errno);
    if (written == 0) Fail("write failed", ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
    bytes_written_ = std::max<long long>(bytes_written_, offset);
  }
}

std::size_t SafeFile::ReadAt(int64_t offset, char* data, std::size_t size) {
  std::size_t count = 0;
  while (count < size) {
    const ssize_t read =
        pread(fd_, data + count, size - count, offset + static_cast<int64_t>(count));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) Fail("cannot read it back", errno);
    if (read == 0) break;
    count += static_cast<std::size_t>(read);
  }
  return count;
}

void SafeFile::Commit() {
  if (straight_through_) {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail("cannot close it", errno);
    return;
  }
  if (fsync(fd_) != 0) Fail("cannot flush it to disk", errno);
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) Fail("cannot close it", errno);
  if (std::rename(temporary_path_.c_str(), replaced_path_.c_str()) != 0) {
    Fail("cannot put it in place", errno);
  }
  temporary_path_.clear();
  removal_on_signal::Forget();
  // The rename itself lasts only once the folder is on disk too.
  const int folder_fd = open(FolderOf(replaced_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
}

RecordingError SafeFile::Error(std::string_view reason) const {
  return RecordingError("cannot write " + TargetName(target_path_) + ": " + std::string(reason));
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
