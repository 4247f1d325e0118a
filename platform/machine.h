// The machine the resident manager hooks: interrupt vectors holding handlers
// that chain to one another, the bytes of memory (the BIOS data area, DOS's
// InDOS and critical-error bytes, other programs' code), the DOS services of
// the program's context (version, DTA, PSP, Ctrl-Break checking) and DOS's
// memory blocks and handle table. Knows nothing of menus or pop-ups.
#pragma once

#include <cstdint>
#include <functional>

namespace tavik {

// A segment:offset address of the PC's first megabyte; 0000:0000 is nil.
struct FarAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;

  bool IsNil() const { return segment == 0 && offset == 0; }
  // The address `bytes` further on in the same segment (the offset wraps).
  FarAddress Plus(int bytes) const { return {segment, static_cast<uint16_t>(offset + bytes)}; }
  uint32_t Linear() const { return ((uint32_t{segment} << 4) + offset) & 0xFFFFF; }
  friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

inline constexpr FarAddress kNil{};

// The registers an interrupt handler is called with and returns, in the order
// a pop-up routine finds them saved on the interrupted program's stack.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  void SetAh(uint8_t value) { ax = static_cast<uint16_t>((ax & 0x00FF) | (value << 8)); }
  void SetAl(uint8_t value) { ax = static_cast<uint16_t>((ax & 0xFF00) | value); }
  friend bool operator==(const Registers&, const Registers&) = default;
};

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
inline constexpr uint16_t kInterruptFlag = 0x0200;

// A routine of the program's own code that a vector can hold. It is entered
// as an interrupt handler: with the caller's registers, which it may change.
using InterruptHandler = std::function<void(Registers&)>;

class Machine {
 public:
  virtual ~Machine() = default;

  // Interrupt vectors (DOS get and set vector, 35h and 25h).
  virtual FarAddress GetVector(uint8_t vector) = 0;
  virtual void SetVector(uint8_t vector, FarAddress handler) = 0;

  // Puts a routine of the program's own code at an address of its own, so
  // that a vector can hold it and other handlers can chain to it.
  virtual FarAddress PlaceHandler(InterruptHandler handler) = 0;
  // Runs the handler at `handler` as an interrupt: with the registers, the
  // flags pushed and popped around it. The handler a vector held before is
  // reached this way by the one that took its place.
  virtual void CallHandler(FarAddress handler, Registers& registers) = 0;
  // Calls a routine of the program's own code with a far call: interrupts
  // stay as they are (a pop-up routine is entered this way).
  virtual void CallFar(FarAddress routine, Registers& registers) = 0;
  void Interrupt(uint8_t vector, Registers& registers) {
    CallHandler(GetVector(vector), registers);
  }

  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;
  virtual bool InterruptsEnabled() const = 0;

  // Bytes anywhere in the first megabyte: the BIOS data area (shift state at
  // 0040:0017), DOS's InDOS byte, another program's code.
  virtual uint8_t ReadByte(FarAddress address) = 0;
  virtual void WriteByte(FarAddress address, uint8_t value) = 0;
  // `bytes` of the program's own data that other programs may read and change
  // through a far address (records that copies of the runtime share).
  virtual FarAddress ReserveData(uint16_t bytes) = 0;

  // Keyboard port 60h, the acknowledge bit of port 61h, the interrupt controller at 20h.
  virtual uint8_t InPort(uint16_t port) = 0;
  virtual void OutPort(uint16_t port, uint8_t value) = 0;

  // DOS: version (30h) as major * 256 + minor, DOS 3.30 giving 0x031E; the
  // address of the InDOS byte (34h).
  virtual uint16_t DosVersion() = 0;
  virtual FarAddress InDosAddress() = 0;
  // The program's context: disk transfer address (2Fh, 1Ah), current PSP
  // (51h, 50h), Ctrl-Break checking (33h).
  virtual FarAddress GetDta() = 0;
  virtual void SetDta(FarAddress dta) = 0;
  virtual uint16_t GetPsp() = 0;
  virtual void SetPsp(uint16_t segment) = 0;
  virtual bool CtrlBreakChecking() = 0;
  virtual void SetCtrlBreakChecking(bool on) = 0;
  // The handle table of the current process (close, 3Eh) and DOS's memory
  // blocks (free, 49h); each returns 0 or a DOS error code.
  virtual int CloseHandle(uint16_t handle) = 0;
  virtual int FreeMemory(uint16_t segment) = 0;
  // The segment that holds the top of the program's heap.
  virtual uint16_t TopOfHeap() = 0;
  // DOS keep process (31h): the program ends and its first `paragraphs` of
  // memory stay, with its hooks, until the machine goes down. Returns only
  // when DOS refused.
  virtual void KeepProcess(uint16_t paragraphs, uint8_t exitCode) = 0;

  // A pop-up routine takes the screen and the keyboard from the interrupted
  // program, and gives them back. On the PC the screen is the video memory
  // already and there is nothing to do; a machine whose screen lives
  // elsewhere fills the video memory and the BIOS cursor here, and shows the
  // program's own screen again afterwards.
  virtual void PopupStarting() {}
  virtual void PopupEnded() {}

  uint16_t ReadWord(FarAddress address) {
    return static_cast<uint16_t>(ReadByte(address) | (ReadByte(address.Plus(1)) << 8));
  }
  void WriteWord(FarAddress address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value & 0xFF));
    WriteByte(address.Plus(1), static_cast<uint8_t>(value >> 8));
  }
  // A far pointer as stored in memory: offset first, then segment.
  FarAddress ReadFar(FarAddress address) { return {ReadWord(address.Plus(2)), ReadWord(address)}; }
  void WriteFar(FarAddress address, FarAddress value) {
    WriteWord(address, value.offset);
    WriteWord(address.Plus(2), value.segment);
  }
};

// Offsets in a program segment prefix.
inline constexpr uint16_t kPspTopOfMemory = 0x02;
inline constexpr uint16_t kPspEnvironment = 0x2C;
inline constexpr uint16_t kPspDefaultDta = 0x80;

inline constexpr uint16_t kBiosDataSegment = 0x0040;

}  // namespace tavik
