// The estimation toolbox's control record and its reader: the PEST-format control file read
// token by token into `PESTControlFile` (settings, parameter groups, parameters, observations,
// template and instruction files, prior information), writing the parameter-list file
// "korve.in" on the way. Every toolbox run mode fills one record at its start.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Selector of a value set and of the matching simulated slot: 0 current values (`simulated`),
// 1 first perturbed set (`simulated1`), 2 second perturbed set (`simulated2`).
enum ValueSet : int { VALUES_CURRENT = 0, VALUES_PERTURBED1 = 1, VALUES_PERTURBED2 = 2 };

struct PESTParameterGroup {
    std::string PARGPNME, INCTYP;
    double DERINC = 0.0, DERINCLB = 0.0;
    std::string FORCEN;
    double DERINCMUL = 0.0;
    std::string DERMTHD;
};

struct PESTParameter {
    std::string PARNME, PARTRANS, PARCHGLIM;
    double PARVAL1 = 0.0; // base-10 logarithm for a "log" parameter, as are the bounds
    double previousValue = 0.0, perturbedValue1 = 0.0, perturbedValue2 = 0.0;
    double PARLBND = 0.0, PARUBND = 0.0;
    std::string PARGP;
    double SCALE = 0.0, OFFSET = 0.0;
    int DERCOM = 0;
    std::string tieName, PARTIED;
    int parentIndex = 0;   // parameter number of a tied parameter's parent, 0 if none
    double tieRatio = 1.0; // tied value over parent value (both untransformed)
    int atUpperBound = 0, atLowerBound = 0, frozen = 0, insensitive = 0;
    double compositeSensitivity = 0.0;
    int isWeightParam = 0; // adjustable and named "iw_..."
    std::string weightGroupName;
};

struct PESTObservationGroup {
    std::string OBGNME;
    double groupPhi = 0.0;
};

struct PESTObservation {
    std::string OBSNME;
    double OBSVAL = 0.0, simulated = 0.0, simulated1 = 0.0, simulated2 = 0.0, WEIGHT = 0.0;
    std::string OBGNME;
};

struct PESTTemplateFile {
    std::string TEMPFLE, INFLE;
    std::vector<int> fieldParams;       // 1..numFields: parameter number of each field (0: none)
    std::vector<int> fieldStartColumns; // never filled
    std::vector<int> fieldEndColumns;   // never filled
    int numFields = 0;
    std::vector<int> markerPositions; // 1..: byte position just after each marker
};

struct PESTInstructionFile {
    std::string INSFLE, OUTFLE;
};

struct PESTPriorInfo {
    std::string PILBL;
    std::vector<double> PIFAC;           // 1..numTerms, signs of the terms applied
    std::vector<std::string> termParams; // 1..numTerms (at most 10)
    int numTerms = 0;
    double PIVAL = 0.0, WEIGHT = 0.0;
    std::string OBGNME;
};

// Settings and state of one toolbox search. The arrays hold count + 1 elements, element 0
// unused, so that numbers from 1 index them as they do in the file.
struct PESTControlFile {
    std::string headerLines, controlHeader;
    std::string RSTFLE, PESTMODE;
    int numAdjustable = 0, numFixed = 0, numTied = 0, numFrozen = 0, numInsensitive = 0;
    int NPAR = 0, NOBS = 0, NPARGP = 0, NPRIOR = 0, NOBSGP = 0;
    int NTPLFLE = 0, NINSFLE = 0;
    std::string PRECIS, DPOINT;
    int NUMCOM = 0, JACFILE = 0, MESSFILE = 0;
    double RLAMBDA1 = 0.0, RLAMFAC = 0.0, PHIRATSUF = 0.0, PHIREDLAM = 0.0;
    int NUMLAM = 0;
    double RELPARMAX = 0.0, FACPARMAX = 0.0, FACORIG = 0.0;
    int controlWord23 = 0;
    double PHIREDSWH = 0.0;
    std::string controlWord25;
    int NOPTMAX = 0;
    double PHIREDSTP = 0.0;
    int NPHISTP = 0, NPHINORED = 0;
    double RELPARSTP = 0.0;
    int NRELPAR = 0;
    int ICOV = 0, ICOR = 0, IEIG = 0;
    int slmMethod = 0, slmFullUpdate = 0;
    double slmFullUpdateRatio = 0.0;
    int slmCyclicColumns = 0;
    double repulsionDistance = 0.0;
    int mlslSampleSize = 0;
    double mlslReduction = 0.0, mlslSigma = 0.0, mlslEndPointDistance = 0.0;
    std::string projectFile;
    double phiRatio = 0.0;
    int SVDMODE = 0, MAXSING = 0;
    double EIGTHRESH = 0.0;
    int EIGWRITE = 0;
    std::string groupsHeader, paramsHeader, obsGroupsHeader, obsHeader, commandHeader, ioHeader,
        priorHeader, regulHeader;
    std::vector<PESTParameterGroup> groups;
    std::vector<PESTParameter> params;
    std::vector<PESTObservationGroup> obsGroups;
    std::vector<PESTObservation> observations;
    std::string preBatchFile, postBatchFile;
    std::vector<PESTTemplateFile> templates;
    std::vector<PESTInstructionFile> instructionFiles;
    std::vector<PESTPriorInfo> priorInfo;
    double PHIMLIM = 0.0, PHIMACCEPT = 0.0, FRACPHIM = 0.0;
    double regWeightFactor = 0.0, WFINIT = 0.0;
    double WFMIN = 0.0, WFMAX = 0.0, WFFAC = 0.0, WFTOL = 0.0;
    int numWeightParams = 0;
    std::string controlFile; // the name opened (".pst" added when it had no dot)
};

// Names of the case and of its record, sensitivity, ".mtt", parameter and restart files.
struct FileWrite {
    std::string caseName, recFile, senFile, mttFile, parFile, rstFile;
};

// Open files of the templates or of the instruction files, slot k holding file k (1..25).
struct FileWrite2 {
    FILE* fp[26] = {};
};

// Reads the control file argv[2] (".pst" added when the name holds no dot) into `c`, which
// starts cleared, and writes "korve.in". 0 when read, 1 after a message.
int ReadPESTControlFileData(PESTControlFile* c, int argc, char** argv);
// True when the two names reach the same file (neither needs to exist).
bool tb_same_file(const std::string& a, const std::string& b);
// Busy wait after a failure message, so that a closing console window can still be read.
void Delay();
// Prints the out-of-memory line, then waits.
void ErrorMessage();
// The "korve.in" format of a parameter's value: 8 decimals, more for values below 1e-3 (given
// in natural units) so that the model receives 8 significant digits.
std::string tb_value_format(double value, double lower, double upper);
