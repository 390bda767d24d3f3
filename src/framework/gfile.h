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
    ~gFILE();
    gFILE(const gFILE&) = delete;
    // Hands the other wrapper's stream over; closes a stream this wrapper still holds.
    gFILE& operator=(gFILE& other);

    // Resolves `name` (its quotes removed in place) and opens it in `mode`; true when open.
    bool open(char* name, const char* mode);
    bool open(std::string& name, const char* mode);
    // Closes the stream when one is open and clears the wrapper.
    void close();
    // True when the stream handle matches its check copy; prints a warning otherwise.
    bool test();

    FILE* get_fp() const { return fp; }
    operator FILE*() const { return fp; }
    explicit operator bool() const { return fp != nullptr; }
    bool operator==(const FILE* f) const { return fp == f; }
    bool operator!=(const FILE* f) const { return fp != f; }
    // True when no stream is open or the stream is at its end.
    bool get_eof_status() const;
    // Diagnostic dump of the wrapper.
    void printdata() const;

    const std::string& get_file_name() const { return file_name; }
    const std::string& get_file_mode() const { return file_mode; }

  private:
    FILE* fp = nullptr;
    FILE* fp_check = nullptr;  // copy of fp; a difference means the wrapper was overwritten
    std::string file_name;     // resolved name the stream was opened under
    std::string file_mode;     // mode string the stream was opened with
    bool failed = false;       // status flag shown by printdata
};

// Process-wide naming settings (kept across the runs of one process).
void SetOutputFolder(const std::string& folder);
void SetProjectFolder(std::string& folder);
void SetBatchMode(int on);
void SetBatchNum(int num);
// Resolves a name as gFILE::open does, without opening it for good; result in `out`.
void getGopenName(std::string& name, const char* mode, std::string& out, bool prefix);
// Name search over the project folder P and output folder O; true when a candidate opened.
bool GetNewName(const std::string& P, const std::string& O, const std::string& name,
                const char* mode, bool write_order, std::string& out);
// Turns an output folder under the project folder into its relative form (creating it).
void FixOutputFolderIfNecessary(const std::string& O, const std::string& P, std::string& R);
// True when a directory exists at `path`.
bool DirectoryExists(const std::string& path);
// Opens `name` in `mode` and closes it again; true when the open succeeded.
bool FileCheck(const std::string& name, const char* mode);

// Read access to the naming settings (for tests and diagnostics).
const std::string& GetOutputFolder();
const std::string& GetProjectFolder();
// Resets every naming setting to its program-start state (tests only).
void ResetNamingSettings();
