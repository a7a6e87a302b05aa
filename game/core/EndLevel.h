#pragma once

#include "game/core/QVBehaviour.h"

namespace Quorvel {

/// Marks a section of a map that belongs to the timed level end. Sections hide themselves when their map
/// starts; only an end section (`_isEnd`) of the level-end variant would stay, and that variant is off.
class EndLevel final : public QVBehaviour {
    QV_COMPONENT(EndLevel, QVBehaviour)
public:
    bool IsEnd() const { return _isEnd; }

    static void Describe(Engine::TypeDescription<EndLevel>& d);

protected:
    void OnStart() override;

private:
    bool _isEnd = false; // set per section in the map
};

} // namespace Quorvel
