// SPDX-License-Identifier: MIT
// An exhaustive check of the sandbox's BPF program against its rule
// table and against the policy written out below, apart from the table: a
// small interpreter of the program, run as the kernel would run it, over
// every architecture value that matters, every call number up to 4095 and
// the high ones, and every argument word that a rule of the call or the
// policy reads, each verdict compared with what the table allows and with
// what the policy allows. The first finds a fault of the builder; the
// second a rule widened, or a check dropped, in the table. Used by the
// sandbox suite on this machine and by boot-check's init under other
// architectures, for each build's own program.
#ifndef BITPLOT_TESTS_FILTER_CHECK_H
#define BITPLOT_TESTS_FILTER_CHECK_H

#include "sandbox/seccomp_filter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// What the program gave for one input, and what the rules and the policy
// say it must.
struct filter_miss {
  std::string where;
  std::uint32_t got, rules, policy;
};

struct filter_report {
  long cases = 0;
  std::vector<filter_miss> misses;
};

// The verdict of the classic BPF program code[0, length) for d; a program
// that reads outside seccomp_data, runs off its end or holds an
// instruction the sandbox never emits gives 0xffffffff, no verdict of
// seccomp's.
inline std::uint32_t run_filter(const sock_filter* code, int length, const seccomp_data& d) {
  std::uint32_t a = 0;
  for (int pc = 0; pc >= 0 && pc < length; ++pc) {
    const sock_filter& i = code[pc];
    switch (i.code) {
    case BPF_LD | BPF_W | BPF_ABS:
      if (i.k % 4 != 0 || i.k + 4 > sizeof d)
        return 0xffffffffu;
      std::memcpy(&a, reinterpret_cast<const unsigned char*>(&d) + i.k, 4);
      break;
    case BPF_ALU | BPF_AND | BPF_K:
      a &= i.k;
      break;
    case BPF_JMP | BPF_JEQ | BPF_K:
      pc += a == i.k ? i.jt : i.jf;
      break;
    case BPF_JMP | BPF_JGE | BPF_K:
      pc += a >= i.k ? i.jt : i.jf;
      break;
    case BPF_JMP | BPF_JGT | BPF_K:
      pc += a > i.k ? i.jt : i.jf;
      break;
    case BPF_RET | BPF_K:
      return i.k;
    default:
      return 0xffffffffu;
    }
  }
  return 0xffffffffu;
}

// What the rule table says of d: a foreign architecture (and on x86-64 a
// number at or past the x32 bit) is killed, a call that some rule holds
// for is allowed, and anything else fails with the filter's refusal.
inline std::uint32_t rules_verdict(const seccomp_data& d, int input, pid_t self) {
  using namespace seccomp_filter;
  if (d.arch != bitplot_audit_arch)
    return SECCOMP_RET_KILL_PROCESS;
#if defined(__x86_64__)
  if (static_cast<std::uint32_t>(d.nr) >= 0x40000000u)
    return SECCOMP_RET_KILL_PROCESS;
#endif
  for (const rule& r : rules) {
    if (static_cast<std::uint32_t>(r.call) != static_cast<std::uint32_t>(d.nr))
      continue;
    bool holds = true;
    for (int i = 0; i < r.count; ++i) {
      const check& c = r.checks[i];
      std::uint64_t value = c.filled == fill::input  ? static_cast<std::uint32_t>(input)
                            : c.filled == fill::self ? static_cast<std::uint32_t>(self)
                                                     : c.value;
      holds = holds && (d.args[c.arg] & c.mask) == value;
    }
    if (holds)
      return SECCOMP_RET_ALLOW;
  }
  return SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(refusal);
}

// What a run may call, stated apart from the rule table: a foreign
// architecture (and on x86-64 a number at or past the x32 bit) is killed,
// the calls below are allowed with the arguments each names, and anything
// else fails with EKEYREJECTED. An argument the kernel takes as an int is
// compared by its low word. Each argument read is marked in *reads; the
// tests are joined by all and any, which take every test as an argument,
// so that every argument a call's verdict depends on is read whatever
// the others hold.
inline bool all(auto... tests) { return (tests && ...); }
inline bool any(auto... tests) { return (tests || ...); }

