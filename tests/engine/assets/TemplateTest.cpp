/*
 * Loads sound templates, builds copies of them in the fixture's scene and checks the result:
 * poses, names, field values, references, overrides and the order of component steps. A test
 * usually loads a file or parses a text, calls Instantiate, then walks the copy by object path and
 * reads the probe components on it. The probes write their steps to one shared list, so a test
 * that looks at a later phase clears the list first. Creation and enabling happen inside
 * Instantiate, while start steps and delayed destruction need scene.Step(). The expected numbers
 * and names belong to the JSON files in the test resource folder and must change with them.
 */
#include "AssetProbes.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;
using namespace AssetTest;

namespace {

using Steps = std::vector<std::string>;

// Compares each axis with a small tolerance, since positions that went through a parent's rotation
// and scale come back with rounding errors.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Compares by the angle between the two rotations, so the test does not depend on how the four
// components of a quaternion are rounded or signed.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_NEAR(Math::Angle(actual, expected), 0.0f, 0.01f);
}

// Finds an object by a path that starts below the given object, such as "Body/Head", and gives
// null when there is none. Some tests rely on that null to show that a name is gone.
GameObject* Child(GameObject* object, const std::string& path)
{
    Transform* found = object->GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

// Null means either that the path leads nowhere or that the object there has no StepProbe. Tests
// that read through the result directly count on the file having both.
StepProbe* ProbeAt(GameObject* object, const std::string& path)
{
    GameObject* found = Child(object, path);
    return found ? found->GetComponent<StepProbe>() : nullptr;
}

// Reports a failed load with the loader's message and still returns the null, because gtest's
// ASSERT macros cannot be used in a function that returns a value. Callers therefore assert the
// result before using it.
std::shared_ptr<Template> MustLoad(const std::string& path)
{
    std::string error;
    std::shared_ptr<Template> loaded = Template::LoadChecked(path, error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

// Adds nothing to the fixture; a type of its own gives these tests their own suite name.
class TemplateTest : public AssetFixture {};

// Equal pointers are the proof of caching here: two loads of one path must give the same Template
// object, not merely equal contents.
TEST_F(TemplateTest, LoadsByPathWithAndWithoutFolderAndCachesTheResult)
{
    std::shared_ptr<Template> diamond = MustLoad("Diamond");
    std::shared_ptr<Template> piece = MustLoad("Prefabs/Piece");
    ASSERT_TRUE(diamond && piece);
    EXPECT_EQ(diamond->Name(), "Diamond"); // no name in the file: the file's name
    EXPECT_EQ(diamond->Path(), "Diamond");
    EXPECT_EQ(piece->Name(), "Piece");
    // The root, Body, Body/Head, Hidden and Off: the count covers all levels and includes inactive
    // objects.
    EXPECT_EQ(piece->ObjectCount(), 5u);

    // Template::Load and Resources::Load are both checked against what LoadChecked returned, so
    // the three ways in must share one cache.
    EXPECT_EQ(Template::Load("Prefabs/Piece"), piece);
    EXPECT_EQ(Resources::Load<Template>("Diamond"), diamond);

    // Nested instances use the cache too: Pair holds the same Piece.
    std::shared_ptr<Template> pair = MustLoad("Prefabs/Pair");
    // Would fail if loading Pair had read its nested Piece afresh and put that in the cache in
    // place of the first one.
    EXPECT_EQ(Template::Load("Prefabs/Piece"), piece);

    // Empties the cache, but the shared pointers held here keep their templates alive. That is
    // what makes the check below sound: a freed template's address could be used again for the new
    // one and make the two look equal.
    Resources::UnloadAll();
    std::shared_ptr<Template> again = MustLoad("Prefabs/Piece");
    EXPECT_NE(again, piece);
    EXPECT_EQ(again->ObjectCount(), piece->ObjectCount());
}

// The template's root pose is taken as local to the parent, so the copy moves, turns and grows
// with it.
TEST_F(TemplateTest, InstantiateUnderAParentUsesTheTemplatesLocalPose)
{
    std::shared_ptr<Template> piece = MustLoad("Prefabs/Piece");
    ASSERT_TRUE(piece);
    GameObject* parent = scene.Create("Parent");
    // The parent is moved, turned and scaled so that local and world values differ. Under an
    // untouched parent a mix-up of the two would go unnoticed.
    parent->GetTransform().SetPosition(Vector3(10, 0, 0));
    parent->GetTransform().SetEulerAngles(Vector3(0, 90, 0));
    parent->GetTransform().SetLocalScale(Vector3(3.0f));

    GameObject* copy = piece->Instantiate(&parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
    ExpectNear(copy->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    ExpectSameRotation(copy->GetTransform().LocalRotation(), Math::Euler(0, 90, 0));
    ExpectNear(copy->GetTransform().LocalScale(), Vector3(2.0f));
    // The world position is worked out from the parent, not written as numbers, so it checks that
    // the local pose was applied under this very parent.
    ExpectNear(copy->GetTransform().Position(), parent->GetTransform().TransformPoint(Vector3(1, 2, 3)));
    EXPECT_EQ(copy->Name(), "Piece");
    EXPECT_EQ(copy->Tag(), "Obstacle");
    EXPECT_EQ(copy->Layer(), 3);

    // Direct children only: Head sits below Body and is not counted. The order checked next is
    // also the order in which the creation steps run.
    ASSERT_EQ(copy->GetTransform().ChildCount(), 3u);
    EXPECT_EQ(copy->GetTransform().GetChild(0)->GetGameObject().Name(), "Body");
    EXPECT_EQ(copy->GetTransform().GetChild(1)->GetGameObject().Name(), "Hidden");
    EXPECT_EQ(copy->GetTransform().GetChild(2)->GetGameObject().Name(), "Off");
    ASSERT_NE(Child(copy, "Body/Head"), nullptr);
    ExpectNear(Child(copy, "Body/Head")->GetTransform().LocalPosition(), Vector3(0, 1, 0));
    EXPECT_FALSE(Child(copy, "Hidden")->ActiveSelf());
    // The root's tag "Obstacle" is not passed down to its children.
    EXPECT_EQ(Child(copy, "Body")->Tag(), "Untagged");

    // Without a parent the copy is a new root of the active scene.
    const size_t roots = Scene::Active().RootCount();
    GameObject* root = piece->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTransform().Parent(), nullptr);
    EXPECT_EQ(Scene::Active().RootCount(), roots + 1);
    // With no parent, the local pose is the world pose.
    ExpectNear(root->GetTransform().Position(), Vector3(1, 2, 3));
}

// With a position and rotation given, those replace the template's own and are meant in world
// space, even when a parent is given too.
TEST_F(TemplateTest, InstantiateAtAPositionAndRotationPlacesItInWorldSpaceThenParents)
{
    std::shared_ptr<Template> piece = MustLoad("Prefabs/Piece");
    ASSERT_TRUE(piece);
    GameObject* parent = scene.Create("Parent");
    parent->GetTransform().SetPosition(Vector3(-4, 1, 7));
    parent->GetTransform().SetEulerAngles(Vector3(0, 30, 0));
    // The scale of 2 would show if the position were taken as local to the parent: the copy would
    // then land somewhere else than (5, 1, 2).
    parent->GetTransform().SetLocalScale(Vector3(2.0f));

    const Vector3 position(5, 1, 2);
    const Quaternion rotation = Math::Euler(0, 45, 0);
    GameObject* copy = piece->Instantiate(position, rotation, &parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
    ExpectNear(copy->GetTransform().Position(), position);
    ExpectSameRotation(copy->GetTransform().Rotation(), rotation);
    // Position and rotation are corrected for the parent, but scale is not. The copy keeps the
    // template's local scale and so appears larger under this parent.
    ExpectNear(copy->GetTransform().LocalScale(), piece->LocalScale());

    GameObject* root = piece->Instantiate(position, rotation);
    ASSERT_NE(root, nullptr);
    ExpectNear(root->GetTransform().Position(), position);
    ExpectSameRotation(root->GetTransform().Rotation(), rotation);
}

// Each object gets its create and enable steps before its children get theirs, and the references
// are filled in before the first of these steps runs.
TEST_F(TemplateTest, CreationStepsRunInsideTheCallDepthFirstWithReferencesAlreadySet)
{
    std::shared_ptr<Template> piece = MustLoad("Prefabs/Piece");
    ASSERT_TRUE(piece);
    GameObject* copy = piece->Instantiate();
    ASSERT_NE(copy, nullptr);

    // Hidden is inactive and waits; Off's probe is disabled: created, not enabled. No start inside the call.
    EXPECT_EQ(StepProbe::Steps(), (Steps{"piece.create", "piece.enable", "body.create", "body.enable", "head.create",
                                         "head.enable", "off.create"}));

    StepProbe* root = copy->GetComponent<StepProbe>();
    StepProbe* body = ProbeAt(copy, "Body");
    ASSERT_TRUE(root && body);
    // These flags keep what the probe saw during its own create step; looking at the references
    // now would not show whether they were set in time.
    EXPECT_TRUE(root->targetSetAtCreate);
    EXPECT_TRUE(root->peerSetAtCreate);
    EXPECT_TRUE(body->targetSetAtCreate); // "" is the file's root, set although it is created before
    // Head is created after the root, so the root's create step was handed an object whose own
    // create step had not run yet. A component may hold such a reference at that point but cannot
    // expect the target to be set up.
    EXPECT_EQ(root->target.Get(), Child(copy, "Body/Head"));
    EXPECT_EQ(root->peer.Get(), body);
    EXPECT_EQ(body->target.Get(), copy);
    EXPECT_EQ(body->peer.Get(), root);

    // The first frame runs the pending start steps, in creation order. The disabled probe on Off
    // and the inactive Hidden get none.
    scene.Step();
    EXPECT_EQ(StepProbe::Steps(), (Steps{"piece.create", "piece.enable", "body.create", "body.enable", "head.create",
                                         "head.enable", "off.create", "piece.start", "body.start", "head.start"}));
}

// Being inactive and being disabled hold back different steps: an inactive object delays creation
// itself, a disabled component just its enabling.
TEST_F(TemplateTest, InactivePartsAndDisabledComponentsWait)
{
    std::shared_ptr<Template> piece = MustLoad("Prefabs/Piece");
    ASSERT_TRUE(piece);
    GameObject* copy = piece->Instantiate();
    ASSERT_NE(copy, nullptr);
    StepProbe* hidden = ProbeAt(copy, "Hidden");
    StepProbe* off = ProbeAt(copy, "Off");
    ASSERT_TRUE(hidden && off);
    EXPECT_FALSE(hidden->HasCreated());
    EXPECT_TRUE(off->HasCreated());
    EXPECT_FALSE(off->Enabled());

    // Drops the steps of the instantiation, so the list below holds what the two wake-ups cause.
    // Hidden catches up on create and enable; Off was created before and gets enable alone.
    StepProbe::Steps().clear();
    Child(copy, "Hidden")->SetActive(true);
    off->SetEnabled(true);
    EXPECT_EQ(StepProbe::Steps(), (Steps{"hidden.create", "hidden.enable", "off.enable"}));

    // An inactive template root gives an inactive copy: nothing below it is created until it is activated.
    std::string error;
    // Text given in the code can still name templates of the resource folder: Prefabs/Spawn is
    // loaded for the child here.
    std::shared_ptr<Template> sleeping =
        Template::Parse(R"({"name": "Sleeping", "active": false, "components": [{"StepProbe": {"label": "s"}}],
                            "children": [{"template": "Prefabs/Spawn"}]})",
                        "Test/Sleeping", error);
    ASSERT_TRUE(sleeping) << error;
    StepProbe::Steps().clear();
    GameObject* asleep = sleeping->Instantiate();
    ASSERT_NE(asleep, nullptr);
    EXPECT_FALSE(asleep->ActiveSelf());
    EXPECT_TRUE(StepProbe::Steps().empty());
    // Activating the root wakes the whole tree inside the call, root first, then the probe that
    // the nested Spawn brought along.
    asleep->SetActive(true);
    EXPECT_EQ(StepProbe::Steps(), (Steps{"s.create", "s.enable", "probe.create", "probe.enable"}));
}

// Covers a component that destroys its object during the create step, while Instantiate is still
// at work on the tree.
TEST_F(TemplateTest, ACreationStepMayDestroyItsObjectAtOnce)
{
    std::string error;
    std::shared_ptr<Template> doomed = Template::Parse(
        R"({"components": [{"StepProbe": {"label": "a", "destroyOnCreate": true}}, {"StepProbe": {"label": "b"}}],
            "children": [{"components": [{"StepProbe": {"label": "child"}}]}]})",
        "Test/Doomed", error);
    ASSERT_TRUE(doomed) << error;
    const size_t live = ObjectTable::LiveCount();
    // When the root goes, there is no copy to hand out. A null from Instantiate therefore does not
    // mean that the template is bad, and callers have to be ready for it.
    EXPECT_EQ(doomed->Instantiate(), nullptr);
    EXPECT_EQ(ObjectTable::LiveCount(), live);
    // Once "a" has destroyed the object, its enable step, the second component "b" and the child
    // are all passed over. Those two were never created, so they get no destroy step either.
    EXPECT_EQ(StepProbe::Steps(), (Steps{"a.create", "a.destroy"}));

    // Here a child goes and not the root, so the walk has to carry on with the next sibling
    // although the list of children has just become shorter.
    std::shared_ptr<Template> pruned = Template::Parse(
        R"({"name": "Root", "children": [
                {"name": "Gone", "components": [{"StepProbe": {"label": "gone", "destroyOnCreate": true}}]},
                {"name": "Kept", "components": [{"StepProbe": {"label": "kept"}}]}]})",
        "Test/Pruned", error);
    ASSERT_TRUE(pruned) << error;
    StepProbe::Steps().clear();
    GameObject* copy = pruned->Instantiate();
    ASSERT_NE(copy, nullptr);
    // Counted without a scene step in between: the destroyed child has left the hierarchy by the
    // time the call returns.
    ASSERT_EQ(copy->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(copy->GetTransform().GetChild(0)->GetGameObject().Name(), "Kept");
    EXPECT_EQ(StepProbe::Steps(), (Steps{"gone.create", "gone.destroy", "kept.create", "kept.enable"}));
}

