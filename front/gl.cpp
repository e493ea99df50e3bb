/*
 * Defines one null function pointer per table row, which Load then fills through SDL, stopping at
 * the first name it cannot find.
 */
#include "front/gl.hpp"

#include <SDL2/SDL_video.h>

namespace front::gl {

#define SL_GL_DEFINE(type, name, symbol) type name = nullptr;
SL_GL_FUNCTIONS(SL_GL_DEFINE)
#undef SL_GL_DEFINE

bool Load(const char** missing) {
// A failure keeps the pointers already loaded and leaves later ones untouched.
#define SL_GL_LOAD(type, name, symbol)                             \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#symbol)); \
    if (!name) {                                                   \
        if (missing) *missing = #symbol;                           \
        return false;                                              \
    }
    SL_GL_FUNCTIONS(SL_GL_LOAD)
#undef SL_GL_LOAD
    return true;
}

}  // namespace front::gl
