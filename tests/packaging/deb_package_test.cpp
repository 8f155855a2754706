// The .debs as CPack makes them from this build: what dpkg-deb lists in each,
// the relations and the libraries dpkg-shlibdeps found, the server's
// maintainer scripts through an install and a purge, lintian's verdict
// with its pedantic tags, the desktop entry and software-centre data as
// their validators read them, and the program unpacked without its modules
// naming the package that brings each.

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/packaging/package_files.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrefix = "usr/";

class DebPackages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_.emplace("deb");
    tools_missing_ = RunCommand(
                         "command -v dpkg-shlibdeps lintian file desktop-file-validate "
                         "appstreamcli",
                         folder_->string())
                         .exit_code != 0;
    if (tools_missing_) return;
    pack_ = RunCommand(ShellQuoted(ZIZIVI_CPACK) + " --config " +
                           ShellQuoted(std::string(ZIZIVI_BUILD_DIR) + "/CPackConfig.cmake") +
                           " -B . -D CPACK_PACKAGING_INSTALL_PREFIX=/usr",
                       folder_->string());
    for (const auto& entry : fs::directory_iterator(folder_->path())) {
      if (entry.path().extension() == ".deb") debs_.push_back(entry.path().filename().string());
    }
    std::sort(debs_.begin(), debs_.end());
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    if (tools_missing_) {
      GTEST_SKIP() << "dpkg-dev, file, lintian, desktop-file-utils or appstream is not installed";
    }
    ASSERT_EQ(pack_.exit_code, 0) << pack_.out << pack_.err;
  }

  static std::string Deb(const std::string& package) {
    // The server's package holds no program: it is for every architecture.
    if (package == "zizivi97-server") return package + "_" ZIZIVI_VERSION "_all.deb";
    const std::string arch = RunCommand("dpkg --print-architecture", folder_->string()).out;
    return package + "_" ZIZIVI_VERSION "_" + arch.substr(0, arch.find('\n')) + ".deb";
  }

  static std::string Field(const std::string& package, const std::string& name) {
    return RunCommand("dpkg-deb --field " + Deb(package) + " " + name, folder_->string()).out;
  }

  // The package's files unpacked into a folder of their own (a copy of the
  // installed system), where the program runs as installed.
  static std::string Unpacked(const std::vector<std::string>& packages) {
    std::string root = folder_->string() + "/root";
    for (const std::string& package : packages) root += "-" + package;
    if (!fs::exists(root)) {
      fs::create_directory(root);
      for (const std::string& package : packages) {
        EXPECT_EQ(
            RunCommand("dpkg-deb -x " + Deb(package) + " " + ShellQuoted(root), folder_->string())
                .exit_code,
            0);
      }
    }
    return root;
  }

  static std::optional<TempFolder> folder_;
  static bool tools_missing_;
  static CommandResult pack_;
  static std::vector<std::string> debs_;
};

std::optional<TempFolder> DebPackages::folder_;
bool DebPackages::tools_missing_ = false;
CommandResult DebPackages::pack_;
std::vector<std::string> DebPackages::debs_;

