/*
 * Animates the pieces of the encyclopedia screen as small state machines: Update steps the state
 * and its counters, and Draw turns them into brightness and offsets on AdvRenderTarget. Init reads
 * the parameter slots and takes pictures and sounds through the acquire functions below, and Term
 * gives them back. The flags in g_missing, set by DatabaseCheckResources, make those functions
 * return null for what could not be loaded, so the pieces keep their timing but show or play
 * nothing for it. Closing mostly runs through BeginClose, which starts a last state that ends in
 * Kill.
 */
#include <algorithm>
#include <cstring>

#include "engine/services.h"
#include "platform/random.h"
#include "screens/database/database.h"
#include "screens/services.h"

namespace {

// Indexed by DatabaseResource, so the order must match the enum. The two pictures come before the
// sounds, and the range tests in the acquire functions depend on that.
constexpr const char* kResourceNames[kDatabaseResourceCount] = {"Database.ani", "DatabaseFace.ani", "Database01.wav",
                                                                "Database02.wav", "Database03.wav"};
// Shared by the whole screen and kept until the next DatabaseCheckResources call, which clears and
// refills it.
bool g_missing[kDatabaseResourceCount] = {};

constexpr uint16_t kDecide = 0x10;

// Packed anew on each call for the current g_PixelFormat. The same three components are given to
// the line traces in AddTrace.
uint16_t Teal() { return PackPixel(g_PixelFormat, 56, 179, 133); }

// Eased progress: the step falls by one each frame (8 frames: total 36).
bool Ease(int32_t& progress, int32_t& step) {
  // With a step of 8, progress runs 8, 15, 21, 26, 30, 33, 35, 36 and the eighth call returns
  // true. That is why callers divide by a total of 36, and why progress and step must both be set
  // again before another run.
  progress += step;
  --step;
  return step <= 0;
}

// Adds a line from one point to the other as an object of its own. The caller keeps the returned
// pointer, which may be null, and has to end the trace itself.
ScreenObject* AddTrace(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The pair -1, -1 ends the point list. The array lives on the stack, so the trace must have read
  // it by the time this function returns.
  const int32_t points[] = {x0, y0, x1, y1, -1, -1};
  ObjectParams t;
  t[8] = 8;
  t[9] = 8;
  t[10] = 56, t[11] = 179, t[12] = 133;
  t.SetPointer(22, points);
  t.SetPointer(24, nullptr);
  ScreenObject* trace = AdvAddObject(NewPolylineTrace(), &t);
  // The layer is set after adding, so that the line shares layer 9 with the other pieces.
  if (trace != nullptr) trace->layer = 9;
  return trace;
}

void PlaySound(SoundBuffer* sound) {
  if (sound != nullptr) sound->PlayOnce();
}

}  // namespace

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

AniFile* DatabaseAcquireAni(int resource) {
  // A resource already found missing is not tried again, so its absence is reported once per
  // check. Sound numbers are refused here, just as picture numbers are refused in
  // DatabaseAcquireSound.
  if (resource < 0 || resource > kDatabaseFaceAni || g_missing[resource] || AdvAniBank == nullptr) return nullptr;
  return AdvAniBank->Acquire(AdvMainGroup(), kResourceNames[resource], 0);
}

// Clears the caller's pointer even when the bank is gone, so a second call does nothing.
void DatabaseReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

SoundBuffer* DatabaseAcquireSound(int resource) {
  if (resource < kDatabaseSound1 || resource >= kDatabaseResourceCount || g_missing[resource] ||
      AdvSoundCache == nullptr)
    return nullptr;
  return AdvSoundCache->Acquire(AdvMainGroup(), kResourceNames[resource]);
}

