#pragma once

// Gives the heap's free pages back to the system once no window has been closed for a moment.
// A trim walks the whole heap, and every page it gives back is faulted in again by the next
// allocations: stepping from stage to stage closes a window at every step, and a trim at each
// one cost several times the step itself. A burst of closed windows thus pays for one trim.
void TrimHeapSoon();