TEST_F(DebPackages, EachIsNamedByVersionAndArchitectureAndHoldsItsFilesOnly) {
  std::vector<std::string> expected_debs;
  std::vector<std::string> links;
  for (const PackageFiles& package : FilesOfEachPackage()) {
    expected_debs.push_back(Deb(package.package));
    std::vector<std::string> files;
    std::istringstream listing(
        RunCommand("dpkg-deb --contents " + Deb(package.package), folder_->string()).out);
    for (std::string line; std::getline(listing, line);) {
      if (line[0] == 'd') continue;
      // A link is listed as "path -> target".
      files.push_back(line.substr(line.find("./") + 2, line.find(" -> ") - line.find("./") - 2));
      if (line[0] == 'l')
        links.push_back(files.back() + " -> " + line.substr(line.find(" -> ") + 4));
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected;
    for (const std::string& file : package.files) expected.push_back(kPrefix + file);
    EXPECT_EQ(files, expected) << package.package;
  }
  std::sort(expected_debs.begin(), expected_debs.end());
  EXPECT_EQ(debs_, expected_debs);
  // The one link: XScreenSaver's hack, relative, to the program.
  EXPECT_EQ(links, std::vector<std::string>{kPrefix + ZIZIVI_INSTALL_HACKDIR "/zizivi97 -> ../../" +
                                            ZIZIVI_INSTALL_PROGRAMDIR "/zizivi97"});
}

// The program's package needs neither SDL2 nor FFmpeg; each module's package
// needs exactly this version of the program and its own libraries.
TEST_F(DebPackages, EachDependsOnItsOwnLibrariesAndTheModulesOnThisVersionOfTheProgram) {
  struct Case {
    const char* package;
    std::vector<std::string> depends_on;
    std::vector<std::string> never_depends_on;
    const char* recommends;  // as dpkg-deb prints the field: a line, empty where none
    const char* suggests;
  };
  const std::string exact_program = "zizivi97 (= " ZIZIVI_VERSION ")";
  const std::vector<Case> cases{
      {"zizivi97",
       {"libc6", "libpng16-16", "libgif7", "libtinfo6"},
       {"libsdl2", "libavcodec", "libavformat", "libswscale", "libx11"},
       "zizivi97-window\n",
       "zizivi97-video\n"},
      {"zizivi97-window",
       {exact_program, "libsdl2-2.0-0", "libx11-6"},
       {"libavcodec", "libavformat", "libswscale"},
       "\n",
       "\n"},
      {"zizivi97-video",
       {exact_program, "libavcodec", "libavformat", "libavutil", "libswscale"},
       {"libsdl2", "libx11"},
       "\n",
       "\n"},
      // The units run this version's options through telnetd.
      {"zizivi97-server",
       {exact_program, "inetutils-telnetd"},
       {"libsdl2", "libavcodec", "openssh-server"},
       "\n",
       "openssh-server\n"},
  };
  for (const Case& c : cases) {
    const std::string depends = Field(c.package, "Depends");
    for (const std::string& library : c.depends_on) {
      EXPECT_NE(depends.find(library), std::string::npos) << c.package << ": " << depends;
    }
    for (const std::string& library : c.never_depends_on) {
      EXPECT_EQ(depends.find(library), std::string::npos) << c.package << ": " << depends;
    }
    EXPECT_EQ(Field(c.package, "Recommends"), c.recommends) << c.package;
    EXPECT_EQ(Field(c.package, "Suggests"), c.suggests) << c.package;
    EXPECT_EQ(Field(c.package, "Section"), "games\n") << c.package;
    EXPECT_EQ(Field(c.package, "Version"), ZIZIVI_VERSION "\n") << c.package;
  }
}

// Every format the show records to is named where a user choosing packages
// reads: in the program's description and in the changelog.
TEST_F(DebPackages, DescriptionAndChangelogNameEveryFormat) {
  const std::string description = Field("zizivi97", "Description");
  const std::string changelog =
      RunCommand("dpkg-deb --fsys-tarfile " + Deb("zizivi97") +
                     " | tar -xO ./usr/share/doc/zizivi97/changelog.gz | gzip -dc",
                 folder_->string())
          .out;
  ASSERT_FALSE(changelog.empty());
  for (const char* format : {"asciicast", "GIF", "PNG", "MP4", "WebM"}) {
    EXPECT_NE(description.find(format), std::string::npos) << format << " in " << description;
    EXPECT_NE(changelog.find(format), std::string::npos) << format << " in " << changelog;
  }
}

// Lintian with its informational and pedantic tags: no error, no warning, and
// the program and both modules stripped and hardened as Debian builds them.
TEST_F(DebPackages, LintianFindsNoErrorNoWarningAndEveryBinaryHardened) {
  std::string debs;
  for (const std::string& deb : debs_) debs += " " + deb;
  const CommandResult lintian =
      RunCommand("lintian -I --pedantic --fail-on error,warning" + debs, folder_->string());
  EXPECT_EQ(lintian.exit_code, 0) << lintian.out << lintian.err;
  EXPECT_EQ(lintian.out.find("W: "), std::string::npos) << lintian.out;
  // Stripped as Debian strips: no compiler ident or .note section left.
  EXPECT_EQ(lintian.out.find("binary-has-unneeded-section"), std::string::npos) << lintian.out;
  // The sanitizers' and the fuzzer's builds are not hardened.
  if (!ZIZIVI_HARDENED) return;
  for (const char* tag : {"hardening-no-bindnow", "hardening-no-relro", "hardening-no-pie",
                          "hardening-no-stackprotector"}) {
    EXPECT_EQ(lintian.out.find(tag), std::string::npos) << lintian.out;
  }
}

TEST_F(DebPackages, TheDesktopEntryAndSoftwareCentreDataPassTheirValidators) {
  const std::string root = Unpacked({"zizivi97-window"});
  for (const char* check : {"desktop-file-validate usr/share/applications/zizivi97.desktop",
                            "appstreamcli validate --no-net --pedantic "
                            "usr/share/metainfo/org.example.zizivi97.metainfo.xml",
                            "appstreamcli validate-tree --no-net ."}) {
    const CommandResult run = RunCommand(check, root);
    EXPECT_EQ(run.exit_code, 0) << check << ":\n" << run.out << run.err;
  }
  const std::string entry = ReadFile(root + "/usr/share/applications/zizivi97.desktop");
  EXPECT_NE(entry.find("\nExec=zizivi97 --window\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=zizivi97\n"), std::string::npos) << entry;
}

// Each icon is the K9T logo: its letters' light red and the yellow 9 of the
// VGA palette make much of it.
TEST_F(DebPackages, TheIconsAreTheLogoAtEachSize) {
  const std::string root = Unpacked({"zizivi97-window"});
  for (int size_px : kIconSizes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    const std::string path = root + "/" + kPrefix + IconFile(size_px);
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << path << png.message;
    EXPECT_EQ(png.width, static_cast<png_uint_32>(size_px));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(size_px));
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;
    // Near the colour, for the small sizes' averaged edges.
    const auto share_of = [&](int red, int green, int blue) {
      int count = 0;
      for (std::size_t i = 0; i < rgb.size(); i += 3) {
        count +=
            std::abs(rgb[i] - red) + std::abs(rgb[i + 1] - green) + std::abs(rgb[i + 2] - blue) <
            60;
      }
      return static_cast<double>(count) / (size_px * size_px);
    };
    // Averaging blurs the thin strokes of the 9 away at the smallest sizes.
    const bool sharp = size_px >= 48;
    EXPECT_GT(share_of(0xFF, 0x55, 0x55), sharp ? 0.1 : 0.05) << size_px << ": the red K and T";
    if (sharp) {
      EXPECT_GT(share_of(0xFF, 0xFF, 0x55), 0.02) << size_px << ": the yellow 9";
    }
  }
}

