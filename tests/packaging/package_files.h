#pragma once
// The files each package installs, under the install prefix, sorted: the
// program's package the terminal show, the window's the module with the menu
// entry, icons and software-centre data and the screensaver hack, the
// video's the encoder, the server's the telnet units and the ssh example.
// Each has
// its licence notice and changelog. The install folders come from the build
// (tests/packaging/CMakeLists.txt).

#include <algorithm>
#include <string>
#include <vector>

namespace zizivi::testing {

struct PackageFiles {
  std::string package;
  std::vector<std::string> files;
};

// The hicolor theme's usual sizes of an application icon.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

inline std::string IconFile(int size_px) {
  const std::string size = std::to_string(size_px);
  return "share/icons/hicolor/" + size + "x" + size + "/apps/zizivi97.png";
}

inline std::vector<PackageFiles> FilesOfEachPackage() {
  const auto docs = [](const std::string& package) {
    return std::vector<std::string>{"share/doc/" + package + "/changelog.gz",
                                    "share/doc/" + package + "/copyright"};
  };
  std::vector<PackageFiles> packages{
      {"zizivi97",
       {ZIZIVI_INSTALL_PROGRAMDIR "/zizivi97", ZIZIVI_INSTALL_MANDIR "/man6/zizivi97.6.gz",
        ZIZIVI_INSTALL_DOCDIR "/README.md"}},
      {"zizivi97-window",
       {ZIZIVI_INSTALL_MODULEDIR "/zizivi97-window.so", "share/applications/zizivi97.desktop",
        "share/metainfo/org.example.zizivi97.metainfo.xml",
        "share/lintian/overrides/zizivi97-window",
        // XScreenSaver's hack: a link to the program, and its description
        ZIZIVI_INSTALL_HACKDIR "/zizivi97", ZIZIVI_INSTALL_HACKCONFIGDIR "/zizivi97.xml"}},
      {"zizivi97-video", {ZIZIVI_INSTALL_MODULEDIR "/zizivi97-video.so"}},
      {"zizivi97-server",
       {ZIZIVI_SYSTEMD_UNIT_DIR "/zizivi97-telnet.socket",
        ZIZIVI_SYSTEMD_UNIT_DIR "/zizivi97-telnet@.service",
        "share/doc/zizivi97-server/examples/zizivi97-ssh.conf"}},
  };
  for (int size_px : kIconSizes) packages[1].files.push_back(IconFile(size_px));
  for (PackageFiles& package : packages) {
    for (const std::string& doc : docs(package.package)) package.files.push_back(doc);
    std::sort(package.files.begin(), package.files.end());
  }
  return packages;
}

// Every file of every package, sorted.
inline std::vector<std::string> FilesOfAllPackages() {
  std::vector<std::string> all;
  for (const PackageFiles& package : FilesOfEachPackage()) {
    all.insert(all.end(), package.files.begin(), package.files.end());
  }
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace zizivi::testing
