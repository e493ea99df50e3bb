#include <gtest/gtest.h>

#include "front/frame_stats.hpp"
#include "front/icons.hpp"
#include "front/text_cache.hpp"

namespace {

TEST(TextLayoutTest, WrapsAtSpacesAndNewlines) {
    // Ten pixels per character.
    auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 10; };
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 0, {"hello world"}},
        {"hello world", 200, {"hello world"}},
        {"hello world", 60, {"hello", "world"}},
        {"a b c d", 30, {"a b", "c d"}},
        {"first\nsecond line", 200, {"first", "second line"}},
        {"unbreakablewordhere", 50, {"unbreakablewordhere"}},
        {"", 100, {""}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(front::WrapText(k.text, k.width, measure), k.lines) << k.text;
}

TEST(TextLayoutTest, MarkupTagsAreDropped) {
    EXPECT_EQ(front::StripTags("<b>10</b>x"), "10x");
    EXPECT_EQ(front::StripTags("<color=#ff0>Gold</color> <size=40>big</size>"), "Gold big");
    EXPECT_EQ(front::StripTags("1 < 2 and 3 > 2"), "1 < 2 and 3 > 2");
    EXPECT_EQ(front::StripTags("<unknown>"), "<unknown>");
}

TEST(FrameStatsTest, MedianAndPercentileByNearestRank) {
    front::FrameStats s;
    EXPECT_EQ(s.Median(), 0);
    for (int v : {9, 1, 8, 2, 7, 3, 6, 4, 5, 100}) s.Add(v);
    EXPECT_EQ(s.Median(), 5);
    EXPECT_EQ(s.Percentile(0.95), 100);
    EXPECT_EQ(s.Percentile(0.9), 9);
    EXPECT_EQ(s.Percentile(0), 1);
    EXPECT_NE(s.Summary().find("median 5.00 ms, p95 100.00 ms over 10 frames"), std::string::npos)
        << s.Summary();
}

TEST(IconTest, SpritesGetTheirOwnEmblems) {
    EXPECT_EQ(front::ShapeForSprite("coinIcon"), front::IconShape::Ring);
    auto a = front::MakeIcon("Render_00", 32), b = front::MakeIcon("Render_01", 32);
    EXPECT_NE(a.rgba, b.rgba);
    EXPECT_EQ(front::MakeIcon("Render_00", 32).rgba, a.rgba)
        << "the same name gives the same picture";
    // The emblem covers the middle and leaves the corner clear.
    auto coin = front::MakeIcon("coin", 32);
    EXPECT_EQ(coin.rgba[3], 0);
    size_t ringPixel = (16 * 32 + 16 + 10) * 4;  // on the ring, right of centre
    EXPECT_GT(coin.rgba[ringPixel + 3], 200);
}

TEST(IconTest, TheHudsSpritesAndTheUnlockShapesHaveTheEmblemsTheirNamesSay) {
    using S = front::IconShape;
    const std::pair<const char*, S> cases[] = {
        {"settings", S::Gear},
        {"close", S::Cross},
        {"gift", S::Gift},
        {"Padlock", S::Padlock},
        {"Shape_Classic", S::Ring},
        {"Shape_Heart", S::Heart},
        {"Border_Octa", S::Octagon},
        {"Border_Square", S::RoundedSquare},
        {"Border_Ring", S::Ring},
        {"arrow_down", S::Triangle},
        // The unlock screen's cover k has the outline of the k-th shape (Border_…).
        {"Render_00", S::Heart},
        {"Render_01", S::Star},
        {"Render_02", S::Octagon},
        {"Render_03", S::RoundedSquare},
        {"Render_04", S::Ring},
    };
    for (const auto& [name, shape] : cases) EXPECT_EQ(front::ShapeForSprite(name), shape) << name;
    // A heart stands on its point: solid low in the middle, open at the cleft on top.
    auto heart = front::MakeIcon("Shape_Heart", 64);
    auto alpha = [&](int x, int y) {
        return heart.rgba[(static_cast<size_t>(y) * 64 + x) * 4 + 3];
    };
    EXPECT_GT(alpha(32, 44), 200) << "below the middle";
    EXPECT_LT(alpha(32, 9), 50) << "the cleft between the lobes";
    EXPECT_GT(alpha(20, 12), 200) << "a lobe";
}

}  // namespace
