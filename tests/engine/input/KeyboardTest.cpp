/*
 * Drives the keyboard through simulated key events and checks the per-frame key state and the
 * buttons that answer to shortcut keys. Events wait in a queue until scene.Step runs a frame, so
 * each check follows the step that applies its event. The shortcut test builds on one running
 * count of clicks, so its sections depend on their order.
 */
#include "../ui/UITestKit.h"

#include "engine/input/Input.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace UITestKit;

TEST(Input, KeyStateFollowsTheFrames)
{
    TestScene scene;
    Input::SimulateKey(Key::Space, true);
    EXPECT_FALSE(Input::GetKey(Key::Space)) << "applied at the next input stage";
    scene.Step();
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    scene.Step();
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    Input::SimulateKey(Key::Space, true); // the window's key repeat
    scene.Step();
    // A repeated press of a key already held is no new press, so only the first frame reports it
    // as down.
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    Input::SimulateKey(Key::Space, false);
    scene.Step();
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    scene.Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));

    // Down and up between two frames: both seen in one frame.
    Input::SimulateKey(Key::Escape, true);
    Input::SimulateKey(Key::Escape, false);
    scene.Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));

    // Nothing survives an engine reset.
    Input::SimulateKey(Key::D, true);
    scene.Step();
    Application::Instance().ResetEngine();
    EXPECT_FALSE(Input::GetKey(Key::D));
}

TEST(Input, ShortcutKeysPressTheScreensButtons)
{
    TestScene scene;
    UseReferenceScreen();
    Canvas& canvas = MakeCanvas();
    int plays = 0, backs = 0, others = 0;
    Button& play = MakeButton(canvas, Vector2(0, -800), Vector2(400, 150), "Play");
    play.keyboardShortcut = ButtonShortcut::Submit;
    play.onClick.Subscribe(&play, [&] { ++plays; });
    Button& back = MakeButton(canvas, Vector2(-500, 1200), Vector2(120, 120), "Back");
    back.keyboardShortcut = ButtonShortcut::Cancel;
    back.onClick.Subscribe(&back, [&] { ++backs; });
    Button& other = MakeButton(canvas, Vector2(0, 0), Vector2(400, 150), "Other");
    other.onClick.Subscribe(&other, [&] { ++others; });

    // Press and release are queued before a single step, so a shortcut must react to the press
    // even though the key is already up when the frame ends.
    auto tapKey = [&](Key key) {
        Input::SimulateKey(key, true);
        Input::SimulateKey(key, false);
        scene.Step();
    };
    tapKey(Key::Space);
    EXPECT_EQ(plays, 1);
    // Space and Enter both count as Submit.
    tapKey(Key::Enter);
    EXPECT_EQ(plays, 2);
    tapKey(Key::Escape);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(others, 0);

    // Held Space with key repeat presses once.
    Input::SimulateKey(Key::Space, true);
    scene.Step();
    Input::SimulateKey(Key::Space, true);
    scene.Step();
    Input::SimulateKey(Key::Space, false);
    scene.Step();
    // Two taps gave 2 and the held key adds one, however many repeats arrive.
    EXPECT_EQ(plays, 3);

    // Not when the button cannot be pressed, or a panel covers it (a shop opened over the home screen).
    play.SetInteractable(false);
    tapKey(Key::Space);
    EXPECT_EQ(plays, 3);
    play.SetInteractable(true);
    Canvas& shop = MakeCanvas(1, "Shop");
    // The shop has no Submit button at this point; its background image alone is enough to keep
    // the covered Play button from answering.
    MakeImage(shop, Vector2(0.0f), Vector2(1248, 2688), "ShopBackground");
    tapKey(Key::Space);
    EXPECT_EQ(plays, 3);

    // The shop's own back button answers Escape, not the one under it.
    Button& shopBack = MakeButton(shop, Vector2(500, 1200), Vector2(120, 120), "ShopBack");
    shopBack.keyboardShortcut = ButtonShortcut::Cancel;
    int shopBacks = 0;
    shopBack.onClick.Subscribe(&shopBack, [&] { ++shopBacks; });
    tapKey(Key::Escape);
    EXPECT_EQ(shopBacks, 1);
    // Still 1 from the earlier tap: one key press reaches one Cancel button, the uncovered one.
    EXPECT_EQ(backs, 1);

    // With the cover gone the same shortcut works again, without the Play button being touched.
    shop.GetGameObject().SetActive(false);
    tapKey(Key::Space);
    EXPECT_EQ(plays, 4);
}
