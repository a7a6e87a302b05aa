/*
 * These tests fix the exact results of small helpers for numbers, arrays, rectangles and textures.
 * The number formats matter most, because their rounding, padding and sign rules differ from one
 * function to the next and their output is shown as text. The array tests check that copying
 * functions leave their source alone and that the shuffle is fair. The helpers share no state, so
 * the tests can run in any order.
 */
#include "game/services/QvArrayExtensions.h"
#include "game/services/QvFloatExtensions.h"
#include "game/services/QvRectTransformExtensions.h"
#include "game/services/QvSpriteExtensions.h"

#include "support/TestScene.h"

#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace Quorvel::GameUtils;

namespace {

TEST(QvFloatExtensions, FormatsFollowTheInterfaceRules)
{
    struct TimeCase {
        float seconds;
        const char* text;
    };
    // Fractions are cut, not rounded: 75.9 becomes 75 seconds, so 01:15. Minutes and seconds each
    // keep the sign, so -75 gives -1 and -15. Minutes are not turned into hours, and -0.7 is cut
    // to zero and loses its sign.
    for (const TimeCase& c : {TimeCase{0.0f, "00:00"}, TimeCase{59.99f, "00:59"}, TimeCase{75.9f, "01:15"},
                              TimeCase{-75.0f, "-01:-15"}, TimeCase{3600.0f, "60:00"}, TimeCase{-0.7f, "00:00"},
                              TimeCase{6000.5f, "100:00"}})
        EXPECT_EQ(QvFloatExtensions::ToStringTime(c.seconds), c.text) << c.seconds;

    struct ZeroCase {
        float value;
        const char* text;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and a result of zero has no
    // minus sign. Only seven significant digits survive: 12345678 becomes 12345680.
    for (const ZeroCase& c : {ZeroCase{9.5f, "10"}, ZeroCase{2.5f, "3"}, ZeroCase{-2.5f, "-3"}, ZeroCase{0.4f, "0"},
                              ZeroCase{-0.4f, "0"}, ZeroCase{0.5f, "1"}, ZeroCase{0.05f, "0"}, ZeroCase{1.49f, "1"},
                              ZeroCase{2.4999999f, "3"}, // 2.500000 at seven digits
                              ZeroCase{99.5f, "100"}, ZeroCase{12345678.0f, "12345680"}})
        EXPECT_EQ(QvFloatExtensions::ToString0(c.value), c.text) << c.value;

    struct PadCase {
        int value;
        const char* text;
    };
    // The digits are padded to two and the sign is not counted, so -5 becomes -05. Longer numbers
    // are left whole.
    for (const PadCase& c : {PadCase{5, "05"}, PadCase{75, "75"}, PadCase{100, "100"}, PadCase{-5, "-05"},
                             PadCase{0, "00"}, PadCase{-15, "-15"}})
        EXPECT_EQ(QvFloatExtensions::ToString00(c.value), c.text) << c.value;

    // Unlike ToString0, halves go to the even neighbour here: 10.5 falls to 10 while 11.5 rises to
    // 12.
    EXPECT_EQ(QvFloatExtensions::RoundToEven(10.5f), 10);
    EXPECT_EQ(QvFloatExtensions::RoundToEven(11.5f), 12);
    EXPECT_EQ(QvFloatExtensions::RoundToEven(-10.5f), -10);
    // Cuts toward zero on both sides, so -75.9 gives -75 and not -76, as rounding down would.
    EXPECT_EQ(QvFloatExtensions::Truncate(75.9f), 75);
    EXPECT_EQ(QvFloatExtensions::Truncate(-0.7f), 0);
    EXPECT_EQ(QvFloatExtensions::Truncate(-75.9f), -75);
}

TEST(QvArrayExtensions, ShuffleDrawsFromTheWholeRange)
{
    // Every order of three elements comes out about equally often; a shuffle that never left an element in
    // its place (drawing below i only) would miss four of the six.
    Engine::RandomGenerator generator(11);
    std::map<std::vector<int>, int> orders;
    const int rounds = 12000;
    for (int i = 0; i < rounds; ++i) {
        // Starts from the same order in each round; shuffling the previous result again could hide
        // a bias.
        std::vector<int> values{0, 1, 2};
        QvArrayExtensions::RandomSelf(values, generator);
        ++orders[values];
    }
    ASSERT_EQ(orders.size(), 6u);
    // 12000 rounds over six orders give 2000 apiece, and the tolerance of 200 accepts 1800 to
    // 2200.
    for (const auto& [order, count] : orders)
        EXPECT_NEAR(count, rounds / 6, rounds / 60) << order[0] << order[1] << order[2];
}

TEST(QvArrayExtensions, CopiesAndRemovalsLeaveTheSourceAlone)
{
    const std::vector<int> one{7};
    EXPECT_EQ(QvArrayExtensions::Random(one), one);
    std::vector<int> empty;
    EXPECT_TRUE(QvArrayExtensions::RandomSelf(empty).empty());

    const std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> shuffled = QvArrayExtensions::Random(values);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Sorting removes the random order, so the comparison shows that no element was lost or
    // repeated.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, values);

    // Removes the last, the first and a middle element from the same source, which is const and so
    // stays whole between the calls.
    EXPECT_EQ(QvArrayExtensions::RemoveAt(values, 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(QvArrayExtensions::RemoveAt(values, 0), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(QvArrayExtensions::RemoveAt(values, 3), (std::vector<int>{1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(QvArrayExtensions::RemoveAt(one, 0), std::vector<int>{});
}

TEST(QvArrayExtensions, RemoveDisableKeepsEnabledComponentsInOrder)
{
    TestScene scene;
    auto* a = scene.Create("A")->AddComponent<Engine::RectTransform>();
    auto* b = scene.Create("B")->AddComponent<Engine::RectTransform>();
    auto* c = scene.Create("C")->AddComponent<Engine::RectTransform>();
    // Disables the component itself and not its object; that flag is what the filter goes by.
    b->SetEnabled(false);
    EXPECT_EQ(QvArrayExtensions::RemoveDisable(std::vector<Engine::RectTransform*>{a, b, c}),
              (std::vector<Engine::RectTransform*>{a, c}));
}

TEST(QvRectTransformExtensions, EdgesAreDistancesInwardFromTheirAnchors)
{
    TestScene scene;
    auto* rect = scene.Create("Panel")->AddComponent<Engine::RectTransform>();
    rect->Stretch();
    QvRectTransformExtensions::SetRight(*rect, 10.0f);
    QvRectTransformExtensions::SetTop(*rect, 20.0f);
    QvRectTransformExtensions::SetLeft(*rect, 5.0f);
    QvRectTransformExtensions::SetBottom(*rect, 15.0f);
    Engine::RectTransform::Layout parent;
    // In a parent of 200 by 100, right 10 gives 200 - 10 = 190 and top 20 gives 100 - 20 = 80,
    // while left 5 and bottom 15 count up from zero. Stretching first ties each edge to its own
    // side of the parent.
    parent.rect = {Engine::Vector2(0.0f), Engine::Vector2(200.0f, 100.0f)};
    const Engine::UIRect placed = rect->LayoutIn(parent).rect;
    EXPECT_FLOAT_EQ(placed.max.x, 190.0f);
    EXPECT_FLOAT_EQ(placed.max.y, 80.0f);
    EXPECT_FLOAT_EQ(placed.min.x, 5.0f);
    EXPECT_FLOAT_EQ(placed.min.y, 15.0f);
}

TEST(QvSpriteExtensions, DuplicateIsAnIndependentCopy)
{
    auto original = Engine::Texture::Checker(4, 2, Engine::Color(1, 0, 0, 1), Engine::Color(0, 0, 1, 1));
    std::shared_ptr<Engine::Texture> copy = QvSpriteExtensions::Duplicate(original);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->Width(), 4);
    EXPECT_EQ(copy->Height(), 4);
    EXPECT_EQ(copy->Pixels(), original->Pixels());
    // Green is neither of the two checker colours, so this write is sure to change the copy. If
    // the pixels were shared, both textures would still compare equal.
    copy->SetPixel(0, 0, Engine::Color(0, 1, 0, 1));
    EXPECT_NE(copy->Pixels(), original->Pixels());
    EXPECT_EQ(QvSpriteExtensions::Duplicate(nullptr), nullptr);
}

} // namespace
