// Checks the map generator against what is committed and what the game loads. Exits 0 when all holds, else
// prints each fault and exits 1.
//
//   mapgen_check
//
// - Every layout's proof passes, and the generator's output for it equals the committed map file byte for
//   byte (a layout edited without running mapgen, or a map edited by hand, fails here).
// - The proof refuses layouts with known faults: a power map without its pickup, walls beyond the power's
//   reach, a landing over a chasm, an obstacle where the bear cannot pass, a decoy in a power stretch, water
//   longer than a swimmer swims, ice beyond where the penguin is light, the wrong animal for water or ice, a
//   hurdle the wolf cannot leap or does not see, a rope chain the monkey cannot swing along.
// - Each power map loads in the game, names in `_power` a pickup template of the kind its first pickup is, and
//   carries the pickups and decoys of its layout.
// - The powers' tuned values on the runners' template are the ones the proof simulates.

#include "tools/mapgen/Mapgen.h"

#include "game/core/Map.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/BonusFake.h"
#include "game/powers/Power.h"

#include "engine/assets/Template.h"
#include "engine/assets/TemplateTree.h"
#include "engine/base/TypeInfo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared by the checks below and raised through Fault; main turns it into the exit code once every
// check has run.
int g_faults = 0;

// Counts the fault and returns, so one run can report several; a caller that cannot go on must
// return or continue by itself.
void Fault(const std::string& what)
{
    std::fprintf(stderr, "mapgen_check: %s\n", what.c_str());
    ++g_faults;
}

// The whole file as it lies on disk. Binary mode keeps line endings untranslated, which the byte
// for byte comparison needs. A file that cannot be opened gives an empty string, so a missing map
// shows up in CheckCommitted as one that differs.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Looks a layout up by its exact name. The result points into the given vector, so it holds only
// while that vector lives unchanged; null means no layout has the name.
const MapGen::Layout* Find(const std::vector<MapGen::Layout>& layouts, const std::string& name)
{
    for (const MapGen::Layout& layout : layouts)
        if (layout.name == name)
            return &layout;
    return nullptr;
}

// Holds every layout against its proof and its committed file. The two tests are independent: a
// layout that fails its proof is still compared, so both faults can be reported in one run.
void CheckCommitted(const std::vector<MapGen::Layout>& layouts)
{
    for (const MapGen::Layout& layout : layouts) {
        // Check answers with the text of what it found; an empty text means the layout passes.
        const std::string problems = MapGen::Check(layout);
        if (!problems.empty())
            Fault(std::string(layout.name) + " does not pass its proof:\n" + problems);
        const std::string path = std::string(RUNNER_RESOURCES_DIR) + "/" + MapGen::MapPath(layout) + ".json";
        if (ReadFile(path) != MapGen::Generate(layout))
            Fault(MapGen::MapPath(layout) + ".json differs from what mapgen writes for its layout");
    }
}

/// A layout with a fault the proof must find, and a piece of the message it must give.
struct Faulty {
    // Words for the report only; the check does not depend on them.
    const char* what;
    // Name of the layout the case starts from, looked up with Find.
    const char* map;
    // Puts the fault into a copy of that layout, whose diamonds are already gone.
    std::function<void(MapGen::Layout&)> change;
    // Searched for anywhere in the proof's text, so a short piece is enough. It must not be empty,
    // since an empty piece is found in every text and the case could not fail.
    const char* expected;
};

