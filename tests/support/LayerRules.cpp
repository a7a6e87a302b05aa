/*
 * Collects the include lines of the sources and judges them against the tables below. Read walks
 * the tree and returns one record per file; Check maps each file and each project include to a
 * module, then to a layer, and compares the positions of the two layers in LAYERS. On the way it
 * gathers the arrows between modules, and after the last file it searches them for cycles. Check
 * needs nothing but the list it is given, so a list built by hand works as well as one from Read.
 */
#include "support/LayerRules.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

// Lowest first: a module may include its own files and those of the layers below its own.
const std::vector<std::pair<std::string, std::vector<std::string>>> LAYERS = {
    {"base", {"base"}},
    {"os", {"platform/os"}},
    {"scene", {"scene"}},
    {"assets", {"assets"}},
    {"features", {"physics", "tween", "anim", "audio", "ui", "input", "render"}},
    {"backends", {"platform/gl", "platform/glfw", "platform/openal", "platform/curl", "platform/web"}},
    {"app", {"app"}},
    {"game", {"game"}},
};

// The only arrows between two modules of one layer: the renderer draws the interface's lists, input hands
// pointer events to the interface's buttons.
const std::set<std::pair<std::string, std::string>> SIDEWAYS = {
    {"render", "ui"},
    {"input", "ui"},
};

// Layers below a layer that it still may not include: the game reaches the main loop and the backends only
// through the program that starts it.
const std::set<std::pair<std::string, std::string>> FORBIDDEN = {
    {"game", "backends"},
    {"game", "app"},
};

// Libraries and operating-system headers, and the module prefix that alone may include them.
struct SystemHeader {
    // Matched against the start of the include, so "GLES" covers GLES2/ and GLES3/ alike.
    std::string prefix;
    // Also matched as a prefix, of the including module: "platform/" admits every platform module,
    // "platform/os" only that one among those in the table.
    std::string module;
    const char* what;
};
const std::vector<SystemHeader> SYSTEM_HEADERS = {
    {"GLFW/", "platform/glfw", "GLFW"},
    {"GL/", "platform/gl", "OpenGL"},
    {"GLES", "platform/gl", "OpenGL"},
    {"AL/", "platform/openal", "OpenAL"},
    {"curl/", "platform/curl", "curl"},
    {"emscripten", "platform/", "the browser"},
    {"unistd.h", "platform/os", "the operating system"},
    {"sys/", "platform/os", "the operating system"},
    {"fcntl.h", "platform/os", "the operating system"},
    {"pwd.h", "platform/os", "the operating system"},
    {"dirent.h", "platform/os", "the operating system"},
    {"windows.h", "platform/os", "the operating system"},
};

// The rank is the position in LAYERS, from 0 for base to 7 for game, so reordering the table
// changes what is allowed.
int RankOf(const std::string& layer)
{
    for (size_t i = 0; i < LAYERS.size(); ++i)
        if (LAYERS[i].first == layer)
            return static_cast<int>(i);
    return -1;
}

// The shortest way from `from` back to itself, or empty.
std::vector<std::string> CycleThrough(const std::map<std::string, std::set<std::string>>& edges, const std::string& from)
{
    // A breadth-first search, which is why the first way back found is a shortest one. This map
    // doubles as the set of visited modules.
    std::map<std::string, std::string> cameFrom;
    std::deque<std::string> open{from};
    while (!open.empty()) {
        const std::string at = open.front();
        open.pop_front();
        const auto it = edges.find(at);
        if (it == edges.end())
            continue;
        for (const std::string& next : it->second) {
            // Tested before the visited check, and `from` never enters cameFrom, so the walk back
            // stops there. For a -> b -> c -> a it inserts c, then b, each just after the start,
            // giving a, b, c, a.
            if (next == from) {
                std::vector<std::string> path{from};
                for (std::string step = at; step != from; step = cameFrom[step])
                    path.insert(path.begin() + 1, step);
                path.push_back(from);
                return path;
            }
            if (!cameFrom.count(next)) {
                cameFrom[next] = at;
                open.push_back(next);
            }
        }
    }
    return {};
}

} // namespace

// The whole of game/ is one module. Under engine/ the first directory names it, except that
// platform needs two: engine/platform/os/X.h gives "platform/os". A file directly in engine/ or
// engine/platform/ gives an empty name.
std::string LayerRules::ModuleOf(const std::string& path)
{
    if (path.rfind("game/", 0) == 0)
        return "game";
    if (path.rfind("engine/", 0) != 0)
        return {};
    const std::string rest = path.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return {};
    const std::string first = rest.substr(0, slash);
    if (first != "platform")
        return first;
    const size_t second = rest.find('/', slash + 1);
    return second == std::string::npos ? std::string() : rest.substr(0, second);
}

