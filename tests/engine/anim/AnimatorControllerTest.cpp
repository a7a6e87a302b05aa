/*
 * Tests three ways of getting an AnimatorController: Load from fixture files, FromJson on inline
 * text, and building one in code followed by Validate. Load reports failures through the log, so
 * its test captures log lines, while the other two hand back an error string. The refusal tests
 * are tables whose rows break a rule and list text that the message must contain.
 */
#include "engine/anim/AnimatorController.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

using namespace Engine;

namespace {

const std::string FIXTURES = std::string(RUNNER_TEST_FIXTURES_DIR) + "/anim";

// Load keeps controllers and clips in caches that outlive a test. Clearing both before and after
// makes each test read its files anew and leaves nothing behind for the next one.
class AnimatorControllerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimatorController::ClearCache();
        AnimationClip::ClearCache();
    }
    void TearDown() override
    {
        AnimatorController::ClearCache();
        AnimationClip::ClearCache();
    }
};

// Expects the text to be refused and returns the message. The file name only labels the errors, as
// the content comes from the text; FIXTURES is the root for clips that a state names by path.
// Non-fatal checks are used because GoogleTest's ASSERT macros cannot return from a function that
// has a result.
std::string FromJsonError(const char* text)
{
    std::string error;
    EXPECT_EQ(AnimatorController::FromJson(nlohmann::json::parse(text), "Animations/Fox.json", error, FIXTURES),
              nullptr)
        << text;
    return error;
}

} // namespace

TEST_F(AnimatorControllerFiles, ReadsParametersStatesTransitionsAndClips)
{
    const auto controller = AnimatorController::Load("Runner", FIXTURES);
    // Fatal, because the lines that follow go through the pointer. The size assertions below
    // protect the indexing in the same way.
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->name, "Runner");

    ASSERT_EQ(controller->Parameters().size(), 4u);
    // Parameters are looked up by position, so reordering them in the Runner fixture breaks these
    // checks.
    const AnimatorParameter& fast = controller->Parameters()[1];
    EXPECT_EQ(fast.type, AnimatorParameterType::Bool);
    EXPECT_TRUE(fast.defaultBool);
    EXPECT_FLOAT_EQ(controller->Parameters()[2].defaultFloat, 0.5f);
    EXPECT_EQ(controller->Parameters()[3].type, AnimatorParameterType::Trigger);

    ASSERT_EQ(controller->States().size(), 4u);
    // Compared with a looked-up index, so the test does not depend on where Idle stands among the
    // states.
    EXPECT_EQ(controller->DefaultStateIndex(), controller->FindState("Idle"));
    const AnimatorState& run = controller->States()[static_cast<size_t>(controller->FindState("Run"))];
    EXPECT_FLOAT_EQ(run.speed, 1.5f);
    ASSERT_NE(run.clip, nullptr);
    EXPECT_EQ(run.clip->name, "Run"); // inline clips take their state's name
    EXPECT_TRUE(run.clip->looping);
    ASSERT_EQ(run.clip->Events().size(), 2u);
    EXPECT_FLOAT_EQ(run.clip->Events()[0].time, 0.15f); // kept in time order, whatever the file's order
    ASSERT_EQ(run.clip->Tracks().size(), 2u);
    EXPECT_EQ(run.clip->Tracks()[0].path, "Body/LegL");
    EXPECT_EQ(run.clip->Tracks()[0].property, AnimatedProperty::LocalEulerX);
    EXPECT_NEAR(run.clip->Tracks()[0].curve.Evaluate(0.15f), 0.0f, 1e-4f);
    EXPECT_EQ(run.clip->Tracks()[1].path, "");

    // Hop takes its clip from the file Clips/Hop, as the sharing test below shows; the clip's name
    // leaves out the folder.
    const AnimatorState& hop = controller->States()[static_cast<size_t>(controller->FindState("Hop"))];
    ASSERT_NE(hop.clip, nullptr);
    EXPECT_EQ(hop.clip->name, "Hop");
    EXPECT_FALSE(hop.clip->looping);
    EXPECT_EQ(hop.clip->Tracks()[0].property, AnimatedProperty::Active);
    // A state may have no clip, and the controller still loads.
    EXPECT_EQ(controller->States()[static_cast<size_t>(controller->FindState("Cheer"))].clip, nullptr);

    ASSERT_EQ(controller->Transitions().size(), 4u);
    // Transitions are also taken by position. This one needs both of its conditions: a bool that
    // is off and a float below 0.1.
    const AnimatorTransition& toIdle = controller->Transitions()[1];
    ASSERT_EQ(toIdle.conditions.size(), 2u);
    EXPECT_EQ(toIdle.conditions[0].mode, AnimatorConditionMode::IfNot);
    EXPECT_EQ(toIdle.conditions[1].mode, AnimatorConditionMode::Less);
    EXPECT_FLOAT_EQ(toIdle.conditions[1].threshold, 0.1f);
    // A transition from any state could also start in its own target, so permission to do that is
    // a separate flag.
    const AnimatorTransition& cheer = controller->Transitions()[2];
    EXPECT_TRUE(cheer.IsFromAnyState());
    EXPECT_TRUE(cheer.canTransitionToSelf);
    const AnimatorTransition& toHop = controller->Transitions()[3];
    EXPECT_TRUE(toHop.hasExitTime);
    EXPECT_FLOAT_EQ(toHop.exitTime, 0.9f);
    // Having an exit time is stored apart from its value, so a transition without one is not
    // mistaken for one that leaves at time 0.
    EXPECT_FALSE(controller->Transitions()[0].hasExitTime);
    EXPECT_FLOAT_EQ(controller->Transitions()[0].duration, 0.1f);
}