// Tests the proof itself: each case breaks one layout that exists and expects Check to refuse it
// for the stated reason. Being refused for another reason counts as a fault too, so a case cannot
// pass by accident of some other complaint.
void CheckRefusals(const std::vector<MapGen::Layout>& layouts)
{
    using namespace MapGen;
    // Some expected positions are cut short on purpose of matching a range: "no way past z 6" fits
    // z 6 as well as z 61.5 or z 68, while "no way past z 65.25" fits that place alone. The
    // positions follow the layouts, so moving things in a map can call for new numbers here.
    const Faulty cases[] = {
        {"the bull map without its pickups", "Map6", [](Layout& l) { l.pickups.clear(); }, "no way past z 65.25"},
        {"the gold bull left out", "Map6", [](Layout& l) { l.pickups.pop_back(); }, "no way past"},
        {"a wall where the bull's power is over", "Map6",
         [](Layout& l) {
             // Things are picked by their exact z. When a layout moves its wall away from 86, this
             // loop changes nothing, the proof finds no fault and the case reports that, which is
             // the sign to update the number.
             for (BreakWall& w : l.walls)
                 if (w.z == 86.0f)
                     w.z = 95.0f;
         },
         "no way past z 94"},
        {"narrow walls the runner can pass without the bull", "Map6",
         [](Layout& l) {
             for (BreakWall& w : l.walls)
                 if (w.z < 100.0f) {
                     // Only the walls before z 100 become narrow and move to one side. The runner
                     // can then pass beside them, and the proof must say that the power is not
                     // needed.
                     w.full = false;
                     w.x = -0.8f;
                 }
         },
         "is not needed"},
        {"a moving obstacle in the bull's stretch", "Map6",
         [](Layout& l) { l.movers.push_back(Bar(0.0f, 90.0f, 0.6f)); }, "may carry the runner"},
        {"a bull where the rhino's rows need an invincible runner", "Map7",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Taurus; }, "no way past"},
        {"a chasm the rhino cannot steer past", "Map7",
         [](Layout& l) { l.holes.push_back({-TRACK_HALF_WIDTH, 1.2f, 78.0f, 81.0f}); }, "no way past"},
        {"a decoy in the rhino's stretch", "Map7", [](Layout& l) { l.decoys.push_back({0.0f, 80.0f}); },
         "stands where the way needs the Rhino"},
        {"a leopard, which runs standing, instead of the first snake", "Map19",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Leopard; }, "no way past z 62"},
        {"a bar where the snake's power is over", "Map19",
         [](Layout& l) { l.obstacles.push_back({"LowBar", 0.0f, 84.0f}); }, "no way past z 8"},
        {"a block in the bear's field", "Map8",
         [](Layout& l) { l.obstacles.push_back({"Block", 0.0f, 70.0f}); }, "no way past"},
        {"a wall the bear meets before it is a bear", "Map8", [](Layout& l) { l.walls.push_back(FullWall(60.5f)); },
         "no way past z 57.75"},
        {"the ram's last landing over the chasm", "Map9",
         [](Layout& l) {
             // Lengthens the hole that starts at z 87 so that it ends at 108, under the landing.
             for (Hole& h : l.holes)
                 if (h.z0 == 87.0f)
                     h.z1 = 108.0f;
             // The obstacle at z 106 would stand inside the lengthened hole, 87 to 108, so it
             // goes, and the hole is what the proof has to stop at.
             std::erase_if(l.obstacles, [](const Obstacle& o) { return o.z == 106.0f; });
         },
         "no way past z 103.75"},
        {"a hole under the ram's first take-off", "Map9",
         [](Layout& l) {
             // The first wall goes and a hole from z 57 to 60 takes the ground there. It reaches
             // from one edge of the track to the other, so no lane leads round it.
             l.walls.erase(l.walls.begin());
             l.holes.push_back({-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 57.0f, 60.0f});
         },
         "no way past z 58"},
        {"the eagle map without its pickup", "Map10", [](Layout& l) { l.pickups.clear(); },
         "the hole at z 69 leaves no way across"},
        {"a chasm that outlasts the eagle's glide", "Map10",
         [](Layout& l) {
             // The same hole start as in the ram's case but on another map: from 87 to 105 the
             // chasm is 18 long.
             for (Hole& h : l.holes)
                 if (h.z0 == 87.0f)
                     h.z1 = 105.0f;
         },
         "no way past"},
        {"an eagle where the wall needs the beetle", "Map11",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Eagle; }, "no way past"},
        {"a row of barriers under the dragon's landing", "Map12",
         [](Layout& l) {
             // Two barriers at the same z, one on each side of the middle, make up the row; a
             // single one would close only its own side.
             l.obstacles.push_back({"Barrier", -0.82f, 100.5f});
             l.obstacles.push_back({"Barrier", 0.82f, 100.5f});
         },
         "no way past"},
        {"high diamonds past the dragon's flight", "Map12",
         [](Layout& l) { l.highDiamonds.push_back({112.0f, 116.0f, 3, 3.15f}); }, "where no dragon's flame sweeps"},
        {"high diamonds too low for the flame", "Map12",
         [](Layout& l) { l.highDiamonds = {{80.0f, 94.0f, 8, 1.0f}}; }, "where no dragon's flame sweeps"},
        {"a row of obstacles after the bats are back", "Map13",
         [](Layout& l) {
             // Again a pair on both sides of the middle, here at z 92, where the bats no longer
             // clear the way.
             l.obstacles.push_back({"Barrier", -0.82f, 92.0f});
             l.obstacles.push_back({"Barrier", 0.82f, 92.0f});
         },
         "no way past"},
        {"a bull where the wall of obstacles needs the bats", "Map13",
         [](Layout& l) {
             // The hole at z 75 is taken out so that the wall of obstacles has to stop the bull.
             // The next case keeps the hole, and there the proof must name the hole instead.
             l.pickups[0].kind = PowerKind::Taurus;
             std::erase_if(l.holes, [](const Hole& h) { return h.z0 == 75.0f; });
         },
         "no way past"},
        {"a chasm with nothing before it to cross it", "Map13",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Taurus; }, "the hole at z 75 leaves no way across"},
        {"the shark map without its pickups", "Map14", [](Layout& l) { l.pickups.clear(); }, "no way past z 6"},
        {"water longer than the shark swims", "Map14", [](Layout& l) { l.water[0].z1 = 117.0f; }, "no way past"},
        {"a bull where the gold shark's water needs a swimmer", "Map14",
         [](Layout& l) { l.pickups[1].kind = PowerKind::Taurus; }, "no way past"},
        {"a penguin where the squid's water needs a swimmer", "Map15",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Penguin; }, "no way past"},
        {"water off the piece borders", "Map15", [](Layout& l) { l.water[0].z0 = 64.0f; },
         "does not start and end on piece borders"},
        {"the ice map without its pickups", "Map16", [](Layout& l) { l.pickups.clear(); }, "no way past z 6"},
        {"ice beyond where the penguin is light", "Map16",
         [](Layout& l) {
             // Adds ice at z 88 and removes the obstacle at z 96, so that obstacle cannot be what
             // closes the way.
             l.ice.push_back(FullIce(88.0f));
             std::erase_if(l.obstacles, [](const Obstacle& o) { return o.z == 96.0f; });
         },
         "no way past"},
        {"a shark where the ice needs a light runner", "Map16",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Shark; }, "no way past"},
        {"the wolf map without its wolves", "Map20", [](Layout& l) { l.pickups.clear(); }, "no way past z 61.5"},
        {"a hurdle too soon after the last one for the wolf's next leap", "Map20",
         [](Layout& l) { l.obstacles.push_back({"Hurdle", 0.0f, 64.5f}); },
         "the Hurdle at z 64.5 comes where the Wolf pickup at z 50 cannot leap it"},
        {"a hurdle too near the wolf's pickup for its look-ahead", "Map20",
         [](Layout& l) { l.obstacles.push_back({"Hurdle", 0.0f, 51.2f}); },
         "the Hurdle at z 51.2 comes where the Wolf pickup at z 50 cannot leap it"},
        {"a diamond in the wolf's sight of a hurdle", "Map20",
         [](Layout& l) { l.diamonds.push_back(Single(0.6f, 71.0f)); }, "hides the Hurdle at z 76"},
        {"a block the wolf would leap in some lanes only", "Map20",
         [](Layout& l) { l.obstacles.push_back({"Block", 1.1f, 83.0f}); }, "in some lanes only"},
        {"a snake where the hurdles need the wolf", "Map20",
         [](Layout& l) { l.pickups[0].kind = PowerKind::Snake; }, "no way past"},
        {"a rope chain with a gap the monkey cannot swing", "Map22",
         [](Layout& l) { std::erase_if(l.ropes, [](const RopeAt& r) { return r.z == 85.0f; }); }, "no way past"},
        {"a chasm with no ropes over it", "Map22",
         [](Layout& l) { std::erase_if(l.ropes, [](const RopeAt& r) { return r.z > 150.0f; }); }, "no way past"},
        {"ropes out of the monkey's reach across", "Map22",
         [](Layout& l) {
             // Moves only the ropes before z 100 to x -1; those further on keep their place, so
             // the first chain alone is put out of reach.
             for (RopeAt& r : l.ropes)
                 r.x = r.z < 100.0f ? -1.0f : r.x;
         },
         "no way past"},
        {"the second monkey while the first one's scheduled end is still to come", "Map22",
         [](Layout& l) {
             // Brings the second pickup to z 132 and clears the obstacle at z 130, just before its
             // new place.
             l.pickups[1].z = 132.0f;
             std::erase_if(l.obstacles, [](const Obstacle& o) { return o.z == 130.0f; });
         },
         "no way past"},
        {"an introduction whose way needs the animal", "Map20", [](Layout& l) { l.introduction = true; },
         "the introduction has no way past its pickups"},
        {"a rope with no monkey before it", "Map22", [](Layout& l) { l.ropes.push_back({0.0f, 30.0f}); },
         "the rope at z 30 has no monkey before it"},
    };
    // Each case runs on its own, and one that fails does not keep the later ones from being tried.
    for (const Faulty& c : cases) {
        const Layout* base = Find(layouts, c.map);
        if (!base) {
            // A renamed or removed layout is reported here, since the case would otherwise test
            // nothing.
            Fault(std::string("no layout ") + c.map);
            continue;
        }
        // A copy, because the change must not leak into the next case on the same map or into the
        // layouts CheckLoaded reads afterwards.
        Layout layout = *base;
        layout.diamonds.clear(); // the diamonds would complain first
        // Runs after the diamonds are cleared, not before: the case that hides a hurdle behind a
        // diamond adds its own, which clearing later would take away again. The high diamonds are
        // a separate list and stay unless a case replaces them.
        c.change(layout);
        const std::string problems = Check(layout);
        // An empty text contains no expected piece, so a proof that accepts the broken layout ends
        // up here as well and is quoted as saying "nothing".
        if (problems.find(c.expected) == std::string::npos)
            Fault(std::string("the proof does not refuse ") + c.what + " as expected (\"" + c.expected +
                  "\"); it says: " + (problems.empty() ? "nothing" : problems));
    }
}

