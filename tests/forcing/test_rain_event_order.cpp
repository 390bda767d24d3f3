// The events of a long-term run's rain file, through the program: each one that starts within
// the run rains whole, one that starts as the one before ends included, and a file whose events
// could not all run is refused at start-up naming both events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_copy.h"

namespace {

const std::vector<std::string> kFiles = {"longterm.prj", "small.msk", "small.ele",
                                         "weather.qta",  "rain.gag",  "alb.map",
                                         "k.map",        "hc.map",    "phi.map",
                                         "thi.map",      "lam.map",   "thr.map"};

// The example's first event: 8 mm from 12:00 to 13:00 on 2 June, then `last` mm to 15:00.
std::string first_event(const std::string& last = "0.0") {
    return "EVENT \"first\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\n"
           "GAGES 2004 6 2 12 0 0.0\nGAGES 2004 6 2 13 0 8.0\nGAGES 2004 6 2 15 0 " +
           last + "\n";
}

// A second event of 6 mm over its first hour, starting on 2004/06/`day` at `hour`:00.
std::string second_event(int day, int hour) {
    const std::string d = "2004 6 " + std::to_string(day) + " ";
    return "EVENT \"second\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\n"
           "GAGES " + d + std::to_string(hour) + " 0 0.0\n"
           "GAGES " + d + std::to_string(hour + 1) + " 0 6.0\n"
           "GAGES " + d + std::to_string(hour + 3) + " 0 0.0\n";
}

struct rain_case {
    const char* name;
    std::string rain;       // the rain file; empty: the example's own
    // START_TIME on 2 June when not empty (START_DATE 2004 6 2); "-": neither card, the run
    // starts at the weather's first hour, 1 June 0:00
    std::string start_time;
    double precip;          // m3 over the 13 cells of 900 m2; < 0: refused
    std::string line;       // a line the screen holds
};

} // namespace

TEST(RainEventOrder, EveryEventThatStartsWithinTheRunRains) {
    // 8 mm and 6 mm over 11,700 m2 are 93.60 and 70.20 m3.
    const std::vector<rain_case> cases = {
        {"the example: 6 June", "", "", 163.80, "reading precip. data for event   2"},
        {"second at the first's last record", first_event() + second_event(2, 15), "", 163.80,
         "reading precip. data for event   2"},
        // The first event's last period rains 4 mm up to the second's start: none of it lost.
        {"first still raining at the second's start", first_event("4.0") + second_event(2, 15),
         "", 210.60, "reading precip. data for event   2"},
        {"overlapping", first_event() + second_event(2, 13), "", -1.0,
         "Error: rain file rain.gag: event 2 starts on 2004/06/02 13:00, before event 1 ends on "
         "2004/06/02 15:00 (its last record); an event may start at the last record of the one "
         "before it, not earlier.\n"},
        {"same start", first_event() + second_event(2, 12), "", -1.0,
         "Error: rain file rain.gag: events 1 and 2 both start on 2004/06/02 12:00; each event "
         "needs a start of its own.\n"},
        {"out of date order", first_event() + second_event(1, 6), "", -1.0,
         "Error: rain file rain.gag: event 2 starts on 2004/06/01 06:00, before event 1, which "
         "starts on 2004/06/02 12:00; the events must be in date order.\n"},
        {"START_DATE inside the first event", "", "13 0", 70.20,
         "START_DATE 2004 06 02 13:00 falls inside rain event 1 (2004/06/02 12:00 to "
         "2004/06/02 15:00): that event is skipped.\n"},
        {"START_DATE at the first event's start", "", "12 0", 163.80,
         "reading precip. data for event   2"},
        {"an event before the weather's first hour",
         "EVENT \"early\"\nNRGAG 1\nNRPDS 2\nCOORD 60 75\nGAGES 2004 5 31 23 0 0.0\n"
         "GAGES 2004 6 1 1 0 5.0\n" + first_event(),
         "-", -1.0,
         "Error: rain event 1 of the file rain.gag starts on 2004/05/31 23:00, before the run's "
         "start on 2004/06/01 00:00 (the first\nhour of the weather file); give a START_DATE to "
         "start the run after it.\n"},
    };
    for (const rain_case& c : cases) {
        SCOPED_TRACE(c.name);
        example_test::example_copy lt("long_term_soil", kFiles);
        // A week holds both storms of every case.
        lt.set_card("longterm.prj", "TOT_TIME", "TOT_TIME 10080");
        if (!c.rain.empty()) korve_test::write_file(lt.file("rain.gag"), c.rain);
        if (c.start_time == "-") {
            std::string prj = lt.read("longterm.prj");
            for (const std::string card : {"START_DATE", "START_TIME"})
                prj.erase(prj.find(card), prj.find('\n', prj.find(card)) + 1 - prj.find(card));
            korve_test::write_file(lt.file("longterm.prj"), prj);
        } else if (!c.start_time.empty()) {
            lt.set_card("longterm.prj", "START_DATE", "START_DATE 2004 6 2");
            lt.set_card("longterm.prj", "START_TIME", "START_TIME " + c.start_time);
        }
        std::string screen;
        const int status = lt.in_folder("longterm.prj", &screen);
        EXPECT_NE(screen.find(c.line), std::string::npos) << screen.substr(0, 3000);
        EXPECT_EQ(screen.find("falls inside") != std::string::npos,
                  std::string(c.line).find("falls inside") != std::string::npos);
        if (c.precip < 0.0) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(screen.find("Running...."), std::string::npos); // stopped at start-up
            continue;
        }
        ASSERT_EQ(status, 0) << screen.substr(0, 3000);
        const std::string sum = lt.read("longterm.sum");
        EXPECT_NEAR(example_test::number_after(sum, "Total amount of precip="), c.precip, 0.005);
        // Each event that ran has its report; one that follows on the last one's rain finds
        // that event unfinished and writes its report first.
        const bool skipped = c.start_time == "13 0";
        EXPECT_EQ(sum.find("SIMULATION SUMMARY- EVENT 1\n") != std::string::npos, !skipped);
        EXPECT_NE(sum.find("SIMULATION SUMMARY- EVENT 2\n"), std::string::npos);
    }
}
