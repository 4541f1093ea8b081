/*
 * Builds a standing character as one composed picture, fades it in and out, and cross-fades it to
 * another table row. Init claims a slot in ObjectSlots and has Compose merge a body frame and up
 * to four parts; Update then moves the state and progress that Draw turns into a blend.
 * ChangePicture composes again and covers the new picture with a snapshot of the old view, which
 * fades away. The free functions at the end let callers reach a character through a plain
 * ScreenObject pointer, and they ignore other kinds of object.
 */
#include "adventure/scene/character_picture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adventure/adv_debug.h"
#include "adventure/host/screen_factory.h"
#include "adventure/media/ani_file.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/settings/info_tables.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"

namespace {

constexpr int32_t kFull = 256;
// Speakers whose ranges name a character's rows.
constexpr int32_t kRangeSpeakers = 16;

struct SlotPlace {
  int32_t layer, shift;
};
// Indexed by slot. The shift is added to a picture composed around x = 320, so slots 1 and 2 stand
// near 160 and 480.
constexpr SlotPlace kPlaces[CharacterPicture::kSlots] = {{1, 0}, {4, -160}, {5, 160}, {3, 0}, {2, 0}};

// A zero-terminated name field of a table row, cut to its field.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Warm grey wins over the dim tint. The mode is applied while the picture is composed, so a
// character already built keeps its look until the next Compose.
int32_t PictureMode() {
  if (g_GameState == nullptr) return kDrawCopy;
  if (g_GameState->warmGrey != 0) return kDrawWarmGrey;
  if (g_GameState->dimTint != 0) return kDrawDimTint;
  return kDrawCopy;
}

PacArchive* StandGroup() { return AdvGroups[kGroupStand]; }

// Every opaque pixel of a picture at its screen place takes the screen's
// pixel there (1 for a black one, so it stays opaque) into the snapshot.
void CopyUnder(ImageSurface* picture, int32_t px, int32_t py, ImageSurface& screen, ImageSurface& snapshot,
               int32_t sx, int32_t sy) {
  // Only the picture is locked here; the caller must already hold the locks on the screen and the
  // snapshot.
  if (picture == nullptr || !picture->Lock()) return;
  for (int32_t y = 0; y < picture->height; ++y)
    for (int32_t x = 0; x < picture->width; ++x) {
      if (picture->pixels[static_cast<ptrdiff_t>(y) * picture->pitch + x] == 0) continue;
      const int32_t X = px + x, Y = py + y;
      if (X < 0 || Y < 0 || X >= screen.width || Y >= screen.height) continue;
      const int32_t tx = X - sx, ty = Y - sy;
      if (tx < 0 || ty < 0 || tx >= snapshot.width || ty >= snapshot.height) continue;
      const uint16_t under = screen.pixels[static_cast<ptrdiff_t>(Y) * screen.pitch + X];
      snapshot.pixels[static_cast<ptrdiff_t>(ty) * snapshot.pitch + tx] = under != 0 ? under : 1;
    }
  picture->Unlock();
}

}  // namespace

CharacterPicture::~CharacterPicture() {
  if (slot >= 0 && slot < kSlots && ObjectSlots[slot] == this) ObjectSlots[slot] = nullptr;
}

void CharacterPicture::Init(const ObjectParams* params) {
  layer = 1;
  slot = params != nullptr ? (*params)[1] : -1;
  id = params != nullptr ? (*params)[8] : -1;
  snapshot_.reset();
  swap = 0;
  speaker = -1;
  if (slot < 0 || slot >= kSlots || id < 0 || id >= kStandInfoRows) {
    AdvDebugReport("Standing character: slot %d (0..%d) or row %d (0..%d) is bad; nothing is shown", slot,
                   kSlots - 1, id, kStandInfoRows - 1);
    slot = -1;
    ScreenObject::Kill();
    return;
  }
  ObjectSlots[slot] = this;
  // The first range that holds the row gives the speaker. Outside all of them it stays -1, and
  // SetExpression then does nothing.
  for (int32_t c = 0; c < kRangeSpeakers; ++c)
    if (StandRanges[c].first <= id && id <= StandRanges[c].last) {
      speaker = c;
      break;
    }
  Compose();
  // On a filled screen with no event picture the character starts fully shown instead of fading
  // in.
  if (ActiveEventPicture == nullptr && g_GameState != nullptr && g_GameState->screenFilled == 1) {
    state = kShown;
    progress = kFull;
  }
}

