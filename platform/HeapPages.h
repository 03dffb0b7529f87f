#pragma once
// The heap on 2 MiB pages. A tick of hundreds of ships reads a few lines of each ship's many objects
// (hull, mesh, body, pilot, AI, strategy), which lie on more 4 KiB pages than the processor's
// translation buffer holds, so nearly every first read of an object waits for a page walk; on
// 2 MiB pages the whole scene fits the buffer.

namespace Platform
{
// Lets the heap grow by 1 GiB of address space at its next step and advises that step onto
// transparent huge pages, where the system grants them; later calls do nothing. A heap that cannot
// grow by brk (or a system without the advice) stays as it is.
void UseHugePagesForHeap();
} // namespace Platform
