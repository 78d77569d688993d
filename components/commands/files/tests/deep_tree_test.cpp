// Deep trees made and walked by command lines: a chain of 200,000 directories made
// by `mkdir -p` and taken away by `rm -r` on the default stack, and a deep chain
// copied by `cp -r`, whose walk keeps its place on an explicit stack.
#include <gtest/gtest.h>

#include <pthread.h>

#include "hv/commands/testing/archive_fixture.hpp"

namespace hv::commands::testing {
namespace {

// A command line that leaves in $c the relative path "chain" followed by `levels - 1`
// components "d": $p doubles at every bit of the count, and $c takes it at the set
// bits, so the line stays short.
std::string chain_in_c(std::size_t levels)
{
    std::string bits;
    for (std::size_t rest = levels - 1; rest != 0; rest >>= 1)
        bits += (rest & 1) ? " 1" : " 0";
    return "p=d; c=chain; for bit in" + bits + "; do if [ $bit = 1 ]; then c=$c/$p; fi; p=$p/$p; done";
}

std::string chain_path(std::string top, std::size_t levels)
{
    for (std::size_t i = 1; i < levels; ++i)
        top += "/d";
    return top;
}

TEST(DeepTree, ChainOf200000LevelsMadeByMkdirIsRemovedByRm)
{
    constexpr std::size_t levels = 200'000;
    Computer computer = machine();
    auto made = run_line(computer, chain_in_c(levels) + "; mkdir -p $c/bottom && echo made");
    EXPECT_EQ(made, (Outcome { "made\n", "", 0 }));
    EXPECT_TRUE(exists(computer, chain_path("/home/ana/chain", levels) + "/bottom"));
    ASSERT_TRUE(computer.validate());

    auto removed = run_line(computer, "rm -r chain && echo removed");
    EXPECT_EQ(removed, (Outcome { "removed\n", "", 0 }));
    EXPECT_FALSE(exists(computer, "/home/ana/chain"));
    ASSERT_TRUE(computer.validate());
}

// Runs `work` on a thread of its own with a stack of `bytes`.
void on_small_stack(std::size_t bytes, void (*work)(void*), void* argument)
{
    struct Call {
        void (*work)(void*);
        void* argument;
    } call { work, argument };
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto trampoline = [](void* data) -> void* {
        auto* c = static_cast<Call*>(data);
        c->work(c->argument);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, &call), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

// cp -r keeps its place in a tree on a stack of its own: a chain of 3,000 levels is
// copied on a thread whose 1 MiB stack a walk that recursed per level would overrun.
TEST(DeepTree, CpCopiesADeepChainWithoutRecursing)
{
    constexpr std::size_t levels = 3'000;
    Computer computer = machine();
    ASSERT_EQ(run_line(computer, chain_in_c(levels) + "; mkdir -p $c && echo x > $c/f").code, 0);
    struct Run {
        Computer* computer;
        Outcome outcome;
    } run { &computer, {} };
    on_small_stack(1 << 20, [](void* data) {
        auto* r = static_cast<Run*>(data);
        r->outcome = run_line(*r->computer, "cp -r chain copy && echo copied");
    }, &run);
    EXPECT_EQ(run.outcome, (Outcome { "copied\n", "", 0 }));
    EXPECT_EQ(text_of(computer, chain_path("/home/ana/copy", levels) + "/f"), "x\n");
    ASSERT_TRUE(computer.validate());
}

} // namespace
} // namespace hv::commands::testing
