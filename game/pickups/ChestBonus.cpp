/*
 * Turns an opened chest into a reward and then into the win. Pop lets Choose, which touches no
 * game state itself, decide from the saved level and the catalogue, then goes on to PlayPower with
 * a pickup or to MakeDiamonds. From there delayed callbacks and the routines Fill and Move run on
 * one shared timetable, and both ways end in SetWin. The gauge values pass through members, which
 * must be set before PlayPower starts.
 */
#include "game/pickups/ChestBonus.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/Chest.h"
#include "game/pickups/ChestDiamond.h"
#include "game/player/Cam.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(ChestBonus)

namespace {

constexpr float SPIN_SPEED = 150.0f; // degrees per second
constexpr float MOVE_TIME = 0.5f;
constexpr float FILL_TIME = 1.0f;
constexpr float WIN_AFTER_SPIN = 0.5f;
const Vector3 CAMERA_ANGLE{7.5f, 0.0f, 0.0f};
const Vector3 MOVE_OFFSET{1.5f, 0.8f, 0.0f};

} // namespace

void ChestBonus::Describe(TypeDescription<ChestBonus>& d)
{
    d.Field("container", &ChestBonus::container)
        .Field("powerFill", &ChestBonus::powerFill)
        .Field("fadeMat", &ChestBonus::fadeMat)
        .Field("fxTakeBonus", &ChestBonus::fxTakeBonus);
}

ChestBonus::Plan ChestBonus::Choose(int level, int mapCount, const std::function<bool(int)>& hasPower)
{
    Plan plan;
    // The slots the catalogue answers for a level k after or before the saved one; -1 for none.
    auto next = [&](int k) { const long long i = static_cast<long long>(level) - 1 + k; return i < mapCount ? static_cast<int>(i) : -1; };
    // Slot level - 1 is the current level's own, so last(0) is that slot and next(1) the one after
    // it. The sums use long long so that a very large saved level cannot overflow before it is
    // compared with mapCount.
    auto last = [&](int k) {
        const long long i = static_cast<long long>(level) - 1 - k;
        return i >= 1 && i < mapCount ? static_cast<int>(i) : -1;
    };
    auto powerAt = [&](int slot) { return slot >= 0 && hasPower(slot); };
    // Counts back to the last level that introduced a power. The catalogue's first level is never asked
    // for; when no power level lies between it and here, the gauge counts from the first level (i = level - 1),
    // so a chest placed before any power level still shows sensible progress instead of none.
    auto levelsBack = [&](int from) {
        for (int i = from; i < level; ++i) {
            const int slot = last(i);
            if (slot < 0)
                break;
            if (powerAt(slot))
                return i;
        }
        return level - 1;
    };

    // On the last authored map nothing lies ahead: with 20 maps at level 20, next(1) would be slot
    // 20, which is refused, and the default plan is a diamond chest.
    const int nextSlot = next(1);
    if (nextSlot < 0 || level >= mapCount)
        return plan;
    if (powerAt(nextSlot)) {
        plan.diamonds = false;
        plan.powerSlot = nextSlot;
        plan.nextHasPower = true;
        // On the first level, or when the current level introduced a power itself, there is no
        // stretch between two powers to measure, so the gauge is left out.
        if (level < 2 || powerAt(last(0)))
            return plan;
        // Starts at 1 because last(0) has just been found without a power. With powers in slots 2
        // and 7 at level 7, slot 2 is found at i = 4, and the gauge runs from 1 - 1/5 = 0.8 to 1.
        const int i = levelsBack(1);
        plan.showPercentage = true;
        plan.percentage = 1.0f;
        plan.lastPercentage = 1.0f - 1.0f / static_cast<float>(i + 1);
        return plan;
    }
    // Distance 1 has been ruled out above. The loop ends at the latest when next runs past the
    // catalogue and gives -1.
    int n = 2;
    for (;; ++n) {
        const int slot = next(n);
        if (slot < 0)
            return plan; // no power ahead: diamonds
        if (powerAt(slot)) {
            plan.powerSlot = slot;
            break;
        }
    }
    plan.diamonds = false;
    plan.showPercentage = true;
    // Here i levels have passed since the last power and n remain to the next, so n + i is the
    // whole stretch. With powers in slots 2 and 7 at level 5, n = 3 and i = 2: the gauge runs from
    // 2/5 to 3/5. Level 6 goes on from 3/5 to 4/5, so each chest starts where the previous one
    // stopped.
    const int i = levelsBack(0);
    plan.percentage = static_cast<float>(i + 1) / static_cast<float>(n + i);
    plan.lastPercentage = static_cast<float>(i) / static_cast<float>(n + i);
    return plan;
}