// The program's package alone shows and records in the terminal's formats;
// the window and a video each name the package that brings them, in one
// line, with the code a missing part has always had, and leave no file.
// With the module packages unpacked beside it, a video is written.
TEST_F(DebPackages, TheProgramAloneNamesThePackageEachMissingPartIsIn) {
  const std::string program = ShellQuoted(Unpacked({"zizivi97"}) + "/usr/games/zizivi97");
  const std::string work = folder_->string() + "/work";
  fs::create_directory(work);
  const CommandResult gif = RunCommand(program + " --record show.gif --key-at 0", work);
  EXPECT_EQ(gif.exit_code, 0) << gif.err;
  EXPECT_TRUE(fs::remove(work + "/show.gif"));

  struct Case {
    const char* options;
    int exit_code;
    const char* error;
  };
  for (const Case& c : {
           Case{"--window", 2,
                "zizivi97: cannot open a window: the zizivi97-window package is not installed\n"},
           Case{"--record show.mp4", 1,
                "zizivi97: cannot record show.mp4: cannot load the video encoder: the "
                "zizivi97-video package is not installed\n"},
           Case{"--record show.webm", 1,
                "zizivi97: cannot record show.webm: cannot load the video encoder: the "
                "zizivi97-video package is not installed\n"},
       }) {
    const CommandResult run = RunCommand(program + " " + c.options, work);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.options;
    EXPECT_EQ(run.out, "") << c.options;
    EXPECT_EQ(run.err, c.error) << c.options;
    EXPECT_TRUE(fs::is_empty(work)) << c.options;
  }

  const std::string complete =
      Unpacked({"zizivi97", "zizivi97-window", "zizivi97-video"}) + "/usr/games/zizivi97";
  const CommandResult video =
      RunCommand(ShellQuoted(complete) + " --record show.mp4 --key-at 0", work);
  EXPECT_EQ(video.exit_code, 0) << video.err;
  EXPECT_EQ(video.out.rfind("wrote show.mp4: ", 0), 0u) << video.out;
}

