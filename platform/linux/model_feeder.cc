// The hosted screen's model fed on a thread of its own.
#include "platform/linux/model_feeder.h"

namespace tavik {

namespace {
// Output not yet modelled past which the host waits for the model.
constexpr std::size_t kMostWaitingBytes = 4 << 20;
// Output gathered before it is handed to the thread.
constexpr std::size_t kChunkBytes = 64 << 10;
}  // namespace

ModelFeeder::ModelFeeder(std::unique_ptr<ChildScreen> model)
    : model_(std::move(model)), thread_([this] { Feed(); }) {}

ModelFeeder::~ModelFeeder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ModelFeeder::Post(std::string_view bytes) {
  gathered_ += bytes;
  if (gathered_.size() >= kChunkBytes) Flush();
}

void ModelFeeder::Flush() {
  if (gathered_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return waitingBytes_ < kMostWaitingBytes; });
  waitingBytes_ += gathered_.size();
  waiting_.push_back(std::move(gathered_));
  gathered_.clear();
  lock.unlock();
  changed_.notify_all();
}

ChildScreen& ModelFeeder::CaughtUp() {
  Flush();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !feeding_; });
  return *model_;
}

void ModelFeeder::Feed() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, with nothing left to feed
    std::string chunk = std::move(waiting_.front());
    waiting_.pop_front();
    feeding_ = true;
    lock.unlock();
    model_->Feed(chunk);
    lock.lock();
    waitingBytes_ -= chunk.size();
    feeding_ = false;
    changed_.notify_all();
  }
}

}  // namespace tavik