void CharacterPicture::Compose() {
  image = nullptr;
  picture_.reset();
  if (id < 0 || id >= kStandInfoRows) return;
  const StandInfoRow& row = StandInfo[id];
  PacArchive* group = StandGroup();
  ImageCache* cache = AdvImageCache();

  // The body frame with its hot spot at (320, 480 - its height); the parts
  // widen the rectangle. What is missing is left out.
  bool any = false;
  RECT rc{};
  auto widen = [&](const RECT& r) {
    if (!any) {
      rc = r;
      any = true;
      return;
    }
    rc.left = std::min(rc.left, r.left);
    rc.top = std::min(rc.top, r.top);
    rc.right = std::max(rc.right, r.right);
    rc.bottom = std::max(rc.bottom, r.bottom);
  };
  AniFile* body = nullptr;
  const SpriteCell* cell = nullptr;
  int32_t anchorY = 0;
  const std::string bodyName = Field(row.body, sizeof row.body);
  if (!bodyName.empty() && AdvAniBank != nullptr && group != nullptr) {
    body = AdvAniBank->Acquire(group, bodyName.c_str(), 0);
    cell = body != nullptr ? body->CellAt(0, 0) : nullptr;
    if (cell == nullptr) AdvDebugReport("Standing picture %d: body \"%s\" cannot be drawn", id, bodyName.c_str());
  }
  if (cell != nullptr) {
    anchorY = 480 - cell->height;
    RECT r;
    cell->GetBounds(&r, 320, anchorY);
    widen(r);
  }
  ImageSurface* parts[4] = {};
  for (int i = 0; i < 4; ++i) {
    const StandPart& part = row.parts[i];
    const std::string name = Field(part.name, sizeof part.name);
    if (name.empty() || cache == nullptr || group == nullptr) continue;
    parts[i] = cache->Acquire(group, name.c_str(), 0);
    if (parts[i] == nullptr) {
      AdvDebugReport("Standing picture %d: part \"%s\" is missing", id, name.c_str());
      continue;
    }
    widen(RECT{part.x, part.y, part.x + parts[i]->width, part.y + parts[i]->height});
  }

  if (any && rc.right > rc.left && rc.bottom > rc.top) {
    // A margin of one pixel is left at the left, right and top, and x and y below step back by one
    // to match. For bounds 200, 80 to 440, 480 the picture is 242 by 401 and sits at 199, 79, so
    // its pixel 1, 1 lands on 200, 80.
    picture_ = std::make_unique<ImageSurface>(rc.right - rc.left + 2, rc.bottom - rc.top + 1, 1);
    const int32_t mode = PictureMode();
    if (cell != nullptr) cell->Draw(picture_.get(), 321 - rc.left, anchorY - rc.top + 1, mode, kFull);
    for (int i = 0; i < 4; ++i)
      if (parts[i] != nullptr)
        parts[i]->Draw(picture_.get(), row.parts[i].x - rc.left + 1, row.parts[i].y - rc.top + 1, mode, kFull);
    if (slot != 3) picture_->BuildEdgeMask();
    image = picture_.get();
  }
  // The body and parts are already drawn into the composed picture, so the cached originals can be
  // released. A part that is not null implies that the cache exists.
  if (body != nullptr) AdvAniBank->Release(body);
  for (ImageSurface* p : parts)
    if (p != nullptr) cache->Release(p);

  x = any ? rc.left - 1 : 0;
  y = any ? rc.top - 1 : 0;
  if (slot >= 0 && slot < kSlots) {
    layer = kPlaces[slot].layer;
    x += kPlaces[slot].shift;
  }
}

