// A program at its descriptor limit: a peer opens more connections than the
// program may accept. The program must sleep rather than spin on the accept
// it cannot make, a client must get its time-out rather than hang in
// connect, and once the connections go the program must answer as before.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using DescriptorTest = HardeningTest;

constexpr rlim_t kProgramDescriptors = 64;
constexpr int kConnections = 300;
constexpr int kSettleMs = 300;
constexpr int kSampleMs = 1000;
// A process that sleeps uses next to no processor time; one that spins uses all of it.
constexpr double kMostBusyShare = 0.5;
constexpr int kClientTimeoutSeconds = 1;
// Well below the default time-out of five seconds that a client ignoring -t would show.
constexpr int kClientReturnsWithinMs = 4500;

// A connection that does not wait: when the listener's backlog is full the
// attempt fails at once, which is all this side needs.
int connectWithoutWaiting(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// User and system time of a process so far, in clock ticks.
long processorTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  long user = 0, system = 0;
  // After the name: state, then fields 4 to 13, then utime and stime.
  if (std::sscanf(line.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system) !=
      2) {
    return -1;
  }
  return user + system;
}

TEST_F(DescriptorTest, AtTheLimitTheProgramSleepsAndClientsGetTheirTimeOut) {
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit lowered = original;
  lowered.rlim_cur = kProgramDescriptors;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const pid_t calculator = startCalculator();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
  const std::string endpoint = endpointOf(windowOf(kCalculator));

  std::vector<int> connections;
  for (int i = 0; i < kConnections; ++i) {
    const int fd = connectWithoutWaiting(endpoint);
    if (fd >= 0) connections.push_back(fd);
  }
  ASSERT_GT(connections.size(), kProgramDescriptors) << "the program never reached its limit";

  poll(nullptr, 0, kSettleMs);
  const long before = processorTicks(calculator);
  poll(nullptr, 0, kSampleMs);
  const long used = processorTicks(calculator) - before;
  ASSERT_GE(before, 0);
  EXPECT_LT(static_cast<double>(used), kMostBusyShare * sysconf(_SC_CLK_TCK) * kSampleMs / 1000)
      << "the program spins at its descriptor limit";

  const DlgctlRun run =
      dlgctl({"-t", std::to_string(kClientTimeoutSeconds), "get", kCalculator, std::to_string(IDC_EAX)});
  EXPECT_FALSE(run.hung) << "dlgctl hung in connect";
  EXPECT_LT(run.elapsedMs, kClientReturnsWithinMs) << "dlgctl did not keep to -t";

  for (int fd : connections) close(fd);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

}  // namespace
}  // namespace hardening_test
