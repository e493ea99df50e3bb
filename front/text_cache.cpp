/*
 * Block is the centre: it looks a text up by its key and, on a miss, strips the tags, wraps the
 * words with Measure as the ruler, and has Rasterise put each line into the atlas. Entries are map
 * nodes that travel between `blocks_` and `spare_`, so their buffers are used again. Rasterise
 * merely notes that the atlas is full; EndFrame acts on it, so the blocks handed out during a
 * frame keep their regions until that frame has been drawn. The layout buffers are shared members,
 * so one text is laid out at a time.
 */
#include "front/text_cache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <functional>

#include "engine/core/log.hpp"
#include "front/font_files.hpp"

namespace front {

namespace {
constexpr int kAtlasSize = 2048;
}

// A map node cannot be built on its own, so a one-entry map is made and its node taken out. The
// node owns the key and the block and can later be put into `blocks_` without another allocation.
TextCache::Blocks::node_type TextCache::NewEntry() {
    Blocks one;
    one.emplace(Key{}, TextBlock{});
    Blocks::node_type entry = one.extract(one.begin());
    // Room for most labels, so that a reused entry seldom has to grow its key or its lines.
    entry.key().text.reserve(kKeyRoom);
    entry.mapped().lines.reserve(kLineRoom);
    return entry;
}

TextCache::TextCache() {
    // The entries and the layout's buffers are made up front: the texts of the first screens
    // allocate nothing either.
    spare_.reserve(kSpareBlocks);
    for (size_t i = 0; i < kPreparedBlocks; ++i) spare_.push_back(NewEntry());
    stripped_.reserve(kKeyRoom * 4);
    candidate_.reserve(kKeyRoom * 4);
    measured_.reserve(kKeyRoom * 4);
    wrapped_.resize(kLineRoom);
    for (std::string& line : wrapped_) line.reserve(kKeyRoom * 4);
    // Counted in bytes at four per pixel: 2^20 holds a picture of 1024 by 256. A larger line still
    // works, as the buffer grows.
    scratch_.reserve(kScratchRoom);
    // If this fails, `ok_` stays false and the atlas is not set up; Block then answers with the
    // empty block and Measure with 0.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        engine::Log::Error("SDL_ttf: {}", TTF_GetError());
        return;
    }
    ok_ = GameFonts().has_value();
    if (!ok_) {
        // Opening one font here reports an unusable file at the start instead of at the first text
        // drawn.
        engine::Log::Error("{}", FontMissingMessage());
    } else if (!Font(32, false)) {
        engine::Log::Error("SDL_ttf cannot open the font {}: {}; texts are not drawn",
                           GameFonts()->regular, TTF_GetError());
        ok_ = false;
    }
    atlas_.Init(kAtlasSize);
}

// The fonts must be closed before TTF_Quit, as they belong to the library it shuts down. Null
// entries are failed opens kept by Font.
TextCache::~TextCache() {
    atlas_.Release();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (TTF_WasInit()) TTF_Quit();
}

// Opens a font once per size, weight and outline. The outline is a setting of the font object
// itself, so outlined text has its own object and the plain one goes on measuring without a rim. A
// failed open is stored as null and not tried again; a missing bold face falls back to the regular
// one.
TTF_Font* TextCache::Font(int px, bool bold, int outline) {
    px = std::clamp(px, 4, 400);
    auto key = std::tuple{px, bold, outline};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::optional<FontFiles>& files = GameFonts();
    if (!files) return nullptr;
    TTF_Font* f = TTF_OpenFont((bold ? files->bold : files->regular).c_str(), px);
    if (!f && bold) f = TTF_OpenFont(files->regular.c_str(), px);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    fonts_.emplace(key, f);
    return f;
}

