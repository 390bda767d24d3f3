// Soil's cards: either Sacramento card switches the model on with its parameter file, which the
// groundwater check reads from the soil's group (the names the soil's cards take are in the
// project file's table of name limits).
#include <gtest/gtest.h>

#include <string>

#include "input/project_support.h"
#include "soil/soil_options.h"

using namespace project_test;

TEST(SoilCards, EitherSacramentoCardSwitchesTheModelOn) {
    for (const char* card : {"SACRAMENTO", "SACRAMENTO_PARS"}) {
        SCOPED_TRACE(card);
        records r;
        read_project(r, std::string(card) + " sac.txt\n");
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(r.soil->sacramento, 1);
        EXPECT_EQ(r.soil->sacramento_file, "sac.txt");
    }
    records none;
    read_project(none, "CONCEPTUAL_GW cgw.txt\n");
    EXPECT_EQ(none.soil->sacramento, 0);
}
