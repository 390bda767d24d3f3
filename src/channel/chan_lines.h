// Line- and card-oriented reading of the channel's text files (channel input, grid-stream,
// lake block, channel hot start): the card codes and their keywords, the lines of a file read
// whole, and the error that names a file and a line and stops the run. Used by the channel
// readers.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "framework/gfile.h"

struct da_line;

// Card codes of the channel input and grid-stream files (dqGetChannelCard).
enum chan_card : int {
    CC_ALPHA = 1,
    CC_BETA = 2,
    CC_THETA = 3,
    CC_DX = 4,
    CC_LINKS = 5,
    CC_MAXNODES = 6,
    CC_CONNECT = 7,
    CC_LINK = 8,
    CC_NODES = 9,
    CC_TRAPEZOID = 10,
    CC_SUBSURFACE_TRAPEZOID = 11,
    CC_TRAPEZOID_ERODE = 12,
    CC_TRAPEZOID_SUBSURFACE_ERODE = 13,
    CC_BREAKPOINT = 14,
    CC_BREAKPOINT_ERODE = 15,
    CC_SUBSURFACE_BREAKPOINT = 16,
    CC_BREAKPOINT_SUBSURFACE_ERODE = 17,
    CC_ERODIBLE = 18,
    CC_SUBSURFACE = 19,
    CC_LAKE = 20,
    CC_MLAKE = 21,
    CC_STRUCTURE = 22,
    CC_STRUCTTYPE = 23,
    CC_MANNINGS_N = 24,
    CC_MAX_EROSION = 25,
    CC_K_RIVER = 26,
    CC_M_RIVER = 27,
    CC_DISPERSION_COEFF = 28,
    CC_DECAY_COEFF = 29,
    CC_NUM_OUTLETS = 30,
    CC_STATIC = 31,
    CC_NUMRATE = 32,
    CC_NODE = 33,
    CC_ELEV = 34,
    CC_XSEC = 35,
    CC_BOTTOM_WIDTH = 36,
    CC_BANKFULL_DEPTH = 37,
    CC_SIDE_SLOPE = 38,
    CC_X1 = 39,
    CC_X_Y = 40,
    CC_NPAIRS = 41,
    CC_STREAMCELLS = 42,
    CC_CELLIJ = 43,
    CC_NUMNODES = 44,
    CC_LINKNODE = 45,
    CC_NUMSTRUCTS = 46,
    CC_UPINVERT = 47,
    CC_DOWNINVERT = 48,
    CC_INLET_DISCH_COEFF = 50,
    CC_REV_FLOW_DISCH_COEFF = 52,
    CC_SLOPE = 53,
    CC_LENGTH = 54,
    CC_WIDTH = 55,
    CC_HEIGHT = 56,
    CC_DIAMETER = 58,
    CC_ROUGH_COEFF = 59,
    CC_A_VALUE = 60,
    CC_B_VALUE = 61,
    CC_MINWSE = 62,
    CC_INITWSE = 63,
    CC_MAXWSE = 64,
    CC_NUMPTS = 65,
    CC_CREST_LENGTH = 66,
    CC_CREST_LOW_ELEV = 67,
    CC_CREST_LOW_LOC = 68,
    CC_DISCHARGE_COEFF_FORWARD = 69,
    CC_DISCHARGE_COEFF_REVERSE = 70,
    CC_STEEP_SLOPE = 71,
    CC_SHALLOW_SLOPE = 72,
    CC_POINTSOURCE = 73,
    CC_NUM_INTERP = 74,
    CC_PUMPTO = 75,
    CC_OVERBANK = 76,
    CC_BACKWATER = 77,
    CC_OTHER = 78,
};

// Card code of a line; moves the line's read position past the leading blanks, TABs and line
// feeds and the keyword, so that the word readers take the card's arguments next. The keyword
// is matched whole and in any letter case; an empty line or an unknown word gives CC_OTHER.
int dqGetChannelCard(da_line& line);
// The keyword of a card code in upper case, for messages ("?" for an unknown code).
std::string chan_card_name(int code);
// How messages name a value of the card on `line`: its keyword as written, upper-cased, and
// `role` ("DX value", "X1 station").
std::string chan_value_name(const da_line& line, const char* role);

// The lines of an open file, each read whole, from its current position to its end.
std::vector<std::string> chan_read_lines(gFILE& file);
// Prints "Error in file <file>, line <line>: " and the printf message, and raises the stop
// code (code 4000, left for the driver to report). Always returns false.
bool chan_line_error(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// chan_line_error with the message's arguments in a va_list.
void chan_line_verror(const char* file, int line, const char* format, va_list ap);
