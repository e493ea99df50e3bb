#pragma once
// Small OpenGL helpers: shader programs, meshes on the GPU (drawn one at a time or as instances),
// streamed vertex buffers, textures, a shelf-packed texture atlas and a batch of coloured,
// textured triangles (trails, particles, shadows, texts, the UI).
#include <cstdint>
#include <string>
#include <utility>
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
    // Looked up once per name; later calls allocate nothing.
    GLint Uniform(const char* name);
    GLuint id() const { return id_; }

  private:
    GLuint id_ = 0;
    std::vector<std::pair<std::string, GLint>> uniforms_;
};

// Per-instance data of an instanced mesh draw: the model matrix (columns), the normal matrix
// (three columns, w unused) and the colour.
struct MeshInstance {
    float model[16];
    float normal[12];
    float color[4];
};

// Attribute locations of the mesh shader.
inline constexpr GLuint kAttrPosition = 0, kAttrNormal = 1, kAttrModel = 2, kAttrNormalMatrix = 6,
                        kAttrColor = 9;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    void Upload(const MeshData& data);
    // Points the instance attributes at `first` instances into `buffer` (MeshInstance records).
    void BindInstances(GLuint buffer, size_t first) const;
    void DrawInstanced(GLsizei instances) const;
    void Release();
};

// Vertex buffers filled once per use: each Next() in a frame takes a buffer not yet used in the
// frame, so the driver never waits for a draw still reading it, and storage is only reallocated
// when a buffer must grow.
class StreamBuffers {
  public:
    void Release();
    void NewFrame() { next_ = 0; }
    // Uploads the bytes into a free buffer and returns it (bound to GL_ARRAY_BUFFER).
    GLuint Next(const void* data, size_t bytes);

  private:
    struct Buffer {
        GLuint id = 0;
        size_t capacity = 0;
    };
    std::vector<Buffer> buffers_;
    size_t next_ = 0;
};

// RGBA pixels, row 0 at the top; texture coordinate v = 0 is the top row.
struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    static Texture FromRgba(const uint8_t* pixels, int w, int h, int rowLengthPixels = 0,
                            bool smooth = true);
    void Release();
};

// Where a picture sits in an atlas, in texture coordinates (v0 its top row).
struct AtlasRegion {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;  // pixels
    bool valid() const { return width > 0; }
};

// One texture holding many pictures in shelves. Clear() starts it afresh (the owner then puts
// back what it still needs); `generation` tells the owner that its regions are gone.
class TextureAtlas {
  public:
    void Init(int size);
    void Release();
    // An invalid region when the picture does not fit any more.
    AtlasRegion Insert(const uint8_t* rgba, int w, int h, int rowLengthPixels = 0);
    void Clear();
    GLuint texture() const { return texture_.id; }
    uint64_t generation() const { return generation_; }
    int size() const { return size_; }

  private:
    Texture texture_;
    int size_ = 0, shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    std::vector<uint8_t> zeros_;
    uint64_t generation_ = 0;
};

// The batch's textures: none (plain colour), the icon atlas or the text atlas, chosen per vertex
// so that pictures and texts share one draw.
enum class Page : uint8_t { Plain = 0, Icons = 1, Text = 2 };

struct BatchVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
    float page;
};

class Batch {
  public:
    void Init();
    void Release();
    // The atlases sampled by Page::Icons and Page::Text.
    void SetAtlases(GLuint icons, GLuint text) {
        icons_ = icons;
        text_ = text;
    }
    void NewFrame();
    // Starts a run of triangles drawn with this matrix; flushes what was pending.
    void Begin(const engine::Matrix4& matrix);
    void Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
    // Corners in order around the quad; uv from (u0, v0) at the first corner to (u1, v1) at the
    // third.
    void Quad(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
              engine::Color c, Page page = Page::Plain, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1);
    void Flush();
    int drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

  private:
    static constexpr int kPages = 3;
    ShaderProgram programs_[kPages];  // by Page
    GLuint vao_ = 0;
    StreamBuffers buffers_;
    std::vector<BatchVertex> vertices_;
    engine::Matrix4 matrix_ = engine::Matrix4::Identity();
    GLuint icons_ = 0, text_ = 0;
    int drawCalls_ = 0;
};

inline BatchVertex V(engine::Vector3 p, engine::Color c, float u = 0, float v = 0,
                     Page page = Page::Plain) {
    return {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v, static_cast<float>(page)};
}

}  // namespace front
