// Small helpers shared by the tests: a temporary folder that removes itself, whole-file
// reading and writing, CR LF line ends, the output of a shell command, and filled state arrays.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/fixed_array.h"

namespace korve_test {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
  public:
    explicit TempDir(const char* stem = "korve") {
        std::string tmpl = std::string("/tmp/") + stem + "_XXXXXX";
        if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }
    // Path of `name` inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes `text` to `path` as it is (no line-end translation).
inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// The whole content of `path`; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// `text` with every line feed made a CR LF pair.
inline std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Standard output and error of a shell command; `status` its raw wait status.
inline std::string run_program(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    *status = pclose(p);
    return out;
}

// A 1-based owning array of a state record holding `values` in entries 1..n (entry 0 is 0);
// a zeroed [0..rows][0..cols] matrix.
inline void fill_vec(fixed_array_1d<double>& a, const std::vector<double>& values) {
    a.alloc(static_cast<int>(values.size()) + 1, "test vector");
    for (size_t i = 0; i < values.size(); ++i)
        a[i + 1] = values[i];
}
inline void fill_ivec(fixed_array_1d<int>& a, const std::vector<int>& values) {
    a.alloc(static_cast<int>(values.size()) + 1, "test vector");
    for (size_t i = 0; i < values.size(); ++i)
        a[i + 1] = values[i];
}
inline void fill_mat(fixed_array_2d<double>& a, int rows, int cols) {
    a.alloc(rows, cols, "test matrix");
}

// A fresh folder under /tmp made the working directory for the object's life (the toolbox
// keeps its files in the working directory); the previous one comes back when it goes.
class WorkInTempDir {
  public:
    explicit WorkInTempDir(const char* stem)
        : dir_(stem), previous_(std::filesystem::current_path()) {
        if (dir_.ok()) std::filesystem::current_path(dir_.path());
    }
    ~WorkInTempDir() { std::filesystem::current_path(previous_); }
    WorkInTempDir(const WorkInTempDir&) = delete;
    WorkInTempDir& operator=(const WorkInTempDir&) = delete;
    bool ok() const { return dir_.ok(); }

  private:
    TempDir dir_;
    std::filesystem::path previous_;
};

#ifdef KORVE_TEST_DATA
// The small project (tests/data/small_project) copied into the working folder, its project
// file "small.prj" extended by `cards`.
inline void copy_small_project(const std::string& cards) {
    const std::string source = std::string(KORVE_TEST_DATA) + "/small_project/";
    for (const char* f : {"small.msk", "small.ele"})
        std::filesystem::copy_file(source + f, f,
                                   std::filesystem::copy_options::overwrite_existing);
    write_file("small.prj", read_file(source + "small.prj") + cards);
}
#endif

} // namespace korve_test
