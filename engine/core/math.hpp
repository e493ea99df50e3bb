/*
 * Plain value arithmetic for the engine, with no shared state. Quaternions are built from an axis
 * and an angle, combined by multiplication and applied to vectors with the same operator, so a
 * parent's rotation stands to the left of its child's. Euler angles go in through Euler and come
 * back through eulerAngles in degrees, while the trigonometry inside works in radians. Equality is
 * exact, member by member; Approximately is the tolerant test, for floats.
 */
#pragma once
// Small value types for positions, rotations and colours.
#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 a) { return a * s; }
    friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) = default;
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the operands sets the sign: up x forward is right, (0,1,0) x (0,0,1) = (1,0,0),
    // and LookRotation builds its axes on that.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float magnitude() const { return std::sqrt(Dot(*this, *this)); }
    // A vector no longer than 1e-6 comes back as zero instead of being blown up by the division,
    // so callers must allow for a zero result.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-6f ? *this / m : zero();
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Does not clamp t, unlike Mathf::Lerp: t = 1.5 lands half the distance beyond b.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 a, Vector3 b, float maxStep) {
        Vector3 d = b - a;
        float m = d.magnitude();
        // From (0,0,0) to (3,4,0) with a step of 1, m is 5 and the result (0.6,0.8,0). The 1e-9
        // test avoids a division by zero when the points coincide and maxStep is negative.
        return (m <= maxStep || m < 1e-9f) ? b : a + d / m * maxStep;
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(Color, Color) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Unit quaternion; Euler angles in degrees applied z, then x, then y (the usual engine order).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }
    friend constexpr bool operator==(Quaternion, Quaternion) = default;

    // a * b applies b first, then a; Euler depends on this order.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates without building a matrix, and holds only for a unit q. A quarter turn about y,
    // (0,0.707,0,0.707), takes (0,0,1) to t = (1.414,0,0), then to (0,0,1) + (1,0,0) + (0,0,-1) =
    // (1,0,0).
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        Vector3 u{q.x, q.y, q.z};
        Vector3 t = Vector3::Cross(u, v) * 2.f;
        return v + t * q.w + Vector3::Cross(u, t);
    }
    // The conjugate, which is the inverse only at unit length, as nothing divides by the squared
    // length.
    constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.normalized();
        // Half the angle in radians, hence 360 and not 180: 90 degrees gives 0.785.
        float h = degrees * std::numbers::pi_v<float> / 360.f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // eulerAngles takes this product apart again, so the order of the factors must change in both
    // or in neither.
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) *
               AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Each angle is wrapped into 0 to 360, so -90 reads back as 270: the rotation survives a round
    // trip, the numbers may not.
    Vector3 eulerAngles() const;
    static float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Clamps t and negates b when the dot product is negative: q and -q are the same rotation, and
    // this takes the shorter arc. Nearly equal inputs are blended linearly and renormalized,
    // avoiding a division by a sine close to zero.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Uses the absolute dot product, so q and -q are 0 degrees apart and the result stays within 0
    // to 180.
    static float Angle(Quaternion a, Quaternion b);
};

namespace Mathf {
inline constexpr float Deg2Rad = std::numbers::pi_v<float> / 180.f;
inline constexpr float Rad2Deg = 180.f / std::numbers::pi_v<float>;
inline float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float MoveTowards(float a, float b, float maxStep) {
    return std::fabs(b - a) <= maxStep ? b : a + (b > a ? maxStep : -maxStep);
}
// The tolerance is 1e-5 up to magnitude 1 and grows with the larger value beyond it: around 1000,
// differences below about 0.01 pass.
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < 1e-5f * std::max(1.f, std::max(std::fabs(a), std::fabs(b)));
}
// Rounds halves to even, like the platform's rounding of floats to whole numbers.
inline int RoundToInt(float v) {
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}
}  // namespace Mathf

}  // namespace engine
