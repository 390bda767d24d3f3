// Screen texts of the framework (allocators, growable arrays, the error record's stops, the
// file wrapper, text readers, run context), kept in one place; the error record's own texts
// are the code table of error_messages. Texts with % conversions are printf formats; the
// others are printed as they stand.
#pragma once

namespace framework_msg {

// ---- Allocators -------------------------------------------------------------------------
inline constexpr const char* kAllocSizeZero = "Error: Attempting to allocate array of size 0\n";

// ---- Growable arrays --------------------------------------------------------------------
inline constexpr const char* kFlexBadRange = "Error: bad range addressed in array %s\n";
inline constexpr const char* kFlexBadPointers1d = "\n\nError!! Bad pointers found in array %s.\n\n";
inline constexpr const char* kFlexBadPointers2d = "\n\nError!! Bad pointers found in 2D array.\n";
inline constexpr const char* kFlexBadPointers3d = "\n\nError!!!  Bad pointers found in 3D array.\n";

// ---- Error record -----------------------------------------------------------------------
inline constexpr const char* kTerminated = "KORVE Terminated.\n";
inline constexpr const char* kAllocFailed = "Error allocating memory for variable %s\n";
inline constexpr const char* kTerminatedHitKey = "Program terminated.  Hit any key to continue.\n";

// ---- File wrapper -----------------------------------------------------------------------
inline constexpr const char* kNewFilenameFailed = "Error getting new filename from %s\n";
inline constexpr const char* kFileStillOpen =
    "\n\nError!!!!!!! opening a file when the previous file was not closed.\n"
    "Original file: %s\n"
    "New file: %s\n\n\n";
inline constexpr const char* kFilePointerCorrupt =
    "\n\n\nError with the file %s. The file pointer is corrupt.\n\n\n\n";
inline constexpr const char* kFileListing = "Name: %s\nFormat: %s\nSuccess? %s\nFile *=%jx\n";

// ---- Text-token readers -----------------------------------------------------------------
inline constexpr const char* kWordTooLong =
    "Error: a word of %zu characters is longer than the %zu characters allowed: %.60s...\n";

// ---- Run context ------------------------------------------------------------------------
inline constexpr const char* kArrayListing = "%d:  Array   [%d]:";

} // namespace framework_msg
