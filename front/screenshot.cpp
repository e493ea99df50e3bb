/*
 * Saves the GL back buffer as a PNG and chooses where such pictures go. NextScreenshotPath builds
 * an unused name inside DefaultScreenshotDirectory, and SaveScreenshot reads, flips and writes the
 * pixels. SaveScreenshot needs a current GL context and must run before the buffer swap, after
 * which the back buffer's contents are undefined. The define places stb's function bodies in this
 * translation unit, so no other one may set it.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "front/screenshot.hpp"

#include <stb/stb_image_write.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/gl.hpp"

namespace front {

bool SaveScreenshot(const std::filesystem::path& file, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    gl::Finish();
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up; PNG rows top-down. The picture is opaque.
    std::vector<unsigned char> rows(px.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    // With h = 3, output row 0 takes GL row 2, row 1 takes row 1 and row 2 takes row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(&px[static_cast<size_t>(h - 1 - y) * stride], stride,
                    &rows[static_cast<size_t>(y) * stride]);
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    // A directory that cannot be made raises nothing here; it shows up as a failed write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, rows.data(), static_cast<int>(stride))) {
        engine::Log::Error("Could not write the screenshot {}", file.string());
        return false;
    }
    return true;
}

std::filesystem::path DefaultScreenshotDirectory() {
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return x;
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path p = std::filesystem::path(home) / "Pictures";
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) return p;
    }
    return engine::DefaultDataDirectory() / "screenshots";
}

std::filesystem::path NextScreenshotPath() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path dir = DefaultScreenshotDirectory();
    std::filesystem::path p = dir / ("sugarloop-" + std::string(stamp) + ".png");
    // The second picture within one second gets "-2". The file is not created here, so two calls
    // without a save between them can return the same path.
    for (int i = 2; std::filesystem::exists(p); ++i)
        p = dir / ("sugarloop-" + std::string(stamp) + "-" + std::to_string(i) + ".png");
    return p;
}

}  // namespace front
