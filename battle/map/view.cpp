// Views: camera tasks on the stage map, each shown in a rectangle of the
// screen. A view moves its camera toward its target every frame, shakes it
// while a quake runs, counts down a hit-stop and zooms.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/map/map_internal.h"
#include "battle_modes/services.h"
#include "platform/files.h"

namespace {

// Runs the cameras that follow battle tasks over the map. Map_CreateView builds a view with its
// buffers and installs Map_ViewStep, which works out the shake offset and then has Map_MoveCamera
// step toward the target, hold the camera inside the current area and scroll the chip ring to
// match. Zoom and hit-stop advance through their own step calls. The views are found through the
// shared map record. A value of -999 given to the target, speed or zoom setter leaves that setting
// as it is.
constexpr int32_t kNoChange = -999;
// As a speed, puts the camera on its target at once and switches the speed ramp off.
constexpr int32_t kJump = 999;

struct Actor {
  int32_t x, y, z, bodyHeight;
};

// A live task's position and body height.
bool ActorOf(int32_t index, Actor* out) {
  TASK* t = TASK_Get(index);
  if (!t || !t->active || !t->motion) return false;
  out->x = t->motion->ipos[0];
  out->y = t->motion->ipos[1];
  out->z = t->motion->ipos[2];
  int16_t h = 0;
  if (t->battle) std::memcpy(&h, t->battle->raw + kBattleBodyHeight, sizeof h);
  out->bodyHeight = h;
  return true;
}

// Half the distance to a second task, cut to the spread: with a spread of 80, 120 gives 80, -120
// gives -80 and -30 stays. A negative spread turns leaning off.
int32_t Lean(int32_t half, int32_t spread) {
  if (spread < 0) return 0;
  return half >= 1 ? std::min(half, spread) : std::max(half, -spread);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
  // The upper bound is applied last, so it wins when lo > hi, as happens when the area is smaller
  // than the view. std::clamp would be undefined there.
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

// Here 256 is 1.0 and a larger zoom shows more of the map: a width of 640 at zoom 128 shows 320
// pixels.
void UpdateShown(MapViewData* v) {
  v->shownWidth = v->width * v->zoomX / 256;
  v->shownHeight = v->height * v->zoomY / 256;
}

// The script's zoom scale (256 = 1.0, larger = closer) to the view's, with
// the script value held to 0..767 so that the view's zoom stays 1..384.
int32_t ConvertZoom(int32_t value) {
  if (value == kNoChange) return kNoChange;
  value = Clamp(value, 0, 767);
  // Turns the scale around and halves its range: 256 stays 256, 512 becomes 128 and 0 becomes 384.
  return 256 - ((value - 256) >> 1);
}

// Moves one axis to its target and back: on arrival the base zoom becomes the target and the
// return step takes over; on reaching the base the step becomes 0. From 256 to 128 by -32 takes
// four steps, and a return step of 16 then takes eight. A return step of 0 stays at the target.
void StepZoomAxis(int32_t& zoom, int32_t& step, int32_t& target, int32_t base, int32_t returnStep) {
  zoom += step;
  if ((step > 0 && zoom >= target) || (step < 0 && zoom <= target)) {
    zoom = target;
    if (target == base) {
      step = 0;
    } else {
      const int32_t old = target;
      target = base;
      step = old < base ? std::abs(returnStep) : -std::abs(returnStep);
    }
  }
}

bool ViewActive(TASK* view) { return view && view->active && Map_ViewData(view); }

}  // namespace

MapViewData* Map_ViewData(TASK* view) {
  if (!view || !view->active || view->type != TT_MAP || !view->data) return nullptr;
  return static_cast<MapViewData*>(view->data);
}

TASK* Map_GetView(int i) {
  if (i < 0 || i >= kMapViews) return nullptr;
  return g_StageMap.views[i];
}

bool Map_ViewZoomed(const MapViewData* v) {
  return v->zoomX != 256 || v->zoomY != 256 || v->zoomStepX != 0 || v->zoomStepY != 0;
}

bool Map_Hidden() { return BattleClockStop != 0; }

int Map_SetViewLayout(TASK* view, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
  MapViewData* v = Map_ViewData(view);
  // The 4096 limits keep the bitmap sizes, at most 4096 + 16 + 4096 = 8208, within the 16-bit
  // fields below.
  if (!v || w <= 0 || h <= 0 || m < 0 || w > 4096 || h > 4096 || m > 4096) {
    SYS_DebugPrint("Map_SetViewLayout: layout %d x %d + %d refused", w, h, m);
    return 0;
  }
  if (w != v->width || h != v->height) {
    TaskDisplay* d = view->disp;
    if (d) {
      if (d->bitmap >= 0) SPR_ReleaseBitmap(&d->bitmap);
      d->bitmap = SPR_CreateBitmap(w + 16 + m, h + 16 + m, 0);
      // The buffer's sprite object shows the new bitmap.
      if (SpriteObject* o = SPR_GetObject(d->sprite); o && o->type == SPR_TYPE_BITMAP && d->bitmap >= 0) {
        o->bitmap = static_cast<uint16_t>(d->bitmap);
        o->src = RECT{0, 0, w + 16 + m, h + 16 + m};
        o->width = static_cast<uint16_t>(w + 16 + m);
        o->height = static_cast<uint16_t>(h + 16 + m);
      }
    }
    // The zoom bitmap follows the size too (a zoomed view composes into it).
    if (v->zoomBitmap >= 0) {
      SPR_ReleaseBitmap(&v->zoomBitmap);
      v->zoomBitmap = SPR_CreateBitmap(w + m, h + m, 0);
    }
  }
  v->screenX = x;
  v->screenY = y;
  v->ringWidth = w + m;
  v->ringHeight = h + m;
  v->ringHalfWidth = static_cast<int16_t>(v->ringWidth / 2);
  v->ringHalfHeight = static_cast<int16_t>(v->ringHeight / 2);
  v->ringColumns = v->ringColumns2 = static_cast<int16_t>(v->ringWidth / 16);
  v->ringRows = v->ringRows2 = static_cast<int16_t>(v->ringHeight / 16);
  v->width = v->shownWidth = w;
  v->height = v->shownHeight = h;
  v->halfWidth = static_cast<int16_t>(w / 2);
  v->halfHeight = static_cast<int16_t>(h / 2);
  // The base zoom is the share of the ring that the view covers: 640 with a margin of 64 gives 640
  // * 256 / 704 = 232. Setting the zoom and target too drops a zoom in progress.
  v->baseZoomX = v->zoomX = v->targetZoomX = w * 256 / v->ringWidth;
  v->baseZoomY = v->zoomY = v->targetZoomY = h * 256 / v->ringHeight;
  v->zoomStepX = v->zoomStepY = 0;
  return 1;
}

TASK* Map_MakeView(int i, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
  if (i < 0 || i >= kMapViews) {
    SYS_DebugPrint("Map_MakeView: view %d refused", i);
    return nullptr;
  }
  TASK* t = TASK_Make(TT_MAP, TASK_GROUP_BATTLE, sizeof(MapViewData));
  if (!t) return nullptr;
  t->priority = 3;
  TaskDisplay* d = TASK_Display_Make(t);
  t->destructor = Map_ViewDestroy;
  auto* v = static_cast<MapViewData*>(t->data);
  // -1 must stand here before the layout call, which releases and rebuilds a bitmap numbered 0 or
  // more.
  v->zoomBitmap = -1;
  v->index = i;
  if (!d || !Map_SetViewLayout(t, x, y, w, h, m)) {
    TASK_Del(t);
    return nullptr;
  }
  d->sprite = SPR_FindFreeObject();
  if (d->sprite >= 0 && !SPR_CreateBitmapObject(d->sprite, t->index, 250, x, y, d->bitmap, nullptr)) d->sprite = -1;
  d->sprite2 = SPR_FindFreeObject();
  if (d->sprite2 >= 0 && !SPR_CreateCallbackObject(d->sprite2, t->index, 250, Map_DrawChipLayer)) d->sprite2 = -1;
  if (SpriteObject* o = SPR_GetObject(d->sprite2)) {
    o->x = x;
    o->y = y;
  }
  for (int b = 0; b < kMapBackdrops; ++b) {
    std::string n(g_StageMap.backgrounds[b]);
    if (n.empty()) continue;
    const size_t dot = n.rfind('.');
    if (dot != std::string::npos) n.resize(dot);
    n += ".grp";
    if (n.size() >= static_cast<size_t>(kMaxPath) || !plat::fs::IsSafeDataName(n)) {
      SYS_DebugPrint("Map_MakeView: background %s refused", g_StageMap.backgrounds[b]);
      continue;
    }
    const char* path = SYS_MakePath("%s", n.c_str());
    if (path[0]) RP_LoadLayer(b, path);
  }
  RP_SetCurrentLayer(0);
  v->zoomBitmap = SPR_CreateBitmap(v->ringWidth, v->ringHeight, 0);
  Map_SetViewTarget(t, 0, 0, 0, 0);
  Map_SetViewPointA(t, 0, 0);
  Map_SetViewPointB(t, 0, 0);
  Map_SetViewSpread(t, 80, 80);
  Map_SetViewSpeed(t, 16, 32, 2);
  v->quakeDecay = 1024;
  g_StageMap.views[i] = t;
  return t;
}

TASK* Map_CreateView(int i, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
  TASK* t = Map_MakeView(i, x, y, w, h, m);
  if (!t) return nullptr;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, TASK_Func_Idle, nullptr);
  TASK_Exec_Make(t, 1);
  TASK_Func_Set(t, 1, 0, Map_ViewStep, nullptr);
  TASK_Func_Change(t, 0, 0);
  TASK_Func_Change(t, 1, 0);
  return t;
}