// One file that fills a field of each kind KindsProbe has, then the setters of SetterProbe, read
// back from a single copy.
TEST_F(TemplateTest, ReadsEveryFieldKind)
{
    std::shared_ptr<Template> kinds = MustLoad("Prefabs/Kinds");
    ASSERT_TRUE(kinds);
    GameObject* copy = kinds->Instantiate();
    ASSERT_NE(copy, nullptr);
    const KindsProbe* probe = copy->GetComponent<KindsProbe>();
    ASSERT_NE(probe, nullptr);
    GameObject* child = Child(copy, "Child");
    GameObject* grandchild = Child(copy, "Child/Grandchild");

    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->count, -12);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "all kinds");
    EXPECT_EQ(probe->mood, Mood::Sleepy);
    ExpectNear(probe->offset, Vector3(1, -2, 3.5f));
    // Alpha is the last byte: written as "#RRGGBBAA", this colour is #FF800040.
    EXPECT_EQ(probe->tint, Color::FromBytes(255, 128, 0, 64));
    ExpectSameRotation(probe->turn, Math::Euler(0, 90, 0));
    // Deliberately unsorted, so a list that loses its order would show.
    EXPECT_EQ(probe->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(probe->spot.count, 4);
    EXPECT_EQ(probe->spot.label, "inner");
    ExpectNear(probe->spot.offset, Vector3(0, 1, 0));
    EXPECT_EQ(probe->spot.link.Get(), child);
    ASSERT_EQ(probe->spots.size(), 2u);
    EXPECT_EQ(probe->spots[0].count, 1);
    // An element that sets no link has an unset reference, not one to the root, although its
    // neighbour in the list does point at the root.
    EXPECT_FALSE(probe->spots[0].link.IsSet());
    EXPECT_EQ(probe->spots[1].label, "second");
    EXPECT_EQ(probe->spots[1].link.Get(), copy);
    EXPECT_EQ(probe->target.Get(), child);
    EXPECT_EQ(probe->probe.Get(), grandchild->GetComponent<StepProbe>());
    // This component is recognised by its label and its object, since GetComponent, used for the
    // line above, answers with a single probe of the type.
    ASSERT_TRUE(probe->secondProbe);
    EXPECT_EQ(probe->secondProbe->label, "second");
    EXPECT_EQ(&probe->secondProbe->GetGameObject(), grandchild);
    // The unset last entry keeps its place: an empty reference in a list is not dropped, and the
    // positions of the others can be relied on.
    ASSERT_EQ(probe->targets.size(), 4u);
    EXPECT_EQ(probe->targets[0].Get(), copy);
    EXPECT_EQ(probe->targets[1].Get(), child);
    EXPECT_EQ(probe->targets[2].Get(), grandchild);
    EXPECT_FALSE(probe->targets[3].IsSet());
    // Same address as the cached template: a field that names a template shares it with direct
    // loads and holds no copy of its own.
    EXPECT_EQ(probe->spawn.Get(), Template::Load("Prefabs/Spawn").get());
    EXPECT_EQ(probe->spawn.Path(), "Prefabs/Spawn");
    ASSERT_TRUE(probe->notes);
    EXPECT_EQ(probe->notes->Text(), "Not a template: LoadAll of templates skips it.\n");

    // Setters run once, and one that takes a reference sees it resolved.
    const SetterProbe* setter = copy->GetComponent<SetterProbe>();
    // The call counter would show a setter run a second time, for instance once with the reference
    // unset and again after it was resolved.
    ASSERT_NE(setter, nullptr);
    EXPECT_EQ(setter->level, 40);
    EXPECT_EQ(setter->anchorCalls, 1);
    EXPECT_TRUE(setter->anchorSetInSetter);
    EXPECT_EQ(setter->anchor.Get(), child);

    // The referenced template instantiates like any other.
    GameObject* spawned = probe->spawn->Instantiate(&copy->GetTransform());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->Name(), "Spawned");
}

