// Screen objects: every element the adventure side shows is one of these,
// owned by the object manager from Add until the sweep after its Kill.
#pragma once

#include <array>
#include <cstdint>

class ImageSurface;
class AniFile;

// The creation record handed to ScreenObject::Init. Each class gives its own
// meaning to the 32-bit words (commonly word 1 a kind or index, words 2 and 3 a
// position). A word that carries a text, an object or a callback keeps it in
// the pointer slot of the same number, so word numbers stay as the classes
// count them. The manager never keeps the record.
struct ObjectParams {
  static constexpr int kWords = 32;
  using Callback = void (*)();

  std::array<int32_t, kWords> word{};
  std::array<const void*, kWords> ptr{};
  std::array<Callback, kWords> fn{};

  int32_t& operator[](int n) { return word[static_cast<std::size_t>(n)]; }
  int32_t operator[](int n) const { return word[static_cast<std::size_t>(n)]; }

  const char* Text(int n) const { return static_cast<const char*>(ptr[static_cast<std::size_t>(n)]); }
  void SetText(int n, const char* text) { ptr[static_cast<std::size_t>(n)] = text; }

  template <class T>
  T* Pointer(int n) const {
    return static_cast<T*>(const_cast<void*>(ptr[static_cast<std::size_t>(n)]));
  }
  void SetPointer(int n, const void* p) { ptr[static_cast<std::size_t>(n)] = p; }
};

class ScreenObject {
 public:
  ScreenObject() = default;
  ScreenObject(const ScreenObject&) = delete;
  ScreenObject& operator=(const ScreenObject&) = delete;

  // The virtual operations, in their slot order.
  virtual void Reserved(int32_t a, int32_t b);
  virtual void Init(const ObjectParams* params);
  virtual void Term();
  virtual void Update();
  virtual void Draw();
  virtual void BeginClose();
  virtual bool HitTestAni(int32_t px, int32_t py);
  virtual bool HitTestRect(int32_t px, int32_t py);
  virtual ~ScreenObject();
  virtual void Kill();
  virtual void SetPos(int32_t nx, int32_t ny);
  virtual void SetX(int32_t nx);
  virtual void SetY(int32_t ny);

  // The base fields' values on being added: pictures and animation null,
  // layer 8, position, size, counters and state 0, param 64, not dead; user,
  // id, frames and user2 are kept.
  void ResetFields();

  static constexpr int32_t kDefaultLayer = 8;
  static constexpr int32_t kDefaultParam = 64;

  ImageSurface* image = nullptr;
  ImageSurface* image2 = nullptr;
  AniFile* ani = nullptr;
  uint32_t user = 0;
  int32_t layer = kDefaultLayer;
  int32_t id = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t param = kDefaultParam;
  int32_t count = 0;
  int32_t aniSeq = 0;
  int32_t aniStep = 0;
  int32_t state = 0;
  int32_t progress = 0;
  int32_t frames = 0;
  int32_t user2 = 0;
  int32_t dead = 0;
};

// The hit tests need the size of an image and the bounds of an animation
// frame; the picture and animation code can supply them here. Bounds are
// relative to the point the frame is drawn at. Without an image provider the
// image's own width and height count; without an animation provider
// HitTestAni reports no hit.
struct ScreenObjectGeometry {
  bool (*imageSize)(const ImageSurface& image, int32_t& width, int32_t& height) = nullptr;
  bool (*aniFrameBounds)(const AniFile& ani, int32_t seq, int32_t step, int32_t& left, int32_t& top,
                         int32_t& right, int32_t& bottom) = nullptr;
};
void SetScreenObjectGeometry(const ScreenObjectGeometry& geometry);
