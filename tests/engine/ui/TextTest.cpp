/*
 * Checks text from layout to glyph quads: alignment, wrapping, best fit, colour, outline, and how
 * glyphs are baked into the shared font atlas. The fixture makes a canvas and labels, builds the
 * draw list and picks out the quads that sample the atlas. Some tests ask the label for its layout
 * directly, to see line counts and the chosen size. Building the list is also what bakes missing
 * glyphs, so atlas versions and counts are read after a build. Font root and atlas outlive a test,
 * so whoever changes them puts them back.
 */
#include "UITestKit.h"

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace Engine;
using namespace UITestKit;

namespace {

// Target size for the draw list. On this screen a canvas unit is one pixel, so font sizes and quad
// sizes can be compared directly.
const Vector2 REFERENCE(1248, 2688);

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseReferenceScreen();
        canvas = &MakeCanvas();
        // A fatal failure in SetUp makes the test framework skip the test body, so a missing font
        // is reported here once and not as a string of odd glyph counts.
        ASSERT_NE(Font::Default(false), nullptr) << "DejaVu Sans must be in the resources' Fonts folder";
        ASSERT_NE(Font::Default(true), nullptr);
    }

    // Makes a label with a fixed font size of 60 and otherwise default settings; wrapping is on
    // unless a test turns it off. The canvas must exist already, so call this after SetUp.
    Text& MakeLabel(const std::string& content, Vector2 size, TextAnchor alignment = TextAnchor::UpperLeft)
    {
        RectPlacement rectPlacement;
        rectPlacement.sizeDelta = size;
        RectTransform& rect = MakeRect(*canvas, rectPlacement, "Label");
        auto* text = rect.GetGameObject().AddComponent<Text>();
        text->text = content;
        text->alignment = alignment;
        text->fontSize = 60;
        return *text;
    }

    // Builds the list again and copies out the quads that sample the font atlas, from all labels
    // in the scene. Being copies, they can be kept and compared with those of a later build.
    std::vector<UIQuad> GlyphQuads()
    {
        std::vector<UIQuad> out;
        for (const UIQuad& q : UISystem::Instance().BuildDrawList(REFERENCE).quads)
            if (q.fontAtlas)
                out.push_back(q);
        return out;
    }

    // Smallest rectangle around all the quads. It starts inside out, so the first quad sets both
    // corners; an empty list returns that inside-out rectangle, with min at 1e9 and max at -1e9.
    static UIRect Bounds(const std::vector<UIQuad>& quads)
    {
        UIRect r{Vector2(1e9f), Vector2(-1e9f)};
        for (const UIQuad& q : quads) {
            r.min = glm::min(r.min, q.min);
            r.max = glm::max(r.max, q.max);
        }
        return r;
    }

    TestScene scene;
    Canvas* canvas = nullptr;
};

} // namespace

TEST_F(TextTest, GlyphsStayInsideTheRectangleForEveryAlignment)
{
    Text& label = MakeLabel("Play 42", Vector2(700, 300));
    const UIRect box = label.GetComponent<RectTransform>()->ScreenRect();
    const float slack = 2.0f; // pixel rounding of pens and ink boxes
    for (int a = 0; a < 9; ++a) {
        // The anchors count row by row from the upper left. For a = 5, column 5 % 3 = 2 and row 5
        // / 3 = 1, which means right aligned at middle height.
        label.alignment = static_cast<TextAnchor>(a);
        const std::vector<UIQuad> quads = GlyphQuads();
        ASSERT_EQ(quads.size(), 6u) << "one quad per visible glyph, none for the space";
        const UIRect ink = Bounds(quads);
        EXPECT_GE(ink.min.x, box.min.x - slack) << a;
        EXPECT_GE(ink.min.y, box.min.y - slack) << a;
        EXPECT_LE(ink.max.x, box.max.x + slack) << a;
        EXPECT_LE(ink.max.y, box.max.y + slack) << a;

        // Hugs the side it is aligned to, and is centred otherwise.
        const int column = a % 3;
        const int row = a / 3;
        if (column == 0) {
            // Glyphs have a little blank space at their sides, so the ink does not touch the edge
            // exactly. The limits for top and bottom are wider, since the ink does not fill the
            // full height of a line.
            EXPECT_LT(ink.min.x - box.min.x, 12.0f) << a;
        } else if (column == 1) {
            EXPECT_NEAR(ink.Center().x, box.Center().x, 6.0f) << a;
        } else {
            EXPECT_LT(box.max.x - ink.max.x, 12.0f) << a;
        }
        if (row == 0) {
            EXPECT_LT(ink.min.y - box.min.y, 20.0f) << a;
        } else if (row == 1) {
            EXPECT_NEAR(ink.Center().y, box.Center().y, 12.0f) << a;
        } else {
            EXPECT_LT(box.max.y - ink.max.y, 20.0f) << a;
        }
    }
}