// References inside a template are resolved for each copy anew, and field values are separate as
// well.
TEST_F(TemplateTest, EachCopyPointsAtItsOwnObjects)
{
    std::shared_ptr<Template> kinds = MustLoad("Prefabs/Kinds");
    ASSERT_TRUE(kinds);
    GameObject* first = kinds->Instantiate();
    GameObject* second = kinds->Instantiate();
    ASSERT_TRUE(first && second);
    KindsProbe* a = first->GetComponent<KindsProbe>();
    KindsProbe* b = second->GetComponent<KindsProbe>();
    EXPECT_EQ(a->target.Get(), Child(first, "Child"));
    EXPECT_EQ(b->target.Get(), Child(second, "Child"));
    // Changing a list in one copy must not reach the other, which would happen if both used the
    // template's own storage.
    a->numbers.push_back(9);
    EXPECT_EQ(b->numbers, (std::vector<int>{3, 1, 2}));
}

// Map0 holds two instances of Piece. First changes little and serves as the comparison for Second,
// which overrides names, fields and flags and gets an extra component and child.
TEST_F(TemplateTest, NestedInstancesTakeOverridesAddedComponentsAndChildren)
{
    std::shared_ptr<Template> map = MustLoad("Maps/Map0");
    ASSERT_TRUE(map);
    // The map's root, five objects for each of the two pieces, and the added Extra: 1 + 5 + 5 + 1.
    EXPECT_EQ(map->ObjectCount(), 12u);
    GameObject* copy = map->Instantiate();
    ASSERT_NE(copy, nullptr);
    GameObject* first = Child(copy, "First");
    GameObject* second = Child(copy, "Second");
    ASSERT_TRUE(first && second);

    // The instance root keeps the template's values it does not override.
    ExpectNear(first->GetTransform().LocalPosition(), Vector3(0, 0, 10));
    ExpectSameRotation(first->GetTransform().LocalRotation(), Math::Euler(0, 90, 0));
    ExpectNear(first->GetTransform().LocalScale(), Vector3(2.0f));
    EXPECT_EQ(first->Tag(), "Obstacle");
    ExpectNear(second->GetTransform().LocalPosition(), Vector3(0, 0, 20));
    ExpectSameRotation(second->GetTransform().LocalRotation(), Math::Identity());
    ExpectNear(second->GetTransform().LocalScale(), Vector3(1, 1, 3));
    EXPECT_EQ(second->Tag(), "Untagged");
    EXPECT_EQ(second->Layer(), 3);

    // Overridden fields and names inside the second copy only.
    EXPECT_EQ(first->GetComponent<StepProbe>()->label, "piece");
    EXPECT_EQ(second->GetComponent<StepProbe>()->label, "second");
    // Body was renamed to Torso in this instance, so the old path finds nothing and the object is
    // reached by its new name from here on.
    EXPECT_EQ(Child(second, "Body"), nullptr);
    ASSERT_NE(Child(second, "Torso/Head"), nullptr);
    EXPECT_EQ(ProbeAt(second, "Torso")->label, "torso");
    EXPECT_EQ(ProbeAt(first, "Body")->label, "body");
    EXPECT_TRUE(Child(second, "Hidden")->ActiveSelf());
    EXPECT_FALSE(Child(first, "Hidden")->ActiveSelf());
    EXPECT_TRUE(ProbeAt(second, "Off")->Enabled());
    EXPECT_FALSE(ProbeAt(first, "Off")->Enabled());
    // Overrides go through the setters too; First's probe stays at level 0 because nothing sets it
    // there.
    const SetterProbe* setter = Child(second, "Off")->GetComponent<SetterProbe>();
    EXPECT_EQ(setter->level, 20);
    EXPECT_EQ(setter->anchor.Get(), Child(second, "Torso"));
    EXPECT_EQ(Child(first, "Off")->GetComponent<SetterProbe>()->level, 0);

    // The template's own references follow the objects, also the renamed one.
    EXPECT_EQ(second->GetComponent<StepProbe>()->target.Get(), Child(second, "Torso/Head"));
    EXPECT_EQ(second->GetComponent<StepProbe>()->peer.Get(), ProbeAt(second, "Torso"));
    EXPECT_EQ(first->GetComponent<StepProbe>()->target.Get(), Child(first, "Body/Head"));
    // References written in the map start at the map's root, reaching into and across instances.
    EXPECT_EQ(ProbeAt(second, "Torso")->peer.Get(), ProbeAt(first, "Body"));
    // The root's references lead into Second and its added child, which come last in the creation
    // order. They can be resolved because the objects are built before any step runs.
    EXPECT_EQ(copy->GetComponent<StepProbe>()->target.Get(), Child(second, "Torso/Head"));
    EXPECT_EQ(copy->GetComponent<StepProbe>()->peer.Get(), ProbeAt(second, "Extra"));

    // Added component and child come after what the instance brings.
    const KindsProbe* added = second->GetComponent<KindsProbe>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->count, 3);
    EXPECT_EQ(added->target.Get(), Child(second, "Torso/Head"));
    // Body (now Torso), Hidden and Off come from the template, so the added child takes the last
    // index, 3.
    ASSERT_EQ(second->GetTransform().ChildCount(), 4u);
    EXPECT_EQ(second->GetTransform().GetChild(3)->GetGameObject().Name(), "Extra");
    EXPECT_EQ(ProbeAt(second, "Extra")->target.Get(), second);

    // The pieces differ as their flags do. First gives seven steps, without Hidden and without
    // enabling Off; Second gives ten, as both are switched on there. With two each for the map and
    // Extra, that makes 21.
    EXPECT_EQ(StepProbe::Steps(),
              (Steps{"map.create", "map.enable", "piece.create", "piece.enable", "body.create", "body.enable",
                     "head.create", "head.enable", "off.create", "second.create", "second.enable", "torso.create",
                     "torso.enable", "head.create", "head.enable", "hidden.create", "hidden.enable", "off.create",
                     "off.enable", "extra.create", "extra.enable"}));
}

