// SPDX-License-Identifier: MIT
// The sandbox's seccomp filter: the rule table of what a run may call, and
// the fixed BPF program that the compiler builds from it. The sandbox
// loads it; the suite and boot-check's init read both, to check that the
// program allows exactly what the table says, and that both allow what
// their policy, written apart, says.
#ifndef BITPLOT_SANDBOX_SECCOMP_FILTER_H
#define BITPLOT_SANDBOX_SECCOMP_FILTER_H

#include "sandbox/sandbox.h"
#include "sandbox/seccomp_arch.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <type_traits>

namespace seccomp_filter {

// An argument's two 32-bit words in seccomp_data, in the order the host's
// byte order puts them: the filter reads one word at a time.
constexpr std::uint32_t arg_low(int i) {
  return offsetof(seccomp_data, args) + 8 * i +
         (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 4);
}
constexpr std::uint32_t arg_high(int i) {
  return offsetof(seccomp_data, args) + 8 * i +
         (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 4 : 0);
}

// What a rule asks of one argument: (arg & mask) == value. Each argument
// that a rule compares for equality is an int to the kernel (a descriptor,
// a signal, an advice, a futex operation), whose low 32 bits alone the
// kernel reads, so those are what the filter compares; a mask compares the
// bits it names, in whichever word they lie. The run's own input
// descriptor and process id are not known at compile time; a check of
// them is filled in when the filter is loaded.
enum class fill { none, input, self };
struct check {
  int arg;
  std::uint64_t mask;
  std::uint64_t value;
  fill filled = fill::none;
};
constexpr check equals(int arg, std::uint32_t value) { return {arg, 0xffffffffu, value}; }
constexpr check equals(int arg, fill what) { return {arg, 0xffffffffu, 0, what}; }
// Equality of the low word but for the bits named, which may be either.
constexpr check equals_but(int arg, std::uint32_t value, std::uint32_t either) {
  return {arg, 0xffffffffu & ~either, value};
}
constexpr check bits_clear(int arg, std::uint64_t bits) { return {arg, bits, 0}; }
// The bits named equal to value.
constexpr check bits_equal(int arg, std::uint32_t bits, std::uint32_t value) {
  return {arg, bits, value};
}

// The error of every call the filter refuses (see sandbox/sandbox.h).
inline constexpr int refusal = pm_sandbox_refusal;

// A call and what it asks of its arguments: all of its checks must hold.
// The count is that of the checks given to allow, never written by hand,
// so that no check is left out of the program while its text stays.
inline constexpr int most_checks = 3;
struct rule {
  long call;
  int count;
  check checks[most_checks];
};
template <typename... Checks>
  requires(std::is_same_v<Checks, check> && ...)
constexpr rule allow(long call, Checks... checks) {
  static_assert(sizeof...(Checks) <= most_checks, "a rule has at most most_checks checks");
  return {call, static_cast<int>(sizeof...(Checks)), {checks...}};
}

// What the rest of a run calls, found with strace on files, pipes and
// standard input, a 32768 x 32768 image, /dev/full, a closed descriptor, a
// non-blocking pipe, a reader that leaves, a stop and a continue, malformed
// input, memory that runs out and abort(), on x86-64 and on i386. Each rule
// that checks arguments is for a call whose arguments are registers, where
// the filter can see them.
// A mapping's type (MAP_TYPE: shared, private, or shared and validated)
// private, and the mapping anonymous.
inline constexpr check private_anonymous =
    bits_equal(3, MAP_TYPE | MAP_ANONYMOUS, MAP_PRIVATE | MAP_ANONYMOUS);
inline constexpr rule rules[] = {
    // The stream goes to standard output, messages to standard error; every
    // other descriptor the shell left open is closed before the filter.
    allow(__NR_write, equals(0, 1)),
    allow(__NR_write, equals(0, 2)),
    // glibc writes the report of a failed check (a fortified call, a heap
    // check) to standard error in one gathered write; musl's stdio writes
    // every buffer that way, to either.
    allow(__NR_writev, equals(0, 1)),
    allow(__NR_writev, equals(0, 2)),
    // Reading (musl's stdio reads into the caller's buffer and its own in
    // one scattered read), the seek with which the C library settles a
    // read stream at its close or the exit, and the close itself: the
    // input alone.
    allow(__NR_read, equals(0, fill::input)),
    allow(__NR_readv, equals(0, fill::input)),
    allow(__NR_lseek, equals(0, fill::input)),
#if defined(__NR__llseek)
    allow(__NR__llseek, equals(0, fill::input)),
#endif
    allow(__NR_close, equals(0, fill::input)),
    // Memory for the rows: anonymous and private, never executable, so that
    // no code can be mapped in, from the input file or otherwise, and no
    // memory is shared with another process. mprotect stays out for
    // the same reason. Where mmap2 exists (32-bit systems) the C library
    // maps with it, and mmap is the old call whose one argument points to
    // the others: the filter could not check them, so that one has no rule.
#if defined(__NR_mmap2)
    allow(__NR_mmap2, bits_clear(2, PROT_EXEC), private_anonymous),
#elif defined(__s390x__)
    // s390x has only that old mmap, so it is allowed unchecked there: code
    // could be mapped in, from the input or as anonymous memory. No other
    // file can be: the inherited descriptors are closed before the filter.
    // Every other rule holds: no file can be opened, no other descriptor
    // touched, no program started and no mprotect made.
    allow(__NR_mmap),
#else
    allow(__NR_mmap, bits_clear(2, PROT_EXEC), private_anonymous),
#endif
    allow(__NR_munmap),
    allow(__NR_brk),
    // The row blocks ask for huge pages; no other advice.
    allow(__NR_madvise, equals(2, MADV_HUGEPAGE)),
    // abort(), from std::terminate or a failed check among others: block
    // the signals, restore SIGABRT's default, then send it to this very
    // thread, with tgkill (glibc) or with tkill (musl), which names the
    // thread alone: in this single-threaded run its id is the process id,
    // so tgkill's two ids and tkill's one must be the run's own.
    // Without these it would end in a segmentation fault.
    allow(__NR_rt_sigprocmask),
    allow(__NR_rt_sigaction, equals(0, SIGABRT)),
    allow(__NR_getpid),
    allow(__NR_gettid),
    allow(__NR_tgkill, equals(0, fill::self), equals(1, fill::self), equals(2, SIGABRT)),
    allow(__NR_tkill, equals(0, fill::self), equals(1, SIGABRT)),
    // A preloaded library's checks at the exit (tcmalloc's debugging
    // allocator) wake a futex, whose refusal glibc takes for a fatal
    // error: a wake, private or shared, and nothing else, for a wait could
    // hold the run and the other operations requeue or change words.
    allow(__NR_futex, equals_but(1, FUTEX_WAKE, FUTEX_PRIVATE_FLAG)),
    allow(__NR_exit_group),
};

// Room for the longest program the rules make: the head, a search tree
// of at most two instructions a call, each check in at most three
// instructions for each of its two words, and the three verdicts; and for
// each check of a value the run fills in.
constexpr int rule_count = static_cast<int>(sizeof rules / sizeof rules[0]);
constexpr int most = 5 + rule_count * (2 + most_checks * 2 * 3) + 3;
static_assert(most <= BPF_MAXINSNS, "the kernel loads no longer program");
constexpr int count_fills() {
  int count = 0;
  for (const rule& r : rules)
    for (int i = 0; i < r.count; ++i)
      count += r.checks[i].filled != fill::none;
  return count;
}
constexpr int most_fills = count_fills();

struct program {
  sock_filter code[most];
  int length;
  // Where the kill action is (an older kernel gets a weaker one), and
  // where the run's own values go.
  int kill;
  int fills[most_fills];
  fill filled[most_fills];
  int fill_count;
  // Whether the program came out as its rules say: every jump, the ones
  // set as the program is laid out and the ones to a verdict or a block,
  // forward and within BPF's reach of 255, and every rule with something
  // to compare.
  bool sound;
};

// An instruction; a jump's offsets are set once its targets are placed.
constexpr sock_filter instruction(std::uint16_t code, std::uint32_t k) {
  return {code, 0, 0, k};
}

// The calls the rules name, each once, in ascending order, and whether a
// rule allows the call whatever its arguments.
struct call_list {
  long calls[rule_count];
  bool outright[rule_count];
  int count;
};

constexpr call_list sorted_calls() {
  call_list list{};
  for (const rule& r : rules) {
    int at = 0;
    while (at < list.count && list.calls[at] < r.call)
      ++at;
    if (at == list.count || list.calls[at] != r.call) {
      for (int i = list.count; i > at; --i) {
        list.calls[i] = list.calls[i - 1];
        list.outright[i] = list.outright[i - 1];
      }
      list.calls[at] = r.call;
      list.outright[at] = false;
      ++list.count;
    }
    list.outright[at] = list.outright[at] || r.count == 0;
  }
  return list;
}

inline constexpr call_list calls = sorted_calls();

// BPF jumps only forward, so the verdicts are one instruction each at the
// end, and a call's block of rules follows the search tree: a branch to
// any of them is set once every place is known.
enum class target { allow, deny, kill, x32, block };
struct branch {
  int at;
  bool taken;
  target to;
  int call;
};

struct builder {
  program p;
  branch branches[2 * most];
  int branch_count;
  int block[rule_count];
};

constexpr void emit(builder& b, sock_filter insn) { b.p.code[b.p.length++] = insn; }

constexpr void branch_to(builder& b, bool taken, target to, int call = 0) {
  b.branches[b.branch_count++] = {b.p.length - 1, taken, to, call};
}

// Sets the offset of the jump at from to reach to.
constexpr void set_jump(program& p, int from, bool taken, int to) {
  int distance = to - from - 1;
  p.sound = p.sound && distance >= 0 && distance <= 255;
  (taken ? p.code[from].jt : p.code[from].jf) = static_cast<std::uint8_t>(distance);
}

// A binary search over calls[lo, hi) on the call number in A: a few
// comparisons a call, so that the kernel, which runs the filter for every
// call number when it is loaded to learn which it may cache, is quick.
constexpr void emit_tree(builder& b, int lo, int hi) {
  if (hi - lo <= 2) {
    for (int i = lo; i < hi; ++i) {
      emit(b, instruction(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(calls.calls[i])));
      if (calls.outright[i])
        branch_to(b, true, target::allow);
      else
        branch_to(b, true, target::block, i);
    }
    branch_to(b, false, target::deny);
    return;
  }
  int mid = (lo + hi) / 2;
  int split = b.p.length;
  emit(b, instruction(BPF_JMP | BPF_JGE | BPF_K, static_cast<std::uint32_t>(calls.calls[mid])));
  emit_tree(b, lo, mid);
  set_jump(b.p, split, true, b.p.length);
  emit_tree(b, mid, hi);
}

// One rule's comparisons, a word at a time, skipping a load of the word
// that A already holds. The last comparison that holds allows the call;
// any that fails goes on to the next rule for the call, or to the refusal
// after the last.
constexpr void emit_rule(builder& b, const rule& r, bool last, std::uint32_t& held) {
  struct word {
    std::uint32_t offset, mask, value;
    fill filled;
  };
  word words[2 * most_checks] = {};
  int count = 0;
  for (int i = 0; i < r.count; ++i) {
    const check& c = r.checks[i];
    const word halves[2] = {
        {arg_low(c.arg), static_cast<std::uint32_t>(c.mask),
         static_cast<std::uint32_t>(c.value), c.filled},
        {arg_high(c.arg), static_cast<std::uint32_t>(c.mask >> 32),
         static_cast<std::uint32_t>(c.value >> 32), fill::none}};
    for (const word& w : halves)
      if (w.mask != 0)
        words[count++] = w;
  }
  b.p.sound = b.p.sound && count > 0;
  int misses[2 * most_checks] = {};
  for (int i = 0; i < count; ++i) {
    const word& w = words[i];
    if (held != w.offset)
      emit(b, instruction(BPF_LD | BPF_W | BPF_ABS, w.offset));
    held = w.offset;
    if (w.mask != ~0u) {
      emit(b, instruction(BPF_ALU | BPF_AND | BPF_K, w.mask));
      held = ~0u;
    }
    if (w.filled != fill::none) {
      b.p.fills[b.p.fill_count] = b.p.length;
      b.p.filled[b.p.fill_count++] = w.filled;
    }
    emit(b, instruction(BPF_JMP | BPF_JEQ | BPF_K, w.value));
    if (i == count - 1)
      branch_to(b, true, target::allow);
    if (last)
      branch_to(b, false, target::deny);
    else
      misses[i] = b.p.length - 1;
  }
  if (!last)
    for (int i = 0; i < count; ++i)
      set_jump(b.p, misses[i], false, b.p.length);
  // The next rule is reached from every miss: A is known there only when
  // all of them held the same word.
  if (count != 1)
    held = ~0u;
}

// The filter: the architecture first (another one's numbers mean other
// calls, so a call through a foreign entry kills the process), then a
// search for the call's number, then the rules of that call in turn; what
// no rule allows fails with the refusal's error.
constexpr program build_program() {
  builder b{};
  b.p.sound = true;
  emit(b, instruction(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  emit(b, instruction(BPF_JMP | BPF_JEQ | BPF_K, bitplot_audit_arch));
  branch_to(b, false, target::kill);
  emit(b, instruction(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  // Most call numbers lie above every rule's: one comparison settles them.
  emit(b, instruction(BPF_JMP | BPF_JGT | BPF_K,
                      static_cast<std::uint32_t>(calls.calls[calls.count - 1])));
#if defined(__x86_64__)
  branch_to(b, true, target::x32);
#else
  branch_to(b, true, target::deny);
#endif
  emit_tree(b, 0, calls.count);
  for (int i = 0; i < calls.count; ++i) {
    if (calls.outright[i])
      continue;
    b.block[i] = b.p.length;
    int left = 0;
    for (const rule& r : rules)
      left += r.call == calls.calls[i];
    std::uint32_t held = ~0u;
    for (const rule& r : rules)
      if (r.call == calls.calls[i])
        emit_rule(b, r, --left == 0, held);
  }
  // Only the numbers above every rule's come here.
  const int x32 = b.p.length;
#if defined(__x86_64__)
  // x32 calls come through the same entry with this bit set: the program
  // makes none.
  emit(b, instruction(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u));
  branch_to(b, true, target::kill);
  branch_to(b, false, target::deny);
#endif
  const int allow = b.p.length;
  emit(b, instruction(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const int deny = b.p.length;
  emit(b, instruction(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | refusal));
  b.p.kill = b.p.length;
  emit(b, instruction(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  for (int i = 0; i < b.branch_count; ++i) {
    const branch& j = b.branches[i];
    int to = j.to == target::allow   ? allow
             : j.to == target::deny  ? deny
             : j.to == target::kill  ? b.p.kill
             : j.to == target::x32   ? x32
                                     : b.block[j.call];
    set_jump(b.p, j.at, j.taken, to);
  }
  return b.p;
}

inline constexpr program filter = build_program();
static_assert(filter.length <= most && filter.fill_count <= most_fills && filter.sound);

// The program as a run loads it: with the given kill action (an older
// kernel gets a weaker one), and the run's input descriptor and process id
// filled in.
constexpr program filled(std::uint32_t kill, int input, pid_t self) {
  program p = filter;
  p.code[p.kill].k = kill;
  for (int i = 0; i < p.fill_count; ++i)
    p.code[p.fills[i]].k = static_cast<std::uint32_t>(
        p.filled[i] == fill::input ? input : self);
  return p;
}

}  // namespace seccomp_filter

#endif
