/*
 * Composes a full-screen picture once, in Init, on a surface of its own, so that Draw only has to
 * copy it with the current shake offset. The object registers itself as the active event picture,
 * and both Kill and the destructor withdraw it.
 */
#include "adventure/runtime/event_cg_picture.h"

#include "adventure/adv_debug.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/settings/info_tables.h"
#include "engine/services.h"

namespace {

// Drawing mode of the pictures: the state's warm-grey or dim tint, else copy.
int32_t PictureMode() {
  if (g_GameState == nullptr) return 0;
  // Warm grey is tested first and wins when both tints are set.
  if (g_GameState->warmGrey != 0) return 16;
  if (g_GameState->dimTint != 0) return 17;
  return 0;
}

void DrawPicture(ImageSurface* dst, const char* name, int32_t x, int32_t y, int32_t mode) {
  ImageCache* cache = AdvImageCache();
  // An empty name draws nothing, so unfilled entries of a row's part list are passed over.
  if (cache == nullptr || name[0] == '\0') return;
  ImageSurface* picture = cache->Acquire(AdvMainGroup(), name, 0);
  if (picture == nullptr) return;
  picture->Draw(dst, x, y, mode, 256);
  cache->Release(picture);
}

}  // namespace

EventCgPicture::~EventCgPicture() {
  // The test keeps a newer picture registered when an older one is destroyed after it.
  if (ActiveEventPicture == this) ActiveEventPicture = nullptr;
}

void EventCgPicture::Init(const ObjectParams* params) {
  layer = 0;
  // A missing record counts as -1 and so also gives the frozen screen.
  cgId = params != nullptr ? (*params)[1] : -1;
  surface_ = std::make_unique<ImageSurface>();
  surface_->Create(640, 480, 0);
  if (cgId < 0) {
    // A frozen copy of the screen.
    if (g_Display.renderTarget != nullptr) {
      ImageSurface screen(&g_Display.renderTarget);
      screen.Draw(surface_.get(), 0, 0, 0, 256);
    }
  } else if (cgId >= kVisualInfoRows) {
    AdvDebugReport("Event picture %d outside 0..%d; nothing drawn", cgId, kVisualInfoRows - 1);
  } else {
    const VisualInfoRow& row = VisualInfo[cgId];
    // The tint is fixed here; a later change of the state does not recolour a composed picture.
    const int32_t mode = PictureMode();
    // The base goes first, as the parts are laid over it in table order.
    DrawPicture(surface_.get(), row.base, 0, 0, mode);
    for (const VisualPart& part : row.parts) DrawPicture(surface_.get(), part.name, part.x, part.y, mode);
  }
  image = surface_.get();
  ActiveEventPicture = this;
}

void EventCgPicture::Term() {
  // The image field only borrows the surface, so it is cleared before the surface is freed.
  image = nullptr;
  surface_.reset();
}

void EventCgPicture::Draw() {
  if (surface_ == nullptr || g_Display.renderTarget == nullptr) return;
  ImageSurface screen(&g_Display.renderTarget);
  surface_->Draw(&screen, ShakeX, ShakeY, 0, 256);
}

void EventCgPicture::Kill() {
  if (ActiveEventPicture == this) ActiveEventPicture = nullptr;
  ScreenObject::Kill();
}
