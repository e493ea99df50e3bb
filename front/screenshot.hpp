#pragma once
// Screenshots: the drawable's pixels as a PNG.
#include <filesystem>
#include <string>

namespace front {

// Reads the back buffer (width x height drawable pixels) and writes a PNG; false on failure.
bool SaveScreenshot(const std::filesystem::path& file, int width, int height);
// The user's pictures directory ($XDG_PICTURES_DIR, else ~/Pictures when it exists), else
// the game's data directory under "screenshots".
std::filesystem::path DefaultScreenshotDirectory();
// A fresh file name there, stamped with the local date and time.
std::filesystem::path NextScreenshotPath();

}  // namespace front
