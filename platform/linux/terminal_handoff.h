// Handing the terminal to a child program and taking it back.
#pragma once

namespace tavik {

class TerminalHandoff {
 public:
  virtual ~TerminalHandoff() = default;
  // Shows the screen as it stands, then gives the terminal its normal mode
  // with the cursor where the screen's cursor stands.
  virtual void Suspend() = 0;
  // Takes the terminal back; what the child printed stays visible until the
  // program writes over it.
  virtual void Resume() = 0;
};

}  // namespace tavik