int32_t Map_ViewDestroy(TASK* view) {
  if (!view || !view->data) return 1;
  auto* v = static_cast<MapViewData*>(view->data);
  SPR_ReleaseBitmap(&v->zoomBitmap);
  // A newer view may have taken the slot; its pointer must stay.
  if (v->index >= 0 && v->index < kMapViews && g_StageMap.views[v->index] == view) g_StageMap.views[v->index] = nullptr;
  return 1;
}

void Map_SetViewOwner(int i, TASK* mech) {
  TASK* view = Map_GetView(i);
  if (!view || !mech) return;
  view->work[0] = mech->index;
  if (mech->battle) {
    const int32_t index = view->index;
    std::memcpy(mech->battle->raw + kBattleViewTask, &index, sizeof index);
  }
}

void Map_SetViewTarget(TASK* view, int32_t mode, int32_t a, int32_t b, int32_t c) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  v->mode = mode;
  if (a != kNoChange) v->taskA = a;
  if (b != kNoChange) v->taskB = b;
  if (c != kNoChange) v->taskC = c;
}

void Map_SetViewPointA(TASK* view, int32_t x, int32_t y) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  v->cameraX = x;
  v->cameraY = y;
  // Shifting as unsigned keeps negative positions well defined. The whole and the 16.16 position
  // have to change together, or the next move would jump back.
  v->cameraFixX = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
  v->cameraFixY = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
}