void DatabaseReleaseSound(SoundBuffer*& sound) {
  if (sound != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(sound);
  sound = nullptr;
}

void DatabaseCheckResources(AniFile* (&anis)[2], SoundBuffer* (&sounds)[3]) {
  // The flags must be cleared first: the acquire functions return null for a flagged resource, so
  // one that failed on an earlier opening would otherwise never be tried again.
  for (bool& m : g_missing) m = false;
  for (int r = 0; r < kDatabaseResourceCount; ++r) {
    // The enum value picks the array: 0 and 1 go to anis, 2 to 4 become sounds[0] to sounds[2].
    // The old array contents are overwritten without a release, so the caller must have given them
    // back before.
    const bool found = r <= kDatabaseFaceAni ? (anis[r] = DatabaseAcquireAni(r)) != nullptr
                                             : (sounds[r - kDatabaseSound1] = DatabaseAcquireSound(r)) != nullptr;
    if (found) continue;
    g_missing[r] = true;
    SYS_DebugPrint("database: \"%s\" could not be loaded; the screen goes on without it", kResourceNames[r]);
  }
}

// ---------------------------------------------------------------------------
// Frame pieces
// ---------------------------------------------------------------------------

DatabaseFrame::~DatabaseFrame() { delete surface; }

// Slot 1 is the sequence, 2 and 3 the hot spot's position, 8 the cell and 9 the group, which sets
// the piece's turn in opening and closing.
void DatabaseFrame::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 9;
  sequence = p[1];
  x = p[2];
  y = p[3];
  entry = p[8];
  group = p[9];
  ani = DatabaseAcquireAni(kDatabaseAni);
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(sequence, entry) : nullptr;
  // At least one pixel each way, so the surface can still be created when the picture is missing
  // or the cell is empty.
  width = cell != nullptr ? std::max(cell->width, 1) : 1;
  height = cell != nullptr ? std::max(cell->height, 1) : 1;
  // x and y mark the cell's hot spot. Subtracting it gives the corner where the surface is drawn;
  // Draw adds it back when painting into the surface.
  left = x - (cell != nullptr ? cell->hotX : 0);
  top = y - (cell != nullptr ? cell->hotY : 0);
  surface = new ImageSurface(width, height, 0);
  surface->Clear();
  counter = 0;
}

void DatabaseFrame::Term() {
  delete surface;
  // The destructor deletes the surface too, so the pointer must be null after Term.
  surface = nullptr;
  DatabaseReleaseAni(ani);
}

void DatabaseFrame::Update() {
  switch (state) {
    case 0:
      // Groups start two frames apart: group 0 goes on at the first update, group 3 at the sixth.
      if (++counter >= 2 * group) {
        state = 1;
        level = 256;
        flashPhase = 0;
      }
      break;
    case 1:
      // The quick flash takes 4 updates from 256, the slow one 16.
      level -= flashPhase == 0 ? 64 : 16;
      if (level <= 0) {
        if (flashPhase == 0) {
          flashPhase = 1;
          level = 256;
        } else {
          level = 0;
          state = 2;
          counter = 0;
          // The flash has painted over the surface, so the steady picture must be captured again.
          captured = 0;
        }
      }
      break;
    case 2:
      // The side columns flash again now and then; the rest stays.
      if (group >= 3 && group <= 5 && ++counter >= 1024) {
        state = 1;
        level = 256;
        flashPhase = 0;
      }
      break;
    case 3:
      // Closing is staggered by one frame per group, half the spacing of the opening.
      if (++counter >= group) {
        state = 4;
        level = 256;
      }
      break;
    case 4:
      level -= 32;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void DatabaseFrame::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || surface == nullptr || ani == nullptr) return;
  // The hot spot inside the surface, so the cell fills it exactly.
  const int32_t hx = x - left, hy = y - top;
  switch (state) {
    case 1:
      surface->Clear();
      ani->DrawFrame(surface, hx, hy, sequence, entry, kDrawGlitch, level);
      surface->Draw(s, left, top, kDrawAdditive, 256);
      break;
    case 2:
    case 3:
      // The first steady frame adds the piece to the screen and copies the result, background
      // included, into the surface. Later frames just copy that back, so changes behind the piece
      // no longer show until the next capture.
      if (captured == 0) {
        ani->DrawFrame(s, x, y, sequence, entry, kDrawAdditive, 256);
        const RECT area{left, top, left + width, top + height};
        s->DrawRect(surface, 0, 0, &area, kDrawCopy, 256);
        captured = 1;
      } else {
        surface->Draw(s, left, top, kDrawCopy, 256);
      }
      break;
    case 4:
      surface->Clear();
      ani->DrawFrame(surface, hx, hy, sequence, entry, kDrawGlitch, 128);
      surface->Draw(s, left, top, kDrawAdditive, std::max(level, 0));
      break;
    default:
      break;
  }
}