void CharacterPicture::ChangePicture(int32_t row) {
  // A character on its way out keeps going: a change would bring it back.
  if (row == id || state == kFadingOut) return;
  if (row < 0 || row >= kStandInfoRows) {
    AdvDebugReport("Standing character: row %d outside 0..%d; the picture stays", row, kStandInfoRows - 1);
    return;
  }
  // This must come before anything changes: the snapshot is read from the render target, which has
  // to show the old character.
  if (ObjectManager* manager = AdvObjectManager()) manager->DrawForCapture(0);
  std::unique_ptr<ImageSurface> old = std::move(picture_);
  const int32_t oldX = x, oldY = y;
  const int32_t oldW = old != nullptr ? old->width : 0, oldH = old != nullptr ? old->height : 0;
  snapshot_.reset();
  state = kCrossFading;
  progress = kFull;
  id = row;
  Compose();
  const int32_t newW = picture_ != nullptr ? picture_->width : 0, newH = picture_ != nullptr ? picture_->height : 0;

  // The rectangle that holds both silhouettes.
  int32_t left = x, top = y, right = x + newW, bottom = y + newH;
  if (old != nullptr) {
    // Without a new picture, x and y hold only a default place, so the old rectangle is used
    // alone.
    if (picture_ == nullptr) {
      left = oldX, top = oldY, right = oldX + oldW, bottom = oldY + oldH;
    } else {
      left = std::min(oldX, x);
      top = std::min(oldY, y);
      right = std::max(oldX + oldW, right);
      bottom = std::max(oldY + oldH, bottom);
    }
  }
  // In this class width and height hold the snapshot's screen position, not a size; Draw reads
  // them that way while cross-fading.
  width = left;
  height = top;
  if (right > left && bottom > top) {
    snapshot_ = std::make_unique<ImageSurface>(right - left, bottom - top, 1);
    ImageSurface screen(&g_Display.renderTarget);
    if (snapshot_->Lock()) {
      if (screen.Lock()) {
        // Both silhouettes are copied: the old one so that the old figure fades out, the new one
        // so that those parts of it which cover bare background appear gradually instead of at
        // once.
        CopyUnder(old.get(), oldX, oldY, screen, *snapshot_, left, top);
        CopyUnder(picture_.get(), x, y, screen, *snapshot_, left, top);
        screen.Unlock();
      }
      snapshot_->Unlock();
    }
  }
}

// Searches the speaker's own rows, clamped to the table, and takes the first whose expression
// equals the code cut to the field's size. Without a match nothing changes.
void CharacterPicture::SetExpression(const char* code) {
  if (speaker < 0 || speaker >= kStandCharacters || code == nullptr || state == kFadingOut) return;
  const int32_t first = std::max(0, StandRanges[speaker].first);
  const int32_t last = std::min(kStandInfoRows - 1, StandRanges[speaker].last);
  const std::string wanted = Field(code, sizeof StandInfo[0].expression);
  for (int32_t r = first; r <= last; ++r) {
    if (Field(StandInfo[r].expression, sizeof StandInfo[r].expression) != wanted) continue;
    ChangePicture(r);
    // Stored even when the row is already showing and ChangePicture returned at once.
    if (g_GameState != nullptr && slot >= 0 && slot < kSlots) g_GameState->characters[slot] = r;
    return;
  }
}

// At 32 an update a fade-in or fade-out takes eight updates; a fade-in with swap set and a
// cross-fade move by 64 and take four. SkipActive ends whichever is running at its next update.
void CharacterPicture::Update() {
  switch (state) {
    case kFadingIn:
      progress += swap != 0 ? 64 : 32;
      if (progress >= kFull || SkipActive != 0) {
        progress = kFull;
        swap = 0;
        state = kShown;
      }
      break;
    case kFadingOut:
      progress -= 32;
      if ((progress <= 0 || SkipActive != 0) && dead == 0) {
        progress = 0;
        Kill();
      }
      break;
    case kCrossFading:
      progress -= 64;
      if (progress <= 0 || SkipActive != 0) {
        progress = 0;
        snapshot_.reset();
        state = kShown;
      }
      break;
    default:
      break;
  }
}

