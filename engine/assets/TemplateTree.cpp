#include "engine/assets/TemplateTree.h"

namespace Engine {

int TemplateTree::Find(int from, std::string_view path) const
{
    if (path.empty() || path == ".")
        return from;
    int current = from;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const std::vector<int>& candidates = current < 0 ? roots : nodes[static_cast<size_t>(current)].children;
        int next = -1;
        for (int child : candidates)
            if (nodes[static_cast<size_t>(child)].name == part) {
                next = child;
                break;
            }
        if (next < 0)
            return -1;
        current = next;
        // Drops the part just matched: "Body/Wheel" leaves "Wheel". A slash at the end leaves
        // nothing, so "Body/" finds the same object as "Body".
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current;
}

int TemplateTree::Append(const TemplateTree& other, int parent)
{
    const int base = static_cast<int>(nodes.size());
    // Grown by the vector's own steps: reserving just enough for each instance would move every node so far
    // at every instance of a map, which made loading a map quadratic in its size.
    for (const TemplateNode& source : other.nodes) {
        TemplateNode& node = nodes.emplace_back(source);
        node.parent = source.parent < 0 ? parent : source.parent + base;
        for (int& child : node.children)
            child += base;
        for (TemplateComponent& component : node.components)
            for (TemplateField& field : component.fields) {
                field.scope += base;
                for (int& target : field.targets)
                    target += base;
            }
    }
    if (parent >= 0)
        nodes[static_cast<size_t>(parent)].children.push_back(base);
    else
        roots.push_back(base);
    keepAlive.insert(keepAlive.end(), other.keepAlive.begin(), other.keepAlive.end());
    return base;
}

} // namespace Engine
