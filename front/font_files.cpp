/*
 * Turns font patterns into paths of existing files, from fixed places in the browser build and
 * through fontconfig elsewhere. GameFonts asks for the regular and bold faces and keeps the answer
 * for the rest of the run.
 */
#include "front/font_files.hpp"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <system_error>

namespace front {

namespace {
constexpr const char* kFamily = "DejaVu Sans";
}

#ifdef __EMSCRIPTEN__
// The browser has no fontconfig: the site's data file carries the two DejaVu faces in /fonts.
std::string MatchFontFile(const std::string& pattern) {
    // Only the ":bold" ending matters here; any other pattern, whatever its family, gets the
    // regular face.
    const char* file =
        pattern.ends_with(":bold") ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file : std::string();
}
#else
std::string MatchFontFile(const std::string& pattern) {
    if (!FcInit()) return {};
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!want) return {};
    // Both substitutions have to come before FcFontMatch, which expects a pattern already
    // completed by the configuration and the defaults.
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    std::string file;
    FcChar8* path = nullptr;
    // The path points into the found pattern's own memory, so it is copied to the string before
    // that pattern is destroyed.
    if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(reinterpret_cast<const char*>(path), ec))
            file = reinterpret_cast<const char*>(path);
    }
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(want);
    return file;
}
#endif

const std::optional<FontFiles>& GameFonts() {
    // A failed lookup is kept as well, so a font installed later is found only after a restart.
    static const std::optional<FontFiles> fonts = []() -> std::optional<FontFiles> {
        FontFiles f;
        f.regular = MatchFontFile(kFamily);
        if (f.regular.empty()) return std::nullopt;
        f.bold = MatchFontFile(std::string(kFamily) + ":bold");
        if (f.bold.empty()) f.bold = f.regular;
        return f;
    }();
    return fonts;
}

std::string FontMissingMessage() {
    return std::string("fontconfig finds no font file for \"") + kFamily +
           "\" nor any other: texts are not drawn (install fonts-dejavu-core)";
}

}  // namespace front
