// What the browser page asks of the running game (front/web/index.html): the back key, and a
// look at the game for the page's tests and benches (saved values, game time, shown nodes).
// Natively there is no page, and nothing here is built.
#ifdef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#include <emscripten.h>

#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"

extern "C" {

// The browser's back button is the game's back key (Escape on the desktop).
EMSCRIPTEN_KEEPALIVE void sugarloop_back() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&e);
    }
}

EMSCRIPTEN_KEEPALIVE int sugarloop_pref_int(const char* key, int fallback) {
    engine::World* w = engine::World::CurrentOrNull();
    return w ? w->prefs().GetInt(key, fallback) : fallback;
}

// Seconds of game time since the start (the virtual clock, frames of 1/60 s).
EMSCRIPTEN_KEEPALIVE double sugarloop_game_seconds() {
    engine::World* w = engine::World::CurrentOrNull();
    return w ? w->unscaledTime() : 0;
}

// "Saving", "NotSaving" or "SetAsideDamaged" (engine/prefs/preference_backend.hpp).
EMSCRIPTEN_KEEPALIVE const char* sugarloop_saving() {
    engine::World* w = engine::World::CurrentOrNull();
    if (!w) return "";
    return engine::SavingStateName(w->prefs().savingStatus().state).data();
}

// Whether a node of that name is active in the scene (a panel on screen).
EMSCRIPTEN_KEEPALIVE int sugarloop_shown(const char* name) {
    engine::World* w = engine::World::CurrentOrNull();
    return w && w->Find(name) != nullptr ? 1 : 0;
}
}
#endif