/// The last value each field of each component of a template's objects gets, by component type.
std::vector<std::pair<std::string, std::map<std::string, const nlohmann::json*>>> Components(
    const Engine::Template& t)
{
    // One entry per component, in the order of the template's objects, so two components of one
    // type stay apart. The JSON values are pointed to and not copied: callers must hold the
    // template for as long as they use the result.
    std::vector<std::pair<std::string, std::map<std::string, const nlohmann::json*>>> out;
    for (const Engine::TemplateNode& node : t.Tree().nodes)
        for (const Engine::TemplateComponent& component : node.components) {
            // Keyed by field name, so a later entry replaces an earlier one: with _duration given
            // as 5 and then as 8, the 8 remains.
            std::map<std::string, const nlohmann::json*> fields;
            for (const Engine::TemplateField& field : component.fields)
                if (field.field && field.value)
                    fields[field.field->name] = field.value;
            // A component without a type is kept under an empty name, which equals none of the
            // type names the callers ask for.
            out.emplace_back(component.type ? component.type->name : std::string(), fields);
        }
    return out;
}

// Loads each map that has pickups through the engine and compares what arrives with the layout.
// CheckCommitted shows that the file is the generated one; this shows that the game's own types
// can read it.
void CheckLoaded(const std::vector<MapGen::Layout>& layouts)
{
    for (const MapGen::Layout& layout : layouts) {
        // Maps without pickups have no power to name, and the front() below needs at least one
        // pickup.
        if (layout.pickups.empty())
            continue;
        std::string error;
        const std::shared_ptr<Engine::Template> map =
            Engine::Template::LoadChecked(MapGen::MapPath(layout), error);
        if (!map) {
            Fault(std::string(layout.name) + " does not load: " + error);
            continue;
        }
        // Map, power template and bonus are reached one through the other, and each step gives
        // null when the one before it did. The single test below therefore covers a break at any
        // of them.
        const Quorvel::Map* component = map->Peek<Quorvel::Map>();
        const Engine::Template* power = component ? component->GetPower().Get() : nullptr;
        const Quorvel::Bonus* bonus = power ? power->Peek<Quorvel::Bonus>() : nullptr;
        const char* expected = MapGen::Profile(layout.pickups.front().kind).name;
        // Has to come before the comparison of kinds, which reads through bonus and may do so only
        // once it is known not to be null.
        if (!component || !component->HasPower() || !bonus)
            Fault(std::string(layout.name) + " names no loadable power pickup in _power");
        else if (std::string(Quorvel::PowerTypeName(bonus->_powerType)) != expected)
            Fault(std::string(layout.name) + "'s _power gives " + Quorvel::PowerTypeName(bonus->_powerType) +
                  ", its first pickup is a " + expected);
        // The pickups on the track, as the game reads them.
        std::vector<std::string> kinds;
        size_t decoys = 0;
        // Goes through all objects of the map, not just its root, since the pickups and decoys
        // stand on objects of their own.
        for (const auto& [type, fields] : Components(*map)) {
            if (type == "BonusFake")
                ++decoys;
            // A Bonus that sets no _powerType adds nothing to the list, so the lists then differ
            // in length and the map is reported.
            if (type == "Bonus" && fields.count("_powerType"))
                kinds.push_back(fields.at("_powerType")->get<std::string>());
        }
        std::vector<std::string> wanted;
        for (const MapGen::Pickup& p : layout.pickups)
            wanted.push_back(MapGen::Profile(p.kind).name);
        // Sorting both lists takes the order of the objects out of the comparison but keeps the
        // numbers: Wolf and WolfGold equal WolfGold and Wolf, while two Wolfs do not equal one.
        // Positions are not compared here.
        std::sort(kinds.begin(), kinds.end());
        std::sort(wanted.begin(), wanted.end());
        if (kinds != wanted || decoys != layout.decoys.size())
            Fault(std::string(layout.name) + " does not load the pickups and decoys of its layout");
    }
}

