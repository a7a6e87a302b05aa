#pragma once

#include "engine/base/Assert.h"
#include "engine/base/Random.h"

#include <cstddef>
#include <vector>

namespace Quorvel::GameUtils {

/// Shuffling and filtering of arrays, shared by the game and the framework.
class QvArrayExtensions {
public:
    /// Shuffles `that` in place (Fisher-Yates from the end, each index drawn from the whole range 0..i) with a
    /// new generator, and returns it.
    template <class T>
    static std::vector<T>& RandomSelf(std::vector<T>& that)
    {
        Engine::RandomGenerator generator;
        return RandomSelf(that, generator);
    }
    /// The same with a given generator (repeatable shuffles).
    template <class T>
    static std::vector<T>& RandomSelf(std::vector<T>& that, Engine::RandomGenerator& generator)
    {
        for (size_t i = that.size(); i-- > 1;) {
            // Range(int, int) excludes its upper end: i + 1 makes i itself a possible draw.
            const size_t r = static_cast<size_t>(generator.Range(0, static_cast<int>(i) + 1));
            std::swap(that[i], that[r]);
        }
        return that;
    }

    /// A shuffled copy; `that` is left as it is.
    template <class T>
    static std::vector<T> Random(const std::vector<T>& that)
    {
        std::vector<T> copy = that;
        RandomSelf(copy);
        return copy;
    }
    template <class T>
    static std::vector<T> Random(const std::vector<T>& that, Engine::RandomGenerator& generator)
    {
        std::vector<T> copy = that;
        RandomSelf(copy, generator);
        return copy;
    }

    /// A new array without the element at `index`, which must lie within the array.
    template <class T>
    static std::vector<T> RemoveAt(const std::vector<T>& that, size_t index)
    {
        QV_ASSERT_MSG(index < that.size(), "RemoveAt: index outside the array");
        std::vector<T> out;
        out.reserve(that.size() - 1);
        out.insert(out.end(), that.begin(), that.begin() + static_cast<std::ptrdiff_t>(index));
        out.insert(out.end(), that.begin() + static_cast<std::ptrdiff_t>(index) + 1, that.end());
        return out;
    }

    /// The components that are enabled, in their order (null entries are dropped too).
    template <class T>
    static std::vector<T*> RemoveDisable(const std::vector<T*>& that)
    {
        std::vector<T*> out;
        for (T* component : that)
            if (component && component->Enabled())
                out.push_back(component);
        return out;
    }
};

} // namespace Quorvel::GameUtils
