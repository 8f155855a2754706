#pragma once
// Writing a file so that it appears complete or not at all: the bytes go to
// a temporary file beside the target, which replaces the target only once it
// is written and flushed to disk. Whatever goes wrong, the target keeps its
// old content and no temporary file is left behind.
//
// A symbolic link is followed (a chain of them too): the file it names is
// the one replaced, or created when the link dangles, and the link stays.
//
// The path "-" is standard output instead, written straight through: a pipe
// has nothing to put in place, and what a failed recording wrote is there.
// So is a named pipe or a character device (a terminal, /dev/null) that the
// path names, when the writer's bytes may go there (see Streaming).

#include <sys/stat.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zizivi {

// A recording that could not be written; the message names the file and the
// reason, ready for one line on stderr.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path that names standard output.
inline constexpr std::string_view kStandardOutputPath = "-";

// How a writer puts its bytes out, which says what may take them besides a
// file.
enum class Streaming {
  kText,    // front to back, every control byte escaped: a terminal may show them
  kBinary,  // front to back: a pipe or a device, but never a terminal
  kNone,    // goes back to fill in what it learns later: only a file
};

class SafeFile {
 public:
  // Creates the temporary file in the target's folder, so a missing or
  // read-only folder fails before any work is done. It has mode 0666 less the
  // umask, or, when it replaces a file, that file's mode, owner and group
  // (as far as this user may give them); a file this user may not write is
  // refused. Temporary files that recordings killed outright left in the
  // folder are removed. A pipe or a device is opened as it is (waiting, as
  // any writer does, for a pipe's reader), after the writer's `streaming` is
  // found to suit it; a folder, a block device or a socket is refused.
  explicit SafeFile(std::string target_path, Streaming streaming = Streaming::kNone);
  ~SafeFile();  // not committed: the temporary file is removed
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Appends the bytes to what Write wrote before.
  void Write(std::string_view bytes);
  // Writes the bytes at `offset`, for a writer that goes back to fill in
  // what it learns later; not mixed with Write.
  void WriteAt(int64_t offset, std::string_view bytes);
  // Reads back up to `size` bytes at `offset`: how many (fewer at the end).
  std::size_t ReadAt(int64_t offset, char* data, std::size_t size);
  // Flushes to disk and renames over the target (written straight through:
  // closes this program's handle on it).
  void Commit();

  // An error about this file: "cannot write NAME: reason".
  RecordingError Error(std::string_view reason) const;

  const std::string& target_path() const { return target_path_; }
  bool is_standard_output() const { return target_path_ == kStandardOutputPath; }
  // Standard output, a pipe or a device: no temporary file, no rename.
  bool written_straight_through() const { return straight_through_; }
  // "-", or a path to what standard output is (/dev/stdout, a link to it).
  bool on_standard_output() const { return on_standard_output_; }
  // The file that is replaced or created, its links followed.
  const std::string& replaced_path() const { return replaced_path_; }
  const std::string& temporary_path() const { return temporary_path_; }
  // The size of the file: the end of what was written.
  long long bytes_written() const { return bytes_written_; }

 private:
  void OpenStraightThrough(const struct stat& found, Streaming streaming);
  void OpenTemporary();
  void KeepRightsOf(const struct stat& old);
  [[noreturn]] void Fail(std::string_view what, int error_number);
  void RemoveTemporary();

  std::string target_path_;
  std::string replaced_path_;
  std::string temporary_path_;
  bool straight_through_ = false;
  bool on_standard_output_ = false;
  int fd_ = -1;
  long long bytes_written_ = 0;
};

// A path as it may be printed on a terminal: control characters (C0 and C1)
// and bytes that are not UTF-8 shown as "?", so a file name cannot send
// escape sequences.
std::string PrintablePath(std::string_view path);

// How messages name where a recording goes: "standard output", or the path
// as it may be printed.
std::string TargetName(std::string_view path);

}  // namespace zizivi
