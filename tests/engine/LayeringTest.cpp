/*
 * Tests the include rules of LayerRules, first on the real source tree and then on small invented
 * lists. An invented source gives its path, its project includes and its system includes. Findings
 * are compared as joined text, so their order counts as well as their wording.
 */
#include "support/LayerRules.h"

#include <gtest/gtest.h>

namespace {

// Puts each finding on its own line, so a failed comparison can be read line by line.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

// Every include line of engine/ and game/ follows the layer table; a failure lists each wrong arrow.
TEST(Layering, EngineAndGameIncludeOnlyWhatTheirLayerAllows)
{
    const std::vector<LayerRules::Source> sources = LayerRules::Read(RUNNER_SOURCE_DIR);
    // An empty list would yield no findings and let the check below pass, so a plausible number of
    // sources is required first.
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << RUNNER_SOURCE_DIR;
    const std::vector<std::string> wrong = LayerRules::Check(sources);
    EXPECT_TRUE(wrong.empty()) << Joined(wrong);
}

TEST(Layering, ModulesAndLayersOfPaths)
{
    // Under platform/ the module name has two parts, as in "platform/os". Elsewhere a detail/
    // folder stays part of its module, and everything in game/ is one module.
    EXPECT_EQ(LayerRules::ModuleOf("engine/scene/Object.h"), "scene");
    EXPECT_EQ(LayerRules::ModuleOf("engine/platform/os/FileSystem.cpp"), "platform/os");
    EXPECT_EQ(LayerRules::ModuleOf("engine/physics/detail/SpatialGrid.h"), "physics");
    EXPECT_EQ(LayerRules::ModuleOf("game/player/Character.h"), "game");
    // A file lying directly in platform/ belongs to no module and gets an empty name, as an
    // unknown module gets an empty layer.
    EXPECT_EQ(LayerRules::ModuleOf("engine/platform/Loose.h"), "");
    EXPECT_EQ(LayerRules::LayerOf("platform/gl"), "backends");
    EXPECT_EQ(LayerRules::LayerOf("render"), "features");
    EXPECT_EQ(LayerRules::LayerOf("nowhere"), "");
}

TEST(Layering, UpwardSidewaysAndInternalArrowsAreNamed)
{
    // Some includes here are allowed and must stay out of the findings: physics to scene, render
    // to ui, render to its own detail/ header, and <vector>.
    const std::vector<LayerRules::Source> sources = {
        {"engine/physics/PhysicsWorld.cpp", {"engine/app/Application.h", "engine/scene/Lifecycle.h"}, {}},
        {"engine/physics/Rigidbody.cpp", {"engine/render/Mesh.h"}, {}},
        {"engine/render/RenderSystem.cpp", {"engine/ui/UISystem.h", "engine/render/detail/RenderQueue.h"}, {}},
        {"game/player/Character.cpp", {"engine/tween/detail/TweenState.h", "engine/platform/gl/GlDevice.h"}, {}},
        {"engine/ui/Font.cpp", {}, {"unistd.h", "vector"}},
    };
    const std::vector<std::string> expected = {
        "engine/physics/PhysicsWorld.cpp: includes engine/app/Application.h (layer features may not include layer app)",
        "engine/physics/Rigidbody.cpp: includes engine/render/Mesh.h (layer features may not include layer features: "
        "physics -> render is not a listed arrow)",
        "game/player/Character.cpp: includes engine/tween/detail/TweenState.h (a detail/ header is internal to tween)",
        "game/player/Character.cpp: includes engine/platform/gl/GlDevice.h (layer game may not include layer backends)",
        "engine/ui/Font.cpp: includes <unistd.h> (only engine/platform/os may use the operating system)",
    };
    EXPECT_EQ(Joined(LayerRules::Check(sources)), Joined(expected));
}

TEST(Layering, ACycleOfAllowedArrowsIsRejected)
{
    // render -> ui is listed, ui -> render is not: besides that wrong arrow the knot itself is named.
    const std::vector<LayerRules::Source> sources = {
        {"engine/render/UIBatcher.cpp", {"engine/ui/UIDrawList.h"}, {}},
        {"engine/ui/Canvas.cpp", {"engine/render/Camera.h"}, {}},
    };
    const std::vector<std::string> wrong = LayerRules::Check(sources);
    // The first finding is the ui to render arrow and the second is the cycle. The assertion also
    // guards the index below.
    ASSERT_EQ(wrong.size(), 2u) << Joined(wrong);
    EXPECT_EQ(wrong[1], "module cycle: render -> ui -> render");
}
