#pragma once

// The allocation-failure seam of the allocation-failure test: a binary
// linked with allocation_failure.cpp has every allocation (operator new in
// all its forms, and libxml2's, set through xmlMemSetup before main) pass
// through a countdown that makes the k-th one after arming fail.

namespace zevxmlul::test {

// Makes the k-th allocation from now fail (k >= 1); when persistent, every
// one after it fails too, as when memory has run out for good.
void ArmAllocationFailure(long k, bool persistent);

struct AllocationFailureOutcome {
    long counted = 0;  // allocations made while armed
    long failed = 0;   // of them, made to fail
};

// Stops failing allocations; says what happened since arming.
AllocationFailureOutcome DisarmAllocationFailure();

}  // namespace zevxmlul::test
