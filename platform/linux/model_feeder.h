// Feeds help mode's model of the hosted program's screen on a thread of its
// own, so that the program's output goes on to the terminal without waiting
// for the model: the model may lag behind the terminal while the program
// writes, and is caught up before anything reads it (a pop-up, a resize,
// whether the screen is mid-sequence). The lag is bounded: past a few
// megabytes of output not yet modelled, the host waits for the model.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/linux/child_screen.h"

namespace tavik {

class ModelFeeder {
 public:
  explicit ModelFeeder(std::unique_ptr<ChildScreen> model);
  ~ModelFeeder();
  ModelFeeder(const ModelFeeder&) = delete;
  ModelFeeder& operator=(const ModelFeeder&) = delete;

  // Output the model is to be fed, in order; gathered into larger chunks
  // (a pty gives a few kilobytes a read) so that the thread is woken less.
  void Post(std::string_view bytes);
  // Hands on what has been gathered (the host has read all there was).
  void Flush();
  // The model, once it has been fed everything posted.
  ChildScreen& CaughtUp();

 private:
  void Feed();

  std::unique_ptr<ChildScreen> model_;
  std::string gathered_;  // posted, not yet handed to the thread (the host's own)
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  std::size_t waitingBytes_ = 0;
  bool feeding_ = false;  // the thread is feeding a chunk
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavik
