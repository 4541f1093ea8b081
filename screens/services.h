// What the adventure screens offer their neighbours.
#pragma once

class ScreenObject;

// ---------------------------------------------------------------------------
// Opening movie
// ---------------------------------------------------------------------------

// Set while the opening-movie screen exists; the window procedure ignores F4
// meanwhile.
extern ScreenObject* OpeningMovieScreen;

// ---------------------------------------------------------------------------
// Battle results
// ---------------------------------------------------------------------------

// The open battle result screen, null once it has closed (the battle end waits
// for that).
extern ScreenObject* OpenResultScreen;
