/*
 * Feeds hand-made quad lists to the batcher and checks how they are grouped into draw calls.
 * Grouping may merge neighbours but must not reorder them, because later quads are painted over
 * earlier ones.
 */
#include "engine/render/Texture.h"
#include "engine/render/detail/UIBatcher.h"
#include "engine/ui/UIDrawList.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
// The left edge x doubles as the quad's identity when the order of the records is checked.
UIQuad Quad(float x, const Texture* texture = nullptr, bool text = false)
{
    UIQuad q;
    q.min = {x, 0};
    q.max = {x + 10, 10};
    q.texture = texture;
    q.fontAtlas = text;
    return q;
}
} // namespace

TEST(UIBatcher, ColourAndTextShareACallAndAPictureChangeStartsANewOne)
{
    Texture icon(4, 4), badge(4, 4);
    UIDrawList list;
    // The first two quads carry no picture, so their batch stays open and takes on the icon at the
    // third. The badge then closes it after five quads, and the text behind it joins the badge's
    // batch.
    list.quads = {Quad(0), Quad(10, nullptr, true), Quad(20, &icon), Quad(30), Quad(40, &icon),
                  Quad(50, &badge), Quad(60, nullptr, true)};
    UIBatcher batcher;
    batcher.Build(list);
    ASSERT_EQ(batcher.Batches().size(), 2u);
    EXPECT_EQ(batcher.Batches()[0].texture, &icon);
    EXPECT_EQ(batcher.Batches()[0].instanceCount, 5u);
    EXPECT_EQ(batcher.Batches()[1].texture, &badge);
    EXPECT_EQ(batcher.Batches()[1].instanceCount, 2u);
    // Drawing order is kept: records follow the list.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(batcher.Instances()[i * UIBatcher::INSTANCE_FLOATS], 10.0f * static_cast<float>(i));
}

TEST(UIBatcher, QuadsThatShowNothingAreLeftOut)
{
    UIDrawList list;
    UIQuad invisible = Quad(0);
    invisible.color.a = 0.0f;
    UIQuad empty = Quad(10);
    empty.fill = UIFill::Radial360;
    empty.fillAmount = 0.0f;
    UIQuad clipped = Quad(20);
    // The minimum lies beyond the maximum, so the clip area is empty.
    clipped.clipMin = {100, 100};
    clipped.clipMax = {50, 50};
    UIQuad flat = Quad(30);
    flat.max.y = flat.min.y;
    list.quads = {invisible, empty, clipped, flat, Quad(40)};
    UIBatcher batcher;
    batcher.Build(list);
    ASSERT_EQ(batcher.Batches().size(), 1u);
    EXPECT_EQ(batcher.Batches()[0].instanceCount, 1u);
}
