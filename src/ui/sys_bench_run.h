#pragma once

namespace ravelin {

class CBenchApp;
class ISystemCheckProbes;

// Runs the system check with its window: the window and its event loop on the calling (main)
// thread, the measuring sequence on a worker. Returns when the window has closed and the
// worker has ended; the figures are then in app.
void RunSystemCheckWithWindow(CBenchApp& app);
void RunSystemCheckWithWindow(CBenchApp& app, ISystemCheckProbes& probes);

} // namespace ravelin
