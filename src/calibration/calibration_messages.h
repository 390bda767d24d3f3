// Screen and print-file texts of the calibration folder (parameter replacement and its
// reports, the run modes not in this build), kept in one place. Texts with % conversions are
// printf formats; the others are printed or joined with the names and numbers they report.
#pragma once

namespace calibration_msg {

// ---- Parameter replacement --------------------------------------------------------------
inline constexpr const char* kNoValueForKey = "Error: no value has been set for the replace key ";
// Opens a joined message and ends in a space, so the replaced item follows with no extra
// separator; kLineLongerThan and kCharactersAfter are the pieces shaped to come after it.
inline constexpr const char* kReplacing = "Error: replacing ";
// The leading and trailing spaces keep the text apart from the name before it and the number after
// it.
inline constexpr const char* kLineLongerThan = " would make the line longer than ";
// Ends in a colon and a space, so the line it reports can follow directly on the same screen line.
inline constexpr const char* kCharactersAfter = " characters: ";
// Ends with "line:" and no space or line end, so whatever is printed next touches the colon.
inline constexpr const char* kImproperLine =
    "Error: Improperly formatted line in the replacement parameter file\nline:";
// Ends in ": " and no line end, so the pair that failed to match follows on the same line.
inline constexpr const char* kNoMatch = "Error: unable to match replace pair: ";
// Ends in a line end, unlike the joined openings above, so it can be printed alone as a whole
// line.
inline constexpr const char* kListOpenFailed =
    "Error: unable to open the replace parameter file.\n";
// Also complete with its line end; it has no conversion, so it names neither the file nor the line
// it failed on.
inline constexpr const char* kListNoCount =
    "Error: unable to read the number of parameters in the parameter list file\n";
// The file and the count it gives.
inline constexpr const char* kListNegativeCount =
    "Error: line 1 of the parameter list file %s gives %d keys; it must give the number of "
    "keys, 0 or more.\n";
// Ends in a space ready for a count; kListExpecting begins with one, so a count fits between the
// two texts.
inline constexpr const char* kListEndAfter = "Error: unexpected end of parameter list file after ";
// Ends in a space ready for the expected count; no line end follows it, so the caller closes the
// line.
inline constexpr const char* kListExpecting = " parameters. Expecting ";
// A follow-up line, marked by the arrow, whose limit number goes between it and kCharacters.
inline constexpr const char* kLineAtMost = "---> A line may hold at most ";
// Closes the line that kLineAtMost opens, leading space and line end included.
inline constexpr const char* kCharacters = " characters\n";
// Ends in a space for the key-length limit, which kKeyAtMostEnd then closes with its line end.
inline constexpr const char* kKeyAtMost = "---> A key may hold at most ";
// The limit it closes counts the key's brackets as characters.
inline constexpr const char* kKeyAtMostEnd = " characters, brackets included\n";
// The %4.2lf inside is an example written out for the reader; handed to printf as a format, it
// would be taken as a conversion.
inline constexpr const char* kFormatRule =
    "---> The format must be a C-style format in quotes, such as \"%4.2lf\"\n";
// Ends in a space so the key's name follows; kInListFile is shaped to come next, then the file's
// name.
inline constexpr const char* kRefusedFormat = "---> Refused format of key ";
// Spaces on both sides keep it apart from the key before it and the file name after it.
inline constexpr const char* kInListFile = " in the parameter list file ";
// No line end: the file's name follows and the line stays open, the case that
// calibration_cards.cpp closes with an extra "\n" before its own refusal.
inline constexpr const char* kValueFileOpen = "Error: unable to open the value file ";
// Ends in a space for a line number, after which kOfValueFile and a file name follow.
inline constexpr const char* kErrorLine = "Error: line ";
// Spaces on both sides so a line number and a file name can stand either side of it.
inline constexpr const char* kOfValueFile = " of the value file ";
// The "(lines count from 1)" matches the card reader, which takes lines from 1 and hands
// replacement the line minus 1.
inline constexpr const char* kLineMissing = " does not exist (lines count from 1)\n";
// An alternative ending after kOfValueFile and the file name, for a batch run whose line is
// missing; it closes the line with its own line end.
inline constexpr const char* kBatchLineMissing =
    " does not exist: this batch run has no values of its own, so neither it nor the runs after "
    "it are made\n";
// Ends in a space for the value file's name; kNoValueLine closes the message.
inline constexpr const char* kErrorValueFile = "Error: the value file ";
// Its leading space keeps it apart from the file name before it.
inline constexpr const char* kNoValueLine = " holds no line of values\n";
// A warning rather than an error, opened so that the key's name follows; kCutTo comes after the
// key.
inline constexpr const char* kValueOfKey = "Warning: the value of key ";
// Spaces on both sides, so the shortened value can follow it directly.
inline constexpr const char* kCutTo = " was cut to ";
// Starts with a line end so the list of values begins on a fresh line after earlier output.
inline constexpr const char* kUsingValues = "\nUsing replacement values:\n";
// No line end after the colon and space, so the count is printed right after it.
inline constexpr const char* kTotalReplaced = "\nTotal times a value was replaced: ";
// The three leading line ends leave blank lines before this section; a kYes or kNo answer is the
// kind of text that fits under it.
inline constexpr const char* kWasUsed = "\n\n\nWas replacement value used?:\n";
// Each answer carries its own line end, so one answer fills one line.
inline constexpr const char* kYes = "Yes\n";
// Same shape as kYes, so either can be printed in the same place.
inline constexpr const char* kNo = "No\n";

// ---- Estimation toolbox: one-based arrays and dense solvers --------------------------------
inline constexpr const char* kNrErrorHead = "Numerical Recipes run-time error...\n";
// Both head and tail end in a line end, so a text placed between them stands on its own line.
inline constexpr const char* kNrErrorTail = "...now exiting to system...\n";
// The allocation texts below have neither conversions nor line ends, so each can fill a %s or be
// followed by any line end.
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
// Takes two ints, in the order the text names them: the columns of the first matrix, then the rows
// of the second; e.g. 3 and 4 give "(3,4)".
inline constexpr const char* kDmmultMismatch = "a_cols <> b_rows (%d,%d): dmmult\n";
// Plain text without a line end, like the solver texts that follow it.
inline constexpr const char* kCholdcFailed = "choldc failed";
inline constexpr const char* kJacobiIterations = "Too many iterations in routine jacobi";
// The 30 is part of the text, not a conversion; no argument is taken.
inline constexpr const char* kSvdIterations = "no convergence in 30 dsvdcmp iterations";
inline constexpr const char* kGaussjSingular = "gaussj: Singular Matrix";

// ---- Estimation toolbox: control file ---------------------------------------------------
inline constexpr const char* kCannotOpen = "Cannot open %s \n";
// No conversion and no line end.
inline constexpr const char* kNoMemory = "Not enough memory to allocate buffer";
// Takes one string, the parameter's name; it begins with a line end, so it starts a fresh line
// after earlier output.
inline constexpr const char* kLogNotPositive =
    "\nThe log transformed parameter %s has an input value less than zero!";
// Framed by line ends on both sides, so it stands alone after the message before it.
inline constexpr const char* kProgramTerminating = "\nProgram terminating.\n";
inline constexpr const char* kPriorError = "Error reading prior information";
// Takes one string, the file's name, and ends its own line.
inline constexpr const char* kCannotWrite = "Error: the file %s cannot be written.\n";
// A refusal of the control file: file, line, then one of the items below.
inline constexpr const char* kCtlRefused = "Error in the control file %s, line %d: %s.\n";
// One string: the name of what the file should have gone on to give; like the other items, it has
// no period, which kCtlRefused adds.
inline constexpr const char* kCtlEndOfFile = "the file ends where %s is expected";
// Two strings: the word found, in quotes, then what the number was for.
inline constexpr const char* kCtlNotNumber = "\"%s\" is not a number (%s)";
// A string and an int: what is negative, then its value; e.g. "NPAR" and -2 give "NPAR is negative
// (-2)".
inline constexpr const char* kCtlNegative = "%s is negative (%d)";
// Two strings, as in kCtlNotNumber: the word, then what it was for.
inline constexpr const char* kCtlNotFinite = "\"%s\" is not a finite number (%s)";
// A count beyond what the file's words could give (count name, count, words of the file).
inline constexpr const char* kCtlCountBeyondFile =
    "%s is %d, more than the %d words of the file could give";
// An observation name given twice (name, its first line).
inline constexpr const char* kCtlObsTwice =
    "the observation name %s is given again; line %d gave it first";
// A string and two ints: the count's name, its value and the lowest it may be; e.g. "NOBS", 0 and
// 1 give "NOBS is 0, below 1".
inline constexpr const char* kCtlBelow = "%s is %d, below %d";
// An observation's weight below 0 (the observation, its weight).
inline constexpr const char* kCtlNegativeWeight =
    "the weight of observation %s is %g; a weight may not be negative";
// Two strings: the word in quotes, then the item that refused it.
inline constexpr const char* kCtlBadWord = "\"%s\" is not a word %s takes";
// One int, the group's number, so the item can fill the %s of another text.
inline constexpr const char* kCtlGroupItem = "parameter group %d";
// One int, the parameter's number, used the same way as kCtlGroupItem.
inline constexpr const char* kCtlParamItem = "parameter %d";
// One string, the parameter's name.
inline constexpr const char* kCtlEqualBounds = "the adjustable parameter %s has equal bounds";
// Two strings: the parameter, then the group it names.
inline constexpr const char* kCtlNoGroup =
    "the parameter %s names the group %s, which does not exist";
// One string, the parameter; the result names an item for another text.
inline constexpr const char* kCtlTieItem = "the tie of parameter %s";
// Two strings: the tied parameter, then its named parent.
inline constexpr const char* kCtlNoParent =
    "the tied parameter %s names the parent %s, which does not exist";
// Two strings, in the same order as kCtlNoParent.
inline constexpr const char* kCtlZeroParent =
    "the tied parameter %s has the parent %s, whose value is 0";
// One int, the observation group's number.
inline constexpr const char* kCtlObsGroupItem = "observation group %d";
// One int, the observation's number.
inline constexpr const char* kCtlObsItem = "observation %d";
// No conversion; the text says the section holds two words and the second is the post-run command.
inline constexpr const char* kCtlNoCommand =
    "the model command line section needs two words, the second the post-run command";
// Two strings: the output file, then what it is taken to be.
inline constexpr const char* kCtlOutputIsInput =
    "the model output file %s is %s, which the toolbox must keep";
// One int, the item's number.
inline constexpr const char* kCtlPriorItem = "prior information item %d";
// One string, the item's name; the limit of 10 terms is written into the text.
inline constexpr const char* kCtlPriorTerms = "prior information item %s has more than 10 terms";
// Two strings: the item, then the log term without its parentheses.
inline constexpr const char* kCtlPriorLog =
    "prior information item %s: the log term %s lacks its \"(\" and \")\"";
// The section names from here down have neither conversions nor a period, so each can fill a %s of
// the item texts above.
inline constexpr const char* kCtlFirstLine = "the first line";
inline constexpr const char* kCtlControlData = "the control data";
inline constexpr const char* kCtlGroups = "the parameter groups";
inline constexpr const char* kCtlParams = "the parameter data";
inline constexpr const char* kCtlObsGroups = "the observation groups";
inline constexpr const char* kCtlObs = "the observation data";
inline constexpr const char* kCtlCommand = "the model command line";
inline constexpr const char* kCtlInputOutput = "the model input/output";
inline constexpr const char* kCtlRegularisation = "the regularisation";
// Names a control word by its place in the control data, with no conversion.
inline constexpr const char* kCtlWord23 = "the 23rd control word";
inline constexpr const char* kCtlWord25 = "the 25th control word";

// ---- Estimation toolbox: template, instruction and stop files -----------------------------
inline constexpr const char* kCannotOpenFile = "Error: cannot open %s\n";
// The 25 is written into the text; with kTooManyTemplates2 it forms a two-part message, each part
// lacking a line end.
inline constexpr const char* kTooManyTemplates1 =
    "Currently, slm_qel does not support more than 25 template files.";
// Two string literals joined by the compiler into one text, without a line end.
inline constexpr const char* kTooManyTemplates2 = "Please modify and recompile the code to "
                                                  "accomodate the unusually large number of "
                                                  "template files.";
// The 25 is written into the text; it and kTooManyInstructions2 mirror the template pair above.
inline constexpr const char* kTooManyInstructions1 =
    "Currently, the Toolbox does not support more than 25 instruction files.";
// No line end, like its first part.
inline constexpr const char* kTooManyInstructions2 =
    "Please recompile the code to accomodate the unusually large number of instruction files.";
// One string, the template file's name; ends its own line.
inline constexpr const char* kNotTemplate = "%s is not a valid PEST template file.\n";
// A string and an int: the template file, then the largest number of markers allowed.
inline constexpr const char* kTooManyMarkers =
    "Error: the template file %s holds more than %d markers.\n";
// No line end; kSemiFixed2 is the second part.
inline constexpr const char* kSemiFixed1 =
    "Semi-fixed observations are currently not supported with the calibration toolbox.";
// Tells what to change, with no conversion and no line end.
inline constexpr const char* kSemiFixed2 =
    "Modify the instruction file(s) accordingly and rerun the toolbox.";
// A failed reading: output file, instruction file, then one of the reasons below.
inline constexpr const char* kReadingFailed = "Error reading the model output file %s through "
                                              "the instruction file %s: ";
// Reasons like this one carry no capital and end with ".\n", so they finish the line
// kReadingFailed leaves open.
inline constexpr const char* kOutputMissing = "the output file cannot be opened.\n";
// One string, the text sought, printed in quotes.
inline constexpr const char* kEndBeforeText = "the output ends before the text \"%s\".\n";
// One string, the observation whose value was sought.
inline constexpr const char* kEndBeforeValue = "the output ends before the value of %s.\n";
// One string, the observation; the reason given is that no number stands there.
inline constexpr const char* kNoNumber = "no number where the value of %s stands.\n";
// (what, the word, the instruction line)
inline constexpr const char* kInsNotWhole =
    "the %s \"%s\" on line %d of the instruction file is not a whole number.\n";
// One string, the observation the instruction file names.
inline constexpr const char* kObsNotInControl =
    "it names the observation %s, which the control file does not have.\n";
// An observation of the control file that no instruction file reads (name).
inline constexpr const char* kObsNeverRead =
    "Error: no instruction file reads the observation %s of the control file.\n";
// Opens with two line ends and has no trailing space or line end; kStop2b is the text shaped to
// come next.
inline constexpr const char* kStop2a = "\n\nThe toolbox does not currently support";
// Ends with its own line end and takes no argument.
inline constexpr const char* kStop2b =
    "ceasing execution with a full parameter statistics printout.\n";
// Complete in itself, with blank lines before it.
inline constexpr const char* kStop3 =
    "\n\nThe toolbox does not currently support pausing execution.\n";
// An instruction output that the model run reads (the output, its instruction file, the input
// as the run reads it, its card).
inline constexpr const char* kOutputIsModelInput =
    "Error: the model output file %s of instruction file %s is %s, which the model run reads "
    "(%s); the toolbox deletes that output before every model run.\n";
// No conversion; complete with its line end.
inline constexpr const char* kNoModelRun =
    "Error: no model is installed for the toolbox's evaluations.\n";

// ---- Estimation toolbox: Jacobian, upgrade, objective, lambda, sensitivities ------------
inline constexpr const char* kJacobianRuns =
    "Calculating Jacobian matrix: running model %d times ...\n";
// One int, the number of model runs; it has no line end.
inline constexpr const char* kRunsCompleted = "%d runs completed.";
// The six kBestFit texts have no conversions; those without "\n" need a line end from the caller.
inline constexpr const char* kBestFit1 = "The toolbox does not support the 'best_fit' method";
inline constexpr const char* kBestFit2 = "of three point derivatives calculation.\n";
inline constexpr const char* kBestFit3 = "The toolbox does support the 'outside_pts' and";
inline constexpr const char* kBestFit4 =
    "'parabolic' methods of three point derivatives calculation.\n";
inline constexpr const char* kBestFit5 = "If you are using three point derivatives calculation,";
inline constexpr const char* kBestFit6 = "please alter DERMTHD in the control file accordingly.";
// One string, the parameter's name; the six leading spaces indent it under a lambda record.
inline constexpr const char* kFrozenGradient =
    "      parameter \"%s\" frozen: gradient and update vectors out of bounds\n";
// Same indent and argument as kFrozenGradient, for the case where only the update vectors are out
// of bounds.
inline constexpr const char* kFrozenUpdate =
    "      parameter \"%s\" frozen: update vectors out of bounds\n";
// One int, the allowed count per iteration; the two line ends leave a blank line after it.
inline constexpr const char* kNoMoreLambdasCount =
    "No more lambdas: allowed lambdas per iteration =  %d\n\n";
// One double with printf's default six decimals; e.g. 0.3 prints "0.300000".
inline constexpr const char* kNoMoreLambdasRatio =
    "No more lambdas: phi is less than %lf of starting phi\n\n";
// No conversion; the same two line ends as the other "No more lambdas" texts.
inline constexpr const char* kNoMoreLambdasRising = "No more lambdas: phi rising\n\n";
// One double, printed with six decimals as in kNoMoreLambdasRatio.
inline constexpr const char* kNoMoreLambdasReduction =
    "No more lambdas: relative phi reduction between lambdas less than %lf\n\n";
// No conversion and no line end.
inline constexpr const char* kOptZero = "Optimization complete: the objective function equals zero";
// One int, the number of lowest phi values compared; the sentence goes on in kOptPhiStp2.
inline constexpr const char* kOptPhiStp1 =
    "Optimization complete: the  %d lowest phi's are within a relative distance\n";
// The continuation line: one double, the relative distance, then a line end.
inline constexpr const char* kOptPhiStp2 = "                       of each other of %lf\n";
// One int, the iterations elapsed; the sentence ends in kOptNoRed2.
inline constexpr const char* kOptNoRed1 =
    "Optimization complete:   %d optimization iterations have elapsed since lowest\n";
// Spaces indent it under the first line; it has no line end.
inline constexpr const char* kOptNoRed2 = "                       phi was achieved.";
// One double, the limit on the relative change; the sentence ends in kOptRelPar2.
inline constexpr const char* kOptRelPar1 =
    "Optimization complete: relative parameter change less than %lf\n";
// One int, the number of successive iterations, with the same indent.
inline constexpr const char* kOptRelPar2 =
    "                       over %d successive iterations.\n";
// One int; a tab separates the label from the count.
inline constexpr const char* kTotalModelCalls = "Total Model Calls:\t%d\n";
// One string, the parameter's name, in quotes.
inline constexpr const char* kNoEffect = "   Parameter \"%s\" has no effect on observations.\n";
// One string, the case name, centred by the leading spaces.
inline constexpr const char* kSenBanner =
    "                        PARAMETER SENSITIVITIES: CASE %s\n";
// One int, the iteration number, after a tab.
inline constexpr const char* kSenIteration = " OPTIMISATION ITERATION NO.\t%d ----->\n";
// A column heading with no conversion; its spaces fix where the columns of the rows under it
// begin.
inline constexpr const char* kSenHeader =
    " Parameter name    Group          Current value    Sensitivity       \n";
// No conversion; two line ends leave a blank line after it.
inline constexpr const char* kSenCompletion =
    "                        COMPLETION OF OPTIMISATION PROCESS\n\n";
// One string, the observation group's name, in quotes.
inline constexpr const char* kSenGroup =
    " Composite sensitivities for observation group \"%s\" ----->\n\n";
// Framed by line ends, with no conversion.
inline constexpr const char* kSenNoneInGroup =
    "\n No observations/prior_info with non-zero weight belong to this group.\n\n";
// One int, after a tab.
inline constexpr const char* kSenCount = " Number of observations with non-zero weight =\t%d\n";
// No conversion; the heading for the composite sensitivities over all observations and prior
// information.
inline constexpr const char* kSenAll =
    " Composite sensitivities for all observations/prior info ----->\n\n";

// ---- Estimation toolbox: run record, final report, restart file, search, -slm ----------
inline constexpr const char* kRecTitle = "\n                            RECORD FILE \n\n\nINPUT "
                                         "INFORMATION \n\n\nINPUT CONTROL FILE \n\n";
// One string, the case name; two line ends leave a blank line after it.
inline constexpr const char* kRecCaseName = "Input control file case name: %s\n\n";
// A heading set off by line ends before and after it.
inline constexpr const char* kRecAlgorithm = "\nALGORITHM \n\n";
// No line end; the next text decides where the line ends.
inline constexpr const char* kRecLM = "The LM method is employed for this case.";
// The alternative to kRecLM, with the same shape.
inline constexpr const char* kRecSLM = "The SLM method is employed for this case.";
// One int, the number of columns; two literals joined by the compiler into one text.
inline constexpr const char* kRecCyclic = "\n\nThe number of columns used for cyclic updating with "
                                          "the SLM method for this case is: %d.";
// No conversion; begins with two line ends.
inline constexpr const char* kRecFullUpdate = "\n\nFull updating of the model sensitivity matrix "
                                              "was activated with the SLM method for this case.";
// One double with six decimals; e.g. a threshold of 0.5 prints "0.500000".
inline constexpr const char* kRecThreshold =
    "\n\nThe threshold value (i.e., the ratio of the current to the previous objective function "
    "value) specified to activate a full update with the SLM method for this case is %lf.";
// A heading with no conversion and no line end after it.
inline constexpr const char* kRecControlData = "\n\n\nCONTROL DATA INPUT";
// Eight formats, each taking one int, in this order: parameters, adjustable, fixed, tied,
// observations, prior information, parameter groups, observation groups; the tabs line the numbers
// up in a column.
inline constexpr const char* kRecCounts[] = {
    "\n\nThe number of parameters specified in the input control file is:\t\t\t\t%d",
    "\nThe number of adjustable model parameters specified in the input control file is:\t\t%d",
    "\nThe number of fixed model parameters specified in the input control file is:\t\t\t%d",
    "\nThe number of tied model parameters specified in the input control file is:\t\t\t%d",
    "\nThe number of observations specified in the input control file is:\t\t\t\t%d",
    "\nThe number of pieces of prior information specified in the input control file is:\t\t%d",
    "\nThe number of parameter groups specified in the input control file is:\t\t\t\t%d",
    "\nThe number of observation groups specified in the input control file is:\t\t\t%d"};
// One string, the case name.
inline constexpr const char* kScreenCase = "\nRun record: case %s\n\n";
// Two strings, the pre-run and the post-run batch file, each on its own line.
inline constexpr const char* kScreenCommand =
    "Model command line:\npre KORVE batch file : %s\npost KORVE batch file : %s\n\n";
// No conversion; a blank line follows it.
inline constexpr const char* kScreenRunning = "Running model ...\n\n";
// One double in %E form, six digits after the point; e.g. 12.5 prints "1.250000E+01".
inline constexpr const char* kRegWeightFactor =
    "Current regularization weight factor                      =  %E\n";
// One double, same %E form as the weight factor above.
inline constexpr const char* kRegMeasurementPhi =
    "Current value of measurement objective function           =  %E\n";
// One double, with an extra line end after it.
inline constexpr const char* kRegPriorPhi =
    "Current value of regularisation objective function        =  %E\n\n";
// One double in %E form; e.g. 0.002 prints "2.000000E-03".
inline constexpr const char* kInitSum = "Sum of squared weighted residuals = %E\n";
// A string and a double: the observation group in quotes, then its share of phi.
inline constexpr const char* kInitGroup = "Contribution to phi from observation group '%s' = %E\n";
// Leading spaces centre the title; the heading under it ends with a line end.
inline constexpr const char* kRecOptimizationRecord =
    "                            OPTIMIZATION RECORD\n\nINITIAL CONDITIONS:\n";
// Six leading spaces indent it like kRecCurrentValue's rows.
inline constexpr const char* kRecCurrentValues = "      Current parameter values\n";
// A string and a double: the parameter name, then its value with six decimals.
inline constexpr const char* kRecCurrentValue = "      %s               %lf\n";
// One int, after three tabs that keep the colon in a column with the lines below it.
inline constexpr const char* kIterationNumber = "\nOPTIMIZATION ITERATION NO.\t\t\t\t: %d\n";
// One int; its tabs line the colon up with kIterationNumber's.
inline constexpr const char* kIterationCalls = "Model Calls so far\t\t\t\t\t: %d\n";
// One double in %E form.
inline constexpr const char* kIterationPhi =
    "Starting objective function value for this iteration\t: %E\n";
// A string and a double, like kInitGroup, with a tab before the equals sign.
inline constexpr const char* kGroupPhi = "Contribution to phi from observation group '%s'\t= %E\n";
// One double in %E form; begins with a line end.
inline constexpr const char* kRegRecalculated =
    "\nRe-calculated regularisation weight factor                        =  %E\n";
// One double in %E form, its equals sign in the same column as the one above.
inline constexpr const char* kRegNewPhi =
    "New starting objective function for this itn. (ie. phi)           =  %E\n";
// One double in %E form, the lambda tried; the second line reports that the model is running.
inline constexpr const char* kLambdaTrial = "\n\tLambda = %E ----->\n\trunning model ...\n";
// Two doubles in %E form: phi, then its fraction of the starting phi.
inline constexpr const char* kLambdaPhi = "\tPhi =\t%E\t\t(%E of starting phi)\n\n";
// Column heading for kValuesRow, with no conversion.
inline constexpr const char* kValuesHeader =
    "      Current parameter values                 Previous parameter values\n";
// Two rows of name and value: a string, a double at least 10 wide, a string, a double; e.g. 3.5 in
// the first value column prints "  3.500000".
inline constexpr const char* kValuesRow =
    "      %s             %10lf                %s               %lf\n";
// No conversion; blank lines on both sides set it off.
inline constexpr const char* kRestartBanner =
    "\n\n                             .....RESTART.....\n\n";
// One leading line end and three closing ones.
inline constexpr const char* kFinalRunScreen =
    "\nRunning model one last time with best parameters...\n\n\n";
// No conversion; several literals joined into one text that ends with blank lines.
inline constexpr const char* kFinalRunRecord =
    "\nThe model has been run one final time using best parameters.\n"
    "Thus all model input files contain best parameter values, and model\n"
    "output files contain model results based on these parameters.\n\n\n";
// No conversion; complete with its line end.
inline constexpr const char* kOptMaxIterations =
    "Optimization complete: Maximum number of optimization iterations completed.\n";
// No conversion; complete with its line end.
inline constexpr const char* kOptAtLimits =
    "Optimisation complete: all parameters at their limits.\n";
// A title framed by blank lines.
inline constexpr const char* kResultsTitle =
    "\n\n                            OPTIMISATION RESULTS\n\n\n";
// Ends in a colon and a line end, so the reason printed after it stands on its own line.
inline constexpr const char* kNoLimits =
    "Covariance matrix and parameter confidence intervals cannot be determined:\n";
// No conversion; complete with its line end.
inline constexpr const char* kNearlySingular =
    "Normal matrix nearly singular; cannot be inverted.\n";
// No conversion; complete with its line end.
inline constexpr const char* kTooFewWeighted =
    "Too few observations with non-zero weight to estimate the covariance matrix.\n";
// No conversion; two line ends leave a blank line after it.
inline constexpr const char* kNoIterationsLimits =
    "No optimisation iterations carried out so Jacobian never calculated..\n\n";
// The two-line heading above kParameterRow's rows.
inline constexpr const char* kAdjustableHeader =
    "Adjustable Parameters ----->\n\nParameter        Estimated\n                 value\n";
// A string and a double at least 10 wide with six decimals.
inline constexpr const char* kParameterRow = "%s              %10lf\n";
// The heading above kLimitsRow, adding the lower and upper limit columns.
inline constexpr const char* kAdjustableLimitsHeader =
    "Adjustable Parameters ----->\n\n"
    "Parameter        Estimated         95 percent confidence limits\n"
    "                 value             lower limit       upper limit\n";
// A string and three doubles, each at least 10 wide: the estimate, the lower limit, the upper
// limit.
inline constexpr const char* kLimitsRow = "%s              %10lf         %10lf        %10lf\n";
// No conversion; the note ends with blank lines.
inline constexpr const char* kLimitsNote =
    "\nNote: confidence limits provide only an indication of parameter uncertainty.\n"
    "      They rely on a linearity assumption which  may not extend as far in\n"
    "      parameter space as the confidence limits themselves.\n\n\n";
// No conversion; a blank line follows it.
inline constexpr const char* kTiedHeader = "Tied parameters ----->\n\n";
// The heading for the fixed parameters.
inline constexpr const char* kFixedHeader =
    "Fixed parameters ----->\n\nParameter        Fixed value\n";
// The observation table's heading; kResidualRow's rows go under it.
inline constexpr const char* kObservationsHeader =
    "Observations ----->\n\n"
    "Observation            Measured       Calculated     Residual       Weight     Group\n"
    "                       value          value\n";
// Two strings around four doubles: three values with 20 decimals, e.g. 0.5 prints
// "0.50000000000000000000", then the weight with six.
inline constexpr const char* kResidualRow = "%s\t\t%.20lf\t%.20lf\t%.20lf\t%lf\t%s\n";
// Same columns as kObservationsHeader, for prior information.
inline constexpr const char* kPriorHeader =
    "Prior information ----->\n\n"
    "Prior                  Provided       Calculated     Residual       Weight     Group\n"
    "information            value          value\n";
// One double in %E form, after a tab and a colon.
inline constexpr const char* kObjectiveHeader =
    "\nObjective function ----->\n\nSum of squared weighted residuals (ie phi)\t\t: %E\n";
// Ends in a colon and a line end, so a reason can follow on its own line.
inline constexpr const char* kNoMatrices =
    "Covariance and other statistical matricies cannot be determined:\n";
// No conversion, with a single line end, unlike the double one of kNoIterationsLimits.
inline constexpr const char* kNoIterationsMatrices =
    "No optimisation iterations carried out so Jacobian never calculated.\n";
// No conversion; a title for the matrix that follows.
inline constexpr const char* kCovarianceTitle = "Parameter covariance matrix ----->\n";
// Begins with a line end to leave a gap after the covariance matrix.
inline constexpr const char* kCorrelationTitle =
    "\nParameter correlation coefficient matrix ----->\n";
// Same shape as kCorrelationTitle.
inline constexpr const char* kEigenvectorsTitle =
    "\nNormalized eigenvectors of covariance matrix ----->\n";
// Ends in a tab with no line end, so the first eigenvalue follows on the same line.
inline constexpr const char* kEigenvaluesTitle = "\nEigenvalues ----->\n\n\t";
// No conversion; framed by blank lines.
inline constexpr const char* kRestartOpen =
    "\n\nError opening the restart file.\nPossibly previous run was not halted prematurely.\n\n";
// One string, the restart file's name; as a warning it does not end the search.
inline constexpr const char* kRestartWrite =
    "Warning: the restart file %s could not be written; this iteration cannot be resumed.\n";
// Four conversions: the file, the text found, the item's number and the item's name.
inline constexpr const char* kRestartDamaged =
    "Error: the restart file %s holds %s where item %d (%s) stands; the search is not resumed.\n";
// One string, the restart file's name.
inline constexpr const char* kRestartTooLong =
    "Error: the restart file %s holds more numbers than the control file's counts give; the "
    "search is not resumed.\n";
// Two strings and three ints: the file, what is given, its value, then the lowest and highest
// allowed; e.g. 7 outside 1 to 5.
inline constexpr const char* kRestartRange =
    "Error: the restart file %s gives %s %d, outside %d to %d; the search is not resumed.\n";
// No conversion; several literals joined into one text.
inline constexpr const char* kSlmNoArguments =
    "\nNo command line arguments.\nAt the command prompt, please also enter the name\n"
    "of the input control file following the program name, slm_qel.\n";
// No conversion; a banner of two lines.
inline constexpr const char* kSlmBanner =
    "\nUsing the (Secant) Levenberg-Marquardt local search method,\n"
    "as implemented directly in KORVE, to calibrate the current KORVE model.\n";
// No conversion; three joined literals that end with a blank line.
inline constexpr const char* kSlmPrediction =
    "\nCurrently, slm_qel does not support prediction capabilities similar to that within the "
    "PEST.\nPlease change the MODE parameter in the control\nfile to 'estimation' or "
    "'regularization' and recommence execution of slm_qel.\n\n";
// No conversion; three joined literals.
inline constexpr const char* kSlmNoAdjustable = "\n\nThe number of adjustable model parameters is "
                                                "zero. \nModify the input control file and try "
                                                "again. \n\n\n";
// One string, the parameter's name; it begins with a line end and has none at the end, so
// kSlmModifyControl, starting with one, can follow.
inline constexpr const char* kSlmOutsideBounds =
    "\nThe intial value for the following parameter is outside of its specified bounds: %s";
// No conversion and no line end after it.
inline constexpr const char* kSlmModifyControl = "\nModify the input control file and try again.";
// One string, the mode named in the control file.
inline constexpr const char* kSlmEstimationOnly =
    "\nThe toolbox estimates parameters only in \"estimation\" mode; the control file's mode is "
    "\"%s\", so no search is made.\n";
// One string, the case file's name.
inline constexpr const char* kCaseFileOpen =
    "Error: unable to open the case file %s for writing.\n";

// ---- Batch runs ------------------------------------------------------------------------
inline constexpr const char* kBatchRunning =
    "KORVE is running in batch mode, and is running %d runs...\n";
// No conversion; complete with its line end.
inline constexpr const char* kNoBatchModel = "Error: no model is installed for the batch runs.\n";

// ---- SCE-UA set-up ----------------------------------------------------------------------
// Texts without a line end are printed as lines of their own.
inline constexpr const char* kSceCantOpenInput = "Can't open SCE input file %s\n";
// One string, the output file's name, ending its own line.
inline constexpr const char* kSceCantOpenOutput = "Can't open output file %s\n";
// Spaces on both sides and no line end.
inline constexpr const char* kSceEnterScein = " ENTER THE SCEIN SUBROUTINE --- ";
// The 7 is written into the text; there is no conversion.
inline constexpr const char* kSceSevenNumbers =
    "Error in your input file. The first line must have 7 parameters.";
// After one of the set-up's refusals (file, line the numbers stopped at).
inline constexpr const char* kSceWhere = "Error: SCE input file %s, line %d\n";
// One int, the variable's number; reports only a lower bound greater than the upper.
inline constexpr const char* kSceBoundOrder =
    "ERROR:  Lower bound is greater than upper bound for varialbe %d\n";
// Also one int, but its text covers equal bounds too.
inline constexpr const char* kSceBoundOrderValues =
    "ERROR:  Lower bound is greater than or equal to upper bound for variable %d\n";
// One int, the count declared.
inline constexpr const char* kSceNoParameters =
    "Error: the SCE set-up declares %d parameters; the search needs at least one.\n";
// One int, the number of complexes.
inline constexpr const char* kSceNgs =
    " **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION %d IS NOT A VALID CHOICE\n";
// No conversion and no line end; kSceKstop2 continues the warning.
inline constexpr const char* kSceKstop1 =
    " **WARNING** THE NUMBER OF SHUFFLING LOOPS IN WHICH THE CRITERION VALUE";
// One int, the kstop given, which the text reports.
inline constexpr const char* kSceKstop2 =
    " MUST CHANGE SHOULD BE GREATER THAN 0 AND LESS THAN 10. kstop = %d WAS\n";
// No conversion; it says which value will be used, written into the text.
inline constexpr const char* kSceKstop3 = " WAS SPECIFIED.  BUT kstop = 5 WILL BE USED INSTEAD.";
// One int, the number given.
inline constexpr const char* kSceMings =
    " **WARNING** THE MINIMUM NUMBER OF COMPLEXES %d IS NOT A VALID CHOICE.\n";
// No conversion and no line end.
inline constexpr const char* kSceSetDefault = " SET IT TO DEFAULT";
// One int, the number of points; its line end leaves kSceValidDefault to close the sentence on the
// next line.
inline constexpr const char* kSceNpg = " **WARNING** THE NUMBER OF POINTS IN A COMPLEX %d IS NOT\n";
// No conversion and no line end.
inline constexpr const char* kSceValidDefault = " A VALID CHOICE, SET IT TO DEFAULT";
// One int, like kSceNpg, for the points of a sub-complex.
inline constexpr const char* kSceNps =
    " **WARNING** THE NUMBER OF POINTS IN A SUB-COMPLEX %d IS NOT\n";
// No conversion and no line end; kSceNspl2 finishes the warning.
inline constexpr const char* kSceNspl1 =
    " **WARNING** THE NUMBER OF EVOLUTION STEPS TAKEN IN EACH COMPLEX";
// One int, the number of evolution steps given.
inline constexpr const char* kSceNspl2 =
    " BEFORE SHUFFLING %d IS NOT A VALID CHOICE, SET IT TO DEFAULT\n";
// One int, the population size.
inline constexpr const char* kScePopulation1 =
    " **WARNING** THE NUMBER OF POINTS IN INITIAL POPULATION %d EXCEED\n";
// No conversion and no line end.
inline constexpr const char* kScePopulation2 =
    " THE POPULATION LIMIT.  SET NGS TO 2, AND NPG, NPS AND NSPL TO DEFAULTS";
// One int, the count of warnings issued.
inline constexpr const char* kSceWarningTotal = " *** TOTAL NUMBER OF WARNING MESSAGES IS %d\n";

// ---- SCE-UA search ----------------------------------------------------------------------
inline constexpr const char* kSceNotReady =
    "Error: unable to successufully setup SCE-UA. Unable to run.";
// Spaces on both sides and no line end, like kSceEnterScein.
inline constexpr const char* kSceEnter = " ENTER THE SCEUA SUBROUTINE --- ";
// No conversion; complete with its line end.
inline constexpr const char* kSceEnterOutput =
    "ENTER THE SHUFFLED COMPLEX EVOLUTION GLOBAL SEARCH\n";
// One int, the loop number.
inline constexpr const char* kSceLoopNumber = " ***  Evolution Loop Number %d\n";
// Three literals joined into one text, without a conversion or line end.
inline constexpr const char* kSceMaxnTooSmall = "Error: maximum number of function calls is less "
                                                "than the number of points in the initial "
                                                "population";
// One int, the least number of calls needed.
inline constexpr const char* kSceIncreaseCalls =
    "Increase the number of function calls to at least %d\n";
// No conversion and no line end; the message goes on in kSceLimit2 and kSceLimit3.
inline constexpr const char* kSceLimit1 =
    " *** OPTIMIZATION SEARCH TERMINATED BECAUSE THE LIMIT ON THE";
// One int, the trial limit.
inline constexpr const char* kSceLimit2 =
    " MAXIMUM NUMBER OF TRIALS %d EXCEEDED.  SEARCH WAS STOPPED AT\n";
// Three ints: the sub-complex, the complex and the loop.
inline constexpr const char* kSceLimit3 =
    " SUB-COMPLEX %d OF COMPLEX %d IN SHUFFLING LOOP %d ***\n";
// No conversion; its line end leaves kSceCriter2 on the next line.
inline constexpr const char* kSceCriter1 =
    " *** OPTIMIZATION TERMINATED BECAUSE THE CRITERION VALUE HAS NOT\n";
// A double and an int, each at least 5 wide: e.g. 0.1 and 3 print " 0.10" and "    3".
inline constexpr const char* kSceCriter2 = " CHANGED %5.2lf PERCENT IN %5d SHUFFLING LOOPS ***\n";
// No conversion; its line end leaves kSceConverged2 on the next line.
inline constexpr const char* kSceConverged1 =
    " *** OPTIMIZATION TERMINATED BECAUSE THE POPULATION HAS CONVERGED INTO\n";
// One double at least 5 wide with two decimals; e.g. 12.345 prints "12.35".
inline constexpr const char* kSceConverged2 = "    %5.2lf PERCENT OF THE FEASIBLE SPACE ***\n";
// No conversion; complete with its line end.
inline constexpr const char* kSceFinal =
    " *** PRINT THE FINAL PARAMETER ESTIMATE AND ITS CRITERION VALUE ***\n";
// One int, the loop number.
inline constexpr const char* kScePopulationAt = " POPULATION AT LOOP %d\n";
// The log file's heading, with no conversion.
inline constexpr const char* kSceLogHeading =
    "Sim No.   Cost     Minimum Cost:  Parameter Values\n";
// No conversion and no line end.
inline constexpr const char* kSceLogOpen = "Error: unable to open the log file.";
// Two ints: the parameter's number and the tries made.
inline constexpr const char* kSceNoPoint =
    "Error: no value of parameter %d within its bounds could be drawn in %d tries; the search "
    "stops.\n";

// ---- SCE and Monte Carlo run modes, model callback --------------------------------------
inline constexpr const char* kSceObsRead =
    "Error: unable to open the observation file for reading or problem while reading "
    "it.\nAttempted to read file: %s\n";
// No conversion and no line end.
inline constexpr const char* kSceRunFailed = "Error: unable to successfully run the SCE method";
// One int, the number of runs, for the screen.
inline constexpr const char* kSceBestScreen =
    "The best results of the SCE calibration after %d runs:\n";
// One int; the text written to the file, differing from kSceBestScreen in its wording.
inline constexpr const char* kSceBestFile = "The best results of the SCE calibration %d runs:\n";
// One string, the parameter-list file's name.
inline constexpr const char* kListUnreadable =
    "Error: the parameter list file %s cannot be read; no calibration run is made.\n";
// A string and two ints: the file, the keys it holds and the values given; e.g. 5 keys against 4
// values.
inline constexpr const char* kMoreKeysThanValues =
    "Error: the parameter list file %s holds %d keys, but the calibration gives %d values; no "
    "calibration run is made.\n";
// Two strings: the key first, then the file.
inline constexpr const char* kTextKey =
    "Error: the key %s of the parameter list file %s takes a text, which a calibration cannot "
    "give; no calibration run is made.\n";
// Two ints: the observed file's lines, then the results a run gives; e.g. 40 lines against 36
// results.
inline constexpr const char* kObsMoreLines =
    "Error: the observed data file holds %d lines, but a run gives only %d results (locations "
    "x events); the calibration stops.\n";
// A replacement file its card cannot read (project file, line, card, file named).
inline constexpr const char* kReplaceFileUnread =
    "Error: file %s, line %d: the %s file %s cannot be read; the run stops rather than read "
    "its keys as 0.\n";
// The card's name goes between the two parts.
inline constexpr const char* kTrialCardSkipped1 = "Warning: the card ";
// Closes the warning opened by kTrialCardSkipped1 after the card's name; its leading space keeps
// the name apart.
inline constexpr const char* kTrialCardSkipped2 =
    " is skipped: the calibration sets the replacement values of this run.\n";

// ---- Monte Carlo sampling ---------------------------------------------------------------
inline constexpr const char* kMcInputUnread = "Error: unable to read the input monte carlo file.";
// After it: an input file that ends before one of its lines (file, line, what the line
// gives), one whose line was refused by the message before (file, line), and one that gives
// no parameter (file).
inline constexpr const char* kMcInputEnds =
    "Error: the Monte Carlo input file %s ends before line %d, which must give %s.\n";
// This text and the three below fill the last %s of kMcInputEnds and carry no period, which that
// format adds.
inline constexpr const char* kMcWantProject = "the project file name";
inline constexpr const char* kMcWantList = "the parameter-list file name";
inline constexpr const char* kMcWantObserved = "the observed event data file name";
// The item for the line that gives how many parameters follow.
inline constexpr const char* kMcWantCount = "the number of parameters";
// Parameter j of n.
inline constexpr const char* kMcWantRange =
    "the range of parameter %d of %d (its lower end, then its upper end)";
// Two ints, as in kMcWantRange, for a line that also gives a base value.
inline constexpr const char* kSensitivityWantRange =
    "the range of parameter %d of %d (its lower end, its upper end and its base value)";
// A string and an int: the file, then the refused line.
inline constexpr const char* kMcInputLine =
    "Error: the Monte Carlo input file %s was refused at line %d.\n";
// One string, the file's name; the line number 4 is written into the text.
inline constexpr const char* kMcNoParameters =
    "Error: line 4 of the Monte Carlo input file %s gives 0 parameters; at least 1 is needed.\n";
// One string, the log file's name; as a warning it does not stop the runs.
inline constexpr const char* kMcLogOpen =
    "Warning: unable to open the Monte Carlo log file %s; the runs go on without it.\n";
// One double with six decimals, then "Parameters:" and a new line that begins with a space, where
// the values follow.
inline constexpr const char* kMcBest = "\n\nBest objective function value: %lf\nParameters:\n ";
// No conversion and no line end.
inline constexpr const char* kMcBestOpen =
    "Warning: Unable to open the best.out file. Only printing results to stdout.";
// Runs stopped by an error (failed runs, all runs).
inline constexpr const char* kMcSomeFailed =
    "Warning: %d of the %d Monte Carlo runs stopped on an error; the best is taken from the "
    "others.\n";
// One int, the number of runs, all of which failed.
inline constexpr const char* kMcAllFailed =
    "Error: all %d Monte Carlo runs stopped on an error; no best parameter set is written.\n";
// Every model run of an SCE search stopped on an error (the number of runs).
inline constexpr const char* kSceAllFailed =
    "Error: all %d SCE runs stopped on an error; no best parameter set is written.\n";
// No conversion and no line end; its text names 1 as the number used instead.
inline constexpr const char* kSensitivityRanges =
    "Warning: Number of ranges <= 0; will change to 1";

// ---- Run-time analyzers ----------------------------------------------------------------
inline constexpr const char* kAnalyzersSetUp = "Set up %d analyzers...\n";
// One string, the definition file's name.
inline constexpr const char* kAnalyzerFileOpen =
    "Error: unable to open the analyzer definition file %s\n";
// No conversion; complete with its line end.
inline constexpr const char* kNoConstituents1DS =
    "Error: Setting up 1DS analyzer when no constituents are being modeled.\n";
// A string and three ints: the array's name, the index given, then the lowest and highest index
// allowed.
inline constexpr const char* kIndexOutOfRange1DS =
    "Error: 1DS Analyzer for %s with index %d is out of range. Range for index is %d to %d.\n";
// One string, the array's name, in brackets.
inline constexpr const char* kNotFound1DS = "Error: unable to find 1DS array [%s]\n";
// Two strings: the analyzer's array name, then the definition file.
inline constexpr const char* kNotAllocated1DS =
    "Error: the 1DS analyzer [%s] of the analyzer definition file %s watches a channel "
    "constituent array that this run does not hold\n";

// ---- Global searches: -ms, -tr, -mlsl --------------------------------------------------
inline constexpr const char* kGsNoArguments =
    "\nNo command line arguments.\nAt the command prompt, please enter appropriate additional "
    "information.\nReview the KORVE user's manual as needed.\n";
// No conversion; the banner printed for the multistart search.
inline constexpr const char* kMsBanner =
    "\nUsing the multistart stochastic global optimization method,\n"
    "as implemented directly in KORVE, to calibrate the current KORVE model.\n"
    "Multistart uses the (Secant) Levenberg-Marquardt local search method,\n"
    "as implemented directly in KORVE, for local search.\n\n";
// No conversion; the same banner shape, for the trajectory repulsion search.
inline constexpr const char* kTrBanner =
    "\nUsing the trajectory repulsion stochastic global optimization method,\n"
    "as implemented directly in KORVE, to calibrate the current KORVE model.\n"
    "Trajectory repulsion uses the (Secant) Levenberg-Marquardt local search method,\n"
    "as implemented directly in KORVE, for local search.\n\n";
// No conversion; the same banner shape, for the MLSL search.
inline constexpr const char* kMlslBanner =
    "\nUsing the Multi Level Single Linkage (MLSL) stochastic global optimization method,\n"
    "as implemented directly in KORVE, to calibrate the current KORVE model.\n"
    "MLSL uses the (Secant) Levenberg-Marquardt local search method,\n"
    "as implemented directly in KORVE, for local search.\n\n";
// No conversion; differs from kMs2Prediction only in the program name.
inline constexpr const char* kMsPrediction =
    "\nCurrently, the slm_qel_ms1 does not support prediction capabilities.\n"
    "Please change the PESTMODE parameter in the input control\n"
    "file to 'estimation' and recommence execution of slm_qel_ms1.\n\n";
// No conversion; the same text as kMsPrediction for the second program.
inline constexpr const char* kMs2Prediction =
    "\nCurrently, the slm_qel_ms2 does not support prediction capabilities.\n"
    "Please change the PESTMODE parameter in the input control\n"
    "file to 'estimation' and recommence execution of slm_qel_ms2.\n\n";
// No conversion; a three-line introduction ending with a blank line.
inline constexpr const char* kGsSeedsIntro =
    "This program will either generate or read seeds associated with\n"
    "random sampling - the ability to read thus precludes having\n"
    "to recompute previously computed pre-inversion runs.\n\n";
// No conversion; its text gives the reason the restart option is refused.
inline constexpr const char* kGsNoRestart =
    "Error: the global searches cannot continue a stopped search (\"/r\"): every search of the "
    "run would share one restart file. Start the search again without \"/r\".\n";
// One string, the settings file's name.
inline constexpr const char* kGsSettingsOpen =
    "Error: unable to open the settings file %s; no search is made.\n";
// An int and two strings: the setting's number, its name, then the file.
inline constexpr const char* kGsSettingUnread =
    "Error: setting %d (%s) of the settings file %s cannot be read; no search is made.\n";
// An int and four strings: the number, name, file, the value as text, then what it must be.
inline constexpr const char* kGsSettingRange =
    "Error: setting %d (%s) of the settings file %s is %s; it must be %s. No search is made.\n";
// Two strings: the seeds file, then the name given after "seed mode".
inline constexpr const char* kGsSeedsOpen =
    "Error: unable to open the seeds file %s for reading (seed mode \"N\" of %s); no search is "
    "made.\n";
// A string, an int and a string: the control file, its NOPTMAX, then the searches' name.
inline constexpr const char* kGsNoptmaxRange =
    "Error: NOPTMAX of the control file %s is %d; the searches of %s need at least 1. No search "
    "is made.\n";
// One string, the file that could not be opened.
inline constexpr const char* kGsFileOpen = "Error: unable to open %s for writing.\n";
// One int, the table's number of columns.
inline constexpr const char* kGsTableFull =
    "Error: the search's table of visited points (%d columns) is full.\n";
// The tables of "slm_qel_ms1.rec", "slm_qel_ms2.rec" and "slm_qel_mlsl.rec".
inline constexpr const char* kGsSeedLine =
    "Input unsigned long random seed                             : %u\n";
// One int, the number of pre-inversion runs.
inline constexpr const char* kGsPreRuns =
    "Number of pre-inversion runs to carry out                   : %d\n";
// One string, the control file's name; a blank line follows it.
inline constexpr const char* kGsControlName = "Name of existing control file : %s\n\n";
// A title with no conversion.
inline constexpr const char* kGsPreResults =
    "                   RESULTS OF PRE-INVERSION SAMPLE RUNS\n\n";
// A title framed by blank lines.
inline constexpr const char* kGsCtResults =
    "\n\n                   RESULTS OF CT OPTIMIZATION RUNS\n\n\n";
// One int, the run's number.
inline constexpr const char* kGsCtRun = " Results of CT inversion run number %d --->\n\n";
// A heading of three lines, with no conversion.
inline constexpr const char* kGsParamHead =
    "     Parameter values:-\n\n"
    "         Parameter           Starting parameter  Optimised parameter\n"
    "         name                value               value\n";
// A heading of three lines, with no conversion.
inline constexpr const char* kGsObjectiveHead =
    "\n\n     Objective function(s):-\n\n"
    "         Observation         Starting objective  Optimised objective\n"
    "         group name          function value      function value\n";
// A string and two doubles, led by a tab: the name, the starting value, the optimised value.
inline constexpr const char* kGsRow = "\t%s\t%lf\t%lf\n";
// One string and a tab, so cells of a tab-separated row can be written one at a time.
inline constexpr const char* kGsName = "%s\t";
// One double and a tab, the value cell that matches kGsName's shape.
inline constexpr const char* kGsValue = "%lf\t";
// A fixed cell with its tab, for a total column.
inline constexpr const char* kGsTotal = "Total\t";
// Lower-case and without a tab, unlike kGsTotal.
inline constexpr const char* kGsTotalName = "total";
// A title framed by blank lines.
inline constexpr const char* kGsGlobalResults =
    "\n\n\n\n                   RESULTS OF GLOBAL SEARCH PROCESS\n\n";
// One double with six decimals.
inline constexpr const char* kGsBestPhi =
    "The global search process yielded a total objective function value of %lf\n";
// A heading with no conversion.
inline constexpr const char* kMsHead = "                        CT_MS1 CONTROL INFORMATION\n\n";
// Same shape as kMsHead.
inline constexpr const char* kTrHead = "                        CT_MS2 CONTROL INFORMATION\n\n";
// One int; the colon stands in the same column as the other settings lines.
inline constexpr const char* kTrMaxRuns =
    "Maximum number of CT inversions to carry out                : %d\n";
// One int, the number of runs.
inline constexpr const char* kTrNoImprovementRuns =
    "Number of CT runs with no objective function improvement    : %d\n";
// One double with six decimals; e.g. 0.01 prints "0.010000".
inline constexpr const char* kGsFraction =
    "Improvement fraction judged to be negligible                : %lf\n";
// One double with ten digits after the point and a tab; e.g. 0.5 prints "5.0000000000E-01".
inline constexpr const char* kTrSampleValue = "%.10E\t";
// A string and two doubles, each in the ten-digit %E form, led by a tab.
inline constexpr const char* kTrRow = "\t%s\t%.10E\t%.10E\n";
// A string and two doubles in %E form with six digits; the l before E has no effect in printf.
inline constexpr const char* kTrObjectiveRow = "\t%s\t%lE\t%lE\n";
// One int, the runs of the latest CT run.
inline constexpr const char* kTrRuns = " Number of model runs for latest CT run   = %d\n";
// One int, the calls so far.
inline constexpr const char* kGsCallsSoFar = " Total number of model calls so far       = %d\n";
// One int, the run's number; a blank line follows.
inline constexpr const char* kTrBestRun =
    "This value was obtained from inversion run number %d\n\n";
// A heading with no conversion.
inline constexpr const char* kMlslHead = "                        CT_MLSL CONTROL INFORMATION\n\n";
// One int, the sample size.
inline constexpr const char* kMlslSampleSize =
    "Uniform random sample size at step k                        : %d\n";
// One double with six decimals.
inline constexpr const char* kMlslReduction =
    "Value for reduction of the sample                           : %lf\n";
// One double with six decimals.
inline constexpr const char* kMlslSigma =
    "Value for sigma                                             : %lf\n";
// One int, the iteration limit.
inline constexpr const char* kMlslMaxIterations =
    "Maximum MLSL iterations to carry out                        : %d\n";
// One int, the limit on local searches.
inline constexpr const char* kMlslMaxSearches =
    "Maximum number of local search inversions to carry out      : %d\n";
// One int.
inline constexpr const char* kMlslSearchesNoImprovement =
    "Maximum number of CT runs with no objective function improvement    : %d\n";
// One int.
inline constexpr const char* kMlslIterationsNoImprovement =
    "Maximum number of MLSL iterations with no objective function improvement    : %d\n";
// One int, the iteration number.
inline constexpr const char* kMlslSampling = "\nSampling Phase: Iteration %d\n\n";
// One int, the iteration number.
inline constexpr const char* kMlslReduced = "Reduced Sample Set: Iteration %d\n\n";
// An int and a double: the iteration, then alpha with six decimals.
inline constexpr const char* kMlslAlpha = "\n\nFor iteration %d, alpha equals %lf\n\n";
// Two ints: the vector, then the vector with a lower objective function value.
inline constexpr const char* kMlslNoLsNeighbour =
    "No LS for vector %d of the reduced sample. It is within an alpha distance of the vector %d "
    "with a lower obj. function value\n";
// One int, the vector's number.
inline constexpr const char* kMlslNoLsMinimum =
    "No LS for vector %d of the reduced sample. It is within an alpha distance of a previous LS "
    "end point\n";
// An int and a double: the vector, then the distance with six decimals.
inline constexpr const char* kMlslNoLsEndPoint =
    "No LS for vector %d of the reduced sample. It is within a distance %lf of a previous LS end "
    "point\n";
// One int, the vector's number.
inline constexpr const char* kMlslNoLsStart =
    "No LS for vector %d of the reduced sample. It is too close to a previous LS start point\n";
// Two ints: the vector, then the iteration.
inline constexpr const char* kMlslLsStart =
    "\nA LS will be performed from vector %d of the reduced sample in iteration %d\n";
// No conversion; framed by line ends.
inline constexpr const char* kMlslNotNew =
    "\n THIS LOCAL SEARCH DID NOT RESULT IN A NEW LOCAL MINIMUM\n";
// One int, the step.
inline constexpr const char* kMlslResultsOld =
    "\n Results of MLSL supervised local search which occured in step %d --->\n\n";
// Two ints: the search's number, then the step.
inline constexpr const char* kMlslResultsNew =
    "\n Results of MLSL supervised local search %d which occured in step %d --->\n\n";
// Two ints: the search, then the step.
inline constexpr const char* kMlslUpgradeVectors =
    "Upgrade vectors for Local Search %d which occured during step %d of MLSL\n\n";
// One int.
inline constexpr const char* kMlslRuns = " Number of model runs for latest Local Search   = %d\n";
// One int.
inline constexpr const char* kMlslSearchCount =
    "Actual number of local searches performed is: %d\n";
// One int.
inline constexpr const char* kMlslMinimaCount =
    "The number of local searches that yielded distinct local minima: %d\n";
// One int.
inline constexpr const char* kMlslIterationCount = "The number of MLSL iterations is: %d\n";
// One int, the run's number.
inline constexpr const char* kMlslBestRun =
    "This value was obtained from reported inversion run number %d\n\n";
// One int.
inline constexpr const char* kMlslTotalCalls = "Total model calls    = %d\n";
// Five formats: the one at index 2 takes no argument; each of the others takes one int.
inline constexpr const char* kMlslStop[] = {
    "Stopped because there have been %d actual local searches with no objective function "
    "improvement.\n\n",
    "Stopped because there have been %d local searches, the maximum set with input.\n\n",
    "Stopped because Bayesian stopping criteria were satisfied.\n\n",
    "Stopped because the maximum MLSL iterations, %d, to carry out were carried out\n\n",
    "Stopped because there have been %d MLSL iterations with no objective function "
    "improvement.\n\n"};
// No conversion and no line end.
inline constexpr const char* kIndexxStack = "NSTACK too small in indexx.";

} // namespace calibration_msg
