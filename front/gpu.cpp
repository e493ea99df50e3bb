/*
 * Wraps raw OpenGL objects for drawing: programs, instanced meshes, per-frame vertex buffers,
 * textures, an atlas and a triangle batch. Batch collects vertices on the CPU, and Flush copies
 * them into a buffer from StreamBuffers and issues one draw per run of equal pages, with the
 * matrix and atlas textures set at that moment. Meshes go through Upload once, then BindInstances
 * before DrawInstanced. All of it needs a current context with the function pointers loaded, and
 * it relies on bindings that one call leaves for the next. Apart from ShaderProgram, the GL
 * objects are freed by explicit Release calls, not by destructors.
 */
#include "front/gpu.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

namespace front {

namespace {

// Returns a compiled shader that the caller must delete. The null length array tells GL that the
// source ends at its NUL.
GLuint Compile(GLenum kind, const char* src) {
    GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so it is a valid empty string even if the driver writes nothing; a longer
        // log is cut to fit.
        char log[2048] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        gl::DeleteShader(s);
        throw std::runtime_error(std::string("shader compile: ") + log);
    }
    return s;
}

// GLSL wants #version on the very first line, hence no line break after the opening bracket.
// Locations 0, 1 and 2 must match the attribute pointers set in Batch::Flush.
const char* kBatchVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uMatrix;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = uMatrix * vec4(aPos, 1.0);
    vColor = aColor;
    vUv = aUv;
})";

// One program a page: a plain colour samples nothing, which a software rasteriser feels most.
const char* kBatchFs = R"(
precision highp float;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
#if TEXTURED
    vec4 c = vColor * texture(uAtlas, vUv);
#else
    vec4 c = vColor;
#endif
    if (c.a < 0.004) discard;
    fragColor = c;
})";

}  // namespace

// Needs the context to be still current if Build ever ran. Batch::Release leaves its programs to
// this destructor.
ShaderProgram::~ShaderProgram() {
    if (id_) gl::DeleteProgram(id_);
}

// Call once per object, as id_ is overwritten without deleting an earlier program.
void ShaderProgram::Build(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs);
    id_ = gl::CreateProgram();
    gl::AttachShader(id_, v);
    gl::AttachShader(id_, f);
    gl::LinkProgram(id_);
    // GL only marks an attached shader for deletion, so the linked program keeps working and both
    // go when it is deleted.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(id_, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader link: ") + log);
    }
}

// Linear search over the few names seen so far. A name the program lacks gives -1, which is cached
// too and which the glUniform calls silently ignore.
GLint ShaderProgram::Uniform(const char* name) {
    for (const auto& [n, loc] : uniforms_)
        if (std::strcmp(n.c_str(), name) == 0) return loc;
    GLint loc = gl::GetUniformLocation(id_, name);
    uniforms_.emplace_back(name, loc);
    return loc;
}

void GpuMesh::Upload(const MeshData& data) {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::GenBuffers(1, &ebo);
    // Bound before the rest because the vertex array records the attribute setup and the index
    // buffer binding made from here on.
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    gl::VertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    gl::EnableVertexAttribArray(kAttrPosition);
    gl::VertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(sizeof(engine::Vector3)));
    gl::EnableVertexAttribArray(kAttrNormal);
    // A matrix attribute takes one location per column: the model matrix 2 to 5, the normal matrix
    // 6 to 8, the colour 9. Divisor 1 advances them per instance, not per vertex. Their pointers
    // are set by BindInstances, so that must run before a draw.
    for (GLuint i = 0; i < 4; ++i) {
        gl::EnableVertexAttribArray(kAttrModel + i);
        gl::VertexAttribDivisor(kAttrModel + i, 1);
    }
    for (GLuint i = 0; i < 3; ++i) {
        gl::EnableVertexAttribArray(kAttrNormalMatrix + i);
        gl::VertexAttribDivisor(kAttrNormalMatrix + i, 1);
    }
    gl::EnableVertexAttribArray(kAttrColor);
    gl::VertexAttribDivisor(kAttrColor, 1);
    // Unbound so that a later index buffer binding cannot change this mesh.
    gl::BindVertexArray(0);
    count = static_cast<GLsizei>(data.indices.size());
}