void ChestBonus::OnStart()
{
    // The container waits at a tenth of its size; PlayPower's tween grows it to full size together
    // with the pickup inside.
    if (container)
        container->GetTransform().SetLocalScale(Vector3(0.1f));
}

void ChestBonus::OnUpdate(float dt)
{
    // Scaled by the frame time, so a full turn takes 2.4 s at any frame rate. The spin waits for
    // `_turn`, which PlayPower sets after the gauge has had its time.
    if (_turn && container)
        container->GetTransform().Rotate(Vector3(0.0f, dt * SPIN_SPEED, 0.0f), Space::Self);
}

void ChestBonus::Pop()
{
    if (CAM)
        CAM->MoveAngle(CAMERA_ANGLE, 1.0f);
    ResourcesManager* catalogue = RESOURCESMANAGER.Get();
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    // Without a catalogue the diamonds still lead to SetWin, so the level can end.
    if (!catalogue) {
        MakeDiamonds();
        return;
    }
    // The catalogue loads a slot when asked for it; asking by level distance keeps its own bounds.
    auto hasPower = [catalogue, level](int slot) {
        // GetNextMap takes a distance from the current level, not a slot: at level 5, slot 7 is
        // asked for as 7 - 4 = 3.
        const TemplateRef map = catalogue->GetNextMap(slot - (level - 1));
        const Map* entry = map ? map->Peek<Map>() : nullptr;
        return entry && entry->HasPower();
    };
    const Plan plan = Choose(level, catalogue->NumberMaps(), hasPower);
    if (plan.diamonds) {
        MakeDiamonds();
        return;
    }
    const TemplateRef map = catalogue->GetNextMap(plan.powerSlot - (level - 1));
    const Map* entry = map ? map->Peek<Map>() : nullptr;
    if (!entry || !entry->GetPower()) {
        // A power map that names no pickup to show: pay out rather than reveal nothing.
        MakeDiamonds();
        return;
    }
    // Must come before PlayPower, which reads the flag and the start value, while Fill reads
    // `_percentage` as its target.
    _showPercentage = plan.showPercentage;
    _percentage = plan.percentage;
    _lastPercentage = plan.lastPercentage;
    PlayPower(entry->GetPower(), plan.nextHasPower);
}

// Lid, diamonds and win follow half a second apart. The win does not depend on the other two, so a
// chest lacking either component still finishes the level.
void ChestBonus::MakeDiamonds()
{
    Ref<Chest> chest = GetComponent<Chest>();
    Ref<ChestDiamond> diamond = GetComponent<ChestDiamond>();
    InvokeCallback(0.5f, [chest] { if (chest) chest->OpenAnim(); }, false);
    InvokeCallback(1.0f, [diamond] { if (diamond) diamond->Pop(); }, false);
    InvokeCallback(1.5f, [this] { SetWin(); }, false);
}

