// Soil's cards: the names they take up to the file wrapper's limit, and the Sacramento cards,
// which also tell input's groundwater check that the model is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/project_support.h"
#include "soil/soil_options.h"

using namespace project_test;

// One more character than a file wrapper holds is refused naming the line; the reading stops
// there.
TEST(SoilCards, FileNamesUpToTheWrapperLimit) {
    struct c {
        std::string card;
        std::string soil_options::*field;
    };
    const std::vector<c> cases = {{"MOISTURE", &soil_options::moisture_file},
                                  {"SOIL_TYPE_MAP", &soil_options::soil_type_map_file},
                                  {"SACRAMENTO", &soil_options::sacramento_file}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.card);
        records r;
        read_project(r, k.card + " " + std::string(1023, 'f') + "\nCOLS 9\n");
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ((*r.soil).*k.field, std::string(1023, 'f'));
        EXPECT_EQ(r.job->cols, 9);

        korve_test::TempDir dir;
        const std::string path =
            put_file(dir, "long.prj",
                     "KORVEPROJECT\n" + k.card + " " + std::string(1024, 'f') + "\nCOLS 9\n");
        records longer;
        const output o = read_project_file(longer, path);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(o.out, "Error: the name on line 2 of the project file " + path +
                             " is longer than the 1023 characters that card allows.\n");
        EXPECT_EQ((*longer.soil).*k.field, "");
        EXPECT_EQ(longer.job->cols, 0);
    }
    errptr = err_struct();
}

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
