// Huge pages for the heap. Every new live instance takes fresh heap memory, and on a virtual
// machine the first touch of each 4 KiB page is a costly fault; in 2 MiB pages a page build
// takes far fewer of them. glibc asks for huge pages itself only when told before the program
// starts (GLIBC_TUNABLES), so the server asks for them as the heap grows.
#pragma once

// Sets the heap up to grow in large steps; call once, early in main.
void vnHeapAdviceStart();
// Asks for huge pages for heap grown since the last call: one comparison when it has not grown.
void vnHeapAdviceCheck();
