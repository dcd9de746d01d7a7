// The program's heap, where the C library lets a program set how it keeps it (glibc). The
// figures behind each setting are in docs/developing.md, under Speed.
#pragma once

namespace platform {

// Sets the heap's policy for the whole process: one heap for every thread, and memory of up to a
// few megabytes kept for the next use instead of given back at once. Call before any other
// thread starts. Nothing happens elsewhere.
void SetHeapPolicy();

} // namespace platform
