#include "front/text_cache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <functional>

#include "engine/core/log.hpp"

namespace front {

TextCache::TextCache() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        engine::Log::Error("SDL_ttf: {}", TTF_GetError());
        return;
    }
    ok_ = true;
    if (!Font(32, false)) {
        engine::Log::Error("No font at {}: texts are not drawn (install fonts-dejavu-core)",
                           kFontPath);
        ok_ = false;
    }
}

TextCache::~TextCache() {
    for (auto& [k, e] : lines_) e.texture.Release();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextCache::Font(int px, bool bold) {
    px = std::clamp(px, 4, 400);
    auto key = std::pair{px, bold};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(bold ? kBoldFontPath : kFontPath, px);
    if (!f && bold) f = TTF_OpenFont(kFontPath, px);
    fonts_.emplace(key, f);
    return f;
}

const Texture& TextCache::Line(std::string_view text, int px, bool bold) {
    if (!ok_ || text.empty()) return none_;
    auto it = lines_.find(std::tuple{text, px, bold});
    if (it == lines_.end()) {
        Entry e;
        TTF_Font* f = Font(px, bold);
        std::string s(text);
        SDL_Surface* surf =
            f ? TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
        if (surf) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(surf);
            if (rgba) {
                e.texture = Texture::FromRgba(static_cast<const uint8_t*>(rgba->pixels), rgba->w,
                                              rgba->h, rgba->pitch / 4);
                SDL_FreeSurface(rgba);
            }
        }
        it = lines_.emplace(Key{std::move(s), px, bold}, std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

int TextCache::Measure(std::string_view text, int px, bool bold) {
    TTF_Font* f = ok_ ? Font(px, bold) : nullptr;
    if (!f || text.empty()) return 0;
    std::string s(text);
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

int TextCache::LineHeight(int px, bool bold) {
    TTF_Font* f = ok_ ? Font(px, bold) : nullptr;
    return f ? TTF_FontLineSkip(f) : px;
}

void TextCache::EndFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            it->second.texture.Release();
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& measure) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string_view word =
                para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
            std::string candidate =
                line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && maxWidth > 0 && measure(candidate) > maxWidth) {
                out.push_back(line);
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            if (sp == std::string_view::npos) break;
            i = sp + 1;
        }
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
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
    return out;
}

}  // namespace front
