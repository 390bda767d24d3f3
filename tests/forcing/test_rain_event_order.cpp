// The events of a long-term run's rain file, through the program: each one that starts within
// the run rains whole, one that starts as the one before ends included, each event's report
// holding its own rain, and a file whose events could not all run is refused at start-up
// naming both events; events the run never reaches are not checked. A land-management run
// takes its one event as if it stood alone in the file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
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

namespace {

// An event of one gage at the example's gage point from `from` to `to` (year 2004), `mm` of
// rain over its first hour and `after` mm over the rest ("" when it has two records).
std::string event(const std::string& title, const std::string& from, const std::string& hour2,
                  double mm, const std::string& to = "", double after = 0.0) {
    char v[64];
    std::string text = "EVENT \"" + title + "\"\nNRGAG 1\nNRPDS " + (to.empty() ? "2" : "3") +
                       "\nCOORD 60 75\nGAGES 2004 " + from + " 0.0\n";
    std::snprintf(v, sizeof v, "%.1f", mm);
    text += "GAGES 2004 " + hour2 + " " + v + "\n";
    if (!to.empty()) {
        std::snprintf(v, sizeof v, "%.1f", after);
        text += "GAGES 2004 " + to + " " + v + "\n";
    }
    return text;
}

// The figure after `label` in each event report of a summary, in report order.
std::vector<double> per_event(const std::string& sum, const std::string& label) {
    std::vector<double> values;
    const std::string head = "SIMULATION SUMMARY- EVENT";
    for (size_t at = sum.find(head); at != std::string::npos;) {
        const size_t next = sum.find(head, at + head.size());
        values.push_back(example_test::number_after(
            sum.substr(at, next == std::string::npos ? next : next - at), label));
        at = next;
    }
    return values;
}

// The program in the copy's folder on `project`, stopped after a minute: a run that does not
// end fails the test instead of holding it. Exit status, -1 when it did not exit by itself.
int run_with_limit(const example_test::example_copy& copy, const std::string& project,
                   std::string* screen) {
    int raw = -1;
    *screen = korve_test::run_program(
        "cd " + copy.folder() + " && timeout 60 " + KORVE_BINARY + " " + project, &raw);
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status == 124 ? -1 : status;
}

} // namespace

TEST(RainEventOrder, OnlyTheEventsTheRunReachesAreChecked) {
    // The example's run: START_DATE 1 June, ten days; its two June events rain 93.60 and
    // 70.20 m3.
    const std::string june = event("first", "6 2 12 0", "6 2 13 0", 8.0, "6 2 15 0") +
                             event("second", "6 6 6 0", "6 6 7 0", 6.0, "6 6 9 0");
    struct reach_case {
        const char* name;
        std::string rain;
        std::string start; // START_DATE and START_TIME words, "" for the example's
        double precip;     // m3; < 0: refused
        std::string line;  // a line the screen holds
    };
    const std::vector<reach_case> cases = {
        {"May events in reverse order before the start",
         event("late May", "5 20 6 0", "5 20 7 0", 5.0) +
             event("early May", "5 10 6 0", "5 10 7 0", 5.0) + june,
         "", 163.80, "reading precip. data for event   3"},
        {"May events overlapping before the start",
         event("May", "5 10 6 0", "5 10 7 0", 5.0, "5 10 12 0") +
             event("May again", "5 10 8 0", "5 10 9 0", 5.0) + june,
         "", 163.80, "reading precip. data for event   4"},
        // The run starts inside the first event, which it skips: the second may overlap it.
        {"an event overlapping the one the run starts in",
         event("first", "6 2 12 0", "6 2 13 0", 8.0, "6 2 15 0") +
             event("second", "6 2 14 0", "6 2 15 0", 6.0),
         "2004 6 2|13 0", 70.20, "falls inside rain event 1"},
        {"events out of order after the run's end",
         june + event("late", "6 20 6 0", "6 20 7 0", 5.0) +
             event("earlier", "6 15 6 0", "6 15 7 0", 5.0),
         "", 163.80, "reading precip. data for event   2"},
        // Refused as before: the first June event starts inside the run's period and its
        // last record lies after the second's start.
        {"an overlap inside the period",
         event("first", "6 2 12 0", "6 2 13 0", 8.0, "6 2 15 0") +
             event("second", "6 2 14 0", "6 2 15 0", 6.0),
         "", -1.0,
         "Error: rain file rain.gag: event 2 starts on 2004/06/02 14:00, before event 1 ends on "
         "2004/06/02 15:00 (its last record); an event may start at the last record of the one "
         "before it, not earlier.\n"},
        {"the last event that starts inside the period, out of order",
         june + event("back", "6 4 6 0", "6 4 7 0", 5.0), "", -1.0,
         "Error: rain file rain.gag: event 3 starts on 2004/06/04 06:00, before event 2, which "
         "starts on 2004/06/06 06:00; the events must be in date order.\n"},
    };
    for (const reach_case& c : cases) {
        SCOPED_TRACE(c.name);
        example_test::example_copy lt("long_term_soil", kFiles);
        korve_test::write_file(lt.file("rain.gag"), c.rain);
        if (!c.start.empty()) {
            const size_t bar = c.start.find('|');
            lt.set_card("longterm.prj", "START_DATE", "START_DATE " + c.start.substr(0, bar));
            lt.set_card("longterm.prj", "START_TIME", "START_TIME " + c.start.substr(bar + 1));
        }
        std::string screen;
        const int status = run_with_limit(lt, "longterm.prj", &screen);
        EXPECT_NE(screen.find(c.line), std::string::npos) << screen.substr(0, 3000);
        if (c.precip < 0.0) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(screen.find("Running...."), std::string::npos); // stopped at start-up
            continue;
        }
        ASSERT_EQ(status, 0) << screen.substr(0, 3000);
        EXPECT_NEAR(example_test::number_after(lt.read("longterm.sum"), "Total amount of precip="),
                    c.precip, 0.005);
    }
}

