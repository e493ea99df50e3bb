#include "front/gpu.hpp"

#include <stdexcept>

namespace front {

namespace {

GLuint Compile(GLenum kind, const char* src) {
    GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        gl::DeleteShader(s);
        throw std::runtime_error(std::string("shader compile: ") + log);
    }
    return s;
}

const char* kBatchVs = R"(#version 330 core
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

const char* kBatchFs = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    if (c.a < 0.004) discard;
    fragColor = c;
})";

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) gl::DeleteProgram(id_);
}

void ShaderProgram::Build(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs);
    id_ = gl::CreateProgram();
    gl::AttachShader(id_, v);
    gl::AttachShader(id_, f);
    gl::LinkProgram(id_);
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

GLint ShaderProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = gl::GetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

void GpuMesh::Upload(const MeshData& data) {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::GenBuffers(1, &ebo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(sizeof(engine::Vector3)));
    gl::EnableVertexAttribArray(1);
    gl::BindVertexArray(0);
    count = static_cast<GLsizei>(data.indices.size());
}

void GpuMesh::Draw() const {
    gl::BindVertexArray(vao);
    gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::Release() {
    if (vao) gl::DeleteVertexArrays(1, &vao);
    if (vbo) gl::DeleteBuffers(1, &vbo);
    if (ebo) gl::DeleteBuffers(1, &ebo);
    vao = vbo = ebo = 0;
}

Texture Texture::FromRgba(const uint8_t* pixels, int w, int h, int rowLength, bool smooth) {
    Texture t;
    t.width = w;
    t.height = h;
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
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

void Batch::Init() {
    program_.Build(kBatchVs, kBatchFs);
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), nullptr);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                            reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                            reinterpret_cast<void*>(7 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::BindVertexArray(0);
    const uint8_t px[4] = {255, 255, 255, 255};
    white_ = Texture::FromRgba(px, 1, 1, 0, false);
    texture_ = white_.id;
}

void Batch::Release() {
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    vao_ = vbo_ = 0;
    white_.Release();
}

void Batch::Begin(const engine::Matrix4& matrix) {
    Flush();
    matrix_ = matrix;
}

void Batch::SetTexture(GLuint texture) {
    if (texture == 0) texture = white_.id;
    if (texture == texture_) return;
    Flush();
    texture_ = texture;
}

void Batch::Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void Batch::Quad(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                 engine::Color c, float u0, float v0, float u1, float v1) {
    BatchVertex a = V(p0, c, u0, v0), b = V(p1, c, u1, v0), d = V(p2, c, u1, v1),
                e = V(p3, c, u0, v1);
    Triangle(a, b, d);
    Triangle(a, d, e);
}

void Batch::Flush() {
    if (vertices_.empty()) return;
    program_.Use();
    gl::UniformMatrix4fv(program_.Uniform("uMatrix"), 1, GL_FALSE, matrix_.m.data());
    gl::Uniform1i(program_.Uniform("uTex"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = vertices_.size() * sizeof(BatchVertex);
    // A fresh store each time, so the driver never waits for the previous draw.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices_.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace front