// Map1 holds a Pair, which holds two Pieces, Left and Right. An override written in the map has to
// pass through both levels and change one Piece without touching its twin.
TEST_F(TemplateTest, OverridesReachIntoInstancesNestedTwoLevelsDown)
{
    std::shared_ptr<Template> map = MustLoad("Maps/Map1");
    ASSERT_TRUE(map);
    GameObject* copy = map->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Map1");
    GameObject* pair = Child(copy, "Pair");
    ASSERT_NE(pair, nullptr);
    StepProbe* deep = ProbeAt(pair, "Right/Body/Head");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->label, "deep");
    ExpectNear(deep->GetTransform().LocalPosition(), Vector3(0, 5, 0));
    // The overridden reference leaves its own Piece and points into the neighbouring one.
    EXPECT_EQ(deep->target.Get(), Child(pair, "Left/Body"));
    // The same object in the other Piece keeps its label, so the override did not change the
    // shared template.
    EXPECT_EQ(ProbeAt(pair, "Left/Body/Head")->label, "head");
    EXPECT_FALSE(Child(pair, "Left")->ActiveSelf());
    // Left was switched off by the map, so its probe is still waiting for its create step, while
    // Right's has had it.
    EXPECT_FALSE(ProbeAt(pair, "Left")->HasCreated());
    EXPECT_TRUE(ProbeAt(pair, "Right")->HasCreated());
}

