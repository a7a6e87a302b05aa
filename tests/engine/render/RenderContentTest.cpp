/*
 * Loads render content the way the game does, through Resources and Template, without a device.
 * The first test walks the real material folder; the others parse templates written in place and
 * check either the components that come out or the error text. Failed loads and parses return null
 * and fill the error string.
 */
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldBendingController.h"

#include "support/TestScene.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine;

TEST(RenderContent, EveryMaterialFileLoads)
{
    const std::filesystem::path folder = std::filesystem::path(RUNNER_RESOURCES_DIR) / "Materials";
    // Without this count a folder with no JSON files would pass, as the loop would check nothing.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json")
            continue;
        // Resources are named by folder and file name without the extension: Glass.json becomes
        // Materials/Glass.
        const std::string path = "Materials/" + entry.path().stem().string();
        std::string error;
        // Does not end the test, so one run reports every broken file.
        EXPECT_NE(Resources::LoadChecked<Material>(path, error), nullptr) << error;
        ++count;
    }
    EXPECT_GT(count, 0);
    // A transparent one is drawn in the blended pass.
    std::string error;
    auto glass = Resources::LoadChecked<Material>("Materials/Glass", error);
    ASSERT_NE(glass, nullptr) << error;
    EXPECT_TRUE(glass->State().transparent);
    EXPECT_FALSE(glass->State().pipeline.depthWrite);
    EXPECT_EQ(glass->Name(), "Materials/Glass");
}

TEST(RenderContent, TemplatesSetRenderersCamerasAndTheBend)
{
    TestScene scene;
    std::string error;
    auto piece = Template::Parse(R"({"name": "Piece", "components": [
            {"MeshRenderer": {"mesh": "Capsule", "material": "Materials/Gem", "castBlobShadow": true,
                              "blobShadowSize": 1.5, "sortingOrder": 2}},
            {"Camera": {"fieldOfView": 50, "fogEnd": 90, "skyTopColor": "#3366CC"}},
            {"WorldBendingController": {"curvatureSize": 0.3, "curvatureOffset": 20, "bendType": "Sideways"}}]})",
                                 "Test/Piece", error);
    ASSERT_NE(piece, nullptr) << error;
    GameObject* object = piece->Instantiate();
    auto* renderer = object->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Shape(), MeshShape::Capsule);
    // Compares pointers: the template must use the same shared material that Resources hands out.
    EXPECT_EQ(renderer->SharedMaterial(), Resources::Load<Material>("Materials/Gem"));
    EXPECT_TRUE(renderer->castBlobShadow);
    EXPECT_EQ(renderer->sortingOrder, 2);
    EXPECT_EQ(object->GetComponent<Camera>()->fieldOfView, 50.0f);
    EXPECT_EQ(object->GetComponent<Camera>()->skyTopColor, Color::FromBytes(0x33, 0x66, 0xCC));
    EXPECT_EQ(object->GetComponent<WorldBendingController>()->bendType, BendType::Sideways);
}

TEST(RenderContent, BadRendererFieldsRefuseTheTemplate)
{
    // Each case has one bad value and the text that must appear in the error, which shows that
    // this value was the reason for the refusal.
    const struct {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"MeshRenderer": {"mesh": "Teapot"}})", "Teapot"},
        {R"({"MeshRenderer": {"material": "Materials/Missing"}})", "Materials/Missing"},
        {R"({"WorldBendingController": {"bendType": "Spiral"}})", "Spiral"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Wraps the component in an otherwise complete template.
        const std::string text = std::string(R"({"name": "Bad", "components": [)") + c.component + "]}";
        EXPECT_EQ(Template::Parse(text, "Test/Bad", error), nullptr) << c.component;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}
