// Forcing's card section: the weather and evapotranspiration file names it holds take at most
// the 1023 characters a file wrapper's resolved name holds; one more is refused naming the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/forcing_options.h"
#include "input/project_support.h"

using namespace project_test;

namespace {

TEST(ForcingCards, FileNamesUpToTheWrapperLimit) {
    struct c {
        std::string card;
        std::string forcing_options::*field;
    };
    const std::vector<c> cases = {{"HMET_QTA", &forcing_options::hmet_file},
                                  {"HMET_OROG_GAGES", &forcing_options::hmet_orog_gages_file},
                                  {"WILTING_POINT", &forcing_options::wilting_point_file}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.card);
        records r;
        read_project(r, k.card + " " + std::string(1023, 'f') + "\nCOLS 9\n");
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ((*r.forcing).*k.field, std::string(1023, 'f'));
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
        EXPECT_EQ((*longer.forcing).*k.field, "");
        EXPECT_EQ(longer.job->cols, 0);
    }
    errptr = err_struct();
}

} // namespace
