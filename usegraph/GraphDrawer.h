#pragma once
// Draws one GraphRequest: a RIPscrip scene for RIPscrip callers, then a block-character chart
// of 16 rows for every caller, then the closing prompt.
#include "usegraph/GraphRequest.h"

// The RIPscrip scene as one text (sent unaltered between HostRawOutput(0) and (1)).
std::string ripScene(const GraphRequest &request);

// The whole drawing through the host. The caller's stop key ends the text chart at once:
// nothing further of the chart, the prompt or the closing reset is sent.
void drawGraph(const GraphRequest &request);
