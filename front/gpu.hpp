#pragma once
// Small OpenGL helpers: shader programs, meshes on the GPU, textures and a batch of coloured,
// textured triangles (trails, particles, texts, the UI).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/matrix4.hpp"
#include "front/gl.hpp"
#include "front/primitive_mesh.hpp"

namespace front {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    // Throws std::runtime_error with the compiler's log on failure.
    void Build(const char* vertexSource, const char* fragmentSource);
    void Use() const { gl::UseProgram(id_); }
    GLint Uniform(const char* name);
    GLuint id() const { return id_; }

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    void Upload(const MeshData& data);
    void Draw() const;
    void Release();
};

// RGBA pixels, row 0 at the top; texture coordinate v = 0 is the top row.
struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    static Texture FromRgba(const uint8_t* pixels, int w, int h, int rowLengthPixels = 0,
                            bool smooth = true);
    void Release();
};

struct BatchVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

class Batch {
  public:
    void Init();
    void Release();
    // Starts a run of triangles drawn with this matrix; flushes what was pending.
    void Begin(const engine::Matrix4& matrix);
    void SetTexture(GLuint texture);  // 0: the plain white texture
    void Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
    // Corners in order around the quad; uv from (u0, v0) at the first corner to (u1, v1) at the
    // third.
    void Quad(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
              engine::Color c, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    void Flush();
    GLuint white() const { return white_.id; }
    int drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

  private:
    ShaderProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<BatchVertex> vertices_;
    engine::Matrix4 matrix_ = engine::Matrix4::Identity();
    GLuint texture_ = 0;
    Texture white_;
    int drawCalls_ = 0;
};

inline BatchVertex V(engine::Vector3 p, engine::Color c, float u = 0, float v = 0) {
    return {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v};
}

}  // namespace front
