#pragma once

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

#include <string_view>
#include <vector>

namespace Engine {

enum class Space { Self, World };

/// Position, rotation and scale of a game object, with its place in the hierarchy.
/// Local values are in the parent's space; world values are derived and cached until something above changes.
class Transform final : public Component {
public:
    const char* TypeName() const override { return "Transform"; }

    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    const Vector3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& position);

    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    const Quaternion& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 EulerAngles() const { return Math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }
    Vector3 LocalEulerAngles() const { return Math::ToEuler(_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale);
    /// World scale; only approximate under rotated, non-uniformly scaled parents.
    Vector3 LossyScale() const;

    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }
    void SetForward(const Vector3& forward) { SetRotation(Math::LookRotation(forward)); }

    void LookAt(const Vector3& point, const Vector3& up = Vector3(0, 1, 0));
    void LookAt(const Transform& target, const Vector3& up = Vector3(0, 1, 0)) { LookAt(target.Position(), up); }
    /// Turns by Euler angles about the object's own axes (Self) or the world's.
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    const Matrix4& LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;

    Transform* Parent() const { return _parent; }
    /// Re-parents; keeps the world pose by default, or the local values when worldPositionStays is false.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return _children.at(index); }
    const std::vector<Transform*>& Children() const { return _children; }
    /// A descendant by slash-separated names ("Body/Head"); nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    /// Moves on whenever the world pose of this transform changes (also through a parent), for caches elsewhere.
    uint32_t WorldVersion() const { return _worldVersion; }

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class TransformWatcher;
    Transform() = default;
    void MarkDirty();
    void UpdateWorld() const;
    void AttachChild(Transform* child, size_t index);
    void DetachChild(Transform* child);

    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = Math::Identity();
    Vector3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;

    mutable Matrix4 _localToWorld{1.0f};
    mutable Quaternion _worldRotation = Math::Identity();
    mutable bool _worldDirty = false;
    uint32_t _worldVersion = 0;
    uint8_t _watchMask = 0;   // one bit per TransformWatcher that wants to hear of moves
    uint8_t _watchQueued = 0; // the watchers that already have this transform on their list
};

} // namespace Engine
