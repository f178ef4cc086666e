// The lease on a port: one holder at a time, refused to a second one, and
// handed over to those who wait in the order they asked.

#include "link/portlease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using gktlink::PortLease;
using Holder = PortLease::Holder;
using namespace std::chrono_literals;

// Waits (a bounded time) until n threads wait for the lease.
bool WaitForWaiters(const PortLease& lease, size_t n) {
    for (int i = 0; i < 10000; ++i) {
        if (lease.Waiting() >= n)
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(PortLease, ASecondHolderIsRefused) {
    PortLease lease;
    EXPECT_EQ(lease.HeldBy(), Holder::None);
    ASSERT_TRUE(lease.TryAcquire(Holder::PortSetup));
    EXPECT_EQ(lease.HeldBy(), Holder::PortSetup);
    EXPECT_FALSE(lease.TryAcquire(Holder::Watch));
    EXPECT_FALSE(lease.TryAcquire(Holder::Services));
    // A waiter gives up when told to.
    gktlink::CancelToken cancel;
    std::thread waiter([&] { EXPECT_FALSE(lease.Acquire(Holder::Transfer, cancel)); });
    ASSERT_TRUE(WaitForWaiters(lease, 1));
    cancel.Cancel();
    lease.Wake();
    waiter.join();
    EXPECT_FALSE(lease.Wanted());
    EXPECT_EQ(lease.HeldBy(), Holder::PortSetup);
    // One who gives way to the holder does not wait at all.
    EXPECT_FALSE(lease.Acquire(Holder::Services, gktlink::NeverCancelled(), Holder::PortSetup));
    EXPECT_FALSE(lease.Wanted());
    lease.Release();
    EXPECT_TRUE(lease.TryAcquire(Holder::Watch));
    lease.Release();
}

TEST(PortLease, HandedOverInTheOrderAsked) {
    PortLease lease;
    ASSERT_TRUE(lease.Acquire(Holder::Services));
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    const Holder kinds[] = {Holder::Transfer, Holder::PortSetup, Holder::Services, Holder::Watch};
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&, i] {
            gktlink::LeaseGuard guard(lease, kinds[i]);
            ASSERT_TRUE(guard.Held());
            EXPECT_EQ(lease.HeldBy(), kinds[i]);
            std::lock_guard g(m);
            order.push_back(i);
        });
        // Each asks only after the one before it waits.
        ASSERT_TRUE(WaitForWaiters(lease, size_t(i + 1)));
    }
    // While someone waits, nobody can slip in ahead.
    EXPECT_TRUE(lease.Wanted());
    EXPECT_FALSE(lease.TryAcquire(Holder::Watch));
    lease.Release();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(lease.HeldBy(), Holder::None);
}

} // namespace
