#pragma once
// Text through SDL2_ttf: single lines rasterised into textures, kept while they are used.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "front/gpu.hpp"

typedef struct _TTF_Font TTF_Font;

namespace front {

inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class TextCache {
  public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool ok() const { return ok_; }
    // A white line of text at a pixel size; a texture of id 0 when it cannot be drawn.
    const Texture& Line(std::string_view text, int pixelSize, bool bold);
    // Width of a line in pixels at that size.
    int Measure(std::string_view text, int pixelSize, bool bold);
    int LineHeight(int pixelSize, bool bold);
    // Drops lines not used for a while; call once per frame.
    void EndFrame();

  private:
    TTF_Font* Font(int pixelSize, bool bold);
    using Key = std::tuple<std::string, int, bool>;
    struct Entry {
        Texture texture;
        uint64_t lastUsed = 0;
    };
    bool ok_ = false;
    uint64_t frame_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<Key, Entry, std::less<>> lines_;
    Texture none_;
};

// Splits text into lines that fit `maxWidth` pixels (breaking at spaces, and at newlines).
std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& measure);
// Drops markup tags such as <b> or <color=#fff> and keeps the words.
std::string StripTags(std::string_view text);

}  // namespace front