inline std::uint32_t policy_verdict(const seccomp_data& d, int input, pid_t self,
                                    unsigned* reads = nullptr) {
  if (d.arch != bitplot_audit_arch)
    return SECCOMP_RET_KILL_PROCESS;
#if defined(__x86_64__)
  if (static_cast<std::uint32_t>(d.nr) >= 0x40000000u)
    return SECCOMP_RET_KILL_PROCESS;
#endif
  auto arg = [&](int i) {
    if (reads != nullptr)
      *reads |= 1u << i;
    return d.args[i];
  };
  auto low = [&](int i) { return static_cast<std::uint32_t>(arg(i)); };
  auto own = [&](int i) { return low(i) == static_cast<std::uint32_t>(self); };
  auto the_input = [&](int i) { return low(i) == static_cast<std::uint32_t>(input); };
  bool allowed = false;
  switch (d.nr) {
  case __NR_write:
  case __NR_writev:
    allowed = any(low(0) == 1, low(0) == 2);
    break;
  case __NR_read:
  case __NR_readv:
  case __NR_lseek:
#if defined(__NR__llseek)
  case __NR__llseek:
#endif
  case __NR_close:
    allowed = the_input(0);
    break;
#if defined(__NR_mmap2)
  case __NR_mmap2:
#else
  case __NR_mmap:
#endif
#if defined(__s390x__) && !defined(__NR_mmap2)
    // Its arguments are in memory, out of the filter's sight.
    allowed = true;
#else
    allowed = all((arg(2) & PROT_EXEC) == 0, (arg(3) & MAP_ANONYMOUS) != 0,
                  (arg(3) & MAP_TYPE) == MAP_PRIVATE);
#endif
    break;
  case __NR_madvise:
    allowed = low(2) == MADV_HUGEPAGE;
    break;
  case __NR_rt_sigaction:
    allowed = low(0) == SIGABRT;
    break;
  case __NR_tgkill:
    allowed = all(own(0), own(1), low(2) == SIGABRT);
    break;
  case __NR_tkill:
    allowed = all(own(0), low(1) == SIGABRT);
    break;
  case __NR_futex:
    allowed = (low(1) & ~static_cast<std::uint32_t>(FUTEX_PRIVATE_FLAG)) == FUTEX_WAKE;
    break;
  case __NR_munmap:
  case __NR_brk:
  case __NR_rt_sigprocmask:
  case __NR_getpid:
  case __NR_gettid:
  case __NR_exit_group:
    allowed = true;
    break;
  default:
    break;
  }
  return allowed ? SECCOMP_RET_ALLOW : SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(EKEYREJECTED);
}

// The values the policy compares arguments with, whichever call: each is
// tried, and with its high word flipped, in every argument it reads.
inline std::vector<std::uint64_t> policy_values(int input, pid_t self) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t v : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{SIGABRT},
                          std::uint64_t{MADV_HUGEPAGE}, std::uint64_t{FUTEX_WAKE},
                          std::uint64_t{FUTEX_WAKE_PRIVATE}, std::uint64_t{PROT_EXEC},
                          std::uint64_t{PROT_READ | PROT_WRITE},
                          std::uint64_t{MAP_PRIVATE | MAP_ANONYMOUS},
                          std::uint64_t{MAP_SHARED | MAP_ANONYMOUS},
                          std::uint64_t{MAP_SHARED_VALIDATE | MAP_ANONYMOUS},
                          std::uint64_t{MAP_PRIVATE},
                          std::uint64_t{static_cast<std::uint32_t>(input)},
                          std::uint64_t{static_cast<std::uint32_t>(self)}}) {
    values.push_back(v);
    values.push_back(v ^ 0xffffffff00000000ull);
  }
  return values;
}

// The values worth trying in argument arg of call: each value a rule
// compares it with, that value with each bit of the rule's mask flipped,
// with every bit outside the mask set, with those of its low word alone
// (a private futex wake) and with its high word flipped; the run's own
// input and process id and their neighbours; no bits and all.
inline std::vector<std::uint64_t> argument_values(std::uint32_t call, int arg, int input,
                                                  pid_t self) {
  using namespace seccomp_filter;
  std::vector<std::uint64_t> values = {0, ~0ull, static_cast<std::uint32_t>(input),
                                       static_cast<std::uint32_t>(input) + 1ull,
                                       static_cast<std::uint32_t>(self),
                                       static_cast<std::uint32_t>(self) ^ 1ull};
  for (const rule& r : rules)
    for (int i = 0; i < r.count; ++i) {
      const check& c = r.checks[i];
      if (static_cast<std::uint32_t>(r.call) != call || c.arg != arg)
        continue;
      std::uint64_t value = c.filled == fill::input  ? static_cast<std::uint32_t>(input)
                            : c.filled == fill::self ? static_cast<std::uint32_t>(self)
                                                     : c.value;
      values.push_back(value);
      values.push_back(value | ~c.mask);
      values.push_back(value | (~c.mask & 0xffffffffu));
      values.push_back(value ^ 0xffffffff00000000ull);
      for (int bit = 0; bit < 64; ++bit)
        if ((c.mask >> bit) & 1)
          values.push_back(value ^ (1ull << bit));
    }
  return values;
}

