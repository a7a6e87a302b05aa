#pragma once

namespace Quorvel {

/// What a level bonus object does when the launcher uses it, a few seconds into the attempt.
class IBonus {
public:
    virtual ~IBonus() = default;
    virtual void Use() = 0;
};

} // namespace Quorvel
