#include "desktop/table_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace layer::desktop {
namespace {

// The desktop's table, a read-only view of another desktop's for a listing,
// and what tests map: a handful.
constexpr int kMaxGuarded = 8;

struct Guarded {
  std::atomic<uintptr_t> base{0};
  std::atomic<size_t> size{0};
};

Guarded guarded[kMaxGuarded];
std::atomic<uint64_t> faults{0};
struct sigaction previous {};
bool installed = false;

bool isGuarded(uintptr_t address) {
  for (const Guarded& g : guarded) {
    const uintptr_t base = g.base.load(std::memory_order_acquire);
    if (base != 0 && address >= base && address - base < g.size.load(std::memory_order_acquire)) return true;
  }
  return false;
}

// Whatever handled SIGBUS before gets the ones that are not ours; with
// none, the default action ends the program when the access is retried.
void passOn(int signal, siginfo_t* info, void* context) {
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
}

void onBus(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  // Only a page of a guarded table past the file's end (BUS_ADRERR).
  if (info->si_code == BUS_ADRERR && isGuarded(address)) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void* at = reinterpret_cast<void*>(address & ~(page - 1));
    // mmap is a plain system call, safe here; the access is then retried.
    if (mmap(at, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      faults.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  passOn(signal, info, context);
}

bool installHandler() {
  if (installed) return true;
  struct sigaction action {};
  action.sa_sigaction = onBus;
  // SA_NODEFER: the handler returns normally, but a second fault while one
  // is being repaired must not find SIGBUS blocked (that ends the program).
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
  sigemptyset(&action.sa_mask);
  installed = sigaction(SIGBUS, &action, &previous) == 0;
  return installed;
}

}  // namespace

bool guardMapping(const void* base, size_t size) {
  if (!installHandler()) return false;
  for (Guarded& g : guarded) {
    if (g.base.load(std::memory_order_relaxed) != 0) continue;
    g.size.store(size, std::memory_order_release);
    g.base.store(reinterpret_cast<uintptr_t>(base), std::memory_order_release);
    return true;
  }
  return false;
}

void unguardMapping(const void* base) {
  for (Guarded& g : guarded) {
    if (g.base.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(base)) {
      g.base.store(0, std::memory_order_release);
    }
  }
}

uint64_t guardedFaultCount() { return faults.load(std::memory_order_relaxed); }

}  // namespace layer::desktop