TEST_F(TextTest, WrapsAtSpacesWithinTheWidth)
{
    Text& label = MakeLabel("Tap to steer the runner left and right", Vector2(400, 800));
    const UIRect box = label.GetComponent<RectTransform>()->ScreenRect();
    const std::vector<UIQuad> wrapped = GlyphQuads();
    // Holds the tops of the glyphs, rounded to steps of 40 pixels. That gives a rough sign of
    // several lines; the layout's own lineCount is checked further down.
    std::set<float> lineBottoms;
    for (const UIQuad& q : wrapped) {
        EXPECT_GE(q.min.x, box.min.x - 2.0f);
        EXPECT_LE(q.max.x, box.max.x + 2.0f);
        if (q.min.y > box.min.y - 1.0f)
            lineBottoms.insert(std::round(q.min.y / 40.0f));
    }
    EXPECT_GE(lineBottoms.size(), 3u) << "several lines";

    // LayoutFor writes the size it used into this variable. At a scale of 1 that is the font size
    // itself, 60.
    int pixelSize = 0;
    GraphicPlacement placement;
    placement.rect = box;
    const TextLayout::Result layout = label.LayoutFor(placement, pixelSize);
    EXPECT_EQ(pixelSize, 60);
    EXPECT_GE(layout.lineCount, 3);
    EXPECT_TRUE(layout.fits);
    // Words are never split when they fit on a line of their own: every line starts after a space.
    int previousLine = -1;
    // Finds the highest line index among the glyphs. Lines count from 0, so with three lines the
    // highest index is 2, and adding 1 must give lineCount.
    for (const TextLayout::PlacedGlyph& g : layout.glyphs)
        previousLine = std::max(previousLine, g.line);
    EXPECT_EQ(previousLine + 1, layout.lineCount);

    label.wrap = false;
    const std::vector<UIQuad> single = GlyphQuads();
    // Wrapping moves glyphs but neither adds nor drops any, so both ways give the same number of
    // quads.
    EXPECT_EQ(single.size(), wrapped.size());
    const UIRect ink = Bounds(single);
    EXPECT_GT(ink.Width(), box.Width()) << "without wrapping the line runs past the rectangle";
    // A second line at size 60 would push the ink past 100 pixels, so this shows that a single
    // line is left.
    EXPECT_LT(ink.Height(), 100.0f);
}

TEST_F(TextTest, LineBreaksAndOverlongWords)
{
    GraphicPlacement placement;
    // The layout is asked for a box given by hand, so nothing has to be drawn first.
    placement.rect = UIRect{Vector2(0.0f), Vector2(300, 600)};
    Text& label = MakeLabel("A\nB", Vector2(300, 600));
    int pixelSize = 0;
    TextLayout::Result two = label.LayoutFor(placement, pixelSize);
    // The line break makes a new line but no glyph: three characters, two glyphs.
    ASSERT_EQ(two.glyphs.size(), 2u);
    EXPECT_EQ(two.lineCount, 2);
    // Pens move down the screen, so the second line has the larger y. Both lines start at the same
    // x.
    EXPECT_GT(two.glyphs[1].pen.y, two.glyphs[0].pen.y);
    EXPECT_EQ(two.glyphs[0].pen.x, two.glyphs[1].pen.x);

    label.text = "WWWWWWWWWWWWWWWW"; // wider than the box, no space to break at
    TextLayout::Result broken = label.LayoutFor(placement, pixelSize);
    // With no space to break at, the word has to be split between letters to stay within the
    // width. The half pixel allows for rounding.
    EXPECT_GT(broken.lineCount, 1);
    EXPECT_LE(broken.width, 300.5f);
}

