/*
 * Draws the widgets of a scrolling settings list: headings, labels, colour swatches, sliders,
 * choice buttons and item toggles. DrawRow reads the creation parameters and composes the pictures
 * from the cells of one shared animation, and SetPicture hands the finished surface to the
 * MenuWidget base. Draw then runs with the clip set to the list area and adds whatever depends on
 * the current value, such as the cut fill of a slider or the mark of a toggle. Mouse positions
 * come in through HitTestAni and SetFromMouse, which use the same offsets as Draw.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "screens/config/config.h"
#include "screens/config/config_texts.h"

namespace {

constexpr const char kConfigAni[] = "Config.ani";

// Gives null when there is no bank, so callers test the result before drawing from it. CellWidth
// and CellHeight accept null and answer 0.
AniFile* AcquireConfigAni() {
  return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kConfigAni, 1) : nullptr;
}
void ReleaseConfigAni(AniFile* a) {
  if (a != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(a);
}

uint16_t Rgb(int r, int g, int b) { return PackPixel(g_PixelFormat, r, g, b); }

// Replaces the widget's picture (and its blink silhouette) by a new one.
// Rows never blink and keep no silhouette: the list holds many of them.
void SetPicture(MenuWidget* w, ImageSurface* picture, bool blinks = true) {
  // The widget owns both surfaces, so the old pair is freed before the new picture is stored. The
  // caller must not delete the picture afterwards.
  delete w->image;
  delete w->silhouette;
  w->image = picture;
  w->silhouette = nullptr;
  if (!blinks) return;
  // The silhouette is made from the new picture, so it has to be rebuilt with each picture or the
  // blink would show the old shape.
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
  // The last piece goes exactly at `last` even when that is off the 16-pixel step, so it may
  // overlap its neighbour. From 11 to 81 the pieces stand at 11, 27, 43, 59, 75 and 81.
  for (int32_t px = from; px < last; px += 16) a->DrawFrame(s, px, y, seq, tick, kDrawCopy, 256);
  a->DrawFrame(s, last, y, seq, tick, kDrawCopy, 256);
}

}  // namespace

// Everything of the list draws inside the list area.
ConfigListClip::ConfigListClip() {
  // The area is 432 lines high, from 40 up to 472. The scrolling code counts with the same 432.
  if (AdvRenderTarget != nullptr) AdvRenderTarget->SetClip(0, 40, 640, 472);
}
ConfigListClip::~ConfigListClip() {
  // Sets the full 640 by 480 screen again, not the clip that was there before, so these guards
  // cannot be nested inside a narrower clip.
  if (AdvRenderTarget != nullptr) AdvRenderTarget->SetClip(0, 0, 640, 480);
}

void ConfigLabelRow::Draw() {
  ConfigListClip clip;
  MenuWidget::Draw();
}

int AdvKeyCodeName(uint32_t code, char* out) {
  // An empty name ends the table early. The whole name field is copied, so `out` needs room for
  // the full field and not just for the visible letters.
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
  style = p[12];
  if (style == 2) {
    // A swatch keeps its animation: the screen recolours it later.
    piece = p[13];
    // Only the swatch keeps the animation acquired, because SetColour draws from it again later.
    // The other styles release it as soon as their picture is composed.
    ani = AcquireConfigAni();
    SetColour(static_cast<uint16_t>(p[14]));
    return;
  }
  AniFile* a = AcquireConfigAni();
  const char* text = p.Text(18) != nullptr ? p.Text(18) : "";
  ImageSurface* picture = nullptr;
  if (style == 1) {
    // The minimum sizes keep the surface usable when the animation or the cell is missing:
    // CellWidth then gives 0 and the label is still drawn as plain text.
    picture = new ImageSurface(std::max(CellWidth(a, 1, 0), 1), std::max(CellHeight(a, 1, 0), 24), 1);
    picture->Clear();
    if (a != nullptr) a->DrawFrame(picture, 0, 0, 1, 0, kDrawCopy, 256);
    if (BitmapFont* f = AdvFonts[1]) f->DrawText(picture, text, 14, 6, Rgb(157, 216, 192), Rgb(56, 179, 133), 8);
  } else {
    // At a width of 130 the middle pieces stand at 66, 82, 98 and 111. At the minimum of 40 the
    // end position is 21, so the loop is skipped and one piece is drawn there.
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
  SetPicture(this, picture, false);
}

void ConfigLabelRow::SetColour(uint16_t pixel) {
  // Style, piece and animation must be set first, as DrawRow does. For the other styles the call
  // changes nothing.
  if (style != 2) return;
  auto* picture = new ImageSurface(std::max(CellWidth(ani, 4, 0), 1), std::max(CellHeight(ani, 4, 0), 1), 1);
  picture->Clear();
  if (ani != nullptr) {
    ani->DrawFrame(picture, 0, 0, 4, 0, kDrawCopy, 256);
    // In this draw mode the last argument carries the colour pixel, where the other calls pass a
    // level.
    ani->DrawFrame(picture, 37, 24, 4, piece, kDrawBrightRGB, pixel);
  }
  SetPicture(this, picture, false);
}

// ---------------------------------------------------------------------------
// Heading
// ---------------------------------------------------------------------------

void ConfigRowA::DrawRow(const ObjectParams* params) {
  picture = params != nullptr ? (*params)[12] : 0;
  ani = AcquireConfigAni();
}

void ConfigRowA::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  ConfigListClip clip;
  // Opacity follows the slide: progress 9 of a total of 36 gives 64. A total of 0 is replaced by 1
  // to avoid dividing by zero.
  const int32_t level = std::clamp(progress * 256 / (total != 0 ? total : 1), 0, 256);
  ani->DrawFrame(s, x, y, 0, 0, kDrawAlpha, level);
  ani->DrawFrame(s, x + 8, y + 25, 0, picture, kDrawAlpha, level);
}

// ---------------------------------------------------------------------------
// Collected-item line
// ---------------------------------------------------------------------------

void ConfigHintRow::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // Acquired only once, so calling DrawRow again does not take a second reference.
  if (ani == nullptr) ani = AcquireConfigAni();
  auto* picture = new ImageSurface(600, 24, 1);
  picture->Clear();
  // A row whose id falls outside the item table keeps an empty picture instead of reading past the
  // table.
  const int32_t n = id - 40;
  if (n >= 0 && n < kItemInfoRows) {
    const ItemInfoRow& record = ItemInfo[n];
    // The kind comes from the data: one outside the five takes the last colour.
    static constexpr uint8_t kKindColours[5][3] = {
        {240, 128, 64}, {240, 64, 192}, {64, 240, 64}, {0, 240, 240}, {192, 192, 192}};
    // The unsigned comparison also sends a negative kind to the last colour.
    const uint8_t* k = kKindColours[std::min<uint32_t>(record.kind, 4)];
    const uint16_t kindColour = Rgb(k[0], k[1], k[2]), shade = Rgb(8, 8, 8);
    // A field may fill its array with no terminator, so the length is bounded by the field size
    // before the text is used as a C string.
    auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    BitmapFont* large = AdvFonts[1];
    BitmapFont* small = AdvFonts[0];
    if (p[12] != 0) {
      if (large != nullptr)
        large->DrawText(picture, text(record.name, sizeof record.name).c_str(), 8, 0, kindColour, shade, 8);
      if (small != nullptr)
        small->DrawText(picture, text(record.description, sizeof record.description).c_str(), 160, 2,
                        Rgb(255, 255, 0), shade, 8);
    } else {
      if (large != nullptr) large->DrawText(picture, kConfigUnknownItem, 8, 0, kindColour, shade, 8);
      if (p[13] != 0) {
        char hint[160];
        // A hint too long for the buffer is cut at 159 characters.
        std::snprintf(hint, sizeof hint, kConfigHintFormat, text(record.hint, sizeof record.hint).c_str());
        if (small != nullptr) small->DrawText(picture, hint, 160, 2, Rgb(192, 192, 192), shade, 8);
      } else if (small != nullptr) {
        small->DrawText(picture, kConfigNotObtained, 360, 2, Rgb(255, 128, 128), shade, 8);
      }
    }
  }
  SetPicture(this, picture, false);
}

void ConfigHintRow::Draw() {
  ConfigListClip clip;
  MenuWidget::Draw();
  ImageSurface* s = AdvRenderTarget;
  // The separator is drawn live at y + 20 instead of into the picture, because it is blended
  // additively with what lies behind it.
  if (s != nullptr && ani != nullptr)
    ani->DrawFrame(s, x, y + 20, 6, 0, kDrawAdditive,
                   std::clamp(progress * 256 / (total != 0 ? total : 1), 0, 256));
}

// ---------------------------------------------------------------------------
// Volume slider
// ---------------------------------------------------------------------------

void ConfigItemD::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // The maximum is a divisor in Draw and SetFromMouse, so it is never below 1. It is set before
  // the value, which is clamped to it.
  maximum = std::max(p[13], 1);
  value = std::clamp(p[12], 0, maximum);
  ani = AcquireConfigAni();
  fillWidth = CellWidth(ani, 1, 2);
  // Without a fill cell `fill` stays null and fillWidth 0. Draw then shows the bare track and
  // SetFromMouse keeps the value.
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
  // The fill is cut in proportion to the value: a fill 200 pixels wide at 64 of 128 shows its left
  // 100 pixels.
  const int32_t w = fillWidth * value / maximum;
  if (w <= 0) return;
  const RECT cut{0, 0, w, fill->height};
  // The fill sits 3 pixels inside the track and fades in to 192 at progress 36, so it stays
  // slightly translucent. Progress 18 gives 96.
  fill->DrawRect(s, x + 3, y + 3, &cut, kDrawAlpha, std::clamp(progress * 192 / 36, 0, 192));
}

ConfigItemD::~ConfigItemD() { delete fill; }

void ConfigItemD::Term() {
  delete fill;
  // Cleared so that the destructor, which deletes `fill` too, does not free it twice.
  fill = nullptr;
  MenuWidget::Term();
}

bool ConfigItemD::HitTestAni(int32_t px, int32_t py) {
  return image != nullptr && px >= x && px < x + image->width && py >= y && py < y + image->height;
}

void ConfigItemD::SetFromMouse(int32_t mx, int32_t) {
  if (fillWidth <= 0) return;
  const int32_t w = fillWidth, m = maximum;
  // Half a step is added before dividing, so the result rounds to the nearest step. With a fill of
  // 256 pixels and a maximum of 128, pixel 11 of the fill gives (11 + 1) * 128 / 256 = 6. The 3
  // matches the inset used in Draw.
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
  // The width must be set before SetText, which sizes the box by it and is also called later to
  // change the caption.
  width = std::max(p[13], 32);
  SetText(p.Text(18) != nullptr ? p.Text(18) : "");
}

void ConfigItemC::SetText(const char* text) {
  AniFile* a = AcquireConfigAni();
  // Left end, repeated middle and right end are composed anew for each caption, since the text is
  // drawn into the same surface.
  auto* box = new ImageSurface(width, 29, 1);
  box->Clear();
  if (a != nullptr) {
    a->DrawFrame(box, 0, 0, 3, 0, kDrawCopy, 256);
    Repeat(a, box, 11, width - 19, 0, 3, 1);
    a->DrawFrame(box, width - 3, 0, 3, 2, kDrawCopy, 256);
  }
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // Centring counts 9 pixels per character: five letters in a box of 200 start at (200 - 45) / 2 =
  // 77.
  if (BitmapFont* f = AdvFonts[1]) f->DrawText(box, text, (width - 9 * length) / 2, 10, Rgb(255, 255, 255), 0, 2);
  ReleaseConfigAni(a);
  SetPicture(this, box);
}

void ConfigItemC::Draw() {
  ConfigListClip clip;
  // The button under the cursor is drawn at full level even when it is not selected, so its blink
  // stays visible.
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
  // The top 7 lines of the 29-line box do not react to the mouse.
  return px >= x && px < x + width && py >= y + 7 && py < y + 29;
}

// ---------------------------------------------------------------------------
// Colour channel slider
// ---------------------------------------------------------------------------

namespace {

// Draws the widget's own picture as if the widget stood at (px, py).
void DrawWidgetAt(MenuWidget* w, int32_t px, int32_t py) {
  // The base class draws at x and y, but a colour slider's own x is the start of its line, shared
  // by three sliders. The position is therefore moved for one draw and put back.
  const int32_t keptX = w->x, keptY = w->y;
  w->x = px;
  w->y = py;
  // The qualified call is needed: a virtual call would enter ConfigItemB::Draw again and never
  // end.
  w->MenuWidget::Draw();
  w->x = keptX;
  w->y = keptY;
}

}  // namespace

void ConfigItemB::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  // The channel picks the cells (track at channel + 1, fill at channel + 4) and the track offset,
  // so it must stay within 0 to 2.
  channel = std::clamp(p[12], 0, 2);
  value = std::clamp(p[13], 0, kMaximum);
  ani = AcquireConfigAni();
  fillWidth = CellWidth(ani, 4, channel + 4);
  if (fillWidth > 0) {
    fill = new ImageSurface(fillWidth, std::max(CellHeight(ani, 4, channel + 4), 1), 1);
    fill->Clear();
    ani->DrawFrame(fill, 0, 0, 4, channel + 4, kDrawCopy, 256);
  }
  auto* track = new ImageSurface(std::max(CellWidth(ani, 4, channel + 1), 1),
                                 std::max(CellHeight(ani, 4, channel + 1), 1), 1);
  track->Clear();
  if (ani != nullptr) ani->DrawFrame(track, 0, 0, 4, channel + 1, kDrawCopy, 256);
  SetPicture(this, track);
}

void ConfigItemB::Draw() {
  ConfigListClip clip;
  // On a line at x = 16 the three tracks start at 158, 310 and 462.
  DrawWidgetAt(this, TrackX(), y + 20);
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || fill == nullptr || fillWidth <= 0) return;
  const int32_t w = fillWidth * value / kMaximum;
  if (w <= 0) return;
  const RECT cut{0, 0, w, fill->height};
  fill->DrawRect(s, TrackX() + 3, y + 23, &cut, kDrawAlpha, std::clamp(progress * 192 / 36, 0, 192));
}

ConfigItemB::~ConfigItemB() { delete fill; }

void ConfigItemB::Term() {
  delete fill;
  fill = nullptr;
  MenuWidget::Term();
}

bool ConfigItemB::HitTestAni(int32_t px, int32_t py) {
  // Tests the shifted track and not x itself, otherwise the three sliders of a line would all
  // claim the same spot.
  return image != nullptr && px >= TrackX() && px < TrackX() + image->width && py >= y + 20 &&
         py < y + 20 + image->height;
}

void ConfigItemB::SetFromMouse(int32_t mx, int32_t) {
  if (fillWidth <= 0) return;
  const int32_t w = fillWidth, m = kMaximum;
  // Same rounding as the volume slider, but measured from TrackX, which already includes the
  // 3-pixel inset of the fill.
  const int64_t v = (static_cast<int64_t>(mx) - TrackX() + w / (2 * m)) * m / w;
  value = static_cast<int32_t>(std::clamp<int64_t>(v, 0, m));
}

// ---------------------------------------------------------------------------
// Collected item's toggle
// ---------------------------------------------------------------------------

void ConfigItemA::DrawRow(const ObjectParams* params) {
  selected = params != nullptr && (*params)[12] != 0 ? 1 : 0;
  ani = AcquireConfigAni();
  auto* box = new ImageSurface(std::max(CellWidth(ani, 7, 0), 1), std::max(CellHeight(ani, 7, 0), 1), 1);
  box->Clear();
  if (ani != nullptr) ani->DrawFrame(box, 0, 0, 7, 0, kDrawCopy, 256);
  SetPicture(this, box);
  // A width above 0 also proves that the animation exists, so it is used below without a further
  // test.
  if (CellWidth(ani, 7, 1) > 0) {
    mark = new ImageSurface(CellWidth(ani, 7, 1), std::max(CellHeight(ani, 7, 1), 1), 1);
    mark->Clear();
    ani->DrawFrame(mark, 0, 0, 7, 1, kDrawCopy, 256);
  }
}

void ConfigItemA::Draw() {
  ConfigListClip clip;
  MenuWidget::Draw();
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || mark == nullptr) return;
  const int32_t level = std::clamp(progress * 256 / (total != 0 ? total : 1), 0, 256);
  // A selected mark under the cursor is copied opaque. Otherwise it fades with the slide, and an
  // unselected one stays visible at half level.
  if (selected != 0 && blink != 0)
    mark->Draw(s, x + 5, y + 5, kDrawCopy, 256);
  else
    mark->Draw(s, x + 5, y + 5, kDrawAlpha, selected != 0 ? level : level / 2);
}

ConfigItemA::~ConfigItemA() { delete mark; }

void ConfigItemA::Term() {
  delete mark;
  mark = nullptr;
  MenuWidget::Term();
}
