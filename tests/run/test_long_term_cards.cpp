// The weather, snow and frozen-ground cards count in long-term runs only. An event run given one
// of them, alone, either ignores it or refuses it at start-up with an Error line: it never
// touches the arrays only long-term runs make (a signal would say it did).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "example_copy.h"

namespace {

const std::vector<std::string> kVeeFiles = {"vee.prj", "vee.msk", "vee.ele", "vee.gag"};

// The vee catchment's event run, cut short, with `card` added.
int event_run_with(const std::string& card, std::string* screen) {
    example_test::example_copy vee("vee_catchment", kVeeFiles);
    vee.set_card("vee.prj", "TOT_TIME", "TOT_TIME 5");
    // A map of the project's grid for the cards that name one.
    korve_test::write_file(vee.file("grid.map"), korve_test::read_file(vee.file("vee.ele")));
    korve_test::write_file(vee.file("vee.prj"), vee.read("vee.prj") + card + "\n");
    return vee.in_folder("vee.prj", screen);
}

} // namespace

TEST(LongTermCards, AnEventRunIgnoresOrRefusesEachOneAlone) {
    const std::vector<std::string> cards = {
        "HMET_SURFAWAYS w.txt", "HMET_SAMSON w.txt", "HMET_QTA w.txt", "HMET_ASCII w.txt",
        "HMET_ASCII_PET", "HMET_ELEV_GAGE 100", "HMET_XCOORD_GAGE 1", "HMET_YCOORD_GAGE 1",
        "HMET_OROG_GAGES o.txt", "OROGVAR_HMET", "HMET_LAPSE_RATE 0.006", "YES_DALR_FLAG 0.006",
        "VEG_TRANS_MIN 0.4", "ET_CALC_PENMAN", "ET_CALC_DEARDORFF", "ALBEDO grid.map",
        "VHEIGHT grid.map", "TCOEFF grid.map", "CANOPY grid.map", "WILTING_POINT grid.map",
        "SEASONAL_RS", "SEASONAL_RS_SPRING 4", "SEASONAL_RS_FALL 10",
        "SEASONAL_RS_SUMMER_START 6", "SEASONAL_RS_SUMMER_END 8", "LATITUDE 40",
        "LONGITUDE 105", "GMT -7", "NWSRFS_SNOW", "NWSRFS_SNOW_W_RAD", "EB_SNOW", "HY_SNOW",
        "REB_SNOW", "SNOW_CANOPY_INTERCEPT", "SNAP_RETENTION", "SNAP_SNOW_DEPTH",
        "SNOW_NO_INFILTRATE", "SNOW_CALIBRATE", "NWSRFS_RETENTION", "MULTIPLE_MELT_WAVES",
        "TOBUS_WAVES", "NWSRFS_MF_MAX 1.2", "NWSRFS_MF_MIN 0.1", "NWSRFS_FR_USE 0.1",
        "NWSRFS_SCF 1.1", "NWSRFS_TIPM 0.2", "NWSRFS_NMF 0.2", "NWSRFS_FUA 0.18",
        "NWSRFS_PLWHC 0.05", "NWSRFS_MF_CONSTANT 1", "NWSRFS_ELEV_SNOW bands.txt",
        "SNOW_TEMP_BASE 0", "SNOW_PXTEMP 0", "INIT_SWE_DEPTH 0.05", "INIT_SWE_DEPTH grid.map",
        "INIT_SWE_DEPTH missing.map", "CFGI", "CFGI_INDEX 83", "CFGI_K 0.5", "GTFSM",
        "PERMAFROST_GIPL gipl.txt", "MULTI_LAYER_INFIL_GIPL gipl.txt", "GIPL_TIMESTEP 60",
        "OUT_GIPL_TEMP gipl.out", "ROUTE_LAT_SNOW", "SNOW_SWE_FILE swe", "SNOW_SD_FILE sd",
        "SNOW_TEMP st"};
    const std::string ignored =
        "INIT_SWE_DEPTH is ignored: the snow cards count in long-term runs only\n";
    // The runs are separate programs: a few at a time.
    std::vector<int> statuses(cards.size(), -2);
    std::vector<std::string> screens(cards.size());
    std::vector<std::thread> team;
    constexpr size_t kAtOnce = 4;
    for (size_t t = 0; t < kAtOnce; ++t)
        team.emplace_back([&, t] {
            for (size_t k = t; k < cards.size(); k += kAtOnce)
                statuses[k] = event_run_with(cards[k], &screens[k]);
        });
    for (std::thread& member : team)
        member.join();
    for (size_t k = 0; k < cards.size(); ++k) {
        const std::string& card = cards[k];
        const std::string& screen = screens[k];
        const int status = statuses[k];
        SCOPED_TRACE(card);
        if (status == 0) {
            EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
        } else {
            EXPECT_EQ(status, 1) << screen; // -1: ended by a signal
            EXPECT_NE(screen.find("Error"), std::string::npos) << screen;
        }
        const bool snow_start = card.rfind("INIT_SWE_DEPTH", 0) == 0;
        if (snow_start) {
            // Number, map or a map that does not exist: the run goes on without snow.
            EXPECT_EQ(status, 0) << screen;
            const size_t at = screen.find(ignored);
            EXPECT_NE(at, std::string::npos) << screen;
            EXPECT_EQ(screen.find(ignored, at + 1), std::string::npos) << screen;
            EXPECT_EQ(screen.find("snow swe map"), std::string::npos) << screen;
        } else {
            EXPECT_EQ(screen.find(ignored), std::string::npos) << screen;
        }
    }
}
