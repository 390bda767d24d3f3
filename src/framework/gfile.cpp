#include "framework/gfile.h"

#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "framework/framework_messages.h"
#include "framework/text.h"

namespace {

// Process-wide naming settings: set by the project-file reader and the batch and
// calibration drivers, kept across the runs of one process.
std::string output_folder;  // empty, or ends with '/'
std::string project_folder; // empty, or ends with '/'
int UseOutputFolder = 0;    // 1 once an output folder has been set
int YesBatchMode = 0;       // 1 while written files get the run-number prefix
int BatchNum = 0;           // run number of the prefix

bool writing_mode(const char* mode) {
    return mode[0] == 'w' || mode[0] == 'a';
}

// Names are resolved on this system's own paths: absolute means rooted at '/'.
bool rooted(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// The run-number prefix goes on the file-name part, so a folder part keeps its name.
std::string with_batch_prefix(const std::string& name) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%04d_", BatchNum);
    size_t slash = name.rfind('/');
    size_t at = (slash == std::string::npos) ? 0 : slash + 1;
    std::string out = name;
    out.insert(at, prefix);
    return out;
}

// The folder in front of a name placed in the output folder R.
std::string output_path(const std::string& P, const std::string& R) {
    return rooted(R) ? R : P + R;
}

void print_name_error(const std::string& name) {
    std::printf(framework_msg::kNewFilenameFailed, name.c_str());
}

} // namespace

// ---- gFILE ---------------------------------------------------------------------------

gFILE::~gFILE() {
    if (fp != nullptr) close();
}

gFILE::gFILE(gFILE&& other) noexcept {
    take(other);
}

gFILE& gFILE::operator=(gFILE& other) {
    if (&other == this) return *this;
    if (fp != nullptr) close();
    take(other);
    return *this;
}

gFILE& gFILE::operator=(gFILE&& other) noexcept {
    return *this = other;
}

void gFILE::take(gFILE& other) {
    fp = other.fp;
    fp_check = other.fp_check;
    file_name = std::move(other.file_name);
    file_mode = std::move(other.file_mode);
    failed = other.failed;
    other.fp = nullptr;
    other.fp_check = nullptr;
    other.file_name.clear();
    other.file_mode.clear();
    other.failed = false;
}

bool gFILE::open(std::string& name, const char* mode) {
    test();
    if (name.empty()) return false;
    if (mode == nullptr || (mode[0] != 'w' && mode[0] != 'a' && mode[0] != 'r')) return false;
    if (fp != nullptr) {
        std::printf(framework_msg::kFileStillOpen, file_name.c_str(), name.c_str());
        // The earlier stream would otherwise be lost with nothing left to close it.
        close();
    }
    std::string resolved;
    getGopenName(name, mode, resolved, true);
    if (resolved.empty()) return false;
    // The resolved name is used whole, however long: a cut name would open a wrong file.
    FILE* f = std::fopen(resolved.c_str(), mode);
    if (f == nullptr) return false;
    fp = f;
    fp_check = f;
    file_name = resolved;
    file_mode = mode;
    return true;
}

bool gFILE::open(char* name, const char* mode) {
    if (name == nullptr) return false;
    std::string s(name);
    bool ok = open(s, mode);
    // Only quotes were removed, so the text fits where it came from.
    std::memcpy(name, s.c_str(), s.size() + 1);
    return ok;
}

bool gFILE::open(const char* name, const char* mode) {
    if (name == nullptr) return false;
    std::string s(name);
    return open(s, mode);
}

bool gFILE::open(const std::string& name, const char* mode) {
    std::string s(name);
    return open(s, mode);
}

void gFILE::close() {
    test();
    if (fp != nullptr) std::fclose(fp);
    fp = nullptr;
    fp_check = nullptr;
    file_name.clear();
    file_mode.clear();
    failed = false;
}

bool gFILE::test() {
    if (fp == fp_check) return true;
    std::printf(framework_msg::kFilePointerCorrupt, file_name.c_str());
    return false;
}

bool gFILE::get_eof_status() const {
    return fp == nullptr || std::feof(fp) != 0;
}

void gFILE::printdata() const {
    std::printf(framework_msg::kFileListing, file_name.c_str(), file_mode.c_str(),
                failed ? "FALSE" : "TRUE", static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(fp)));
}

// ---- Naming --------------------------------------------------------------------------

void SetOutputFolder(const std::string& folder) {
    output_folder = folder;
    if (!output_folder.empty() && output_folder.back() != '/') output_folder += '/';
    UseOutputFolder = 1;
}

void SetProjectFolder(std::string& folder) {
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    project_folder = folder;
}

void SetProjectFolderFromPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return;
    std::string folder = path.substr(0, slash + 1);
    SetProjectFolder(folder);
}

void SetBatchMode(int on) {
    YesBatchMode = on;
}

void SetBatchNum(int num) {
    BatchNum = num;
}

const std::string& GetOutputFolder() {
    return output_folder;
}

const std::string& GetProjectFolder() {
    return project_folder;
}

