// Counts the heap allocations of the whole program (operator new is replaced in the .cpp).
#pragma once

long AllocationCount();
