#include "platform/Heap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void SetHeapPolicy() {
#ifdef __GLIBC__
    // The file readers and the reader of pictures ahead allocate on threads of their own, and
    // glibc gives each such thread a heap of its own that keeps resident what it took: 2.5 MiB
    // more at the peak of a game. One heap for all threads: little is allocated, and seldom at
    // once.
    mallopt(M_ARENA_MAX, 1);
    // A screen's pixels and a picture's bytes, freed and taken again at the next paint, stay in
    // the heap instead of going back to the system and being faulted in again; a camera's photo
    // is larger and still goes back when freed.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

} // namespace platform
