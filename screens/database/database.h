// The encyclopedia: a screen of small self-animating parts on layer 9 drawn
// from "Database.ani" (the layout's frame pieces, entry buttons, the column
// of scrolling glyphs, the face, the page box, stamps, the authorisation,
// access and value panels) and the screen that fills its entry buttons, lets
// the player choose an entry and shows its pages.
#pragma once
#include <cstdint>
#include <vector>

#include "adventure/services.h"

class MessageText;
class ScrollBar;

// Texts of the encyclopedia (CP932).
extern const char kDatabaseQuitLabel[];   // the quit button's label
extern const char kDatabaseClosedPage[];  // a page that is one full-width space

// The shared resources by name; parts take a reference unless the screen
// found the resource missing when it opened (so that is reported once).
enum DatabaseResource : int {
  kDatabaseAni,
  kDatabaseFaceAni,
  kDatabaseSound1,  // the page box
  kDatabaseSound2,  // a granted stamp, values
  kDatabaseSound3,  // closed and denied stamps, value 3
  kDatabaseResourceCount
};
AniFile* DatabaseAcquireAni(int resource);
void DatabaseReleaseAni(AniFile*& ani);
SoundBuffer* DatabaseAcquireSound(int resource);
void DatabaseReleaseSound(SoundBuffer*& sound);
// Takes a reference on every resource, reporting each one missing, and
// remembers which are; ReleaseAll gives them back.
void DatabaseCheckResources(AniFile* (&anis)[2], SoundBuffer* (&sounds)[3]);

class DatabaseFrame : public ScreenObject {
 public:
  ~DatabaseFrame() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t sequence = 0, entry = 0, group = 0;
  int32_t level = 0;
  int32_t counter = 0;
  int32_t flashPhase = 0;    // 0 the quick flash, 1 the slow one
  int32_t captured = 0;      // the shown piece is in the surface
  ImageSurface* surface = nullptr;
  int32_t left = 0, top = 0;  // the frame's top-left on the screen
};

class DatabaseEntryButton : public ScreenObject {
 public:
  static constexpr int32_t kWidth = 118, kHeight = 20;

  ~DatabaseEntryButton() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  bool HitTestRect(int32_t px, int32_t py) override;

  void Select();
  void Deselect() { highlighted = 0; }

  int32_t entry = 0, slot = 0, delay = 0;
  int32_t highlighted = 0;
  int32_t level = 0;
  int32_t total = 36;
  ImageSurface* label = nullptr;
  ImageSurface* glow = nullptr;
  int32_t labelX = 0;  // where the name starts in the label
};

class DatabaseGlyphRow : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t glyph = 0;
  int32_t level = 256;
};

class DatabaseGlyphColumn : public ScreenObject {
 public:
  static constexpr int32_t kStartX = 16, kStartY = 458, kTopY = 212;
  static constexpr int32_t kBurstGlyph = 37;

  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override {}
  void BeginClose() override;

  void AddActivity(int32_t more) { activity += more; }

  std::vector<DatabaseGlyphRow*> rows;
  int32_t glyphCounter = 0;
  int32_t burstCountdown = 0;
  int32_t burstLength = 0;
  int32_t activity = 0;
};

class DatabaseFace : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t picture = 0;
  int32_t level = 256;
  int32_t total = 36;
};

class DatabasePageBox : public ScreenObject {
 public:
  ~DatabasePageBox() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override { Kill(); }
  void Kill() override;

  int32_t page = 0;
  int32_t direct = 0;
  int32_t level = 0;
  int32_t rising = 1;
  int32_t turns = 0;
  ScreenObject* traces[2] = {};
  ImageSurface* label = nullptr;
  SoundBuffer* sound = nullptr;

 private:
  void KillTraces();
};

class DatabaseStamp : public ScreenObject {
 public:
  ~DatabaseStamp() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t number = 0;
  int32_t level = 256;
  int32_t total = 36;
  ImageSurface* surface = nullptr;
  SoundBuffer* sound = nullptr;
};

class DatabaseSidePanel : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override {}
  void Kill() override;

  void Grant() { Finish(1); }
  void Deny() { Finish(0); }

  ScreenObject* traces[4] = {};
  int32_t result = 0;
  int32_t blink = 0, blinkStep = 16;
  int32_t blocks = 0;
  int32_t counter = 0;

 private:
  void Finish(int32_t granted);
  void AddTrace(int index, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};

class DatabaseAccessPanel : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t accessLevel = 0;
  int32_t level = 512;
};

class DatabaseValuePanel : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void SetValue(int32_t v);

  int32_t value = 0;
  int32_t level = 256;
  int32_t wait = 0;
  int32_t slide = 0, step = 0;
  int32_t closeLevel = 256;
  SoundBuffer* sounds[2] = {};  // the second and third sound
};

class DatabaseScreen : public ScreenObject {
 public:
  static constexpr int kSlots = 16;
  static constexpr int32_t kQuitEntry = 100;
  static constexpr int32_t kTextTop = 72;
  static constexpr int32_t kPageLines = 24;
  static constexpr int32_t kDragSpan = 376;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override {}
  void BeginClose() override;

  void SetEntries(const int (&ids)[16]);
  void SelectEntry(int32_t n);
  int32_t GetEntryId() const;
  void OpenSidePanel();
  void CloseSidePanel();
  void CancelSidePanel();
  void ShowItemPanel(int32_t n);
  void OpenSoundPanel();
  void CloseSoundPanel();
  void SetSoundPanelValue(int32_t v);

  MessageText* pageText = nullptr;
  std::vector<ScreenObject*> pieces;
  DatabaseEntryButton* slots[kSlots] = {};
  DatabaseEntryButton* current = nullptr;
  DatabaseFace* face = nullptr;
  DatabasePageBox* pageBox = nullptr;
  DatabaseSidePanel* sidePanel = nullptr;
  DatabaseAccessPanel* accessPanel = nullptr;
  DatabaseGlyphColumn* stream = nullptr;
  DatabaseValuePanel* valuePanel = nullptr;
  ScrollBar* scrollBar = nullptr;
  int32_t dragMouseY = 0, dragPosition = 0;
  int32_t linesShown = 0;
  int32_t page = 0;
  int32_t burstCountdown = 0;

 private:
  void Stir(int32_t base, int32_t spread);
  void Choosing();
  void ShowPage();
  void Writing();
  void Reading();
  bool ScrollBarClick(int32_t dragState);
  void Scroll(int32_t position);
  void ResetScroll();
  void ForgetPage();
  void AddPageBox(int32_t number, int32_t directForm);
  void MoveTo(DatabaseEntryButton* button);
  int32_t Entry() const { return current != nullptr ? current->entry : -1; }
  AniFile* anis_[2] = {};
  SoundBuffer* sounds_[3] = {};
};

// The first page of an entry with text (0 when none has), and the next one
// after a page (-1 when none follows).
int32_t DatabaseFirstPage(int32_t entry);
int32_t DatabaseNextPage(int32_t entry, int32_t page);
