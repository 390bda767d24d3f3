// The -mlsl run mode, multi-level single linkage: every iteration draws N sets and evaluates
// each once, keeps the best fraction of all sets drawn so far, and starts a local search from
// each kept set unless a better kept set, a known minimum or an earlier start lies too close;
// five stop rules end it. Reported in "slm_qel_mlsl.rec".
#pragma once

// The mode as the command line starts it: 0 after a completed search, 1 when the mode refuses
// its command line, settings or control file, or a step fails.
int mlsl_qel(int argc, char** argv);
