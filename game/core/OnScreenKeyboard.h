#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Quorvel {

/// The platform's on-screen keyboard as the game asks for it: opened with the text to edit and its options,
/// then polled until it closes. The engine has no on-screen keyboard yet, so on every current platform
/// IsSupported() is false and Open answers null: no keyboard appears and nobody waits for input. A platform
/// that gets one plugs it in with SetBackend.
class OnScreenKeyboard {
public:
    /// The layout asked for; the platform may show its nearest one.
    enum class Type {
        Default,
        AsciiCapable,
        NumbersAndPunctuation,
        Url,
        NumberPad,
        PhonePad,
        NamePhonePad,
        EmailAddress,
        Social,
        Search,
        DecimalPad,
    };
    /// Visible while open; Done when the player confirmed the text; Canceled or LostFocus otherwise.
    enum class Status { Visible, Done, Canceled, LostFocus };

    struct Request {
        std::string text;
        Type type = Type::Default;
        bool autocorrection = true;
        bool multiline = false;
        bool secure = false;
        bool alert = false;
        std::string textPlaceholder;
        int characterLimit = 0; // 0: no limit
    };

    virtual ~OnScreenKeyboard() = default;
    virtual bool IsActive() const = 0;
    virtual Status GetStatus() const = 0;
    virtual std::string Text() const = 0;

    /// Opens a keyboard for a request; null when the platform has none.
    using Backend = std::function<std::shared_ptr<OnScreenKeyboard>(const Request& request)>;

    static bool IsSupported();
    /// The opened keyboard, or null when the platform has no on-screen keyboard.
    static std::shared_ptr<OnScreenKeyboard> Open(const Request& request);
    /// Installs the platform's keyboard; null goes back to "not supported".
    static void SetBackend(Backend backend);
};

} // namespace Quorvel