// Returns a line without a valid region when the text is empty, the font is missing or a surface
// cannot be made; DrawLines skips such a line. `width` is measured without the rim, so that
// alignment does not depend on the outline.
TextLine TextCache::Rasterise(const std::string& s, int px, bool bold, int outline) {
    TextLine line;
    TTF_Font* f = Font(px, bold);
    if (!f || s.empty()) return line;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    line.width = w;
    SDL_Surface* fill = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!fill) return line;
    // On a little-endian machine this format lies in memory as red, green, blue, alpha, which is
    // why the alpha is read as byte 3 below.
    SDL_Surface* fillRgba = SDL_ConvertSurfaceFormat(fill, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(fill);
    if (!fillRgba) return line;
    ++rasterised_;
    if (outline <= 0) {
        // Rows of a surface may be padded, so the row length is passed as the pitch in pixels, not
        // taken from the width.
        line.region = atlas_.Insert(static_cast<const uint8_t*>(fillRgba->pixels), fillRgba->w,
                                    fillRgba->h, fillRgba->pitch / 4);
        SDL_FreeSurface(fillRgba);
        atlasFull_ = atlasFull_ || !line.region.valid();
        return line;
    }
    // The rim: the outlined glyphs in a dark colour, with the white fill laid over them.
    SDL_Surface* rim = nullptr;
    if (TTF_Font* of = Font(px, bold, outline))
        if (SDL_Surface* r = TTF_RenderUTF8_Blended(of, s.c_str(), SDL_Color{0, 0, 0, 255})) {
            rim = SDL_ConvertSurfaceFormat(r, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(r);
        }
    // The rim adds its width on both sides: a fill of 100 by 30 with an outline of 2 needs 104 by
    // 34. Without a rim surface the same room is kept and stays clear.
    const int ow = rim ? rim->w : fillRgba->w + 2 * outline;
    const int oh = rim ? rim->h : fillRgba->h + 2 * outline;
    scratch_.assign(static_cast<size_t>(ow) * oh * 4, 0);
    auto px4 = [](SDL_Surface* sf, int x, int y) {
        return static_cast<const uint8_t*>(sf->pixels) + static_cast<size_t>(y) * sf->pitch + x * 4;
    };
    const uint8_t kRim[3] = {40, 22, 48};  // a deep plum reads better than black on sweets
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            float ra = rim && x < rim->w && y < rim->h ? px4(rim, x, y)[3] / 255.f : 0.f;
            int fx = x - outline, fy = y - outline;
            float fa = fx >= 0 && fy >= 0 && fx < fillRgba->w && fy < fillRgba->h
                           ? px4(fillRgba, fx, fy)[3] / 255.f
                           : 0.f;
            // The fill over the rim, stored with straight alpha: the colour is divided by the
            // total alpha because blending multiplies by it later. With fa 0.5 and ra 1, the alpha
            // is 1 and red is 127.5 + 20 = 147.5, stored as 147.
            float a = fa + ra * (1 - fa);
            uint8_t* o = &scratch_[(static_cast<size_t>(y) * ow + x) * 4];
            for (int c = 0; c < 3; ++c) {
                float v = a > 0 ? (255.f * fa + kRim[c] * ra * (1 - fa)) / a : 0.f;
                o[c] = static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
            }
            o[3] = static_cast<uint8_t>(std::clamp(a * 255.f, 0.f, 255.f));
        }
    if (rim) SDL_FreeSurface(rim);
    SDL_FreeSurface(fillRgba);
    line.region = atlas_.Insert(scratch_.data(), ow, oh);
    atlasFull_ = atlasFull_ || !line.region.valid();
    return line;
}

// The reference stays good until EndFrame drops the block, since adding other entries does not
// move a map's nodes. The key holds the text with its tags, so a hit skips the stripping as well.
const TextBlock& TextCache::Block(std::string_view text, int px, bool bold, int wrap,
                                  bool outlined) {
    if (!ok_ || text.empty()) return none_;
    // Clamped like in Font, so that sizes which end in the same font share one block.
    px = std::clamp(px, 4, 400);
    // The view is compared with the stored keys directly, so a hit builds no string.
    auto it = blocks_.find(KeyView{text, px, wrap, bold, outlined});
    if (it == blocks_.end()) {
        // A block dropped earlier lends its entry, its key's and its lines' buffers: a text that
        // changes every frame (a counter) allocates nothing once the cache has warmed up.
        Blocks::node_type entry;
        if (!spare_.empty()) {
            entry = std::move(spare_.back());
            spare_.pop_back();
        } else {
            entry = NewEntry();
        }
        // The key may be changed because the node is outside the map; inside, that would break the
        // order.
        Key& key = entry.key();
        key.text.assign(text);
        key.px = px;
        key.wrap = wrap;
        key.bold = bold;
        key.outlined = outlined;
        TextBlock& b = entry.mapped();
        b.lines.clear();
        // The rim grows with the size: 4 pixels at 48, and at least 1 for small text.
        b.outline = outlined ? std::max(1, px / 12) : 0;
        b.lineHeight = LineHeight(px, bold);
        StripTagsInto(text, stripped_);
        const size_t n = WrapTextInto(
            stripped_, wrap, [this, px, bold](std::string_view s) { return Measure(s, px, bold); },
            wrapped_, candidate_);
        // `wrapped_` may hold older lines after the first n, so its size must not be used here.
        for (size_t i = 0; i < n; ++i)
            b.lines.push_back(Rasterise(wrapped_[i], px, bold, b.outline));
        it = blocks_.insert(std::move(entry)).position;
    }
    it->second.lastUsed = frame_;
    return it->second;
}

