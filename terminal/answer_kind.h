#pragma once
// The kinds of answer a terminal gives to the questions the program asks,
// each named as messages and reports name it, in one record per kind.

#include <cstddef>
#include <iterator>
#include <string_view>

namespace zizivi {

enum class AnswerKind {
  kDeviceAttributes,     // CSI ? ... c, to CSI c (DA1)
  kSecondaryAttributes,  // CSI > ... c, to CSI > c (DA2)
  kCursorReport,         // CSI row ; column R, to CSI 6 n
  kStatusString,         // DCS 1 $ r ... ST, to DCS $ q ... ST (DECRQSS)
  kVersion,              // DCS > | ... ST, to CSI > 0 q (XTVERSION)
  kTermcap,              // DCS 1 + r ... ST, to DCS + q ... ST (XTGETTCAP)
  kColour,               // OSC 4 / 10 / 11 ; ... ST, to the same with "?"
};

struct AnswerKindTraits {
  std::string_view name;  // in the report and in tests
  // Every terminal answers it, in the order asked: once it has, every
  // question asked before it that is still unanswered never will be.
  bool fence = false;
};

constexpr AnswerKindTraits TraitsOf(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::kDeviceAttributes:
      return {.name = "DA1", .fence = true};
    case AnswerKind::kSecondaryAttributes:
      return {.name = "DA2"};
    case AnswerKind::kCursorReport:
      return {.name = "CPR"};
    case AnswerKind::kStatusString:
      return {.name = "DECRQSS"};
    case AnswerKind::kVersion:
      return {.name = "XTVERSION"};
    case AnswerKind::kTermcap:
      return {.name = "XTGETTCAP"};
    case AnswerKind::kColour:
      return {.name = "OSC"};
  }
  return {.name = "?"};
}

inline constexpr AnswerKind kEveryAnswerKind[] = {AnswerKind::kDeviceAttributes,
                                                  AnswerKind::kSecondaryAttributes,
                                                  AnswerKind::kCursorReport,
                                                  AnswerKind::kStatusString,
                                                  AnswerKind::kVersion,
                                                  AnswerKind::kTermcap,
                                                  AnswerKind::kColour};
inline constexpr std::size_t kAnswerKinds = std::size(kEveryAnswerKind);

// The switch above names every enumerator, so the value just past the list
// falls to its end only while the list is complete.
constexpr bool ListsEveryAnswerKind() {
  for (std::size_t i = 0; i < kAnswerKinds; ++i) {
    if (static_cast<std::size_t>(kEveryAnswerKind[i]) != i) return false;
  }
  return TraitsOf(static_cast<AnswerKind>(kAnswerKinds)).name == "?";
}
static_assert(ListsEveryAnswerKind(), "kEveryAnswerKind misses a kind");

constexpr std::string_view ToString(AnswerKind kind) {
  return TraitsOf(kind).name;
}

}  // namespace zizivi
