#pragma once
// The clock service's monotonic time: seconds from an arbitrary start on a
// clock that never goes back (wall time may: the user or the network sets
// it), for measuring intervals such as animation steps. Tests inject their
// own time where they need to (transitions take a clock function).

namespace platform {

double monotonicSeconds();

} // namespace platform
