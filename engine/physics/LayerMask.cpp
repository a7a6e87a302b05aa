/*
 * Reads a layer mask from JSON, either as an integer holding the bits or as an array of layer
 * numbers. A failed read reports an error and leaves the output unchanged.
 */
#include "engine/physics/LayerMask.h"

#include "engine/assets/FieldCodec.h"

#include <string>

namespace Engine {

bool FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, FieldReader& reader)
{
    if (j.is_number_integer()) {
        const long long bits = j.get<long long>();
        // The range spans signed and unsigned 32-bit values, so -1 passes and the cast below turns
        // it into all 32 bits set.
        if (bits < INT32_MIN || bits > static_cast<long long>(UINT32_MAX)) {
            reader.Error("expected a layer mask: a 32-bit number or a list of layers 0 to 31");
            return false;
        }
        out = static_cast<uint32_t>(bits);
        return true;
    }
    if (j.is_array()) {
        // Gathered apart from the output, so a bad entry leaves no half-built mask; repeated
        // layers merge, and an empty list gives 0.
        uint32_t mask = 0;
        for (size_t i = 0; i < j.size(); ++i) {
            const nlohmann::json& layer = j[i];
            if (!layer.is_number_integer() || layer.get<long long>() < 0 ||
                layer.get<long long>() >= LayerMask::LAYER_COUNT) {
                FieldLocation at(reader, std::to_string(i));
                reader.Error("expected a layer number from 0 to 31");
                return false;
            }
            mask |= LayerMask::Of(layer.get<int>());
        }
        out = mask;
        return true;
    }
    reader.Error("expected a layer mask: a 32-bit number or a list of layers 0 to 31");
    return false;
}

} // namespace Engine
