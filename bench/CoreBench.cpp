// Frame dispatch, reference checks and object churn of the engine core.
#include "engine/app/Application.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Lifecycle.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Engine;

namespace {

class Ticker : public Behaviour {
    QV_COMPONENT(Ticker, Behaviour)
public:
    float total = 0.0f;

protected:
    void OnUpdate(float dt) override { total += dt; }
};

// Has no OnUpdate of its own, so it stands for the objects that exist without asking for per-frame
// work.
class Idle : public Behaviour {
    QV_COMPONENT(Idle, Behaviour)
};

/// 20,000 objects, of which `ticking` have a per-frame step; the rest carry an idle behaviour.
void BuildScene(int objects, int ticking)
{
    Application::Instance().ResetEngine();
    // Spreads the tickers evenly among the idle objects: 20000 objects with 500 ticking give a
    // stride of 40, so objects 0, 40, 80 and so on tick. ticking must lie between 1 and objects,
    // or a division by zero follows.
    const int stride = objects / ticking;
    for (int i = 0; i < objects; ++i) {
        GameObject* object = GameObject::Create("o");
        // The second test matters when the division leaves a remainder: 10 objects with 3 ticking
        // give stride 3, and object 9 would otherwise become a fourth ticker.
        if (i % stride == 0 && i / stride < ticking)
            object->AddComponent<Ticker>();
        else
            object->AddComponent<Idle>();
    }
    Application::Instance().Frame(1.0 / 60.0); // start everything
}

// Times RunUpdate alone, where BM_WholeFrame times everything Frame does. The scene is built, and
// its first frame run, outside the timed loop.
void BM_UpdateDispatch(benchmark::State& state)
{
    const int ticking = static_cast<int>(state.range(0));
    BuildScene(20000, ticking);
    for (auto _ : state)
        Lifecycle::Instance().RunUpdate(1.0f / 60.0f);
    // An iteration counts as `ticking` steps. The rate flag divides the steps by the elapsed time
    // and the invert flag turns that over into time per step.
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ticking, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Application::Instance().ResetEngine();
}
BENCHMARK(BM_UpdateDispatch)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_WholeFrame(benchmark::State& state)
{
    BuildScene(20000, 500);
    for (auto _ : state)
        Application::Instance().Frame(1.0 / 60.0);
    Application::Instance().ResetEngine();
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_RefCheck(benchmark::State& state)
{
    Application::Instance().ResetEngine();
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < 1024; ++i)
        refs.emplace_back(GameObject::Create("r"));
    // Destroys the objects at even places while their references stay in the vector, so the loop
    // below meets a destroyed and a live object in turn.
    for (int i = 0; i < 1024; i += 2)
        Object::DestroyImmediate(refs[static_cast<size_t>(i)].Get());
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index, 1024 back to 0, which works because the vector's size is a
        // power of two. DoNotOptimize keeps the compiler from dropping the unused result.
        benchmark::DoNotOptimize(refs[i & 1023].IsSet());
        ++i;
    }
    Application::Instance().ResetEngine();
}
BENCHMARK(BM_RefCheck);

// The root and its 999 children make the 1000 objects. Both creation and destruction fall inside
// the timed loop, and no frame runs in between.
void BM_CreateAndDestroy1000(benchmark::State& state)
{
    Application::Instance().ResetEngine();
    for (auto _ : state) {
        GameObject* root = GameObject::Create("root");
        for (int i = 0; i < 999; ++i)
            GameObject::Create("child", &root->GetTransform())->AddComponent<Idle>();
        Object::DestroyImmediate(root);
    }
    Application::Instance().ResetEngine();
}
BENCHMARK(BM_CreateAndDestroy1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
