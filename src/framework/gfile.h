// File wrapper and file-name resolution.
// Every file the project names, and most others, are opened through a gFILE: the name
// loses its quotes, is resolved against the process-wide project and output folders,
// and in batch and calibration runs written files get a "%04d_" run-number prefix on
// their file-name part. A wrapper owns its stream; assignment hands the stream over.
#pragma once

#include <cstdio>
#include <string>

class gFILE {
  public:
    gFILE() = default;
    // Closes the stream when one is open.
    ~gFILE();
    gFILE(const gFILE&) = delete;
    // Takes the other wrapper's stream, leaving the other closed.
    gFILE(gFILE&& other) noexcept;
    // Hands the other wrapper's stream over (the other is left closed); a stream this
    // wrapper still holds is closed first.
    gFILE& operator=(gFILE& other);
    gFILE& operator=(gFILE&& other) noexcept;

    // Resolves `name` and opens it in `mode` ("r", "w", "a", "wb"...); true when open.
    // The caller's text loses its surrounding double quotes. A wrapper that is still open
    // prints a warning and closes its earlier stream first; after a failed open the wrapper
    // is closed.
    bool open(std::string& name, const char* mode);
    bool open(char* name, const char* mode);
    // As above for a name the caller keeps unchanged.
    bool open(const char* name, const char* mode);
    bool open(const std::string& name, const char* mode);
    // Closes the stream when one is open and clears the wrapper.
    void close();
    // True when the stream handle matches its check copy; prints a warning otherwise.
    bool test();

    // The stream, for the holder of a writable wrapper only: a wrapper reached const (through a
    // view) tells whether it is open and nothing more.
    FILE* get_fp() { return fp; }
    operator FILE*() { return fp; }
    explicit operator bool() const { return fp != nullptr; }
    bool operator==(const FILE* f) const { return fp == f; }
    bool operator!=(const FILE* f) const { return fp != f; }
    // True when no stream is open or the stream is at its end.
    bool get_eof_status() const;
    // Diagnostic dump of the wrapper to standard output.
    void printdata() const;

    const std::string& get_file_name() const { return file_name; }
    const std::string& get_file_mode() const { return file_mode; }

  private:
    void take(gFILE& other);

    FILE* fp = nullptr;
    FILE* fp_check = nullptr; // copy of fp; a difference means the wrapper was overwritten
    std::string file_name;    // resolved name the stream was opened under
    std::string file_mode;    // mode string the stream was opened with
    bool failed = false;      // status flag shown by printdata
};

// Process-wide naming settings (kept across the runs of one process).
// Sets the output folder ('/' appended when missing; empty clears it); output files opened
// afterwards go there. An absolute folder is used as it is, a relative one lies under the
// project folder; either is created (one level) on first use.
void SetOutputFolder(const std::string& folder);
// Sets the project folder; appends '/' to the caller's text when missing. Empty: no change.
void SetProjectFolder(std::string& folder);
// Sets the project folder to the folder part of a project file's path: the text up to and
// including its last '/' or backslash (either separates folders). A bare file name sets nothing.
void SetProjectFolderFromPath(const std::string& path);
// Switches the run-number prefix of written files on (1) or off (0).
void SetBatchMode(int on);
// Sets the run number of the prefix.
void SetBatchNum(int num);
// Resolves a name as gFILE::open does, without opening it for good; result in `out`.
// Each candidate is probed by opening and closing it in `mode` (so "w" creates or empties).
void getGopenName(std::string& name, const char* mode, std::string& out, bool prefix);
// True when `name`, resolved as gFILE::open resolves it for writing or appending (batch prefix
// included), names a file that exists already. Unlike getGopenName it creates nothing: each
// candidate is taken when it exists and can be written, or when it is missing and its folder
// can be written, as an append would take it.
bool WrittenFileExists(std::string name);
// The path a file of `name` is opened under, resolved as gFILE::open resolves it for writing
// (`written`, batch prefix included) or reading, without creating or emptying any file.
std::string ResolvedFileName(std::string name, bool written);
// The output folder as set when it neither exists nor can be made (one level, as a write makes
// it); empty when it is usable or none is set.
std::string OutputFolderMissing();
// True when `folder` (a folder part of a name to be written, "" for none) exists where
// gFILE::open would place a file written into it: under the output folder, as it stands, or
// under the project folder. Creates no folder but the output folder, as a write would.
bool WriteFolderExists(std::string folder);
// Name search over the project folder P and output folder O; true when a candidate opened.
// The write order tries P+R+name, name, P+name (only the first when the output folder is
// missing); the read order name, P+R+name, P+name (R is
// the output folder relative to P, or absolute). An absolute name is tried only as it is.
bool GetNewName(const std::string& P, const std::string& O, const std::string& name,
                const char* mode, bool write_order, std::string& out);
// Works out the output folder R to use from O and P, creating the folder when missing; an
// output folder that cannot be made is kept, and the write order then writes nothing elsewhere.
void FixOutputFolderIfNecessary(const std::string& O, const std::string& P, std::string& R);
// True when a directory exists at `path`.
bool DirectoryExists(const std::string& path);
// Opens `name` in `mode` and closes it again; true when the open succeeded.
bool FileCheck(const std::string& name, const char* mode);

// Path helpers.
// Copies `source` cut after its last '/' (empty when it has none).
void copyPath(const std::string& source, std::string& destination);
// True when the path begins with '/' or its second character is ':'.
bool isPathAbsolute(const std::string& path);
// Appends `component` to `buffer` with exactly one '/' between them.
void appendPath(std::string& buffer, const std::string& component);

// Read access to the naming settings (for tests and diagnostics).
const std::string& GetOutputFolder();
const std::string& GetProjectFolder();
// Resets every naming setting to its program-start state (tests only).
void ResetNamingSettings();
