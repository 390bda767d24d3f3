// Every example, run by the commands its README gives, leaves the clone clean: each file the
// runs write is named by the example's .gitignore (git's matching: a pattern without a slash
// matches a name at any depth, one with a slash the path from the example's folder).
#include <gtest/gtest.h>
#include <fnmatch.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

// The program's arguments of each README command ("build/korve ARGS" from the repository's
// root, "../../build/korve ARGS" from the example's folder), as run from the example's folder.
std::vector<std::string> readme_commands(const std::string& readme, const std::string& name) {
    std::vector<std::string> commands;
    std::istringstream in(readme);
    std::string line;
    const std::string program = "build/korve ", from_root = "examples/" + name + "/";
    while (std::getline(in, line)) {
        const size_t at = line.find(program);
        if (at == std::string::npos) continue;
        std::string args = line.substr(at + program.size());
        if (args.rfind(from_root, 0) == 0) args.erase(0, from_root.size());
        commands.push_back(args);
    }
    return commands;
}

bool ignored(const std::vector<std::string>& patterns, const std::string& path) {
    for (const std::string& p : patterns) {
        if (p.find('/') != std::string::npos) {
            if (fnmatch(p.c_str(), path.c_str(), FNM_PATHNAME) == 0) return true;
            continue;
        }
        // Any component of the path: a file of that name, or a folder holding it.
        std::istringstream parts(path);
        std::string part;
        while (std::getline(parts, part, '/'))
            if (fnmatch(p.c_str(), part.c_str(), 0) == 0) return true;
    }
    return false;
}

} // namespace

TEST(ExampleIgnores, EveryFileTheReadmeRunsWriteIsIgnored) {
    const fs::path examples = fs::path(KORVE_TEST_DATA) / ".." / ".." / "examples";
    int examples_run = 0;
    for (const auto& entry : fs::directory_iterator(examples)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::vector<std::string> commands =
            readme_commands(korve_test::read_file((entry.path() / "README.md").string()), name);
        ASSERT_FALSE(commands.empty());
        std::vector<std::string> patterns;
        std::istringstream list(korve_test::read_file((entry.path() / ".gitignore").string()));
        for (std::string p; std::getline(list, p);)
            if (!p.empty() && p[0] != '#') patterns.push_back(p);
        EXPECT_FALSE(patterns.empty());

        korve_test::TempDir dir("korve_ignores");
        fs::copy(entry.path(), dir.path(), fs::copy_options::recursive);
        const std::set<std::string> before = files_under(dir.path());
        for (const std::string& args : commands) {
            int status = -1;
            const std::string out = korve_test::run_program(
                "cd " + dir.path() + " && timeout 300 " + KORVE_BINARY + " " + args, &status);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args << "\n" << out;
        }
        for (const std::string& f : files_under(dir.path())) {
            if (before.count(f) == 0) {
                EXPECT_TRUE(ignored(patterns, f)) << f;
            }
        }
        ++examples_run;
    }
    EXPECT_GE(examples_run, 9);
}