// Replacing goes by field: the list of four targets becomes a list of one, and nothing of the old
// value remains.
TEST_F(TemplateTest, AnOverrideReplacesTheWholeValueOfAField)
{
    std::shared_ptr<Template> map = MustLoad("Maps/Map2");
    ASSERT_TRUE(map);
    GameObject* copy = map->Instantiate();
    ASSERT_NE(copy, nullptr);
    GameObject* kinds = Child(copy, "Kinds");
    ASSERT_NE(kinds, nullptr);
    const KindsProbe* probe = kinds->GetComponent<KindsProbe>();
    ASSERT_EQ(probe->targets.size(), 1u);
    EXPECT_EQ(probe->targets[0].Get(), Child(kinds, "Child"));
    // A record is replaced, not merged: what the override leaves out takes the record's defaults.
    EXPECT_EQ(probe->spot.count, 9);
    // The template has "inner" and a link to Child here; both are gone because the override names
    // neither.
    EXPECT_EQ(probe->spot.label, "");
    EXPECT_FALSE(probe->spot.link.IsSet());
    // An override can also clear a field: the template's reference to Prefabs/Spawn is no longer
    // set.
    EXPECT_FALSE(probe->spawn.IsSet());
    // Fields the override does not name keep the template's values.
    EXPECT_EQ(probe->count, -12);
    EXPECT_EQ(probe->target.Get(), Child(kinds, "Child"));
    const StepProbe* renamed = ProbeAt(kinds, "Child/Grandchild");
    EXPECT_EQ(renamed->label, "renamed");
    EXPECT_FALSE(renamed->Enabled());
    // The template's own reference still finds the probe whose label and enabled flag were
    // overridden.
    EXPECT_EQ(probe->probe.Get(), renamed);
}

