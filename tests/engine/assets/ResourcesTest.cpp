/*
 * Tests loading resources by path: finding the file, running the loader of the requested type,
 * caching the result, listing folders and reading ahead. A small asset type with its own loader
 * stands beside the engine's templates, texts and scenes, and a global counter tells how often
 * that loader really ran. The fixture registers the loader and resets the counter before each
 * test, after AssetFixture has set the root folder. Two tests move the root to a temporary folder
 * where they can write and change files.
 */
#include "AssetProbes.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Engine;
using namespace AssetTest;

namespace {

namespace fs = std::filesystem;

/// An asset type of this test, plugged in without touching the resource code.
struct ProbeAsset {
    std::string text;
    // Both paths are kept as the loader received them, so that a test can check what it is handed.
    std::string fullPath;
    std::string resourcePath;
};

// Counts failed runs too, since the loader raises it first. A load answered from the cache leaves
// it unchanged.
int g_probeLoads = 0;

// A loader reports failure by answering null with a message in error. Two paths fail on purpose
// here, and any other file is read whole into the asset.
std::shared_ptr<ProbeAsset> LoadProbeAsset(const std::string& fullPath, const std::string& resourcePath,
                                           std::string& error)
{
    ++g_probeLoads;
    if (resourcePath == "Misc/Broken") {
        error = resourcePath + ".probe: this one is broken";
        return nullptr;
    }
    if (resourcePath == "Misc/Loop") {
        // Asks for itself while loading.
        std::string inner;
        // The outer load of this path is still running, so the inner one is refused as a cycle
        // instead of recursing without end. Its message is passed on unchanged, which lets the
        // first caller see the whole chain.
        if (!Resources::LoadChecked<ProbeAsset>("Misc/Loop", inner)) {
            error = inner;
            return nullptr;
        }
    }
    std::ifstream in(fullPath);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_shared<ProbeAsset>(ProbeAsset{text, fullPath, resourcePath});
}

// Lists a single level, giving bare names without the folder's path and sorting nothing.
// Subfolders are only named, so going down into them and ordering the result is up to the resource
// code.
bool ListWithStd(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    std::error_code ec;
    // With the error code a missing folder does not throw: the loop runs zero times and the
    // function answers false.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_directory())
            folders.push_back(entry.path().filename().string());
        else
            files.push_back(entry.path().filename().string());
    }
    return !ec;
}

class ResourcesTest : public AssetFixture {
protected:
    void SetUp() override
    {
        // Goes first because setting the root also drops what was loaded, so the counter below
        // starts together with an empty cache.
        AssetFixture::SetUp();
        Resources::RegisterLoader<ProbeAsset>("probe asset", {".probe"}, LoadProbeAsset);
        g_probeLoads = 0;
    }
};

