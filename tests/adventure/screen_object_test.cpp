#include "adventure/objects/screen_object.h"

#include "adventure/services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The geometry providers: the image's size comes from the provider, not from
// the image; the animation is a stand-in the provider reads.
struct FakeAni {
  int32_t left, top, right, bottom;
  int32_t seq, step;  // the frame the provider expects to be asked for
};

bool ImageSize(const ImageSurface&, int32_t& w, int32_t& h) {
  w = 40;
  h = 20;
  return true;
}

bool AniBounds(const AniFile& ani, int32_t seq, int32_t step, int32_t& l, int32_t& t, int32_t& r, int32_t& b) {
  const auto& f = reinterpret_cast<const FakeAni&>(ani);
  if (seq != f.seq || step != f.step) return false;
  l = f.left;
  t = f.top;
  r = f.right;
  b = f.bottom;
  return true;
}

class Plain final : public ScreenObject {};

TEST(ScreenObjectHitTest, EdgesAreInclusiveLeftTopExclusiveRightBottom) {
  SetScreenObjectGeometry({&ImageSize, &AniBounds});
  ImageSurface image;  // its own size (0 x 0) is not used
  FakeAni ani{-10, -30, 10, 0, 2, 5};
  Plain o;
  o.image = &image;
  o.ani = reinterpret_cast<AniFile*>(&ani);
  o.SetPos(100, 50);
  o.aniSeq = 2;
  o.aniStep = 5;
  struct Case {
    int32_t px, py;
    bool rect, aniHit;
  };
  const std::vector<Case> cases = {
      {100, 50, true, false},  // rect's top-left corner; ani's bottom edge is out
      {139, 69, true, false},  {140, 60, false, false}, {120, 70, false, false},
      {99, 45, false, true},   {90, 20, false, true},   {89, 20, false, false},
      {110, 40, false, false},  // ani's right edge is out
      {109, 49, false, true},  {100, 19, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(o.HitTestRect(c.px, c.py), c.rect) << c.px << "," << c.py;
    EXPECT_EQ(o.HitTestAni(c.px, c.py), c.aniHit) << c.px << "," << c.py;
  }
  o.aniStep = 6;  // a frame the animation does not report
  EXPECT_FALSE(o.HitTestAni(100, 40));
  o.image = nullptr;
  o.ani = nullptr;
  EXPECT_FALSE(o.HitTestRect(110, 60));
  EXPECT_FALSE(o.HitTestAni(100, 40));
  SetScreenObjectGeometry({});
}

TEST(ScreenObjectHitTest, RectUsesTheImagesOwnSizeByDefault) {
  ImageSurface image;
  image.width = 40;
  image.height = 20;
  Plain o;
  o.image = &image;
  o.SetPos(-5, 7);
  struct Case {
    int32_t px, py;
    bool hit;
  };
  for (const Case& c : std::vector<Case>{{-5, 7, true}, {34, 26, true}, {35, 26, false}, {-6, 7, false}, {0, 27, false}}) {
    EXPECT_EQ(o.HitTestRect(c.px, c.py), c.hit) << c.px << "," << c.py;
  }
  o.image = nullptr;
}

TEST(ScreenObjectHitTest, RectNearTheIntegerLimitDoesNotWrap) {
  ImageSurface image;
  image.width = 100;
  image.height = 100;
  Plain o;
  o.image = &image;
  o.SetPos(INT32_MAX - 10, 0);
  EXPECT_TRUE(o.HitTestRect(INT32_MAX - 1, 5));
  EXPECT_FALSE(o.HitTestRect(INT32_MIN + 5, 5));
  o.image = nullptr;
}

}  // namespace