TEST(RainEventOrder, FollowOnEventReportsHoldTheirOwnRain) {
    // Each event's report against the hand figures of its own rain over the watershed: the
    // overland step that ends on the record an event starts at is the event before's.
    struct follow_case {
        const char* name;
        const char* example;
        std::string rain;
        std::vector<double> volumes; // m3, the last events' reports, in order
        std::vector<int> steps;      // the same events' steps with rain
        double total;                // m3, the run's precipitation
    };
    const std::vector<follow_case> cases = {
        // 8 and 4 mm over 11,700 m2, then 6 mm: two hours of 10 s steps each.
        {"two events",
         "long_term_soil",
         event("first", "6 2 12 0", "6 2 13 0", 8.0, "6 2 14 0", 4.0) +
             event("second", "6 2 14 0", "6 2 15 0", 6.0, "6 2 16 0"),
         {140.4, 70.2},
         {720, 720},
         210.60},
        {"three one-hour events end to end",
         "long_term_soil",
         event("a", "6 2 12 0", "6 2 13 0", 3.0) + event("b", "6 2 13 0", "6 2 14 0", 3.0) +
             event("c", "6 2 14 0", "6 2 15 0", 3.0),
         {35.1, 35.1, 35.1},
         {360, 360, 360},
         105.30},
        // The April storm and 6 mm over the six hours from its last record, on a 60 s step:
        // the figures of the same two events a minute apart.
        {"a storm on snow country", "mountain_snow", "", {35156.3, 11718.7}, {720, 360}, -1.0},
    };
    for (const follow_case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool snow = std::string(c.example) == "mountain_snow";
        const std::vector<std::string> files =
            snow ? std::vector<std::string>{"mountain.prj", "mountain.msk", "mountain.ele",
                                            "weather.qta",  "storms.gag",   "bands.txt",
                                            "alb.map",      "k.map",        "hc.map",
                                            "phi.map",      "thi.map",      "lam.map",
                                            "thr.map"}
                 : kFiles;
        example_test::example_copy copy(c.example, files);
        const std::string prj = snow ? "mountain.prj" : "longterm.prj";
        const std::string sum_file = snow ? "mountain.sum" : "longterm.sum";
        if (snow) {
            std::string storms = copy.read("storms.gag");
            storms.insert(storms.find("EVENT \"May"),
                          "EVENT \"April shower\"\nNRGAG 1\nNRPDS 2\nCOORD 625 1000\n"
                          "GAGES 2005 4 12 18 0 0.0\nGAGES 2005 4 13 0 0 6.0\n");
            korve_test::write_file(copy.file("storms.gag"), storms);
        } else {
            korve_test::write_file(copy.file("rain.gag"), c.rain);
        }
        std::string screen;
        ASSERT_EQ(run_with_limit(copy, prj, &screen), 0) << screen.substr(0, 3000);
        const std::string sum = copy.read(sum_file);
        const std::vector<double> volumes = per_event(sum, "volume of rainfall to overland:");
        const std::vector<double> steps = per_event(sum, "number of timesteps with rain:");
        const std::vector<double> errors = per_event(sum, "mass conservation error:");
        ASSERT_GE(volumes.size(), c.volumes.size());
        // The events of interest are the last of the run but for the mountain's May event.
        const size_t first = volumes.size() - c.volumes.size() - (snow ? 1 : 0);
        for (size_t e = 0; e < c.volumes.size(); ++e) {
            // The figures as printed, to their one decimal.
            EXPECT_NEAR(volumes[first + e], c.volumes[e], 1e-6) << "event " << first + e + 1;
            EXPECT_EQ(steps[first + e], c.steps[e]) << "event " << first + e + 1;
        }
        for (double error : errors) {
            EXPECT_LE(std::fabs(error), 1e-4);
        }
        if (c.total > 0.0) {
            EXPECT_NEAR(example_test::number_after(sum, "Total amount of precip="), c.total, 0.005);
        }
    }
}

