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

// The battle result and skill-up screen that the battle end makes and adds to
// the object manager without parameters (AdvAddObject). Its Init registers it
// in OpenResultScreen and its Term clears the register.
ScreenObject* NewBattleResultScreen();