// SDL_ttf needs a terminated string, which a view does not promise, hence the copy. It has a
// buffer of its own because the view passed in may point into `candidate_`.
int TextCache::Measure(std::string_view text, int px, bool bold) {
    TTF_Font* f = ok_ ? Font(px, bold) : nullptr;
    if (!f || text.empty()) return 0;
    measured_.assign(text);
    int w = 0, h = 0;
    TTF_SizeUTF8(f, measured_.c_str(), &w, &h);
    return w;
}

int TextCache::LineHeight(int px, bool bold) {
    TTF_Font* f = ok_ ? Font(px, bold) : nullptr;
    return f ? TTF_FontLineSkip(f) : px;
}

// Sweeps once in 60 frames and drops what was last used more than 120 frames ago: a block last
// drawn in frame 10 is 110 old at frame 120 and stays, and goes at frame 180.
void TextCache::EndFrame() {
    ++frame_;
    if (atlasFull_) {
        // Start the atlas afresh; what is still shown is rasterised again on the next frame.
        atlasFull_ = false;
        // The blocks must go together with the atlas, as their regions point at pictures that are
        // no longer there.
        atlas_.Clear();
        while (!blocks_.empty()) Drop(blocks_.begin());
        return;
    }
    if (frame_ % 60 != 0) return;
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (frame_ - it->second.lastUsed > 120)
            it = Drop(it);
        else
            ++it;
    }
}

// The next iterator is taken first because extracting ends the use of `it`. When the spare list is
// full, the entry is freed at the end of this function.
TextCache::Blocks::iterator TextCache::Drop(Blocks::iterator it) {
    auto next = std::next(it);
    auto entry = blocks_.extract(it);
    if (spare_.size() < kSpareBlocks) spare_.push_back(std::move(entry));
    return next;
}

// Fills lines greedily. A newline always starts a new line, so "a\n" gives "a" and an empty line,
// and an empty text gives one empty line. With a limit of 100, words of 40 and a space of 5, two
// words take 85 and share a line, while a third would make 130 and moves down.
size_t WrapTextInto(std::string_view text, int maxWidth,
                    const std::function<int(std::string_view)>& measure,
                    std::vector<std::string>& out, std::string& candidate) {
    size_t n = 0;
    // Hands out an index, not a reference, because growing `out` may move its strings.
    auto next = [&]() -> size_t {
        if (n == out.size()) out.emplace_back();
        out[n].clear();
        return n++;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        size_t line = next();
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string_view word =
                para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
            // The first word is taken whatever its width: a word wider than the limit overflows
            // and is not split.
            if (out[line].empty()) {
                out[line].assign(word);
            } else {
                candidate.assign(out[line]).append(" ").append(word);
                if (maxWidth > 0 && measure(candidate) > maxWidth) {
                    line = next();
                    out[line].assign(word);
                } else {
                    // Swapping keeps both buffers in use, where assigning would copy the text.
                    out[line].swap(candidate);
                }
            }
            if (sp == std::string_view::npos) break;
            i = sp + 1;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return n;
}

std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& measure) {
    std::vector<std::string> out;
    std::string candidate;
    out.resize(WrapTextInto(text, maxWidth, measure, out, candidate));
    return out;
}

std::string StripTags(std::string_view text) {
    std::string out;
    StripTagsInto(text, out);
    return out;
}

// Drops b, i, and names beginning with color or size, opening or closing, in lower case. Other
// angle brackets stay as text, and so does a "<" without a ">". Just that one character is passed
// on before the search resumes, so "<<b>x" becomes "<x". `out` must not be the buffer behind
// `text`, as it is cleared first.
void StripTagsInto(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view name = text.substr(i + 1, close - i - 1);
                if (name.starts_with('/')) name.remove_prefix(1);
                if (name == "b" || name == "i" || name.starts_with("color") ||
                    name.starts_with("size")) {
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
    }
}

}  // namespace front
