/*
 * Keeps a label in step with the current language. Enabling subscribes to the language manager and
 * fetches the text, each language change fetches it again, and disabling drops the subscription.
 */
#include "game/services/ui/LocalizedText.h"

#include "game/services/I18nManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/Text.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(LocalizedText)

namespace {

// Prefers the manager held by BaseManager and falls back to the static instance; null when neither
// is set.
I18nManager* Languages()
{
    QVManager* manager = BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
    return manager ? manager->i18nManager.Get() : nullptr;
}

} // namespace

void LocalizedText::Describe(Engine::TypeDescription<LocalizedText>& d)
{
    d.Field("key", &LocalizedText::key);
}

void LocalizedText::OnEnable()
{
    // An existing source means the label is already subscribed, so it is not added twice.
    if (I18nManager* languages = Languages(); languages && !_source) {
        _subscription = languages->onLanguageChanged.Subscribe(this, [this] { Apply(); });
        _source = languages;
    }
    Apply();
}

void LocalizedText::OnDisable()
{
    // Hidden labels need no updates; the next enable fetches the text anyway.
    if (I18nManager* languages = _source.Get())
        languages->onLanguageChanged.Unsubscribe(_subscription);
    _source = nullptr;
}

void LocalizedText::Apply()
{
    Engine::Text* label = GetComponent<Engine::Text>();
    I18nManager* languages = Languages();
    if (!label || !languages || key.empty())
        return;
    // Looked up into a local string, so a failed lookup cannot touch the label.
    std::string text;
    if (languages->TryGetText(key, text))
        label->text = std::move(text);
}

} // namespace Quorvel::GameUtils
