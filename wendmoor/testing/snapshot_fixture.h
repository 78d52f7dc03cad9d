// Snapshots of a scenario run: each is taken the first time its moment
// comes, with the park view moved where it shows it (and put back after).
// They go into PC_SNAP_DIR, or beside the tests in a directory of the
// scenario's name.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/video/screen.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor::test {

struct Snapshot {
    std::string name;
    std::function<bool()> moment;
    int column = -1, row = -1;  // the view's first column and row, -1 as it is
};

class ScenarioSnapshots {
public:
    ScenarioSnapshots(const std::string& scenario, std::vector<Snapshot> shots)
        : shots_(std::move(shots)), taken_(shots_.size(), false) {
        const char* env = std::getenv("PC_SNAP_DIR");
        dir_ = env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / scenario;
        std::filesystem::create_directories(dir_);
    }

    // Once a frame, from inside the park view's frame. A view moved in one
    // frame is drawn in the next and shown by the one after. The shots are
    // taken in the order their moments come.
    void frame() {
        PlayerView& view = sim().view;
        if (wait_ == 0) {
            next_ = shots_.size();
            for (std::size_t i = 0; i < shots_.size() && next_ == shots_.size(); ++i)
                if (!taken_[i] && shots_[i].moment()) next_ = i;
            if (next_ >= shots_.size()) return;
            const Snapshot& s = shots_[next_];
            saved_column_ = view.view_origin_column;
            saved_row_ = view.view_origin_row;
            if (s.column >= 0) view.view_origin_column = std::int16_t(s.column);
            if (s.row >= 0) view.view_origin_row = std::int16_t(s.row);
            sim().redraw_flag = 1;
            wait_ = 2;
            return;
        }
        if (--wait_ > 0) return;
        const Snapshot& s = shots_[next_];
        EXPECT_TRUE(pc::write_png(pc::capture_screen(), (dir_ / s.name).string())) << s.name;
        written_.push_back(s.name);
        view.view_origin_column = saved_column_;
        view.view_origin_row = saved_row_;
        sim().redraw_flag = 1;
        taken_[next_] = true;
    }

    const std::vector<std::string>& written() const { return written_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::vector<Snapshot> shots_;
    std::filesystem::path dir_;
    std::vector<bool> taken_;
    std::vector<std::string> written_;
    std::size_t next_ = 0;
    int wait_ = 0;
    std::int16_t saved_column_ = 0, saved_row_ = 0;
};

}  // namespace wendmoor::test