void ChestBonus::PlayPower(const TemplateRef& pickup, bool nextHasPower)
{
    // The timetable: d is the wait, m the growing and moving, f the filling. Next level's power
    // with a gauge has d = 1, m = 0.5, f = 1: it grows until 1.5 s, fills until 2.5 s, then spins,
    // and wins at 3 s. A power further ahead waits 0.5 s less and wins at 2.5 s. Without a gauge f
    // is 0 and the win comes at 2 s.
    const bool p = _showPercentage;
    const float m = MOVE_TIME;
    const float d = p && !nextHasPower ? 0.5f : 1.0f;
    const float f = p ? FILL_TIME : 0.0f;

    // The pickup hangs under the container so that scaling, moving and spinning the container
    // carries it along.
    Transform* holder = container ? &container->GetTransform() : &GetTransform();
    GameObject* copy = pickup->Instantiate(holder);
    // No copy, no reveal: the diamond path takes over before any of the callbacks below is
    // scheduled.
    if (!copy) {
        MakeDiamonds();
        return;
    }
    _revealed = copy;
    Transform& shown = copy->GetTransform();
    shown.SetEulerAngles(shown.EulerAngles() + Vector3(0.0f, -90.0f, 0.0f));
    if (Bonus* bonus = copy->GetComponent<Bonus>())
        Object::Destroy(bonus);
    // The revealed pickup is for looking at only: nothing on the track may touch it either.
    for (Collider* collider : copy->GetComponentsInChildren<Collider>())
        collider->SetEnabled(false);

    // The first child is taken as the pickup's visible body. Its colour must be read before
    // fadeMat replaces the material, because the gauge is filled in that colour.
    Transform* first = shown.ChildCount() > 0 ? shown.GetChild(0) : nullptr;
    Renderer* firstRenderer = first ? first->GetGameObject().GetComponent<Renderer>() : nullptr;
    const Color color = firstRenderer && firstRenderer->SharedMaterial() ? firstRenderer->SharedMaterial()->GetColor()
                                                                          : Color::White();
    if (p) {
        if (firstRenderer && fadeMat) {
            firstRenderer->SetSharedMaterial(fadeMat.Shared());
            firstRenderer->Material()->SetColor("_Color", Color(0.0f, 0.0f, 0.0f, 0.25f));
        }
        if (powerFill && first) {
            if (GameObject* gauge = powerFill->Instantiate(first)) {
                // The board faces the way the player looks, whatever turn the pickup has; the pickup stops
                // its own bobbing and turning so the gauge stays readable while it fills.
                for (TweenAnimation* animation : copy->GetComponentsInChildren<TweenAnimation>())
                    animation->Kill();
                gauge->GetTransform().SetRotation(Math::Identity());
                _gauge = gauge->GetComponentInChildren<Image>();
                // The delay d + m starts the filling just when the container has reached its full
                // size and place.
                if (_gauge)
                    StartRoutine(Fill(_gauge, _lastPercentage, color, FILL_TIME, d + m));
            }
        }
        if (shown.ChildCount() > 1)
            if (auto* sprite = shown.GetChild(1)->GetGameObject().GetComponent<SpriteRenderer>()) {
                sprite->color.a = 0.9f;
                sprite->sortingOrder = 2;
            }
        // Particles stay off while the pickup is only a silhouette; the callback further down
        // switches them on again when the next level introduces the power.
        if (ParticleSystem* particles = copy->GetComponentInChildren<ParticleSystem>()) {
            _particleObject = &particles->GetGameObject();
            _particleObject->SetActive(false);
        }
    }

    Ref<ChestBonus> self(this);
    InvokeCallback(d + m + f, [self] { if (self) self->_turn = true; }, false);
    InvokeCallback(d, [self, m] {
        if (self && self->container)
            Tweens::Scale(self->container->GetTransform(), Vector3(1.0f), m);
    }, false);
    // Only a power that comes with the very next level opens the lid and gets the burst; for one
    // further ahead the chest stays shut and just the gauge moves.
    if (nextHasPower) {
        Ref<Chest> chest = GetComponent<Chest>();
        InvokeCallback(0.5f, [chest] { if (chest) chest->OpenAnim(); }, false);
        InvokeCallback(d + m + f, [self] {
            if (!self)
                return;
            if (self->fxTakeBonus) {
                const Vector3 at = (self->container ? self->container->GetTransform() : self->GetTransform()).Position();
                self->fxTakeBonus->Instantiate(at + Vector3(0.0f, 1.0f, 0.0f), Math::Identity());
            }
            if (self->_particleObject)
                self->_particleObject->SetActive(true);
        }, false);
    }
    InvokeCallback(d, [self, m] { if (self) self->StartRoutine(self->Move(MOVE_OFFSET, m)); }, false);
    InvokeCallback(d + m + f + WIN_AFTER_SPIN, [self] { if (self) self->SetWin(); }, false);
}

void ChestBonus::SetWin()
{
    // Only the attempt the chest was opened in: a return home meanwhile has moved on.
    if (GAME && GAME->GetState() == Game::States::Playing)
        GAME->SetState(Game::States::Win);
}

// The parameters are taken by value because a coroutine goes on after its caller has returned,
// when references to the caller's locals would dangle.
Routine ChestBonus::Fill(Ref<Image> image, float start, Color color, float duration, float delay)
{
    if (!image)
        co_return;
    image->SetFillAmount(start);
    image->SetColor(color);
    co_await WaitSeconds(delay);
    float t = duration;
    // Constant speed over the whole duration: from 0.4 to 0.6 in 1 s is 0.2 per second.
    // MoveTowards stops at the target, so a long frame cannot overfill the gauge.
    const float speed = (_percentage - start) / duration;
    while (t > 0.0f && image) {
        const float dt = Time::DeltaTime();
        image->SetFillAmount(Math::MoveTowards(image->GetFillAmount(), _percentage, dt * speed));
        t -= dt;
        co_await WaitNextFrame();
    }
}

Routine ChestBonus::Move(Vector3 offset, float duration)
{
    if (!container)
        co_return;
    Transform& moved = container->GetTransform();
    // The target is fixed once, relative to where the container stands at the start. MOVE_OFFSET
    // is 1.7 units long, so over 0.5 s the speed is 3.4 units per second.
    const Vector3 target = moved.LocalPosition() + offset;
    float t = duration;
    const float speed = glm::distance(moved.LocalPosition(), target) / duration;
    // `moved` belongs to the container, so the container is checked again after each wait before
    // `moved` is used.
    while (t > 0.0f && container) {
        const float dt = Time::DeltaTime();
        moved.SetLocalPosition(Math::MoveTowards(moved.LocalPosition(), target, dt * speed));
        t -= dt;
        co_await WaitNextFrame();
    }
}

} // namespace Quorvel