void Map_SetViewPointB(TASK* view, int32_t x, int32_t y) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  v->pointX = x;
  v->pointY = y;
}

void Map_SetViewSpread(TASK* view, int32_t sx, int32_t sy) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  v->spreadX = sx;
  v->spreadY = sy;
}

void Map_SetViewSpeed(TASK* view, int32_t speed, int32_t target, int32_t step) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  if (speed != kNoChange) v->speed = speed;
  if (target != kNoChange) v->speedTarget = target;
  // The sign comes from the two values stored just above, so they must be set first: 16 toward 32
  // gives +2, 32 toward 16 gives -2.
  if (step != kNoChange) v->speedStep = v->speed < v->speedTarget ? std::abs(step) : -std::abs(step);
}

// Finds the point the camera should head for, and changes the mode when a followed task is gone:
// without task A the camera stays where it is, without task B mode 3 becomes 2. Modes other than
// 1, 2 and 3 return the camera's own position.
void Map_GetViewTargetPos(TASK* view, int32_t* x, int32_t* y) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  int32_t tx = v->cameraX, ty = v->cameraY;
  Actor a{}, b{};
  switch (v->mode) {
    case 1:
      tx = v->pointX;
      ty = v->pointY;
      break;
    case 2:
      if (ActorOf(v->taskA, &a)) {
        tx = a.x;
        ty = a.y - a.z - a.bodyHeight / 2;
      } else {
        v->mode = 0;
      }
      break;
    case 3:
      if (!ActorOf(v->taskA, &a)) {
        v->mode = 0;
      } else if (!ActorOf(v->taskB, &b)) {
        tx = a.x;
        ty = a.y - a.z;
        v->mode = 2;
      } else {
        // Aims halfway between the two while that is within the spread. With A at 100, B at 400
        // and a spread of 80, half is 150, so the target is 180.
        const int32_t leanX = Lean((b.x - a.x) >> 1, v->spreadX);
        const int32_t leanY =
            Lean(((b.y - b.z - b.bodyHeight / 2) - (a.y - a.z - a.bodyHeight / 2)) >> 1, v->spreadY);
        tx = a.x + leanX;
        ty = leanY < 1 ? a.y - a.z + leanY : a.y - a.z - a.bodyHeight / 2 + leanY;
      }
      break;
    default:
      break;
  }
  if (x) *x = tx;
  if (y) *y = ty;
}

