/*
 * Checks that interface components can be filled from JSON content through their registered type
 * descriptions. One table pairs a component and field key with a JSON value and a predicate, and a
 * single loop pushes each value through the helper, then inspects the live component. An empty
 * error string means the value was accepted. After the table come values that must be refused,
 * references to sprites and fonts, and lookups in the type registry.
 */
#include "UITestKit.h"

#include "engine/assets/FieldReader.h"
#include "engine/base/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace Engine;
using namespace UITestKit;

namespace {

/// Reads one content field into a component the way the template loader does; returns the reader's error.
std::string ReadField(Component& component, const char* key, const nlohmann::json& value)
{
    // The type description is taken from the component itself, so the same helper serves canvases,
    // rects, graphics and buttons. A failed lookup returns a message of its own, which makes the
    // caller's comparison with an empty string fail with a readable reason.
    const TypeInfo* type = component.Type();
    if (!type)
        return "type not registered";
    const FieldInfo* field = type->FindField(key);
    if (!field)
        return std::string("no field ") + key;
    // A new reader for each call keeps an error from one field out of the next result. The name
    // given here is the one the error text is later expected to contain.
    FieldReader reader("menu.json");
    field->read(component, value, reader);
    return reader.ErrorMessage();
}

} // namespace

TEST(UIDescribe, MenusCanBeAuthoredInContent)
{
    TestScene scene;
    UseReferenceScreen();
    Canvas& canvas = MakeCanvas();
    // Empty braces mean the default placement: centred anchors and pivot, size 100 x 100. The
    // anchor, pivot, size and position rows below all use other values, so a read that changed
    // nothing would fail its check.
    RectTransform& rect = MakeRect(canvas, {});
    GameObject& object = rect.GetGameObject();
    auto* image = object.AddComponent<Image>();
    auto* button = object.AddComponent<Button>();
    auto* group = object.AddComponent<CanvasGroup>();
    GameObject* labelObject = GameObject::Create("Label", &object.GetTransform());
    auto* text = labelObject->AddComponent<Text>();

    // The predicates capture the test's locals by reference, so rows are usable only inside this
    // test body.
    struct Row {
        Component* component;
        const char* key;
        nlohmann::json value;
        std::function<bool()> check;
    };
    // Some rows pin down conversions as well as names: fillAmount 1.5 is accepted without an error
    // but stored as 1, "#00FF00" and the three-number pressedColor both get alpha 1, and a
    // four-number colour keeps its own alpha of 0.
    const Row rows[] = {
        {&canvas, "sortingOrder", 3, [&] { return canvas.sortingOrder == 3; }},
        {&canvas, "screenMatchMode", "MatchWidthOrHeight",
         [&] { return canvas.screenMatchMode == CanvasMatchMode::MatchWidthOrHeight; }},
        {&canvas, "matchWidthOrHeight", 0.5, [&] { return canvas.matchWidthOrHeight == 0.5f; }},
        {&canvas, "referenceResolution", {1080, 1920}, [&] { return canvas.referenceResolution == Vector2(1080, 1920); }},
        {&rect, "anchorMin", {0, 0}, [&] { return rect.anchorMin == Vector2(0, 0); }},
        {&rect, "anchorMax", {1, 0.5}, [&] { return rect.anchorMax == Vector2(1, 0.5f); }},
        {&rect, "pivot", {0.5, 0}, [&] { return rect.pivot == Vector2(0.5f, 0); }},
        {&rect, "sizeDelta", {0, 355}, [&] { return rect.sizeDelta == Vector2(0, 355); }},
        {&rect, "anchoredPosition", {0, -177.5}, [&] { return rect.anchoredPosition == Vector2(0, -177.5f); }},
        {&rect, "offsetMin", {10, 20}, [&] { return rect.OffsetMin() == Vector2(10, 20); }},
        {&rect, "offsetMax", {-10, -20}, [&] { return rect.OffsetMax() == Vector2(-10, -20); }},
        {image, "color", "#00FF00", [&] { return image->color == Color(0, 1, 0, 1); }},
        {image, "raycastTarget", false, [&] { return !image->raycastTarget; }},
        {image, "shape", "RoundedRectangle", [&] { return image->shape == UIShape::RoundedRectangle; }},
        {image, "cornerRadius", 24, [&] { return image->cornerRadius == 24.0f; }},
        {image, "imageType", "Filled", [&] { return image->imageType == ImageType::Filled; }},
        {image, "fillMethod", "Radial360", [&] { return image->fillMethod == FillMethod::Radial360; }},
        {image, "fillOrigin", 2, [&] { return image->fillOrigin == 2; }},
        {image, "fillAmount", 1.5, [&] { return image->fillAmount == 1.0f; }},
        {image, "fillClockwise", false, [&] { return !image->fillClockwise; }},
        {text, "text", "Play", [&] { return text->text == "Play"; }},
        {text, "fontSize", 72, [&] { return text->fontSize == 72; }},
        {text, "alignment", "MiddleCenter", [&] { return text->alignment == TextAnchor::MiddleCenter; }},
        {text, "bold", true, [&] { return text->bold; }},
        {text, "wrap", false, [&] { return !text->wrap; }},
        {text, "bestFit", true, [&] { return text->bestFit; }},
        {text, "color", {1, 1, 1, 0}, [&] { return text->color == Color(1, 1, 1, 0); }},
        {button, "interactable", false, [&] { return !button->interactable; }},
        {button, "pressedColor", {0.5, 0.5, 0.5}, [&] { return button->pressedColor == Color(0.5f, 0.5f, 0.5f, 1); }},
        {button, "fadeDuration", 0, [&] { return button->fadeDuration == 0.0f; }},
        {button, "keyboardShortcut", "Submit", [&] { return button->keyboardShortcut == ButtonShortcut::Submit; }},
        {group, "alpha", 0.25, [&] { return group->alpha == 0.25f; }},
        {group, "interactable", false, [&] { return !group->interactable; }},
        {group, "blocksRaycasts", false, [&] { return !group->blocksRaycasts; }},
    };
    // Each predicate runs straight after its own read, before a later row can touch the same
    // component. The expectations don't stop the loop, so one bad field still lets the others
    // report, each under its key.
    for (const Row& row : rows) {
        EXPECT_EQ(ReadField(*row.component, row.key, row.value), "") << row.key;
        EXPECT_TRUE(row.check()) << row.key;
    }

    // A misspelt value is refused with the file and the field's place in it.
    const std::string error = ReadField(*text, "alignment", "Centre");
    EXPECT_NE(error.find("menu.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Centre"), std::string::npos) << error;
    // Text where a number belongs must give an error too.
    EXPECT_NE(ReadField(*image, "fillAmount", "full"), "");
    const std::string missing = ReadField(*image, "sprite", "Icons/NoSuchIcon");
    EXPECT_NE(missing.find("Icons/NoSuchIcon"), std::string::npos) << missing;
    // JSON null is a valid sprite value: it reads without error and leaves the image with no
    // sprite, unlike a path that can't be found.
    EXPECT_EQ(ReadField(*image, "sprite", nullptr), "");
    EXPECT_EQ(image->GetSprite(), nullptr);
    EXPECT_NE(ReadField(*text, "font", "Fonts/NoSuchFont").find("Fonts/NoSuchFont"), std::string::npos);
    // Needs this font among the resources the test runs with.
    EXPECT_EQ(ReadField(*text, "font", "Fonts/DejaVuSans-Bold"), "");
    EXPECT_NE(text->font, nullptr);
    EXPECT_NE(TypeRegistry::Find("RectMask"), nullptr);
    EXPECT_TRUE(TypeRegistry::Find("Image")->create != nullptr);
    // A type without a create function can still be found by name, which is how Graphic differs
    // from Image here.
    EXPECT_TRUE(TypeRegistry::Find("Graphic")->create == nullptr) << "abstract";
}
