// The program started from any folder on a project named by a path: the files the project
// names are found next to it and its outputs are written there, as when it is started in the
// project's own folder by the bare name.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace fs = std::filesystem;

namespace {

const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";

// A root holding the small project in proj/ and an empty folder work/.
struct layout {
    korve_test::TempDir root{"korve_paths"};
    layout() {
        fs::create_directory(root.file("proj"));
        fs::create_directory(root.file("work"));
        for (const char* f : {"small.prj", "small.msk", "small.ele"})
            fs::copy_file(kSmall + f, root.file("proj/") + f);
    }
    // Runs the program in `start` (under the root) on `project`; its screen.
    std::string run(const std::string& start, const std::string& project, int* status) const {
        return korve_test::run_program(
            "cd " + root.file(start) + " && timeout 60 " + KORVE_BINARY + " " + project, status);
    }
};

} // namespace

TEST(ProjectFolder, RunStartedElsewhereReadsAndWritesInTheProjectFolder) {
    std::string expected_otl;
    {
        layout in_place;
        int status = -1;
        const std::string out = in_place.run("proj", "small.prj", &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        expected_otl = korve_test::read_file(in_place.root.file("proj/small.otl"));
        ASSERT_FALSE(expected_otl.empty());
    }
    struct path_case {
        const char* name;
        const char* start;   // working folder under the root ("" the root itself)
        std::string project; // the path given; "@" stands for the root
    };
    const std::vector<path_case> cases = {
        {"down into the project folder", "", "proj/small.prj"},
        {"up and across", "work", "../proj/small.prj"},
        {"absolute", "work", "@/proj/small.prj"},
        {"a dot folder on the way", "work", "../proj/./small.prj"},
    };
    for (const path_case& c : cases) {
        layout l;
        std::string project = c.project;
        if (project[0] == '@') project = l.root.path() + project.substr(1);
        int status = -1;
        const std::string out = l.run(c.start, project, &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << "\n" << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << "\n" << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << c.name << "\n" << out;
        EXPECT_EQ(korve_test::read_file(l.root.file("proj/small.otl")), expected_otl) << c.name;
        EXPECT_NE(korve_test::read_file(l.root.file("proj/small.sum")).find("Overall mass balance"),
                  std::string::npos)
            << c.name;
        EXPECT_TRUE(fs::exists(l.root.file("proj/out_time.out"))) << c.name;
        // Nothing lands in the folder the run was started from.
        for (const auto& entry : fs::directory_iterator(l.root.file(c.start)))
            EXPECT_TRUE(entry.is_directory()) << c.name << ": " << entry.path();
    }
}
