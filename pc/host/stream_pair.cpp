/*
 * Joins two byte streams in memory through one shared record. A write at one end appends to the
 * other end's queue and calls that end's on_readable before it returns, while a read takes bytes
 * only from the reader's own queue. Each end keeps the record alive by shared_ptr, so either may
 * be destroyed first; the destructor closes, then clears its pointer, and the survivor has no dead
 * object to call.
 */
#include "pc/host/stream_pair.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

struct Shared {
    std::string waiting[2];   // bytes for end i to read
    bool closed[2] = {false, false};
    ByteStream* end[2] = {nullptr, nullptr};
};

class PairEnd final : public ByteStream {
  public:
    PairEnd(std::shared_ptr<Shared> s, int side, std::string name) : s_(std::move(s)), side_(side), name_(std::move(name)) {
        s_->end[side_] = this;
    }
    ~PairEnd() override {
        close();
        s_->end[side_] = nullptr;
    }

    std::string where() const override { return name_; }
    State state() override {
        if (s_->closed[side_]) return State::closed;
        // Bytes sent before the far end closed can still be read: the state stays open until the
        // queue is drained.
        if (s_->closed[1 - side_] && s_->waiting[side_].empty()) return State::closed;
        return State::open;
    }
    std::string error() const override {
        if (s_->closed[side_]) return "closed here";
        return s_->closed[1 - side_] ? "closed the connection" : "";
    }
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        std::string& in = s_->waiting[side_];
        if (s_->closed[side_]) return 0;
        std::size_t k = std::min(n, in.size());
        std::memcpy(dst, in.data(), k);
        in.erase(0, k);
        return k;
    }
    bool write(const std::uint8_t* src, std::size_t n) override {
        if (state() != State::open || s_->closed[1 - side_]) return false;
        s_->waiting[1 - side_].append(reinterpret_cast<const char*>(src), n);
        notify_other();
        return true;
    }
    // Does not block or use the timeout; it only reports whether there is something to read or an
    // end to notice.
    bool wait(int) override { return !s_->waiting[side_].empty() || state() != State::open; }
    void close() override {
        if (s_->closed[side_]) return;
        // Set before the callback, so a handler that looks sees the closed end and a nested
        // close() returns at once.
        s_->closed[side_] = true;
        s_->waiting[side_].clear();
        notify_other();
    }
    bool shares_clock() const override { return true; }

  private:
    void notify_other() {
        ByteStream* other = s_->end[1 - side_];
        if (other && other->on_readable) other->on_readable();
    }

    std::shared_ptr<Shared> s_;
    int side_;
    std::string name_;
};

}  // namespace

StreamPair make_stream_pair(const std::string& name) {
    auto s = std::make_shared<Shared>();
    StreamPair p;
    p.near = std::make_unique<PairEnd>(s, 0, name);
    p.far = std::make_unique<PairEnd>(s, 1, name);
    return p;
}

}  // namespace pc