std::string LayerRules::LayerOf(const std::string& module)
{
    for (const auto& [layer, modules] : LAYERS)
        if (std::find(modules.begin(), modules.end(), module) != modules.end())
            return layer;
    return {};
}

// Works line by line without preprocessing, so an include inside an inactive #if counts too.
// Throws if engine/ or game/ is missing under the root.
std::vector<LayerRules::Source> LayerRules::Read(const std::string& root)
{
    namespace fs = std::filesystem;
    // The backslash before the last quote keeps the raw string from ending right after the capture
    // group.
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::vector<Source> sources;
    for (const char* top : {"engine", "game"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl"))
                continue;
            Source source;
            // Forward slashes on every platform, as ModuleOf compares against "engine/" and
            // "game/".
            source.path = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (std::regex_search(line, match, quoted))
                    source.includes.push_back(match[1]);
                else if (std::regex_search(line, match, angled))
                    source.systemIncludes.push_back(match[1]);
            }
            sources.push_back(std::move(source));
        }
    }
    // Directory iteration has no fixed order; sorting keeps the messages in the same order from
    // run to run.
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

std::vector<std::string> LayerRules::Check(const std::vector<Source>& sources)
{
    std::vector<std::string> wrong;
    std::map<std::string, std::set<std::string>> edges;
    for (const Source& source : sources) {
        const std::string from = ModuleOf(source.path);
        const std::string fromLayer = LayerOf(from);
        // Reported once for the file; its includes are then not judged and add no arrows.
        if (fromLayer.empty()) {
            wrong.push_back(source.path + ": is in no module of the layer table");
            continue;
        }
        for (const std::string& include : source.includes) {
            if (include.rfind("engine/", 0) != 0 && include.rfind("game/", 0) != 0)
                continue;
            const std::string to = ModuleOf(include);
            const std::string toLayer = LayerOf(to);
            const std::string head = source.path + ": includes " + include + " (";
            if (toLayer.empty()) {
                wrong.push_back(head + "no module of the layer table holds it)");
                continue;
            }
            // Applies even where the layers would allow the arrow. Skipping the rest gives the
            // include one message, not two.
            if (include.find("/detail/") != std::string::npos && to != from) {
                wrong.push_back(head + "a detail/ header is internal to " + to + ")");
                continue;
            }
            if (to == from)
                continue;
            // Recorded before the arrow is judged, so forbidden arrows take part in the cycle
            // search as well.
            edges[from].insert(to);
            const int rankFrom = RankOf(fromLayer);
            const int rankTo = RankOf(toLayer);
            // For example scene (2) including physics (4) points upwards and is wrong, while game
            // (7) including app (6) points downwards and is wrong only through FORBIDDEN. With
            // equal ranks the direction matters: render may include ui, but ui may not include
            // render.
            if (rankTo > rankFrom || FORBIDDEN.count({fromLayer, toLayer}))
                wrong.push_back(head + "layer " + fromLayer + " may not include layer " + toLayer + ")");
            else if (rankTo == rankFrom && !SIDEWAYS.count({from, to}))
                wrong.push_back(head + "layer " + fromLayer + " may not include layer " + toLayer + ": " + from +
                                " -> " + to + " is not a listed arrow)");
        }
        for (const std::string& include : source.systemIncludes)
            for (const SystemHeader& header : SYSTEM_HEADERS)
                if (include.rfind(header.prefix, 0) == 0 && from.rfind(header.module, 0) != 0)
                    wrong.push_back(source.path + ": includes <" + include + "> (only engine/" + header.module +
                                    " may use " + header.what + ")");
    }
    // A wrong arrow above already names the way into most cycles; this catches one made of allowed arrows.
    std::set<std::string> reported;
    for (const auto& [module, targets] : edges) {
        // Every module of a printed cycle is marked, so a -> b -> a is not listed again starting
        // from b.
        if (reported.count(module))
            continue;
        const std::vector<std::string> cycle = CycleThrough(edges, module);
        if (cycle.empty())
            continue;
        std::string line = "module cycle: ";
        for (size_t i = 0; i < cycle.size(); ++i) {
            line += (i ? " -> " : "") + cycle[i];
            reported.insert(cycle[i]);
        }
        wrong.push_back(line);
    }
    return wrong;
}