// The file's root is itself an instance of another template, with changes on top.
TEST_F(TemplateTest, ATemplateMayBeAnOverriddenInstanceOfAnother)
{
    std::shared_ptr<Template> variant = MustLoad("Prefabs/Variant");
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->Name(), "Variant");
    // Five, as in Piece: the instance becomes the root and is not wrapped in an object of its own.
    // References counted from the root, such as Body/Head, therefore stay valid.
    EXPECT_EQ(variant->ObjectCount(), 5u);
    GameObject* copy = variant->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<StepProbe>()->label, "variant");
    EXPECT_EQ(copy->GetComponent<StepProbe>()->target.Get(), Child(copy, "Body/Head"));
}

// Peek gives a look at the root's component values, for code that needs them before it decides to
// build a copy.
TEST_F(TemplateTest, PeekReadsTheRootsValuesWithoutMakingACopy)
{
    std::shared_ptr<Template> kinds = MustLoad("Prefabs/Kinds");
    std::shared_ptr<Template> gem = MustLoad("Prefabs/Extra/Gem");
    ASSERT_TRUE(kinds && gem);
    const size_t roots = Scene::Active().RootCount();

    const KindsProbe* probe = kinds->Peek<KindsProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, -12);
    EXPECT_EQ(probe->label, "all kinds");
    EXPECT_EQ(probe->spawn.Get(), Template::Load("Prefabs/Spawn").get());
    // The target would be an object of a copy, and there is none, so it stays unset although the
    // file sets it. The template in spawn is an asset and can be read here.
    EXPECT_FALSE(probe->target.IsSet());
    // Asking again gives the same component, not a new one.
    EXPECT_EQ(kinds->Peek<KindsProbe>(), probe);
    // Children are not searched: the StepProbe on Child/Grandchild does not count.
    EXPECT_EQ(kinds->Peek<StepProbe>(), nullptr);

    // A derived type answers for its base, with the base's fields read.
    const StepProbe* step = gem->Peek<StepProbe>();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->label, "gem");
    // The static cast is valid because Gem's root component is a LateStepProbe; with another type
    // in the file it would be undefined.
    EXPECT_FLOAT_EQ(static_cast<const LateStepProbe*>(step)->extra, 1.5f);
    // The peeked component has its values but never went through its steps, so anything it sets up
    // in its create step is missing.
    EXPECT_FALSE(step->HasCreated());

    EXPECT_EQ(Scene::Active().RootCount(), roots);
    EXPECT_TRUE(StepProbe::Steps().empty());
}

