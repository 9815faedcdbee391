/*
 * Twelve threads pass through two slots fifty times each, while shared counters track the peak
 * inside and the turns finished. The peak must be exactly 2 and the turns 600.
 */
#include "core/fair_slots.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace mossgate::vault {
namespace {

TEST(FairSlots, NeverAdmitsMoreThanItsSlotsAndEveryWaiterGetsItsTurn) {
  FairSlots slots(2);
  std::atomic<int> inside = 0;
  std::atomic<int> most = 0;
  std::atomic<int> served = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        const FairSlots::Hold hold(slots);
        const int now = ++inside;
        int seen = most.load();
        // A failed exchange reloads `seen`, so the loop ends once the stored peak is at least
        // `now`.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        --inside;
        ++served;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(most.load(), 2);
  EXPECT_EQ(served.load(), 12 * 50);
}

} // namespace
} // namespace mossgate::vault