// The order matters: move, ramp the speed, limit to the area, add the shake, limit again, then
// scroll the ring. dy goes into the camera position itself, so the next move starts from the
// shaken place.
void Map_MoveCamera(TASK* view, int32_t dy) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  const int32_t oldX = v->cameraX, oldY = v->cameraY;
  int32_t tx = 0, ty = 0;
  Map_GetViewTargetPos(view, &tx, &ty);
  if (v->speed == kJump) {
    Map_SetViewPointA(view, tx, ty);
  } else {
    const int32_t angle = MTH_GetAngle(v->cameraX, v->cameraY, tx, ty);
    auto axis = [&](int32_t& pos, int32_t& fix, int32_t target, int32_t unit) {
      if (pos == target) return;
      const int32_t before = pos;
      fix = static_cast<int32_t>(static_cast<int64_t>(fix) + static_cast<int64_t>(unit) * v->speed);
      pos = fix >> 16;
      if ((before < target && pos > target) || (before > target && pos < target)) {
        pos = target;
        fix = static_cast<int32_t>(static_cast<uint32_t>(target) << 16);
      }
    };
    axis(v->cameraX, v->cameraFixX, tx, MTH_Cos(angle));
    axis(v->cameraY, v->cameraFixY, ty, MTH_Sin(angle));
  }
  if (v->speed != v->speedTarget && v->speed != kJump) {
    v->speed += v->speedStep;
    if ((v->speedStep > 0 && v->speed > v->speedTarget) || (v->speedStep < 0 && v->speed < v->speedTarget))
      v->speed = v->speedTarget;
  }
  const RECT area = Map_CurrentAreaRect();
  const bool plain = v->zoomX == 256 && v->zoomY == 256;
  // Distance the camera keeps from the area's edge, half of what is shown: with width and ring 640
  // and 320 shown, 320 - 160 = 160.
  const int32_t mx = plain ? v->width / 2 : (v->ringWidth >> 1) - ((v->width - v->shownWidth) >> 1);
  const int32_t my = plain ? v->height / 2 : (v->ringHeight >> 1) - ((v->height - v->shownHeight) >> 1);
  auto limitX = [&] {
    const int32_t x = Clamp(v->cameraX, area.left + mx, area.right - mx);
    if (x != v->cameraX) {
      v->cameraX = x;
      v->cameraFixX = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
    }
  };
  auto limitY = [&] {
    const int32_t y = Clamp(v->cameraY, area.top + my, area.bottom - my);
    if (y != v->cameraY) {
      v->cameraY = y;
      v->cameraFixY = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
    }
  };
  limitX();
  limitY();
  v->cameraFixY = static_cast<int32_t>(static_cast<int64_t>(v->cameraFixY) + (static_cast<int64_t>(dy) << 16));
  v->cameraY = v->cameraFixY >> 16;
  limitY();
  // The ring keeps its full size whatever the zoom, so its centre is limited more tightly than a
  // zoomed-in camera. With a ring of 640 in an area from 0 to 1000, a camera going from 200 to 210
  // leaves the centre at 320 and the scroll at 0.
  const int32_t nx = plain ? v->width / 2 : v->ringWidth / 2;
  const int32_t ny = plain ? v->height / 2 : v->ringHeight / 2;
  auto cx = [&](int32_t x) { return Clamp(x, area.left + nx, area.right - nx); };
  auto cy = [&](int32_t y) { return Clamp(y, area.top + ny, area.bottom - ny); };
  Map_ScrollRing(view, cx(v->cameraX) - cx(oldX), cy(v->cameraY) - cy(oldY));
}