// Compares the written fields of the powers template with MapGen::Profile, kind by kind. When
// someone retunes a power, the maps' proofs would otherwise go on describing a game that is no
// longer played.
void CheckTuning()
{
    std::string error;
    const std::shared_ptr<Engine::Template> powers = Engine::Template::LoadChecked("Prefabs/Powers/Powers", error);
    if (!powers) {
        Fault("the powers template does not load: " + error);
        return;
    }
    // Every index of GameFacts::powers is taken as a PowerKind, so the kinds must count up from 0
    // without gaps, in the order of that array.
    for (size_t k = 0; k < std::size(MapGen::GameFacts{}.powers); ++k) {
        const MapGen::PowerProfile& profile = MapGen::Profile(static_cast<MapGen::PowerKind>(k));
        bool found = false;
        for (const auto& [type, fields] : Components(*powers)) {
            // Components that are not powers have no _powerType and are passed over; testing for
            // it first also keeps at() from throwing.
            if (!fields.count("_powerType") || fields.at("_powerType")->get<std::string>() != profile.name)
                continue;
            found = true;
            // The fallback decides what a field missing from the template means. With -1 a missing
            // field counts as a fault, as for _duration; with the proven value itself, as for
            // moveDownSpeed, a missing field passes. The init-capture gives the lambda a plain
            // reference, as not every compiler lets it capture a structured binding directly.
            auto number = [&fields = fields](const char* name, float fallback) {
                return fields.count(name) ? fields.at(name)->get<float>() : fallback;
            };
            // Compared exactly, without a tolerance, so even a small retuning is noticed.
            if (number("_speedFactor", -1.0f) != profile.speedFactor || number("_duration", -1.0f) != profile.duration)
                Fault(std::string("the ") + profile.name + " power's speed factor or duration is not what the maps are "
                      "proven with");
            if (type == "BearPower" && number("scaler", -1.0f) != profile.scale)
                Fault(std::string("the ") + profile.name + " grows to another size than the maps are proven with");
            // Both sides must agree: a profile lower than 1 belongs to SnakePower and to no other
            // type. A snake at height 0.5 gives true and true and passes; a bear at 0.5 gives true
            // and false and is reported.
            if ((profile.height < 1.0f) != (type == "SnakePower"))
                Fault(std::string("the ") + profile.name + " is proven with another body height than it has");
            // Both values have to be written in the template, since a missing one reads as -1 and
            // fails.
            if (type == "RamPower" && (number("jumpCount", -1.0f) != 4.0f || number("acceleration", -1.0f) != 1.0f))
                Fault("the ram hops otherwise than the maps are proven with");
            // The fallback is the proven 2 seconds, so only a template that sets another delay is
            // reported.
            if (type == "MonkeyPower" && number("_clearPowerDelay", 2.0f) != 2.0f)
                Fault("the monkey gives up without a rope otherwise than the maps are proven with");
            if (type == "DragonPower" && number("moveDownSpeed", 5.0f) != 5.0f)
                Fault("the dragon lands otherwise than the maps are proven with");
        }
        // Without this a kind missing from the template would pass unnoticed, because no
        // comparison would have run for it.
        if (!found)
            Fault(std::string("no power of kind ") + profile.name + " on the runners");
    }
}

} // namespace

int main()
{
    // Built once and shared by the first three checks, which take it as const.
    const std::vector<MapGen::Layout> layouts = MapGen::Layouts();
    CheckCommitted(layouts);
    CheckRefusals(layouts);
    CheckLoaded(layouts);
    CheckTuning();
    // Counts all layouts, those without a power included, and goes to stdout, while faults go to
    // stderr.
    if (g_faults == 0)
        std::printf("mapgen_check: %zu maps as committed and proven; the power maps load\n", layouts.size());
    return g_faults == 0 ? 0 : 1;
}