void DatabaseFrame::BeginClose() {
  // A second call must not restart the wait or the fade.
  if (state >= 3) return;
  state = 3;
  counter = 0;
}

// ---------------------------------------------------------------------------
// Entry buttons
// ---------------------------------------------------------------------------

DatabaseEntryButton::~DatabaseEntryButton() {
  delete label;
  delete glow;
}

// Slot 1 is the entry, 2 and 3 the resting position, 8 the delay in frames and 9 the slot. The
// label is painted once here and reused by every later state.
void DatabaseEntryButton::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 9;
  entry = p[1];
  x = p[2];
  y = p[3];
  delay = p[8];
  slot = p[9];
  width = kWidth;
  height = kHeight;
  label = new ImageSurface(kWidth, kHeight, 1);
  glow = new ImageSurface(kWidth, kHeight, 1);
  label->Clear();
  glow->Clear();
  const uint16_t teal = Teal();
  label->FillRect(0, 0, 4, kHeight, teal, kDrawCopy, 256);
  label->FillRect(6, 0, 112, kHeight, teal, kDrawCopy, 256);
  label->FillRect(114, 0, 118, kHeight, teal, kDrawCopy, 256);
  // The quit entry, 100, is tested first because it has a label of its own; a number outside the
  // table gets an empty name.
  const char* name = entry == DatabaseScreen::kQuitEntry ? kDatabaseQuitLabel
                     : entry >= 0 && entry < kDatabaseInfoRows ? DatabaseInfo[entry].name
                                                               : "";
  // Counts 7 pixels per byte of the name: 8 bytes take 56, so the text starts at (118 - 56) / 2 =
  // 31. Names of 18 bytes or more start left of the label's edge.
  labelX = (kWidth - 7 * static_cast<int32_t>(std::strlen(name))) / 2;
  if (const BitmapFont* font = AdvFonts[0]) {
    font->DrawText(label, name, labelX, 4, 0, 0, 0);
    // The second pass, one pixel to the right, thickens the strokes.
    font->DrawText(label, name, labelX + 1, 4, 0, 0, 0);
  }
}

void DatabaseEntryButton::Term() {
  delete label;
  label = nullptr;
  delete glow;
  glow = nullptr;
}

void DatabaseEntryButton::Update() {
  switch (state) {
    case 0:
      // A delay of 3 waits three updates and starts on the fourth; 0 starts at once.
      if (delay-- > 0) break;
      if (SoundBuffer* sound = AdvSystemSounds[5]) sound->PlayOnce();
      state = 1;
      progress = 0;
      frames = 8;
      total = 36;
      // The first eased step is taken in the same update, so the first frame drawn already has
      // progress 8 instead of an invisible 0.
      [[fallthrough]];
    case 1:
      if (Ease(progress, frames)) state = 2;
      break;
    case 2:
      // After Select the distortion settles from 256 to 128 in 8 updates and stays there while the
      // button is highlighted.
      if (highlighted != 0 && level > 128) level = std::max(level - 16, 128);
      break;
    case 3:
      level -= 32;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void DatabaseEntryButton::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || label == nullptr) return;
  switch (state) {
    case 1:
      // Slides in from 64 pixels to the right while brightening. At progress 8 it is drawn at x +
      // 50 with level 56; at 36 it would be at x with 256.
      label->Draw(s, x - 64 * progress / total + 64, y, kDrawAdditive, progress * 256 / total);
      break;
    case 2:
      label->Draw(s, x, y, kDrawAdditive, 256);
      if (highlighted != 0) {
        // The distorted copy is built in its own surface and added on top, so the label itself
        // stays intact for the next frame.
        glow->Clear();
        label->Draw(glow, 0, 0, kDrawGlitch, level);
        glow->Draw(s, x, y, kDrawAdditive, 256);
      }
      break;
    case 3:
      label->Draw(s, x, y, kDrawAdditive, std::max(level, 0));
      break;
    default:
      break;
  }
}

