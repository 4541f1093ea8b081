#include <algorithm>
#include <cstring>

#include "screens/config/config.h"
#include "screens/config/config_texts.h"

namespace {

constexpr const char kConfigAni[] = "Config.ani";

AniFile* AcquireConfigAni() {
  return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kConfigAni, 1) : nullptr;
}
void ReleaseConfigAni(AniFile* a) {
  if (a != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(a);
}

uint16_t Rgb(int r, int g, int b) { return PackPixel(g_PixelFormat, r, g, b); }

// Replaces the widget's picture (and its blink silhouette) by a new one.
void SetPicture(MenuWidget* w, ImageSurface* picture) {
  delete w->image;
  delete w->silhouette;
  w->image = picture;
  w->silhouette = new ImageSurface(picture->width, picture->height, 1);
  w->silhouette->Clear();
  picture->Draw(w->silhouette, 0, 0, kDrawSilhouette, Rgb(255, 255, 255));
}

int32_t CellWidth(AniFile* a, int32_t seq, int32_t tick) {
  const SpriteCell* c = a != nullptr ? a->CellAt(seq, tick) : nullptr;
  return c != nullptr ? c->width : 0;
}
int32_t CellHeight(AniFile* a, int32_t seq, int32_t tick) {
  const SpriteCell* c = a != nullptr ? a->CellAt(seq, tick) : nullptr;
  return c != nullptr ? c->height : 0;
}

// Pieces every 16 pixels from `from` while below `last`, and once at `last`.
void Repeat(AniFile* a, ImageSurface* s, int32_t from, int32_t last, int32_t y, int32_t seq, int32_t tick) {
  for (int32_t px = from; px < last; px += 16) a->DrawFrame(s, px, y, seq, tick, kDrawCopy, 256);
  a->DrawFrame(s, last, y, seq, tick, kDrawCopy, 256);
}

}  // namespace

// Everything of the list draws inside the list area.
ConfigListClip::ConfigListClip() {
  if (AdvRenderTarget != nullptr) AdvRenderTarget->SetClip(0, 40, 640, 472);
}
ConfigListClip::~ConfigListClip() {
  if (AdvRenderTarget != nullptr) AdvRenderTarget->SetClip(0, 0, 640, 480);
}

void ConfigLabelRow::Draw() {
  ConfigListClip clip;
  MenuWidget::Draw();
}

int AdvKeyCodeName(uint32_t code, char* out) {
  for (const KeyNameRow& row : KeyNameTable) {
    if (row.name[0] == '\0') break;
    if (row.code == code) {
      std::memcpy(out, row.name, sizeof row.name);
      return 1;
    }
  }
  out[0] = '\0';
  return 0;
}

// ---------------------------------------------------------------------------
// Labels and headings
// ---------------------------------------------------------------------------

void ConfigLabelRow::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  AniFile* a = AcquireConfigAni();
  const int32_t style = p[12];
  const char* text = p.Text(18) != nullptr ? p.Text(18) : "";
  ImageSurface* picture = nullptr;
  if (style == 3) {
    // A heading: its bar and its picture k below.
    const int32_t k = p[13];
    picture = new ImageSurface(std::max(CellWidth(a, 0, 0), CellWidth(a, 0, k) + 8) + 1,
                               std::max(CellHeight(a, 0, 0), CellHeight(a, 0, k) + 25) + 1, 1);
    picture->Clear();
    if (a != nullptr) {
      a->DrawFrame(picture, 0, 0, 0, 0, kDrawCopy, 256);
      a->DrawFrame(picture, 8, 25, 0, k, kDrawCopy, 256);
    }
  } else if (style == 1) {
    picture = new ImageSurface(std::max(CellWidth(a, 1, 0), 1), std::max(CellHeight(a, 1, 0), 24), 1);
    picture->Clear();
    if (a != nullptr) a->DrawFrame(picture, 0, 0, 1, 0, kDrawCopy, 256);
    if (BitmapFont* f = AdvFonts[1]) f->DrawText(picture, text, 14, 6, Rgb(157, 216, 192), Rgb(56, 179, 133), 8);
  } else {
    const int32_t barWidth = std::max(p[13], 40);
    picture = new ImageSurface(barWidth, std::max(CellHeight(a, 2, 0), 24), 1);
    picture->Clear();
    if (a != nullptr) {
      a->DrawFrame(picture, 0, 0, 2, 0, kDrawCopy, 256);
      Repeat(a, picture, 66, barWidth - 19, 0, 2, 1);
    }
    if (BitmapFont* f = AdvFonts[1]) f->DrawText(picture, text, 19, 5, Rgb(157, 216, 192), Rgb(56, 179, 133), 8);
  }
  ReleaseConfigAni(a);
  SetPicture(this, picture);
}

