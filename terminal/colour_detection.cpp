#include "terminal/colour_detection.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zizivi {

namespace {

constexpr int kLegacyMagic = 0432;  // 16-bit numbers
constexpr int kWideMagic = 01036;   // 32-bit numbers
constexpr std::size_t kLargestEntryBytes = 1 << 16;

// Reads the little-endian 16-bit words of a compiled entry, bounds-checked.
class EntryReader {
 public:
  explicit EntryReader(std::string_view bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  int Word() {
    if (at_ + 2 > bytes_.size()) return Fail();
    const int value = static_cast<uint8_t>(bytes_[at_]) | static_cast<uint8_t>(bytes_[at_ + 1])
                                                              << 8;
    at_ += 2;
    return value >= 0x8000 ? value - 0x10000 : value;
  }
  std::string_view Take(int count) {
    if (count < 0 || at_ + static_cast<std::size_t>(count) > bytes_.size()) {
      Fail();
      return {};
    }
    const std::string_view taken = bytes_.substr(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return taken;
  }
  void AlignToWord() {
    if (at_ % 2 != 0) Take(1);
  }

 private:
  int Fail() {
    ok_ = false;
    return 0;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The NUL-terminated strings of a string table, in order.
std::vector<std::string_view> SplitTable(std::string_view table) {
  std::vector<std::string_view> strings;
  for (std::size_t start = 0; start < table.size();) {
    const std::size_t end = table.find('\0', start);
    if (end == std::string_view::npos) break;
    strings.push_back(table.substr(start, end - start));
    start = end + 1;
  }
  return strings;
}

// A little-endian signed number of a compiled entry (-1: absent).
int64_t NumberAt(std::string_view values, int index, int bytes) {
  uint64_t value = 0;
  for (int b = bytes - 1; b >= 0; --b) {
    value = value << 8 | static_cast<uint8_t>(values[static_cast<std::size_t>(index * bytes + b)]);
  }
  const int bits = 8 * bytes;
  return static_cast<int64_t>(value) - ((value >> (bits - 1)) ? (int64_t{1} << bits) : 0);
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kLargestEntryBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

ColourMode DetectColourMode(const char* colorterm, const char* term_program,
                            bool terminfo_has_rgb) {
  const std::string_view says = colorterm != nullptr ? colorterm : "";
  const std::string_view program = term_program != nullptr ? term_program : "";
  if (program == "Apple_Terminal") return ColourMode::kIndexed256;
  if (says == "truecolor" || says == "24bit" || terminfo_has_rgb) return ColourMode::kTrueColour;
  return ColourMode::kIndexed256;
}

bool TerminfoHasRgb(std::string_view compiled) {
  EntryReader entry(compiled);
  const int magic = entry.Word();
  if (magic != kLegacyMagic && magic != kWideMagic) return false;
  const int number_bytes = magic == kWideMagic ? 4 : 2;
  const int names_bytes = entry.Word(), booleans = entry.Word(), numbers = entry.Word();
  const int strings = entry.Word(), table_bytes = entry.Word();
  entry.Take(names_bytes);
  entry.Take(booleans);
  entry.AlignToWord();
  entry.Take(numbers * number_bytes + strings * 2 + table_bytes);
  entry.AlignToWord();
  // The extended capabilities, where RGB and Tc live.
  const int ext_booleans = entry.Word(), ext_numbers = entry.Word(), ext_strings = entry.Word();
  entry.Word();  // items in the table
  const int ext_table_bytes = entry.Word();
  const std::string_view flags = entry.Take(ext_booleans);
  entry.AlignToWord();
  const std::string_view number_values = entry.Take(ext_numbers * number_bytes);
  const int name_count = ext_booleans + ext_numbers + ext_strings;
  entry.Take((ext_strings + name_count) * 2);
  const std::string_view table = entry.Take(ext_table_bytes);
  if (!entry.ok() || ext_booleans < 0 || ext_numbers < 0 || ext_strings < 0) return false;

  // The table holds the string values, then every extended name.
  const std::vector<std::string_view> pieces = SplitTable(table);
  if (pieces.size() < static_cast<std::size_t>(name_count)) return false;
  const auto names = pieces.end() - name_count;
  for (int i = 0; i < name_count; ++i) {
    const std::string_view name = names[i];
    if (name != "RGB" && name != "Tc") continue;
    if (i < ext_booleans) {
      if (flags[static_cast<std::size_t>(i)] == 1) return true;
    } else if (i < ext_booleans + ext_numbers) {
      if (NumberAt(number_values, i - ext_booleans, number_bytes) > 0) return true;
    } else {
      return true;  // RGB as a string names the colour bits: present is enough
    }
  }
  return false;
}

std::optional<std::string> ReadTerminfo(std::string_view term) {
  if (!IsPlainName(term)) return std::nullopt;
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO")) directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"))
    directories.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::istringstream entries(list);
    for (std::string directory; std::getline(entries, directory, ':');) {
      if (!directory.empty()) directories.push_back(directory);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    directories.emplace_back(system);
  }
  const std::string leaf = std::string(1, term[0]) + "/" + std::string(term);
  for (const std::string& directory : directories) {
    if (auto bytes = ReadSmallFile(directory + "/" + leaf)) return bytes;
  }
  return std::nullopt;
}

}  // namespace zizivi