TEST_F(AnimatorControllerFiles, LoadsOnceAndSharesClipFiles)
{
    const auto first = AnimatorController::Load("Runner", FIXTURES);
    const auto second = AnimatorController::Load("Runner", FIXTURES);
    ASSERT_NE(first, nullptr);
    // Compares pointers, not contents: the second load must return the very same object.
    EXPECT_EQ(first, second);
    // The clip is requested on its own after the controller has loaded it, and must be the object
    // the state already holds.
    const auto hop = AnimationClip::Load("Clips/Hop", FIXTURES);
    EXPECT_EQ(first->States()[static_cast<size_t>(first->FindState("Hop"))].clip, hop);
}

TEST_F(AnimatorControllerFiles, BadFilesAnswerNoneWithAnErrorNamingFileAndPlace)
{
    struct Case {
        const char* path;
        std::vector<std::string> words;
    };
    // The rows fail at different depths: no file, text that is not JSON, and a controller whose
    // clip file is bad. The last must name both places, the state that asks for the clip and the
    // event inside the clip.
    const Case cases[] = {
        {"Missing", {"Cannot load animation controller \"Missing\"", "Missing.json", "cannot be read"}},
        {"Broken", {"Broken.json", "not valid JSON", "line 3"}},
        {"UsesBadClip",
         {"UsesBadClip.json: at /states/0/clip", "Clips/BadEvent.json: at /events/0/time", "outside the clip"}},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the errors of one file from satisfying the words
        // expected of the next.
        LogCapture log;
        EXPECT_EQ(AnimatorController::Load(c.path, FIXTURES), nullptr) << c.path;
        std::string errors;
        // Lines of other levels are left out, so a message logged as a mere warning would fail the
        // test.
        for (const LogCapture::Line& line : log.Lines())
            if (line.level == LogLevel::Error)
                errors += line.text + "\n";
        for (const std::string& word : c.words)
            EXPECT_NE(errors.find(word), std::string::npos) << c.path << ": " << word << "\n" << errors;
    }
}

TEST(AnimatorControllerJson, RefusedContentNamesTheJsonLocation)
{
    LogCapture log; // the file system's own line about the missing clip file
    // A fragment to be placed between "{" and "states", hence the trailing comma. It declares one
    // bool, one trigger and one float, so the condition rows can misuse each kind.
    const std::string p = R"("parameters": [{"name": "Run", "type": "bool"}, {"name": "Go", "type": "trigger"},
                                           {"name": "Speed", "type": "float"}], )";
    // A row holds the JSON, the location and a fragment of the message. Rows about unknown states
    // still give an exit time, so that the missing state is the fault and not a transition without
    // conditions. A fault in the document as a whole is reported at "/".
    const std::string cases[][3] = {
        {R"({"states": []})", "/states", "at least one state"},
        {R"({"parameters": []})", "/", "needs \"states\""},
        {R"({"states": [{"name": "A"}], "layers": 1})", "/layers", "unknown field \"layers\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name", "declared twice"},
        {R"({"states": [{"name": "AnyState"}]})", "/states/0/name", "reserved"},
        {R"({"states": [{"name": "A", "clip": 3}]})", "/states/0/clip", "resource path"},
        {R"({"states": [{"name": "A", "clip": "Clips/Nope"}]})", "/states/0/clip", "Clips/Nope.json: the file cannot be read"},
        {R"({"states": [{"name": "A", "clip": {"loop": true}}]})", "/states/0/clip", "needs \"duration\""},
        {R"({"states": [{"name": "A", "clip": {"duration": 1, "tracks": [{"property": "colour", "curve": 1}]}}]})",
         "/states/0/clip/tracks/0/property", "unknown property \"colour\""},
        {R"({"states": [{"name": "A", "clip": {"duration": 1, "events": [{"time": 0.5}]}}]})",
         "/states/0/clip/events/0", "\"function\""},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "/defaultState", "unknown state \"B\""},
        {R"({"parameters": [{"name": "X", "type": "int"}], "states": [{"name": "A"}]})", "/parameters/0/type",
         "unknown parameter type \"int\""},
        {R"({"parameters": [{"name": "X", "type": "trigger", "default": true}], "states": [{"name": "A"}]})",
         "/parameters/0/default", "no default"},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "/transitions/0/to", "unknown state \"B\" (states: A)"},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "Z", "to": "A", "exitTime": 1}]})",
         "/transitions/0/from", "unknown state \"Z\""},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "/transitions/0",
         "conditions or an exit time"},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "AnyState", "to": "A",
            "conditions": [{"parameter": "Walk"}]}]})",
         "/transitions/0/conditions/0/parameter", "unknown parameter \"Walk\" (parameters: Run, Go, Speed)"},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "Run"}]}]})",
         "/transitions/0/conditions/0", "needs \"value\""},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "Go", "value": true}]}]})",
         "/transitions/0/conditions/0", "is a trigger"},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "Speed", "greater": 1, "less": 2}]}]})",
         "/transitions/0/conditions/0", "one of \"greater\" or \"less\""},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": -1}]})",
         "/transitions/0/exitTime", "0 or more"},
        {"{" + p + R"("states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "after": 1}]})",
         "/transitions/0/after", "unknown field \"after\""},
    };
    for (const auto& c : cases) {
        const std::string error = FromJsonError(c[0].c_str());
        // With the colon included, a fault expected at "/transitions/0" is not satisfied by one
        // reported deeper, such as "/transitions/0/to".
        EXPECT_NE(error.find("Animations/Fox.json: at " + c[1] + ":"), std::string::npos) << c[0] << "\n-> " << error;
        EXPECT_NE(error.find(c[2]), std::string::npos) << c[0] << "\n-> " << error;
    }
}

