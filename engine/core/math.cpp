#include "engine/core/math.hpp"

namespace engine {

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): rotation = Ry * Rx * Rz, read from entries of its matrix m. The pitch
    // comes from atan2 rather than asin, which loses precision near +-90 degrees.
    float m02 = 2.f * (x * z + w * y), m22 = 1.f - 2.f * (x * x + y * y);
    float m10 = 2.f * (x * y + w * z), m11 = 1.f - 2.f * (x * x + z * z);
    float m12 = 2.f * (y * z - w * x);
    float cosX = std::sqrt(m10 * m10 + m11 * m11);
    float ex = std::atan2(-m12, cosX);
    float ey, ez;
    if (cosX > 1e-4f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Pitch of +-90: yaw and roll turn about the same axis, so the roll is folded into the yaw.
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
        ez = 0;
    }
    auto wrap = [](float rad) {
        float d = rad * Mathf::Rad2Deg;
        while (d < 0) d += 360.f;
        while (d >= 360.f) d -= 360.f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        float m = std::sqrt(Dot(r, r));
        return {r.x / m, r.y / m, r.z / m, r.w / m};
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::LookRotation(Vector3 f, Vector3 up) {
    f = f.normalized();
    if (f.magnitude() < 1e-6f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    if (r.magnitude() < 1e-6f) r = Vector3::right();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z,
          m22 = f.z;
    float tr = m00 + m11 + m22;
    Quaternion q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::min(std::fabs(Dot(a, b)), 1.f);
    return 2.f * std::acos(d) * Mathf::Rad2Deg;
}

}  // namespace engine