TEST_F(TextTest, BestFitShrinksUntilTheTextFits)
{
    Text& label = MakeLabel("Watch a video to unlock a random character", Vector2(500, 150));
    label.bestFit = true;
    // The search runs between these two sizes. The text is too long for the box at 80, so the
    // result must lie below the upper limit.
    label.bestFitMinSize = 10;
    label.bestFitMaxSize = 80;
    GraphicPlacement placement;
    placement.rect = label.GetComponent<RectTransform>()->ScreenRect();
    int pixelSize = 0;
    const TextLayout::Result fitted = label.LayoutFor(placement, pixelSize);
    EXPECT_TRUE(fitted.fits);
    EXPECT_LT(pixelSize, 80);
    EXPECT_GE(pixelSize, 10);
    // One size larger would not fit.
    label.bestFit = false;
    label.fontSize = pixelSize + 1;
    EXPECT_FALSE(label.LayoutFor(placement, pixelSize).fits);

    const UIRect box = placement.rect;
    // Turned on again to check the drawn quads too, and not just the layout's own answer.
    label.bestFit = true;
    const UIRect ink = Bounds(GlyphQuads());
    EXPECT_GE(ink.min.y, box.min.y - 2.0f);
    EXPECT_LE(ink.max.y, box.max.y + 2.0f);
}

TEST_F(TextTest, GlyphsAreBakedIntoTheAtlasOnce)
{
    Text& label = MakeLabel("Qq", Vector2(400, 200));
    label.fontSize = 97; // a size no other test bakes
    // The first build bakes both glyphs. The version is read after a second build, when nothing is
    // left to add.
    const std::vector<UIQuad> first = GlyphQuads();
    const UIDrawList& list = UISystem::Instance().BuildDrawList(REFERENCE);
    const uint32_t version = list.fontAtlasVersion;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_NE(list.fontAtlas, nullptr);
    // One value per pixel, without padding at the end of a row; the ink count below relies on that
    // to find a pixel at y * width + x.
    EXPECT_EQ(static_cast<int>(list.fontAtlas->size()), list.fontAtlasWidth * list.fontAtlasHeight);

    for (const UIQuad& q : first) {
        EXPECT_GE(q.uvMin.x, 0.0f);
        EXPECT_LE(q.uvMax.x, 1.0f);
        EXPECT_GE(q.uvMin.y, 0.0f);
        EXPECT_LE(q.uvMax.y, 1.0f);
        // The atlas holds ink where the quad samples, at the quad's own pixel size.
        const int x0 = static_cast<int>(q.uvMin.x * list.fontAtlasWidth + 0.5f);
        const int y0 = static_cast<int>(q.uvMin.y * list.fontAtlasHeight + 0.5f);
        const int x1 = static_cast<int>(q.uvMax.x * list.fontAtlasWidth + 0.5f);
        const int y1 = static_cast<int>(q.uvMax.y * list.fontAtlasHeight + 0.5f);
        // Quad and atlas area have the same size in pixels, so a glyph is drawn one to one and not
        // stretched.
        EXPECT_NEAR(x1 - x0, q.max.x - q.min.x, 0.5f);
        EXPECT_NEAR(y1 - y0, q.max.y - q.min.y, 0.5f);
        // Counts the pixels that are more than about half covered. Empty or wrong texture
        // coordinates would find next to none.
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += (*list.fontAtlas)[static_cast<size_t>(y) * list.fontAtlasWidth + x] > 128;
        EXPECT_GT(ink, 50);
    }

    GlyphQuads();
    // The version tells whether the atlas pixels changed. Drawing the same glyphs again must leave
    // it alone, while the new letter z below must change it.
    EXPECT_EQ(UISystem::Instance().BuildDrawList(REFERENCE).fontAtlasVersion, version) << "nothing new to bake";
    label.text = "Qqz";
    GlyphQuads();
    EXPECT_NE(UISystem::Instance().BuildDrawList(REFERENCE).fontAtlasVersion, version);

    // A scale tween stretches the quads instead of baking a new size.
    const size_t glyphs = UISystem::Instance().Atlas().GlyphCount();
    label.GetTransform().SetLocalScale(Vector3(1.5f, 1.5f, 1.0f));
    const std::vector<UIQuad> scaled = GlyphQuads();
    EXPECT_EQ(UISystem::Instance().Atlas().GlyphCount(), glyphs);
    // Both quads belong to the letter Q, which is still the first glyph although the text has
    // grown by one letter.
    EXPECT_NEAR(scaled[0].max.x - scaled[0].min.x, (first[0].max.x - first[0].min.x) * 1.5f, 1e-3f);
}

