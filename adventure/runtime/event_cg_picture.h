// The shown event picture: one 640x480 surface composed from a VisualInfo row
// (a base picture and up to four parts), or a frozen copy of the screen for a
// negative id. At most one exists; ActiveEventPicture names it.
#pragma once
#include <memory>

#include "adventure/images/image_surface.h"
#include "adventure/objects/screen_object.h"

class EventCgPicture : public ScreenObject {
 public:
  // Creation record: word 1 the CG id.
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Draw() override;
  void Kill() override;
  ~EventCgPicture() override;

  int32_t cgId = -1;

 private:
  std::unique_ptr<ImageSurface> surface_;
};
