/*
 * Checks textures on the CPU side: decoding and encoding, error messages, generated patterns and
 * the version that marks pixel changes. Rows are stored bottom first while image files run top
 * first, so the tests look at individual corners to catch a missing or doubled flip.
 */
#include "engine/platform/os/ImageFile.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
// Top row first, as in a file: red, green / blue, white.
const std::vector<uint8_t> TOP_FIRST = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
} // namespace

TEST(Texture, DecodedImagesKeepTheirBottomRowFirstForTheGpu)
{
    std::vector<uint8_t> png;
    std::string error;
    // The flag says whether the rows passed in start at the bottom; here they start at the top.
    ASSERT_TRUE(ImageFile::EncodePng(2, 2, TOP_FIRST.data(), false, png, error)) << error;
    auto texture = Texture::FromEncoded(png.data(), png.size(), "Test/Quad", error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->GetPixel(0, 0), Color(0, 0, 1, 1)); // bottom left
    EXPECT_EQ(texture->GetPixel(1, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(texture->GetPixel(0, 1), Color(1, 0, 0, 1)); // top left

    // Written back bottom row first, the file reads as the original picture.
    ASSERT_TRUE(ImageFile::EncodePng(2, 2, texture->Pixels().data(), true, png, error)) << error;
    ImageFile::Image image;
    ASSERT_TRUE(ImageFile::Decode(png.data(), png.size(), image, error)) << error;
    EXPECT_EQ(image.rgba, TOP_FIRST);
}

TEST(Texture, DamagedFilesGiveAClearErrorNamingThem)
{
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    std::string error;
    EXPECT_EQ(Texture::FromEncoded(junk, sizeof(junk), "Textures/Broken", error), nullptr);
    EXPECT_NE(error.find("Textures/Broken"), std::string::npos) << error;
    EXPECT_EQ(Texture::LoadFromFile("no/such/picture.png", error), nullptr);
    // The string is reused, but the first message names another file and cannot satisfy this
    // search.
    EXPECT_NE(error.find("no/such/picture.png"), std::string::npos) << error;
}

TEST(Texture, ProceduralCheckerAndGradient)
{
    // Two cells across 8 pixels make each cell 4 wide. Pixel (4, 0) is one cell over and changes
    // colour; (4, 4) is one over and one up, so it changes back.
    auto checker = Texture::Checker(8, 2, Color(1, 0, 0), Color(0, 0, 1));
    EXPECT_EQ(checker->GetPixel(0, 0), Color(1, 0, 0));
    EXPECT_EQ(checker->GetPixel(4, 0), Color(0, 0, 1));
    EXPECT_EQ(checker->GetPixel(4, 4), Color(1, 0, 0));
    auto ramp = Texture::Gradient(1, 3, Color::Black(), Color::White());
    EXPECT_EQ(ramp->GetPixel(0, 0), Color::Black());
    EXPECT_EQ(ramp->GetPixel(0, 2), Color::White());
    // Halfway is 0.5, which 8-bit channels can only approximate, hence the tolerance.
    EXPECT_NEAR(ramp->GetPixel(0, 1).r, 0.5f, 0.01f);
    EXPECT_EQ(ramp->Wrap(), WrapMode::Clamp);
}

TEST(Texture, PixelEditsReachTheGpuOnlyAfterApply)
{
    Texture t(2, 2);
    // SetPixel alters only the CPU copy; the version moves on Apply, so several edits can go out
    // as one change.
    const uint32_t version = t.Version();
    t.SetPixel(1, 1, Color::Black());
    EXPECT_EQ(t.Version(), version);
    t.Apply();
    EXPECT_NE(t.Version(), version);
    // A 2 x 2 RGBA image needs 16 bytes. The refused call must leave the earlier black pixel in
    // place.
    EXPECT_FALSE(t.SetPixels(std::vector<uint8_t>(3))); // wrong size: refused
    EXPECT_EQ(t.GetPixel(1, 1), Color::Black());
}
