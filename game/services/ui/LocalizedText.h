#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <string>

namespace Quorvel::GameUtils {

class I18nManager;

/// Puts the current language's text for `key` into the label on the same object, whenever the label is
/// shown and whenever the language changes. Without a language manager, or for a key no catalogue has, the
/// label keeps the text it was authored with.
class LocalizedText final : public Engine::Behaviour {
    QV_COMPONENT(LocalizedText, Engine::Behaviour)
public:
    std::string key;

    /// Fetches the text again now.
    void Apply();

    static void Describe(Engine::TypeDescription<LocalizedText>& d);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Ref<I18nManager> _source; // the manager listened to while enabled
    uint64_t _subscription = 0;
};

} // namespace Quorvel::GameUtils
