#pragma once
// Text through SDL2_ttf. A block of text (a string at a pixel size, wrapped to a width, plain or
// outlined) is laid out and rasterised once into lines in a texture atlas, and then only looked
// up, which allocates nothing. Lines are white (outlined ones have a dark rim) and are tinted
// when drawn. Blocks not drawn for a while are dropped; when the atlas is full it is started
// afresh at the end of the frame and the texts come back on the next.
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

struct TextLine {
    AtlasRegion region;  // invalid for an empty line or when it could not be stored
    int width = 0;       // pixels, without the outline
};

struct TextBlock {
    std::vector<TextLine> lines;
    int lineHeight = 0;  // pixels from one line to the next
    int outline = 0;     // pixels of rim around each line's picture
    uint64_t lastUsed = 0;
};

class TextCache {
  public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool ok() const { return ok_; }
    // The laid-out block (markup tags dropped, wrapped at `wrapWidth` pixels when above 0).
    const TextBlock& Block(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                           bool outlined);
    // Width of a line in pixels at that size.
    int Measure(std::string_view text, int pixelSize, bool bold);
    int LineHeight(int pixelSize, bool bold);
    // Drops blocks not used for a while; call once per frame, after drawing.
    void EndFrame();
    GLuint atlasTexture() const { return atlas_.texture(); }
    size_t blockCount() const { return blocks_.size(); }
    // How many lines were rasterised since the start (for tests of the cache).
    uint64_t rasterised() const { return rasterised_; }

  private:
    struct KeyView {
        std::string_view text;
        int px, wrap;
        bool bold, outlined;
    };
    struct Key {
        std::string text;
        int px, wrap;
        bool bold, outlined;
    };
    struct Less {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::tie(a.px, a.wrap, a.bold, a.outlined, a.text) <
                   std::tie(b.px, b.wrap, b.bold, b.outlined, b.text);
        }
    };
    using Blocks = std::map<Key, TextBlock, Less>;
    static constexpr size_t kSpareBlocks = 256;
    static constexpr size_t kKeyRoom = 64;
    static constexpr size_t kLineRoom = 4;
    static constexpr size_t kPreparedBlocks = 160;
    static constexpr size_t kScratchRoom = size_t{1} << 20;  // the pixels of a long, large line
    static Blocks::node_type NewEntry();
    Blocks::iterator Drop(Blocks::iterator it);
    TTF_Font* Font(int pixelSize, bool bold, int outline = 0);
    TextLine Rasterise(const std::string& line, int px, bool bold, int outline);

    bool ok_ = false, atlasFull_ = false;
    uint64_t frame_ = 0, rasterised_ = 0;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    Blocks blocks_;
    std::vector<Blocks::node_type> spare_;  // dropped blocks, to be filled again
    // Buffers of the layout of a new block.
    std::string stripped_, candidate_, measured_;
    std::vector<std::string> wrapped_;
    TextureAtlas atlas_;
    TextBlock none_;
    std::vector<uint8_t> scratch_;
};

// Splits text into lines that fit `maxWidth` pixels (breaking at spaces, and at newlines).
std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& measure);
// The same into `out`, whose strings (and `candidate`, a buffer) keep their capacity; returns the
// number of lines, the first ones of `out` (those after them are left as they were).
size_t WrapTextInto(std::string_view text, int maxWidth,
                    const std::function<int(std::string_view)>& measure,
                    std::vector<std::string>& out, std::string& candidate);
// Drops markup tags such as <b> or <color=#fff> and keeps the words.
std::string StripTags(std::string_view text);
void StripTagsInto(std::string_view text, std::string& out);

}  // namespace front