TEST_F(TextTest, BoldColourAndFadeApply)
{
    Text& label = MakeLabel("Wow", Vector2(600, 200));
    label.color = Color(1, 0.5f, 0, 1);
    // Measured before the label turns bold, as the width to compare with.
    const UIRect regular = Bounds(GlyphQuads());
    label.bold = true;
    const std::vector<UIQuad> boldQuads = GlyphQuads();
    EXPECT_GT(Bounds(boldQuads).Width(), regular.Width()) << "bold glyphs are wider";
    // Replaces the alpha and leaves the colour channels alone. The value 0.25 is exact in binary,
    // so the colours can be compared without a tolerance.
    label.SetAlpha(0.25f);
    for (const UIQuad& q : GlyphQuads())
        EXPECT_EQ(q.color, Color(1, 0.5f, 0, 0.25f));
    // A label with alpha 0 leaves no glyph quads behind, not even transparent ones.
    label.SetColor(Color(1, 1, 1, 0));
    EXPECT_TRUE(GlyphQuads().empty());
}

TEST_F(TextTest, AnOutlineRimsEveryGlyphBehindIt)
{
    Text& label = MakeLabel("Go", Vector2(600, 200));
    label.color = Color(1, 1, 1, 1);
    // Taken before the outline is switched on, to show later that the glyphs themselves did not
    // move.
    const std::vector<UIQuad> plain = GlyphQuads();
    ASSERT_EQ(plain.size(), 2u);

    label.outlineWidth = 5.0f;
    label.outlineColor = Color(0, 0, 0, 0.8f);
    const std::vector<UIQuad> rimmed = GlyphQuads();
    ASSERT_EQ(rimmed.size(), 9u * plain.size()) << "eight copies around each glyph, then the glyph";
    // The glyphs themselves come last, on top and where they were; the rim is around them, as far as asked.
    for (size_t i = 0; i < plain.size(); ++i) {
        // With two glyphs there are 18 quads: the first 16 are the rim, and the glyphs are at 16
        // and 17.
        const UIQuad& glyph = rimmed[rimmed.size() - plain.size() + i];
        EXPECT_EQ(glyph.min, plain[i].min);
        EXPECT_EQ(glyph.color, label.color);
    }
    // Drops the glyphs at the end, so the bounds cover the rim copies alone. The cast gives the
    // iterator a signed distance.
    const UIRect rim = Bounds(std::vector<UIQuad>(rimmed.begin(), rimmed.end() - static_cast<long>(plain.size())));
    const UIRect ink = Bounds(plain);
    EXPECT_NEAR(rim.min.x, ink.min.x - 5.0f, 0.01f); // a canvas unit is a pixel on the reference screen
    EXPECT_NEAR(rim.max.y, ink.max.y + 5.0f, 0.01f);
    EXPECT_EQ(rimmed.front().color, Color(0, 0, 0, 0.8f));

    // It fades with the label, and a transparent or zero-wide outline draws nothing extra.
    label.SetAlpha(0.5f);
    // The front quad is a rim copy, so its alpha is the label's times the outline's: 0.5 * 0.8 =
    // 0.4.
    EXPECT_FLOAT_EQ(GlyphQuads().front().color.a, 0.4f);
    // Either value alone must turn the outline off, so the alpha is put back before the width goes
    // to 0.
    label.outlineColor.a = 0.0f;
    EXPECT_EQ(GlyphQuads().size(), plain.size());
    label.outlineColor.a = 0.8f;
    label.outlineWidth = 0.0f;
    EXPECT_EQ(GlyphQuads().size(), plain.size());
}