void DatabaseEntryButton::BeginClose() {
  if (state == 3) return;
  highlighted = 0;
  state = 3;
  level = 256;
}

bool DatabaseEntryButton::HitTestRect(int32_t px, int32_t py) {
  // Tests the resting place, even while the button is still sliding in. The right and bottom edges
  // are outside.
  return px >= x && px < x + kWidth && py >= y && py < y + kHeight;
}

void DatabaseEntryButton::Select() {
  highlighted = 1;
  // Selecting again restarts the distortion at full strength.
  level = 256;
}

// ---------------------------------------------------------------------------
// The data stream
// ---------------------------------------------------------------------------

void DatabaseGlyphRow::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 9;
  glyph = p[1];
  x = p[2];
  y = p[3];
  level = 256;
  ani = DatabaseAcquireAni(kDatabaseAni);
}

void DatabaseGlyphRow::Term() { DatabaseReleaseAni(ani); }

void DatabaseGlyphRow::Update() {
  if (state == 0) {
    // A new row settles from 256 to 64 in 12 updates. Its position is not changed here: the column
    // moves it.
    level = std::max(level - 16, 64);
  } else {
    level -= 16;
    if (level <= 0) Kill();
  }
}

void DatabaseGlyphRow::Draw() {
  ImageSurface* s = AdvRenderTarget;
  // A row on the start line stays hidden until the column has moved it up once.
  if (s == nullptr || ani == nullptr || y == DatabaseGlyphColumn::kStartY) return;
  ani->DrawFrame(s, x, y, 12, glyph, state == 0 ? kDrawGlitch : kDrawAdditive, std::max(level, 0));
}

void DatabaseGlyphRow::BeginClose() {
  if (state == 1) return;
  state = 1;
  level = 256;
}

void DatabaseGlyphColumn::Init(const ObjectParams*) {
  layer = 9;
  burstCountdown = 4 + plat::Rand() % 8;
}

void DatabaseGlyphColumn::Update() {
  // Activity is a budget of steps: each update with some left moves the column up 8 pixels and
  // adds one row. At zero the column stands still.
  if (activity <= 0) return;
  for (auto it = rows.begin(); it != rows.end();) {
    DatabaseGlyphRow* row = *it;
    // Rows sit at 458, 450 and so on down to 218; the next step would give 210, above the top of
    // 212, so the row is killed and dropped from the list. At most 31 rows are kept.
    if (row->y - 8 < kTopY) {
      row->Kill();
      it = rows.erase(it);
    } else {
      row->y -= 8;
      ++it;
    }
  }
  ObjectParams p;
  if (burstLength > 0) {
    p[1] = kBurstGlyph;
    --burstLength;
  } else {
    p[1] = glyphCounter;
  }
  // The counter also advances while a burst replaces the glyph, so the run from 0 to 36 goes on
  // afterwards with the covered glyphs left out.
  if (++glyphCounter >= kBurstGlyph) glyphCounter = 0;
  p[2] = kStartX;
  p[3] = kStartY;
  rows.push_back(static_cast<DatabaseGlyphRow*>(AdvAddObject(new DatabaseGlyphRow, &p)));
  --activity;
  // Every 4 to 11 rows a burst is set up, and the next 2 or 3 rows then show kBurstGlyph.
  if (--burstCountdown <= 0) {
    burstCountdown = 4 + plat::Rand() % 8;
    burstLength = 2 + plat::Rand() % 2;
  }
  // Caps the backlog, so a large AddActivity keeps the column moving for 64 more updates at most.
  activity = std::min(activity, 64);
}