// Moves the attribute offsets because ES 3.0 has no base-instance draw. A record is 32 floats, 128
// bytes, so first = 3 starts at byte 384, with the normal columns 64 bytes and the colour 112
// bytes further on. Leaves the vertex array bound for DrawInstanced.
void GpuMesh::BindInstances(GLuint buffer, size_t first) const {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t base = first * sizeof(MeshInstance);
    const GLsizei stride = sizeof(MeshInstance);
    for (GLuint i = 0; i < 4; ++i)
        gl::VertexAttribPointer(
            kAttrModel + i, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + i * 4 * sizeof(float)));
    for (GLuint i = 0; i < 3; ++i)
        gl::VertexAttribPointer(
            kAttrNormalMatrix + i, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(MeshInstance, normal) + i * 4 * sizeof(float)));
    gl::VertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
}

void GpuMesh::DrawInstanced(GLsizei instances) const {
    gl::DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, instances);
}

// Zeroing the names makes a second call do nothing.
void GpuMesh::Release() {
    if (vao) gl::DeleteVertexArrays(1, &vao);
    if (vbo) gl::DeleteBuffers(1, &vbo);
    if (ebo) gl::DeleteBuffers(1, &ebo);
    vao = vbo = ebo = 0;
}

void StreamBuffers::Release() {
    for (Buffer& b : buffers_)
        if (b.id) gl::DeleteBuffers(1, &b.id);
    buffers_.clear();
    next_ = 0;
}

// Hands out buffers in order, adding one when the frame has used them all. The result stays bound,
// which Batch::Flush relies on.
GLuint StreamBuffers::Next(const void* data, size_t bytes) {
    if (next_ == buffers_.size()) {
        Buffer b;
        gl::GenBuffers(1, &b.id);
        buffers_.push_back(b);
    }
    Buffer& b = buffers_[next_++];
    gl::BindBuffer(GL_ARRAY_BUFFER, b.id);
    if (bytes > b.capacity) {
        // At least doubles, so slowly growing data seldom reallocates: with 1000 bytes held,
        // asking for 1200 gives 2000 and asking for 5000 gives 5000.
        b.capacity = std::max(bytes, b.capacity * 2);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr,
                       GL_DYNAMIC_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    return b.id;
}

Texture Texture::FromRgba(const uint8_t* pixels, int w, int h, int rowLength, bool smooth) {
    Texture t;
    t.width = w;
    t.height = h;
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Zero means rows are exactly w pixels long. This is global GL state, so it is put back after
    // the upload.
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void Texture::Release() {
    if (id) gl::DeleteTextures(1, &id);
    id = 0;
}

void TextureAtlas::Init(int size) {
    size_ = size;
    // The cast comes first so that the product is computed in size_t, not int.
    std::vector<uint8_t> clear(static_cast<size_t>(size) * size * 4, 0);
    texture_ = Texture::FromRgba(clear.data(), size, size);
}

void TextureAtlas::Release() {
    texture_.Release();
}

// Only the packing position is reset and the old pixels stay, which is why Insert clears a frame
// round each picture.
void TextureAtlas::Clear() {
    shelfX_ = shelfY_ = shelfH_ = 0;
    ++generation_;
}

// Fills shelves left to right, then starts a new one below the tallest picture. In a 256 pixel
// atlas, pictures of 100 x 50 take 102 x 52: two land at x = 1 and 103, and the third would end at
// 306, so it goes to (1, 53).
AtlasRegion TextureAtlas::Insert(const uint8_t* rgba, int w, int h, int rowLength) {
    // One pixel of space around each picture keeps filtering from bleeding between them.
    const int pw = w + 2, ph = h + 2;
    if (pw > size_ || ph > size_ || w <= 0 || h <= 0) return {};
    if (shelfX_ + pw > size_) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + ph > size_) return {};
    int x = shelfX_ + 1, y = shelfY_ + 1;
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    gl::BindTexture(GL_TEXTURE_2D, texture_.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A clear frame round the picture: what an earlier use of the atlas left there must not
    // bleed in when the picture is filtered.
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // One strip serves all four sides, so it has to cover the longer of them.
    if (zeros_.size() < static_cast<size_t>(std::max(pw, ph)) * 4)
        zeros_.assign(static_cast<size_t>(std::max(pw, ph)) * 4, 0);
    // The top and bottom strips include the corners, so the side strips need only h pixels.
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, x - 1, y - 1, pw, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      zeros_.data());
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, x - 1, y + h, pw, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      zeros_.data());
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, x - 1, y, 1, h, GL_RGBA, GL_UNSIGNED_BYTE, zeros_.data());
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, x + w, y, 1, h, GL_RGBA, GL_UNSIGNED_BYTE, zeros_.data());
    // Applies to the picture alone; the strips above are tightly packed.
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const float s = static_cast<float>(size_);
    return {static_cast<float>(x) / s,
            static_cast<float>(y) / s,
            static_cast<float>(x + w) / s,
            static_cast<float>(y + h) / s,
            w,
            h};
}

