/*
 * Keeps one table of OpenGL entry points and expands it into a typed function pointer per row, so
 * that the list of names exists in a single place. Callers reach the driver through these
 * pointers, which are shared by the whole program. A context has to be current first, then Load
 * fills the pointers, and only after it returns true may anything else in the namespace be called.
 * The other OpenGL helpers depend on that order, since they call straight through the pointers
 * with no check.
 */
#pragma once
// The OpenGL ES 3.0 subset the front-end uses (desktop OpenGL 3.3 core natively, WebGL 2 in the
// browser), loaded through SDL once a context exists.
// Called as gl::Clear(...), gl::DrawArrays(...).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2
#else
#include <GL/glcorearb.h>
#endif

namespace front::gl {

// Each row gives the pointer type, the name inside this namespace and the C symbol name, and the
// macro passed as X decides what becomes of them. To add a call, add a row here: the declaration
// below follows by itself. Every row but the last must end in a backslash with nothing after it. A
// // comment cannot stand inside the table, because lines are joined before comments are removed
// and it would swallow the rows that follow.
#define SL_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                           \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                              \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                              \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                        \
    X(PFNGLCLEARPROC, Clear, glClear)                                                       \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                    \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                 \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                                           \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)                   \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                           \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                           \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                              \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                        \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                                        \
    X(PFNGLFINISHPROC, Finish, glFinish)                                                    \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                               \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                      \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                               \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                  \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                               \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                      \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                                        \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, glUniform3fv)                                        \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                        \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                               \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                        \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                        \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                        \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                  \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced)       \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor)             \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                               \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                            \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                               \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                        \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)

// Turns a row into a declaration and ignores the symbol column: X(PFNGLCLEARPROC, Clear, glClear)
// becomes "extern PFNGLCLEARPROC Clear;". The pointer type carries the full signature, so wrong
// arguments are still caught at compile time. Leaving off the gl prefix and using a namespace
// keeps the pointers apart from any glClear the platform header declares itself.
#define SL_GL_DECLARE(type, name, symbol) extern type name;
// Only declarations come out of this expansion, so including the header in many sources is fine,
// but each pointer needs exactly one definition in the program. The helper macro is dropped right
// after use because macros ignore namespaces; the table itself stays defined, so that another
// source can expand it with a different X.
SL_GL_FUNCTIONS(SL_GL_DECLARE)
#undef SL_GL_DECLARE

// Loads every function above from the current context; false (with the missing name in
// `missing`) when one is absent.
bool Load(const char** missing);

}  // namespace front::gl