void DatabaseGlyphColumn::BeginClose() {
  for (DatabaseGlyphRow* row : rows) row->BeginClose();
  // The rows fade and kill themselves from here on, so the column must not keep their pointers.
  rows.clear();
  Kill();
}

// ---------------------------------------------------------------------------
// Face
// ---------------------------------------------------------------------------

void DatabaseFace::Init(const ObjectParams* params) {
  layer = 9;
  picture = params != nullptr ? (*params)[1] : 0;
  x = 62;
  y = 111;
  level = 256;
  ani = DatabaseAcquireAni(kDatabaseFaceAni);
}

void DatabaseFace::Term() { DatabaseReleaseAni(ani); }

void DatabaseFace::Update() {
  if (state == 0) {
    // The distortion stops at 32, not 0, so the face keeps a slight disturbance while it is shown.
    level = std::max(level - 32, 32);
  } else if (Ease(progress, frames)) {
    Kill();
  }
}

void DatabaseFace::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  if (state == 0)
    ani->DrawFrame(s, x, y, 0, picture, kDrawGlitch, level);
  else
    ani->DrawFrame(s, x, y, 0, picture, kDrawAdditive, std::max(256 - progress * 256 / total, 0));
}

void DatabaseFace::BeginClose() {
  if (state == 1) return;
  state = 1;
  progress = 0;
  frames = 8;
  total = 36;
}

// ---------------------------------------------------------------------------
// Page box
// ---------------------------------------------------------------------------

DatabasePageBox::~DatabasePageBox() { delete label; }

// The direct form takes no picture, sound, label or traces and begins in the finished state; the
// other pointers then stay null, which Term and Draw allow for.
void DatabasePageBox::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 9;
  page = p[1];
  direct = p[8];
  x = 194;
  y = 258;
  if (direct != 0) {
    // Opened without the announcement: already done.
    state = 2;
    return;
  }
  ani = DatabaseAcquireAni(kDatabaseAni);
  label = new ImageSurface(180, 20, 1);
  label->Clear();
  if (ani != nullptr) {
    ani->DrawFrame(label, 0, 0, 8, 0, kDrawCopy, 256);
    ani->DrawFrame(label, 16, 0, 8, 2, kDrawCopy, 256);
    // Pages 0 to 3 use cells 3 to 6. Cell 7 is the fixed piece drawn next, so a page of 4 would
    // repeat it here.
    ani->DrawFrame(label, 72, 0, 8, page + 3, kDrawCopy, 256);
    ani->DrawFrame(label, 90, 0, 8, 7, kDrawCopy, 256);
    ani->DrawFrame(label, 172, 0, 8, 1, kDrawCopy, 256);
  }
  sound = DatabaseAcquireSound(kDatabaseSound1);
  traces[0] = AddTrace(168, 254, 400, 254);
  traces[1] = AddTrace(400, 270, 168, 270);
  level = 0;
  rising = 1;
  turns = 0;
}

void DatabasePageBox::KillTraces() {
  for (ScreenObject*& t : traces) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
}

// The traces are separate objects and would stay on the screen after the box, so they go first.
// Term does the same for a box that ends without Kill; the cleared pointers make the repeat
// harmless.
void DatabasePageBox::Kill() {
  KillTraces();
  dead = 1;
}

void DatabasePageBox::Term() {
  KillTraces();
  delete label;
  label = nullptr;
  DatabaseReleaseAni(ani);
  DatabaseReleaseSound(sound);
}

void DatabasePageBox::Update() {
  if (state == 0) {
    const bool click = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.pressed & kDecide) != 0;
    if (rising != 0) {
      level += 8;
      if (level >= 256) {
        level = 256;
        rising = 0;
        ++turns;
      }
    } else {
      level -= 8;
      if (level <= 128) {
        level = 128;
        rising = 1;
        ++turns;
      }
    }
    // Without a click the light rises to 256 in 32 updates, then falls to 128, rises and falls
    // again in 16 each, which makes four turns after 80 updates. A click or the decide button cuts
    // this short.
    if (turns >= 4 || click) {
      PlaySound(sound);
      KillTraces();
      state = 1;
      // Starts the white flash, which lasts 8 updates and leads to the finished state 2.
      level = 256;
    }
  } else if (state == 1) {
    level -= 32;
    if (level <= 0) {
      level = 0;
      state = 2;
    }
  }
}