// Runs the program, as filled in for input and self, over every case, and
// compares each verdict with the rules'.
inline void check_filter_for(int input, pid_t self, filter_report& report) {
  using namespace seccomp_filter;
  const program p = filled(SECCOMP_RET_KILL_PROCESS, input, self);
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t nr = 0; nr < 4096; ++nr)
    numbers.push_back(nr);
  for (std::uint32_t high : {0x3fffffffu, 0x40000000u, 0x7fffffffu, 0x80000000u, 0xfffffffeu,
                             0xffffffffu})
    numbers.push_back(high);
  for (const rule& r : rules)
    numbers.push_back(0x40000000u | static_cast<std::uint32_t>(r.call));
  std::vector<std::uint32_t> archs = {bitplot_audit_arch, 0, 0xffffffffu,
                                      bitplot_audit_arch ^ __AUDIT_ARCH_64BIT,
                                      bitplot_audit_arch ^ __AUDIT_ARCH_LE,
                                      AUDIT_ARCH_X86_64, AUDIT_ARCH_I386, AUDIT_ARCH_AARCH64,
                                      AUDIT_ARCH_ARM, AUDIT_ARCH_PPC64LE, AUDIT_ARCH_PPC64,
                                      AUDIT_ARCH_S390X, AUDIT_ARCH_S390, AUDIT_ARCH_RISCV64};
  auto one = [&](const seccomp_data& d) {
    ++report.cases;
    std::uint32_t got = run_filter(p.code, p.length, d);
    std::uint32_t rules = rules_verdict(d, input, self);
    std::uint32_t policy = policy_verdict(d, input, self);
    if (got == rules && got == policy)
      return;
    char where[200];
    std::snprintf(where, sizeof where,
                  "input %d, arch %#x, call %u, args %#llx %#llx %#llx %#llx %#llx %#llx", input,
                  d.arch, static_cast<unsigned>(d.nr),
                  static_cast<unsigned long long>(d.args[0]),
                  static_cast<unsigned long long>(d.args[1]),
                  static_cast<unsigned long long>(d.args[2]),
                  static_cast<unsigned long long>(d.args[3]),
                  static_cast<unsigned long long>(d.args[4]),
                  static_cast<unsigned long long>(d.args[5]));
    report.misses.push_back({where, got, rules, policy});
  };
  const std::vector<std::uint64_t> named = policy_values(input, self);
  for (std::uint32_t arch : archs)
    for (std::uint32_t nr : numbers) {
      // The arguments that the call's rules or the policy read, each over
      // its values; every other argument no bits or all bits. A foreign
      // architecture is killed before any argument is read.
      bool read[6] = {};
      seccomp_data plain{};
      plain.nr = static_cast<int>(nr);
      plain.arch = bitplot_audit_arch;
      unsigned policy_reads = 0;
      policy_verdict(plain, input, self, &policy_reads);
      for (int arg = 0; arg < 6; ++arg)
        read[arg] = arch == bitplot_audit_arch && ((policy_reads >> arg) & 1) != 0;
      for (const rule& r : rules)
        for (int i = 0; i < r.count; ++i)
          if (static_cast<std::uint32_t>(r.call) == nr && arch == bitplot_audit_arch)
            read[r.checks[i].arg] = true;
      std::vector<std::uint64_t> values[6];
      for (int arg = 0; arg < 6; ++arg) {
        values[arg] = read[arg] ? argument_values(nr, arg, input, self)
                                : std::vector<std::uint64_t>{0, ~0ull};
        if (read[arg])
          values[arg].insert(values[arg].end(), named.begin(), named.end());
      }
      // Unread arguments move together, so the cases are the product of
      // the read ones' values and the two fillers.
      for (int filler = 0; filler < 2; ++filler) {
        std::size_t at[6] = {};
        for (;;) {
          seccomp_data d{};
          d.nr = static_cast<int>(nr);
          d.arch = arch;
          for (int arg = 0; arg < 6; ++arg)
            d.args[arg] = read[arg] ? values[arg][at[arg]] : values[arg][filler];
          one(d);
          int arg = 0;
          for (; arg < 6; ++arg) {
            if (!read[arg])
              continue;
            if (++at[arg] < values[arg].size())
              break;
            at[arg] = 0;
          }
          if (arg == 6)
            break;
        }
      }
    }
}

// The whole check, for an input on standard input, on a low descriptor
// and on a high one.
inline filter_report check_filter() {
  filter_report report;
  for (int input : {0, 3, 1000})
    check_filter_for(input, 4242, report);
  return report;
}

#endif
