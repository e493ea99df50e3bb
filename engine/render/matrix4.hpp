#pragma once
// A 4x4 matrix, column-major (as OpenGL takes it), for cameras and the renderer.
#include <array>

#include "engine/core/math.hpp"

namespace engine {

struct Matrix4 {
    std::array<float, 16> m{};  // m[column * 4 + row]

    static Matrix4 Identity();
    // Translation, rotation and scale, applied scale first.
    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // Perspective for a view space that looks along +z with y up; maps z in [near, far] to [-1, 1].
    static Matrix4 Perspective(float fovYDegrees, float aspect, float near, float far);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Vector3 MultiplyPoint(Vector3 p) const;     // with the perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine part only
    Vector3 MultiplyVector(Vector3 v) const;
    // Homogeneous product; returns x, y, z and w.
    std::array<float, 4> Multiply4(Vector3 p, float w = 1.f) const;
    Matrix4 Inverse() const;

    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
};

}  // namespace engine