// The server's maintainer scripts, executable, and harmless without
// systemd's helpers: each ends well and does nothing.
TEST_F(DebPackages, TheServersMaintainerScriptsDoNothingWithoutSystemdsHelpers) {
  const std::string control = folder_->string() + "/server-control";
  ASSERT_EQ(
      RunCommand("dpkg-deb --control " + Deb("zizivi97-server") + " " + control, folder_->string())
          .exit_code,
      0);
  const std::string root = folder_->string() + "/no-helpers";
  fs::create_directory(root);
  for (const auto& [script, arguments] :
       std::vector<std::pair<std::string, std::string>>{{"postinst", "configure"},
                                                        {"postinst", "configure 1.0.0"},
                                                        {"prerm", "remove"},
                                                        {"postrm", "remove"},
                                                        {"postrm", "purge"}}) {
    const fs::path file = fs::path(control) / script;
    ASSERT_TRUE(fs::exists(file)) << script;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0755))
        << script;
    const CommandResult run =
        RunCommand("env -i PATH=/nonexistent DPKG_ROOT=" + ShellQuoted(root) + " /bin/sh " +
                       ShellQuoted(file.string()) + " " + arguments,
                   folder_->string());
    EXPECT_EQ(run.exit_code, 0) << script << " " << arguments << ": " << run.err;
    EXPECT_EQ(run.err, "") << script << " " << arguments;
    EXPECT_TRUE(fs::is_empty(root)) << script << " " << arguments;
  }
}

// The server's package installed by dpkg into a root of its own (its
// maintainer scripts run outside it, as DPKG_ROOT tells deb-systemd-helper
// to act there), the socket enabled by systemctl as an admin enables it:
// a removal keeps the admin's link, as Debian keeps a removed package's
// settings, and a purge leaves no link pointing at the removed unit.
TEST_F(DebPackages, APurgeOfTheServerLeavesNoLinkToItsSocket) {
  if (RunCommand("command -v deb-systemd-helper systemctl", folder_->string()).exit_code != 0) {
    GTEST_SKIP() << "init-system-helpers or systemd is not installed";
  }
  if (geteuid() != 0) GTEST_SKIP() << "dpkg installs files as root only";
  const fs::path root = folder_->path() / "dpkg-root";
  for (const char* folder : {"info", "updates", "triggers"}) {
    fs::create_directories(root / "var/lib/dpkg" / folder);
  }
  std::ofstream(root / "var/lib/dpkg/status");
  const std::string dpkg = "dpkg --root=" + ShellQuoted(root.string()) +
                           " --force-script-chrootless --force-depends --log=/dev/null ";
  const fs::path link = root / "etc/systemd/system/sockets.target.wants/zizivi97-telnet.socket";
  const fs::path state =
      root / "var/lib/systemd/deb-systemd-helper-enabled/zizivi97-telnet.socket.dsh-also";
  const auto exists = [](const fs::path& path) { return fs::exists(fs::symlink_status(path)); };

  const CommandResult install =
      RunCommand(dpkg + "-i " + Deb("zizivi97-server"), folder_->string());
  ASSERT_EQ(install.exit_code, 0) << install.err;
  EXPECT_FALSE(exists(link)) << "off until the admin enables it";
  EXPECT_EQ(ReadFile(state.string()),
            "/etc/systemd/system/sockets.target.wants/zizivi97-telnet.socket\n");
  const CommandResult enable = RunCommand(
      "systemctl --root=" + ShellQuoted(root.string()) + " enable zizivi97-telnet.socket",
      folder_->string());
  ASSERT_EQ(enable.exit_code, 0) << enable.err;
  ASSERT_TRUE(fs::is_symlink(link));

  const CommandResult remove = RunCommand(dpkg + "-r zizivi97-server", folder_->string());
  ASSERT_EQ(remove.exit_code, 0) << remove.err;
  EXPECT_FALSE(exists(root / ZIZIVI_SYSTEMD_UNIT_DIR / "zizivi97-telnet.socket"));
  EXPECT_TRUE(exists(link)) << "the admin's setting, kept until a purge";
  const CommandResult purge = RunCommand(dpkg + "-P zizivi97-server", folder_->string());
  ASSERT_EQ(purge.exit_code, 0) << purge.err;
  EXPECT_FALSE(exists(link)) << "a link left to a unit that is gone";
  EXPECT_FALSE(exists(state));
  EXPECT_FALSE(exists(root / "etc/systemd/system/sockets.target.wants"));
}

}  // namespace
}  // namespace zizivi::testing
