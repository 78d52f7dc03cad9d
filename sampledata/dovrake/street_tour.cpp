// The headless tour of the street: the title, the street turned round,
// the door opening into the hall and its walking figure, the fly-through,
// then a sweep along the street with the trigger held that kills rats,
// with snapshots along the way; it ends with Esc.
#include <cmath>
#include <string>

#include "sampledata/dovrake/street_data.h"

namespace dovrake_data {

namespace {

// A drag with the left button from (x0, y0) to (x1, y1).
std::string drag(int x0, int y0, int x1, int y1) {
    return "mouse " + std::to_string(x0) + " " + std::to_string(y0) + "\nwait 100\npress left\nwait 100\nmouse " +
           std::to_string(x1) + " " + std::to_string(y1) + "\nwait 100\nrelease left\n";
}

}  // namespace

std::string street_tour_script() {
    std::string s = "# The rat game's tour (docs/dovrake-sample-data.md). Run it with\n"
                    "# PC_HOST=headless PC_SCRIPT=street-tour.script ./dovrake\n"
                    "wait 6\nsnap 00-title.png\nwait 1500\n";
    s += "# turn round to look along the street\n" + drag(300, 100, 210, 100) + "wait 100\n" +
         drag(300, 100, 210, 100) + "wait 500\nsnap 01-street.png\n";
    s += "# a step to the door's width, face it and walk up: it opens\n" + drag(210, 100, 210, 97) + "wait 1000\n" +
         drag(190, 100, 100, 100) + "wait 300\nsnap 02-door.png\n" + drag(100, 100, 100, 80) +
         "wait 1500\nsnap 03-door-open.png\n" + drag(100, 100, 100, 60) + "wait 2000\n";
    s += "# in the hall: look round to the pool and its walker\n" + drag(150, 100, 200, 100) +
         "wait 300\nsnap 04-hall.png\nwait 700\nsnap 05-hall-later.png\n";
    s += "# the fly-through, and back to the start\nkey f\nwait 2000\nsnap 06-fly-through.png\nwait 3000\n"
         "snap 07-fly-through-later.png\nkey f\nwait 300\n";
    s += "# turn round, look down with Shift, then fire while sweeping\n" + drag(300, 100, 210, 100) + "wait 100\n" +
         drag(300, 100, 210, 100) + "wait 300\ndown lshift\nwait 50\n" + drag(210, 100, 210, 125) +
         "wait 50\nup lshift\nwait 300\nsnap 08-aim.png\nmouse 210 120\npress right\nwait 50\npress left\n";
    const int marks[5] = {40, 100, 160, 230, 299};
    const char* const names[5] = {"09", "10", "11", "12", "13"};
    for (int k = 0, m = 0; k < 300; ++k) {
        s += "mouse " + std::to_string(210 + int(70 * std::sin(k / 30.0))) + " 120\nwait 50\n";
        if (m < 5 && k == marks[m]) s += std::string("snap ") + names[m++] + "-sweep.png\n";
    }
    s += "release left\nrelease right\nwait 500\nsnap 14-after.png\nkey esc\nwait 300\n";
    return s;
}

}  // namespace dovrake_data
