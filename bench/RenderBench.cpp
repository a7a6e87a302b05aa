// Frame time of drawing a map view: ~2,000 objects, particles, a trail and the interface, at 540 x 1170.
// Needs a display (run under Xvfb for the software renderer):
//   xvfb-run -a -s "-screen 0 1280x1024x24" RenderBench [--screenshot=map.png]
#include "engine/app/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldBendingController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "bench/NullDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Engine;

namespace {

// The window and Screen::SetSize both take these values, so the surface and the size the scene is
// laid out for agree. Change them only together.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 1170;

// Global because a benchmark function receives only its State. Null means that main could not open
// a window: BM_MapViewFrame then skips itself, while the benchmarks on a NullDevice never look at
// it.
std::unique_ptr<GlfwWindow> g_window;

// Every call makes a new material, so BuildMapView calls this once per look and hands the same
// pointer to all pieces of that look.
std::shared_ptr<Material> Paint(const Color& color, const Color& emission = Color::Black())
{
    auto m = std::make_shared<Material>();
    m->SetColor(color);
    m->SetColor("_EmissionColor", emission);
    return m;
}

// Non-owning pointers into the scene BuildMapView has made. The benchmarks use them only before
// their closing ResetEngine, and nothing should hold them past it.
struct MapView {
    Transform* rig = nullptr;
    Transform* runner = nullptr;
    // Counts mesh renderers only: the runner and every Piece, but not the trail, sparks or
    // interface. It ends the filling loop in BuildMapView and is reported as "objects".
    int renderers = 0;
};

// Returns the renderer so that a caller can set more on it, as the gems do with castBlobShadow.
// Pieces must be made through here, or the count in the view falls short of what is in the scene.
MeshRenderer& Piece(MapView& view, MeshShape shape, const Vector3& position, const Vector3& scale,
                    const std::shared_ptr<Material>& material, const Vector3& euler = Vector3(0.0f))
{
    GameObject* object = GameObject::Create(Mesh::ShapeName(shape));
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetEulerAngles(euler);
    object->GetTransform().SetLocalScale(scale);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetShape(shape);
    renderer->SetSharedMaterial(material);
    ++view.renderers;
    return *renderer;
}

// Both anchors get the same point, so the panel hangs from one spot of the canvas instead of
// spanning a range of it; position and size are then plain offsets and extents.
RectTransform& Panel(Transform& canvas, Vector2 anchor, Vector2 position, Vector2 size)
{
    GameObject* object = GameObject::Create("Panel", &canvas);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return *rect;
}

/// A runner's view down a track of `length` units: floor, stripes, obstacles, diamonds, trees and rocks.
MapView BuildMapView(int objectCount, float length = 400.0f)
{
    // Clears what an earlier benchmark left before anything is created. Callers set the render
    // device before this call, so the build relies on the device staying set through the reset.
    Application::Instance().ResetEngine();
    Screen::SetSize(WIDTH, HEIGHT);
    MapView view;

    const auto floorA = Paint(Color::FromBytes(120, 200, 120));
    const auto floorB = Paint(Color::FromBytes(105, 185, 110));
    const auto track = Paint(Color::FromBytes(240, 226, 190));
    const auto obstacle = Paint(Color::FromBytes(235, 80, 70));
    const auto ramp = Paint(Color::FromBytes(255, 196, 60));
    const auto cone = Paint(Color::FromBytes(255, 140, 40));
    const auto gem = Paint(Color::FromBytes(80, 220, 255), Color::FromBytes(20, 60, 80));
    const auto trunk = Paint(Color::FromBytes(140, 96, 60));
    const auto leaves = Paint(Color::FromBytes(60, 170, 90));
    const auto rock = Paint(Color::FromBytes(160, 160, 170));
    const auto body = Paint(Color::FromBytes(250, 120, 180));

    GameObject* rig = GameObject::Create("CameraRig");
    auto* camera = GameObject::Create("Camera", &rig->GetTransform())->AddComponent<Camera>();
    camera->GetTransform().SetLocalPosition({0, 5.5f, -9});
    camera->GetTransform().SetLocalEulerAngles({18, 0, 0});
    view.rig = &rig->GetTransform();
    GameObject* sun = GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    GameObject* runner = GameObject::Create("Runner");
    runner->GetTransform().SetPosition({0, 1, 0});
    view.runner = &runner->GetTransform();
    auto* bending = GameObject::Create("World")->AddComponent<WorldBendingController>();
    bending->SetPivot(view.runner);
    bending->curvatureSize = 0.35f;
    bending->curvatureOffset = 20.0f;

    auto* character = runner->AddComponent<MeshRenderer>();
    character->SetShape(MeshShape::Capsule);
    character->SetSharedMaterial(body);
    character->castBlobShadow = true;
    ++view.renderers;
    auto* trail = runner->AddComponent<TrailRenderer>();
    trail->time = 0.6f;
    trail->startWidth = 0.5f;
    trail->startColor = Color(1.0f, 0.9f, 0.3f, 0.8f);
    trail->endColor = Color(1.0f, 0.5f, 0.1f, 0.0f);

    GameObject* sparks = GameObject::Create("Sparks", &runner->GetTransform());
    // The object stays inactive until the particle system has all its settings, so it does not
    // start up with default values.
    sparks->SetActive(false);
    auto* particles = sparks->AddComponent<ParticleSystem>();
    particles->startLifetime = 1.5f;
    particles->startSpeed = 2.0f;
    particles->startSize = 0.35f;
    particles->startColor = Color(1.0f, 0.85f, 0.3f, 0.9f);
    // At this rate and a lifetime of 1.5 seconds, emission settles at about 150 * 1.5 = 225 live
    // sparks.
    particles->emission.rateOverTime = 150.0f;
    particles->shape.type = ParticleShapeType::Sphere;
    particles->shape.radius = 0.5f;
    particles->simulationSpace = ParticleSimulationSpace::World;
    particles->blendMode = ParticleBlendMode::Additive;
    sparks->SetActive(true);

    const float LENGTH = length;
    // Each pass lays one 12-unit segment centred at z + 6, starting behind the runner. For a
    // length of 400, z runs from -12 to 396: 35 segments, or 105 pieces, which count towards
    // objectCount.
    for (float z = -12.0f; z < LENGTH; z += 12.0f) {
        Piece(view, MeshShape::Box, {0, -0.5f, z + 6}, {6, 1, 12}, track);
        // The two sides swap colours from segment to segment. At z = 0 the remainder is 0, so the
        // left is floorB; at z = 12 it is 1, so floorA. At z = -12 it is -1, which also counts as
        // true, so the pattern holds below zero. The sides lie 0.1 lower than the track.
        Piece(view, MeshShape::Box, {-9, -0.6f, z + 6}, {12, 1, 12}, (static_cast<int>(z) / 12) % 2 ? floorA : floorB);
        Piece(view, MeshShape::Box, {9, -0.6f, z + 6}, {12, 1, 12}, (static_cast<int>(z) / 12) % 2 ? floorB : floorA);
    }
    // The fixed seed repeats the same random sequence for each build, which keeps runs comparable.
    // Adding, removing or reordering a draw below changes the whole scene after it, and with it
    // the measured numbers.
    RandomGenerator random(7);
    // Each pass adds one piece, or two for a tree, so the loop can end one over: a tree placed at
    // 1,999 makes 2,001. If the floor already reaches objectCount, nothing is added.
    while (view.renderers < objectCount) {
        const float z = random.Range(6.0f, LENGTH);
        // Gems and trees have two labels each, which makes them twice as likely as an obstacle, a
        // ramp or a cone.
        switch (random.Range(0, 8)) {
        case 0: Piece(view, MeshShape::Box, {random.Range(-2.0f, 2.0f), 0.6f, z}, {1.8f, 1.2f, 0.6f}, obstacle); break;
        case 1: Piece(view, MeshShape::Wedge, {random.Range(-2.0f, 2.0f), 0.5f, z}, {2, 1, 3}, ramp); break;
        case 2: Piece(view, MeshShape::Cone, {random.Range(-2.5f, 2.5f), 0.5f, z}, {0.8f, 1, 0.8f}, cone); break;
        case 3:
        case 4:
            Piece(view, MeshShape::Gem, {random.Range(-2.0f, 2.0f), 1.0f, z}, Vector3(0.7f), gem, {0, 45, 0})
                .castBlobShadow = true;
            break;
        case 5:
        case 6: {
            // The first draw picks the side, the second the distance, so trees stand 5 to 14 units
            // out and never on the track, which gets the obstacles, ramps, cones and gems.
            const float x = random.Range(0, 2) ? random.Range(5.0f, 14.0f) : -random.Range(5.0f, 14.0f);
            const float h = random.Range(1.5f, 3.0f);
            // Centre and vertical scale of the trunk are both a quarter of h, and the crown
            // follows from h too, so the parts stay together at any height. With h = 2 the trunk
            // is centred at 0.5 and the crown at 2.0.
            Piece(view, MeshShape::Cylinder, {x, h * 0.25f, z}, {0.4f, h * 0.25f, 0.4f}, trunk);
            Piece(view, MeshShape::Cone, {x, h * 0.5f + 1.0f, z}, {2.0f, 2.5f, 2.0f}, leaves);
            break;
        }
        default: {
            const float x = random.Range(0, 2) ? random.Range(4.0f, 14.0f) : -random.Range(4.0f, 14.0f);
            // The centre stays at 0.2 whatever the scale, so bigger rocks both rise higher and
            // sink deeper into the ground.
            Piece(view, MeshShape::Sphere, {x, 0.2f, z}, Vector3(random.Range(0.6f, 1.6f)), rock,
                  {0, random.Range(0.0f, 360.0f), 0});
        }
        }
    }

    // The interface of a level: score panel, progress bar, a round button.
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Transform& canvas = canvasObject->GetTransform();
    auto* top = Panel(canvas, {0.5f, 1.0f}, {0, -140}, {1100, 170}).GetGameObject().AddComponent<Image>();
    top->shape = UIShape::RoundedRectangle;
    top->cornerRadius = 60.0f;
    top->color = Color(0.1f, 0.12f, 0.25f, 0.55f);
    // Same anchor and position as the score panel, so the bar is centred on it. Its corner radius
    // of 22 is half its height of 44, which rounds the ends fully.
    auto* progress = Panel(canvas, {0.5f, 1.0f}, {0, -140}, {700, 44}).GetGameObject().AddComponent<Image>();
    progress->shape = UIShape::RoundedRectangle;
    progress->cornerRadius = 22.0f;
    progress->imageType = ImageType::Filled;
    progress->fillAmount = 0.4f;
    progress->color = Color::FromBytes(255, 210, 60);
    auto* score = Panel(canvas, {0.5f, 1.0f}, {0, -300}, {800, 140}).GetGameObject().AddComponent<Text>();
    score->text = "1250";
    score->fontSize = 110;
    score->alignment = TextAnchor::MiddleCenter;
    auto* button = Panel(canvas, {1.0f, 0.0f}, {-170, 190}, {220, 220}).GetGameObject().AddComponent<Image>();
    button->shape = UIShape::Circle;
    button->color = Color::FromBytes(255, 255, 255, 230);
    return view;
}

// Call it after the timed loop and before the engine is reset. The render counters describe the
// last frame only, not an average over the run.
void Report(benchmark::State& state, const MapView& view)
{
    const RenderStats& stats = RenderSystem::Instance().LastFrameStats();
    state.counters["objects"] = view.renderers;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["visible"] = stats.visibleRenderers;
    state.counters["triangles"] = stats.triangles;
    state.counters["shadow_casters"] = stats.shadowCasters;
    // A rate counter divides by the measured time: 500 iterations in 2 seconds show as 250. That
    // is wall time where UseRealTime is set and CPU time elsewhere, and in BM_ViewScaling an
    // iteration is a render stage, not a whole frame.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

/// Whole frames on the GPU: the game's frame with the renderer's stage, waited for until the GPU is done.
void BM_MapViewFrame(benchmark::State& state)
{
    if (!g_window) {
        state.SkipWithError("no window (run under Xvfb)");
        return;
    }
    // A local object that the render system only points to, so it has to be detached before this
    // function returns.
    GlDevice device(ShaderDialect::Desktop330, static_cast<int>(state.range(0)));
    std::string error;
    if (!device.Initialize(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderSystem::Instance().SetDevice(&device);
    MapView view = BuildMapView(2000);
    // Cast shadows from the shadow map at its size, or (0) blob shadows.
    RenderSystem::Instance().shadowMapSize = static_cast<int>(state.range(1));
    Application& app = Application::Instance();
    for (int i = 0; i < 10; ++i) // shaders built, buffers filled, particles flowing
        app.Frame(1.0 / 60.0);
    // Waits out the GPU work of the warm-up frames, which would otherwise be charged to the first
    // timed iteration.
    device.Finish();
    float z = 0.0f;
    for (auto _ : state) {
        // The position goes back to 0 on the iteration after it passes 200, which makes a lap of
        // roughly 1,334 iterations.
        z = z > 200.0f ? 0.0f : z + 0.15f; // running at 9 units a second, over the first half of the track
        view.runner->SetPosition({0, 1, z});
        // The camera is a child of the rig, so moving the rig by the same z keeps it 9 units
        // behind the runner.
        view.rig->SetPosition({0, 0, z});
        app.Frame(1.0 / 60.0);
        device.Finish();
    }
    Report(state, view);
    // The scene is cleared while its device is still set, and the device is detached before it
    // goes out of scope; keep this order.
    Application::Instance().ResetEngine();
    RenderSystem::Instance().SetDevice(nullptr);
}
// Runs all four pairs of 4 or 0 samples with a 1024 or 0 shadow map. Wall time is needed because
// time spent waiting for the GPU need not show up as CPU time.
BENCHMARK(BM_MapViewFrame)
    ->ArgNames({"msaa", "shadow_map"})
    ->ArgsProduct({{4, 0}, {1024, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The same frames with a device that draws nothing: culling, sorting, batching and the rest of the frame.
void BM_MapViewCpuOnly(benchmark::State& state)
{
    NullDevice device;
    RenderSystem::Instance().SetDevice(&device);
    MapView view = BuildMapView(2000);
    Application& app = Application::Instance();
    // Keeps the one-time work of a first frame out of the timing.
    app.Frame(1.0 / 60.0);
    float z = 0.0f;
    for (auto _ : state) {
        z = z > 200.0f ? 0.0f : z + 0.15f;
        view.runner->SetPosition({0, 1, z});
        view.rig->SetPosition({0, 0, z});
        app.Frame(1.0 / 60.0);
    }
    Report(state, view);
    Application::Instance().ResetEngine();
    RenderSystem::Instance().SetDevice(nullptr);
}
BENCHMARK(BM_MapViewCpuOnly)->Unit(benchmark::kMillisecond);

/// The render stage alone, with the same view in scenes of 1,000, 10,000 and 100,000 objects: the track grows
/// with the count (1,000 objects to 400 units), the camera runs over its first 100 units and sees 250 ahead,
/// so what is in view is the same and what is not should cost (nearly) nothing.
void BM_ViewScaling(benchmark::State& state)
{
    NullDevice device;
    RenderSystem& render = RenderSystem::Instance();
    render.SetDevice(&device);
    const auto count = static_cast<int>(state.range(0));
    // Length grows in step with the count, so density stays the same: 10,000 objects get 4,000
    // units.
    MapView view = BuildMapView(count, 400.0f * static_cast<float>(count) / 1000.0f);
    Application& app = Application::Instance();
    for (int i = 0; i < 12; ++i) // still things filed away
        app.Frame(1.0 / 60.0);
    float z = 0.0f;
    for (auto _ : state) {
        // Turning back at 100 keeps the view inside even the shortest track: 100 + 250 ahead is
        // 350 of 400 units.
        z = z > 100.0f ? 0.0f : z + 0.15f;
        view.runner->SetPosition({0, 1, z});
        view.rig->SetPosition({0, 0, z});
        // Calls the render stage directly instead of Application::Frame, so the rest of the frame
        // is not in the measured time.
        render.RenderFrame();
    }
    Report(state, view);
    Application::Instance().ResetEngine();
    render.SetDevice(nullptr);
}
BENCHMARK(BM_ViewScaling)->ArgName("objects")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::string screenshot;
    // Reads our own option; 13 is the length of "--screenshot=", so the rest of the argument is
    // the path. If it is given twice, the last one wins.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            screenshot = argv[i] + 13;
    benchmark::Initialize(&argc, argv);

    Log::SetMinimumLevel(LogLevel::Warning);
    g_window = std::make_unique<GlfwWindow>();
    WindowSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    // The window is only there to provide a GL context. With vsync on, frame times would be held
    // to the display's refresh rate.
    settings.visible = false;
    settings.vsync = false;
    std::string error;
    // Not fatal: resetting the pointer marks the window as missing, and the benchmarks that need
    // no display still run.
    if (!g_window->Open(settings, error)) {
        std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
        g_window.reset();
    }
    // The probe only names the driver in the output; its scope ends before the benchmarks create
    // devices of their own.
    if (g_window) {
        GlDevice probe(ShaderDialect::Desktop330, 4);
        if (probe.Initialize(error))
            std::printf("RenderBench: %s\n", probe.Description().c_str());
    }
    benchmark::RunSpecifiedBenchmarks();

    // Runs after the benchmarks so that it cannot disturb them, with a device and scene of its
    // own. The runner stays at the start, and 30 frames give the sparks half a second to appear
    // before the picture is written.
    if (g_window && !screenshot.empty()) {
        GlDevice device(ShaderDialect::Desktop330, 4);
        if (device.Initialize(error)) {
            RenderSystem::Instance().SetDevice(&device);
            BuildMapView(2000);
            for (int i = 0; i < 30; ++i)
                Application::Instance().Frame(1.0 / 60.0);
            if (!Screenshot::Write(screenshot, error))
                std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
            Application::Instance().ResetEngine();
            RenderSystem::Instance().SetDevice(nullptr);
        }
    }
    benchmark::Shutdown();
    return 0;
}
