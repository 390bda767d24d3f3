// An example project of examples/ copied into a temporary tree at the same place
// (<root>/examples/<name>/) and run by the program as a user would: from the tree's root on
// the project's path, or from the example's own folder on its bare name.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace example_test {

struct example_copy {
    korve_test::TempDir root{"korve_example"};
    std::string name;

    // Copies `files` of examples/<name>/.
    example_copy(const std::string& example, const std::vector<std::string>& files)
        : name(example) {
        const std::string source =
            std::string(KORVE_TEST_DATA) + "/../../examples/" + example + "/";
        std::filesystem::create_directories(folder());
        for (const std::string& f : files)
            std::filesystem::copy_file(source + f, folder() + "/" + f);
    }
    std::string folder() const { return root.file("examples/" + name); }
    std::string file(const std::string& f) const { return folder() + "/" + f; }
    std::string read(const std::string& f) const { return korve_test::read_file(file(f)); }
    bool exists(const std::string& f) const { return std::filesystem::exists(file(f)); }
    void remove(const std::string& f) const { std::filesystem::remove(file(f)); }
    // Replaces the line of card `card` in the copied project file `project` by `line`.
    void set_card(const std::string& project, const std::string& card,
                  const std::string& line) const {
        std::string prj = read(project);
        const size_t at = prj.find("\n" + card + " ");
        EXPECT_NE(at, std::string::npos) << card;
        if (at == std::string::npos) return;
        prj.replace(at + 1, prj.find('\n', at + 1) - at - 1, line);
        korve_test::write_file(file(project), prj);
    }

    // The program in the example's folder with `args`; its exit status (-1 when it did not
    // exit), its screen (standard output and error) in `screen`.
    int in_folder(const std::string& args, std::string* screen) const {
        return run("cd " + folder() + " && " + KORVE_BINARY + " " + args, screen);
    }
    // The program started in the tree's root on examples/<name>/<project>.
    int from_root(const std::string& project, std::string* screen) const {
        return run("cd " + root.path() + " && " + KORVE_BINARY + " examples/" + name + "/" +
                       project,
                   screen);
    }

  private:
    static int run(const std::string& command, std::string* screen) {
        int raw = -1;
        *screen = korve_test::run_program(command, &raw);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

// The number printed after `label` in `text` (NaN when the label is missing).
inline double number_after(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

} // namespace example_test
