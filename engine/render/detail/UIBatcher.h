#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Texture;
struct UIDrawList;
struct UIQuad;

/// Turns the interface's draw list into instance records for the interface shader, in drawing order. Quads
/// of plain colour, of text and of one picture all go in one call; a change of picture starts a new one.
class UIBatcher {
public:
    static constexpr uint16_t INSTANCE_FLOATS = 24;

    struct Batch {
        const Texture* texture = nullptr; // nullptr: none needed (colour and text only)
        uint32_t firstInstance = 0;
        uint32_t instanceCount = 0;
    };

    void Build(const UIDrawList& list);
    /// A run of quads from a list (one world-space canvas's share).
    void Build(const UIQuad* quads, size_t count);

    const std::vector<Batch>& Batches() const { return _batches; }
    const std::vector<float>& Instances() const { return _instances; }

private:
    std::vector<Batch> _batches;
    std::vector<float> _instances;
};

} // namespace Engine
