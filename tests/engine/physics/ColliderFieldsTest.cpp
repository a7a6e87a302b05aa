/*
 * Feeds JSON values through registered fields and the LayerMask codec, then checks the components
 * and masks that result. ReadField finds a field by name in the component's TypeInfo and runs its
 * read function, so the collider and rigidbody tests set values without calling setters. Errors
 * come back as text, and an empty string means the value was accepted. A ray cast also confirms
 * that the physics world follows a changed shape.
 */
#include "PhysicsTestKit.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/FieldReader.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

// Reads one field the way content files do; returns the reader's error, empty when fine.
std::string ReadField(Component& component, const char* field, const nlohmann::json& value)
{
    // A missing type or field is returned as text, so it fails the caller's comparison with a
    // readable message instead of dereferencing null.
    const TypeInfo* type = component.Type();
    if (!type)
        return "no registered type";
    const FieldInfo* info = type->FindField(field);
    if (!info)
        return std::string("no field ") + field;
    // A new reader for each call keeps an error from one field from showing up in the result of
    // the next.
    FieldReader reader("Test/Fields");
    info->read(component, value, reader);
    return reader.ErrorMessage();
}

TEST(ColliderFields, ContentSetsShapesAndFlags)
{
    TestScene scene;
    GameObject* object = Place(scene, "object", {{0, 0, 10}});
    auto* box = object->AddComponent<BoxCollider>();
    EXPECT_EQ(ReadField(*box, "center", nlohmann::json::array({0, 1, 0})), "");
    EXPECT_EQ(ReadField(*box, "size", nlohmann::json::array({2, 2, 4})), "");
    EXPECT_EQ(ReadField(*box, "isTrigger", true), "");
    EXPECT_EQ(box->Center(), Vector3(0, 1, 0));
    EXPECT_EQ(box->Size(), Vector3(2, 2, 4));
    EXPECT_TRUE(box->IsTrigger());
    // The world took the new shape at once.
    RaycastHit hit;
    // The scene is not stepped between the field changes and this cast. The box is already a
    // trigger, so the hit also relies on ray casts including triggers by default.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    // The object stands at z = 10 and the box is now 4 deep, so its near face is at 10 - 2 = 8.
    EXPECT_FLOAT_EQ(hit.distance, 8.0f);

    auto* sphere = object->AddComponent<SphereCollider>();
    EXPECT_EQ(ReadField(*sphere, "radius", 2.5), "");
    EXPECT_FLOAT_EQ(sphere->Radius(), 2.5f);
    EXPECT_NE(ReadField(*sphere, "radius", "big"), "");

    auto* capsule = object->AddComponent<CapsuleCollider>();
    // Whole JSON numbers must be accepted for fields that are compared as floats below.
    EXPECT_EQ(ReadField(*capsule, "height", 3), "");
    EXPECT_EQ(ReadField(*capsule, "direction", 2), "");
    EXPECT_EQ(ReadField(*capsule, "isTrigger", false), "");
    EXPECT_FLOAT_EQ(capsule->Height(), 3.0f);
    EXPECT_EQ(capsule->Direction(), CapsuleCollider::Z_AXIS);

    auto* body = object->AddComponent<Rigidbody>();
    EXPECT_EQ(ReadField(*body, "isKinematic", true), "");
    EXPECT_EQ(ReadField(*body, "mass", 3), "");
    EXPECT_EQ(ReadField(*body, "useGravity", false), "");
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FLOAT_EQ(body->mass, 3.0f);
    EXPECT_FALSE(body->useGravity);
}

TEST(ColliderFields, CapsuleRefusesAnAxisThatIsNotOne)
{
    TestScene scene;
    CapsuleCollider& capsule = AddCapsule(scene.Create("capsule"), 0.5f, 2.0f, CapsuleCollider::X_AXIS);
    LogCapture log;
    // 3 is one past the last axis. The setter must log and keep the earlier X_AXIS.
    capsule.SetDirection(3);
    EXPECT_EQ(capsule.Direction(), CapsuleCollider::X_AXIS);
    EXPECT_TRUE(log.Contains("direction must be 0 (x), 1 (y) or 2 (z)"));
}

TEST(LayerMask, ReadsBitsOrLayerLists)
{
    struct Case {
        nlohmann::json value;
        bool ok;
        uint32_t mask;
    };
    // 9 is 1 + 8, so bits 0 and 3, the same mask as the list {0, 3}. -1 sets every bit. 4294967291
    // is 2^32 - 1 - 4, every bit but bit 2. Layer 32 is one past the last bit, and 8589934592 is
    // 2^33, which does not fit in 32 bits.
    const Case cases[] = {
        {9, true, 9u},
        {nlohmann::json::array({0, 3}), true, 9u},
        {-1, true, LayerMask::ALL_LAYERS},
        {4294967291LL, true, LayerMask::DEFAULT_RAYCAST_LAYERS},
        {nlohmann::json::array({32}), false, 0u},
        {"Default", false, 0u},
        {8589934592LL, false, 0u},
    };
    for (const Case& c : cases) {
        FieldReader reader("Test/Mask");
        LayerMask mask;
        const bool ok = FieldCodec<LayerMask>::Read(c.value, mask, reader);
        EXPECT_EQ(ok, c.ok) << c.value.dump();
        EXPECT_EQ(reader.HasError(), !c.ok) << c.value.dump();
        // After a failed read the test makes no demand on what the mask holds.
        if (ok) {
            EXPECT_EQ(mask.value, c.mask) << c.value.dump();
        }
    }
    EXPECT_TRUE(LayerMask::Contains(9, 3));
    EXPECT_FALSE(LayerMask::Contains(9, 2));
    // Layer 32 must be refused even with every bit set; shifting a 32-bit value by 32 is undefined
    // in C++.
    EXPECT_FALSE(LayerMask::Contains(LayerMask::ALL_LAYERS, 32));
}

} // namespace