void Map_QuakeView(TASK* view, int32_t frames, int32_t amplitude) {
  if (!ViewActive(view)) return;
  MapViewData* v = Map_ViewData(view);
  const int32_t a = std::max(amplitude >> 1, 2);
  // One more than asked, because the countdown is lowered before it is tested: 10 gives ten held
  // steps and then the ending one. A shorter request does not cut a longer one.
  if (frames > v->hitStop) v->hitStop = frames + 1;
  // A stronger shake replaces the running one; otherwise a quarter of the new one is added, so 8
  // on 20 gives 22.
  if (a > v->quakeAmplitude) v->quakeAmplitude = a;
  else v->quakeAmplitude += a >> 2;
}

namespace {
bool Shows(const MapViewData* v, int32_t x, int32_t y) {
  return v->cameraLeft <= x && x <= v->cameraLeft + v->shownWidth && v->cameraTop <= y &&
         y <= v->cameraTop + v->shownHeight;
}
}  // namespace

void Map_QuakeViewsAt(int32_t x, int32_t y, int32_t frames, int32_t amplitude) {
  for (TASK* view : g_StageMap.views)
    if (MapViewData* v = Map_ViewData(view); v && Shows(v, x, y)) Map_QuakeView(view, frames, amplitude);
}

void Map_QuakeOtherViewsAt(TASK* view, int32_t x, int32_t y, int32_t frames, int32_t amplitude) {
  Map_QuakeView(view, frames, amplitude);
  for (TASK* other : g_StageMap.views)
    if (MapViewData* v = Map_ViewData(other); v && other != view && Shows(v, x, y))
      Map_QuakeView(other, frames, amplitude);
}

void Map_SetQuakeDecay(TASK* view, int32_t decay) {
  if (view) {
    if (MapViewData* v = Map_ViewData(view)) v->quakeDecay = decay;
    return;
  }
  for (TASK* each : g_StageMap.views)
    if (MapViewData* v = Map_ViewData(each)) v->quakeDecay = decay;
}

void Map_ResetViewQuake(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  v->hitStop = v->hitStopCounter = v->quakeAmplitude = v->quakeOffset = 0;
  v->quakeDecay = 1024;
}

// The shake goes up and down on alternate frames and loses amplitude / (decay >> 8), at least 1,
// so that it dies out: at 1024 an amplitude of 20 goes to 15, 12, 9. A decay of 0 skips the
// fading; one above 1024 fades more slowly and sinks by 32 a frame.
void Map_StepQuake(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  v->quakeOffset = (FrameCount & 1) ? v->quakeAmplitude : -v->quakeAmplitude;
  if (v->quakeDecay != 0) {
    v->quakeDecay = std::max(v->quakeDecay - 32, 1024);
    const int32_t q = std::max(v->quakeAmplitude / (v->quakeDecay >> 8), 1);
    v->quakeAmplitude = std::max(v->quakeAmplitude - q, 0);
  }
}

