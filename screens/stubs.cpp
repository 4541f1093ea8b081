// Stand-ins for the adventure screens' registrations until the screens are
// built: nothing is ever open.
#include "screens/services.h"

#include "adventure/objects/screen_object.h"

ScreenObject* OpeningMovieScreen;
ScreenObject* OpenResultScreen;

namespace {

// Stand-in until the result screen is built: it registers itself, shows
// nothing and closes on its first update, so the battle end goes on.
class BattleResultScreen final : public ScreenObject {
 public:
  void Init(const ObjectParams*) override { OpenResultScreen = this; }
  void Update() override { Kill(); }
  void BeginClose() override { Kill(); }
  void Term() override {
    if (OpenResultScreen == this) OpenResultScreen = nullptr;
  }
};

}  // namespace

ScreenObject* NewBattleResultScreen() { return new BattleResultScreen(); }