void Batch::Init() {
    for (int page = 0; page < kPages; ++page) {
        // kBatchFs starts with a line break, which ends the #define line. Pages 1 and 2 get the
        // same textured source.
        const std::string fs =
            std::string("#version 300 es\n#define TEXTURED ") + (page == 0 ? "0" : "1") + kBatchFs;
        programs_[page].Build(kBatchVs, fs.c_str());
    }
    gl::GenVertexArrays(1, &vao_);
    vertices_.reserve(1 << 14);
}

void Batch::Release() {
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    vao_ = 0;
    buffers_.Release();
}

void Batch::NewFrame() {
    buffers_.NewFrame();
}

// Pending triangles were meant for the old matrix, so they are drawn before it is replaced.
void Batch::Begin(const engine::Matrix4& matrix) {
    Flush();
    matrix_ = matrix;
}

// Vertices enter only in threes, and Flush depends on that.
void Batch::Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void Batch::Quad(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                 engine::Color c, Page page, float u0, float v0, float u1, float v1) {
    // Two triangles share the diagonal from p0 to p2; d is the third corner and e the fourth.
    BatchVertex a = V(p0, c, u0, v0, page), b = V(p1, c, u1, v0, page), d = V(p2, c, u1, v1, page),
                e = V(p3, c, u0, v1, page);
    Triangle(a, b, d);
    Triangle(a, d, e);
}

void Batch::Flush() {
    if (vertices_.empty()) return;
    gl::BindVertexArray(vao_);
    // The pointers below capture the buffer bound here, so they are set again at each flush. A
    // vertex is 10 floats: position at 0, colour at 3, uv at 7, and page, which the shader never
    // sees.
    buffers_.Next(vertices_.data(), vertices_.size() * sizeof(BatchVertex));
    const GLsizei stride = sizeof(BatchVertex);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(7 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::ActiveTexture(GL_TEXTURE0);
    // Runs of triangles on the same page, in the order they came.
    const size_t n = vertices_.size();
    // Order is kept because blending depends on it: triangles on pages 0, 0, 1, 0 make three
    // draws, not two.
    for (size_t first = 0; first < n;) {
        const float page = vertices_[first].page;
        size_t end = first + 3;
        while (end < n && vertices_[end].page == page) end += 3;
        const int p = std::clamp(static_cast<int>(page + 0.5f), 0, kPages - 1);
        ShaderProgram& program = programs_[p];
        program.Use();
        gl::UniformMatrix4fv(program.Uniform("uMatrix"), 1, GL_FALSE, matrix_.m.data());
        if (p != 0) {
            gl::Uniform1i(program.Uniform("uAtlas"), 0);
            gl::BindTexture(GL_TEXTURE_2D, p == static_cast<int>(Page::Icons) ? icons_ : text_);
        }
        gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                       static_cast<GLsizei>(std::min(end, n) - first));
        ++drawCalls_;
        first = end;
    }
    // Keeps the capacity, so later frames seldom allocate.
    vertices_.clear();
}

}  // namespace front