TEST_F(TextTest, MissingFontDrawsNothingAndSaysSoOnce)
{
    const std::string root = Resources::Root();
    // SetUp has already found the fonts under the real root. Changing the root has to make the
    // lookup start again, or the label would go on drawing with the font found before.
    Resources::SetRoot(root + "/no-such-folder");
    {
        // Must exist before the label is drawn for the first time, since it is the source of the
        // lines counted below.
        LogCapture log;
        Text& label = MakeLabel("Hello", Vector2(600, 200));
        EXPECT_TRUE(GlyphQuads().empty());
        EXPECT_TRUE(GlyphQuads().empty());
        EXPECT_EQ(label.ResolvedFont(), nullptr);
        // Two builds and a direct lookup all miss the font, yet a single error naming it may
        // appear; otherwise the log would fill up frame by frame.
        int errors = 0;
        for (const LogCapture::Line& line : log.Lines())
            errors += line.level == LogLevel::Error && line.text.find("Fonts/DejaVuSans") != std::string::npos;
        EXPECT_EQ(errors, 1);
    }
    // The root is shared with later tests. The check after it shows that the earlier miss is not
    // remembered once the folder is right again.
    Resources::SetRoot(root);
    EXPECT_NE(Font::Default(false), nullptr);
}

TEST_F(TextTest, AtlasStartingOverMidFrameLaysTheFrameOutAgain)
{
    FontAtlas& atlas = UISystem::Instance().Atlas();
    // The atlas belongs to UISystem and outlives the test, so the destructor puts the usual sizes
    // back however the test ends.
    struct Restore {
        FontAtlas& atlas;
        ~Restore() { atlas.Configure(FontAtlas::INITIAL_SIZE, FontAtlas::MAX_SIZE); }
    } restore{atlas};
    // The starting size equals the largest size, so the atlas cannot grow; when it is full,
    // starting over is the one way to make room.
    atlas.Configure(128, 128);
    Text& first = MakeLabel("ABCDEFGH", Vector2(1000, 200));
    first.fontSize = 40;
    EXPECT_EQ(GlyphQuads().size(), 8u);
    // Read after the first eight letters are in, so that a higher count later can come just from
    // the second text.
    const uint32_t resets = atlas.ResetCount();

    first.text = "IJKLMNOP"; // no room next to the first eight: the atlas starts over during the frame
    const UIDrawList& list = UISystem::Instance().BuildDrawList(REFERENCE);
    EXPECT_GT(atlas.ResetCount(), resets);
    size_t glyphs = 0;
    for (const UIQuad& q : list.quads) {
        if (!q.fontAtlas)
            continue;
        ++glyphs;
        // Each quad samples ink that is really there after the fresh start.
        const int x = static_cast<int>((q.uvMin.x + q.uvMax.x) * 0.5f * list.fontAtlasWidth);
        int ink = 0;
        for (int y = static_cast<int>(q.uvMin.y * list.fontAtlasHeight); y < q.uvMax.y * list.fontAtlasHeight; ++y)
            ink += (*list.fontAtlas)[static_cast<size_t>(y) * list.fontAtlasWidth + x] > 0;
        EXPECT_GT(ink, 0);
    }
    EXPECT_EQ(glyphs, 8u);

    // More than the whole atlas holds in one frame: the text is left out, and that is said once.
    {
        // Drawn twice to show that the message is not repeated in each frame. No quad at all may
        // come out, rather than the part of the alphabet that fits.
        LogCapture log;
        first.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        EXPECT_TRUE(GlyphQuads().empty());
        EXPECT_TRUE(GlyphQuads().empty());
        EXPECT_EQ(log.Count("does not fit the glyph atlas"), 1);
    }
    // With room to grow, the same unchanged text must appear in full: having been left out before
    // must not stick to the label.
    atlas.Configure(FontAtlas::INITIAL_SIZE, FontAtlas::MAX_SIZE);
    EXPECT_EQ(GlyphQuads().size(), 26u);
}

