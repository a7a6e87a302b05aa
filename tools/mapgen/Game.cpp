// What the game says about the runner and the things on the track, read from its content through the engine's
// templates, so the proof measures the same bodies and timings the game plays with.

#include "Mapgen.h"

#include "game/player/Character.h"
#include "game/powers/BearPower.h"
#include "game/powers/KangarooPower.h"
#include "game/powers/Power.h"
#include "game/powers/RamPower.h"
#include "game/powers/RhinoPower.h"
#include "game/powers/SnakePower.h"
#include "game/powers/SharkPower.h"
#include "game/powers/SquidPower.h"
#include "game/powers/TaurusPower.h"

#include "engine/anim/AnimatorController.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Template.h"
#include "engine/base/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Component.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <type_traits>

namespace MapGen {

namespace {

// Ends the program with code 2, as nothing can be proven on guessed measures. The text completes
// the sentence "does not say ...". Being noreturn, it lets callers use a pointer straight after
// their null test and lets BoxColliderOf end without a return.
[[noreturn]] void Missing(const std::string& what)
{
    std::fprintf(stderr, "mapgen: the game's content does not say %s\n", what.c_str());
    std::exit(2);
}

// Never returns null: a template that cannot be loaded ends the program with the loader's own
// message.
std::shared_ptr<Engine::Template> Load(const std::string& path)
{
    std::string error;
    std::shared_ptr<Engine::Template> t = Engine::Template::LoadChecked(path, error);
    if (!t)
        Missing("what " + path + " is: " + error);
    return t;
}

/// The components of one object of a template with its values, made the way Template::Peek makes the root's:
/// not attached to anything, references unset.
std::vector<std::unique_ptr<Engine::Component>> PeekAt(const Engine::Template& t, int node)
{
    // The caller owns the components, and pointers found among them last only as long as this
    // vector does.
    std::vector<std::unique_ptr<Engine::Component>> out;
    Engine::FieldReader reader(t.Tree().file);
    for (const Engine::TemplateComponent& description : t.Tree().nodes[static_cast<size_t>(node)].components) {
        // Types that are unknown or cannot be created are left out, so a place in the result need
        // not be the component's place in the template.
        if (!description.type || !description.type->create)
            continue;
        std::unique_ptr<Engine::Component> component = description.type->create();
        for (const Engine::TemplateField& field : description.fields)
            field.field->read(*component, *field.value, reader);
        out.push_back(std::move(component));
    }
    // References to other objects pile up in the reader while fields are read. There are no live
    // objects to point them at, so the list is dropped.
    reader.PendingReferences().clear();
    return out;
}

// Searches from the first root, and an empty path stands for the root itself. The result is a
// valid index, since a path that leads nowhere ends the program.
int NodeAt(const Engine::Template& t, const std::string& path)
{
    const int root = t.Tree().roots.front();
    const int node = t.Tree().Find(root, path);
    if (node < 0)
        Missing("where " + t.Path() + " has " + path);
    return node;
}

/// A point of an object's own space in its template's space, the root's own pose left out (maps place the root).
V3 InTemplate(const Engine::Template& t, int node, V3 point)
{
    const std::vector<Engine::TemplateNode>& nodes = t.Tree().nodes;
    // Climbs from the object to its ancestors and stops before the one without a parent. For the
    // root itself the loop does not run and the point comes back unchanged.
    for (int n = node; n >= 0 && nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent) {
        const Engine::TemplateNode& at = nodes[static_cast<size_t>(n)];
        // Scale, then rotation, then position, which carries the point into the parent's space. An
        // unrotated child at height 1 with scale 2 takes a point at height 0.5 to 1 + 2 * 0.5 = 2.
        point = at.position + at.rotation * (at.scale * point);
    }
    return point;
}

// Multiplies the scales along the same path InTemplate climbs, leaving the root's out as well, so
// that a box's centre and its size are measured alike. The root gives 1 on every axis.
V3 ScaleOf(const Engine::Template& t, int node)
{
    const std::vector<Engine::TemplateNode>& nodes = t.Tree().nodes;
    V3 scale(1.0f);
    for (int n = node; n >= 0 && nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
        scale *= nodes[static_cast<size_t>(n)].scale;
    return scale;
}

/// The box collider of an object of a prefab ("" the root), solid or the trigger one.
LocalBox BoxColliderOf(const std::string& prefab, const std::string& path, bool trigger)
{
    // The shared pointer is held to the end of the function because the tree it owns is read again
    // for the centre and the size.
    const std::shared_ptr<Engine::Template> t = Load(prefab);
    const int node = NodeAt(*t, path);
    // The first box with the wanted trigger flag is taken. A prefab may carry both sorts, as the
    // breakable walls do with a trigger on the root and a solid box on a child.
    for (const std::unique_ptr<Engine::Component>& component : PeekAt(*t, node))
        if (const auto* box = dynamic_cast<const Engine::BoxCollider*>(component.get());
            box && box->IsTrigger() == trigger)
            return {InTemplate(*t, node, box->Center()), ScaleOf(*t, node) * box->Size() * 0.5f};
    Missing(std::string("a ") + (trigger ? "trigger" : "solid") + " box collider on " + prefab + " " + path);
}

/// An object of a prefab drawn as a unit box (a mesh, no collider): where it stands and its half size.
LocalBox UnitBoxOf(const std::string& prefab, const std::string& path)
{
    // A unit box reaches 0.5 to each side of its origin, so its half size is half the scale: a
    // post scaled to 0.2 has a half size of 0.1.
    const std::shared_ptr<Engine::Template> t = Load(prefab);
    const int node = NodeAt(*t, path);
    return {InTemplate(*t, node, V3(0.0f)), ScaleOf(*t, node) * 0.5f};
}

/// The trigger sphere of a prefab's root: its height and radius.
std::pair<float, float> SphereOf(const std::string& prefab)
{
    // Of the centre only the height is kept, measured from the root. Both numbers are copied out
    // before the template is let go.
    const std::shared_ptr<Engine::Template> t = Load(prefab);
    const auto* sphere = t->Peek<Engine::SphereCollider>();
    if (!sphere)
        Missing("the trigger sphere of " + prefab);
    return {sphere->Center().y, sphere->Radius()};
}

// Gives the first component that is a T or derived from it, which is how ReadPowers finds any
// animal by asking for a Power. The vector keeps ownership; null when there is none.
template <class T>
T* Find(std::vector<std::unique_ptr<Engine::Component>>& components)
{
    for (std::unique_ptr<Engine::Component>& component : components)
        if (T* typed = dynamic_cast<T*>(component.get()))
            return typed;
    return nullptr;
}

// Takes speed and body from one skin, Skin0, and stops the program when the body is not shaped as
// the proof assumes.
void ReadRunner(GameFacts& game)
{
    const std::shared_ptr<Engine::Template> skin = Load("Skins/Skin0");
    const Quorvel::Character* character = skin->Peek<Quorvel::Character>();
    if (!character)
        Missing("how fast Skins/Skin0 runs");
    game.runnerSpeed = character->speed;
    // The body is an upright capsule; the proof keeps the box around it clear, which holds the capsule too.
    const auto* capsule = skin->Peek<Engine::CapsuleCollider>();
    // The box below is built from radius and height on the assumption that the capsule stands
    // along y; lying along another axis it would get the wrong extents.
    if (!capsule || !capsule->IsTrigger() || capsule->Direction() != Engine::CapsuleCollider::Y_AXIS)
        Missing("the upright trigger capsule of Skins/Skin0");
    const float radius = capsule->Radius();
    // A capsule is at least as high as its two round ends. Height 1.8 with radius 0.3 gives half a
    // height of 0.9, while height 1 with radius 0.6 counts as 1.2 high and gives 0.6.
    const LocalBox body{capsule->Center(), V3(radius, std::max(capsule->Height(), 2.0f * radius) * 0.5f, radius)};
    // Only half width, height and half depth are passed on, without a centre. That is enough only
    // if the body starts at y 0 and stands over the origin, so a body 1.8 high must have its
    // centre at 0.9.
    if (body.centre != V3(0.0f, body.half.y, 0.0f))
        Missing("a runner's body standing on the track under its centre");
    game.runnerHalfWidth = body.half.x;
    game.runnerHeight = body.half.y * 2.0f;
    game.runnerHalfDepth = body.half.z;
}

void ReadPowers(GameFacts& game)
{
    const std::shared_ptr<Engine::Template> powers = Load("Prefabs/Powers/Powers");
    // Object names in the powers template. The place in this list is the index into
    // GameFacts::powers, which mapgen_check reads as a PowerKind, so the order must follow the
    // kinds.
    const char* names[] = {"Taurus",  "TaurusGold", "Rhino",     "Bear",   "BearGold", "Ram",     "Eagle",
                           "EagleGold", "Beetle",   "BeetleGold", "Dragon", "Bats",     "BatsGold", "Leopard",
                           "LeopardGold", "Snake",  "Shark",     "SharkGold", "Squid", "Penguin",
                           "Wolf",    "WolfGold",   "Monkey",    "Kangaroo"};
    // Guards the number of names only; a swapped pair would compile and give two kinds each
    // other's tuning.
    static_assert(std::size(names) == std::extent_v<decltype(GameFacts::powers)>, "every kind's tuning");
    for (size_t i = 0; i < std::size(names); ++i) {
        std::vector<std::unique_ptr<Engine::Component>> components = PeekAt(*powers, NodeAt(*powers, names[i]));
        // Points into components, which is made anew for each name, so everything needed from the
        // power is copied within this turn of the loop.
        const Quorvel::Power* power = Find<Quorvel::Power>(components);
        if (!power)
            Missing(std::string("the ") + names[i] + " power");
        PowerTuning& tuning = game.powers[i];
        tuning.speedFactor = power->SpeedFactor();
        tuning.duration = power->Duration();
        // Each animal's size, as its Use tweens the body to it.
        if (dynamic_cast<const Quorvel::TaurusPower*>(power))
            tuning.scale = Quorvel::TaurusPower::SCALE;
        else if (dynamic_cast<const Quorvel::RhinoPower*>(power))
            tuning.scale = Quorvel::RhinoPower::SCALE;
        else if (const auto* bear = dynamic_cast<const Quorvel::BearPower*>(power))
            tuning.scale = bear->scaler;
        else if (dynamic_cast<const Quorvel::KangarooPower*>(power))
            tuning.scale = Quorvel::KangarooPower::SCALE;
        else if (dynamic_cast<const Quorvel::SharkPower*>(power))
            tuning.scale = Quorvel::SharkPower::SCALE;
        else if (dynamic_cast<const Quorvel::SquidPower*>(power))
            tuning.scale = Quorvel::SquidPower::SCALE;
        else
            tuning.scale = 1.0f; // the ram, the flyers, the leopard, the snake and the penguin keep the runner's size
        // The snake halves the body's capsule while it lasts.
        tuning.height = dynamic_cast<const Quorvel::SnakePower*>(power) ? Quorvel::SnakePower::SHRINK : 1.0f;
        // The curves and hop values belong to one animal and have a single place in GameFacts,
        // outside the per-kind tuning.
        if (const auto* rhino = dynamic_cast<const Quorvel::RhinoPower*>(power))
            game.rhinoCurve = rhino->_curve;
        if (const auto* ram = dynamic_cast<const Quorvel::RamPower*>(power)) {
            game.ramRise = ram->jumpCurve;
            game.ramFall = ram->landCurve;
            game.ramHops = ram->jumpCount;
            game.ramAcceleration = ram->acceleration;
        }
    }
}

/// The bear's walk, from the runner's animator: its loop, and when it pushes off and when it stops dead.
void ReadBearWalk(GameFacts& game)
{
    const std::shared_ptr<const Engine::AnimatorController> animator =
        Engine::AnimatorController::Load("Animations/Runner");
    // A missing animator gives -1 just as a missing state does, so one test covers both before the
    // states are indexed.
    const int state = animator ? animator->FindState("Bear") : -1;
    if (state < 0 || !animator->States()[static_cast<size_t>(state)].clip)
        Missing("how the bear walks (Animations/Runner, state Bear)");
    const Engine::AnimationClip& clip = *animator->States()[static_cast<size_t>(state)].clip;
    game.bearClip = clip.duration;
    // Below any time an event can have, so it marks an event that was not found.
    game.bearAccelerate = -1.0f;
    game.bearSlowDown = -1.0f;
    for (const Engine::AnimationEvent& event : clip.Events()) {
        if (event.function == "AnimBearAccelerate")
            game.bearAccelerate = event.time;
        if (event.function == "AnimBearSlowDown")
            game.bearSlowDown = event.time;
    }
    // Catches either event missing as well as a wrong order. With the push at 0.2 and no stop, the
    // stop is still -1, which is less than 0.2, and the walk is refused.
    if (game.bearAccelerate < 0.0f || game.bearSlowDown < game.bearAccelerate)
        Missing("when the bear's walk pushes off and stops");
}

/// The wolf's leap, from the runner's animator: the height its clip lifts the runner's root to over time.
void ReadWolfLeap(GameFacts& game)
{
    const std::shared_ptr<const Engine::AnimatorController> animator =
        Engine::AnimatorController::Load("Animations/Runner");
    const int state = animator ? animator->FindState("WolfJump") : -1;
    if (state < 0 || !animator->States()[static_cast<size_t>(state)].clip)
        Missing("how the wolf leaps (Animations/Runner, state WolfJump)");
    const Engine::AnimationClip& clip = *animator->States()[static_cast<size_t>(state)].clip;
    // The clip's length is kept beside the curve, since the curve is filled in separately and only
    // when its track is found.
    game.wolfLeapClip = clip.duration;
    bool found = false;
    // An empty path means the animated object itself and not one of its children, so the height of
    // a limb is not mistaken for the leap.
    for (const Engine::PropertyTrack& track : clip.Tracks())
        if (track.path.empty() && track.property == Engine::AnimatedProperty::LocalPositionY) {
            game.wolfLeap = track.curve;
            found = true;
        }
    if (!found)
        Missing("the height of the wolf's leap (its clip's root localPosition.y)");
}

// Gathers all the facts in one go. Each step fills its own fields, and the first thing the content
// lacks ends the program, so a returned GameFacts is never half filled.
GameFacts Read()
{
    GameFacts game{};
    ReadRunner(game);
    // The kind's name is both the prefab's file name and the name it is listed under. The solid
    // box must sit on the root of the prefab.
    for (const char* kind : {"Block", "Crate", "Cone", "Pillar", "Barrier", "Wall", "LowBar", "Hurdle"}) {
        const LocalBox box = BoxColliderOf(std::string("Prefabs/Obstacles/") + kind, "", false);
        game.kinds.push_back({kind, box.centre, box.half});
    }
    game.crusher = BoxColliderOf("Prefabs/Obstacles/Crusher", "", false);
    game.bar = BoxColliderOf("Prefabs/Obstacles/SlidingBar", "", false);
    game.paddleBlade = BoxColliderOf("Prefabs/Obstacles/RotatingPaddle", "Blade", false);
    game.hammerHead = BoxColliderOf("Prefabs/Obstacles/SwingingHammer", "Head", false);
    // The blade and the head are measured from their prefab's root, whose own pose InTemplate
    // leaves out. The height at which the prefab itself stands is therefore read separately.
    game.paddleHubHeight = Load("Prefabs/Obstacles/RotatingPaddle")->LocalPosition().y;
    game.hammerPivotHeight = Load("Prefabs/Obstacles/SwingingHammer")->LocalPosition().y;
    game.bracketPost = UnitBoxOf("Prefabs/Track/HammerBracket", "PostBack");
    // Index 0 is the narrow wall and 1 the full one, for the solid boxes and the triggers alike.
    // The solid box is on the child called Obstacle, the trigger on the root.
    game.wall[0] = BoxColliderOf("Prefabs/Breakables/BreakableWallNarrow", "Obstacle", false);
    game.wall[1] = BoxColliderOf("Prefabs/Breakables/BreakableWall", "Obstacle", false);
    game.wallTrigger[0] = BoxColliderOf("Prefabs/Breakables/BreakableWallNarrow", "", true);
    game.wallTrigger[1] = BoxColliderOf("Prefabs/Breakables/BreakableWall", "", true);
    game.rope = BoxColliderOf("Prefabs/Level/Rope", "", true);
    // The three forms by index: 0 the lane, 1 the short lane, 2 the full ice.
    game.ice[0] = BoxColliderOf("Prefabs/Breakables/IceLane", "", false);
    game.ice[1] = BoxColliderOf("Prefabs/Breakables/IceLaneShort", "", false);
    game.ice[2] = BoxColliderOf("Prefabs/Breakables/Ice", "", false);
    std::tie(game.diamondHeight, game.diamondRadius) = SphereOf("Prefabs/Pickups/Diamond");
    // One prefab, PowerTaurus, supplies the height and radius kept for pickups.
    std::tie(game.pickupHeight, game.pickupRadius) = SphereOf("Prefabs/Pickups/PowerTaurus");
    ReadPowers(game);
    ReadBearWalk(game);
    ReadWolfLeap(game);
    return game;
}

} // namespace

// Reads the content on the first call and hands out the same object from then on, so the reference
// stays good while the program runs. Nothing that Read calls may call Game, as the static would
// still be under construction.
const GameFacts& Game()
{
    static const GameFacts game = Read();
    return game;
}

// How many lane steps the runner can shift sideways while running one STEP forward. STEP over the
// speed is the time, times SIDE_SPEED the distance, over LANE_STEP the count.
int SideReach()
{
    // Adding 0.5 before the cast rounds to the nearest whole step: 2.6 becomes 3.1 and then 3,
    // where a bare cast would give 2. It is worked out once, at the runner's own speed without any
    // power's factor.
    static const int reach = static_cast<int>(SIDE_SPEED * STEP / Game().runnerSpeed / LANE_STEP + 0.5f);
    return reach;
}

} // namespace MapGen
