// The ssh drop-in as sshd reads it: a configuration that includes it is
// valid, and for the account "show" alone it forces the show and lets in no
// forwarding of any kind; everyone else keeps sshd's own settings.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace zizivi::testing {
namespace {

constexpr char kSshd[] = "/usr/sbin/sshd";

class SshDropIn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kSshd, X_OK) != 0) GTEST_SKIP() << "openssh-server is not installed";
    const std::string key = folder_.string() + "/host_key";
    ASSERT_EQ(RunCommand("ssh-keygen -q -t ed25519 -N '' -f " + ShellQuoted(key), folder_.string())
                  .exit_code,
              0);
    // sshd started as root checks for its privilege separation folder.
    if (geteuid() == 0) mkdir("/run/sshd", 0755);
    std::ofstream config(config_);
    config << "HostKey " << key << "\nInclude " ZIZIVI_SERVER_FILES "/zizivi97-ssh.conf\n";
  }

  // sshd's settings for a connection of `user`, as sshd -T prints them.
  std::map<std::string, std::string> SettingsFor(const std::string& user) {
    const CommandResult result =
        RunCommand(std::string(kSshd) + " -T -f " + ShellQuoted(config_) + " -C user=" + user +
                       ",host=viewer.example,addr=192.0.2.7",
                   folder_.string());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::map<std::string, std::string> settings;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t space = line.find(' ');
      settings[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return settings;
  }

  TempFolder folder_{"ssh-drop-in"};
  std::string config_ = folder_.string() + "/sshd_config";
};

TEST_F(SshDropIn, IsAValidConfiguration) {
  const CommandResult check =
      RunCommand(std::string(kSshd) + " -t -f " + ShellQuoted(config_), folder_.string());
  EXPECT_EQ(check.exit_code, 0) << check.err;
}

TEST_F(SshDropIn, GivesTheShowAccountTheShowAndNoForwarding) {
  std::map<std::string, std::string> show = SettingsFor("show");
  EXPECT_EQ(show["forcecommand"], "/usr/games/zizivi97 --loop --time-limit 600");
  EXPECT_EQ(show["permittty"], "yes");
  EXPECT_EQ(show["permitemptypasswords"], "yes");
  for (const char* forwarding :
       {"allowtcpforwarding", "allowstreamlocalforwarding", "allowagentforwarding", "x11forwarding",
        "permittunnel", "permituserrc", "gatewayports"}) {
    EXPECT_EQ(show[forwarding], "no") << forwarding;
  }
  EXPECT_EQ(show["disableforwarding"], "yes");
  EXPECT_EQ(show["permitopen"], "none");
  EXPECT_EQ(show["permitlisten"], "none");
}

TEST_F(SshDropIn, LeavesEveryOtherAccountAsItWas) {
  std::map<std::string, std::string> other = SettingsFor("alice");
  EXPECT_EQ(other.count("forcecommand") == 0 || other["forcecommand"] == "none", true)
      << other["forcecommand"];
  EXPECT_EQ(other["permitemptypasswords"], "no");
  EXPECT_EQ(other["disableforwarding"], "no");
}

}  // namespace
}  // namespace zizivi::testing