// Destruction asked for with Destroy waits for the end of the frame, unlike DestroyImmediate.
TEST_F(TemplateTest, DestroyingACopyRemovesEveryObject)
{
    std::shared_ptr<Template> map = MustLoad("Maps/Map0");
    ASSERT_TRUE(map);
    // Taken after loading, so it covers whatever the loaded template itself may keep, and the copy
    // alone makes the difference.
    const size_t live = ObjectTable::LiveCount();
    GameObject* copy = map->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(ObjectTable::LiveCount(), live);
    // A Ref does not keep its object alive; it turns unset when the object goes, so it can be
    // asked after the destruction, when a plain pointer would dangle.
    const Ref<GameObject> head = Child(copy, "Second/Torso/Head");
    scene.Step();

    StepProbe::Steps().clear();
    Object::Destroy(copy);
    EXPECT_TRUE(head.IsSet()); // until the end of the frame
    scene.Step();
    EXPECT_FALSE(head.IsSet());
    EXPECT_EQ(ObjectTable::LiveCount(), live);
    // Only what was created gets a destruction step (First's hidden part never was).
    EXPECT_EQ(std::count(StepProbe::Steps().begin(), StepProbe::Steps().end(), "hidden.destroy"), 1);
    // Exactly one: neither skipped nor run a second time.
    EXPECT_EQ(std::count(StepProbe::Steps().begin(), StepProbe::Steps().end(), "map.destroy"), 1);
}

} // namespace
