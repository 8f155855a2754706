/*
 * Turns a line of text into the strengths of the monitor look. The text is cut at commas; a first
 * part without '=' picks a preset, and each later part changes one effect of a working copy. Two
 * tables drive this, so the names accepted, the ranges checked and the lists in the error messages
 * agree. The first bad part ends the parse with a message and no settings.
 */
#include "vga/crt_look_settings.h"

#include <algorithm>
#include <vector>

namespace zizivi {

namespace {

// A VGA monitor's glass: a fine grille and faint scan lines (31.5 kHz
// lines sit close together), the phosphor's glow gone within a few frames.
constexpr CrtLookSettings kVgaMonitor{.mask_percent = 30,
                                      .scanlines_percent = 20,
                                      .bloom_percent = 12,
                                      .afterglow_ms = 8,
                                      .curvature_percent = 3,
                                      .corners_percent = 20};

constexpr CrtLookSettings Flattened(CrtLookSettings settings) {
  settings.curvature_percent = 0;
  return settings;
}

// The first entry is also the look that changes start from when the text names no preset, so the
// order matters.
const CrtPreset kPresets[] = {
    {.name = "vga", .settings = kVgaMonitor},
    {.name = "flat", .settings = Flattened(kVgaMonitor)},
};

// An entry's max must stay below 10000, as WholeNumberUpTo takes four digits at most.
const CrtEffect kEffects[] = {
    {.name = "mask", .max = 100, .value = &CrtLookSettings::mask_percent},
    {.name = "scanlines", .max = 100, .value = &CrtLookSettings::scanlines_percent},
    {.name = "bloom", .max = 100, .value = &CrtLookSettings::bloom_percent},
    {.name = "afterglow", .max = 1000, .value = &CrtLookSettings::afterglow_ms},
    {.name = "curvature", .max = 20, .value = &CrtLookSettings::curvature_percent},
    {.name = "corners", .max = 100, .value = &CrtLookSettings::corners_percent},
};

// Empty parts are kept: "vga," gives "vga" and "", and an empty text gives one empty part, so the
// result always has a front.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::optional<int> WholeNumberUpTo(std::string_view text, int max) {
  // The length limit comes before the sum, so value cannot pass 9999 or overflow. Leading zeros
  // count as digits: "0020" is 20, but "00020" is refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

std::string PresetNames() {
  std::string names;
  for (const CrtPreset& preset : kPresets)
    names += (names.empty() ? "" : " or ") + std::string(preset.name);
  return names;
}

std::string EffectNames() {
  std::string names;
  for (const CrtEffect& effect : kEffects)
    names += (names.empty() ? "" : ", ") + std::string(effect.name);
  return names;
}

// Applies one "name=value" to `settings`; false, and `error` says why, when
// it is not one.
bool ApplyChange(std::string_view change, CrtLookSettings& settings, std::string& error) {
  const std::size_t equals = change.find('=');
  const std::string_view name = change.substr(0, equals);
  const auto* effect = std::find_if(std::begin(kEffects), std::end(kEffects),
                                    [&](const CrtEffect& e) { return name == e.name; });
  if (equals == std::string_view::npos || effect == std::end(kEffects)) {
    error = "unknown effect '" + std::string(name) + "' (the effects are " + EffectNames() + ")";
    return false;
  }
  const std::optional<int> value = WholeNumberUpTo(change.substr(equals + 1), effect->max);
  if (!value) {
    error = std::string(effect->name) + " must be a whole number from 0 to " +
            std::to_string(effect->max);
    return false;
  }
  // Reached only after name and number have passed, so a refused change leaves the settings as
  // they were. A repeated name overwrites: "bloom=5,bloom=9" ends at 9.
  settings.*effect->value = *value;
  return true;
}

}  // namespace

std::span<const CrtPreset> CrtPresets() {
  return kPresets;
}

std::span<const CrtEffect> CrtEffects() {
  return kEffects;
}

std::optional<CrtLookSettings> ParseCrtLook(std::string_view text, std::string& error) {
  CrtLookSettings settings = kPresets[0].settings;
  std::vector<std::string_view> parts = SplitAtCommas(text);
  std::size_t first_change = 0;
  // "flat,bloom=0" takes the preset here and starts the changes at part 1; "bloom=0" keeps the
  // default and starts at part 0.
  if (parts.front().find('=') == std::string_view::npos && !parts.front().empty()) {
    const auto* preset = std::find_if(std::begin(kPresets), std::end(kPresets),
                                      [&](const CrtPreset& p) { return parts.front() == p.name; });
    if (preset == std::end(kPresets)) {
      error =
          "no preset '" + std::string(parts.front()) + "' (the presets are " + PresetNames() + ")";
      return std::nullopt;
    }
    settings = preset->settings;
    first_change = 1;
  } else if (parts.size() == 1 && parts.front().empty()) {
    // Only a wholly empty text means the plain default. In ",bloom=0" the empty first part goes on
    // to ApplyChange, which refuses it.
    return settings;
  }
  for (std::size_t i = first_change; i < parts.size(); ++i) {
    if (!ApplyChange(parts[i], settings, error)) return std::nullopt;
  }
  return settings;
}

}  // namespace zizivi
