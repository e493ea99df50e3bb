/*
 * Builds, combines, inverts and applies 4x4 transforms. Points and directions are multiplied as
 * columns on the right through Multiply4; its callers differ in the w they pass in and in whether
 * they divide by the w that comes out. Flat indices, as in TRS and Inverse, run down one column at
 * a time, so m[12] to m[14] hold the translation.
 */
#include "engine/render/matrix4.hpp"

#include <cmath>

namespace engine {

Matrix4 Matrix4::Identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.at(i, i) = 1.f;
    return r;
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    // Each column is the image of one scaled axis under the rotation, which is what makes the
    // scale act first.
    Vector3 cx = q * Vector3{s.x, 0, 0};
    Vector3 cy = q * Vector3{0, s.y, 0};
    Vector3 cz = q * Vector3{0, 0, s.z};
    Matrix4 r;
    r.m = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
    return r;
}

Matrix4 Matrix4::Perspective(float fovY, float aspect, float n, float f) {
    float k = 1.f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    Matrix4 r;
    r.at(0, 0) = k / aspect;
    r.at(1, 1) = k;
    // These two terms fix the depth range after the divide by w: with n = 1 and f = 3 they are 2
    // and -3, so z = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1. n and f must
    // differ.
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2.f * f * n / (f - n);
    // Copies view z into w, so MultiplyPoint's divide shrinks distant points.
    r.at(3, 2) = 1.f;
    return r;
}

std::array<float, 4> Matrix4::Multiply4(Vector3 p, float w) const {
    std::array<float, 4> o{};
    for (int row = 0; row < 4; ++row)
        o[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3) * w;
    return o;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    auto o = Multiply4(p);
    // After a perspective matrix, w is 0 on the camera's plane; a tiny positive divisor stands in.
    float w = std::fabs(o[3]) > 1e-12f ? o[3] : 1e-12f;
    return {o[0] / w, o[1] / w, o[2] / w};
}

Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
    auto o = Multiply4(p);
    return {o[0], o[1], o[2]};
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    // With w = 0 the translation column drops out.
    auto o = Multiply4(v, 0.f);
    return {o[0], o[1], o[2]};
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Row of a times column of b, so the product applies b to a point first.
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Matrix4 Matrix4::Inverse() const {
    // Cofactor expansion of the general 4x4 inverse.
    const auto& a = m;
    // Kept apart from m because each entry still reads the original values; it holds the inverse
    // before the division by the determinant.
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // First column of the matrix times first row of inv, reusing the cofactors above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 r;
    // A matrix with no usable inverse yields identity, with no signal to the caller. Tiny scales
    // count too: a uniform scale of 1e-7 has determinant 1e-21.
    if (std::fabs(det) < 1e-20f) return Identity();
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace engine
