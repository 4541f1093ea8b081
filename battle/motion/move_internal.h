// Inside the motion module: the contact list of one resolution and the
// contact builders (tests reach them here).
#pragma once
#include <cstdint>

#include "battle/services.h"

namespace move {

constexpr int kMaxContacts = 255;

struct Rect {
  int32_t l, t, r, b;
};

struct Contact {
  int32_t kind;       // 0..6
  uint8_t boxChoice;  // 1 mechs and bullets (box B), 0 the others (box A)
  uint8_t state;      // 0 ahead, 1 passed on one axis, 2 overlapping
  int32_t task;       // task index, -1 cells and edges
  Rect rect;
};

struct Candidate {
  int32_t x, y;     // corrections
  int32_t contact;  // index in the list
  int32_t face;     // 1 a horizontal face (stops y), 2 a vertical face (stops x)
};

struct Contacts {
  Contact list[kMaxContacts];
  int count = 0;
  uint8_t settings[7] = {};
  Candidate candidates[kMaxContacts];
};

// The actor's moving boxes relative to its position: A for cells and edges,
// B for actors, objects and the swept area.
bool BoxA(TASK* t, Rect* out);
bool BoxB(TASK* t, Rect* out);

void MOVE_ContactKinds(TASK* t, uint8_t settings[7]);
void MOVE_GatherActors(TASK* t, const uint8_t settings[7]);
bool MOVE_AddContact(Contacts& c, int kind, int32_t task, const Rect& r);
void MOVE_AddActorContacts(TASK* t, Contacts& c, int type, const Rect& swept);
void MOVE_AddObjectContacts(Contacts& c, const Rect& swept);
void MOVE_AddEdgeContacts(Contacts& c, const Rect& box);
void MOVE_AddCellContacts(Contacts& c, const Rect& oldBox, const Rect& newBox, int bits);
void MOVE_Sweep(Contacts& c, const Rect& oldA, const Rect& oldB, int32_t dx, int32_t dy, Candidate* out, int* n);
void MOVE_MarkContacts(TASK* t, const Contacts& c);
void MOVE_PushApart(TASK* t, const Contacts& c);
void MOVE_CellFlag(TASK* t, const Rect& box, int bits);
void MOVE_Plane(TASK* t, Contacts& c);
int MOVE_Resolve(TASK* t, int32_t x0, int32_t y0, int secondPass, Contacts& c);

// MOVE_Proc as it gathered contacts before: every active task walked for
// every mover, with no shortcut when a mover meets no mechs or bullets, and
// a gathering for followers that nothing reads. The same frames, slower;
// kept for the benchmark and the test that compare the two.
int MOVE_Proc_AllTasks(TASK* manager, TASK** list, int count);

}  // namespace move
