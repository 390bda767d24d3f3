// The PUMPTO card of the channel input file: a channel pump record on the process's channel
// pump list, whose discharge comes from an elevation series or a time series. Called by the
// channel-input reader for each PUMPTO card.
#pragma once

struct da_line;
struct pump_struct;
struct read_place;

// Reads "link node ELEV|TS series" from the rest of the card line into a new channel pump at
// the head of pm_listhead. `link` and `link_type` are the current link and its type word; on
// a plain trapezoid link (word 4) the pump's node is 1; `at` is the card's file and line, for
// the message on a link or node that is no whole number. Null (code 4000 raised) when the
// flow type is neither ELEV... nor TS.... or a number is bad.
pump_struct* pmAddPump(da_line& rest, const read_place& at, int link, int link_type);
