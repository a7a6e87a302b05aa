// Instantiating and destroying a map-sized template (about 1,000 objects): the cost of placing a level.

#include "engine/app/Application.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Lifecycle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Engine;
namespace fs = std::filesystem;

/// A typical placed piece: a few values, a reference into its own template, and a creation step.
class BenchPiece : public Behaviour {
    QV_COMPONENT(BenchPiece, Behaviour)
public:
    float speed = 1.0f;
    int value = 1;
    Vector3 offset{0.0f};
    Color tint;
    Ref<GameObject> mesh;
    // One counter shared by all pieces; every OnCreate adds to it, so the creation step does a
    // small amount of real work.
    static int created;
    static void Describe(TypeDescription<BenchPiece>& d)
    {
        // The names given here are the keys used under "BenchPiece" in Piece.json and in the map's
        // overrides, so a rename has to be made in all three places.
        d.Field("speed", &BenchPiece::speed)
            .Field("value", &BenchPiece::value)
            .Field("offset", &BenchPiece::offset)
            .Field("tint", &BenchPiece::tint)
            .Field("mesh", &BenchPiece::mesh);
    }

protected:
    void OnCreate() override { ++created; }
};
int BenchPiece::created = 0;
QV_REGISTER_COMPONENT(BenchPiece)

/// Stands for the renderer, collider and such on each child.
class BenchPart : public Behaviour {
    QV_COMPONENT(BenchPart, Behaviour)
public:
    Vector3 size{1.0f};
    static void Describe(TypeDescription<BenchPart>& d) { d.Field("size", &BenchPart::size); }
};
QV_REGISTER_COMPONENT(BenchPart)

constexpr int PIECES = 250; // 250 pieces of 4 objects, plus the map's root

/// Writes the piece and the map into a fresh resource folder.
class BenchContent {
public:
    // Builds the folder in order: directories first, since an ofstream does not create them, then
    // the two files, then the switch of the resource root.
    BenchContent()
    {
        // mkdtemp replaces the six X characters in place, so it needs this writable string, and
        // the real folder name is read back from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "runner-template-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        _folder = pattern;
        fs::create_directories(_folder / "Prefabs");
        fs::create_directories(_folder / "Maps");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before anything loads it.
        std::ofstream(_folder / "Prefabs" / "Piece.json") << R"({
            "name": "Piece",
            "components": [{"BenchPiece": {"speed": 2, "value": 3, "offset": [0, 0.5, 0], "tint": "#FFCC00",
                                           "mesh": "Mesh"}}],
            "children": [
                {"name": "Mesh", "scale": [1, 0.2, 1], "components": [{"BenchPart": {"size": [1, 1, 2]}}]},
                {"name": "Trigger", "components": [{"BenchPart": {"size": [1, 2, 1]}}]},
                {"name": "Effect", "active": false, "components": ["BenchPart"]}
            ]
        })";
        std::string map = R"({"name": "Map", "children": [)";
        for (int i = 0; i < PIECES; ++i) {
            // A comma goes before every entry but the first, as JSON allows none after the last.
            map += i ? "," : "";
            // Pieces lie in three columns, two units apart along z: i = 4 gives x = 4 % 3 - 1 = 0
            // and z = 8.
            map += R"({"template": "Prefabs/Piece", "position": [)" + std::to_string(i % 3 - 1) + ", 0, " +
                   std::to_string(i * 2) + "]";
            // Every fifth piece, 50 of the 250, carries overrides: value 5 instead of the
            // template's 3, and an active Effect child.
            if (i % 5 == 0)
                map += R"(, "overrides": {"": {"BenchPiece": {"value": 5}}, "Effect": {"active": true}})";
            map += "}";
        }
        map += "]}";
        std::ofstream(_folder / "Maps" / "Map.json") << map;
        Resources::SetRoot(_folder.string());
    }
    ~BenchContent()
    {
        // The root moves back to the normal folder first, so it never points at a deleted one.
        Resources::SetRoot(RUNNER_RESOURCES_DIR);
        fs::remove_all(_folder);
    }

private:
    fs::path _folder;
};

// Aborts with the reason on failure, so the benchmarks can use the result without a null check.
std::shared_ptr<Template> LoadMap()
{
    std::string error;
    std::shared_ptr<Template> map = Template::LoadChecked("Maps/Map", error);
    if (!map) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return map;
}

void BM_LoadMapTemplate(benchmark::State& state)
{
    Application::Instance().ResetEngine();
    BenchContent content;
    for (auto _ : state) {
        // Unloading is inside the timed loop and keeps a pass from reusing what the pass before it
        // loaded; its cost is part of the result.
        Resources::UnloadAll();
        benchmark::DoNotOptimize(LoadMap());
    }
}
BENCHMARK(BM_LoadMapTemplate)->Unit(benchmark::kMillisecond);

void BM_InstantiateMapTemplate(benchmark::State& state)
{
    Application::Instance().ResetEngine();
    BenchContent content;
    std::shared_ptr<Template> map = LoadMap();
    Lifecycle& lifecycle = Lifecycle::Instance();
    for (auto _ : state) {
        GameObject* root = map->Instantiate();
        benchmark::DoNotOptimize(root);
        // Only Instantiate is timed. The copy is destroyed while the clock stands still, so copies
        // do not pile up from pass to pass.
        state.PauseTiming();
        Object::DestroyImmediate(root);
        lifecycle.FlushStarts();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(map->ObjectCount());
    Application::Instance().ResetEngine();
}
BENCHMARK(BM_InstantiateMapTemplate)->Unit(benchmark::kMillisecond);

void BM_DestroyMapCopy(benchmark::State& state)
{
    Application::Instance().ResetEngine();
    BenchContent content;
    std::shared_ptr<Template> map = LoadMap();
    Lifecycle& lifecycle = Lifecycle::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* root = map->Instantiate();
        lifecycle.FlushStarts(); // a placed level has started before it is replaced
        state.ResumeTiming();
        // Both calls are timed, so work that Destroy leaves to the flush is counted too.
        Object::Destroy(root);
        lifecycle.FlushDestroyed();
    }
    state.counters["objects"] = static_cast<double>(map->ObjectCount());
    // Runs while the locals still exist; after it the map is released, and then content restores
    // the root and deletes its folder.
    Application::Instance().ResetEngine();
}
BENCHMARK(BM_DestroyMapCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
