// Soil's cards: the Sacramento cards also tell input's groundwater check that the model is on
// (the names the soil's cards take are in the project file's table of name limits).
#include <gtest/gtest.h>

#include <string>

#include "input/project_support.h"
#include "soil/soil_options.h"

using namespace project_test;

TEST(SoilCards, SacramentoRaisesInputsFlagToo) {
    for (const char* card : {"SACRAMENTO", "SACRAMENTO_PARS"}) {
        SCOPED_TRACE(card);
        records r;
        read_project(r, std::string(card) + " sac.txt\n");
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(r.soil->sacramento, 1);
        EXPECT_EQ(r.soil->sacramento_file, "sac.txt");
        EXPECT_EQ(r.options->sacramento, 1);
    }
    records none;
    read_project(none, "CONCEPTUAL_GW cgw.txt\n");
    EXPECT_EQ(none.soil->sacramento, 0);
    EXPECT_EQ(none.options->sacramento, 0);
}