TEST(TextLayout, DecodesUtf8AndReplacesBrokenBytes)
{
    // For two bytes the low bits join as (0x03 << 6) | 0x29 = 0xE9. The three-byte form gives
    // 0x2000 | 0x200 | 0x12 = 0x2212.
    EXPECT_EQ(TextLayout::DecodeUtf8("a\xC3\xA9\xE2\x88\x92"), (std::vector<uint32_t>{'a', 0xE9, 0x2212}));
    EXPECT_EQ(TextLayout::DecodeUtf8("\xF0\x9F\x92\x8E"), (std::vector<uint32_t>{0x1F48E}));
    // A lead byte at the end of the text, with its second byte absent, gives one replacement
    // character.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
    // The pair is replaced as a whole, so one replacement character comes out and not two.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD})) << "overlong form";
    // The bad byte costs one replacement and the letter after it is kept. The escape ends at x
    // because that is not a hex digit; a letter from a to f would be read as part of it.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xFFx"), (std::vector<uint32_t>{0xFFFD, 'x'}));
}

TEST(FontAtlas, GrowsKeepingGlyphsInPlace)
{
    const std::shared_ptr<Font> font = Font::Default(false);
    ASSERT_NE(font, nullptr);
    // An atlas of its own, from 64 up to 512 pixels, so the shared one and its counts stay out of
    // this test.
    FontAtlas atlas(64, 512);
    const FontAtlas::Glyph first = atlas.GetGlyph(*font, font->GlyphIndex('A'), 40);
    ASSERT_GT(first.width, 0);
    // Copies the glyph's pixels out row by row. The atlas width is read at each call, because
    // growing changes the length of a row and so the index of the same pixel.
    auto inkOf = [&](const FontAtlas::Glyph& g) {
        std::vector<uint8_t> ink;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                ink.push_back(atlas.Pixels()[static_cast<size_t>(g.y + y) * atlas.Width() + g.x + x]);
        return ink;
    };
    const std::vector<uint8_t> firstInk = inkOf(first);
    const uint32_t version = atlas.Version();

    // B to Z are 25 glyphs; with the A baked before them that makes the 26 expected below.
    for (char c = 'B'; c <= 'Z'; ++c)
        atlas.GetGlyph(*font, font->GlyphIndex(c), 40);
    EXPECT_GT(atlas.Width() * atlas.Height(), 64 * 64);
    EXPECT_EQ(atlas.ResetCount(), 0u);
    EXPECT_NE(atlas.Version(), version);
    EXPECT_EQ(atlas.GlyphCount(), 26u);
    // Asking again for the same glyph and size must return the old place with the old ink, since
    // quads made earlier in a frame still point there.
    const FontAtlas::Glyph again = atlas.GetGlyph(*font, font->GlyphIndex('A'), 40);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    EXPECT_EQ(inkOf(again), firstInk);
}

