// The resident manager on the Linux machine: nothing else hooks its vectors,
// so Alt-X always finds it safe to leave, and unloading closes and frees only
// the machine's model of DOS's handles and blocks.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>

#include "platform/linux/linux_machine.h"
#include "platform/testing/test_process.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {
namespace {

// fcntl with F_GETFD fails on a closed descriptor and changes nothing on an open one, so two
// results can be compared. The range 0-19 matches the handles TryUnload closes.
std::array<bool, 20> RealDescriptorsOpen() {
  std::array<bool, 20> open{};
  for (int fd = 0; fd < 20; ++fd) open[static_cast<std::size_t>(fd)] = fcntl(fd, F_GETFD) != -1;
  return open;
}

TEST(LinuxMachineTest, ReportsDosFiveWithNothingBusyAndSharesTheBiosData) {
  PcMemory memory;
  InitPcMemory(memory, false);
  LinuxMachine machine(memory);
  TestProcess process;
  ResidentManager manager;
  InitResidentManager(manager, machine, process);
  EXPECT_EQ(manager.dosVersion, 0x0500);
  // For version 5.00 CriticalErrorAddress returns the InDOS address itself, so both reads below
  // look at the same byte.
  EXPECT_EQ(manager.criticalErrorAddress, manager.inDosAddress);
  EXPECT_EQ(machine.ReadByte(manager.inDosAddress), 0);
  EXPECT_EQ(machine.ReadByte(manager.criticalErrorAddress), 0);
  EXPECT_FALSE(manager.sideKickPresent);
  EXPECT_FALSE(manager.dos2Mode);

  // A write through either side must show on the other, so the shift state goes in through
  // PcMemory first and through the machine second.
  memory.SetBios(kBiosShiftState, kShiftAlt);
  EXPECT_EQ(machine.ReadByte({kBiosDataSegment, kBiosShiftState}), kShiftAlt);
  machine.WriteByte({kBiosDataSegment, kBiosShiftState}, kShiftCtrl);
  EXPECT_EQ(memory.Bios(kBiosShiftState), kShiftCtrl);
}

TEST(LinuxMachineTest, UnloadFreesTheModelAndLeavesTheProcessAlone) {
  PcMemory memory;
  InitPcMemory(memory, false);
  LinuxMachine machine(memory);
  TestProcess process;
  ResidentManager manager;
  InitResidentManager(manager, machine, process);
  std::array<bool, 20> realBefore = RealDescriptorsOpen();
  // Without an open handle in the model beforehand, the loop over closed handles would pass even
  // if TryUnload closed none.
  ASSERT_TRUE(machine.HandleOpen(0));
  ASSERT_TRUE(TryUnload(manager, machine));
  for (uint16_t handle = 0; handle < kHandleCount; ++handle) {
    EXPECT_FALSE(machine.HandleOpen(handle));
  }
  EXPECT_FALSE(machine.BlockAllocated(kEnvironmentSegment));
  EXPECT_FALSE(machine.BlockAllocated(kProgramSegment));
  EXPECT_EQ(RealDescriptorsOpen(), realBefore);
  // A vector still pointing at a hook would mean that UnhookAllVectors missed a slot.
  for (int vector = 0; vector < 256; ++vector) {
    uint8_t number = static_cast<uint8_t>(vector);
    EXPECT_EQ(machine.GetVector(number), MachineModel::BiosRoutine(number)) << vector;
  }
}

}  // namespace
}  // namespace tavik::runtime
