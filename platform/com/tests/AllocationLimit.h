// A limit on the size of one allocation, for tests of what a store does when memory runs out: while
// an AllocationLimit lives, operator new throws std::bad_alloc for every block of `bytes` or more,
// on every thread. Smaller blocks are served as usual, so the test itself runs on.
#pragma once

#include <cstddef>

namespace quarry::comtest {

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    std::size_t m_previous;
};

} // namespace quarry::comtest