TEST_F(ResourcesTest, AnAssetTypePlugsInItsOwnLoader)
{
    std::shared_ptr<ProbeAsset> hello = Resources::Load<ProbeAsset>("Misc/Hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->text, "hello probe\n");
    EXPECT_EQ(hello->resourcePath, "Misc/Hello");
    EXPECT_EQ(hello->fullPath, Resources::Root() + "/Misc/Hello.probe");
    EXPECT_EQ(Resources::Load<ProbeAsset>("Misc/Hello"), hello);
    // Two loads but one loader run: the second was answered from the cache with the same object.
    EXPECT_EQ(g_probeLoads, 1);

    // The loader's own message is what the caller gets.
    std::string error;
    EXPECT_EQ(Resources::LoadChecked<ProbeAsset>("Misc/Broken", error), nullptr);
    EXPECT_EQ(error, "Misc/Broken.probe: this one is broken");
    EXPECT_EQ(Resources::LoadChecked<ProbeAsset>("Misc/Loop", error), nullptr);
    EXPECT_EQ(error, "cycle of resource references: Misc/Loop -> Misc/Loop");

    // Each type has its own cache: the same path can be a text and a template.
    std::shared_ptr<TextAsset> text = Resources::Load<TextAsset>("Prefabs/Piece");
    ASSERT_TRUE(text);
    // The text holds the raw JSON of the same file that the next line loads as a template.
    EXPECT_NE(text->Text().find("\"Piece\""), std::string::npos);
    EXPECT_TRUE(Resources::Load<Template>("Prefabs/Piece"));
}

TEST_F(ResourcesTest, AMissingResourceAnswersNullAndLogsAnError)
{
    LogCapture log;
    EXPECT_EQ(Resources::Load<Template>("Maps/Map9"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "Maps/Map9: no such template (no Maps/Map9.json in the resource folder)");

    log.Clear();
    EXPECT_EQ(Resources::Load<TextAsset>("Misc/None"), nullptr);
    // The message names each file that was tried, one per extension of the type: a text may be
    // .txt or .json, a template only .json.
    EXPECT_TRUE(log.Contains("Misc/None: no such text (no Misc/None.txt or Misc/None.json in the resource folder)"));

    log.Clear();
    // Maps/Map0 does exist, so it is the written extension that is refused here.
    EXPECT_EQ(Resources::Load<Template>("Maps/Map0.json"), nullptr);
    EXPECT_TRUE(log.Contains("resource paths are written without the extension"));

    // Asking first, without an error line.
    log.Clear();
    EXPECT_FALSE(Resources::Exists<Template>("Maps/Map9"));
    EXPECT_TRUE(Resources::Exists<Template>("Maps/Map0"));
    EXPECT_TRUE(Resources::Exists<Template>("Diamond"));
    EXPECT_TRUE(Resources::Exists<TextAsset>("Prefabs/notes"));
    // The answer depends on the type asked for: notes exists as a text but not as a template. A
    // folder, as in the next line, is no resource at all.
    EXPECT_FALSE(Resources::Exists<Template>("Prefabs/notes"));
    EXPECT_FALSE(Resources::Exists<Template>("Prefabs"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, PathsMustStayInsideTheResourceFolder)
{
    // Covers an empty path, steps out of the folder, a leading slash, empty names at the end and
    // in the middle, "." names and backslashes. The last path would lead back to the existing
    // Diamond, so a path is judged by its form and not by where it ends up.
    for (const char* path : {"", "../assets/Diamond", "/Diamond", "Prefabs/", "Prefabs//Piece", "./Diamond",
                             "Prefabs\\Piece", "Prefabs/../Diamond"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(Resources::LoadChecked<Template>(path, error), nullptr);
        EXPECT_EQ(error, "Resources: \"" + std::string(path) +
                             "\" is not a resource path (names separated by '/', relative to the resource folder, "
                             "without the extension)");
        EXPECT_FALSE(Resources::Exists<Template>(path));
    }
}

TEST_F(ResourcesTest, ANewRootForgetsWhatWasLoaded)
{
    std::shared_ptr<Template> diamond = Resources::Load<Template>("Diamond");
    ASSERT_TRUE(diamond);
    // The same folder again, with a trailing slash that Root() leaves off. Even so the cache is
    // dropped, and the next load builds a new object.
    Resources::SetRoot(RUNNER_TEST_FIXTURES_DIR "/assets/");
    EXPECT_EQ(Resources::Root(), RUNNER_TEST_FIXTURES_DIR "/assets");
    std::shared_ptr<Template> again = Resources::Load<Template>("Diamond");
    ASSERT_TRUE(again);
    // The first template is still held, so the new one cannot have taken over its address and
    // comparing pointers is meaningful.
    EXPECT_NE(again, diamond);
    // Copies made before keep working.
    EXPECT_NE(diamond->Instantiate(), nullptr);
}

TEST_F(ResourcesTest, UnloadingUnusedKeepsWhatIsStillHeld)
{
    std::shared_ptr<ProbeAsset> held = Resources::Load<ProbeAsset>("Misc/Hello");
    // A weak pointer does not count as a holder: the shared pointer returned here is gone at the
    // end of the statement, and the cache is then the only owner.
    std::weak_ptr<Template> dropped = Resources::Load<Template>("Prefabs/Piece");
    std::weak_ptr<TextAsset> droppedText = Resources::Load<TextAsset>("Prefabs/Piece");
    ASSERT_TRUE(held);
    ASSERT_FALSE(dropped.expired()) << "the cache holds it";

    // The template and the text made from Prefabs/Piece go, one from each type's cache; the probe
    // asset stays because held still owns it.
    EXPECT_EQ(Resources::UnloadUnused(), 2);
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(droppedText.expired());
    EXPECT_EQ(Resources::Load<ProbeAsset>("Misc/Hello"), held) << "still the same object";
    EXPECT_EQ(g_probeLoads, 1);
    EXPECT_TRUE(Resources::Load<Template>("Prefabs/Piece")) << "loaded again on demand";
    // Only the template was loaded again, and nobody kept it, so this time a single object goes.
    EXPECT_EQ(Resources::UnloadUnused(), 1);
}

TEST_F(ResourcesTest, FailuresAreNotCachedSoARepairedFileLoads)
{
    std::string pattern = (fs::temp_directory_path() / "runner-assets-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the folder's
    // name may be read only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    Resources::SetRoot(folder.string());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(folder / "Gem.json") << R"({"components": [{"StepProbe": {"lable": "x"}}]})";
    std::string error;
    EXPECT_EQ(Template::LoadChecked("Gem", error), nullptr);
    EXPECT_EQ(error, "Gem.json: at /components/0/StepProbe/lable: unknown field \"lable\" of StepProbe (fields: "
                     "label, target, peer, destroyOnCreate)");
    // Overwrites the file without touching the root or the cache in between. The load below
    // succeeds only because the earlier failure was not remembered.
    std::ofstream(folder / "Gem.json") << R"({"components": [{"StepProbe": {"label": "x"}}]})";
    std::shared_ptr<Template> gem = Template::LoadChecked("Gem", error);
    ASSERT_TRUE(gem) << error;
    EXPECT_EQ(gem->Peek<StepProbe>()->label, "x");
    fs::remove_all(folder);
}

// A file read ahead is built from what was read only while the file is unchanged: an edit in between, or a
// file damaged all along, loads (or fails) exactly as without the reading ahead.
TEST_F(ResourcesTest, AFilePreparedAheadLoadsAsItIsAtItsLoad)
{
    std::string pattern = (fs::temp_directory_path() / "runner-assets-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    Resources::SetRoot(folder.string());
    // The label goes into the JSON as it is, so it must not contain quotes or backslashes.
    auto write = [&](const char* name, const std::string& label) {
        std::ofstream(folder / (std::string(name) + ".json"))
            << R"({"components": [{"StepProbe": {"label": ")" + label + R"("}}]})";
    };
    struct Case {
        const char* name;
        const char* prepared; // the label in the file when it is read ahead
        const char* loaded;   // the label in it at the load
    };
    // "Same" is written twice with equal content, "Edited" must give the later label although the
    // earlier one was read ahead, and "Unprepared" has a null label that skips the reading ahead.
    for (const Case c : {Case{"Same", "first", "first"}, Case{"Edited", "first", "second"},
                         Case{"Unprepared", nullptr, "third"}}) {
        SCOPED_TRACE(c.name);
        if (c.prepared) {
            write(c.name, c.prepared);
            Resources::Prepare<Template>(c.name);
        }
        write(c.name, c.loaded);
        std::string error;
        std::shared_ptr<Template> loaded = Template::LoadChecked(c.name, error);
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(loaded->Peek<StepProbe>()->label, c.loaded);
        // Once loaded, reading ahead again does nothing: the cached template stays.
        Resources::Prepare<Template>(c.name);
        EXPECT_EQ(Template::LoadChecked(c.name, error), loaded);
    }

    std::ofstream(folder / "Broken.json") << R"({"components": [{"StepProbe": {"lable": "x"}}]})";
    // Reading ahead hands back no error here, whether the file has an unknown field, is cut short
    // or does not exist. The failures are checked at the load, where the message has to be the
    // usual one.
    Resources::Prepare<Template>("Broken");
    std::ofstream(folder / "Malformed.json") << R"({"components": [)";
    Resources::Prepare<Template>("Malformed");
    Resources::Prepare<Template>("Missing");
    std::string error;
    EXPECT_EQ(Template::LoadChecked("Broken", error), nullptr);
    EXPECT_EQ(error, "Broken.json: at /components/0/StepProbe/lable: unknown field \"lable\" of StepProbe (fields: "
                     "label, target, peer, destroyOnCreate)");
    EXPECT_EQ(Template::LoadChecked("Malformed", error), nullptr);
    // Compares the 36 characters up to and including the space after "line"; the position and the
    // parser's own wording that follow are left open.
    EXPECT_EQ(error.substr(0, 36), "Malformed.json: parse error at line ") << error;
    EXPECT_EQ(Template::LoadChecked("Missing", error), nullptr);
    fs::remove_all(folder);
}

TEST_F(ResourcesTest, LoadAllTakesAFolderAndItsSubfoldersSortedByPath)
{
    // Listing a folder goes through a function that can be replaced; AssetFixture takes this one
    // out again in TearDown.
    Resources::SetFolderLister(ListWithStd);
    // Sorted by the whole path, so the file in the subfolder Extra comes before Kinds. The text
    // file notes is missing because it is no template.
    const std::vector<std::string> expected{"Prefabs/Extra/Gem", "Prefabs/Kinds",  "Prefabs/Pair",
                                            "Prefabs/Piece",     "Prefabs/Spawn", "Prefabs/Variant"};
    EXPECT_EQ(Resources::List<Template>("Prefabs"), expected);

    std::vector<std::shared_ptr<Template>> all = Resources::LoadAll<Template>("Prefabs");
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->Path(), expected[i]);
        EXPECT_EQ(all[i], Resources::Load<Template>(expected[i])); // the same cached objects
    }

    EXPECT_EQ(Resources::List<SceneAsset>("Scenes"), (std::vector<std::string>{"Scenes/Main", "Scenes/Small"}));
    const std::vector<std::string> texts = Resources::List<TextAsset>("Prefabs");
    // A text may also be a .json file, so the six templates count as texts too, and notes makes
    // seven.
    EXPECT_EQ(texts.size(), expected.size() + 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Prefabs/notes"), texts.end());
    // For a listing the empty path means the resource folder itself, although loading a resource
    // refuses it.
    const std::vector<std::string> top = Resources::List<Template>("");
    EXPECT_NE(std::find(top.begin(), top.end(), "Diamond"), top.end());
    EXPECT_NE(std::find(top.begin(), top.end(), "Maps/Map0"), top.end());
}

TEST_F(ResourcesTest, LoadAllLeavesDamagedResourcesOutWithAnErrorEach)
{
    Resources::SetFolderLister(ListWithStd);
    LogCapture log;
    // Broken and Loop are tried as well, but each failure costs only its own entry and logs its
    // own message.
    std::vector<std::shared_ptr<ProbeAsset>> probes = Resources::LoadAll<ProbeAsset>("Misc");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->resourcePath, "Misc/Hello");
    EXPECT_EQ(log.Count("Misc/Broken.probe: this one is broken"), 1);
    EXPECT_EQ(log.Count("cycle of resource references: Misc/Loop -> Misc/Loop"), 1);

    log.Clear();
    // A missing folder gives an empty result and a logged message, which tells it apart from a
    // folder without matching files.
    EXPECT_TRUE(Resources::LoadAll<Template>("Nowhere").empty());
    EXPECT_TRUE(log.Contains("Resources: no folder \"Nowhere\" in the resource folder"));
}

} // namespace
