/*
 * Reads a colour from a JSON hex string or number array. Both forms collect their channels in a
 * local array with alpha preset to opaque, and the target is assigned only once every channel has
 * parsed, so a refused value leaves it unchanged.
 */
#include "engine/assets/FieldCodec.h"

#include <cctype>

namespace Engine {

namespace {
// Value of one hex digit in either case, or -1 for another character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, FieldReader& reader)
{
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            int channels[4] = {255, 255, 255, 255};
            bool ok = true;
            // Two digits make one channel: "#FF8000" gives 255, then 8 * 16 + 0 = 128, then 0, and
            // alpha stays 255. The length check above keeps i + 1 inside the text and c below 4.
            for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
                const int hi = HexDigit(text[i]);
                const int lo = HexDigit(text[i + 1]);
                ok = ok && hi >= 0 && lo >= 0;
                channels[c] = hi * 16 + lo;
            }
            if (ok) {
                out = Color::FromBytes(channels[0], channels[1], channels[2], channels[3]);
                return true;
            }
        }
        reader.Error("expected a colour as \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                reader.Error("expected a colour as \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
                return false;
            }
            c[i] = j[i].get<float>();
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    reader.Error("expected a colour as \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    return false;
}

} // namespace Engine
