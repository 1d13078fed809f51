// A heap of bounded size for the targets that run whole menus: every C++
// allocation beyond the budget throws std::bad_alloc, as on a machine with
// that little memory, so inputs that ask for huge tables (the hash table
// size of the hidden menu item 11, say) end in the program's own allocation
// failure path instead of taking the machine's memory. (The sanitizer's own
// operator new would end the process instead of throwing.)
//
// Replaces every form of the global operator new and delete; the blocks come
// from malloc, so the sanitizer still sees every use. The bound holds only
// while an input runs (memory_budget_begin .. memory_budget_end), and for
// what the heap grows by from the start of the input: the fuzzer's own
// allocations between inputs (its corpus in memory grows with a long
// campaign) are neither bounded nor counted against the program.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Room for what the program itself takes at most: `invt` (52 MB) and the
// store table the launcher shapes for the weights program (11 files of
// 555555 slots, 49 MB), with the rest of its tables.
constexpr std::size_t kBudget = std::size_t{176} << 20;
std::atomic<std::size_t> live{0};
std::atomic<bool> bounded{false};
std::atomic<std::size_t> at_begin{0};

void* take(std::size_t size, std::size_t align) {
  if (size == 0) size = 1;
  if (bounded.load() && (size > kBudget || live.load() + size > at_begin.load() + kBudget)) return nullptr;
  void* p = nullptr;
  if (align <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, align, size) != 0) {
    p = nullptr;
  }
  if (p != nullptr) live += malloc_usable_size(p);
  return p;
}

void give(void* p) {
  if (p == nullptr) return;
  live -= malloc_usable_size(p);
  std::free(p);
}

void* take_or_throw(std::size_t size, std::size_t align) {
  void* p = take(size, align);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void memory_budget_begin() {
  at_begin = live.load();
  bounded = true;
}

void memory_budget_end() { bounded = false; }

void* operator new(std::size_t size) { return take_or_throw(size, 0); }
void* operator new[](std::size_t size) { return take_or_throw(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
  return take_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return take_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
