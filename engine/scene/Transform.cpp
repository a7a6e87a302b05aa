/*
 * Stores position, rotation and scale relative to the parent and derives world values from them on
 * demand. Setters write the local fields and call MarkDirty, which flags the subtree; getters go
 * through UpdateWorld, which refreshes the ancestors first. This keeps one rule: below a dirty
 * transform everything is dirty, and a clean one has only clean ancestors. World setters convert
 * into the parent's space and end in the local setters.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TransformWatcher.h"

#include <algorithm>

namespace Engine {

void Transform::MarkDirty()
{
    ++_worldVersion;
    // Reports only watched bits that are not queued yet: mask 0b011 with 0b001 queued leaves
    // 0b010. It comes before the early return, so a transform that is already dirty can still
    // report.
    if (const auto due = static_cast<uint8_t>(_watchMask & ~_watchQueued))
        TransformWatcher::Moved(*this, due);
    // A dirty transform's descendants were marked with it and nobody has read them since.
    if (_worldDirty)
        return;
    _worldDirty = true;
    for (Transform* child : _children)
        child->MarkDirty();
}

void Transform::UpdateWorld() const
{
    if (!_worldDirty)
        return;
    const Matrix4 local = Math::TRS(_localPosition, _localRotation, _localScale);
    if (_parent) {
        // The matrix call refreshes the parent, so its rotation is current on the next line. Local
        // stands on the right because it applies to a point first.
        _localToWorld = _parent->LocalToWorldMatrix() * local;
        // Kept apart from the matrix, whose axes also carry scale. Normalizing stops rounding
        // errors from growing down a deep chain.
        _worldRotation = Math::Normalize(_parent->Rotation() * _localRotation);
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
    }
    _worldDirty = false;
}

const Matrix4& Transform::LocalToWorldMatrix() const
{
    UpdateWorld();
    return _localToWorld;
}

// Inverts anew on each call and needs nonzero scales all the way up, or there is no inverse.
Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const
{
    UpdateWorld();
    return Vector3(_localToWorld[3]);
}

void Transform::SetPosition(const Vector3& position)
{
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(position) : position);
}

void Transform::SetLocalPosition(const Vector3& position)
{
    _localPosition = position;
    MarkDirty();
}

Quaternion Transform::Rotation() const
{
    UpdateWorld();
    return _worldRotation;
}

void Transform::SetRotation(const Quaternion& rotation)
{
    // World rotation is parent * local, so the parent's inverse on the left gives local.
    SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

void Transform::SetLocalRotation(const Quaternion& rotation)
{
    _localRotation = Math::Normalize(rotation);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale)
{
    _localScale = scale;
    MarkDirty();
}

// Multiplies scales per axis and ignores rotations, so it is only approximate under a rotated
// parent with uneven scale.
Vector3 Transform::LossyScale() const
{
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation)
{
    SetRotation(rotation);
    SetPosition(position);
}

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation)
{
    // Both fields are set before one MarkDirty, which saves a second pass.
    _localPosition = position;
    _localRotation = Math::Normalize(rotation);
    MarkDirty();
}

void Transform::LookAt(const Vector3& point, const Vector3& up)
{
    const Vector3 direction = point - Position();
    // A point at the transform's own position gives no direction, so the rotation is kept.
    if (glm::length(direction) < 1e-9f)
        return;
    SetRotation(Math::LookRotation(direction, up));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo)
{
    const Quaternion turn = Math::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo)
{
    const Quaternion turn = Math::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Translate(const Vector3& translation, Space relativeTo)
{
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

Vector3 Transform::TransformPoint(const Vector3& point) const
{
    return Vector3(LocalToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const
{
    return Vector3(WorldToLocalMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const
{
    return glm::inverse(Rotation()) * direction;
}

// The zero fourth component drops translation but keeps rotation and scale: under a plain scale of
// 2, (1, 0, 0) becomes (2, 0, 0).
Vector3 Transform::TransformVector(const Vector3& vector) const
{
    return Vector3(LocalToWorldMatrix() * Vector4(vector, 0.0f));
}

Transform* Transform::Root()
{
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

// Takes one name per level: "arm/hand" finds the child "arm", then "hand" below it. The first
// sibling of a name wins without trying later ones, and an empty path gives this transform.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->_children)
            if (child->GetGameObject().Name() == part) {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor)
            return true;
    return false;
}

size_t Transform::GetSiblingIndex() const
{
    const auto& siblings = _parent ? _parent->_children : GetGameObject().SceneRootTransforms();
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(size_t index)
{
    auto& siblings = _parent ? _parent->_children : GetGameObject().SceneRootTransforms();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end())
        return;
    siblings.erase(it);
    // Clamped after the erase, so index refers to the list without this transform. Moving A to 1
    // in A, B, C gives B, A, C, and SetAsLastSibling's 3 becomes 2, the end.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling()
{
    auto& siblings = _parent ? _parent->_children : GetGameObject().SceneRootTransforms();
    SetSiblingIndex(siblings.size());
}

// Edits only the child list; the child's _parent and dirty flag are not touched here.
void Transform::AttachChild(Transform* child, size_t index)
{
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), child);
}

// A reverse iterator's base() lies one element further on, so std::next comes first to erase the
// found child itself.
void Transform::DetachChild(Transform* child)
{
    // Children are destroyed and re-parented mostly from the back: found at once there.
    if (auto it = std::find(_children.rbegin(), _children.rend(), child); it != _children.rend())
        _children.erase(std::next(it).base());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    GetGameObject().SetParent(parent, worldPositionStays);
}

} // namespace Engine
