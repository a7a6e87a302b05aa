/*
 * Registers the probe components and describes their fields, so that asset tests can fill them
 * from JSON by name. Each described name is a key in the content, bound to a member or, in
 * SetterProbe, to a setter. StepProbe also appends its lifecycle steps to one shared list, which
 * tests read to check their order and AssetFixture empties before each test.
 */
#include "AssetProbes.h"

#include "engine/assets/TypeDescription.h"

namespace AssetTest {

using namespace Engine;

QV_REGISTER_COMPONENT(StepProbe)
QV_REGISTER_COMPONENT(LateStepProbe)
QV_REGISTER_COMPONENT(KindsProbe)
QV_REGISTER_COMPONENT(SetterProbe)
QV_REGISTER_COMPONENT(RefKindsProbe)
QV_REGISTER_COMPONENT(PlainProbe)
QV_REGISTER_COMPONENT(AbstractProbe)

void Spot::Describe(RecordDescription<Spot>& d)
{
    d.Field("count", &Spot::count)
        .Field("label", &Spot::label)
        .Field("offset", &Spot::offset)
        .Field("link", &Spot::link);
}

std::vector<std::string>& StepProbe::Steps()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different files are initialised.
    static std::vector<std::string> steps;
    return steps;
}

void StepProbe::Describe(TypeDescription<StepProbe>& d)
{
    // Unknown-field errors list the fields in this order, and tests compare that text. The two
    // flags taken at creation are results and stay out of the description.
    d.Field("label", &StepProbe::label)
        .Field("target", &StepProbe::target)
        .Field("peer", &StepProbe::peer)
        .Field("destroyOnCreate", &StepProbe::destroyOnCreate);
}

void StepProbe::OnCreate()
{
    // Noted at this very moment, because a look after the load could not tell whether the
    // references were already resolved here.
    targetSetAtCreate = target.IsSet();
    peerSetAtCreate = peer.IsSet();
    Steps().push_back(label + ".create");
    // Has to come last: the object goes at once and takes this component with it, so no member may
    // be used afterwards.
    if (destroyOnCreate)
        Object::DestroyImmediate(&GetGameObject());
}
void StepProbe::OnEnable() { Steps().push_back(label + ".enable"); }
void StepProbe::OnStart() { Steps().push_back(label + ".start"); }
void StepProbe::OnDisable() { Steps().push_back(label + ".disable"); }
void StepProbe::OnDestroy() { Steps().push_back(label + ".destroy"); }

void LateStepProbe::Describe(TypeDescription<LateStepProbe>& d) { d.Field("extra", &LateStepProbe::extra); }

void KindsProbe::Describe(TypeDescription<KindsProbe>& d)
{
    d.Field("flag", &KindsProbe::flag)
        .Field("count", &KindsProbe::count)
        .Field("speed", &KindsProbe::speed)
        .Field("label", &KindsProbe::label)
        .Field("mood", &KindsProbe::mood)
        .Field("offset", &KindsProbe::offset)
        .Field("tint", &KindsProbe::tint)
        .Field("turn", &KindsProbe::turn)
        .Field("numbers", &KindsProbe::numbers)
        .Field("spot", &KindsProbe::spot)
        .Field("spots", &KindsProbe::spots)
        .Field("target", &KindsProbe::target)
        .Field("probe", &KindsProbe::probe)
        .Field("secondProbe", &KindsProbe::secondProbe)
        .Field("targets", &KindsProbe::targets)
        .Field("spawn", &KindsProbe::spawn)
        .Field("notes", &KindsProbe::notes);
}

void RefKindsProbe::Describe(TypeDescription<RefKindsProbe>& d)
{
    d.Field("pivot", &RefKindsProbe::pivot)
        .Field("behaviour", &RefKindsProbe::behaviour)
        .Field("component", &RefKindsProbe::component)
        .Field("step", &RefKindsProbe::step)
        .Field("late", &RefKindsProbe::late);
}

void SetterProbe::SetAnchor(Ref<GameObject> value)
{
    ++anchorCalls;
    anchorSetInSetter = value.IsSet();
    anchor = value;
}

void SetterProbe::Describe(TypeDescription<SetterProbe>& d)
{
    // Values pass through the setters instead of going straight into the members: a level of 3 is
    // stored as 30.
    d.Property("level", &SetterProbe::SetLevel).Property("anchor", &SetterProbe::SetAnchor);
}

void PlainProbe::Describe(TypeDescription<PlainProbe>& d) { d.Field("size", &PlainProbe::size); }

} // namespace AssetTest
