// Between the window module's common part (queue, dispatch, headless state)
// and its SDL backend. Not for use outside platform/.
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

namespace plat::win::detail {

// Adds a message from an event; a Paint already waiting is not repeated.
void PostFromEvent(const Message& m);
// Hands a raw SDL event to the registered hooks.
void RunEventHooks(const void* sdlEvent);

}  // namespace plat::win::detail

namespace plat::win::sdl {

bool Create(const std::string& titleUtf8);
void Destroy();
bool Exists();
void* Window();
// Turns waiting SDL events into messages.
void Pump();
// Waits for an SDL event up to maxMs, then pumps.
void Wait(uint32_t maxMs);
// Wakes a Wait from any thread.
void Wake();

Rect GetWindowRect();
void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height);
void SetClientSize(int32_t width, int32_t height);
void GetClientSize(int* width, int* height);
bool IsMinimized();
void SetFullscreen(bool on);
bool IsFullscreen();
void SetTopmost(bool on);
void ShowAndActivate();
void SetImeEnabled(bool on);
int ScreenWidth();
int ScreenHeight();
// Decoration sizes of a framed window (measured when the system tells them).
void Borders(int* frameW, int* frameH, int* caption);
bool IsKeyDown(int virtualKey);
// Shows a frame: only when its picture changed, only the changed rectangles,
// the whole picture after RepaintWhole, an expose, a resize, a mode switch or
// a failed present.
void Present(const uint16_t* pixels, int width, int height, int pitch, bool is565);
void RepaintWhole();
int MessageBox(const std::string& textUtf8, const std::string& captionUtf8, uint32_t flags);

}  // namespace plat::win::sdl
