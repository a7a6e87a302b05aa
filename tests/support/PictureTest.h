#pragma once

#include "support/Picture.h"
#include "support/PictureWindow.h"

#include "engine/base/Math.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// The frame of a picture suite: one hidden Width x Height window for the whole suite (opening one per test is
/// slow on a software renderer), each test skipped where none opens and otherwise drawing there. Base is the
/// fixture the suite builds on besides. A suite's own SetUp calls PictureTest::SetUp first and returns when
/// IsSkipped(); its TearDown ends with PictureTest::TearDown.
template <int Width, int Height, class Base = ::testing::Test>
class PictureTest : public Base {
protected:
    static void SetUpTestSuite() { window = std::make_unique<PictureWindow>(Width, Height); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override
    {
        Base::SetUp();
        if (!window->Available())
            GTEST_SKIP() << window->SkipReason();
        window->Attach();
    }
    void TearDown() override
    {
        PictureWindow::Detach();
        Base::TearDown();
    }

    /// Reads back the last frame, which fills the window.
    void Capture()
    {
        ASSERT_TRUE(picture.Capture());
        ASSERT_EQ(picture.width, Width);
        ASSERT_EQ(picture.height, Height);
    }
    /// Reads back the last frame and keeps it next to the test program as `keepAs`, for a person to look at.
    void Capture(const std::string& keepAs)
    {
        ASSERT_NO_FATAL_FAILURE(Capture());
        std::string error;
        EXPECT_TRUE(picture.WritePng(std::string(RUNNER_BINARY_DIR "/") + keepAs, error)) << error;
    }

    Rgb At(int x, int y) const { return picture.At(x, y); }
    Rgb At(Engine::Vector2 point) const { return picture.At(point); }
    /// A point a camera projected (WorldToScreenPoint).
    Rgb At(const Engine::Vector3& screen) const { return picture.At(screen); }

    static inline std::unique_ptr<PictureWindow> window;
    Picture picture;
};