TEST(AnimatorControllerCode, ValidateCatchesWhatCodeCanGetWrong)
{
    // An empty clip is enough for these tests, since the controllers are validated and not played.
    auto clip = std::make_shared<AnimationClip>();
    struct Case {
        std::function<void(AnimatorController&)> build;
        const char* words;
    };
    // Building in code accepts the mistakes in these rows; they come to light when Validate runs.
    // The first row adds nothing, so it covers a controller without states.
    const Case cases[] = {
        {[](AnimatorController&) {}, "no state"},
        {[&](AnimatorController& c) { c.AddState("A", clip); c.SetDefaultState("B"); }, "default state \"B\""},
        {[&](AnimatorController& c) { c.AddState("A", clip); c.AddTransition("A", "C").AtExitTime(1.0f); },
         "unknown state \"C\""},
        {[&](AnimatorController& c) { c.AddState("A", clip); c.AddAnyStateTransition("A"); }, "conditions or an exit time"},
        {[&](AnimatorController& c) { c.AddState("A", clip); c.AddAnyStateTransition("A").OnTrigger("Jump"); },
         "unknown parameter \"Jump\""},
        {[&](AnimatorController& c) {
             // The parameter is declared here so that the refusal concerns its type: "greater"
             // compares numbers, and Run is a bool.
             c.AddBool("Run");
             c.AddState("A", clip);
             c.AddAnyStateTransition("A").WhenGreater("Run", 1.0f);
         },
         "does not suit a bool"},
        {[&](AnimatorController& c) { c.AddState("A", clip); c.AddState("A", clip); }, "declared twice"},
    };
    for (const Case& c : cases) {
        AnimatorController controller;
        // The name is set because Validate's message must say which controller is wrong.
        controller.name = "Fox";
        c.build(controller);
        std::string error;
        EXPECT_FALSE(controller.Validate(error)) << c.words;
        EXPECT_NE(error.find("controller \"Fox\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }

    AnimatorController good;
    // Jump serves as both a trigger and a state below, which is allowed because duplicates are
    // refused within one kind and not across the two.
    good.AddTrigger("Jump").AddBool("Run").AddFloat("Speed", 1.0f);
    good.AddState("Idle", clip);
    // A null clip passes validation, like the state without a clip in the Runner file.
    good.AddState("Jump", nullptr, 2.0f);
    // One transition may mix a trigger, a bool and a float, each used with the condition that
    // suits its type.
    good.AddAnyStateTransition("Jump").OnTrigger("Jump").WhenBool("Run", false).WhenLess("Speed", 3.0f);
    // An exit time alone is enough; a transition with neither that nor a condition is refused, as
    // a row above shows.
    good.AddTransition("Jump", "Idle").AtExitTime(1.0f).BlendOver(0.2f);
    std::string error;
    EXPECT_TRUE(good.Validate(error)) << error;
    // No default state was set, so the first one added, Idle at index 0, takes that place.
    EXPECT_EQ(good.DefaultStateIndex(), 0);
}