void DatabasePageBox::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || direct != 0) return;
  if (state == 0) {
    if (label != nullptr) label->Draw(s, x, y, kDrawAdditive, level);
    s->FillRect(168, 256, 401, 269, Teal(), kDrawAdditive, level);
  } else if (state == 1) {
    s->FillRect(168, 254, 401, 270, PackPixel(g_PixelFormat, 255, 255, 255), kDrawAdditive, level);
  }
}

// ---------------------------------------------------------------------------
// Stamps
// ---------------------------------------------------------------------------

DatabaseStamp::~DatabaseStamp() { delete surface; }

void DatabaseStamp::Init(const ObjectParams* params) {
  layer = 9;
  number = params != nullptr ? (*params)[1] : 0;
  x = 284;
  y = 262;
  frames = 8;
  total = 36;
  progress = 0;
  ani = DatabaseAcquireAni(kDatabaseAni);
  // Number 0 is the granted stamp and has its own sound; other numbers share the third one.
  sound = DatabaseAcquireSound(number == 0 ? kDatabaseSound2 : kDatabaseSound3);
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(11, number) : nullptr;
  width = cell != nullptr ? std::max(cell->width, 1) : 1;
  height = cell != nullptr ? std::max(cell->height, 1) : 1;
  surface = new ImageSurface(width, height, 1);
  surface->Clear();
}

void DatabaseStamp::Term() {
  delete surface;
  surface = nullptr;
  DatabaseReleaseAni(ani);
  DatabaseReleaseSound(sound);
}

// The stamp runs by itself for 48 updates: 8 to come together, 16 of distortion, 16 at rest and 8
// to part, then it kills itself.
void DatabaseStamp::Update() {
  switch (state) {
    case 0:
      if (Ease(progress, frames)) {
        PlaySound(sound);
        state = 1;
        level = 256;
      }
      break;
    case 1:
      level -= 16;
      if (level <= 0) {
        state = 2;
        count = 0;
      }
      break;
    case 2:
      if (++count >= 16) {
        state = 3;
        progress = 0;
        frames = 8;
      }
      break;
    case 3:
      if (Ease(progress, frames)) Kill();
      break;
    default:
      break;
  }
}

