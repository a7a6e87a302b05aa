#include "support/LayerRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The headers that bring in the JSON library: the field codecs, the component builder and the game's bare-array
// helper. Only sources include them; every other header declares against engine/assets/TypeDescriptionFwd.h.
const std::set<std::string> PARSING_HEADERS = {
    "engine/assets/FieldCodec.h",
    "engine/assets/TypeDescription.h",
    "game/core/JsonUtilityArray.h",
};

bool IsHeader(const std::string& path)
{
    return path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0;
}

// One line per header outside the list that includes the library or one of the listed headers.
std::string JsonInHeaders(const std::vector<LayerRules::Source>& sources)
{
    std::string wrong;
    for (const LayerRules::Source& source : sources) {
        if (!IsHeader(source.path) || PARSING_HEADERS.count(source.path))
            continue;
        for (const std::string& include : source.systemIncludes)
            if (include == "nlohmann/json.hpp")
                wrong += source.path + ": includes <nlohmann/json.hpp> (use <nlohmann/json_fwd.hpp>)\n";
        for (const std::string& include : source.includes)
            if (PARSING_HEADERS.count(include))
                wrong += source.path + ": includes " + include + " (only sources may; use TypeDescriptionFwd.h)\n";
    }
    return wrong;
}

} // namespace

// A component header costs its includers no JSON library: only sources and the parsing headers see it.
TEST(Layering, OnlySourcesIncludeTheJsonLibrary)
{
    const std::vector<LayerRules::Source> sources = LayerRules::Read(RUNNER_SOURCE_DIR);
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << RUNNER_SOURCE_DIR;
    for (const std::string& header : PARSING_HEADERS)
        EXPECT_TRUE(std::any_of(sources.begin(), sources.end(),
                                [&](const LayerRules::Source& source) { return source.path == header; }))
            << header << " is gone: take it off the list";
    EXPECT_EQ(JsonInHeaders(sources), "");
}

TEST(Layering, AHeaderReachingTheJsonLibraryIsNamed)
{
    const std::vector<LayerRules::Source> sources = {
        {"game/player/Character.h", {"engine/assets/TypeDescription.h"}, {}},
        {"engine/render/Material.h", {}, {"nlohmann/json.hpp"}},
        {"engine/render/Material.cpp", {"engine/assets/FieldCodec.h"}, {"nlohmann/json.hpp"}},
        {"engine/assets/TypeDescription.h", {"engine/assets/FieldCodec.h"}, {}},
        {"engine/assets/FieldCodec.h", {}, {"nlohmann/json.hpp"}},
    };
    EXPECT_EQ(JsonInHeaders(sources),
              "game/player/Character.h: includes engine/assets/TypeDescription.h (only sources may; use "
              "TypeDescriptionFwd.h)\n"
              "engine/render/Material.h: includes <nlohmann/json.hpp> (use <nlohmann/json_fwd.hpp>)\n");
}
