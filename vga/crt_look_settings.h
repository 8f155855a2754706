#pragma once
// The monitor looks a user can name, and the text that names one with its
// changes: "vga", "flat", "vga,bloom=0,afterglow=20".

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vga/crt_look.h"

namespace zizivi {

struct CrtPreset {
  const char* name;
  CrtLookSettings settings;
};

// The presets, the default first.
std::span<const CrtPreset> CrtPresets();

// One effect's name in the text, its range and where its value goes.
struct CrtEffect {
  const char* name;
  int max;
  int CrtLookSettings::*value;
};

std::span<const CrtEffect> CrtEffects();

// The settings `text` names: an optional preset (the default when left
// out), then name=value changes, separated by commas. Nothing, and `error`
// says what is wrong, for text that names no look.
std::optional<CrtLookSettings> ParseCrtLook(std::string_view text, std::string& error);

}  // namespace zizivi