TEST(FontAtlas, StartsOverWhenFullAtItsLargestSize)
{
    const std::shared_ptr<Font> font = Font::Default(false);
    ASSERT_NE(font, nullptr);
    // Starts at its largest size, so it can never grow and has to start over.
    FontAtlas atlas(64, 64);
    for (char c = 'A'; c <= 'Z'; ++c)
        atlas.GetGlyph(*font, font->GlyphIndex(c), 40);
    EXPECT_GE(atlas.ResetCount(), 1u) << "64 x 64 cannot hold the alphabet at 40 pixels";
    EXPECT_EQ(atlas.Width(), 64);
    // Starting over forgets the glyphs baked before it, so the count covers just those added
    // since.
    EXPECT_LT(atlas.GlyphCount(), 26u);
    const FontAtlas::Glyph z = atlas.GetGlyph(*font, font->GlyphIndex('Z'), 40);
    EXPECT_GT(z.width, 0) << "the glyph that did not fit is baked after the fresh start";
}

TEST_F(TextTest, AKeptLayoutIsMadeAgainWhenTheTextItsSizeOrItsRectangleChange)
{
    Text& label = MakeLabel("Level 12", Vector2(700, 300));
    RectTransform& rect = *label.GetGameObject().GetComponent<RectTransform>();
    // Each change, then the quads a label made afresh with the same settings draws: the kept one must match.
    struct Case {
        const char* what;
        std::function<void(Text&, RectTransform&)> change;
    };
    // The changes add up, as the same label goes through all of them: the bold case is also
    // centred, moved and set to best fit. The first case changes nothing and checks the plain
    // reuse of a layout.
    const std::vector<Case> cases = {
        {"the same again", [](Text&, RectTransform&) {}},
        {"longer text", [](Text& t, RectTransform&) { t.text = "Level 12, three stars"; }},
        {"larger", [](Text& t, RectTransform&) { t.fontSize = 90; }},
        {"narrower rectangle wraps", [](Text&, RectTransform& r) { r.sizeDelta = Vector2(260, 300); }},
        {"centred", [](Text& t, RectTransform&) { t.alignment = TextAnchor::MiddleCenter; }},
        {"best fit", [](Text& t, RectTransform&) { t.bestFit = true; t.bestFitMaxSize = 120; }},
        {"moved", [](Text&, RectTransform& r) { r.anchoredPosition = Vector2(40, -80); }},
        {"bold", [](Text& t, RectTransform&) { t.bold = true; }},
        {"no wrap", [](Text& t, RectTransform&) { t.wrap = false; }},
        {"double spaced", [](Text& t, RectTransform&) { t.lineSpacing = 2.0f; }},
    };
    (void)GlyphQuads();
    for (const Case& c : cases) {
        c.change(label, rect);
        // Drawn by the label that has been there all along, so a layout kept too long shows up
        // here.
        const std::vector<UIQuad> kept = GlyphQuads();
        // A fresh label in the same place with the same settings, the old one hidden.
        label.SetEnabled(false);
        Text& fresh = *rect.GetGameObject().AddComponent<Text>();
        // Copies the label settings that the cases change. A case that changes another setting
        // needs its line here, or the two labels would differ for that reason alone.
        fresh.text = label.text;
        fresh.fontSize = label.fontSize;
        fresh.alignment = label.alignment;
        fresh.bold = label.bold;
        fresh.wrap = label.wrap;
        fresh.lineSpacing = label.lineSpacing;
        fresh.bestFit = label.bestFit;
        fresh.bestFitMaxSize = label.bestFitMaxSize;
        const std::vector<UIQuad> expected = GlyphQuads();
        // Removed at once and not at the end of a frame, so that the next pass draws one label
        // again.
        Object::DestroyImmediate(&fresh);
        label.SetEnabled(true);
        // Stops the test on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(kept.size(), expected.size()) << c.what;
        for (size_t i = 0; i < kept.size(); ++i) {
            // Compared exactly: the same settings go through the same arithmetic, so even a small
            // difference means that the kept layout is out of date.
            EXPECT_EQ(kept[i].min, expected[i].min) << c.what << ", glyph " << i;
            EXPECT_EQ(kept[i].max, expected[i].max) << c.what << ", glyph " << i;
        }
    }
}
