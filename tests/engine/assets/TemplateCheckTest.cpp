// The load-time check of a template works on the file alone, without building it: these tests hold it to what
// building the objects answers (which component a reference takes, which it refuses) over the kinds of
// reference a field can hold, and hold the registered type chains to C++ inheritance, which the check relies on.
#include "AssetProbes.h"

#include "engine/assets/Template.h"
#include "engine/base/TypeInfo.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Engine;
using namespace AssetTest;

namespace {

class TemplateCheckTest : public AssetFixture {};

struct ReferenceCase {
    const char* field;      // of RefKindsProbe on the root
    const char* path;       // its value
    const char* components; // of the child "C", as a JSON list
    const char* takes;      // the type of the component it takes ("Transform" for the transform), or null
};

// clang-format off
const ReferenceCase REFERENCE_CASES[] = {
    {"pivot",     "C",    R"([])",                                "Transform"},
    {"pivot",     "C[1]", R"(["StepProbe"])",                     nullptr},
    {"behaviour", "C",    R"(["PlainProbe", "StepProbe"])",       "StepProbe"},
    {"behaviour", "C[1]", R"(["PlainProbe", "StepProbe", "LateStepProbe"])", "LateStepProbe"},
    {"behaviour", "C[1]", R"(["PlainProbe", "StepProbe"])",       nullptr},
    {"behaviour", "C",    R"(["PlainProbe"])",                    nullptr},
    {"component", "C",    R"(["PlainProbe"])",                    "Transform"},
    {"component", "C[1]", R"(["PlainProbe"])",                    "PlainProbe"},
    {"component", "C[2]", R"(["PlainProbe", "StepProbe"])",       "StepProbe"},
    {"component", "C[2]", R"(["PlainProbe"])",                    nullptr},
    {"step",      "C",    R"(["LateStepProbe"])",                 "LateStepProbe"},
    {"step",      "C[1]", R"(["StepProbe", "KindsProbe", "LateStepProbe"])", "LateStepProbe"},
    {"step",      "C",    R"(["KindsProbe", "SetterProbe"])",     nullptr},
    {"late",      "C",    R"(["StepProbe", "LateStepProbe"])",    "LateStepProbe"},
    {"late",      "C",    R"(["StepProbe"])",                     nullptr},
    {"late",      "C[1]", R"(["LateStepProbe"])",                 nullptr},
};
// clang-format on

const Component* Taken(const RefKindsProbe& probe, const std::string& field)
{
    if (field == "pivot")
        return probe.pivot.Get();
    if (field == "behaviour")
        return probe.behaviour.Get();
    if (field == "component")
        return probe.component.Get();
    if (field == "step")
        return probe.step.Get();
    return probe.late.Get();
}

TEST_F(TemplateCheckTest, AReferenceTakesOrRefusesWhatBuildingWouldFind)
{
    for (const ReferenceCase& c : REFERENCE_CASES) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.path + " on " + c.components);
        const std::string text = std::string(R"({"components": [{"RefKindsProbe": {")") + c.field + R"(": ")" +
                                 c.path + R"("}}], "children": [{"name": "C", "components": )" + c.components + "}]}";
        std::string error;
        std::shared_ptr<Template> loaded = Template::Parse(text, "Test/Refs", error);
        if (!c.takes) {
            EXPECT_EQ(loaded, nullptr);
            // The message names the object's path, without the index.
            const std::string object = std::string(c.path).substr(0, std::string(c.path).find('['));
            EXPECT_EQ(error, std::string("Test/Refs.json: at /components/0/RefKindsProbe/") + c.field +
                                 ": reference \"" + object + "\": the object \"C\" has no component of the type the "
                                 "field holds (or not that many)");
            continue;
        }
        ASSERT_NE(loaded, nullptr) << error;
        GameObject* copy = loaded->Instantiate();
        ASSERT_NE(copy, nullptr);
        const RefKindsProbe* probe = copy->GetComponent<RefKindsProbe>();
        ASSERT_NE(probe, nullptr);
        const Component* taken = Taken(*probe, c.field);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(&taken->GetGameObject(), &copy->GetTransform().Find("C")->GetGameObject());
        if (std::string(c.takes) == "Transform")
            EXPECT_EQ(taken, &taken->GetTransform());
        else
            EXPECT_STREQ(taken->TypeName(), c.takes);
        Object::DestroyImmediate(copy);
    }
}

TEST_F(TemplateCheckTest, LoadingBuildsNoObject)
{
    const size_t before = ObjectTable::LiveCount();
    std::string error;
    std::shared_ptr<Template> kinds = Template::LoadChecked("Prefabs/Kinds", error);
    ASSERT_NE(kinds, nullptr) << error;
    EXPECT_EQ(ObjectTable::LiveCount(), before);
    EXPECT_TRUE(StepProbe::Steps().empty());
    // A bad file is refused without leaving anything behind either.
    EXPECT_EQ(Template::LoadChecked("Bad/WrongComponentRef", error), nullptr);
    EXPECT_EQ(ObjectTable::LiveCount(), before);
}

// Every registered type of the program (the engine's, the game's, these tests'): the chain of registered
// bases answers as dynamic_cast does on a built component, and the enabled flag is there exactly on behaviours.
TEST_F(TemplateCheckTest, RegisteredTypeChainsFollowInheritance)
{
    const std::vector<const TypeInfo*> all = TypeRegistry::All();
    size_t built = 0;
    for (const TypeInfo* type : all) {
        if (!type->create)
            continue;
        std::unique_ptr<Component> instance = type->create();
        ++built;
        EXPECT_EQ(type->behaviour, dynamic_cast<Behaviour*>(instance.get()) != nullptr) << type->name;
        for (const TypeInfo* other : all) {
            if (!other->isInstance)
                continue;
            EXPECT_EQ(type->IsA(*other), other->isInstance(*instance)) << type->name << " and " << other->name;
        }
    }
    EXPECT_GT(built, 0u);
}

} // namespace
