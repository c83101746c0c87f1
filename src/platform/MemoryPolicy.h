#pragma once
// How the process hands freed memory back to the system.
//
// Drawing and path operations free and allocate buffers of a few megabytes
// many times a second (a boolean operation's edge tables, a shadow's masks,
// a tile's bitmaps). With the C library's defaults such a buffer goes back to
// the system when freed and comes back as fresh pages the next time, and on
// a virtual machine each fresh page costs more than the work done in it:
// half of a boolean operation's time on 1,000-curve shapes went to page
// faults. The program and its benchmarks set the same policy at start-up.
namespace platform {

// Keeps freed blocks in the heap for reuse, larger ones too (no block gets
// pages of its own), and returns the top of the heap to the system only
// beyond 256 MB of free space.
void keepFreedMemoryForReuse();

} // namespace platform