void CharacterPicture::Draw() {
  if (g_Display.renderTarget == nullptr) return;
  ImageSurface screen(&g_Display.renderTarget);
  const int32_t blend = slot == 3 ? kDrawAdditive : kDrawAlpha;
  const int32_t dx = x + ShakeX, dy = y + ShakeY;
  switch (state) {
    case kFadingIn:
    case kFadingOut:
      if (picture_ != nullptr) picture_->Draw(&screen, dx, dy, blend, std::clamp(progress, 0, kFull));
      break;
    case kShown:
      if (picture_ != nullptr) picture_->Draw(&screen, dx, dy, slot == 3 ? kDrawAdditive : kDrawCopy, kFull);
      break;
    case kCrossFading:
      // The new picture is drawn solid with the snapshot over it. At progress 256 the old view is
      // at full strength, and at 64 a quarter of it remains.
      if (picture_ != nullptr) picture_->Draw(&screen, dx, dy, kDrawCopy, kFull);
      if (snapshot_ != nullptr)
        snapshot_->Draw(&screen, width + ShakeX, height + ShakeY, blend, std::clamp(progress, 0, kFull));
      break;
    default:
      break;
  }
}

// The fade starts from full strength whatever the state was, and Update kills the character when
// it reaches 0. Until then it keeps its slot, but ChangePicture and SetExpression leave it alone.
void CharacterPicture::BeginClose() {
  progress = kFull;
  state = kFadingOut;
}

void CharacterPicture::Kill() {
  // A picture replaced in its slot leaves the slot to its newcomer.
  if (slot >= 0 && slot < kSlots && ObjectSlots[slot] == this) ObjectSlots[slot] = nullptr;
  ScreenObject::Kill();
}

void CharacterPicture::Term() {
  image = nullptr;
  picture_.reset();
  snapshot_.reset();
}

void AdvSetCharacterExpressions(int32_t speaker, const char* code) {
  // The same speaker may stand in several slots, and every match is changed. The cast gives null
  // for an empty slot or another kind of object, which is passed over.
  for (int32_t s = 0; s < CharacterPicture::kSlots; ++s)
    if (auto* character = dynamic_cast<CharacterPicture*>(ObjectSlots[s]))
      if (character->speaker == speaker) character->SetExpression(code);
}

// ---------------------------------------------------------------------------
// What the host, the runtime and the loader ask of the standing characters
// ---------------------------------------------------------------------------

ScreenObject* AdvPlaceCharacter(int32_t slot, int32_t row) {
  // Checked before the allocation with the limits Init uses, so a bad request returns null instead
  // of an object that kills itself.
  if (slot < 0 || slot >= CharacterPicture::kSlots || row < 0 || row >= kStandInfoRows) {
    AdvDebugReport("Standing character: slot %d or row %d is bad; none is placed", slot, row);
    return nullptr;
  }
  ObjectParams params;
  params[1] = slot;
  params[8] = row;
  return AdvAddObject(new CharacterPicture, &params);
}

void CharacterPicture_ChangePicture(ScreenObject* character, int32_t picture) {
  if (auto* c = dynamic_cast<CharacterPicture*>(character)) c->ChangePicture(picture);
}

bool CharacterPicture_IsLeaving(const ScreenObject* character) {
  const auto* c = dynamic_cast<const CharacterPicture*>(character);
  return c != nullptr && c->state == CharacterPicture::kFadingOut;
}

// Matters during a fade-in, where it doubles the speed. It has to be set after Init, which resets
// it, and Update clears it when the fade-in ends.
void CharacterPicture_SetSwap(ScreenObject* character) {
  if (auto* c = dynamic_cast<CharacterPicture*>(character)) c->swap = 1;
}
