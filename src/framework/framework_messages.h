// Screen texts of the framework (allocators, growable arrays, the error record's stops, the
// file wrapper, text readers, run context), kept in one place; the error record's own texts
// are the code table of error_messages. Texts with % conversions are printf formats; the
// others are printed as they stand.
#pragma once

namespace framework_msg {

// ---- Allocators -------------------------------------------------------------------------
inline constexpr const char* kAllocSizeZero = "Error: Attempting to allocate array of size 0\n";
// A request the heap refused, which ends the process (the array's name, the bytes).
inline constexpr const char* kAllocRefused =
    "Error allocating memory for variable %s: the system refused the %s bytes asked for; KORVE "
    "stops\n";
// The same for a block without a name (the bytes).
inline constexpr const char* kMemoryRefused =
    "Error: memory ran out: the system refused the %s bytes asked for; KORVE stops\n";
// The same where the size is not known (a container growing).
inline constexpr const char* kMemoryRanOut =
    "Error: memory ran out: the system refused more memory; KORVE stops\n";
// A negative size asked for (the array's name, the size), which also ends the process.
inline constexpr const char* kAllocNegative =
    "Error allocating memory for variable %s: a size of %lld was asked for; KORVE stops\n";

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

// ---- Checked number readers (file, line, what the value is, the word as written) ----------
inline constexpr const char* kValueMissing = "Error: file %s, line %d: the %s is missing\n";
inline constexpr const char* kValueNotNumber =
    "Error: file %s, line %d: the %s \"%s\" is not a number\n";
// A bracketed replacement key left where a number belongs (file, line, what, the key).
inline constexpr const char* kValueUnreplacedKey =
    "Error: file %s, line %d: the %s \"%s\" is a replacement key that no value replaced\n";
// The same in a file whose values no line reader passes over, so that no key is replaced in it.
inline constexpr const char* kValueKeyNotReplacedHere =
    "Error: file %s, line %d: the %s \"%s\" is a replacement key, and keys are not replaced in "
    "this file\n";
inline constexpr const char* kValueNotInteger =
    "Error: file %s, line %d: the %s \"%s\" is not a whole number\n";
inline constexpr const char* kValueNotFinite =
    "Error: file %s, line %d: the %s \"%s\" is not a finite number\n";
inline constexpr const char* kValueExponent =
    "Error: file %s, line %d: the %s \"%s\" is in exponent form; write it as a whole number\n";
// (file, line, what, word, lowest, highest)
inline constexpr const char* kValueOutOfRange =
    "Error: file %s, line %d: the %s %s is outside %s..%s\n";
// An id given twice (file, what, id, first line, second line).
inline constexpr const char* kValueTwice =
    "Error: file %s: %s %lld is given twice, on lines %d and %d\n";

// ---- Physical bounds (where the value was read, what it is, the value, the bound in words) ----
inline constexpr const char* kValueBound = "Error: %s: the %s %.10g must be %s\n";
// (where, what, value, the limit's name, the limit)
inline constexpr const char* kValueNotBelow =
    "Error: %s: the %s %.10g must be below the %s %.10g\n";
// (where, what, value, the low end's name and value, the high end's name and value)
inline constexpr const char* kValueNotBetween =
    "Error: %s: the %s %.10g must lie from the %s %.10g to the %s %.10g\n";

// ---- Run context ------------------------------------------------------------------------
inline constexpr const char* kArrayListing = "%d:  Array   [%d]:";

} // namespace framework_msg
