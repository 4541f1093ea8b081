// The two gallery screens over one layout: the CG mode (the event pictures
// seen, 16 thumbnails a page, an entry shown full-screen through its seen
// variants) and the scene album (the scenes reached, whose chosen number goes
// to the script). Both draw over a background event picture from
// "CGMode.Ani" (tabs, page counter) and "Thum_%03d.bmp" thumbnails.
#pragma once
#include <cstdint>

#include "adventure/services.h"

// The album's page, kept for its next visit (0..2).
extern int32_t CgAlbumPage;

class GalleryTab : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  void Focus();
  void Unfocus() { focused = 0; }
  bool Contains(int32_t px, int32_t py) const;

  int32_t index = 0;         // 0 previous page, 1 next page, 2 exit
  int32_t visible = 1;
  int32_t focused = 0;
  int32_t highlight = 0;
};
class CgModeTab final : public GalleryTab {};
class CgAlbumTab final : public GalleryTab {};

class GalleryThumbnail : public ScreenObject {
 public:
  static constexpr int kMaxPictures = 48;
  static constexpr int kStrips = 6;
  static constexpr int32_t kWidth = 128, kHeight = 96;

  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void Focus();
  void Unfocus() { focused = 0; }
  bool Contains(int32_t px, int32_t py) const;
  // The CG id of a loaded picture in row order, -1 past the last.
  int32_t KeptId(int32_t index) const { return index >= 0 && index < pictureCount ? ids[index] : -1; }

  int32_t entry = 0;
  ImageSurface* pictures[kMaxPictures] = {};
  int32_t ids[kMaxPictures] = {};
  int32_t pictureCount = 0;
  int32_t shownIndex = 0;
  int32_t cycle = 0;
  int32_t strips[kStrips] = {};
  int32_t available = 0;
  int32_t noData = 0;
  int32_t visible = 1;
  int32_t focused = 0;
  int32_t highlight = 0;

 protected:
  // The entry's own pictures, or the no-data picture.
  void Keep(ImageSurface* picture, int32_t id);
  void ShowNoData();
  virtual int32_t CloseMode() const = 0;
  void Setup(const ObjectParams* params);
};

class CgModeThumbnail final : public GalleryThumbnail {
 public:
  void Init(const ObjectParams* params) override;

 protected:
  int32_t CloseMode() const override { return kDrawDarken; }
};

class CgAlbumThumbnail final : public GalleryThumbnail {
 public:
  void Init(const ObjectParams* params) override;

 protected:
  int32_t CloseMode() const override { return kDrawAlpha; }
};

class GalleryScreen : public ScreenObject {
 public:
  static constexpr int kThumbnails = 16;
  static constexpr int kTabs = 3;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t Pages() const;

  int32_t variant = 0;
  GalleryTab* tabs[kTabs] = {};
  GalleryThumbnail* thumbnails[kThumbnails] = {};
  int32_t focusedTab = -1;  // at most one of these two is set
  int32_t focusedThumb = -1;
  int32_t page = 0;
  int32_t column = 0;  // remembered on leaving the grid for the tabs
  int32_t rememberedTab = 0;

 protected:
  virtual bool Album() const = 0;
  virtual ScreenObject*& Register() const = 0;
  virtual GalleryTab* NewTab() const = 0;
  virtual GalleryThumbnail* NewThumbnail() const = 0;
  virtual void OpenPopup() {}
  virtual void ClosePopup() {}
  virtual void KeepPage() {}

 private:
  void BuildPage();
  void Choose();
  void FocusTab(int32_t index);
  void FocusThumb(int32_t index);
  void SetShown(int32_t shown);
  void Leave();
};

class CgModeScreen final : public GalleryScreen {
 protected:
  bool Album() const override { return false; }
  ScreenObject*& Register() const override { return ActiveCgMode; }
  GalleryTab* NewTab() const override { return new CgModeTab; }
  GalleryThumbnail* NewThumbnail() const override { return new CgModeThumbnail; }
};

class CgAlbumScreen final : public GalleryScreen {
 public:
  ScreenObject* popup = nullptr;  // the scene-title chip of the focused entry

 protected:
  bool Album() const override { return true; }
  ScreenObject*& Register() const override { return ActiveCgAlbum; }
  GalleryTab* NewTab() const override { return new CgAlbumTab; }
  GalleryThumbnail* NewThumbnail() const override { return new CgAlbumThumbnail; }
  void OpenPopup() override;
  void ClosePopup() override;
  void KeepPage() override { CgAlbumPage = page; }
};