void DatabaseStamp::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  const int32_t p = progress;
  switch (state) {
    case 0:
      // Two copies approach from 64 pixels on either side. Each reaches only half strength, 128,
      // because their light adds up where they meet.
      ani->DrawFrame(s, x + 64 * p / total - 64, y, 11, number, kDrawAdditive, 256 * p / total / 2);
      ani->DrawFrame(s, x - 64 * p / total + 64, y, 11, number, kDrawAdditive, 256 * p / total / 2);
      break;
    case 1: {
      const SpriteCell* cell = ani->CellAt(11, number);
      surface->Clear();
      if (cell != nullptr) ani->DrawFrame(surface, cell->hotX, cell->hotY, 11, number, kDrawGlitch, std::max(level, 0));
      surface->Draw(s, x - width / 2, y - height / 2, kDrawAdditive, 256);
      break;
    }
    case 2:
      ani->DrawFrame(s, x, y, 11, number, kDrawAdditive, 256);
      break;
    case 3:
      ani->DrawFrame(s, x - 64 * p / total, y, 11, number, kDrawAdditive, (256 - 256 * p / total) / 2);
      ani->DrawFrame(s, x + 64 * p / total, y, 11, number, kDrawAdditive, (256 - 256 * p / total) / 2);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Authorisation panel
// ---------------------------------------------------------------------------

void DatabaseSidePanel::AddTrace(int index, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The leading :: is needed: inside the class the plain name means this method, which hides the
  // helper at the top.
  traces[index] = ::AddTrace(x0, y0, x1, y1);
}

// Starts the top and bottom lines only; Update adds the sides once the top one has moved on.
void DatabaseSidePanel::Init(const ObjectParams*) {
  layer = 9;
  ani = DatabaseAcquireAni(kDatabaseAni);
  AddTrace(0, 218, 252, 350, 252);
  AddTrace(1, 350, 272, 218, 272);
  blink = 0;
  blinkStep = 16;
}

void DatabaseSidePanel::Kill() {
  for (ScreenObject*& t : traces) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
  dead = 1;
}

void DatabaseSidePanel::Term() {
  for (ScreenObject*& t : traces) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
  DatabaseReleaseAni(ani);
}

void DatabaseSidePanel::Finish(int32_t granted) {
  // Only the first answer counts. One given before the frame is complete is taken too, and the
  // remaining steps of the frame are then left out.
  if (state >= 3) return;
  result = granted;
  state = 3;
  counter = 0;
}

void DatabaseSidePanel::Update() {
  // Swings between 0 and 256 in 16 updates each way. Clamping and turning at the ends keeps the
  // value in the range Draw uses.
  blink += blinkStep;
  if (blink >= 256 || blink <= 0) {
    blink = std::clamp(blink, 0, 256);
    blinkStep = -blinkStep;
  }
  switch (state) {
    case 0:
      // Polls the first trace's own state to learn when to go on; the lines at 350 and 218 then
      // close the rectangle.
      if (traces[0] != nullptr && traces[0]->state >= 1) {
        AddTrace(2, 350, 253, 350, 271);
        AddTrace(3, 218, 271, 218, 253);
        state = 1;
      }
      break;
    case 1:
      if (traces[2] != nullptr && traces[2]->state >= 1) state = 2;
      break;
    case 3:
      // One block every 4 updates, so the row of six is full after 24.
      if (++counter >= 4) {
        counter = 0;
        if (++blocks >= 6) state = 4;
      }
      break;
    case 4:
      if (++counter >= 16) {
        for (ScreenObject*& t : traces) {
          if (t != nullptr) t->BeginClose();
          // The traces finish closing by themselves. Clearing the pointers keeps a later Kill or
          // Term from cutting them off.
          t = nullptr;
        }
        ObjectParams p;
        // The stamp numbers run the other way round from result: granted is stamp 0, denied is
        // stamp 1.
        p[1] = result != 0 ? 0 : 1;
        AdvAddObject(new DatabaseStamp, &p);
        state = 6;
        counter = 0;
      }
      break;
    case 6:
      // State 5, the finished one, comes after 6: the panel stays 24 updates more, during which
      // the stamp plays.
      if (++counter >= 24) state = 5;
      break;
    default:
      break;
  }
}

void DatabaseSidePanel::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || state < 2 || state > 4) return;
  if (ani != nullptr) {
    for (int32_t i = 0; i < blocks; ++i) {
      const int32_t at = i == blocks - 1 ? std::clamp((32 - counter) * 16, 0, 256) : 256;
      ani->DrawFrame(s, 230 + 16 * i, 262, 9, 0, kDrawAdditive, at);
    }
  }
  // The blinking cursor stands where the next block would go: with two blocks it spans 254 to 268,
  // around the third block's position of 262.
  s->FillRect(222 + 16 * blocks, 266, 236 + 16 * blocks, 270, Teal(), kDrawAdditive, blink);
}

// ---------------------------------------------------------------------------
// Access panel
// ---------------------------------------------------------------------------

void DatabaseAccessPanel::Init(const ObjectParams* params) {
  layer = 9;
  accessLevel = params != nullptr ? (*params)[1] : 0;
  // Starts at twice full brightness. Draw clamps to 256, so the overlay stays at full for 16
  // updates and then fades over 16 more.
  level = 512;
  ani = DatabaseAcquireAni(kDatabaseAni);
}

void DatabaseAccessPanel::Term() { DatabaseReleaseAni(ani); }

