// Screen and print-file texts of the calibration folder (parameter replacement and its
// reports, the run modes not in this build), kept in one place. Texts with % conversions are
// printf formats; the others are printed or joined with the names and numbers they report.
#pragma once

namespace calibration_msg {

// ---- Parameter replacement --------------------------------------------------------------
inline constexpr const char* kNoValueForKey = "Error: no value has been set for the replace key ";
inline constexpr const char* kReplacing = "Error: replacing ";
inline constexpr const char* kLineLongerThan = " would make the line longer than ";
inline constexpr const char* kCharactersAfter = " characters: ";
inline constexpr const char* kImproperLine =
    "Error: Improperly formatted line in the replacement parameter file\nline:";
inline constexpr const char* kNoMatch = "Error: unable to match replace pair: ";
inline constexpr const char* kListOpenFailed =
    "Error: unable to open the replace parameter file.\n";
inline constexpr const char* kListNoCount =
    "Error: unable to read the number of parameters in the parameter list file\n";
inline constexpr const char* kListEndAfter = "Error: unexpected end of parameter list file after ";
inline constexpr const char* kListExpecting = " parameters. Expecting ";
inline constexpr const char* kLineAtMost = "---> A line may hold at most ";
inline constexpr const char* kCharacters = " characters\n";
inline constexpr const char* kKeyAtMost = "---> A key may hold at most ";
inline constexpr const char* kKeyAtMostEnd = " characters, brackets included\n";
inline constexpr const char* kFormatRule =
    "---> The format must be a C-style format in quotes, such as \"%4.2lf\"\n";
inline constexpr const char* kRefusedFormat = "---> Refused format of key ";
inline constexpr const char* kInListFile = " in the parameter list file ";
inline constexpr const char* kValueFileOpen = "Error: unable to open the value file ";
inline constexpr const char* kErrorLine = "Error: line ";
inline constexpr const char* kOfValueFile = " of the value file ";
inline constexpr const char* kLineMissing = " does not exist (lines count from 1)\n";
inline constexpr const char* kErrorValueFile = "Error: the value file ";
inline constexpr const char* kNoValueLine = " holds no line of values\n";
inline constexpr const char* kLongerThan = " is longer than ";
inline constexpr const char* kValueOfKey = "Warning: the value of key ";
inline constexpr const char* kCutTo = " was cut to ";
inline constexpr const char* kUsingValues = "\nUsing replacement values:\n";
inline constexpr const char* kTotalReplaced = "\nTotal times a value was replaced: ";
inline constexpr const char* kWasUsed = "\n\n\nWas replacement value used?:\n";
inline constexpr const char* kYes = "Yes\n";
inline constexpr const char* kNo = "No\n";

// ---- Estimation toolbox: one-based arrays and dense solvers --------------------------------
inline constexpr const char* kNrErrorHead = "Numerical Recipes run-time error...\n";
inline constexpr const char* kNrErrorTail = "...now exiting to system...\n";
inline constexpr const char* kAllocVector = "allocation failure in vector()";
inline constexpr const char* kAllocIvector = "allocation failure in ivector()";
inline constexpr const char* kAllocCvector = "allocation failure in cvector()";
inline constexpr const char* kAllocLvector = "allocation failure in lvector()";
inline constexpr const char* kAllocDvector = "allocation failure in dvector()";
inline constexpr const char* kAllocMatrix1 = "allocation failure 1 in matrix()";
inline constexpr const char* kAllocMatrix2 = "allocation failure 2 in matrix()";
inline constexpr const char* kAllocSubmatrix = "allocation failure in submatrix()";
inline constexpr const char* kAllocConvert = "allocation failure in convert_matrix()";
inline constexpr const char* kAllocTensor1 = "allocation failure 1 in f3tensor()";
inline constexpr const char* kAllocTensor2 = "allocation failure 2 in f3tensor()";
inline constexpr const char* kAllocTensor3 = "allocation failure 3 in f3tensor()";
inline constexpr const char* kDmmultMismatch = "a_cols <> b_rows (%d,%d): dmmult\n";
inline constexpr const char* kCholdcFailed = "choldc failed";
inline constexpr const char* kJacobiIterations = "Too many iterations in routine jacobi";
inline constexpr const char* kSvdIterations = "no convergence in 30 dsvdcmp iterations";
inline constexpr const char* kGaussjSingular = "gaussj: Singular Matrix";

// ---- Run modes not in this build --------------------------------------------------------
inline constexpr const char* kModeNotAvailable =
    "Error: The %s run mode is not available in this build.\n";

} // namespace calibration_msg
