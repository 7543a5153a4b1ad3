#pragma once

namespace ravelin {

struct SystemCheckRecord;
class ISystemCheckProbes;

// Runs the system check with its window: the window and its event loop on the calling (main)
// thread, the measuring sequence on a worker. Returns when the window has closed and the
// worker has ended; the figures are then in record.
void RunSystemCheckWithWindow(SystemCheckRecord& record);
void RunSystemCheckWithWindow(SystemCheckRecord& record, ISystemCheckProbes& probes);

} // namespace ravelin
