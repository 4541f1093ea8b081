/*
 * Switches the process-wide window, input, clock, settings, debug and shell state to a known
 * headless start for the lifetime of one object. That state is shared by the whole process, so two
 * of these objects must not be alive at the same time.
 */
#include "tests/support/headless_program.h"

#include "tests/support/adventure_data.h"

#include "engine/shell/shell.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "adventure/services.h"
#include "screens/services.h"

namespace testsupport {

HeadlessProgram::HeadlessProgram(uint32_t clockStart) {
  plat::UseHeadless(true);
  plat::win::headless::Reset();
  plat::win::headless::SetFrameHistory(1);  // the last frame shown, for the checks
  plat::input::headless::Reset();
  plat::fakeclock::Enable(true);
  plat::fakeclock::Set(clockStart);
  // folder_ is a member, so it exists before this body runs and outlives the destructor's body.
  plat::reg::SetStoreFolder(folder_.path());
  plat::debugcapture::Enable(true);
  SYS_ResetShellState();
  ActiveOpeningMovie = nullptr;
  WriteAdventureData(folder_.path());
}

HeadlessProgram::~HeadlessProgram() {
  SYS_SetIdleHook(nullptr);
  plat::win::headless::Reset();
  plat::input::headless::Reset();
  SYS_ResetShellState();
  plat::fakeclock::Enable(false);
  plat::debugcapture::Enable(false);
}

}  // namespace testsupport
