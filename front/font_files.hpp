#pragma once
// The font files texts are drawn with, found through fontconfig: DejaVu Sans (the game's package
// depends on fonts-dejavu-core), or else the font fontconfig matches closest on this machine.
#include <optional>
#include <string>

namespace front {

struct FontFiles {
    std::string regular;
    std::string bold;  // the regular file when there is no bold face
};

// Looked up once. Empty when fontconfig matches no font file at all; `FontMissingMessage` says
// why and what to install.
const std::optional<FontFiles>& GameFonts();
std::string FontMissingMessage();

// The file fontconfig matches for a pattern such as "DejaVu Sans:bold" (empty: none).
std::string MatchFontFile(const std::string& pattern);

}  // namespace front
