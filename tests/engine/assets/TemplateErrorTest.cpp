/*
 * Hands damaged files to the template and scene loaders and compares the refusal with an expected
 * text kept in two tables. A table row goes through the loader, which answers null and fills an
 * error string or the log, and then through ExpectMessage, which compares the text. Around the
 * checked loads the tests also compare the number of live objects and look at the probes' shared
 * step list, so a refusal that had built something on the way would show. A last test parses text
 * given in the code, to pin the line and column of syntax errors.
 */
#include "AssetProbes.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;
using namespace AssetTest;

namespace {

// One refused file and the text its refusal must give. The texts are compared in full unless
// prefixOnly is set, so rewording a loader message, or adding a field to StepProbe, whose field
// list is quoted in several rows, means changing the rows here too.
struct BadFile {
    // The resource path as a caller passes it, without ".json". The messages show the extension
    // after it once a file has been found; a path with no file, such as Prefabs/Nope, is named
    // bare.
    const char* path;
    const char* message; // the whole message, or its beginning when `prefixOnly`
    // Set where the message goes on with parser detail that the row does not pin down. The default
    // lets the other rows leave it out and be compared whole.
    bool prefixOnly = false;
};

// clang-format off
const BadFile BAD_TEMPLATES[] = {
    {"Bad/Malformed", "Bad/Malformed.json: parse error at line 5, column 9: syntax error while parsing array", true},
    {"Bad/DuplicateKey", "Bad/DuplicateKey.json: at /children/0/position: duplicate key \"position\""},
    {"Bad/NotAnObject", "Bad/NotAnObject.json: at /: expected an object or a template instance as a JSON object"},
    {"Bad/UnknownKey", "Bad/UnknownKey.json: at /positon: unknown key \"positon\" (an object has name, tag, layer, "
                       "active, position, rotation, scale, components, children; a template instance has template, "
                       "overrides and those)"},
    {"Bad/BadLayer", "Bad/BadLayer.json: at /layer: expected a layer number from 0 to 31"},
    {"Bad/NameWithSlash", "Bad/NameWithSlash.json: at /name: a name cannot contain '/' (paths to objects use it)"},
    {"Bad/UnknownType", "Bad/UnknownType.json: at /children/0/components/0: unknown component type \"NoSuchProbe\""},
    {"Bad/ComponentShape", "Bad/ComponentShape.json: at /components/0: expected a component: \"Type\" or "
                           "{\"Type\": {fields}}"},
    {"Bad/Abstract", "Bad/Abstract.json: at /components/0: component type \"AbstractProbe\" cannot be added: it is "
                     "abstract"},
    {"Bad/EnabledOnPlain", "Bad/EnabledOnPlain.json: at /components/0: PlainProbe has no enabled flag (only "
                           "behaviours have one)"},
    {"Bad/UnknownField", "Bad/UnknownField.json: at /components/0/StepProbe/lable: unknown field \"lable\" of "
                         "StepProbe (fields: label, target, peer, destroyOnCreate)"},
    {"Bad/WrongKind", "Bad/WrongKind.json: at /components/0/KindsProbe/count: expected a 32-bit integer"},
    {"Bad/WrongEnum", "Bad/WrongEnum.json: at /components/0/KindsProbe/mood: unknown value \"Happy\" (expected one "
                      "of: Calm, Angry, Sleepy)"},
    {"Bad/WrongVector", "Bad/WrongVector.json: at /components/0/KindsProbe/offset: expected vector3 as an array of 3 "
                        "numbers"},
    {"Bad/WrongColour", "Bad/WrongColour.json: at /components/0/KindsProbe/tint: expected a colour as \"#RRGGBB\", "
                        "\"#RRGGBBAA\" or [r, g, b(, a)]"},
    {"Bad/WrongInList", "Bad/WrongInList.json: at /components/0/KindsProbe/numbers/1: expected a 32-bit integer"},
    {"Bad/RecordUnknownField", "Bad/RecordUnknownField.json: at /components/0/KindsProbe/spot/cnt: unknown field "
                               "\"cnt\""},
    {"Bad/Dangling", "Bad/Dangling.json: at /components/0/StepProbe/target: dangling reference \"Body/Nose\": no "
                     "such object in this file"},
    {"Bad/DanglingInList", "Bad/DanglingInList.json: at /components/0/KindsProbe/targets/1: dangling reference "
                           "\"Ghost\": no such object in this file"},
    {"Bad/WrongComponentRef", "Bad/WrongComponentRef.json: at /components/0/StepProbe/peer: reference \"Child\": the "
                              "object \"Child\" has no component of the type the field holds (or not that many)"},
    {"Bad/ComponentIndex", "Bad/ComponentIndex.json: at /components/0/KindsProbe/secondProbe: reference "
                           "\"Child\": the object \"Child\" has no component of the type the field holds (or not "
                           "that many)"},
    {"Bad/ComponentIndexText", "Bad/ComponentIndexText.json: at /components/0/KindsProbe/secondProbe: expected a "
                               "component index as \"path[n]\" in \"Child[one]\""},
    {"Bad/BadScale", "Bad/BadScale.json: at /scale: expected a scale: one number, or [x, y, z]"},
    {"Bad/MissingTemplate", "Bad/MissingTemplate.json: at /children/0/template: cannot load template "
                            "\"Prefabs/Nope\": Prefabs/Nope: no such template (no Prefabs/Nope.json in the resource "
                            "folder)"},
    {"Bad/MissingAsset", "Bad/MissingAsset.json: at /components/0/KindsProbe/spawn: cannot load \"Prefabs/Nope\": "
                         "Prefabs/Nope: no such template (no Prefabs/Nope.json in the resource folder)"},
    {"Bad/DamagedNested", "Bad/DamagedNested.json: at /children/0/template: cannot load template \"Bad/UnknownType\": "
                          "Bad/UnknownType.json: at /children/0/components/0: unknown component type \"NoSuchProbe\""},
    {"Bad/CycleA", "Bad/CycleA.json: at /children/0/template: cannot load template \"Bad/CycleB\": Bad/CycleB.json: at "
                   "/children/0/template: cycle of template instances: Bad/CycleA -> Bad/CycleB -> Bad/CycleA"},
    {"Bad/SelfInstance", "Bad/SelfInstance.json: at /template: cycle of template instances: Bad/SelfInstance -> "
                         "Bad/SelfInstance"},
    {"Bad/SelfField", "Bad/SelfField.json: at /components/0/KindsProbe/spawn: cannot load \"Bad/SelfField\": cycle "
                      "of resource references: Bad/SelfField -> Bad/SelfField"},
    {"Bad/InstanceUnknownKey", "Bad/InstanceUnknownKey.json: at /children/0/colour: unknown key \"colour\" (a "
                               "template instance has template, overrides, name, tag, layer, active, position, "
                               "rotation, scale, components, children)"},
    {"Bad/OverrideMissingObject", "Bad/OverrideMissingObject.json: at /children/0/overrides/Nose: no object \"Nose\" "
                                  "inside the instance of Prefabs/Piece"},
    {"Bad/OverrideMissingComponent", "Bad/OverrideMissingComponent.json: at /children/0/overrides/Body/KindsProbe: "
                                     "the object \"Body\" of the instance has no component KindsProbe"},
    {"Bad/OverrideUnknownField", "Bad/OverrideUnknownField.json: at /children/0/overrides//StepProbe/nope: unknown "
                                 "field \"nope\" of StepProbe (fields: label, target, peer, destroyOnCreate)"},
    // Reference values start at the root of the file they are written in, not at the instance.
    {"Bad/OverrideReferenceScope", "Bad/OverrideReferenceScope.json: at /children/0/overrides//StepProbe/target: "
                                   "dangling reference \"Body/Head\": no such object in this file"},
    {"Bad/SceneAsTemplate", "Bad/SceneAsTemplate.json: at /: this is a scene (it lists \"objects\"); a template has "
                            "one object at the top"},
    {"Prefabs/Nope", "Prefabs/Nope: no such template (no Prefabs/Nope.json in the resource folder)"},
};

// A scene has several root objects, so the reference "" that means the root in a template has
// nothing to stand for here and is dangling. Prefabs/Piece is a good template refused as a scene,
// the counterpart of Bad/SceneAsTemplate above.
const BadFile BAD_SCENES[] = {
    {"Bad/SceneUnknownKey", "Bad/SceneUnknownKey.json: at /nmae: unknown key \"nmae\" (a scene has name and objects)"},
    {"Bad/SceneRootReference", "Bad/SceneRootReference.json: at /objects/0/components/0/StepProbe/target: dangling "
                               "reference \"\": no such object in this file"},
    {"Bad/SceneDamaged", "Bad/SceneDamaged.json: at /objects/1/components/0/StepProbe/lable: unknown field \"lable\" "
                         "of StepProbe (fields: label, target, peer, destroyOnCreate)"},
    {"Prefabs/Piece", "Prefabs/Piece.json: at /: a scene is {\"name\": ..., \"objects\": [root objects]}"},
};
// clang-format on

class TemplateErrorTest : public AssetFixture {
protected:
    // Compares with EXPECT, not ASSERT, so one wrong text does not keep the remaining rows of a
    // table from being checked.
    void ExpectMessage(const BadFile& bad, const std::string& error)
    {
        // An error shorter than the expected beginning is no problem for substr from 0: it gives
        // the whole string and the comparison fails. The full error is streamed because the
        // comparison itself prints just the cut part.
        if (bad.prefixOnly)
            EXPECT_EQ(error.substr(0, std::string(bad.message).size()), bad.message) << error;
        else
            EXPECT_EQ(error, bad.message);
    }
};

// Goes through LoadChecked, which hands the message to the caller. The rows include failures
// inside nested templates, where the outer file's location comes first and the inner file's own
// message follows it.
TEST_F(TemplateErrorTest, BadTemplatesAreRefusedWithTheFileAndLocation)
{
    // The rows share one test and one scene, so the trace below is what tells which file a failure
    // belongs to.
    for (const BadFile& bad : BAD_TEMPLATES) {
        SCOPED_TRACE(bad.path);
        // Counted anew for each row, so objects left behind by one file are reported for that file
        // and not again for the rows after it.
        const size_t live = ObjectTable::LiveCount();
        const size_t roots = Scene::Active().RootCount();
        // Declared inside the loop so that a message left from the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_EQ(Template::LoadChecked(bad.path, error), nullptr);
        ExpectMessage(bad, error);
        // Nothing half-made stays behind, and no step of any component ran.
        EXPECT_EQ(ObjectTable::LiveCount(), live);
        // Instantiate without a parent adds a root to the active scene, so an unchanged count
        // shows that loading did not place a copy there.
        EXPECT_EQ(Scene::Active().RootCount(), roots);
        EXPECT_TRUE(StepProbe::Steps().empty());
    }
}

// Load has no error parameter: the caller gets null and the text goes to the log. The same table
// is used so that both ways of loading are held to the same wording.
TEST_F(TemplateErrorTest, LoadLogsTheSameMessageAndAnswersNull)
{
    for (const BadFile& bad : BAD_TEMPLATES) {
        SCOPED_TRACE(bad.path);
        // A capture for each row, so the last line looked at below was logged by this row's load.
        LogCapture log;
        EXPECT_EQ(Template::Load(bad.path), nullptr);
        // back() on an empty list is undefined, hence ASSERT. It leaves the whole test, so the
        // rows after a silent failure are not checked.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().back().level, LogLevel::Error);
        ExpectMessage(bad, log.Lines().back().text);
    }
}

// Scenes are loaded through Resources with the asset type as the template argument, not through
// Template. Bad/SceneDamaged has its fault in the second root object, at /objects/1, so the live
// count also covers a sound object that comes before the fault.
TEST_F(TemplateErrorTest, BadScenesAreRefusedWithTheFileAndLocation)
{
    for (const BadFile& bad : BAD_SCENES) {
        SCOPED_TRACE(bad.path);
        const size_t live = ObjectTable::LiveCount();
        std::string error;
        EXPECT_EQ(Resources::LoadChecked<SceneAsset>(bad.path, error), nullptr);
        ExpectMessage(bad, error);
        EXPECT_EQ(ObjectTable::LiveCount(), live);
        EXPECT_TRUE(StepProbe::Steps().empty());
    }
}

// Parse takes the text itself; the path given with it serves to name the source in messages, where
// ".json" is added as for a file.
TEST_F(TemplateErrorTest, TextErrorsNameTheirLineAndColumn)
{
    std::string error;
    // The third line is two spaces, then "layer" in quotes up to column 9, the colon at 10, the 2
    // at 12 and the commas at 13 and 14. The second comma is the one that cannot stand there,
    // hence column 14.
    EXPECT_EQ(Template::Parse("{\n  \"name\": \"A\",\n  \"layer\": 2,,\n}", "Test/Commas", error), nullptr);
    // 51 is the length of the expected beginning, up to and including the colon after 14. It has
    // to change together with that text.
    EXPECT_EQ(error.substr(0, 51), "Test/Commas.json: parse error at line 3, column 14:") << error;
    // Empty text is a syntax error at the very start, not a template with default values.
    EXPECT_EQ(Template::Parse("", "Test/Empty", error), nullptr);
    EXPECT_NE(error.find("Test/Empty.json: parse error at line 1, column 1"), std::string::npos) << error;
    // A complete object followed by more text is refused as well, so the parser has to read on to
    // the end of the input.
    EXPECT_EQ(Template::Parse(R"({"name": "A"} trailing)", "Test/Trailing", error), nullptr);
    EXPECT_NE(error.find("Test/Trailing.json: parse error at line 1"), std::string::npos) << error;
}

} // namespace
