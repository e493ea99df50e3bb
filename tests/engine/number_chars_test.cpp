// The stand-ins for floating-point to_chars/from_chars (the browser build's libc++ lacks them)
// write and read exactly what the standard library does, so both builds print the same texts.
#include "engine/core/number_chars.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The reference text. to_chars writes no closing zero, so the end pointer it returns gives the
// length.
template <class T>
std::string Std(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
std::string Ours(T v) {
    char buf[64];
    auto r = engine::portable::ShortestChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

template <class T>
std::vector<T> Samples() {
    using L = std::numeric_limits<T>;
    // Picked by hand: both zeros, the ends of the range, the smallest denormal, and powers of ten
    // around the sizes where the shorter notation changes from plain digits to an exponent.
    std::vector<T> v = {
        0,         -T(0),      1,        -1,       T(0.1),          T(0.5),      T(1e-4),
        T(1e-5),   T(123),     T(1e20),  T(1e21),  T(1e15),         T(1e16),     T(1e-7),
        T(100),    T(1234567), L::min(), L::max(), L::denorm_min(), L::lowest(), T(2.5e-3),
        T(6.02e23)};
    // Random bit patterns: every exponent, both notations.
    std::mt19937_64 rng(7);
    // The generator's seed is fixed and its sequence is set by the standard, so a failing sample
    // comes up again on the next run.
    for (int i = 0; i < 20000; ++i) {
        T x;
        if constexpr (sizeof(T) == 4) {
            const uint32_t bits = static_cast<uint32_t>(rng());
            std::memcpy(&x, &bits, sizeof x);
        } else {
            const uint64_t bits = rng();
            std::memcpy(&x, &bits, sizeof x);
        }
        // Infinities and NaN are left out: NaN equals nothing, itself included, so it could never
        // pass the read-back test. Infinity has checks of its own below.
        if (std::isfinite(x)) v.push_back(x);
        // Adds everyday numbers, thousandths from -1000 to 999.999, which random bits hardly ever
        // give. The remainder is made signed before the subtraction, since an unsigned one would
        // wrap around below zero.
        v.push_back(static_cast<T>(static_cast<int64_t>(rng() % 2000000) - 1000000) / T(1000));
    }
    return v;
}

TEST(NumberChars, ShortestTextsAsTheStandardLibraryWritesThem) {
    for (double d : Samples<double>()) ASSERT_EQ(Ours(d), Std(d)) << d;
    for (float f : Samples<float>()) ASSERT_EQ(Ours(f), Std(f)) << f;
    EXPECT_EQ(Ours(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(Ours(-std::numeric_limits<float>::infinity()), "-inf");
    // 0.125 needs five characters, so three must give an error and not a shortened number.
    char small[3];
    EXPECT_EQ(engine::portable::ShortestChars(small, small + 3, 0.125).ec,
              std::errc::value_too_large);
}

TEST(NumberChars, ReadsWhatTheStandardLibraryReads) {
    // Many of these are read only in part or refused: "0x10" stops after the 0, "1.2.3" after 1.2
    // and "7e" after the 7, while a leading space or plus sign is an error.
    const char* texts[] = {"0",     "-0",     "1.5",    "1e5",     "1E-3",         ".5",    "5.",
                           "  1",   "+1",     "0x10",   "-0x1p3",  "abc",          "",      "-",
                           "1e999", "1e-999", "inf",    "-nan",    "3.4028236e38", "1.2.3", "7e",
                           "2.5e+", "12abc",  "1e-310", "4.9e-324"};
    for (const char* t : texts) {
        const char* end = t + std::strlen(t);
        double sd = 42, od = 42;
        auto s = std::from_chars(t, end, sd);
        auto o = engine::portable::ParseChars(t, end, od);
        EXPECT_EQ(o.ec, s.ec) << '"' << t << '"';
        EXPECT_EQ(o.ptr - t, s.ptr - t) << '"' << t << '"';
        // The value counts only when the read succeeded, and a NaN cannot be compared with ==.
        if (s.ec == std::errc() && !std::isnan(sd)) EXPECT_EQ(od, sd) << '"' << t << '"';
        // Read again as float because the limits differ: 3.4028236e38 fits a double but is just
        // past the largest float.
        float sf = 42, of = 42;
        auto s2 = std::from_chars(t, end, sf);
        auto o2 = engine::portable::ParseChars(t, end, of);
        EXPECT_EQ(o2.ec, s2.ec) << "float \"" << t << '"';
        if (s2.ec == std::errc() && !std::isnan(sf)) EXPECT_EQ(of, sf) << "float \"" << t << '"';
    }
    // Every shortest text reads back as its number.
    for (double d : Samples<double>()) {
        const std::string t = Std(d);
        double back = 0;
        engine::portable::ParseChars(t.data(), t.data() + t.size(), back);
        ASSERT_EQ(back, d) << t;
    }
}

}  // namespace
