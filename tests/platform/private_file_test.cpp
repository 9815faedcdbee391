/*
 * Runs write_private_file against a real temporary folder and checks that it leaves a whole
 * regular file of mode 0600, replaces what stood under the name, and gives the system's reason
 * when it fails. The fixture makes a fresh folder for each test, and its helpers read text, mode
 * and directory listing back independently of the code under test. The exact listing is what
 * reveals a forgotten temporary file. The failure cases share one test, which rebuilds the folder
 * between them and gives up root's rights during the call where permissions have to count.
 */
#include "platform/private_file.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mossgate::platform {
namespace {

namespace fs = std::filesystem;

class PrivateFile : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mossgate-private-file-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the folder's name is known only after the
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // A test may have taken away the folder's write permission, and without it an ordinary user
    // could not delete what is inside.
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
  }

  [[nodiscard]] std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  [[nodiscard]] std::string content(const std::string& name) const {
    std::ifstream file(folder / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  [[nodiscard]] mode_t mode(const std::string& name) const {
    // lstat doesn't follow links, so a symbolic link left in place shows as a link and fails the
    // comparison with S_IFREG. The returned value holds the file type along with the permission
    // bits.
    struct stat status {};
    EXPECT_EQ(::lstat((folder / name).c_str(), &status), 0);
    return status.st_mode;
  }

  void write(const std::string& name, const std::string& text, fs::perms perms) const {
    // The unnamed stream is closed at the end of this statement, so the text is written before the
    // permissions change.
    std::ofstream(folder / name, std::ios::binary) << text;
    fs::permissions(folder / name, perms);
  }

  fs::path folder;
};

constexpr const char* accounts = "otpauth://totp/Mossgate:ada?secret=JBFHX9CSUMMI2IFV\n";

TEST_F(PrivateFile, WritesANewFileThatOnlyTheUserCanRead) {
  const auto written = write_private_file(folder, "accounts.txt", accounts);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(content("accounts.txt"), accounts);
  EXPECT_EQ(mode("accounts.txt"), S_IFREG | 0600);
  EXPECT_EQ(entries(), std::set<std::string>{"accounts.txt"});
}

TEST_F(PrivateFile, Is0600EvenUnderAUmaskThatTakesTheOwnersWriteBit) {
  // Under this mask a file created with 0600 comes out as 0400, so the mode asked for at creation
  // is not enough to pass.
  const mode_t previous = ::umask(0277);
  // The umask belongs to the whole process, so it is put back before an assertion can leave the
  // test early.
  const auto written = write_private_file(folder, "accounts.txt", accounts);
  ::umask(previous);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(mode("accounts.txt"), S_IFREG | 0600);
}

TEST_F(PrivateFile, ReplacesAReadableFileWithAPrivateOneHoldingOnlyTheNewText) {
  // The old text is far longer than the new, so overwriting without truncating would leave a
  // visible tail, and 0644 would show if the old mode were kept.
  write("accounts.txt", std::string(4096, 'x'), fs::perms(0644));
  const auto written = write_private_file(folder, "accounts.txt", accounts);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(content("accounts.txt"), accounts);
  EXPECT_EQ(mode("accounts.txt"), S_IFREG | 0600);
  EXPECT_EQ(entries(), std::set<std::string>{"accounts.txt"});
}

TEST_F(PrivateFile, ReplacesASymbolicLinkRatherThanWritingThroughIt) {
  write("elsewhere.txt", "kept", fs::perms(0644));
  fs::create_symlink("elsewhere.txt", folder / "accounts.txt");
  const auto written = write_private_file(folder, "accounts.txt", accounts);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(mode("accounts.txt"), S_IFREG | 0600);
  EXPECT_EQ(content("accounts.txt"), accounts);
  EXPECT_EQ(content("elsewhere.txt"), "kept");
}

// A single write may take fewer bytes than it was given. The text repeats every 26 letters, so a
// piece lost or repeated at a power-of-two size shifts the pattern as well as the length.
TEST_F(PrivateFile, WritesLargeTextsWhole) {
  std::string text(std::size_t{16} * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>('a' + i % 26);
  }
  const auto written = write_private_file(folder, "backup.txt", text);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(content("backup.txt"), text);
}

/// Root may write anywhere, so a refusal is seen as an ordinary user sees it.
class AsOrdinaryUser {
public:
  // Only the effective user changes. The saved id stays root, which is what lets the destructor
  // switch back.
  AsOrdinaryUser() : root_(::geteuid() == 0) {
    constexpr uid_t nobody = 65534;
    if (root_) {
      EXPECT_EQ(::seteuid(nobody), 0);
    }
  }
  // A copy would restore root a second time, or too early. The optional in the failure test builds
  // the object in place and needs neither copy nor move.
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser(AsOrdinaryUser&&) = delete;
  AsOrdinaryUser& operator=(AsOrdinaryUser&&) = delete;
  ~AsOrdinaryUser() {
    if (root_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

private:
  bool root_;
};

struct FailureCase {
  const char* situation;
  std::function<void(const fs::path& folder)> arrange;
  // Taken relative to the fixture's folder; empty means that folder itself.
  std::string directory;
  bool as_ordinary_user;
  const char* error;
  std::set<std::string> left;
};

TEST_F(PrivateFile, FailsWithTheSystemsReasonAndLeavesNoTemporaryFile) {
  const FailureCase cases[] = {
      {"the name is a folder",
       [](const fs::path& f) { fs::create_directory(f / "accounts.txt"); },
       "",
       false,
       "The file could not be saved: Is a directory",
       {"accounts.txt"}},
      {"the folder is not writable",
       [](const fs::path& f) { fs::permissions(f, fs::perms(0500)); },
       "",
       true,
       "The file could not be saved: Permission denied",
       {}},
      {"the folder does not exist",
       [](const fs::path& /*f*/) {},
       "missing",
       false,
       "The file could not be saved: No such file or directory",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    // The fixture has already set up a folder, so it is removed first; otherwise one case's
    // entries and permissions would reach the next.
    TearDown();
    SetUp();
    c.arrange(folder);
    // The lambda bounds the change of user: root's rights are back once it returns, before the
    // assertions and the clean-up need them.
    const auto written = [&] {
      const std::optional<AsOrdinaryUser> user =
          c.as_ordinary_user ? std::make_optional<AsOrdinaryUser>() : std::nullopt;
      return write_private_file(folder / c.directory, "accounts.txt", accounts);
    }();
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), c.error);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(entries(), c.left);
  }
}

} // namespace
} // namespace mossgate::platform
