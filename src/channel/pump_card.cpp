#include "channel/pump_card.h"

#include <cstdio>
#include <string>

#include "channel/channel_messages.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/text.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "overland/pumps.h"

pump_struct* pmAddPump(da_line& rest, const read_place& at, int link, int link_type) {
    int pump_link = 0, node = 0;
    if (!read_checked_int(rest, at, "PUMPTO link", &pump_link) ||
        !read_checked_int(rest, at, "PUMPTO node", &node))
        return nullptr;
    // A plain trapezoid link has one section for all its nodes; its pumps deliver at node 1.
    if (link_type == 4) node = 1;
    std::string flow_type, name;
    daReadString(rest, flow_type);
    daReadString(rest, name);
    // The flow-type word is matched on its leading letters, in upper case only.
    const bool elev = flow_type.rfind("ELEV", 0) == 0;
    const bool ts = !elev && flow_type.rfind("TS", 0) == 0;
    if (!elev && !ts) {
        raise_error(ERR_STOP, channel_msg::kPumpFlowType, link);
        main_err(&errptr);
        return nullptr;
    }
    pump_struct* p = pmNewPump(pm_listhead, 0);
    p->link = pump_link;
    p->node = node;
    if (elev) {
        p->flow_type = 0;
        p->elev_series = elPointerFromName(name);
    } else {
        p->flow_type = 1;
        p->ts = tsPointerFromName(name);
    }
    return p;
}
