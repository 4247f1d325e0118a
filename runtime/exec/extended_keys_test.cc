// Extended keys: the mapping to internal key codes, and Alt-X asking the
// resident manager whether the program may leave.
#include "runtime/exec/extended_keys.h"

#include "platform/testing/simulated_pc.h"
#include "runtime/core/runtime_fixture.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {
namespace {

// Plays extended keys on the simulated keyboard and checks what is left in keyCode. The mapping
// tests read the leading 0 themselves, as the handler expects it in keyCode with the scan code
// still waiting. The Alt-X test calls LeaveCommand directly, first with a vector held and then
// with it given back.
class ExtendedKeyTest : public RuntimeFixture {};

TEST_F(ExtendedKeyTest, ScanCodesBecomeKeyCodes) {
  struct MapCase {
    uint8_t scan;
    uint8_t keyCode;
  } cases[] = {{scan::kHome, kKeyTopMenu},    {scan::kAltR, kKeyReadFile},
               {scan::kUp, kKeyLineUp},       {scan::kDown, kKeyLineDown},
               {scan::kPageUp, kKeyPageUp},   {scan::kPageDown, kKeyPageDown},
               {scan::kLeft, kKeyDeleteLeft}, {scan::kF7, 'A'},
               {scan::kRight, 'M'},           {scan::kDelete, 'S'}};
  // F7, Right and Delete have no case of their own, so their scan codes stay and equal the letters
  // A, M and S.
  for (const MapCase& c : cases) {
    pc.keyboard.Extended(c.scan);
    state.keyCode = pc.keyboard.ReadKey();
    HandleExtendedKey(state, platform);
    EXPECT_EQ(state.keyCode, c.keyCode) << int{c.scan};
  }
  state.keyCode = 'Q';
  pc.keyboard.Type("z");
  HandleExtendedKey(state, platform);
  EXPECT_EQ(state.keyCode, 'Q') << "only the 0 of an extended key is acted on";
}

TEST_F(ExtendedKeyTest, AltSAndAltDAreMenuModeOnly) {
  state.menuMode = false;
  for (uint8_t scan : {scan::kAltS, scan::kAltD}) {
    pc.keyboard.Extended(scan);
    state.keyCode = pc.keyboard.ReadKey();
    HandleExtendedKey(state, platform);
    // A prompt that had opened would have replaced the scan code with its ending key.
    EXPECT_EQ(state.keyCode, scan);
  }
  EXPECT_TRUE(pc.interpreter->Runs().empty());
}

TEST_F(ExtendedKeyTest, AltXWaitsWhileALaterProgramHoldsAVector) {
  // This second PC only carries the interrupt vectors; screen, bell and clock are still those of
  // pc.
  SimulatedPc machine;
  ResidentManager manager;
  InitResidentManager(manager, machine, platform.process);
  state.resident = &manager;
  state.machine = &machine;
  machine.HookLikeLaterProgram(0x08);

  LeaveCommand(state, platform);
  EXPECT_EQ(state.keyCode, kKeyEsc);
  EXPECT_EQ(Row(25), "Not safe to unload TAVIK right now");
  EXPECT_EQ(pc.memory.bellCount, 1u);
  EXPECT_EQ(pc.clock.Delays(), (std::vector<int>{3000}));

  // With the vector back the same call reaches Exit(0).
  machine.PutBack(0x08);
  EXPECT_EQ(ExitCodeOf([&] { LeaveCommand(state, platform); }), 0);
}

}  // namespace
}  // namespace tavik::runtime
