#include "front/font_files.hpp"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <system_error>

namespace front {

namespace {
constexpr const char* kFamily = "DejaVu Sans";
}

std::string MatchFontFile(const std::string& pattern) {
    if (!FcInit()) return {};
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!want) return {};
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(reinterpret_cast<const char*>(path), ec))
            file = reinterpret_cast<const char*>(path);
    }
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(want);
    return file;
}

const std::optional<FontFiles>& GameFonts() {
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