// ---------------------------------------------------------------------------
// Volume slider
// ---------------------------------------------------------------------------

void ConfigItemD::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  maximum = std::max(p[13], 1);
  value = std::clamp(p[12], 0, maximum);
  ani = AcquireConfigAni();
  fillWidth = CellWidth(ani, 1, 2);
  if (fillWidth > 0) {
    fill = new ImageSurface(fillWidth, std::max(CellHeight(ani, 1, 2), 1), 1);
    fill->Clear();
    ani->DrawFrame(fill, 0, 0, 1, 2, kDrawCopy, 256);
  }
  auto* track = new ImageSurface(std::max(CellWidth(ani, 1, 1), 1), std::max(CellHeight(ani, 1, 1), 1), 1);
  track->Clear();
  if (ani != nullptr) ani->DrawFrame(track, 0, 0, 1, 1, kDrawCopy, 256);
  SetPicture(this, track);
}

void ConfigItemD::Draw() {
  ConfigListClip clip;
  MenuWidget::Draw();
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || fill == nullptr || fillWidth <= 0) return;
  const int32_t w = fillWidth * value / maximum;
  if (w <= 0) return;
  const RECT cut{0, 0, w, fill->height};
  fill->DrawRect(s, x + 3, y + 3, &cut, kDrawAlpha, std::clamp(progress * 192 / 36, 0, 192));
}

ConfigItemD::~ConfigItemD() { delete fill; }

void ConfigItemD::Term() {
  delete fill;
  fill = nullptr;
  MenuWidget::Term();
}

bool ConfigItemD::HitTestAni(int32_t px, int32_t py) {
  return image != nullptr && px >= x && px < x + image->width && py >= y && py < y + image->height;
}

void ConfigItemD::SetFromMouse(int32_t mx, int32_t) {
  if (fillWidth <= 0) return;
  const int32_t w = fillWidth, m = maximum;
  const int64_t v = (static_cast<int64_t>(mx) - (x + 3) + w / (2 * m)) * m / w;
  value = static_cast<int32_t>(std::clamp<int64_t>(v, 0, m));
}

// ---------------------------------------------------------------------------
// Choice button
// ---------------------------------------------------------------------------

void ConfigItemC::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  selected = p[12] != 0 ? 1 : 0;
  width = std::max(p[13], 32);
  SetText(p.Text(18) != nullptr ? p.Text(18) : "");
}

void ConfigItemC::SetText(const char* text) {
  AniFile* a = AcquireConfigAni();
  auto* box = new ImageSurface(width, 29, 1);
  box->Clear();
  if (a != nullptr) {
    a->DrawFrame(box, 0, 0, 3, 0, kDrawCopy, 256);
    Repeat(a, box, 11, width - 19, 0, 3, 1);
    a->DrawFrame(box, width - 3, 0, 3, 2, kDrawCopy, 256);
  }
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  if (BitmapFont* f = AdvFonts[1]) f->DrawText(box, text, (width - 9 * length) / 2, 10, Rgb(255, 255, 255), 0, 2);
  ReleaseConfigAni(a);
  SetPicture(this, box);
}

void ConfigItemC::Draw() {
  ConfigListClip clip;
  if (selected != 0 || blink != 0) {
    MenuWidget::Draw();
    return;
  }
  // An unselected choice draws at half its level.
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || image == nullptr) return;
  const int32_t t = total != 0 ? total : 1;
  image->Draw(s, x, y, kDrawAlpha, std::clamp(progress * 256 / t, 0, 256) / 2);
}

bool ConfigItemC::HitTestAni(int32_t px, int32_t py) {
  return px >= x && px < x + width && py >= y + 7 && py < y + 29;
}
