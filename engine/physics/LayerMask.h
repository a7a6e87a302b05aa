#pragma once

#include "engine/assets/TypeDescriptionFwd.h"

#include <cstdint>
#include <initializer_list>

namespace Engine {

/// A set of the 32 layers: bit i stands for layer i (mask 9 = layers 0 and 3). Converts to and from the bits,
/// so a mask field can be handed straight to the queries.
struct LayerMask {
    static constexpr int LAYER_COUNT = 32;
    static constexpr int DEFAULT_LAYER = 0;
    static constexpr int IGNORE_RAYCAST_LAYER = 2;
    static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    /// What ray casts see unless told otherwise: everything but the ignore-ray-cast layer.
    static constexpr uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << IGNORE_RAYCAST_LAYER);

    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}
    constexpr operator uint32_t() const { return value; }

    /// The mask of one layer; 0 for a layer outside 0..31.
    static constexpr uint32_t Of(int layer) { return layer >= 0 && layer < LAYER_COUNT ? 1u << layer : 0u; }
    static constexpr bool Contains(uint32_t mask, int layer) { return (mask & Of(layer)) != 0; }
    static constexpr uint32_t FromLayers(std::initializer_list<int> layers)
    {
        uint32_t mask = 0;
        for (int layer : layers)
            mask |= Of(layer);
        return mask;
    }
};

/// A mask is written as its bits (9), where a negative number is read as its 32-bit pattern (-1 = every layer),
/// or as a list of layer numbers ([0, 3]).
template <>
struct FieldCodec<LayerMask> {
    static const char* Kind() { return "layer mask"; }
    static bool Read(const nlohmann::json& j, LayerMask& out, FieldReader& reader);
};

} // namespace Engine
