/*
 * Checks the text layout, frame time and icon helpers through plain calls on strings, numbers and
 * pixel buffers. Wrapping is given a made-up measuring function, so its results do not depend on a
 * font, and the icons are judged by the alpha and colour of chosen pixels.
 */
#include <gtest/gtest.h>

#include <vector>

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
    // Width 0 means no wrapping. At 60, "hello" takes 50 and fits but "hello world" takes 110 and
    // breaks. A line may fill the width exactly, as "a b" does at 30. A word too long for the
    // width stays whole, and empty text still gives one line.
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
    // A lone angle bracket is text, and so is a tag that is not known: both must come through
    // unchanged.
    EXPECT_EQ(front::StripTags("1 < 2 and 3 > 2"), "1 < 2 and 3 > 2");
    EXPECT_EQ(front::StripTags("<unknown>"), "<unknown>");
}

TEST(FrameStatsTest, MedianAndPercentileByNearestRank) {
    front::FrameStats s;
    EXPECT_EQ(s.Median(), 0);
    // Sorted, these are 1 to 9 and then 100. The median is the 5th of ten, 5 and not 5.5; 0.95
    // asks for rank 9.5, rounded up to the 10th, and 0.9 for the 9th. A share of 0 still gives the
    // first value.
    for (int v : {9, 1, 8, 2, 7, 3, 6, 4, 5, 100}) s.Add(v);
    EXPECT_EQ(s.Median(), 5);
    EXPECT_EQ(s.Percentile(0.95), 100);
    EXPECT_EQ(s.Percentile(0.9), 9);
    EXPECT_EQ(s.Percentile(0), 1);
    EXPECT_NE(s.Summary().find("median 5.00 ms, p95 100.00 ms over 10 frames"), std::string::npos)
        << s.Summary();
}

TEST(IconTest, EveryKindHasItsOwnPictureMadeTheSameEachTime) {
    using K = engine::IconKind;
    std::vector<std::vector<uint8_t>> seen;
    // Runs up to Count, so a kind added before it is tested without a change here.
    for (int k = 0; k < static_cast<int>(K::Count); ++k) {
        const auto kind = static_cast<K>(k);
        auto pic = front::MakeIcon(kind, 32);
        ASSERT_EQ(pic.height, 32);
        EXPECT_EQ(pic.width, static_cast<int>(32 * front::IconAspect(kind)));
        EXPECT_EQ(pic.rgba, front::MakeIcon(kind, 32).rgba) << k;
        // Something is drawn, and the corner stays clear.
        size_t covered = 0;
        // Starts at 3 and steps by 4 to visit the alpha bytes alone. The check below wants over 5%
        // of the pixels covered, 51 for a 32 by 32 picture.
        for (size_t i = 3; i < pic.rgba.size(); i += 4) covered += pic.rgba[i] > 128;
        EXPECT_GT(covered, pic.rgba.size() / 4 / 20) << "kind " << k;
        EXPECT_EQ(pic.rgba[3], 0) << "kind " << k;
        for (const auto& other : seen) EXPECT_NE(pic.rgba, other) << "kind " << k;
        seen.push_back(pic.rgba);
    }
}

TEST(IconTest, ShapesStandTheWayTheyAreMeant) {
    // Rows run from the top, so a small y is high in the picture; the + 3 picks alpha out of the
    // four bytes.
    auto alpha = [](const front::IconPicture& p, int x, int y) {
        return p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3];
    };
    // A heart stands on its point: solid low in the middle, open at the cleft on top.
    auto heart = front::MakeIcon(engine::IconKind::Heart, 64);
    EXPECT_GT(alpha(heart, 32, 40), 200) << "below the middle";
    EXPECT_LT(alpha(heart, 32, 6), 50) << "the cleft between the lobes";
    EXPECT_GT(alpha(heart, 18, 14), 200) << "a lobe";
    // The classic donut and the ring have a hole; the heart donut has none.
    EXPECT_LT(alpha(front::MakeIcon(engine::IconKind::ShapeClassic, 64), 32, 32), 20);
    EXPECT_LT(alpha(front::MakeIcon(engine::IconKind::ShapeRing, 64), 32, 32), 20);
    EXPECT_GT(alpha(front::MakeIcon(engine::IconKind::ShapeHeart, 64), 32, 32), 200);
    // The pointing finger's tip is at the top of the picture, above the fist.
    auto finger = front::MakeIcon(engine::IconKind::Finger, 64);
    EXPECT_GT(alpha(finger, 28, 8), 200);
    EXPECT_LT(alpha(finger, 50, 8), 20);
    // A switch's knob sits right when on and left when off.
    auto on = front::MakeIcon(engine::IconKind::SwitchOn, 32),
         off = front::MakeIcon(engine::IconKind::SwitchOff, 32);
    // Row 16 is the middle of a picture 32 high. The picture must be wider than 48, or the reading
    // at x = 48 would land in a later row.
    auto knobWhite = [](const front::IconPicture& p, int x) {
        const uint8_t* px = &p.rgba[(static_cast<size_t>(16) * p.width + x) * 4];
        return px[0] > 215 && px[1] > 215 && px[2] > 215;
    };
    EXPECT_TRUE(knobWhite(on, 48));
    EXPECT_FALSE(knobWhite(on, 15));
    EXPECT_TRUE(knobWhite(off, 15));
}

}  // namespace
