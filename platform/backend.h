// Choice between the real backends (SDL2, GTK 3, FFmpeg) and the headless ones.
//
// The program runs headless when the environment variable VELTRANE_HEADLESS is
// set to a non-empty value other than "0"; tests select headless directly.
#pragma once

namespace plat {

// True once the headless backends are in use.
bool IsHeadless();

// Select the headless backends (tests call this before anything else).
void UseHeadless(bool headless);

// Apply VELTRANE_HEADLESS from the environment; returns IsHeadless().
bool SelectBackendFromEnvironment();

}  // namespace plat
