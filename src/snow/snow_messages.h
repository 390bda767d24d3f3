// Texts printed by the snow folder: the start-up of the snow model (melt models, the
// elevation-band parameter file, the canopy table) and the hourly snow and melt steps.
#pragma once

namespace snow_msg {

// ---- snow_params ----
inline constexpr const char* kEbWithTempIndex =
    "Error: EB_SNOW cannot be used together with %s: the temperature-index parameters it "
    "needs are not set up with EB_SNOW\n";
// Printed through a "%s" format, so the text itself carries no conversions.
inline constexpr const char* kTempIndexAndHybrid =
    "ERROR, Can't have Temp Index AND Hybrid Snow Models at same time \n";
// The %s is the band file name that Read_NWSRFS_Model failed to open.
inline constexpr const char* kBandFileNoOpen =
    "Cannot open elevation based NWSRFS snow input parameter file: %s\n";
// Printed once for the missing "Number_Bands:" word and once for each header word that does not
// match, so a bad file can print it several times.
inline constexpr const char* kBandFileBad =
    "Error reading elevation based NWSRFS snow input parameter file: %s\n";
// Same text with an extra blank line, printed just before kBandFileFormat when the band file's
// layout was wrong.
inline constexpr const char* kBandFileBadEnd =
    "Error reading elevation based NWSRFS snow input parameter file: %s\n\n";
// The header words must match read_bands' kHeader in this order. Each ## stands for a number, and
// each band's lower elevation repeats the previous band's upper one.
inline constexpr const char* kBandFileFormat =
    "The Elevation based NWSRFS input file should have the following format: \n"
    "\n"
    "Number_Bands:\tint(number of elevation bands) \n"
    "Lower_Elevation\tUpper_Elevation\tMF_Min\tMF_Max\tSCF\tFR_USE\tTIPM\tNMF\tFUA\tPLWHC \n"
    "0\t##Elev_1\t##\t##\t##\t##\t##\t##\t##\t##\n"
    "##Elev_1\t##Elev_2\t##\t##\t##\t##\t##\t##\t##\t##\n"
    "##Elev_2\t##Elev_3\t##\t##\t##\t##\t##\t##\t##\t##\n"
    "...\t100000000\t##\t##\t##\t##\t##\t##\t##\t##\n"
    "\n";

// ---- snow_canopy ----
inline constexpr const char* kCanopyTableMissing =
    "Error: SNOW_CANOPY_INTERCEPT needs the SNOW_CANOPY_INTERCEPTION table of the mapping "
    "table\n";

// ---- snowmelt ----
inline constexpr const char* kDatesProblem = "WE HAVE A PROBLEM WITH THE DATES!!!";
inline constexpr const char* kHitAKey = " Hit a Key and Try Again ";
// Takes no arguments and is printed as it stands.
inline constexpr const char* kTwoMeltSources =
    "ERROR, Can't have melting form non-precip and precip functions\n";
// The %d is the cell whose melt water does not add up.
inline constexpr const char* kMeltMismatch =
    "\nMelt Water Amount is not matching what it should be in cell %d";

// ---- snap ----
inline constexpr const char* kSnapErrorCode = "error_code = 1";
// The first %d is the cell and the second the most water fronts its snowpack can hold.
inline constexpr const char* kSnapWavesFull =
    "Error: the snowpack of cell %d holds more than %d water fronts\n";

// ---- melt_to_ov ----
inline constexpr const char* kNegativeDepth = "oy";

// ---- permafrost_input ----
inline constexpr const char* kPermaMaskReading = "reading permafrost mask from file: %s\n";
// The %s is the permafrost mask file name.
inline constexpr const char* kPermaMaskNoOpen = "Can't open input permafrost mask file named: %s\n";
inline constexpr const char* kPermaSoilTable = "Reading permafrost Soil Table";
inline constexpr const char* kPermaNoInitFile = "where is the init_temp_file?";
inline constexpr const char* kPermaNoDepthFile = "where is the dep_node_file?";
inline constexpr const char* kPermaNoOutFile = "where is the output_node_file?";
// After one of the three texts above (file).
inline constexpr const char* kPermaNodeNoOpen =
    "Error: unable to open the permafrost node file %s\n";
// Takes the line number, the file name and the reason, in that order.
inline constexpr const char* kPermaTableLine =
    "Error: line %d of the PERMAFROST_LAYER_SOIL block of %s: %s\n";
// Same argument order as kPermaTableLine: line, file, reason.
inline constexpr const char* kPermaNodeLine = "Error: line %d of the permafrost node file %s: %s\n";
// Takes the soil type, the file name and the reason.
inline constexpr const char* kPermaTypeBad = "Error: permafrost soil type %d of %s: %s\n";
// Takes the soil type, then the cell using it, then the file.
inline constexpr const char* kPermaTypeNoBlock =
    "Error: permafrost soil type %d, used by cell %d, has no block in %s\n";
// The order is reversed from kPermaTypeNoBlock: cell first, then soil type, then file.
inline constexpr const char* kPermaTypeUnknown =
    "Error: cell %d has permafrost soil type %d, which the PERMAFROST_LAYER_SOIL block of %s "
    "does not describe\n";

// ---- permafrost_heat ----
inline constexpr const char* kPermaProfileNoOpen = "Can't open file 'temprof_out.txt'";

// ---- permafrost_links ----
inline constexpr const char* kPermaHydroConNoOpen = "Can't open MOTRhydroCon_linkage.txt";
inline constexpr const char* kPermaTransNoOpen = "Can't open MOTR_GW_Transmissivity.txt'";
inline constexpr const char* kPermaLinkGaNoOpen =
    "Can't open matrix file 'MOTRnode_linkage_GA.txt'";
inline constexpr const char* kPermaSomethingWrong = "something wrong";

} // namespace snow_msg