void ResetNamingSettings() {
    output_folder.clear();
    project_folder.clear();
    UseOutputFolder = 0;
    YesBatchMode = 0;
    BatchNum = 0;
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileCheck(const std::string& name, const char* mode) {
    FILE* f = std::fopen(name.c_str(), mode);
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

void FixOutputFolderIfNecessary(const std::string& O, const std::string& P, std::string& R) {
    // Copies first: O may be the output-folder setting itself, which this call rewrites.
    std::string out = O;
    std::string dir;
    if (out.empty()) {
        R.clear();
        return;
    }
    if (!P.empty() && out.compare(0, P.size(), P) == 0) {
        out.erase(0, P.size());
        dir = P + out;
    } else if (rooted(out)) {
        dir = out;
    } else {
        // A relative folder lies under the project folder (or the working directory).
        dir = P + out;
    }
    // A folder that cannot be made is kept: every write into it then fails, where clearing it
    // would have sent the outputs to the project folder without a word.
    if (DirectoryExists(dir) || ::mkdir(dir.c_str(), 0777) == 0) SetOutputFolder(out);
    R = out;
}

bool GetNewName(const std::string& P, const std::string& O, const std::string& name,
                const char* mode, bool write_order, std::string& out) {
    if (rooted(name)) {
        // A folder put in front of an absolute name would point somewhere else entirely.
        out = name;
        return FileCheck(name, mode);
    }
    std::string R;
    if (write_order) {
        FixOutputFolderIfNecessary(O, P, R);
        std::string candidate = output_path(P, R) + name;
        if (FileCheck(candidate, mode)) {
            out = candidate;
            return true;
        }
        // Nothing is written elsewhere in place of an output folder that is not there.
        if (!R.empty() && !DirectoryExists(output_path(P, R))) {
            out = candidate;
            return false;
        }
        if (FileCheck(name, mode)) {
            out = name;
            return true;
        }
        out = P + name;
        return FileCheck(out, mode);
    }
    if (FileCheck(name, mode)) {
        out = name;
        return true;
    }
    FixOutputFolderIfNecessary(O, P, R);
    std::string candidate = output_path(P, R) + name;
    if (FileCheck(candidate, mode)) {
        out = candidate;
        return true;
    }
    // Inputs stay in the project folder when an output folder is set.
    if (!R.empty() && FileCheck(P + name, mode)) {
        out = P + name;
        return true;
    }
    out = candidate;
    return false;
}

void getGopenName(std::string& name, const char* mode, std::string& out, bool prefix) {
    out.clear();
    daRemoveQuote(name);
    if (name.empty() || mode == nullptr) return;
    const std::string P = project_folder;
    const std::string O = UseOutputFolder ? output_folder : std::string();
    if (YesBatchMode && writing_mode(mode)) {
        std::string candidate = prefix ? with_batch_prefix(name) : name;
        if (!GetNewName(P, O, candidate, mode, true, out)) print_name_error(candidate);
        return;
    }
    // A file to read that is not there is reported by its reader, which names its role: a
    // line before that would name the wrong fault.
    if (!GetNewName(P, O, name, mode, writing_mode(mode) && prefix, out) && writing_mode(mode))
        print_name_error(name);
}

namespace {

bool path_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool writable_folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return ::access(dir.c_str(), W_OK) == 0;
}

// The candidate a write (or append) of `name` takes, found as the write order finds it but
// without creating or emptying anything; `exists` tells whether that file is there already.
// With no candidate that could be written, the first one.
std::string written_target(std::string name, bool* exists) {
    *exists = false;
    if (YesBatchMode) name = with_batch_prefix(name);
    std::vector<std::string> candidates;
    if (rooted(name)) {
        candidates.push_back(name);
    } else {
        const std::string P = project_folder;
        std::string R;
        FixOutputFolderIfNecessary(UseOutputFolder ? output_folder : std::string(), P, R);
        candidates.push_back(output_path(P, R) + name);
        if (R.empty() || DirectoryExists(output_path(P, R))) {
            candidates.push_back(name);
            candidates.push_back(P + name);
        }
    }
    for (const std::string& c : candidates) {
        if (path_exists(c)) {
            if (::access(c.c_str(), W_OK) == 0) {
                *exists = true;
                return c;
            }
        } else if (writable_folder(c)) {
            return c;
        }
    }
    return candidates.front();
}

} // namespace

bool WrittenFileExists(std::string name) {
    daRemoveQuote(name);
    if (name.empty()) return false;
    bool exists = false;
    written_target(name, &exists);
    return exists;
}

std::string ResolvedFileName(std::string name, bool written) {
    daRemoveQuote(name);
    if (name.empty()) return name;
    if (written) {
        bool exists = false;
        return written_target(name, &exists);
    }
    if (rooted(name) || path_exists(name)) return name;
    const std::string P = project_folder;
    std::string R;
    FixOutputFolderIfNecessary(UseOutputFolder ? output_folder : std::string(), P, R);
    const std::string candidate = output_path(P, R) + name;
    if (path_exists(candidate)) return candidate;
    if (!R.empty() && path_exists(P + name)) return P + name;
    return candidate;
}

std::string OutputFolderMissing() {
    if (!UseOutputFolder || output_folder.empty()) return std::string();
    const std::string folder = output_folder;
    std::string R;
    FixOutputFolderIfNecessary(folder, project_folder, R);
    if (R.empty() || DirectoryExists(output_path(project_folder, R))) return std::string();
    return folder;
}

bool WriteFolderExists(std::string folder) {
    daRemoveQuote(folder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty()) return true;
    if (rooted(folder)) return DirectoryExists(folder);
    const std::string P = project_folder;
    std::string R;
    FixOutputFolderIfNecessary(UseOutputFolder ? output_folder : std::string(), P, R);
    return DirectoryExists(output_path(P, R) + folder) || DirectoryExists(folder) ||
           DirectoryExists(P + folder);
}

// ---- Path helpers --------------------------------------------------------------------

void copyPath(const std::string& source, std::string& destination) {
    size_t slash = source.rfind('/');
    destination = (slash == std::string::npos) ? std::string() : source.substr(0, slash + 1);
}

bool isPathAbsolute(const std::string& path) {
    if (path.empty()) return false;
    return path[0] == '/' || (path.size() > 1 && path[1] == ':');
}

void appendPath(std::string& buffer, const std::string& component) {
    if (!buffer.empty() && buffer.back() != '/') buffer += '/';
    buffer += component;
}
