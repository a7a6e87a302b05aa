/*
 * Packs interface quads into fixed-size instance records and groups them into batches by picture.
 * Quads are never reordered, since later ones draw over earlier ones; quads that would show
 * nothing are dropped first, so they cannot split a batch.
 */
#include "engine/render/detail/UIBatcher.h"

#include "engine/ui/UIDrawList.h"

#include <algorithm>

namespace Engine {

void UIBatcher::Build(const UIDrawList& list)
{
    Build(list.quads.data(), list.quads.size());
}

void UIBatcher::Build(const UIQuad* quads, size_t count)
{
    _batches.clear();
    _instances.clear();
    _instances.reserve(count * INSTANCE_FLOATS);
    for (size_t i = 0; i < count; ++i) {
        const UIQuad& q = quads[i];
        if (q.max.x <= q.min.x || q.max.y <= q.min.y || q.color.a <= 0.0f)
            continue;
        if (q.clipMax.x <= q.clipMin.x || q.clipMax.y <= q.clipMin.y)
            continue;
        // The amount matters only when a fill is set; an unfilled quad is kept whatever its value.
        if (q.fill != UIFill::None && q.fillAmount <= 0.0f)
            continue;
        // Text samples the font atlas, which is always bound; only pictures need their own texture.
        const Texture* texture = q.fontAtlas ? nullptr : q.texture;
        // A batch without a picture can still adopt one. Plain, picture A, text, picture B gives a
        // first batch of three instances with A, then B starting at instance 3.
        const bool joins = !_batches.empty() && (!texture || !_batches.back().texture || _batches.back().texture == texture);
        if (!joins) {
            Batch batch;
            batch.texture = texture;
            batch.firstInstance = static_cast<uint32_t>(_instances.size() / INSTANCE_FLOATS);
            _batches.push_back(batch);
        } else if (texture && !_batches.back().texture) {
            _batches.back().texture = texture;
        }
        ++_batches.back().instanceCount;
        const float mode = q.fontAtlas ? 2.0f : (q.texture ? 1.0f : 0.0f);
        // Six rows of four floats make 24; the 0.0f only fills up the fifth row.
        const float values[INSTANCE_FLOATS] = {
            q.min.x, q.min.y, q.max.x, q.max.y,
            q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y,
            q.color.r, q.color.g, q.color.b, q.color.a,
            static_cast<float>(q.shape), q.cornerRadius, static_cast<float>(q.fill), std::clamp(q.fillAmount, 0.0f, 1.0f),
            static_cast<float>(q.fillOrigin), q.fillClockwise ? 1.0f : 0.0f, mode, 0.0f,
            q.clipMin.x, q.clipMin.y, q.clipMax.x, q.clipMax.y,
        };
        _instances.insert(_instances.end(), values, values + INSTANCE_FLOATS);
    }
}

} // namespace Engine
