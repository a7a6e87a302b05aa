#pragma once

#include "game/autoplay/AutoPlayer.h"

#include <string>

/// Puts the autoplay bot into the loaded level scene, where it plays on its own from the next frame on (also in
/// a window). nullptr, with a message, when the scene has no game.
Quorvel::AutoPlayer* StartAutoplay();

/// The line an attempt prints ("level 2  Map1  won    33.0 s  diamonds +0 (0 in all)  power Taurus"), and the one a
/// purchase prints ("shop     bought Skin2 for 300 diamonds (12 left)"), without the newline.
std::string AttemptLine(const Quorvel::AutoPlayer::Attempt& attempt);
std::string PurchaseLine(const Quorvel::AutoPlayer::Purchase& purchase);

/// Lets the autoplay bot play the loaded level scene until it has won `levels` levels, one line per attempt on
/// standard output ("level 2  Map1  won    33.0 s  diamonds +0 (0 in all)", followed by "  power Taurus" when
/// the runner took a power). A level is given up after AUTOPLAY_TRIES lost attempts in a row, and the run stops
/// when no attempt ends within AUTOPLAY_STALL_SECONDS of real time. Frames run at `frameTime` seconds each.
/// Returns 0 when every level was won, else 1.
int RunAutoplay(int levels, double frameTime);

inline constexpr int AUTOPLAY_TRIES = 3;
inline constexpr double AUTOPLAY_STALL_SECONDS = 180.0;
