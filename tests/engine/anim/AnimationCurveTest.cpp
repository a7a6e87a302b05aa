/*
 * Checks how AnimationCurve evaluates and how its JSON codec reads it. Keys are written as time,
 * value, incoming tangent and outgoing tangent. The curve tests compare samples with values worked
 * out by hand; the JSON tests go through ReadCurve, which plays the part of one named field in an
 * asset so that error locations can be checked too.
 */
#include "engine/assets/FieldCodec.h"
#include "engine/base/AnimationCurve.h"
#include "engine/assets/FieldReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

using namespace Engine;

namespace {

// Reads the text as the field "sizeOverLifetime", which is why the refused cases expect locations
// that begin with that name. The text must be valid JSON, since parse throws otherwise. The
// codec's answer must also agree with whether the reader holds an error.
bool ReadCurve(const char* text, AnimationCurve& out, std::string* error = nullptr)
{
    FieldReader reader("Effects/Spark.json");
    FieldLocation at(reader, "sizeOverLifetime");
    const bool ok = FieldCodec<AnimationCurve>::Read(nlohmann::json::parse(text), out, reader);
    if (error)
        *error = reader.ErrorMessage();
    EXPECT_EQ(ok, !reader.HasError());
    return ok;
}

} // namespace

TEST(AnimationCurve, HermiteSegmentUsesBothTangentsScaledBySpan)
{
    // Span 2: tangents are per time unit, so the Hermite terms take them times the span.
    const AnimationCurve curve({{0.0f, 0.0f, 0.0f, 1.5f}, {2.0f, 1.0f, -0.5f, 0.0f}});
    // u = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.125f * 2.0f * 1.5f + 0.5f * 1.0f + -0.125f * 2.0f * -0.5f);
    // u = 0.25: h10 = 0.140625, h01 = 0.15625, h11 = -0.046875.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.140625f * 2.0f * 1.5f + 0.15625f + -0.046875f * 2.0f * -0.5f);
    // At u = 0 and u = 1 both tangent terms vanish, leaving exactly the key's own value.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 1.0f);
}

TEST(AnimationCurve, HoldsEndValuesOutsideItsKeys)
{
    // Runs from value 3 at time 1 to value 5 at time 2, so halfway, at 1.5, it gives 4.
    const AnimationCurve curve = AnimationCurve::Linear(1.0f, 3.0f, 2.0f, 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-10.0f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.999f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 4.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.001f), 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1e6f), 5.0f);
    // A curve without keys answers 0, and one with a single key answers that key's value whatever
    // its tangents say.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve({{0.3f, 7.0f, 1.0f, 1.0f}}).Evaluate(5.0f), 7.0f);
}