void DatabaseAccessPanel::Update() {
  if (state == 0) {
    level -= 16;
    if (level <= 0) state = 1;
  } else if (state == 2 && ++count >= 16) {
    Kill();
  }
}

void DatabaseAccessPanel::Draw() {
  ImageSurface* s = AdvRenderTarget;
  // A closing panel disappears at once, while the object itself lives on for 16 updates.
  if (s == nullptr || ani == nullptr || state == 2) return;
  ani->DrawFrame(s, 516, 17, 10, 0, kDrawCopy, 256);
  // Cell 0 is the fixed part and cell 5 the overlay, so access levels 0 to 3 fit the cells between
  // them.
  ani->DrawFrame(s, 592, 17, 10, accessLevel + 1, kDrawCopy, 256);
  if (state == 0) ani->DrawFrame(s, 431, 3, 10, 5, kDrawAdditive, std::clamp(level, 0, 256));
}

void DatabaseAccessPanel::BeginClose() {
  if (state == 2) return;
  state = 2;
  count = 0;
}

// ---------------------------------------------------------------------------
// Value panel
// ---------------------------------------------------------------------------

void DatabaseValuePanel::Init(const ObjectParams*) {
  layer = 9;
  x = 320;
  y = 160;
  ani = DatabaseAcquireAni(kDatabaseAni);
  sounds[0] = DatabaseAcquireSound(kDatabaseSound2);
  sounds[1] = DatabaseAcquireSound(kDatabaseSound3);
  level = 256;
  // Runs the slide for value 0 as well, so opening the panel ends with a sound. The sounds are
  // acquired above, before it can finish.
  SetValue(0);
}

void DatabaseValuePanel::Term() {
  DatabaseReleaseAni(ani);
  DatabaseReleaseSound(sounds[0]);
  DatabaseReleaseSound(sounds[1]);
}

// Can be called during a slide: the new value starts over and the sound of the interrupted one is
// never played.
void DatabaseValuePanel::SetValue(int32_t v) {
  value = v;
  step = 8;
  slide = 36;
}

void DatabaseValuePanel::Update() {
  if (state == 1) {
    closeLevel -= 16;
    if (closeLevel <= 0) Kill();
    // Closing stops the slide here, so a value still on its way makes no sound.
    return;
  }
  // The frame's distortion falls from 256 to 64 in 12 updates, rests there for 192 to 255, then
  // jumps back to 256 and repeats.
  if (wait > 0) {
    if (--wait == 0) level = 256;
  } else if (level > 64) {
    level = std::max(level - 16, 64);
    if (level == 64) wait = 192 + plat::Rand() % 64;
  }
  if (step > 0) {
    // The reverse of Ease: slide goes 28, 21, 15, 10, 6, 3, 1, 0, so the two copies in Draw close
    // in and slow down.
    slide -= step;
    --step;
    if (step == 0) {
      slide = 0;
      PlaySound(value == 3 ? sounds[1] : sounds[0]);
    }
  }
}

void DatabaseValuePanel::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  if (state == 1) {
    const int32_t at = std::max(closeLevel, 0);
    ani->DrawFrame(s, x, y, 13, 0, kDrawAdditive, at);
    ani->DrawFrame(s, x, y, 14, value, kDrawAdditive, at);
    return;
  }
  ani->DrawFrame(s, x, y, 13, 0, kDrawGlitch, level);
  if (step > 0) {
    // At slide 28 the copies stand 24 pixels to each side with strength 29; they near 128 each as
    // they meet, and one full copy replaces them.
    const int32_t at = 128 - 128 * slide / 36;
    ani->DrawFrame(s, 320 + 32 * slide / 36, y, 14, value, kDrawAdditive, at);
    ani->DrawFrame(s, 320 - 32 * slide / 36, y, 14, value, kDrawAdditive, at);
  } else {
    ani->DrawFrame(s, 320, 160, 14, value, kDrawAdditive, 256);
  }
}

void DatabaseValuePanel::BeginClose() {
  if (state == 1) return;
  state = 1;
  closeLevel = 256;
}