// Returns -1 when no hit-stop runs, 2 on the step that ends it, 1 on every fourth step and 0
// otherwise. It counts down as it answers, so an extra call shortens the stop.
int Map_StepViewHitStop(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  if (!v || v->hitStop <= 0) return -1;
  if (--v->hitStop == 0) {
    v->hitStopCounter = 0;
    return 2;
  }
  ++v->hitStopCounter;
  return v->hitStopCounter % 4 == 0 ? 1 : 0;
}

void Map_StepHitStop(int* mechAnim, int* effectAnim) {
  int mech = 1, effect = 1;
  if (Map_Hidden()) {
    mech = 0;
  } else {
    for (TASK* view : g_StageMap.views) {
      const int r = Map_StepViewHitStop(view);
      // On the fourth steps effects move while the mechs stand still, so effects advance on one
      // step in four. One stopped view is enough to hold both for the whole battle.
      if (r == 0) mech = effect = 0;
      else if (r == 1) mech = 0;
    }
  }
  if (mechAnim) *mechAnim = mech;
  if (effectAnim) *effectAnim = effect;
}

int Map_GetHitStopState() {
  if (Map_Hidden()) return 2;
  for (TASK* view : g_StageMap.views)
    if (MapViewData* v = Map_ViewData(view); v && v->hitStop > 0) return v->hitStop == 1 ? 3 : 1;
  return 0;
}

void Map_SetViewZoom(TASK* view, int32_t zoom, int32_t target, int32_t step, int32_t returnStep) {
  if (!ViewActive(view)) return;
  MapViewData* v = Map_ViewData(view);
  int32_t z = ConvertZoom(zoom), t = ConvertZoom(target);
  // The ring holds W x H pixels of the map: a view never shows more.
  const int32_t most = std::min(256 * v->ringWidth / v->width, 256 * v->ringHeight / v->height);
  if (z != kNoChange) z = std::min(z, most);
  if (t != kNoChange) t = std::min(t, most);
  if (z != kNoChange) v->zoomX = v->zoomY = z;
  if (t != kNoChange) v->targetZoomX = v->targetZoomY = t;
  if (step != kNoChange) {
    if (z < t && step > 1) step >>= 1;
    v->zoomStepX = v->zoomStepY = step;
  }
  if (returnStep != kNoChange) {
    if (t < 256 && returnStep > 1) returnStep >>= 1;
    v->returnStepX = v->returnStepY = returnStep;
  }
  auto orient = [](int32_t zoomNow, int32_t targetNow, int32_t& s) {
    // Callers may pass either sign. A step of 8 from 256 toward 128 becomes -8; left positive,
    // StepZoomAxis would take the target as passed and snap to it at once.
    if ((zoomNow < targetNow && s < 0) || (zoomNow > targetNow && s > 0)) s = -s;
  };
  orient(v->zoomX, v->targetZoomX, v->zoomStepX);
  orient(v->zoomY, v->targetZoomY, v->zoomStepY);
  UpdateShown(v);
}

void Map_StepViewZoom(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  StepZoomAxis(v->zoomX, v->zoomStepX, v->targetZoomX, v->baseZoomX, v->returnStepX);
  StepZoomAxis(v->zoomY, v->zoomStepY, v->targetZoomY, v->baseZoomY, v->returnStepY);
  UpdateShown(v);
}

void Map_UpdateCameraCorner(TASK* view) {
  MapViewData* v = Map_ViewData(view);
  if (!v) return;
  if (!Map_ViewZoomed(v)) {
    v->cameraLeft = v->cameraX - v->halfWidth;
    v->cameraTop = v->cameraY - v->halfHeight;
  } else {
    v->cameraLeft = v->cameraX - (v->shownWidth >> 1);
    v->cameraTop = v->cameraY - (v->shownHeight >> 1);
  }
}

int32_t Map_ViewStep(TASK* t, int) {
  if (MapViewData* v = Map_ViewData(t)) {
    // The shake must be worked out first, as its offset is an argument of the move.
    Map_StepQuake(t);
    Map_MoveCamera(t, v->quakeOffset);
  }
  return t->next;
}
