// Sacramento soil-moisture accounting model: the basin record of its stores.
// Read at start-up by the Sacramento reader and advanced by the Sacramento loop step.
#pragma once

// The basin's five stores and their parameters; depths in mm of water over the basin,
// rates per Sacramento step. All zero when constructed.
struct fland_params {
    double uztwm = 0.0; // upper-zone tension water capacity
    double uzfwm = 0.0; // upper-zone free water capacity
    double uzk = 0.0;   // fraction of upper-zone free water drained as interflow per step
    double zperc = 0.0; // percolation multiplier under a dry lower zone
    double rexp = 0.0;  // exponent of the percolation demand curve
    double lztwm = 0.0; // lower-zone tension water capacity
    double lzfsm = 0.0; // lower-zone supplementary free water capacity
    double lzfpm = 0.0; // lower-zone primary free water capacity
    double lzsk = 0.0;  // fraction of supplementary free water drained as base flow per step
    double lzpk = 0.0;  // fraction of primary free water drained as base flow per step
    double pfree = 0.0; // fraction of percolation going straight to the lower free stores
    double saved = 0.0; // lower-zone free water held back from the lower tension store
    double uztwc = 0.0; // upper-zone tension water content
    double uzfwc = 0.0; // upper-zone free water content
    double lztwc = 0.0; // lower-zone tension water content
    double lzfsc = 0.0; // lower-zone supplementary free water content
    double lzfpc = 0.0; // lower-zone primary free water content
    double total_residual = 0.0; // running water-balance residual
    double outflow = 0.0;        // outflow of the last step
    double pbase = 0.0;          // percolation base: lzsk x lzfsm + lzpk x lzfpm
};