TEST(RainEventOrder, TpxRunTakesItsEventAlone) {
    // The vee catchment's storm as a land-management event, alone in its rain file and with
    // other events before or after it: the same run, ended in its own time.
    const std::vector<std::string> vee_files = {"vee.prj", "vee.msk", "vee.ele", "vee.gag"};
    const std::string tpx = "QUIET\nTPX\nBRUK bruk.txt\n";
    auto vee_event = [](const std::string& title, const std::string& day, int hour) {
        const std::string d = "GAGES 2004 6 " + day + " ";
        return "EVENT \"" + title + "\"\nNRGAG 2\nNRPDS 3\nCOORD 60 220\nCOORD 200 80\n" + d +
               std::to_string(hour) + " 0 0.0 0.0\n" + d + std::to_string(hour) + " 30 5.0 5.0\n" +
               d + std::to_string(hour + 1) + " 0 1.0 1.0\n";
    };
    struct run_out {
        int status;
        std::string otl, sum, screen;
    };
    auto run = [&](const std::string& rain_before, const std::string& rain_after, int event) {
        example_test::example_copy vee("vee_catchment", vee_files);
        std::filesystem::create_directories(vee.file("exchange"));
        korve_test::write_file(vee.file("vee.gag"), rain_before + vee.read("vee.gag") + rain_after);
        korve_test::write_file(vee.file("vee.prj"), vee.read("vee.prj") + tpx + "TPX_EVENT_NUM " +
                                                        std::to_string(event) + "\n");
        run_out r;
        r.status = run_with_limit(vee, "vee.prj", &r.screen);
        r.otl = vee.exists("vee.otl") ? vee.read("vee.otl") : "";
        r.sum = vee.exists("vee.sum") ? vee.read("vee.sum") : "";
        return r;
    };
    const run_out alone = run("", "", 1);
    ASSERT_EQ(alone.status, 0) << alone.screen;
    struct tpx_case {
        const char* name;
        std::string before, after;
        int event;
    };
    const std::vector<tpx_case> cases = {
        {"the next day after it", "", vee_event("next day", "19", 15), 1},
        {"one following on it", "", vee_event("follows on", "18", 16), 1},
        {"an earlier one after it", "", vee_event("earlier", "17", 9), 1},
        {"one before it", vee_event("day before", "17", 9), "", 2},
        {"one before it dated after", vee_event("later", "20", 9), "", 2},
    };
    for (const tpx_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_out r = run(c.before, c.after, c.event);
        ASSERT_EQ(r.status, 0) << r.screen.substr(0, 3000);
        // The hydrograph, the event report and the run's balance, to the byte.
        EXPECT_EQ(r.otl, alone.otl);
        EXPECT_EQ(r.sum, alone.sum);
    }
}

TEST(RainEventOrder, TpxRunWithLongTermChecksNoOrder) {
    // The long-term example's two events in reverse order (6 June, then 2 June) under the
    // land-management coupling: each chosen event runs whole, and the list names both.
    const std::string rain = event("second", "6 6 6 0", "6 6 7 0", 6.0, "6 6 9 0") +
                             event("first", "6 2 12 0", "6 2 13 0", 8.0, "6 2 15 0");
    for (const auto& [num, precip] :
         std::vector<std::pair<int, double>>{{1, 70.20}, {2, 93.60}, {0, -1.0}}) {
        SCOPED_TRACE(num);
        example_test::example_copy lt("long_term_soil", kFiles);
        std::filesystem::create_directories(lt.file("exchange"));
        korve_test::write_file(lt.file("rain.gag"), rain);
        korve_test::write_file(lt.file("longterm.prj"),
                               lt.read("longterm.prj") + "QUIET\nTPX\nBRUK bruk.txt\n" +
                                   "TPX_EVENT_NUM " + std::to_string(num) + "\n");
        std::string screen;
        ASSERT_EQ(run_with_limit(lt, "longterm.prj", &screen), 0) << screen.substr(0, 3000);
        EXPECT_EQ(screen.find("date order"), std::string::npos);
        if (precip < 0.0) {
            EXPECT_EQ(lt.read("exchange/TPX_PRECIP.SUM"),
                      "2\n2004  6  6  6  0\n2004  6  2 12  0\n");
            continue;
        }
        EXPECT_NEAR(example_test::number_after(lt.read("longterm.sum"), "Total amount of precip="),
                    precip, 0.005);
        EXPECT_NE(screen.find("End of TPX event " + std::to_string(num) + "\n"), std::string::npos);
    }
}
