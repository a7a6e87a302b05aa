#include "game/core/Score.h"

#include "game/core/SaturatingMath.h"

#include "engine/assets/TypeDescription.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(Score)

void Score::Describe(Engine::TypeDescription<Score>& d)
{
    d.Field("_startScore", &Score::_startScore).Field("_text", &Score::_text).Field("_anim", &Score::_anim);
}

void Score::OnCreate()
{
    QVSingleton<Score>::OnCreate();
    // An extra counter is on its way out; it leaves the display alone.
    if (!IsInstance())
        return;
    _score = _startScore;
    UpdateScore();
}

void Score::AddScore(int value)
{
    // The counter is saved as is: it stops at the top of the range rather than wrapping negative.
    _score = SaturatingAdd(_score, value);
    UpdateScore();
    Pop();
}

void Score::RemoveScore(int value)
{
    _score = std::max(SaturatingSub(_score, value), 0);
    UpdateScore();
}

void Score::MultiplyScore(int value)
{
    _score = SaturatingMul(_score, value);
    UpdateScore();
    Pop();
}

void Score::UpdateScore()
{
    _text->SetText(std::to_string(_score));
}

void Score::Pop()
{
    // From the start every time, also when the previous pop is still playing.
    _anim->Rewind();
    _anim->Play();
}

} // namespace Quorvel
