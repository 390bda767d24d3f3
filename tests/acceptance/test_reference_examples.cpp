// The complete examples of docs/INPUTS.md run as the reference writes them: each is taken from
// the reference's own text (its fenced block), put beside the shipped example whose files it
// names, and run through the real program, so that a change of the reader or of the page that
// parts the two fails here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(KORVE_TEST_DATA) + "/../../examples/";

// The fenced blocks of the reference, each as its text.
std::vector<std::string> reference_blocks() {
    const std::string doc =
        korve_test::read_file(std::string(KORVE_SOURCE_DIR) + "/../docs/INPUTS.md");
    std::vector<std::string> blocks;
    std::string block;
    bool fenced = false;
    size_t at = 0;
    while (at < doc.size()) {
        size_t end = doc.find('\n', at);
        end = end == std::string::npos ? doc.size() : end + 1;
        const std::string line = doc.substr(at, end - at);
        at = end;
        if (line.rfind("```", 0) == 0) {
            if (fenced) blocks.push_back(block);
            block.clear();
            fenced = !fenced;
        } else if (fenced) {
            block += line;
        }
    }
    return blocks;
}

// The one block of the reference that begins with `head`.
std::string block_beginning(const std::string& head) {
    std::string found;
    int count = 0;
    for (const std::string& b : reference_blocks())
        if (b.rfind(head, 0) == 0) {
            found = b;
            ++count;
        }
    EXPECT_EQ(count, 1) << "docs/INPUTS.md has " << count << " blocks beginning \"" << head << "\"";
    return found;
}

} // namespace

TEST(ReferenceExamples, RunAsWritten) {
    struct example_case {
        const char* name;
        const char* example;            // shipped folder whose files the block names
        std::string file;               // the block's file in the project folder
        std::string block;              // the block's text
        std::string project;            // the project file run
        std::string cards;              // cards added to the shipped project (empty: none)
        std::vector<std::string> shown; // what the summary must hold
    };
    const std::vector<example_case> cases = {
        {"your first project",
         "first_plane",
         "doc.prj",
         block_beginning("KORVEPROJECT\nWATERSHED_MASK plane.msk"),
         "doc.prj",
         "",
         {"Total amount of discharge="}},
        {"a time series naming the outlet depth",
         "valley_network",
         "ts.txt",
         block_beginning("KORVE_TS\n"),
         "valley.prj",
         "TIME_SERIES_FILE ts.txt\nHEAD_BOUND\nBOUND_TS \"outlet depth\"\n",
         {"Total amount of discharge="}},
        {"channel point inputs",
         "valley_network",
         "points.txt",
         block_beginning("NUMPT 1\n"),
         "valley.prj",
         "CHAN_POINT_INPUT points.txt\n",
         {"volume of stream point sources:                 900.0"}},
    };
    for (const example_case& c : cases) {
        ASSERT_FALSE(c.block.empty()) << c.name;
        korve_test::TempDir dir{"korve_reference"};
        fs::copy(kExamples + c.example, dir.path(), fs::copy_options::recursive);
        korve_test::write_file(dir.file(c.file), c.block);
        const std::string summary =
            c.example == std::string("first_plane") ? "plane.sum" : "valley.sum";
        if (!c.cards.empty())
            korve_test::write_file(dir.file(c.project),
                                   korve_test::read_file(dir.file(c.project)) + c.cards);
        int status = -1;
        const std::string screen = korve_test::run_program(
            "cd " + dir.path() + " && timeout 120 " + KORVE_BINARY + " " + c.project, &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << screen;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << screen;
        EXPECT_EQ(screen.find("Error"), std::string::npos) << c.name << screen;
        EXPECT_EQ(screen.find("Warning: unknown card"), std::string::npos) << c.name << screen;
        const std::string sum = korve_test::read_file(dir.file(summary));
        for (const std::string& s : c.shown)
            EXPECT_NE(sum.find(s), std::string::npos) << c.name << ": no \"" << s << "\"";
    }
}
