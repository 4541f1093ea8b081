// A line traced pixel by pixel along a list of points: a bright head runs
// along it and leaves a trail fading from white to the line's colour; on
// closing the line is erased from its start to its end.
#pragma once
#include <cstdint>
#include <vector>

#include "adventure/services.h"

class PolylineTrace : public ScreenObject {
 public:
  static constexpr int32_t kMaxPoints = 4000;
  static constexpr int32_t kMaxTail = 15;

  struct Point {
    int32_t x, y, age;
  };

  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t PointCount() const { return static_cast<int32_t>(points.size()); }
  int32_t LitCount() const;

  ScreenObject* owner = nullptr;  // not owned
  std::vector<Point> points;
  uint16_t ramp[kMaxTail + 1] = {};
  int32_t total = 1;
  int32_t tail = 0;
  int32_t speed = 1;
  int32_t clipTop = 0;  // rows above it are not drawn

 private:
  void Append(int32_t px, int32_t py);
};
