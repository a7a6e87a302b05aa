/*
 * Puts the autoplay bot into the loaded scene and runs the application frame by frame until enough
 * levels are won. RunAutoplay gets its bot from StartAutoplay and subscribes to the bot's attempts
 * and purchases: an ended attempt updates the counters that the loop tests between frames, and
 * both events are printed through the line builders. The scene has to be loaded first, because
 * StartAutoplay looks for its game.
 */
#include "apps/runner/AutoplayRun.h"

#include "game/autoplay/AutoPlayer.h"
#include "game/core/Game.h"

#include "engine/app/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Time.h"

#include <cstdio>
#include <string>

using namespace Engine;

Quorvel::AutoPlayer* StartAutoplay()
{
    // Tested before the object is created, so a failed start leaves no bot behind in the scene.
    if (!Quorvel::QVBehaviour::GAME) {
        std::fprintf(stderr, "autoplay: the scene has no game to play\n");
        return nullptr;
    }
    Quorvel::AutoPlayer* bot = GameObject::Create("AutoPlayer")->AddComponent<Quorvel::AutoPlayer>();
    // The demo spends its diamonds, so the shop shows too.
    bot->shop = true;
    return bot;
}

std::string AttemptLine(const Quorvel::AutoPlayer::Attempt& attempt)
{
    std::string powers;
    for (const std::string& power : attempt.powers)
        powers += (powers.empty() ? "" : ", ") + power;
    if (!powers.empty())
        powers = (attempt.powers.size() > 1 ? "  powers " : "  power ") + powers;
    // Only the fixed part goes through the buffer, which cuts it at 255 characters; powers and
    // bonus are joined on afterwards at full length.
    char line[256];
    std::snprintf(line, sizeof line, "level %d  %s  %s  %5.1f s  diamonds %+d (%d in all)", attempt.level,
                  attempt.map.c_str(), attempt.won ? "won " : "lost", static_cast<double>(attempt.seconds),
                  attempt.diamonds, attempt.totalDiamonds);
    const std::string bonus = attempt.bonus.empty() ? "" : "  bonus " + attempt.bonus;
    return line + powers + bonus;
}

std::string PurchaseLine(const Quorvel::AutoPlayer::Purchase& purchase)
{
    char line[256];
    std::snprintf(line, sizeof line, "shop     bought %s for %d diamonds (%d left)", purchase.label.c_str(),
                  purchase.cost, purchase.diamondsLeft);
    return line;
}

int RunAutoplay(int levels, double frameTime)
{
    Quorvel::AutoPlayer* bot = StartAutoplay();
    if (!bot)
        return 1;
    int won = 0;
    int lostInARow = 0;
    bool givenUp = false;
    Connection lines = bot->onAttempt.Subscribe([&](const Quorvel::AutoPlayer::Attempt& attempt) {
        std::printf("%s\n", AttemptLine(attempt).c_str());
        std::fflush(stdout);
        if (attempt.won) {
            ++won;
            // Only an unbroken run of losses counts: lost, lost, won, lost leaves the counter at
            // 1, not 3.
            lostInARow = 0;
        } else if (++lostInARow >= AUTOPLAY_TRIES) {
            givenUp = true;
        }
    });

    Connection purchases = bot->onPurchase.Subscribe([](const Quorvel::AutoPlayer::Purchase& purchase) {
        std::printf("%s\n", PurchaseLine(purchase).c_str());
        std::fflush(stdout);
    });

    Application& app = Application::Instance();
    size_t attempts = 0;
    double lastProgress = Time::RealtimeSinceStartup();
    while (won < levels && !givenUp && !app.IsQuitRequested()) {
        app.Frame(frameTime);
        // A won and a lost attempt both restart the stall clock, which measures real time and not
        // the frameTime steps.
        if (bot->Attempts().size() != attempts) {
            attempts = bot->Attempts().size();
            lastProgress = Time::RealtimeSinceStartup();
        }
        if (Time::RealtimeSinceStartup() - lastProgress > AUTOPLAY_STALL_SECONDS) {
            std::printf("autoplay: no attempt ended within %.0f s, stopping\n", AUTOPLAY_STALL_SECONDS);
            return 1;
        }
    }
    if (givenUp)
        std::printf("autoplay: gave up after %d lost attempts in a row\n", AUTOPLAY_TRIES);
    std::printf("autoplay: won %d of %d levels in %zu attempts\n", won, levels, attempts);
    // A quit request can end the loop as well, so the result rests on the count of wins and not on
    // givenUp.
    return won >= levels ? 0 : 1;
}
