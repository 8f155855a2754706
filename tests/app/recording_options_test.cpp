// The command line takes what each recording format takes from the formats'
// table, and its help and messages name the formats from it too.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "recordings/recording_formats.h"

namespace zizivi {
namespace {

Request Read(const std::string& arguments) {
  std::vector<std::string> words{"zizivi97"};
  std::istringstream in(arguments);
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct OptionTyped {
  RecordingOption option;
  const char* typed;
  const char* name;
};

const OptionTyped kOptionsTyped[] = {
    {RecordingOption::kAt, "--at 0", "--at"},
    {RecordingOption::kLoop, "--loop", "--loop"},
    {RecordingOption::kAspect, "--aspect 4:3", "--aspect"},
    {RecordingOption::kColour, "--color 16", "--color"},
    {RecordingOption::kFps, "--fps 30", "--fps"},
    {RecordingOption::kCodec, "--codec av1", "--codec"},
};

TEST(RecordingOptions, EachFormatTakesExactlyTheOptionsOfItsRow) {
  ASSERT_FALSE(RecordingFormats().empty());
  for (const RecordingFormat& format : RecordingFormats()) {
    for (const OptionTyped& option : kOptionsTyped) {
      const std::string arguments =
          std::string("--record show") + format.extension + " " + option.typed;
      const Request request = Read(arguments);
      if (format.Takes(option.option)) {
        EXPECT_TRUE(std::holds_alternative<RecordingSettings>(request)) << arguments;
      } else {
        const auto* error = std::get_if<UsageError>(&request);
        ASSERT_NE(error, nullptr) << arguments;
        EXPECT_EQ(error->message.rfind(std::string(option.name) + " is for ", 0), 0u)
            << error->message;
        // The message lists the formats that do take it, and not this one.
        EXPECT_EQ(error->message.find(format.extension), std::string::npos) << error->message;
      }
    }
  }
}

TEST(RecordingOptions, AFileNameNamesItsFormatInAnyCase) {
  for (const RecordingFormat& format : RecordingFormats()) {
    std::string upper = std::string("dir.x/SHOW") + format.extension;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(RecordingFormatOf(upper), &format) << upper;
    EXPECT_EQ(RecordingFormatOf(std::string("show") + format.extension + ".old"), nullptr);
    // A name that is only the ending has none: it is a hidden file's name.
    EXPECT_EQ(RecordingFormatOf(format.extension), nullptr) << format.extension;
  }
  const Request unknown = Read("--record show.avi");
  const auto* error = std::get_if<UsageError>(&unknown);
  ASSERT_NE(error, nullptr);
  for (const RecordingFormat& format : RecordingFormats()) {
    EXPECT_NE(error->message.find(format.extension), std::string::npos) << error->message;
  }
}

TEST(RecordingOptions, HelpNamesEveryFormatAndWhatTakesEachOption) {
  const std::string help = HelpText();
  for (const RecordingFormat& format : RecordingFormats()) {
    EXPECT_NE(help.find(format.extension), std::string::npos) << format.extension;
  }
  // Each line of an option's help that names formats names them as the
  // table has them.
  for (const OptionTyped& option : kOptionsTyped) {
    if (option.option == RecordingOption::kFps) continue;  // every format: not listed
    const std::string list = RecordingFormatList(" or ", option.option);
    const std::size_t at = help.find("\n  " + std::string(option.name) + " ");
    ASSERT_NE(at, std::string::npos) << option.name;
    const std::size_t next = help.find("\n  -", at + 1);
    std::string entry = help.substr(at, next - at);
    // Lines are broken for the terminal; the list is read across them.
    std::string joined;
    for (std::size_t i = 0; i < entry.size(); ++i) {
      if (entry[i] != '\n') {
        joined += entry[i];
        continue;
      }
      while (i + 1 < entry.size() && entry[i + 1] == ' ') ++i;
      joined += ' ';
    }
    EXPECT_NE(joined.find(list), std::string::npos) << joined;
  }
}

}  // namespace
}  // namespace zizivi
