// A standing character: one StandInfo row composed into one picture from a
// body animation frame and up to four part bitmaps of the standing-picture
// group, shown in one of five slots, faded in and out, and cross-faded when
// its row or its expression changes.
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/images/image_surface.h"
#include "adventure/objects/screen_object.h"

class CharacterPicture : public ScreenObject {
 public:
  static constexpr int32_t kSlots = 5;
  enum State : int32_t { kFadingIn = 0, kShown = 1, kFadingOut = 2, kCrossFading = 3 };

  // Creation record: word 1 slot 0..4, word 8 the StandInfo row. A slot or
  // row outside its table is reported and the object kills itself.
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Kill() override;
  ~CharacterPicture() override;

  // Builds the picture of the current row and places it by slot.
  void Compose();
  // Cross-fades to another row; nothing for the current one or a row outside
  // the table.
  void ChangePicture(int32_t row);
  // The first row of the speaker's range whose expression code is the code:
  // cross-fades to it and keeps it in the game state's slot. Nothing when the
  // speaker is unknown or no row has the code.
  void SetExpression(const char* code);

  int32_t Row() const { return id; }
  int32_t slot = 0;
  int32_t speaker = -1;
  int32_t swap = 0;  // set on a picture replaced in its slot and on its newcomer
  ImageSurface* Picture() const { return picture_.get(); }
  ImageSurface* Snapshot() const { return snapshot_.get(); }

 private:
  std::unique_ptr<ImageSurface> picture_;
  std::unique_ptr<ImageSurface> snapshot_;  // only while cross-fading
};

// The standing character whose speaker number matches gets the expression
// (the message glyphs hand on "@f" codes here).
void AdvSetCharacterExpressions(int32_t speaker, const char* code);