TEST(AnimationCurve, HelpersHaveTheirShapes)
{
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 10.0f);
    // Flat tangents make the segment a smoothstep: 3u^2 - 2u^3.
    for (float u : {0.1f, 0.25f, 0.5f, 0.8f})
        EXPECT_NEAR(ease.Evaluate(u), 10.0f * (3.0f * u * u - 2.0f * u * u * u), 1e-5f) << u;
    // The value falls from 2 to -2 over 4 time units, a slope of -1, hence 2 - t.
    const AnimationCurve linear = AnimationCurve::Linear(0.0f, 2.0f, 4.0f, -2.0f);
    for (float t : {0.5f, 1.0f, 3.0f})
        EXPECT_NEAR(linear.Evaluate(t), 2.0f - t, 1e-5f) << t;
    const AnimationCurve constant = AnimationCurve::Constant(0.0f, 1.0f, 0.75f);
    EXPECT_FLOAT_EQ(constant.Evaluate(0.4f), 0.75f);
    // Time 9 lies past the end at 1, where the value is still held.
    EXPECT_FLOAT_EQ(constant.Evaluate(9.0f), 0.75f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStepAndDuplicateTimesJump)
{
    // An infinite tangent holds the left key's value right up to the next key: 1 at time 0.99,
    // then 5 at 1.
    const AnimationCurve step({{0.0f, 1.0f, 0.0f, INFINITY}, {1.0f, 5.0f, INFINITY, 0.0f}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);

    // Two keys at one time: left of it the first, from it on the second.
    const AnimationCurve jump({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 3.0f, 0.0f, 0.0f},
                               {2.0f, 3.0f, 0.0f, 0.0f}});
    // The first segment rises from 0 to 1 with slope 1, so just before the jump the value is close
    // to the time itself.
    EXPECT_NEAR(jump.Evaluate(0.999f), 0.999f, 1e-4f);
    EXPECT_FLOAT_EQ(jump.Evaluate(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(jump.Evaluate(1.5f), 3.0f);
}

TEST(AnimationCurve, StepEvaluationAndKeyInsertion)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1.0f, 0.0f), 0u);
    // AddKey returns the index at which the key lands. Time 0 sorts before the key at 1, so this
    // is index 0 again.
    EXPECT_EQ(curve.AddKey(0.0f, 1.0f), 0u);
    EXPECT_EQ(curve.AddKey(1.0f, 2.0f), 2u); // after the key already at 1
    EXPECT_EQ(curve.AddKey(0.5f, 3.0f), 1u);
    // The keys now read 0 -> 1, 0.5 -> 3, 1 -> 0, 1 -> 2.
    ASSERT_EQ(curve.KeyCount(), 4u);
    // EvaluateStep holds the latest key at or before the time, without blending; before the first
    // key it gives the first value.
    EXPECT_FLOAT_EQ(curve.EvaluateStep(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.EvaluateStep(0.49f), 1.0f);
    EXPECT_FLOAT_EQ(curve.EvaluateStep(0.5f), 3.0f);
    // Of the two keys at time 1 the later one wins, so the answer is 2 and not 0.
    EXPECT_FLOAT_EQ(curve.EvaluateStep(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.EvaluateStep(8.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.StartTime(), 0.0f);
    EXPECT_FLOAT_EQ(curve.EndTime(), 1.0f);
}

TEST(AnimationCurveJson, AcceptedForms)
{
    struct Case {
        const char* json;
        float at;
        float expected;
    };
    // A bare number is a constant curve, so it is sampled far from zero at 123. The other rows
    // cover key arrays, key objects, the "keys" wrapper and infinite tangents spelled as strings.
    const Case cases[] = {
        {"0.4", 123.0f, 0.4f},
        {"[[0, 0], [2, 4]]", 0.5f, 1.0f},                  // straight lines between bare keys
        {"[[0, 0], [1, 2], [2, 0]]", 1.5f, 1.0f},          // each side takes its own neighbour's slope
        {"[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f}, // flat tangents: smoothstep
        {"{\"keys\": [[0, 5], [1, 7]]}", 0.5f, 6.0f},
        {"[{\"time\": 0, \"value\": 1}, {\"time\": 1, \"value\": 3}]", 0.25f, 1.5f},
        {"[{\"time\": 0, \"value\": 0, \"inTangent\": 0, \"outTangent\": 0}, {\"time\": 1, \"value\": 1}]", 0.5f,
         0.375f}, // flat start, the bare key's slope (1) at the end
        {"[[0, 1, 0, \"inf\"], [1, 9, \"inf\", 0]]", 0.9f, 1.0f},
        {"[[0, 1, 0, \"Infinity\"], [1, 9, \"-Infinity\", 0]]", 1.0f, 9.0f},
    };
    for (const Case& c : cases) {
        AnimationCurve curve;
        ASSERT_TRUE(ReadCurve(c.json, curve)) << c.json;
        EXPECT_NEAR(curve.Evaluate(c.at), c.expected, 1e-5f) << c.json;
    }
}

TEST(AnimationCurveJson, RefusedFormsNameTheKey)
{
    // The location is the path the error must name, and the words are a fragment its message must
    // contain.
    struct Case {
        const char* json;
        const char* location;
        const char* words;
    };
    // The location goes as deep as the fault: an unknown field is named itself, a malformed key by
    // its index, and a value that is no curve at all by the field. For keys out of order it is the
    // later key that is named.
    const Case cases[] = {
        {"[[0, 0], [1]]", "/sizeOverLifetime/1", "[time, value]"},
        {"[[0, 0, 1]]", "/sizeOverLifetime/0", "[time, value]"},
        {"[[1, 0], [0.5, 1]]", "/sizeOverLifetime/1", "time order"},
        {"[[0, \"a\"]]", "/sizeOverLifetime/0", "finite numbers"},
        {"[[0, 0, \"up\", 0]]", "/sizeOverLifetime/0", "tangents"},
        {"[{\"time\": 0}]", "/sizeOverLifetime/0", "\"value\""},
        {"[{\"time\": 0, \"value\": 1, \"slope\": 2}]", "/sizeOverLifetime/0/slope", "unknown field \"slope\""},
        {"{\"points\": []}", "/sizeOverLifetime/points", "unknown field \"points\""},
        {"{}", "/sizeOverLifetime", "needs \"keys\""},
        {"\"linear\"", "/sizeOverLifetime", "expected a curve"},
        {"true", "/sizeOverLifetime", "expected a curve"},
    };
    for (const Case& c : cases) {
        // The constant 42 appears in none of the cases, so a partly written result would show.
        AnimationCurve curve = AnimationCurve::Constant(0.0f, 1.0f, 42.0f);
        std::string error;
        EXPECT_FALSE(ReadCurve(c.json, curve, &error)) << c.json;
        // The closing colon makes the location exact: an error at "/sizeOverLifetime/0/slope" does
        // not pass for "/sizeOverLifetime/0".
        EXPECT_NE(error.find("Effects/Spark.json: at " + std::string(c.location) + ":"), std::string::npos)
            << c.json << " -> " << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.json << " -> " << error;
        // A refused curve leaves the field as it was.
        EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 42.0f) << c.json;
    }
}
