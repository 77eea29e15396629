#include <cstdlib>

#include "app/app_state.h"
#include "app/startup.h"

namespace {
unsigned long allocCount = 0;
unsigned long failAt = 0;
}  // namespace

void SetAllocFailureAt(unsigned long n) {
  failAt = n;
  allocCount = 0;
  ClearShutDownForTests();
}

unsigned long CheckedAllocCount() { return allocCount; }

void* CheckedAlloc(std::size_t size) {
  // Once ShutDown has run nothing is allocated any more: a command still being
  // handled would keep what it got for good (ShutDown has released the state it
  // would be kept in). The user has been told already.
  if (HasShutDown()) return nullptr;
  ++allocCount;
  void* block = nullptr;
  if (failAt == 0 || allocCount != failAt) {
    // malloc(0) may return null without failing; always ask for a byte.
    block = std::malloc(size == 0 ? 1 : size);
  }
  if (block == nullptr) {
    ReportOutOfMemory();
    ShutDown();
  }
  return block;
}

void ReleaseBlock(void* block) { std::free(block); }
