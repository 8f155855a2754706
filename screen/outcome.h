#pragma once
// How a run of the program ends: its exit code and, when something went
// wrong, the one line that says why. Every way of presenting the show
// returns one; only the program's entry prints it and exits, so the codes
// and the form of the messages live here and in app/main.cpp alone.

#include <string>
#include <utility>

namespace zizivi {

namespace exit_code {
inline constexpr int kSuccess = 0;
inline constexpr int kGraphicsFailed = 1;  // the raster canvas could not start
inline constexpr int kCannotWrite = 1;     // a recording could not be written
inline constexpr int kUsageError = 2;
inline constexpr int kBadEnvironment = 2;  // no usable terminal, no display, no window module
inline constexpr int kInternalError = 70;  // sysexits' EX_SOFTWARE: a fault of the program's own
inline constexpr int kBreak = 255;         // Ctrl-Break, or the window closed
}  // namespace exit_code

struct Outcome {
  int exit_code = exit_code::kSuccess;
  std::string error;   // printed as "zizivi97: <error>" on standard error, unless empty
  std::string report;  // a line for standard output (what a recording wrote), unless empty

  static Outcome Ended(int code) { return {code, {}, {}}; }
  static Outcome Failed(int code, std::string why) { return {code, std::move(why), {}}; }
  static Outcome Reported(std::string text) { return {exit_code::kSuccess, {}, std::move(text)}; }
};

}  // namespace zizivi
