/*
 * Checks how gFILE turns a requested name into the path it opens, across plain names, a project
 * folder, an output folder, batch prefixes, absolute names and quoted names. It also checks how
 * the wrapper behaves when opens fail or repeat, and when a stream changes hands by assignment or
 * move. The naming settings are process-wide, so the fixture resets them on both sides of every
 * test and gives each test its own temporary tree and working directory. The FilePaths tests call
 * the path helpers directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/gfile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a temp root holding a project folder p/ and a working folder work/, and runs
// with work/ as its working directory so that plain names land there.
class FileNames : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reset before touching folders, so that a setting left by an earlier test cannot redirect
        // this test's files.
        ResetNamingSettings();
        char tmpl[] = "/tmp/korve_gfile_XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl in place, so tmpl holds the created path afterwards;
        // a null result stops the test before any folder is used.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        proj = root + "/p/";
        fs::create_directories(proj);
        fs::create_directories(root + "/work");
        // The old directory is kept so that TearDown can step back out of work/ before root is
        // removed.
        saved_cwd = fs::current_path();
        fs::current_path(root + "/work");
    }
    void TearDown() override {
        fs::current_path(saved_cwd);
        fs::remove_all(root);
        ResetNamingSettings();
    }
    void set_project() {
        std::string p = proj;
        // SetProjectFolder may rewrite the string it is given, since it appends a '/' as
        // SettersAndDiagnostics shows, so a copy is passed to keep proj unchanged.
        SetProjectFolder(p);
    }
    static void write_file(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Opens `name` in `mode`, writes `text` when open, and returns the resolved name.
    std::string open_write(std::string name, const char* mode, const std::string& text = "x") {
        gFILE f;
        // "<failed>" is a marker that no resolved name can equal, so a failed open shows up
        // plainly in the expectations.
        if (!f.open(name, mode)) return "<failed>";
        // f converts to its FILE*, so the C stdio calls take it directly.
        std::fputs(text.c_str(), f);
        // Later tests read the file back as soon as this returns, which relies on f's destruction
        // closing and flushing the stream.
        return f.get_file_name();
    }
    std::string root, proj;
    fs::path saved_cwd;
};

} // namespace

TEST_F(FileNames, PlainNamesAndProjectFolder) {
    EXPECT_EQ(open_write("out.txt", "w"), "out.txt");
    EXPECT_TRUE(fs::exists(root + "/work/out.txt"));

    // Once a project folder is set, plain names for writing go under it and no longer into the
    // working directory.
    set_project();
    EXPECT_EQ(open_write("out2.txt", "w"), proj + "out2.txt");
    EXPECT_TRUE(fs::exists(proj + "out2.txt"));
    EXPECT_FALSE(fs::exists(root + "/work/out2.txt"));
}

TEST_F(FileNames, ReadOrderAndMissingInput) {
    set_project();
    // both.txt exists in both places, so the file that is opened shows which place is searched
    // first.
    write_file(proj + "in.txt", "project");
    write_file(root + "/work/both.txt", "work");
    write_file(proj + "both.txt", "project");

    gFILE f;
    ASSERT_TRUE(f.open("in.txt", "r"));
    EXPECT_EQ(f.get_file_name(), proj + "in.txt");
    f.close();
    ASSERT_TRUE(f.open("both.txt", "r")); // the plain name comes first
    EXPECT_EQ(f.get_file_name(), "both.txt");
    f.close();

    // Standard output is captured only to prove that the failed open prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.open("missing.txt", "r"));
    // A missing input is left to its reader to name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(f);
    EXPECT_EQ(f.get_file_name(), "");

    // With an output folder set, inputs of the project folder are still found.
    SetOutputFolder(proj + "res");
    // The output folder res does not exist here, yet the read still resolves to the project
    // folder.
    ASSERT_TRUE(f.open("in.txt", "r"));
    EXPECT_EQ(f.get_file_name(), proj + "in.txt");
}

// Each case gives the folder passed in, what GetOutputFolder should then report, and where files
// should land. For example, "rel" is stored as "rel/" and placed under the project folder, while
// an output folder equal to the project folder is stored as "".
TEST_F(FileNames, OutputFolderIsCreatedOnFirstWrite) {
    struct Case {
        std::string label, folder, expect_setting, expect_dir;
    };
    const std::string abs_out = root + "/elsewhere/";
    const std::vector<Case> cases = {
        {"under the project folder", proj + "res/", "res/", proj + "res/"},
        {"without a slash", proj + "res2", "res2/", proj + "res2/"},
        {"relative", "rel", "rel/", proj + "rel/"},
        {"absolute outside", abs_out, abs_out, abs_out},
        {"equal to the project folder", proj, "", proj},
    };
    for (const Case& c : cases) {
        set_project();
        SetOutputFolder(c.folder);
        // Creating the output folder on first write must not change the working directory.
        const fs::path before = fs::current_path();
        EXPECT_EQ(open_write("o.txt", "w"), c.expect_dir + "o.txt") << c.label;
        EXPECT_TRUE(fs::is_regular_file(c.expect_dir + "o.txt")) << c.label;
        EXPECT_EQ(GetOutputFolder(), c.expect_setting) << c.label;
        EXPECT_EQ(fs::current_path(), before) << c.label;
        // Later opens keep using the same place.
        EXPECT_EQ(open_write("o2.txt", "w"), c.expect_dir + "o2.txt") << c.label;
        // Reset between cases, so that each one starts from no project or output folder.
        ResetNamingSettings();
    }
    // The created folder must carry full owner permissions.
    EXPECT_EQ(fs::status(proj + "res").permissions() & fs::perms::owner_all, fs::perms::owner_all);
}

// The folder is kept and nothing goes to the project folder in its place; the run's start-up
// asks for it first, so that it stops naming the folder.
TEST_F(FileNames, OutputFolderThatCannotBeMadeTakesNoWrite) {
    set_project();
    SetOutputFolder(proj + "no/such/deep/");
    // OutputFolderMissing returns the folder, with its slash, while it cannot be made, and returns
    // "" once it exists; at 141 it has created proj + "made".
    EXPECT_EQ(OutputFolderMissing(), proj + "no/such/deep/");
    EXPECT_EQ(open_write("o.txt", "w"), "<failed>");
    EXPECT_FALSE(fs::exists(proj + "o.txt"));
    EXPECT_EQ(GetOutputFolder(), proj + "no/such/deep/");
    // A regular file sitting at the folder's path also counts as missing, reported as proj +
    // "taken/".
    write_file(proj + "taken", "a file");
    SetOutputFolder(proj + "taken");
    EXPECT_EQ(OutputFolderMissing(), proj + "taken/");
    SetOutputFolder(proj + "made");
    EXPECT_EQ(OutputFolderMissing(), "");
    EXPECT_TRUE(fs::is_directory(proj + "made"));
}

TEST_F(FileNames, BatchPrefixGoesOnTheFileNamePart) {
    set_project();
    fs::create_directories(proj + "res");
    write_file(proj + "in.txt", "data");
    SetBatchMode(1);
    SetBatchNum(7);
    // Batch number 7 becomes the prefix "0007_" on the file-name part only, after the name has
    // been resolved, so "res/hyd.otl" gives proj + "res/0007_hyd.otl". Quoted and absolute names
    // get the prefix the same way.
    EXPECT_EQ(open_write("hyd.otl", "w"), proj + "0007_hyd.otl");
    EXPECT_EQ(open_write("res/hyd.otl", "w"), proj + "res/0007_hyd.otl");
    EXPECT_EQ(open_write("\"res/app.txt\"", "a"), proj + "res/0007_app.txt");
    EXPECT_EQ(open_write(root + "/abs.txt", "w"), root + "/0007_abs.txt");

    gFILE f;
    ASSERT_TRUE(f.open("in.txt", "r")); // reading: no prefix
    EXPECT_EQ(f.get_file_name(), proj + "in.txt");

    std::string name = "hyd.otl", out;
    // With false as its last argument, getGopenName resolves the name without the batch prefix.
    getGopenName(name, "w", out, false);
    EXPECT_EQ(out, proj + "hyd.otl");

    // A number longer than four digits is written whole: 12345 gives "12345_".
    SetBatchNum(12345);
    EXPECT_EQ(open_write("q.txt", "w"), proj + "12345_q.txt");
}

TEST_F(FileNames, AbsoluteNamesAreUsedAsTheyAre) {
    set_project();
    // A folder that an absolute name glued after the project folder would reach.
    const std::string target = root + "/abs_out.txt";
    // This makes the glued path proj + target reachable, so the check at 175 shows that the
    // absolute name alone was used.
    fs::create_directories(proj + root);
    EXPECT_EQ(open_write(target, "w"), target);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(proj + target));
}

TEST_F(FileNames, QuotesAreRemovedFromTheCallersText) {
    // Quotes are stripped in the caller's own text, for a std::string and for a char array alike,
    // so the name can hold spaces.
    std::string name = "\"my out.txt\"";
    gFILE f;
    ASSERT_TRUE(f.open(name, "w"));
    EXPECT_EQ(name, "my out.txt");
    EXPECT_TRUE(fs::exists(root + "/work/my out.txt"));
    f.close();

    char cname[] = "\"c name.txt\"";
    ASSERT_TRUE(f.open(cname, "w"));
    EXPECT_STREQ(cname, "c name.txt");
    EXPECT_EQ(f.get_file_name(), "c name.txt");
}

TEST_F(FileNames, AppendProbeKeepsAndWriteProbeEmpties) {
    // Append keeps the old content, write empties the file, and append creates a file that is
    // missing.
    write_file("keep.txt", "old");
    write_file("wipe.txt", "old");
    EXPECT_EQ(open_write("keep.txt", "a", "+new"), "keep.txt");
    EXPECT_EQ(read_file("keep.txt"), "old+new");
    EXPECT_EQ(open_write("wipe.txt", "w", "new"), "wipe.txt");
    EXPECT_EQ(read_file("wipe.txt"), "new");
    EXPECT_EQ(open_write("fresh.txt", "a", "1"), "fresh.txt");
    EXPECT_EQ(read_file("fresh.txt"), "1");
}

TEST_F(FileNames, RefusedOpens) {
    gFILE f;
    testing::internal::CaptureStdout();
    // An empty name, an unknown mode, and a name that is empty once its quotes are removed are
    // each refused without printing anything.
    EXPECT_FALSE(f.open("", "w"));
    EXPECT_FALSE(f.open("x.txt", "x"));
    EXPECT_FALSE(f.open("\"\"", "w"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // After refused opens, the wrapper compares equal to nullptr and reports end of file.
    EXPECT_TRUE(f == nullptr);
    EXPECT_TRUE(f.get_eof_status());
}

TEST_F(FileNames, ReopeningWarnsAndClosesTheEarlierStream) {
    gFILE f;
    ASSERT_TRUE(f.open("first.txt", "w"));
    std::fputs("first data", f);
    testing::internal::CaptureStdout();
    // Opening again without a close prints a warning but still goes ahead, closing the first
    // stream; the read at 223 shows its data was flushed.
    ASSERT_TRUE(f.open("second.txt", "w"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\nError!!!!!!! opening a file when the previous file was not closed.\n"
              "Original file: first.txt\nNew file: second.txt\n\n\n");
    EXPECT_EQ(read_file("first.txt"), "first data"); // closed, so flushed
    EXPECT_EQ(f.get_file_name(), "second.txt");

    // A failed reopen leaves the wrapper closed and consistent.
    testing::internal::CaptureStdout();
    // The folder nowhere/ does not exist, so the read fails; whatever it prints is captured and
    // dropped.
    EXPECT_FALSE(f.open("nowhere/x.txt", "r"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(f);
    EXPECT_TRUE(f.test());
}

TEST_F(FileNames, AssignmentHandsTheStreamOver) {
    gFILE b;
    {
        gFILE a;
        ASSERT_TRUE(a.open("shared.txt", "w"));
        std::fputs("from a;", a);
        // Assignment hands the stream over: a is left with no stream, no name and no mode, and b
        // writes on to the same file.
        b = a;
        EXPECT_FALSE(a);
        EXPECT_EQ(a.get_file_name(), "");
        EXPECT_EQ(a.get_file_mode(), "");
        EXPECT_EQ(b.get_file_name(), "shared.txt");
        EXPECT_EQ(b.get_file_mode(), "w");
        std::fputs("from b;", b);
    } // destroying a leaves b's stream open
    ASSERT_TRUE(b);
    std::fputs("after;", b);

    // Assigning onto an open wrapper closes its stream first.
    gFILE c;
    ASSERT_TRUE(c.open("other.txt", "w"));
    std::fputs("c data", c);
    // c's own stream is closed before it takes b's, so other.txt already holds "c data".
    c = b;
    EXPECT_EQ(read_file("other.txt"), "c data");
    EXPECT_FALSE(b);
    gFILE& same = c;
    c = same; // self-assignment keeps the stream
    ASSERT_TRUE(c);
    c.close();
    EXPECT_EQ(read_file("shared.txt"), "from a;from b;after;");

    // Moves (as in growing containers) hand over the same way.
    std::vector<gFILE> files(1);
    ASSERT_TRUE(files[0].open("moved.txt", "w"));
    // Growing to 20 elements may move files[0] to new storage; the stream must survive that move.
    files.resize(20);
    std::fputs("kept", files[0]);
    // Clearing destroys the wrapper, which closes the stream, so "kept" is on disk for the read.
    files.clear();
    EXPECT_EQ(read_file("moved.txt"), "kept");
}

TEST_F(FileNames, LongResolvedNamesAreOpenedWhole) {
    set_project();
    std::string sub;
    // Five folders of 200 characters plus a slash each make 1,005 characters; with the project
    // folder and "long_file.txt", the full name passes 1,023. It must be opened whole, with
    // nothing printed.
    for (int i = 0; i < 5; ++i)
        sub += std::string(200, static_cast<char>('a' + i)) + "/";
    fs::create_directories(proj + sub);
    const std::string name = sub + "long_file.txt";
    testing::internal::CaptureStdout();
    std::string got = open_write(name, "w");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GT(got.size(), 1023u);
    EXPECT_EQ(got, proj + name);
    EXPECT_TRUE(fs::exists(proj + name));
    EXPECT_EQ(out, "");
}

TEST_F(FileNames, SettersAndDiagnostics) {
    std::string p = "";
    // An empty project folder on a fresh setting stays "". Later, "somewhere" gains a '/' in the
    // caller's string, and a following empty string leaves the setting unchanged.
    SetProjectFolder(p);
    EXPECT_EQ(GetProjectFolder(), "");
    p = "somewhere";
    SetProjectFolder(p);
    EXPECT_EQ(p, "somewhere/");
    EXPECT_EQ(GetProjectFolder(), "somewhere/");
    p = "";
    SetProjectFolder(p);
    EXPECT_EQ(GetProjectFolder(), "somewhere/");
    SetOutputFolder("");
    EXPECT_EQ(GetOutputFolder(), "");
    SetOutputFolder("out/");
    EXPECT_EQ(GetOutputFolder(), "out/");

    gFILE f;
    ASSERT_TRUE(f.open(root + "/diag.txt", "w"));
    testing::internal::CaptureStdout();
    f.printdata();
    std::string out = testing::internal::GetCapturedStdout();
    // The FILE* value that follows "File *=" differs from run to run, so only the prefix is
    // compared; rfind from 0 returns 0 only when out starts with it.
    EXPECT_EQ(out.rfind("Name: " + root + "/diag.txt\nFormat: w\nSuccess? TRUE\nFile *=", 0), 0u)
        << out;
    EXPECT_TRUE(f.test());
}

// The folder of a project file's path: up to its last separator, '/' and backslash alike;
// a bare name leaves the folder set before.
TEST(FilePaths, ProjectFolderFromPath) {
    struct path_case {
        const char* path;
        const char* folder;
    };
    const std::vector<path_case> cases = {
        {"examples/vee_catchment/vee.prj", "examples/vee_catchment/"},
        {"/abs/p.prj", "/abs/"},
        {"/p.prj", "/"},
        {"C:\\runs\\a.prj", "C:\\runs\\/"}, // the folder gets its '/' as ever
        {"mixed\\part/b.prj", "mixed\\part/"},
        {"runs/mixed\\c.prj", "runs/mixed\\/"},
        {"./d.prj", "./"},
        {"bare.prj", "before/"},
        {"", "before/"},
    };
    for (const path_case& c : cases) {
        // Every case starts from "before/", so that a path with no separator shows the earlier
        // folder being kept.
        ResetNamingSettings();
        std::string before = "before";
        SetProjectFolder(before);
        SetProjectFolderFromPath(c.path);
        EXPECT_EQ(GetProjectFolder(), c.folder) << c.path;
    }
    ResetNamingSettings();
}

TEST(FilePaths, Helpers) {
    std::string d = "junk";
    // copyPath overwrites the destination with everything up to and including the last '/', or
    // with "" for a bare name.
    copyPath("a/b/c.txt", d);
    EXPECT_EQ(d, "a/b/");
    copyPath("c.txt", d);
    EXPECT_EQ(d, "");

    // A leading '/' or a drive letter followed by a backslash counts as absolute; an empty string
    // does not.
    EXPECT_TRUE(isPathAbsolute("/a"));
    EXPECT_TRUE(isPathAbsolute("C:\\x"));
    EXPECT_FALSE(isPathAbsolute("a/b"));
    EXPECT_FALSE(isPathAbsolute(""));

    const std::vector<std::vector<std::string>> joins = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"", "b", "b"}};
    for (const auto& j : joins) {
        std::string buf = j[0];
        appendPath(buf, j[1]);
        EXPECT_EQ(buf, j[2]);
    }
}
